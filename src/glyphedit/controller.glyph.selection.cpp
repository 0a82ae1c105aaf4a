// Selection modes, queries and commands; the hit tests of bearings and
// guidelines, the lasso and the slanted rectangle; guidelines from the
// selection; the status texts.
#include <cmath>
#include <numbers>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/guidelinesettings.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "document/smarttext.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/texts.glyphstatus.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.corners.h"
#include "geometry/outlinecontours.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/glyphstatustexts.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

using M = TGlyphMode;

// Folds an angle in radians into degrees above -180 and up to and including 180, so 270 degrees
// reads as -90 and -180 reads as 180. It adds or subtracts a single turn, which is enough for
// inputs above -540 and up to 540 degrees.
double ToDegreesHalfOpen(double aRadians) {
  double d = aRadians * 180.0 / std::numbers::pi;
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

QString StatusText(const char* aKey) { return GlyphStatusText(QString::fromLatin1(aKey)); }

}  // namespace

// ---- modes

TElementSelectionMode TControllerGlyph::SelectionMode() {
  // Without a valid glyph or an active layer the answer is smUnknown, which matches none of the
  // modes tested by the queries and commands, so they fall through to doing nothing.
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  return layer != nullptr ? layer->SelectionMode() : TElementSelectionMode::smUnknown;
}

// Does nothing when the mode is unchanged, so a repeated call neither clears a selection nor
// interrupts a running tool. A real change is wrapped in one font update.
void TControllerGlyph::SetSelectionMode(TElementSelectionMode aValue) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr || layer->SelectionMode() == aValue) return;
  BeginFontUpdate();
  layer->Selection().SetSelectionModeForw(aValue);
  // In SVG mode HasSelection reports no selection whatever the colour glyph list holds, so the
  // list is emptied on entry rather than left filled out of sight.
  if (aValue == TElementSelectionMode::smColorSVG) layer->Selection().ClearColorGlyphSelection();
  // A tool or drag begun in the old selection mode would go on working with elements or points
  // that the new mode does not use, so the glyph mode falls back to none.
  if (fGlyphMode != M::GM_None) SetGlyphMode(M::GM_None);
  EndFontUpdate();
}

bool TControllerGlyph::InColorEditMode() {
  if (!ValidGlyph()) return false;
  const TElementSelectionMode mode = SelectionMode();
  return mode == TElementSelectionMode::smColorCOLR || mode == TElementSelectionMode::smColorSVG;
}

// Falls back to resizing when there is no layer, so callers get a usable mode without checking for
// a layer first.
TContourSelectionMode TControllerGlyph::ContourSelectionMode() {
  TBaseGlyphLayer* layer = ActiveLayer();
  return layer != nullptr ? layer->ContourSelectionMode() : TContourSelectionMode::csmResize;
}

void TControllerGlyph::SetContourSelectionMode(TContourSelectionMode aValue) {
  if (TBaseGlyphLayer* layer = ActiveLayer()) layer->SetContourSelectionMode(aValue);
}

TPointSelectionMode TControllerGlyph::PointSelectionMode() {
  TBaseGlyphLayer* layer = ActiveLayer();
  return layer != nullptr ? layer->PointSelectionMode() : TPointSelectionMode::psmMove;
}

// The early return on an equal mode matters: setting psmRotateAndSkew again would otherwise reset
// a control point that has been moved since.
void TControllerGlyph::SetPointSelectionMode(TPointSelectionMode aValue) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr || layer->PointSelectionMode() == aValue) return;
  // Rotating starts about the middle of the points.
  if (aValue == TPointSelectionMode::psmRotateAndSkew) layer->SelectionBoundingBoxes().ResetControlPointPoint();
  layer->SetPointSelectionMode(aValue);
}

TCoordinatePoint TControllerGlyph::ContourSelectionControlPointUnits() {
  TBaseGlyphLayer* layer = ActiveLayer();
  return layer != nullptr ? layer->SelectionBoundingBoxes().ControlPoint() : TCoordinatePoint{};
}

void TControllerGlyph::SetContourSelectionControlPointUnits(const TCoordinatePoint& aValue) {
  if (TBaseGlyphLayer* layer = ActiveLayer()) layer->SelectionBoundingBoxes().SetControlPoint(aValue);
}

// ---- queries

int32_t TControllerGlyph::NumberOfSelectedElements() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr || layer->SelectionMode() != TElementSelectionMode::smElement) return 0;
  return layer->Selection().ElementSelection().Count();
}

int32_t TControllerGlyph::NumberOfSelectedPoints() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr || layer->SelectionMode() != TElementSelectionMode::smPoint) return 0;
  return layer->Selection().PointSelection().Count();
}

int32_t TControllerGlyph::NumberOfSelectedColorGlyphs() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  return layer != nullptr ? layer->Selection().ColorGlyphSelection().Count() : 0;
}

// Takes the larger of the outline's own count and its composite count, so a glyph built from
// components does not report zero just because it has no points of its own. NumberOfContours
// follows the same rule.
int32_t TControllerGlyph::NumberOfPoints() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return 0;
  return std::max(layer->Outline().NumberOfPoints(), layer->Outline().NumberOfCompositePoints());
}

int32_t TControllerGlyph::NumberOfContours() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return 0;
  return std::max(layer->Outline().NumberOfContours(), layer->Outline().NumberOfCompositeContours());
}

