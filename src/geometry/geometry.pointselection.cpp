#include "geometry/geometry.pointselection.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

const TPointSelectionItem& TPointSelection::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

void TPointSelection::Delete(int aIndex) {
  const TPointSelectionItem item = Items(aIndex);
  fItems.erase(fItems.begin() + aIndex);
  Notify(item, TListNotification::cnRemoved);
}

void TPointSelection::Clear() {
  while (!fItems.empty()) Delete(Count() - 1);
}

void TPointSelection::Append(const TPointSelectionItem& aItem) {
  fItems.push_back(aItem);
  Notify(aItem, TListNotification::cnAdded);
}

void TPointSelection::InsertFirst(const TPointSelectionItem& aItem) {
  fItems.insert(fItems.begin(), aItem);
  Notify(aItem, TListNotification::cnAdded);
}

int TPointSelection::IndexOfSelection(int32_t aElementIndex, int32_t aPointIndex) const {
  for (int i = 0; i < Count(); ++i) {
    const TPointSelectionItem& item = fItems[static_cast<size_t>(i)];
    if (item.ElementIndex == aElementIndex && item.PointIndex == aPointIndex) return i;
  }
  return -1;
}

void TPointSelection::AddSelection(int32_t aElementIndex, int32_t aPointIndex) {
  if (IndexOfSelection(aElementIndex, aPointIndex) < 0) Append({aElementIndex, aPointIndex});
}

void TPointSelection::AddFirstSelection(int32_t aElementIndex, int32_t aPointIndex) {
  const int index = IndexOfSelection(aElementIndex, aPointIndex);
  if (index >= 0) Delete(index);
  InsertFirst({aElementIndex, aPointIndex});
}

void TPointSelection::RemoveSelection(int32_t aElementIndex, int32_t aPointIndex) {
  const int index = IndexOfSelection(aElementIndex, aPointIndex);
  if (index >= 0) Delete(index);
}

void TPointSelection::ToggleSelection(int32_t aElementIndex, int32_t aPointIndex) {
  const int index = IndexOfSelection(aElementIndex, aPointIndex);
  if (index >= 0)
    Delete(index);
  else
    Append({aElementIndex, aPointIndex});
}

bool TPointSelection::PointSelectionExists(int32_t aElementIndex, int32_t aPointIndex) const {
  return IndexOfSelection(aElementIndex, aPointIndex) >= 0;
}

int TPointSelection::FindFirst(const TPointSelection& aOther) const {
  for (int i = 0; i < Count(); ++i) {
    const TPointSelectionItem& item = fItems[static_cast<size_t>(i)];
    if (aOther.PointSelectionExists(item.ElementIndex, item.PointIndex)) return i;
  }
  return -1;
}

void TPointSelection::SortByIndex() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const TPointSelectionItem& a, const TPointSelectionItem& b) {
    return a.ElementIndex != b.ElementIndex ? a.ElementIndex < b.ElementIndex : a.PointIndex < b.PointIndex;
  });
}

void TPointSelection::PointInserted(int32_t aElementIndex, int32_t aPointIndex) {
  for (TPointSelectionItem& item : fItems)
    if (item.ElementIndex == aElementIndex && item.PointIndex >= aPointIndex) ++item.PointIndex;
}

void TPointSelection::RestrictOnePerElement() {
  if (Count() < 2) return;
  SortByIndex();
  for (int i = Count() - 1; i >= 1; --i)
    if (fItems[static_cast<size_t>(i)].ElementIndex == fItems[static_cast<size_t>(i - 1)].ElementIndex) Delete(i);
}

void TPointSelection::SaveToStream(TStream& aStream) const {
  WriteUInt8(aStream, static_cast<uint8_t>(fPointSelectionMode));
  WriteInt32(aStream, Count());
  for (const TPointSelectionItem& item : fItems) {
    WriteInt32(aStream, item.ElementIndex);
    WriteInt32(aStream, item.PointIndex);
  }
}

void TPointSelection::LoadFromStream(TStream& aStream) {
  Clear();
  fPointSelectionMode = static_cast<TPointSelectionMode>(ReadUInt8(aStream));
  const int32_t count = ReadInt32(aStream);
  if (count <= 0) return;
  aStream.RequireRemaining(int64_t(count) * 8, "point selection entries");
  fItems.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TPointSelectionItem item;
    item.ElementIndex = ReadInt32(aStream);
    item.PointIndex = ReadInt32(aStream);
    Append(item);
  }
}

void TPointSelection::Assign(const TPointSelection& aSource) {
  if (&aSource == this) return;
  Clear();
  fPointSelectionMode = aSource.fPointSelectionMode;
  for (const TPointSelectionItem& item : aSource.fItems) Append(item);
}

}  // namespace qm
