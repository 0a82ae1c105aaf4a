// The smaller tables of a desktop export: colour layers, palettes and SVG
// documents by colour format, vertical metrics, meta, the variation-sequence
// subtable of cmap, the names the feature parameters point at, and the
// statistics a PostScript export computes from its outlines, each as
// fontTools reads them and ots-sanitize passes them.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/univarsequences.h"
#include "tables/colortables.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "fontdata/fontglobalmetrics.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "layout/tablerwtestsupport.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "support/documentedit.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

using qmtest::kPython;
using qmtest::kOts;

using qmtest::HavePythonAndOts;

using qmtest::TableTags;

// Runs the script on a font file as it stands. Source fonts are read through this directly, while
// exported bytes go through Facts, which adds the ots-sanitize check. The answer is one fact per
// line, its first word naming the kind.
QStringList FactsOfFile(const QString& aPath) {
  const tablerwtest::TToolRun run =
      tablerwtest::RunTool(kPython, {qmtest::FixturePath(QStringLiteral("exporttables_oracle.py")), aPath});
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
  // that returns one; the caller still gets whatever lines were printed.
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  return run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The oracle's facts of the font, after ots-sanitize has passed it.
QStringList Facts(const QByteArray& aFont, const QString& aName) {
  const QString path = tablerwtest::SaveFile(qmtest::OutputPath(aName), aFont);
  EXPECT_FALSE(path.isEmpty());
  const tablerwtest::TToolRun ots = tablerwtest::RunTool(kOts, {path});
  // The font's name goes into the message because one test may save several fonts.
  EXPECT_EQ(ots.ExitCode, 0) << aName.toStdString() << ": " << ots.Output.toStdString();
  return FactsOfFile(path);
}

// Keeps the order of the lines, so comparing two results compares order as well. A prefix may end
// in a space, as "FP " does, to keep longer first words from matching.
QStringList WithPrefix(const QStringList& aLines, const QString& aPrefix) {
  QStringList result;
  for (const QString& line : aLines)
    if (line.startsWith(aPrefix)) result << line;
  return result;
}

// Gives each test a freshly imported five-glyph document and options to export it with. A test
// edits the document, exports it and compares the bytes or the script's facts.
class ExportTables : public ::testing::Test {
 protected:
  void SetUp() override {
    AppSettings().FontExportForceNotdef = true;
    // B.alt is used by nothing and stays.
    AppSettings().FontExportExcludeUnusedGlyphs = false;
    // The order here fixes the glyph indices the tests use: 0 .notdef, 1 A, 2 B, 3 B.alt, 4 space.
    // B.alt runs from -20 to 720, 740 units against the 700 of the other outlines, and the
    // vertical metrics test counts on that.
    const std::vector<qmtest::MiniGlyph> glyphs = {
        {".notdef", 500, {{{0, 0, true}, {400, 0, true}, {400, 700, true}}}, {}},
        {"A", 600, {{{10, 0, true}, {300, 700, true}, {590, 0, true}}}, {0x41}},
        {"B", 620, {{{50, 0, true}, {50, 700, true}, {400, 350, true}}}, {0x42}},
        {"B.alt", 620, {{{60, -20, true}, {60, 720, true}, {420, 350, true}}}, {}},
        {"space", 250, {}, {0x20}}};
    qmtest::ImportWithSourceNames(doc, qmtest::MiniFont(glyphs));
    // Glyph(aIndex) reads by position, so a different count would make the indices in the tests
    // point at other glyphs.
    ASSERT_EQ(doc.Count(), 5);
    // A font without CPAL opens with the default palette; these tests make their own.
    while (doc.Palettes().Count() > 0) doc.Palettes().Delete(0);
    // The facts name glyphs, and the expected lines spell out names such as "B.alt".
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  }

  TGlyphContainer& Glyph(int aIndex) { return *doc.Items(aIndex); }

  // Two palettes of three colours, B painted with A and B.alt, A drawn by
  // an SVG document that names palette colours.
  void AddColor() {
    // All colour edits are made inside one update, closed by EndUpdate at the end of the method.
    doc.BeginUpdate();
    TFontPalette* first = doc.Palettes().Add();
    // Alpha is the top byte of a TAlphaColor: 0x800000FF is blue at alpha 0x80 and comes back from
    // CPAL as "#0000ff80", where alpha stands last.
    for (TAlphaColor c : {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu}) first->Add(c);
    TFontPalette* second = doc.Palettes().Add();
    for (TAlphaColor c : {0xFF101010u, 0xFF202020u, 0xFF303030u}) second->Add(c);
    // B's layers in painting order: the shape of A in palette entry 2, then that of B.alt in the
    // foreground colour, which the COLR table writes as entry 65535.
    Glyph(2).EditColorGlyphs().Add(&Glyph(1), 2);
    Glyph(2).EditColorGlyphs().Add(&Glyph(3), kForegroundPaletteEntry);
    // The id carries the glyph index, as an SVG table requires, and A is glyph 1. --color1 exists
    // in the palettes of three colours; --color7 does not, so its fallback #123456 comes into
    // play.
    const QByteArray svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><path id=\"glyph1\" fill=\"var(--color1)\" "
        "stroke=\"var(--color7, #123456)\" d=\"M0 0L100 0L100 100Z\"/></svg>";
    Glyph(1).ColorSVGDocument().WriteBuffer(svg.constData(), svg.size());
    doc.EndUpdate();
  }
  // Application settings outlive the fixture, so the changed value is put back for the tests that
  // follow.
  void TearDown() override { AppSettings().FontExportExcludeUnusedGlyphs = fExcludeUnused; }

  TFontContainer doc;
  TCustomTTFExportOptions options;

 private:
  // Initialised while the fixture is constructed, which is before SetUp changes the setting;
  // reading it in SetUp after the assignment would save the changed value.
  const bool fExcludeUnused = AppSettings().FontExportExcludeUnusedGlyphs;
};

}  // namespace

