/*
 * Checks operations on whole contour lists against small hand-made shapes: compatibility of two
 * outlines, conversion between curve kinds, cleanup of redundant points and distance to the
 * nearest other contour. SquareAt and ArchOf supply a fresh contour per call, which the lists take
 * over through Add. The expected values follow from the coordinates, so changing a helper shape
 * changes several results.
 */
#include <gtest/gtest.h>

#include "foundation/utils.exceptions.h"
#include "geometry/contourbuilder.h"
#include "geometry/geometry.contourlist.ops.h"
#include "geometry/outlinecontours.compare.h"

using namespace qm;
using enum TLayerCompatibilityIssue;

namespace {

std::unique_ptr<TContour> SquareAt(double x, double size = 100) {
  return qmtest::Quadratic({{x, 0}, {x, size}, {x + size, size}, {x + size, 0}});
}

// The quadratic arch has one control point and 3 points in all, the cubic one two handles and 4
// points, so the two kinds differ in count as well.
std::unique_ptr<TContour> ArchOf(TBezierCurve aKind = TBezierCurve::bcQuadraticTTF) {
  return aKind == TBezierCurve::bcQuadraticTTF ? qmtest::Quadratic({{0, 0}, {50, 100, false}, {100, 0}})
                                               : qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
}

}  // namespace

TEST(ContourCompatibility, NodesAndFlavour) {
  EXPECT_TRUE(CompatibleNodes(*SquareAt(0), *SquareAt(500, 30)));
  EXPECT_FALSE(CompatibleNodes(*SquareAt(0), *qmtest::Quadratic({{0, 0}, {0, 100, false}, {100, 100}, {100, 0}})));
  EXPECT_FALSE(CompatibleNodes(*SquareAt(0), *ArchOf()));
  EXPECT_TRUE(CompatibleFlavour(*SquareAt(0), *ArchOf()));
  EXPECT_FALSE(CompatibleFlavour(*ArchOf(), *ArchOf(TBezierCurve::bcCubicCFF)));
  EXPECT_TRUE(CompatibleFlavour(*qmtest::Cubic({}), *ArchOf(TBezierCurve::bcCubicCFF)));
}

TEST(OutlineCompatibility, FirstDifferenceByPass) {
  auto list = [](std::vector<std::unique_ptr<TContour>> aContours) {
    auto contours = std::make_unique<TOutlineContours>();
    for (auto& c : aContours) contours->Add(std::move(c));
    return contours;
  };
  auto make = [&](auto... contours) {
    // A unique_ptr cannot be copied out of an initializer list, so the contours are moved in one
    // at a time.
    std::vector<std::unique_ptr<TContour>> v;
    (v.push_back(std::move(contours)), ...);
    return list(std::move(v));
  };
  const auto base = make(SquareAt(0), ArchOf());
  EXPECT_EQ(Compatible(*base, *make(SquareAt(300, 50), ArchOf())), TInterpolationIssues{});
  EXPECT_EQ(Compatible(*make(SquareAt(0), ArchOf(), SquareAt(9)), *base), TInterpolationIssues{lciOutlines});
  // Point counts are compared before curve kinds.
  EXPECT_EQ(Compatible(*base, *make(qmtest::Quadratic({{0, 0}, {1, 1}, {2, 0}}), ArchOf(TBezierCurve::bcCubicCFF))),
            (TInterpolationIssues{lciOutlines, lciOutlineContourMismatch}));
  // The counts match at 4 and 3; only the middle point of the arch is on the curve instead of off
  // it.
  EXPECT_EQ(Compatible(*base, *make(SquareAt(0), qmtest::Quadratic({{0, 0}, {50, 100}, {100, 0}}))),
            TInterpolationIssues{lciOutlineNodeType});
  // Same on, off, on pattern as the quadratic arch, so the curve kind is the only difference left.
  EXPECT_EQ(Compatible(*base, *make(SquareAt(0), qmtest::Cubic({{0, 0}, {50, 100, false}, {100, 0}}))),
            (TInterpolationIssues{lciOutlines, lciOutlineContourFlavour}));
  auto open = ArchOf();
  open->SetClosed(false);
  EXPECT_EQ(Compatible(*base, *make(SquareAt(0), std::move(open))), TInterpolationIssues{lciOutlines});
}

TEST(OutlineConversion, OnlyContoursOfTheOtherKindChange) {
  TOutlineContours contours;
  contours.Add(ArchOf());
  contours.Add(ArchOf(TBezierCurve::bcCubicCFF));
  // The address is kept because a rebuilt contour could have equal coordinates and still not be
  // the one left alone.
  const TTrueTypePoint* untouched = contours[1].Items(1);
  SetAllBezierCurves(contours, TBezierCurve::bcCubicCFF, 1);
  EXPECT_TRUE(contours.AllBezierCurves(TBezierCurve::bcCubicCFF));
  EXPECT_EQ(contours[0].Count(), 4);
  EXPECT_EQ(contours[1].Items(1), untouched);
  SetAllBezierCurves(contours, TBezierCurve::bcQuadraticTTF, 0.5);
  EXPECT_TRUE(contours.AllBezierCurves(TBezierCurve::bcQuadraticTTF));
}

TEST(OutlineCleanup, EveryContourIsCleaned) {
  TOutlineContours contours;
  contours.Add(qmtest::Quadratic({{0, 0}, {50, 0}, {100, 0}, {50, 80}}));
  contours.Add(SquareAt(200));
  // With the clean square in between, a loop that stops at the first changed or first unchanged
  // contour would leave (0, 50) here.
  contours.Add(qmtest::Quadratic({{0, 0}, {0, 50}, {0, 100}, {50, 80}}));
  EXPECT_TRUE(RemoveRedundantPoints(contours, false, false, 0, 0));
  EXPECT_EQ(contours[0].Count(), 3);
  EXPECT_EQ(contours[1].Count(), 4);
  EXPECT_EQ(contours[2].Count(), 3);
  EXPECT_FALSE(RemoveRedundantPoints(contours, false, false, 0, 0));
}

TEST(OutlineDistances, TheNearestOtherContour) {
  TOutlineContours contours;
  contours.Add(SquareAt(0));
  EXPECT_DOUBLE_EQ(CalculateMinDistanceBetweenContours(contours, 0), -1);
  contours.Add(SquareAt(300));
  contours.Add(SquareAt(130));
  contours.Add(qmtest::Quadratic({{0, 0}}));  // cannot be measured
  // The squares span 0 to 100, 300 to 400 and 130 to 230, giving 130 - 100 = 30 here and 300 - 230
  // = 70 from the second. The lone point sits on a corner of the first square and would give 0 if
  // it counted.
  EXPECT_DOUBLE_EQ(CalculateMinDistanceBetweenContours(contours, 0), 30);
  EXPECT_DOUBLE_EQ(CalculateMinDistanceBetweenContours(contours, 1), 70);
  EXPECT_DOUBLE_EQ(CalculateMinDistanceBetweenContours(contours, 3), -1);
  EXPECT_THROW(CalculateMinDistanceBetweenContours(contours, 4), EListError);
}
