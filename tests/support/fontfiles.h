#pragma once
// What tests over font files and documents share: a test's name made from a
// font file's path, the FONT block a document saves into a project and its
// load, and the fonts one shard of a font sweep takes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include <string>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "foundation/threading.parallel.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"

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

// aBlock with every "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in UTF-16 made
// zeros: the zone and stem ids, which each save of a document edited since
// its import makes anew.
inline QByteArray WithoutIds(QByteArray aBlock) {
  constexpr qsizetype kUnits = 38;
  for (qsizetype at = 0; at + 2 * kUnits <= aBlock.size(); ++at) {
    if (aBlock[at] != '{' || aBlock[at + 1] != 0 || aBlock[at + 2 * (kUnits - 1)] != '}') continue;
    bool id = true;
    for (qsizetype u = 1; u < kUnits - 1 && id; ++u) {
      const char c = aBlock[at + 2 * u];
      const bool dash = u == 9 || u == 14 || u == 19 || u == 24;
      id = aBlock[at + 2 * u + 1] == 0 && (dash ? c == '-' : std::isxdigit(static_cast<unsigned char>(c)) != 0);
    }
    if (id) std::fill(aBlock.begin() + at, aBlock.begin() + at + 2 * kUnits, '\0');
  }
  return aBlock;
}

// Loads a FONT block as the project object does: into an empty document, in
// one bracket.
inline void LoadFontBlock(qm::TFontContainer& aDoc, const QByteArray& aBytes) {
  qm::TMemoryStream stream(aBytes);
  aDoc.BeginUpdate();
  try {
    aDoc.LoadFromProjectStreamEx(stream);
  } catch (...) {
    aDoc.EndUpdate(false);
    throw;
  }
  aDoc.EndUpdate(false);
}

// A font file of an npm package that scripts/setup.sh installs, such as
// WebFontFile("@fontsource-variable/recursive", "recursive-latin-full-normal.woff2");
// empty when it is not installed.
inline QString WebFontFile(const QString& aPackage, const QString& aFile) {
  const QString path = qEnvironmentVariable("QM_WEB_FONTS") + QStringLiteral("/node_modules/") + aPackage +
                       QStringLiteral("/files/") + aFile;
  return QFileInfo::exists(path) ? path : QString();
}

// Opens each of aFiles that is installed into a document of its own and
// hands it to aCheck under a trace that names the file; the number of files
// that were installed.
template <class TCheck>
int ForEachInstalledFont(std::initializer_list<const char*> aFiles, TCheck&& aCheck) {
  int read = 0;
  for (const char* path : aFiles) {
    const QString file = QString::fromLatin1(path);
    if (!QFileInfo::exists(file)) continue;
    SCOPED_TRACE(path);
    qm::TFontContainer doc;
    qm::TOpenTypeImporter importer(doc);
    importer.ImportFromFile(file);
    aCheck(doc);
    ++read;
  }
  return read;
}

// Runs aStep inside a body of ParallelFor, where every parallel step it
// reaches runs inline: the one-thread run that a parallel one is compared
// with.
template <class TStep>
void OnOneThread(TStep&& aStep) {
  qm::ParallelFor(2, 1, [&aStep](int64_t aBegin, int64_t) {
    if (aBegin == 0) aStep();
  });
}

// The installed .ttf and .otf files of the Debian packages, sorted.
inline QStringList PackageFonts(std::initializer_list<const char*> aPackages) {
  QStringList fonts;
  for (const char* package : aPackages) {
    QProcess dpkg;
    dpkg.start(QStringLiteral("/usr/bin/dpkg"), {QStringLiteral("-L"), QString::fromLatin1(package)});
    dpkg.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      if ((line.endsWith(QStringLiteral(".ttf")) || line.endsWith(QStringLiteral(".otf"))) && QFileInfo::exists(line))
        fonts << line;
  }
  fonts.sort();
  return fonts;
}

// One shard of a font sweep, chosen by the environment:
// QM_SWEEP_FONTS=NotoSansNewa,Cantarell keeps the fonts whose file names
// contain one of the words, and QM_SWEEP_SHARD=k/n takes every n-th of those
// from the k-th on. Index is k, for naming the shard's report.
struct TSweepShard {
  int Index = 0;
  QStringList Fonts;
};

inline TSweepShard SweepShard(QStringList aFonts) {
  const QStringList only = qEnvironmentVariable("QM_SWEEP_FONTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (!only.isEmpty())
    aFonts.removeIf([&](const QString& aFont) {
      const QString name = QFileInfo(aFont).fileName();
      return std::none_of(only.begin(), only.end(), [&](const QString& aWord) { return name.contains(aWord); });
    });
  const QStringList shard = qEnvironmentVariable("QM_SWEEP_SHARD", QStringLiteral("0/1")).split(QLatin1Char('/'));
  TSweepShard result;
  result.Index = std::max(0, shard.value(0).toInt());
  const int count = std::max(1, shard.value(1).toInt());
  for (qsizetype i = result.Index; i < aFonts.size(); i += count) result.Fonts << aFonts[i];
  return result;
}

// Closes a sweep's report with its totals and the number of fonts each kind
// of difference struck, and writes it to the test output folder as aName.
inline void WriteSweepReport(QStringList& aReport, const QString& aTotals, const QMap<QString, int>& aByCategory,
                             const QString& aName) {
  aReport << aTotals;
  for (auto it = aByCategory.cbegin(); it != aByCategory.cend(); ++it)
    aReport << QStringLiteral("  %1: %2 fonts").arg(it.key()).arg(it.value());
  QFile file(OutputPath(aName));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(aReport.join(QLatin1Char('\n')).toUtf8() + '\n');
}

}  // namespace qmtest
