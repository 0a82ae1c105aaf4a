/*
 * Feeds the outline optimizer shapes whose right answer is known in advance. The main pattern
 * splits one curve into two, builds a contour from the halves and expects the single curve back,
 * or expects the joint to survive when the tolerance or an extreme forbids joining. Other tests
 * fix what must not change: the start point, open paths and the pairing of cubic handles. The
 * final test runs font outlines from the fixture file through the same call and measures the
 * result against the untouched input.
 */
#include <gtest/gtest.h>

#include "contourbuilder.h"

#include <cmath>

#include "geometry/geometry.bezier.h"
#include "geometry/geometry.joincurves.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/polypolygonunit.optimizer.h"
#include "outlinefixture.h"

using namespace qm;

namespace {

using P = qmtest::TPt;
using qmtest::PointsOf;

using qmtest::BuildContour;

void ExpectSame(const std::vector<P>& got, const std::vector<P>& expected, double tol = 1e-6) {
  qmtest::ExpectSamePoints(got, expected, tol);
}

// Looks for a point by place and kind, whatever its index, so a check does not depend on where the
// joined curve ends up in the list.
bool HasPoint(const TContour& c, const TCoordinatePoint& aPoint, bool aOnCurve, double tol = 1e-6) {
  for (const TTrueTypePoint* p : c)
    if (p->OnCurve == aOnCurve && CoordinateDistance(p->Coordinate, aPoint) <= tol) return true;
  return false;
}

}  // namespace

TEST(OutlineOptimizer, JoinsTheHalvesOfOneQuadratic) {
  // (0,0) -(100,0)- (100,100) split at its middle, then a line back.
  const TQuadraticSplitPoints h = QuadraticSplit({{0, 0}, {100, 0}, {100, 100}}, 0.5);
  // The split gives five points, with h[2] shared by both halves: controls (50, 0) and (100, 50)
  // around the joint (75, 25). Joining has to recover the control (100, 0), which is in neither
  // half.
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF,
                {{h[0].X, h[0].Y}, {h[1].X, h[1].Y, false}, {h[2].X, h[2].Y}, {h[3].X, h[3].Y, false}, {h[4].X, h[4].Y}});
  OptimizeContour(*c, 1, false);
  ExpectSame(PointsOf(*c), {{0, 0}, {100, 0, false}, {100, 100}});

  // Below the join error nothing is joined.
  const TQuadraticSplitPoints k = QuadraticSplit({{0, 0}, {100, 0}, {100, 100}}, 0.5);
  // Lifting one control by 6 means the halves no longer come from a single quadratic, so joining
  // them costs more than the 0.3 allowed.
  auto bent = BuildContour(TBezierCurve::bcQuadraticTTF,
                   {{k[0].X, k[0].Y}, {k[1].X, k[1].Y + 6, false}, {k[2].X, k[2].Y}, {k[3].X, k[3].Y, false}, {k[4].X, k[4].Y}});
  OptimizeContour(*bent, 0.3, false);
  EXPECT_TRUE(HasPoint(*bent, k[2], true));
}

TEST(OutlineOptimizer, JoinsTheHalvesOfOneCubic) {
  // Splitting at 0.4 gives halves of unequal length, so the join cannot rely on the joint being at
  // the middle of the curve.
  const TCubicSplitPoints h = CubicSplit({{0, 0}, {60, 0}, {100, 40}, {100, 100}}, 0.4);
  auto c = BuildContour(TBezierCurve::bcCubicCFF, {{h[0].X, h[0].Y},
                                           {h[1].X, h[1].Y, false},
                                           {h[2].X, h[2].Y, false},
                                           {h[3].X, h[3].Y},
                                           {h[4].X, h[4].Y, false},
                                           {h[5].X, h[5].Y, false},
                                           {h[6].X, h[6].Y}});
  OptimizeContour(*c, 1, false);
  // Seven points shrink to two nodes and two handles. The handles are compared within 0.5 because
  // they are recomputed, not copied from the input.
  ASSERT_EQ(c->Count(), 4);
  EXPECT_FALSE(HasPoint(*c, h[3], true));
  EXPECT_TRUE(HasPoint(*c, {60, 0}, false, 0.5));
  EXPECT_TRUE(HasPoint(*c, {100, 40}, false, 0.5));
  EXPECT_TRUE(HasPoint(*c, {100, 100}, true));
}

