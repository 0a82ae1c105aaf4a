#pragma once
// Quadratic and cubic Bezier records and the small curve routines the
// geometry works with: evaluation, de Casteljau splits, straightness and the
// points near a curve's ends from which tangent directions are taken.
#include <array>
#include <cmath>

#include "fontdata/fontdata.geometry.h"

namespace qm {

struct TBezierQuadratic {
  TCoordinatePoint PointA;  // start
  TCoordinatePoint PointB;  // control
  TCoordinatePoint PointC;  // end

  // Length of the control polygon |AB| + |BC|.
  double Length() const;
  // The same curve run backwards.
  void Swap();
};

struct TBezierCubic {
  TCoordinatePoint PointA;  // start
  TCoordinatePoint PointB;
  TCoordinatePoint PointC;
  TCoordinatePoint PointD;  // end

  void Swap();
};

// Whether every coordinate is a number (no NaN, no infinity).
inline bool IsFinite(const TCoordinatePoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
inline bool IsFinite(const TLineDouble& l) { return IsFinite(l[0]) && IsFinite(l[1]); }
inline bool IsFinite(const TBezierQuadratic& q) {
  return IsFinite(q.PointA) && IsFinite(q.PointB) && IsFinite(q.PointC);
}
inline bool IsFinite(const TBezierCubic& c) {
  return IsFinite(c.PointA) && IsFinite(c.PointB) && IsFinite(c.PointC) && IsFinite(c.PointD);
}

TCoordinatePoint QuadraticBezierPoint(const TCoordinatePoint& A, const TCoordinatePoint& B,
                                      const TCoordinatePoint& C, double t);
TCoordinatePoint CubicBezierPoint(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                                  const TCoordinatePoint& D, double t);
TCoordinatePoint QuadraticPointAt(const TBezierQuadratic& aCurve, double t);
TCoordinatePoint CubicPointAt(const TBezierCubic& aCurve, double t);
// The point a fraction t of the way from a to b.
inline TCoordinatePoint CoordinateLerp(const TCoordinatePoint& a, const TCoordinatePoint& b, double t) {
  return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
}

// Start, left control, curve point at t, right control, end.
using TQuadraticSplitPoints = std::array<TCoordinatePoint, 5>;
// Start, two left controls, curve point at t, two right controls, end.
using TCubicSplitPoints = std::array<TCoordinatePoint, 7>;
TQuadraticSplitPoints QuadraticSplit(const TBezierQuadratic& aCurve, double t);
TCubicSplitPoints CubicSplit(const TBezierCubic& aCurve, double t);

// The curve point at t = 0.5, 0.25, ... nearer than 0.02 to the start; once t
// falls below 1e-4 the point at that t is taken as it is.
TCoordinatePoint QuadraticPointNearStart(const TBezierQuadratic& aCurve);
TCoordinatePoint QuadraticPointNearEnd(const TBezierQuadratic& aCurve);
TCoordinatePoint CubicPointNearStart(const TBezierCubic& aCurve);
TCoordinatePoint CubicPointNearEnd(const TBezierCubic& aCurve);

// The cross product (P1 - P0) x (P2 - P0) is 0 within 1e-7.
bool PointsCollinear(const TCoordinatePoint& P0, const TCoordinatePoint& P1, const TCoordinatePoint& P2);
// Control points collinear with the ends (for a cubic both triples).
bool QuadraticIsStraight(const TBezierQuadratic& aCurve);
bool CubicIsStraight(const TBezierCubic& aCurve);

}  // namespace qm
