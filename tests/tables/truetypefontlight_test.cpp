// The light sfnt reader and writer: header and raw tables read without
// parsing, written back in list order with the binary-search fields, four-byte
// padding and the checksums as held; damaged directories stop with an error.
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"
#include "tables/truetypefontlight.h"

using namespace qm;

namespace {

// The table count goes into the header only after the last AddTable, so that the header and the
// directory agree.
QByteArray Font(std::initializer_list<std::pair<const char*, QByteArray>> aTables) {
  TSimpleTrueTypeFont font;
  for (const auto& [tag, data] : aTables) font.Tables().AddTable(tag, data);
  font.SetHeaderFields(0x4F54544F, uint16_t(font.Tables().Count()));
  return font.SaveToBytes();
}

struct Header {
  uint32_t Version;
  uint16_t NumTables, SearchRange, EntrySelector, RangeShift;
};

// The reads must stay in file order: one four-byte version and four two-byte fields, 12 bytes in
// all, each big-endian.
Header ReadHeader(const QByteArray& aFont) {
  TMemoryStream in(aFont);
  Header h{};
  h.Version = ReadUInt32BE(in);
  h.NumTables = ReadUInt16BE(in);
  h.SearchRange = ReadUInt16BE(in);
  h.EntrySelector = ReadUInt16BE(in);
  h.RangeShift = ReadUInt16BE(in);
  return h;
}

}  // namespace

TEST(SfntLight, BinarySearchFieldsFollowTheTableCount) {
  struct Case {
    int Tables;
    uint16_t SearchRange, EntrySelector, RangeShift;
  };
  // SearchRange is the largest power of two within the count, times 16; EntrySelector is that
  // power's exponent; RangeShift is what remains of count * 16. Five tables give 4 * 16 = 64, 2
  // and 80 - 64 = 16. An empty list has no such power and gets zeros.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 16, 0, 0}, Case{5, 64, 2, 16}, Case{16, 256, 4, 0}, Case{17, 256, 4, 16}}) {
    SCOPED_TRACE(c.Tables);
    TSimpleTrueTypeFont font;
    // Counting from 100 keeps each tag at four characters, t100 to t116.
    for (int i = 0; i < c.Tables; ++i)
      font.Tables().AddTable((QByteArray("t") + QByteArray::number(100 + i)).constData(), QByteArray(4, char(i)));
    font.SetHeaderFields(0x00010000, uint16_t(c.Tables));
    const QByteArray bytes = font.SaveToBytes();
    const Header h = ReadHeader(bytes);
    EXPECT_EQ(h.Version, 0x00010000u);
    EXPECT_EQ(h.NumTables, c.Tables);
    EXPECT_EQ(h.SearchRange, c.SearchRange);
    EXPECT_EQ(h.EntrySelector, c.EntrySelector);
    EXPECT_EQ(h.RangeShift, c.RangeShift);
    if (c.Tables == 0) {
      EXPECT_EQ(bytes.size(), 12);
    }
  }
}

TEST(SfntLight, TablesArePaddedInListOrderAndReadBackUnchanged) {
  // The lengths 5, 0 and 3 cover padding by three bytes, by none and by one. The directory ends at
  // 12 + 3 * 16 = 60, so the tables start at 60, 68 and 68, and the font is 72 bytes long.
  const QByteArray font = Font({{"zzzz", QByteArray("abcde")}, {"empt", QByteArray()}, {"aaaa", QByteArray("xyz")}});
  TSimpleTrueTypeFont read;
  TMemoryStream stream(font);
  ASSERT_TRUE(read.LoadFromStream(stream));
  EXPECT_EQ(read.Size(), font.size());
  EXPECT_EQ(read.Header.SFNTVersion, 0x4F54544Fu);
  ASSERT_EQ(read.Tables().Count(), 3);
  // The directory keeps the list order, not the tag order.
  EXPECT_EQ(read.Tables().Items(0).Tag(), QStringLiteral("zzzz"));
  EXPECT_EQ(read.Tables().Items(2).Tag(), QStringLiteral("aaaa"));
  const TTrueTypeTableEntry& first = read.Tables().Items(0).Entry;
  const TTrueTypeTableEntry& empty = read.Tables().Items(1).Entry;
  const TTrueTypeTableEntry& last = read.Tables().Items(2).Entry;
  EXPECT_EQ(first.Offset, 12u + 3 * 16);
  EXPECT_EQ(first.Length, 5u);
  // A table of length 0 sits where the next one starts and takes no room.
  EXPECT_EQ(empty.Offset, first.Offset + 8);
  EXPECT_EQ(empty.Length, 0u);
  EXPECT_EQ(last.Offset, empty.Offset);
  EXPECT_EQ(font.mid(first.Offset + 5, 3), QByteArray(3, '\0'));
  // The last table is padded too: its three bytes take four.
  EXPECT_EQ(font.size(), int(last.Offset + 4));
  EXPECT_EQ(read.Tables().Items(0).Bytes(), QByteArray("abcde"));
  EXPECT_TRUE(read.Tables().Items(1).Bytes().isEmpty());
  EXPECT_EQ(first.CheckSum, CalcTableChecksum(QByteArray("abcde")));
  // Read and written again: the same bytes.
  read.SetHeaderFields(read.Header.SFNTVersion, uint16_t(read.Tables().Count()));
  EXPECT_EQ(read.SaveToBytes(), font);
}

