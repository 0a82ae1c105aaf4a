// The ink of flattened contours: inside tests with holes and curves, and
// the first edge a ray meets.
#include <cmath>

#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "glyphtools/transform/inkanalysis.h"

using namespace qm;

namespace {

// Clockwise is meant with y pointing up: from (x1, y1) up the left side first. The list takes
// ownership of the contour.
TContour& AddRect(TOutlineContours& aList, double x1, double y1, double x2, double y2, bool aClockwise) {
  auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  if (aClockwise)
    for (TCoordinatePoint p : {TCoordinatePoint{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}}) c->AddNewCoordinatePoint(p, true);
  else
    for (TCoordinatePoint p : {TCoordinatePoint{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}) c->AddNewCoordinatePoint(p, true);
  return aList.Add(std::move(c));
}

}  // namespace

TEST(InkAnalysis, InsideFollowsTheWindingOfRingsAndCurves) {
  TOutlineContours list;
  AddRect(list, 0, 0, 400, 400, true);
  AddRect(list, 100, 100, 300, 300, false);  // a counter
  // A circle of radius 100 about (600, 200) from four quadratic arcs.
  auto circle = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (TCoordinatePoint p : {TCoordinatePoint{500, 200}, {500, 300}, {600, 300}, {700, 300}, {700, 200}, {700, 100},
                             {600, 100}, {500, 100}})
    circle->AddNewCoordinatePoint(p, p.X == 600 || p.Y == 200);
  list.Add(std::move(circle));
  TInkAnalysis ink(list, 0.5);
  EXPECT_EQ(ink.PolygonCount(), 3);
  struct Case {
    double X, Y;
    // (200, 200) lies in both rectangles, whose opposite directions cancel out. (695, 290) lies
    // within the square of control points but about 131 from the circle's centre, so it would
    // count as ink if control points were taken for corners.
    bool In;
  } cases[] = {{50, 50, true}, {200, 200, false}, {350, 200, true}, {-1, 200, false},
               {600, 200, true}, {690, 200, true}, {695, 290, false}, {800, 200, false}};
  for (const Case& c : cases) EXPECT_EQ(ink.Inside({c.X, c.Y}), c.In) << c.X << "," << c.Y;
}

TEST(InkAnalysis, ARayStopsAtTheFirstEdgeWithinItsReach) {
  TOutlineContours list;
  AddRect(list, 200, 0, 280, 500, true);
  TInkAnalysis ink(list, 0.5);
  TInkAnalysis::THit hit;
  ASSERT_TRUE(ink.Raycast({100, 250}, {1, 0}, 1000, hit));
  EXPECT_NEAR(hit.Point.X, 200, 1e-9);
  EXPECT_NEAR(hit.Distance, 100, 1e-9);
  // The start is 0.05 past the left edge, so that edge is behind the ray and the right one, 79.95
  // ahead, is met from inside.
  ASSERT_TRUE(ink.Raycast({200.05, 250}, {1, 0}, 1000, hit));
  EXPECT_NEAR(hit.Point.X, 280, 1e-9);
  EXPECT_FALSE(ink.Raycast({100, 250}, {1, 0}, 99, hit));  // short of the edge
  EXPECT_FALSE(ink.Raycast({100, 250}, {-1, 0}, 1000, hit));  // away from it
  // Gives the direction length 1. From (150, 0) the ray gains 50 in x to reach the edge at 200,
  // and so 50 in y.
  const double s = std::sqrt(0.5);
  ASSERT_TRUE(ink.Raycast({150, 0}, {s, s}, 1000, hit));  // diagonally into the left edge
  EXPECT_NEAR(hit.Point.X, 200, 1e-9);
  EXPECT_NEAR(hit.Point.Y, 50, 1e-9);
}