int32_t TControllerGlyph::NumberOfCompositeGlyphMembers() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  return layer != nullptr ? layer->Outline().NumberOfComponentsElements() : 0;
}

// This and the two box queries after it return a default rectangle when there is no glyph or
// layer. Callers that must tell this from a real box should ask HasSelection first.
TDoubleRect TControllerGlyph::SelectionBoundingBoxUnitsElements() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  return layer != nullptr ? layer->SelectionBoundingBoxes().Elements() : TDoubleRect{};
}

TDoubleRect TControllerGlyph::PointSelectionBoundingBoxUnits() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  return layer != nullptr ? layer->SelectionBoundingBoxes().Point() : TDoubleRect{};
}

TDoubleRect TControllerGlyph::ColorGlyphSelectionBoundingBoxUnits() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  return layer != nullptr ? layer->SelectionBoundingBoxes().ColorGlyph() : TDoubleRect{};
}

bool TControllerGlyph::HasSelection() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return false;
  const TElementSelectionMode mode = layer->SelectionMode();
  // The colour modes are settled first: COLR depends on the colour glyph selection, and SVG gives
  // false in every case. The other modes look just at the list that belongs to them, so points
  // left selected do not count in element mode.
  if (InColorEditMode())
    return mode == TElementSelectionMode::smColorCOLR && layer->Selection().ColorGlyphSelection().Count() > 0;
  return (mode == TElementSelectionMode::smPoint && layer->Selection().PointSelection().Count() > 0) ||
         (mode == TElementSelectionMode::smElement && layer->Selection().ElementSelection().Count() > 0);
}

// True as soon as one selected point is a corner of a path. The loop reads the point selection
// without asking for the selection mode.
bool TControllerGlyph::CanExtendCorner() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return false;
  TOutlineElements& elements = layer->Outline().Elements();
  for (const TPointSelectionItem& item : layer->Selection().PointSelection()) {
    TOutlinePath* path = nullptr;
    // The order of the tests matters: ElementAsPath must succeed before path is used, and the
    // index must lie within the contour before IsCornerNode reads it. A selected item that is not
    // a path, or whose index is out of range, is passed over.
    if (elements.ElementAsPath(item.ElementIndex, path) && item.PointIndex >= 0 &&
        item.PointIndex < path->Contour().Count() && IsCornerNode(path->Contour(), item.PointIndex))
      return true;
  }
  return false;
}

bool TControllerGlyph::CanSetFirstPoint() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return false;
  TOutlineElements& elements = layer->Outline().Elements();
  for (const TPointSelectionItem& item : layer->Selection().PointSelection()) {
    TOutlinePath* path = nullptr;
    TTrueTypePoint* node = nullptr;
    if (!elements.ElementAsPath(item.ElementIndex, path) || !elements.GetNode(item, node)) continue;
    // In a cubic CFF contour the start must be an on-curve point, so a selected control point does
    // not qualify there. For the other curve types any selected node that can be found is enough.
    if (path->Contour().BezierCurve() != TBezierCurve::bcCubicCFF || node->OnCurve) return true;
  }
  return false;
}

// ---- commands

void TControllerGlyph::SelectAll() {
  // While typing, the text line is what is selected.
  if (fGlyphMode == TGlyphMode::GM_TextToolStarted) {
    SmartText().ChangeCurrent(TCursorAction::caSelectAll, false);
    return;
  }
  // Outside text typing, selecting all is refused unless the controller is in normal mode, so a
  // drag or tool under way does not have its selection changed beneath it.
  if (!InNormalMode()) return;
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  BeginFontUpdate();
  TGlyphLayerSelection& selection = layer->Selection();
  const TElementSelectionMode mode = layer->SelectionMode();
  // In SVG mode this branch is entered but selects nothing, which also keeps the element and point
  // branches below from running in a colour mode.
  if (InColorEditMode()) {
    if (mode == TElementSelectionMode::smColorCOLR) selection.SelectAllColorGlyphs();
  } else if (layer->Outline().NumberOfContours() == 0) {
    // An outline without contours of its own, such as one made of components, has no contours or
    // points to choose from here, so its elements are selected even in point mode.
    selection.SelectAllElements();
  } else if (mode == TElementSelectionMode::smElement) {
    // Works in two steps: the first call selects the contours, and a call made when all contours
    // are selected already widens the selection to every element, components included.
    if (selection.AllContoursSelected())
      selection.SelectAllElements();
    else
      selection.SelectAllContours();
  } else if (mode == TElementSelectionMode::smPoint) {
    selection.SelectAllPoints();
  }
  EndFontUpdate();
}

void TControllerGlyph::InvertSelection() {
  if (!InNormalMode()) return;
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  BeginFontUpdate();
  switch (layer->SelectionMode()) {
    case TElementSelectionMode::smColorCOLR: layer->Selection().InvertAllColorGlyphs(); break;
    case TElementSelectionMode::smElement: layer->Selection().InvertAllElements(); break;
    case TElementSelectionMode::smPoint: layer->Selection().InvertAllPoints(); break;
    // SVG and unknown modes have nothing to invert. They leave through here and still reach
    // EndFontUpdate, which keeps the update calls paired.
    default: break;
  }
  EndFontUpdate();
}

void TControllerGlyph::SelectNext(bool aReplace) { SelectNextOrPrevious(true, aReplace); }
void TControllerGlyph::SelectPrevious(bool aReplace) { SelectNextOrPrevious(false, aReplace); }

