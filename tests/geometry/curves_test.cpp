#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "contourbuilder.h"
#include "geometry/geometry.curves.h"

using namespace qm;

namespace {

using qmtest::Near;

// The cross product of the first and second derivative: zero at an inflection.
double CurvatureNumerator(const TBezierCubic& c, double t) {
  const double u = 1 - t;
  auto d1 = [&](double a, double b, double cc, double d) {
    return 3 * (u * u * (b - a) + 2 * u * t * (cc - b) + t * t * (d - cc));
  };
  auto d2 = [&](double a, double b, double cc, double d) { return 6 * (u * (cc - 2 * b + a) + t * (d - 2 * cc + b)); };
  const double dx = d1(c.PointA.X, c.PointB.X, c.PointC.X, c.PointD.X);
  const double dy = d1(c.PointA.Y, c.PointB.Y, c.PointC.Y, c.PointD.Y);
  const double ddx = d2(c.PointA.X, c.PointB.X, c.PointC.X, c.PointD.X);
  const double ddy = d2(c.PointA.Y, c.PointB.Y, c.PointC.Y, c.PointD.Y);
  return dx * ddy - dy * ddx;
}

const TBezierCubic kArch{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
const TBezierCubic kS{{0, 0}, {50, 100}, {50, -100}, {100, 0}};

}  // namespace

TEST(SubCurves, PartsFollowTheCurve) {
  const TCoordinatePoint A{0, 0}, B{40, 120}, C{100, 10};
  const TCoordinatePoint D{130, -60};
  for (const auto& [a, b] : std::vector<std::pair<double, double>>{{0, 1}, {0.2, 0.7}, {0.5, 1}, {0, 0.3}}) {
    const TBezierQuadratic q = QuadraticSubCurve(A, B, C, a, b);
    const TBezierCubic c = CubicSubCurve(A, B, C, D, a, b);
    for (double s : {0.0, 0.25, 0.5, 1.0}) {
      const double t = a + s * (b - a);
      EXPECT_TRUE(Near(QuadraticPointAt(q, s), QuadraticBezierPoint(A, B, C, t))) << a << ".." << b << " at " << s;
      EXPECT_TRUE(Near(CubicPointAt(c, s), CubicBezierPoint(A, B, C, D, t))) << a << ".." << b << " at " << s;
    }
  }
  // Beyond the end the cubic part extends the curve.
  const TBezierCubic extended = CubicSubCurve(A, B, C, D, 0, 2);
  EXPECT_TRUE(Near(CubicPointAt(extended, 0.5), D));
  EXPECT_TRUE(Near(CubicPointAt(extended, 0.75), CubicBezierPoint(A, B, C, D, 1.5)));
}

TEST(SubCurves, AQuadraticPartOutsideItsRangeCollapsesToOnePoint) {
  const TCoordinatePoint A{0, 0}, B{50, 100}, C{100, 0};
  for (const auto& [a, b] : std::vector<std::pair<double, double>>{{0.6, 0.4}, {-0.1, 0.5}, {1, 1}}) {
    const TBezierQuadratic q = QuadraticSubCurve(A, B, C, a, b);
    const TCoordinatePoint p = QuadraticBezierPoint(A, B, C, a);
    EXPECT_TRUE(Near(q.PointA, p) && Near(q.PointB, p) && Near(q.PointC, p)) << a << ".." << b;
  }
}

TEST(ArcLength, MeasuresTheWholeCurve) {
  // A straight cubic of length 100: the last chord up to t = 1 must count.
  EXPECT_NEAR(CubicArcLength({{0, 0}, {30, 0}, {70, 0}, {100, 0}}), 100, 1e-9);
  EXPECT_NEAR(QuadraticArcLength({{0, 0}, {50, 0}, {100, 0}}), 100, 1e-9);
  // A cubic quarter circle of radius 1000 (handle 0.5523): about pi/2 x 1000.
  const double k = 552.2847498;
  EXPECT_NEAR(CubicArcLength({{1000, 0}, {1000, k}, {k, 1000}, {0, 1000}}), std::numbers::pi * 500, 0.5);
  // The raised quadratic has the quadratic's length.
  const TBezierCubic raised = QuadraticToCubic({0, 0}, {50, 100}, {100, 0});
  EXPECT_NEAR(CubicArcLength(raised), QuadraticArcLength({{0, 0}, {50, 100}, {100, 0}}), 1e-6);
}

TEST(CurveForms, TheRaisedQuadraticHasTheSameShape) {
  const TCoordinatePoint A{10, 20}, B{70, 200}, C{150, -30};
  const TBezierCubic c = QuadraticToCubic(A, B, C);
  for (double t = 0; t <= 1; t += 0.125) EXPECT_TRUE(Near(CubicPointAt(c, t), QuadraticBezierPoint(A, B, C, t)));
  EXPECT_TRUE(Near(CubicStartControlAsQuadratic(c), B));
  EXPECT_TRUE(Near(CubicEndControlAsQuadratic(c), B));
}

TEST(CurveForms, TangentCrossing) {
  TCoordinatePoint x;
  ASSERT_TRUE(CubicTangentCrossing({{0, 0}, {0, 50}, {50, 100}, {100, 100}}, x));
  EXPECT_TRUE(Near(x, {0, 100}));
  EXPECT_FALSE(CubicTangentCrossing({{0, 0}, {0, 0}, {50, 100}, {100, 100}}, x));   // no start handle
  EXPECT_FALSE(CubicTangentCrossing({{0, 0}, {0, 50}, {100, 50}, {100, 0}}, x));    // parallel handles
}

TEST(SmoothNodes, KindsOfNode) {
  struct Case {
    TCoordinatePoint prev, node, next;
    int kind;
  };
  const double bend = 3 * std::numbers::pi / 180;
  const std::vector<Case> cases = {
      {{0, 0}, {100, 0}, {200, 0}, 2},                                                  // symmetric
      {{0, 0}, {100, 0}, {150, 0}, 1},                                                  // smooth, unequal handles
      {{0, 0}, {100, 0}, {100 + 100 * std::cos(bend), 100 * std::sin(bend)}, 0},        // a bend of three degrees
      {{0, 0}, {100, 0}, {100, 100}, 0},                                                // a corner
  };
  for (const Case& c : cases) EXPECT_EQ(SmoothNodeKind(c.prev, c.node, c.next), c.kind) << c.next.X << "," << c.next.Y;
  // With a handle of half a unit or less the node is taken as smooth.
  EXPECT_EQ(SmoothNodeKind({0, 0}, {100, 0}, {100.2, 0.3}), 1);
}

TEST(SmallRoutines, AnglesLegsAndMirrors) {
  EXPECT_DOUBLE_EQ(ReverseAngleDelta(90, -90), 0);
  EXPECT_DOUBLE_EQ(ReverseAngleDelta(0, 170), -10);
  EXPECT_DOUBLE_EQ(ReverseAngleDelta(10, 0), 170);
  EXPECT_DOUBLE_EQ(ReverseAngleDelta(0, 0), 180);
  EXPECT_DOUBLE_EQ(OpenCornerMaxLeg(1000), 80);
  EXPECT_DOUBLE_EQ(OpenCornerMaxLeg(500), 60);
  EXPECT_TRUE(Near(MirrorPoint({10, 10}, {15, 30}), {5, -10}));
  EXPECT_TRUE(Near(PointBeyond({0, 0}, {30, 40}, 10), {36, 48}));
}

TEST(CutAtCircle, ReachesFiftyUnitsPastTheEnd) {
  // Along a line of length 200 the extension leaves the circle at x = 250.
  const TBezierQuadratic q = QuadraticCutAtCircle({0, 0}, {100, 0}, {200, 0});
  EXPECT_TRUE(Near(q.PointA, {0, 0}));
  EXPECT_TRUE(Near(q.PointC, {250, 0}, 0.1));
  const TBezierCubic c = CubicCutAtCircle({0, 0}, {0, 100}, {100, 200}, {200, 200});
  EXPECT_TRUE(Near(c.PointA, {0, 0}));
  EXPECT_NEAR(CoordinateDistance(c.PointD, {200, 200}), 50, 0.1);
  // The cut part still follows the curve up to its old end.
  EXPECT_TRUE(Near(CubicPointAt(c, 0), {0, 0}));
}

TEST(Inflections, FoundInAnyOrientation) {
  std::vector<double> found;
  EXPECT_FALSE(CubicInflections(kArch, found));
  EXPECT_TRUE(found.empty());
  ASSERT_TRUE(CubicInflections(kS, found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0], 0.5, 1e-9);
  // The same S turned and moved, and an asymmetric one: every parameter
  // found is where the curvature changes sign.
  for (double angle : {0.3, 1.9, 3.5, 5.0}) {
    TCM m = MatrixIdentity();
    MatrixTranslate(m, 300, -120);
    MatrixRotate(m, angle);
    const TBezierCubic turned{TransformCoordinateAffine(m, {0, 0}), TransformCoordinateAffine(m, {20, 140}),
                              TransformCoordinateAffine(m, {90, -80}), TransformCoordinateAffine(m, {100, 0})};
    found.clear();
    ASSERT_TRUE(CubicInflections(turned, found)) << angle;
    for (double t : found) {
      EXPECT_GE(t, 0.01);
      EXPECT_LE(t, 0.99);
      EXPECT_NEAR(CurvatureNumerator(turned, t), 0, 1e-3 * std::abs(CurvatureNumerator(turned, 0))) << angle;
    }
  }
}
