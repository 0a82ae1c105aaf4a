// Contour direction, turning angle, node angles, length, centre and distinct points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/contourbuilder.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.h"

using namespace qm;
using qmtest::BuildContour;
using qmtest::Quadratic;
using qmtest::Reversed;
using qmtest::TPt;

namespace {

const std::vector<TPt> kSquare = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}};

// A circle of two cubic nodes, at its right and its top: one curve turns by
// 90 degrees, the other by 270.
std::vector<TPt> TwoNodeCircle(bool aClockwise) {
  const double r = 100, k = 0.5522847498 * r, K = 4.0 / 3 * std::tan(270.0 / 4 * std::numbers::pi / 180) * r;
  std::vector<TPt> points{{r, 0, true}, {r, k, false}, {k, r, false}, {0, r, true}, {-K, r, false}, {r, -K, false}};
  if (aClockwise) std::reverse(points.begin() + 1, points.end());
  return points;
}

}  // namespace

TEST(ContourDirection, SquareBothWaysAndCurveKindConvention) {
  auto square = Quadratic(kSquare);
  EXPECT_NEAR(CalcContourAngleInternal(*square), 360, 1e-9);
  EXPECT_EQ(ContourDirection(*square), TContourDirection::cdClockwise);
  EXPECT_EQ(ContourDirectionSure(*square), TContourDirection::cdClockwise);
  EXPECT_TRUE(CommonDirection(*square));
  EXPECT_FALSE(CommonDirection(*BuildContour(TBezierCurve::bcCubicCFF, kSquare)));

  auto reversed = Quadratic(Reversed(kSquare));
  EXPECT_NEAR(CalcContourAngleInternal(*reversed), -360, 1e-9);
  EXPECT_EQ(ContourDirection(*reversed), TContourDirection::cdCounterClockwise);
  EXPECT_EQ(ContourDirectionSure(*reversed), TContourDirection::cdCounterClockwise);
  EXPECT_TRUE(CommonDirection(*BuildContour(TBezierCurve::bcCubicCFF, Reversed(kSquare))));
}

TEST(ContourDirection, DoubtfulContours) {
  // A figure eight turns by about 0 and forms two loops.
  auto eight = Quadratic({{0, 0, true}, {100, 100, true}, {100, 0, true}, {0, 100, true}});
  EXPECT_NEAR(CalcContourAngleInternal(*eight), 0, 1e-9);
  EXPECT_EQ(ContourDirection(*eight), TContourDirection::cdUnknown);
  EXPECT_EQ(ContourDirectionSure(*eight), TContourDirection::cdNotCalculated);
  // Two points turn by nothing.
  auto pair = Quadratic({{0, 0, true}, {100, 0, true}});
  EXPECT_EQ(CalcContourAngleInternal(*pair), 0);
  EXPECT_EQ(ContourDirection(*pair), TContourDirection::cdUnknown);
  EXPECT_EQ(ContourDirectionSure(*pair), TContourDirection::cdNotCalculated);
  TContour empty(TBezierCurve::bcQuadraticTTF);
  EXPECT_EQ(ContourDirection(empty), TContourDirection::cdUnknown);
}

TEST(ContourDirection, CurvesTurningByMoreThanHalfACircle) {
  // Measured as they are, the 270 degrees of the long curve count as -90
  // (and the other way round): the circles seem not to turn at all.
  auto clockwise = BuildContour(TBezierCurve::bcCubicCFF, TwoNodeCircle(true));
  auto counterClockwise = BuildContour(TBezierCurve::bcCubicCFF, TwoNodeCircle(false));
  EXPECT_NEAR(CalcContourAngleInternal(*clockwise), 0, 1);
  EXPECT_NEAR(CalcContourAngleInternal(*counterClockwise), 0, 1);
  // Cut at their extremes they are told apart, by both strengths.
  EXPECT_EQ(ContourDirection(*clockwise), TContourDirection::cdClockwise);
  EXPECT_EQ(ContourDirection(*counterClockwise), TContourDirection::cdCounterClockwise);
  EXPECT_EQ(ContourDirectionSure(*clockwise), TContourDirection::cdClockwise);
  EXPECT_EQ(ContourDirectionSure(*counterClockwise), TContourDirection::cdCounterClockwise);
  EXPECT_TRUE(CommonDirection(*counterClockwise));
}

