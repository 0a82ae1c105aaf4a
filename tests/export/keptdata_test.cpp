// What an export writes of the data it copies without parsing, and of a font
// with nothing to map: a kept table that names glyphs by their index (MATH)
// comes out naming the same glyphs or not at all, a kept table whose tag no
// sfnt may carry is left out, a COLR table of version 1 comes back as it was
// or not at all, the tables the import does not keep are named, and a font
// without characters gets a character map that maps nothing. Each export
// passes ots-sanitize, and fontTools reads its MATH as the source's.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>

#include "document/fontcontainer.h"
#include "document/fontcontainer.sidedata.h"
#include "document/glyphcontainer.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "layout/tablerwtestsupport.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

using qmtest::kPython;
using qmtest::kOts;

using qmtest::HavePythonAndOts;

QString KeptFixture(const char* aName) {
  return qmtest::FixturePath(QStringLiteral("keptglyphids/") + QString::fromLatin1(aName));
}

using qmtest::TableTags;

// fontTools' dump of the font's MATH, with the glyphs it names by name.
QString MathOf(const QString& aPath) {
  const tablerwtest::TToolRun run = tablerwtest::RunTool(kPython, {KeptFixture("math_oracle.py"), aPath});
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  return run.Output;
}

// The export saved as a file that ots-sanitize passed without a word of
// warning; its path.
QString Sanitized(const QByteArray& aFont, const QString& aName) {
  const QString path = tablerwtest::SaveFile(qmtest::TestOutputPath(aName), aFont);
  EXPECT_FALSE(path.isEmpty());
  const tablerwtest::TToolRun ots = tablerwtest::RunTool(kOts, {path, path + QStringLiteral(".ots")});
  EXPECT_EQ(ots.ExitCode, 0) << aName.toStdString() << ": " << ots.Output.toStdString();
  EXPECT_FALSE(ots.Output.contains(QStringLiteral("WARNING")))
      << aName.toStdString() << ": " << ots.Output.toStdString();
  return path;
}

// With the application's defaults: unused glyphs excluded, .notdef forced.
class KeptData : public ::testing::Test {
 protected:
  void SetUp() override {
    AppSettings().FontExportExcludeUnusedGlyphs = true;
    AppSettings().FontExportForceNotdef = true;
  }
  void TearDown() override {
    AppSettings().FontExportExcludeUnusedGlyphs = fExcludeUnused;
    AppSettings().FontExportForceNotdef = fForceNotdef;
  }

  // The font opened with its own names and exported, with glyph names, by
  // one exporter whose warnings are kept.
  QByteArray Export(const QString& aPath) { return Export(doc, aPath, {}); }
  QByteArray Export(TFontContainer& aDoc, const QString& aPath, const std::function<void(TFontContainer&)>& aEdit) {
    qmtest::ImportWithSourceNames(aDoc, aPath);
    if (aEdit) aEdit(aDoc);
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    TOpenTypeExporter exporter(aDoc, options);
    TMemoryStream out;
    exporter.ExportToStream(out);
    warnings = exporter.Warnings();
    glyphCount = exporter.FontCopy().Count();
    return out.Bytes();
  }

  TFontContainer doc;
  TCustomTTFExportOptions options;
  QStringList warnings;
  int glyphCount = 0;

 private:
  const bool fExcludeUnused = AppSettings().FontExportExcludeUnusedGlyphs;
  const bool fForceNotdef = AppSettings().FontExportForceNotdef;
};

}  // namespace

// integral.big and parenleft.big are used by MATH alone; parenleft.big is
// the last glyph. Removed as unused, they left MATH naming parenleft for
// integral and a glyph past the end.
TEST_F(KeptData, GlyphsOnlyMathNamesStayAndMathNamesTheSameGlyphs) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const QByteArray font = Export(KeptFixture("math.ttf"));
  EXPECT_EQ(glyphCount, 6);
  EXPECT_TRUE(TableTags(font).contains(QStringLiteral("MATH")));
  const QString path = Sanitized(font, QStringLiteral("math.ttf"));
  const QString source = MathOf(KeptFixture("math.ttf"));
  EXPECT_TRUE(source.contains(QStringLiteral("parenleft.big")));
  EXPECT_EQ(MathOf(path), source);
  ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(warnings[0], QStringLiteral("2 unused glyphs were kept: the kept table \"MATH\" names glyphs by their "
                                        "index."));
}

