/*
 * Pins down how TSelectedGlyphList holds its numbers: without duplicates, and ascending once a
 * lookup or SetSelected has run. Loading and Assign can leave another order, which the next such
 * call puts right. Items() reads by index, which does not sort, so the tests can see the order
 * both before and after.
 */
#include <gtest/gtest.h>

#include "document/selectedglyphlist.h"

using namespace qm;

namespace {
std::vector<int32_t> Items(const TSelectedGlyphList& aList) {
  std::vector<int32_t> items;
  for (int32_t i = 0; i < aList.Count(); ++i) items.push_back(aList.GetItems(i));
  return items;
}
}  // namespace

TEST(SelectedGlyphList, KeepsADistinctAscendingSet) {
  TSelectedGlyphList list;
  list.SetSelected(5, true);
  list.SetSelected(5, true);
  EXPECT_EQ(Items(list), std::vector<int32_t>{5});
  list.SetSelected(5, false);
  list.SetSelected(5, false);
  EXPECT_EQ(list.Count(), 0);
  for (int32_t g : {9, 3, 7}) list.SetSelected(g, true);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{3, 7, 9}));
  int32_t at = -1;
  // A failed Find still sets the position, to where the number would be inserted: in 3, 7, 9 the 8
  // belongs at 2, and 100 gets 3, the count.
  EXPECT_FALSE(list.Find(8, at));
  EXPECT_EQ(at, 2);
  EXPECT_TRUE(list.Find(9, at));
  EXPECT_EQ(at, 2);
  EXPECT_FALSE(list.Find(100, at));
  EXPECT_EQ(at, 3);
  list.SelectSingleGlyph(4);
  EXPECT_EQ(Items(list), std::vector<int32_t>{4});
  EXPECT_THROW(list.GetItems(1), EListError);
  EXPECT_THROW(list.GetItems(-1), EListError);
}

TEST(SelectedGlyphList, LoadedOrderHoldsUntilTheNextLookUp) {
  // A count of 3, then 9, 3 and 7, each as a little-endian 32-bit integer. Loading replaces the 1
  // selected beforehand.
  TMemoryStream stream(qmtest::Bytes({3, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0}));
  TSelectedGlyphList list;
  list.SetSelected(1, true);
  list.LoadFromStream(stream);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{9, 3, 7}));
  EXPECT_TRUE(list.GetSelected(7));
  EXPECT_FALSE(list.GetSelected(1));
  EXPECT_EQ(Items(list), (std::vector<int32_t>{3, 7, 9}));

  TSelectedGlyphList copy;
  copy.Assign(list);
  TMemoryStream out;
  copy.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), qmtest::Bytes({3, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0}));
  TSelectedGlyphList empty;
  TMemoryStream none;
  empty.SaveToStream(none);
  EXPECT_EQ(none.Bytes(), qmtest::Bytes({0, 0, 0, 0}));
}

TEST(SelectedGlyphList, DeleteLastAndExclude) {
  TSelectedGlyphList list;
  for (int32_t g : {3, 7, 9}) list.SetSelected(g, true);
  // The argument is how many entries to drop from the end, not an index. More than there are
  // empties the list.
  list.DeleteLast(1);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{3, 7}));
  list.DeleteLast(10);
  EXPECT_EQ(list.Count(), 0);

  for (int32_t g : {1, 2, 3, 4, 5}) list.SetSelected(g, true);
  TSelectedGlyphList other;
  for (int32_t g : {4, 2, 8}) other.SetSelected(g, true);
  list.Exclude(other);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 3, 5}));
  list.Exclude(list);
  EXPECT_EQ(list.Count(), 0);
}

TEST(SelectedGlyphList, AssignKeepsTheSourceOrderAndSortsOnLookUp) {
  TMemoryStream stream(qmtest::Bytes({2, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0}));
  TSelectedGlyphList source;
  source.LoadFromStream(stream);
  TSelectedGlyphList copy;
  copy.Assign(source);
  EXPECT_EQ(Items(copy), (std::vector<int32_t>{8, 2}));
  // The loaded 8, 2 must be sorted before 5 can find its place between them.
  copy.SetSelected(5, true);
  EXPECT_EQ(Items(copy), (std::vector<int32_t>{2, 5, 8}));
}
