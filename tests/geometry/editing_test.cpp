/*
 * Builds small contours from literal point lists, runs an editing routine on them in place and
 * compares the points that are left, in ring order. Deletion is driven by flags: the tests first
 * mark points by index, may let DeleteSelectedPointsPrepare spread the marks to handles, and then
 * let DeleteByFlag or DeleteSelectedPointsPerform act on them. The later tests cover cleanup of
 * needless or implied points and questions about a contour, such as its direction or whether it
 * lies inside another. Indexes refer to the contour as it stands at that call, so they shift after
 * each deletion.
 */
#include <gtest/gtest.h>

#include "contourbuilder.h"

#include <cmath>

#include "geometry/coordinatelist.h"
#include "geometry/geometry.bezier.h"
#include "geometry/outlinecontours.editing.h"

using namespace qm;

namespace {

using P = qmtest::TPt;
using qmtest::PointsOf;

using qmtest::BuildContour;

using qmtest::ExpectPoints;

// Indexes are zero-based and must exist in the contour. InitFlags runs before the marks are set,
// so it has to stay ahead of the loop.
void Mark(TContour& c, std::initializer_list<int> aIndexes) {
  c.InitFlags();
  for (int i : aIndexes) c.Items(i)->MarkForDeletion();
}

}  // namespace

// A closed contour whose last point is on-curve gets its first point repeated at the end, so three
// points become four. An open contour, or one that ends off-curve, keeps its three.
TEST(ContourEditing, SingleStroke) {
  auto triangle = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {50, 100}, {100, 0}});
  PerformSingleStroke(*triangle);
  ExpectPoints(*triangle, {{0, 0}, {50, 100}, {100, 0}, {0, 0}});
  EXPECT_TRUE(triangle->Closed());
  // The repeated point carries the node id of the first one, so both ends still count as one node.
  EXPECT_EQ(triangle->Last()->NodeId(), triangle->First()->NodeId());

  auto open = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {50, 100}, {100, 0}}, false);
  PerformSingleStroke(*open);
  EXPECT_EQ(open->Count(), 3);
  auto offLast = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {50, 100}, {100, 0, false}});
  PerformSingleStroke(*offLast);
  EXPECT_EQ(offLast->Count(), 3);
}

// An empty contour reports cdsAll, not cdsNone, so a caller that drops fully marked contours drops
// empty ones too.
TEST(ContourEditing, DeletionStateAndDeleteByFlag) {
  TContour empty(TBezierCurve::bcQuadraticTTF);
  EXPECT_EQ(ContourDeletionState(empty), TContourDeletionState::cdsAll);
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  EXPECT_EQ(ContourDeletionState(*c), TContourDeletionState::cdsNone);
  Mark(*c, {1, 3});
  EXPECT_EQ(ContourDeletionState(*c), TContourDeletionState::cdsSome);
  DeleteByFlag(*c, TTrueTypePointFlag::ttpfMarkForDeletion);
  ExpectPoints(*c, {{0, 0}, {2, 0}});
  Mark(*c, {0, 1});
  EXPECT_EQ(ContourDeletionState(*c), TContourDeletionState::cdsAll);

  // The first call removes the repeated (0, 0). The second compares (9, 0) with (0, 0) and changes
  // nothing, so repeating the call does no harm.
  auto closedTwice = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {5, 5}, {9, 0}, {0, 0}});
  DeleteLastPointIfEqualToFirst(*closedTwice);
  EXPECT_EQ(closedTwice->Count(), 3);
  DeleteLastPointIfEqualToFirst(*closedTwice);
  EXPECT_EQ(closedTwice->Count(), 3);
}

