// The snapping passes: while a drag goes on, the controller offers the drag
// data lines (guidelines, metric lines, grid lines, the lines through outline
// points) and points; the drag data keeps the best of each kind and makes the
// end point. Every distance handed over is in pixels (font units times zoom).
#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/guidelinesettings.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "foundation/applicationsettings.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.h"
#include "glyphedit/controller.glyph.h"
#include "metrics/alignmentmetrics.core.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

using M = TGlyphMode;

// The test compares enum values, so it depends on the order in which TGlyphMode declares its
// modes. Both ends count as inside, and a mode inserted between two bounds joins that range.
bool InModes(TGlyphMode aMode, TGlyphMode aFirst, TGlyphMode aLast) {
  return static_cast<int>(aMode) >= static_cast<int>(aFirst) && static_cast<int>(aMode) <= static_cast<int>(aLast);
}

TLineDouble Horizontal(double aY) { return {TCoordinatePoint{0, aY}, TCoordinatePoint{1, aY}}; }
TLineDouble Vertical(double aX) { return {TCoordinatePoint{aX, 0}, TCoordinatePoint{aX, 1}}; }
TLineDouble LineOf(const TDoubleRect& r) { return {TCoordinatePoint{r.Left, r.Top}, TCoordinatePoint{r.Right, r.Bottom}}; }

bool Degenerate(const TLineDouble& l) { return l[0].X == l[1].X && l[0].Y == l[1].Y; }

// Drops a perpendicular from the point onto the line. The parameter t is not limited to 0..1, so
// the line runs on past both of its defining points. For the line (0,0)-(1,0) and the point
// (250,40), t is 250 and the result (250,0).
TCoordinatePoint Nearest(const TLineDouble& aLine, const TCoordinatePoint& aPoint) {
  const double dx = aLine[1].X - aLine[0].X, dy = aLine[1].Y - aLine[0].Y;
  const double len = dx * dx + dy * dy;
  if (len == 0) return aLine[0];
  const double t = ((aPoint.X - aLine[0].X) * dx + (aPoint.Y - aLine[0].Y) * dy) / len;
  return {aLine[0].X + t * dx, aLine[0].Y + t * dy};
}

// False means there is no single crossing to snap to: one of the lines has no direction, the two
// do not meet, or they are the same line.
bool Cross(const TLineDouble& a, const TLineDouble& b, TCoordinatePoint& aOut) {
  if (Degenerate(a) || Degenerate(b)) return false;
  bool same = false;
  return TIntersecting::IntersectingFullLines(a, b, aOut, same) && !same;
}

double Distance(const TCoordinatePoint& a, const TCoordinatePoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

}  // namespace

bool TControllerGlyph::SnapAltHeld() const { return fDragData.Shift().Contains(TShiftStateFlag::ssAlt); }

bool TControllerGlyph::SnapShiftHeld() const { return fDragData.Shift().Contains(TShiftStateFlag::ssShift); }

// Doubles the smallest grid step until it is at least MinGridPixel wide on screen. With 10 units,
// 8 pixels and a zoom of 0.25 the widths are 2.5, 5 and 10 pixels, so the step is 40. The result
// is at least 1, which the divisions and loops in GridLinesAsGuidelines rely on.
int32_t TControllerGlyph::SnapGridStep() {
  const TGridSettings& grid = Project().Grid();
  double s = std::max(1, grid.MinGridUnits());
  // The screen length of a step: that of 100 steps divided by 100.
  auto pixels = [&](double aStep) {
    if (fControllerGlyphActions == nullptr) return aStep * ZoomFactor();
    return (double(fControllerGlyphActions->FontToScreenX(static_cast<float>(100 * aStep))) -
            fControllerGlyphActions->FontToScreenX(0)) / 100;
  };
  while (pixels(s) < grid.MinGridPixel() && s < 1e7) s *= 2;
  return static_cast<int32_t>(s);
}

