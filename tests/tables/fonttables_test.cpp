// The table list, its write order, and the raw and small table objects.
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "tables/fonttables.h"
#include "tables/tableotbase.h"
#include "tables/tablestat.h"

using namespace qm;

namespace {

// Lists the tags in the order in which the table list holds them, so that one comparison checks
// both content and order.
QStringList TagsOf(const TFontTables& aTables) {
  QStringList result;
  for (int i = 0; i < aTables.Count(); ++i) result << TagToString(aTables.Get(i)->TableTag());
  return result;
}

// Each text is a tag followed by the table's index in the tag-sorted list, so "maxp 3" at the
// front means that the fourth table of the directory is written first.
QStringList OrderOf(const TFontTables& aTables) {
  QStringList result;
  const TPreferredTableOffsetOrder& order = aTables.PreferredTableOffsetOrder();
  for (int i = 0; i < order.Count(); ++i)
    result << QStringLiteral("%1 %2").arg(TagToString(order.Get(i).FontTable->TableTag())).arg(order.Get(i).OffsetTableIndex);
  return result;
}

// A table of any tag; empty without bytes.
std::unique_ptr<TFontTable> Raw(const char* aTag, const QByteArray& aBytes = QByteArray()) {
  // One general class serves for all tags here, since the list tests look at tags and at emptiness
  // and never at table content.
  auto table = std::make_unique<TTableOTBase>(TTag(aTag));
  table->Data().SetBytes(aBytes);
  return table;
}

}  // namespace

TEST(FontTables, KeepsTagOrderAndRefusesASecondTableOfATag) {
  TFontTables tables;
  for (const char* tag : {"head", "GSUB", "cmap", "OS/2"}) tables.Add(Raw(tag, "x"));
  // The order is by character code, with capitals before small letters, and does not depend on the
  // order of adding.
  EXPECT_EQ(TagsOf(tables), QStringList({"GSUB", "OS/2", "cmap", "head"}));
  auto again = Raw("cmap");
  try {
    tables.Add(std::move(again));
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Table cmap already exists!"));
  }
  // The refused table must not have been put in before the error was raised.
  EXPECT_EQ(tables.Count(), 4);
  // Short tags are padded before comparing.
  tables.Add(Raw("CFF ", "x"));
  // An assertion, because the next line dereferences the result. An unknown tag is answered with a
  // null pointer, as the check after it shows.
  ASSERT_NE(tables.TableByName("CFF"), nullptr);
  EXPECT_EQ(TagToString(tables.TableByName("CFF")->TableTag()), QStringLiteral("CFF "));
  EXPECT_EQ(tables.TableByName("glyf"), nullptr);
  // Five tables are in the list by now, so 5 is the first index past the end.
  EXPECT_THROW(tables.Get(5), EListError);
}

TEST(FontTables, DeletesExtractsAndRemovesEmptyTables) {
  TFontTables tables;
  for (const char* tag : {"cmap", "head", "hhea", "maxp"}) tables.Add(Raw(tag, "x"));
  tables.Add(Raw("GSUB"));
  tables.Add(Raw("kern"));
  tables.DeleteTableByName("head");
  // Extracting hands the table to the caller, who owns it from then on, while deleting destroys
  // it. Both take it out of the list.
  std::unique_ptr<TFontTable> hhea = tables.ExtractTableByName("hhea");
  ASSERT_TRUE(hhea);
  EXPECT_EQ(TagToString(hhea->TableTag()), QStringLiteral("hhea"));
  tables.RemoveEmptyTables();
  EXPECT_EQ(TagsOf(tables), QStringList({"cmap", "maxp"}));
  // Two empty tables side by side: a removal that steps forward after each deletion would skip the
  // second one.
  TFontTables empty;
  empty.Add(Raw("GSUB"));
  empty.Add(Raw("GPOS"));
  empty.RemoveEmptyTables();
  EXPECT_EQ(empty.Count(), 0);
}

TEST(FontTables, PreferredOrderPlacesNamedTagsFirstOnceEach) {
  TFontTables tables;
  // Added out of order on purpose. In tag order they are cmap 0, head 1, hhea 2 and maxp 3, which
  // are the indices in the expected texts.
  for (const char* tag : {"maxp", "hhea", "cmap", "head"}) tables.Add(Raw(tag, "x"));
  struct Case {
    QStringList Tags;
    QStringList Order;
  };
  // Named tags come first in the order given, the rest follow in tag order. A tag that has no
  // table, like "xyz ", is passed over, and a repeated one counts the first time, so each table is
  // written exactly once.
  const Case cases[] = {
      {{}, {"cmap 0", "head 1", "hhea 2", "maxp 3"}},
      {{"head", "hhea", "xyz ", "head"}, {"head 1", "hhea 2", "cmap 0", "maxp 3"}},
      // Exact, case-sensitive texts: "HEAD" is not "head".
      {{"HEAD", "maxp"}, {"maxp 3", "cmap 0", "head 1", "hhea 2"}},
  };
  for (const Case& c : cases) {
    // The same list is set up again for each case, so every call has to replace the former order
    // and not add to it.
    tables.InitialisePreferredTableOffsetOrder(c.Tags);
    EXPECT_EQ(OrderOf(tables), c.Order) << c.Tags.join(',').toStdString();
  }
  tables.Clear();
  // The entries of the order point to the tables, so they have to go when the tables do.
  EXPECT_EQ(tables.PreferredTableOffsetOrder().Count(), 0);
}

