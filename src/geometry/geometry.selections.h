#pragma once
// The element, contour and anchor selections: ordered, duplicate-free sets of
// target numbers with a little-endian stream form, beside the point selection.
// An element is named by its index in the layer's element list (or a colour
// layer by its index in the glyph's colour layers), a contour by its index,
// an anchor by its anchor class id, side and ligature component. Numbers are
// never checked when added: consumers skip those that name nothing.
#include <cstdint>

#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "geometry/geometry.pointselection.h"
#include "geometry/geometry.selectionlist.h"

namespace qm {

struct TElementSelectionItem {
  int32_t ElementIndex = 0;

  bool operator==(const TElementSelectionItem& aOther) const { return ElementIndex == aOther.ElementIndex; }
  static size_t Hash(const TElementSelectionItem& aItem) {
    return SelectionHash(0, static_cast<uint32_t>(aItem.ElementIndex));
  }
};

class TElementSelection : public TSelectionList<TElementSelectionItem> {
 public:
  TElementSelection() = default;

  void AddSelection(int32_t aIndex) { AddItem({aIndex}); }
  // Makes the target the first selected (moving it when present).
  void AddFirstSelection(int32_t aIndex) { AddFirstItem({aIndex}); }
  void RemoveSelection(int32_t aIndex) { RemoveItem({aIndex}); }
  void ToggleSelection(int32_t aIndex) { ToggleItem({aIndex}); }
  bool SelectionExists(int32_t aIndex) const { return Exists({aIndex}); }
  int IndexOfSelection(int32_t aIndex) const { return IndexOf({aIndex}); }
  void SortByIndex();
  // Each element that has a selected point, once, in order of first appearance.
  void FromPoints(const TPointSelection& aPointSelection);

  // Int32 count, then Int32 per item. Loading takes entries as they are and
  // raises EReadError before reading entries the stream does not hold.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);
  void Assign(const TElementSelection& aSource);
};

struct TContourSelectionItem {
  int32_t ContourIndex = 0;

  bool operator==(const TContourSelectionItem& aOther) const { return ContourIndex == aOther.ContourIndex; }
  static size_t Hash(const TContourSelectionItem& aItem) {
    return SelectionHash(1, static_cast<uint32_t>(aItem.ContourIndex));
  }
};

class TContourSelection : public TSelectionList<TContourSelectionItem> {
 public:
  TContourSelection() = default;

  // As read or written; a value read from a stream is kept even when it is
  // outside the enumeration.
  TContourSelectionMode ContourSelectionMode() const { return fContourSelectionMode; }
  void SetContourSelectionMode(TContourSelectionMode aMode) { fContourSelectionMode = aMode; }

  void AddSelection(int32_t aContourIndex) { AddItem({aContourIndex}); }
  // Puts the target first only when it is not selected yet: a selected
  // contour keeps its place.
  void AddFirstSelection(int32_t aContourIndex) { AddFirstItemIfAbsent({aContourIndex}); }
  void RemoveSelection(int32_t aContourIndex) { RemoveItem({aContourIndex}); }
  void ToggleSelection(int32_t aContourIndex) { ToggleItem({aContourIndex}); }
  bool ContourSelectionExists(int32_t aContourIndex) const { return Exists({aContourIndex}); }
  int IndexOfSelection(int32_t aContourIndex) const { return IndexOf({aContourIndex}); }
  void SortByIndex();

  // UInt8 mode, Int32 count, then Int32 per item.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);
  void Assign(const TContourSelection& aSource);

 private:
  TContourSelectionMode fContourSelectionMode = TContourSelectionMode::csmResize;
};

struct TAnchorSelectionItem {
  int32_t AnchorClassIndex = 0;  // the anchor class id, not a list position
  bool Mark = false;             // the mark side of the class
  int32_t ComponentIndex = 0;    // the ligature component

  bool operator==(const TAnchorSelectionItem& aOther) const {
    return AnchorClassIndex == aOther.AnchorClassIndex && Mark == aOther.Mark &&
           ComponentIndex == aOther.ComponentIndex;
  }
  static size_t Hash(const TAnchorSelectionItem& aItem) {
    return SelectionHash(static_cast<uint32_t>(aItem.AnchorClassIndex),
                         static_cast<uint32_t>(aItem.ComponentIndex) * 2u + (aItem.Mark ? 1u : 0u));
  }
};

class TAnchorSelection : public TSelectionList<TAnchorSelectionItem> {
 public:
  TAnchorSelection() = default;

  void AddSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) {
    AddItem({aAnchorClassIndex, aMark, aComponentIndex});
  }
  void RemoveSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) {
    RemoveItem({aAnchorClassIndex, aMark, aComponentIndex});
  }
  void ToggleSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) {
    ToggleItem({aAnchorClassIndex, aMark, aComponentIndex});
  }
  bool AnchorSelectionExists(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) const {
    return Exists({aAnchorClassIndex, aMark, aComponentIndex});
  }
  int IndexOfSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) const {
    return IndexOf({aAnchorClassIndex, aMark, aComponentIndex});
  }
  // By class id, then side (base before mark), then component.
  void SortByIndex();
  // The same items in any order. Sorts both lists (a lasting change).
  bool EqualAnchorSelection(TAnchorSelection& aAnchorSelection);

  // Int32 count, then (Int32 class id, UInt8 mark, Int32 component) per item.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);
  void Assign(const TAnchorSelection& aSource);
};

}  // namespace qm