// Builds the grid lines for the visible part of the canvas, working outwards from its centre.
// Without a view there is no visible range, so the list is empty. The screen corners are sorted
// with min and max because a screen axis may run against its font axis.
std::vector<TSnapLineItem> TControllerGlyph::GridLinesAsGuidelines() {
  std::vector<TSnapLineItem> lines;
  if (fControllerGlyphActions == nullptr) return lines;
  IControllerGlyphActions& view = *fControllerGlyphActions;
  const float w = static_cast<float>(view.GetPaintBoxWidth()), h = static_cast<float>(view.GetPaintBoxHeight());
  const double x1 = std::min(view.ScreenToFontX(0), view.ScreenToFontX(w));
  const double x2 = std::max(view.ScreenToFontX(0), view.ScreenToFontX(w));
  const double y1 = std::min(view.ScreenToFontY(0), view.ScreenToFontY(h));
  const double y2 = std::max(view.ScreenToFontY(0), view.ScreenToFontY(h));
  const int32_t s = SnapGridStep();
  const int32_t cx = RoundToInt(view.ScreenToFontX(w / 2)), cy = RoundToInt(view.ScreenToFontY(h / 2));
  // The integer division makes the start a multiple of the step, so the grid stays fixed to the
  // font origin while the view scrolls. With a step of 10, a centre at 37 starts at 30 and one at
  // -37 at -30.
  const int32_t startX = (cx / s) * s, startY = (cy / s) * s;
  const bool slanted = Project().Grid().Slanted();
  double slope = 0;  // x per unit of y along a slanted line
  if (slanted && fActiveLayerMaster != nullptr) {
    const double angle = Font().ItalicAngle(fBaseLayerInstance->Layer());
    // The angle is in degrees and negative for a lean to the right. At -12 the slope is about
    // 0.21, so a line moves some 21 units to the right over 100 units of height.
    slope = -std::tan(angle * M_PI / 180);
  }
  auto vertical = [&](double aX) {
    if (slope == 0) return TSnapLineItem{Vertical(aX), TGuideType::gtVertical};
    return TSnapLineItem{{TCoordinatePoint{aX, 0}, TCoordinatePoint{aX + slope * 100, 100}}, TGuideType::gtDiagonalAngle};
  };
  // The x of a line where it leaves the view at the bottom and the top.
  auto beyondRight = [&](double aX) { return std::min(aX + slope * y1, aX + slope * y2) > x2; };
  auto beyondLeft = [&](double aX) { return std::max(aX + slope * y1, aX + slope * y2) < x1; };
  // aX is where a line meets y = 0, which for a slanted grid can lie far outside the view. That
  // does no harm, because each loop ends only once a line has passed its side of the view at both
  // the top and the bottom. Testing after the push leaves one line beyond the edge, which the
  // cursor can still snap to.
  for (int64_t x = startX;; x += s) {
    lines.push_back(vertical(double(x)));
    if (beyondRight(double(x))) break;
  }
  for (int64_t x = int64_t(startX) - s;; x -= s) {
    lines.push_back(vertical(double(x)));
    if (beyondLeft(double(x))) break;
  }
  for (int64_t y = startY;; y += s) {
    lines.push_back({Horizontal(double(y)), TGuideType::gtHorizontal});
    if (y > y2) break;
  }
  for (int64_t y = int64_t(startY) - s;; y -= s) {
    lines.push_back({Horizontal(double(y)), TGuideType::gtHorizontal});
    if (y < y1) break;
  }
  return lines;
}

bool TControllerGlyph::MetricLinesSnapActive() {
  return Guidelines().SnapGuideLines() && Project().Metrics().Visible() && ValidLayer();
}

// Collects the heights of the alignment metrics of the active layer, each value once. Baseline,
// x-height and cap height follow the project's choice of reference lines, while metrics of other
// kinds, and those without a definition, are taken regardless.
std::vector<int32_t> TControllerGlyph::MetricLineValues() {
  std::vector<int32_t> values;
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return values;
  TResolvedMetrics metrics;
  Font().ResolveAlignmentMetrics(layer, metrics);
  const TMetricReferenceLines lines = Project().Metrics().Lines();
  auto add = [&](int32_t v) {
    if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
  };
  for (const TResolvedMetric& m : metrics) {
    const TAlignmentMetricKind kind = m.Def ? m.Def->Kind : TAlignmentMetricKind::amkCustom;
    if (kind == TAlignmentMetricKind::amkBaseline && !lines.Contains(TMetricReferenceLine::mrlBaseLine)) continue;
    if (kind == TAlignmentMetricKind::amkXHeight && !lines.Contains(TMetricReferenceLine::mrlXHeight)) continue;
    if (kind == TAlignmentMetricKind::amkCapHeight && !lines.Contains(TMetricReferenceLine::mrlCapHeight)) continue;
    add(m.Position);
    // An overshoot gives a second line next to the metric's own: a position of 500 with an
    // overshoot of 10 yields 500 and 510.
    if (m.Overshoot != 0) add(m.Position + m.Overshoot);
  }
  return values;
}

