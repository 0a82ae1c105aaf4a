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

namespace qm {

struct TPointSelectionItem {
  int32_t ElementIndex = 0;  // the path element
  int32_t PointIndex = 0;    // the point in that path's contour
};

class TPointSelection {
 public:
  // Called for every item added, inserted or removed (emptying the list and
  // loading included); sorting and mode writes call nothing.
  using TNotifyProc = std::function<void(const TPointSelectionItem& aItem, TListNotification aAction)>;

  TPointSelection() = default;
  TPointSelection(const TPointSelection&) = delete;
  TPointSelection& operator=(const TPointSelection&) = delete;

  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Index checked; raises EListError.
  const TPointSelectionItem& Items(int aIndex) const;
  const TPointSelectionItem& operator[](int aIndex) const { return Items(aIndex); }
  std::vector<TPointSelectionItem>::const_iterator begin() const { return fItems.begin(); }
  std::vector<TPointSelectionItem>::const_iterator end() const { return fItems.end(); }
  void Delete(int aIndex);
  void Clear();

  // As read or written; a value read from a stream is kept even when it is
  // outside the enumeration.
  TPointSelectionMode PointSelectionMode() const { return fPointSelectionMode; }
  void SetPointSelectionMode(TPointSelectionMode aMode) { fPointSelectionMode = aMode; }

  void SetOnNotify(TNotifyProc aProc) { fOnNotify = std::move(aProc); }

  // Appends when absent.
  void AddSelection(int32_t aElementIndex, int32_t aPointIndex);
  // Makes the target the first selected (moving it when present).
  void AddFirstSelection(int32_t aElementIndex, int32_t aPointIndex);
  void RemoveSelection(int32_t aElementIndex, int32_t aPointIndex);
  // Removes when present, else appends.
  void ToggleSelection(int32_t aElementIndex, int32_t aPointIndex);
  bool PointSelectionExists(int32_t aElementIndex, int32_t aPointIndex) const;
  // Position of the target, -1 when absent.
  int IndexOfSelection(int32_t aElementIndex, int32_t aPointIndex) const;
  // Position in this list of the first item that aOther holds, or -1.
  int FindFirst(const TPointSelection& aOther) const;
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
  void Append(const TPointSelectionItem& aItem);
  void InsertFirst(const TPointSelectionItem& aItem);
  void Notify(const TPointSelectionItem& aItem, TListNotification aAction) const {
    if (fOnNotify) fOnNotify(aItem, aAction);
  }

  std::vector<TPointSelectionItem> fItems;
  TPointSelectionMode fPointSelectionMode = TPointSelectionMode::psmMove;
  TNotifyProc fOnNotify;
};

}  // namespace qm
