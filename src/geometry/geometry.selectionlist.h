#pragma once
// The machinery shared by the selection lists (elements, contours, points,
// anchors): an ordered list of small key records that keeps every target at
// most once when added through its operations, tells a listener about every
// item added or removed, and answers "is this target selected" without a
// scan, so that selecting every point of a large layer stays linear.
//
// TItem is a plain record with operator== over its key fields and a static
// Hash(item). Loading from a stream may bring duplicates; the index counts
// them, so removing one copy leaves the target selected.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "foundation/lists.integerlist.h"
#include "foundation/utils.exceptions.h"

namespace qm {

template <class TItem>
class TSelectionList {
 public:
  // Called for every item added, inserted or removed (emptying the list and
  // loading included); sorting and mode writes call nothing.
  using TNotifyProc = std::function<void(const TItem& aItem, TListNotification aAction)>;

  TSelectionList() = default;
  TSelectionList(const TSelectionList&) = delete;
  TSelectionList& operator=(const TSelectionList&) = delete;

  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Index checked; raises EListError.
  const TItem& Items(int aIndex) const {
    CheckListIndex(aIndex, Count());
    return fItems[static_cast<size_t>(aIndex)];
  }
  const TItem& operator[](int aIndex) const { return Items(aIndex); }
  typename std::vector<TItem>::const_iterator begin() const { return fItems.begin(); }
  typename std::vector<TItem>::const_iterator end() const { return fItems.end(); }

  void Delete(int aIndex) {
    const TItem item = Items(aIndex);
    fItems.erase(fItems.begin() + aIndex);
    Unindex(item);
    Notify(item, TListNotification::cnRemoved);
  }
  void Clear() {
    while (!fItems.empty()) Delete(Count() - 1);
  }

  void SetOnNotify(TNotifyProc aProc) { fOnNotify = std::move(aProc); }

  // Position of the first item with the key, -1 when absent.
  int IndexOf(const TItem& aKey) const {
    if (!Exists(aKey)) return -1;
    for (int i = 0; i < Count(); ++i)
      if (fItems[static_cast<size_t>(i)] == aKey) return i;
    return -1;
  }
  bool Exists(const TItem& aKey) const { return fIndex.find(aKey) != fIndex.end(); }

  // Appends when absent.
  void AddItem(const TItem& aKey) {
    if (!Exists(aKey)) Append(aKey);
  }
  // Moves the target to the front, or puts it there.
  void AddFirstItem(const TItem& aKey) {
    const int index = IndexOf(aKey);
    if (index >= 0) Delete(index);
    InsertFirst(aKey);
  }
  // Puts the target at the front only when absent.
  void AddFirstItemIfAbsent(const TItem& aKey) {
    if (!Exists(aKey)) InsertFirst(aKey);
  }
  void RemoveItem(const TItem& aKey) {
    const int index = IndexOf(aKey);
    if (index >= 0) Delete(index);
  }
  // Removes when present, else appends.
  void ToggleItem(const TItem& aKey) {
    const int index = IndexOf(aKey);
    if (index >= 0)
      Delete(index);
    else
      Append(aKey);
  }

  // Position in this list of the first item that aOther holds, or -1.
  int FindFirst(const TSelectionList& aOther) const {
    for (int i = 0; i < Count(); ++i)
      if (aOther.Exists(fItems[static_cast<size_t>(i)])) return i;
    return -1;
  }

 protected:
  // Appends without the duplicate test (stream loading).
  void Append(const TItem& aItem) {
    fItems.push_back(aItem);
    ++fIndex[aItem];
    Notify(aItem, TListNotification::cnAdded);
  }
  void InsertFirst(const TItem& aItem) {
    fItems.insert(fItems.begin(), aItem);
    ++fIndex[aItem];
    Notify(aItem, TListNotification::cnAdded);
  }
  void Reserve(size_t aCount) { fItems.reserve(aCount); }
  template <class TLess>
  void Sort(TLess aLess) {
    std::stable_sort(fItems.begin(), fItems.end(), aLess);
  }
  // For edits that change keys in place; the index is rebuilt afterwards.
  std::vector<TItem>& MutableItems() { return fItems; }
  void RebuildIndex() {
    fIndex.clear();
    for (const TItem& item : fItems) ++fIndex[item];
  }
  void Notify(const TItem& aItem, TListNotification aAction) const {
    if (fOnNotify) fOnNotify(aItem, aAction);
  }

 private:
  struct THasher {
    size_t operator()(const TItem& aItem) const { return TItem::Hash(aItem); }
  };
  void Unindex(const TItem& aItem) {
    const auto it = fIndex.find(aItem);
    if (it != fIndex.end() && --it->second <= 0) fIndex.erase(it);
  }

  std::vector<TItem> fItems;
  std::unordered_map<TItem, int, THasher> fIndex;  // key -> number of copies
  TNotifyProc fOnNotify;
};

// Mixes two 32-bit values into one hash.
inline size_t SelectionHash(uint32_t a, uint32_t b) {
  uint64_t h = (uint64_t(a) << 32) | b;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<size_t>(h);
}

}  // namespace qm
