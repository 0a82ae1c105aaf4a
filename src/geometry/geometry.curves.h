#pragma once
// Curve and point routines beyond evaluation and splitting: sub-curves by
// parameter range, arc length, the cubic forms of a quadratic and the
// quadratic views of a cubic's handles, inflections, smooth-node tests and the
// small direction helpers of the corner and join code. All are pure functions.
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "geometry/geometry.bezier.h"

namespace qm {

// The part of the quadratic for the parameters a..b. When a > b, a < 0 or
// a = 1 all three points are the curve point at a.
TBezierQuadratic QuadraticSubCurve(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                                   double a, double b);
// The part of the cubic for the parameters a..b (by blossoming); b may lie
// beyond 1, which extends the curve.
TBezierCubic CubicSubCurve(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                           const TCoordinatePoint& D, double a, double b);

// Length of x(t) = ax t^3 + bx t^2 + cx t + dx (and y alike) over 0..1,
// summed over chords of parameter width 0.001.
double PolynomialCurveLength(double ax, double bx, double cx, double dx, double ay, double by, double cy, double dy);
double QuadraticArcLength(const TBezierQuadratic& aCurve);
double CubicArcLength(const TBezierCubic& aCurve);

// The cubic of exactly the same shape: A, (A + 2B)/3, (C + 2B)/3, C.
TBezierCubic QuadraticToCubic(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C);
// Where a single quadratic control would lie seen from one handle of the
// cubic: 1.5 B - 0.5 A, and 1.5 C - 0.5 D.
TCoordinatePoint CubicStartControlAsQuadratic(const TBezierCubic& aCurve);
TCoordinatePoint CubicEndControlAsQuadratic(const TBezierCubic& aCurve);
// The crossing of the tangent lines A-B and D-C; false when a handle has no
// length or the lines do not cross.
bool CubicTangentCrossing(const TBezierCubic& aCurve, TCoordinatePoint& aCrossing);

// P reflected through Centre.
TCoordinatePoint MirrorPoint(const TCoordinatePoint& Centre, const TCoordinatePoint& P);
// Where Prev would lie for a smooth node that keeps Prev's distance; Prev
// itself when either handle is 0.5 long or shorter.
TCoordinatePoint SmoothCounterpart(const TCoordinatePoint& Prev, const TCoordinatePoint& Node,
                                   const TCoordinatePoint& Next);
// 2 symmetric, 1 smooth, 0 corner.
int SmoothNodeKind(const TCoordinatePoint& Prev, const TCoordinatePoint& Node, const TCoordinatePoint& Next);
// b - a + 180 degrees in (-180, 180]: 0 when b points exactly against a.
double ReverseAngleDelta(double a, double b);
// B moved on by d in the direction from A to B.
TCoordinatePoint PointBeyond(const TCoordinatePoint& A, const TCoordinatePoint& B, double d);

// The curve extended to twice its parameter range and cut where it leaves the
// circle of radius 50 around its end (at three quarters of the extension when
// it does not): a guide that reaches past the end node.
TBezierQuadratic QuadraticCutAtCircle(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C);
TBezierCubic CubicCutAtCircle(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                              const TCoordinatePoint& D);

// The longest leg of an open corner worth removing: upm x 0.08, at least 60.
double OpenCornerMaxLeg(double aUnitsPerEm);

// Appends the parameters of the cubic's inflections within 0.01..0.99 in the
// order found; tells whether there was one.
bool CubicInflections(const TBezierCubic& aCurve, std::vector<double>& aInflections);

}  // namespace qm
