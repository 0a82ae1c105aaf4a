// Real fonts read and written back: the written GSUB, GPOS and GDEF spliced
// into a copy pass ots-sanitize, fontTools decodes the same lookups
// (otl_roundtrip.py's canonical form), hb-shape gives the same glyphs and
// positions, the tables written twice and written again from the copy are
// the same bytes, and damaged subtables never crash. A fixed set of fonts
// runs with the tests; every installed font of the swept packages under the
// fontsweep label.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>
#include <tuple>
#include <utility>

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/namelist.h"
#include "fontdata/unitwarningcollector.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclass.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tablerwtestsupport.h"
#include "variations/variations.axes.h"

using namespace qm;
using tablerwtest::RunTool;
using tablerwtest::SaveFile;
using tablerwtest::TTableDocument;
using tablerwtest::TToolRun;

namespace {

struct TWritten {
  QByteArray GSUB;
  QByteArray GPOS;
  QByteArray GDEF;
};

// As the export does before writing: the feature parameters become the
// features' FeatureParams, their texts name records.
QByteArray Write(TTableDocument& aDocument) {
  TNameList names;
  aDocument.Set().FeatureParams().AddToName(names, aDocument.Set().Features());
  return aDocument.Write();
}

// Each table from a set of its own; the GPOS set numbers its mark filtering
// sets as the GSUB writer left them, so GDEF, written last, fits both. The
// documents change inside an update, as in the import.
TWritten RewriteInUpdate(TTableDocument& gsub, TTableDocument& gpos, const QMap<QByteArray, QByteArray>& aTables) {
  TWritten written;
  for (TTableDocument* doc : {&gsub, &gpos}) {
    tablerwtest::AddFontAxes(*doc, aTables.value("fvar"), false);
    tablerwtest::ImportGDEF(*doc, aTables.value("GDEF"));
  }
  if (aTables.contains("GSUB")) {
    tablerwtest::ReadTable(gsub.Set(), aTables.value("GSUB"), false);
    written.GSUB = Write(gsub);
  }
  for (const TGlyphClass* c : gsub.Set().FilterClasses().List()) {
    std::vector<int> ids;
    for (const TGlyphCore* glyph : c->Glyphs()) ids.push_back(glyph->GlyphIndex());
    gpos.Set().FilterClasses().AddUnique(gpos.ClassOf(ids.size() == 1 ? std::vector<int>{ids[0]} : ids));
  }
  if (aTables.contains("GPOS")) {
    tablerwtest::ReadTable(gpos.Set(), aTables.value("GPOS"), true);
    written.GPOS = Write(gpos);
  }
  written.GDEF = gpos.WriteGDEF();
  return written;
}

TWritten Rewrite(const QMap<QByteArray, QByteArray>& aTables) {
  const int32_t glyphs = tablerwtest::GlyphCountOf(aTables);
  TTableDocument gsub(glyphs);
  TTableDocument gpos(glyphs);
  gsub.Font.BeginUpdate();
  gpos.Font.BeginUpdate();
  TWritten written;
  try {
    written = RewriteInUpdate(gsub, gpos, aTables);
  } catch (...) {
    gpos.Font.EndUpdate(false);
    gsub.Font.EndUpdate(false);
    throw;
  }
  gpos.Font.EndUpdate(false);
  gsub.Font.EndUpdate(false);
  return written;
}

const QStringList kLatinSamples = {QStringLiteral("The quick brown fox"), QStringLiteral("AVATAR Tofu office fifl"),
                                   QStringLiteral("ÅÉÎõü ñ ǅ")};

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kOts = QStringLiteral("/usr/bin/ots-sanitize");

bool ToolsInstalled() {
  for (const QString& tool : {kPython, qmtest::FixturePath(QStringLiteral("otl_roundtrip.py")), kOts,
                              QStringLiteral("/usr/bin/hb-shape")})
    if (!QFileInfo::exists(tool)) return false;
  return RunTool(kPython, {QStringLiteral("-c"), QStringLiteral("import fontTools")}).ExitCode == 0;
}

// The tables rewritten, warnings and errors as failures.
TWritten RewriteChecked(const QMap<QByteArray, QByteArray>& aTables, QStringList& aFailures, const QString& aWhat) {
  QStringList warnings;
  TWarningCollector::TListener old = TWarningCollector::SetListener([&](const QString& aMsg) { warnings << aMsg; });
  TWritten written;
  try {
    written = Rewrite(aTables);
  } catch (const Exception& e) {
    aFailures << aWhat + QStringLiteral(" raised: ") + e.Message();
  }
  TWarningCollector::SetListener(old);
  for (const QString& w : warnings) aFailures << aWhat + QStringLiteral(" warned: ") + w;
  return written;
}

// Damaged GSUB and GPOS subtables (make_layout_mutants.py) load, or lose
// what is damaged with a warning, or end in an error of ours; whatever
// loads writes back. A crash ends the test program under the sanitizers.
void CheckMutants(const QString& aFont, const QMap<QByteArray, QByteArray>& aTables, QStringList& aFailures) {
  QTemporaryDir dir;
  const TToolRun made =
      RunTool(kPython, {qmtest::FixturePath(QStringLiteral("make_layout_mutants.py")), aFont, dir.path()});
  if (made.ExitCode != 0) {
    aFailures << QStringLiteral("making the mutants failed: ") + made.Output.left(400);
    return;
  }
  const int32_t glyphs = tablerwtest::GlyphCountOf(aTables);
  // QM_SWEEP_MUTANTS=GSUB.7.0.flip1,GPOS.3 keeps the mutants whose file
  // names begin with one of the words: one damaged subtable checked alone.
  const QStringList only = qEnvironmentVariable("QM_SWEEP_MUTANTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
  TWarningCollector::TListener old = TWarningCollector::SetListener([](const QString&) {});
  for (const QFileInfo& file : QDir(dir.path()).entryInfoList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name)) {
    if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& aWord) {
          return file.fileName().startsWith(aWord);
        }))
      continue;
    QFile in(file.filePath());
    if (!in.open(QIODevice::ReadOnly)) continue;
    const QByteArray table = in.readAll();
    const bool gpos = file.fileName().startsWith(QStringLiteral("GPOS"));
    TTableDocument doc(glyphs);
    doc.Font.BeginUpdate();
    try {
      tablerwtest::AddFontAxes(doc, aTables.value("fvar"), false);
      tablerwtest::ImportGDEF(doc, aTables.value("GDEF"));
      tablerwtest::ReadTable(doc.Set(), table, gpos);
      Write(doc);
    } catch (const Exception& e) {
      if (e.Message().isEmpty()) aFailures << file.fileName() + QStringLiteral(": an error without a message");
    } catch (const std::exception& e) {
      aFailures << file.fileName() + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    doc.Font.EndUpdate(false);
  }
  TWarningCollector::SetListener(old);
}

