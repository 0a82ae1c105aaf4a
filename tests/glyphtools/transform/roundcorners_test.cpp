// Corner rounding: planning, applying and absorbing on small contours whose
// arcs can be worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "glyphtools/transform/roundcornersunit.h"

using namespace qm;

namespace {

std::unique_ptr<TContour> CornerPolygon(std::initializer_list<TCoordinatePoint> aPoints, TBezierCurve aCurve,
                                  bool aClosed = true) {
  auto contour = std::make_unique<TContour>(aCurve);
  for (const TCoordinatePoint& p : aPoints) contour->AddNewCoordinatePoint(p, true);
  contour->SetClosed(aClosed);
  return contour;
}

// Clockwise: the outer direction of a TrueType outline.
std::unique_ptr<TContour> SquareCW(TBezierCurve aCurve = TBezierCurve::bcQuadraticTTF) {
  return CornerPolygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, aCurve);
}
std::unique_ptr<TContour> SquareCCW(TBezierCurve aCurve = TBezierCurve::bcQuadraticTTF) {
  return CornerPolygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, aCurve);
}

double Distance(const TCoordinatePoint& a, const TCoordinatePoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

}  // namespace

TEST(RoundCorners, SquareGetsSegmentsByCurveKindAndRadius) {
  struct Case {
    const char* Name;
    TBezierCurve Curve;
    double Radius;
    int Segments, PointCount;
  };
  const Case cases[] = {
      // One quadratic segment would stray 1.2 units from the circle.
      {"quadratic r20", TBezierCurve::bcQuadraticTTF, 20, 2, 20},
      {"quadratic r10", TBezierCurve::bcQuadraticTTF, 10, 1, 12},
      {"cubic r20 (outer is counter-clockwise)", TBezierCurve::bcCubicCFF, 20, 1, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto square = c.Curve == TBezierCurve::bcCubicCFF ? SquareCCW(c.Curve) : SquareCW(c.Curve);
    const TContourCornerPlan plan = PlanContourCorners(*square, InitRoundCornerOptions(c.Radius));
    ASSERT_EQ(plan.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(plan[size_t(i)].PointIndex, i);
      EXPECT_EQ(plan[size_t(i)].NSeg, c.Segments);
      EXPECT_DOUBLE_EQ(plan[size_t(i)].Radius, c.Radius);
    }
    ApplyContourCornerPlan(*square, plan);
    EXPECT_EQ(square->Count(), c.PointCount);
  }
}

TEST(RoundCorners, ArcEndsOnTheTangentPointsAndStaysOnTheCircle) {
  auto square = SquareCW();
  RoundContourCorners(*square, InitRoundCornerOptions(20));
  // The first corner (0, 0), between (100, 0) before it and (0, 100) after
  // it: the point moves to the tangent point towards the previous one, the
  // arc's on-curve points lie on the circle about (20, 20) and it ends on
  // the tangent point towards the next one.
  EXPECT_NEAR((*square)[0]->Coordinate.X, 20, 1e-9);
  EXPECT_NEAR((*square)[0]->Coordinate.Y, 0, 1e-9);
  EXPECT_TRUE((*square)[0]->OnCurve);
  EXPECT_FALSE((*square)[1]->OnCurve);
  EXPECT_NEAR(Distance((*square)[2]->Coordinate, {20, 20}), 20, 1e-9);
  EXPECT_NEAR((*square)[4]->Coordinate.X, 0, 1e-9);
  EXPECT_NEAR((*square)[4]->Coordinate.Y, 20, 1e-9);
}

TEST(RoundCorners, LargeRadiusIsLimitedByTheSegments) {
  auto square = SquareCW();
  const TContourCornerPlan plan = PlanContourCorners(*square, InitRoundCornerOptions(100));
  ASSERT_EQ(plan.size(), 4u);
  EXPECT_NEAR(plan[0].Radius, 45, 1e-9);  // 0.45 x 100 x tan 45
  ApplyContourCornerPlan(*square, plan);
  EXPECT_NEAR(Distance((*square)[0]->Coordinate, {0, 0}), 45, 1e-9);
}

TEST(RoundCorners, ScopeTellsOuterFromInnerCorners) {
  auto outer = SquareCW();
  auto options = InitRoundCornerOptions(20);
  options.Scope = TRoundCornerScope::rcsInner;
  EXPECT_TRUE(PlanContourCorners(*outer, options).empty());
  auto hole = SquareCCW();  // reversed: a hole, whose convex corners are inner
  EXPECT_EQ(PlanContourCorners(*hole, options).size(), 4u);
  options.Scope = TRoundCornerScope::rcsOuter;
  EXPECT_TRUE(PlanContourCorners(*hole, options).empty());
  options.Scope = TRoundCornerScope::rcsBoth;
  EXPECT_EQ(PlanContourCorners(*hole, options).size(), 4u);
}

TEST(RoundCorners, MaxAngleKeepsNearlyStraightCorners) {
  // A corner of 175 degrees at (100, 0) between (0, 0) and a point 5 degrees off.
  const double rad = 5 * std::numbers::pi / 180;
  auto contour = CornerPolygon({{0, 0}, {0, 300}, {300, 300}, {200 + 100 * std::cos(rad), -100 * std::sin(rad)}, {200, 0}},
                         TBezierCurve::bcQuadraticTTF);
  auto options = InitRoundCornerOptions(10);
  options.Scope = TRoundCornerScope::rcsBoth;
  auto has = [&](int aIndex) {
    for (const TCornerPlanItem& item : PlanContourCorners(*contour, options))
      if (item.PointIndex == aIndex) return true;
    return false;
  };
  EXPECT_FALSE(has(4));
  options.MaxAngle = 180;
  EXPECT_TRUE(has(4));
}

TEST(RoundCorners, OpenShortAndDegenerateContoursStayUnchanged) {
  auto options = InitRoundCornerOptions(20);
  auto open = CornerPolygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, TBezierCurve::bcQuadraticTTF, false);
  EXPECT_TRUE(PlanContourCorners(*open, options).empty());
  ApplyContourCornerPlan(*open, {{1, 2, 20}});
  EXPECT_EQ(open->Count(), 4);
  auto two = CornerPolygon({{0, 0}, {100, 0}}, TBezierCurve::bcQuadraticTTF);
  EXPECT_TRUE(PlanContourCorners(*two, options).empty());
  // The point at 0 has a neighbour on top of it: skipped, the others planned.
  auto coincident = CornerPolygon({{0, 0}, {0, 0}, {0, 100}, {100, 100}, {100, 0}}, TBezierCurve::bcQuadraticTTF);
  for (const TCornerPlanItem& item : PlanContourCorners(*coincident, options)) {
    EXPECT_NE(item.PointIndex, 0);
    EXPECT_NE(item.PointIndex, 1);
  }
}

