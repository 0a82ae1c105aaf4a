// The knife cut and the split of self-intersecting contours.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/contourbuilder.h"
#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.h"
#include "geometry/outlinecontours.hittest.h"

using namespace qm;
using qmtest::BuildContour;
using qmtest::Layer;
using qmtest::OnCurveRing;
using qmtest::SquarePoints;
using qmtest::TPt;

namespace {

bool HasRing(const TOutlineContours& aContours, const std::vector<TCoordinatePoint>& aRing) {
  for (int i = 0; i < aContours.Count(); ++i)
    if (OnCurveRing(aContours[i]) == aRing) return true;
  return false;
}

const TLineDouble kMiddleCut{TCoordinatePoint{-50, 50}, TCoordinatePoint{150, 50}};

std::vector<TPt> Waves() {
  std::vector<TPt> points;
  for (int k = 0; k < 5; ++k) {
    points.push_back({k * 20.0, 60, true});
    points.push_back({k * 20.0 + 10, -50, false});
  }
  points.push_back({100, 60, true});
  points.push_back({100, 200, true});
  points.push_back({0, 200, true});
  return points;
}

}  // namespace

TEST(ContoursMSIKnife, CutThroughSquareGivesUpperAndLowerHalf) {
  TOutlineContours layer = Layer({SquarePoints(0, 0, 100, 100)});
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  ASSERT_EQ(manager.CutThroughContours(layer, kMiddleCut), TCutThroughResult::ccrCutPerformed);
  const TOutlineContours& result = manager.OutlineContours;
  ASSERT_EQ(result.Count(), 2);
  EXPECT_TRUE(HasRing(result, {{0, 0}, {0, 50}, {100, 50}, {100, 0}}));
  EXPECT_TRUE(HasRing(result, {{0, 50}, {0, 100}, {100, 100}, {100, 50}}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(result[i].Count(), 4);
    EXPECT_EQ(ContourDirection(result[i]), TContourDirection::cdClockwise);
  }
}

TEST(ContoursMSIKnife, ResultCodesOfTheCut) {
  struct {
    const char* name;
    std::vector<std::vector<TPt>> contours;
    TLineDouble line;
    TCutThroughResult result;
    int resultContours;
  } const cases[] = {
      {"missing line",
       {SquarePoints(0, 0, 100, 100), SquarePoints(200, 0, 300, 100)},
       {TCoordinatePoint{-50, 150}, TCoordinatePoint{350, 150}},
       TCutThroughResult::ccrNoIntersection,
       2},
      // One crossing: the walk cannot leave the contour, which comes back whole.
      {"line ending inside",
       {SquarePoints(0, 0, 100, 100)},
       {TCoordinatePoint{-50, 50}, TCoordinatePoint{50, 50}},
       TCutThroughResult::ccrCutPerformed,
       1},
      {"overlapping contours",
       {SquarePoints(0, 0, 100, 100), SquarePoints(50, -10, 150, 110)},
       {TCoordinatePoint{-50, 50}, TCoordinatePoint{200, 50}},
       TCutThroughResult::ccrOverlappingContours,
       0},
      {"empty layer", {}, kMiddleCut, TCutThroughResult::ccrNoIntersection, 0},
      // Five curves dipping through the line: each crossing adds two points,
      // and the contour outgrows twice its size.
      {"contour growing too much", {Waves()}, kMiddleCut, TCutThroughResult::ccrInternalFailure, 0},
  };
  for (const auto& c : cases) {
    TOutlineContours layer = Layer(c.contours);
    TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
    EXPECT_EQ(manager.CutThroughContours(layer, c.line), c.result) << c.name;
    EXPECT_EQ(manager.OutlineContours.Count(), c.resultContours) << c.name;
  }
  // The contour cut by a line ending inside is the square again.
  TOutlineContours layer = Layer({SquarePoints(0, 0, 100, 100)});
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  manager.CutThroughContours(layer, {TCoordinatePoint{-50, 50}, TCoordinatePoint{50, 50}});
  ASSERT_EQ(manager.OutlineContours.Count(), 1);
  EXPECT_EQ(OnCurveRing(manager.OutlineContours[0]),
            (std::vector<TCoordinatePoint>{{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
}

TEST(ContoursMSIKnife, CutThroughRingKeepsTheCounterOpen) {
  // An "O" of two squares, the inner one counter-clockwise: the cut gives two
  // U shapes.
  TOutlineContours layer =
      Layer({SquarePoints(0, 0, 100, 100), {{20, 20, true}, {80, 20, true}, {80, 80, true}, {20, 80, true}}});
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  ASSERT_EQ(manager.CutThroughContours(layer, kMiddleCut), TCutThroughResult::ccrCutPerformed);
  const TOutlineContours& result = manager.OutlineContours;
  ASSERT_EQ(result.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(result[i].Count(), 8);
    // Neither half covers the middle of the counter.
    EXPECT_FALSE(PointInContourInternally(result[i], {50, 60}, 0));
    EXPECT_FALSE(PointInContourInternally(result[i], {50, 40}, 0));
  }
  EXPECT_TRUE(HasRing(result, {{0, 50}, {0, 100}, {100, 100}, {100, 50}, {80, 50}, {80, 80}, {20, 80}, {20, 50}}));
}

TEST(ContoursMSIKnife, CutThroughAllCubicRing) {
  // A ring of two cubic circles of two nodes each, only 15 units wide, cut
  // open on its left side. The halves on the right stay single cubics that
  // turn by 180 degrees; probing them as quadratics put some probes of the
  // inner circle beyond the outer one, so the circles looked as if they
  // crossed and the knife refused the cut.
  auto circle = [](double r, bool clockwise) {
    const double h = r * 4 / 3;
    std::vector<TPt> points{{0, -r, true}, {h, -r, false}, {h, r, false},
                            {0, r, true},  {-h, r, false}, {-h, -r, false}};
    if (clockwise) std::reverse(points.begin() + 1, points.end());
    return points;
  };
  TOutlineContours layer = Layer({circle(105, false), circle(90, true)}, TBezierCurve::bcCubicCFF);
  TContourMSIManager manager(TBezierCurve::bcCubicCFF, 0);
  ASSERT_EQ(manager.CutThroughContours(layer, {TCoordinatePoint{-200, 0}, TCoordinatePoint{-50, 0}}),
            TCutThroughResult::ccrCutPerformed);
  const TOutlineContours& result = manager.OutlineContours;
  ASSERT_EQ(result.Count(), 1);
  const TContour& opened = result[0];
  EXPECT_EQ(opened.BezierCurve(), TBezierCurve::bcCubicCFF);
  // Both circles, each split by a node at the cut, joined along the cut: the
  // two nodes there stand twice, at both sides of the slit.
  EXPECT_EQ(opened.Count(), 20);
  // The ring is one piece now, open at the cut: its sides are inside, the
  // counter and the gap are not.
  EXPECT_TRUE(PointInContourInternally(opened, {0, 97.5}, 0));
  EXPECT_TRUE(PointInContourInternally(opened, {97.5, 0}, 0));
  EXPECT_FALSE(PointInContourInternally(opened, {0, 0}, 0));
  EXPECT_TRUE(PointOnOutline(opened, {-97.5, 0}, 0.01));
}

TEST(ContoursMSIKnife, CutThroughVirtualMidpointMakesItReal) {
  // A quadratic circle of four off-curve points: the horizontal cut runs
  // through two of the implied on-curve points.
  TOutlineContours layer = Layer({{{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}}});
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  ASSERT_EQ(manager.CutThroughContours(layer, kMiddleCut), TCutThroughResult::ccrCutPerformed);
  ASSERT_EQ(manager.OutlineContours.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    bool hasLeft = false, hasRight = false;
    for (const TTrueTypePoint* p : manager.OutlineContours[i]) {
      hasLeft |= p->OnCurve && p->Coordinate.IsEqual({0, 50});
      hasRight |= p->OnCurve && p->Coordinate.IsEqual({100, 50});
    }
    EXPECT_TRUE(hasLeft && hasRight) << i;
  }
}

TEST(ContoursMSIKnife, CutThroughSingleContour) {
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  auto square = BuildContour(TBezierCurve::bcQuadraticTTF, SquarePoints(0, 0, 100, 100));
  EXPECT_TRUE(manager.CutThroughContour(*square, kMiddleCut));
  EXPECT_EQ(manager.OutlineContours.Count(), 2);
  // True means processed: an uncut contour comes back as a copy.
  TContourMSIManager missing(TBezierCurve::bcQuadraticTTF, 0);
  EXPECT_TRUE(missing.CutThroughContour(*square, {TCoordinatePoint{500, 0}, TCoordinatePoint{600, 0}}));
  EXPECT_EQ(missing.OutlineContours.Count(), 1);
  auto dot = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0, true}});
  EXPECT_FALSE(missing.CutThroughContour(*dot, kMiddleCut));
}

TEST(ContoursMSIKnife, ResultContoursOfTwoPointsAreDropped) {
  // A sliver triangle cut right at its apex level leaves a 3-point piece.
  TOutlineContours layer = Layer({{{0, 0, true}, {50, 100, true}, {100, 0, true}}});
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  ASSERT_EQ(manager.CutThroughContours(layer, kMiddleCut), TCutThroughResult::ccrCutPerformed);
  ASSERT_EQ(manager.OutlineContours.Count(), 2);
  EXPECT_TRUE(HasRing(manager.OutlineContours, {{25, 50}, {50, 100}, {75, 50}}));
  EXPECT_TRUE(HasRing(manager.OutlineContours, {{0, 0}, {25, 50}, {75, 50}, {100, 0}}));
}

TEST(ContoursMSISplit, FigureEightBecomesTwoLoops) {
  TContourMSIList list;
  list.Add(
      *BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100, 100, true}, {100, 0, true}, {0, 100, true}}));
  list.Add(*BuildContour(TBezierCurve::bcQuadraticTTF, SquarePoints(200, 0, 300, 100)));
  list.Add(*BuildContour(TBezierCurve::bcQuadraticTTF, {{500, 0, true}, {600, 0, true}}));
  ASSERT_TRUE(list.SplitSelfIntersectingContours());
  ASSERT_EQ(list.Count(), 3);  // the square, and the two loops; the pair is gone
  TOutlineContours result;
  list.AddToContours(result);
  EXPECT_TRUE(HasRing(result, {{50, 50}, {100, 100}, {100, 0}}));
  EXPECT_TRUE(HasRing(result, {{0, 0}, {50, 50}, {0, 100}}));
  EXPECT_TRUE(HasRing(result, {{200, 0}, {200, 100}, {300, 100}, {300, 0}}));
  for (int i = 0; i < list.Count(); ++i)
    for (const TTrueTypePointMSI* p : *list.Get(i)) EXPECT_FALSE(p->HasLinks());
}

