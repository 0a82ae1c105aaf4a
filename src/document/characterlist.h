#pragma once
// The character map of the document: code point to glyph, sorted by code
// point on demand, with each character's validity states. While a
// character's code point is 0 or more, it is one of its glyph's code points;
// creating, re-pointing and destroying a character keep that so.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.slotstore.h"

namespace qm {

class TFontContainer;
class TGlyphContainer;

class TCharacterContainer {
 public:
  QM_SLOT_STORE_ALLOCATED(TCharacterContainer)
  // Appends the code point to the glyph's list and marks the glyph's
  // properties changed.
  TCharacterContainer(int64_t aCodepoint, TGlyphContainer* aGlyph);
  // Removes one occurrence of a code point of 0 or more from the glyph's list.
  ~TCharacterContainer();
  TCharacterContainer(const TCharacterContainer&) = delete;
  TCharacterContainer& operator=(const TCharacterContainer&) = delete;

  int64_t Codepoint() const { return fCodepoint; }
  // Moves the character to another code point (-1 detaches it from its
  // glyph). The caller marks a map that holds it unsorted.
  void SetCodepoint(int64_t aCodepoint);
  TGlyphContainer* Glyph() const { return fGlyph; }
  bool MarkedForDeletion() const { return fMarkedForDeletion; }
  void MarkForDeletion() { fMarkedForDeletion = true; }

  // Not allowed in a font: in a symbol font outside F000..F100, else a
  // surrogate, a noncharacter or beyond 10FFFF.
  bool IsInvalid();
  // No assigned character (never in a symbol font; never for 0, 8, 9, A, D, 1D).
  bool IsUndefined();
  // Blank or invisible (F020 in a symbol font).
  bool IsNonVisualChar();
  // Its glyph is expected to have outlines.
  bool MissingOutlines() { return !IsNonVisualChar(); }
  // The states above are judged again at the next question (they follow the
  // font's encoding as well as the code point).
  void InvalidateStates() { fUpdateRequired = true; }

 private:
  friend class TCharacterList;
  void UpdateStates();
  // Frees the characters, each glyph's code point list losing theirs in one
  // pass: one character at a time searched its glyph's list from the front,
  // quadratic for a glyph of a million code points freed from the back.
  static void FreeAll(std::vector<std::unique_ptr<TCharacterContainer>>& aGone);

  int64_t fCodepoint;
  TGlyphContainer* fGlyph;
  bool fUpdateRequired = true;
  bool fIsNonVisualChar = false;
  bool fIsInvalid = false;
  bool fIsUndefined = false;
  bool fMarkedForDeletion = false;
};

class TCharacterList {
 public:
  using TItems = std::vector<std::unique_ptr<TCharacterContainer>>;

  explicit TCharacterList(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}
  ~TCharacterList();
  TCharacterList(const TCharacterList&) = delete;
  TCharacterList& operator=(const TCharacterList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  // Index checked (EListError), also for First and Last of an empty map.
  TCharacterContainer* GetItem(int32_t aIndex) const;
  TCharacterContainer* operator[](int32_t aIndex) const { return GetItem(aIndex); }
  TCharacterContainer* First() const { return GetItem(0); }
  TCharacterContainer* Last() const { return GetItem(Count() - 1); }
  TItems::const_iterator begin() const { return fItems.begin(); }
  TItems::const_iterator end() const { return fItems.end(); }

  // Sorts first when needed. True when a character has the code point (with
  // duplicates, any one); aIndex is its position or the insertion position.
  bool Find(int64_t aCodepoint, int32_t& aIndex);
  // Takes ownership; appended to an unsorted map or after a smaller last
  // code point, else inserted where Find puts it. Answers the position.
  int32_t Add(std::unique_ptr<TCharacterContainer> aValue);
  // A character for the document's glyph at aGlyphIndex (EListError outside the list).
  TCharacterContainer* Add(int64_t aCodepoint, int32_t aGlyphIndex);
  // Clear, then the source's characters by code point and glyph index in
  // this list's own document.
  void Assign(const TCharacterList& aSource);
  // Frees every character (each leaves its glyph); the empty map is sorted.
  void Clear();
  void DeleteMarkedForDeletion();
  // Frees the characters whose glyph is pending deletion.
  void DeleteMarkedGlyphs();
  // Keeps the first character of each code point; true when any was freed.
  bool RemoveDuplicates();
  // Takes the character out without freeing it; the caller owns it then.
  std::unique_ptr<TCharacterContainer> Extract(TCharacterContainer* aCharacter);
  // By code point, ascending; equal code points keep their order.
  void QuickSort();
  bool SortedByCodepoint() const { return fSortedByCodepoint; }
  void MarkUnsorted() { fSortedByCodepoint = false; }

 private:
  void DeleteWhere(bool (*aTest)(TCharacterContainer*));

  TFontContainer* fFontContainer;
  TItems fItems;
  bool fSortedByCodepoint = false;
};

}  // namespace qm