// One document is exported in five colour formats, and each row says which of the three tables
// must be there. cfSVGCPAL and cfSVG differ only in CPAL, and that decides how the SVG text names
// its colours.
TEST_F(ExportTables, ColorFormatsChooseTheColorTables) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  AddColor();
  struct Case {
    TColorFormat Format;
    bool COLR, CPAL, SVG;
  };
  const Case cases[] = {{TColorFormat::cfNone, false, false, false},
                        {TColorFormat::cfBoth, true, true, true},
                        {TColorFormat::cfCOLR, true, true, false},
                        {TColorFormat::cfSVGCPAL, false, true, true},
                        {TColorFormat::cfSVG, false, false, true}};
  for (const Case& c : cases) {
    // The number in the trace is the enumerator's value, the same one that stands in the saved
    // file's name.
    SCOPED_TRACE(int(c.Format));
    options.ColorFormat = c.Format;
    const QByteArray font = qmtest::ExportToBytes(doc, options);
    const QStringList tags = TableTags(font);
    EXPECT_EQ(tags.contains("COLR"), c.COLR);
    EXPECT_EQ(tags.contains("CPAL"), c.CPAL);
    EXPECT_EQ(tags.contains("SVG "), c.SVG);
    const QStringList facts = Facts(font, QStringLiteral("color-%1.ttf").arg(int(c.Format)));
    // The COLR facts are compared as a whole list: A has an SVG document but no layers, so B must
    // be the only base glyph.
    if (c.COLR) {
      EXPECT_EQ(WithPrefix(facts, "COLR"), QStringList{"COLR B A:2 B.alt:65535"});
    }
    if (c.CPAL) {
      // Both palettes have three entries, and their colours come back as red, green, blue, alpha:
      // 0xFFFF0000 reads "#ff0000ff".
      EXPECT_EQ(WithPrefix(facts, "CPAL"),
                (QStringList{"CPAL 3 0 #ff0000ff #00ff00ff #0000ff80", "CPAL 3 1 #101010ff #202020ff #303030ff"}));
    }
    // What follows looks at SVG documents only.
    if (!c.SVG) continue;
    // A's own document, and B's drawn from its colour layers by the copy.
    const QStringList svg = WithPrefix(facts, "SVG 1-1 <svg");
    // The text of svg[0] is examined below, so a missing document has to stop the test here.
    ASSERT_EQ(svg.size(), 1) << facts.join('\n').toStdString();
    EXPECT_EQ(WithPrefix(facts, "SVG 2-2 <svg").size(), 1) << facts.join('\n').toStdString();
    if (c.Format == TColorFormat::cfSVG) {
      // The colours stand in the document itself: palette 0's second, and
      // the fallback of an entry the palette does not have.
      EXPECT_TRUE(svg[0].contains("fill=\"#00ff00\"")) << svg[0].toStdString();
      EXPECT_TRUE(svg[0].contains("stroke=\"#123456\"")) << svg[0].toStdString();
    } else {
      // With CPAL in the font the variable has something to refer to, so it stays as written.
      EXPECT_TRUE(svg[0].contains("fill=\"var(--color1)\"")) << svg[0].toStdString();
    }
  }
}

