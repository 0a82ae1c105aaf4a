/*
 * Covers TIntegerList: its change flag, its stream form, its comma-separated and log texts, and
 * its comparisons and index checks. Most tests set up a list with known values, do one operation
 * and compare the whole contents.
 */
#include <gtest/gtest.h>

#include "foundation/lists.integerlist.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

TEST(IntegerList, ChangeFlagFollowsEveryEdit) {
  TIntegerList list;
  EXPECT_FALSE(list.Changed());
  list.Add(1);
  EXPECT_TRUE(list.Changed());
  // The flag stays up until it is reset, so each edit is preceded by a reset to be judged alone.
  list.ResetChanges();
  list.SetItems(0, 5);
  EXPECT_TRUE(list.Changed());
  list.ResetChanges();
  list.Delete(0);
  EXPECT_TRUE(list.Changed());
  list.ResetChanges();
  list.Clear();  // nothing to remove
  EXPECT_FALSE(list.Changed());
  list.AddUnique(3);
  list.ResetChanges();
  list.AddUnique(3);
  EXPECT_FALSE(list.Changed());
  EXPECT_EQ(list.Count(), 1);
}

TEST(IntegerList, StreamFormIsLittleEndianCountThenValues) {
  TIntegerList list{1, -2, 0x01020304};
  TMemoryStream s;
  list.SaveToStream(s);
  // Four bytes of count and four for each value make 16. -2 is written as FE FF FF FF.
  EXPECT_EQ(Hex(s.Bytes()), Hex(Bytes({3, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1})));

  s.SetPosition(0);
  // Starts with other values to show that loading replaces them instead of adding.
  TIntegerList back{9, 9};
  back.LoadFromStream(s);
  EXPECT_TRUE(back.Matches(list));
  EXPECT_TRUE(back.Changed());

  TIntegerList empty;
  TMemoryStream e;
  empty.SaveToStream(e);
  EXPECT_EQ(Hex(e.Bytes()), Hex(Bytes({0, 0, 0, 0})));
}

TEST(IntegerList, DamagedCountIsRefusedBeforeAllocating) {
  // The count says 2147483647 items, but only four bytes follow.
  TMemoryStream s(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}));
  TIntegerList list;
  EXPECT_THROW(list.LoadFromStream(s), EReadError);
  EXPECT_EQ(list.Count(), 0);

  TMemoryStream negative(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  // FF FF FF FF is -1 as a signed count, and that loads as an empty list without an error.
  list.LoadFromStream(negative);
  EXPECT_EQ(list.Count(), 0);
}

TEST(IntegerList, CommaSeparatedForms) {
  const struct {
    const char* text;
    std::vector<int32_t> values;
  } cases[] = {
      {"1, 2,,x", {1, 2, 0, 0}},
      {"", {}},
      {"7", {7}},
      {"1,", {1, 0}},
      {"  3  4 ,5", {3, 4, 5}},           // blanks separate items too
      {"\"12\",\"-3\"", {12, -3}},        // quoted items
      {"$10,0x10,-5", {16, 16, -5}},
      {"2147483648,-2147483648", {0, INT32_MIN}},
  };
  // An item that cannot be read becomes 0 and keeps its place: "1, 2,,x" gives 1, 2, 0, 0.
  // 2147483648 is one too large for 32 bits and becomes 0 as well. The 99 must vanish even for
  // empty text.
  for (const auto& c : cases) {
    TIntegerList list{99};
    list.FromCommaSeparated(QString::fromLatin1(c.text));
    EXPECT_EQ(list.Values(), c.values) << c.text;
  }

  EXPECT_EQ((TIntegerList{1, -2, 3}).ToCommaSeparated(), QStringLiteral("1,-2,3"));
  EXPECT_EQ(TIntegerList().ToCommaSeparated(), QString());
  // The log form puts its separator after each value, the last included.
  EXPECT_EQ((TIntegerList{1, 2}).ToLogString(), QStringLiteral("1 | 2 | "));
  EXPECT_EQ(TIntegerList().ToLogString(), QString());
}

TEST(IntegerList, ComparisonsAndSwaps) {
  // An empty list counts as all zero because it has no other value.
  EXPECT_TRUE(TIntegerList().AllZero());
  EXPECT_TRUE((TIntegerList{0, 0}).AllZero());
  EXPECT_FALSE((TIntegerList{0, 1}).AllZero());
  EXPECT_FALSE((TIntegerList{1, 2}).Matches(TIntegerList{1, 2, 3}));
  EXPECT_FALSE((TIntegerList{1, 2}).Matches(TIntegerList{2, 1}));

  TIntegerList list{1, 2, 3};
  list.Swap(0, 2);
  EXPECT_EQ(list.Values(), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_THROW(list.Swap(0, 3), EListError);
  EXPECT_THROW(list.Items(-1), EListError);

  TIntegerList copy{5};
  copy.Assign(list);
  EXPECT_TRUE(copy.Matches(list));
}
