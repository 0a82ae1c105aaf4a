/*
 * Checks finding, splitting and dragging contour segments from a position, as well as inside tests
 * and rectangle selection. Positions come with a margin, and a hit is turned into a segment and a
 * parameter along it, at which the split or drag then works. Split and drag change the contour in
 * place, and may turn implied on-curve points into real nodes so that neighbouring curves keep
 * their shape. Misses must leave the contour alone. Expected points are worked out from the Bezier
 * formulas, and glyph fixtures back up the inside test and the split.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/lists.integerlist.h"
#include "geometry/contourbuilder.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/outlinefixture.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::FixtureGlyphs;
using qmtest::TPt;

namespace {

// Point 0 is at the origin and the left side comes first, so the sides are 0-1 left, 1-2 top, 2-3
// right and 3-0 bottom. The index checks below rely on this order.
std::unique_ptr<TContour> TestSquare() { return qmtest::Quadratic({{0, 0}, {0, 100}, {100, 100}, {100, 0}}); }

std::unique_ptr<TContour> TestEllipse(TBezierCurve aKind) {
  auto contour = std::make_unique<TContour>(aKind);
  contour->AsEllipse(0, 0, 200, 100);
  return contour;
}

// Compares each axis on its own, limit included.
bool NearPoint(const TCoordinatePoint& a, const TCoordinatePoint& b, double aTolerance) {
  return std::abs(a.X - b.X) <= aTolerance && std::abs(a.Y - b.Y) <= aTolerance;
}

}  // namespace

TEST(PointInContour, SquareInsideOnTheEdgeAndOutside) {
  auto square = TestSquare();
  EXPECT_TRUE(PointInContourInternally(*square, {50, 50}, 0));
  // The internal test with margin 0 looks at the area alone. PointInContour also accepts the
  // outline within its margin, which is why the same point, half a unit outside, passes there.
  EXPECT_FALSE(PointInContourInternally(*square, {100.5, 50}, 0));
  EXPECT_TRUE(PointInContour(*square, {100.5, 50}, 1));  // within the margin of the edge
  EXPECT_FALSE(PointOnOutline(*square, {50, 50}, 1));
  EXPECT_FALSE(PointInContour(*square, {150, 50}, 1));
  EXPECT_FALSE(PointInContour(*square, {-20, -20}, 1));
}

TEST(PointInContour, VerticesOnTheTestLine) {
  // The apex of a triangle only touches the line through it.
  auto triangle = qmtest::Quadratic({{0, 0}, {100, 100}, {200, 0}});
  // The points lie right and left of the apex at its height, so one of them has the apex on its
  // test line whichever way the line runs. A single crossing counted there would wrongly put that
  // point inside.
  EXPECT_FALSE(PointInContourInternally(*triangle, {150, 100}, 0));
  EXPECT_FALSE(PointInContourInternally(*triangle, {50, 100}, 0));
  EXPECT_TRUE(PointInContourInternally(*triangle, {100, 50}, 0));
  // A contour that passes through a vertex on the line crosses it once.
  auto pentagon = qmtest::Quadratic({{0, 0}, {-20, 50}, {0, 100}, {200, 100}, {200, 0}});
  // The vertex (-20, 50) lies on the line and belongs to two sides. Counting it for both would
  // make the number of crossings even and put the middle outside.
  EXPECT_TRUE(PointInContourInternally(*pentagon, {100, 50}, 0));
  EXPECT_FALSE(PointInContourInternally(*pentagon, {-30, 50}, 0));
  // A horizontal edge lying on the line.
  auto step = qmtest::Quadratic({{0, 0}, {0, 100}, {100, 100}, {100, 50}, {200, 50}, {200, 0}});
  // The edge from (100, 50) to (200, 50) runs along the test line and must neither add a crossing
  // nor hide one.
  EXPECT_TRUE(PointInContourInternally(*step, {50, 50}, 0));
  EXPECT_FALSE(PointInContourInternally(*step, {250, 50}, 0));
}

TEST(PointInContour, CurvedContoursOfBothKinds) {
  for (TBezierCurve kind : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF}) {
    auto ellipse = TestEllipse(kind);
    EXPECT_TRUE(PointInContourInternally(*ellipse, {0, 0}, 0));
    EXPECT_TRUE(PointInContourInternally(*ellipse, {190, 5}, 0));
    EXPECT_TRUE(PointInContourInternally(*ellipse, {5, 99}, 0));
    // For the ellipse, (150/200)² + (90/100)² = 1.37, which is above 1 and so outside. The point
    // (190, 5) gives 0.905 and (5, 99) gives 0.981, both just inside.
    EXPECT_FALSE(PointInContourInternally(*ellipse, {150, 90}, 0));  // in the box, outside the curve
    EXPECT_FALSE(PointInContourInternally(*ellipse, {-210, 0}, 0));
    // The lines through the extremes.
    EXPECT_FALSE(PointInContourInternally(*ellipse, {50, 100}, 0));
    EXPECT_FALSE(PointInContourInternally(*ellipse, {-150, -100}, 0));
  }
}

TEST(PointInContour, TwoPointsAreNeverInside) {
  auto line = qmtest::Quadratic({{0, 0}, {100, 100}});
  // Two points enclose no area, so even a margin of 5 does not help. The point (50, 51) is about
  // 0.7 from the line and counts only through the outline test.
  EXPECT_FALSE(PointInContourInternally(*line, {50, 50}, 5));
  EXPECT_TRUE(PointOnOutline(*line, {50, 51}, 2));
  EXPECT_TRUE(PointInContour(*line, {50, 51}, 2));
}

TEST(PointInContour, RealGlyphsAlongTheReferenceCrossings) {
  // Between two neighbouring crossings of a horizontal line with the glyph
  // the inside alternates; the glyph's inside is the even-odd union of its
  // contours.
  int tested = 0;
  for (const qmtest::TFixtureGlyph& g : FixtureGlyphs()) {
    std::vector<std::unique_ptr<TContour>> contours;
    for (const auto& points : g.Contours) contours.push_back(qmtest::MakeFixtureContour(points));
    for (const qmtest::TFixtureProbe& probe : g.Probes) {
      // Only horizontal probes can be sorted into intervals by X alone, and a probe without hits
      // has none.
      if (probe.Line[0].Y != probe.Line[1].Y || probe.Hits.empty()) continue;
      std::vector<double> xs;
      for (const TCoordinatePoint& hit : probe.Hits) xs.push_back(hit.X);
      // One position beyond each end adds an outer interval on both sides. Hits at 10 and 40 give
      // 5, 10, 40, 45, with middles 7.5, 25 and 42.5 that are outside, inside, outside. The
      // interval index is therefore odd exactly where the glyph is filled.
      xs.insert(xs.begin(), xs.front() - 5);
      xs.push_back(xs.back() + 5);
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        // In a narrow gap the middle is too close to a crossing to tell the sides apart. The index
        // still advances, so the parity of later intervals stays right.
        if (xs[i + 1] - xs[i] < 0.5) continue;
        const TCoordinatePoint p{(xs[i] + xs[i + 1]) / 2, probe.Line[0].Y};
        // A point in a hole is inside both the outer contour and the hole's contour, 2 in all, and
        // the even count means outside.
        int inside = 0;
        for (const auto& contour : contours)
          if (PointInContourInternally(*contour, p, 0)) ++inside;
        EXPECT_EQ(inside % 2, int(i % 2)) << g.Name.toStdString() << " at " << p.X << ", " << p.Y;
        ++tested;
      }
    }
  }
  EXPECT_GT(tested, 1000);
}

TEST(SegmentHits, FindsTheSegmentUnderThePosition) {
  auto square = TestSquare();
  int first = 7, last = 7;
  EXPECT_TRUE(SegmentAtPos(*square, {50, 101}, 2, first, last));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  // The closing segment ends at point 0.
  EXPECT_TRUE(SegmentAtPos(*square, {50, -1}, 2, first, last));
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 0);
  // A miss overwrites both indexes with -1; values from an earlier hit do not linger.
  EXPECT_FALSE(SegmentAtPos(*square, {50, 50}, 2, first, last));
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
}

TEST(SegmentSplit, AStraightSegmentGetsOneNode) {
  auto square = TestSquare();
  // An unusual start value shows whether the index was written. A hit sets it to the new node,
  // while a miss leaves it alone, unlike the segment search above.
  int index = -5;
  // The position is half a unit off the left side; the node is placed on the side itself, at (0,
  // 40).
  EXPECT_TRUE(SplitContourSegmentAtPos(*square, {0.5, 40}, 1, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*square), {{0, 0}, {0, 40}, {0, 100}, {100, 100}, {100, 0}}));
  index = -5;
  EXPECT_FALSE(SplitContourSegmentAtPos(*square, {50, 50}, 1, index));
  EXPECT_EQ(index, -5);
}

TEST(SegmentSplit, ImpliedNeighboursOfAQuadraticBecomeReal) {
  auto ring = qmtest::Quadratic({{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}});
  // This is (12.5, 87.5), the middle of the curve between the implied points (0, 50) and (50,
  // 100).
  const TCoordinatePoint top = QuadraticBezierPoint({0, 50}, {0, 100}, {50, 100}, 0.5);
  int index = -1;
  ASSERT_TRUE(SplitContourSegmentAtPos(*ring, top, 0.5, index));
  ASSERT_TRUE(ring->ValidIndex(index));
  EXPECT_TRUE(ring->Items(index)->OnCurve);
  EXPECT_TRUE(NearPoint(ring->Items(index)->Coordinate, top, 1e-6));
  // Implied start (0, 50), the two halves' controls, the node, implied end (50, 100).
  EXPECT_EQ(ring->Count(), 8);
  EXPECT_TRUE(ring->Items(index - 2)->Coordinate.IsEqual({0, 50}));
  EXPECT_TRUE(ring->Items(index - 2)->OnCurve);
  EXPECT_TRUE(ring->Items(index + 2)->Coordinate.IsEqual({50, 100}));
  EXPECT_TRUE(ring->Items(index + 2)->OnCurve);
}

TEST(SegmentSplit, ACubicIsCutIntoTwo) {
  auto arch = qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  int index = -1;
  // The position is half a unit above the curve, and the node lands on the curve at (50, 75). It
  // gets index 3 because two new controls precede it. The comparison is loose, as the parameter
  // found need not be exactly 0.5.
  ASSERT_TRUE(SplitContourSegmentAtPos(*arch, {50, 75.5}, 1, index));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*arch), {{0, 0}, {0, 50, false}, {25, 75, false}, {50, 75},
                                                           {75, 75, false}, {100, 50, false}, {100, 0}},
                                 0.05));
}

TEST(SegmentSplit, RealGlyphsKeepTheirShape) {
  int glyphs = 0;
  for (const qmtest::TFixtureGlyph& g : FixtureGlyphs()) {
    if (++glyphs % 3 != 0) continue;
    for (const auto& points : g.Contours) {
      auto contour = qmtest::MakeFixtureContour(points);
      const TContourSegment s = contour->SegmentAtIndex(0);
      // The test takes its position from a quadratic curve, so contours that start with a straight
      // segment are skipped.
      if (s.SegmentType != TSegmentType::stQuadratic) continue;
      const TCoordinatePoint middle = QuadraticPointAt(s.ToBezierRecQuadratic(), 0.5);
      // Box and point count are read before the split, which changes the contour in place.
      const TDoubleRect box = contour->CalculateVisualBoundingBox();
      const int count = contour->Count();
      int index = -1;
      ASSERT_TRUE(SplitContourSegmentAtPos(*contour, middle, 0.5, index)) << g.Name.toStdString();
      EXPECT_GT(contour->Count(), count);
      EXPECT_TRUE(NearPoint(contour->Items(index)->Coordinate, middle, 1e-6)) << g.Name.toStdString();
      const TDoubleRect after = contour->CalculateVisualBoundingBox();
      EXPECT_TRUE(NearPoint(after.TopLeft(), box.TopLeft(), 1e-6) && NearPoint(after.BottomRight(), box.BottomRight(), 1e-6))
          << g.Name.toStdString();
    }
  }
}

TEST(SegmentDrag, AStraightSegmentBecomesACurveThroughTheTarget) {
  // Cubic: handles 1.2 x the drag from the quarter points.
  auto cubic = qmtest::Cubic({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  // The drag is 20 to the left, so both handles get x = -24, at a quarter and three quarters of
  // the side's height.
  ASSERT_TRUE(PerformSegmentMove(*cubic, {0, 50}, {-20, 50}, 1));
  ASSERT_EQ(cubic->Count(), 6);
  EXPECT_TRUE(NearPoint(cubic->Items(1)->Coordinate, {-24, 25}, 1e-9));
  EXPECT_TRUE(NearPoint(cubic->Items(2)->Coordinate, {-24, 75}, 1e-9));
  EXPECT_FALSE(cubic->Items(1)->OnCurve);
  // Quadratic: at t = 0.5 the control is 2 x target - the chord's middle.
  auto quadratic = TestSquare();
  // The chord's middle is (0, 50), so the control is at 2 x -20 = -40.
  ASSERT_TRUE(PerformSegmentMove(*quadratic, {0, 50}, {-20, 50}, 1));
  ASSERT_EQ(quadratic->Count(), 5);
  EXPECT_TRUE(NearPoint(quadratic->Items(1)->Coordinate, {-40, 50}, 1e-9));
  const TContourSegment s = quadratic->SegmentAtIndex(0);
  EXPECT_TRUE(NearPoint(QuadraticPointAt(s.ToBezierRecQuadratic(), 0.5), {-20, 50}, 1e-9));
  // Off centre the curve still passes through the target at the hit.
  auto off = TestSquare();
  // The hit is at t = 0.2, where the ends weigh 0.64 and 0.04 and the control 0.32. Solving for
  // the target gives a control at (-31.25, 81.25).
  ASSERT_TRUE(PerformSegmentMove(*off, {0, 20}, {-10, 30}, 1));
  EXPECT_TRUE(NearPoint(QuadraticPointAt(off->SegmentAtIndex(0).ToBezierRecQuadratic(), 0.2), {-10, 30}, 1e-9));
}

TEST(SegmentDrag, CurvesMoveTheirControls) {
  auto arch = qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  // Both handles move by 1.2 x the drag: 10 up becomes 12, from y = 100 to 112.
  ASSERT_TRUE(PerformSegmentMove(*arch, {50, 75}, {50, 85}, 1));
  EXPECT_TRUE(NearPoint(arch->Items(1)->Coordinate, {0, 112}, 0.05));
  EXPECT_TRUE(NearPoint(arch->Items(2)->Coordinate, {100, 112}, 0.05));
  // An implied end becomes a node so that the next curve keeps its shape.
  auto ring = qmtest::Quadratic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  const TCoordinatePoint target{30, 110};
  // The first curve ends at the implied point (50, 100), and this is its middle, (12.5, 75).
  // Moving the control without fixing that end would shift the implied point and bend the next
  // curve.
  const TCoordinatePoint grab = QuadraticBezierPoint({0, 0}, {0, 100}, {50, 100}, 0.5);
  ASSERT_TRUE(PerformSegmentMove(*ring, grab, target, 0.5));
  ASSERT_EQ(ring->Count(), 5);
  EXPECT_TRUE(ring->Items(2)->OnCurve);
  EXPECT_TRUE(ring->Items(2)->Coordinate.IsEqual({50, 100}));
  EXPECT_TRUE(NearPoint(QuadraticPointAt(ring->SegmentAtIndex(0).ToBezierRecQuadratic(), 0.5), target, 1e-6));
}

// At a segment end the control's weight 2t(1 - t) goes to zero, so solving for a control that
// reaches the target would divide by almost nothing. The cases grab line and curve ends, some from
// slightly beyond them.
TEST(SegmentDrag, AHitAtASegmentEndStaysFinite) {
  struct Case {
    const char* name;
    std::unique_ptr<TContour> contour;
    TCoordinatePoint grab;
  };
  // Filled one by one, because a case owns its contour through a unique_ptr and cannot be copied
  // out of an initializer list.
  std::vector<Case> cases;
  cases.push_back({"line start, quadratic", TestSquare(), {0, 0}});
  cases.push_back({"line end, cubic", qmtest::Cubic({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), {0, 100}});
  cases.push_back({"past the line end", qmtest::Cubic({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), {0.3, 100.8}});
  cases.push_back({"past the line end, quadratic", TestSquare(), {-0.3, 100.8}});
  cases.push_back({"quadratic curve start",
                   qmtest::Quadratic({{0, 0}, {0, 100, false}, {100, 100}, {100, 0}}), {-0.5, -0.5}});
  cases.push_back(
      {"cubic curve end", qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}}), {100.5, -0.5}});
  for (Case& c : cases) {
    EXPECT_TRUE(PerformSegmentMove(*c.contour, c.grab, {c.grab.X - 10, c.grab.Y + 10}, 1)) << c.name;
    EXPECT_TRUE(qmtest::AllFinite(*c.contour)) << c.name;
    // Finite values alone are not enough: a tiny weight could still throw a control very far away,
    // so the coordinates are bounded as well.
    for (const TTrueTypePoint* p : *c.contour) {
      EXPECT_LE(std::abs(p->Coordinate.X), 16384) << c.name;
      EXPECT_LE(std::abs(p->Coordinate.Y), 16384) << c.name;
    }
  }
}

TEST(SegmentDrag, AMissChangesNothing) {
  auto square = TestSquare();
  // The centre is 50 from the nearest side, far beyond the margin of 1, so being inside the
  // contour does not count as a hit.
  EXPECT_FALSE(PerformSegmentMove(*square, {50, 50}, {60, 60}, 1));
  EXPECT_FALSE(PerformSegmentMove(*square, {500, 50}, {60, 60}, 1));
  EXPECT_EQ(square->Count(), 4);
}

TEST(PointsInRectangle, IndexesInOrderFromAnyCorner) {
  auto square = TestSquare();
  TIntegerList selection;
  // Left and right are given in swapped order. The area covers x from -1 to 100 and y from 50 to
  // 150, and point 2 at x = 100 shows that the border belongs to it.
  EXPECT_TRUE(PointsInRectangle(*square, {100, 150, -1, 50}, selection));
  EXPECT_EQ(selection.Values(), (std::vector<int32_t>{1, 2}));
  TIntegerList none;
  EXPECT_FALSE(PointsInRectangle(*square, {10, 10, 20, 20}, none));
  EXPECT_TRUE(none.IsEmpty());
}