TEST(OutlineOptimizer, KeepsExtremeNodes) {
  // The node of the two halves is the top of the arch.
  const TQuadraticSplitPoints h = QuadraticSplit({{0, 0}, {100, 200}, {200, 0}}, 0.5);
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF,
                {{h[0].X, h[0].Y}, {h[1].X, h[1].Y, false}, {h[2].X, h[2].Y}, {h[3].X, h[3].Y, false}, {h[4].X, h[4].Y}});
  // The tolerance of 500 is larger than the whole 200 wide arch, so it cannot be what saves the
  // node at (100, 100). Only its being an extreme can.
  OptimizeContour(*c, 500, false);
  EXPECT_TRUE(HasPoint(*c, {100, 100}, true));
}

TEST(OutlineOptimizer, SmallAndOpenContours) {
  auto one = BuildContour(TBezierCurve::bcCubicCFF, {{3, 4}});
  OptimizeContour(*one, 1, true);
  EXPECT_EQ(one->Count(), 1);
  // An open path is left as it is: the runs of a ring do not apply to it.
  const std::vector<P> path{{0, 0}, {0, 50, false}, {50, 100, false}, {100, 100}, {150, 100}};
  auto open = BuildContour(TBezierCurve::bcCubicCFF, path, false);
  OptimizeContour(*open, 1, true);
  ExpectSame(PointsOf(*open), path);
}

TEST(OutlineOptimizer, StartPointStaysFirst) {
  // A circle of cubics with nodes at its extremes: nothing to simplify. The
  // result starts where the input did, also with one or two handles first.
  TContour circle(TBezierCurve::bcCubicCFF);
  circle.AsEllipse(0, 0, 100, 100);
  const std::vector<P> original = PointsOf(circle);
  for (int k : {0, 1, 2, 3}) {
    TContour c(TBezierCurve::bcCubicCFF);
    // Each round starts from a fresh copy, because SetFirstPoint rotates the list and the shifts
    // would otherwise add up.
    c.Assign(circle);
    c.SetFirstPoint(k);
    // The reference is read after the rotation, so the comparison covers the start point as well
    // as the shape.
    const std::vector<P> before = PointsOf(c);
    OptimizeContour(c, 1, false);
    SCOPED_TRACE(k);
    ExpectSame(PointsOf(c), before, 1e-6);
  }
  TContour round(TBezierCurve::bcQuadraticTTF);
  round.AsEllipse(0, 0, 100, 100);
  round.SetFirstPoint(1);
  // Stops the test if index 1 is not a control point, since the checks below would then prove
  // nothing about a contour that starts off the curve.
  ASSERT_FALSE(round.First()->OnCurve);
  const TCoordinatePoint first = round.First()->Coordinate;
  OptimizeContour(round, 1, false);
  EXPECT_FALSE(round.First()->OnCurve);
  EXPECT_NEAR(CoordinateDistance(round.First()->Coordinate, first), 0, 1e-6);
}

TEST(OutlineOptimizer, SegmentToleranceIsClamped) {
  // Find a bend of the joint whose join error lies between 0.1 and 0.25.
  const TQuadraticSplitPoints h = QuadraticSplit({{0, 0}, {100, 0}, {100, 100}}, 0.5);
  double lift = 0, error = 0;
  // Pushes the joint away from the curve in small steps, at right angles to its tangent. The
  // accepted window of 0.12 to 0.23 stays clear of both limits, 0.1 and 0.25, so rounding cannot
  // tip the result.
  for (double d = 0.05; d < 3; d += 0.01) {
    const TCoordinatePoint mid{h[2].X - d, h[2].Y + d};
    const TJoinBezierQuadraticResult j = MergeQuadratics(h[0], h[1], mid, h[3], h[4], true);
    if (j.Ok && j.Error > 0.12 && j.Error < 0.23) {
      lift = d;
      error = j.Error;
      break;
    }
  }
  // Without a hit the lift stays 0, and the segment below would be joined whatever the tolerance.
  ASSERT_GT(lift, 0);
  TOutlineSegment s(TBezierCurve::bcQuadraticTTF);
  for (const P& p : std::vector<P>{{h[0].X, h[0].Y},
                                   {h[1].X, h[1].Y, false},
                                   {h[2].X - lift, h[2].Y + lift},
                                   {h[3].X, h[3].Y, false},
                                   {h[4].X, h[4].Y}}) {
    TTrueTypePoint point({p.X, p.Y}, p.On);
    s.AddPoint(point);
  }
  TOutlineSegment copy(TBezierCurve::bcQuadraticTTF);
  // The copy is taken before the first call, because OptimizeSegment changes the segment's own
  // points.
  copy.Assign(s);
  s.OptimizeSegment(0.1);  // works with 0.25
  // The join error is above 0.12, so a tolerance of 0.1 used as given would leave five points.
  // Three show that the larger minimum was applied.
  EXPECT_EQ(s.Points().Count(), 3) << error;
  copy.OptimizeSegment(0.0);
  EXPECT_EQ(copy.Points().Count(), 3);
}

