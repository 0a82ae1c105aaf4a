/*
 * Checks the whole way from a path and a pen to the filled outline of the stroke. Most tests call
 * TStrokeExpander::Expand and measure the result by its bounding box and signed area. Others look
 * at earlier stages: BuildStrokeEnvelope gives the outline before overlaps are united, and
 * RunStrokePipeline gives a snapshot of the intermediate results. The keep-overlaps and schedule
 * settings reach the code through scope objects, so they hold only while those objects live.
 */
#include "overlap/strokeexpander.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/contourbuilder.h"
#include "overlap/mergehelpers.h"
#include "overlap/strokeexpand.envelope.h"
#include "overlap/strokeexpand.pipeline.h"
#include "outline/strokeexpand.schedule.h"

namespace qm {
namespace {

using merge::TCurveSegment;
using merge::TMergePoint;
using merge::TSegmentKind;
using qmtest::TPt;

constexpr double kPi = 3.14159265358979323846;

// A height of 0 is later resolved to the width, so by default this is a circular pen.
TStrokeAttrs Pen(double w, TCapKind cap = TCapKind::ckButt, double h = 0) {
  TStrokeAttrs a = TStrokeAttrs::Default();
  a.Width = w;
  a.Height = h;
  a.CapStart = a.CapEnd = cap;
  return a;
}

TOutlineContours Expand(const TContour& c, const TStrokeAttrs& a, TBezierCurve kind = TBezierCurve::bcCubicCFF) {
  TOutlineContours out;
  TStrokeExpander::Expand(&c, a, kind, &out);
  return out;
}

// The sign depends on the direction of the contour. A path that cannot be converted counts as 0.
double Area(const TContour& c) {
  const auto m = PathToMergeContour(c);
  return m ? qmtest::SignedArea(*m) : 0.0;
}

// Sums signed areas, so a hole that runs against its outer contour is subtracted.
double TotalLayerArea(const TOutlineContours& l) {
  double a = 0;
  for (int i = 0; i < l.Count(); ++i) a += Area(l[i]);
  return a;
}

// Top is the smallest y and Bottom the largest. Curves are flattened with a tolerance of 0.01, so
// the extremes of round shapes are only that exact.
merge::TMergeRect Box(const TOutlineContours& l) {
  merge::TMergeRect r;
  for (int i = 0; i < l.Count(); ++i) {
    const auto m = PathToMergeContour(l[i]);
    for (const TMergePoint& p : m->FlattenToPoints(0.01)) r.Include(p);
  }
  return r;
}

std::unique_ptr<TContour> Line(double x0, double y0, double x1, double y1) {
  return qmtest::Cubic({{x0, y0}, {x1, y1}}, false);
}

TEST(StrokeExpander, ButtLineIsARectangle) {
  const auto line = Line(0, 0, 100, 0);
  const TOutlineContours out = Expand(*line, Pen(20));
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out[0].Count(), 4);
  // 100 long times 20 wide. The absolute value is taken because the sign only tells the direction.
  EXPECT_NEAR(std::fabs(Area(out[0])), 2000, 1e-6);
  const merge::TMergeRect b = Box(out);
  EXPECT_NEAR(b.Left, 0, 1e-9);
  EXPECT_NEAR(b.Right, 100, 1e-9);
  EXPECT_NEAR(b.Top, -10, 1e-9);
  EXPECT_NEAR(b.Bottom, 10, 1e-9);
}

TEST(StrokeExpander, RoundCapsAreCubicHalfCircles) {
  const auto line = Line(0, 0, 100, 0);
  const auto path = PathToMergeContour(*line);
  // The envelope is examined directly, because uniting the overlaps could cut the caps at other
  // places.
  const merge::TContourList env = BuildStrokeEnvelope(*path, ResolvedStrokeAttrs(Pen(20, TCapKind::ckRound)));
  ASSERT_EQ(env.size(), 1u);
  int cubics = 0;
  for (const TCurveSegment& s : env[0]->Segments()) {
    if (s.Kind != TSegmentKind::skCubic) continue;
    ++cubics;
    // The line runs from x = 0 to 100, so the half in which a cubic starts tells which end node is
    // the centre of its cap.
    const TMergePoint centre = s.P0.X > 50 ? TMergePoint{100, 0} : TMergePoint{0, 0};
    for (const double t : {0.25, 0.5, 0.75}) EXPECT_NEAR(merge::Distance(s.Eval(t), centre), 10, 0.01);
  }
  EXPECT_EQ(cubics, 4);  // each half circle cut at its quarter
  const TOutlineContours out = Expand(*line, Pen(20, TCapKind::ckRound));
  const merge::TMergeRect b = Box(out);
  EXPECT_NEAR(b.Left, -10, 0.01);
  EXPECT_NEAR(b.Right, 110, 0.01);
  // The rectangle of 2000 plus two half circles of radius 10, about 2314.16 together.
  EXPECT_NEAR(std::fabs(TotalLayerArea(out)), 2000 + kPi * 100, 0.5);
  // The same with quadratic caps on a quadratic-only path.
  const auto q = qmtest::Quadratic({{0, 0}, {50, 1, false}, {100, 0}}, false);
  const TOutlineContours qout = Expand(*q, Pen(20, TCapKind::ckRound), TBezierCurve::bcQuadraticTTF);
  ASSERT_EQ(qout.Count(), 1);
  EXPECT_EQ(qout[0].BezierCurve(), TBezierCurve::bcQuadraticTTF);
  EXPECT_NEAR(Box(qout).Right, 110, 0.05);
}

TEST(StrokeExpander, InsetRoundCapsStartBackOnTheSides) {
  const auto line = Line(0, 0, 100, 0);
  const auto path = PathToMergeContour(*line);
  const merge::TContourList env = BuildStrokeEnvelope(*path, ResolvedStrokeAttrs(Pen(20, TCapKind::ckInsetRound)));
  ASSERT_EQ(env.size(), 1u);
  bool capFromInset = false;
  // With a half thickness of 10 the cap leaves the sides at x = 95, 5 before the end node, at y =
  // 10 or -10.
  for (const TCurveSegment& s : env[0]->Segments())
    if (s.Kind == TSegmentKind::skCubic && std::fabs(s.P0.X - 95) < 1e-6 && std::fabs(std::fabs(s.P0.Y) - 10) < 1e-6)
      capFromInset = true;
  EXPECT_TRUE(capFromInset);
  EXPECT_NEAR(Box(Expand(*line, Pen(20, TCapKind::ckInsetRound))).Right, 105, 0.01);
  // Half thickness 5: no inset, an ordinary round cap of radius 5.
  EXPECT_NEAR(Box(Expand(*line, Pen(10, TCapKind::ckInsetRound))).Right, 105, 0.01);
  // The previous width also reached x = 105, so the height of the box is what tells the two shapes
  // apart.
  EXPECT_NEAR(Box(Expand(*line, Pen(10, TCapKind::ckInsetRound))).Bottom, 5, 0.01);
}

TEST(StrokeExpander, SquareCapsReachHalfTheThickness) {
  const auto line = Line(0, 0, 100, 0);
  const TOutlineContours out = Expand(*line, Pen(20, TCapKind::ckSquare));
  const merge::TMergeRect b = Box(out);
  EXPECT_NEAR(b.Left, -10, 1e-6);
  EXPECT_NEAR(b.Right, 110, 1e-6);
  // Each cap adds 10 to the length: 120 * 20.
  EXPECT_NEAR(std::fabs(TotalLayerArea(out)), 2400, 1e-6);
}

TEST(StrokeExpander, CalligraphicCapsCutHorizontallyOrFallBackToButt) {
  TStrokeAttrs a = Pen(30, TCapKind::ckCalligraphic, 10);
  const auto diagonal = Line(0, 0, 100, 100);
  const auto path = PathToMergeContour(*diagonal);
  const merge::TContourList env = BuildStrokeEnvelope(*path, ResolvedStrokeAttrs(a));
  ASSERT_EQ(env.size(), 1u);
  // The side ends lie at +-(n.x * 15, n.y * 5) from each end node, n = (-1, 1)/sqrt 2:
  // their mean height is the node's height, and the cut is horizontal there.
  int horizontalCuts = 0;
  // Counts line segments that are level and lie at the height of an end node, 0 or 100. Two are
  // expected, one cut for each end.
  for (const TCurveSegment& s : env[0]->Segments())
    if (s.Kind == TSegmentKind::skLine && std::fabs(s.P0.Y - s.P1.Y) < 1e-9 &&
        (std::fabs(s.P0.Y) < 1e-9 || std::fabs(s.P0.Y - 100) < 1e-9))
      ++horizontalCuts;
  EXPECT_EQ(horizontalCuts, 2);
  // Horizontal path: D.y is 0, so butt caps (vertical cuts at the nodes).
  const TOutlineContours flat = Expand(*Line(0, 0, 100, 0), a);
  const merge::TMergeRect b = Box(flat);
  EXPECT_NEAR(b.Left, 0, 1e-9);
  EXPECT_NEAR(b.Right, 100, 1e-9);
  EXPECT_NEAR(b.Bottom, 5, 1e-9);  // Height 10 across a horizontal path
}

TEST(StrokeExpander, RightAnglesAreMiteredAndHairpinsBevelled) {
  const auto corner = qmtest::Cubic({{0, 0}, {100, 0}, {100, 100}}, false);
  const merge::TMergeRect b = Box(Expand(*corner, Pen(20)));
  EXPECT_NEAR(b.Right, 110, 1e-6);  // the outer corner is sharp at (110, -10)
  EXPECT_NEAR(b.Top, -10, 1e-6);
  const TOutlineContours sharp = Expand(*corner, Pen(20));
  bool tip = false;
  // The miter tip has to be a real point of the contour; the box alone would not show that.
  for (const TTrueTypePoint* p : sharp[0])
    tip |= std::fabs(p->Coordinate.X - 110) < 1e-6 && std::fabs(p->Coordinate.Y + 10) < 1e-6;
  EXPECT_TRUE(tip);
  // A hairpin: in and out almost opposite; the miter tip would be far away.
  const auto hairpin = qmtest::Cubic({{0, 0}, {100, 0}, {0, 4}}, false);
  const merge::TMergeRect hb = Box(Expand(*hairpin, Pen(20)));
  // The path turns back at about 2.3 degrees, so a miter tip would lie about 50 half widths, some
  // 500 units, from the node. The limit of 4 half widths allows at most x = 140.
  EXPECT_LT(hb.Right, 100 + 10 * 4);
  EXPECT_GT(hb.Right, 100);
}

TEST(StrokeExpander, ClosedPathsGiveARingOrTheFilledOutside) {
  // Four cubic quarter arcs of radius 100, closed by default. A pen of 20 gives boundaries of
  // radius 110 and 90.
  auto circle = qmtest::Cubic({{100, 0}, {100, 55.23, false}, {55.23, 100, false}, {0, 100}, {-55.23, 100, false},
                               {-100, 55.23, false}, {-100, 0}, {-100, -55.23, false}, {-55.23, -100, false},
                               {0, -100}, {55.23, -100, false}, {100, -55.23, false}});
  const TOutlineContours ring = Expand(*circle, Pen(20));
  ASSERT_EQ(ring.Count(), 2);
  EXPECT_LT(Area(ring[0]) * Area(ring[1]), 0);  // opposite directions
  // The two areas have opposite signs, so their sum is the ring alone: 4000 * pi, about 12566. The
  // tolerance leaves room for the fitted curves.
  EXPECT_NEAR(std::fabs(TotalLayerArea(ring)), kPi * (110 * 110 - 90 * 90), 20);
  TStrokeAttrs fill = Pen(20);
  fill.Fill = true;
  const TOutlineContours filled = Expand(*circle, fill);
  // With Fill set the inner boundary is dropped and only the disc of radius 110 remains.
  ASSERT_EQ(filled.Count(), 1);
  EXPECT_NEAR(std::fabs(Area(filled[0])), kPi * 110 * 110, 30);
}

TEST(StrokeExpander, ThinPensGiveNothingAndHeightZeroMeansWidth) {
  const auto line = Line(0, 0, 100, 0);
  // A width of 0.09 is positive and so counts as stroked, yet it is too thin to give a contour.
  EXPECT_EQ(Expand(*line, Pen(0.09)).Count(), 0);
  EXPECT_EQ(Expand(*qmtest::Cubic({{0, 0}}, false), Pen(20)).Count(), 0);
  TOutlineContours out;
  // A null path or a null output is accepted and does nothing, so out stays empty.
  TStrokeExpander::Expand(nullptr, Pen(20), TBezierCurve::bcCubicCFF, &out);
  TStrokeExpander::Expand(line.get(), Pen(20), TBezierCurve::bcCubicCFF, nullptr);
  EXPECT_EQ(out.Count(), 0);
  EXPECT_NEAR(Box(Expand(*Line(0, 0, 0, 100), Pen(20, TCapKind::ckButt, 0))).Right, 10, 1e-9);
  const TStrokeAttrs r = ResolvedStrokeAttrs(Pen(20, TCapKind::ckButt, -3));
  // A negative height is replaced by the width in the same way as zero.
  EXPECT_EQ(r.Height, 20);
  EXPECT_EQ(r.MiterLimit, 4);
  // The width-only form: a round pen with round caps.
  TOutlineContours roundPen;
  TStrokeExpander::Expand(line.get(), 20.0, TBezierCurve::bcCubicCFF, &roundPen);
  EXPECT_NEAR(Box(roundPen).Right, 110, 0.01);
}

TEST(StrokeExpander, KeepingOverlapsReturnsTheRawEnvelope) {
  // A path that crosses itself.
  const auto cross = qmtest::Cubic({{0, 0}, {100, 100}, {100, 0}, {0, 100}}, false);
  TOutlineContours merged = Expand(*cross, Pen(10));
  TOutlineContours raw;
  {
    // The scope covers this one call; merged was computed before it with overlaps united.
    TStrokeKeepOverlapsScope keep(true);
    raw = Expand(*cross, Pen(10));
  }
  ASSERT_EQ(raw.Count(), 1);
  // United, the crossing's overlap and the inner loop are resolved into more contours.
  EXPECT_GT(merged.Count(), 1);
  EXPECT_GT(raw[0].Count(), merged[0].Count());
  const auto path = PathToMergeContour(*cross);
  TStrokeKeepOverlapsScope keep(true);
  const auto snap = RunStrokePipeline(*path, ResolvedStrokeAttrs(Pen(10)));
  EXPECT_EQ(snap->FMergeSnapshot, nullptr);
  // In this mode Rebuilt points into the snapshot itself, so it must not be used after the
  // snapshot is gone. The merge results stay empty because no union was run.
  EXPECT_EQ(snap->Rebuilt, &snap->FBypassRebuilt);
  EXPECT_EQ(snap->Raw, nullptr);
  EXPECT_EQ(snap->Source.size(), 1u);
  EXPECT_TRUE(snap->Reference.empty());
}

TEST(StrokeExpander, MastersUnderOneForcedScheduleMatchSegmentForSegment) {
  const auto masterA = qmtest::Cubic({{0, 0}, {200, 0, false}, {200, 100, false}, {0, 100}}, false);
  const auto masterB = qmtest::Cubic({{0, 0}, {0, 200, false}, {300, 200, false}, {300, 0}}, false);
  const TStrokeAttrs pen = ResolvedStrokeAttrs(Pen(50, TCapKind::ckRound));
  const auto a = PathToMergeContour(*masterA);
  const auto b = PathToMergeContour(*masterB);
  // Without the union the segments compared below are those of the envelope itself, not pieces cut
  // at the overlaps of each master.
  TStrokeKeepOverlapsScope keep(true);
  TStrokeScheduleContext ctx;
  TStrokeScheduleScope scope(&ctx);
  // The snapshot is a temporary that lives until the end of the statement, which is long enough to
  // read the count. Both free runs also record their splits in ctx.
  const size_t freeA = RunStrokePipeline(*a, pen)->Rebuilt->front()->SegmentCount();
  const size_t freeB = RunStrokePipeline(*b, pen)->Rebuilt->front()->SegmentCount();
  EXPECT_NE(freeA, freeB);
  ctx.ComputeUnion(1e-6);
  ctx.Mode = TStrokeScheduleMode::smForced;
  // The snapshots are kept in variables because ca and cb below refer to contours that they hold.
  const auto forcedA = RunStrokePipeline(*a, pen);
  const auto forcedB = RunStrokePipeline(*b, pen);
  ASSERT_EQ(forcedA->Rebuilt->size(), forcedB->Rebuilt->size());
  const auto& ca = *forcedA->Rebuilt->front();
  const auto& cb = *forcedB->Rebuilt->front();
  ASSERT_EQ(ca.SegmentCount(), cb.SegmentCount());
  for (int i = 0; i < ca.SegmentCount(); ++i)
    EXPECT_EQ(ca.Segments()[static_cast<size_t>(i)].Kind, cb.Segments()[static_cast<size_t>(i)].Kind) << i;
}

TEST(StrokePaths, PathConversionMakesImpliedPointsExplicit) {
  const auto q = qmtest::Quadratic({{0, 0}, {10, 10, false}, {20, 10, false}, {30, 0}}, false);
  const auto m = PathToMergeContour(*q);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->SegmentCount(), 2);
  // Halfway between the off-curve points (10, 10) and (20, 10), where two quadratics join.
  EXPECT_EQ(m->Segments()[0].P2, (TMergePoint{15, 10}));
  EXPECT_FALSE(m->Closed());
  // An open path without an on-curve point has no start, so there is no contour. A closed one can
  // start at an implied point.
  EXPECT_FALSE(PathToMergeContour(*qmtest::Quadratic({{0, 0, false}, {10, 10, false}}, false)));
  EXPECT_TRUE(PathToMergeContour(*qmtest::Quadratic({{0, 0, false}, {10, 10, false}})));  // closed: two implied points
  // An open cubic path with a dangling control point stops before it.
  const auto c = qmtest::Cubic({{0, 0}, {10, 0}, {20, 5, false}, {30, 5, false}}, false);
  ASSERT_EQ(PathToMergeContour(*c)->SegmentCount(), 1);
  // Back: quadratics in a cubic contour are raised exactly.
  const auto mixed = std::make_unique<merge::TContour>(
      0,
      merge::TCurveSegments{TCurveSegment::Quadratic({0, 0}, {30, 30}, {60, 0}),
                            TCurveSegment::Cubic({60, 0}, {60, -10}, {0, -10}, {0, 0})},
      true);
  const auto out = MergeContourToPath(mixed.get(), TBezierCurve::bcCubicCFF);
  // Three points for each of the two cubics: the start and two controls. The closing point equals
  // the first and is not repeated.
  ASSERT_EQ(out->Count(), 6);
  // Raising the degree puts the controls two thirds of the way from each end to the old control: 0
  // + 2/3 * 30 = 20, and 60 - 2/3 * 30 = 40.
  EXPECT_NEAR(out->Items(1)->Coordinate.X, 20, 1e-12);
  EXPECT_NEAR(out->Items(2)->Coordinate.X, 40, 1e-12);
  EXPECT_EQ(MergeContourToPath(nullptr, TBezierCurve::bcCubicCFF), nullptr);
}

