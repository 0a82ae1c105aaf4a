// The unsigned number list: its comma-separated text and its serialized form.
#include <gtest/gtest.h>

#include "foundation/utils.serialization.h"
#include "layout/cardinallist.h"

using namespace qm;

namespace {

std::vector<uint32_t> FromText(const char* aText) {
  TCardinalList list;
  list.Add(99);  // reading replaces what was there
  list.FromCommaSeparated(QString::fromLatin1(aText));
  return list.List();
}

}  // namespace

TEST(CardinalList, TextForm) {
  struct Case {
    const char* text;
    std::vector<uint32_t> values;
  };
  // An empty text gives an empty list, but once there is a comma both its sides count as items, so
  // "5," gives 5 and 0. An item that is not a decimal number becomes 0. A negative number wraps
  // modulo 2^32, so -1 reads as 4294967295. Blanks part items too, except inside quotes, where "1
  // 2" stays one item and ends as 0.
  const Case cases[] = {
      {"", {}},
      {"1,2,3", {1, 2, 3}},
      {"1, 2,x", {1, 2, 0}},
      {"7 8", {7, 8}},
      {"5,", {5, 0}},
      {",,", {0, 0, 0}},
      {"  4 ,\t5", {4, 5}},
      {"\"6\",\"1 2\"", {6, 0}},
      {"-1", {4294967295u}},
      {"-2147483648", {2147483648u}},
      {"4294967295", {4294967295u}},  // what the text form writes reads back
      {"4294967296", {0}},
      {"0x10,$10", {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(FromText(c.text), c.values) << c.text;

  TCardinalList list;
  EXPECT_EQ(list.ToCommaSeparated(), "");
  for (uint32_t v : {1u, 2u, 3u, 4294967295u}) list.Add(v);
  EXPECT_EQ(list.ToCommaSeparated(), "1,2,3,4294967295");
  // 2 is already in the list, so only the 7 is added, at the end.
  list.AddUnique(2);
  list.AddUnique(7);
  EXPECT_EQ(list.ToCommaSeparated(), "1,2,3,4294967295,7");
  TCardinalList copy;
  copy.FromCommaSeparated(list.ToCommaSeparated());
  EXPECT_EQ(copy.List(), list.List());
}

TEST(CardinalList, SerializedForm) {
  TCardinalList list;
  for (uint32_t v : {0u, 17u, 4294967295u}) list.Add(v);
  const QByteArray bytes = list.Serialize();
  TCardinalList back;
  ASSERT_TRUE(back.DeSerialize(bytes)) << back.LastError().toStdString();
  EXPECT_EQ(back.List(), list.List());
  EXPECT_TRUE(back.LastError().isEmpty());
  TCardinalList empty;
  // back still holds the three numbers from above, so a count of 0 shows that reading an empty
  // list clears the old ones.
  ASSERT_TRUE(back.DeSerialize(empty.Serialize()));
  EXPECT_EQ(back.Count(), 0);

  // Two columns, a count larger than the bytes, cut bytes: all refused.
  TBinarySerializer twoColumns;
  twoColumns.Write(int32_t(2));
  twoColumns.Write(int32_t(0));
  twoColumns.Write(QString());
  EXPECT_FALSE(back.DeSerialize(twoColumns.AsRawByteString()));
  // The text proves that the column check refused the bytes, not some later read.
  EXPECT_EQ(back.LastError(), "TCardinalList can have only 1 column");
  TBinarySerializer tooMany;
  tooMany.Write(int8_t(1));
  // A million numbers are announced and none follow.
  tooMany.Write(int32_t(1000000));
  tooMany.Write(QString());
  EXPECT_FALSE(back.DeSerialize(tooMany.AsRawByteString()));
  EXPECT_FALSE(back.DeSerialize(bytes.left(bytes.size() - 3)));
  EXPECT_FALSE(back.DeSerialize(QByteArray()));
}
