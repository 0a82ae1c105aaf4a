// The engine's own union, intersection and exclusion.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.h"

using namespace qm;

namespace {

struct P {
  double x, y;
  bool on;
};

std::vector<P> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, true}, {x0, y1, true}, {x1, y1, true}, {x1, y0, true}};
}

std::vector<P> Reversed(std::vector<P> aPoints) {
  std::reverse(aPoints.begin(), aPoints.end());
  return aPoints;
}

TOutlineContours Layer(const std::vector<std::vector<P>>& aContours,
                       TBezierCurve aKind = TBezierCurve::bcQuadraticTTF) {
  TOutlineContours layer;
  for (const auto& points : aContours) {
    auto c = std::make_unique<TContour>(aKind);
    for (const P& p : points) c->AddNewPointDouble(p.x, p.y, p.on);
    layer.Add(std::move(c));
  }
  return layer;
}

// On-curve points rotated to start at the smallest (x, y), in their order.
std::vector<TCoordinatePoint> Ring(const TContour& c) {
  std::vector<TCoordinatePoint> ring;
  for (const TTrueTypePoint* p : c)
    if (p->OnCurve) ring.push_back(p->Coordinate.Round());
  auto less = [](const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  };
  std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end(), less), ring.end());
  return ring;
}

std::vector<TCoordinatePoint> Ring(const std::vector<P>& aPoints) {
  TContour c(TBezierCurve::bcQuadraticTTF);
  for (const P& p : aPoints) c.AddNewPointDouble(p.x, p.y, p.on);
  return Ring(c);
}

struct TResult {
  bool Ok = false;
  std::vector<std::vector<TCoordinatePoint>> Rings;
  std::vector<TContourDirection> Directions;
};

TResult Operate(const std::vector<std::vector<P>>& aContours, TMSIOperation aOperation) {
  TOutlineContours layer = Layer(aContours);
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
  TResult result;
  result.Ok = manager.OverlapAdd(layer, aOperation);
  for (int i = 0; i < manager.OutlineContours.Count(); ++i) {
    result.Rings.push_back(Ring(manager.OutlineContours[i]));
    result.Directions.push_back(ContourDirection(manager.OutlineContours[i]));
  }
  return result;
}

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
  const auto square = Square(0, 0, 100, 100);
  struct {
    std::vector<P> contour;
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
  const std::vector<std::vector<P>> squares = {Square(0, 0, 100, 100), Square(50, 50, 150, 150)};
  const TResult united = Operate(squares, TMSIOperation::opUnion);
  ASSERT_TRUE(united.Ok);
  ASSERT_EQ(united.Rings.size(), 1u);
  EXPECT_EQ(united.Rings[0], (std::vector<TCoordinatePoint>{
                                 {0, 0}, {0, 100}, {50, 100}, {50, 150}, {150, 150}, {150, 50}, {100, 50}, {100, 0}}));
  EXPECT_EQ(united.Directions[0], TContourDirection::cdClockwise);

  const TResult common = Operate(squares, TMSIOperation::opIntersection);
  ASSERT_EQ(common.Rings.size(), 1u);
  EXPECT_EQ(common.Rings[0], Ring(Square(50, 50, 100, 100)));

  const TResult either = Operate(squares, TMSIOperation::opExclusion);
  ASSERT_EQ(either.Rings.size(), 2u);
  EXPECT_TRUE(Has(either, {{0, 0}, {0, 100}, {50, 100}, {50, 50}, {100, 50}, {100, 0}}));
  EXPECT_TRUE(Has(either, {{50, 100}, {50, 150}, {150, 150}, {150, 50}, {100, 50}, {100, 100}}));
}

TEST(ContoursMSIUnion, PlusOfTwoBars) {
  const TResult united = Operate({Square(0, 100, 300, 200), Square(100, 0, 200, 300)}, TMSIOperation::opUnion);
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
  const std::vector<P> outer = Square(0, 0, 100, 100);
  const std::vector<P> inner = Reversed(Square(20, 20, 80, 80));
  const TResult united = Operate({outer, inner}, TMSIOperation::opUnion);
  ASSERT_TRUE(united.Ok);
  ASSERT_EQ(united.Rings.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const bool isOuter = united.Rings[i] == Ring(outer);
    EXPECT_TRUE(isOuter || united.Rings[i] == Ring(inner));
    EXPECT_EQ(united.Directions[i],
              isOuter ? TContourDirection::cdClockwise : TContourDirection::cdCounterClockwise);
  }
}

TEST(ContoursMSIUnion, RunawayCrossingSearchIsRefused) {
  // Two combs of 12 teeth laid across each other cross in 144 places: far
  // more points than both combs have together.
  std::vector<P> upright, lying;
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
  EXPECT_EQ(manager.OutlineContours.Count(), 0);
}