// Steps from the first entry of the current selection, or selects the first element or point when
// nothing is selected. With aReplace the old selection is dropped; without it the neighbour is
// added to it. Colour modes pass through with no change.
void TControllerGlyph::SelectNextOrPrevious(bool aNext, bool aReplace) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  TGlyphLayerSelection& selection = layer->Selection();
  TOutlineElements& elements = layer->Outline().Elements();
  BeginFontUpdate();
  if (layer->SelectionMode() == TElementSelectionMode::smElement && elements.Count() > 0) {
    if (selection.ElementSelection().Count() == 0) {
      selection.SelectFirstElement();
    } else {
      const int first = selection.ElementSelection()[0].ElementIndex;
      const int count = elements.Count();
      // Steps around the ends of the element list. Adding count before the modulo keeps the value
      // from going negative: with 5 elements, going back from 0 gives (0 - 1 + 5) % 5 = 4, and
      // going on from 4 gives 0.
      const int next = aNext ? (first + 1) % count : (first - 1 + count) % count;
      if (aReplace) selection.ClearElementSelection();
      selection.AddElementSelection(next);
    }
    // Each step in element mode returns the handles to resizing, so a rotate and skew state does
    // not carry over to the newly selected element.
    layer->SetContourSelectionMode(TContourSelectionMode::csmResize);
  } else if (layer->SelectionMode() == TElementSelectionMode::smPoint) {
    if (selection.PointSelection().Count() == 0) {
      selection.SelectFirstPoint();
    } else {
      // Taken as a copy, not a reference, because the selection it comes from may be cleared below
      // while its element index is still needed.
      const TPointSelectionItem first = selection.PointSelection()[0];
      TOutlinePath* path = nullptr;
      if (elements.ElementAsPath(first.ElementIndex, path) && path->Contour().Count() > 0) {
        // The sum may be -1 or one past the last point, and RealIndex is relied on to bring it
        // back into the contour. The 64-bit cast keeps the addition itself from overflowing. The
        // count was checked above, since an empty contour has no neighbour to step to.
        const int next = path->Contour().RealIndex(int64_t(first.PointIndex) + (aNext ? 1 : -1));
        if (aReplace) selection.ClearPointSelection();
        selection.AddPointSelection(first.ElementIndex, next);
      }
    }
  }
  EndFontUpdate();
}

// The index is checked before anything changes, so a bad one leaves mode, selection and zoom as
// they were. The mode is set first and the selections cleared next, so the new element ends up as
// the sole selection in the mode that shows it.
void TControllerGlyph::SelectAndCenterContour(int32_t aElementIndex) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr || !layer->Outline().Elements().ValidIndex(aElementIndex)) return;
  BeginFontUpdate();
  layer->Selection().SetSelectionModeForw(TElementSelectionMode::smElement);
  layer->Selection().ClearSelections();
  layer->Selection().AddElementSelection(aElementIndex);
  EndFontUpdate();
  // Zooming waits until the font update has ended, as it works from the selection just made.
  ZoomToSelection(0.4);
}

void TControllerGlyph::SelectAndCenterPoint(int32_t aContourIndex, int32_t aPointIndex) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  TTrueTypePoint* node = nullptr;
  // GetNode serves as the validity test for both indexes at once; the node it returns is not used
  // further. A pair that names no node leaves the selection alone.
  if (layer == nullptr || !layer->Outline().Elements().GetNode(aContourIndex, aPointIndex, node)) return;
  BeginFontUpdate();
  layer->Selection().SetSelectionModeForw(TElementSelectionMode::smPoint);
  layer->Selection().ClearSelections();
  layer->Selection().AddPointSelection(aContourIndex, aPointIndex);
  EndFontUpdate();
  ZoomToSelection(0.75);
}

// Shows a glyph and fits the selection mode to it. A glyph with colour glyphs enters COLR, one
// with other colour enters SVG, and a plain glyph leaves a colour mode for element mode. If a
// colour mode is active already, a coloured glyph keeps it, even when it is the other of the two.
void TControllerGlyph::SelectGlyph(TGlyphContainer* aGlyph) {
  SetGlyphContainer(aGlyph);
  // The container is set before this test, and aGlyph is dereferenced after it, so the order of
  // these steps must stay.
  if (!ValidGlyph()) return;
  const TElementSelectionMode mode = SelectionMode();
  const bool colourMode = mode == TElementSelectionMode::smColorCOLR || mode == TElementSelectionMode::smColorSVG;
  if (!aGlyph->ColorGlyphs().IsEmpty()) {
    if (!colourMode) SetSelectionMode(TElementSelectionMode::smColorCOLR);
  } else if (aGlyph->HasColor()) {
    if (!colourMode) SetSelectionMode(TElementSelectionMode::smColorSVG);
  } else if (colourMode) {
    SetSelectionMode(TElementSelectionMode::smElement);
  }
}

void TControllerGlyph::SetViewLayer(TBaseLayer* aLayer) {
  // A null layer means keep the current one, and a layer already shown is ignored, which spares a
  // needless refresh.
  if (aLayer == nullptr || fBaseLayerInstance->Matches(aLayer)) return;
  fBaseLayerInstance->SetLayer(aLayer);
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
}

void TControllerGlyph::SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
  // The layer is switched first, so that SelectGlyph sets the glyph and reads its selection mode
  // with the new layer in place.
  SetViewLayer(aLayer);
  SelectGlyph(aGlyph);
}

