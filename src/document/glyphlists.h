#pragma once
// The two glyph list types of the program. TGlyphListEx is the base of the
// document and the type of every list handed to the document's listeners: it
// answers "is this glyph in the list" by a binary search over an identity
// order built on demand. TGlyphContainerList is a plain list of glyph
// references with unique adds and the reference-counter set tests, the
// layers' and lookups' TGlyphRefList of the document's glyphs.
#include <cstdint>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "outline/glyphreflist.h"

namespace qm {

class TGlyphContainer;
class TFontContainer;

class TGlyphListEx : public TObjectEx {
 public:
  using const_iterator = std::vector<TGlyphContainer*>::const_iterator;

  explicit TGlyphListEx(bool aOwnsObjects);
  // Frees the glyphs when the list owns them.
  ~TGlyphListEx() override;
  TGlyphListEx(const TGlyphListEx&) = delete;
  TGlyphListEx& operator=(const TGlyphListEx&) = delete;

  bool OwnsObjects() const { return fOwnsObjects; }
  void SetOwnsObjects(bool aValue) { fOwnsObjects = aValue; }

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Index checked (EListError).
  TGlyphContainer* Items(int32_t aIndex) const;
  TGlyphContainer* operator[](int32_t aIndex) const { return Items(aIndex); }
  TGlyphContainer* First() const { return Items(0); }
  TGlyphContainer* Last() const { return Items(Count() - 1); }
  const_iterator begin() const { return fItems.begin(); }
  const_iterator end() const { return fItems.end(); }
  const std::vector<TGlyphContainer*>& Values() const { return fItems; }

  // Every addition forgets the identity order.
  int32_t Add(TGlyphContainer* aGlyph);
  // 0 <= aIndex <= Count.
  void Insert(int32_t aIndex, TGlyphContainer* aGlyph);
  // Removes the entry; frees the glyph when the list owns it.
  void Delete(int32_t aIndex);
  // Removes the entry without freeing the glyph; answers it.
  TGlyphContainer* ExtractAt(int32_t aIndex);
  // Linear search by identity; -1 when absent.
  int32_t IndexOf(const TGlyphContainer* aGlyph) const;
  // IndexOf and Delete; answers the former index or -1.
  int32_t Remove(TGlyphContainer* aGlyph);
  void Move(int32_t aCurIndex, int32_t aNewIndex);
  void Exchange(int32_t aIndex1, int32_t aIndex2);
  // Frees the glyphs when the list owns them.
  void Clear();
  // Cuts the list to aCount entries (freeing the surplus when owning).
  void CutTo(int32_t aCount);
  void Reserve(int32_t aCapacity) { fItems.reserve(static_cast<size_t>(aCapacity)); }

  // Binary search over the identity order (the list is first re-sorted by
  // identity when needed, so its previous order is lost); on a miss aIndex
  // is the insertion position.
  bool Find(const TGlyphContainer* aGlyph, int32_t& aIndex);
  bool ExistsEx(const TGlyphContainer* aGlyph);
  // False when present; otherwise inserted in identity order.
  bool AddUnique(TGlyphContainer* aGlyph);
  void SortNeeded();

 protected:
  std::vector<TGlyphContainer*> fItems;

 private:
  bool fOwnsObjects;
  bool fSorted = false;
};

class TGlyphContainerList : public TGlyphRefList<TGlyphContainer> {
 public:
  // Sorts of the references alone (fontcontainer.sorting.cpp): default
  // master metrics or the smallest code point (unencoded first), ties by
  // glyph index; by index; by the recommended key, which resets the sort
  // names of every glyph of aFontContainer.
  void SortByAdvanceWidth();
  void SortByLSB();
  void SortByRSB();
  void SortByCodePoint();
  void SortByGlyphId();
  void SortByGlyphName(TFontContainer& aFontContainer);
};

}  // namespace qm
