// The sfnt importer on fonts built table by table: the directory and the
// factory, the required tables, the import steps and contexts, progress,
// abort, and damaged fonts.
#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/tablehinting.h"
#include "document/tableunknown.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/documentedit.h"
#include "support/fontdatasuite.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecmap.h"
#include "tables/tablehmtx.h"
#include "tables/tablepost.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::CollectedWarnings;
using qmtest::MiniGlyph;
using qmtest::SfntTable;

namespace {

// Four points, so a glyph whose outline arrives whole counts 4 in the tests below, and one whose
// outline was dropped counts 0.
const std::vector<std::tuple<int, int, bool>> kSquare = {{50, 0, true}, {50, 700, true}, {450, 700, true}, {450, 0, true}};

// The order fixes the glyph indices the tests rely on: .notdef is 0, space is 1 and has no
// contour, A is 2. The advances 500, 250 and 600 all differ, so a metric that lands on the wrong
// glyph shows. A carries two code points, which checks that one glyph can answer for several
// characters.
std::vector<MiniGlyph> ThreeGlyphs() {
  return {{".notdef", 500, {kSquare}, {}}, {"space", 250, {}, {0x20}}, {"A", 600, {kSquare}, {0x41, 0x391}}};
}

// Imports the bytes; answers the exception text, empty on success.
QString ImportBytes(const QByteArray& aFont, TFontContainer& aDocument, TImportContext aContext = TImportContext::Normal,
               std::function<void(TOpenTypeImporter&)> aSetUp = {}) {
  // The importer lives only as long as this call. Tests that ask it for its tables or its version
  // after the import build their own instead.
  TOpenTypeImporter importer(aDocument);
  // Names are left as the font states them unless a test says otherwise. The caller's set-up runs
  // after this line, so it can override the option, as NamesAfter does.
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  if (aSetUp) aSetUp(importer);
  TMemoryStream stream(aFont);
  // Only Exception is turned into text. Any other type leaves this function and fails the test, so
  // an empty answer means that the import returned normally.
  try {
    importer.ImportFromStream(stream, aContext);
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

// Takes the list by value, so the caller's tables stay whole and can serve several cases. A tag
// that is not in the list removes nothing.
std::vector<SfntTable> Without(std::vector<SfntTable> aTables, const char* aTag) {
  aTables.erase(std::remove_if(aTables.begin(), aTables.end(), [&](const SfntTable& t) { return t.Tag == aTag; }),
                aTables.end());
  return aTables;
}

// Answers a reference into the caller's vector, so that a test can edit the table in place. Adding
// or removing tables may invalidate it, so finish the edit first. A tag that is not there throws,
// since there is no table to refer to.
SfntTable& TableOf(std::vector<SfntTable>& aTables, const char* aTag) {
  for (SfntTable& t : aTables)
    if (t.Tag == aTag) return t;
  throw std::runtime_error(aTag);
}

// Reads the advance from the default master's layer, so the glyph must have layers; an import with
// OutlinesNeeded off makes none.
int AdvanceOf(TFontContainer& aDocument, int aGlyph) {
  return aDocument.Items(aGlyph)->Layers().DefaultMaster()->Metrics().IntValueAW();
}

}  // namespace

TEST(Importer, MiniFontOpensWithGlyphsNamesMetricsAndCharacters) {
  TFontContainer doc;
  CollectedWarnings warnings;
  ASSERT_EQ(ImportBytes(qmtest::MiniFont(ThreeGlyphs()), doc), QString());
  ASSERT_EQ(doc.Count(), 3);
  EXPECT_EQ(doc.Items(2)->Name(), QStringLiteral("A"));
  EXPECT_EQ(AdvanceOf(doc, 2), 600);
  EXPECT_EQ(doc.Items(2)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 4);
  // The second code point of A finds the same glyph as 0x41 would.
  EXPECT_EQ(doc.GlyphIndexByCodepoint(0x391), 2);
  EXPECT_EQ(doc.GlyphIndexByCodepoint(0x20), 1);
  EXPECT_EQ(doc.GlobalMetrics().fUnitsPerEm, 1000);
  EXPECT_FALSE(doc.IsUpdating());
  // Without OS/2 and vhea: the line metrics from hhea, the vertical and
  // height defaults from the units per em.
  const TVariationMetrics& m = doc.FontMasters().DefaultMaster()->Metrics();
  // At 1000 units per em, the vertical ascender and descender come out as plus and minus half of
  // it, the x-height as half and the cap height as seven tenths.
  EXPECT_EQ(m.VertTypoAscender, 500);
  EXPECT_EQ(m.VertTypoDescender, -500);
  EXPECT_EQ(m.xHeight, 500);
  EXPECT_EQ(m.CapHeight, 700);
  EXPECT_EQ(m.TypoAscender, 1854);
  EXPECT_EQ(m.WinDescent, -434);
  // Leaving out OS/2 and vhea is not worth a warning: the list must stay empty, and its text is
  // printed if it does not.
  EXPECT_TRUE(warnings.List().isEmpty()) << warnings.List().join('\n').toStdString();
}

TEST(Importer, RequiredTablesAreNamedAndAnEmptyStreamRefused) {
  const std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  struct Case {
    const char* Missing;
    const char* Message;
  };
  const Case cases[] = {{"head", "The font is not valid, as the head table is missing."},
                        {"maxp", "The font is not valid, as the maxp table is missing."},
                        {"hhea", "The font is not valid, as the hhea table is missing."},
                        {"hmtx", "The font is not valid, as the hmtx table is missing."}};
  for (const Case& c : cases) {
    TFontContainer doc;
    // Five glyphs are put in beforehand, so that the count of 0 after the failed import shows the
    // clearing and not just a document that was empty from the start.
    qmtest::Edit(doc, [&] { doc.SetGlyphCount(5); });
    EXPECT_EQ(ImportBytes(qmtest::BuildSfnt(Without(tables, c.Missing)), doc), QString::fromLatin1(c.Message));
    // The document was cleared before the tables were checked.
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_FALSE(doc.IsUpdating());
  }
  TFontContainer doc;
  // With no tables at all, head is the one reported, so it is checked ahead of the other required
  // tables.
  EXPECT_EQ(ImportBytes(qmtest::BuildSfnt({}), doc), QStringLiteral("The font is not valid, as the head table is missing."));
  TMemoryStream stream(QByteArray("abc"));
  // The stream holds three bytes but stands at its end, so nothing is left to read. The import
  // counts from the current position and not from the start of the stream.
  stream.SetPosition(3);
  TOpenTypeImporter importer(doc);
  try {
    importer.ImportFromStream(stream);
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Stream is empty!"));
  }
}

TEST(Importer, HeaderTablesLoadFirstWhateverTheRecordOrder) {
  std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  // hmtx and loca before the headers they need.
  std::stable_partition(tables.begin(), tables.end(), [](const SfntTable& t) { return t.Tag == "hmtx" || t.Tag == "loca"; });
  TFontContainer doc;
  ASSERT_EQ(ImportBytes(qmtest::BuildSfnt(tables), doc), QString());
  EXPECT_EQ(AdvanceOf(doc, 1), 250);
  EXPECT_EQ(doc.Items(2)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 4);
}

TEST(Importer, DirectoryRecordsWithBadOffsetsDuplicatesAndDroppedTags) {
  std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  tables.push_back({"BASE", "base-bytes"});
  tables.push_back({"DSIG", QByteArray(8, '\0')});
  tables.push_back({"hdmx", QByteArray(8, '\0')});
  tables.push_back({"prep", QByteArray("\xB0\x01", 2)});
  tables.push_back({"GSUB", QByteArray()});
  // The third member forces the offset in the record. With the 8 tables of the mini font and 7
  // added here, the directory ends at 12 + 16 * 15 = 252, so offset 20 points into the records
  // themselves.
  tables.push_back({"zzzz", "unknown", 20});           // inside the directory
  tables.push_back({"yyyy", "unknown", 1 << 30});      // past the end
  std::sort(tables.begin(), tables.end(), [](const SfntTable& a, const SfntTable& b) { return a.Tag < b.Tag; });
  // The bytes after the last subtable belong to no mapping. The table must still load, which the
  // last line of the test checks.
  TableOf(tables, "cmap").Data.append("spare");
  QByteArray font = qmtest::BuildSfnt(tables);
  CollectedWarnings warnings;
  TFontContainer doc;
  // The importer is built here and not in ImportBytes because the test asks it for its tables
  // after the import.
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  TMemoryStream stream(font);
  importer.ImportFromStream(stream);
  EXPECT_TRUE(warnings.Contains("Invalid table offset: 20"));
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Invalid table offset: %1").arg(1 << 30)));
  // Kept: BASE as an unknown table, prep as a hinting table; DSIG and hdmx dropped, the empty GSUB removed.
  ASSERT_EQ(doc.UnknownTables().Count(), 1);
  EXPECT_EQ(TagToString(doc.UnknownTables().Get(0)->TableTag()), QStringLiteral("BASE"));
  EXPECT_EQ(doc.UnknownTables().Get(0)->Stream().Bytes(), QByteArray("base-bytes"));
  ASSERT_EQ(doc.HintingTables().Count(), 1);
  EXPECT_EQ(importer.GetFontTable("DSIG"), nullptr);
  EXPECT_EQ(importer.GetFontTable("hdmx"), nullptr);
  EXPECT_EQ(importer.GetFontTable("GSUB"), nullptr);
  // BASE went to the document's unknown tables, so the importer itself does not list it.
  EXPECT_EQ(importer.GetFontTable("BASE"), nullptr);
  ASSERT_NE(importer.GetFontTableCmap(), nullptr);
}

TEST(Importer, RepeatedRecordsFirstWinsAndOverlapsAreWarned) {
  std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  // A second cmap record pointing at the post table's bytes.
  QByteArray font = qmtest::BuildSfnt(tables);
  std::vector<SfntTable> read = qmtest::ReadSfntTables(font);
  TMemoryStream patch(font);
  // Turn the 'post' record (the last) into a second 'cmap'.
  patch.SetPosition(12 + 16 * 7);
  patch.WriteBuffer("cmap", 4);
  CollectedWarnings warnings;
  TFontContainer doc;
  // The change also leaves the font without a post table, and the import still succeeds: post is
  // not among the required tables.
  EXPECT_EQ(ImportBytes(patch.Bytes(), doc), QString());
  EXPECT_TRUE(warnings.Contains("Duplicate font table: cmap"));
  // The mapping can only come from the first cmap record, as the second one leads to the bytes of
  // the post table.
  EXPECT_EQ(doc.GlyphIndexByCodepoint(0x41), 2);
  // The head record's range covering hhea's too.
  TMemoryStream overlap(font);
  // The head record is the third, and its length field lies 12 bytes into the record, after tag,
  // checksum and offset. The new length of 62 runs past the 54 bytes of head and its padding to
  // 56, into the start of hhea.
  overlap.SetPosition(12 + 16 * 2 + 12);
  WriteUInt32BE(overlap, 54 + 8);
  CollectedWarnings second;
  TFontContainer doc2;
  EXPECT_EQ(ImportBytes(overlap.Bytes(), doc2), QString());
  EXPECT_TRUE(second.Contains("Font tables head and hhea overlap"));
}

TEST(Importer, ManyUnknownRecordsCannotCopyTheFileOverAndOver) {
  std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  const QByteArray base = qmtest::BuildSfnt(tables);
  // 2000 records of distinct unknown tags, each spanning the whole file from offset 100.
  TMemoryStream font;
  // The header is written by hand: four bytes of version, two of record count, and six bytes for
  // the search fields, left at zero. The import does not depend on those fields.
  WriteUInt32BE(font, 0x00010000);
  const int extra = 2000;
  const int n = int(tables.size()) + extra;
  WriteUInt16BE(font, uint16_t(n));
  for (int i = 0; i < 6; ++i) WriteUInt8(font, 0);
  // Each added record makes the directory 16 bytes longer, so all table data moves back by 16 *
  // 2000 = 32000 bytes, and the offsets copied below must grow by as much.
  const int shift = 16 * extra;
  std::vector<SfntTable> placed = qmtest::ReadSfntTables(base);
  TMemoryStream original(base);
  // Copies the records of the real tables with their new offsets. The checksum is read only to
  // step over it, and zero is written in its place.
  for (size_t i = 0; i < tables.size(); ++i) {
    original.SetPosition(12 + 16 * int64_t(i));
    char tag[4];
    original.ReadBuffer(tag, 4);
    ReadUInt32BE(original);
    const uint32_t offset = ReadUInt32BE(original);
    const uint32_t length = ReadUInt32BE(original);
    font.WriteBuffer(tag, 4);
    WriteUInt32BE(font, 0);
    WriteUInt32BE(font, offset + shift);
    WriteUInt32BE(font, length);
  }
  for (int i = 0; i < extra; ++i) {
    const QByteArray tag = QByteArray("x") + QByteArray::number(1000 + i);
    font.WriteBuffer(tag.constData(), 4);
    WriteUInt32BE(font, 0);
    // The added records all start where the directory ends, at 12 + 16 * 2008 = 32140, and claim a
    // length far beyond the end of the file. Copying what each one covers would cost about the
    // size of the table data 2000 times.
    WriteUInt32BE(font, uint32_t(12 + 16 * n));
    WriteUInt32BE(font, 0x7FFFFFFF);
  }
  // Appends the table data without the old header and directory, which ended at 12 + 16 * 8 = 140.
  // The data now begins at 32140, exactly the shift of 32000 added to the offsets above.
  font.WriteBuffer(base.constData() + 12 + 16 * tables.size(), base.size() - 12 - 16 * int64_t(tables.size()));
  CollectedWarnings warnings;
  TFontContainer doc;
  EXPECT_EQ(ImportBytes(font.Bytes(), doc), QString());
  int64_t kept = 0;
  for (int i = 0; i < doc.UnknownTables().Count(); ++i) kept += doc.UnknownTables().Get(i)->Stream().Size();
  // The limit is on the sum of all unknown tables kept, not on each one, and the real tables must
  // still load beside them.
  EXPECT_LE(kept, font.Size());
  EXPECT_TRUE(warnings.Contains("would pass the file's size"));
  EXPECT_EQ(doc.Count(), 3);
}

TEST(Importer, DirectoryThatDoesNotFitTheFileIsAnError) {
  TMemoryStream font;
  WriteUInt32BE(font, 0x00010000);
  // 65535 records would need 12 + 16 * 65535 = 1048572 bytes. The file has 172, room for ten
  // records, so the count has to be checked against the size before the records are read.
  WriteUInt16BE(font, 0xFFFF);
  for (int i = 0; i < 6 + 16 * 10; ++i) WriteUInt8(font, 0);
  TFontContainer doc;
  const QString error = ImportBytes(font.Bytes(), doc);
  EXPECT_TRUE(error.contains("table directory of 65535 tables")) << error.toStdString();
}

TEST(Importer, DamagedTableIsAnErrorNamingTheTableAndItsPlace) {
  std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  // A complete hhea has 36 bytes, so the table ends in the middle of its fields although its
  // record in the directory is consistent.
  TableOf(tables, "hhea").Data.truncate(20);
  TFontContainer doc;
  const QString error = ImportBytes(qmtest::BuildSfnt(tables), doc);
  EXPECT_TRUE(error.startsWith("Font table hhea at offset ")) << error.toStdString();
  EXPECT_FALSE(doc.IsUpdating());
  std::vector<SfntTable> zero = qmtest::MiniFontTables(ThreeGlyphs());
  // The last field of hhea, at byte 34, is the number of entries in hmtx. hhea itself reads well
  // with a zero there; the error comes from hmtx, which uses the count, and must name that table.
  TableOf(zero, "hhea").Data.replace(34, 2, QByteArray(2, '\0'));
  // The same document takes a second import after the first one failed, so a failure must not
  // leave it locked.
  const QString hmtx = ImportBytes(qmtest::BuildSfnt(zero), doc);
  EXPECT_TRUE(hmtx.contains("hmtx numberOfHMetrics is zero while numGlyphs>0 !!")) << hmtx.toStdString();
  EXPECT_TRUE(hmtx.contains("Font table hmtx")) << hmtx.toStdString();
}

TEST(Importer, OutlineTablesDecideTheOutlineKindAndTheirLackIsNamed) {
  const std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  {
    CollectedWarnings warnings;
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    TMemoryStream stream(qmtest::BuildSfnt(tables, 0x00020000));
    importer.ImportFromStream(stream);
    EXPECT_TRUE(warnings.Contains("Unknown font format (version number 2.0)."));
    // An unknown version is only a warning when the outline tables are there: glyf and loca settle
    // the kind, and the importer then holds version 1.0.
    EXPECT_EQ(importer.Version().Value(), 0x00010000);
  }
  // Without outline tables the refusal says what is missing, whatever the
  // version claims ('true' and "OTTO" included: a bitmap-only font, a CFF
  // font without its table).
  const std::vector<SfntTable> bare = Without(Without(tables, "glyf"), "loca");
  const QString none =
      QStringLiteral("The font has no outlines: it holds neither glyf and loca nor a CFF or CFF2 table.");
  const struct {
    std::vector<SfntTable> Tables;
    uint32_t Version;
    QString Message;
  } refused[] = {
      {bare, 0x00010000, none},
      {bare, 0x00020000, none},
      {bare, 0x74727565, none},
      {bare, 0x4F54544F, none},
      {Without(tables, "loca"), 0x00010000, QStringLiteral("The font is not valid, as the loca table is missing.")},
      {Without(tables, "glyf"), 0x00010000, QStringLiteral("The font is not valid, as the glyf table is missing.")}};
  // With both outline tables gone, the message says that there are no outlines; with just one
  // gone, it names the missing half of the pair.
  for (const auto& c : refused) {
    TFontContainer doc;
    EXPECT_EQ(ImportBytes(qmtest::BuildSfnt(c.Tables, c.Version), doc), c.Message) << c.Version;
    EXPECT_FALSE(doc.IsUpdating());
  }
}

TEST(Importer, GlyphOffsetsAndComponentsBeyondTheFontAreWarned) {
  std::vector<MiniGlyph> glyphs = ThreeGlyphs();
  std::vector<SfntTable> tables = qmtest::MiniFontTables(glyphs);
  // loca: glyph 2 ends before it begins.
  QByteArray& loca = TableOf(tables, "loca").Data;
  TMemoryStream l(loca);
  // loca has four-byte entries here. Glyph 2 runs from entry 2, at byte 8, to entry 3, at byte 12.
  // Writing an end two bytes below the start gives it a negative length.
  l.SetPosition(8);
  const uint32_t start2 = ReadUInt32BE(l);
  l.SetPosition(12);
  WriteUInt32BE(l, start2 - 2);
  loca = l.Bytes();
  CollectedWarnings warnings;
  TFontContainer doc;
  EXPECT_EQ(ImportBytes(qmtest::BuildSfnt(tables), doc), QString());
  EXPECT_TRUE(warnings.Contains("[fixed] Glyph index 2 offsets not correct"));
  // The damaged glyph becomes empty and the others keep their outlines, so one bad range does not
  // fail the font.
  EXPECT_EQ(doc.Items(2)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 0);
  EXPECT_EQ(doc.Items(0)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 4);

  // A record cut short inside its own range: that glyph alone stays empty, with a warning naming it.
  std::vector<SfntTable> cut = qmtest::MiniFontTables(glyphs);
  QByteArray& cutLoca = TableOf(cut, "loca").Data;
  TMemoryStream l3(cutLoca);
  l3.SetPosition(8);
  const uint32_t begin2 = ReadUInt32BE(l3);
  // Reading entry 2 has moved the stream from byte 8 to 12, so this write replaces the end of
  // glyph 2. The range is valid in itself; what does not fit in it is the glyph record.
  WriteUInt32BE(l3, begin2 + 12);  // header and one end point, no flags or coordinates
  cutLoca = l3.Bytes();
  CollectedWarnings third;
  TFontContainer doc3;
  EXPECT_EQ(ImportBytes(qmtest::BuildSfnt(cut), doc3), QString());
  EXPECT_EQ(doc3.Items(2)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 0);
  EXPECT_EQ(doc3.Items(0)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 4);
  EXPECT_TRUE(third.Contains("Glyph 2")) << third.List().join('\n').toStdString();

  // A composite glyph whose second component points at glyph 9 of 3.
  std::vector<SfntTable> composite = qmtest::MiniFontTables(glyphs);
  TMemoryStream record;
  // A contour count of -1 marks a composite glyph. The four numbers after it are its bounding box.
  WriteInt16BE(record, -1);
  for (int v : {0, 0, 500, 700}) WriteInt16BE(record, int16_t(v));
  // Without the flag for word arguments, the two offsets of each component are single bytes, as
  // written below. The first component is glyph 0 at the origin and is valid.
  WriteUInt16BE(record, 0x0002 | 0x0020);  // xy values, more components
  WriteUInt16BE(record, 0);
  WriteUInt8(record, 0);
  WriteUInt8(record, 0);
  // No flag for more components, so the record ends after this one: 10 bytes of header and twice 6
  // bytes make 22.
  WriteUInt16BE(record, 0x0002);
  WriteUInt16BE(record, 9);
  WriteUInt8(record, 0);
  WriteUInt8(record, 0);
  QByteArray& glyf = TableOf(composite, "glyf").Data;
  // The new record goes to the end of glyf, so no other glyph's offset changes. Entries 2 and 3 of
  // loca then become the old and the new size of the table.
  const uint32_t at = uint32_t(glyf.size());
  glyf.append(record.Bytes());
  QByteArray& loca2 = TableOf(composite, "loca").Data;
  TMemoryStream l2(loca2);
  l2.SetPosition(8);
  WriteUInt32BE(l2, at);
  WriteUInt32BE(l2, uint32_t(glyf.size()));
  loca2 = l2.Bytes();
  CollectedWarnings second;
  TFontContainer doc2;
  EXPECT_EQ(ImportBytes(qmtest::BuildSfnt(composite), doc2), QString());
  EXPECT_TRUE(second.Contains("refers to glyph 9")) << second.List().join('\n').toStdString();
  // Only the component that points outside the font is dropped; the valid one stays.
  EXPECT_EQ(doc2.Items(2)->Layers().DefaultMaster()->Outline().Elements().Count(), 1);
}

TEST(Importer, MoreGlyphsInMaxpThanInLocaStayEmpty) {
  std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  QByteArray& maxp = TableOf(tables, "maxp").Data;
  // Bytes 4 and 5 of maxp hold the glyph count, high byte first, so it goes from 3 to 5 while
  // loca, post and hhea still describe three glyphs.
  maxp.replace(4, 2, QByteArray("\x00\x05", 2));
  // hmtx keeps its three entries and needs two more side bearings.
  TableOf(tables, "hmtx").Data.append(QByteArray(4, '\0'));
  CollectedWarnings warnings;
  TFontContainer doc;
  EXPECT_EQ(ImportBytes(qmtest::BuildSfnt(tables), doc), QString());
  EXPECT_EQ(doc.Count(), 5);
  EXPECT_TRUE(warnings.Contains("numglyphs loca (3) and maxp (5) are different."));
  EXPECT_TRUE(warnings.Contains("Post numberOfGlyphs (3) does not equal Maxp numGlyphs (5)."));
  // The glyphs that loca does not cover are reported once, by the difference in the counts, and
  // not again one by one as bad offsets.
  EXPECT_FALSE(warnings.Contains("offsets not correct"));
  EXPECT_EQ(doc.Items(4)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 0);
}

TEST(Importer, GlyphZeroMappingsAreSkippedOnlyForTheMissingGlyph) {
  struct Case {
    const char* Name0;
    bool Kept;
  };
  for (const Case& c : {Case{".notdef", false}, Case{"", false}, Case{"blank", true}}) {
    std::vector<MiniGlyph> glyphs = ThreeGlyphs();
    glyphs[0].Name = QString::fromLatin1(c.Name0);
    glyphs[0].Codepoints = {0x2000};
    TFontContainer doc;
    ASSERT_EQ(ImportBytes(qmtest::MiniFont(glyphs), doc), QString());
    // The code point 0x2000 is mapped to glyph 0 in each case. It is found at index 0 only when
    // that glyph has a name of its own; an empty name is treated like .notdef.
    EXPECT_EQ(doc.GlyphIndexByCodepoint(0x2000) == 0, c.Kept) << c.Name0;
  }
}

TEST(Importer, CharacterMapPrefersWindowsUnicodeThenFallsBack) {
  // Builds the usual three-glyph font with its cmap replaced by the one the callback fills. The
  // mapping calls take the glyph index first and the character second.
  auto fontWith = [](std::function<void(TTableCmap&)> aFill) {
    std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
    TTableCmap cmap;
    aFill(cmap);
    TMemoryStream bytes;
    cmap.SaveToStream(bytes);
    TableOf(tables, "cmap").Data = bytes.Bytes();
    return qmtest::BuildSfnt(tables);
  };
  {
    TFontContainer doc;
    ASSERT_EQ(ImportBytes(fontWith([](TTableCmap& c) {
                c.AddNewPlatform(3, 1)->AddCharacterToGlyphIndexMappings(1, 0x41);
                c.AddNewPlatform(3, 10)->AddCharacterToGlyphIndexMappings(2, 0x41);
                // This character is in (3,10) alone. Finding it shows that (3,1) wins only where
                // both subtables map the same character; the rest of (3,10) is still added.
                c.GetCmapEncodingSubTable(3, 10)->AddCharacterToGlyphIndexMappings(2, 0x1F600);
                c.AddNewPlatform(1, 0)->AddCharacterToGlyphIndexMappings(2, 13);
                c.GetCmapEncodingSubTable(1, 0)->AddCharacterToGlyphIndexMappings(2, 0x8E);
              }),
                     doc),
              QString());
    EXPECT_EQ(doc.GlyphIndexByCodepoint(0x41), 1);      // (3,1) wins over (3,10)
    EXPECT_EQ(doc.GlyphIndexByCodepoint(0x1F600), 2);
    EXPECT_EQ(doc.GlyphIndexByCodepoint(13), 2);        // Mac control codes still add
    // Byte 0x8E is é, U+00E9, in Mac Roman. With a Windows Unicode subtable present it is left
    // out, and the lookup answers -1.
    EXPECT_EQ(doc.GlyphIndexByCodepoint(0xE9), -1);     // other Mac codes do not
    EXPECT_FALSE(doc.IsSymbol());
  }
  {
    TFontContainer doc;
    ASSERT_EQ(ImportBytes(fontWith([](TTableCmap& c) {
                c.AddNewPlatform(3, 0)->AddCharacterToGlyphIndexMappings(2, 0xF041);
                c.AddNewPlatform(1, 0)->AddCharacterToGlyphIndexMappings(1, 0x8E);
              }),
                     doc),
              QString());
    EXPECT_TRUE(doc.IsSymbol());
    // The count of 1 shows that the Mac mapping adds nothing beside a symbol subtable; only 0xF041
    // is entered, unchanged.
    EXPECT_EQ(doc.Characters().Count(), 1);
    EXPECT_EQ(doc.GlyphIndexByCodepoint(0xF041), 2);
  }
  {
    TFontContainer doc;
    ASSERT_EQ(ImportBytes(fontWith([](TTableCmap& c) {
                auto* mac = c.AddNewPlatform(1, 0);
                mac->AddCharacterToGlyphIndexMappings(2, 0x8E);
                mac->AddCharacterToGlyphIndexMappings(1, 13);
              }),
                     doc),
              QString());
    // With the Mac subtable alone, its bytes are translated to Unicode: 0x8E is found as 0xE9, and
    // 13 stays 13.
    EXPECT_EQ(doc.GlyphIndexByCodepoint(0xE9), 2);
    EXPECT_EQ(doc.GlyphIndexByCodepoint(13), 1);
  }
  {
    TFontContainer doc;
    ASSERT_EQ(ImportBytes(fontWith([](TTableCmap& c) {
                c.AddForLastResort();
                c.GetCmapEncodingSubTable(3, 10)->AddCharacterToGlyphIndexMappings(1, 0x10000);
              }),
                     doc),
              QString());
    EXPECT_TRUE(doc.GlobalMetrics().LastResort());
  }
}

TEST(Importer, WithoutOutlinesTheGlyphCountStaysAndNoLayersAreMade) {
  TFontContainer doc;
  ASSERT_EQ(ImportBytes(qmtest::MiniFont(ThreeGlyphs()), doc, TImportContext::Normal,
                   [](TOpenTypeImporter& i) { i.OutlinesNeeded = false; }),
            QString());
  EXPECT_EQ(doc.Count(), 3);
  EXPECT_EQ(doc.Items(2)->Layers().Count(), 0);
}

TEST(Importer, ContextFromProjectDropsVariationTablesAndTakesMetricsLate) {
  std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  // Valid tables without axes: the import reads them and keeps the font static.
  tables.push_back({"fvar", QByteArray::fromHex("00010000001000020000001400000004")});
  tables.push_back({"STAT", QByteArray::fromHex("000100000008000000000000000000000000")});
  for (TImportContext context : {TImportContext::Normal, TImportContext::FromProject}) {
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.AllowNonZeroOffset = context == TImportContext::FromProject;
    TMemoryStream stream(qmtest::BuildSfnt(tables));
    importer.ImportFromStream(stream, context);
    const bool dropped = context == TImportContext::FromProject;
    EXPECT_EQ(importer.GetFontTableFvar() == nullptr, dropped);
    EXPECT_EQ(importer.GetFontTableSTAT() == nullptr, dropped);
    // The advance must be the same in both contexts; leaving out the variation tables costs the
    // glyphs no metrics.
    EXPECT_EQ(AdvanceOf(doc, 2), 600);
  }
}

TEST(Importer, ContextForWoffExportSkipsNames) {
  std::vector<SfntTable> tables = qmtest::MiniFontTables(ThreeGlyphs());
  TFontContainer doc;
  ASSERT_EQ(ImportBytes(qmtest::BuildSfnt(tables), doc, TImportContext::ForWoffExport), QString());
  EXPECT_EQ(doc.Count(), 3);
  EXPECT_EQ(AdvanceOf(doc, 2), 600);
  EXPECT_EQ(doc.Items(2)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 4);
}

TEST(Importer, ProgressRunsForwardAndAnAbortKeepsTheOutlines) {
  std::vector<MiniGlyph> glyphs;
  // Each glyph gets its own name, advance and code point. The last one has an advance of 459,
  // which makes the 0 after the abort below stand out.
  for (int g = 0; g < 60; ++g) glyphs.push_back({QStringLiteral("g%1").arg(g), 400 + g, {kSquare}, {0x100 + g}});
  const QByteArray font = qmtest::MiniFont(glyphs);
  QList<int> seen;
  TFontContainer doc;
  ASSERT_EQ(ImportBytes(font, doc, TImportContext::Normal,
                   [&](TOpenTypeImporter& i) {
                     i.OnProgress = [&](void*, const QString& aText, int32_t aPercent, bool) {
                       EXPECT_EQ(aText, QStringLiteral("Loading Font..."));
                       seen << aPercent;
                     };
                   }),
            QString());
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.first(), 1);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Finds the first report above 20. The one just before it must be exactly 20, so the directory
  // stage fills its share of the scale before the next stage starts.
  const int directoryEnd = int(std::find_if(seen.begin(), seen.end(), [](int p) { return p > 20; }) - seen.begin());
  EXPECT_EQ(seen[directoryEnd - 1], 20);
  EXPECT_EQ(seen.last(), 100);

  // An abort asked for during the outlines: no exception, outlines kept, no
  // metrics from hmtx, the bracket closed once.
  TFontContainer aborted;
  // Shared by the two callbacks: the progress report sets it and the abort check answers it. The
  // import runs inside ImportBytes, so the captured local outlives its use.
  bool abort = false;
  ASSERT_EQ(ImportBytes(font, aborted, TImportContext::Normal,
                   [&](TOpenTypeImporter& i) {
                     i.OnProgress = [&](void*, const QString&, int32_t aPercent, bool) {
                       if (aPercent > 40) abort = true;
                     };
                     i.OnCheckAbortEx = [&](void*, bool& aAbort) { aAbort = abort; };
                   }),
            QString());
  EXPECT_FALSE(aborted.IsUpdating());
  // Zero shows that each begin of an update met one end; a second end on the abort path would
  // upset the count.
  EXPECT_EQ(aborted.UpdateCount(), 0u);
  EXPECT_EQ(aborted.Items(59)->Layers().DefaultMaster()->Outline().NumberOfPoints(), 4);
  EXPECT_EQ(AdvanceOf(aborted, 59), 0);
  // The names are already in place when the outlines load, so an abort at that point keeps them.
  EXPECT_EQ(aborted.Items(59)->Name(), QStringLiteral("g59"));
}

TEST(FontLoadThread, ImportsOnTheWorkerAndReportsTheEnd) {
  TMemoryStream good(qmtest::MiniFont(ThreeGlyphs()));
  TFontContainer doc;
  // The thread is declared after the stream and the document it is given, so it is destroyed
  // before them.
  TFontLoadThread thread(good, doc, TFixGlyphNames::fgnNever);
  thread.Start();
  // The wait has a limit, so a worker that never ends fails the test and does not hang the run.
  ASSERT_TRUE(thread.WaitFor(60000));
  EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted);
  EXPECT_EQ(doc.Count(), 3);
  EXPECT_EQ(thread.OpenTypeImporter().GetFontTableCmap() != nullptr, true);