// A palette alone brings in no colour table: no glyph has layers or an SVG document here, so even
// cfBoth writes none of the three.
TEST_F(ExportTables, AFontWithoutColorHasNoColorTablesWhateverTheFormat) {
  options.ColorFormat = TColorFormat::cfBoth;
  doc.Palettes().Add()->Add(0xFF000000u);
  const QStringList tags = TableTags(qmtest::ExportToBytes(doc, options));
  EXPECT_FALSE(tags.contains("COLR") || tags.contains("CPAL") || tags.contains("SVG ")) << tags.join(' ').toStdString();
}

// CPAL states one entry count for all palettes. The first palette has two colours and the second
// one, so the second is filled up with opaque black, 0xFF000000, and starts at index 2 in the
// common colour list.
TEST_F(ExportTables, PalettesShorterThanTheFirstAreFilledSoNoneRunsIntoTheNext) {
  doc.Palettes().Add()->Add(0xFF112233u);
  doc.Palettes().Items(0)->Add(0xFF445566u);
  doc.Palettes().Add()->Add(0xFF778899u);
  TTableCPAL table;
  BuildColorPalettes(doc, table);
  EXPECT_EQ(table.NumPaletteEntries, 2);
  ASSERT_EQ(table.Palettes.size(), 2u);
  EXPECT_EQ(table.Palettes[0].FirstColorIndex, 0);
  EXPECT_EQ(table.Palettes[1].FirstColorIndex, 2);
  EXPECT_EQ(table.Colors, (std::vector<TAlphaColor>{0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFF000000u}));
}

