/*
 * Checks the static geometry routines of TIntersecting against values worked out by hand, going
 * from tolerant comparisons and distances through line crossings, boxes, curve splitting and
 * equation solving to nearest points and outline tests. Many routines return success as a bool and
 * write their result into an argument, and the tests reuse those arguments from one call to the
 * next. Exclusion lists, extreme lists and held nearest-point results also carry over between
 * steps, so the order of the lines within a test matters. Several cases come in pairs just inside
 * and just outside a tolerance, which pins the limit down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "contourbuilder.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.bezier.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.points.h"

using namespace qm;
using TI = TIntersecting;

namespace {
// The order of the ends matters to callers: some results below are defined as the first or second
// point of a line.
TLineDouble Line(double x1, double y1, double x2, double y2) {
  return {TCoordinatePoint{x1, y1}, TCoordinatePoint{x2, y2}};
}
using qmtest::Near;
}  // namespace

TEST(IntersectingCompare, Tolerances) {
  // Angles are in degrees and wrap at 180: these two lie only 0.0006 apart across the seam, while
  // -179 and 179 are two degrees apart. A difference of 0.001 passes and 0.0011 does not.
  EXPECT_TRUE(TI::SameAngle(-179.9995, 179.9999));
  EXPECT_TRUE(TI::SameAngle(179.9999, -179.9995));
  EXPECT_FALSE(TI::SameAngle(-179, 179));
  EXPECT_TRUE(TI::SameAngle(10, 10.001));
  EXPECT_FALSE(TI::SameAngle(10, 10.0011));

  // x and y are compared separately, not by distance: these points are about 0.141 apart and still
  // match within 0.1.
  EXPECT_TRUE(TI::SamePoint({0, 0}, {0.0999, -0.0999}, 0.1));
  EXPECT_FALSE(TI::SamePoint({0, 0}, {0.1, 0}, 0.1));  // strict
  EXPECT_TRUE(TI::SamePointEx({5, 5}, {5.0009, 4.9991}));
  EXPECT_TRUE(TI::SamePointIntersecting({5, 5}, {5 + 5e-8, 5}));
  EXPECT_TRUE(TI::SameValueEx(1, 1.001));
  // Halves round to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. Ordinary rounding away
  // from zero would give 3 and break the first and third check.
  EXPECT_TRUE(TI::SameRoundedValue(2.5, 2));
  EXPECT_TRUE(TI::SameRoundedValue(3.5, 4.4));
  EXPECT_FALSE(TI::SameRoundedValue(2.5, 3));
  EXPECT_TRUE(TI::SameRoundedPoint({0.5, 1.5}, {-0.4, 2.4}));

  // The last argument says whether the ends belong to the range. Values that are equal to an end
  // within the tolerance are treated as that end.
  EXPECT_TRUE(TI::ValueBetween(0, 0, 1, true));
  EXPECT_FALSE(TI::ValueBetween(0, 0, 1, false));
  EXPECT_FALSE(TI::ValueBetween(1 - 1e-13, 0, 1, false));  // equal within the relative tolerance
  EXPECT_TRUE(TI::ValueBetween(1 - 1e-9, 0, 1, false));
  EXPECT_FALSE(TI::ValueBetween(2, 0, 1, true));
}

TEST(IntersectingDistances, SegmentAndInfiniteLine) {
  const TLineDouble l = Line(0, 0, 10, 0);
  // The Ex form stops at the ends of the segment: (14, 3) is 4 past the end and 3 above it, so 5
  // away.
  EXPECT_DOUBLE_EQ(TI::DistancePointToLineEx({14, 3}, l), 5.0);  // to the end
  EXPECT_DOUBLE_EQ(TI::DistancePointToLineEx({-3, 4}, l), 5.0);  // to the start
  EXPECT_DOUBLE_EQ(TI::DistancePointToLineEx({4, 3}, l), 3.0);
  // Without Ex the line has no ends, so a point past the segment is still only 3 away from it.
  EXPECT_DOUBLE_EQ(TI::DistancePointToLine({15, 3}, l), 3.0);
  EXPECT_DOUBLE_EQ(TI::DistancePointToLine({7, 3}, Line(2, -5, 2, 5)), 5.0);  // vertical
  EXPECT_DOUBLE_EQ(TI::DistancePointToLine({0, 1}, Line(0, 0, 1, 1)), std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(TI::DistancePointToLineEx({3, 4}, Line(0, 0, 0, 0)), 5.0);
  EXPECT_DOUBLE_EQ(TI::LineLength(Line(1, 1, 4, 5)), 5.0);
  EXPECT_DOUBLE_EQ(TI::DistanceBetweenPoints(TPoint{0, 0}, TPoint{-3, 4}), 5.0);
  // The larger of the two axis distances 3 and 4, not the straight distance 5.
  EXPECT_DOUBLE_EQ(TI::MaxHorVerDistanceBetweenPoints({0, 0}, {-3, 4}), 4.0);

  EXPECT_TRUE(Near(TI::ClosestPointOnLine(Line(0, 0, 10, 10), {10, 0}), {5, 5}));
  // For a line of no length ClosestPointOnLine hands back the tested point itself.
  // FindNearestPointOnLine, tested further down, returns the point of the line instead.
  EXPECT_TRUE(Near(TI::ClosestPointOnLine(Line(3, 3, 3, 3), {10, 0}), {10, 0}));
  // This form takes a point on the line and its angle in degrees: 0 is horizontal, and 90 in the
  // next check is the vertical x = 0.
  EXPECT_TRUE(Near(TI::ClosestPointOnLine({0, 2}, 0, {5, 7}), {5, 2}));
  EXPECT_NEAR(TI::DistancePointToLine({0, 0}, 90, {4, 5}), 4, 1e-9);

  EXPECT_EQ(TI::PointBetween({0, 0}, {4, 2}), (TCoordinatePoint{2, 1}));
  EXPECT_EQ(TI::PointBetweenEx({0, 0}, {4, 8}, 0.25), (TCoordinatePoint{1, 2}));
  // Goes on past the second point by the full step between the two: (3, 2) plus (2, 1).
  EXPECT_EQ(TI::PointExtended({1, 1}, {3, 2}), (TCoordinatePoint{5, 3}));
  EXPECT_EQ(TI::RoundPoint({2.5, -3.5}), (TCoordinatePoint{2, -4}));
}

TEST(IntersectingLines, FullLines) {
  TCoordinatePoint cross;
  // Starts as true so that the first check proves that the routine really writes it.
  bool same = true;
  EXPECT_TRUE(TI::IntersectingFullLines(Line(0, 0, 10, 10), Line(0, 10, 10, 0), cross, same));
  EXPECT_FALSE(same);
  EXPECT_TRUE(Near(cross, {5, 5}));
  // Parallel distinct lines: false, with line 2's second point.
  EXPECT_FALSE(TI::IntersectingFullLines(Line(0, 0, 10, 0), Line(0, 1, 10, 1), cross, same));
  EXPECT_FALSE(same);
  // The crossing argument is written even when the result is false, so it means something only
  // together with the returned value.
  EXPECT_EQ(cross, (TCoordinatePoint{10, 1}));
  // Collinear lines: true, with line 2's first point.
  EXPECT_TRUE(TI::IntersectingFullLines(Line(0, 0, 10, 0), Line(20, 0, 30, 0), cross, same));
  EXPECT_TRUE(same);
  EXPECT_EQ(cross, (TCoordinatePoint{20, 0}));
  // The crossing may lie beyond both segments.
  EXPECT_TRUE(TI::IntersectingFullLines(Line(0, 0, 1, 0), Line(5, 1, 5, 2), cross));
  EXPECT_TRUE(Near(cross, {5, 0}));
}

TEST(IntersectingLines, Segments) {
  TCoordinateList excludes;
  TCoordinatePoint cross;
  // A shared end point is the crossing, unless it is excluded.
  EXPECT_TRUE(TI::IntersectingLines(Line(0, 0, 10, 0), Line(10, 0, 10, 10), nullptr, cross));
  EXPECT_EQ(cross, (TCoordinatePoint{10, 0}));
  excludes.Add({10, 0});
  EXPECT_FALSE(TI::IntersectingLines(Line(0, 0, 10, 0), Line(10, 0, 10, 10), &excludes, cross));
  // Crossing inside both.
  EXPECT_TRUE(TI::IntersectingLines(Line(0, 0, 10, 10), Line(0, 10, 10, 0), &excludes, cross));
  EXPECT_TRUE(Near(cross, {5, 5}));
  // A crossing just beyond one of them: the boxes must meet within 1e-7.
  EXPECT_FALSE(TI::IntersectingLines(Line(0, 0, 10, 0), Line(5, 0.00005, 5, 10), nullptr, cross));
  // A gap of 0.00000005 is within the margin and one of 0.00005 is not. The reported crossing is
  // (5, 0), which lies on the first line.
  EXPECT_TRUE(TI::IntersectingLines(Line(0, 0, 10, 0), Line(5, 0.00000005, 5, 10), nullptr, cross));
  EXPECT_TRUE(Near(cross, {5, 0}));
  EXPECT_FALSE(TI::IntersectingLines(Line(0, 0, 10, 0), Line(0, 1, 10, 1), nullptr, cross));
  // Collinear overlap from x = 2 to x = 5.
  TCoordinateList none;
  // The second segment runs backwards, so its ends have to be put in order before the overlap from
  // 2 to 5 can be found. Its lower end is offered first.
  EXPECT_TRUE(TI::IntersectingLines(Line(0, 3, 5, 3), Line(8, 3, 2, 3), &none, cross));
  EXPECT_EQ(cross, (TCoordinatePoint{2, 3}));
  none.Add({2, 3});
  // With (2, 3) excluded the other end of the overlap takes its place; once both are excluded
  // there is no crossing left to report.
  EXPECT_TRUE(TI::IntersectingLines(Line(0, 3, 5, 3), Line(8, 3, 2, 3), &none, cross));
  EXPECT_EQ(cross, (TCoordinatePoint{5, 3}));
  none.Add({5, 3});
  EXPECT_FALSE(TI::IntersectingLines(Line(0, 3, 5, 3), Line(8, 3, 2, 3), &none, cross));
  // Vertical collinear segments are measured along y; touching ones do not overlap.
  EXPECT_TRUE(TI::IntersectingLines(Line(1, 0, 1, 4), Line(1, 9, 1, 3), nullptr, cross));
  EXPECT_EQ(cross, (TCoordinatePoint{1, 3}));
  TCoordinateList shared;
  // The shared end has to be excluded here, or it would be reported as the crossing before any
  // overlap is looked at.
  shared.Add({1, 4});
  EXPECT_FALSE(TI::IntersectingLines(Line(1, 0, 1, 4), Line(1, 4, 1, 8), &shared, cross));
}

TEST(IntersectingBoxes, BuildersAndTests) {
  // The fields are left, top, right and bottom, where top is the smaller y and bottom the larger
  // one. The corners may be passed in any order.
  EXPECT_EQ(TI::MakeBoundingBox({5, -1}, {2, 3}), (TDoubleRect{2, -1, 5, 3}));
  EXPECT_EQ(TI::MakeBoundingBoxFromSinglePoint({2, 3}), (TDoubleRect{2, 3, 2, 3}));
  EXPECT_EQ(TI::MergeBoundingBoxes({0, 0, 1, 1}, {-1, 0.5, 0.5, 3}), (TDoubleRect{-1, 0, 1, 3}));
  EXPECT_EQ(TI::MergeBoundingBoxAndPoint({0, 0, 1, 1}, {4, -2}), (TDoubleRect{0, -2, 4, 1}));
  EXPECT_EQ(TI::BoundingBoxAddMargin({0, 0, 1, 1}, 0.5), (TDoubleRect{-0.5, -0.5, 1.5, 1.5}));
  // These boxes enclose the control points, not just the curve: the quadratic itself rises only to
  // 4.5, yet the box reaches 9.
  EXPECT_EQ(TI::BezierGlyfBoundingBox({{0, 0}, {5, 9}, {10, 0}}), (TDoubleRect{0, 0, 10, 9}));
  EXPECT_EQ(TI::BezierCubicGlyfBoundingBox({{0, 0}, {-1, 9}, {11, 9}, {10, 0}}), (TDoubleRect{-1, 0, 11, 9}));

  EXPECT_TRUE(TI::OverlappingBoundingBoxesReal({0, 0, 1, 1}, {1, 1, 2, 2}));  // touching
  EXPECT_FALSE(TI::OverlappingBoundingBoxesReal({0, 0, 1, 1}, {1.001, 0, 2, 1}));
  EXPECT_FALSE(TI::OverlappingBoundingBoxesReal({0, 0, 1, 1}, {0, -3, 1, -0.5}));
  // The boxes are compared with a small margin: a gap of 0.000005 still overlaps, 0.0001 does not.
  EXPECT_TRUE(TI::OverlappingBoundingBoxes({{0, 0}, {5, 5}, {10, 0}}, {{10.000005, 0}, {15, 5}, {20, 0}}));
  EXPECT_FALSE(TI::OverlappingBoundingBoxes({{0, 0}, {5, 5}, {10, 0}}, {{10.0001, 0}, {15, 5}, {20, 0}}));
  const TBezierQuadratic q{{0, 0}, {5, 5}, {10, 0}};
  EXPECT_FALSE(TI::OverlappingBoundingBoxAndLine(q, Line(-5, -1, -1, 10)));
  EXPECT_TRUE(TI::OverlappingBoundingBoxAndLine(q, Line(-5, 1, 15, 1)));
  const TBezierCubic c{{0, 0}, {0, 5}, {10, 5}, {10, 0}};
  // The margin for a cubic and a line is wider, about 0.001: 10.0009 is accepted and 10.0011 is
  // not.
  EXPECT_TRUE(TI::OverlappingBoundingBoxBezierCubicAndLine(c, Line(10.0009, -5, 10.0009, 5)));
  EXPECT_FALSE(TI::OverlappingBoundingBoxBezierCubicAndLine(c, Line(10.0011, -5, 10.0011, 5)));

  EXPECT_TRUE(TI::PointInRect({0, 0, 10, 10}, {10, 0}));
  EXPECT_FALSE(TI::PointInRect({10, 10, 0, 0}, {5, 5}));  // not normalised
  // Unlike PointInRect, the form with a margin copes with swapped corners. A point exactly on the
  // grown border counts as inside.
  EXPECT_TRUE(TI::PointInRectMargin({10, 10, 0, 0}, {-0.5, 5}, 0.5));
  // Being near the line of one side is enough, however far along it the point lies: 9.95 is close
  // to the right side x = 10, although y = 500 is far outside.
  EXPECT_TRUE(TI::PointOnBoundingRect({0, 0, 10, 10}, {9.95, 500}, 0.1));
  EXPECT_FALSE(TI::PointOnBoundingRect({0, 0, 10, 10}, {5, 5}, 0.1));
  // Each coordinate is clamped on its own, so a point off a corner lands on that corner.
  EXPECT_EQ(TI::ForcePointInBoundingBox({0, 0, 10, 10}, {-5, 12}), (TCoordinatePoint{0, 10}));
}

TEST(IntersectingCurves, SplitsFlatnessAndExtremes) {
  TBezierQuadratic left, right;
  TI::SubDivideBezier({{0, 0}, {10, 20}, {20, 0}}, left, right);
  EXPECT_EQ(left.PointC, (TCoordinatePoint{10, 10}));
  EXPECT_EQ(left.PointB, (TCoordinatePoint{5, 10}));
  EXPECT_EQ(right.PointB, (TCoordinatePoint{15, 10}));
  TBezierCubic cl, cr;
  TI::SubDivideBezierCubic({{0, 0}, {0, 8}, {8, 8}, {8, 0}}, cl, cr);
  EXPECT_EQ(cl.PointD, (TCoordinatePoint{4, 6}));
  // Both halves share the joint exactly, so chained pieces leave no gap.
  EXPECT_EQ(cr.PointA, cl.PointD);
  EXPECT_EQ(cr.PointD, (TCoordinatePoint{8, 0}));

  // A split whose halves are lines because the control point sits on an end.
  const TQuadraticSplitPoints s = QuadraticSplit({{0, 0}, {0, 0}, {10, 10}}, 0.5);
  EXPECT_TRUE(TI::QuadraticLeftHalfIsLine(s));
  // The right half, (2.5, 2.5), (5, 5), (10, 10), is straight too, but its control sits on neither
  // end. The test asks for a control on an end, not for straightness.
  EXPECT_FALSE(TI::QuadraticRightHalfIsLine(s));
  const TCubicSplitPoints cs = CubicSplit({{0, 0}, {0, 0}, {0, 0}, {10, 10}}, 0.5);
  EXPECT_TRUE(TI::CubicLeftHalfIsLine(cs));
  EXPECT_FALSE(TI::CubicRightHalfIsLine(cs));

  const TBezierQuadratic straight{{0, 0}, {5, 0}, {10, 0}};
  // The second argument decides together with the shape: the same straight curve is not flat at
  // 0.011 but is at 0.01.
  EXPECT_FALSE(TI::Flat(straight, 0.011));  // however straight
  EXPECT_TRUE(TI::Flat(straight, 0.01));
  EXPECT_FALSE(TI::Flat({{0, 0}, {5, 0.001}, {10, 0}}, 0.001));
  EXPECT_TRUE(TI::FlatCubic({{0, 0}, {0.001, 0}, {0.002, 0}, {0.003, 0}}, 0.01));
  // Size counts as well: this straight cubic of length 3 fails at 0.005, while the one of length
  // 0.003 passed at 0.01.
  EXPECT_FALSE(TI::FlatCubic({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.005));
  EXPECT_TRUE(TI::FlatCubic({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1e-4));
  EXPECT_FALSE(TI::FlatCubic({{0, 0}, {1, 0.1}, {2, 0}, {3, 0}}, 1e-4));

  // The list is filled beforehand to show that new extremes are added to it. A caller who wants
  // those of one curve has to clear it first, as done below.
  TExtremes extremes{0.9};
  TI::CalcExtremesQuadratic(extremes, {{0, 0}, {10, 10}, {20, 0}});
  EXPECT_EQ(extremes, (TExtremes{0.5, 0.9}));  // appended, then sorted
  extremes.clear();
  // The y values turn by less than 0.0001, which is treated as no extreme, though the exact
  // parabola has its top at t = 1/3.
  TI::CalcExtremesQuadratic(extremes, {{0, 5}, {10, 5.00005}, {20, 4.99995}});
  EXPECT_TRUE(extremes.empty());
  TI::CalcExtremesCubic(extremes, {0, 0}, {0, 100}, {100, 100}, {100, 0});
  ASSERT_EQ(extremes.size(), 1u);  // x turns only at the ends, which do not count
  EXPECT_DOUBLE_EQ(extremes[0], 0.5);
  extremes.clear();
  // The derivative of x vanishes where 6t^2 - 6t + 1 = 0, at about 0.211 and 0.789, and that of y
  // at 0.5.
  TI::CalcExtremesCubic(extremes, {0, 0}, {100, 100}, {-100, 100}, {0, 0});
  EXPECT_EQ(extremes.size(), 3u);  // x twice, y once
  EXPECT_TRUE(std::is_sorted(extremes.begin(), extremes.end()));

  // Unlike the boxes around the control points, this one follows the curve: the control is at y =
  // 10 but the arch ends at 5.
  EXPECT_TRUE(Near(TI::MakeBoundingBoxFromQuadratic({{0, 0}, {10, 10}, {20, 0}}).BottomRight(), {20, 5}));
  EXPECT_EQ(TI::MakeBoundingBoxFromQuadratic({{0, 0}, {5, 2}, {20, 10}}), (TDoubleRect{0, 0, 20, 10}));
  const TDoubleRect loop = TI::MakeBoundingBoxFromCubic({0, 0}, {100, 100}, {-100, 100}, {0, 0});
  EXPECT_NEAR(loop.Right, 28.8675134594813, 1e-9);
  EXPECT_NEAR(loop.Left, -28.8675134594813, 1e-9);
  EXPECT_NEAR(loop.Bottom, 75, 1e-9);
}

TEST(IntersectingCurves, EquationSolvers) {
  // The solvers promise no order for their roots, so these are sorted before they are compared.
  auto sorted = [](TSolutions s) {
    std::sort(s.begin(), s.end());
    return s;
  };
  TSolutions roots;
  // Coefficients run from the highest power down: t^3 - 6t^2 + 11t - 6 has the roots 1, 2 and 3.
  ASSERT_TRUE(TI::SolveCubicEquation(1, -6, 11, -6, roots));
  roots = sorted(roots);
  ASSERT_EQ(roots.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(roots[static_cast<size_t>(i)], i + 1, 1e-9);
  ASSERT_TRUE(TI::SolveCubicEquation(1, 0, -3, 2, roots));  // (t - 1)^2 (t + 2)
  roots = sorted(roots);
  // The double root at 1 may be listed once or twice, so only the smallest and the largest root
  // are compared, not the count.
  EXPECT_NEAR(roots.front(), -2, 1e-6);
  EXPECT_NEAR(roots.back(), 1, 1e-6);
  ASSERT_TRUE(TI::SolveCubicEquation(1, 0, 1, 2, roots));  // (t + 1)(t^2 - t + 2)
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_NEAR(roots[0], -1, 1e-9);
  // With a vanishing cubic term the rest is a quadratic, also one that opens
  // downwards: -t^2 + 4 has the roots -2 and 2.
  ASSERT_TRUE(TI::SolveCubicEquation(0, -1, 0, 4, roots));
  EXPECT_EQ(sorted(roots), (TSolutions{-2, 2}));
  ASSERT_TRUE(TI::SolveCubicEquation(0, 0, 2, -3, roots));
  EXPECT_EQ(roots, (TSolutions{1.5}));
  EXPECT_FALSE(TI::SolveCubicEquation(0, 0, 0, 1, roots));
  // The list still held 1.5 from the call before: a solver that fails must leave it empty.
  EXPECT_TRUE(roots.empty());
  EXPECT_FALSE(TI::SolveCubicEquation(0, 1, 0, 1, roots));
  ASSERT_TRUE(TI::SolveCubicEquation(0, 1e-5, 1, -1, roots));  // nearly linear: no cancellation
  // The other root lies near -100001, so the one closest to 1 is picked out first.
  EXPECT_NEAR(*std::min_element(roots.begin(), roots.end(), [](double a, double b) { return std::abs(a - 1) < std::abs(b - 1); }),
              1 - 1e-5, 1e-9);

  ASSERT_TRUE(TI::SolveQuadraticEquation(1, -3, 2, roots));
  EXPECT_EQ(sorted(roots), (TSolutions{1, 2}));
  ASSERT_TRUE(TI::SolveQuadraticEquation(0, 2, -1, roots));
  EXPECT_EQ(roots, (TSolutions{0.5}));
  EXPECT_FALSE(TI::SolveQuadraticEquation(1, 0, 1, roots));
}

TEST(IntersectingNearest, OnLines) {
  const TLineDouble l = Line(0, 0, 10, 0);
  // The third argument is the greatest distance accepted, and the last is the best result so far,
  // empty here.
  auto r = TI::FindNearestPointOnLine(l, {4, 2}, 3, {});
  EXPECT_TRUE(r.Found);
  EXPECT_TRUE(Near(r.PointOnCurve, {4, 0}));
  EXPECT_DOUBLE_EQ(r.Distance, 2);
  EXPECT_FALSE(TI::FindNearestPointOnLine(l, {4, 4}, 3, {}).Found);  // outside the grown box
  EXPECT_FALSE(TI::FindNearestPointOnLine(l, {4, 2.5}, 2.4, {}).Found);
  r = TI::FindNearestPointOnLine(l, {40, 30}, -1, {});  // a negative margin accepts anything
  EXPECT_TRUE(r.Found);
  // The foot (40, 0) lies far beyond the end at x = 10, so the line is not cut off at its ends in
  // this search.
  EXPECT_TRUE(Near(r.PointOnCurve, {40, 0}));
  const TNearestPointOnLineResult held{true, {1, 1}, 0.5};
  r = TI::FindNearestPointOnLine(l, {4, 4}, 3, held);
  // Nothing within the margin was found, so the held result comes back unchanged. This lets a
  // caller pass one result through many lines and end with the nearest.
  EXPECT_EQ(r.PointOnCurve, held.PointOnCurve);
  // A line of no length: the nearest point is its point, not the tested one.
  r = TI::FindNearestPointOnLine(Line(2, 2, 2, 2), {3, 2.5}, 2, {});
  EXPECT_TRUE(r.Found);
  EXPECT_EQ(r.PointOnCurve, (TCoordinatePoint{2, 2}));
  EXPECT_NEAR(r.Distance, std::hypot(1, 0.5), 1e-12);
}

TEST(IntersectingNearest, OnQuadratics) {
  const TBezierQuadratic arch{{0, 0}, {50, 100}, {100, 0}};
  auto r = TI::FindNearestPointOnBezierMargin(arch, {50, 52}, 0, 1, 3, {});
  EXPECT_TRUE(r.Found);
  EXPECT_NEAR(r.TPossible, 0.5, 1e-9);
  EXPECT_TRUE(Near(r.PointOnCurve, {50, 50}));
  EXPECT_NEAR(r.Distance, 2, 1e-9);
  // For a quadratic a negative margin accepts nothing, in contrast to lines and cubics, where it
  // lifts the limit.
  EXPECT_FALSE(TI::FindNearestPointOnBezierMargin(arch, {50, 52}, 0, 1, -1, {}).Found);
  EXPECT_FALSE(TI::FindNearestPointOnBezier(arch, {50, 54}, 0, 1, {}).Found);  // margin 3
  // Beyond an end the end is nearest.
  r = TI::FindNearestPointOnBezierMargin(arch, {-3, -1}, 0, 1, 5, {});
  EXPECT_TRUE(r.Found);
  EXPECT_NEAR(r.TPossible, 0, 1e-12);
  // A result held from another curve stays when this one is farther...
  const TNearestPointOnBezierQuadraticResult held{true, {7, 7}, 0.25, 1};
  r = TI::FindNearestPointOnBezierMargin(arch, {50, 52}, 0, 1, 3, held);
  EXPECT_EQ(r.PointOnCurve, held.PointOnCurve);
  EXPECT_EQ(r.Distance, 1);
  // ...and gives way when it is nearer.
  r = TI::FindNearestPointOnBezierMargin(arch, {50, 50.5}, 0, 1, 3, held);
  EXPECT_NEAR(r.Distance, 0.5, 1e-9);
  // A straight curve: the foot on the chord, at parameter 0.5.
  r = TI::FindNearestPointOnBezierMargin({{0, 0}, {5, 0.2}, {10, 0}}, {3, 1}, 0, 1, 2, {});
  EXPECT_TRUE(r.Found);
  EXPECT_TRUE(Near(r.PointOnCurve, {3, 0}));
  // The parameter is a fixed value in this case: the curve at 0.5 is (5, 0.1), not the foot (3,
  // 0), so the point has to be taken from PointOnCurve.
  EXPECT_EQ(r.TPossible, 0.5);
}

TEST(IntersectingNearest, OnCubics) {
  const TBezierCubic c{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  // Against a dense sampling of the curve.
  for (const TCoordinatePoint& p : {TCoordinatePoint{50, 80}, TCoordinatePoint{10, 30}, TCoordinatePoint{97, 12}}) {
    // The smallest distance over 100001 samples is the yardstick for the search, which runs with a
    // negative margin and so must always find something.
    double best = 1e9;
    for (int i = 0; i <= 100000; ++i) best = std::min(best, CoordinateDistance(CubicPointAt(c, i / 100000.0), p));
    const auto r = TI::FindNearestPointOnBezierCubicMargin(c, p, 0, 1, -1, {});
    ASSERT_TRUE(r.Found);
    EXPECT_NEAR(r.Distance, best, 1e-4);
    // The point and the parameter have to belong together: evaluating the cubic at T gives the
    // point back.
    EXPECT_TRUE(Near(r.PointOnCurve, CubicPointAt(c, r.T), 1e-9));
  }
  EXPECT_FALSE(TI::FindNearestPointOnBezierCubic(c, {50, 200}, 0, 1, {}).Found);  // outside the grown box
  EXPECT_FALSE(TI::FindNearestPointOnBezierCubic(c, {50, 80}, 0, 1, {}).Found);   // inside it, but 5 away
  // The held distance is 0.5. The top of the arch is at y = 75, so (50, 74) is about 1 away and
  // loses, while (50, 75.2) is 0.2 away and wins.
  const TNearestPointOnBezierCubicResult held{true, {1, 2}, 0.1, 0.5};
  EXPECT_EQ(TI::FindNearestPointOnBezierCubicMargin(c, {50, 74}, 0, 1, 3, held).PointOnCurve, held.PointOnCurve);
  const auto r = TI::FindNearestPointOnBezierCubicMargin(c, {50, 75.2}, 0, 1, 3, held);
  EXPECT_NEAR(r.Distance, 0.2, 1e-6);
  EXPECT_NEAR(r.T, 0.5, 1e-4);
  // An empty parameter range samples its start only.
  EXPECT_EQ(TI::FindNearestPointOnBezierCubicMargin(c, {0, 1}, 0, 0, 3, {}).T, 0);
}

TEST(IntersectingGuides, GuidelinesAndRectangles) {
  const TDoubleRect view{0, 0, 100, 50};
  const TLineDouble diagonal = TI::GetDiagonalGuidelineSegment(view, Line(0, 0, 1, 1));
  EXPECT_TRUE(Near(diagonal[0], {0, 0}));
  EXPECT_TRUE(Near(diagonal[1], {100, 100}));  // may reach beyond the rectangle
  // The slope picks the sides to cut at: slope 1 was cut at x = 0 and x = 100, slope 2 is cut at y
  // = 50 and y = 0. From (10, 0) it reaches y = 50 at x = 10 + 25 = 35.
  const TLineDouble steep = TI::GetDiagonalGuidelineSegment(view, Line(10, 0, 11, 2));
  EXPECT_TRUE(Near(steep[0], {35, 50}));
  EXPECT_TRUE(Near(steep[1], {10, 0}));
  const TLineDouble vertical = TI::GetDiagonalGuidelineSegment(view, Line(7, 1, 7, 9));
  EXPECT_EQ(vertical[0], (TCoordinatePoint{7, 50}));
  EXPECT_EQ(vertical[1], (TCoordinatePoint{7, 0}));

  TLineDouble cut{};
  // The segment only touches the left side, yet the result spans the whole view: the input gives
  // the direction of a full line, which is then cut at the rectangle.
  ASSERT_TRUE(TI::SegmentInRect(Line(-10, 20, 0, 20), view, cut));
  EXPECT_TRUE(Near(cut[0], {0, 20}));
  EXPECT_TRUE(Near(cut[1], {100, 20}));
  ASSERT_TRUE(TI::SegmentInRect(Line(30, -10, 30, 0), view, cut));  // left and right are parallel
  EXPECT_TRUE(Near(cut[0], {30, 0}));
  EXPECT_TRUE(Near(cut[1], {30, 50}));
}

TEST(IntersectingOutlineTests, InflectionsTopsAndRedundantPoints) {
  // The five points form two arcs sharing the middle one. The first bulges up and the second down,
  // so the bend changes sides; in the next case both bulge the same way.
  EXPECT_TRUE(TI::IsInflection({0, 0}, {10, 10}, {20, 0}, {30, -10}, {40, 0}));
  EXPECT_FALSE(TI::IsInflection({0, 0}, {10, 10}, {20, 10}, {30, 10}, {40, 0}));
  EXPECT_FALSE(TI::IsInflection({0, 0}, {10, 0}, {20, 0}, {30, -10}, {40, 0}));  // a straight first arc

  EXPECT_TRUE(TI::IsLocalTopOrBottomLL(Line(0, 0, 5, 5), Line(5, 5, 10, 0), {5, 5}));
  EXPECT_FALSE(TI::IsLocalTopOrBottomLL(Line(0, 0, 5, 5), Line(5, 5, 10, 10), {5, 5}));
  // The point has to be the one where the two lines meet, otherwise there is no top to speak of.
  EXPECT_FALSE(TI::IsLocalTopOrBottomLL(Line(0, 0, 5, 5), Line(5, 5, 10, 0), {4, 4}));

  auto point = [](double x, double y, bool on) { return TTrueTypePoint({x, y}, on); };
  // An on-curve point at the implied midpoint of two handles on a smooth arc.
  const TTrueTypePoint p1 = point(0, 0, true), p2 = point(10, 20, false), p3 = point(20, 30, true),
                       p4 = point(30, 40, false), p5 = point(50, 30, true);
  // The third point is the midpoint of (10, 20) and (30, 40), and the outline rises straight
  // through it, so leaving it out changes nothing.
  EXPECT_TRUE(TI::IsRedundantOnBetweenOffs(p1, p2, p3, p4, p5));
  const TTrueTypePoint bent = point(20, 32, true);  // 1.4 from the line through the handles
  EXPECT_FALSE(TI::IsRedundantOnBetweenOffs(p1, p2, bent, p4, p5));
  const TTrueTypePoint q4 = point(40, 20, false);  // the point is the top: it stays
  EXPECT_FALSE(TI::IsRedundantOnBetweenOffs(p1, point(0, 30, false), point(20, 30, true), point(40, 30, false), q4));
  // The middle point must be on-curve: an off-curve one is a control and shapes the curve,
  // wherever it lies.
  EXPECT_FALSE(TI::IsRedundantOnBetweenOffs(p1, p2, point(20, 30, false), p4, p5));
}

// Each path is given as the point before, the shared point and the point after. The result is true
// only if the paths meet there without one passing through to the other side of the other.
TEST(IntersectingOutlineTests, TouchingOrCrossing) {
  // Two paths crossing at the origin: one from the left to the right, one from below upwards.
  EXPECT_FALSE(TI::TouchingCrossAreas({{-1, 0}, {0, 0}, {1, 0}}, {{0, -1}, {0, 0}, {0, 1}}));
  // Two corners meeting at the origin without passing to the other side.
  EXPECT_TRUE(TI::TouchingCrossAreas({{-1, 1}, {0, 0}, {1, 1}}, {{-1, -1}, {0, 0}, {1, -1}}));
  // A direction shared by both paths is no touch.
  EXPECT_FALSE(TI::TouchingCrossAreas({{-1, 1}, {0, 0}, {1, 1}}, {{-1, 1}, {0, 0}, {1, -1}}));
}
