#pragma once
// A point selection: an ordered, duplicate-free list of (element, point)
// numbers with its selection mode. Checks, the issue cache, edits and undo
// steps pass it around; targets are named by position, never by object.
#include <cstdint>
#include <functional>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "geometry/geometry.selectionlist.h"

namespace qm {

struct TPointSelectionItem {
  int32_t ElementIndex = 0;  // the path element
  int32_t PointIndex = 0;    // the point in that path's contour

  bool operator==(const TPointSelectionItem& aOther) const {
    return ElementIndex == aOther.ElementIndex && PointIndex == aOther.PointIndex;
  }
  static size_t Hash(const TPointSelectionItem& aItem) {
    return SelectionHash(static_cast<uint32_t>(aItem.ElementIndex), static_cast<uint32_t>(aItem.PointIndex));
  }
};

class TPointSelection : public TSelectionList<TPointSelectionItem> {
 public:
  TPointSelection() = default;

  // As read or written; a value read from a stream is kept even when it is
  // outside the enumeration.
  TPointSelectionMode PointSelectionMode() const { return fPointSelectionMode; }
  void SetPointSelectionMode(TPointSelectionMode aMode) { fPointSelectionMode = aMode; }

  // Appends when absent.
  void AddSelection(int32_t aElementIndex, int32_t aPointIndex) { AddItem({aElementIndex, aPointIndex}); }
  // Makes the target the first selected (moving it when present).
  void AddFirstSelection(int32_t aElementIndex, int32_t aPointIndex) { AddFirstItem({aElementIndex, aPointIndex}); }
  void RemoveSelection(int32_t aElementIndex, int32_t aPointIndex) { RemoveItem({aElementIndex, aPointIndex}); }
  // Removes when present, else appends.
  void ToggleSelection(int32_t aElementIndex, int32_t aPointIndex) { ToggleItem({aElementIndex, aPointIndex}); }
  bool PointSelectionExists(int32_t aElementIndex, int32_t aPointIndex) const {
    return Exists({aElementIndex, aPointIndex});
  }
  // Position of the target, -1 when absent.
  int IndexOfSelection(int32_t aElementIndex, int32_t aPointIndex) const {
    return IndexOf({aElementIndex, aPointIndex});
  }
  // By element, then point, ascending.
  void SortByIndex();
  // After a point was inserted at aPointIndex into path aElementIndex.
  void PointInserted(int32_t aElementIndex, int32_t aPointIndex);
  // Keeps the lowest selected point of each element.
  void RestrictOnePerElement();

  // UInt8 mode, Int32 count, then (Int32 element, Int32 point) per item,
  // little-endian. Loading takes entries as they are (no duplicate test) and
  // raises EReadError before reading entries the stream does not hold.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);
  // The items and the mode of aSource, as a save and load would give them.
  void Assign(const TPointSelection& aSource);

 private:
  TPointSelectionMode fPointSelectionMode = TPointSelectionMode::psmMove;
};

}  // namespace qm
