#pragma once
// Merge contours for the overlap tests: polygons, four-cubic circles, areas.
#include <cmath>
#include <memory>
#include <vector>

#include "overlap/merge.model.h"

namespace qmtest {

using qm::merge::TContour;
using qm::merge::TCurveSegment;
using qm::merge::TCurveSegments;
using qm::merge::TMergePoint;

inline std::unique_ptr<TContour> Polygon(int aId, const std::vector<TMergePoint>& aPoints, bool aClosed = true) {
  TCurveSegments segments;
  const size_t n = aPoints.size();
  const size_t count = aClosed ? n : n - 1;
  for (size_t i = 0; i < count; ++i) segments.push_back(TCurveSegment::Line(aPoints[i], aPoints[(i + 1) % n]));
  return std::make_unique<TContour>(aId, segments, aClosed);
}

// Counter-clockwise (positive area in Y-up axes) from (x0, y0).
inline std::unique_ptr<TContour> Square(int aId, double x0, double y0, double x1, double y1) {
  return Polygon(aId, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Four cubics, counter-clockwise, starting at (cx + r, cy).
inline std::unique_ptr<TContour> Circle(int aId, double cx, double cy, double r) {
  const double k = 0.5522847498307936 * r;
  const TMergePoint c{cx, cy};
  const TMergePoint e{r, 0}, n{0, r}, w{-r, 0}, s{0, -r};
  TCurveSegments segs{
      TCurveSegment::Cubic(c + e, c + e + TMergePoint{0, k}, c + n + TMergePoint{k, 0}, c + n),
      TCurveSegment::Cubic(c + n, c + n + TMergePoint{-k, 0}, c + w + TMergePoint{0, k}, c + w),
      TCurveSegment::Cubic(c + w, c + w + TMergePoint{0, -k}, c + s + TMergePoint{-k, 0}, c + s),
      TCurveSegment::Cubic(c + s, c + s + TMergePoint{k, 0}, c + e + TMergePoint{0, -k}, c + e)};
  return std::make_unique<TContour>(aId, segs, true);
}

inline double PolygonArea(const std::vector<TMergePoint>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const TMergePoint& u = p[i];
    const TMergePoint& v = p[(i + 1) % p.size()];
    a += u.X * v.Y - v.X * u.Y;
  }
  return a / 2;
}

// Signed area of the drawn shape, curves flattened finely.
inline double SignedArea(const TContour& c) { return PolygonArea(c.FlattenToPoints(0.001)); }

// Distance from a point to a segment's curve, by dense sampling and refinement.
inline double DistanceToCurve(const TMergePoint& p, const TCurveSegment& s) {
  double bestT = 0;
  double best = 1e300;
  for (int i = 0; i <= 2000; ++i) {
    const double t = i / 2000.0;
    const double d = qm::merge::Distance(p, s.Eval(t));
    if (d < best) {
      best = d;
      bestT = t;
    }
  }
  for (double step = 1.0 / 2000; step > 1e-12; step /= 2)
    for (const double t : {bestT - step, bestT + step}) {
      if (t < 0 || t > 1) continue;
      const double d = qm::merge::Distance(p, s.Eval(t));
      if (d < best) {
        best = d;
        bestT = t;
      }
    }
  return best;
}

}  // namespace qmtest