TEST(OutlineOptimizer, SegmentsHoldCopies) {
  TTrueTypePoint a({1, 2}, true);
  a.Flags.Include(TTrueTypePointFlag::ttpfSelected);
  TOutlineSegment s(TBezierCurve::bcCubicCFF);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s.fFast);
  s.AddPoint(a);
  s.AddFirst();
  // AddFirst brought the count to two. Adding the segment to itself must then give exactly four,
  // so the loop may not chase its own growing end.
  s.AddSegment(s);
  ASSERT_EQ(s.Points().Count(), 4);
  EXPECT_EQ(s.Points()[3]->NodeId(), a.NodeId());
  EXPECT_TRUE(s.Points()[3]->Flags.Contains(TTrueTypePointFlag::ttpfSelected));
  TContour c(TBezierCurve::bcCubicCFF);
  s.AddToContour(c);
  // A segment hands over one point fewer than it holds: four give three, and a single point gives
  // none.
  EXPECT_EQ(c.Count(), 3);
  TOutlineSegment single(TBezierCurve::bcCubicCFF);
  single.AddPoint(a);
  single.AddToContour(c);
  EXPECT_EQ(c.Count(), 3);
}

TEST(OutlineOptimizer, RealOutlinesKeepTheirShape) {
  // Every on-curve point of the input stays on (or near) the simplified
  // outline, and no contour grows by more than the extremes it lacked.
  const auto glyphs = qmtest::LoadOutlineFixture(qmtest::FixturePath("dejavu_outlines.txt"));
  int before = 0, after = 0;
  // Takes every second glyph and runs each contour once as quadratic and once as cubic.
  for (size_t g = 0; g < glyphs.size(); g += 2)
    for (const auto& pts : glyphs[g].Contours) {
      if (pts.size() < 3) continue;
      for (bool cubic : {false, true}) {
        auto original = cubic ? qmtest::MakeFixtureCubicContour(pts) : qmtest::MakeFixtureContour(pts);
        TContour c(original->BezierCurve());
        c.Assign(*original);
        OptimizeContour(c, 1, true);
        before += original->Count();
        after += c.Count();
        for (const TTrueTypePoint* p : *original) {
          if (!p->OnCurve) continue;
          // The optimizer works on the copy, so the original still supplies the points to check.
          // The distance of 3 is wider than the tolerance of 1 given to the optimizer.
          ASSERT_TRUE(PointOnOutline(c, p->Coordinate, 3))
              << glyphs[g].Name.toStdString() << (cubic ? " cubic " : " quadratic ") << p->Coordinate.X << ","
              << p->Coordinate.Y;
        }
        if (!cubic) continue;
        for (int i = 0; i < c.Count(); ++i) {  // handles stay in pairs
          if (c.Items(i)->OnCurve) continue;
          // Exactly one neighbour of a handle may be a node. A lone handle would have two, and the
          // middle one of three would have none.
          ASSERT_TRUE(c.PointBefore(i)->OnCurve != c.PointAfter(i)->OnCurve) << glyphs[g].Name.toStdString();
        }
      }
    }
  // Compares the totals over all contours, so a single contour may gain points if others lose as
  // many.
  EXPECT_LE(after, before);
}
