/*
 * Sorts, copies, compares and streams the three selections on top of the shared list. Loading,
 * copying and rebuilding from points begin with Clear and then add items one at a time, so a
 * listener sees the old items leave and the new ones arrive. Loading and copying use Append, which
 * keeps duplicates; the rebuild from points goes through AddSelection, which drops them. Sorting
 * only reorders, so the key index stays valid.
 */
#include "geometry/geometry.selections.h"

#include "fontdata/fontdata.streams.h"

namespace qm {

// ---------------------------------------------------------------------------
// TElementSelection

void TElementSelection::SortByIndex() {
  Sort([](const TElementSelectionItem& a, const TElementSelectionItem& b) { return a.ElementIndex < b.ElementIndex; });
}

void TElementSelection::FromPoints(const TPointSelection& aPointSelection) {
  Clear();
  for (const TPointSelectionItem& item : aPointSelection) AddSelection(item.ElementIndex);
}

void TElementSelection::SaveToStream(TStream& aStream) const {
  WriteInt32(aStream, Count());
  for (const TElementSelectionItem& item : *this) WriteInt32(aStream, item.ElementIndex);
}

void TElementSelection::LoadFromStream(TStream& aStream) {
  Clear();
  const int32_t count = ReadInt32(aStream);
  if (count <= 0) return;
  // The product is taken in 64 bits, since a count of 0x40000000 times 4 would overflow an int32.
  // Testing before Reserve keeps a corrupt count from causing a huge allocation.
  aStream.RequireRemaining(int64_t(count) * 4, "element selection entries");
  Reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) Append({ReadInt32(aStream)});
}

void TElementSelection::Assign(const TElementSelection& aSource) {
  // Without this test Clear would empty the source before it is copied.
  if (&aSource == this) return;
  Clear();
  for (const TElementSelectionItem& item : aSource) Append(item);
}

// ---------------------------------------------------------------------------
// TContourSelection

void TContourSelection::SortByIndex() {
  Sort([](const TContourSelectionItem& a, const TContourSelectionItem& b) { return a.ContourIndex < b.ContourIndex; });
}

void TContourSelection::SaveToStream(TStream& aStream) const {
  WriteUInt8(aStream, static_cast<uint8_t>(fContourSelectionMode));
  WriteInt32(aStream, Count());
  for (const TContourSelectionItem& item : *this) WriteInt32(aStream, item.ContourIndex);
}

void TContourSelection::LoadFromStream(TStream& aStream) {
  Clear();
  // Set before the items arrive, so a listener called by Append already sees the new mode; it is
  // kept even when the count is zero.
  fContourSelectionMode = static_cast<TContourSelectionMode>(ReadUInt8(aStream));
  const int32_t count = ReadInt32(aStream);
  if (count <= 0) return;
  aStream.RequireRemaining(int64_t(count) * 4, "contour selection entries");
  Reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) Append({ReadInt32(aStream)});
}

void TContourSelection::Assign(const TContourSelection& aSource) {
  if (&aSource == this) return;
  Clear();
  fContourSelectionMode = aSource.fContourSelectionMode;
  for (const TContourSelectionItem& item : aSource) Append(item);
}

// ---------------------------------------------------------------------------
// TAnchorSelection

void TAnchorSelection::SortByIndex() {
  Sort([](const TAnchorSelectionItem& a, const TAnchorSelectionItem& b) {
    if (a.AnchorClassIndex != b.AnchorClassIndex) return a.AnchorClassIndex < b.AnchorClassIndex;
    // Reached only when the sides differ, so a comes first exactly when it is the base side.
    if (a.Mark != b.Mark) return !a.Mark;
    return a.ComponentIndex < b.ComponentIndex;
  });
}

bool TAnchorSelection::EqualAnchorSelection(TAnchorSelection& aAnchorSelection) {
  if (Count() != aAnchorSelection.Count()) return false;
  SortByIndex();
  aAnchorSelection.SortByIndex();
  // Duplicates count too: once sorted, A, A, B and A, B, B differ at index 1.
  for (int i = 0; i < Count(); ++i)
    if (!(Items(i) == aAnchorSelection.Items(i))) return false;
  return true;
}

void TAnchorSelection::SaveToStream(TStream& aStream) const {
  WriteInt32(aStream, Count());
  for (const TAnchorSelectionItem& item : *this) {
    WriteInt32(aStream, item.AnchorClassIndex);
    WriteUInt8(aStream, item.Mark ? 1 : 0);
    WriteInt32(aStream, item.ComponentIndex);
  }
}

void TAnchorSelection::LoadFromStream(TStream& aStream) {
  Clear();
  const int32_t count = ReadInt32(aStream);
  if (count <= 0) return;
  // An entry takes nine bytes: 4 for the class id, 1 for the side, 4 for the component.
  aStream.RequireRemaining(int64_t(count) * 9, "anchor selection entries");
  Reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TAnchorSelectionItem item;
    item.AnchorClassIndex = ReadInt32(aStream);
    // Any nonzero byte reads as the mark side; saving writes it back as 1.
    item.Mark = ReadUInt8(aStream) != 0;
    item.ComponentIndex = ReadInt32(aStream);
    Append(item);
  }
}

void TAnchorSelection::Assign(const TAnchorSelection& aSource) {
  if (&aSource == this) return;
  Clear();
  for (const TAnchorSelectionItem& item : aSource) Append(item);
}

}  // namespace qm
