/*
 * Checks how contours meet: crossings between two contours, self-crossings, vertex distance, ring
 * equality and coordinate lookups. Small shapes with answers worked out by hand pin the exact
 * results, while the fixture glyphs supply many real outlines, one test comparing against stored
 * reference points. The crossing functions report twice over, by their return value and by
 * appending to coordinate lists handed in by the caller, so the tests check both. Order within a
 * list matters only where a test indexes it; elsewhere points are looked up with a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/contourbuilder.h"
#include "geometry/coordinatelist.h"
#include "geometry/outlinecontours.intersections.h"
#include "geometry/outlinefixture.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::FixtureGlyphs;
using qmtest::TPt;

namespace {

// Starts at the (x, y) corner and goes up the x side first, which is clockwise with y pointing up.
// The sides are straight for either curve kind, so the kind changes how the contour is labelled,
// not its shape.
std::unique_ptr<TContour> Square(double x, double y, double size, TBezierCurve aKind = TBezierCurve::bcQuadraticTTF) {
  return qmtest::BuildContour(aKind, {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}});
}

std::unique_ptr<TContour> EllipseAt(TBezierCurve aKind, double cx, double cy, double r) {
  auto contour = std::make_unique<TContour>(aKind);
  contour->AsEllipse(cx, cy, r, r);
  return contour;
}

// The tolerance applies to each axis separately and includes its limit, so a match lies in a small
// box around p, not in a circle. An empty list holds nothing.
bool Holds(const TCoordinateList& aList, const TCoordinatePoint& p, double aTolerance) {
  for (const TCoordinatePoint& q : aList)
    if (std::abs(q.X - p.X) <= aTolerance && std::abs(q.Y - p.Y) <= aTolerance) return true;
  return false;
}

// The same test for plain vectors, the form in which the fixture's reference hits are passed.
bool Holds(const std::vector<TCoordinatePoint>& aList, const TCoordinatePoint& p, double aTolerance) {
  for (const TCoordinatePoint& q : aList)
    if (std::abs(q.X - p.X) <= aTolerance && std::abs(q.Y - p.Y) <= aTolerance) return true;
  return false;
}

}  // namespace

TEST(ContourCrossings, SquaresThatTouchAtACorner) {
  auto a = Square(0, 0, 100);
  auto b = Square(100, 100, 100);
  TCoordinateList crossings, touching;
  // A shared corner is a touch, not an overlap: the result is false and the point goes to the
  // second list, leaving the first empty.
  EXPECT_FALSE(OverlapsWithContourInternaly(*a, *b, true, &crossings, &touching));
  EXPECT_TRUE(crossings.IsEmpty());
  ASSERT_EQ(touching.Count(), 1);
  EXPECT_TRUE(touching[0].IsEqual({100, 100}));
}

TEST(ContourCrossings, OverlappingSquaresCrossTwice) {
  auto a = Square(0, 0, 100);
  auto b = Square(50, 50, 100);
  TCoordinateList all;
  EXPECT_TRUE(OverlapsWithContourInternaly(*a, *b, true, &all, nullptr));
  ASSERT_EQ(all.Count(), 2);
  // The top of a (y = 100) meets the left side of b (x = 50), and the right side of a (x = 100)
  // meets the bottom of b (y = 50).
  EXPECT_TRUE(Holds(all, {50, 100}, 1e-9));
  EXPECT_TRUE(Holds(all, {100, 50}, 1e-9));
  // Without all of them the walk stops after the first crossing segment.
  TCoordinateList first;
  // The point found first also pins the walking order: the left side of a misses b, and its second
  // side, the top, hits at (50, 100).
  EXPECT_TRUE(OverlapsWithContourInternaly(*a, *b, false, &first, nullptr));
  ASSERT_EQ(first.Count(), 1);
  EXPECT_TRUE(Holds(first, {50, 100}, 1e-9));
}

TEST(ContourCrossings, BoxesApartNeverCross) {
  auto a = Square(0, 0, 100);
  auto b = Square(300, 0, 100);
  TCoordinateList crossings, touching;
  EXPECT_FALSE(OverlapsWithContourInternaly(*a, *b, true, &crossings, &touching));
  EXPECT_TRUE(crossings.IsEmpty() && touching.IsEmpty());
}

TEST(ContourCrossings, CirclesOfBothKinds) {
  for (TBezierCurve k1 : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF})
    for (TBezierCurve k2 : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF}) {
      auto a = EllipseAt(k1, 0, 0, 100);
      auto b = EllipseAt(k2, 120, 0, 100);
      TCoordinateList crossings;
      EXPECT_TRUE(OverlapsWithContourInternaly(*a, *b, true, &crossings, nullptr));
      ASSERT_EQ(crossings.Count(), 2) << int(k1) << int(k2);
      // Equal circles meet halfway between their centres, at x = 60, so y = sqrt(10000 - 3600) =
      // 80. The tolerance of 0.5 allows for Bezier curves only approximating a circle.
      const double y = std::sqrt(100.0 * 100 - 60 * 60);
      EXPECT_TRUE(Holds(crossings, {60, y}, 0.5)) << int(k1) << int(k2);
      EXPECT_TRUE(Holds(crossings, {60, -y}, 0.5)) << int(k1) << int(k2);
      // A square crossing the circle.
      auto square = Square(50, -20, 100, k2);
      // The square spans x 50 to 150 and y -20 to 80. Its left side stays inside the circle, which
      // reaches y = 86.6 at x = 50, so only the top (near x = 60) and the bottom (near x = 98)
      // cross it.
      TCoordinateList withSquare;
      EXPECT_TRUE(OverlapsWithContourInternaly(*a, *square, true, &withSquare, nullptr));
      EXPECT_EQ(withSquare.Count(), 2);
    }
}

TEST(SelfCrossings, FigureEightAndSimpleContours) {
  auto eight = qmtest::Quadratic({{0, 0}, {100, 100}, {100, 0}, {0, 100}});
  TCoordinateList crossings;
  // The two diagonals cross at (50, 50). The corners where neighbouring sides join are not
  // crossings, otherwise the count would exceed one.
  EXPECT_TRUE(SelfIntersecting(*eight, &crossings));
  ASSERT_EQ(crossings.Count(), 1);
  EXPECT_TRUE(crossings[0].IsEqual({50, 50}));
  TCoordinateList none;
  // One list is shared by the three calls, so the check after them shows that none of them added a
  // point.
  EXPECT_FALSE(SelfIntersecting(*Square(0, 0, 100), &none));
  EXPECT_FALSE(SelfIntersecting(*EllipseAt(TBezierCurve::bcQuadraticTTF, 0, 0, 100), &none));
  EXPECT_FALSE(SelfIntersecting(*EllipseAt(TBezierCurve::bcCubicCFF, 0, 0, 100), &none));
  EXPECT_TRUE(none.IsEmpty());
  // An arch up and an arch down between the same sides cross twice.
  auto bow = qmtest::Quadratic({{0, 0}, {50, 150, false}, {100, 0}, {100, 100}, {50, -50, false}, {0, 100}});
  // The first arch is y = 300t(1 - t) and the second y = 100 - 300t(1 - t), with x = 100t for the
  // first. They meet at y = 50, near x = 21 and x = 79.
  TCoordinateList bowCrossings;
  EXPECT_TRUE(SelfIntersecting(*bow, &bowCrossings));
  EXPECT_EQ(bowCrossings.Count(), 2);
}

TEST(SelfCrossings, RealGlyphsDoNotCrossThemselves) {
  for (const qmtest::TFixtureGlyph& g : FixtureGlyphs())
    for (const auto& points : g.Contours) {
      auto contour = qmtest::MakeFixtureContour(points);
      TCoordinateList crossings;
      // Each contour is tested alone, so contours of one glyph that cross each other would not
      // show up here. The message gives the first crossing found, or zeros when the list is empty.
      EXPECT_FALSE(SelfIntersecting(*contour, &crossings))
          << g.Name.toStdString() << " at " << (crossings.IsEmpty() ? 0 : crossings[0].X) << ", "
          << (crossings.IsEmpty() ? 0 : crossings[0].Y);
    }
}

TEST(ContourCrossings, RealGlyphsAgainstAMovedCopyMatchTheReference) {
  int glyphs = 0;
  for (const qmtest::TFixtureGlyph& g : FixtureGlyphs()) {
    if (!g.HasShiftedHits) continue;
    ++glyphs;
    TCoordinateList found;
    // All ordered pairs are needed, a contour with its own moved copy included, because the
    // reference hits belong to the glyph as a whole.
    for (const auto& a : g.Contours)
      for (const auto& b : g.Contours) {
        auto first = qmtest::MakeFixtureContour(a);
        auto second = qmtest::MakeFixtureContour(b, g.Shift.X, g.Shift.Y);
        // Both list arguments are the same list, so touches and crossings are pooled, and the hits
        // of all pairs accumulate for the comparison below.
        OverlapsWithContourInternaly(*first, *second, true, &found, &found);
      }
    // Comparing in both directions catches missed points as well as extra ones. A point reported
    // several times passes, since only its presence is checked.
    for (const TCoordinatePoint& p : g.ShiftedHits)
      EXPECT_TRUE(Holds(found, p, 0.05)) << g.Name.toStdString() << " misses " << p.X << ", " << p.Y;
    for (const TCoordinatePoint& p : found)
      EXPECT_TRUE(Holds(g.ShiftedHits, p, 0.05)) << g.Name.toStdString() << " reports " << p.X << ", " << p.Y;
  }
  // Guards against a fixture that loads few or no reference hits, which would let the loops pass
  // without testing anything.
  EXPECT_GT(glyphs, 300);
}

TEST(ContourDistance, VerticesOfTheFlattenedContours) {
  EXPECT_DOUBLE_EQ(DistanceBetweenContours(*Square(0, 0, 100), *Square(100, 100, 50)), 0);
  // The nearest corners are (100, 100) and (130, 140): 30 across and 40 up give 50.
  EXPECT_DOUBLE_EQ(DistanceBetweenContours(*Square(0, 0, 100), *Square(130, 140, 50)), 50);
  auto point = qmtest::Quadratic({{0, 0}});
  // A contour of a single point has no distance; -1 marks this whichever argument it is.
  EXPECT_DOUBLE_EQ(DistanceBetweenContours(*point, *Square(0, 0, 100)), -1);
  EXPECT_DOUBLE_EQ(DistanceBetweenContours(*Square(0, 0, 100), *point), -1);
  // Two circles 50 apart, of either kind: near vertices of the flattened curves.
  for (TBezierCurve kind : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF}) {
    const double d = DistanceBetweenContours(*EllipseAt(kind, 0, 0, 100), *EllipseAt(kind, 250, 0, 100));
    EXPECT_NEAR(d, 50, 2) << int(kind);
  }
  // Far apart at the ends of the 32-bit range: the squared vertex distances
  // do not fit 64-bit integers.
  EXPECT_NEAR(DistanceBetweenContours(*Square(-2e9, -2e9, 10), *Square(2e9, 2e9, 10)), std::sqrt(2.0) * (4e9 - 10),
              1e3);
}

TEST(ContourEquality, TheSameRingFromAnyStartOrDirection) {
  auto a = qmtest::Quadratic({{0, 0}, {0, 100, false}, {100, 100}, {100, 0}});
  auto rotated = qmtest::Quadratic({{100, 100}, {100, 0}, {0, 0}, {0, 100, false}});
  auto reversed = qmtest::Quadratic({{100, 0}, {100, 100}, {0, 100, false}, {0, 0}});
  // Equality compares rounded coordinates: 0.4 becomes 0, while 100.2 and 99.6 become 100. In the
  // contour named moved, 101 is a full unit away and differs.
  auto rounded = qmtest::Quadratic({{0.4, 0}, {0, 100.2, false}, {100, 99.6}, {100, 0}});
  // Same coordinates as a, but the second point is on the curve, which is enough to make the rings
  // differ.
  auto flag = qmtest::Quadratic({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  auto moved = qmtest::Quadratic({{0, 0}, {0, 101, false}, {100, 100}, {100, 0}});
  auto cubic = qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100}, {100, 0}});
  EXPECT_TRUE(Equals(*a, *a));
  EXPECT_TRUE(Equals(*a, *rotated));
  EXPECT_TRUE(Equals(*a, *reversed));
  EXPECT_TRUE(Equals(*a, *rounded));
  EXPECT_FALSE(Equals(*a, *flag));
  EXPECT_FALSE(Equals(*a, *moved));
  EXPECT_FALSE(Equals(*a, *cubic));
  // Two empty contours do not count as equal, so callers cannot take a true result for granted
  // there.
  EXPECT_FALSE(Equals(*qmtest::Quadratic({}), *qmtest::Quadratic({})));
}

TEST(ContourEquality, NodesVisitedTwice) {
  // Through (50, 50) twice, as an on-curve node each time.
  auto bow = qmtest::Quadratic({{0, 0}, {50, 50}, {100, 0}, {100, 100}, {50, 50}, {0, 100}});
  TCoordinateList shared;
  // Points 1 and 4 share a place without being neighbours; the place is listed once, not once per
  // node.
  EXPECT_TRUE(EqualCoordinates(*bow, &shared));
  ASSERT_EQ(shared.Count(), 1);
  EXPECT_TRUE(shared[0].IsEqual({50, 50}));
  // Neighbours at one place are not reported, not even across the wrap.
  EXPECT_FALSE(EqualCoordinates(*qmtest::Quadratic({{0, 0}, {0, 0}, {0, 100}, {100, 100}}), nullptr));
  EXPECT_FALSE(EqualCoordinates(*qmtest::Quadratic({{0, 0}, {0, 100}, {100, 100}, {0, 0}}), nullptr));
  // Off-curve points do not count.
  EXPECT_FALSE(EqualCoordinates(*qmtest::Quadratic({{0, 0}, {50, 50, false}, {100, 0}, {50, 50}}), nullptr));
}

TEST(ContourEquality, FirstLastAndCoordinateLookups) {
  EXPECT_TRUE(EqualFirstLastOn(*qmtest::Quadratic({{5, 5}, {50, 0}, {5, 5}})));
  EXPECT_FALSE(EqualFirstLastOn(*qmtest::Quadratic({{5, 5}, {50, 0}, {5, 5, false}})));
  // A lone point is both first and last, yet does not count as a pair.
  EXPECT_FALSE(EqualFirstLastOn(*qmtest::Quadratic({{5, 5}})));
  auto contour = qmtest::Quadratic({{0, 0}, {10.4, 20.6, false}, {30, 0}});
  // (10.4, 20.6) rounds to (10, 21) and matches. With the last argument true only on-curve points
  // are considered, so the same lookup then fails.
  EXPECT_TRUE(CoordinateExists(*contour, {10, 21}, false));
  EXPECT_FALSE(CoordinateExists(*contour, {10, 21}, true));
  EXPECT_TRUE(CoordinateExists(*contour, {29.5, 0.2}, true));  // 29.5 rounds to 30 (half to even)
  EXPECT_FALSE(CoordinateExists(*contour, {31.5, 0}, true));   // 31.5 rounds to 32
}