TEST(CharacterMappings, SortKeepsEqualCharactersInOrder) {
  TCharacterToGlyphIndexMappings list;
  // Character 66 is added twice with different glyphs. A sort that is not stable could swap the
  // two and so change which glyph comes first for the character.
  for (auto [c, g] : {std::pair{66, 1}, {65, 2}, {66, 3}, {64, 4}}) list.Add({c, uint16_t(g)});
  list.SortTheMappings();
  QStringList got;
  for (int i = 0; i < list.Count(); ++i) got << QStringLiteral("%1:%2").arg(list.Get(i).Character).arg(list.Get(i).GlyphIndex);
  EXPECT_EQ(got, QStringList({"64:4", "65:2", "66:1", "66:3"}));
  list.Delete(0);
  EXPECT_EQ(list.Count(), 3);
  // Three mappings are left after the deletion, so index 3 is out of range.
  EXPECT_THROW(list.Delete(3), EListError);
}

TEST(RawTables, ConstructorsRefuseAnotherTag) {
  // A null message marks a tag that the constructor must accept.
  struct Case {
    std::function<void()> Create;
    const char* Message;
  };
  // The tag "GDEF " is accepted despite its fifth character, a space, whereas "stat" is refused,
  // since case matters.
  const Case cases[] = {
      {[] { TTableGSUB t("GPOS"); }, "Creating Fonttable TTableGSUB with tag GPOS"},
      {[] { TTableGDEF t("GDEF "); }, nullptr},
      {[] { TTableGlyf t("loca"); }, "Creating Fonttable TTableGlyf with tag loca"},
      {[] { TTableSTAT t("stat"); }, "Creating Fonttable TTableSTAT with tag stat"},
      {[] { TTableDSIG t("DSIG"); }, nullptr},
  };
  for (const Case& c : cases) {
    if (!c.Message) {
      EXPECT_NO_THROW(c.Create());
      continue;
    }
    try {
      c.Create();
      // Records the failure without leaving the loop, so the remaining constructors are still
      // tried.
      ADD_FAILURE() << c.Message;
    } catch (const FontException& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
  }
  // The VOLT table takes any tag.
  EXPECT_NO_THROW(TTableTSIV("TSIX"));
}

TEST(RawTables, LayoutTableKeepsItsWindowAndIsEmptyWithoutBytes) {
  TMemoryStream source(QByteArray("abcdefgh"));
  // The copy starts at the stream's current position, so moving it to 2 and asking for 3 bytes
  // selects "cde".
  source.SetPosition(2);
  TTableGSUB gsub;
  gsub.CopyFrom(source, 3);
  EXPECT_EQ(gsub.Data().Bytes(), QByteArray("cde"));
  EXPECT_FALSE(gsub.IsEmpty());
  TMemoryStream out;
  // Bytes already in the output show that saving appends at the current position and does not
  // start over.
  out.WriteBuffer("--", 2);
  gsub.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), QByteArray("--cde"));
  source.SetPosition(8);
  // Copying nothing replaces the former bytes with none, after which the table counts as empty.
  gsub.CopyFrom(source, 0);
  EXPECT_TRUE(gsub.IsEmpty());
  // A window beyond the source fails rather than reading the next table.
  source.SetPosition(6);
  EXPECT_THROW(gsub.CopyFrom(source, 5), Exception);
  gsub.SetMaxContext(3);
  EXPECT_EQ(gsub.MaxContext(), 3);
}

TEST(RawTables, SignatureTableIsItsEightByteHeader) {
  TTableDSIG dsig;
  TMemoryStream out;
  dsig.SaveToStream(out);
  // A new object writes version 1, no signatures and no flags.
  EXPECT_EQ(out.Bytes(), qmtest::Bytes({0, 0, 0, 1, 0, 0, 0, 0}));
  // The header announces two signatures, but none follow. Loading still succeeds because it stops
  // after the eight bytes.
  TMemoryStream in(qmtest::Bytes({0, 0, 0, 1, 0, 2, 0, 1}));
  dsig.LoadFromStream(in);
  EXPECT_EQ(dsig.NumSigs(), 2);
  EXPECT_EQ(dsig.Flag(), 1);
  // Five bytes end in the middle of the signature count.
  TMemoryStream shortTable(qmtest::Bytes({0, 0, 0, 1, 0}));
  EXPECT_THROW(dsig.LoadFromStream(shortTable), EReadError);
}

TEST(RawTables, VoltSourceReadsTheSameLinesWhateverItsEncoding) {
  // The line ends are mixed on purpose. Both kinds must disappear from the lines, and the last one
  // must not produce an empty line after "END".
  const QString text = QStringLiteral("DEF_GLYPH \"\u00C4\" ID 1\r\nEND_GLYPH\nEND\n");
  QByteArray utf8 = "\xEF\xBB\xBF" + text.toUtf8();
  QByteArray utf16le("\xFF\xFE", 2);
  QByteArray utf16be("\xFE\xFF", 2);
  // Writes each UTF-16 unit by hand in both byte orders, low byte first for the one and high byte
  // first for the other.
  for (QChar c : text) {
    utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  // Without a byte order mark, 0xC4 followed by a quotation mark is not valid UTF-8, so these
  // bytes can be read correctly just as a single-byte encoding.
  QByteArray cp1252 = text.toLatin1();  // U+00C4 is 0xC4 in CP1252 too
  const QStringList expected = {QStringLiteral("DEF_GLYPH \"\u00C4\" ID 1"), "END_GLYPH", "END"};
  for (const QByteArray& bytes : {utf8, utf16le, utf16be, cp1252}) {
    TMemoryStream in(bytes);
    TTableTSIV tsiv;
    tsiv.LoadFromStream(in);
    EXPECT_EQ(tsiv.Data(), expected) << qmtest::Hex(bytes.left(4)).toStdString();
    TMemoryStream out;
    tsiv.SaveToStream(out);
    // The source text can be read but is never written back.
    EXPECT_EQ(out.Size(), 0);
  }
}
