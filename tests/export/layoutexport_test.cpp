// The layout of a font through the desktop export: what glyph removal
// leaves of it is written, each attachment lookup keeps its pairs, and a
// damaged script list comes out valid.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.exceptions.h"
#include "layout/tablerwtestsupport.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

using qmtest::kPython;

// The fixture font of make_export_layout_fixtures.py in aDir; empty when
// fontTools cannot make it.
QString MakeFixture(const QTemporaryDir& aDir, const QStringList& aArguments, const QString& aFile) {
  const QString path = aDir.filePath(aFile);
  const tablerwtest::TToolRun run = tablerwtest::RunTool(
      kPython, QStringList{qmtest::FixturePath(QStringLiteral("make_export_layout_fixtures.py"))} + aArguments +
                   QStringList{path});
  return run.ExitCode == 0 && QFileInfo::exists(path) ? path : QString();
}

// The font imported and exported with plain options and the application's
// defaults (unused glyphs left out), saved beside it in aDir.
QString ExportWithDefaults(const QTemporaryDir& aDir, const QString& aSource, bool aAsCFF = false) {
  qmtest::TReferenceData data;
  AppSettings().FontExportExcludeUnusedGlyphs = true;
  TFontContainer doc;
  TCustomTTFExportOptions options;
  options.ExportAsCFF = aAsCFF;
  const QByteArray font = qmtest::ImportAndExport(doc, aSource, options);
  return tablerwtest::SaveFile(aDir.filePath(QFileInfo(aSource).completeBaseName() + QStringLiteral(".export") +
                                             options.FileExtension()),
                               font);
}

}  // namespace

// A subtable whose glyphs all leave with the unused ones is dropped, and a
// lookup and feature left without subtables with it; the rest is written.
TEST(LayoutExport, SubtablesAndLookupsEmptiedByUnusedGlyphsAreLeftOut) {
  QTemporaryDir dir;
  const QString source = MakeFixture(dir, {QStringLiteral("unused")}, QStringLiteral("unused.ttf"));
  if (source.isEmpty()) GTEST_SKIP() << "fontTools cannot build the font";
  QString exported;
  ASSERT_NO_THROW(exported = ExportWithDefaults(dir, source));
  ASSERT_FALSE(exported.isEmpty());
  const tablerwtest::TToolRun ots = tablerwtest::RunTool(QStringLiteral("/usr/bin/ots-sanitize"), {exported});
  EXPECT_EQ(ots.ExitCode, 0) << ots.Output.toStdString();
  const tablerwtest::TToolRun dump = tablerwtest::RunTool(
      kPython, {QStringLiteral("-c"),
                QStringLiteral("import sys\n"
                               "from fontTools.ttLib import TTFont\n"
                               "f = TTFont(sys.argv[1])\n"
                               "g = f['GPOS'].table\n"
                               "print(f.getGlyphOrder())\n"
                               "print([r.FeatureTag for r in g.FeatureList.FeatureRecord])\n"
                               "for l in g.LookupList.Lookup:\n"
                               "  for s in l.SubTable:\n"
                               "    v = s.Value if s.Format == 2 else [s.Value] * len(s.Coverage.glyphs)\n"
                               "    print(l.LookupType, [(n, x.XPlacement, x.XAdvance) for n, x in "
                               "zip(s.Coverage.glyphs, v)])\n"),
                exported});
  ASSERT_EQ(dump.ExitCode, 0) << dump.Output.toStdString();
  EXPECT_EQ(dump.Output.trimmed().split(QLatin1Char('\n')),
            QStringList({QStringLiteral("['.notdef', 'a', 'b']"), QStringLiteral("['palt']"),
                         QStringLiteral("1 [('a', 10, 20), ('b', -10, -20)]")}));
}

