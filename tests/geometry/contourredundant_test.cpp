/*
 * Checks how redundant, suspicious and duplicate points of a single contour are found and
 * repaired. The finders add to point selections, which the helpers reduce to sets of point indexes
 * for comparison. The repairs edit a contour in place, so the shape tests keep an untouched twin
 * and measure one outline against the points of the other. Hand-made contours pin down single
 * rules, and the fixture glyphs show that the cleanup holds on real outlines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "geometry/contourbuilder.h"
#include "geometry/geometry.pointselection.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/outlinecontours.redundant.h"
#include "geometry/outlinefixture.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::FixtureGlyphs;
using qmtest::TPt;

namespace {

// Besides collecting the point indexes, this checks that each item carries the element index given
// to the finder. A set drops order and repeats, so a point reported twice looks the same as one
// reported once.
std::set<int> Indexes(const TPointSelection& aSelection, int aElement) {
  std::set<int> indexes;
  for (const TPointSelectionItem& item : aSelection) {
    EXPECT_EQ(item.ElementIndex, aElement);
    indexes.insert(item.PointIndex);
  }
  return indexes;
}

// The 0.3 leaves room for the repair of knots that lie 0.2 apart in each coordinate.
bool NearRect(const TDoubleRect& a, const TDoubleRect& b) {
  return std::abs(a.Left - b.Left) < 0.3 && std::abs(a.Top - b.Top) < 0.3 && std::abs(a.Right - b.Right) < 0.3 &&
         std::abs(a.Bottom - b.Bottom) < 0.3;
}

// Element 3 is an arbitrary non-zero index, so a finder that ignored the argument and wrote 0
// would be noticed. With the defaults, no allowance is given to either kind of point.
std::set<int> Redundant(const TContour& aContour, bool aAllowOn = false, bool aAllowOff = false, double aMaxOn = 0,
                        double aMaxOff = 0) {
  TPointSelection found;
  CheckRedundantPoints(aContour, 3, &found, nullptr, aAllowOn, aAllowOff, aMaxOn, aMaxOff);
  return Indexes(found, 3);
}

std::set<int> Suspicious(const TContour& aContour) {
  TPointSelection found;
  CheckRedundantPoints(aContour, 2, nullptr, &found, false, false, 0, 0);
  return Indexes(found, 2);
}

}  // namespace

TEST(RedundantPoints, NodesOnAStraightRun) {
  auto contour = qmtest::Quadratic({{0, 0}, {50, 0}, {100, 0}, {50, 80}});
  TPointSelection found;
  EXPECT_TRUE(CheckRedundantPoints(*contour, 0, &found, nullptr, false, false, 0, 0));
  EXPECT_EQ(Indexes(found, 0), (std::set<int>{1}));
  // The run over point 0 is found whole, wherever the contour starts.
  auto wrapped = qmtest::Quadratic({{50, 0}, {100, 0}, {50, 80}, {0, 0}, {25, 0}});
  // The run goes from index 3 at x = 0 through 4 at 25 and 0 at 50 to 1 at 100, so its inner
  // points are 4 and 0.
  EXPECT_EQ(Redundant(*wrapped), (std::set<int>{0, 4}));
  // Neighbouring on-curve points: nothing in between.
  EXPECT_TRUE(Redundant(*qmtest::Quadratic({{0, 0}, {0, 100}, {100, 100}, {100, 0}})).empty());
  EXPECT_FALSE(CheckRedundantPoints(*qmtest::Quadratic({{0, 0}, {50, 0}}), 0, nullptr, nullptr, true, true, 1, 1));
}

TEST(RedundantPoints, DistanceFromTheLineAndTheAllowances) {
  // The offset is the distance of the tested point from the line, square to it. Each kind of point
  // has its own switch and its own limit: an off-curve point at 0.3 passes with a limit of 0.3 and
  // fails with 0.2.
  struct Case {
    double offset;
    bool onCurve;
    bool allowOn, allowOff;
    double maxOn, maxOff;
    bool redundant;
  };
  const std::vector<Case> cases = {
      {0.005, false, false, false, 0, 0, true},   // within 0.01: always
      {0.3, false, false, false, 0, 0, false},
      {0.3, false, false, true, 0, 0.3, true},
      {0.3, false, false, true, 0, 0.2, false},
      {0.3, false, true, false, 1, 0, false},     // the on-curve allowance does not cover it
      {0.3, true, true, false, 0.5, 0, true},
      {0.3, true, false, true, 0, 0.5, false},
  };
  // A line that passes no whole coordinate near the tested point: rounding
  // the point does not put it on the line (its rounded distance is 0.475).
  const double length = std::hypot(100.0, 33.0);
  for (const Case& c : cases) {
    // Starts at the middle of the line, (50, 16.5), and moves along its unit normal (-33, 100) /
    // length. An offset of 0.3 gives about (49.906, 16.785).
    const TPt p{50 - 33 / length * c.offset, 16.5 + 100 / length * c.offset, c.onCurve};
    auto contour = qmtest::Quadratic({{0, 0}, p, {100, 33}, {50, 80}});
    EXPECT_EQ(Redundant(*contour, c.allowOn, c.allowOff, c.maxOn, c.maxOff).count(1), c.redundant ? 1u : 0u)
        << c.offset << (c.onCurve ? " on" : " off") << " " << c.allowOn << c.allowOff;
  }
}

// A straight run needs two on-curve ends. The ring has none and the other contour has one, so even
// allowances of 10 find nothing.
TEST(RedundantPoints, ContoursWithoutNodes) {
  auto ring = qmtest::Quadratic({{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}});
  EXPECT_FALSE(CheckRedundantPoints(*ring, 0, nullptr, nullptr, true, true, 10, 10));
  auto single = qmtest::Quadratic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0, false}});
  EXPECT_FALSE(CheckRedundantPoints(*single, 0, nullptr, nullptr, true, true, 10, 10));
}

TEST(RedundantPoints, RemovingThemKeepsTheShape) {
  auto contour = qmtest::Quadratic({{0, 0}, {30, 0}, {60, 0, false}, {100, 0}, {100, 50}, {100, 100}, {0, 100}});
  auto original = qmtest::Quadratic({});
  original->Assign(*contour);
  EXPECT_TRUE(RemoveRedundantPoints(*contour, false, false, 0, 0));
  // Points 1, 2 and 4 are gone: (30, 0) and the control point (60, 0) on the bottom side, and
  // (100, 50) on the right one.
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), {{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  EXPECT_FALSE(RemoveRedundantPoints(*contour, false, false, 0, 0));
  for (const TTrueTypePoint* p : *original) EXPECT_TRUE(PointOnOutline(*contour, p->Coordinate, 0.01));
  // The last point is never deleted.
  auto line = qmtest::Quadratic({{0, 0}, {0, 0}, {0, 0}});
  DeleteRedundantPoints(*line, 1, 1);
  EXPECT_GE(line->Count(), 1);
}

TEST(RedundantPoints, RealGlyphsLoseOnlyPointsOnTheirOutline) {
  int removed = 0;
  for (const qmtest::TFixtureGlyph& g : FixtureGlyphs())
    for (const auto& points : g.Contours) {
      auto contour = qmtest::MakeFixtureContour(points);
      auto original = qmtest::MakeFixtureContour(points);
      const int before = contour->Count();
      if (!RemoveRedundantPoints(*contour, true, true, 0.5, 0.5)) continue;
      removed += before - contour->Count();
      for (const TTrueTypePoint* p : *original) {
        // Control points are left out because they need not lie on the curve. The 0.51 is the
        // removal limit of 0.5 with a little slack.
        if (p->OnCurve) {
          EXPECT_TRUE(PointOnOutline(*contour, p->Coordinate, 0.51)) << g.Name.toStdString();
        }
      }
    }
  // Without this the test would also pass if no glyph lost a point, since unchanged contours are
  // skipped.
  EXPECT_GT(removed, 0);
}

TEST(SuspiciousPoints, OvershootsAndLinesRunningBack) {
  // A control point on the line but beyond its end.
  EXPECT_EQ(Suspicious(*qmtest::Quadratic({{0, 0}, {120, 0, false}, {100, 0}, {50, 80}})), (std::set<int>{1}));
  // The handles stick out at both ends of the line from 0 to 100, one at -30 and one at 130, so
  // both are reported.
  EXPECT_EQ(Suspicious(*qmtest::Cubic({{0, 0}, {-30, 0, false}, {130, 0, false}, {100, 0}, {50, 80}})),
            (std::set<int>{1, 2}));
  // A line ending on the first handle of the next curve: it runs back into
  // the curve's tangent.
  auto back = qmtest::Cubic({{0, 30}, {0, 0}, {0, 80, false}, {10, 100, false}, {100, 100}, {100, 0}});
  // The line comes down from (0, 30) to (0, 0), and the handle at (0, 80) leads straight back up,
  // so the node between them is reported.
  EXPECT_EQ(Suspicious(*back).count(1), 1u);
  // Plain curves are fine.
  auto arch = qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  EXPECT_TRUE(Suspicious(*arch).empty());
  // Suspicious points alone do not make the result true: this control is
  // 0.3 off the line (0.38 when rounded), so it is not redundant.
  auto slanted = qmtest::Quadratic({{0, 0}, {119.906, 39.885, false}, {100, 33}, {50, 80}});
  EXPECT_EQ(Suspicious(*slanted), (std::set<int>{1}));
  EXPECT_FALSE(CheckRedundantPoints(*slanted, 0, nullptr, nullptr, false, false, 0, 0));
}

TEST(DuplicateKnots, FoundAndRepaired) {
  auto contour = qmtest::Quadratic({{0, 0}, {10, 10, false}, {10, 10, false}, {20, 0}});
  TPointSelection found;
  CheckDuplicateKnots(*contour, 4, &found);
  EXPECT_EQ(Indexes(found, 4), (std::set<int>{1}));
  EXPECT_TRUE(FixDuplicateKnots(*contour));
  // Two equal control points imply an on-curve point at that same place, so turning the second
  // into a node keeps the curve. The pair still coincides afterwards, now as control point and
  // node, and is no longer reported.
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), {{0, 0}, {10, 10, false}, {10, 10}, {20, 0}}));
  TPointSelection none;
  CheckDuplicateKnots(*contour, 4, &none);
  EXPECT_TRUE(none.IsEmpty());
}

TEST(DuplicateKnots, EveryCaseKeepsTheShape) {
  // The knots of the second case differ by 0.2 in each coordinate and are still reported, so
  // equality here is not exact.
  const std::vector<std::vector<TPt>> contours = {
      {{0, 0, false}, {40, 80, false}, {40, 80, false}, {100, 0, false}, {50, -50}},  // B, C off and equal, A off
      {{0, 0}, {40, 80, false}, {40.2, 79.8, false}, {100, 0, false}, {50, -50}},      // B, C off and equal, A on
      {{0, 0, false}, {40, 80, false}, {40, 80, false}, {100, 0, false}, {50, -50, false}},  // all off
      {{40, 80}, {40, 80, false}, {100, 0, false}, {50, -50}},                          // A on and equal to B
      {{0, 0}, {60, 80, false}, {100, 0}, {100, 0, false}, {50, -50, false}},           // B equal to C on
  };
  for (size_t i = 0; i < contours.size(); ++i) {
    auto contour = qmtest::Quadratic(contours[i]);
    auto original = qmtest::Quadratic(contours[i]);
    TPointSelection found;
    CheckDuplicateKnots(*contour, 0, &found);
    // Each case must be reported before the repair, or the empty result after it would prove
    // nothing.
    EXPECT_FALSE(found.IsEmpty()) << i;
    EXPECT_TRUE(FixDuplicateKnots(*contour)) << i;
    TPointSelection left;
    CheckDuplicateKnots(*contour, 0, &left);
    EXPECT_TRUE(left.IsEmpty()) << i;
    // Same drawn shape: every node of either lies on the other's outline.
    for (const TTrueTypePoint* p : *contour) {
      if (p->OnCurve) {
        EXPECT_TRUE(PointOnOutline(*original, p->Coordinate, 0.3)) << i;
      }
    }
    // The nodes are only single points of the outline; the boxes also show a curve that bulges
    // further or less than before.
    EXPECT_TRUE(NearRect(contour->CalculateVisualBoundingBox(), original->CalculateVisualBoundingBox())) << i;
  }
}

TEST(DuplicateKnots, OnlyQuadraticContoursOfMoreThanTwoPoints) {
  // In a cubic contour the two equal points are the handles of one curve, with no implied node
  // between them, so there is nothing to repair.
  auto cubic = qmtest::Cubic({{0, 0}, {10, 10, false}, {10, 10, false}, {20, 0}});
  TPointSelection found;
  CheckDuplicateKnots(*cubic, 0, &found);
  EXPECT_TRUE(found.IsEmpty());
  EXPECT_FALSE(FixDuplicateKnots(*cubic));
  // The points are equal and off the curve, so only the count of two keeps this contour from being
  // changed.
  EXPECT_FALSE(FixDuplicateKnots(*qmtest::Quadratic({{10, 10, false}, {10, 10, false}})));
}