// Version 0 counts and indexes its layer records in 16 bits. Layers past
// 65,535 are never written wrapped: the glyph whose layers would reach past
// them stays out of the table, later ones that still fit go in, and the
// export report says so.
TEST_F(ExportTables, ColorLayersPastWhatVersionZeroHoldsLeaveTheirGlyphOutWithAWarning) {
  doc.BeginUpdate();
  doc.Palettes().Add()->Add(0xFFFF0000u);
  // Glyphs 1 and 2 take layers 0 to 59,999. Glyph 3 would reach 90,000 and is left out; the five
  // layers of glyph 4 then fit at 60,000 to 60,004.
  for (const auto& [glyph, layers] : std::vector<std::pair<int, int>>{{1, 30000}, {2, 30000}, {3, 30000}, {4, 5}})
    for (int i = 0; i < layers; ++i) Glyph(glyph).EditColorGlyphs().Add(&Glyph(0), 0);
  doc.EndUpdate();
  const QString warning = QStringLiteral(
      "The COLR table holds at most 65,535 layers: 1 colour glyph(s) with 30,000 layers, from \"B.alt\" on, are left "
      "out of it.");
  TTableCOLR colr;
  // The warning is the function's return value, and the table is filled all the same.
  EXPECT_EQ(BuildColorGlyphs(doc, TColorFormat::cfCOLR, &colr, nullptr), warning);
  ASSERT_EQ(colr.BaseGlyphs.size(), 3u);
  // Each row is glyph index, first layer and layer count. Glyph 3 has no row, and glyph 4 starts
  // at 60,000, so the glyph left out leaves no gap among the layers.
  const int expected[3][3] = {{1, 0, 30000}, {2, 30000, 30000}, {4, 60000, 5}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(colr.BaseGlyphs[i].GlyphIndex, expected[i][0]);
    EXPECT_EQ(colr.BaseGlyphs[i].FirstLayerIndex, expected[i][1]);
    EXPECT_EQ(colr.BaseGlyphs[i].NumLayers, expected[i][2]);
  }
  EXPECT_EQ(colr.GlyphLayers.size(), 60005u);

  // The written table, as the export leaves it.
  options.ColorFormat = TColorFormat::cfCOLR;
  TOpenTypeExporter exporter(doc, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  EXPECT_TRUE(exporter.Warnings().contains(warning)) << exporter.Warnings().join('\n').toStdString();
  QByteArray table;
  for (const auto& t : qmtest::ReadSfntTables(out.Bytes()))
    if (t.Tag == "COLR") table = t.Data;
  // A version 0 COLR header takes 14 bytes; the reads below need at least that.
  ASSERT_GE(table.size(), 14);
  EXPECT_EQ(qmtest::Be16(table, 2), 3);       // base glyph records
  EXPECT_EQ(qmtest::Be16(table, 12), 60005);  // layer records
  // The header's offset to the base glyph records. A record is three 16-bit values, six bytes, so
  // the third begins at 12 and its first layer index stands 2 bytes further.
  const uint32_t base = qmtest::Be32(table, 4);
  EXPECT_EQ(qmtest::Be16(table, base + 12 + 2), 60000);  // the third's first layer
  // Header, three base records of six bytes and 60,005 layer records of four: 14 + 18 + 240,020 =
  // 240,052 bytes.
  EXPECT_EQ(table.size(), 14 + 3 * 6 + 60005 * 4);
  // The bytes have been checked by hand above, so without the tools the test ends as passed and is
  // not reported as skipped.
  if (!HavePythonAndOts()) return;
  const QString path = tablerwtest::SaveFile(qmtest::OutputPath(QStringLiteral("colr-layers.ttf")), out.Bytes());
  const tablerwtest::TToolRun ots = tablerwtest::RunTool(kOts, {path});
  EXPECT_EQ(ots.ExitCode, 0) << ots.Output.toStdString();
}

TEST(ColorText, CssVariablesAndColors) {
  // Entry 0 is opaque and entry 1 has alpha 0x80, which is 128/255 and prints as 0.502.
  const QVector<TAlphaColor> palette = {0xFFFF8000u, 0x80102030u};
  struct Case {
    const char* In;
    const char* Out;
  };
  // An entry the palette lacks takes its fallback, even an empty one, and black when there is no
  // fallback. A variable without its closing bracket is left alone, and VAR works like var. A
  // variable with another name stays, but a palette variable inside its fallback is still
  // replaced.
  const Case cases[] = {
      {"fill:var(--color0)", "fill:#ff8000"},
      {"fill:var( --color1 )", "fill:rgba(16,32,48,0.502)"},
      {"fill:var(--color2)", "fill:#000000"},
      {"fill:var(--color9, rgb(1, 2, 3));x", "fill:rgb(1, 2, 3);x"},
      {"fill:var(--other)", "fill:var(--other)"},
      {"var(--color0)var(--color0", "#ff8000var(--color0"},
      {"fill:VAR(--color0)", "fill:#ff8000"},
      {"fill:var(--color2,)", "fill:"},
      {"fill:var(--other, var(--color1))", "fill:var(--other, rgba(16,32,48,0.502))"},
      {"no variables", "no variables"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveCssVariables(QString::fromLatin1(c.In), palette), QString::fromLatin1(c.Out)) << c.In;
  // An opaque colour is written as six hex digits; the colour with alpha 0 needs the rgba form to
  // keep it.
  EXPECT_EQ(ColorToCss(0xFF0A0B0Cu), QStringLiteral("#0a0b0c"));
  EXPECT_EQ(ColorToCss(0x00FFFFFFu), QStringLiteral("rgba(255,255,255,0)"));
  // The byte order mark chooses the decoding and is not part of the text: UTF-8 here, UTF-16 in
  // both byte orders below. Those two pass a length of 6 because their bytes contain zeros that
  // would end a C string.
  EXPECT_EQ(SVGStreamToText(QByteArray("\xEF\xBB\xBF<svg/>")), QStringLiteral("<svg/>"));
  EXPECT_EQ(SVGStreamToText(QByteArray("\xFF\xFE<\0s\0", 6)), QStringLiteral("<s"));
  EXPECT_EQ(SVGStreamToText(QByteArray("\xFE\xFF\0<\0s", 6)), QStringLiteral("<s"));
}

// Writes both tables to memory and loads them into fresh objects, so the comparison covers the
// stored form and not values left over in the writer.
TEST(ColorTables, ReadBackWhatTheyWrite) {
  TTableCOLR colr;
  // Glyph 2 owns layers 0 and 1, glyph 5 the single layer 2.
  colr.BaseGlyphs = {{2, 0, 2}, {5, 2, 1}};
  colr.GlyphLayers = {{1, 0}, {3, 0xFFFF}, {4, 1}};
  TSVGDocumentsTable svg;
  // Documents are added for glyphs 4, 1 and 2, but the table lists them by ascending glyph: after
  // reading back, the first is glyph 1 and the third is glyph 4 with "<b/>".
  svg.AddDocument(4, "<b/>");
  svg.AddDocument(1, "<a/>");
  svg.AddDocument(2, "<a/>");
  TMemoryStream colrBytes, svgBytes;
  colr.SaveToStream(colrBytes);
  // The size to expect is a 10-byte header, a 2-byte count, three records of 12 bytes and 8 bytes
  // of text, 56 in all. A second copy of "<a/>" would make it 60.
  svg.SaveToStream(svgBytes);
  // Equal documents are stored once: two document bodies of four bytes.
  EXPECT_EQ(svgBytes.Size(), 10 + 2 + 3 * 12 + 8);
  // Saving leaves each stream at its end, and loading reads from the current position.
  colrBytes.SetPosition(0);
  svgBytes.SetPosition(0);
  TTableCOLR colrBack;
  colrBack.LoadFromStream(colrBytes);
  TSVGDocumentsTable svgBack;
  svgBack.LoadFromStream(svgBytes);
  ASSERT_EQ(colrBack.BaseGlyphs.size(), 2u);
  EXPECT_EQ(colrBack.BaseGlyphs[1].GlyphIndex, 5);
  // The foreground entry uses all 16 bits and has to come back unsigned.
  EXPECT_EQ(colrBack.GlyphLayers[1].PaletteIndex, 0xFFFF);
  ASSERT_EQ(svgBack.Documents.size(), 3u);
  EXPECT_EQ(svgBack.Documents[0].Glyph, 1);
  EXPECT_EQ(svgBack.Documents[2].Data, QByteArray("<b/>"));
  // A record list that runs past the table is an error, not a crash.
  TMemoryStream cut(svgBytes.Bytes().left(20));
  // Twenty bytes hold the header and the count and then end inside the first of the three records.
  EXPECT_THROW(svgBack.LoadFromStream(cut), EReadError);
}

TEST_F(ExportTables, VerticalMetricsGoIntoVheaAndVmtx) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  doc.SetIncludesVertical(true);
  // The last two heights are equal and the third is the largest, which sets both the number of
  // full vmtx records and the greatest advance checked below.
  const int heights[] = {1000, 1000, 1100, 1000, 1000};
  for (int g = 0; g < doc.Count(); ++g)
    Glyph(g).Layers().DefaultMaster()->Metrics().InitVerticalMetrics(100 + 10 * g, heights[g]);
  const QByteArray font = qmtest::ExportToBytes(doc, options);
  ASSERT_TRUE(TableTags(font).contains("vhea") && TableTags(font).contains("vmtx"));
  const QStringList facts = Facts(font, QStringLiteral("vertical.ttf"));
  EXPECT_EQ(WithPrefix(facts, "VMTX"), (QStringList{"VMTX .notdef 1000 100", "VMTX A 1000 110", "VMTX B 1100 120",
                                                    "VMTX B.alt 1000 130", "VMTX space 1000 140"}));
  // The trailing run of equal heights collapses; the extremes cover every glyph.
  const QStringList vhea = WithPrefix(facts, "VHEA");
  // The line is split by position next, so there must be exactly one.
  ASSERT_EQ(vhea.size(), 1);
  const QStringList v = vhea[0].split(' ');
  // The fields after the tag: four full records, because space repeats B.alt's 1000; the greatest
  // height, 1100 from B; and the least top side bearing, 100 from .notdef.
  EXPECT_EQ(v[1], "4");
  EXPECT_EQ(v[2], "1100");
  EXPECT_EQ(v[3], "100");
  EXPECT_EQ(v[5], "870");  // B.alt: 130 + 740
  // Without vertical metrics the tables are absent.
  doc.SetIncludesVertical(false);
  EXPECT_FALSE(TableTags(qmtest::ExportToBytes(doc, options)).contains("vhea"));
}

TEST_F(ExportTables, MetaAndVariationSequences) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  // Checked before any language tags are set: a document without them gets no meta table.
  EXPECT_FALSE(TableTags(qmtest::ExportToBytes(doc, options)).contains("meta"));
  doc.GlobalMetrics().fDataDlng = QStringLiteral("Latn,Cyrl");
  doc.GlobalMetrics().fDataSlng = QStringLiteral("Latn");
  doc.UniVarSequences().AddSequence(0x42, 0xFE00, &Glyph(2));  // the base's own glyph
  doc.UniVarSequences().AddSequence(0x42, 0xFE01, &Glyph(3));
  doc.UniVarSequences().AddSequence(0x41, 0xFE01, &Glyph(2));
  const QStringList facts = Facts(qmtest::ExportToBytes(doc, options), QStringLiteral("meta-uvs.ttf"));
  EXPECT_EQ(WithPrefix(facts, "META"), (QStringList{"META dlng Latn,Cyrl", "META slng Latn"}));
  // U+0042 with FE00 points at the glyph U+0042 has anyway, so it is stored as a default sequence
  // without a glyph name. The facts run by selector and then by character, although U+0042 was
  // added before U+0041.
  EXPECT_EQ(WithPrefix(facts, "UVS"),
            (QStringList{"UVS FE00 0042 default", "UVS FE01 0041 B", "UVS FE01 0042 B.alt"}));
}

