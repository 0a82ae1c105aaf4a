// A font opened as a fresh user opens it and exported with the plain options
// keeps what it says: faithful_export_oracle.py compares source and export
// table by table (names, style values, post, GDEF classes, composite flags,
// metrics, cmap, MATH, CFF names) and shapes both with hb-shape. A few fonts
// in CI; every installed font under the ctest label fontsweep.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exporttestsupport.h"
#include "export/exportthreads.h"
#include "foundation/applicationsettings.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;
using qmtest::InstalledTool;
using qmtest::RunProgram;
using qmtest::TFreshUserSettings;

namespace {

// What the oracle found: category -> its line; or why it could not say.
// The export's warnings and the lookups it wrote come along.
struct TComparison {
  QString Failure;
  QMap<QString, QString> Differences;
  QStringList Warnings;
  QByteArray Font;
};

QString Abbreviated(const QString& aText) { return aText.size() > 600 ? aText.left(600) + QStringLiteral("...") : aText; }

// The font opened as the program opens it for a fresh user, exported on the
// export thread with the plain options in its own outline format, and the
// export compared with the source. aEdit, when given, changes the document
// before the export.
TComparison CompareExport(const QString& aPath, const std::function<void(TFontContainer&)>& aEdit = {}) {
  TComparison result;
  const QString python = InstalledTool(QStringLiteral("python3"));
  try {
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.FixGlyphNames =
        AppSettings().FontOpenFriendlyGlyphNames ? TFixGlyphNames::fgnAlways : TFixGlyphNames::fgnAuto;
    importer.ImportFromFile(aPath);
    if (aEdit) aEdit(doc);
    TTrueTypeFontExportThread thread(doc, nullptr);
    thread.SetExportToStream(true);
    thread.Options().ExportAsCFF = importer.FontWasCFF();
    thread.Start();
    if (!thread.WaitFor(1800000)) {
      result.Failure = QStringLiteral("the export thread did not end");
      return result;
    }
    if (thread.FinishedState() != TProgressThreadState::tfCompleted) {
      result.Failure = QStringLiteral("export: ") + Abbreviated(thread.FinishedText());
      return result;
    }
    // Named after the test too: two tests may export one font side by side.
    const QString base = qmtest::TestOutputPath(QFileInfo(aPath).completeBaseName() + QStringLiteral(".faithful"));
    const QString out = base + thread.Options().FileExtension();
    result.Font = thread.Stream().Bytes();
    result.Warnings = thread.Exporter().Warnings();
    qmtest::WriteFile(out, result.Font);
    // The source glyph each exported glyph was made from: the document
    // keeps the source's glyph order, the copy the document's names, or
    // for CFF their release names.
    // A release name looks its parts up by name: through the dictionary,
    // or each glyph's would scan the font.
    QHash<QString, int> byName, byReleaseName;
    doc.BeginFastGlyphNameSearch();
    for (TGlyphContainer* glyph : doc) {
      byName.insert(glyph->Name(), glyph->GlyphIndex());
      byReleaseName.insert(glyph->ReleaseName(), glyph->GlyphIndex());
    }
    doc.EndFastGlyphNameSearch();
    const QHash<QString, int>& first = importer.FontWasCFF() ? byReleaseName : byName;
    const QHash<QString, int>& second = importer.FontWasCFF() ? byName : byReleaseName;
    QByteArray map;
    for (TGlyphContainer* glyph : thread.Exporter().FontCopy())
      map += QByteArray::number(first.value(glyph->Name(), second.value(glyph->Name(), -1))) + '\n';
    const QString mapPath = base + QStringLiteral(".glyphmap.txt");
    qmtest::WriteFile(mapPath, map);
    QString output;
    if (RunProgram(python, {qmtest::FixturePath(QStringLiteral("faithful_export_oracle.py")), aPath, out, mapPath},
                   &output) != 0) {
      result.Failure = QStringLiteral("oracle: ") + Abbreviated(output);
      return result;
    }
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (line == QStringLiteral("OK")) continue;
      result.Differences.insert(line.section(QLatin1Char(':'), 0, 0), Abbreviated(line));
    }
  } catch (const Exception& e) {
    result.Failure = QStringLiteral("raised: ") + Abbreviated(e.Message());
  } catch (const std::exception& e) {
    result.Failure = QStringLiteral("raised: ") + Abbreviated(QString::fromLocal8Bit(e.what()));
  }
  return result;
}

