// The handles' snapping: a resized frame is pulled onto guidelines, metric
// lines and grid lines; a rotation with Shift goes in 15-degree steps.
#include <algorithm>
#include <cmath>

#include "document/guidelinesettings.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "geometry/geometry.intersecting.h"
#include "glyphedit/controller.glyph.h"

namespace qm {

namespace {

bool IsCornerHandle(TWorkingPoint aPoint) {
  return aPoint == TWorkingPoint::wpLeftTop || aPoint == TWorkingPoint::wpRightTop ||
         aPoint == TWorkingPoint::wpRightBottom || aPoint == TWorkingPoint::wpLeftBottom;
}

// Perpendicular foot of aPoint on the endless line through both points; t is not clamped, so the
// foot may lie outside them. For the line (0,700)-(1,700) and the point (300,690), t is 300 and
// the result (300,700).
TCoordinatePoint NearestOnLine(const TLineDouble& aLine, const TCoordinatePoint& aPoint) {
  const double dx = aLine[1].X - aLine[0].X, dy = aLine[1].Y - aLine[0].Y;
  const double len = dx * dx + dy * dy;
  // len is the squared length; two equal points would divide by zero, so the first one stands in
  // for the line.
  if (len == 0) return aLine[0];
  const double t = ((aPoint.X - aLine[0].X) * dx + (aPoint.Y - aLine[0].Y) * dy) / len;
  return {aLine[0].X + t * dx, aLine[0].Y + t * dy};
}

}  // namespace

double TControllerGlyph::SnapRotationStep(double aRadians) {
  // The angle is brought into (-180, 180] first, so a turn through the wrap
  // snaps like the same turn the short way.
  double degrees = std::fmod(aRadians * 57.29577951308232, 360.0);
  if (degrees <= -180) degrees += 360;
  if (degrees > 180) degrees -= 360;
  // nearbyint follows the current rounding mode, by default halves to even: 7.5 degrees gives 0,
  // 22.5 gives 30. A turn of 200 degrees arrives here as -160 and becomes -165.
  const double steps = std::nearbyint(degrees / 15);
  return static_cast<float>(steps * 15 * 0.017453292519943295);
}

// Tries one line and, if it beats the best distance so far, moves EndPointUnitsObsolete onto it.
// Without Shift the candidate is the crossing with aSnap.Line; with Shift it is the nearest point
// to the current end, which an earlier line may already have moved. A horizontal followed by a
// vertical thus ends on their crossing.
bool TControllerGlyph::SnapResizeToLine(const TLineDouble& aLine, TGuideType aKind, TShiftState aShift,
                                        TResizeSnap& aSnap) {
  const bool shift = aShift.Contains(TShiftStateFlag::ssShift);
  TCoordinatePoint at;
  if (!shift) {
    bool same = false;
    if (!TIntersecting::IntersectingFullLines(aLine, aSnap.Line, at, same) || same) return false;
  } else {
    at = NearestOnLine(aLine, EndPointUnitsObsolete);
  }
  const TPoint p = UnitsToCanvas(at);
  // Endless lines also cross far from the frame; the candidate has to lie between the fixed corner
  // and the cursor, widened by the snap distance.
  if (p.X < aSnap.Rect.Left || p.X > aSnap.Rect.Right || p.Y < aSnap.Rect.Top || p.Y > aSnap.Rect.Bottom) return false;
  const double dx = std::fabs(double(p.X) - aSnap.Cursor.X), dy = std::fabs(double(p.Y) - aSnap.Cursor.Y);
  const TWorkingPoint wp = fResizeRecord.V2ActiveWorkingPoint;
  double d;
  // Distances are canvas pixels, so the pull feels the same at every zoom. A side handle counts
  // its own direction; a corner without Shift takes the smaller part, so a crossing 2 pixels
  // across and 40 down counts as 2. For other handles d exceeds both bests, and the line is
  // refused.
  if (wp == TWorkingPoint::wpTop || wp == TWorkingPoint::wpBottom)
    d = dy;
  else if (wp == TWorkingPoint::wpLeft || wp == TWorkingPoint::wpRight)
    d = dx;
  else if (IsCornerHandle(wp))
    d = shift ? std::hypot(dx, dy) : std::min(dx, dy);
  else
    d = 2 * (aSnap.BestHorizontal + aSnap.BestVertical);
  if (aKind == TGuideType::gtHorizontal) {
    // Strictly smaller, so at equal distance the line tried earlier stays.
    if (!(d < aSnap.BestHorizontal)) return false;
    aSnap.BestHorizontal = d;
  } else if (aKind == TGuideType::gtVertical) {
    if (!(d < aSnap.BestVertical)) return false;
    aSnap.BestVertical = d;
  } else {
    // A diagonal has to beat both directions and then lowers both, so a later horizontal or
    // vertical line must come closer still.
    if (!(d < aSnap.BestHorizontal && d < aSnap.BestVertical)) return false;
    aSnap.BestHorizontal = aSnap.BestVertical = d;
  }
  EndPointUnitsObsolete = at;
  return true;
}

// Metric lines need snapping to be on but not the guidelines to be shown. Each line is tried even
// after a hit, since a later one may be nearer.
bool TControllerGlyph::SnapResizeToGuidelines(TShiftState aShift, TResizeSnap& aSnap) {
  TGuideLineSettings& g = Guidelines();
  if (!g.SnapGuideLines()) return false;
  bool snapped = false;
  auto horizontal = [](double y) { return TLineDouble{TCoordinatePoint{0, y}, TCoordinatePoint{1, y}}; };
  auto vertical = [](double x) { return TLineDouble{TCoordinatePoint{x, 0}, TCoordinatePoint{x, 1}}; };
  if (MetricLinesSnapActive())
    for (int32_t v : MetricLineValues()) snapped |= SnapResizeToLine(horizontal(v), TGuideType::gtHorizontal, aShift, aSnap);
  if (g.ShowGuideLines()) {
    for (int i = 0; i < g.GuidelinesHorizontal().Count(); ++i)
      snapped |= SnapResizeToLine(horizontal(g.GuidelinesHorizontal().Get(i)->YValue()), TGuideType::gtHorizontal,
                                  aShift, aSnap);
    for (int i = 0; i < g.GuidelinesVertical().Count(); ++i)
      snapped |= SnapResizeToLine(vertical(g.GuidelinesVertical().Get(i)->XValue()), TGuideType::gtVertical, aShift,
                                  aSnap);
    for (int i = 0; i < g.GuidelinesDiagonal().Count(); ++i) {
      // The rectangle is just a carrier for two points of the diagonal, not an area.
      const TDoubleRect r = g.GuidelinesDiagonal().Get(i)->GetLine();
      snapped |= SnapResizeToLine({TCoordinatePoint{r.Left, r.Top}, TCoordinatePoint{r.Right, r.Bottom}},
                                  TGuideType::gtDiagonalAngle, aShift, aSnap);
    }
  }
  return snapped;
}

bool TControllerGlyph::SnapResizeToGrid(TShiftState aShift, TResizeSnap& aSnap) {
  const TGridSettings& grid = Project().Grid();
  if (!grid.Visible() || !grid.SnapToGrid() || fControllerGlyphActions == nullptr) return false;
  IControllerGlyphActions& view = *fControllerGlyphActions;
  // At least 1, because doubling 0 would not advance the loop below, and s is a divisor further
  // down.
  int64_t s = std::max(1, grid.MinGridUnits());
  // Doubles the spacing until grid lines stand far enough apart on screen. With 10 units, a
  // minimum of 8 pixels and 0.2 pixels per unit, s goes 10, 20, 40. Subtracting the position of 0
  // removes the scroll offset.
  while (RoundToInt(double(view.FontToScreenX(static_cast<float>(s))) - view.FontToScreenX(0)) < grid.MinGridPixel() &&
         s < 10000000)
    s *= 2;
  const float w = static_cast<float>(view.GetPaintBoxWidth()), h = static_cast<float>(view.GetPaintBoxHeight());
  // Division truncates toward zero, so the loops start one step earlier: with s = 40 and a left
  // edge at -50, left is -1 and the first line is at -80.
  const int64_t left = RoundToInt(view.ScreenToFontX(0)) / s, right = RoundToInt(view.ScreenToFontX(w)) / s;
  const int64_t bottom = RoundToInt(view.ScreenToFontY(h)) / s, top = RoundToInt(view.ScreenToFontY(0)) / s;
  bool snapped = false;
  for (int64_t x = s * (left - 1); x < s * (right + 1); x += s)
    snapped |= SnapResizeToLine({TCoordinatePoint{double(x), 0}, TCoordinatePoint{double(x), 1}},
                                TGuideType::gtVertical, aShift, aSnap);
  for (int64_t y = s * (bottom - 1); y < s * (top + 1); y += s)
    snapped |= SnapResizeToLine({TCoordinatePoint{0, double(y)}, TCoordinatePoint{1, double(y)}},
                                TGuideType::gtHorizontal, aShift, aSnap);
  return snapped;
}

// Needs the resize record and the unsnapped EndPointUnitsObsolete in place; aX and aY are the
// cursor in canvas pixels. Returns true when that end point was moved onto some line.
bool TControllerGlyph::SnapResize(TShiftState aShift, int32_t aX, int32_t aY, bool aProportional) {
  const TCoordinatePoint F = fResizeRecord.V2PointOrgFrom, T = fResizeRecord.V2PointOrgTo;
  const TCoordinatePoint end = EndPointUnitsObsolete;
  const TWorkingPoint wp = fResizeRecord.V2ActiveWorkingPoint;
  TResizeSnap snap;
  // The line through the fixed corner along which the handle may move; a
  // proportional corner moves along the frame's diagonal, both ways.
  if (wp == TWorkingPoint::wpTop || wp == TWorkingPoint::wpBottom)
    snap.Line = {F, TCoordinatePoint{F.X, end.Y}};
  else if (wp == TWorkingPoint::wpLeft || wp == TWorkingPoint::wpRight)
    snap.Line = {F, TCoordinatePoint{end.X, F.Y}};
  else if (aProportional)
    snap.Line = {F, T};
  else
    snap.Line = {F, end};
  // With the end on the fixed corner the line has no direction, and nothing can be crossed.
  if (snap.Line[0].X == snap.Line[1].X && snap.Line[0].Y == snap.Line[1].Y) return false;
  const TPoint f = UnitsToCanvas(F);
  snap.Rect = {std::min(f.X, aX) - fSnapDist, std::min(f.Y, aY) - fSnapDist, std::max(f.X, aX) + fSnapDist,
               std::max(f.Y, aY) + fSnapDist};
  snap.Cursor = {aX, aY};
  // A line must be nearer than fSnapDist to count; one exactly that far away is refused.
  snap.BestHorizontal = snap.BestVertical = fSnapDist;
  // Guidelines go first and leave their best distances in snap, so a grid line wins only by being
  // closer. The two results are kept apart because a direct || would skip the grid after a
  // guideline hit.
  const bool guides = SnapResizeToGuidelines(aShift, snap);
  const bool grid = SnapResizeToGrid(aShift, snap);
  return guides || grid;
}

}  // namespace qm