TEST(RoundCorners, PlanOfOneMasterOnAnotherKeepsThePointStructure) {
  auto bold = SquareCW();
  const TContourCornerPlan plan = PlanContourCorners(*bold, InitRoundCornerOptions(20));
  // The other master: the corner at index 1 is straight there.
  auto light = CornerPolygon({{0, 0}, {0, 50}, {0, 100}, {100, 100}}, TBezierCurve::bcQuadraticTTF);
  const TContourCornerPlan adapted = PlanContourCornersAt(*light, plan, InitRoundCornerOptions(20));
  ASSERT_EQ(adapted.size(), plan.size());
  EXPECT_EQ(adapted[1].NSeg, plan[1].NSeg);
  ApplyContourCornerPlan(*bold, plan);
  ApplyContourCornerPlan(*light, adapted);
  EXPECT_EQ(light->Count(), bold->Count());
  // Stacked on the straight point: every point inserted after it sits on it
  // (behind the arc of the corner before it).
  const int first = 2 + 2 * adapted[0].NSeg;
  for (int i = first; i < first + 2 * plan[1].NSeg; ++i) {
    EXPECT_DOUBLE_EQ((*light)[i]->Coordinate.X, 0);
    EXPECT_DOUBLE_EQ((*light)[i]->Coordinate.Y, 50);
  }
}

