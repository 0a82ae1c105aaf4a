// Section E's diagnostics: intersection and validation markers from the
// layer's issue cache, and the selected colour layers outlined in red.
#include "document/colorglyphs.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "geometry/outlinecontours.h"
#include "glyphedit/glyphedit.painter.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlineissues.h"

namespace qm {

namespace {

// Passed straight to the surface's Indicator as its kind. Intersections and off-curve extremes use
// the first value; duplicate, redundant and suspicious points and very short contours use the
// second.
constexpr int kIndicatorPointIssue = 2;
constexpr int kIndicatorPointWarning = 3;

// While this is true, DrawIntersectionMarkers draws nothing and DrawValidationMarkers stops before
// its check for one- and two-point contours.
bool StrokedOpenContours(TOpenContours aMode) {
  return aMode == TOpenContours::ocSingleStroke || aMode == TOpenContours::ocDoubleStroke;
}

}  // namespace

// Takes font units, converts them to canvas pixels and drops a point that falls outside the
// canvas.
void TGlyphEditPainter::DrawIssueAt(const TCoordinatePoint& aUnits, int aIndicator) {
  const QPointF p(ToCanvasX(aUnits.X), ToCanvasY(aUnits.Y));
  if (InsideCanvas(p)) fSurface->Indicator(p, aIndicator, fSizes.IndicatorSizeDiv2, 1);
}

// The list holds pairs of element and point index, not coordinates, so each pair is resolved
// against the outline as it is now. A pair that no longer fits, or that names an element that is
// not a path, is skipped and the rest are still drawn.
void TGlyphEditPainter::DrawIssuePoints(TBaseGlyphLayer& aLayer, const TPointSelection& aPoints, int aIndicator) {
  const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
  for (const TPointSelectionItem& item : aPoints) {
    if (item.ElementIndex < 0 || item.ElementIndex >= elements.Count()) continue;
    const TOutlinePath* path = elements.Items(item.ElementIndex)->AsPath();
    if (!path || item.PointIndex < 0 || item.PointIndex >= path->Contour().Count()) continue;
    DrawIssueAt(path->Contour()[item.PointIndex]->Coordinate, aIndicator);
  }
}

void TGlyphEditPainter::DrawIntersectionMarkers() {
  const TAppSettings& settings = AppSettings();
  if (!settings.ShowIntersections || !settings.EnableGlyphProblemDetection || StrokedOpenContours(fOpenContours))
    return;
  TBaseGlyphLayer& layer = *GetEditedLayer();
  // Tested before layer.Issues() is called, so an outline that does not allow validation is not
  // asked for its issues here.
  if (!layer.Outline().AllowValidation()) return;
  TOutlineIssues& issues = layer.Issues();
  // Both lists already hold coordinates, so they need no index lookup and go straight to
  // DrawIssueAt.
  for (const TCoordinateList* list : {&issues.IntersectingComponentsPoints(), &issues.IntersectingContoursPoints()})
    for (int i = 0; i < list->Count(); ++i) DrawIssueAt(list->Items(i), kIndicatorPointIssue);
}

void TGlyphEditPainter::DrawValidationMarkers() {
  const TAppSettings& settings = AppSettings();
  if (!settings.ShowWarningPoints || !settings.EnableGlyphProblemDetection) return;
  TBaseGlyphLayer& layer = *GetEditedLayer();
  if (!layer.Outline().AllowValidation()) return;
  TOutlineIssues& issues = layer.Issues();
  DrawIssuePoints(layer, issues.DuplicateKnots(), kIndicatorPointWarning);
  const TCoordinateList& extremes = issues.OffCurveExtremePoints();
  for (int i = 0; i < extremes.Count(); ++i) DrawIssueAt(extremes.Items(i), kIndicatorPointIssue);
  DrawIssuePoints(layer, issues.RedundantPoints(), kIndicatorPointWarning);
  DrawIssuePoints(layer, issues.SuspiciousPoints(), kIndicatorPointWarning);
  // The stroked modes stop only here: the markers above are still drawn for them, and just the
  // short contours are left out.
  if (StrokedOpenContours(fOpenContours)) return;
  const TOutlineElements& elements = layer.Outline().ElementsToRead();
  for (const TElementSelectionItem& item : issues.OneAndTwoPointsContours()) {
    if (item.ElementIndex < 0 || item.ElementIndex >= elements.Count()) continue;
    const TOutlinePath* path = elements.Items(item.ElementIndex)->AsPath();
    if (!path) continue;
    // Marks each point, so a two-point contour gets two markers.
    for (int k = 0; k < path->Contour().Count(); ++k)
      DrawIssueAt(path->Contour()[k]->Coordinate, kIndicatorPointWarning);
  }
}

void TGlyphEditPainter::DrawSelectedColorLayers(const TOutlineDrawOptions& aOptions) {
  if (!fGlyph || !fActiveLayer || fActiveLayer->SelectionMode() != TElementSelectionMode::smColorCOLR) return;
  TElementSelection& selected = fActiveLayer->Selection().ColorGlyphSelection();
  if (selected.Count() == 0) return;
  // Works on a copy, so the overrides below do not reach the caller's options.
  TOutlineDrawOptions options = aOptions;
  options.FillOutline = false;
  options.DrawLine = true;
  options.ShowNodes = false;
  options.LineColor = 0xFFFF0000u;
  options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
  const TColorGlyphs& layers = fGlyph->ColorGlyphs();
  for (const TElementSelectionItem& item : selected) {
    // These indices count entries in the glyph's colour layer list, not outline elements, so they
    // are checked against that list.
    if (!layers.ValidIndex(item.ElementIndex)) continue;
    TGlyphContainer* member = layers.Items(item.ElementIndex).fGlyph;
    if (!member) continue;
    // A member is a glyph with layers of its own, so the one to outline is looked up for fLayer.
    // The instance has to live until the draw call is done.
    const TLayerInstance instance(member->Layers(), fLayer);
    DrawLayerItself(instance.Layer(), options);
  }
}

}  // namespace qm