// Offers the drag data the place where the end point would land on this line. aPoint is the
// outline point the line runs through, or null for guidelines, metric lines and grid lines.
// Freely, that place is the nearest point of the line; constrained, it is where the line crosses
// the horizontal or the vertical through the start point, so one call can offer two places.
void TControllerGlyph::SnapToLine(const TLineDouble& aLine, const TTrueTypePoint* aPoint, bool aConstrain) {
  // A diagonal guideline whose two ends coincide has no direction and offers nothing.
  if (Degenerate(aLine)) return;
  const double zoom = ZoomFactor();
  const TCoordinatePoint end = fDragData.PointEndUnits();
  if (!aConstrain) {
    const TCoordinatePoint n = Nearest(aLine, end);
    fDragData.SnapLine(n, zoom * Distance(end, n), aLine, aPoint);
    return;
  }
  const TCoordinatePoint start = fDragData.PointStartUnits();
  TCoordinatePoint cross;
  if (Cross(aLine, {start, TCoordinatePoint{end.X + 1, start.Y}}, cross)) {
    // The start's own Y is used instead of the computed one, so rounding in the intersection
    // cannot push the end off the horizontal. With the start at (100,50), the end at (180,60) and
    // a guide at x = 200, the offer is (200,50), about 22.4 units from the end.
    const TCoordinatePoint c{cross.X, start.Y};
    fDragData.SnapLine(c, zoom * Distance(end, c), aLine, aPoint);
  }
  if (Cross(aLine, {start, TCoordinatePoint{start.X, end.Y + 1}}, cross)) {
    const TCoordinatePoint c{start.X, cross.Y};
    fDragData.SnapLine(c, zoom * Distance(end, c), aLine, aPoint);
  }
}

// Alt suspends this pass, and Shift limits the offers to the two axes through the start point.
// Metric lines stand outside the ShowGuideLines test, so they still attract the drag while the
// guidelines are hidden.
void TControllerGlyph::SnapToGuidelines() {
  TGuideLineSettings& g = Guidelines();
  if (SnapAltHeld() || !g.SnapGuideLines()) return;
  const bool constrain = SnapShiftHeld();
  if (g.ShowGuideLines()) {
    for (int i = 0; i < g.GuidelinesHorizontal().Count(); ++i)
      SnapToLine(Horizontal(g.GuidelinesHorizontal().Get(i)->YValue()), nullptr, constrain);
    for (int i = 0; i < g.GuidelinesVertical().Count(); ++i)
      SnapToLine(Vertical(g.GuidelinesVertical().Get(i)->XValue()), nullptr, constrain);
    for (int i = 0; i < g.GuidelinesDiagonal().Count(); ++i)
      SnapToLine(LineOf(g.GuidelinesDiagonal().Get(i)->GetLine()), nullptr, constrain);
  }
  if (MetricLinesSnapActive())
    for (int32_t v : MetricLineValues()) SnapToLine(Horizontal(v), nullptr, constrain);
}

// A grid that is not shown does not attract the drag, even with SnapToGrid on. While a new object
// is drawn Shift does not constrain these offers, in line with ChooseEndPoint, which ignores Shift
// in the same modes.
void TControllerGlyph::SnapToGridLines() {
  const TGridSettings& grid = Project().Grid();
  if (SnapAltHeld() || !grid.Visible() || !grid.SnapToGrid()) return;
  const bool constrain =
      SnapShiftHeld() && fGlyphMode != M::GM_NewObjectStart && fGlyphMode != M::GM_NewObjectStarted;
  for (const TSnapLineItem& line : GridLinesAsGuidelines()) SnapToLine(line.Line, nullptr, constrain);
}

