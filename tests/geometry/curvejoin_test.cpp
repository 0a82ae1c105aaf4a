#include <gtest/gtest.h>

#include <cmath>

#include "contourbuilder.h"
#include "geometry/geometry.bezier.h"
#include "geometry/geometry.joincurves.h"

using namespace qm;

namespace {

using qmtest::Near;

// The two halves of a quadratic split at t.
struct THalves {
  TCoordinatePoint A, B, C, D, E;
};

THalves SplitQuadratic(const TBezierQuadratic& q, double t) {
  const TQuadraticSplitPoints s = QuadraticSplit(q, t);
  return {s[0], s[1], s[2], s[3], s[4]};
}

}  // namespace

TEST(QuadraticJoin, HalvesOfOneCurveJoinBackToIt) {
  // Monotonic, as joined curves must be: the control lies in the box of the ends.
  const TBezierQuadratic curve{{0, 0}, {120, 300}, {400, 400}};
  for (double t : {0.5, 0.3, 0.8}) {
    const THalves h = SplitQuadratic(curve, t);
    const TJoinBezierQuadraticResult simple = MergeQuadraticsSimple(h.A, h.B, h.C, h.D, h.E);
    ASSERT_TRUE(simple.Ok) << t;
    EXPECT_TRUE(Near(simple.Control, curve.PointB, 1e-9)) << t;
    EXPECT_EQ(simple.Error, 100);
    const TJoinBezierQuadraticResult merged = MergeQuadratics(h.A, h.B, h.C, h.D, h.E, false);
    ASSERT_TRUE(merged.Ok) << t;
    EXPECT_TRUE(Near(merged.Control, curve.PointB, 1e-9)) << t;
    EXPECT_LT(merged.Error, 1e-6) << t;
  }
  // A joined curve with an extreme is refused: its node stays.
  const THalves arch = SplitQuadratic({{0, 0}, {120, 300}, {400, 40}}, 0.5);
  EXPECT_FALSE(MergeQuadratics(arch.A, arch.B, arch.C, arch.D, arch.E, true).Ok);
}

TEST(QuadraticJoin, AHandleOfNoLengthIsNotJoined) {
  const TCoordinatePoint A{0, 0}, C{100, 100}, D{150, 120}, E{200, 0};
  EXPECT_FALSE(MergeQuadraticsSimple(A, C, C, D, E).Ok);
  EXPECT_FALSE(MergeQuadratics(A, C, C, D, E, false).Ok);
  EXPECT_FALSE(MergeQuadraticsSimple(A, {50, 80}, C, C, E).Ok);
}

TEST(QuadraticJoin, TheCrossingIsTriedOnlyWhenAsked) {
  // The halves of A, (0, 200), E with the joint slid 3 units along its
  // tangent: the handles no longer stand in the ratio of one curve, so the
  // two estimates lie far apart, but the outer handles still cross at the
  // control of the whole.
  const double slide = 3 / std::sqrt(2.0);
  const TCoordinatePoint A{0, 0}, B{0, 100}, C{50 + slide, 150 + slide}, D{100, 200}, E{200, 200};
  EXPECT_FALSE(MergeQuadratics(A, B, C, D, E, false).Ok);
  const TJoinBezierQuadraticResult byCrossing = MergeQuadraticsByCrossing(A, B, C, D, E);
  const TJoinBezierQuadraticResult tried = MergeQuadratics(A, B, C, D, E, true);
  ASSERT_TRUE(byCrossing.Ok);
  ASSERT_TRUE(tried.Ok);
  EXPECT_TRUE(Near(tried.Control, {0, 200}, 1e-9));
  EXPECT_DOUBLE_EQ(tried.Error, byCrossing.Error);
  // A corner is never joined by the crossing.
  EXPECT_FALSE(MergeQuadraticsByCrossing(A, B, C, {130, 100}, E).Ok);
}

TEST(CubicJoin, HalvesOfOneCurveJoinAtOnce) {
  const TBezierCubic curve{{0, 0}, {40, 200}, {260, 330}, {500, 360}};
  const TCubicSplitPoints s = CubicSplit(curve, 0.5);
  const TJoinBezierCubicResult r = JoinCubics(s[0], s[1], s[2], s[3], s[4], s[5], s[6], false, 1);
  ASSERT_TRUE(r.Ok);
  EXPECT_LT(r.Error, 0.1);
  EXPECT_TRUE(Near(r.Control1, curve.PointB, 0.5));
  EXPECT_TRUE(Near(r.Control2, curve.PointC, 0.5));
}

TEST(CubicJoin, UnevenHalvesFindAClosePair) {
  // Split away from the middle and nudged: the search has to move the handles.
  const TBezierCubic curve{{0, 0}, {0, 250}, {180, 400}, {420, 400}};
  TCubicSplitPoints s = CubicSplit(curve, 0.3);
  s[4].X += 3;
  s[2].X -= 2;
  const TJoinBezierCubicResult r = JoinCubics(s[0], s[1], s[2], s[3], s[4], s[5], s[6], true, 3);
  ASSERT_TRUE(r.Ok);
  EXPECT_LE(r.Error, 6);
}

TEST(CubicJoin, ABulgeOverAnExtremeNeedsExtremesAllowed) {
  const TBezierCubic arch{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  const TCubicSplitPoints s = CubicSplit(arch, 0.5);  // the joint is the top
  EXPECT_FALSE(JoinCubics(s[0], s[1], s[2], s[3], s[4], s[5], s[6], false, 1).Ok);
  const TJoinBezierCubicResult allowed = JoinCubics(s[0], s[1], s[2], s[3], s[4], s[5], s[6], true, 1);
  ASSERT_TRUE(allowed.Ok);
  EXPECT_LT(allowed.Error, 0.1);
}

TEST(CubicJoin, ACandidateNoBetterThanTheBestIsRejected) {
  const TBezierCubic curve{{0, 0}, {40, 200}, {260, 330}, {500, 360}};
  const TCubicSplitPoints s = CubicSplit(curve, 0.5);
  const TJoinBezierCubicResult best{true, 0.01, curve.PointB, curve.PointC};
  const TJoinBezierCubicResult worse = GetJoinBezierCubicErrorInfo(
      s[0], s[1], s[2], s[3], s[4], s[5], s[6], {60, 220}, curve.PointC, true, 20, best);
  EXPECT_TRUE(Near(worse.Control1, curve.PointB, 0));
  EXPECT_EQ(worse.Error, 0.01);
  // Nothing within the margin: not accepted.
  EXPECT_FALSE(GetJoinBezierCubicErrorInfo(s[0], s[1], s[2], s[3], s[4], s[5], s[6], {0, 900}, {900, 900}, true,
                                           0.5, {})
                   .Ok);
}
