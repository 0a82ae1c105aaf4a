// Colour fonts open with their CPAL palettes (BGRA records as ARGB), the
// valid COLR layers only, and every SVG glyph with its own standalone
// document; the table objects read and write their records, refuse records
// outside the table and gzip data that inflates past its cap.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>

#include <zlib.h>

#include <functional>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecolr.h"
#include "tables/tablecpal.h"
#include "tables/tablesvg.h"

using namespace qm;

namespace {


using qmtest::ErrorOf;

// Both arguments after the font steer one import: the callback is moved into the importer, so the
// caller's copy is spent, and leaving it out hands over a default-constructed one. Glyph name
// fixing is switched off for these imports.
void ImportColor(TFontContainer& aFont, const QString& aPath, TOnImportCheckAbort aAbort = {}) {
  TOpenTypeImporter importer(aFont);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.OnCheckAbortEx = std::move(aAbort);
  importer.ImportFromFile(aPath);
}

// Each test using this fixture gets two freshly scripted fonts, one for the layer tests and one
// for the SVG tests. The paths are members, so the test bodies can import the fonts and hand them
// on to other scripts.
class ColorFontImport : public ::testing::Test {
 protected:
  void SetUp() override {
    colrPath = qmtest::TestOutputPath(QStringLiteral("colr.ttf"));
    svgPath = qmtest::TestOutputPath(QStringLiteral("svg.ttf"));
    QString skip;
    qmtest::RunFixtureScript(QStringLiteral("make_color_fonts.py"), {colrPath, svgPath}, skip);
    // Whether the tests run is decided by the two files being on disk, not by what the script
    // returned. Both are needed even by a test that opens one of them, and the text in skip
    // becomes the reason shown.
    if (!QFileInfo::exists(colrPath) || !QFileInfo::exists(svgPath)) GTEST_SKIP() << skip.toStdString();
  }
  QString colrPath, svgPath;
};

// The expectation comes from a second reader: a script prints the font's facts as lines of
// space-separated fields, led by N for the glyph count, P for a palette and L for a layer record.
// The test applies the validity rules to the raw L records itself and compares the result with
// what the importer kept.
TEST_F(ColorFontImport, PalettesAndTheValidLayersAsFontToolsReadsThem) {
  QString skip;
  const QStringList facts = qmtest::RunFixtureScript(QStringLiteral("color_oracle.py"), {colrPath}, skip);
  ASSERT_FALSE(facts.isEmpty()) << skip.toStdString();
  TFontContainer font;
  ImportColor(font, colrPath);
  // The L lines are filtered with glyphs and entries, so the N and P lines have to come before
  // them. Starting entries at -1 means that without a palette no entry index passes and just the
  // foreground is accepted.
  int glyphs = 0, palettes = 0, entries = -1;
  std::map<int, QStringList> expected;
  for (const QString& line : facts) {
    const QStringList f = line.split(QLatin1Char(' '));
    if (f[0] == QLatin1String("N")) glyphs = f[1].toInt();
    if (f[0] == QLatin1String("P")) {
      ++palettes;
      // Stops the test before Items is asked for a palette that the import did not create.
      ASSERT_LT(f[1].toInt(), font.Palettes().Count());
      const TFontPalette* palette = font.Palettes().Items(f[1].toInt());
      QStringList colors;
      // Eight upper-case hex digits in the order alpha, red, green, blue, zero padded, so that the
      // comparison with the script's fields can be done on plain text.
      for (int i = 0; i < palette->Count(); ++i) colors << QString::asprintf("%08X", palette->Items(i));
      EXPECT_EQ(colors.join(QLatin1Char(' ')), f.mid(2).join(QLatin1Char(' ')));
      // The first two fields are the letter and the palette index. A line "P 0 FF112233 FF445566"
      // has four fields and so gives two entries.
      entries = int(f.size()) - 2;
    }
    if (f[0] == QLatin1String("L")) {
      // Kept: a base glyph and a layer glyph of the font, a palette entry
      // of the palettes or the foreground.
      const int base = f[1].toInt(), layer = f[2].toInt(), entry = f[3].toInt();
      // With 2 entries, index 1 is kept, index 2 is dropped and 65535 is kept, since 0xFFFF stands
      // for the text's foreground colour and not for a palette entry. A dropped layer does not
      // drop the others of its base glyph, which stay in their order.
      if (base < glyphs && layer < glyphs && (entry < entries || entry == 0xFFFF))
        expected[base] << QStringLiteral("%1:%2").arg(layer).arg(entry);
    }
  }
  EXPECT_EQ(font.Palettes().Count(), palettes);
  // An assertion that ends the test, since the loop below pairs the font's glyphs with the
  // expected layers by index.
  ASSERT_EQ(font.Count(), glyphs);
  for (int g = 0; g < font.Count(); ++g) {
    QStringList layers;
    for (const TColorGlyph& c : font.Items(g)->ColorGlyphs())
      layers << QStringLiteral("%1:%2").arg(c.fGlyph->GlyphIndex()).arg(c.fPaletteEntryIndex);
    // Indexing the map creates an empty list for a glyph without L records, so this also proves
    // that such a glyph got no layers. The lists are compared in order, because layers are painted
    // one over the other.
    EXPECT_EQ(layers, expected[g]) << g;
  }
  // The fixture has each kind of invalid record.
  EXPECT_EQ(expected[1].size(), 3);
  EXPECT_EQ(expected[2].size(), 1);
}

// The palette list is never empty after an import, even from a font whose tables hold no colour at
// all, so code that uses the first palette needs no special case for such fonts.
TEST(ColorImport, AFontWithoutCPALHasOneDefaultPalette) {
  QByteArray bytes = qmtest::MiniFont({{QStringLiteral(".notdef"), 500, {}, {}}, {QStringLiteral("A"), 500, {}, {0x41}}});
  TMemoryStream stream(bytes);
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromStream(stream);
  EXPECT_EQ(font.Palettes().Count(), 1);
}

// Palette 1 starts at record 2 and needs records 2 and 3, but there are three records, 0 to 2. Its
// first entry is therefore 0xFF778899 and its second, which has no record, becomes the default
// foreground. The size stays 2 so that entry indices mean the same in both palettes.
TEST(ColorImport, APaletteThatRunsPastTheColourRecordsKeepsItsSizeWithAWarning) {
  std::vector<qmtest::SfntTable> tables =
      qmtest::MiniFontTables({{QStringLiteral(".notdef"), 500, {}, {}}, {QStringLiteral("A"), 500, {}, {0x41}}});
  TTableCPAL cpal;
  cpal.NumPaletteEntries = 2;
  // Each palette is stored as the index of its first colour record, not as a list of colours,
  // which is why one can point too far.
  cpal.Palettes = {{0}, {2}};
  cpal.Colors = {0xFF112233u, 0xFF445566u, 0xFF778899u};
  TMemoryStream bytes;
  // Saving does not check the palettes against the colour records, so the table class itself can
  // be used to build the faulty bytes.
  cpal.SaveToStream(bytes);
  tables.push_back({"CPAL", bytes.Bytes()});
  TMemoryStream stream(qmtest::BuildSfnt(tables));
  TFontContainer font;
  qmtest::CollectedWarnings warnings;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromStream(stream);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("CPAL palette 1 runs past the colour records")));
  ASSERT_EQ(font.Palettes().Count(), 2);
  ASSERT_EQ(font.Palettes().Items(1)->Count(), 2);
  EXPECT_EQ(font.Palettes().Items(1)->Items(0), 0xFF778899u);
  EXPECT_EQ(font.Palettes().Items(1)->Items(1), TFontPalette::kDefaultForeground);
}