  TMemoryStream bad(qmtest::BuildSfnt({}));
  TFontContainer other;
  TFontLoadThread failing(bad, other, TFixGlyphNames::fgnNever);
  failing.Start();
  ASSERT_TRUE(failing.WaitFor(60000));
  // An error on the worker does not reach this thread as an exception. It arrives as the finished
  // state together with the message text.
  EXPECT_EQ(failing.FinishedState(), TProgressThreadState::tfError);
  EXPECT_TRUE(failing.FinishedText().contains("head table is missing")) << failing.FinishedText().toStdString();
}

TEST(Importer, IsValidTrueTypeChecksRecordsAndTheHeadMagic) {
  const QByteArray good = qmtest::MiniFont(ThreeGlyphs());
  struct Case {
    QByteArray Bytes;
    bool Valid;
  };
  QByteArray pastEnd = good;
  TMemoryStream p(pastEnd);
  // Byte 20 is the offset field of the first record, and the second write falls on the length
  // field after it. 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would look like a place inside the
  // file, so the sum has to be taken in a wider type.
  p.SetPosition(12 + 8);
  WriteUInt32BE(p, 0xFFFFFFF0);  // offset + length wraps in 32 bits
  WriteUInt32BE(p, 0x20);
  QByteArray noMagic = good;
  // The magic number of head is overwritten in place, so the directory stays valid and only the
  // check of the number can refuse the file.
  noMagic.replace(noMagic.indexOf(QByteArray("\x5F\x0F\x3C\xF5", 4)), 4, QByteArray(4, '\0'));
  const Case cases[] = {{good, true}, {p.Bytes(), false}, {noMagic, false}, {qmtest::BuildSfnt({}), false},
                        {QByteArray("abc"), false}};
  int i = 0;
  for (const Case& c : cases) {
    const QString file = qmtest::OutputPath(QStringLiteral("valid%1.ttf").arg(i++));
    TMemoryStream(c.Bytes).SaveToFile(file);
    // The counter has already moved on when the message is printed, so a failure on valid0.ttf
    // shows as 1.
    EXPECT_EQ(TOpenTypeImporter::IsValidTrueType(file), c.Valid) << i;
  }
  // A file that does not exist is answered with false, not with an exception.
  EXPECT_FALSE(TOpenTypeImporter::IsValidTrueType(qmtest::OutputPath(QStringLiteral("missing.ttf"))));
}

