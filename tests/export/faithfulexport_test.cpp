// A font opened as a fresh user opens it and exported with the plain options
// keeps what it says: faithful_export_oracle.py compares source and export
// table by table (names, style values, post, GDEF classes, composite flags,
// metrics, cmap, MATH, CFF names) and shapes both with hb-shape. A few fonts
// in CI, and one of each kind through a project save and reopen; every
// installed font, through the project, under the ctest label fontsweep.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "export/exporttestsupport.h"
#include "export/exportthreads.h"
#include "foundation/classes.streams.h"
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

// Reads member aIndex of a font collection as the program opens one.
void ImportMember(TOpenTypeImporter& aImporter, const QString& aPath, int aIndex) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) throw Exception(aPath + QStringLiteral(": ") + file.errorString());
  const QByteArray bytes = file.readAll();
  const auto be32 = [&](qsizetype aAt) {
    if (aAt + 4 > bytes.size()) throw Exception(aPath + QStringLiteral(": not a collection"));
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | uint8_t(bytes[aAt + i]);
    return value;
  };
  if (!bytes.startsWith("ttcf") || uint32_t(aIndex) >= be32(8)) throw Exception(aPath + QStringLiteral(": no such member"));
  TMemoryStream stream(bytes);
  stream.SetPosition(be32(12 + 4 * qsizetype(aIndex)));
  aImporter.AllowNonZeroOffset = true;
  aImporter.ImportFromStream(stream);
}

