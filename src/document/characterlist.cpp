/*
 * Holds a font's character map as a list of characters, each tying a code point to a glyph, and
 * keeps the glyph's own list of code points in step. Bulk removals go through FreeAll, which edits
 * each glyph's list in one pass. Sorting is lazy: Find and RemoveDuplicates sort when the sorted
 * flag is down, and Add keeps the order only while it is up. Glyphs have to outlive the characters
 * that still hold a code point, since freeing those writes to the glyph.
 */
#include "document/characterlist.h"

#include <algorithm>
#include <unordered_map>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.charactermapedits.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"

namespace qm {

// ---- TCharacterContainer ----------------------------------------------------------------

TCharacterContainer::TCharacterContainer(int64_t aCodepoint, TGlyphContainer* aGlyph)
    : fCodepoint(aCodepoint), fGlyph(aGlyph) {
  fGlyph->fCodepoints.Add(static_cast<int32_t>(aCodepoint));
  fGlyph->TypePropertyChanged();
}

TCharacterContainer::~TCharacterContainer() {
  // A removed character (code point -1) no longer touches its glyph, which
  // may be gone when the deferred-freeing thread frees the character.
  if (fCodepoint >= 0) fGlyph->fCodepoints.Remove(static_cast<int32_t>(fCodepoint));
}

void TCharacterContainer::FreeAll(std::vector<std::unique_ptr<TCharacterContainer>>& aGone) {
  // Per glyph, how often each code point goes; a glyph keeps the others in
  // their order, and of equal code points the later ones, as removing one
  // occurrence at a time from the front would leave them.
  std::unordered_map<TGlyphContainer*, std::unordered_map<int32_t, int32_t>> gone;
  for (const auto& c : aGone)
    if (c && c->fCodepoint >= 0) {
      ++gone[c->fGlyph][static_cast<int32_t>(c->fCodepoint)];
      // Marks the character as detached, so its destructor leaves the glyph's list alone; the
      // lists are rebuilt below instead.
      c->fCodepoint = -1;
    }
  for (auto& [glyph, counts] : gone) {
    TCharacterSelection& list = glyph->fCodepoints;
    std::vector<int32_t> kept;
    kept.reserve(list.Values().size());
    for (const int32_t value : list) {
      const auto it = counts.find(value);
      // With 65, 66, 65 in the glyph's list and one 65 going, the first 65 is used up against the
      // count and 66, 65 stay.
      if (it != counts.end() && it->second > 0) {
        --it->second;
        continue;
      }
      kept.push_back(value);
    }
    list.Clear();
    list.AddRange(kept);
  }
  while (!aGone.empty()) aGone.pop_back();
}

void TCharacterContainer::SetCodepoint(int64_t aCodepoint) {
  if (aCodepoint == fCodepoint) return;
  NoteCharacterMapEdit();
  if (fCodepoint >= 0) fGlyph->fCodepoints.Remove(static_cast<int32_t>(fCodepoint));
  fCodepoint = aCodepoint;
  if (fCodepoint >= 0) fGlyph->fCodepoints.Add(static_cast<int32_t>(fCodepoint));
  fGlyph->TypePropertyChanged();
  fUpdateRequired = true;
}

void TCharacterContainer::UpdateStates() {
  if (!fUpdateRequired) return;
  fUpdateRequired = false;
  if (fGlyph->FontContainer()->IsSymbol()) {
    // Symbol fonts are judged by their private range alone: 0xF041 is valid here, while plain 0x41
    // is not.
    fIsInvalid = fCodepoint < 0xF000 || fCodepoint > 0xF100;
    fIsNonVisualChar = fCodepoint == 0xF020;
    fIsUndefined = false;
    return;
  }
  fIsInvalid = IsInvalidCodepoint(fCodepoint);
  const bool inRange = fCodepoint >= 0 && fCodepoint <= 0x10FFFF;
  // Out-of-range values become -1, which falls to the default case and counts as undefined without
  // reaching the lookup.
  const int32_t cp = inRange ? static_cast<int32_t>(fCodepoint) : -1;
  switch (cp) {
    case 0x00: case 0x08: case 0x09: case 0x0A: case 0x0D: case 0x1D:
      fIsUndefined = false;
      break;
    default:
      fIsUndefined = !inRange || IsUnassignedCodepoint(cp);
  }
  fIsNonVisualChar = inRange && IsWhiteSpaceOrInvisible(cp);
}

bool TCharacterContainer::IsInvalid() {
  UpdateStates();
  return fIsInvalid;
}

bool TCharacterContainer::IsUndefined() {
  UpdateStates();
  return fIsUndefined;
}

bool TCharacterContainer::IsNonVisualChar() {
  UpdateStates();
  return fIsNonVisualChar;
}

// ---- TCharacterList ---------------------------------------------------------------------

TCharacterList::~TCharacterList() { Clear(); }

TCharacterContainer* TCharacterList::GetItem(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)].get();
}

