#pragma once
// The intrusive doubly linked list the compilers keep their tokens in: every
// item carries its neighbours and its list, so moving, removing and splicing
// are constant time and allocate nothing. The list owns its items; freeing an
// item unlinks it first.
#include <cstdint>

#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(ELinkedListException, Exception)

class TLinkedList;

class TLinkedListItem : public TObjectEx {
  QM_OBJECTEX(TLinkedListItem, ELinkedListException)

 public:
  TLinkedListItem() = default;
  ~TLinkedListItem() override;
  TLinkedListItem(const TLinkedListItem&) = delete;
  TLinkedListItem& operator=(const TLinkedListItem&) = delete;

  TLinkedListItem* Prev() const { return fPrev; }
  TLinkedListItem* Next() const { return fNext; }
  TLinkedList* Parent() const { return fParent; }

  // Takes the item out of its list (if any) and off its neighbours.
  void Unlink();

 private:
  friend class TLinkedList;
  TLinkedListItem* fPrev = nullptr;
  TLinkedListItem* fNext = nullptr;
  TLinkedList* fParent = nullptr;
};

class TLinkedList : public TObjectEx {
  QM_OBJECTEX(TLinkedList, Exception)

 public:
  TLinkedList() = default;
  ~TLinkedList() override;
  TLinkedList(const TLinkedList&) = delete;
  TLinkedList& operator=(const TLinkedList&) = delete;

  int32_t Count() const { return fCount; }
  TLinkedListItem* First() const { return fFirst; }
  TLinkedListItem* Last() const { return fLast; }

  // Each insertion first unlinks the item from wherever it is.
  void Add(TLinkedListItem* aItem);
  void Push(TLinkedListItem* aItem) { Add(aItem); }
  void Insert(TLinkedListItem* aItem);
  // Right after aAfter; first when the list is empty or aAfter is null.
  void AddAfter(TLinkedListItem* aAfter, TLinkedListItem* aItem);
  TLinkedListItem* Peek() const { return fLast; }
  TLinkedListItem* Pop();
  TLinkedListItem* Shift();
  void Clear();
  // Walks from the cursor of the last call, so ascending or descending
  // access is linear overall; raises for an index outside 0..Count-1.
  TLinkedListItem* GetItem(int32_t aIndex);

 private:
  friend class TLinkedListItem;
  void ResetCursor() {
    fCurrent = nullptr;
    fIndex = -1;
  }
  int32_t fCount = 0;
  TLinkedListItem* fFirst = nullptr;
  TLinkedListItem* fLast = nullptr;
  TLinkedListItem* fCurrent = nullptr;
  int32_t fIndex = -1;
};

// The typed face of the one list structure: an item's parent is the untyped
// list whichever face put it there, so Unlink works on either.
template <class T>
class TTypedLinkedList : public TLinkedList {
 public:
  T* First() const { return static_cast<T*>(TLinkedList::First()); }
  T* Last() const { return static_cast<T*>(TLinkedList::Last()); }
  void Add(T* aItem) { TLinkedList::Add(aItem); }
  void Push(T* aItem) { TLinkedList::Add(aItem); }
  void Insert(T* aItem) { TLinkedList::Insert(aItem); }
  void AddAfter(T* aAfter, T* aItem) { TLinkedList::AddAfter(aAfter, aItem); }
  T* Peek() const { return static_cast<T*>(TLinkedList::Peek()); }
  T* Pop() { return static_cast<T*>(TLinkedList::Pop()); }
  T* Shift() { return static_cast<T*>(TLinkedList::Shift()); }
  T* GetItem(int32_t aIndex) { return static_cast<T*>(TLinkedList::GetItem(aIndex)); }
};

}  // namespace qm