// The font opened as the program opens it for a fresh user, exported on the
// export thread with the plain options in its own outline format, and the
// export compared with the source. aEdit, when given, changes the document
// before the export; aThroughProject saves it as a project and exports what
// reopening gives. A collection's member is named "file.ttc#N".
TComparison CompareExport(const QString& aSource, const std::function<void(TFontContainer&)>& aEdit = {},
                          bool aThroughProject = false) {
  TComparison result;
  const QString python = InstalledTool(QStringLiteral("python3"));
  const int hash = aSource.lastIndexOf(QLatin1Char('#'));
  const QString path = hash < 0 ? aSource : aSource.left(hash);
  const int member = hash < 0 ? -1 : aSource.mid(hash + 1).toInt();
  try {
    auto doc = std::make_unique<TFontContainer>();
    TOpenTypeImporter importer(*doc);
    importer.FixGlyphNames =
        AppSettings().FontOpenFriendlyGlyphNames ? TFixGlyphNames::fgnAlways : TFixGlyphNames::fgnAuto;
    if (member < 0)
      importer.ImportFromFile(path);
    else
      ImportMember(importer, path, member);
    if (aEdit) aEdit(*doc);
    if (aThroughProject) {
      QTemporaryDir folder;
      const QString file = folder.filePath(QStringLiteral("font.qmp"));
      {
        TQuillmarkProject project;
        project.SetFontContainer(doc.get());
        project.SetFileName(file);
        if (!project.SaveToFile()) {
          result.Failure = QStringLiteral("the project was not saved");
          return result;
        }
      }
      auto reopened = std::make_unique<TFontContainer>();
      TQuillmarkProject project;
      project.SetFontContainer(reopened.get());
      project.SetFileName(file);
      project.LoadFromFile();
      result.Warnings << project.Warnings();
      doc = std::move(reopened);
    }
    TTrueTypeFontExportThread thread(*doc, nullptr);
    thread.SetExportToStream(true);
    thread.Options().ExportAsCFF = importer.FontWasCFF();
    // A colour font is exported in the colour format it came in, as its
    // designer chooses on the settings page (none by default).
    const bool colr = importer.GetFontTable(TTag("COLR")) != nullptr;
    const bool svg = importer.GetFontTable(TTag("SVG ")) != nullptr;
    const bool cpal = importer.GetFontTable(TTag("CPAL")) != nullptr;
    if (colr || svg)
      thread.Options().ColorFormat = colr && svg ? TColorFormat::cfBoth
                                     : colr      ? TColorFormat::cfCOLR
                                     : cpal      ? TColorFormat::cfSVGCPAL
                                                 : TColorFormat::cfSVG;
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
    const QString base = qmtest::TestOutputPath(QFileInfo(path).completeBaseName() +
                                                   (member < 0 ? QString() : QStringLiteral("-%1").arg(member)) +
                                                   QStringLiteral(".faithful"));
    const QString out = base + thread.Options().FileExtension();
    result.Font = thread.Stream().Bytes();
    result.Warnings << thread.Exporter().Warnings();
    qmtest::WriteFile(out, result.Font);
    // The source glyph each exported glyph was made from: the document
    // keeps the source's glyph order, the copy the document's names, or
    // for CFF their release names.
    // A release name looks its parts up by name: through the dictionary,
    // or each glyph's would scan the font.
    QHash<QString, int> byName, byReleaseName;
    doc->BeginFastGlyphNameSearch();
    for (TGlyphContainer* glyph : *doc) {
      byName.insert(glyph->Name(), glyph->GlyphIndex());
      byReleaseName.insert(glyph->ReleaseName(), glyph->GlyphIndex());
    }
    doc->EndFastGlyphNameSearch();
    const QHash<QString, int>& first = importer.FontWasCFF() ? byReleaseName : byName;
    const QHash<QString, int>& second = importer.FontWasCFF() ? byName : byReleaseName;
    QByteArray map;
    for (TGlyphContainer* glyph : thread.Exporter().FontCopy())
      map += QByteArray::number(first.value(glyph->Name(), second.value(glyph->Name(), -1))) + '\n';
    const QString mapPath = base + QStringLiteral(".glyphmap.txt");
    qmtest::WriteFile(mapPath, map);
    QString source = path;
    if (member >= 0) {
      // The member's tables as a font of their own, for the oracle.
      source = base + QStringLiteral(".source.ttf");
      QString output;
      if (RunProgram(python,
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys; from fontTools.ttLib import TTFont; "
                                     "TTFont(sys.argv[1], fontNumber=int(sys.argv[2])).save(sys.argv[3])"),
                      path, QString::number(member), source},
                     &output) != 0) {
        result.Failure = QStringLiteral("member: ") + Abbreviated(output);
        return result;
      }
    }
    QString output;
    if (RunProgram(python, {qmtest::FixturePath(QStringLiteral("faithful_export_oracle.py")), source, out, mapPath},
                   &output) != 0) {
      result.Failure = QStringLiteral("oracle: ") + Abbreviated(output);
      return result;
    }
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (line == QStringLiteral("OK")) continue;
      result.Differences.insert(line.section(QLatin1Char(':'), 0, 0), Abbreviated(line));
    }
    // Every table of the source the export lacks is named in its messages;
    // a layout table without lookups says nothing to lose.
    const QStringList written = qmtest::TableTags(result.Font);
    QStringList unnamed;
    for (const auto& table : qmtest::ReadSfntTables(qmtest::ReadFile(source))) {
      const QString tag = QString::fromLatin1(table.Tag);
      if (written.contains(tag)) continue;
      if (tag == QStringLiteral("GSUB") || tag == QStringLiteral("GPOS")) {
        const auto word = [&](qsizetype aAt) {
          return aAt + 2 <= table.Data.size() ? (uint8_t(table.Data[aAt]) << 8) | uint8_t(table.Data[aAt + 1]) : 0;
        };
        if (word(8) == 0 || word(word(8)) == 0) continue;
      }
      const QString quoted = QLatin1Char('"') + tag + QLatin1Char('"');
      if (!std::any_of(result.Warnings.cbegin(), result.Warnings.cend(),
                       [&](const QString& aWarning) { return aWarning.contains(quoted); }))
        unnamed << tag;
    }
    if (!unnamed.isEmpty())
      result.Differences.insert(QStringLiteral("messages"),
                                QStringLiteral("messages: left out without a message: ") + unnamed.join(u' '));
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