// Rotates by degrees; the angle is turned into radians for the calls below. With points selected
// in point mode just those turn. Otherwise the selected elements do, and an empty element
// selection is first widened to all elements.
void TControllerGlyph::RotateSelection(double aAngleDegrees) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  // Selected points turn about their own centre, the other points stay.
  if (layer->SelectionMode() == TElementSelectionMode::smPoint && layer->Selection().PointSelection().Count() > 0) {
    const TCoordinatePoint centre = layer->SelectionBoundingBoxes().Point().CenterPoint();
    ApplyRotation(aAngleDegrees * std::numbers::pi / 180.0, centre);
    return;
  }
  BeginFontUpdate();
  if (layer->Selection().ElementSelection().Count() == 0) layer->Selection().SelectAllElements();
  // The centre is read after the selection may have been widened, so that with nothing selected
  // the glyph turns about the middle of its whole outline.
  const TCoordinatePoint centre = layer->SelectionBoundingBoxes().Elements().CenterPoint();
  TCM m = MatrixIdentity();
  // The rotation sits between a move by the centre and the opposite move, which keeps the centre
  // fixed. Rotating without this pair would turn the elements about the origin and shift them
  // across the glyph.
  MatrixTranslate(m, centre.X, centre.Y);
  MatrixRotate(m, aAngleDegrees * std::numbers::pi / 180.0);
  MatrixTranslate(m, -centre.X, -centre.Y);
  EndFontUpdate();
  fSelection.GlyphTransformSelectedElements(QStringLiteral("Rotate Elements"), m);
}

// ---- hit tests

bool TControllerGlyph::WithinRadius(const TPoint& a, const TPoint& b, double r) {
  const double dx = a.X - b.X, dy = a.Y - b.Y;
  return dx * dx + dy * dy < r * r;
}

// Tells whether the mouse has moved far enough from where it went down to count as a drag rather
// than a click. A distance equal to fDragDist passes. After that, aKind picks what must hold for
// the drag to begin; kinds without a case need nothing more.
bool TControllerGlyph::DragThresholdPassed(int32_t aKind) {
  if (WithinRadius(fMouseMoveData.fPointFirst, fMouseMoveData.fPointLast, fDragDist)) return false;
  switch (aKind) {
    case 1: return HasActiveLayer();
    case 3:
    case 4: return ActiveMasterUnlocked();
    case 5: return AnchorsEditable();
    default: return true;
  }
}

// Asks whether a node lies in the hit rectangle around a canvas position. The element, point and
// node found are discarded, so this leaves the selection untouched.
bool TControllerGlyph::PointsNear(int32_t aX, int32_t aY) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return false;
  int element = -1, point = -1;
  TTrueTypePoint* node = nullptr;
  return layer->Outline().Elements().BestPointInRectangle(HitRectUnits(aX, aY), nullptr, {}, element, point, node);
}

// Tests one bearing line against a canvas position, with aWhich 1 for left, 2 for right, 3 for top
// and 4 for bottom; other values give false. A line that is not among the displayed metric lines
// cannot be hit.
bool TControllerGlyph::BearingLineAt(const TPoint& aPoint, int32_t aWhich) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return false;
  const TMetricReferenceLines lines = Project().Settings().Metrics().Lines();
  const TCoordinatePoint p = CanvasToUnits(aPoint.X, aPoint.Y);
  // The margin is held in pixels and converted here, so the lines are equally easy to grab at each
  // zoom level while the distance is measured in font units.
  const double margin = PixelsToUnits(fSelectionMargin);
  double distance = 0;
  if (aWhich == 1 || aWhich == 2) {
    if (!lines.Contains(aWhich == 1 ? TMetricReferenceLine::mrlLeftSideBearing
                                    : TMetricReferenceLine::mrlRightSideBearing))
      return false;
    // The bearing positions hold the layer's horizontal offset already.
    const double x = aWhich == 1 ? MetricsLeft() : MetricsRight();
    // The side bearings follow the italic slant, so the distance is taken to a slanted line
    // through (x, 0) on the baseline. With an italic angle of 0 this is 90 degrees, a plain
    // vertical line.
    const double angle = Font().ItalicAngle(fBaseLayerInstance->Layer()) + 90;
    distance = TIntersecting::DistancePointToLine(TCoordinatePoint{x, 0}, angle, p);
  } else if (aWhich == 3 || aWhich == 4) {
    if (!Font().IncludesVertical() ||
        !lines.Contains(aWhich == 3 ? TMetricReferenceLine::mrlTopSideBearing
                                    : TMetricReferenceLine::mrlBottomSideBearing))
      return false;
    distance = std::fabs(p.Y - (aWhich == 3 ? MetricsTop() : MetricsBottom()));
  } else {
    return false;
  }
  return distance <= margin;
}

// Starts a bearing drag if the left button is down on a visible, unlocked line. Lines are tried as
// left, right, top, bottom and the first hit wins, so where left and right coincide the left one
// is taken.
bool TControllerGlyph::BearingAt(TShiftState aShift, int32_t aX, int32_t aY) {
  TMetricsSettings& metrics = Project().Settings().Metrics();
  if (!metrics.Visible() || metrics.Locked() || !fLeftMouseButtonDown) return false;
  (void)aShift;
  const TPoint p{aX, aY};
  for (int which = 1; which <= 4; ++which) {
    if (!BearingLineAt(p, which)) continue;
    // Computes the mode from the line number, 1 giving the left start mode and 3 the one two
    // places later. This needs the four bearing start modes to stay consecutive in TGlyphMode, in
    // the order left, right, top, bottom.
    SetGlyphMode(static_cast<TGlyphMode>(static_cast<int>(M::GM_MoveBearingLeftStart) + which - 1));
    SetCursor(which <= 2 ? TEditorCursor::ecHSplit : TEditorCursor::ecVSplit);
    return true;
  }
  return false;
}

