/*
 * Checks that TInlineFirstList keeps item addresses while it grows, keeps the order when items are
 * removed, and hands its items over when moved. The first item lives inside the list object and
 * later ones on the heap, so the tests treat the front item apart wherever addresses are compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/lists.inlinefirst.h"

using namespace qm;

namespace {

// An item that owns heap data, so a move that went wrong shows under the
// sanitizers as well as in the values.
struct TItem {
  // Name is the decimal text of Value, which ties the two together. The unique_ptr makes the item
  // move-only, so the list has to work without copying.
  explicit TItem(int aValue) : Value(aValue), Name(std::make_unique<std::string>(std::to_string(aValue))) {}
  int Value;
  std::unique_ptr<std::string> Name;
};

// Reading the values also checks each item's Name, so an item whose two halves were separated
// fails here.
std::vector<int> Values(const TInlineFirstList<TItem>& aList) {
  std::vector<int> result;
  for (const TItem& item : aList) {
    EXPECT_EQ(*item.Name, std::to_string(item.Value));
    result.push_back(item.Value);
  }
  return result;
}

}  // namespace

TEST(InlineFirstList, ItemsKeepTheirAddressWhileTheListGrows) {
  TInlineFirstList<TItem> list;
  EXPECT_TRUE(list.empty());
  TItem* first = &list.Emplace(1);
  TItem* second = &list.Emplace(2);
  std::vector<TItem*> later;
  for (int i = 3; i <= 40; ++i) later.push_back(&list.Emplace(i));
  EXPECT_EQ(&list.Front(), first);
  EXPECT_EQ(&list[1], second);
  EXPECT_EQ(&list.Back(), later.back());
  // Items 1 and 2 were taken separately, so later[0] is list[2].
  for (size_t i = 0; i < later.size(); ++i) EXPECT_EQ(&list[i + 2], later[i]);
  EXPECT_EQ(first->Value, 1);
  EXPECT_EQ(second->Value, 2);
  EXPECT_EQ(list.size(), 40u);
}

TEST(InlineFirstList, RemovingKeepsTheOrderOfTheRest) {
  struct TCase {
    const char* Name;
    std::vector<int> Start;
    size_t Erase;
    std::vector<int> Left;
  };
  const TCase cases[] = {
      {"the only item", {1}, 0, {}},
      {"the first of two: the second moves in", {1, 2}, 0, {2}},
      {"the first of four", {1, 2, 3, 4}, 0, {2, 3, 4}},
      {"a middle item", {1, 2, 3, 4}, 2, {1, 2, 4}},
      {"the last item", {1, 2, 3}, 2, {1, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TInlineFirstList<TItem> list;
    for (int v : c.Start) list.Emplace(v);
    TItem* last = &list.Back();
    list.Erase(c.Erase);
    EXPECT_EQ(Values(list), c.Left);
    // The last item keeps its address unless it was erased itself or the list had two items.
    // Erasing the first of {1, 2} moves the second into the front place, which changes its
    // address.
    if (c.Erase + 1 < c.Start.size() && c.Start.size() > 2) {
      EXPECT_EQ(&list.Back(), last);
    }
  }

  TInlineFirstList<TItem> list;
  for (int v = 1; v <= 6; ++v) list.Emplace(v);
  // Takes out 1, 3 and 5, so the front place is emptied and refilled during the pass.
  list.EraseIf([](const TItem& aItem) { return aItem.Value % 2 == 1; });
  EXPECT_EQ(Values(list), (std::vector<int>{2, 4, 6}));
  list.PopBack();
  EXPECT_EQ(Values(list), (std::vector<int>{2, 4}));
  list.PopBack();
  list.PopBack();
  EXPECT_TRUE(list.empty());
  list.Emplace(9);  // the place in front is used again
  EXPECT_EQ(Values(list), (std::vector<int>{9}));
  list.Clear();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.begin(), list.end());
}

TEST(InlineFirstList, AMovedListTakesItsItems) {
  TInlineFirstList<TItem> list;
  list.Emplace(1);
  TItem* heapItem = &list.Emplace(2);
  TInlineFirstList<TItem> moved(std::move(list));
  EXPECT_EQ(Values(moved), (std::vector<int>{1, 2}));
  EXPECT_EQ(&moved[1], heapItem);  // items after the first stay where they are
  TItem appended(3);
  moved.Append(std::move(appended));
  EXPECT_EQ(Values(moved), (std::vector<int>{1, 2, 3}));
}
