/*
 * Works on quadratic and cubic curves given by their control points, using stepwise interpolation
 * for sub-curves and power-form polynomials for lengths. The cut functions build on the sub-curve
 * functions: they first extend a curve to twice its range, then look for a circle crossing and
 * take the part up to it. The smooth-node test likewise rests on the two functions that predict
 * where a handle should lie. No state is kept between calls, and results come back by value or
 * through reference parameters.
 */
#include "geometry/geometry.curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/geometry.intersecting.h"

namespace qm {

namespace {

// The cubic's blossom f(u, v, w): de Casteljau with one parameter per level.
TCoordinatePoint CubicBlossom(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                              const TCoordinatePoint& D, double u, double v, double w) {
  // With u = v = w this is the curve point at that parameter. Mixed parameters give the control
  // points of sub-curves, which is how CubicSubCurve uses it.
  const TCoordinatePoint ab = CoordinateLerp(A, B, u), bc = CoordinateLerp(B, C, u), cd = CoordinateLerp(C, D, u);
  const TCoordinatePoint abc = CoordinateLerp(ab, bc, v), bcd = CoordinateLerp(bc, cd, v);
  return CoordinateLerp(abc, bcd, w);
}

// The last crossing with the circle, or 0.75 when none lies past the middle.
double CutParameter(const TIntersectingData& aData) {
  // The curve searched covers twice the original range, so 0.5 is the original end node and a
  // crossing at or before it does not reach beyond that node. The -1 for no match takes the same
  // way out, and 0.75 corresponds to parameter 1.5 of the original curve.
  const double t = aData.NumberOfMatches > 0 ? aData.Match[static_cast<size_t>(aData.NumberOfMatches - 1)].T : -1;
  return t <= 0.5 ? 0.75 : t;
}

}  // namespace

TBezierQuadratic QuadraticSubCurve(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                                   double a, double b) {
  const TCoordinatePoint start = QuadraticBezierPoint(A, B, C, a);
  // Besides settling odd ranges, this keeps a = 1 away from the division below.
  if (a > b || a < 0 || a == 1) return {start, start, start};
  // The curve is first reduced to the part from a to 1, then b is expressed within that part. For
  // a = 0.25 and b = 0.5, m is 0.25 / 0.75, one third of the way from the start to the right
  // part's control.
  const double m = (b - a) / (1 - a);
  const TCoordinatePoint rightControl = CoordinateLerp(B, C, a);
  return {start, CoordinateLerp(start, rightControl, m), QuadraticBezierPoint(A, B, C, b)};
}

TBezierCubic CubicSubCurve(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                           const TCoordinatePoint& D, double a, double b) {
  // The parameters move from a to b one at a time. With a = 0 and b = 1 the four results are A, B,
  // C and D again.
  return {CubicBlossom(A, B, C, D, a, a, a), CubicBlossom(A, B, C, D, a, a, b), CubicBlossom(A, B, C, D, a, b, b),
          CubicBlossom(A, B, C, D, b, b, b)};
}

double PolynomialCurveLength(double ax, double bx, double cx, double dx, double ay, double by, double cy, double dy) {
  auto at = [&](double t) {
    return TCoordinatePoint{((ax * t + bx) * t + cx) * t + dx, ((ay * t + by) * t + cy) * t + dy};
  };
  double length = 0;
  TCoordinatePoint previous = at(0);
  double t = 0.001;
  double last = 0;
  // Each step adds a straight chord, so the sum approaches the length of a curved piece from
  // below.
  for (; t <= 1; t += 0.001) {
    const TCoordinatePoint p = at(t);
    length += CoordinateDistance(previous, p);
    previous = p;
    last = t;
  }
  // Adding 0.001 in Doubles overshoots 1 before reaching it: close the gap
  // to the end point so the last piece of the curve is not left out.
  if (last < 1) length += CoordinateDistance(previous, at(1));
  return length;
}

double QuadraticArcLength(const TBezierQuadratic& c) {
  const TCoordinatePoint& A = c.PointA;
  const TCoordinatePoint& B = c.PointB;
  const TCoordinatePoint& C = c.PointC;
  // These are the coefficients of A + 2(B - A)t + (A - 2B + C)t^2; the cubic term is 0.
  return PolynomialCurveLength(0, A.X - 2 * B.X + C.X, 2 * (B.X - A.X), A.X, 0, A.Y - 2 * B.Y + C.Y,
                               2 * (B.Y - A.Y), A.Y);
}

double CubicArcLength(const TBezierCubic& c) {
  const TCoordinatePoint& A = c.PointA;
  const TCoordinatePoint& B = c.PointB;
  const TCoordinatePoint& C = c.PointC;
  const TCoordinatePoint& D = c.PointD;
  return PolynomialCurveLength(-A.X + 3 * B.X - 3 * C.X + D.X, 3 * A.X - 6 * B.X + 3 * C.X, 3 * (B.X - A.X), A.X,
                               -A.Y + 3 * B.Y - 3 * C.Y + D.Y, 3 * A.Y - 6 * B.Y + 3 * C.Y, 3 * (B.Y - A.Y), A.Y);
}

TBezierCubic QuadraticToCubic(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C) {
  return {A, {(A.X + 2 * B.X) / 3, (A.Y + 2 * B.Y) / 3}, {(C.X + 2 * B.X) / 3, (C.Y + 2 * B.Y) / 3}, C};
}

// Undoes QuadraticToCubic. A quadratic with x values 0, 3, 0 becomes a cubic with both handles at
// x = 2, and 1.5 * 2 - 0.5 * 0 gives 3 back. For other cubics the start and end views can differ.
TCoordinatePoint CubicStartControlAsQuadratic(const TBezierCubic& c) {
  return {1.5 * c.PointB.X - 0.5 * c.PointA.X, 1.5 * c.PointB.Y - 0.5 * c.PointA.Y};
}

TCoordinatePoint CubicEndControlAsQuadratic(const TBezierCubic& c) {
  return {1.5 * c.PointC.X - 0.5 * c.PointD.X, 1.5 * c.PointC.Y - 0.5 * c.PointD.Y};
}

bool CubicTangentCrossing(const TBezierCubic& c, TCoordinatePoint& aCrossing) {
  // A handle lying on its node gives no direction, so there is no tangent line to cross.
  if (TIntersecting::SamePointEx(c.PointA, c.PointB) || TIntersecting::SamePointEx(c.PointD, c.PointC)) return false;
  // The local keeps aCrossing unchanged when no crossing is found.
  TCoordinatePoint crossing;
  if (!TIntersecting::IntersectingFullLines({c.PointA, c.PointB}, {c.PointD, c.PointC}, crossing)) return false;
  aCrossing = crossing;
  return true;
}

TCoordinatePoint MirrorPoint(const TCoordinatePoint& Centre, const TCoordinatePoint& P) {
  return {2 * Centre.X - P.X, 2 * Centre.Y - P.Y};
}

TCoordinatePoint SmoothCounterpart(const TCoordinatePoint& Prev, const TCoordinatePoint& Node,
                                   const TCoordinatePoint& Next) {
  const double prevLength = CoordinateDistance(Prev, Node);
  const double nextLength = CoordinateDistance(Next, Node);
  // Also guards the division by nextLength.
  if (prevLength <= 0.5 || nextLength <= 0.5) return Prev;
  const double f = prevLength / nextLength;
  // The opposite direction of Next, scaled to Prev's length. With Node at 0, Next at x = 10 and
  // Prev 5 away, f is 0.5 and the result lies at x = -5.
  return {Node.X - (Next.X - Node.X) * f, Node.Y - (Next.Y - Node.Y) * f};
}

int SmoothNodeKind(const TCoordinatePoint& Prev, const TCoordinatePoint& Node, const TCoordinatePoint& Next) {
  // The tolerance grows with the handle: a Prev handle 40 long may be off by less than 1 unit on
  // each axis. If Prev lies on Node the margin is 0 and the strict comparison fails, which yields
  // 0.
  const double margin = CoordinateDistance(Prev, Node) / 40;
  auto near = [&](const TCoordinatePoint& p) {
    return std::abs(p.X - Prev.X) < margin && std::abs(p.Y - Prev.Y) < margin;
  };
  // Tested before the smooth case because an exact mirror image would pass that test too.
  if (near(MirrorPoint(Node, Next))) return 2;
  if (near(SmoothCounterpart(Prev, Node, Next))) return 1;
  return 0;
}

double ReverseAngleDelta(double a, double b) {
  // One correction by 360 is enough when both angles lie within -180..180. For a = 170 and b = -10
  // the result is 0; for a = 10 and b = 100 it is 270 - 360 = -90.
  double d = b - a + 180;
  if (d > 180)
    d -= 360;
  else if (d <= -180)
    d += 360;
  return d;
}

TCoordinatePoint PointBeyond(const TCoordinatePoint& A, const TCoordinatePoint& B, double d) {
  // If A and B coincide, atan2 yields 0 and the point moves along the positive X axis.
  const double w = std::atan2(B.Y - A.Y, B.X - A.X);
  return {B.X + d * std::cos(w), B.Y + d * std::sin(w)};
}

TBezierQuadratic QuadraticCutAtCircle(const TCoordinatePoint& A, const TCoordinatePoint& B,
                                      const TCoordinatePoint& C) {
  // The same curve over the parameters 0..2: its end A - 4B + 4C is the original formula evaluated
  // at 2, and its control 2B - A continues the first handle to double length.
  const TBezierQuadratic extended{A, {2 * B.X - A.X, 2 * B.Y - A.Y},
                                  {A.X - 4 * B.X + 4 * C.X, A.Y - 4 * B.Y + 4 * C.Y}};
  const double t = CutParameter(TIntersecting::IntersectingBezierWithCircle(extended, C, 50));
  return QuadraticSubCurve(extended.PointA, extended.PointB, extended.PointC, 0, t);
}

TBezierCubic CubicCutAtCircle(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                              const TCoordinatePoint& D) {
  // Parameter 2 doubles the range, so the original end D sits at 0.5 of the extended curve, as
  // CutParameter expects.
  const TBezierCubic extended = CubicSubCurve(A, B, C, D, 0, 2);
  const double t = CutParameter(TIntersecting::IntersectingBezierCubicWithCircle(extended, D, 50));
  return CubicSubCurve(extended.PointA, extended.PointB, extended.PointC, extended.PointD, 0, t);
}

// At 1000 units per em this gives 80; below 750 the floor of 60 takes over.
double OpenCornerMaxLeg(double aUnitsPerEm) { return std::max(aUnitsPerEm * 0.08, 60.0); }

bool CubicInflections(const TBezierCubic& aCurve, std::vector<double>& aInflections) {
  const TCoordinatePoint& A = aCurve.PointA;
  const TCoordinatePoint& D = aCurve.PointD;
  // Start at the origin and the chord on the X axis.
  const double turn = CoordinateTurnAngle({D.X, A.Y}, A, D);
  TCM m = MatrixIdentity();
  MatrixRotate(m, turn * std::numbers::pi / 180);
  MatrixTranslate(m, -A.X, -A.Y);
  const TCoordinatePoint p1 = TransformCoordinateAffine(m, aCurve.PointB);
  const TCoordinatePoint p2 = TransformCoordinateAffine(m, aCurve.PointC);
  const TCoordinatePoint p3 = TransformCoordinateAffine(m, D);
  // With the start at the origin and the end on the X axis, the terms holding their zero
  // coordinates drop out and these four products are enough.
  const double a = p2.X * p1.Y, b = p3.X * p1.Y, c = p1.X * p2.Y, d = p3.X * p2.Y;
  TSolutions roots;
  // The roots are the parameters where x'y'' - y'x'' is zero, meaning no curvature. The shared
  // factor 18 does not move them.
  TIntersecting::SolveQuadraticEquation(18 * (-3 * a + 2 * b + 3 * c - d), 18 * (3 * a - b - 3 * c), 18 * (c - a),
                                        roots);
  bool found = false;
  // The flag reports this call's roots only, since aInflections may already hold entries from
  // earlier curves.
  for (double t : roots)
    if (t >= 0.01 && t <= 0.99) {
      aInflections.push_back(t);
      found = true;
    }
  return found;
}

}  // namespace qm
