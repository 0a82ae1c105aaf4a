#pragma once
// What is selected inside one glyph layer, and the boxes of that selection.
//
// The layer owns its element, contour and point selections; the anchor and
// colour-layer selections belong to the glyph and are shared by its layers,
// so the layer selection only forwards to them. Both objects reach the layer
// and its glyph through ILayerSelectionOwner, which the layer implements.
#include <functional>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "geometry/geometry.pointselection.h"
#include "geometry/geometry.selections.h"

namespace qm {

class TOutlineElements;

class ILayerSelectionOwner {
 public:
  virtual ~ILayerSelectionOwner() = default;
  // The layer's element list.
  virtual TOutlineElements& SelectionElements() = 0;
  // The glyph's anchor and colour-layer selections.
  virtual TAnchorSelection& GlyphAnchorSelection() = 0;
  virtual TElementSelection& GlyphColorGlyphSelection() = 0;
  virtual int GlyphColorLayerCount() = 0;
  // The ink box of colour layer aIndex at this layer's location; false for
  // an index the glyph does not have.
  virtual bool GlyphColorLayerInkBox(int aIndex, TDoubleRect& aBox) = 0;
  // The glyph's drawing mode with gdmColorIfAvailable decided.
  virtual TGlyphDrawMode GlyphDrawModeNormalized() = 0;
  // Every layer of the glyph recentres its control point on its element box.
  virtual void ResetControlPointContours() = 0;
};

class TGlyphLayerSelection {
 public:
  using TNotifyEvent = std::function<void(TGlyphLayerSelection* aSender)>;

  explicit TGlyphLayerSelection(ILayerSelectionOwner* aOwner);
  // Removes the list handlers first, so freeing raises nothing.
  ~TGlyphLayerSelection();
  TGlyphLayerSelection(const TGlyphLayerSelection&) = delete;
  TGlyphLayerSelection& operator=(const TGlyphLayerSelection&) = delete;

  TElementSelection& ElementSelection() { return fElementSelection; }
  TPointSelection& PointSelection() { return fPointSelection; }
  TContourSelection& ContourSelection() { return fContourSelection; }
  TAnchorSelection& AnchorSelection() { return fOwner->GlyphAnchorSelection(); }
  TElementSelection& ColorGlyphSelection() { return fOwner->GlyphColorGlyphSelection(); }
  const TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent aEvent) { fOnChange = std::move(aEvent); }

  // Decided from the glyph's drawing mode on the first read.
  TElementSelectionMode SelectionModeForw();
  void SetSelectionModeForw(TElementSelectionMode aValue);
  TContourSelectionMode ContourSelectionModeForw() const { return fContourSelection.ContourSelectionMode(); }
  void SetContourSelectionModeForw(TContourSelectionMode aValue);
  TPointSelectionMode GetPointSelectionMode() const { return fPointSelection.PointSelectionMode(); }
  void SetPointSelectionMode(TPointSelectionMode aValue);
  TUserSelector UserSelector();

  // The colour-glyph, element and point selections (with the point mode)
  // and the selection mode; not the contour and anchor selections.
  void Assign(TGlyphLayerSelection& aSource);
  // Empties everything and resets the contour and point modes.
  void Clear();
  void ClearSelections();