bool HaveOracle() {
  return !InstalledTool(QStringLiteral("python3")).isEmpty() && !InstalledTool(QStringLiteral("hb-shape")).isEmpty();
}

// Differences still open on main, by font and category, with the fault
// that makes them: each leaves this list when its fix lands.
struct TKnownDifference {
  const char* Font;
  const char* Category;
  const char* Fault;
};
const std::vector<TKnownDifference> kKnownDifferences = {};

const char* KnownFault(const QString& aFont, const QString& aCategory) {
  for (const TKnownDifference& known : kKnownDifferences)
    if (aFont == QLatin1String(known.Font) && aCategory == QLatin1String(known.Category)) return known.Fault;
  return nullptr;
}

}  // namespace

class FaithfulExport : public ::testing::TestWithParam<const char*> {};

TEST_P(FaithfulExport, KeepsWhatTheFontSays) {
  const QString path = QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(path)) GTEST_SKIP() << path.toStdString() << " is not installed";
  if (!HaveOracle()) GTEST_SKIP() << "python3 or hb-shape is missing";
  TFreshUserSettings settings;
  qmtest::TReferenceData data;
  const TComparison comparison = CompareExport(path);
  ASSERT_TRUE(comparison.Failure.isEmpty()) << comparison.Failure.toStdString();
  const QString font = QFileInfo(path).completeBaseName();
  for (auto it = comparison.Differences.cbegin(); it != comparison.Differences.cend(); ++it) {
    if (const char* fault = KnownFault(font, it.key()))
      std::cout << "[known: " << fault << "] " << it.value().toStdString() << std::endl;
    else
      ADD_FAILURE() << it.value().toStdString();
  }
  for (const TKnownDifference& known : kKnownDifferences)
    if (font == QLatin1String(known.Font) && !comparison.Differences.contains(QLatin1String(known.Category)))
      std::cout << "[passes now, leave it off the known list] " << known.Category << std::endl;
}

// One font of each kind the faults touched: bold and monospaced style
// values, a math font without glyph classes, classes with mark attachment
// classes, many marks, CFF, composites with metrics and rounding flags, and
// glyph classes without GSUB or GPOS.
INSTANTIATE_TEST_SUITE_P(Fonts, FaithfulExport,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansSignWriting-Regular.ttf",
                                           "/usr/share/fonts/truetype/annapurna/AnnapurnaSIL-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansTagbanwa-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansDuployan-Regular.ttf"),
                         qmtest::FontFileTestName);

// A lookup the import keeps as the bytes it read names glyphs by their
// index: the unused NULL glyph stays, so those ids still name a, b and c,
// and the export says why.
TEST(KeptLookupExport, UnusedGlyphsStayWhileALookupIsKeptAsRead) {
  if (!HaveOracle()) GTEST_SKIP() << "python3 or hb-shape is missing";
  TFreshUserSettings settings;
  qmtest::TReferenceData data;
  const TComparison comparison = CompareExport(qmtest::FixturePath(QStringLiteral("keptlookup/cursive.ttf")));
  ASSERT_TRUE(comparison.Failure.isEmpty()) << comparison.Failure.toStdString();
  // The names are the names fault's; what the kept lookup reaches is shaped.
  for (const char* category : {"shaping", "cmap", "hmtx", "gdef-classes"})
    EXPECT_FALSE(comparison.Differences.contains(QLatin1String(category)))
        << comparison.Differences.value(QLatin1String(category)).toStdString();
  EXPECT_TRUE(comparison.Warnings.filter(QStringLiteral("1 unused glyphs were kept")).size() == 1)
      << comparison.Warnings.join('\n').toStdString();
}

