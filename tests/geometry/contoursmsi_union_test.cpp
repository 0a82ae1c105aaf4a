// The engine's own union, intersection and exclusion.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/contourbuilder.h"
#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.h"

using namespace qm;
using qmtest::Layer;
using qmtest::OnCurveRing;
using qmtest::Reversed;
using qmtest::SquarePoints;
using qmtest::TPt;

namespace {

// Expected rings go through the same OnCurveRing as the results in Operate, so that the exact
// comparison with == compares like with like.
std::vector<TCoordinatePoint> Ring(const std::vector<TPt>& aPoints) { return OnCurveRing(*qmtest::Quadratic(aPoints)); }

// Rings and Directions run in parallel: entry i of both belongs to the i-th contour of the output.
// Ok alone says nothing about how many there are: intersecting a single square gives Ok with no
// rings.
struct TResult {
  bool Ok = false;
  std::vector<std::vector<TCoordinatePoint>> Rings;
  std::vector<TContourDirection> Directions;
};

// Runs one operation in a fresh manager and copies the outcome out, because the manager and its
// OutlineContours end with this call. A refused operation still returns a result, with Ok false.
TResult Operate(const std::vector<std::vector<TPt>>& aContours, TMSIOperation aOperation) {
  TOutlineContours layer = Layer(aContours);
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  TResult result;
  result.Ok = manager.OverlapAdd(layer, aOperation);
  for (int i = 0; i < manager.OutlineContours.Count(); ++i) {
    result.Rings.push_back(OnCurveRing(manager.OutlineContours[i]));
    result.Directions.push_back(ContourDirection(manager.OutlineContours[i]));
  }
  return result;
}

// Looks a ring up regardless of its place in the output. The match itself is strict: the same
// points, in the same order, from the same first point.
bool Has(const TResult& aResult, const std::vector<TCoordinatePoint>& aRing) {
  return std::find(aResult.Rings.begin(), aResult.Rings.end(), aRing) != aResult.Rings.end();
}

}  // namespace

TEST(ContoursMSIUnion, EmptySourceIsRefused) {
  TOutlineContours layer;
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  EXPECT_FALSE(manager.OverlapAdd(layer, TMSIOperation::opUnion));
  EXPECT_EQ(manager.OutlineContours.Count(), 0);
}

TEST(ContoursMSIUnion, SingleContoursWithoutCrossings) {
  const auto square = SquarePoints(0, 0, 100, 100);
  // The direction counts only where kept is true. A lone square has no area covered twice, so its
  // intersection is empty and still a success.
  struct {
    std::vector<TPt> contour;
    TMSIOperation operation;
    bool kept;
    TContourDirection direction;
  } const cases[] = {
      {square, TMSIOperation::opUnion, true, TContourDirection::cdClockwise},
      {square, TMSIOperation::opExclusion, true, TContourDirection::cdClockwise},
      {square, TMSIOperation::opIntersection, false, TContourDirection::cdClockwise},
      // Reversed for the selection, and back by the rule for top-level regions.
      {Reversed(square), TMSIOperation::opUnion, true, TContourDirection::cdCounterClockwise},
  };
  for (const auto& c : cases) {
    const TResult result = Operate({c.contour}, c.operation);
    EXPECT_TRUE(result.Ok);
    ASSERT_EQ(result.Rings.size(), c.kept ? 1u : 0u) << int(c.operation);
    if (!c.kept) continue;
    EXPECT_EQ(result.Rings[0], Ring(c.contour));
    EXPECT_EQ(result.Directions[0], c.direction);
  }
}

