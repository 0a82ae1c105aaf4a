/*
 * Checks the offset curves that form the two sides of a stroke, and the schedule that makes
 * several masters split alike. SideOffset and UnitTangentAt give the displacement at one spot,
 * while OffsetCubic and OffsetQuadratic fit whole curves and split them where one piece does not
 * fit. A TStrokeScheduleScope makes a context current, and the offset calls then record their
 * splits in it. ComputeUnion has to run after all masters are collected and before the forced
 * calls, which reuse the merged splits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "overlap/mergehelpers.h"
#include "overlap/strokeexpand.elbercohen.h"
#include "outline/strokeexpand.schedule.h"

namespace qm {
namespace {

using merge::TCurveSegment;
using merge::TMergePoint;

const TCurveSegment kArc = TCurveSegment::Cubic({0, 0}, {0, 55.23}, {44.77, 100}, {100, 100});  // quarter circle r=100

// On unit vectors this is the sine of the angle between them, so near zero means parallel, in the
// same or the opposite direction.
double Cross(const TMergePoint& a, const TMergePoint& b) { return a.X * b.Y - a.Y * b.X; }
// The vector must not be zero, as its length is the divisor.
TMergePoint Unit(const TMergePoint& v) { return v * (1.0 / std::hypot(v.X, v.Y)); }

TEST(SideOffset, CentreLeftAndRightPens) {
  const TMergePoint t{1, 0};  // travelling right: left is up
  EXPECT_EQ(SideOffset(t, 1, 20, 10, 0), (TMergePoint{-0.0, 5}));
  EXPECT_EQ(SideOffset(t, -1, 20, 10, 0), (TMergePoint{0, -5}));
  // A position of 1 moves the full height of 10 to side 1 and leaves side -1 on the path; -1 does
  // the reverse. The two sides stay 10 apart in all three positions.
  EXPECT_EQ(SideOffset(t, 1, 20, 10, 1), (TMergePoint{-0.0, 10}));
  EXPECT_EQ(SideOffset(t, -1, 20, 10, 1), (TMergePoint{0, 0}));
  EXPECT_EQ(SideOffset(t, 1, 20, 10, -1), (TMergePoint{0, 0}));
  EXPECT_EQ(SideOffset(t, -1, 20, 10, -1), (TMergePoint{0, -10}));
  // Width scales x, height scales y: a vertical path is Width thick.
  EXPECT_EQ(SideOffset({0, 1}, 1, 20, 10, 0), (TMergePoint{-10, 0}));
}

TEST(UnitTangent, FallsBackToTheChordAndThenToX) {
  // The first two points coincide, so the derivative at 0 vanishes. The chord to (10, 0) gives X =
  // 1, whereas aiming at the third point (10, 5) would give about 0.894, which the tolerance
  // rejects.
  const TCurveSegment cusp = TCurveSegment::Cubic({0, 0}, {0, 0}, {10, 5}, {10, 0});
  const TMergePoint t = UnitTangentAt(cusp, 0);  // derivative 0: the chord
  EXPECT_NEAR(t.X, 1, 1e-12);
  // With all four points equal the chord is zero too, and the X axis is the last resort.
  const TCurveSegment dot = TCurveSegment::Cubic({3, 3}, {3, 3}, {3, 3}, {3, 3});
  EXPECT_EQ(UnitTangentAt(dot, 0.5), (TMergePoint{1, 0}));
}

TEST(OffsetCurves, StraightCubicGivesOneCubicAlongTheChord) {
  const TCurveSegment straight = TCurveSegment::Cubic({0, 0}, {30, 30}, {70, 70}, {100, 100});
  const auto out = TStrokeElberCohen::OffsetCubic(straight, 1, 20, 20, 0, 0);
  ASSERT_EQ(out.size(), 1u);
  const TCurveSegment& s = out[0];
  EXPECT_EQ(s.Kind, merge::TSegmentKind::skCubic);
  const TMergePoint dir = Unit({1, 1});
  EXPECT_NEAR(Cross(s.P1 - s.P0, dir), 0, 1e-9);
  EXPECT_NEAR(Cross(s.P3 - s.P2, dir), 0, 1e-9);
  // Half the width is 10, and the left normal of the diagonal is (-1, 1) / sqrt 2, so the start
  // moves to about (-7.07, 7.07).
  EXPECT_NEAR(s.P0.X, -10 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(s.P0.Y, 10 / std::sqrt(2.0), 1e-9);
}

TEST(OffsetCurves, EndTangentsFollowTheSourceOnlyForRoundPens) {
  const auto round = TStrokeElberCohen::OffsetCubic(kArc, 1, 20, 20, 0, 0);
  ASSERT_FALSE(round.empty());
  const TMergePoint s0 = UnitTangentAt(kArc, 0);
  EXPECT_NEAR(Cross(Unit(round.front().P1 - round.front().P0), s0), 0, 1e-12);
  const TMergePoint s1 = UnitTangentAt(kArc, 1);
  EXPECT_NEAR(Cross(Unit(round.back().P3 - round.back().P2), s1), 0, 1e-12);
  // An elliptic pen: the offset's ends turn away from the source's tangents.
  const auto flat = TStrokeElberCohen::OffsetCubic(kArc, 1, 60, 10, 0, 0);
  const auto samples = TStrokeElberCohen::Sample(kArc, 1, 60, 10, 0, 17);
  // A one-sided three-point difference, -3, 4, -1, estimates the starting direction from the
  // sampled offset itself. Its step factor does not matter because Unit removes the length.
  const TMergePoint est = Unit(samples[0].Point * -3.0 + samples[1].Point * 4.0 - samples[2].Point);
  EXPECT_NEAR(Cross(Unit(flat.front().P1 - flat.front().P0), est), 0, 1e-9);
  EXPECT_GT(std::fabs(Cross(est, s0)), 1e-3);
}

TEST(OffsetCurves, OneSidedPensLeaveTheOtherSideOnThePath) {
  for (const int pos : {1, -1}) {
    // Side and position have opposite signs, so the offset is zero and the fit has to return the
    // source as a single curve.
    const auto out = TStrokeElberCohen::OffsetCubic(kArc, -pos, 20, 20, pos, 3);
    ASSERT_EQ(out.size(), 1u);
    // Both curves are evaluated at the same t, so the parametrization has to match as well as the
    // shape.
    for (const double t : {0.0, 0.3, 0.7, 1.0}) EXPECT_LT(merge::Distance(out[0].Eval(t), kArc.Eval(t)), 1e-6);
  }
}

TEST(OffsetCurves, FitsStayWithinTheErrorBoundAndJoin) {
  const TCurveSegment tight = TCurveSegment::Cubic({0, 0}, {0, 40}, {40, 40}, {40, 0});
  // The curve bends to the right, so side -1 is the inside of the bend, where half the width of 30
  // leaves little room, and side 1 the outside.
  for (const auto& [side, width] : {std::pair{1, 30.0}, std::pair{-1, 30.0}, std::pair{1, 4.0}}) {
    const auto out = TStrokeElberCohen::OffsetCubic(tight, side, width, width, 0, 0);
    ASSERT_FALSE(out.empty());
    for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_LT(merge::Distance(out[i].P3, out[i + 1].P0), 1e-9);
    EXPECT_LE(out.size(), 64u);
  }
  // A U-turn at a thick pen needs splitting, each piece then fits.
  const TCurveSegment turn = TCurveSegment::Cubic({0, 0}, {200, 0}, {200, 100}, {0, 100});
  const auto pieces = TStrokeElberCohen::OffsetCubic(turn, 1, 100, 100, 0, 0);
  EXPECT_GT(pieces.size(), 1u);
  const auto samples = TStrokeElberCohen::Sample(turn, 1, 100, 100, 0, 65);
  // A sample is not tied to a particular piece, so its distance to the nearest one counts.
  for (const auto& sample : samples) {
    double best = 1e9;
    for (const auto& p : pieces) best = std::min(best, qmtest::DistanceToCurve(sample.Point, p));
    EXPECT_LE(best, TStrokeElberCohen::kMaxFitError);
  }
}

TEST(OffsetCurves, QuadraticFitMeetsTheEndTangentsOrFallsBackForParallelOnes) {
  const TCurveSegment q = TCurveSegment::Quadratic({0, 0}, {50, 50}, {100, 0});
  const auto out = TStrokeElberCohen::OffsetQuadratic(q, 1, 10, 10, 0, 0);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].Kind, merge::TSegmentKind::skQuadratic);
  // A straight quadratic: the tangent lines coincide, the control is the moved source control.
  const TCurveSegment line = TCurveSegment::Quadratic({0, 0}, {50, 0}, {100, 0});
  const auto flat = TStrokeElberCohen::OffsetQuadratic(line, 1, 10, 10, 0, 0);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_NEAR(flat[0].P1.X, 50, 1e-9);
  // The source control (50, 0) moves by half the height of 10.
  EXPECT_NEAR(flat[0].P1.Y, 5, 1e-9);
}

TEST(StrokeSchedule, ComputeUnionMergesValuesWithinTheTolerance) {
  TStrokeScheduleContext ctx;
  ctx.CurrentPathIndex = 2;
  // 0.5 and 0.5000001 differ by 1e-7 and merge into the lower value; the result is also sorted. On
  // side -1 the gap is 1.1e-6, just over the tolerance, so both values stay.
  for (const double v : {0.5, 0.5000001, 0.25}) ctx.RecordSplit(1, 1, v);
  for (const double v : {0.5, 0.5000011}) ctx.RecordSplit(1, -1, v);
  ctx.ComputeUnion(1e-6);
  EXPECT_TRUE(ctx.GetForcedSchedule(1, 1).empty());  // still collecting
  ctx.Mode = TStrokeScheduleMode::smForced;
  EXPECT_EQ(ctx.GetForcedSchedule(1, 1), (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(ctx.GetForcedSchedule(1, -1), (std::vector<double>{0.5, 0.5000011}));
  // Segment 0 recorded no splits, so its schedule is empty.
  EXPECT_TRUE(ctx.GetForcedSchedule(0, 1).empty());
  ctx.RecordSplit(7, 1, 0.3);  // ignored when forced
  ctx.CurrentPathIndex = 0;
  EXPECT_TRUE(ctx.GetForcedSchedule(1, 1).empty());  // another path
  // One entry for each side of segment 1; the call for segment 7 has added none.
  EXPECT_EQ(ctx.Collected().size(), 2u);
  ctx.ResetCollect();
  EXPECT_TRUE(ctx.Collected().empty());
  // Each component is multiplied by its own constant and the products are combined with XOR. The
  // negative third component wraps modulo 2^32, which the cast reproduces.
  EXPECT_EQ(TStrokeScheduleKeyComparer::Hash(TStrokeScheduleKey::Make(1, 2, -1)),
            73856093u ^ (2u * 19349663u) ^ static_cast<uint32_t>(-83492791));
}

TEST(StrokeSchedule, CollectThenForceGivesEveryMasterTheSameSegments) {
  // Two masters of one segment: a gentle and a tight curve.
  const TCurveSegment masterA = TCurveSegment::Cubic({0, 0}, {200, 0}, {200, 100}, {0, 100});
  const TCurveSegment masterB = TCurveSegment::Cubic({0, 0}, {0, 200}, {300, 200}, {300, 0});
  TStrokeScheduleContext ctx;
  TStrokeScheduleScope scope(&ctx);
  // Both masters use segment index 0 and the same side, so their splits are collected under one
  // key.
  const size_t freeA = TStrokeElberCohen::OffsetCubic(masterA, -1, 50, 50, 0, 0).size();
  const size_t freeB = TStrokeElberCohen::OffsetCubic(masterB, -1, 50, 50, 0, 0).size();
  // The free counts must differ, or the equal counts below would prove nothing about the schedule.
  EXPECT_NE(freeA, freeB);
  ctx.ComputeUnion(1e-6);
  ctx.Mode = TStrokeScheduleMode::smForced;
  const auto forcedA = TStrokeElberCohen::OffsetCubic(masterA, -1, 50, 50, 0, 0);
  const auto forcedB = TStrokeElberCohen::OffsetCubic(masterB, -1, 50, 50, 0, 0);
  EXPECT_EQ(forcedA.size(), forcedB.size());
  EXPECT_GE(forcedA.size(), std::max(freeA, freeB));
  // A key that was never collected: one piece, however poor the fit.
  EXPECT_EQ(TStrokeElberCohen::OffsetCubic(masterA, -1, 50, 50, 0, 9).size(), 1u);
}

TEST(StrokeSchedule, ScopesRestoreThePreviousValuesAlsoOnExceptions) {
  EXPECT_EQ(CurrentStrokeSchedule(), nullptr);
  EXPECT_FALSE(StrokeKeepOverlaps());
  TStrokeScheduleContext outer;
  TStrokeScheduleContext inner;
  {
    TStrokeScheduleScope a(&outer);
    TStrokeKeepOverlapsScope k(true);
    try {
      TStrokeScheduleScope b(&inner);
      TStrokeKeepOverlapsScope k2(false);
      EXPECT_EQ(CurrentStrokeSchedule(), &inner);
      // Unwinding destroys k2 and then b before the handler runs, so the checks after the catch
      // see the outer values again.
      throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(CurrentStrokeSchedule(), &outer);
    EXPECT_TRUE(StrokeKeepOverlaps());
  }
  EXPECT_EQ(CurrentStrokeSchedule(), nullptr);
  EXPECT_FALSE(StrokeKeepOverlaps());
}

}  // namespace
}  // namespace qm
