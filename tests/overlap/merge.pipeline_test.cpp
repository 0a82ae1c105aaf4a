#include "overlap/merge.pipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "overlap/merge.curverebuild.h"
#include "overlap/mergehelpers.h"

namespace qm::merge {
namespace {

using qmtest::Circle;
using qmtest::Polygon;
using qmtest::SignedArea;
using qmtest::Square;

std::unique_ptr<TMergeDebugSnapshot> Merge(const TContourRefs& subject, const TContourRefs* clip,
                                         TMergeOperation op = TMergeOperation::moUnion) {
  TMergeOptions o = TMergeOptions::Default();
  o.Operation = op;
  return RunMergePipeline(subject, clip, o);
}

double TotalArea(const TContourList& list) {
  double a = 0;
  for (const auto& c : list) a += SignedArea(*c);
  return a;
}

std::vector<TMergePoint> Nodes(const TContour& c) {
  std::vector<TMergePoint> nodes;
  for (const TCurveSegment& s : c.Segments()) nodes.push_back(s.P0);
  return nodes;
}

TEST(MergePipeline, TwoSquaresUniteIntoOneOctagonStartingAtTheFirstStart) {
  const auto a = Polygon(1, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  const auto b = Polygon(2, {{1, 1}, {3, 1}, {3, 3}, {1, 3}});
  const auto snap = Merge({a.get(), b.get()}, nullptr);
  ASSERT_EQ(snap->RebuiltContours.size(), 1u);
  const TContour& r = *snap->RebuiltContours[0];
  ASSERT_EQ(r.SegmentCount(), 8);
  EXPECT_TRUE(r.IsLineOnly());
  EXPECT_TRUE(r.Closed());
  const std::vector<TMergePoint> expected{{0, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {0, 2}};
  EXPECT_EQ(Nodes(r), expected);
  EXPECT_NEAR(SignedArea(r), 7.0, 1e-9);
  // The stages are all kept.
  EXPECT_EQ(snap->OriginalSubjectContours.size(), 2u);
  EXPECT_TRUE(snap->OriginalClipContours.empty());
  EXPECT_EQ(snap->PreparedContours.size(), 2u);
  EXPECT_EQ(snap->RawClipperContours.size(), 1u);
  EXPECT_EQ(snap->PreparedMeta.VertexCount(), 8);
}

TEST(MergePipeline, TwoCirclesUniteIntoFragmentsOfTheirCurves) {
  const auto a = Circle(1, 0, 0, 100);
  const auto b = Circle(2, 120, 0, 100);
  const auto snap = Merge({a.get(), b.get()}, nullptr);
  ASSERT_EQ(snap->RebuiltContours.size(), 1u);
  const TContour& r = *snap->RebuiltContours[0];
  ASSERT_EQ(r.SegmentCount(), 8);
  // Surviving source nodes: (100,0) of a and (20,0) of b are inside; the rest stay.
  std::vector<TMergePoint> allowed{{0, 100}, {-100, 0}, {0, -100}, {120, 100}, {220, 0}, {120, -100}};
  int crossings = 0;
  for (const TCurveSegment& s : r.Segments()) {
    EXPECT_EQ(s.Kind, TSegmentKind::skCubic);
    const bool isSource = std::any_of(allowed.begin(), allowed.end(),
                                      [&](const TMergePoint& p) { return SamePoint(p, s.P0, 1e-9); });
    const bool isCrossing = std::fabs(s.P0.X - 60) < 0.01 && std::fabs(std::fabs(s.P0.Y) - 80) < 0.01;
    EXPECT_TRUE(isSource || isCrossing) << s.P0.X << "," << s.P0.Y;
    crossings += isCrossing;
    // The fragment's middle lies on one of the two circles.
    const TMergePoint mid = s.Eval(0.5);
    double best = 1e9;
    for (const TContour* src : {a.get(), b.get()})
      for (const TCurveSegment& ss : src->Segments()) best = std::min(best, qmtest::DistanceToCurve(mid, ss));
    EXPECT_LT(best, 0.01);
  }
  EXPECT_EQ(crossings, 2);
  EXPECT_GT(SignedArea(r), 0);
  // Union = both circles less their lens, the lens measured by the intersection.
  const TContourRefs clip{b.get()};
  const auto lens = Merge({a.get()}, &clip, TMergeOperation::moIntersection);
  ASSERT_EQ(lens->RebuiltContours.size(), 1u);
  EXPECT_EQ(lens->RebuiltContours[0]->SegmentCount(), 4);  // two pieces of each circle
  const double lensArea = SignedArea(*lens->RebuiltContours[0]);
  EXPECT_NEAR(lensArea, 2 * (100 * 100 * std::acos(0.6) - 60 * 80), 5.0);  // near the true circles' lens
  EXPECT_NEAR(SignedArea(r), 2 * SignedArea(*a) - lensArea, 0.2);
}

TEST(MergePipeline, BooleanOperationsOfTwoSquares) {
  const auto a = Square(1, 0, 0, 4, 4);
  const auto b = Square(2, 2, 2, 6, 6);
  const TContourRefs subj{a.get()};
  const TContourRefs clip{b.get()};
  const struct {
    TMergeOperation op;
    size_t contours;
    double area;
  } cases[] = {{TMergeOperation::moUnion, 1, 28},
               {TMergeOperation::moIntersection, 1, 4},
               {TMergeOperation::moDifference, 1, 12},
               {TMergeOperation::moXor, 2, 24}};
  for (const auto& c : cases) {
    const auto snap = Merge(subj, &clip, c.op);
    EXPECT_EQ(snap->RebuiltContours.size(), c.contours) << int(c.op);
    EXPECT_NEAR(TotalArea(snap->RebuiltContours), c.area, 1e-9) << int(c.op);
    EXPECT_EQ(snap->OriginalClipContours.size(), 1u);
  }
}

TEST(MergePipeline, DifferenceWithoutClipKeepsTheShapesAndTheirStarts) {
  const auto a = Circle(1, 0, 0, 50);
  const auto b = Polygon(2, {{300, 300}, {400, 300}, {400, 400}, {300, 400}});
  const TContourRefs none;
  const auto snap = Merge({a.get(), b.get()}, &none, TMergeOperation::moDifference);
  ASSERT_EQ(snap->RebuiltContours.size(), 2u);
  const TContour& ra = *snap->RebuiltContours[0];
  ASSERT_EQ(ra.SegmentCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const TCurveSegment& got = ra.Segments()[static_cast<size_t>(i)];
    const TCurveSegment& src = a->Segments()[static_cast<size_t>(i)];
    EXPECT_EQ(got.Kind, TSegmentKind::skCubic);
    for (const double t : {0.0, 0.3, 1.0}) EXPECT_LT(Distance(got.Eval(t), src.Eval(t)), 2e-3);
  }
  EXPECT_EQ(Nodes(*snap->RebuiltContours[1]).front(), (TMergePoint{300, 300}));
}

TEST(MergePipeline, EmptyResultsAndIgnoredOpenContours) {
  const auto a = Square(1, 0, 0, 1, 1);
  const auto b = Square(2, 5, 5, 6, 6);
  const TContourRefs clip{b.get()};
  EXPECT_TRUE(Merge({a.get()}, &clip, TMergeOperation::moIntersection)->RebuiltContours.empty());
  const auto open = Polygon(3, {{0, 0}, {10, 0}, {10, 10}}, false);
  const auto onlyOpen = Merge({open.get()}, nullptr);
  EXPECT_TRUE(onlyOpen->RebuiltContours.empty());
  EXPECT_TRUE(onlyOpen->OriginalContours.empty());
  const auto mixed = Merge({open.get(), a.get()}, nullptr);
  ASSERT_EQ(mixed->RebuiltContours.size(), 1u);
  EXPECT_NEAR(SignedArea(*mixed->RebuiltContours[0]), 1.0, 1e-12);
  EXPECT_TRUE(Merge({}, nullptr)->RebuiltContours.empty());
}

TEST(MergePipeline, ExtraVertexOnAStraightSideGoes) {
  const auto r = Polygon(1, {{0, 0}, {5, 0}, {10, 0}, {10, 4}, {0, 4}});
  const auto snap = Merge({r.get()}, nullptr);
  ASSERT_EQ(snap->RebuiltContours.size(), 1u);
  EXPECT_EQ(snap->RebuiltContours[0]->SegmentCount(), 4);
}

TEST(MergePipeline, WithoutSplittingCrossingsStillFallOnTheCurves) {
  const auto a = Circle(1, 0, 0, 100);
  const auto b = Circle(2, 120, 0, 100);
  TMergeOptions o = TMergeOptions::Default();
  o.SplitCurves = false;
  const auto snap = RunMergePipeline({a.get(), b.get()}, nullptr, o);
  ASSERT_EQ(snap->RebuiltContours.size(), 1u);
  const TContour& r = *snap->RebuiltContours[0];
  // Each crossing is found on one circle's chord only, so one short line may
  // join it to the other circle; every other piece is a fragment of a curve.
  int cubics = 0;
  for (const TCurveSegment& s : r.Segments()) cubics += s.Kind == TSegmentKind::skCubic;
  EXPECT_GE(cubics, 8);
  EXPECT_LE(r.SegmentCount(), 10);
  // Short of the split result by no more than the two chord segments (of
  // about 14 units at 0.25 sag) cut off at the crossings.
  const auto split = Merge({a.get(), b.get()}, nullptr);
  EXPECT_NEAR(SignedArea(r), SignedArea(*split->RebuiltContours[0]), 5.0);
}

TEST(MergePipeline, ResultOrderFollowsTheOriginals) {
  // The clip's island comes first in clipper order but is grouped after the subject's.
  const auto far = Square(1, 100, 100, 110, 110);
  const auto near = Square(2, 0, 0, 10, 10);
  const auto snap = Merge({far.get(), near.get()}, nullptr);
  ASSERT_EQ(snap->RebuiltContours.size(), 2u);
  EXPECT_EQ(Nodes(*snap->RebuiltContours[0]).front(), (TMergePoint{100, 100}));
  EXPECT_EQ(Nodes(*snap->RebuiltContours[1]).front(), (TMergePoint{0, 0}));
}

TEST(MergePipeline, HugeCoordinatesRaiseTheMergeError) {
  const auto a = Square(1, 0, 0, 1e16, 1e16);
  EXPECT_THROW(Merge({a.get()}, nullptr), EMergeError);
}

TEST(MergePipeline, TimingSummaryText) {
  TPipelineTiming t;
  t.FilterMs = 1;
  t.TotalMs = 7;
  EXPECT_EQ(t.Summary(),
            QStringLiteral("Filter=1ms  SplitCurves=0ms  BuildPrepared=0ms  Clipper=0ms  Rebuild=0ms  Reorder=0ms  Total=7ms"));
}

TEST(ClipperAdapter, TrimCollinearDropsStraightVerticesAndSpikes) {
  using clipper::Path64;
  const Path64 straight{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(clipper::TrimCollinear(straight).size(), 4u);
  const Path64 spike{{0, 0}, {10, 0}, {20, 0}, {10, 0}, {10, 10}, {0, 10}};  // runs out and back
  const Path64 trimmed = clipper::TrimCollinear(spike);
  EXPECT_EQ(trimmed.size(), 4u);
  const Path64 dup{{0, 0}, {0, 0}, {10, 0}, {10, 10}};
  EXPECT_EQ(clipper::TrimCollinear(dup).size(), 3u);
  EXPECT_TRUE(clipper::TrimCollinear({{0, 0}, {5, 5}, {10, 10}}).empty());
  EXPECT_TRUE(clipper::TrimCollinear({{0, 0}, {5, 5}}).empty());
  // Nearly straight is kept: no tolerance.
  EXPECT_EQ(clipper::TrimCollinear({{0, 0}, {5, 1}, {10, 0}, {5, 10}}).size(), 4u);
}

TEST(ClipperAdapter, OrientationAndFillRules) {
  using clipper::Path64;
  const Path64 cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const auto out = clipper::BooleanOp(clipper::ClipType::Union, clipper::FillRule::NonZero, {cw}, {});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(clipper::Area(out[0]), 100.0);  // outer boundaries come back positive
  // Two nested squares of the same direction: non-zero fills the whole, even-odd leaves a hole.
  const Path64 inner{{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  const Path64 outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  double area = 0;
  for (const auto& p : clipper::BooleanOp(clipper::ClipType::Union, clipper::FillRule::EvenOdd, {outer, inner}, {}))
    area += clipper::Area(p);
  EXPECT_EQ(area, 64.0);
  area = 0;
  for (const auto& p : clipper::BooleanOp(clipper::ClipType::Union, clipper::FillRule::NonZero, {outer, inner}, {}))
    area += clipper::Area(p);
  EXPECT_EQ(area, 100.0);
  EXPECT_THROW(clipper::BooleanOp(clipper::ClipType::Union, clipper::FillRule::NonZero,
                                  {{{0, 0}, {clipper::kMaxCoord + 1, 0}, {0, 5}}}, {}),
               EMergeError);
}

}  // namespace
}  // namespace qm::merge

namespace qm::merge {
namespace {

TEST(MergePipeline, NonFinitePointsAreLeftOutWithoutHarm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A square whose extra corner and a curve's control point are damaged,
  // overlapping a sound circle.
  const auto damaged = std::make_unique<TContour>(
      1,
      TCurveSegments{TCurveSegment::Line({0, 0}, {100, 0}), TCurveSegment::Line({100, 0}, {nan, inf}),
                     TCurveSegment::Line({nan, inf}, {100, 100}),
                     TCurveSegment::Cubic({100, 100}, {60, nan}, {40, 120}, {0, 100}), TCurveSegment::Line({0, 100}, {0, 0})},
      true);
  const auto circle = qmtest::Circle(2, 100, 50, 30);
  for (const bool split : {true, false}) {
    TMergeOptions o;
    o.SplitCurves = split;
    const auto snap = RunMergePipeline({damaged.get(), circle.get()}, nullptr, o);
    ASSERT_FALSE(snap->RebuiltContours.empty());
    for (const auto& c : snap->RebuiltContours)
      for (const TCurveSegment& s : c->Segments())
        for (const TMergePoint& p : {s.P0, s.P1, s.P2, s.P3}) {
          EXPECT_TRUE(std::isfinite(p.X));
          EXPECT_TRUE(std::isfinite(p.Y));
        }
  }
}

}  // namespace
}  // namespace qm::merge
