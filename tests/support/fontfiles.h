#pragma once
// What tests over font files and documents share: a test's name made from a
// font file's path, and the FONT block a document saves into a project.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <string>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"

namespace qmtest {

// The file's base name with every character a test name cannot hold
// (hyphens, dots, spaces, anything outside ASCII letters and digits) left out.
inline std::string TestNameFromPath(const QString& aPath) {
  std::string name;
  for (const QChar c : QFileInfo(aPath).completeBaseName()) {
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_')
      name += char(u);
  }
  return name;
}

// A parameterized test's name from a font file's path.
inline std::string FontFileTestName(const ::testing::TestParamInfo<const char*>& aInfo) {
  return TestNameFromPath(QString::fromLatin1(aInfo.param));
}

// The document's FONT block, the bytes a project file holds for it.
inline QByteArray FontBlockBytes(qm::TFontContainer& aDoc) {
  qm::TMemoryStream stream;
  aDoc.SaveToProjectStreamEx(stream);
  return stream.Bytes();
}

}  // namespace qmtest