void TControllerGlyph::ResetGuidelineHit() {
  TheHorizontalGuidelineIndex = TheVerticalGuidelineIndex = TheDiagonalGuidelineIndex = -1;
  // Cancels a guideline drag that was prepared but not carried on. The test is a range over enum
  // values, so reordering TGlyphMode or inserting a mode between these two changes what gets
  // cancelled.
  if (static_cast<int>(fGlyphMode) >= static_cast<int>(M::GM_MoveGuidelineDiagonalStart) &&
      static_cast<int>(fGlyphMode) <= static_cast<int>(M::GM_MoveGuidelineVerticalAngleStart))
    SetGlyphMode(M::GM_None);
}

bool TControllerGlyph::FindGuidelineAt(int32_t aX, int32_t aY) {
  // The old hit is dropped before the visibility test, so hidden or locked guidelines cannot leave
  // an earlier index behind.
  ResetGuidelineHit();
  TGuideLineSettings& g = Guidelines();
  if (!g.ShowGuideLines() || g.LockGuideLines()) return false;
  // The pixel margin above and below the cursor becomes a range in units. The two ends may come
  // out in either order, since canvas and font heights can run in opposite directions, so min and
  // max put them right.
  const double y1 = CanvasToUnits(aX, aY + fSelectionMargin).Y;
  const double y2 = CanvasToUnits(aX, aY - fSelectionMargin).Y;
  TheHorizontalGuidelineIndex = g.GuidelinesHorizontal().PositionAtGuideLine(std::min(y1, y2), std::max(y1, y2));
  if (TheHorizontalGuidelineIndex < 0) {
    const double x1 = CanvasToUnits(aX - fSelectionMargin, aY).X;
    const double x2 = CanvasToUnits(aX + fSelectionMargin, aY).X;
    TheVerticalGuidelineIndex = g.GuidelinesVertical().PositionAtGuideLine(std::min(x1, x2), std::max(x1, x2));
  }
  // Horizontal guidelines are tried first, then vertical, then diagonal, each when the earlier
  // ones missed. So at most one of the three indexes is 0 or more, and GuidelineAt relies on that
  // for its branches.
  if (TheHorizontalGuidelineIndex < 0 && TheVerticalGuidelineIndex < 0) {
    int32_t index = -1;
    if (g.GuidelinesDiagonal().GuidelineAtPos(CanvasToUnits(aX, aY), PixelsToUnits(fSelectionMargin), index,
                                              TheDiagonalCrossPoint))
      TheDiagonalGuidelineIndex = index;
  }
  return TheHorizontalGuidelineIndex >= 0 || TheVerticalGuidelineIndex >= 0 || TheDiagonalGuidelineIndex >= 0;
}

// Turns a guideline hit into the matching start mode, cursor and moving guideline. Shift prepares
// a change of angle and takes precedence over Ctrl, which here affects the cursor alone.
bool TControllerGlyph::GuidelineAt(TShiftState aShift, int32_t aX, int32_t aY) {
  if (!FindGuidelineAt(aX, aY)) return false;
  TGuideLineSettings& g = Guidelines();
  const bool shift = aShift.Contains(TShiftStateFlag::ssShift);
  const bool ctrl = IncludesCtrl(aShift);
  const TCoordinatePoint cursor = CanvasToUnits(aX, aY);
  TGuideline* guideline = nullptr;
  if (TheHorizontalGuidelineIndex >= 0) {
    guideline = g.GuidelinesHorizontal().Get(TheHorizontalGuidelineIndex);
    fDragData.SetMovingGuideline(guideline);
    if (shift) {
      // An angle drag starts from the spot on the guideline nearest to the cursor, not from the
      // cursor itself, which may be up to the selection margin away. Otherwise that small gap
      // would go into the starting point.
      fDragData.SnapStart(guideline->NearestPointOnGuideline(cursor));
      SetGlyphMode(M::GM_MoveGuidelineHorizontalAngleStart);
      SetCursor(TEditorCursor::ecGuidelineAngle);
    } else {
      SetGlyphMode(M::GM_MoveGuidelineHorizontalStart);
      SetCursor(ctrl ? TEditorCursor::ecDuplicate : TEditorCursor::ecVSplit);
    }
  } else if (TheVerticalGuidelineIndex >= 0) {
    guideline = g.GuidelinesVertical().Get(TheVerticalGuidelineIndex);
    fDragData.SetMovingGuideline(guideline);
    if (shift) {
      fDragData.SnapStart(guideline->NearestPointOnGuideline(cursor));
      SetGlyphMode(M::GM_MoveGuidelineVerticalAngleStart);
      SetCursor(TEditorCursor::ecGuidelineAngle);
    } else {
      SetGlyphMode(M::GM_MoveGuidelineVerticalStart);
      SetCursor(ctrl ? TEditorCursor::ecDuplicate : TEditorCursor::ecHSplit);
    }
  } else {
    guideline = g.GuidelinesDiagonal().Get(TheDiagonalGuidelineIndex);
    fDragData.SetMovingGuideline(guideline);
    if (shift) {
      fDragData.SnapStart(guideline->NearestPointOnGuideline(cursor));
      SetGlyphMode(M::GM_MoveGuidelineDiagonalAngleStart);
      SetCursor(TEditorCursor::ecGuidelineAngle);
    } else {
      // FindGuidelineAt has already stored the point where the diagonal was hit, so a plain move
      // uses it rather than computing a nearest point again.
      fDragData.SnapStart(TheDiagonalCrossPoint);
      SetGlyphMode(M::GM_MoveGuidelineDiagonalStart);
      SetCursor(ctrl ? TEditorCursor::ecDuplicate : TEditorCursor::ecSizeAll);
    }
  }
  return true;
}