// Reads, writes, splices and checks one font: ots-sanitize passes where it
// passes on the font; fontTools reads the same lookups; hb-shape gives the
// same glyphs and positions on the cmap characters, the samples and the
// texts of shaping_samples.py; the tables written twice, and written again
// from the copy, are the same bytes; damaged subtables never crash. Answers
// what failed.
QStringList CheckFont(const QString& aFont, const QStringList& aSamples = kLatinSamples, bool aMutants = true) {
  QStringList failures;
  const QString script = qmtest::FixturePath(QStringLiteral("otl_roundtrip.py"));
  const QMap<QByteArray, QByteArray> tables = tablerwtest::ReadFontTables(aFont);
  if (tablerwtest::GlyphCountOf(tables) <= 0) return {QStringLiteral("the font cannot be read")};
  const TWritten written = RewriteChecked(tables, failures, QStringLiteral("writing"));
  if (!failures.isEmpty()) return failures;
  const TWritten twice = RewriteChecked(tables, failures, QStringLiteral("writing again"));
  for (const auto& [tag, a, b] : {std::tuple{"GSUB", written.GSUB, twice.GSUB}, std::tuple{"GPOS", written.GPOS, twice.GPOS},
                                  std::tuple{"GDEF", written.GDEF, twice.GDEF}})
    if (a != b) failures << QStringLiteral("%1 written twice differs").arg(QLatin1String(tag));

  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("copy.ttf"));
  QStringList splice{script, QStringLiteral("splice"), aFont, copy};
  if (tables.contains("GSUB"))
    splice << QStringLiteral("GSUB=") + SaveFile(dir.filePath(QStringLiteral("GSUB.bin")), written.GSUB);
  if (tables.contains("GPOS"))
    splice << QStringLiteral("GPOS=") + SaveFile(dir.filePath(QStringLiteral("GPOS.bin")), written.GPOS);
  splice << QStringLiteral("GDEF=") + SaveFile(dir.filePath(QStringLiteral("GDEF.bin")), written.GDEF);
  const TToolRun spliced = RunTool(kPython, splice);
  if (spliced.ExitCode != 0) return failures << QStringLiteral("splice: ") + spliced.Output.left(400);

  const bool sane = RunTool(kOts, {aFont, dir.filePath(QStringLiteral("input.ttf"))}).ExitCode == 0;
  const TToolRun sanitized = RunTool(kOts, {copy, dir.filePath(QStringLiteral("sanitized.ttf"))});
  if (sane && sanitized.ExitCode != 0) failures << QStringLiteral("ots-sanitize: ") + sanitized.Output.left(400);
  const TToolRun compared = RunTool(kPython, {script, QStringLiteral("compare"), aFont, copy});
  if (compared.ExitCode != 0) failures << QStringLiteral("fontTools: ") + compared.Output.left(1200);
  const TToolRun texts = RunTool(kPython, {qmtest::FixturePath(QStringLiteral("shaping_samples.py")), aFont});
  if (texts.ExitCode != 0) failures << QStringLiteral("samples: ") + texts.Output.left(400);
  const TToolRun shaped = RunTool(kPython, QStringList{script, QStringLiteral("shape"), aFont, copy} + aSamples +
                                               texts.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
  if (shaped.ExitCode != 0) failures << QStringLiteral("hb-shape: ") + shaped.Output.left(1200);

  // The copy read again writes the same bytes.
  const TWritten again = RewriteChecked(tablerwtest::ReadFontTables(copy), failures, QStringLiteral("the copy"));
  for (const auto& [tag, a, b] : {std::tuple{"GSUB", written.GSUB, again.GSUB}, std::tuple{"GPOS", written.GPOS, again.GPOS},
                                  std::tuple{"GDEF", written.GDEF, again.GDEF}})
    if (a != b) failures << QStringLiteral("%1 differs after a second round trip").arg(QLatin1String(tag));
  if (aMutants) CheckMutants(aFont, tables, failures);
  return failures;
}

