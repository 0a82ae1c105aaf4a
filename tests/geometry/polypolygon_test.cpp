/*
 * Checks how contours are flattened into integer device vertices for polygon drawing. Each test
 * sets the scale fields, passes a contour and a subdivision step to AddOutlines, and reads back
 * the vertices and the number of polygons. The scales are set before AddOutlines because the
 * vertices are stored already transformed, with Y flipped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/contourbuilder.h"
#include "geometry/geometry.bezier.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/polypolygonunit.h"

using namespace qm;

namespace {

// The identity device transform with a subdivision scale of 1.
void Identity(TPolyPolyGon& p) {
  p.Scale = 1;
  p.xscale = 1;
  p.yscale = 1;
}

// The length comes from NumberOfPoints, not from the size of PolysArray, so entries past the used
// part are left out.
std::vector<TPoint> Vertices(const TPolyPolyGon& p) {
  return {p.PolysArray.begin(), p.PolysArray.begin() + p.NumberOfPoints};
}

}  // namespace

TEST(PolygonFlattening, TooFewPointsGiveNoPolygon) {
  TPolyPolyGon p;
  Identity(p);
  p.AddOutlines(*qmtest::Quadratic({{5, 5}}), 1);
  EXPECT_EQ(p.NumberOfPolygons(), 0);
  // A curve shorter than one device unit adds only its start.
  p.AddOutlines(*qmtest::Quadratic({{0, 0, false}, {0.4, 0.4, false}}), 1);
  // Clear is not called between the two AddOutlines calls, so a total of 1 also shows that the
  // lone point left no empty polygon behind.
  EXPECT_EQ(p.NumberOfPolygons(), 1);
  EXPECT_EQ(p.NumberOfPoints, 2);
  EXPECT_TRUE(p.PolyCountsArray == std::vector<int>{2});
}

TEST(PolygonFlattening, StraightContoursGiveTheirRoundedPoints) {
  TPolyPolyGon p;
  Identity(p);
  // 20.5 and 21.5 are both halves: the first goes down to 20, the second up to 22.
  p.AddOutlines(*qmtest::Quadratic({{0.4, 0}, {10.6, 0}, {10, 20.5}, {0, 21.5}}), 1);
  ASSERT_EQ(p.NumberOfPolygons(), 1);
  // Whole units first (halves to even), then Y grows downwards; not closed.
  EXPECT_EQ(Vertices(p), (std::vector<TPoint>{{0, 0}, {11, 0}, {10, -20}, {0, -22}}));
  p.Clear();
  EXPECT_EQ(p.NumberOfPoints, 0);
  EXPECT_EQ(p.NumberOfPolygons(), 0);
}

TEST(PolygonFlattening, TheDeviceTransform) {
  TPolyPolyGon p;
  p.Origin = {100, 200};
  p.Scale = 2;
  p.xscale = 1;
  p.yscale = 1;
  p.OffsetX = 5;
  p.OffsetY = -5;
  p.CalculateExactBounding = true;
  // The first point comes to 112.5 and 207.5, which round to the even 112 and 208.
  p.AddOutlines(*qmtest::Quadratic({{1.25, 1.25}, {10, 0}}), 1);
  // X = 100 + 2 (1.25 + 5), Y = 200 - 2 (1.25 - 5).
  EXPECT_EQ(Vertices(p), (std::vector<TPoint>{{112, 208}, {130, 210}}));
}

TEST(PolygonFlattening, CurvesBecomeCloseVertices) {
  for (TBezierCurve kind : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF}) {
    TContour circle(kind);
    circle.AsEllipse(0, 0, 500, 500);
    TPolyPolyGon p;
    Identity(p);
    p.CalculateExactBounding = true;
    // Rounding moves a vertex by at most half a unit on each axis, about 0.71 in all, so the
    // distance of 1 used below leaves some room.
    p.AddOutlines(circle, 0.1);
    ASSERT_EQ(p.NumberOfPolygons(), 1) << int(kind);
    EXPECT_GT(p.NumberOfPoints, 40) << int(kind);
    // On the drawn curve within rounding to whole device units (Y flipped).
    for (const TPoint& v : Vertices(p))
      EXPECT_TRUE(PointOnOutline(circle, {double(v.X), -double(v.Y)}, 1)) << int(kind) << " " << v.X << ", " << v.Y;
  }
}

TEST(PolygonFlattening, HugeCoordinatesEndQuickly) {
  TPolyPolyGon p;
  Identity(p);
  p.CalculateExactBounding = true;
  p.AddOutlines(*qmtest::Quadratic({{0, 0}, {1e9, 1e9, false}, {2e9, 0}}), 1);
  EXPECT_EQ(p.NumberOfPolygons(), 1);
  // The curve is two billion units wide, so one vertex per device unit would not end in useful
  // time. The bound is 131072 vertices.
  EXPECT_LT(p.NumberOfPoints, 1 << 17);
}