TEST(ContourDirection, AngleAtNodes) {
  // A straight run, a right-angled turn right and one left.
  auto shape = Quadratic({{0, 0, true},
                          {0, 50, true},
                          {0, 100, true},
                          {100, 100, true},
                          {100, 200, true},
                          {200, 200, true},
                          {200, 0, true}});
  struct {
    int index;
    double angle;
  } const cases[] = {{1, 180}, {2, 90}, {3, 270}, {4, 90}, {5, 90}, {6, 90}, {0, 90}};
  for (const auto& c : cases) EXPECT_NEAR(AngleAtIndex(*shape, c.index), c.angle, 1e-9) << c.index;
  // A smooth curve node passes straight on.
  auto smooth = Quadratic({{0, 0, true}, {0, 50, false}, {50, 50, true}, {100, 50, false}, {100, 0, true}});
  EXPECT_NEAR(AngleAtIndex(*smooth, 2), 180, 1e-6);
  EXPECT_EQ(AngleAtIndex(TContour(TBezierCurve::bcQuadraticTTF), 0), 0);
  EXPECT_EQ(AngleAtIndex(*Quadratic({{5, 5, true}}), 0), 0);
}

TEST(ContourDirection, AlmostHorizontalOrVerticalNodes) {
  auto rectangle =
      Quadratic({{0, 0, true}, {0, 100, true}, {50, 100, true}, {100, 100, true}, {100, 50, true}, {100, 0, true}});
  EXPECT_FALSE(AlmostHorizontalOrVerticalAtIndex(*rectangle, 1));  // a corner: one side each way
  EXPECT_TRUE(AlmostHorizontalOrVerticalAtIndex(*rectangle, 2));   // on the top edge
  EXPECT_TRUE(AlmostHorizontalOrVerticalAtIndex(*rectangle, 4));   // on the right edge
  // Within 10 degrees counts; 15 degrees off does not.
  auto slanted = Quadratic(
      {{0, 0, true}, {100, 0, true}, {200, std::tan(5 * std::numbers::pi / 180) * 100, true}, {300, 100, true}});
  EXPECT_TRUE(AlmostHorizontalOrVerticalAtIndex(*slanted, 1));
  auto steeper = Quadratic(
      {{0, 0, true}, {100, 0, true}, {200, std::tan(15 * std::numbers::pi / 180) * 100, true}, {300, 100, true}});
  EXPECT_FALSE(AlmostHorizontalOrVerticalAtIndex(*steeper, 1));
  EXPECT_FALSE(AlmostHorizontalOrVerticalAtIndex(TContour(TBezierCurve::bcQuadraticTTF), 0));
}

TEST(ContourDirection, LengthCountsEverySegmentOnce) {
  EXPECT_NEAR(CalcContourLength(*Quadratic(kSquare)), 400, 1e-9);
  // A circle of four quadratics: close to 2 pi r.
  TContour circle(TBezierCurve::bcCubicCFF);
  circle.AsEllipse(0, 0, 100, 100);
  EXPECT_NEAR(CalcContourLength(circle), 2 * std::numbers::pi * 100, 0.2);
  EXPECT_EQ(CalcContourLength(TContour(TBezierCurve::bcQuadraticTTF)), 0);
}

TEST(ContourDirection, CentreAndDistinctPoints) {
  // The on-curve square with four off-curve points on its corners: all eight count.
  auto withHandles = Quadratic({{0, 0, true},
                                {0, 0, false},
                                {0, 100, true},
                                {0, 100, false},
                                {100, 100, true},
                                {100, 100, false},
                                {100, 0, true},
                                {100, 0, false}});
  EXPECT_EQ(CalcCenter(*withHandles), (TCoordinatePoint{50, 50}));
  EXPECT_EQ(CalcCenter(*Quadratic({{0, 0, true}, {30, 0, true}, {0, 90, false}})), (TCoordinatePoint{10, 30}));
  EXPECT_EQ(CalcCenter(TContour(TBezierCurve::bcQuadraticTTF)), (TCoordinatePoint{0, 0}));

  const TPt A{0, 0, true}, B{10, 0, true};
  struct {
    std::vector<TPt> points;
    int count;
  } const cases[] = {{{A, A, B, B, A}, 2}, {{A, A, A}, 1}, {{A, B}, 2}, {{A}, 1}, {{}, 0}};
  for (const auto& c : cases) EXPECT_EQ(DiverseCount(*Quadratic(c.points)), c.count) << c.points.size();
}