// The fonts of the packages the layout sweep covers, as installed.
QStringList SweepFonts() {
  return qmtest::PackageFonts({"fonts-noto-core", "fonts-dejavu-core", "fonts-liberation2", "fonts-cantarell",
                               "fonts-sil-charis", "fonts-sil-scheherazade"});
}

}  // namespace

// The fixed set that runs with the tests: one font per script and outline
// kind, and the largest layout of each swept package (for fonts-noto-core
// Noto Nastaliq Urdu's context lookups and Noto Sans SignWriting's GSUB, the
// largest in bytes, most of it ligatures). Class kerning with class 0 rows,
// large mark sets, CFF outlines, the context lookups of the Indic fonts
// (format 2 with class 0 input), DejaVu's required feature, Arabic cursive
// attachment.
namespace {

struct TRealFont {
  const char* Path;
  QStringList Samples;
};
void PrintTo(const TRealFont& aFont, std::ostream* aOut) { *aOut << aFont.Path; }

const QStringList kDevanagari = {QStringLiteral("हिन्दी नमस्ते क्षत्रिय श्रीमान"),
                                 QStringLiteral("प्रधानमंत्री राष्ट्र संस्कृत ज्ञान हृदय ऋषि"),
                                 QStringLiteral("र्कि द्द्ध ट्ट क्ष्म्य")};
const QStringList kGujarati = {QStringLiteral("ગુજરાતી નમસ્તે ક્ષત્રિય શ્રીમાન"),
                               QStringLiteral("પ્રધાનમંત્રી રાષ્ટ્ર સંસ્કૃત જ્ઞાન હૃદય ઋષિ"), QStringLiteral("ર્કિ દ્દ્ધ ટ્ટ ક્ષ્મ્ય")};
const QStringList kArabic = {QStringLiteral("بسم الله الرحمن الرحيم"), QStringLiteral("اردو زبان")};
// Hand shapes and a head with fill and rotation modifiers.
const QStringList kSignWriting = {QStringLiteral("\U0001D800\U0001DA9B\U0001DAA1 \U0001D801\U0001DA9C\U0001DAA5"),
                                  QStringLiteral("\U0001D9FF\U0001DA9D \U0001D8A0\U0001DAA3\U0001D800")};

}  // namespace