namespace {

// The source and the export say the same of the named facts.
void CompareWithSource(const QString& aPath, bool aAsCFF, const QStringList& aPrefixes) {
  // Several fonts go through this function in one test, and the trace tells which of them failed.
  SCOPED_TRACE(aPath.toStdString());
  // Every glyph of the source, used or not, is compared.
  AppSettings().FontExportExcludeUnusedGlyphs = false;
  TFontContainer doc;
  TCustomTTFExportOptions options;
  options.ExportAsCFF = aAsCFF;
  const QByteArray font = qmtest::ImportAndExport(doc, aPath, options);
  // The ".tables" in the name keeps this file apart from other exports of the same font.
  const QStringList exported =
      Facts(font, QFileInfo(aPath).completeBaseName() + QStringLiteral(".tables") + options.FileExtension());
  // The source is read by the script alone; only the exported font has to pass ots-sanitize.
  const QStringList source = FactsOfFile(aPath);
  for (const QString& prefix : aPrefixes) {
    // Two empty lists would compare equal, so the source must first be shown to have such facts.
    EXPECT_FALSE(WithPrefix(source, prefix).isEmpty()) << prefix.toStdString();
    EXPECT_EQ(WithPrefix(exported, prefix), WithPrefix(source, prefix)) << prefix.toStdString();
  }
}

}  // namespace