void TControllerGlyph::SelectInSlantedRectangle(TBaseGlyphLayer& aLayer, TGlyphLayerSelection& aSelection) {
  SlantedRectangleToLasso();
  ToggleSelectionInLasso(aLayer, aSelection);
}

// Writes the dragged rectangle into fFreehandContour as four on-curve corners, replacing what was
// there, so the lasso code can be used for both shapes.
void TControllerGlyph::SlantedRectangleToLasso() {
  const TCoordinatePoint s = fDragData.PointStartUnits();
  const TCoordinatePoint e = fDragData.PointEndUnits();
  const double w = fDragData.SlantWidth();
  fFreehandContour->Clear();
  // A width of practically zero means no slant has been set, and the corners form an upright
  // rectangle. The other branch would then collapse into a line from s to e.
  if (std::fabs(w) <= 1e-7) {
    fFreehandContour->AddNewCoordinatePoint(s, true);
    fFreehandContour->AddNewCoordinatePoint({e.X, s.Y}, true);
    fFreehandContour->AddNewCoordinatePoint(e, true);
    fFreehandContour->AddNewCoordinatePoint({s.X, e.Y}, true);
  } else {
    // Two corners lie w along from the start and w back from the end. With s = (0, 0), e = (100,
    // 50) and w = 60 they are (0, 0), (60, 0), (100, 50) and (40, 50), a parallelogram.
    fFreehandContour->AddNewCoordinatePoint(s, true);
    fFreehandContour->AddNewCoordinatePoint({s.X + w, s.Y}, true);
    fFreehandContour->AddNewCoordinatePoint(e, true);
    fFreehandContour->AddNewCoordinatePoint({e.X - w, e.Y}, true);
  }
}

// Flips whatever lies within fFreehandContour, so an item inside that was already selected becomes
// unselected, and items outside keep their state. The contour must have been filled beforehand, by
// a freehand drag or by SlantedRectangleToLasso.
void TControllerGlyph::ToggleSelectionInLasso(TBaseGlyphLayer& aLayer, TGlyphLayerSelection& aSelection) {
  const TElementSelectionMode mode = aLayer.SelectionMode();
  if (InColorEditMode()) {
    // Colour glyphs differ from elements and points: the list is emptied first, so the toggles
    // below leave exactly the glyphs inside the lasso selected. In SVG mode just the clearing
    // happens.
    aSelection.ClearColorGlyphSelection();
    if (mode == TElementSelectionMode::smColorCOLR) {
      TElementSelection inside;
      if (aLayer.ColorGlyphInContour(*fFreehandContour, &inside))
        for (const TElementSelectionItem& item : inside)
          aSelection.ColorGlyphSelection().ToggleSelection(item.ElementIndex);
    }
  } else if (mode == TElementSelectionMode::smElement) {
    TElementSelection inside;
    if (aLayer.Outline().ElementsInContour(*fFreehandContour, inside))
      for (const TElementSelectionItem& item : inside) aSelection.ElementSelection().ToggleSelection(item.ElementIndex);
  } else if (mode == TElementSelectionMode::smPoint) {
    TPointSelection inside;
    if (aLayer.Outline().PointsInContour(*fFreehandContour, inside))
      for (const TPointSelectionItem& item : inside)
        aSelection.PointSelection().ToggleSelection(item.ElementIndex, item.PointIndex);
  }
}

void TControllerGlyph::EndLassoMove() {
  // A move begun from within the lasso tool returns to that tool when it ends. The flag is cleared
  // here so that it holds for a single move.
  if (fMoveStartedFromLasso) {
    fMoveStartedFromLasso = false;
    SetGlyphMode(M::GM_FreehandStart);
  } else {
    SetGlyphMode(M::GM_None);
  }
}

// Uses whole-number division, so an odd sum loses its half: edges 0 and 5 give 2.
TPoint TControllerGlyph::RectCenterPixel(const TRect& aRect) {
  return {(aRect.Left + aRect.Right) / 2, (aRect.Top + aRect.Bottom) / 2};
}

