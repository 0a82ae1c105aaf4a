/*
 * Evaluates and splits quadratic and cubic Bezier curves, finds points close to their ends and
 * tests them for straightness. The near-start functions share one search that takes the evaluator
 * as a parameter. The near-end functions reverse a copy of the curve and call the near-start ones,
 * so a change to the search affects both ends. Nothing here limits t to 0..1.
 */
#include "geometry/geometry.bezier.h"

#include <utility>

namespace qm {

namespace {
template <class Curve, class PointAt>
TCoordinatePoint PointNearStart(const Curve& aCurve, const TCoordinatePoint& aStart, PointAt aPointAt) {
  double t = 0.5;
  // Halving ends at the latest with t = 2^-14, about 0.000061, even when NaN coordinates keep the
  // distance test from holding. On the straight quadratic (0, 0), (50, 0), (100, 0) x is 100 t, so
  // t = 2^-13 is taken, about 0.0122 from the start.
  for (;;) {
    const TCoordinatePoint p = aPointAt(aCurve, t);
    if (t < 1e-4 || CoordinateDistance(p, aStart) < 0.02) return p;
    t /= 2;
  }
}
}  // namespace

double TBezierQuadratic::Length() const {
  return CoordinateDistance(PointA, PointB) + CoordinateDistance(PointB, PointC);
}

void TBezierQuadratic::Swap() { std::swap(PointA, PointC); }

void TBezierCubic::Swap() {
  std::swap(PointA, PointD);
  std::swap(PointB, PointC);
}

TCoordinatePoint QuadraticBezierPoint(const TCoordinatePoint& A, const TCoordinatePoint& B,
                                      const TCoordinatePoint& C, double t) {
  const double u = 1 - t;
  const double a = u * u, b = 2 * t * u, c = t * t;
  return {a * A.X + b * B.X + c * C.X, a * A.Y + b * B.Y + c * C.Y};
}

TCoordinatePoint CubicBezierPoint(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                                  const TCoordinatePoint& D, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
  return {a * A.X + b * B.X + c * C.X + d * D.X, a * A.Y + b * B.Y + c * C.Y + d * D.Y};
}

TCoordinatePoint QuadraticPointAt(const TBezierQuadratic& aCurve, double t) {
  return QuadraticBezierPoint(aCurve.PointA, aCurve.PointB, aCurve.PointC, t);
}

TCoordinatePoint CubicPointAt(const TBezierCubic& aCurve, double t) {
  return CubicBezierPoint(aCurve.PointA, aCurve.PointB, aCurve.PointC, aCurve.PointD, t);
}

TQuadraticSplitPoints QuadraticSplit(const TBezierQuadratic& aCurve, double t) {
  const TCoordinatePoint l = CoordinateLerp(aCurve.PointA, aCurve.PointB, t);
  const TCoordinatePoint r = CoordinateLerp(aCurve.PointB, aCurve.PointC, t);
  // With (0, 0), (2, 4), (4, 0) and t = 0.5, l is (1, 2), r is (3, 2) and the curve point (2, 2).
  // Entries 0 to 2 and 2 to 4 are the control points of the two parts.
  return {aCurve.PointA, l, CoordinateLerp(l, r, t), r, aCurve.PointC};
}

TCubicSplitPoints CubicSplit(const TBezierCubic& aCurve, double t) {
  const TCoordinatePoint ab = CoordinateLerp(aCurve.PointA, aCurve.PointB, t);
  const TCoordinatePoint bc = CoordinateLerp(aCurve.PointB, aCurve.PointC, t);
  const TCoordinatePoint cd = CoordinateLerp(aCurve.PointC, aCurve.PointD, t);
  const TCoordinatePoint l2 = CoordinateLerp(ab, bc, t);
  const TCoordinatePoint r2 = CoordinateLerp(bc, cd, t);
  // Entries 0 to 3 and 3 to 6 each form a cubic; they share the split point.
  return {aCurve.PointA, ab, l2, CoordinateLerp(l2, r2, t), r2, cd, aCurve.PointD};
}

TCoordinatePoint QuadraticPointNearStart(const TBezierQuadratic& aCurve) {
  return PointNearStart(aCurve, aCurve.PointA, QuadraticPointAt);
}

TCoordinatePoint QuadraticPointNearEnd(const TBezierQuadratic& aCurve) {
  TBezierQuadratic reversed = aCurve;
  reversed.Swap();
  return QuadraticPointNearStart(reversed);
}

TCoordinatePoint CubicPointNearStart(const TBezierCubic& aCurve) {
  return PointNearStart(aCurve, aCurve.PointA, CubicPointAt);
}

TCoordinatePoint CubicPointNearEnd(const TBezierCubic& aCurve) {
  TBezierCubic reversed = aCurve;
  reversed.Swap();
  return CubicPointNearStart(reversed);
}

bool PointsCollinear(const TCoordinatePoint& P0, const TCoordinatePoint& P1, const TCoordinatePoint& P2) {
  // Twice the signed area of the triangle, so the tolerance is on an area, not an angle.
  // Coinciding points give 0, and P1 may lie beyond P2.
  const double cross = (P1.X - P0.X) * (P2.Y - P0.Y) - (P1.Y - P0.Y) * (P2.X - P0.X);
  return SameValueStrict(cross, 0);
}

bool QuadraticIsStraight(const TBezierQuadratic& aCurve) {
  return PointsCollinear(aCurve.PointA, aCurve.PointB, aCurve.PointC);
}

bool CubicIsStraight(const TBezierCubic& aCurve) {
  return PointsCollinear(aCurve.PointA, aCurve.PointB, aCurve.PointC) &&
         PointsCollinear(aCurve.PointB, aCurve.PointC, aCurve.PointD);
}

}  // namespace qm
