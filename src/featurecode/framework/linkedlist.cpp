/*
 * Keeps the links, the two ends, the count and the lookup cursor of a list in step. Unlink is the
 * one way out of a list: the destructor, Pop, Shift and the insertions go through it. Changes that
 * can shift an index drop the cursor, and GetItem then starts again from the first item.
 */
#include "featurecode/framework/linkedlist.h"

namespace qm {

TLinkedListItem::~TLinkedListItem() { Unlink(); }

void TLinkedListItem::Unlink() {
  if (fPrev) fPrev->fNext = fNext;
  if (fNext) fNext->fPrev = fPrev;
  if (fParent) {
    if (fParent->fFirst == this) fParent->fFirst = fNext;
    if (fParent->fLast == this) fParent->fLast = fPrev;
    --fParent->fCount;
    // The cursor may stand on this item or behind it, where its index would no longer fit.
    fParent->ResetCursor();
    fParent = nullptr;
  }
  fPrev = nullptr;
  fNext = nullptr;
}

TLinkedList::~TLinkedList() { Clear(); }

void TLinkedList::Add(TLinkedListItem* aItem) {
  aItem->Unlink();
  aItem->fParent = this;
  if (!fFirst) fFirst = aItem;
  aItem->fPrev = fLast;
  aItem->fNext = nullptr;
  if (fLast) fLast->fNext = aItem;
  fLast = aItem;
  // Appending shifts no index, so the cursor can stay.
  ++fCount;
}

void TLinkedList::Insert(TLinkedListItem* aItem) {
  aItem->Unlink();
  aItem->fParent = this;
  aItem->fPrev = nullptr;
  aItem->fNext = fFirst;
  if (fFirst) fFirst->fPrev = aItem;
  fFirst = aItem;
  if (!fLast) fLast = aItem;
  ++fCount;
  ResetCursor();
}

void TLinkedList::AddAfter(TLinkedListItem* aAfter, TLinkedListItem* aItem) {
  if (!fFirst || !aAfter) {
    Insert(aItem);
    return;
  }
  if (aAfter == aItem) return;  // an item cannot follow itself
  // Must come before aAfter->fNext is read: in A, B, C, putting B after A first links A to C, so B
  // takes C as its successor and not itself.
  aItem->Unlink();
  aItem->fParent = this;
  aItem->fNext = aAfter->fNext;
  aItem->fPrev = aAfter;
  if (aAfter->fNext) aAfter->fNext->fPrev = aItem;
  aAfter->fNext = aItem;
  if (fLast == aAfter) fLast = aItem;
  ++fCount;
  ResetCursor();
}

TLinkedListItem* TLinkedList::Pop() {
  TLinkedListItem* item = fLast;
  if (item) item->Unlink();
  // The item has left the list, so Clear will not free it; that is now up to the caller.
  return item;
}

TLinkedListItem* TLinkedList::Shift() {
  TLinkedListItem* item = fFirst;
  if (item) item->Unlink();
  return item;
}

void TLinkedList::Clear() {
  while (fFirst) delete fFirst;  // the destructor unlinks
}

TLinkedListItem* TLinkedList::GetItem(int32_t aIndex) {
  if (aIndex < 0 || aIndex >= fCount) RaiseError(QStringLiteral("GetItem: List index out of bounds \"%d\""), {aIndex});
  if (!fCurrent) {
    fCurrent = fFirst;
    fIndex = 0;
  }
  // With the cursor at 5, asking for 6 takes one step forward and asking for 3 takes two back.
  while (fIndex < aIndex) {
    fCurrent = fCurrent->fNext;
    ++fIndex;
  }
  while (fIndex > aIndex) {
    fCurrent = fCurrent->fPrev;
    --fIndex;
  }
  return fCurrent;
}

}  // namespace qm