TEST(RealFontTables, FeatureParamNamesSequencesAndVerticalMetricsSurvive) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  AppSettings().FontExportForceNotdef = true;
  struct Case {
    const char* Path;
    QStringList Prefixes;
  };
  const Case cases[] = {
      {"/usr/share/fonts/truetype/noto/NotoSansHanifiRohingya-Regular.ttf", {"FP "}},
      {"/usr/share/fonts/truetype/padauk/Padauk-Regular.ttf", {"FP ", "UVS "}},
      {"/usr/share/fonts/truetype/noto/NotoSansMongolian-Regular.ttf", {"VMTX "}},
  };
  for (const Case& c : cases) {
    // Each font is optional; those that are installed are still compared.
    if (!QFileInfo::exists(QString::fromLatin1(c.Path))) continue;
    CompareWithSource(QString::fromLatin1(c.Path), false, c.Prefixes);
  }
}

TEST(ExportCFFStatistics, BoxesSideBearingsAndExtentsComeFromTheOutlines) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const QString path = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  AppSettings().FontExportForceNotdef = true;
  TFontContainer doc;
  TCustomTTFExportOptions options;
  options.ExportAsCFF = true;
  const QStringList facts =
      Facts(qmtest::ImportAndExport(doc, path, options), QStringLiteral("Cantarell-Regular.statistics.otf"));
  // head's box and hhea's extremes against the same values drawn by fontTools.
  for (const char* prefix : {"BOX", "HHEA"}) {
    const QStringList lines = WithPrefix(facts, prefix);
    ASSERT_EQ(lines.size(), 1) << prefix;
    const QStringList v = lines[0].split(' ');
    // The values after the tag come in two halves, the table's own and those fontTools draws. With
    // eight values half is 4 and v[1] is compared with v[5]; a difference of one unit is allowed.
    const int half = (v.size() - 1) / 2;
    for (int i = 1; i <= half; ++i)
      EXPECT_NEAR(v[i].toInt(), v[i + half].toInt(), 1) << lines[0].toStdString();
  }
  // Any LSB line fails the test, and the comparison with an empty list prints the lines it found.
  EXPECT_EQ(WithPrefix(facts, "LSB"), QStringList{});
}