  void AddElementSelection(int aIndex) { fElementSelection.AddSelection(aIndex); }
  void AddFirstElementSelection(int aIndex) { fElementSelection.AddFirstSelection(aIndex); }
  void RemoveElementSelection(int aIndex) { fElementSelection.RemoveSelection(aIndex); }
  void ClearElementSelection() { fElementSelection.Clear(); }
  bool ElementSelectionExists(int aIndex) const { return fElementSelection.SelectionExists(aIndex); }
  void AddContourSelection(int ContourIndex) { fContourSelection.AddSelection(ContourIndex); }
  void RemoveContourSelection(int ContourIndex) { fContourSelection.RemoveSelection(ContourIndex); }
  void ClearContourSelection() { fContourSelection.Clear(); }
  bool ContourSelectionExists(int ContourIndex) const { return fContourSelection.ContourSelectionExists(ContourIndex); }
  void AddPointSelection(int aContourIndex, int aPointIndex) {
    fPointSelection.AddSelection(aContourIndex, aPointIndex);
  }
  void AddFirstPointSelection(int aContourIndex, int aPointIndex) {
    fPointSelection.AddFirstSelection(aContourIndex, aPointIndex);
  }
  void RemovePointSelection(int aContourIndex, int aPointIndex) {
    fPointSelection.RemoveSelection(aContourIndex, aPointIndex);
  }
  void ClearPointSelection() { fPointSelection.Clear(); }
  bool PointSelectionExists(int aContourIndex, int aPointIndex) const {
    return fPointSelection.PointSelectionExists(aContourIndex, aPointIndex);
  }
  void AddColorGlyphSelection(int TheSelectedGlyphIndex) { ColorGlyphSelection().AddSelection(TheSelectedGlyphIndex); }
  void RemoveColorGlyphSelection(int TheSelectedGlyphIndex) {
    ColorGlyphSelection().RemoveSelection(TheSelectedGlyphIndex);
  }
  void ClearColorGlyphSelection() { ColorGlyphSelection().Clear(); }
  bool ColorGlyphSelectionExists(int TheSelectedGlyphIndex) {
    return ColorGlyphSelection().SelectionExists(TheSelectedGlyphIndex);
  }

  // Whole-layer operations.
  void SelectAllElements();
  void SelectAllContours();
  void SelectAllPoints();
  void SelectAllColorGlyphs();
  void InvertAllElements();
  void InvertAllPoints();
  void InvertAllColorGlyphs();
  void SelectFirstElement();
  void SelectFirstContour();
  void SelectFirstComponent();
  void SelectFirstPoint();
  // Every path and no component is selected; leaves the elements' selected
  // flags set from the element selection.
  bool AllContoursSelected();

 private:
  void DoChange();

  ILayerSelectionOwner* fOwner;
  TElementSelection fElementSelection;
  TContourSelection fContourSelection;
  TPointSelection fPointSelection;
  TElementSelectionMode fSelectionMode = TElementSelectionMode::smUnknown;
  TNotifyEvent fOnChange;
};

class TSelectionBoundingBoxes {
 public:
  using TNotifyEvent = std::function<void(TSelectionBoundingBoxes* aSender)>;

  TSelectionBoundingBoxes(ILayerSelectionOwner* aOwner, TGlyphLayerSelection* aSelection);

  const TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent aEvent) { fOnChange = std::move(aEvent); }

  // The boxes are recalculated at the next read; the control point stays.
  void Invalidate() { fFieldsCalculated = false; }
  void ResetControlPointContour();
  void ResetControlPointPoint();

  TDoubleRect ColorGlyph();
  TDoubleRect Elements();
  TDoubleRect Point();
  TCoordinatePoint ElementCorner(TCornerKind aCornerKind);
  TCoordinatePoint PointCorner(TCornerKind aCornerKind);
  // Reading recentres first when asked to; writing an equal point raises nothing.
  TCoordinatePoint ControlPoint();
  void SetControlPoint(const TCoordinatePoint& aValue);

 private:
  void EnsureCalculated();
  void CalculateBoundingBoxes();

  ILayerSelectionOwner* fOwner;
  TGlyphLayerSelection* fSelection;
  bool fFieldsCalculated = false;
  bool fRecalcControlPointContour = false;
  bool fRecalcControlPointPoint = false;
  TDoubleRect fColorGlyphSelectionBoundingBoxUnits{};
  TDoubleRect fSelectionBoundingBoxUnitsElements{};
  TDoubleRect fPointSelectionBoundingBoxUnits{};
  TCoordinatePoint fControlPointUnits{};
  TNotifyEvent fOnChange;
};

}  // namespace qm