// Anchor classes read from different subtables merge after the import only
// where no subtable finds an anchor it had none of: each mark attachment
// lookup keeps its (base, mark, anchor) pairs, and the marks sit where they
// sat (otl_roundtrip.py compares the pairs each lookup reaches, the first
// subtable with a base anchor winning; hb-shape the given texts).
TEST(LayoutExport, MarkAttachmentLookupsKeepTheirPairs) {
  const QString hbShape = QStringLiteral("/usr/bin/hb-shape");
  if (!QFileInfo::exists(hbShape)) GTEST_SKIP() << "hb-shape is not installed";
  QTemporaryDir dir;
  const QString fixture = MakeFixture(dir, {QStringLiteral("marks")}, QStringLiteral("marks.ttf"));
  const QString variable = MakeFixture(dir, {QStringLiteral("varmarks")}, QStringLiteral("varmarks.ttf"));
  if (fixture.isEmpty() || variable.isEmpty()) GTEST_SKIP() << "fontTools cannot build the fonts";
  // Each text shaped with the default features and with the options given.
  const struct {
    QString Font;
    QStringList Texts;
    QStringList Options;
  } cases[] = {
      // acute on b: attached by "ss01" only, which is off by default.
      {fixture,
       {QStringLiteral("U+0062,U+0301"), QStringLiteral("U+0061,U+0301"), QStringLiteral("U+0062,U+0323")},
       {QStringLiteral("--features=ss01")}},
      // The two top anchors of a part at the heaviest weight.
      {variable, {QStringLiteral("U+0061,U+0301")}, {QStringLiteral("--variations=wght=900"),
                                                      QStringLiteral("--variations=wght=900 --features=-mark,ss01")}},
      // abvm has no candrabindu anchor on the o sign's glyph, blwm has one.
      {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSerifTamil-Bold.ttf"),
       {QStringLiteral("U+0B95,U+0BCA,U+11301,U+0951"), QStringLiteral("U+0B92,U+11301,U+0951"),
        QStringLiteral("U+0B95,U+0BCA,U+11301")},
       {}},
  };
  const QString roundtrip = qmtest::FixturePath(QStringLiteral("otl_roundtrip.py"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Font.toStdString());
    if (!QFileInfo::exists(c.Font)) continue;
    QString exported;
    ASSERT_NO_THROW(exported = ExportWithDefaults(dir, c.Font));
    ASSERT_FALSE(exported.isEmpty());
    const tablerwtest::TToolRun pairs =
        tablerwtest::RunTool(kPython, {roundtrip, QStringLiteral("compare"), c.Font, exported});
    EXPECT_EQ(pairs.ExitCode, 0) << pairs.Output.toStdString();
    for (const QString& text : c.Texts)
      for (const QString& options : QStringList{QString()} + c.Options) {
        const QStringList shape = QStringList{QStringLiteral("--shapers=ot"), QStringLiteral("--unicodes=") + text} +
                                  options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(tablerwtest::RunTool(hbShape, QStringList{exported} + shape).Output,
                  tablerwtest::RunTool(hbShape, QStringList{c.Font} + shape).Output)
            << text.toStdString() << ' ' << options.toStdString();
      }
  }
}