class RealFontRoundTrip : public ::testing::TestWithParam<TRealFont> {};

TEST_P(RealFontRoundTrip, ReadsWritesAndShapesAsTheFont) {
  const QString font = QString::fromLatin1(GetParam().Path);
  if (!QFileInfo::exists(font)) GTEST_SKIP() << "not installed";
  if (!ToolsInstalled()) GTEST_SKIP() << "fontTools, ots-sanitize or hb-shape is not available";
  const QStringList failures = CheckFont(font, GetParam().Samples);
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, RealFontRoundTrip,
    ::testing::Values(TRealFont{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", kLatinSamples},
                      TRealFont{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kLatinSamples},
                      TRealFont{"/usr/share/fonts/truetype/noto/NotoSansSyriac-Regular.ttf", kLatinSamples},
                      TRealFont{"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", kLatinSamples},
                      TRealFont{"/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf", kLatinSamples},
                      TRealFont{"/usr/share/fonts/truetype/charis/CharisSIL-BoldItalic.ttf", kLatinSamples},
                      TRealFont{"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", kLatinSamples},
                      TRealFont{"/usr/share/fonts/opentype/cantarell/Cantarell-Light.otf", kLatinSamples},
                      TRealFont{"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", kDevanagari},
                      TRealFont{"/usr/share/fonts/truetype/noto/NotoSansGujarati-Regular.ttf", kGujarati},
                      TRealFont{"/usr/share/fonts/truetype/scheherazade/Scheherazade-Bold.ttf", kArabic},
                      TRealFont{"/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf", kArabic},
                      TRealFont{"/usr/share/fonts/truetype/noto/NotoSansSignWriting-Regular.ttf", kSignWriting}),
    [](const ::testing::TestParamInfo<TRealFont>& aInfo) {
      return qmtest::TestNameFromPath(QString::fromLatin1(aInfo.param.Path));
    });

// Every installed font of the swept packages, run before a release:
// ctest -L fontsweep (its shards run side by side). Each font's failures
// are listed and the sweep goes on; the list is also written to
// layout-fontsweep-<shard>.txt in the test output folder.
TEST(LayoutFontSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  if (!ToolsInstalled()) GTEST_SKIP() << "fontTools, ots-sanitize or hb-shape is not available";
  const qmtest::TSweepShard shard = qmtest::SweepShard(SweepFonts());
  ASSERT_FALSE(shard.Fonts.isEmpty());
  QStringList report, failed;
  int checked = 0;
  for (const QString& font : shard.Fonts) {
    const QStringList failures = CheckFont(font);
    ++checked;
    report << font + (failures.isEmpty() ? QStringLiteral(": ok") : QStringLiteral(": FAILED"));
    for (const QString& f : failures) report << QStringLiteral("  ") + f;
    // As it goes, so a sweep cut short still tells what it found.
    std::cout << font.toStdString() << (failures.isEmpty() ? ": ok" : ": FAILED") << std::endl;
    for (const QString& f : failures) std::cout << "  " << f.toStdString() << std::endl;
    if (!failures.isEmpty()) failed << font;
  }
  report << QStringLiteral("%1 fonts, %2 failed").arg(checked).arg(failed.size());
  SaveFile(qmtest::OutputPath(QStringLiteral("layout-fontsweep-%1.txt").arg(shard.Index)), report.join(QLatin1Char('\n')).toUtf8());
  EXPECT_TRUE(failed.isEmpty()) << report.join(QLatin1Char('\n')).toStdString();
}

TEST(TableRoundTrip, TheFeaLibFixture) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("layout.ttf"));
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {qmtest::FixturePath(QStringLiteral("make_otl_fixture.py")), path});
  if (!process.waitForFinished(120000) || process.exitCode() != 0) GTEST_SKIP() << "fontTools is not available";
  if (!ToolsInstalled()) GTEST_SKIP() << "fontTools, ots-sanitize or hb-shape is not available";
  const QStringList failures = CheckFont(path, kLatinSamples, false);
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n")).toStdString();
}
