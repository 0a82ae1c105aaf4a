/*
 * Turns glyph lists into runs of consecutive ids and answers which class a glyph belongs to.
 * Assign cuts a list into runs and asks the derived list for each finished run's number; sorting a
 * coverage list numbers its runs afresh. The class entry list tracks whether its entries are in
 * glyph order and picks its search method by that.
 */
#include "layout/otlf.common.rangelist.h"

#include <algorithm>

#include "foundation/utils.exceptions.h"

namespace qm {

const TGlyphRangeEntry& TAbstractGlyphRangeList::Item(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

// Glyphs 5, 6, 7, 10 give the runs 5..7 and 10..10. The loop closes a run only when the next one
// starts, so the last is closed after it.
void TAbstractGlyphRangeList::Assign(const std::vector<uint16_t>& aGlyphs) {
  if (aGlyphs.empty()) return;
  TGlyphRangeEntry entry;
  entry.StartGlyph = aGlyphs.front();
  int32_t previous = aGlyphs.front();
  for (size_t i = 1; i < aGlyphs.size(); ++i) {
    const int32_t glyph = aGlyphs[i];
    if (glyph != previous + 1) {
      entry.EndGlyph = previous;
      AssignEntryValue(entry);
      fItems.push_back(entry);
      entry = TGlyphRangeEntry();
      entry.StartGlyph = glyph;
    }
    previous = glyph;
  }
  entry.EndGlyph = previous;
  AssignEntryValue(entry);
  fItems.push_back(entry);
}

void TAbstractGlyphRangeList::SortByRange() {
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const TGlyphRangeEntry& a, const TGlyphRangeEntry& b) { return a.StartGlyph < b.StartGlyph; });
}

void TCoverageRangeList::AssignEntryValue(TGlyphRangeEntry& aEntry) {
  // The counter advances by the run's length: 5..7 gets 0, a following 10..10 gets 3, and the next
  // run would get 4.
  aEntry.Data = fCoverageIndex;
  fCoverageIndex += aEntry.EndGlyph - aEntry.StartGlyph + 1;
}

void TCoverageRangeList::SortByRange() {
  TAbstractGlyphRangeList::SortByRange();
  // Sorting moves runs away from their numbers, and coverage indexes have to rise with the glyph
  // ids.
  RenumberCoverageIndexes();
}

void TCoverageRangeList::RenumberCoverageIndexes() {
  int32_t index = 0;
  for (TGlyphRangeEntry& entry : fItems) {
    entry.Data = index;
    index += entry.EndGlyph - entry.StartGlyph + 1;
  }
  fCoverageIndex = index;
}

const TGlyphClassEntry& TGlyphClassEntryList::Item(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

void TGlyphClassEntryList::AddGlyphList(const TGlyphIdList& aGlyphList, int32_t aClassId) {
  fItems.reserve(fItems.size() + size_t(aGlyphList.Count()));
  for (uint16_t glyph : aGlyphList.Items()) {
    // An equal glyph keeps the flag, since the search below finds the first of equal entries. Once
    // cleared, only SortByGlyphId sets it again.
    if (!fItems.empty() && glyph < fItems.back().GlyphId) fSorted = false;
    fItems.push_back({glyph, aClassId});
  }
}

int32_t TGlyphClassEntryList::GlyphClass(int32_t aGlyphId) const {
  if (fSorted) {
    auto it = std::lower_bound(fItems.begin(), fItems.end(), aGlyphId,
                               [](const TGlyphClassEntry& e, int32_t id) { return e.GlyphId < id; });
    return it != fItems.end() && it->GlyphId == aGlyphId ? it->ClassId : 0;
  }
  for (const TGlyphClassEntry& entry : fItems)
    if (entry.GlyphId == aGlyphId) return entry.ClassId;
  return 0;
}

void TGlyphClassEntryList::SortByGlyphId() {
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const TGlyphClassEntry& a, const TGlyphClassEntry& b) { return a.GlyphId < b.GlyphId; });
  fSorted = true;
}

}  // namespace qm