TEST(ContoursMSIUnion, TwoOverlappingSquares) {
  // The squares share the area from 50 to 100 on both axes, and their edges cross at (50, 100) and
  // (100, 50). The union loses the two corners inside the other square and gains the two
  // crossings: 8 - 2 + 2 = 8 points.
  const std::vector<std::vector<TPt>> squares = {SquarePoints(0, 0, 100, 100), SquarePoints(50, 50, 150, 150)};
  const TResult united = Operate(squares, TMSIOperation::opUnion);
  ASSERT_TRUE(united.Ok);
  ASSERT_EQ(united.Rings.size(), 1u);
  EXPECT_EQ(united.Rings[0], (std::vector<TCoordinatePoint>{
                                 {0, 0}, {0, 100}, {50, 100}, {50, 150}, {150, 150}, {150, 50}, {100, 50}, {100, 0}}));
  EXPECT_EQ(united.Directions[0], TContourDirection::cdClockwise);

  const TResult common = Operate(squares, TMSIOperation::opIntersection);
  ASSERT_EQ(common.Rings.size(), 1u);
  EXPECT_EQ(common.Rings[0], Ring(SquarePoints(50, 50, 100, 100)));

  // What is covered once is two L shapes of 7500 square units each, 10000 less the shared 2500.
  // They meet only at the two crossings, so they stay two rings, and their order is left open.
  const TResult either = Operate(squares, TMSIOperation::opExclusion);
  ASSERT_EQ(either.Rings.size(), 2u);
  EXPECT_TRUE(Has(either, {{0, 0}, {0, 100}, {50, 100}, {50, 50}, {100, 50}, {100, 0}}));
  EXPECT_TRUE(Has(either, {{50, 100}, {50, 150}, {150, 150}, {150, 50}, {100, 50}, {100, 100}}));
}

TEST(ContoursMSIUnion, PlusOfTwoBars) {
  // No corner of either bar lies inside the other, so all 8 corners stay and the four crossings
  // join them as inner corners: 12 points.
  const TResult united =
      Operate({SquarePoints(0, 100, 300, 200), SquarePoints(100, 0, 200, 300)}, TMSIOperation::opUnion);
  ASSERT_TRUE(united.Ok);
  ASSERT_EQ(united.Rings.size(), 1u);
  EXPECT_EQ(united.Rings[0], (std::vector<TCoordinatePoint>{{0, 100},
                                                            {0, 200},
                                                            {100, 200},
                                                            {100, 300},
                                                            {200, 300},
                                                            {200, 200},
                                                            {300, 200},
                                                            {300, 100},
                                                            {200, 100},
                                                            {200, 0},
                                                            {100, 0},
                                                            {100, 100}}));
}

TEST(ContoursMSIUnion, CounterStaysAHole) {
  // An "O": the inner contour runs the other way and is kept as the hole.
  const std::vector<TPt> outer = SquarePoints(0, 0, 100, 100);
  const std::vector<TPt> inner = Reversed(SquarePoints(20, 20, 80, 80));
  const TResult united = Operate({outer, inner}, TMSIOperation::opUnion);
  ASSERT_TRUE(united.Ok);
  ASSERT_EQ(united.Rings.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // The order of the two rings is left open, so each is first recognised by its points and then
    // held to the direction that goes with its role.
    const bool isOuter = united.Rings[i] == Ring(outer);
    EXPECT_TRUE(isOuter || united.Rings[i] == Ring(inner));
    EXPECT_EQ(united.Directions[i],
              isOuter ? TContourDirection::cdClockwise : TContourDirection::cdCounterClockwise);
  }
}

TEST(ContoursMSIUnion, RunawayCrossingSearchIsRefused) {
  // Two combs of 12 teeth laid across each other cross in 144 places: far
  // more points than both combs have together.
  std::vector<TPt> upright, lying;
  // The upright comb zigzags between Y 0 and 300, the lying one between X 0 and 300. Twelve teeth
  // give 24 points and the one added after the loop makes 25, so both have 50 together.
  for (int t = 0; t < 12; ++t) {
    upright.push_back({t * 20.0, 0, true});
    upright.push_back({t * 20.0 + 10, 300, true});
    lying.push_back({0, t * 20.0 + 10, true});
    lying.push_back({300, t * 20.0 + 15, true});
  }
  upright.push_back({240, -20, true});
  lying.push_back({-20, 250, true});
  TOutlineContours layer = Layer({upright, lying});
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  EXPECT_FALSE(manager.OverlapAdd(layer, TMSIOperation::opUnion));
  // A refusal leaves no partial outline behind.
  EXPECT_EQ(manager.OutlineContours.Count(), 0);
}