// Subsets of a CJK font by glyph id (fontTools.subset; ots-sanitize accepts
// them) export: a vertical positioning lookup ends in a subtable of one
// unencoded glyph that the export leaves out as unused.
TEST(LayoutExport, SubsetsOfACJKFontExport) {
  const QString cjk = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  if (!QFileInfo::exists(cjk)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  const QString ots = QStringLiteral("/usr/bin/ots-sanitize");
  if (!QFileInfo::exists(ots)) GTEST_SKIP() << "ots-sanitize is not installed";
  QTemporaryDir dir;
  // 4.5 k and 9.2 k glyphs.
  for (const char* glyphIds : {"1700", "6600"}) {
    SCOPED_TRACE(glyphIds);
    const QString subset = MakeFixture(dir, {QStringLiteral("cjk"), cjk, QString::fromLatin1(glyphIds)},
                                       QStringLiteral("cjk%1.otf").arg(QString::fromLatin1(glyphIds)));
    if (subset.isEmpty()) GTEST_SKIP() << "fontTools cannot subset the font";
    ASSERT_EQ(tablerwtest::RunTool(ots, {subset}).ExitCode, 0) << "the subset is not valid";
    QString exported;
    ASSERT_NO_THROW(exported = ExportWithDefaults(dir, subset, true));
    ASSERT_FALSE(exported.isEmpty());
    const tablerwtest::TToolRun sanitized = tablerwtest::RunTool(ots, {exported});
    EXPECT_EQ(sanitized.ExitCode, 0) << sanitized.Output.toStdString();
  }
}

// A DFLT script without a default language system, as a damaged source has
// it, is written with an empty one: ots-sanitize passes the export, and
// HarfBuzz shapes both languages as in the source (ENG ligates, the default
// does not).
TEST(LayoutExport, ADefaultScriptWithoutADefaultLanguageGetsAnEmptyOne) {
  const QString hbShape = qmtest::InstalledTool(QStringLiteral("hb-shape"));
  if (hbShape.isEmpty() || !QFileInfo::exists(qmtest::kOts)) GTEST_SKIP() << "hb-shape or ots-sanitize is missing";
  const QString source = qmtest::FixturePath(QStringLiteral("damagedexport/dflt_without_default.ttf"));
  QTemporaryDir dir;
  const QString exported = ExportWithDefaults(dir, source);
  ASSERT_FALSE(exported.isEmpty());
  QString output;
  EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {exported, dir.filePath(QStringLiteral("sanitized.ttf"))}, &output), 0)
      << output.toStdString();
  for (const QStringList& options : {QStringList{}, QStringList{QStringLiteral("--language=en")}}) {
    QString before, after;
    ASSERT_EQ(qmtest::RunProgram(hbShape, options + QStringList{source, QStringLiteral("a")}, &before), 0);
    ASSERT_EQ(qmtest::RunProgram(hbShape, options + QStringList{exported, QStringLiteral("a")}, &after), 0);
    EXPECT_EQ(after, before) << options.join(' ').toStdString();
  }
  // By hand: the ligature in ENG only.
  EXPECT_EQ(qmtest::RunProgram(hbShape, {QStringLiteral("--language=en"), exported, QStringLiteral("a")}, &output), 0);
  EXPECT_EQ(output.trimmed(), QStringLiteral("[b=0+500]"));
}

// A TrueType font that positions Latin lists Latin in GSUB too, with an
// empty default language system, and shapes as before; its PostScript
// export adds no GSUB.
TEST(LayoutExport, LatinPositioningListsLatinInGSUB) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  QTemporaryDir dir;
  const QString fixture = MakeFixture(dir, {QStringLiteral("marks")}, QStringLiteral("marks.ttf"));
  if (fixture.isEmpty()) GTEST_SKIP() << "fontTools cannot build the font";
  auto read = [](const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  ASSERT_FALSE(qmtest::TableTags(read(fixture)).contains(QStringLiteral("GSUB")));
  const QString trueType = ExportWithDefaults(dir, fixture);
  QString output;
  EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {trueType, dir.filePath(QStringLiteral("sanitized.ttf"))}, &output), 0)
      << output.toStdString();
  QByteArray gsub;
  for (const auto& t : qmtest::ReadSfntTables(read(trueType)))
    if (t.Tag == "GSUB") gsub = t.Data;
  ASSERT_GE(gsub.size(), 10);
  auto u16 = [&gsub](int aAt) { return (uint8_t(gsub[aAt]) << 8) | uint8_t(gsub[aAt + 1]); };
  const int scripts = u16(4);
  ASSERT_EQ(u16(scripts), 1);
  EXPECT_EQ(gsub.mid(scripts + 2, 4), QByteArray("latn"));
  const int script = scripts + u16(scripts + 6);
  EXPECT_NE(u16(script), 0);    // a default language system
  EXPECT_EQ(u16(script + 2), 0);  // and no other
  const QString hbShape = qmtest::InstalledTool(QStringLiteral("hb-shape"));
  if (!hbShape.isEmpty()) {
    QString before, after;
    ASSERT_EQ(qmtest::RunProgram(hbShape, {fixture, QStringLiteral("--unicodes=U+0061,U+0301")}, &before), 0);
    ASSERT_EQ(qmtest::RunProgram(hbShape, {trueType, QStringLiteral("--unicodes=U+0061,U+0301")}, &after), 0);
    EXPECT_EQ(after, before);
  }
  const QString postScript = ExportWithDefaults(dir, fixture, true);
  EXPECT_FALSE(qmtest::TableTags(read(postScript)).contains(QStringLiteral("GSUB")));
}