TEST(ContoursMSISplit, AFailedSplitLeavesNoLinksToFreedContours) {
  // The figure-eight (last, so split first) is replaced by its loops, whose
  // crossing points were linked through the freed original; the pentagram
  // then needs more crossing points than the search allows, and the split
  // fails part-way. The links must not outlive it (a union went on to
  // follow them into freed memory).
  TContourMSIList list;
  list.Add(*BuildContour(TBezierCurve::bcQuadraticTTF,
                         {{50, 100, true}, {79, 10, true}, {2, 65, true}, {98, 65, true}, {21, 10, true}}));
  list.Add(
      *BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100, 100, true}, {100, 0, true}, {0, 100, true}}));
  EXPECT_FALSE(list.SplitSelfIntersectingContours());
  ASSERT_EQ(list.Count(), 3);  // the pentagram as it is, and the two loops
  for (int i = 0; i < list.Count(); ++i)
    for (const TTrueTypePointMSI* p : *list.Get(i)) EXPECT_FALSE(p->HasLinks()) << i;
  // The union of such contours runs on without touching freed contours.
  TOutlineContours layer = Layer({{{50, 100, true}, {79, 10, true}, {2, 65, true}, {98, 65, true}, {21, 10, true}},
                                  {{0, 0, true}, {100, 100, true}, {100, 0, true}, {0, 100, true}}});
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  manager.OverlapAdd(layer, TMSIOperation::opUnion);
}