// Differences by font and category, with what makes them: a fault still
// open (it leaves this list when its fix lands) or a source that lacks what
// an export must have.
struct TKnownDifference {
  const char* Font;
  const char* Category;
  const char* Fault;
};
const std::vector<TKnownDifference> kKnownDifferences = {
    // The fixtures made by fontTools' font builder carry no unique (3) and
    // full (4) names; the export writes both, as every font needs them.
    {"stataxes", "names", "no unique or full name in the source; the export adds them"},
    {"faithful-colr", "names", "no unique or full name in the source; the export adds them"},
};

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
// classes, many marks, CFF, composites with metrics and rounding flags,
// glyph classes without GSUB or GPOS, side bearings apart from the glyphs'
// xMin, and a mark-to-ligature record of fewer components than its ligature
// joins.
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
                                           "/usr/share/fonts/truetype/noto/NotoSansDuployan-Regular.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"),
                         qmtest::FontFileTestName);

// One font of each kind, saved as a project and reopened before the export:
// TrueType, CFF, variable, colour and a collection's member.
class FaithfulRoundTrip : public ::testing::TestWithParam<const char*> {};

std::string KindName(const ::testing::TestParamInfo<const char*>& aInfo) {
  static const char* const kNames[] = {"TrueType", "CFF", "Variable", "Colour", "Collection"};
  return kNames[aInfo.index];
}

TEST_P(FaithfulRoundTrip, KeepsWhatTheFontSaysThroughTheProject) {
  if (!HaveOracle()) GTEST_SKIP() << "python3 or hb-shape is missing";
  QString path = QString::fromLatin1(GetParam());
  QString font = QFileInfo(path.section(QLatin1Char('#'), 0, 0)).completeBaseName();
  if (path == QLatin1String("colour")) {
    font = QStringLiteral("faithful-colr");
    path = qmtest::TestOutputPath(QStringLiteral("faithful-colr.ttf"));
    QString skip;
    qmtest::RunFixtureScript(QStringLiteral("make_color_kind_fonts.py"),
                             {path, qmtest::TestOutputPath(QStringLiteral("faithful-svgcpal.ttf")),
                              qmtest::TestOutputPath(QStringLiteral("faithful-svg.ttf"))},
                             skip);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << skip.toStdString();
  } else if (!path.startsWith(QLatin1Char('/'))) {
    path = qmtest::FixturePath(path);
  }
  if (!QFileInfo::exists(path.section(QLatin1Char('#'), 0, 0))) GTEST_SKIP() << path.toStdString() << " is not installed";
  TFreshUserSettings settings;
  qmtest::TReferenceData data;
  const TComparison comparison = CompareExport(path, {}, true);
  ASSERT_TRUE(comparison.Failure.isEmpty()) << comparison.Failure.toStdString();
  for (auto it = comparison.Differences.cbegin(); it != comparison.Differences.cend(); ++it) {
    if (const char* fault = KnownFault(font, it.key()))
      std::cout << "[known: " << fault << "] " << it.value().toStdString() << std::endl;
    else
      ADD_FAILURE() << it.value().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaithfulRoundTrip,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "variable/stataxes.ttf", "colour", "collection/three.ttc#1"),
                         KindName);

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

// Every installed font through a project save and reopen, run before a
// release: ctest -L fontsweep (its shards side by side). Each font's result
// is printed as it comes; the list and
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
    const TComparison comparison = CompareExport(path, {}, true);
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
  qmtest::WriteSweepReport(report,
                           QStringLiteral("%1 fonts, %2 passed, %3 failed")
                               .arg(shard.Fonts.size())
                               .arg(shard.Fonts.size() - failed.size())
                               .arg(failed.size()),
                           byCategory, QStringLiteral("fontsweep-faithful-%1.txt").arg(shard.Index));
  EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}
