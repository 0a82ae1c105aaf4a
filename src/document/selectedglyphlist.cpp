#include "document/selectedglyphlist.h"

#include <algorithm>

namespace qm {

void TSelectedGlyphList::TNotifyingList::Notify(int32_t aValue, TListNotification aAction) {
  TIntegerList::Notify(aValue, aAction);
  if (aAction == TListNotification::cnAdded) fOwner.fSorted = false;
}

TSelectedGlyphList::TSelectedGlyphList() = default;

void TSelectedGlyphList::Clear() { fIntegerList.Clear(); }

void TSelectedGlyphList::EnsureSorted() {
  if (!fSorted) fIntegerList.Sort();
  fSorted = true;
}

bool TSelectedGlyphList::Find(int32_t aGlyphIndex, int32_t& aFoundIndex) {
  EnsureSorted();
  const std::vector<int32_t>& values = fIntegerList.Values();
  const auto it = std::lower_bound(values.begin(), values.end(), aGlyphIndex);
  aFoundIndex = static_cast<int32_t>(it - values.begin());
  return it != values.end() && *it == aGlyphIndex;
}

bool TSelectedGlyphList::GetSelected(int32_t aGlyphIndex) {
  int32_t position = 0;
  return Find(aGlyphIndex, position);
}

void TSelectedGlyphList::SetSelected(int32_t aGlyphIndex, bool aValue) {
  int32_t position = 0;
  const bool found = Find(aGlyphIndex, position);
  if (!aValue && found)
    fIntegerList.Delete(position);
  else if (aValue && !found)
    fIntegerList.Insert(position, aGlyphIndex);
  fSorted = true;
}

void TSelectedGlyphList::SelectSingleGlyph(int32_t aGlyphIndex) {
  Clear();
  SetSelected(aGlyphIndex, true);
}

void TSelectedGlyphList::DeleteLast(int32_t aCount) {
  for (int32_t i = 0; i < aCount && fIntegerList.Count() > 0; ++i) fIntegerList.Delete(fIntegerList.Count() - 1);
}

void TSelectedGlyphList::Exclude(TSelectedGlyphList& aSource) {
  if (&aSource == this) {
    Clear();
    return;
  }
  for (int32_t value : aSource.fIntegerList.Values()) SetSelected(value, false);
}

void TSelectedGlyphList::Assign(const TSelectedGlyphList& aSource) {
  if (&aSource == this) return;
  fIntegerList.Assign(aSource.fIntegerList);
}

}  // namespace qm
