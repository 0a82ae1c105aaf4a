/*
 * Covers the parts used when contours are examined segment by segment: the segment record, the
 * visitors that gather results, and the list of contour pairs with their match kinds. Segments are
 * either filled in by hand, to reach states a contour would not give, or taken from small contours
 * by index. The visitors are driven directly, without a walk over a contour, so each test plays
 * the caller and sets the fields and the order of calls itself. Visitor state carries over between
 * calls, and later expectations build on earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/contourbuilder.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.pointselection.h"
#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.h"
#include "geometry/outlinecontours.visitors.h"

using namespace qm;
using qmtest::BuildContour;

namespace {

// Writes the fields directly, so a segment can hold points its type does not use; the tests need
// this to show that the accessors hide them. Shorter lists are padded to four points.
TContourSegment Segment(TSegmentType aType, std::vector<TCoordinatePoint> aPoints) {
  TContourSegment s;
  s.SegmentType = aType;
  aPoints.resize(4);
  s.fPoint1 = aPoints[0];
  s.fPoint2 = aPoints[1];
  s.fPoint3 = aPoints[2];
  s.fPoint4 = aPoints[3];
  return s;
}

}  // namespace

TEST(ContourSegment, PointsByType) {
  // The third point (5, 6) is stored, yet Point3 answers (0, 0) because a line has two points. The
  // accessors go by SegmentType, not by what the fields hold.
  const TContourSegment line = Segment(TSegmentType::stLine, {{1, 2}, {3, 4}, {5, 6}});
  EXPECT_EQ(line.Point3(), (TCoordinatePoint{0, 0}));
  EXPECT_EQ(line.LastPoint(), (TCoordinatePoint{3, 4}));
  EXPECT_EQ(line.PointBeforeLast(), (TCoordinatePoint{1, 2}));
  const TContourSegment undefined = Segment(TSegmentType::stUndefined, {{1, 2}, {3, 4}});
  EXPECT_EQ(undefined.LastPoint(), (TCoordinatePoint{0, 0}));
  EXPECT_EQ(undefined.Point1(), (TCoordinatePoint{0, 0}));
  EXPECT_EQ(undefined.AngleAtStart(), 0);
  EXPECT_EQ(undefined.AngleAtEnd(), 0);
  // A point segment has one valid point, so LastPoint is the same as its first and the stored (3,
  // 4) is hidden.
  const TContourSegment point = Segment(TSegmentType::stPoint, {{1, 2}, {3, 4}});
  EXPECT_EQ(point.Point2(), (TCoordinatePoint{0, 0}));
  EXPECT_EQ(point.LastPoint(), (TCoordinatePoint{1, 2}));
  const TContourSegment quad = Segment(TSegmentType::stQuadratic, {{0, 0}, {1, 1}, {2, 0}, {9, 9}});
  EXPECT_EQ(quad.PointBeforeLast(), (TCoordinatePoint{1, 1}));
  EXPECT_EQ(quad.Point4(), (TCoordinatePoint{0, 0}));
  const TContourSegment cubic = Segment(TSegmentType::stCubic, {{0, 0}, {1, 1}, {2, 1}, {3, 0}});
  EXPECT_EQ(cubic.PointBeforeLast(), (TCoordinatePoint{2, 1}));
  EXPECT_EQ(cubic.ToBezierRecCubic().PointD, (TCoordinatePoint{3, 0}));
  EXPECT_EQ(quad.ToBezierRecQuadratic().PointB, (TCoordinatePoint{1, 1}));
  EXPECT_EQ(line.ToLine()[1], (TCoordinatePoint{3, 4}));
  // The message text is compared as well as the type, which EXPECT_THROW alone could not do.
  try {
    cubic.ToBezierRecQuadratic();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QString("Wrong bezier curver type"));
  }
  EXPECT_THROW(quad.ToBezierRecCubic(), Exception);
}

TEST(ContourSegment, AnglesAtTheEnds) {
  // Right is 90, left is -90 and straight down is 180 or -180. The start angle looks back from
  // inside the segment to its start, so a line heading right gives opposite signs at its two ends.
  const TContourSegment line = Segment(TSegmentType::stLine, {{0, 0}, {10, 0}});
  EXPECT_EQ(line.AngleAtStart(), -90);  // from (10, 0) back to (0, 0)
  EXPECT_EQ(line.AngleAtEnd(), 90);
  // A quarter arc leaving upwards and arriving heading right.
  const TContourSegment arc = Segment(TSegmentType::stQuadratic, {{0, 0}, {0, 10}, {10, 10}});
  // The absolute value is taken because straight down may come out with either sign. The tolerance
  // is there because the angle is measured to a nearby point on the curve, not from the exact
  // tangent.
  EXPECT_NEAR(std::abs(arc.AngleAtStart()), 180, 0.2);  // looking back down to the start
  EXPECT_NEAR(arc.AngleAtEnd(), 90, 0.2);
  const TCoordinatePoint nearStart = arc.PointCloseToStart();
  // The two bounds keep the nearby point close enough to follow the tangent, but far enough from
  // the start to give a direction.
  EXPECT_LT(CoordinateDistance(nearStart, {0, 0}), 0.02);
  EXPECT_GT(CoordinateDistance(nearStart, {0, 0}), 0.005);
  const TContourSegment cubic = Segment(TSegmentType::stCubic, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  EXPECT_NEAR(std::abs(cubic.AngleAtEnd()), 180, 0.2);
  EXPECT_LT(CoordinateDistance(cubic.PointCloseToEnd(), {10, 0}), 0.02);
  // A curve collapsed onto its start: the walk stops below t = 1e-4.
  const TContourSegment dot = Segment(TSegmentType::stQuadratic, {{5, 5}, {5, 5}, {5, 5}});
  EXPECT_EQ(dot.PointCloseToStart(), (TCoordinatePoint{5, 5}));
}

TEST(ContourSegment, LocationRoundingAndPull) {
  EXPECT_TRUE(Segment(TSegmentType::stCubic, {{5, 5}, {5, 5}, {5, 5}, {5, 5}}).SameLocation());
  EXPECT_FALSE(Segment(TSegmentType::stCubic, {{5, 5}, {5, 5}, {5, 6}, {5, 5}}).SameLocation());
  EXPECT_FALSE(Segment(TSegmentType::stPoint, {{5, 5}}).SameLocation());
  // A gap of 5e-8 still counts as the same place. The unused padding points play no part, or a
  // line at (5, 5) could not pass.
  EXPECT_TRUE(Segment(TSegmentType::stLine, {{5, 5}, {5 + 5e-8, 5}}).SameLocation());

  // Halves go to even: 1.5 and 2.5 both become 2. The flag on the last point makes RoundAll leave
  // (3.5, 0.5) alone, while the other method rounds it to (4, 0).
  TContourSegment quad = Segment(TSegmentType::stQuadratic, {{0.4, 0.6}, {1.5, 2.5}, {3.5, 0.5}});
  quad.FlagsLast = {TTrueTypePointFlag::ttpfVirtual};
  // Copied before rounding, so both methods start from the same fractions and the same virtual
  // flag.
  TContourSegment all = quad;
  quad.RoundAll();
  EXPECT_EQ(quad.Point1(), (TCoordinatePoint{0, 1}));
  EXPECT_EQ(quad.Point2(), (TCoordinatePoint{2, 2}));
  EXPECT_EQ(quad.Point3(), (TCoordinatePoint{3.5, 0.5}));  // a virtual end stays
  all.RoundAllIncludingVirtual();
  EXPECT_EQ(all.Point3(), (TCoordinatePoint{4, 0}));

  // Each control point ends halfway between its old place and the middle of the two end points.
  // Here that middle is (10, 0), so (10, 20) becomes (10, 10); in the cubic below, (0, 20) becomes
  // (5, 10).
  TContourSegment bulge = Segment(TSegmentType::stQuadratic, {{0, 0}, {10, 20}, {20, 0}});
  bulge.Pull();
  EXPECT_EQ(bulge.Point2(), (TCoordinatePoint{10, 10}));
  TContourSegment cubic = Segment(TSegmentType::stCubic, {{0, 0}, {0, 20}, {20, 20}, {20, 0}});
  cubic.Pull();
  EXPECT_EQ(cubic.Point2(), (TCoordinatePoint{5, 10}));
  EXPECT_EQ(cubic.Point3(), (TCoordinatePoint{15, 10}));
}

TEST(ContourSegment, NeighboursInTheContour) {
  // line 0-1, quadratic 1-2-3, cubic 3-4-5-0 (the closing one)
  auto c = BuildContour(TBezierCurve::bcCubicCFF,
                        {{0, 0, true}, {10, 0, true}, {15, 5, false}, {10, 10, false}, {20, 10, true}, {0, 10, false}});
  // In a cubic contour the quadratic pattern is undefined; use a quadratic one.
  auto q = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {10, 0, true}, {15, 5, false}, {10, 10, true}});
  // Segments are numbered by their starting point. Point 2 is off the curve, so no segment starts
  // there and index 2 is undefined; the neighbour calls step over it.
  const TContourSegment curve = q->SegmentAtIndex(1);
  ASSERT_EQ(curve.SegmentType, TSegmentType::stQuadratic);
  const TContourSegment next = curve.GetNextSegment();  // index 2 is undefined, then 3
  EXPECT_EQ(next.SegmentType, TSegmentType::stLine);
  EXPECT_EQ(next.FirstIndex, 3);
  EXPECT_EQ(curve.GetPrevSegment().FirstIndex, 0);
  EXPECT_EQ(q->SegmentAtIndex(0).GetPrevSegment().FirstIndex, 3);  // wraps
  // Offsets wrap at the point count: (1 + 4) mod 4 is 1.
  EXPECT_EQ(curve.OffsetFromFirstIndex(4), 1);
  EXPECT_TRUE(q->SegmentAtIndex(3).IsLastIndex());
  EXPECT_FALSE(curve.IsLastIndex());

  // From point 4 there is one off-curve point before the contour wraps round to point 0. A cubic
  // needs two, so no segment is recognised.
  const TContourSegment cubicSegment = c->SegmentAtIndex(4);
  ASSERT_EQ(cubicSegment.SegmentType, TSegmentType::stUndefined);
  auto cc = BuildContour(TBezierCurve::bcCubicCFF,
                         {{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}, {5, -5, true}});
  const TContourSegment first = cc->SegmentAtIndex(0);
  ASSERT_EQ(first.SegmentType, TSegmentType::stCubic);
  // The cubic uses points 0 to 3 and the next segment starts at its end point, so indices 1 and 2
  // are stepped over.
  EXPECT_EQ(first.GetNextSegment().FirstIndex, 3);
  EXPECT_EQ(first.GetPrevSegment().FirstIndex, 4);
  // The tolerance is 0.001 and the limit itself is outside it.
  EXPECT_TRUE(first.PointIsFirst({0.0009, 0}));
  EXPECT_FALSE(first.PointIsFirst({0.001, 0}));
  EXPECT_TRUE(first.PointIsFirstOrLast({10, 0.0005}));
}

TEST(ContourVisitors, DirectionAddsTurns) {
  TContourIterationContourDirection d;
  d.Init();
  // The first angle has nothing to be compared with, so it is only remembered and the sum stays 0.
  d.AddAngle(170);
  d.AddAngle(-170);  // +20, not -340
  EXPECT_DOUBLE_EQ(d.ContourAngle, 20);
  d.AddAngle(10);  // a turn of exactly 180 is not counted
  EXPECT_DOUBLE_EQ(d.ContourAngle, 20);
  // The uncounted 10 was still remembered, so this turn is 100 - 10 = 90 and the sum goes from 20
  // to 110.
  d.AddAngle(100);
  EXPECT_DOUBLE_EQ(d.ContourAngle, 110);
  // With LastAngle set, the next angle is still added (90 - 100 = -10, giving 100) and then sets
  // Done. After that AddAngle ignores its input.
  d.LastAngle = true;
  d.AddAngle(90);
  EXPECT_TRUE(d.Done);
  d.AddAngle(0);
  EXPECT_DOUBLE_EQ(d.ContourAngle, 100);
  // The value is added as it stands, without being brought into the half-turn range and in spite
  // of Done.
  d.AddAngleComplete(-360);
  EXPECT_DOUBLE_EQ(d.ContourAngle, -260);
  d.Init();  // keeps the sums
  // Still 90, which also shows that the ignored AddAngle(0) did not replace the remembered angle.
  EXPECT_DOUBLE_EQ(d.PreviousAngle, 90);
  EXPECT_FALSE(d.Done);
}

TEST(ContourVisitors, CrossingsOrTouches) {
  // Two squares crossing at (10, 5) and (5, 10) on their edges.
  auto a = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}});
  auto b = BuildContour(TBezierCurve::bcQuadraticTTF, {{5, 5, true}, {15, 5, true}, {15, 15, true}, {5, 15, true}});
  TCoordinateList crossings, touches;
  TContourIterationIntersecting v;
  v.TheIntersectingPoints = &crossings;
  v.TouchingPoints = &touches;
  v.Init();
  v.ProcessMatch({10, 5}, a->SegmentAtIndex(1), b->SegmentAtIndex(0));
  EXPECT_TRUE(v.Intersecting);
  // Reporting the same crossing again must not list it twice.
  v.ProcessMatch({10, 5}, a->SegmentAtIndex(1), b->SegmentAtIndex(0));
  EXPECT_EQ(crossings.Count(), 1);

  // Two squares sharing only the corner (10, 10): the first's line 1 ends
  // there, the second's line 0 starts there.
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, {{10, 10, true}, {20, 10, true}, {20, 20, true}, {10, 20, true}});
  TContourIterationIntersecting corner;
  corner.TouchingPoints = &touches;
  corner.Init();
  // The squares meet at the corner without entering each other, so the point goes to the touching
  // list and the flag stays false.
  corner.ProcessMatch({10, 10}, a->SegmentAtIndex(1), c->SegmentAtIndex(0));
  EXPECT_FALSE(corner.Intersecting);
  // The list is shared with the first visitor, so a count of 1 also shows that the real crossing
  // above was not recorded as a touch.
  ASSERT_EQ(touches.Count(), 1);
  EXPECT_EQ(touches[0], (TCoordinatePoint{10, 10}));

  // Inside a curve a crossing always counts.
  auto curved = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {10, 20, false}, {20, 0, true}});
  // Neither list is attached here: the visitor works without them and the flag alone carries the
  // answer.
  TContourIterationIntersecting inside;
  inside.Init();
  inside.ProcessMatch({10, 10}, curved->SegmentAtIndex(0), b->SegmentAtIndex(0));
  EXPECT_TRUE(inside.Intersecting);
}

TEST(ContourVisitors, CollectingVisitors) {
  TPointSelection suspicious;
  TContourIterationCheckRedundantPointsCubic check;
  EXPECT_FALSE(check.ValidCheckLine);
  check.ContourIndex = 3;
  // No list is attached yet, but the point is counted. The count therefore reaches 3 for three
  // reports, while the list holds the pair once.
  check.SetSuspiciousPoint(7);
  check.SuspiciousPoints = &suspicious;
  check.SetSuspiciousPoint(7);
  check.SetSuspiciousPoint(7);
  EXPECT_EQ(check.SuspiciousPointCount, 3);
  ASSERT_EQ(suspicious.Count(), 1);
  EXPECT_EQ(suspicious[0].ElementIndex, 3);
  EXPECT_EQ(suspicious[0].PointIndex, 7);

  TCoordinateList extremes;
  TContourIterationExtremes ex(TBezierCurve::bcCubicCFF);
  EXPECT_EQ(ex.Contour->BezierCurve(), TBezierCurve::bcCubicCFF);
  // Same rule as above: every report is counted, with or without a list, and the list keeps equal
  // points once.
  ex.AddToExtremeList({1, 1});
  ex.ExtremePoints = &extremes;
  ex.AddToExtremeList({1, 1});
  ex.AddToExtremeList({1, 1});
  EXPECT_EQ(ex.ExtremesCount, 3);
  EXPECT_EQ(extremes.Count(), 1);
  // Until PerformMethod is set, this call leaves the visitor's own contour unchanged.
  ex.PerformAddToContour({2, 2}, true);
  EXPECT_EQ(ex.Contour->Count(), 0);
  ex.PerformMethod = true;
  ex.PerformAddToContour({2, 2}, true);
  ASSERT_EQ(ex.Contour->Count(), 1);
  EXPECT_TRUE(ex.Contour->Items(0)->Flags.IsEmpty());

  TContourIterationPointOnOutline onOutline;
  EXPECT_FALSE(onOutline.Found || onOutline.Process);
  TContourIterationLocationNext next;
  EXPECT_EQ(next.PointLocation, TPointLocation::plUndefined);
}

TEST(ContourRecords, Initialisers) {
  TComparedContours compared{false, false, 5, 3.5};
  compared.Init();
  EXPECT_TRUE(compared.Valid && compared.SameDirection);
  EXPECT_EQ(compared.StartIndex, 0);
  EXPECT_EQ(compared.Score, 0);
  TBoundingRects rects;
  rects.BoundingBoxInk = {1, 2, 3, 4};
  rects.Init();
  EXPECT_EQ(rects.BoundingBoxInk, (TDoubleRect{}));
  TInflectionItem inflection{true, 4, 0.5};
  // Init clears Found but not Index, so after it Index may be left over from an earlier search.
  inflection.Init();
  EXPECT_FALSE(inflection.Found);
  EXPECT_EQ(inflection.Index, 4);  // left as it was
}

TEST(ContourPairs, CountsMarksAndCertainty) {
  // The contours stay empty. Pairs refer to them by address and the match kind is given by hand,
  // so no geometry is needed.
  TContour inner(TBezierCurve::bcQuadraticTTF), outer(TBezierCurve::bcQuadraticTTF), other(TBezierCurve::bcQuadraticTTF);
  TContourPairs pairs;
  pairs.AddPair(&inner, &outer, TContourMatch::cmInside);
  pairs.AddPair(&inner, &other, TContourMatch::cmThroughMaybe);
  pairs.AddPair(&other, &inner, TContourMatch::cmThroughMaybe);
  // The third pair also names inner, but as its second contour, so it is not counted. cmInside
  // counts as sure and cmThroughMaybe as maybe.
  const TContourPairCount count = pairs.CountAsContour1(&inner);
  EXPECT_EQ(count.CountSure, 1);
  EXPECT_EQ(count.CountMaybe, 1);
  EXPECT_TRUE(pairs.SecondContains(&outer));
  TContour lonely(TBezierCurve::bcQuadraticTTF);
  EXPECT_FALSE(pairs.SecondContains(&lonely));

  // No cmThroughDir pair: nothing changes.
  pairs.FixCertains();
  EXPECT_EQ(pairs[1].ContourMatch(), TContourMatch::cmThroughMaybe);

  // other passes through outer in a known direction (P) and inner lies
  // inside outer (Q): the maybe pair of other with inner becomes fine.
  TContourPairs fix;
  fix.AddPair(&other, &outer, TContourMatch::cmThroughDir);   // P
  fix.AddPair(&outer, &inner, TContourMatch::cmInside);       // Q: Contour1 = P.Contour2
  fix.AddPair(&other, &inner, TContourMatch::cmThroughMaybe);  // R: P.Contour1 and Q.Contour2
  fix.AddPair(&inner, &other, TContourMatch::cmThroughMaybe);  // not R
  // P leads from other to outer and Q from outer to inner, so the pair running from other to inner
  // is settled. The reversed pair keeps its maybe, since the order within a pair matters.
  fix.FixCertains();
  EXPECT_EQ(fix[2].ContourMatch(), TContourMatch::cmThroughFine);
  EXPECT_EQ(fix[3].ContourMatch(), TContourMatch::cmThroughMaybe);
  EXPECT_EQ(fix[0].ContourMatch(), TContourMatch::cmThroughDir);  // a cmInside pair exists
  TContourPairs lone;
  // With no cmInside pair in the list, a cmThroughDir match is itself lowered to cmThroughMaybe.
  lone.AddPair(&other, &outer, TContourMatch::cmThroughDir);
  lone.FixCertains();
  EXPECT_EQ(lone[0].ContourMatch(), TContourMatch::cmThroughMaybe);

  // Marking leaves the list and its indices as they are until RemoveMarked. The first two pairs
  // have inner as their first contour and go; the third has it second and stays.
  pairs.MarkForRemovalFirstContains(&inner);
  EXPECT_TRUE(pairs[0].MarkedForRemoval());
  pairs.RemoveMarked();
  ASSERT_EQ(pairs.Count(), 1);
  EXPECT_EQ(pairs[0].Contour1(), &other);
  EXPECT_THROW(pairs[1], EListError);
}
