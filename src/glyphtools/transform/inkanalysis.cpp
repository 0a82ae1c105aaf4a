/*
 * Flattens outline contours into closed polygons once, at construction, and answers geometric
 * questions on those polygons alone. AddContour stores a polygon together with its bounding box,
 * and both queries use the box to skip polygons that cannot matter. Inside sums the winding over
 * the polygons, so a hole counts as empty through its opposite direction, while Raycast keeps the
 * nearest crossing found. Later changes to the contours do not reach the stored polygons.
 */
#include "glyphtools/transform/inkanalysis.h"

#include <algorithm>
#include <cmath>

#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.h"

namespace qm {

namespace {

// So many pieces at most per curve: a damaged outline with huge curves
// still flattens in bounded time.
constexpr int kMaxPieces = 4096;

TCoordinatePoint Lerp(const TCoordinatePoint& a, const TCoordinatePoint& b, double t) {
  return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// The negated test also catches NaN, which gives one piece just as a zero or infinite length does.
// Otherwise the count is rounded up: length 10 at step 3 gives 4 pieces.
int Pieces(double aLength, double aStep) {
  if (!(aLength > 0) || !std::isfinite(aLength)) return 1;
  return std::clamp(static_cast<int>(std::ceil(aLength / aStep)), 1, kMaxPieces);
}

}  // namespace

// The floor of 0.01 keeps a zero or negative step out of the division in Pieces.
TInkAnalysis::TInkAnalysis(const TOutlineContours& aContours, double aStep) : fStep(std::max(0.01, aStep)) {
  for (int i = 0; i < aContours.Count(); ++i) AddContour(aContours.Items(i));
}

void TInkAnalysis::AddContour(const TContour& aContour) {
  if (aContour.Count() < 2) return;
  std::vector<TCoordinatePoint> polygon;
  const double step = fStep;
  aContour.IterateSegments(
      [&polygon, step](const TContourSegment& s, void*, bool&) {
        // Only the first segment adds its start point; a later one begins where the previous one
        // ended.
        if (polygon.empty()) polygon.push_back(s.fPoint1);
        switch (s.SegmentType) {
          case TSegmentType::stLine:
            polygon.push_back(s.fPoint2);
            break;
          case TSegmentType::stQuadratic: {
            // The control polygon is at least as long as the curve, so the piece count errs on the
            // fine side.
            const int n = Pieces(std::hypot(s.fPoint2.X - s.fPoint1.X, s.fPoint2.Y - s.fPoint1.Y) +
                                     std::hypot(s.fPoint3.X - s.fPoint2.X, s.fPoint3.Y - s.fPoint2.Y),
                                 step);
            for (int k = 1; k <= n; ++k) {
              const double t = double(k) / n;
              polygon.push_back(Lerp(Lerp(s.fPoint1, s.fPoint2, t), Lerp(s.fPoint2, s.fPoint3, t), t));
            }
            break;
          }
          case TSegmentType::stCubic: {
            const int n = Pieces(std::hypot(s.fPoint2.X - s.fPoint1.X, s.fPoint2.Y - s.fPoint1.Y) +
                                     std::hypot(s.fPoint3.X - s.fPoint2.X, s.fPoint3.Y - s.fPoint2.Y) +
                                     std::hypot(s.fPoint4.X - s.fPoint3.X, s.fPoint4.Y - s.fPoint3.Y),
                                 step);
            for (int k = 1; k <= n; ++k) {
              const double t = double(k) / n;
              // De Casteljau's construction: three rounds of interpolation at the same t give the
              // point on the cubic.
              const TCoordinatePoint a = Lerp(s.fPoint1, s.fPoint2, t), b = Lerp(s.fPoint2, s.fPoint3, t),
                                     c = Lerp(s.fPoint3, s.fPoint4, t);
              polygon.push_back(Lerp(Lerp(a, b, t), Lerp(b, c, t), t));
            }
            break;
          }
          default:
            break;
        }
      },
      nullptr);
  if (polygon.size() < 3) return;
  TDoubleRect box{polygon[0].X, polygon[0].Y, polygon[0].X, polygon[0].Y};
  for (const TCoordinatePoint& p : polygon) {
    box.Left = std::min(box.Left, p.X);
    box.Right = std::max(box.Right, p.X);
    box.Top = std::min(box.Top, p.Y);
    box.Bottom = std::max(box.Bottom, p.Y);
  }
  // Box and polygon are pushed together because the queries pair them by index.
  fBounds.push_back(box);
  fPolygons.push_back(std::move(polygon));
}

bool TInkAnalysis::Inside(const TCoordinatePoint& aPoint) const {
  int winding = 0;
  for (size_t k = 0; k < fPolygons.size(); ++k) {
    const TDoubleRect& b = fBounds[k];
    if (aPoint.X < b.Left || aPoint.X > b.Right || aPoint.Y < b.Top || aPoint.Y > b.Bottom) continue;
    const std::vector<TCoordinatePoint>& poly = fPolygons[k];
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
      const TCoordinatePoint& a = poly[i];
      const TCoordinatePoint& c = poly[(i + 1) % n];
      // Positive when the point lies left of the edge from a to c, with y up.
      const double cross = (c.X - a.X) * (aPoint.Y - a.Y) - (aPoint.X - a.X) * (c.Y - a.Y);
      // The lower end counts and the upper one does not, so a vertex shared by two edges is not
      // counted twice and horizontal edges add nothing. For (5, 5) in the square (0,0), (10,0),
      // (10,10), (0,10), only the right edge counts, with cross 50, and the winding is 1.
      if (a.Y <= aPoint.Y) {
        if (c.Y > aPoint.Y && cross > 0) ++winding;
      } else if (c.Y <= aPoint.Y && cross < 0) {
        --winding;
      }
    }
  }
  return winding != 0;
}

bool TInkAnalysis::Raycast(const TCoordinatePoint& aOrigin, const TCoordinatePoint& aDirection, double aMaxDistance,
                           THit& aHit) const {
  if (!(aMaxDistance > 0)) return false;
  const TLineDouble ray = {aOrigin, TCoordinatePoint{aOrigin.X + aDirection.X * aMaxDistance,
                                                     aOrigin.Y + aDirection.Y * aMaxDistance}};
  const TDoubleRect rayBox{std::min(ray[0].X, ray[1].X), std::min(ray[0].Y, ray[1].Y), std::max(ray[0].X, ray[1].X),
                           std::max(ray[0].Y, ray[1].Y)};
  bool found = false;
  double best = aMaxDistance;
  for (size_t k = 0; k < fPolygons.size(); ++k) {
    const TDoubleRect& b = fBounds[k];
    if (b.Right < rayBox.Left || b.Left > rayBox.Right || b.Bottom < rayBox.Top || b.Top > rayBox.Bottom) continue;
    const std::vector<TCoordinatePoint>& poly = fPolygons[k];
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
      const TLineDouble edge = {poly[i], poly[(i + 1) % n]};
      TCoordinatePoint cross;
      if (!TIntersecting::IntersectingLines(ray, edge, nullptr, cross)) continue;
      // The projection on the direction equals the distance only because aDirection has length 1.
      const double d = (cross.X - aOrigin.X) * aDirection.X + (cross.Y - aOrigin.Y) * aDirection.Y;
      // Shrinking best leaves the nearest crossing at the end; aHit stays untouched when nothing
      // is hit.
      if (d >= 0 && d <= best) {
        best = d;
        aHit = {cross, d};
        found = true;
      }
    }
  }
  return found;
}

}  // namespace qm
