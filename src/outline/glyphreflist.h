#pragma once
// A list of glyph references that owns none: unique adds and the set tests
// over the glyphs' reference counters. Below the document it holds glyph
// cores (TGlyphCoreList: the members of a glyph class or a kerning class);
// the document's TGlyphContainerList is the same list of its own glyphs.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

class TGlyphCore;

template <class TGlyph>
class TGlyphRefList {
 public:
  using const_iterator = typename std::vector<TGlyph*>::const_iterator;

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Index checked (EListError).
  TGlyph* Items(int32_t aIndex) const {
    CheckListIndex(aIndex, Count());
    return fItems[static_cast<size_t>(aIndex)];
  }
  TGlyph* operator[](int32_t aIndex) const { return Items(aIndex); }
  const_iterator begin() const { return fItems.begin(); }
  const_iterator end() const { return fItems.end(); }
  std::vector<TGlyph*>& Values() { return fItems; }
  const std::vector<TGlyph*>& Values() const { return fItems; }

  int32_t Add(TGlyph* aGlyph) {
    fItems.push_back(aGlyph);
    return Count() - 1;
  }
  // 0 <= aIndex <= Count.
  void Insert(int32_t aIndex, TGlyph* aGlyph) {
    if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
    fItems.insert(fItems.begin() + aIndex, aGlyph);
  }
  void Delete(int32_t aIndex) {
    CheckListIndex(aIndex, Count());
    fItems.erase(fItems.begin() + aIndex);
  }
  // Linear search by identity; -1 when absent.
  int32_t IndexOf(const TGlyph* aGlyph) const {
    const auto it = std::find(fItems.begin(), fItems.end(), aGlyph);
    return it == fItems.end() ? -1 : static_cast<int32_t>(it - fItems.begin());
  }
  // IndexOf and Delete; answers the former index or -1.
  int32_t Remove(TGlyph* aGlyph) {
    const int32_t index = IndexOf(aGlyph);
    if (index >= 0) Delete(index);
    return index;
  }
  void Clear() { fItems.clear(); }

  // Appends unless present (linear search by identity).
  void AddUnique(TGlyph* aGlyph) {
    if (IndexOf(aGlyph) < 0) fItems.push_back(aGlyph);
  }
  void AddUniqueRange(const TGlyphRefList& aGlyphs) {
    for (TGlyph* glyph : aGlyphs.fItems) AddUnique(glyph);
  }
  void Assign(const TGlyphRefList& aList) { fItems = aList.fItems; }
  // The counters of the listed glyphs: set to 0, raised by one, any above 0.
  void ClearReferences() const {
    for (TGlyph* glyph : fItems) glyph->ClearReferences();
  }
  void ReferenceGlyphs() const {
    for (TGlyph* glyph : fItems) glyph->Reference();
  }
  bool IsReferenced() const {
    return std::any_of(fItems.begin(), fItems.end(), [](const TGlyph* g) { return g->ReferenceCount() > 0; });
  }
  // The same glyphs at every position.
  bool Matches(const TGlyphRefList& aOther) const { return fItems == aOther.fItems; }
  bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }

 protected:
  std::vector<TGlyph*> fItems;
};

using TGlyphCoreList = TGlyphRefList<TGlyphCore>;

}  // namespace qm