// A glyph that leaves by its export flags, or a .notdef put in front of an
// encoded first glyph, changes the ids MATH was written for: it is left out,
// says so, and unused glyphs leave as without it.
TEST_F(KeptData, MathIsLeftOutWhenTheGlyphOrderChanges) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  struct Case {
    const char* Name;
    std::function<void(TFontContainer&)> Edit;
    int Glyphs;
  };
  const Case cases[] = {
      {"export flags",
       [](TFontContainer& aDoc) {
         aDoc.BeginUpdate();
         aDoc.Items(2)->SetExportOptions(TGlyphExportOptions{});  // integral.big
         aDoc.EndUpdate();
       },
       4},
      {".notdef inserted",
       [](TFontContainer& aDoc) {
         aDoc.BeginUpdate();
         aDoc.Items(0)->SetName(QStringLiteral("box"));
         aDoc.AddCharacters({0x25A1}, 0);
         aDoc.EndUpdate();
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer source;
    const QByteArray font = Export(source, KeptFixture("math.ttf"), c.Edit);
    EXPECT_EQ(glyphCount, c.Glyphs);
    EXPECT_FALSE(TableTags(font).contains(QStringLiteral("MATH")));
    Sanitized(font, QStringLiteral("math.ttf"));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("The kept table \"MATH\" was left out: it names glyphs by their "
                                                   "index, and this export removed or moved glyphs.")});
  }
}

// The installed math fonts: the glyphs their MATH names keep their ids.
TEST_F(KeptData, InstalledMathFontsKeepTheirMath) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  for (const char* name : {"DejaVuSans", "DejaVuSansCondensed", "DejaVuSerif", "DejaVuSerifCondensed",
                           "DejaVuMathTeXGyre"}) {
    const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/%1.ttf").arg(QLatin1String(name));
    if (!QFileInfo::exists(path)) continue;
    SCOPED_TRACE(name);
    TFontContainer source;
    const QByteArray font = Export(source, path, {});
    ASSERT_TRUE(TableTags(font).contains(QStringLiteral("MATH")));
    const QString exported = Sanitized(font, QFileInfo(path).fileName());
    EXPECT_EQ(MathOf(exported), MathOf(path));
  }
}

// A font whose cmap maps nothing was written with a cmap of no subtables.
TEST_F(KeptData, AFontWithoutCharactersGetsACmapThatMapsNothing) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  // Nothing uses A either: it stays only when unused glyphs do.
  AppSettings().FontExportExcludeUnusedGlyphs = false;
  const QByteArray font = Export(KeptFixture("nomapping.ttf"));
  ASSERT_EQ(doc.Characters().Count(), 0);
  Sanitized(font, QStringLiteral("nomapping.ttf"));
  for (const auto& t : qmtest::ReadSfntTables(font))
    if (t.Tag == "cmap") {
      // Version 0, one subtable (3,1) of format 4 with the closing segment alone.
      ASSERT_GE(t.Data.size(), 12);
      EXPECT_EQ(qmtest::Hex(t.Data.left(12)), QStringLiteral("00 00 00 01 00 03 00 01 00 00 00 0C"));
      EXPECT_EQ(qmtest::Hex(t.Data.mid(12, 2)), QStringLiteral("00 04"));
    }
}

