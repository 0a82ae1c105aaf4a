#pragma once
// The reference data the document benchmarks set up before they measure.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "document/globaldatamodulenon.h"

namespace qmbench {

// The installed data folder and an empty settings folder, so that nothing of
// the user's own copies is measured.
inline void PrepareEnvironment() {
  static QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("QUILLMARK_DATA_DIR")) qputenv("QUILLMARK_DATA_DIR", QM_SOURCE_DATA_DIR);
}

// That environment and the reference data, loaded once per process. Without
// the data's files the font model takes other roads (names, classes and
// joining types unknown), so the program stops with what is missing.
inline void InitFontModel() {
  PrepareEnvironment();
  const QDir data(qEnvironmentVariable("QUILLMARK_DATA_DIR"));
  for (const char* file : {"Unicode/UnicodeData.txt", "Unicode/ArabicShaping.txt", "Unicode/BidiMirroring.txt",
                           "Unicode/Blocks.txt", "Unicode/Scripts.txt", "glyphlist.dat"})
    if (!QFileInfo::exists(data.filePath(QString::fromLatin1(file)))) {
      std::fprintf(stderr, "the reference data file %s is missing (configuring a build tree copies the Unicode files)\n",
                   qPrintable(data.filePath(QString::fromLatin1(file))));
      std::exit(1);
    }
  static qm::TdmGlobalNon* module = [] {
    auto* m = new qm::TdmGlobalNon();
    m->InitFontData();
    return m;
  }();
  (void)module;
}

}  // namespace qmbench