TEST(SmartDeletion, NodeBetweenTwoHalvesOfACubicRestoresTheCubic) {
  // Split at 0.5 the joint lies at (93.75, 125). The extra point (300, -100) keeps the curve from
  // being the whole ring, so the merge has fixed neighbours on both sides.
  const TBezierCubic whole{{0, 0}, {0, 100}, {150, 200}, {300, 100}};
  const TCubicSplitPoints h = CubicSplit(whole, 0.5);
  auto c = BuildContour(TBezierCurve::bcCubicCFF, {{h[0].X, h[0].Y},
                                           {h[1].X, h[1].Y, false},
                                           {h[2].X, h[2].Y, false},
                                           {h[3].X, h[3].Y},
                                           {h[4].X, h[4].Y, false},
                                           {h[5].X, h[5].Y, false},
                                           {h[6].X, h[6].Y},
                                           {300, -100}});
  // Only the joint is marked. Prepare must run before Perform here: it adds the handles at 2 and
  // 4, while 1 belongs to the node at (0, 0) and stays unmarked.
  Mark(*c, {3});
  DeleteSelectedPointsPrepare(*c);  // the node's handles go with it
  EXPECT_TRUE(c->Items(2)->Flags.Contains(TTrueTypePointFlag::ttpfMarkForDeletion));
  EXPECT_TRUE(c->Items(4)->Flags.Contains(TTrueTypePointFlag::ttpfMarkForDeletion));
  EXPECT_FALSE(c->Items(1)->Flags.Contains(TTrueTypePointFlag::ttpfMarkForDeletion));
  DeleteSelectedPointsPerform(*c, true, 1);
  // The merged handles are found to within a margin, not exactly, hence the tolerance of 0.5.
  ExpectPoints(*c, {{0, 0}, {0, 100, false}, {150, 200, false}, {300, 100}, {300, -100}}, 0.5);
}

TEST(SmartDeletion, QuadraticMergeKeepsTheNodeObject) {
  const TQuadraticSplitPoints h = QuadraticSplit({{0, 0}, {50, 100}, {100, 0}}, 0.5);
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF,
                {{h[0].X, h[0].Y}, {h[1].X, h[1].Y, false}, {h[2].X, h[2].Y}, {h[3].X, h[3].Y, false}, {h[4].X, h[4].Y}});
  // The address is kept to show that the node is reused: the on-curve point at index 2 becomes the
  // off-curve control (50, 100) at index 1, and the two old handles (25, 50) and (75, 50) go.
  const TTrueTypePoint* node = c->Items(2);
  Mark(*c, {2});
  DeleteSelectedPointsPerform(*c, true, 1);
  ExpectPoints(*c, {{0, 0}, {50, 100, false}, {100, 0}}, 1e-9);
  EXPECT_EQ(c->Items(1), node);
  // The reused node must lose its deletion mark as well, or a later DeleteByFlag would remove the
  // new control.
  EXPECT_TRUE(c->Items(1)->Flags.IsEmpty());
}

TEST(SmartDeletion, PlainDeletionWhenNothingJoins) {
  // Two curves meeting at a corner cannot be one cubic: the points just go.
  auto c = BuildContour(TBezierCurve::bcCubicCFF, {{0, 0},
                                           {0, 50, false},
                                           {50, 100, false},
                                           {100, 100},
                                           {100, 50, false},
                                           {150, 0, false},
                                           {200, 0},
                                           {100, -300}});
  // The joint is marked together with both its handles, as Prepare would leave it. What remains is
  // the outer handle of each curve, (0, 50) and (150, 0), and these two now form the handle pair
  // of one cubic from (0, 0) to (200, 0).
  Mark(*c, {2, 3, 4});
  DeleteSelectedPointsPerform(*c, true, 0.01);
  ExpectPoints(*c, {{0, 0}, {0, 50, false}, {150, 0, false}, {200, 0}, {100, -300}});

  // Non-smart deletion never moves a neighbour.
  const TQuadraticSplitPoints h = QuadraticSplit({{0, 0}, {50, 100}, {100, 0}}, 0.5);
  auto q = BuildContour(TBezierCurve::bcQuadraticTTF,
                {{h[0].X, h[0].Y}, {h[1].X, h[1].Y, false}, {h[2].X, h[2].Y}, {h[3].X, h[3].Y, false}, {h[4].X, h[4].Y}});
  Mark(*q, {2});
  DeleteSelectedPointsPerform(*q, false, 1);
  // The handles (25, 50) and (75, 50) now follow each other. In a quadratic contour that implies
  // an on-curve point at their midpoint (50, 50), which is just where the deleted node was.
  ExpectPoints(*q, {{0, 0}, {h[1].X, h[1].Y, false}, {h[3].X, h[3].Y, false}, {100, 0}});
}

TEST(SmartDeletion, LoneHandleGetsAPartner) {
  // The partner sits at the node whose handle was deleted, so the other
  // node keeps its handle.
  const std::vector<P> pts{{0, 0}, {0, 50, false}, {50, 100, false}, {100, 100}, {100, 0}};
  // A cubic segment needs its off-curve points in pairs. Without (50, 100) the handle (0, 50)
  // would stand alone, so a handle of no length is put at (100, 100), and the count stays five.
  auto c = BuildContour(TBezierCurve::bcCubicCFF, pts);
  Mark(*c, {2});
  DeleteSelectedPointsPerform(*c, false, 1);
  ExpectPoints(*c, {{0, 0}, {0, 50, false}, {100, 100, false}, {100, 100}, {100, 0}});
  auto d = BuildContour(TBezierCurve::bcCubicCFF, pts);
  Mark(*d, {1});
  DeleteSelectedPointsPerform(*d, false, 1);
  ExpectPoints(*d, {{0, 0}, {0, 0, false}, {50, 100, false}, {100, 100}, {100, 0}});
}