void TControllerGlyph::GuidelinesFromSelection() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  TGuideLineSettings& g = Guidelines();
  TOutlineElements& elements = layer->Outline().Elements();
  const TPointSelection& points = layer->Selection().PointSelection();
  bool added = false;
  // Updates are held back on the settings and on all three lists while lines are added, then
  // released in reverse order. Each begin needs its end, so an early return must not be added in
  // between.
  g.BeginUpdate();
  g.GuidelinesHorizontal().BeginUpdate();
  g.GuidelinesVertical().BeginUpdate();
  g.GuidelinesDiagonal().BeginUpdate();
  const TElementSelectionMode mode = layer->SelectionMode();
  if (mode == TElementSelectionMode::smPoint && points.Count() == 1) {
    TTrueTypePoint* p = nullptr;
    if (elements.GetNode(points[0], p)) {
      // A single point gives both lines through it, the vertical one from X and the horizontal one
      // from Y, rounded to whole units.
      g.GuidelinesVertical().Force(RoundToInt(p->Coordinate.X));
      g.GuidelinesHorizontal().Force(RoundToInt(p->Coordinate.Y));
      added = true;
    }
  } else if (mode == TElementSelectionMode::smPoint && points.Count() == 2) {
    TTrueTypePoint* a = nullptr;
    TTrueTypePoint* b = nullptr;
    if (elements.GetNode(points[0], a) && elements.GetNode(points[1], b)) {
      // Rounding comes before the comparison, so points at X = 99.8 and X = 100.2 both become 100
      // and give one vertical guideline instead of a diagonal that is almost upright. Two points
      // that round to the same place also give just the vertical one.
      const TPoint ra{RoundToInt(a->Coordinate.X), RoundToInt(a->Coordinate.Y)};
      const TPoint rb{RoundToInt(b->Coordinate.X), RoundToInt(b->Coordinate.Y)};
      if (ra.X == rb.X)
        g.GuidelinesVertical().Force(ra.X);
      else if (ra.Y == rb.Y)
        g.GuidelinesHorizontal().Force(ra.Y);
      else
        g.GuidelinesDiagonal().Add(ra, rb, 0, TGuideType::gtDiagonalPoints);
      added = true;
    }
  } else if (mode == TElementSelectionMode::smElement) {
    const TDoubleRect box = layer->SelectionBoundingBoxes().Elements().Rounded();
    g.GuidelinesVertical().Force(box.Left);
    g.GuidelinesVertical().Force(box.Right);
    g.GuidelinesHorizontal().Force(box.Top);
    g.GuidelinesHorizontal().Force(box.Bottom);
    added = true;
  }
  // Nothing from the points: the one selected anchor's lines.
  if (TPoint at; !added && SelectedAnchorPosition(at)) {
    g.GuidelinesVertical().Force(at.X);
    g.GuidelinesHorizontal().Force(at.Y);
    added = true;
  }
  g.GuidelinesDiagonal().EndUpdate();
  g.GuidelinesVertical().EndUpdate();
  g.GuidelinesHorizontal().EndUpdate();
  g.EndUpdate();
  // Guidelines are the project's: every window of the font shows them.
  if (added && fControllerFontActions != nullptr) fControllerFontActions->UpdateAllGlyphForms();
}

// ---- status texts

bool TControllerGlyph::GetStatus(QString& aHint, QString& aHintInfo) {
  aHint = Format(QStringLiteral("(%.0f,%.0f)"), {fCursorPositionInUnits.X, fCursorPositionInUnits.Y});
  aHintInfo.clear();
  if (!ValidGlyph() || fGlyphMode == M::GM_MeasureStarted || fGlyphMode == M::GM_MoveGuidelineDiagonalAngleStarted)
    return false;
  try {
    switch (fGlyphMode) {
      case M::GM_ContourWorkingPointStarted: {
        const TContourSelectionMode mode = ContourSelectionMode();
        if (mode == TContourSelectionMode::csmResize) {
          // The scales are factors, shown as percentages: 1.5 becomes 150.
          aHintInfo = Format(StatusText("GlyphStatus.Resizing"), {fResizeRecord.ScaleX * 100, fResizeRecord.ScaleY * 100});
        } else if (mode == TContourSelectionMode::csmRotateAndSkew) {
          // The handle being dragged decides the reading: top and bottom skew horizontally, left
          // and right skew vertically, and the remaining ones rotate. Each angle is folded by
          // ToDegreesHalfOpen, so a turn past 180 degrees reads as a negative one.
          if (fActiveWorkingPoint == TWorkingPoint::wpTop || fActiveWorkingPoint == TWorkingPoint::wpBottom)
            aHintInfo = Format(StatusText("GlyphStatus.SkewHorizontal"), {ToDegreesHalfOpen(fSkewRecord.AngleX)});
          else if (fActiveWorkingPoint == TWorkingPoint::wpRight || fActiveWorkingPoint == TWorkingPoint::wpLeft)
            aHintInfo = Format(StatusText("GlyphStatus.SkewVertical"), {ToDegreesHalfOpen(fSkewRecord.AngleY)});
          else
            aHintInfo = Format(StatusText("GlyphStatus.Rotating"), {ToDegreesHalfOpen(fRotateRecord.TheAngle)});
        } else {
          return false;
        }
        return true;
      }
      case M::GM_MoveBearingLeftStarted:
      case M::GM_MoveBearingRightStarted:
      case M::GM_MoveBearingTopStarted:
      case M::GM_MoveBearingBottomStarted:
      case M::GM_MovePointsStarted:
      case M::GM_MoveElementsStarted:
      case M::GM_MoveGuidelineDiagonalStarted:
      case M::GM_MoveGuidelineHorizontalStarted:
      case M::GM_MoveGuidelineVerticalStarted:
      case M::GM_MoveAnchorStarted: {
        // The press position is kept in canvas pixels and converted to units here, so the text
        // shows the distance from the press to the cursor in font units, with its sign.
        const TCoordinatePoint down = CanvasToUnits(fMouseMoveData.fPointFirst.X, fMouseMoveData.fPointFirst.Y);
        aHintInfo = Format(StatusText("GlyphStatus.Move"),
                           {fCursorPositionInUnits.X - down.X, fCursorPositionInUnits.Y - down.Y});
        return true;
      }
      case M::GM_KnifeStarted:
        aHintInfo = Format(StatusText("GlyphStatus.Knife"),
                           {fDragData.PointStartUnits().X, fDragData.PointStartUnits().Y, fDragData.PointEndUnits().X,
                            fDragData.PointEndUnits().Y, fDragData.LenghtUnits(), fDragData.AngleDegrees()});
        return true;
      default:
        aHintInfo = StatusGlyphInfo();
        return true;
    }
  } catch (const std::exception&) {
    // aHintInfo is assigned after Format has returned, so if formatting throws, it is still empty
    // and the result is false. The position in aHint remains usable.
    return !aHintInfo.isEmpty();
  }
}

