/*
 * Keeps the selection state of a glyph layer and derives from it the boxes and control point used
 * to transform what is selected. Changes in the element, point and contour lists funnel into one
 * change event, while the colour-glyph and anchor lists are reached through the owner and have no
 * handler here. The boxes are cached until invalidated and then rebuilt together at the next read.
 * The control point is recentred just as lazily: a reset only sets a flag, and the next read moves
 * the point.
 */
#include "outline/glyphlayerselection.h"

#include "outline/outlineelements.h"

namespace qm {

// ---------------------------------------------------------------------------
// TGlyphLayerSelection

TGlyphLayerSelection::TGlyphLayerSelection(ILayerSelectionOwner* aOwner) : fOwner(aOwner) {
  fElementSelection.SetOnNotify([this](const TElementSelectionItem&, TListNotification) { DoChange(); });
  fPointSelection.SetOnNotify([this](const TPointSelectionItem&, TListNotification) { DoChange(); });
  // The recentre request goes out before the change event, so a listener that reacts to the event
  // finds it already made.
  fContourSelection.SetOnNotify([this](const TContourSelectionItem&, TListNotification) {
    fOwner->ResetControlPointContours();
    DoChange();
  });
}

TGlyphLayerSelection::~TGlyphLayerSelection() {
  fElementSelection.SetOnNotify(nullptr);
  fPointSelection.SetOnNotify(nullptr);
  fContourSelection.SetOnNotify(nullptr);
}

void TGlyphLayerSelection::DoChange() {
  if (fOnChange) fOnChange(this);
}

// The decided mode is stored without a change event, and a later change of the drawing mode no
// longer affects it. An unhandled drawing mode leaves smUnknown in place, so the next call asks
// the owner again.
TElementSelectionMode TGlyphLayerSelection::SelectionModeForw() {
  if (fSelectionMode == TElementSelectionMode::smUnknown) {
    switch (fOwner->GlyphDrawModeNormalized()) {
      case TGlyphDrawMode::gdmMonochrome:
        fSelectionMode = TElementSelectionMode::smElement;
        break;
      case TGlyphDrawMode::gdmColorCOLR:
        fSelectionMode = TElementSelectionMode::smColorCOLR;
        break;
      case TGlyphDrawMode::gdmColorSVG:
        fSelectionMode = TElementSelectionMode::smColorSVG;
        break;
      default:
        break;
    }
  }
  return fSelectionMode;
}

void TGlyphLayerSelection::SetSelectionModeForw(TElementSelectionMode aValue) {
  // Compares with the stored field, which may still be smUnknown; setting the very mode that a
  // first read would have chosen therefore still raises the event.
  if (aValue == fSelectionMode) return;
  fSelectionMode = aValue;
  DoChange();
}

void TGlyphLayerSelection::SetContourSelectionModeForw(TContourSelectionMode aValue) {
  if (aValue == fContourSelection.ContourSelectionMode()) return;
  fContourSelection.SetContourSelectionMode(aValue);
  DoChange();
}

void TGlyphLayerSelection::SetPointSelectionMode(TPointSelectionMode aValue) {
  if (aValue == fPointSelection.PointSelectionMode()) return;
  fPointSelection.SetPointSelectionMode(aValue);
  DoChange();
}

// Picks the handles from the sub-mode of the active selection mode: smPoint with psmResize gives
// usResize, whatever the contour mode is. The colour modes and an undecided mode give usNone.
TUserSelector TGlyphLayerSelection::UserSelector() {
  const TElementSelectionMode mode = SelectionModeForw();
  if (mode == TElementSelectionMode::smElement) {
    switch (fContourSelection.ContourSelectionMode()) {
      case TContourSelectionMode::csmResize:
        return TUserSelector::usResize;
      case TContourSelectionMode::csmRotateAndSkew:
        return TUserSelector::usRotateAndSkew;
      default:
        return TUserSelector::usNone;
    }
  }
  if (mode == TElementSelectionMode::smPoint) {
    switch (fPointSelection.PointSelectionMode()) {
      case TPointSelectionMode::psmMove:
        return TUserSelector::usMove;
      case TPointSelectionMode::psmResize:
        return TUserSelector::usResize;
      case TPointSelectionMode::psmRotateAndSkew:
        return TUserSelector::usRotateAndSkew;
      default:
        return TUserSelector::usNone;
    }
  }
  return TUserSelector::usNone;
}

void TGlyphLayerSelection::Assign(TGlyphLayerSelection& aSource) {
  if (&aSource == this) return;
  // The colour-glyph list belongs to the glyph, so this changes it for every layer of the target's
  // glyph.
  ColorGlyphSelection().Assign(aSource.ColorGlyphSelection());
  fElementSelection.Assign(aSource.fElementSelection);
  fPointSelection.Assign(aSource.fPointSelection);
  // Copied directly, without a change event of its own. An smUnknown source leaves this layer to
  // decide from its own glyph's drawing mode.
  fSelectionMode = aSource.fSelectionMode;
}

// The sub-modes are written straight to the lists, so the DoChange of this class's setters is not
// run for them. The selection mode stays as it is.
void TGlyphLayerSelection::Clear() {
  ClearSelections();
  fContourSelection.SetContourSelectionMode(TContourSelectionMode::csmResize);
  fPointSelection.SetPointSelectionMode(TPointSelectionMode::psmMove);
}

void TGlyphLayerSelection::ClearSelections() {
  ColorGlyphSelection().Clear();
  fElementSelection.Clear();
  fContourSelection.Clear();
  fPointSelection.Clear();
  AnchorSelection().Clear();
}

void TGlyphLayerSelection::SelectAllElements() {
  fElementSelection.Clear();
  const int count = fOwner->SelectionElements().Count();
  for (int i = 0; i < count; ++i) fElementSelection.AddSelection(i);
}

void TGlyphLayerSelection::SelectAllContours() {
  fElementSelection.Clear();
  const TOutlineElements& elements = fOwner->SelectionElements();
  for (int i = 0; i < elements.Count(); ++i)
    if (elements[i]->AsPath()) fElementSelection.AddSelection(i);
}

// Adds to the points already selected instead of clearing first. The first number of each pair is
// an index in the element list, where components count too: with a component at 0 and a
// three-point path at 1, the pairs are (1,0), (1,1) and (1,2).
void TGlyphLayerSelection::SelectAllPoints() {
  const TOutlineElements& elements = fOwner->SelectionElements();
  for (int e = 0; e < elements.Count(); ++e)
    if (const TOutlinePath* path = elements[e]->AsPath())
      for (int i = 0; i < path->Contour().Count(); ++i) fPointSelection.AddSelection(e, i);
}

// Each point flips on its own: if only point 0 of a three-point path was selected, points 1 and 2
// are selected afterwards.
void TGlyphLayerSelection::InvertAllPoints() {
  const TOutlineElements& elements = fOwner->SelectionElements();
  for (int e = 0; e < elements.Count(); ++e)
    if (const TOutlinePath* path = elements[e]->AsPath())
      for (int i = 0; i < path->Contour().Count(); ++i) fPointSelection.ToggleSelection(e, i);
}

void TGlyphLayerSelection::InvertAllElements() {
  const int count = fOwner->SelectionElements().Count();
  for (int i = 0; i < count; ++i) fElementSelection.ToggleSelection(i);
}

void TGlyphLayerSelection::SelectAllColorGlyphs() {
  const int count = fOwner->GlyphColorLayerCount();
  for (int i = 0; i < count; ++i) ColorGlyphSelection().AddSelection(i);
}

void TGlyphLayerSelection::InvertAllColorGlyphs() {
  const int count = fOwner->GlyphColorLayerCount();
  for (int i = 0; i < count; ++i) ColorGlyphSelection().ToggleSelection(i);
}

void TGlyphLayerSelection::SelectFirstElement() {
  fElementSelection.Clear();
  if (!fOwner->SelectionElements().IsEmpty()) fElementSelection.AddSelection(0);
}

void TGlyphLayerSelection::SelectFirstContour() {
  fElementSelection.Clear();
  TOutlinePath* path = nullptr;
  if (fOwner->SelectionElements().FindFirstPath(path)) fElementSelection.AddSelection(path->ElementIndex());
}

void TGlyphLayerSelection::SelectFirstComponent() {
  fElementSelection.Clear();
  TOutlineComponent* component = nullptr;
  if (fOwner->SelectionElements().FindFirstComponent(component))
    fElementSelection.AddSelection(component->ElementIndex());
}

// Only the first path is considered; if it has no points, the selection ends up empty even when
// later paths have some.
void TGlyphLayerSelection::SelectFirstPoint() {
  fPointSelection.Clear();
  TOutlinePath* path = nullptr;
  if (fOwner->SelectionElements().FindFirstPath(path) && !path->Contour().IsEmpty())
    fPointSelection.AddSelection(path->ElementIndex(), 0);
}

// Marks the selected elements, then compares each mark with the element's kind. For a path at 0
// and a component at 1, selecting {0} gives true, while {0,1} or an empty selection gives false. A
// layer without elements gives true.
bool TGlyphLayerSelection::AllContoursSelected() {
  TOutlineElements& elements = fOwner->SelectionElements();
  // Marks left from earlier use would otherwise count as selected.
  elements.ClearMarks();
  for (const TElementSelectionItem& item : fElementSelection)
    if (elements.ValidIndex(item.ElementIndex)) elements[item.ElementIndex]->MarkSelected();
  for (const TOutlineElement* e : elements) {
    const bool ok = e->AsPath() ? e->GetSelected() : !e->GetSelected();
    if (!ok) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// TSelectionBoundingBoxes

TSelectionBoundingBoxes::TSelectionBoundingBoxes(ILayerSelectionOwner* aOwner, TGlyphLayerSelection* aSelection)
    : fOwner(aOwner), fSelection(aSelection) {}

// The two recentre requests exclude each other, so the last one made decides which box the control
// point is centred on.
void TSelectionBoundingBoxes::ResetControlPointContour() {
  fRecalcControlPointContour = true;
  fRecalcControlPointPoint = false;
}

void TSelectionBoundingBoxes::ResetControlPointPoint() {
  fRecalcControlPointPoint = true;
  fRecalcControlPointContour = false;
}

void TSelectionBoundingBoxes::EnsureCalculated() {
  if (!fFieldsCalculated) CalculateBoundingBoxes();
}

void TSelectionBoundingBoxes::CalculateBoundingBoxes() {
  // Set before the work, so a read of a box made during the calculation does not start it again.
  fFieldsCalculated = true;
  fColorGlyphSelectionBoundingBoxUnits = {};
  fSelectionBoundingBoxUnitsElements = {};
  fPointSelectionBoundingBoxUnits = {};

  // The first box found is taken as it is. A union with the zeroed start value would stretch the
  // result to the origin: a box from 100 to 200 would become 0 to 200. Skipped items leave the
  // flag set, and a selection with no usable item keeps the zero rectangle.
  bool first = true;
  for (const TElementSelectionItem& item : fSelection->ColorGlyphSelection()) {
    TDoubleRect box;
    if (!fOwner->GlyphColorLayerInkBox(item.ElementIndex, box)) continue;
    fColorGlyphSelectionBoundingBoxUnits = first ? box : UnionDoubleRect(fColorGlyphSelectionBoundingBoxUnits, box);
    first = false;
  }

  TOutlineElements& elements = fOwner->SelectionElements();
  first = true;
  for (const TElementSelectionItem& item : fSelection->ElementSelection()) {
    // The selection can hold indices the element list does not have; they are passed over.
    if (!elements.ValidIndex(item.ElementIndex)) continue;
    const TDoubleRect box = elements[item.ElementIndex]->VisualBoundingBox();
    fSelectionBoundingBoxUnitsElements = first ? box : UnionDoubleRect(fSelectionBoundingBoxUnitsElements, box);
    first = false;
  }

  first = true;
  for (const TPointSelectionItem& item : fSelection->PointSelection()) {
    TTrueTypePoint* node = nullptr;
    if (!elements.GetNode(item, node)) continue;
    // A single selected point gives a box of no size at its coordinate; each further point widens
    // it.
    if (first)
      fPointSelectionBoundingBoxUnits = DoubleRectFromCoordinate(node->Coordinate);
    else
      fPointSelectionBoundingBoxUnits = IncludeCoordinateInRect(fPointSelectionBoundingBoxUnits, node->Coordinate);
    first = false;
  }
}

TDoubleRect TSelectionBoundingBoxes::ColorGlyph() {
  EnsureCalculated();
  return fColorGlyphSelectionBoundingBoxUnits;
}

TDoubleRect TSelectionBoundingBoxes::Elements() {
  EnsureCalculated();
  return fSelectionBoundingBoxUnitsElements;
}

TDoubleRect TSelectionBoundingBoxes::Point() {
  EnsureCalculated();
  return fPointSelectionBoundingBoxUnits;
}

TCoordinatePoint TSelectionBoundingBoxes::ElementCorner(TCornerKind aCornerKind) {
  return DoubleRectCornerKindPoint(Elements(), aCornerKind);
}

TCoordinatePoint TSelectionBoundingBoxes::PointCorner(TCornerKind aCornerKind) {
  return DoubleRectCornerKindPoint(Point(), aCornerKind);
}

// The centre comes from the cached boxes, so after a selection or outline change Invalidate has to
// precede this read. An element box from 100 to 300 across and 0 to 500 up gives (200, 250).
TCoordinatePoint TSelectionBoundingBoxes::ControlPoint() {
  if (fRecalcControlPointContour) {
    // Cleared before the point is set, because SetControlPoint may call a listener that reads
    // ControlPoint again; with the flag still up that read would recentre once more.
    fRecalcControlPointContour = false;
    SetControlPoint(ElementCorner(TCornerKind::ckMiddle));
  }
  if (fRecalcControlPointPoint) {
    fRecalcControlPointPoint = false;
    SetControlPoint(PointCorner(TCornerKind::ckMiddle));
  }
  return fControlPointUnits;
}

// Leaves pending recentre requests standing, so the next ControlPoint read after a reset replaces
// a value written here in between.
void TSelectionBoundingBoxes::SetControlPoint(const TCoordinatePoint& aValue) {
  if (aValue.X == fControlPointUnits.X && aValue.Y == fControlPointUnits.Y) return;
  fControlPointUnits = aValue;
  if (fOnChange) fOnChange(this);
}

}  // namespace qm