// Offers each eligible point itself, and for on-curve points also the vertical and the horizontal
// through it. aSelection must belong to the layer that owns the contour, since it is searched by
// element and point index; null means that no point counts as selected.
void TControllerGlyph::SnapToContourPoints(const TContour& aContour, int32_t aElementIndex,
                                           const TPointSelection* aSelection) {
  if (SnapAltHeld()) return;
  const double zoom = ZoomFactor();
  const TCoordinatePoint end = fDragData.PointEndUnits();
  const bool constrain = SnapShiftHeld();
  for (int i = 0; i < aContour.Count(); ++i) {
    const TTrueTypePoint* p = aContour.Items(i);
    // Selected points travel with the drag, so snapping to them would make the drag chase itself.
    const bool selected = aSelection != nullptr && aSelection->PointSelectionExists(aElementIndex, i);
    // A moved point may still go back to where it started.
    if (!selected || p == fDragData.SelectedPoint())
      fDragData.SnapPoint(p->Coordinate,
                          zoom * std::max(std::fabs(p->Coordinate.X - end.X), std::fabs(p->Coordinate.Y - end.Y)),
                          p->Coordinate);
    // Off-curve points attract the drag only at their own position. The lines of on-curve points
    // are rounded to whole units, whereas the point above was offered at its exact coordinate.
    if (!selected && p->OnCurve) {
      SnapToLine(Vertical(RoundToInt(p->Coordinate.X)), p, constrain);
      SnapToLine(Horizontal(RoundToInt(p->Coordinate.Y)), p, constrain);
    }
  }
}

// Goes through the active layer and then its background. The modes from GM_MeasureStart to
// GM_KnifeStarted snap to the outline even when the project setting is off. Elements that are not
// paths are passed over.
void TControllerGlyph::SnapToOutlinePoints() {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  if (Project().ElementsSnapTo() || InModes(fGlyphMode, M::GM_MeasureStart, M::GM_KnifeStarted)) {
    TOutlineElements& elements = layer->Outline().Elements();
    for (int e = 0; e < elements.Count(); ++e) {
      TOutlinePath* path = nullptr;
      if (elements.ElementAsPath(e, path) && path != nullptr)
        SnapToContourPoints(path->Contour(), e, &layer->Selection().PointSelection());
    }
  }
  if (fActiveLayerMaster != nullptr && AppSettings().ShowBackground && Project().BackgroundSnapTo()) {
    TBackgroundLayer* background = fActiveLayerMaster->BackgroundIfExists();
    if (background != nullptr && background->Outline().GlyphType() == TGlyphType::gtSimple) {
      TOutlineElements& elements = background->Outline().Elements();
      for (int e = 0; e < elements.Count(); ++e) {
        TOutlinePath* path = nullptr;
        // The selection holds indices into the active layer's elements, which mean nothing in the
        // background, so null is passed and all its points are offered.
        if (elements.ElementAsPath(e, path) && path != nullptr) SnapToContourPoints(path->Contour(), e, nullptr);
      }
    }
  }
}

// Must run after the passes, as it picks from what they have offered. Modes that draw a new object
// ignore Shift here and ask for the diagonal choice; elsewhere Shift is passed on, and the
// diagonal choice is kept for the user-defined contours and the measure and knife range.
void TControllerGlyph::ChooseEndPoint() {
  if (fGlyphMode == M::GM_NewObjectStart || fGlyphMode == M::GM_NewObjectStarted) {
    fDragData.CalculateBestEndPoint(false, true);
    return;
  }
  const bool diagonal = InModes(fGlyphMode, M::GM_UserDefinedContour_First, M::GM_UserDefinedContour_Last) ||
                        InModes(fGlyphMode, M::GM_MeasureStart, M::GM_KnifeStarted);
  fDragData.CalculateBestEndPoint(SnapShiftHeld(), diagonal);
}

void TControllerGlyph::SnapDragEnd() {
  SnapToGuidelines();
  SnapToOutlinePoints();
  SnapToGridLines();
  ChooseEndPoint();
}

void TControllerGlyph::ChooseLineDragEnd() { fDragData.CalculateBestEndPoint(false, false); }

// The same passes as SnapDragEnd, but the diagonal choice is on whatever the mode.
void TControllerGlyph::SnapAnchorDrag() {
  SnapToGuidelines();
  SnapToOutlinePoints();
  SnapToGridLines();
  fDragData.CalculateBestEndPoint(SnapShiftHeld(), true);
}

void TControllerGlyph::SnapMeasureEnd() {
  SnapToGuidelines();
  SnapToOutlinePoints();
  ChooseEndPoint();
}

void TControllerGlyph::RestartSnapAtCursor() {
  fDragData.SetEndPoint(fCursorPositionInUnits);
  fDragData.ClearSnaps();
}

