#pragma once
// The two list kinds of the layout model: the owning list in which every item
// lives exactly once, and the reference list of items that live elsewhere.
// Ownership is fixed when a list is made: an owning list never turns into a
// view, and a view never frees anything.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "layout/featureset.objects.h"

namespace qm {

template <class T>
class TFeatureSetObjectList {
 public:
  TFeatureSetObjectList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
      : fFeatureSet(aFeatureSet), fOwnsObjects(aOwnsObjects) {}
  explicit TFeatureSetObjectList(TOpenTypeFeatureSet* aFeatureSet) : TFeatureSetObjectList(aFeatureSet, true) {}
  virtual ~TFeatureSetObjectList() { FreeAll(); }
  TFeatureSetObjectList(const TFeatureSetObjectList&) = delete;
  TFeatureSetObjectList& operator=(const TFeatureSetObjectList&) = delete;

  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
  bool OwnsObjects() const { return fOwnsObjects; }
  int32_t Count() const { return int32_t(fItems.size()); }
  bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  T* Items(int32_t aIndex) const {
    CheckListIndex(aIndex, Count());
    return fItems[size_t(aIndex)];
  }
  T* operator[](int32_t aIndex) const { return Items(aIndex); }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }
  const std::vector<T*>& List() const { return fItems; }
  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

  int32_t Add(T* aItem) {
    fItems.push_back(aItem);
    ItemsChanged(aItem);
    return Count() - 1;
  }
  void Insert(int32_t aIndex, T* aItem) {
    if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
    fItems.insert(fItems.begin() + aIndex, aItem);
    ItemsChanged(aItem);
  }
  int32_t IndexOf(const T* aItem) const {
    auto it = std::find(fItems.begin(), fItems.end(), aItem);
    return it == fItems.end() ? -1 : int32_t(it - fItems.begin());
  }
  bool Contains(const T* aItem) const { return IndexOf(aItem) >= 0; }
  // Removes the entry; an owning list frees the item.
  void Delete(int32_t aIndex) {
    T* item = Items(aIndex);
    fItems.erase(fItems.begin() + aIndex);
    ItemsChanged(item);
    if (fOwnsObjects) delete item;
  }
  // Removes the first entry of the item; answers its former index or -1.
  int32_t Remove(T* aItem) {
    const int32_t index = IndexOf(aItem);
    if (index >= 0) Delete(index);
    return index;
  }
  // Takes the item out without freeing it; the caller owns it then.
  T* Extract(int32_t aIndex) {
    T* item = Items(aIndex);
    fItems.erase(fItems.begin() + aIndex);
    ItemsChanged(item);
    return item;
  }
  // Replaces the entry; an owning list frees the old item.
  void SetItem(int32_t aIndex, T* aItem) {
    T* old = Items(aIndex);
    fItems[size_t(aIndex)] = aItem;
    ItemsChanged(old);
    ItemsChanged(aItem);
    if (fOwnsObjects && old != aItem) delete old;
  }
  void Move(int32_t aFrom, int32_t aTo) {
    T* item = Extract(aFrom);
    Insert(aTo, item);
  }
  void Exchange(int32_t a, int32_t b) {
    CheckListIndex(a, Count());
    CheckListIndex(b, Count());
    std::swap(fItems[size_t(a)], fItems[size_t(b)]);
    ItemsChanged(nullptr);
  }
  void Clear() { FreeAll(); }
  // A stable sort: equal items keep their order.
  void Sort(const std::function<bool(const T*, const T*)>& aLess) {
    std::stable_sort(fItems.begin(), fItems.end(), aLess);
    ItemsChanged(nullptr);
  }

  virtual void ClearReferences() {
    for (T* item : fItems) item->ClearReferences();
  }
  virtual void RebuildIds() {
    for (size_t i = 0; i < fItems.size(); ++i) fItems[i]->SetId234(int32_t(i));
  }
  virtual void ReferenceItems() {
    for (T* item : fItems) item->Reference();
  }
  virtual void LoadFromProjectStream(TStream&, int32_t) {}
  virtual void LoadFromUndoStream(TStream&) {}
  virtual void SaveToProjectStream(TStream& aStream) {
    WriteInt32(aStream, Count());
    for (T* item : fItems) item->SaveToProjectStreamQM14(aStream);
  }
  virtual void SaveToUndoStream(TStream&) {}

 protected:
  // Told of every change of the entries: the item that came or went, or
  // nullptr when many did or the order changed.
  virtual void ItemsChanged(T*) {}

  void FreeAll() {
    std::vector<T*> items;
    items.swap(fItems);
    if (!items.empty()) ItemsChanged(nullptr);
    if (fOwnsObjects)
      for (T* item : items) delete item;
  }

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
  const bool fOwnsObjects;
  std::vector<T*> fItems;
};

template <class T>
class TFeatureSetReferenceList : public TFeatureSetObjectList<T> {
 public:
  explicit TFeatureSetReferenceList(TOpenTypeFeatureSet* aFeatureSet) : TFeatureSetObjectList<T>(aFeatureSet, false) {}

  // The ids belong to the owning lists of the items.
  void RebuildIds() override {}
  void SaveToProjectStream(TStream& aStream) override {
    WriteInt32(aStream, this->Count());
    for (T* item : this->fItems) WriteInt32(aStream, item->Id234());
  }

  // Empties the list and lists the source's items in its order.
  template <class L>
  void AssignByRef(const L& aSource) {
    if (static_cast<const void*>(&aSource) == static_cast<const void*>(this)) return;
    this->fItems.clear();
    for (T* item : aSource.List()) this->fItems.push_back(item);
    this->ItemsChanged(nullptr);
  }
  // Removes every entry of the very object; true when one was removed.
  bool RemoveAll(const T* aItem) {
    bool removed = false;
    for (int32_t i = this->Count() - 1; i >= 0; --i)
      if (this->fItems[size_t(i)] == aItem) {
        this->fItems.erase(this->fItems.begin() + i);
        removed = true;
      }
    if (removed) this->ItemsChanged(nullptr);
    return removed;
  }
  void AddUnique(T* aItem) {
    if (!this->Contains(aItem)) this->Add(aItem);
  }
};

}  // namespace qm