// A kept table whose tag holds a control character: the import keeps it,
// the export leaves it out and says so; the other kept table stays.
TEST_F(KeptData, AKeptTableWithAnInvalidTagIsLeftOut) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const QByteArray font = Export(KeptFixture("badtag.ttf"));
  Sanitized(font, QStringLiteral("badtag.ttf"));
  const QStringList tags = TableTags(font);
  EXPECT_TRUE(tags.contains(QStringLiteral("zzzz"))) << tags.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(tags.contains(QStringLiteral("zz\x01z")));
  EXPECT_EQ(warnings, QStringList{QStringLiteral("The kept table with the tag 0x7a7a017a was left out: a table tag "
                                                 "is four characters from space to tilde.")});
}

// Tables the import does not keep (Graphite's, FFTM, PCLT), a legacy kern
// table whose pairs the font's GPOS kerning stands in for, and the gasp of a
// PostScript font are named in the export's messages: every table of the
// source that the export lacks has its line.
TEST_F(KeptData, EveryTableTheExportLacksIsNamed) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  struct Case {
    const char* Path;
    QStringList Dropped;  // among the source's tables, by hand
  };
  const Case cases[] = {
      {"/usr/share/fonts/truetype/awami/AwamiNastaliq-Regular.ttf", {"Feat", "Glat", "Gloc", "Silf"}},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", {"FFTM", "kern"}},
      {"/usr/share/fonts/opentype/urw-base35/C059-BdIta.otf", {"PCLT"}},
      {"/usr/share/fonts/opentype/urw-base35/D050000L.otf", {"gasp"}},
  };
  int read = 0;
  for (const Case& c : cases) {
    const QString path = QString::fromLatin1(c.Path);
    if (!QFileInfo::exists(path)) continue;
    ++read;
    SCOPED_TRACE(c.Path);
    TFontContainer source;
    options.ExportAsCFF = path.endsWith(QStringLiteral(".otf"));
    const QByteArray font = Export(source, path, {});
    Sanitized(font, QFileInfo(path).fileName());
    const QStringList before = TableTags(qmtest::ReadFile(path)), after = TableTags(font);
    for (const QString& tag : c.Dropped) EXPECT_TRUE(before.contains(tag)) << tag.toStdString();
    for (const QString& tag : before) {
      if (after.contains(tag)) continue;
      QString line = QStringLiteral("The table \"%1\" of the source font was left out: the program does not keep it.")
                         .arg(tag);
      if (tag == QStringLiteral("kern"))
        line = QStringLiteral("The table \"kern\" of the source font was left out: the font's GPOS kerning stands in "
                              "its place.");
      if (tag == QStringLiteral("gasp"))
        line = QStringLiteral("The gasp ranges were left out: a font of PostScript outlines is written without a "
                              "\"gasp\" table.");
      EXPECT_TRUE(warnings.contains(line)) << tag.toStdString() << "\n" << warnings.join('\n').toStdString();
    }
    // A project keeps the list: the font reopened from its blocks says it again.
    TFontContainer reopened;
    qmtest::LoadFontBlock(reopened, qmtest::FontBlockBytes(source));
    TMemoryStream side;
    fontsidedata::SaveToStream(source, side);
    side.SetPosition(0);
    QStringList sideWarnings;
    fontsidedata::LoadFromStream(reopened, side, sideWarnings);
    EXPECT_TRUE(sideWarnings.isEmpty()) << sideWarnings.join('\n').toStdString();
    EXPECT_EQ(reopened.DroppedTables(), source.DroppedTables());
    for (const QString& tag : c.Dropped) {
      if (tag == QStringLiteral("gasp")) continue;  // the import keeps it; the export has no place for it
      EXPECT_TRUE(source.DroppedTables().contains(tag)) << tag.toStdString();
    }
  }
  if (read == 0) GTEST_SKIP() << "none of the fonts is installed";
}