// Snaps a start point by treating it as a drag end: the drag data moves to the cursor, the usual
// passes choose an end, and that end becomes the start as well.
void TControllerGlyph::SnapDragStart(int32_t aX, int32_t aY) {
  fDragData.MoveTo(CanvasToUnits(aX, aY));
  SnapDragEnd();
  fDragData.SnapStart(fDragData.PointEndUnits());
  fDragData.SetEndPoint(fDragData.PointEndUnits());
  if (fControllerGlyphActions) fControllerGlyphActions->InvalidatePaintBox();
}

void TControllerGlyph::SnapDragEndToGuidesAndGrid() {
  SnapToGuidelines();
  SnapToGridLines();
  ChooseEndPoint();
}

// Snaps the edges of a box instead of the cursor. The arithmetic takes aBox as it stood when the
// drag began, since the whole offset from start to end is applied to it. Slanted lines are neither
// kind tested here and are passed over.
void TControllerGlyph::SnapBoxToLines(const TDoubleRect& aBox, const std::vector<TSnapLineItem>& aLines) {
  const double zoom = ZoomFactor();
  const TCoordinatePoint start = fDragData.PointStartUnits(), end = fDragData.PointEndUnits();
  const double bottom = std::min(aBox.Top, aBox.Bottom), top = std::max(aBox.Top, aBox.Bottom);
  const double left = std::min(aBox.Left, aBox.Right), right = std::max(aBox.Left, aBox.Right);
  for (const TSnapLineItem& l : aLines) {
    if (l.Kind == TGuideType::gtHorizontal) {
      const double y = l.Line[0].Y;
      for (double e : {bottom, top}) {
        // Finds the end point that brings edge e onto the line. With a box from 0 to 700, a start
        // at 300 and a line at 500, the bottom edge needs an end at 800 and the top edge one at
        // 100. The other coordinate stays as dragged.
        const double to = y - e + start.Y;
        fDragData.SnapLine({end.X, to}, zoom * std::fabs(to - end.Y), l.Line, nullptr);
      }
    } else if (l.Kind == TGuideType::gtVertical) {
      const double x = l.Line[0].X;
      for (double e : {left, right}) {
        const double to = x - e + start.X;
        fDragData.SnapLine({to, end.Y}, zoom * std::fabs(to - end.X), l.Line, nullptr);
      }
    }
  }
}

// Diagonal guidelines are left out, as SnapBoxToLines handles horizontal and vertical lines only.
// With Alt held or no layer nothing is offered, yet ChooseEndPoint still runs, so Shift keeps its
// effect.
void TControllerGlyph::SnapElementsBox() {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer != nullptr && !SnapAltHeld()) {
    const TDoubleRect box = layer->SelectionBoundingBoxes().Elements();
    TGuideLineSettings& g = Guidelines();
    if (g.SnapGuideLines()) {
      std::vector<TSnapLineItem> lines;
      if (MetricLinesSnapActive())
        for (int32_t v : MetricLineValues()) lines.push_back({Horizontal(v), TGuideType::gtHorizontal});
      if (g.ShowGuideLines()) {
        for (int i = 0; i < g.GuidelinesHorizontal().Count(); ++i)
          lines.push_back({Horizontal(g.GuidelinesHorizontal().Get(i)->YValue()), TGuideType::gtHorizontal});
        for (int i = 0; i < g.GuidelinesVertical().Count(); ++i)
          lines.push_back({Vertical(g.GuidelinesVertical().Get(i)->XValue()), TGuideType::gtVertical});
      }
      SnapBoxToLines(box, lines);
    }
    if (Project().Grid().Visible() && Project().Grid().SnapToGrid()) SnapBoxToLines(box, GridLinesAsGuidelines());
  }
  ChooseEndPoint();
}