TEST(RoundCorners, PlanItemBeyondTheContourIsIgnored) {
  auto square = SquareCW();
  ApplyContourCornerPlan(*square, {{7, 2, 20}, {-1, 2, 20}});
  EXPECT_EQ(square->Count(), 4);
}

TEST(RoundCorners, AbsorbingLeavesThreeOnCurvePointsAtLeast) {
  auto options = InitRoundCornerOptions(20);
  options.Absorb = true;
  // A nearly straight point close to a corner (a perfectly straight one is
  // no corner at all and stays): a contour of four on-curve points gives up
  // one at most.
  auto square = CornerPolygon({{0, 0}, {1, 10}, {0, 100}, {100, 100}}, TBezierCurve::bcQuadraticTTF);
  const TAbsorbSet set = FindContourAbsorbPoints(*square, options);
  EXPECT_LE(set.size(), 1u);
  EXPECT_EQ(set, TAbsorbSet{1});
  // On a longer contour both close straight points go.
  auto eight = CornerPolygon({{0, 0}, {1, 10}, {0, 100}, {50, 100}, {100, 100}, {99, 90}, {100, 0}, {50, 0}},
                       TBezierCurve::bcQuadraticTTF);
  EXPECT_EQ(FindContourAbsorbPoints(*eight, options), (TAbsorbSet{1, 5}));
  TOutlineContours list;
  list.Add(std::move(eight));
  TAbsorbSets sets;
  const TOutlineCornerPlans plans = PlanOutlineCornersWithIndices(list, options, sets);
  EXPECT_EQ(list[0].Count(), 8);  // not changed
  ASSERT_EQ(sets.size(), 1u);
  RemoveOutlineAbsorbPoints(list, sets);
  EXPECT_EQ(list[0].Count(), 6);
  // The plan names the indexes after the removal: the four corners 0, 1, 3, 4.
  ASSERT_EQ(plans[0].size(), 4u);
  EXPECT_EQ(plans[0][1].PointIndex, 1);
  EXPECT_EQ(plans[0][2].PointIndex, 3);
}

TEST(RoundCorners, GeometryRoutines) {
  const TCornerFillet invalid = ComputeCornerFillet({0, 0}, {0, 10}, {0, -10}, 10);  // straight
  EXPECT_FALSE(invalid.Valid);
  EXPECT_FALSE(ComputeCornerFillet({0, 0}, {0, 10}, {10, 0}, 0).Valid);
  const TCornerFillet f = ComputeCornerFillet({0, 0}, {0, 10}, {10, 0}, 10);
  ASSERT_TRUE(f.Valid);
  EXPECT_NEAR(f.TangentLength, 10, 1e-9);
  EXPECT_NEAR(f.Center.X, 10, 1e-9);
  EXPECT_NEAR(f.Center.Y, 10, 1e-9);
  EXPECT_NEAR(f.Sweep, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(CornerSegmentCount(std::numbers::pi / 2, 20, false, 1, std::numbers::pi / 2), 2);
  EXPECT_EQ(CornerSegmentCount(std::numbers::pi, 20, true, 1, std::numbers::pi / 2), 2);
  EXPECT_EQ(CornerSegmentCount(0, 20, false, 1, std::numbers::pi / 2), 1);
  EXPECT_NEAR(ArcSweepBetween({0, 0}, {1, 0}, {-1, 0}), std::numbers::pi, 1e-12);  // pi inclusive
  EXPECT_NEAR(ArcSweepBetween({0, 0}, {0, 1}, {1, 0}), -std::numbers::pi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(OnCurveSignedArea(*SquareCCW()), 10000);
  EXPECT_EQ(BuildStackedArcPoints(2, true, {5, 5}).size(), 6u);
}