// A CPAL of version 1 is written at version 0, its palettes whole: its
// palette types and labels are named among what the export leaves out, and
// a font without them (the export opened again) has no such line.
TEST_F(KeptData, CPALVersionOneTypesAndLabelsAreNamedAsLeftOut) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const QString line = QStringLiteral("The palette types and labels of CPAL version 1 are not written.");
  const QString path = qmtest::FixturePath(QStringLiteral("cpal/cpal_v1.ttf"));
  options.ColorFormat = TColorFormat::cfCOLR;
  const QByteArray font = Export(doc, path, {});
  EXPECT_EQ(warnings.count(line), 1) << warnings.join('\n').toStdString();
  const QString written = Sanitized(font, QStringLiteral("cpal_v1.ttf"));
  const tablerwtest::TToolRun palettes = tablerwtest::RunTool(
      kPython, {QStringLiteral("-c"),
                QStringLiteral("import sys; from fontTools.ttLib import TTFont\n"
                               "for p in sys.argv[1:]:\n"
                               "  c = TTFont(p)['CPAL']\n"
                               "  print(c.version, [[tuple(x) for x in q] for q in c.palettes])"),
                path, written});
  ASSERT_EQ(palettes.ExitCode, 0) << palettes.Output.toStdString();
  const QStringList versions = palettes.Output.trimmed().split(QLatin1Char('\n'));
  ASSERT_EQ(versions.size(), 2) << palettes.Output.toStdString();
  EXPECT_TRUE(versions[0].startsWith(QLatin1String("1 "))) << versions[0].toStdString();
  EXPECT_EQ(versions[1], QStringLiteral("0") + versions[0].mid(1));

  TFontContainer again;
  Export(again, written, {});
  EXPECT_FALSE(warnings.contains(line)) << warnings.join('\n').toStdString();
}

// A COLR table of version 1 is written back byte for byte, with its palette,
// while the glyph ids it names stay; when they move it is left out and the
// export says so. Its layer glyphs, named by COLR alone, are not unused.
TEST_F(KeptData, ColrVersionOneIsWrittenBackWhileItsGlyphIdsHold) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const auto tableOf = [](const QByteArray& aFont, const char* aTag) {
    for (const auto& t : qmtest::ReadSfntTables(aFont))
      if (t.Tag == aTag) return t.Data;
    return QByteArray();
  };
  const QByteArray source = qmtest::ReadFile(KeptFixture("colrv1.ttf"));
  struct Case {
    const char* Name;
    TColorFormat Format;
    std::function<void(TFontContainer&)> Edit;
    bool Kept;
    QString Warning;
  };
  const Case cases[] = {
      {"kept", TColorFormat::cfCOLR, {}, true, {}},
      {"both formats", TColorFormat::cfBoth, {}, true, {}},
      {"glyph left out",
       TColorFormat::cfCOLR,
       [](TFontContainer& aDoc) {
         aDoc.BeginUpdate();
         aDoc.Items(2)->SetExportOptions(TGlyphExportOptions{});  // A.top
         aDoc.EndUpdate();
       },
       false,
       QStringLiteral("The kept table \"COLR\" was left out: it names glyphs by their index, and this export "
                      "removed or moved glyphs. These glyphs are written without their colour: A.")},
      {"no COLR colour", TColorFormat::cfNone, {}, false,
       QStringLiteral("The kept table \"COLR\" was left out: this export writes no COLR colour.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer doc;
    options.ColorFormat = c.Format;
    const QByteArray font = Export(doc, KeptFixture("colrv1.ttf"), c.Edit);
    Sanitized(font, QStringLiteral("colrv1.ttf"));
    if (c.Kept) {
      EXPECT_EQ(glyphCount, 4);
      EXPECT_EQ(tableOf(font, "COLR"), tableOf(source, "COLR"));
      EXPECT_EQ(tableOf(font, "CPAL"), tableOf(source, "CPAL"));
      EXPECT_EQ(warnings, QStringList{QStringLiteral("2 unused glyphs were kept: the kept table \"COLR\" names "
                                                     "glyphs by their index.")});
    } else {
      EXPECT_TRUE(tableOf(font, "COLR").isEmpty());
      EXPECT_TRUE(warnings.contains(c.Warning)) << warnings.join('\n').toStdString();
    }
  }
}