// Builds the glyph name followed by a description of the selection. Without an active layer, or
// when building the description throws, the name alone is returned, so the status line still
// identifies the glyph.
QString TControllerGlyph::StatusGlyphInfo() {
  if (!ValidGlyph()) return QString();
  QString text = fGlyphContainer->Name();
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return text;
  try {
    QString selection;
    const TElementSelectionMode mode = layer->SelectionMode();
    if (InColorEditMode()) {
      const int selected = layer->Selection().ColorGlyphSelection().Count();
      // With no colour glyph selected the text gives the glyph's total instead. The count is
      // passed twice: once to pick the wording for that number and once to fill it in.
      if (selected == 0) {
        const int64_t members = fGlyphContainer->ColorGlyphs().Count();
        selection = Format(GlyphStatusCountText(QStringLiteral("GlyphStatus.ColorGlyphs"), members), {members});
      } else if (selected == 1) {
        selection = Format(StatusText("GlyphStatus.ColorGlyphSelected"),
                           {layer->Selection().ColorGlyphSelection()[0].ElementIndex});
      } else {
        selection =
            Format(GlyphStatusCountText(QStringLiteral("GlyphStatus.ColorGlyphsSelected"), selected), {selected});
      }
      // The lower-level count is reused here: for one or more selected colour glyphs, the left and
      // top of their common box are added in whole units.
      if (selected > 0) {
        const TDoubleRect box = layer->SelectionBoundingBoxes().ColorGlyph();
        selection += Format(QStringLiteral(" (%d, %d)"), {RoundToInt(box.Left), RoundToInt(box.Top)});
      }
    } else if (mode == TElementSelectionMode::smElement) {
      TOutlineElements& elements = layer->Outline().Elements();
      const TElementSelection& chosen = layer->Selection().ElementSelection();
      int components = 0, contours = 0;
      for (const TElementSelectionItem& item : chosen) {
        // An index that no longer fits the outline is skipped, so it is neither looked up nor
        // counted. What is not a component counts as a contour.
        if (!elements.ValidIndex(item.ElementIndex)) continue;
        if (elements.Items(item.ElementIndex)->ElementType() == TElementType::etComponent)
          ++components;
        else
          ++contours;
      }
      if (components == 0) {
        if (contours == 0) {
          // Nothing countable is selected, so the totals of the whole outline are shown instead.
          selection = OutlineCountsStatusText(layer->Outline());
        } else if (contours == 1) {
          // Searches for the contour rather than taking the first entry, because entries skipped
          // in the count above may come before it in the selection.
          for (const TElementSelectionItem& item : chosen) {
            TOutlinePath* path = nullptr;
            if (elements.ElementAsPath(item.ElementIndex, path)) {
              selection = ContourStatusText(path->Contour(), item.ElementIndex);
              break;
            }
          }
        } else {
          selection =
              Format(GlyphStatusCountText(QStringLiteral("GlyphStatus.ContoursSelected"), contours), {contours});
        }
      } else if (contours > 0) {
        // Each part is worded for its own count and then placed in the joint text, so one
        // component with three contours gets the right form for both.
        const QString parts[] = {
            Format(GlyphStatusCountText(QStringLiteral("GlyphStatus.ComponentsNumber"), components), {components}),
            Format(GlyphStatusCountText(QStringLiteral("GlyphStatus.ContoursNumber"), contours), {contours})};
        selection = Format(StatusText("GlyphStatus.ComponentsAndContoursSelected"), {parts[0], parts[1]});
      } else if (components == 1) {
        for (const TElementSelectionItem& item : chosen) {
          auto* component = dynamic_cast<TOutlineComponent*>(elements.Items(item.ElementIndex));
          if (component != nullptr) {
            selection = Format(StatusText("GlyphStatus.ComponentSelected"),
                               {item.ElementIndex, ComponentStatusText(component->Component())});
            break;
          }
        }
      } else {
        selection =
            Format(GlyphStatusCountText(QStringLiteral("GlyphStatus.ComponentsSelected"), components), {components});
      }
    } else if (mode == TElementSelectionMode::smPoint) {
      // Without selected points this falls back to the outline totals, the same text that element
      // mode shows when nothing is selected.
      selection = layer->Selection().PointSelection().Count() > 0 ? SelectionStatusText(*layer)
                                                                  : OutlineCountsStatusText(layer->Outline());
    }
    return text + QStringLiteral(" -->      ") + selection;
  } catch (const std::exception&) {
    return text;
  }
}

}  // namespace qm
