/*
 * Checks ChangeThickness, which moves the edges of a closed contour outward or inward, and
 * PerformDoubleStroke, which makes a contour run back over its own path. Both work in place on
 * contours built from short point lists, and the results are compared as point lists in ring
 * order. The thickness tests go from plain boxes to sharp corners, where a miter gives way to a
 * bevel and a bevel may collapse into one point, and end with real glyph outlines. Outward depends
 * on the curve type: the quadratic outlines here run clockwise, the cubic box counterclockwise.
 */
#include <gtest/gtest.h>

#include "contourbuilder.h"

#include <cmath>

#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.thickness.h"
#include "outlinefixture.h"

using namespace qm;

namespace {

using P = qmtest::TPt;
using qmtest::PointsOf;

using qmtest::BuildContour;

using qmtest::ExpectPoints;

// A clockwise box with a deep, narrow notch from the top (tip at (50, 5)).
const std::vector<P> kNotch{{0, 0}, {0, 100}, {45, 100}, {50, 5}, {55, 100}, {100, 100}, {100, 0}};

}  // namespace

TEST(ChangeThickness, SquaresGrowOutward) {
  // The first amount acts on X and the second on Y, per side: a 100 unit box grown by 10 becomes
  // 120 wide.
  auto q = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  ChangeThickness(*q, 10, 10);
  ExpectPoints(*q, {{-10, -10}, {-10, 110}, {110, 110}, {110, -10}});

  auto v = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  ChangeThickness(*v, 10, 0);  // only the vertical sides move
  ExpectPoints(*v, {{-10, 0}, {-10, 100}, {110, 100}, {110, 0}});

  // The same box listed counterclockwise as a cubic contour must also grow; with the quadratic
  // rule it would shrink.
  auto c = BuildContour(TBezierCurve::bcCubicCFF, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  ChangeThickness(*c, 10, 10);
  ExpectPoints(*c, {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}});

  auto thin = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  // Negative amounts move the sides inward, leaving 80 of the 100 units.
  ChangeThickness(*thin, -10, -10);
  ExpectPoints(*thin, {{10, 10}, {10, 90}, {90, 90}, {90, 10}});
}

TEST(ChangeThickness, ZeroMovesNothing) {
  const std::vector<P> pts{{0, 0}, {0, 100}, {50, 150, false}, {100, 100}, {50, 5}, {100, 0}};
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, pts);
  // The id is read before the call because the contour's points are replaced by it, so pointers
  // and ids taken earlier no longer describe its points.
  const int64_t firstId = c->First()->NodeId();
  ChangeThickness(*c, 0, 0);
  ExpectPoints(*c, pts);
  EXPECT_NE(c->First()->NodeId(), firstId);  // rebuilt points
  EXPECT_TRUE(c->First()->Flags.IsEmpty());
}

TEST(ChangeThickness, ImpliedPointsStayImplied) {
  // Two off-curve points in a row: their implied midpoint is not written out.
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  // The implied on-curve point lies midway at (50, 100). Writing it out would raise the count to
  // 5.
  ChangeThickness(*c, 5, 5);
  ASSERT_EQ(c->Count(), 4);
  EXPECT_FALSE(c->Items(1)->OnCurve);
  EXPECT_FALSE(c->Items(2)->OnCurve);
  EXPECT_LT(c->Items(1)->Coordinate.X, 0);
  EXPECT_GT(c->Items(1)->Coordinate.Y, 100);
}

TEST(ChangeThickness, AcuteSpikeGetsABevel) {
  // The tip of a clockwise spike: its miter would reach far beyond the tip.
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {50, 1000}, {100, 0}});
  // Each side leans 50 units over 1000, so a miter would end about 10 / sin(2.9 degrees), or 200
  // units, past the tip. The bevel replaces the tip by two points, which turns 3 points into 4.
  ChangeThickness(*c, 10, 10);
  ASSERT_EQ(c->Count(), 4);
  const TCoordinatePoint b1 = c->Items(1)->Coordinate, b2 = c->Items(2)->Coordinate;
  EXPECT_NEAR(CoordinateDistance(b1, {50, 1000}), CoordinateDistance(b2, {50, 1000}), 1e-6);
  EXPECT_LT(CoordinateDistance(b1, {50, 1000}), 15);
  EXPECT_LT(b1.X, 50);
  EXPECT_GT(b2.X, 50);
}