TEST(SfntLight, LookupAndSortingKeepTheOrderOfCreation) {
  TSimpleTrueTypeFont font;
  TTrueTypeTableInfoList& list = font.Tables();
  // These references are held across later AddTable calls and sorts, and compared by address
  // below, so the list may reorder its entries but must not move them in memory.
  TTrueTypeTableInfo& b = list.AddTable("bbbb", QByteArray("1"));
  TTrueTypeTableInfo& a = list.AddTable("aaaa", QByteArray("2"));
  TTrueTypeTableInfo& b2 = list.AddTable("bbbb", QByteArray("3"));
  EXPECT_EQ(b.Id(), 1);
  EXPECT_EQ(a.Id(), 2);
  EXPECT_EQ(b2.Id(), 3);
  // With a duplicate tag the lookup returns the entry that stands first in the list.
  EXPECT_EQ(list.GetTableByTag("bbbb"), &b);
  EXPECT_EQ(list.GetTableByTag("cccc"), nullptr);
  // The offsets differ from the creation order, so the sort has to yield a, b2, b.
  b.Entry.Offset = 300;
  a.Entry.Offset = 100;
  b2.Entry.Offset = 200;
  list.SortByOffset();
  EXPECT_EQ(&list.Items(0), &a);
  EXPECT_EQ(&list.Items(1), &b2);
  // Sorting by index brings back the creation order b, a, b2, whatever sort ran before.
  list.SortByIndex();
  EXPECT_EQ(&list.Items(0), &b);
  EXPECT_EQ(&list.Items(2), &b2);
  list.SortByWOFF2Order();
  EXPECT_EQ(&list.Items(0), &a);
  list.SortByIndex();
  EXPECT_EQ(&list.Items(1), &a);
}

TEST(SfntLight, DamagedFontsStopWithAnError) {
  // The directory takes 44 bytes, head 54 padded to 56, name 10 padded to 12: 112 bytes in all.
  const QByteArray good = Font({{"head", QByteArray(54, '\1')}, {"name", QByteArray(10, '\2')}});
  QByteArray pastEnd = good;
  // The new offset 0x1000 is 4096, far beyond the 112 bytes of the font.
  pastEnd.replace(12 + 16 + 8, 4, qmtest::Bytes({0, 0, 0x10, 0}));  // head's offset
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  // The cuts are chosen by layout. The second one leaves three bytes of the second directory
  // record. The last one leaves 104 bytes, so it takes table data from name, which runs from 100
  // to 110, and not just its two padding bytes.
  const Case cases[] = {
      {"shorter than a header", good.left(11)},
      {"directory cut short", good.left(12 + 16 + 3)},
      {"table past the end", pastEnd},
      {"table cut short", good.left(good.size() - 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSimpleTrueTypeFont font;
    TMemoryStream stream(c.Bytes);
    EXPECT_THROW(font.LoadFromStream(stream), Exception);
  }
  // The shortest font is loaded again to pin the exact exception class and message, which the loop
  // above leaves open.
  TSimpleTrueTypeFont font;
  TMemoryStream shortest(good.left(11));
  try {
    font.LoadFromStream(shortest);
    ADD_FAILURE() << "an 11-byte font loaded";
  } catch (const ESimpleTrueTypeFontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Not a valid TrueTypeFont"));
  }
  TSimpleTrueTypeFont empty;
  // The version followed by eight zero bytes is a full header with a table count of 0, which loads
  // as an empty font.
  TMemoryStream header(good.left(4) + QByteArray(8, '\0'));
  EXPECT_TRUE(empty.LoadFromStream(header));
  EXPECT_EQ(empty.Tables().Count(), 0);
}
