#pragma once
// The list shapes of the variation model: an owning list of objects (axes,
// masters, instances, records) and a list of references to objects owned
// elsewhere. Positions are checked: an index outside the list raises the
// list's index error.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

template <class T>
class TOwnedList {
 public:
  TOwnedList() = default;
  TOwnedList(const TOwnedList&) = delete;
  TOwnedList& operator=(const TOwnedList&) = delete;
  virtual ~TOwnedList() = default;

  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  T* Items(int aIndex) const {
    CheckListIndex(aIndex, Count());
    return fItems[static_cast<size_t>(aIndex)].get();
  }
  T* operator[](int aIndex) const { return Items(aIndex); }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }

  T* Add(std::unique_ptr<T> aItem) {
    fItems.push_back(std::move(aItem));
    return fItems.back().get();
  }
  // aIndex may equal Count (appends).
  T* Insert(int aIndex, std::unique_ptr<T> aItem) {
    if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
    return fItems.insert(fItems.begin() + aIndex, std::move(aItem))->get();
  }
  // Removes and frees the item.
  void Delete(int aIndex) {
    CheckListIndex(aIndex, Count());
    fItems.erase(fItems.begin() + aIndex);
  }
  // Removes the item and hands it to the caller.
  std::unique_ptr<T> Extract(int aIndex) {
    CheckListIndex(aIndex, Count());
    std::unique_ptr<T> item = std::move(fItems[static_cast<size_t>(aIndex)]);
    fItems.erase(fItems.begin() + aIndex);
    return item;
  }
  void Move(int aFrom, int aTo) {
    CheckListIndex(aFrom, Count());
    CheckListIndex(aTo, Count());
    std::unique_ptr<T> item = std::move(fItems[static_cast<size_t>(aFrom)]);
    fItems.erase(fItems.begin() + aFrom);
    fItems.insert(fItems.begin() + aTo, std::move(item));
  }
  void Exchange(int a, int b) {
    CheckListIndex(a, Count());
    CheckListIndex(b, Count());
    std::swap(fItems[static_cast<size_t>(a)], fItems[static_cast<size_t>(b)]);
  }
  void Clear() { fItems.clear(); }
  int IndexOf(const T* aItem) const {
    for (size_t i = 0; i < fItems.size(); ++i)
      if (fItems[i].get() == aItem) return static_cast<int>(i);
    return -1;
  }
  bool Contains(const T* aItem) const { return IndexOf(aItem) >= 0; }
  // aCompare answers a three-way result. A merge sort: a comparer with a
  // tolerance need not be a strict order, and it must never read past the list.
  void Sort(const std::function<int(const T&, const T&)>& aCompare) {
    std::stable_sort(fItems.begin(), fItems.end(),
              [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return aCompare(*a, *b) < 0; });
  }

  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

 protected:
  std::vector<std::unique_ptr<T>> fItems;
};

template <class T>
class TRefList {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  T* Items(int aIndex) const {
    CheckListIndex(aIndex, Count());
    return fItems[static_cast<size_t>(aIndex)];
  }
  T* operator[](int aIndex) const { return Items(aIndex); }
  void Add(T* aItem) { fItems.push_back(aItem); }
  void Delete(int aIndex) {
    CheckListIndex(aIndex, Count());
    fItems.erase(fItems.begin() + aIndex);
  }
  void Clear() { fItems.clear(); }
  int IndexOf(const T* aItem) const {
    for (size_t i = 0; i < fItems.size(); ++i)
      if (fItems[i] == aItem) return static_cast<int>(i);
    return -1;
  }
  bool Contains(const T* aItem) const { return IndexOf(aItem) >= 0; }
  void Sort(const std::function<int(const T&, const T&)>& aCompare) {
    std::stable_sort(fItems.begin(), fItems.end(), [&](const T* a, const T* b) { return aCompare(*a, *b) < 0; });
  }
  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }
  const std::vector<T*>& Values() const { return fItems; }

 protected:
  std::vector<T*> fItems;
};

}  // namespace qm