namespace {

// Prints the MIN line first and then one line for each name given, so in the result the glyph at
// position n of the arguments stands at n + 1.
const QString kSideBearings = QStringLiteral(R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
print('MIN', font['hhea'].minLeftSideBearing)
for name in sys.argv[2:]:
    print(name, font['hmtx'][name][1], font['glyf'][name].xMin)
)");

// fontTools' reading of hhea's least left side bearing and, for each glyph
// named, "name lsb xMin".
QStringList SideBearings(const QString& aPath, const QStringList& aGlyphs) {
  const tablerwtest::TToolRun run = tablerwtest::RunTool(kPython, QStringList{QStringLiteral("-c"), kSideBearings, aPath} + aGlyphs);
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  return run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// DejaVu Sans ExtraLight's head flags put x=0 at the left side bearing, and
// its hmtx gives 13 glyphs a side bearing one unit right of their xMin; a
// reader places such a glyph by the difference (hb-shape moved U+030D over
// U+FB29 one unit where the export wrote the xMin). The export keeps each as
// the font has it while the glyph keeps its xMin; a glyph whose outline moves
// takes its new xMin.
TEST(RealFontSideBearings, AnOpenedFontsOwnSideBearingStaysWhileItsGlyphDoes) {
  if (!HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  qmtest::TReferenceData data;
  AppSettings().FontExportForceNotdef = true;
  AppSettings().FontExportExcludeUnusedGlyphs = false;
  // uni030D comes first so that its line is number 1 of the answer, right after MIN; the checks
  // below use that position.
  const QStringList glyphs = {QStringLiteral("uni030D"), QStringLiteral("Lslash"), QStringLiteral("uni0337"),
                              QStringLiteral("A")};
  const QStringList source = SideBearings(path, glyphs);
  // The premise: the installed font must have a side bearing of -555 beside an xMin of -556. A
  // release of the font without that difference would prove nothing.
  ASSERT_EQ(source.value(1), QStringLiteral("uni030D -555 -556"));
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "uni030D moved" : "as opened");
    // Each pass opens the font again, so the moved outline cannot affect the unmoved case.
    TFontContainer doc;
    qmtest::ImportWithSourceNames(doc, path);
    if (moved) {
      TGlyphContainer* glyph = nullptr;
      ASSERT_TRUE(doc.GlyphByName(QStringLiteral("uni030D"), glyph));
      // The move takes xMin from -556 to -546. The expected side bearing is that new xMin, -546,
      // and not the old side bearing moved along, which would be -545.
      qmtest::Edit(doc, [&] { glyph->Layers().DefaultMaster()->Outline().MoveOutline(10, 0); });
    }
    TCustomTTFExportOptions options;
    const QByteArray font = qmtest::ExportToBytes(doc, options);
    const QString out = tablerwtest::SaveFile(
        qmtest::OutputPath(moved ? QStringLiteral("sidebearings.moved.ttf") : QStringLiteral("sidebearings.ttf")), font);
    const tablerwtest::TToolRun ots = tablerwtest::RunTool(kOts, {out});
    EXPECT_EQ(ots.ExitCode, 0) << ots.Output.toStdString();
    // The side bearings; a record's xMin is its points' (uni0337's source
    // record says -1164 of points that reach -1163).
    const auto sideBearingsOnly = [](QStringList aLines) {
      // Keeps the first two words: "uni030D -555 -556" becomes "uni030D -555". The MIN line has
      // only two and stays whole, so hhea's minimum is compared too.
      for (QString& line : aLines) line = line.section(QLatin1Char(' '), 0, 1);
      return aLines;
    };
    QStringList expected = sideBearingsOnly(source);
    // Only this line changes; MIN is expected to stay, since uni030D does not hold the font's
    // least side bearing.
    if (moved) expected[1] = QStringLiteral("uni030D -546");
    const QStringList exported = SideBearings(out, glyphs);
    EXPECT_EQ(sideBearingsOnly(exported), expected);
    // Here the xMin is compared as well: one unit apart from the side bearing while the glyph is
    // untouched, equal to it after the move.
    EXPECT_EQ(exported.value(1), moved ? QStringLiteral("uni030D -546 -546") : QStringLiteral("uni030D -555 -556"));
  }
}

// ---- the assembly of an exported font

namespace {

// Reads four bytes as a big-endian number; the caller must keep aAt + 4 within the data. The casts
// come before the shifts because a byte is promoted to int, and shifting it by 24 could run into
// the sign bit.
uint32_t U32At(const QByteArray& aData, int64_t aAt) {
  const auto* p = reinterpret_cast<const uint8_t*>(aData.constData()) + aAt;
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The checksum of an sfnt table: big-endian 32-bit words added modulo 2^32, with the last word
// filled up by zeros. The five bytes 01 00 00 00 02 give 0x01000000 + 0x02000000 = 0x03000000. The
// argument is a copy, so the padding does not reach the caller's data.
uint32_t WordSum(QByteArray aData) {
  while (aData.size() % 4) aData.append('\0');
  uint32_t sum = 0;
  for (int i = 0; i < aData.size(); i += 4) sum += U32At(aData, i);
  return sum;
}

// One record of the table directory, with its numbers in the order they are stored. Offset counts
// from the start of the font.
struct TEntry {
  QString Tag;
  uint32_t Checksum, Offset, Length;
};

// Returns the records in directory order, which is by tag and says nothing about where the data
// lie; PhysicalOrder sorts them by offset for that.
std::vector<TEntry> Directory(const QByteArray& aFont) {
  std::vector<TEntry> entries;
  // The table count is the 16-bit value at byte 4; the shift drops the two bytes that were read
  // after it.
  const uint32_t count = U32At(aFont, 4) >> 16;
  for (uint32_t i = 0; i < count; ++i) {
    // The directory follows a 12-byte header in records of 16 bytes, so the third one starts at
    // byte 44.
    const int at = 12 + 16 * int(i);
    entries.push_back({QString::fromLatin1(aFont.mid(at, 4)), U32At(aFont, at + 4), U32At(aFont, at + 8),
                       U32At(aFont, at + 12)});
  }
  return entries;
}

// The tags by where their data lie.
QStringList PhysicalOrder(const QByteArray& aFont) {
  std::vector<TEntry> entries = Directory(aFont);
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Offset < b.Offset; });
  QStringList tags;
  for (const TEntry& e : entries) tags << e.Tag;
  return tags;
}

}  // namespace

