/*
 * Keeps a list of selected points in order and in step with point insertions, and copies it to and
 * from streams or another selection. Reducing to one point per element builds on the sort. Loading
 * reads the fields in the order saving writes them, so the two must change together.
 */
#include "geometry/geometry.pointselection.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

void TPointSelection::SortByIndex() {
  Sort([](const TPointSelectionItem& a, const TPointSelectionItem& b) {
    return a.ElementIndex != b.ElementIndex ? a.ElementIndex < b.ElementIndex : a.PointIndex < b.PointIndex;
  });
}

void TPointSelection::PointInserted(int32_t aElementIndex, int32_t aPointIndex) {
  for (TPointSelectionItem& item : MutableItems())
    if (item.ElementIndex == aElementIndex && item.PointIndex >= aPointIndex) ++item.PointIndex;
  // Raising PointIndex changes what Hash gives for an item. Inserting at 3 turns points 2, 3, 5
  // into 2, 4, 6, so distinct items stay distinct.
  RebuildIndex();
}

void TPointSelection::RestrictOnePerElement() {
  if (Count() < 2) return;
  SortByIndex();
  // Going backwards, points 3, 5, 7 of one element lose 7, then 5.
  for (int i = Count() - 1; i >= 1; --i)
    if (Items(i).ElementIndex == Items(i - 1).ElementIndex) Delete(i);
}

void TPointSelection::SaveToStream(TStream& aStream) const {
  WriteUInt8(aStream, static_cast<uint8_t>(fPointSelectionMode));
  WriteInt32(aStream, Count());
  for (const TPointSelectionItem& item : *this) {
    WriteInt32(aStream, item.ElementIndex);
    WriteInt32(aStream, item.PointIndex);
  }
}

void TPointSelection::LoadFromStream(TStream& aStream) {
  Clear();
  fPointSelectionMode = static_cast<TPointSelectionMode>(ReadUInt8(aStream));
  const int32_t count = ReadInt32(aStream);
  if (count <= 0) return;
  // Comes before Reserve, so a count beyond the stream's data raises first; the old items are
  // already gone by then.
  aStream.RequireRemaining(int64_t(count) * 8, "point selection entries");
  Reserve(static_cast<size_t>(count));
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
  for (const TPointSelectionItem& item : aSource) Append(item);
}

}  // namespace qm