// Sorting here may move items, so indexes taken before the call can go stale. When nothing
// matches, aIndex is where the code point would go: in 65, 66, 70 a search for 68 ends at 2, and
// an empty list gives 0.
bool TCharacterList::Find(int64_t aCodepoint, int32_t& aIndex) {
  if (!fSortedByCodepoint) {
    QuickSort();
    fSortedByCodepoint = true;
  }
  bool result = false;
  int32_t low = 0;
  int32_t high = Count() - 1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    const int64_t cp = fItems[static_cast<size_t>(mid)]->Codepoint();
    if (cp < aCodepoint) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (cp == aCodepoint) {
        result = true;
        low = mid;
        break;
      }
    }
  }
  aIndex = low;
  return result;
}

int32_t TCharacterList::Add(std::unique_ptr<TCharacterContainer> aValue) {
  NoteCharacterMapEdit();
  // An unsorted list just grows at the end, the sort being left to Find; in a sorted one,
  // ascending additions skip the search. A code point already present is accepted and goes in
  // before the match found.
  if (!fSortedByCodepoint || (!fItems.empty() && fItems.back()->Codepoint() < aValue->Codepoint())) {
    fItems.push_back(std::move(aValue));
    return Count() - 1;
  }
  int32_t index = 0;
  Find(aValue->Codepoint(), index);
  fItems.insert(fItems.begin() + index, std::move(aValue));
  return index;
}

TCharacterContainer* TCharacterList::Add(int64_t aCodepoint, int32_t aGlyphIndex) {
  TGlyphContainer* glyph = fFontContainer->Items(aGlyphIndex);
  auto character = std::make_unique<TCharacterContainer>(aCodepoint, glyph);
  TCharacterContainer* result = character.get();
  Add(std::move(character));
  return result;
}

void TCharacterList::Assign(const TCharacterList& aSource) {
  Clear();
  fItems.reserve(aSource.fItems.size());
  for (const auto& c : aSource.fItems) Add(c->Codepoint(), c->Glyph()->GlyphIndex());
}

void TCharacterList::Clear() {
  NoteCharacterMapEdit();
  fSortedByCodepoint = true;
  // Freed outside the list, so no character sees a half-emptied map.
  TItems items;
  items.swap(fItems);
  TCharacterContainer::FreeAll(items);
}

// Keeps the order of the survivors, so the sorted flag stays valid. aTest must not walk the list:
// entries already passed are null until the swap.
void TCharacterList::DeleteWhere(bool (*aTest)(TCharacterContainer*)) {
  NoteCharacterMapEdit();
  // One pass, so deleting many characters of a large map stays linear.
  TItems kept, gone;
  kept.reserve(fItems.size());
  for (auto& c : fItems)
    if (aTest(c.get()))
      gone.push_back(std::move(c));
    else
      kept.push_back(std::move(c));
  fItems.swap(kept);
  TCharacterContainer::FreeAll(gone);
}

void TCharacterList::DeleteMarkedForDeletion() {
  DeleteWhere([](TCharacterContainer* c) { return c->MarkedForDeletion(); });
}

// Has to run before the marked glyphs are freed, since both the test and FreeAll reach into them.
void TCharacterList::DeleteMarkedGlyphs() {
  DeleteWhere([](TCharacterContainer* c) { return c->Glyph()->HasState(TGlyphContainerState::gsDeletePending); });
}

bool TCharacterList::RemoveDuplicates() {
  NoteCharacterMapEdit();
  if (!fSortedByCodepoint) {
    QuickSort();
    fSortedByCodepoint = true;
  }
  bool result = false;
  int64_t last = -1;
  TItems kept, gone;
  kept.reserve(fItems.size());
  for (auto& c : fItems) {
    // The check for an empty kept list matters when the first code point is -1, the starting value
    // of last.
    if (!kept.empty() && c->Codepoint() == last) {
      gone.push_back(std::move(c));
      result = true;
    } else {
      last = c->Codepoint();
      kept.push_back(std::move(c));
    }
  }
  fItems.swap(kept);
  TCharacterContainer::FreeAll(gone);
  return result;
}

// The caller becomes the owner, and the glyph goes on listing the code point until the character
// is freed or changed. Returns null when the list doesn't hold it.
std::unique_ptr<TCharacterContainer> TCharacterList::Extract(TCharacterContainer* aCharacter) {
  NoteCharacterMapEdit();
  const auto it = std::find_if(fItems.begin(), fItems.end(), [&](const auto& c) { return c.get() == aCharacter; });
  if (it == fItems.end()) return nullptr;
  std::unique_ptr<TCharacterContainer> result = std::move(*it);
  fItems.erase(it);
  return result;
}

// Stable, so equal code points keep their order, which decides the survivor in RemoveDuplicates.
// The sorted flag is left to the callers.
void TCharacterList::QuickSort() {
  NoteCharacterMapEdit();
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const auto& a, const auto& b) { return a->Codepoint() < b->Codepoint(); });
}

}  // namespace qm
