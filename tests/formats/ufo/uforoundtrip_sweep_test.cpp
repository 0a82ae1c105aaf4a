// Every installed font opened, written as a UFO, the UFO opened again and
// exported: table by table the export of the font itself, but for what a UFO
// cannot hold (compare_ufo_roundtrip.py says what). A second reading of the
// same UFO, without the layout lib.plist keeps, compiles GSUB, GPOS and GDEF
// from features.fea alone; where they differ the report says so, and the
// sweep does not fail for it: a feature file defines a lookup before the
// contextual lookups that call it, so one called from an earlier lookup
// cannot keep its place, nor can a script listed in one table alone. Run
// before a release: ctest -L fontsweep (four shards side by side); the
// report of each shard goes to fontsweep-uforoundtrip-<shard>.txt in the
// output folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <iostream>

#include "document/fontcontainer.h"
#include "document/tableunknown.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "formats/ufo/ufodatatypes.h"
#include "formats/ufo/ufoexporter.h"
#include "formats/ufo/ufoimporter.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "support/fontdatasuite.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// As a UFO holds the font: no hinting, colour glyphs as COLR layers; glyph
// names in post, so that a difference names its glyph.
void ExportForComparison(TFontContainer& aDoc, const QString& aPath) {
  TCustomTTFExportOptions options;
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  options.ExportOption = TGlyphExportOption::eoDesktop;
  options.IncludeHinting = TTTFETriStateValue::tsvNever;
  options.ColorFormat = TColorFormat::cfCOLR;
  TOpenTypeExporter exporter(aDoc, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  qmtest::WriteFile(aPath, out.Bytes());
}

// The lines compare_ufo_roundtrip.py prints; empty when the fonts agree.
QStringList Differences(const QString& aDirect, const QString& aReopened, const QStringList& aOptions) {
  QString output;
  const int status = qmtest::RunProgram(
      qmtest::kPython, QStringList{qmtest::FixturePath(QStringLiteral("ufo/compare_ufo_roundtrip.py")), aDirect, aReopened} + aOptions,
      &output);
  QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (status != 0 && lines.isEmpty()) lines << QStringLiteral("compare_ufo_roundtrip.py failed (%1)").arg(status);
  return status == 0 ? QStringList() : lines;
}

// lib.plist without the layout the export keeps beside features.fea.
void RemoveKeptLayout(const QString& aFolder) {
  const QString path = aFolder + QStringLiteral("/lib.plist");
  QString text = QString::fromUtf8(qmtest::ReadFile(path));
  const QRegularExpression kept(QStringLiteral("\\s*<key>%1</key>\\s*<dict>.*?</dict>")
                                    .arg(QRegularExpression::escape(QLatin1String(kKeptLayoutLibKey))),
                                QRegularExpression::DotMatchesEverythingOption);
  text.remove(kept);
  qmtest::WriteFile(path, text.toUtf8());
}

const QString kFromFeatures = QStringLiteral("layout from features.fea alone (reported)");

// What differs for one font, by category ("layout without the kept layout"
// for the second reading); a failure to read or write is a category too.
QMap<QString, QStringList> RoundTrip(const QString& aPath, const QString& aWork) {
  QMap<QString, QStringList> result;
  try {
    TFontContainer doc;
    TOpenTypeImporter(doc).ImportFromFile(aPath);
    // A UFO holds the default master of a variable font.
    if (doc.FontMasters().Count() > 1) return {{QStringLiteral("variable (not compared)"), {}}};
    // Tables kept as read have no place in a UFO: the font is exported
    // without them (and without the glyphs only they use).
    doc.BeginUpdate();
    doc.UnknownTables().Clear();
    doc.EndUpdate();
    const QString direct = aWork + QStringLiteral("/direct.ttf");
    ExportForComparison(doc, direct);
    const QString folder = aWork + QStringLiteral("/font.ufo");
    QDir(folder).removeRecursively();
    TUFOExporter().ExportToFolder(doc, doc.FontMasters().DefaultMaster(), folder);
    {
      TFontContainer back;
      TUFOImporter(&back, folder).Import(false, false);
      const QString reopened = aWork + QStringLiteral("/reopened.ttf");
      ExportForComparison(back, reopened);
      const QStringList lines = Differences(direct, reopened, {});
      if (!lines.isEmpty()) result[QStringLiteral("tables")] = lines;
    }
    RemoveKeptLayout(folder);
    TFontContainer fromFeatures;
    TUFOImporter(&fromFeatures, folder).Import(false, false);
    const QString compiled = aWork + QStringLiteral("/compiled.ttf");
    ExportForComparison(fromFeatures, compiled);
    const QStringList lines =
        Differences(direct, compiled, {QStringLiteral("--only"), QStringLiteral("GDEF,GPOS,GSUB")});
    if (!lines.isEmpty()) result[kFromFeatures] = lines;
  } catch (...) {
    result[QStringLiteral("import or export failed")] << DescribeException(std::current_exception()).Message;
  }
  return result;
}

class UfoRoundTripSweep : public qmtest::FontDataSuite {};

}  // namespace

TEST_F(UfoRoundTripSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  const qmtest::TSweepShard shard = qmtest::SweepShard(qmtest::InstalledFontFiles());
  ASSERT_FALSE(shard.Fonts.isEmpty());
  const QString work = qmtest::OutputPath(QStringLiteral("uforoundtrip-%1").arg(shard.Index));
  QDir().mkpath(work);
  QStringList report, failed;
  QMap<QString, int> byCategory;
  int compared = 0;
  for (const QString& path : shard.Fonts) {
    const QMap<QString, QStringList> differences = RoundTrip(path, work);
    if (differences.contains(QStringLiteral("variable (not compared)"))) {
      report << path + QStringLiteral(": variable, not compared");
      continue;
    }
    ++compared;
    QStringList lines;
    bool fails = false;
    for (auto it = differences.cbegin(); it != differences.cend(); ++it) {
      ++byCategory[it.key()];
      fails = fails || it.key() != kFromFeatures;
      for (const QString& line : it.value()) lines << it.key() + QStringLiteral(": ") + line;
    }
    report << path + (lines.isEmpty() ? QStringLiteral(": ok")
                                      : (fails ? QStringLiteral(": FAILED\n  ") : QStringLiteral(": reported\n  ")) +
                                            lines.join(QStringLiteral("\n  ")));
    std::cout << "[sweep] " << report.last().toStdString() << std::endl;
    if (fails) failed << path;
  }
  // QM_SWEEP_KEEP=1 keeps the last font's files for a look.
  if (qEnvironmentVariableIsEmpty("QM_SWEEP_KEEP")) QDir(work).removeRecursively();
  qmtest::WriteSweepReport(
      report,
      QStringLiteral("%1 fonts compared, %2 passed, %3 failed").arg(compared).arg(compared - failed.size()).arg(failed.size()),
      byCategory, QStringLiteral("fontsweep-uforoundtrip-%1.txt").arg(shard.Index));
  EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}