TEST(ChangeThickness, BevelWhoseEdgesCrossBecomesTheCrossing) {
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, kNotch);
  // Outside the outline means inside the notch here, so its two walls move towards each other and
  // the ends of the bevel pass one another. Keeping both would leave a small loop, so one point
  // replaces them and the count stays 7.
  ChangeThickness(*c, 2, 2);
  ASSERT_EQ(c->Count(), 7);
  // The notch's offset edges, crossing above the tip.
  TCoordinatePoint x;
  // The angles come in degrees and are converted for cos and sin. Each offset is a normal of
  // length 2 to the left of the direction of travel, which is outside for a clockwise outline.
  const double a1 = CoordinateAngleTo({45, 100}, {50, 5}) * 3.14159265358979323846 / 180;
  const double a2 = CoordinateAngleTo({50, 5}, {55, 100}) * 3.14159265358979323846 / 180;
  const TCoordinatePoint off1{-2 * std::cos(a1), 2 * std::sin(a1)}, off2{-2 * std::cos(a2), 2 * std::sin(a2)};
  ASSERT_TRUE(TIntersecting::IntersectingFullLines({TCoordinatePoint{45, 100}.Add(off1), TCoordinatePoint{50, 5}.Add(off1)},
                                                   {TCoordinatePoint{50, 5}.Add(off2), TCoordinatePoint{55, 100}.Add(off2)},
                                                   x));
  EXPECT_NEAR(c->Items(3)->Coordinate.X, x.X, 1e-3);
  EXPECT_NEAR(c->Items(3)->Coordinate.Y, x.Y, 1e-3);
  // The walls lean 5 units over 95, so they meet about 2 / sin(3 degrees), or 38 units, above the
  // tip at y 5, near y 43.
  EXPECT_GT(x.Y, 40);
}

TEST(ChangeThickness, BevelAtTheWrapOfTheRing) {
  // The same outline from every start point: the repair must give the same
  // ring, each point once, starting where the input started.
  auto reference = BuildContour(TBezierCurve::bcQuadraticTTF, kNotch);
  ChangeThickness(*reference, 2, 2);
  const std::vector<P> ref = PointsOf(*reference);
  const int n = static_cast<int>(kNotch.size());
  // With k = 3 the notch tip is the first point and with k = 4 the last, so the bevel has to be
  // joined across the end of the list. The reference can be rotated by the same k because it also
  // has 7 points.
  for (int k = 0; k < n; ++k) {
    std::vector<P> rotated;
    for (int i = 0; i < n; ++i) rotated.push_back(kNotch[(i + k) % n]);
    auto c = BuildContour(TBezierCurve::bcQuadraticTTF, rotated);
    ChangeThickness(*c, 2, 2);
    std::vector<P> expected;
    for (int i = 0; i < n; ++i) expected.push_back(ref[(i + k) % n]);
    SCOPED_TRACE(k);
    ExpectPoints(*c, expected, 1e-6);
  }
}

TEST(ChangeThickness, RealOutlinesKeepTheirStructure) {
  // Thickening by a little changes no point structure where no miter is cut.
  const auto glyphs = qmtest::LoadOutlineFixture(qmtest::FixturePath("dejavu_outlines.txt"));
  int unchanged = 0, total = 0;
  for (const auto& g : glyphs)
    for (const auto& pts : g.Contours) {
      auto c = qmtest::MakeFixtureContour(pts);
      const int before = c->Count();
      std::vector<bool> onBefore;
      // The flags are copied out beforehand, since the call replaces the points.
      for (const TTrueTypePoint* p : *c) onBefore.push_back(p->OnCurve);
      ChangeThickness(*c, 1, 1);
      // A bevel may add points, but none may be lost.
      ASSERT_GE(c->Count(), before) << g.Name.toStdString();
      ++total;
      // Indices pair up with the old points only while the count is the same, so other contours
      // are left out of the flag check.
      if (c->Count() == before) {
        ++unchanged;
        for (int i = 0; i < before; ++i) ASSERT_EQ(c->Items(i)->OnCurve, onBefore[i]) << g.Name.toStdString();
      }
    }
  // More than nine in ten must keep their count. The strict comparison also fails when the fixture
  // yields no contours, as 0 is not greater than 0.
  EXPECT_GT(unchanged, total * 9 / 10);
}

TEST(DoubleStroke, RetracesThePath) {
  auto open = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false);
  const int64_t idB = open->Items(1)->NodeId();
  PerformDoubleStroke(*open);
  // Both ends appear once and only inner points are repeated, so 4 points become 2 * 4 - 2 = 6.
  ExpectPoints(*open, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}, {1, 0}});
  EXPECT_FALSE(open->Closed());
  // The way back reuses node ids: the last point carries the id of point 1, so an id need not be
  // unique afterwards.
  EXPECT_EQ(open->Items(5)->NodeId(), idB);

  auto ring = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {1, 0}, {2, 0}});
  PerformDoubleStroke(*ring);
  // A ring first repeats its start to cover the closing edge, then goes back through 2 and 1, so 3
  // points become 6.
  ExpectPoints(*ring, {{0, 0}, {1, 0}, {2, 0}, {0, 0}, {2, 0}, {1, 0}});

  // Neither cubic contour gains points: the open one ends on a lone off-curve point, and the ring
  // starts on an off-curve one.
  auto cubicOpen = BuildContour(TBezierCurve::bcCubicCFF, {{0, 0}, {1, 1, false}, {2, 1, false}, {3, 0}, {4, 1, false}}, false);
  PerformDoubleStroke(*cubicOpen);
  EXPECT_EQ(cubicOpen->Count(), 5);
  auto cubicRing = BuildContour(TBezierCurve::bcCubicCFF, {{1, 1, false}, {2, 1, false}, {3, 0}});
  PerformDoubleStroke(*cubicRing);
  EXPECT_EQ(cubicRing->Count(), 3);
  // Two points have no inner point to repeat, and 2 * 2 - 2 is again 2.
  auto two = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {1, 0}}, false);
  PerformDoubleStroke(*two);
  EXPECT_EQ(two->Count(), 2);
}