// Deleting the start node leaves the off-curve point (50, 100) in front. The ring is turned so
// that (100, 0), the one on-curve point left, comes first.
TEST(SmartDeletion, StartsWithAnOnCurvePointAfterwards) {
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {50, 100, false}, {100, 0}, {50, -100, false}});
  Mark(*c, {0});
  DeleteSelectedPointsPerform(*c, false, 1);
  ASSERT_EQ(c->Count(), 3);
  EXPECT_TRUE(c->Items(0)->OnCurve);
}

TEST(ContourCleanup, RemoveCloseOnOffOn) {
  // A tiny rounded corner between two diagonal runs collapses into one node.
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, {{-50, -30}, {0, 0}, {2, 0.8, false}, {4, 0}, {60, -40}});
  RemoveCloseOnOffOn(*c);
  // The new node is the midpoint (2, 0) of the two on-curve points (0, 0) and (4, 0); the height
  // 0.8 of the off-curve point between them has no influence.
  ExpectPoints(*c, {{-50, -30}, {2, 0}, {60, -40}});
  // A horizontal run arriving at it keeps the corner.
  auto h = BuildContour(TBezierCurve::bcQuadraticTTF, {{-50, 0.5}, {0, 0}, {2, 0.8, false}, {4, 0}, {60, -40}});
  RemoveCloseOnOffOn(*h);
  // The run from (-50, 0.5) to (0, 0) drops only half a unit over fifty, and that still counts as
  // horizontal.
  EXPECT_EQ(h->Count(), 5);
  // At the end of the ring.
  auto w = BuildContour(TBezierCurve::bcQuadraticTTF, {{2, 0.8, false}, {4, 0}, {60, -40}, {-50, -30}, {0, 0}});
  RemoveCloseOnOffOn(*w);
  // The triple starts at the last index and wraps to the first two. The merged node takes the last
  // place, so the contour now begins with (60, -40).
  ExpectPoints(*w, {{60, -40}, {-50, -30}, {2, 0}});
}

TEST(ContourCleanup, VirtualPointsRoundTrip) {
  const std::vector<P> pts{{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}, {50, -50, false}, {-50, -50, false}};
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, pts);
  // Each pair of neighbouring off-curve points gets its midpoint as a real point, (50, 100) and
  // (0, -50) here, so six points become eight.
  InsertVirtuals(*c);
  ExpectPoints(*c, {{0, 0},
                    {0, 100, false},
                    {50, 100},
                    {100, 100, false},
                    {100, 0},
                    {50, -50, false},
                    {0, -50},
                    {-50, -50, false}});
  // The inserted points are told apart by IsVirtual. DeleteVirtualsEx can therefore take them out
  // again and leave the six original points.
  EXPECT_TRUE(c->Items(2)->IsVirtual());
  EXPECT_FALSE(c->Items(0)->IsVirtual());
  DeleteVirtualsEx(*c);
  ExpectPoints(*c, pts);

  // The ring's wrap: the last and the first point both off-curve.
  auto w = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 100, false}, {100, 100}, {100, 0, false}});
  InsertVirtuals(*w);
  ExpectPoints(*w, {{0, 100, false}, {100, 100}, {100, 0, false}, {50, 50}});

  // Two off-curve points in a cubic contour are the handles of one segment and imply nothing
  // between them.
  auto cubic = BuildContour(TBezierCurve::bcCubicCFF, {{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  InsertVirtuals(*cubic);
  EXPECT_EQ(cubic->Count(), 4);
}

TEST(ContourCleanup, RedundantOnBetweenOffs) {
  // An explicit on-curve point at the implied midpoint is not needed.
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF,
                {{0, 0}, {0, 100, false}, {50, 100}, {100, 100, false}, {100, 0}, {50, -10, false}});
  DeleteRedundantOnBetweenOffs(*c);
  EXPECT_EQ(c->Count(), 6);  // on the line, but the top extreme: it stays
  auto d = BuildContour(TBezierCurve::bcQuadraticTTF,
                {{0, 0}, {0, 100, false}, {50, 125}, {100, 150, false}, {200, 150}, {100, -50, false}});
  DeleteRedundantOnBetweenOffs(*d);
  // Here the heights run 100, 125, 150, so (50, 125) is no extreme. It equals the midpoint of its
  // neighbours and goes without changing the shape.
  ExpectPoints(*d, {{0, 0}, {0, 100, false}, {100, 150, false}, {200, 150}, {100, -50, false}});
}

TEST(ContourQueries, TinyAndDirection) {
  // An extent of 0.09 is still tiny while 0.1 is not, and a contour without points counts as tiny.
  EXPECT_TRUE(IsTiny(*BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0.05, 0.09}, {0.01, 0}})));
  EXPECT_FALSE(IsTiny(*BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0.05, 0.1}, {0.01, 0}})));
  EXPECT_TRUE(IsTiny(TContour(TBezierCurve::bcCubicCFF)));

  // Up, right and down again is clockwise with y pointing up.
  auto cw = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  EXPECT_EQ(TryGetContourDirection(*cw), TContourDirection::cdClockwise);
  cw->ChangeDirection();
  EXPECT_EQ(TryGetContourDirection(*cw), TContourDirection::cdCounterClockwise);
  // UpdateDirection works out the direction that ContourDirectionTmp then returns, so it is called
  // after the reversal.
  UpdateDirection(*cw);
  EXPECT_EQ(cw->ContourDirectionTmp(), TContourDirection::cdCounterClockwise);
  // A single curve turning by more than 180 degrees is cut at its extremes first.
  auto loop = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {-100, 100, false}, {100, 100, false}});
  const TContourDirection d = TryGetContourDirection(*loop);
  loop->ChangeDirection();
  // Only the change under reversal is checked, not which direction the loop has.
  EXPECT_NE(TryGetContourDirection(*loop), d);
}