// The documents of one SVG glyph, parsed again: well formed, without a DTD.
QStringList ElementIds(const QByteArray& aDocument, bool& aWellFormed) {
  // Each element becomes its name, a hash sign and its id, so an element without an id ends in the
  // bare sign, as in "svg#". Text, comments and end tags are passed over.
  QXmlStreamReader reader(aDocument);
  QStringList ids;
  // The reader also reports its end when it meets an error, so damaged input ends the loop as
  // well. Whether it was damaged has to be asked afterwards.
  while (!reader.atEnd())
    if (reader.readNext() == QXmlStreamReader::StartElement)
      ids << reader.name().toString() + QLatin1Char('#') + reader.attributes().value(QLatin1String("id")).toString();
  aWellFormed = !reader.hasError();
  return ids;
}

// Glyph documents are compared by their element list, which shows at once what was copied along
// with the glyph and what was left behind. Glyph 4 is not in the list of cases because its record
// is refused by the extractor and handled differently, and glyph 0 has no record to serve.
TEST_F(ColorFontImport, EverySVGGlyphGetsItsOwnDocument) {
  TFontContainer font;
  ImportColor(font, svgPath);
  ASSERT_EQ(font.Count(), 6);
  const auto document = [&](int g) { return font.Items(g)->ColorSVGDocument().Bytes(); };
  struct Case {
    int glyph;
    QStringList elements;  // name#id in document order
  };
  // Where definitions are carried over they sit in one defs element ahead of the glyph. Glyph 5
  // needs none and its root holds the path alone, so an empty defs is not written.
  const Case cases[] = {
      {1, {"svg#", "defs#", "style#", "linearGradient#grad", "g#", "path#"}},
      {2, {"svg#", "defs#", "style#", "linearGradient#grad", "path#"}},
      // The use reaches the shape, the shape the gradient.
      {3, {"svg#", "defs#", "style#", "linearGradient#grad", "path#shape", "use#"}},
      {5, {"svg#", "path#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    bool wellFormed = false;
    QStringList ids = ElementIds(document(c.glyph), wellFormed);
    EXPECT_TRUE(wellFormed) << document(c.glyph).toStdString();
    // The stops inside the gradient would only lengthen every list above, so they are taken out
    // before comparing.
    ids.removeAll(QStringLiteral("stop#"));
    EXPECT_EQ(ids, c.elements) << document(c.glyph).toStdString();
    // The bytes begin with the root itself: no XML declaration, byte order mark or white space
    // comes before it.
    EXPECT_TRUE(document(c.glyph).startsWith("<svg ")) << document(c.glyph).toStdString();
  }
  // The shared root keeps its attributes; the glyph element loses its id.
  EXPECT_TRUE(document(1).contains("viewBox=\"0 -1000 1000 1000\""));
  // The namespace declaration has to travel with the root, or an attribute with that prefix in the
  // cut-out glyph would be a namespace error to a parser.
  EXPECT_TRUE(document(3).contains("xmlns:xlink="));
  // The id served to find the glyph in the shared source and is removed from the copy, so its text
  // must not turn up anywhere in the result.
  EXPECT_FALSE(document(2).contains("glyph2"));
  EXPECT_FALSE(document(1).contains("unused"));
  // A document with a document type declaration is refused as a tree: the
  // record's first glyph keeps the whole document.
  EXPECT_TRUE(document(4).contains("<!DOCTYPE"));
  // A glyph that got no document answers with empty bytes.
  EXPECT_TRUE(font.Items(0)->ColorSVGDocument().Bytes().isEmpty());
}

TEST_F(ColorFontImport, AbortDuringSVGExtractionStopsAtOnce) {
  // Abort is asked for at the first poll after glyph 1 got its document.
  TFontContainer font;
  int asked = 0;
  // The callback looks into the font while it is being filled, so it decides from the progress
  // made and not from a count of polls. That keeps the test valid if the importer polls more or
  // less often before the SVG step.
  ImportColor(font, svgPath, [&](void*, bool& aAbort) {
    // The count is checked first, since the importer may poll before glyph 1 exists and Items
    // would then be given an index outside the list.
    if (font.Count() > 1 && !font.Items(1)->ColorSVGDocument().Bytes().isEmpty()) {
      ++asked;
      aAbort = true;
    }
  });
  // The counter grows at each poll that answers with abort. Exactly 1 shows that the importer did
  // ask after glyph 1 and did not ask again once told to stop.
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(font.Items(1)->ColorSVGDocument().Bytes().isEmpty());
  // The document already given to glyph 1 stays, while the glyphs after it get nothing: an abort
  // leaves a partly filled font and does not roll back.
  for (const int g : {2, 3, 4, 5}) EXPECT_TRUE(font.Items(g)->ColorSVGDocument().Bytes().isEmpty()) << g;
}

// ---------------------------------------------------------------------------
// The table objects.

QByteArray SavedTable(const TFontTable& aTable) {
  // The stream starts empty, so empty bytes returned from here mean that the table wrote nothing
  // at all.
  TMemoryStream stream;
  aTable.SaveToStream(stream);
  return stream.Bytes();
}

// The stream holds the one table and nothing else, so the end of the stream is the end of the
// table and offsets count from position 0. The bounds checks tested below rely on this.
template <typename TTable>
void LoadTable(TTable& aTable, const QByteArray& aBytes) {
  TMemoryStream stream(aBytes);
  aTable.LoadFromStream(stream);
}

// Covers the byte layout, a round trip and the refusals. The changed copies further down all start
// from the same valid 34 bytes, so each differs from a good table in a single byte.
TEST(ColorTables, COLRVersionsOffsetsAndBounds) {
  TTableCOLR colr;
  EXPECT_TRUE(colr.IsEmpty());
  // The three numbers are the glyph, its first layer and its number of layers. Glyph 1 uses layer
  // 0 and glyph 2 uses layer 1, the latter drawn in the foreground colour.
  colr.BaseGlyphs = {{1, 0, 1}, {2, 1, 1}};
  colr.GlyphLayers = {{3, 0}, {4, 0xFFFF}};
  const QByteArray bytes = SavedTable(colr);
  // baseGlyphRecordsOffset 14, layerRecordsOffset 26.
  EXPECT_EQ(bytes.mid(4, 8), qmtest::Bytes({0, 0, 0, 14, 0, 0, 0, 26}));
  TTableCOLR back;
  LoadTable(back, bytes);
  EXPECT_EQ(back.GlyphLayers[1].PaletteIndex, 0xFFFF);
  EXPECT_EQ(SavedTable(back), bytes);

  // Version 1: its version 0 records load; the object writes nothing.
  QByteArray v1 = bytes;
  // Byte 1 is the low half of the 16-bit version. The rest stays as it was, with the records
  // starting right after the 14-byte header, so the version 0 part has to be found through its
  // offsets alone.
  v1[1] = 1;
  TTableCOLR one;
  LoadTable(one, v1);
  EXPECT_EQ(one.BaseGlyphs.size(), 2u);
  // A table read as version 1 counts as something that cannot be written back faithfully from the
  // version 0 records, so saving gives no bytes.
  EXPECT_TRUE(SavedTable(one).isEmpty());

  // One damaged table with the exact message it must raise; what names the case when the check
  // fails.
  struct Bad {
    const char* what;
    QByteArray bytes;
    const char* message;
  };
  QByteArray v2 = bytes, farBase = bytes, manyLayers = bytes;
  v2[1] = 2;
  // Byte 7 is the lowest byte of the base record offset, so the offset goes from 14 to 200 in a
  // table of 34 bytes.
  farBase[7] = char(200);   // base records at 200
  // Byte 13 is the low byte of the layer count. From offset 26, 99 records of 4 bytes would end at
  // 422.
  manyLayers[13] = char(99);  // 99 layer records
  const Bad cases[] = {
      {"version 2", v2, "Unknown COLR table version (2)"},
      {"base records far away", farBase, "The COLR base glyph records run past the table"},
      {"too many layers", manyLayers, "The COLR layer records run past the table"},
  };
  for (const Bad& c : cases) {
    TTableCOLR table;
    // A new table for each case, so no state from an earlier failed load can influence the next
    // message.
    EXPECT_EQ(ErrorOf([&] { LoadTable(table, c.bytes); }), QString::fromLatin1(c.message)) << c.what;
  }
  // The constructor checks its tag too, so an object of this class cannot be made to stand for
  // another table.
  EXPECT_TRUE(ErrorOf([] { TTableCOLR wrong("CPAL"); }).contains(QLatin1String("Creating Fonttable")));
}

TEST(ColorTables, CPALColoursAndOffsets) {
  TTableCPAL cpal;
  // Unlike COLR, a new CPAL object does not count as empty although it has no palettes yet.
  EXPECT_FALSE(cpal.IsEmpty());
  cpal.NumPaletteEntries = 1;
  // With one entry per palette, palette 0 is record 0 and palette 1 is record 1.
  cpal.Palettes = {{0}, {1}};
  cpal.Colors = {0x80302010u, 0xFF0000FFu};
  const QByteArray bytes = SavedTable(cpal);
  // Two palettes: the colour records at 16, blue, green, red, alpha.
  EXPECT_EQ(bytes.mid(8, 4), qmtest::Bytes({0, 0, 0, 16}));
  // 0x80302010 is alpha 80, red 30, green 20, blue 10. In the file the order is reversed, which is
  // the same as writing the value with its lowest byte first.
  EXPECT_EQ(bytes.mid(16, 4), qmtest::Bytes({0x10, 0x20, 0x30, 0x80}));
  TTableCPAL back;
  LoadTable(back, bytes);
  EXPECT_EQ(back.Colors[0], 0x80302010u);
  EXPECT_EQ(back.Palettes[1].FirstColorIndex, 1);
  EXPECT_EQ(SavedTable(back), bytes);

  QByteArray noEntries = bytes;
  // Byte 3 is the low byte of the number of entries per palette. With none, the palettes have no
  // meaning, so both the palettes and the colour records are dropped, although the bytes still
  // hold them.
  noEntries[3] = 0;
  TTableCPAL empty;
  LoadTable(empty, noEntries);
  EXPECT_TRUE(empty.Palettes.empty());
  EXPECT_TRUE(empty.Colors.empty());
  EXPECT_EQ(empty.NumPaletteEntries, 0);

  QByteArray v2 = bytes, farColors = bytes;
  v2[1] = 2;
  // Moves the colour records from 16 to 250, while the table is 24 bytes long.
  farColors[11] = char(250);
  TTableCPAL bad;
  EXPECT_EQ(ErrorOf([&] { LoadTable(bad, v2); }), QStringLiteral("Unknown CPAL table version (2)"));
  EXPECT_EQ(ErrorOf([&] { LoadTable(bad, farColors); }), QStringLiteral("The CPAL colour records run past the table"));
}

// Version 1's palette types and labels are read beside the palettes, and
// the opened font says it had them, for the export to name what it leaves
// out; an array past the table's end is left unread and the palettes stand.
TEST(ColorTables, CPALVersionOneTypesAndLabels) {
  const QString path = qmtest::FixturePath(QStringLiteral("cpal/cpal_v1.ttf"));
  QByteArray cpalBytes;
  // The raw table is cut out of the font file, so the table object can be tested apart from the
  // importer, which opens the same file at the end.
  for (const qmtest::SfntTable& t : qmtest::ReadSfntTables(qmtest::ReadFile(path)))
    if (t.Tag == "CPAL") cpalBytes = t.Data;
  ASSERT_FALSE(cpalBytes.isEmpty());
  TTableCPAL cpal;
  LoadTable(cpal, cpalBytes);
  EXPECT_EQ(cpal.Version(), 1);
  // Types and palette labels run parallel to the palettes, entry labels parallel to the entries of
  // a palette. Two of each follow from this font's two palettes with two entries.
  EXPECT_EQ(cpal.PaletteTypes, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(cpal.PaletteLabels, (std::vector<uint16_t>{256, 257}));
  EXPECT_EQ(cpal.EntryLabels, (std::vector<uint16_t>{258, 259}));
  EXPECT_TRUE(cpal.HasTypesOrLabels());

  // The types' offset (after the two palettes' indices) past the end.
  QByteArray farTypes = cpalBytes;
  // The version 1 offsets follow the 12-byte header and two 2-byte palette indices, so the first
  // one starts at 16. Setting its highest byte gives an offset of more than two thousand million.
  farTypes[16] = char(0x7F);
  TTableCPAL partly;
  LoadTable(partly, farTypes);
  EXPECT_TRUE(partly.PaletteTypes.empty());
  // Each of the arrays is checked on its own: losing the types costs neither the labels nor the
  // colours.
  EXPECT_EQ(partly.PaletteLabels, cpal.PaletteLabels);
  EXPECT_EQ(partly.Colors, cpal.Colors);

  // Types of no background and no labels say nothing.
  partly.PaletteTypes = {0, 0};
  partly.PaletteLabels = {0xFFFF, 0xFFFF};
  partly.EntryLabels.clear();
  // The question is answered from the values and not from the array sizes. Otherwise an array
  // filled with "nothing to say" would be reported as a loss at export.
  EXPECT_FALSE(partly.HasTypesOrLabels());

  TFontContainer font;
  TOpenTypeImporter(font).ImportFromFile(path);
  // The importer carries the table's answer over to the font, where it can be asked for once the
  // table object is gone.
  EXPECT_TRUE(font.SourceFacts().CPALTypesOrLabels);
  ASSERT_EQ(font.Palettes().Count(), 2);
}

// Builds an SVG table by hand, independent of the class under test, from tuples of first glyph,
// last glyph and document bytes. The bytes are placed as given, so a caller can pass plain,
// gzipped or meaningless data. Glyph ranges are not checked or sorted.
QByteArray SvgTable(const std::vector<std::tuple<int, int, QByteArray>>& aRecords) {
  TMemoryStream s;
  WriteUInt16BE(s, 0);
  // The document list follows the 10-byte header: version, this offset and a reserved field.
  WriteUInt32BE(s, 10);
  WriteUInt32BE(s, 0);
  WriteUInt16BE(s, uint16_t(aRecords.size()));
  // Document offsets count from the start of the list and not of the table: 2 bytes for the count
  // and 12 for each record. With three records the first document is at 38.
  uint32_t offset = 2 + 12 * uint32_t(aRecords.size());
  for (const auto& [start, end, data] : aRecords) {
    WriteUInt16BE(s, uint16_t(start));
    WriteUInt16BE(s, uint16_t(end));
    WriteUInt32BE(s, offset);
    WriteUInt32BE(s, uint32_t(data.size()));
    offset += uint32_t(data.size());
  }
  // The documents are written in a second pass in the same order as the records, which is what
  // makes the running offset above come true.
  for (const auto& r : aRecords) s.WriteBuffer(std::get<2>(r).constData(), std::get<2>(r).size());
  return s.Bytes();
}

TEST(SVGTable, DocumentsLoadInflatedOrAsTheyStand) {
  const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  TTableSVG table;
  // The third document is neither gzip nor XML. Loading judges by the gzip signature and does not
  // parse, so the two letters come through unchanged.
  LoadTable(table, SvgTable({{1, 1, GzipCompress(svg)}, {2, 2, svg}, {3, 3, "ab"}}));
  ASSERT_EQ(table.SVGDocuments.size(), 3u);
  EXPECT_EQ(table.SVGDocuments[0].Document, svg);
  EXPECT_EQ(table.SVGDocuments[1].Document, svg);
  EXPECT_EQ(table.SVGDocuments[2].Document, QByteArray("ab"));

  // Two documents: the list at 10, offsets 26 and 26 + the first's length.
  TTableSVG two;
  // The second record covers two glyphs, 2 and 3, which share one document.
  two.SVGDocuments = {{1, 1, QByteArray(300, 'a'), -1}, {2, 3, svg, -1}};
  const QByteArray saved = SavedTable(two);
  EXPECT_EQ(saved.mid(2, 4), qmtest::Bytes({0, 0, 0, 10}));
  EXPECT_EQ(saved.mid(10, 2), qmtest::Bytes({0, 2}));
  TMemoryStream read(saved);
  // The list starts at 10, its count takes 2 bytes and the first record's glyph range 4, so the
  // document offset is at 16.
  read.SetPosition(16);
  EXPECT_EQ(ReadUInt32BE(read), 26u);
  // The length is read from the record and not assumed to be 300, so the check holds whether or
  // not the saved document is compressed.
  const uint32_t first = ReadUInt32BE(read);
  // The second record starts 12 bytes after the first, which puts its offset field at 28.
  read.SetPosition(28);
  EXPECT_EQ(ReadUInt32BE(read), 26u + first);
  TTableSVG back;
  LoadTable(back, saved);
  EXPECT_EQ(back.SVGDocuments[0].Document, QByteArray(300, 'a'));
  EXPECT_EQ(back.SVGDocuments[1].EndGlyphID, 3);

  QByteArray v1 = saved, far = saved;
  v1[1] = 1;
  // Byte 19 is the lowest byte of that offset, which goes from 26 to 240, counted from the list.
  far[19] = char(0xF0);  // the first document's offset
  TTableSVG bad;
  EXPECT_EQ(ErrorOf([&] { LoadTable(bad, v1); }), QStringLiteral("Unknown SVG table version (1)"));
  EXPECT_EQ(ErrorOf([&] { LoadTable(bad, far); }), QStringLiteral("The SVG document of record 0 lies outside the table"));
}

// A gzip member of aSize zero bytes, made in chunks.
QByteArray GzipZeros(int64_t aSize) {
  // The input is never held as a whole: the same megabyte of zeros is fed again and again, so a
  // huge size costs time but little memory.
  z_stream zs{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
  // Level 1 is the fastest and is enough for zeros.
  deflateInit2(&zs, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  const QByteArray zeros(1 << 20, '\0');
  QByteArray out;
  char buffer[1 << 16];
  // The condition admits 0, so a size of 0 still makes one pass with Z_FINISH and yields a
  // complete, empty member.
  for (int64_t left = aSize; left >= 0;) {
    const int64_t now = std::min<int64_t>(left, zeros.size());
    left -= now;
    // The cast satisfies zlib's non-const pointer type; deflate just reads its input.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    zs.avail_in = uInt(now);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled buffer means that more output may be waiting, so deflate is called again
    // until it leaves room. Moving on earlier would lose compressed data.
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buffer);
      zs.avail_out = sizeof(buffer);
      deflate(&zs, flush);
      out.append(buffer, qsizetype(sizeof(buffer) - zs.avail_out));
    } while (zs.avail_out == 0);
    // Needed to leave the loop: once everything is fed, left is 0 and the loop condition still
    // holds.
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&zs);
  return out;
}

TEST(SVGTable, GzipBombStopsAtTheCap) {
  // 1 GiB of zeros in about a megabyte.
  const QByteArray bomb = GzipZeros(int64_t(1) << 30);
  int64_t produced = 0;
  // The count of produced bytes is handed out even though the call fails, which is how the test
  // can see where inflating stopped.
  EXPECT_TRUE(ErrorOf([&] { GzipDecompress(bomb, kMaxSVGDocumentSize, &produced); }).contains(QLatin1String("inflates to more than")));
  // One byte past the cap is allowed, because a document of exactly the permitted size can be told
  // from a larger one just by trying for one more byte.
  EXPECT_LE(produced, kMaxSVGDocumentSize + 1);
  EXPECT_GE(produced, kMaxSVGDocumentSize);
  // In a table it fails the load the same way.
  TTableSVG table;
  EXPECT_TRUE(ErrorOf([&] { LoadTable(table, SvgTable({{1, 1, bomb}})); }).contains(QLatin1String("inflates to more than")));
  // A trailer that declares less than the data holds caps it there.
  QByteArray liar = GzipCompress(QByteArray(1000, 'x'));
  // A gzip member ends with its uncompressed size, lowest byte first. 1000 is stored as E8 03 00
  // 00; setting the first two bytes to 64 00 makes it 100, and that smaller number then acts as
  // the limit.
  liar[liar.size() - 4] = char(100);
  liar[liar.size() - 3] = 0;
  TTableSVG small;
  EXPECT_EQ(ErrorOf([&] { LoadTable(small, SvgTable({{1, 1, liar}})); }), QStringLiteral("The gzip data inflates to more than 100 bytes"));
  // Twelve bytes hold the 10-byte gzip header and the first two bytes of data, so the stream
  // breaks off before its end. That is reported as damage and not as an excess of size.
  EXPECT_EQ(ErrorOf([&] { GzipDecompress(GzipCompress("abc").left(12), 100); }), QStringLiteral("The gzip data is damaged"));
}

// The sample's first path sits inside a group and fills itself with a reference to that very
// group. Copying the group into the definitions would copy the glyph a second time, inside its own
// definition.
TEST(SVGTable, ExtractorsAndParsingLimits) {
  const QByteArray doc =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"root\"><g id=\"outer\"><path id=\"glyph1\" fill=\"url(#outer)\"/>"
      "</g><path id=\"glyph2\" d=\"M0 0\"/></svg>";
  TSVGGlyphExtractor extractor(doc);
  ASSERT_TRUE(extractor.Parsed());
  TMemoryStream out;
  // The referenced ancestor is not copied into the defs.
  ASSERT_TRUE(extractor.GlyphDocument(1, out));
  // The wrapping group is gone, the root and the path have lost their ids, and the reference stays
  // as written although nothing answers to it. With nothing to define, no defs element appears.
  EXPECT_EQ(out.Bytes(), QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><path fill=\"url(#outer)\"/></svg>"));
  TMemoryStream none;
  // A glyph without an element gives false and leaves the output stream untouched.
  EXPECT_FALSE(extractor.GlyphDocument(9, none));
  EXPECT_TRUE(none.Bytes().isEmpty());

  QByteArray deep = "<svg>";
  // The root counts as a level too, so as many groups as the limit allows make the tree one level
  // too deep.
  for (int i = 0; i < kMaxSVGNesting; ++i) deep += "<g>";
  for (int i = 0; i < kMaxSVGNesting; ++i) deep += "</g>";
  deep += "</svg>";
  TSVGGlyphExtractor tooDeep(deep);
  EXPECT_FALSE(tooDeep.Parsed());
  EXPECT_TRUE(tooDeep.ParseError().contains(QLatin1String("nest deeper")));
  // The entity makes plain why a document type is refused: its text could expand to content that
  // is not visible in the tree.
  TSVGGlyphExtractor withDtd("<!DOCTYPE svg [<!ENTITY a \"b\">]><svg>&a;</svg>");
  EXPECT_FALSE(withDtd.Parsed());

  // AddDocument names the root after the glyph; bytes that do not parse stay.
  TTableSVG table;
  TMemoryStream good(QByteArray("<svg id=\"x\"><path/></svg>"));
  table.AddDocument(7, good);
  // An id already on the root is replaced, not kept beside the new one, so the element can be
  // found by glyph number.
  EXPECT_EQ(table.SVGDocuments[0].Document, QByteArray("<svg id=\"glyph7\"><path/></svg>"));
  TMemoryStream broken(QByteArray("<svg"));
  table.AddDocument(8, broken);
  // The bytes are stored even though no id could be set, so adding a document does not lose data.
  EXPECT_EQ(table.SVGDocuments[1].Document, QByteArray("<svg"));
}

TEST(SVGColors, CssColoursAndPaletteReferences) {
  EXPECT_EQ(ColorToCss(0xFFFF0000u), QStringLiteral("#ff0000"));
  // An opaque colour takes the short hex form, any other alpha the rgba form. Alpha 0x80 is 128 /
  // 255 = 0.50196, rounded to three decimals.
  EXPECT_EQ(ColorToCss(0x80FF0000u), QStringLiteral("rgba(255,0,0,0.502)"));
  EXPECT_EQ(ColorToCss(0x00000000u), QStringLiteral("rgba(0,0,0,0)"));
  // A palette of one colour, so index 0 can be resolved and index 5 is out of range in the cases
  // below.
  const QVector<TAlphaColor> red{0xFFFF0000u};
  struct Case {
    const char* text;
    const char* resolved;
  };
  // An index outside the palette gives way to the fallback, which may be empty after its comma,
  // and without a comma to black. Variables of another name stay, but references inside their
  // fallback are still resolved. The function name is matched without regard to case, and an
  // unclosed reference is left alone.
  const Case cases[] = {
      {"fill:var(--color0, blue)", "fill:#ff0000"},
      {"fill:var(--color5, blue)", "fill:blue"},
      {"fill:var(--color5)", "fill:#000000"},
      {"fill:var(--accent, red)", "fill:var(--accent, red)"},
      {"fill:var(--color0", "fill:var(--color0"},
      {"a VAR(--color0) b var(--colorx) c var(--color0,calc(1))", "a #ff0000 b var(--colorx) c #ff0000"},
      {"fill:var(--color5,)", "fill:"},
      {"fill:var(--color5, var(--color0))", "fill:#ff0000"},
      {"fill:var(--accent, var(--color0))", "fill:var(--accent, #ff0000)"},
      {"no references", "no references"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveCssVariables(QString::fromLatin1(c.text), red), QString::fromLatin1(c.resolved)) << c.text;
  EXPECT_TRUE(IsAllDigits(QStringLiteral("012")));
  // No characters is not a number, although no character breaks the rule.
  EXPECT_FALSE(IsAllDigits(QString()));
  EXPECT_FALSE(IsAllDigits(QStringLiteral("1a")));
  EXPECT_EQ(SVGStreamToText(QByteArray("\xEF\xBB\xBFok")), QStringLiteral("ok"));
  // The length is given because the bytes contain zeros, at which a plain C string would end. The
  // byte order mark picks the byte order and is not part of the text.
  EXPECT_EQ(SVGStreamToText(QByteArray("\xFF\xFEo\0k\0", 6)), QStringLiteral("ok"));
  EXPECT_EQ(SVGStreamToText(QByteArray("\xFE\xFF\0o\0k", 6)), QStringLiteral("ok"));
  // A damaged document nesting references far down neither exhausts the
  // stack nor loses its text: the innermost ones are kept as written.
  const QString deep = QStringLiteral("var(--a,").repeated(100000) + QStringLiteral("var(--color0)") +
                       QString(100000, QLatin1Char(')'));
  const QString resolved = ResolveCssVariables(deep, red);
  // The size shows that nothing was resolved or lost: replacing the innermost 13 characters by
  // "#ff0000" would have made the text 6 characters shorter.
  EXPECT_EQ(resolved.size(), deep.size());
  EXPECT_TRUE(resolved.endsWith(QStringLiteral("var(--color0)") + QString(100000, QLatin1Char(')'))));
}

}  // namespace
