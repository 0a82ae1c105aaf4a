// One digest line per installed font exported with the default options, for
// proving that a change to the writers leaves every export's bytes as they
// were: run it before and after and compare (scripts/export_digests.sh).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <iostream>

#include "document/fontcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "foundation/utils.exceptions.h"
#include "support/fontfiles.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

// The font files under aFolder, sorted.
QStringList FontsUnder(const QString& aFolder) {
  QStringList fonts;
  QDirIterator it(aFolder,
                  {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff"), QStringLiteral("*.woff2")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) fonts << it.next();
  fonts.sort();
  return fonts;
}

// The installed fonts, the web fonts scripts/setup.sh fetched and the test
// fixtures' fonts (the variable ones with CFF2, avar and VVAR among them).
QStringList DigestFonts() {
  return qmtest::InstalledFontFiles() + FontsUnder(qEnvironmentVariable("QM_WEB_FONTS") + QStringLiteral("/node_modules")) +
         FontsUnder(qmtest::FixturePath(QString()));
}

// The fixtures named by their place under tests/fixtures, so that two trees compare.
QString Shown(QString aLine) { return aLine.replace(qmtest::FixturePath(QString()), QStringLiteral("fixtures/")); }

// "<path>\t<sha-256>\t<size>", or "<path>\traised: <message>"; a variable
// font has a second line, "<path> static\t...", for the export of its static
// instance (the copy's variations removed, a CFF2 source written as CFF).
QStringList DigestLines(const QString& aPath) {
  const auto line = [](const QString& aName, const QByteArray& aFont) {
    return aName + QLatin1Char('\t') +
           QString::fromLatin1(QCryptographicHash::hash(aFont, QCryptographicHash::Sha256).toHex()) +
           QStringLiteral("\t%1").arg(aFont.size());
  };
  const QString shown = Shown(aPath);
  QStringList lines;
  try {
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(aPath);
    TCustomTTFExportOptions options;
    options.ExportAsCFF = importer.FontWasCFF();
    lines << line(shown, qmtest::ExportToBytes(doc, options));
    if (!doc.IsVariable()) return lines;
    TCustomTTFExportOptions single;
    single.ExportAsCFF = importer.FontWasCFF();
    single.ExportVar = TExportVar::evSingleInstance;
    lines << line(shown + QStringLiteral(" static"), qmtest::ExportToBytes(doc, single));
  } catch (const Exception& e) {
    lines << (lines.isEmpty() ? shown : shown + QStringLiteral(" static")) + QStringLiteral("\traised: ") +
                 e.Message().simplified();
  }
  return lines;
}

}  // namespace

// QM_DIGEST_OUT names the file the lines go to (one shard's, with
// QM_SWEEP_SHARD); they are printed as they come too.
TEST(ExportDigestSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  qmtest::TReferenceData data;
  const qmtest::TSweepShard shard = qmtest::SweepShard(DigestFonts());
  ASSERT_FALSE(shard.Fonts.isEmpty());
  QStringList lines;
  for (const QString& path : shard.Fonts)
    for (const QString& line : DigestLines(path)) {
      lines << line;
      std::cout << "[digest] " << line.toStdString() << std::endl;
    }
  const QString out = qEnvironmentVariable("QM_DIGEST_OUT");
  if (out.isEmpty()) return;
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << out.toStdString();
  file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}