int32_t TControllerGlyph::SnapMovedPoints() {
  const TShiftState shift = fDragData.Shift();
  const bool ctrl = IncludesCtrl(shift), alt = shift.Contains(TShiftStateFlag::ssAlt),
             shiftKey = shift.Contains(TShiftStateFlag::ssShift);
  // With Ctrl, Alt takes precedence over Shift. Without Ctrl, Shift makes no difference to the
  // value. The snapping below does not alter it.
  int32_t options = ctrl ? (alt ? 16 : shiftKey ? 8 : 0) : (alt ? 4 : 1);
  SnapToGuidelines();
  SnapToOutlinePoints();
  SnapToGridLines();
  TBaseGlyphLayer* layer = ActiveLayer();
  // Shift alone on a single off-curve point of a cubic contour slides the handle along its own
  // direction. Any condition that fails on the way falls through to the ordinary choice at the
  // end.
  if (shiftKey && !ctrl && !alt && layer != nullptr && layer->Selection().PointSelection().Count() == 1) {
    const TPointSelectionItem item = layer->Selection().PointSelection().Items(0);
    TOutlinePath* path = nullptr;
    if (layer->Outline().Elements().ElementAsPath(item.ElementIndex, path) && path != nullptr) {
      const TContour& contour = path->Contour();
      const int n = contour.Count();
      if (contour.BezierCurve() == TBezierCurve::bcCubicCFF && n > 1 && item.PointIndex >= 0 && item.PointIndex < n &&
          !contour.Items(item.PointIndex)->OnCurve) {
        // The neighbours wrap around the contour: in one of 4 points, index 0 has 3 before it and
        // 1 after it.
        const TTrueTypePoint* before = contour.Items((item.PointIndex + n - 1) % n);
        const TTrueTypePoint* after = contour.Items((item.PointIndex + 1) % n);
        const TTrueTypePoint* anchor = before->OnCurve ? before : after->OnCurve ? after : nullptr;
        const TCoordinatePoint H = contour.Items(item.PointIndex)->Coordinate;
        if (anchor != nullptr) {
          const TCoordinatePoint A = anchor->Coordinate;
          const double hx = H.X - A.X, hy = H.Y - A.Y, len = hx * hx + hy * hy;
          // The length is squared, so this asks for a handle of at least half a unit. It also
          // keeps the division by len away from zero.
          if (len >= 0.25) {
            // The handle keeps its direction and stops at its anchor.
            fDragData.CalculateBestEndPoint(false, true);
            const TCoordinatePoint s = fDragData.PointStartUnits(), e = fDragData.PointEndUnits();
            const double dx = e.X - s.X, dy = e.Y - s.Y;
            // Projects the dragged handle onto the line from its anchor, where t = 1 is its old
            // length. With A at (0,0), H at (100,0) and a drag of (50,30), t is 1.5 and the handle
            // goes to (150,0). A drag of (-130,0) gives -0.3, which is raised to 0, so the handle
            // stops on the anchor. H must still be the position from before the drag.
            const double t = std::max(0.0, ((H.X + dx - A.X) * hx + (H.Y + dy - A.Y) * hy) / len);
            fDragData.SetEndPoint({s.X + (A.X + t * hx - H.X), s.Y + (A.Y + t * hy - H.Y)});
            // Returning here keeps the end point just set; ChooseEndPoint would choose again.
            return options;
          }
        }
      }
    }
  }
  ChooseEndPoint();
  return options;
}

void TControllerGlyph::SnapGuidelineDrag() {
  const TCoordinatePoint end = fDragData.PointEndUnits();
  // Rounding comes first, so a guideline that finds nothing to snap to still lands on whole units,
  // and the distances below are measured from the rounded place.
  fDragData.SetEndPoint({double(RoundToInt(end.X)), double(RoundToInt(end.Y))});
  const bool horizontal = fGlyphMode == M::GM_GuidelineHorizontalStarted ||
                          fGlyphMode == M::GM_MoveGuidelineHorizontalStarted;
  const bool vertical = fGlyphMode == M::GM_GuidelineVerticalStarted || fGlyphMode == M::GM_MoveGuidelineVerticalStarted;
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer != nullptr && (horizontal || vertical)) {
    const double zoom = ZoomFactor();
    const TCoordinatePoint e = fDragData.PointEndUnits();
    TOutlineElements& elements = layer->Outline().Elements();
    for (int i = 0; i < elements.Count(); ++i) {
      TOutlinePath* path = nullptr;
      if (!elements.ElementAsPath(i, path) || path == nullptr) continue;
      const TContour& contour = path->Contour();
      for (int k = 0; k < contour.Count(); ++k) {
        const TTrueTypePoint* p = contour.Items(k);
        if (!p->OnCurve) continue;
        const TCoordinatePoint r{double(RoundToInt(p->Coordinate.X)), double(RoundToInt(p->Coordinate.Y))};
        // Only the distance across the guideline counts. A horizontal one at y = 498 is 2 units
        // from a point at (900,500), or 4 pixels at zoom 2, however far away the point is in x.
        fDragData.SnapPoint(r, zoom * (horizontal ? std::fabs(e.Y - r.Y) : std::fabs(e.X - r.X)), p->Coordinate);
      }
    }
  }
  ChooseEndPoint();
}

}  // namespace qm