TEST(StrokeTiming, SummaryText) {
  TStrokeTiming t;
  t.EnvelopeMs = 3;
  t.TotalMs = 4;
  // The total is the stored value and not the sum of the stages, which would be 3. A stage that
  // was not set prints as 0.
  EXPECT_EQ(t.Summary(), QStringLiteral("Envelope=3ms  Merge=0ms  Total=4ms"));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Signed area of an outline contour's drawn shape, Y up: positive for
// counter-clockwise.
double OutlineArea(const TContour& c) {
  const auto m = PathToMergeContour(c);
  return m ? qmtest::SignedArea(*m) : 0.0;
}

TEST(StrokeExpander, ResultsRunInTheirFormatsDirection) {
  // TrueType outer contours run clockwise, PostScript ones counter-clockwise,
  // whatever kind the path itself has.
  const auto qPath = qmtest::Quadratic({{0, 0}, {50, 40, false}, {100, 0}}, false);
  const auto cPath = qmtest::Cubic({{0, 0}, {30, 40, false}, {70, 40, false}, {100, 0}}, false);
  const auto linePath = qmtest::Cubic({{0, 0}, {100, 0}}, false);
  TStrokeAttrs pen = TStrokeAttrs::Default();
  pen.Width = 20;
  pen.CapStart = pen.CapEnd = TCapKind::ckRound;
  // Each path is expanded into both formats, so the direction has to follow the requested format
  // and not the format of the path.
  for (const TContour* path : {qPath.get(), cPath.get(), linePath.get()}) {
    for (const TBezierCurve kind : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF}) {
      TOutlineContours out;
      TStrokeExpander::Expand(path, pen, kind, &out);
      ASSERT_EQ(out.Count(), 1);
      EXPECT_EQ(out[0].BezierCurve(), kind);
      if (kind == TBezierCurve::bcQuadraticTTF)
        EXPECT_LT(OutlineArea(out[0]), 0) << int(path->BezierCurve());
      else
        EXPECT_GT(OutlineArea(out[0]), 0) << int(path->BezierCurve());
    }
  }
  // A TrueType ring: the outer boundary clockwise, the inner counter-clockwise.
  const auto square = qmtest::Quadratic(qmtest::SquarePoints(0, 0, 100, 100));
  TOutlineContours ring;
  TStrokeExpander::Expand(square.get(), pen, TBezierCurve::bcQuadraticTTF, &ring);
  ASSERT_EQ(ring.Count(), 2);
  const double a0 = OutlineArea(ring[0]);
  const double a1 = OutlineArea(ring[1]);
  // The outer boundary is picked by its larger absolute area, so the test does not depend on the
  // order in which the two contours are returned.
  EXPECT_LT(std::fabs(a0) > std::fabs(a1) ? a0 : a1, 0);
  EXPECT_GT(std::fabs(a0) > std::fabs(a1) ? a1 : a0, 0);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// One control point has a NaN coordinate, and the test repeats this for each cap kind because they
// build the ends differently. An empty result passes, since the loop then checks nothing; a
// contour that is returned must be finite throughout.
TEST(StrokeExpander, DamagedPointsGiveFiniteContoursOrNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const TCapKind cap : {TCapKind::ckButt, TCapKind::ckRound, TCapKind::ckInsetRound, TCapKind::ckSquare,
                             TCapKind::ckCalligraphic}) {
    const auto path = qmtest::Cubic({{0, 0}, {nan, 10, false}, {60, 40, false}, {100, 0}, {200, 0}}, false);
    TStrokeAttrs pen = TStrokeAttrs::Default();
    pen.Width = 20;
    pen.CapStart = pen.CapEnd = cap;
    TOutlineContours out;
    TStrokeExpander::Expand(path.get(), pen, TBezierCurve::bcCubicCFF, &out);
    for (int i = 0; i < out.Count(); ++i) EXPECT_TRUE(qmtest::AllFinite(out[i])) << int(cap);
  }
}

}  // namespace
}  // namespace qm