TEST_F(ExportTables, AStreamThatHoldsDataGetsAFontWhoseOffsetsCountFromItsStart) {
  TOpenTypeExporter exporter(doc, options);
  TMemoryStream out;
  // Twelve bytes stand in front of the font. Offsets counted from the stream's start would all be
  // 12 too large and the checksums below would not match.
  const QByteArray prefix("earlier data");
  out.WriteBuffer(prefix.constData(), prefix.size());
  exporter.ExportToStream(out);
  ASSERT_GT(out.Size(), prefix.size() + 12);
  EXPECT_EQ(out.Bytes().left(prefix.size()), prefix);
  const QByteArray font = out.Bytes().mid(prefix.size());
  // A complete font sums to this constant once head's adjustment has been set. The sum is taken
  // without the prefix, so the adjustment must have been computed from the font's own bytes.
  EXPECT_EQ(WordSum(font), 0xB1B0AFBAu);
  const std::vector<TEntry> entries = Directory(font);
  ASSERT_FALSE(entries.empty());
  for (const TEntry& e : entries) {
    SCOPED_TRACE(e.Tag.toStdString());
    // Added in 64 bits, so that a huge offset cannot wrap around and pass.
    ASSERT_LE(int64_t(e.Offset) + e.Length, font.size());
    QByteArray data = font.mid(int(e.Offset), int(e.Length));
    // The adjustment at byte 8 of head is filled in after the table's checksum was taken with
    // zeros there, so it is cleared again for the comparison.
    if (e.Tag == QLatin1String("head")) data.replace(8, 4, QByteArray(4, '\0'));
    EXPECT_EQ(WordSum(data), e.Checksum);
  }
  // Read from its own start, the font is the document's.
  TFontContainer back;
  TMemoryStream alone(font);
  TOpenTypeImporter(back).ImportFromStream(alone);
  EXPECT_EQ(back.Count(), doc.Count());
}

// The expected order is built from the tables the font really has: first those in the built-in
// list, in its order, then the others by tag. A newly exported table therefore needs no change
// here.
TEST_F(ExportTables, DataFollowTheBuiltInOrderThenTheTags) {
  struct Case {
    bool CFF;
    const QStringList* Order;
  };
  for (const Case& c : {Case{false, &TOpenTypeExporter::DefaultTableOrderTrueType()},
                        Case{true, &TOpenTypeExporter::DefaultTableOrderCFF()}}) {
    SCOPED_TRACE(c.CFF);
    options.ExportAsCFF = c.CFF;
    const QByteArray font = qmtest::ExportToBytes(doc, options);
    const QStringList physical = PhysicalOrder(font);
    QStringList expected, rest;
    for (const QString& tag : *c.Order)
      if (physical.contains(tag)) expected << tag;
    for (const QString& tag : physical)
      if (!c.Order->contains(tag)) rest << tag;
    // Compares the tags as bytes, where capitals and digits come before small letters: "OS/2"
    // stands before "cmap".
    std::sort(rest.begin(), rest.end(), [](const QString& a, const QString& b) { return a.toLatin1() < b.toLatin1(); });
    EXPECT_EQ(physical, expected + rest);
    // Shows that the outline format was really switched; otherwise both rounds could pass on the
    // same kind of font.
    EXPECT_TRUE(physical.contains(c.CFF ? "CFF " : "glyf"));
    // The directory itself is in ascending tag order.
    const std::vector<TEntry> entries = Directory(font);
    // Strictly ascending, so a tag that appears twice fails as well.
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].Tag.toLatin1(), entries[i].Tag.toLatin1());
  }
}