// Random damage of every table of real fonts: success or a FontException
// naming a table, never a crash or a hang.
TEST(Importer, RandomlyDamagedRealFontsFailCleanly) {
  const QString paths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSansArmenian-Regular.ttf"};
  // The fixed seed repeats the same damage on each run. One generator serves all tables, so adding
  // a trial or changing the number of draws alters the damage in everything that follows.
  std::mt19937 random(20261227);
  int fonts = 0;
  for (const QString& path : paths) {
    QFile file(path);
    // A font that is not installed is passed over; the test is skipped only if neither could be
    // opened.
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++fonts;
    const QByteArray original = file.readAll();
    TMemoryStream in(original);
    ReadUInt32BE(in);
    const uint16_t n = ReadUInt16BE(in);
    for (int t = 0; t < n; ++t) {
      in.SetPosition(12 + 16 * t);
      const QByteArray tag = in.ReadAll().left(4);
      in.SetPosition(12 + 16 * t + 8);
      const uint32_t offset = ReadUInt32BE(in);
      const uint32_t length = ReadUInt32BE(in);
      // Trials 0 and 1 damage the table's directory record, and 2 to 5 its contents. Of these, the
      // odd trials write 16-bit values and the even ones 32-bit values.
      for (int trial = 0; trial < 6; ++trial) {
        QByteArray damaged = original;
        TMemoryStream d(damaged);
        switch (trial) {
          case 0:  // truncated table
            d.SetPosition(12 + 16 * t + 12);
            WriteUInt32BE(d, length / 3);
            break;
          case 1:  // offset past the end
            d.SetPosition(12 + 16 * t + 8);
            WriteUInt32BE(d, uint32_t(original.size() + 100));
            break;
          default: {  // counts set to 0xFFFF / 0xFFFFFFFF at random places of the table
            // Tables under four bytes are left alone: a length of 1 would make the divisor below
            // zero, and a length of 0 would make it wrap.
            for (int k = 0; k < 4 && length >= 4; ++k) {
              // Rounds down to an even distance from the table's start, where 16-bit fields
              // usually lie. For a length of 4 the result is 0 or 2; at 2 a 32-bit write would
              // cross the end of the table, so the branch below leaves it out.
              const uint32_t at = offset + (random() % (length - 1)) / 2 * 2;
              d.SetPosition(at);
              if (trial % 2)
                WriteUInt16BE(d, 0xFFFF);
              else if (at + 4 <= offset + length)
                WriteUInt32BE(d, 0xFFFFFFFF);
            }
          }
        }
        TFontContainer doc;
        const QString error = ImportBytes(d.Bytes(), doc);
        if (!error.isEmpty()) {
          // Many damaged fonts still import, so success is accepted as well. If there is an error,
          // it must begin in one of these three ways.
          EXPECT_TRUE(error.startsWith("Font table ") || error.startsWith("The font ") ||
                      error.startsWith("The table directory"))
              << tag.toStdString() << " trial " << trial << ": " << error.toStdString();
        }
        // Checked after success and failure alike: the document must never be left in the middle
        // of an update.
        EXPECT_FALSE(doc.IsUpdating());
      }
    }
  }
  if (fonts == 0) GTEST_SKIP() << "no font installed";
}