TEST(ContourQueries, InContour) {
  auto big = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  auto small = BuildContour(TBezierCurve::bcQuadraticTTF, {{10, 10}, {10, 20}, {20, 20}, {20, 10}});
  auto crossing = BuildContour(TBezierCurve::bcQuadraticTTF, {{50, 50}, {50, 150}, {60, 150}, {60, 50}});
  auto outside = BuildContour(TBezierCurve::bcQuadraticTTF, {{200, 0}, {200, 10}, {210, 10}, {210, 0}});
  // Touching the big one from inside at one point: that point does not decide.
  auto touching = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 50}, {20, 70}, {40, 50}, {20, 30}});
  EXPECT_TRUE(InContour(*small, *big));
  EXPECT_FALSE(InContour(*big, *small));
  // The first argument is the contour that may lie inside the second. Two corners of the crossing
  // one are inside, but the two at y = 150 are not, which is enough to refuse it.
  EXPECT_FALSE(InContour(*crossing, *big));
  EXPECT_FALSE(InContour(*outside, *big));
  EXPECT_TRUE(InContour(*touching, *big));
}

// Each point found is added to the excluded list, so the next call has to fall back to a later
// choice: on-curve points in order, then midpoints of on-curve pairs, then midpoints of off-curve
// pairs.
TEST(ContourQueries, GetPointNotInList) {
  auto c = BuildContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {10, 0}, {10, 10, false}, {0, 10, false}});
  TCoordinateList excluded;
  TCoordinatePoint p;
  ASSERT_TRUE(GetPointNotInList(*c, excluded, p));
  EXPECT_EQ(p, (TCoordinatePoint{0, 0}));
  excluded.Add({0, 0});
  ASSERT_TRUE(GetPointNotInList(*c, excluded, p));
  EXPECT_EQ(p, (TCoordinatePoint{10, 0}));
  excluded.Add({10, 0});
  ASSERT_TRUE(GetPointNotInList(*c, excluded, p));  // midpoint of two on-curve points
  EXPECT_EQ(p, (TCoordinatePoint{5, 0}));
  excluded.Add({5, 0});
  ASSERT_TRUE(GetPointNotInList(*c, excluded, p));  // then of two off-curve points
  EXPECT_EQ(p, (TCoordinatePoint{5, 10}));
  excluded.Add({5, 10});
  // A mixed pair such as (10, 0) and (10, 10) offers no midpoint, since that need not lie on the
  // outline. With four points excluded nothing is left.
  EXPECT_FALSE(GetPointNotInList(*c, excluded, p));
}
