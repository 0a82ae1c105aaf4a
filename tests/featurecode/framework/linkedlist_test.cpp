#include "featurecode/framework/linkedlist.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

struct TItem : TLinkedListItem {
  explicit TItem(int aId, int* aFreed = nullptr) : Id(aId), Freed(aFreed) {}
  ~TItem() override {
    if (Freed) ++*Freed;
  }
  int Id;
  int* Freed;
};

using TItems = TTypedLinkedList<TItem>;

std::vector<int> Ids(const TLinkedList& aList) {
  std::vector<int> ids;
  for (auto* item = aList.First(); item; item = item->Next()) ids.push_back(static_cast<TItem*>(item)->Id);
  // The backward links must tell the same order.
  std::vector<int> back;
  for (auto* item = aList.Last(); item; item = item->Prev()) back.insert(back.begin(), static_cast<TItem*>(item)->Id);
  EXPECT_EQ(ids, back);
  EXPECT_EQ(int32_t(ids.size()), aList.Count());
  return ids;
}

}  // namespace

TEST(LinkedList, InsertionsMoveItemsBetweenLists) {
  TItems a, b;
  auto* one = new TItem(1);
  auto* two = new TItem(2);
  auto* three = new TItem(3);
  a.Add(one);
  a.Add(two);
  a.Add(three);
  // Add of an item in another list moves it there.
  b.Add(two);
  EXPECT_EQ(Ids(a), (std::vector<int>{1, 3}));
  EXPECT_EQ(Ids(b), (std::vector<int>{2}));
  EXPECT_EQ(two->Parent(), &b);
  b.Insert(three);
  EXPECT_EQ(Ids(a), (std::vector<int>{1}));
  EXPECT_EQ(Ids(b), (std::vector<int>{3, 2}));
  // After the last item the new one becomes last; a null after-item puts it first.
  b.AddAfter(two, one);
  EXPECT_EQ(Ids(b), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(b.Last(), one);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.First(), nullptr);
  EXPECT_EQ(a.Last(), nullptr);
  b.AddAfter(nullptr, one);
  EXPECT_EQ(Ids(b), (std::vector<int>{1, 3, 2}));
  auto* four = new TItem(4);
  a.AddAfter(nullptr, four);  // empty list
  EXPECT_EQ(Ids(a), (std::vector<int>{4}));
  EXPECT_EQ(a.First(), four);
  EXPECT_EQ(a.Last(), four);
  // The typed and the untyped face share the one structure.
  static_cast<TLinkedList&>(a).Add(two);
  EXPECT_EQ(Ids(a), (std::vector<int>{4, 2}));
  two->Unlink();
  EXPECT_EQ(two->Parent(), nullptr);
  EXPECT_EQ(Ids(a), (std::vector<int>{4}));
  delete two;
}

TEST(LinkedList, PopShiftPeekAndOwnership) {
  int freed = 0;
  {
    TItems list;
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_EQ(list.Shift(), nullptr);
    EXPECT_EQ(list.Peek(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    for (int i = 1; i <= 4; ++i) list.Push(new TItem(i, &freed));
    EXPECT_EQ(list.Peek()->Id, 4);
    std::unique_ptr<TItem> last(list.Pop());
    std::unique_ptr<TItem> first(list.Shift());
    EXPECT_EQ(last->Id, 4);
    EXPECT_EQ(first->Id, 1);
    EXPECT_EQ(last->Parent(), nullptr);
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 3}));
    // Freeing an item in a list takes it out of the list.
    delete list.First();
    EXPECT_EQ(Ids(list), (std::vector<int>{3}));
    EXPECT_EQ(freed, 1);
  }
  // The list freed what it held; the popped items went with their owners.
  EXPECT_EQ(freed, 4);
}

TEST(LinkedList, GetItemWalksFromTheCursor) {
  TItems list;
  for (int i = 0; i < 5; ++i) list.Add(new TItem(i * 10));
  EXPECT_EQ(list.GetItem(2)->Id, 20);
  EXPECT_EQ(list.GetItem(1)->Id, 10);
  EXPECT_EQ(list.GetItem(4)->Id, 40);
  EXPECT_EQ(list.GetItem(0)->Id, 0);
  // A change of positions resets the cursor, so indices stay right.
  list.GetItem(3);
  list.Insert(new TItem(-1));
  EXPECT_EQ(list.GetItem(3)->Id, 20);
  delete list.GetItem(0);
  EXPECT_EQ(list.GetItem(3)->Id, 30);
  for (int index : {-1, 5, 100}) {
    try {
      list.GetItem(index);
      ADD_FAILURE() << index;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("GetItem: List index out of bounds \"%1\"").arg(index));
    }
  }
}