namespace {

// Generated names need the glyph-name lists of the reference data.
class ImporterNaming : public qmtest::FontDataSuite {
 protected:
  static QString NamesAfter(const std::vector<SfntTable>& aTables, TFixGlyphNames aFix) {
    TFontContainer doc;
    // ImportBytes sets fgnNever first, and this callback then puts the wanted option in its place.
    // The check is an EXPECT because an ASSERT cannot return from a function that answers a value.
    EXPECT_EQ(ImportBytes(qmtest::BuildSfnt(aTables), doc, TImportContext::Normal,
                     [&](TOpenTypeImporter& i) { i.FixGlyphNames = aFix; }),
              QString());
    QStringList names;
    for (TGlyphContainer* g : doc) names << g->Name();
    return names.join(QLatin1Char(' '));
  }
};

}  // namespace

TEST_F(ImporterNaming, GlyphNamesAreGeneratedAsTheOptionSays) {
  const std::vector<SfntTable> tables = qmtest::MiniFontTables(
      {{".notdef", 500, {kSquare}, {}}, {"sp", 250, {}, {0x20}}, {"foo", 600, {kSquare}, {0x41}}, {"foo.sc", 500, {kSquare}, {}}});
  EXPECT_EQ(NamesAfter(tables, TFixGlyphNames::fgnNever), ".notdef sp foo foo.sc");
  // sp and foo are renamed after their characters 0x20 and 0x41. foo.sc has no character; it
  // follows its base foo to A and keeps the suffix.
  EXPECT_EQ(NamesAfter(tables, TFixGlyphNames::fgnAlways), ".notdef space A A.sc");
  EXPECT_EQ(NamesAfter(tables, TFixGlyphNames::fgnAuto), ".notdef sp foo foo.sc");  // the font names its glyphs
  // Without post there are no stored names, so the automatic option generates them. The last glyph
  // has neither a character nor a foo.sc to link it to A, and is named after its index, 3.
  EXPECT_EQ(NamesAfter(Without(tables, "post"), TFixGlyphNames::fgnAuto), ".notdef space A glyph3");
}