// Once a glyph leaves by its export flags the kept bytes would name the
// wrong glyphs: that lookup is left out, with a warning, and the one the
// import read into rules stays.
TEST(KeptLookupExport, ALookupKeptAsReadIsLeftOutWhenGlyphsMove) {
  if (!HaveOracle()) GTEST_SKIP() << "python3 or hb-shape is missing";
  TFreshUserSettings settings;
  qmtest::TReferenceData data;
  const TComparison comparison =
      CompareExport(qmtest::FixturePath(QStringLiteral("keptlookup/cursive.ttf")), [](TFontContainer& aDoc) {
        TGlyphContainer* a = nullptr;
        ASSERT_TRUE(aDoc.GlyphByName(QStringLiteral("a"), a));
        aDoc.BeginUpdate();
        a->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
        aDoc.EndUpdate();
      });
  ASSERT_TRUE(comparison.Failure.isEmpty()) << comparison.Failure.toStdString();
  EXPECT_TRUE(comparison.Warnings.filter(QStringLiteral("was left out")).size() == 1)
      << comparison.Warnings.join('\n').toStdString();
  // GPOS: version, script, feature and lookup list offsets; the lookup count.
  QByteArray gpos;
  for (const auto& table : qmtest::ReadSfntTables(comparison.Font))
    if (table.Tag == "GPOS") gpos = table.Data;
  ASSERT_GE(gpos.size(), 10);
  const auto word = [&](int aAt) { return (uint8_t(gpos[aAt]) << 8) | uint8_t(gpos[aAt + 1]); };
  ASSERT_GE(gpos.size(), word(8) + 2);
  EXPECT_EQ(word(word(8)), 1);
}

// Every installed font, run before a release: ctest -L fontsweep (its shards
// side by side). Each font's result is printed as it comes; the list and
// the count of fonts per category that differs go to
// fontsweep-faithful-<shard>.txt in the output folder.
TEST(FaithfulExportSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  if (!HaveOracle()) GTEST_SKIP() << "python3 or hb-shape is missing";
  TFreshUserSettings settings;
  qmtest::TReferenceData data;
  const qmtest::TSweepShard shard = qmtest::SweepShard(qmtest::InstalledFontFiles());
  ASSERT_FALSE(shard.Fonts.isEmpty());
  QStringList report, failed;
  QMap<QString, int> byCategory;
  for (const QString& path : shard.Fonts) {
    const TComparison comparison = CompareExport(path);
    QStringList lines;
    if (!comparison.Failure.isEmpty()) {
      lines << comparison.Failure;
      ++byCategory[QStringLiteral("export or oracle failed")];
    }
    for (auto it = comparison.Differences.cbegin(); it != comparison.Differences.cend(); ++it) {
      lines << it.value();
      ++byCategory[it.key()];
    }
    report << path + (lines.isEmpty() ? QStringLiteral(": ok")
                                      : QStringLiteral(": FAILED\n  ") + lines.join(QStringLiteral("\n  ")));
    std::cout << "[sweep] " << report.last().toStdString() << std::endl;
    if (!lines.isEmpty()) failed << path;
  }
  report << QStringLiteral("%1 fonts, %2 passed, %3 failed")
                .arg(shard.Fonts.size())
                .arg(shard.Fonts.size() - failed.size())
                .arg(failed.size());
  for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it)
    report << QStringLiteral("  %1: %2 fonts").arg(it.key()).arg(it.value());
  QFile file(qmtest::OutputPath(QStringLiteral("fontsweep-faithful-%1.txt").arg(shard.Index)));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(report.join(QLatin1Char('\n')).toUtf8() + '\n');
  EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}
