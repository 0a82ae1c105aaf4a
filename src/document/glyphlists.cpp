/*
 * Keeps glyph pointers in one vector that serves both as a list in the caller's order and, once
 * sorted by address, as a lookup set. Add and Insert clear fSorted, and Find sorts again before
 * its binary search, so a position kept from before a Find may no longer fit. Delete and Remove
 * take entries out through ExtractAt, Clear through CutTo, and glyphs are deleted only while
 * fOwnsObjects is set.
 */
#include "document/glyphlists.h"

#include <algorithm>
#include <functional>

#include "document/glyphcontainer.h"

namespace qm {

namespace {

// std::less gives a total order over unrelated pointers, which the built-in comparison does not
// promise; sorting and searching must both use it.
bool IdentityLess(const TGlyphContainer* a, const TGlyphContainer* b) {
  return std::less<const TGlyphContainer*>()(a, b);
}

// An index equal to aCount passes, since it inserts at the end: with 3 entries, 0 to 3 are
// accepted.
void CheckInsertIndex(int32_t aIndex, int32_t aCount) {
  if (aIndex < 0 || aIndex > aCount) RaiseListIndexError(aIndex);
}

}  // namespace

// ---- TGlyphListEx -----------------------------------------------------------------------

TGlyphListEx::TGlyphListEx(bool aOwnsObjects) : fOwnsObjects(aOwnsObjects) {}

TGlyphListEx::~TGlyphListEx() { Clear(); }

TGlyphContainer* TGlyphListEx::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

int32_t TGlyphListEx::Add(TGlyphContainer* aGlyph) {
  fItems.push_back(aGlyph);
  fSorted = false;
  return Count() - 1;
}

void TGlyphListEx::Insert(int32_t aIndex, TGlyphContainer* aGlyph) {
  CheckInsertIndex(aIndex, Count());
  fItems.insert(fItems.begin() + aIndex, aGlyph);
  fSorted = false;
}

void TGlyphListEx::Delete(int32_t aIndex) {
  TGlyphContainer* glyph = ExtractAt(aIndex);
  if (fOwnsObjects) delete glyph;
}

TGlyphContainer* TGlyphListEx::ExtractAt(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  TGlyphContainer* glyph = fItems[static_cast<size_t>(aIndex)];
  // Erasing leaves the other entries in their relative order, so fSorted can stay as it is.
  fItems.erase(fItems.begin() + aIndex);
  return glyph;
}

int32_t TGlyphListEx::IndexOf(const TGlyphContainer* aGlyph) const {
  const auto it = std::find(fItems.begin(), fItems.end(), aGlyph);
  return it == fItems.end() ? -1 : static_cast<int32_t>(it - fItems.begin());
}

int32_t TGlyphListEx::Remove(TGlyphContainer* aGlyph) {
  const int32_t index = IndexOf(aGlyph);
  // With duplicates in the list, only the first entry goes.
  if (index >= 0) Delete(index);
  return index;
}

void TGlyphListEx::Move(int32_t aCurIndex, int32_t aNewIndex) {
  if (aCurIndex == aNewIndex) return;
  // Checked before the extraction, so the target is at most the shortened count, where it appends.
  // In A B C D, Move(0, 2) gives B C A D.
  CheckListIndex(aNewIndex, Count());
  TGlyphContainer* glyph = ExtractAt(aCurIndex);
  fItems.insert(fItems.begin() + aNewIndex, glyph);
}

void TGlyphListEx::Exchange(int32_t aIndex1, int32_t aIndex2) {
  CheckListIndex(aIndex1, Count());
  CheckListIndex(aIndex2, Count());
  std::swap(fItems[static_cast<size_t>(aIndex1)], fItems[static_cast<size_t>(aIndex2)]);
}

void TGlyphListEx::Clear() { CutTo(0); }

void TGlyphListEx::CutTo(int32_t aCount) {
  if (aCount < 0) aCount = 0;
  // Taken out first, so a glyph being freed never sees itself in the list.
  std::vector<TGlyphContainer*> surplus;
  if (aCount < Count()) {
    surplus.assign(fItems.begin() + aCount, fItems.end());
    fItems.resize(static_cast<size_t>(aCount));
  }
  if (fOwnsObjects)
    for (TGlyphContainer* glyph : surplus) delete glyph;
}

void TGlyphListEx::SortNeeded() {
  if (fSorted) return;
  std::sort(fItems.begin(), fItems.end(), IdentityLess);
  fSorted = true;
}

bool TGlyphListEx::Find(const TGlyphContainer* aGlyph, int32_t& aIndex) {
  SortNeeded();
  const auto it = std::lower_bound(fItems.begin(), fItems.end(), aGlyph, IdentityLess);
  aIndex = static_cast<int32_t>(it - fItems.begin());
  return it != fItems.end() && *it == aGlyph;
}

bool TGlyphListEx::ExistsEx(const TGlyphContainer* aGlyph) {
  int32_t index;
  return Find(aGlyph, index);
}

bool TGlyphListEx::AddUnique(TGlyphContainer* aGlyph) {
  int32_t index;
  if (Find(aGlyph, index)) return false;
  fItems.insert(fItems.begin() + index, aGlyph);
  return true;  // still in identity order
}

}  // namespace qm
