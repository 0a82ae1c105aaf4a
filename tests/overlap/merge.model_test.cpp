#include "overlap/merge.model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "overlap/mergehelpers.h"

namespace qm::merge {
namespace {

using qmtest::Polygon;

const TCurveSegment kCubic = TCurveSegment::Cubic({0, 0}, {10, 30}, {40, 30}, {50, 0});
const TCurveSegment kQuad = TCurveSegment::Quadratic({0, 0}, {25, 40}, {50, 0});

void ExpectNear(const TMergePoint& a, const TMergePoint& b, double tol = 1e-9) {
  EXPECT_NEAR(a.X, b.X, tol);
  EXPECT_NEAR(a.Y, b.Y, tol);
}

TEST(MergeRect, EmptyIncludeInflateAndTouching) {
  TMergeRect r = TMergeRect::Empty();
  EXPECT_TRUE(r.IsEmpty());
  r.Inflate(5);
  EXPECT_TRUE(r.IsEmpty());
  r.Include({3, -2});
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_EQ(r.Left, 3);
  EXPECT_EQ(r.Bottom, -2);
  r.Include({-1, 4});
  EXPECT_EQ(r.Left, -1);
  EXPECT_EQ(r.Top, -2);
  EXPECT_EQ(r.Right, 3);
  EXPECT_EQ(r.Bottom, 4);
  const TMergeRect a = TMergeRect::FromPoints({0, 0}, {1, 1});
  EXPECT_TRUE(a.Intersects(TMergeRect::FromPoints({1, 0}, {2, 1})));  // shared edge
  EXPECT_TRUE(a.Intersects(TMergeRect::FromPoints({1, 1}, {2, 2})));  // shared corner
  EXPECT_FALSE(a.Intersects(TMergeRect::FromPoints({1.0001, 0}, {2, 1})));
  EXPECT_FALSE(a.Intersects(TMergeRect::Empty()));
  EXPECT_FALSE(TMergeRect::Empty().Intersects(a));
}

TEST(MergeTypes, SamePointIsASquareAndLineDistanceIsUnclamped) {
  EXPECT_TRUE(SamePoint({0, 0}, {1, 1}, 1.0));  // diagonal distance 1.41 still inside the square
  EXPECT_FALSE(SamePoint({0, 0}, {1.01, 0}, 1.0));
  EXPECT_DOUBLE_EQ(DistanceToLine({100, 5}, {0, 0}, {1, 0}), 5.0);  // foot far beyond B
  EXPECT_DOUBLE_EQ(DistanceToLine({3, 4}, {0, 0}, {0, 0}), 5.0);    // degenerate line: distance to A
}

TEST(CurveSegment, ConstructorsFillUnusedPointsAndEvalEnds) {
  const TCurveSegment l = TCurveSegment::Line({1, 2}, {3, 4});
  EXPECT_EQ(l.P2, (TMergePoint{3, 4}));
  EXPECT_EQ(l.P3, (TMergePoint{3, 4}));
  EXPECT_EQ(l.OriginalSegmentIndex, -1);
  EXPECT_EQ(kQuad.P3, kQuad.P2);
  for (const TCurveSegment& s : {l, kQuad, kCubic}) {
    ExpectNear(s.Eval(0), s.StartPoint());
    ExpectNear(s.Eval(1), s.EndPoint());
  }
  ExpectNear(kCubic.Eval(0.5), {25, 22.5});
  ExpectNear(kQuad.Eval(0.5), {25, 20});
}

TEST(CurveSegment, SplitHalvesTraceTheCurve) {
  for (const TCurveSegment& s : {TCurveSegment::Line({0, 0}, {10, 4}), kQuad, kCubic}) {
    TCurveSegment l, r;
    s.SplitAt(0.3, l, r);
    EXPECT_EQ(l.Kind, s.Kind);
    for (const double u : {0.0, 0.25, 0.5, 1.0}) {
      ExpectNear(l.Eval(u), s.Eval(0.3 * u));
      ExpectNear(r.Eval(u), s.Eval(0.3 + 0.7 * u));
    }
    s.SplitAt(7, l, r);  // clamped to 1
    ExpectNear(l.EndPoint(), s.EndPoint());
  }
}

TEST(CurveSegment, ExtractFragmentCases) {
  TCurveSegment src = kCubic;
  src.OriginalSegmentIndex = 3;
  src.OriginalT0 = 0.2;
  src.OriginalT1 = 0.6;
  const TCurveSegment whole = src.ExtractFragment(0, 1);
  EXPECT_EQ(whole.OriginalSegmentIndex, 3);
  EXPECT_EQ(whole.OriginalT0, 0.2);
  const TCurveSegment clamped = src.ExtractFragment(-0.5, 2);
  EXPECT_EQ(clamped.OriginalSegmentIndex, 3);
  EXPECT_EQ(clamped.P1, src.P1);

  const TCurveSegment a = src.ExtractFragment(0.3, 0.7);
  const TCurveSegment b = src.ExtractFragment(0.7, 0.3);
  for (const double u : {0.0, 0.4, 1.0}) {
    ExpectNear(a.Eval(u), src.Eval(0.3 + 0.4 * u));
    ExpectNear(b.Eval(u), a.Eval(u));
  }
  EXPECT_EQ(a.OriginalSegmentIndex, -1);
  EXPECT_EQ(a.OriginalT0, 0.0);
  EXPECT_EQ(a.OriginalT1, 1.0);

  const TCurveSegment dot = src.ExtractFragment(0.4, 0.4);
  EXPECT_EQ(dot.Kind, TSegmentKind::skLine);
  ExpectNear(dot.P0, src.Eval(0.4));
  ExpectNear(dot.P1, src.Eval(0.4));

  for (const auto& [t0, t1] : {std::pair{0.0, 0.5}, std::pair{0.5, 1.0}}) {
    const TCurveSegment f = src.ExtractFragment(t0, t1);
    ExpectNear(f.Eval(0.5), src.Eval((t0 + t1) / 2));
    EXPECT_EQ(f.OriginalSegmentIndex, -1);
  }
}

TEST(CurveSegment, ReversedRunsBackAndKeepsTheSourceInterval) {
  TCurveSegment f = kCubic.ExtractFragment(0.25, 0.75);
  f.OriginalSegmentIndex = 1;
  f.OriginalT0 = 0.25;
  f.OriginalT1 = 0.75;
  const TCurveSegment r = f.Reversed();
  ExpectNear(r.Eval(0.2), f.Eval(0.8));
  EXPECT_EQ(r.OriginalSegmentIndex, 1);
  EXPECT_LT(r.OriginalT0, r.OriginalT1);
  const TCurveSegment q = kQuad.Reversed();
  EXPECT_EQ(q.P0, kQuad.P2);
  EXPECT_EQ(q.P2, kQuad.P0);
  EXPECT_EQ(TCurveSegment::Line({0, 0}, {1, 2}).Reversed().P1, (TMergePoint{0, 0}));
}

TEST(CurveSegment, BoundsAndFlatness) {
  const TMergeRect b = kCubic.Bounds();
  EXPECT_EQ(b.Top, 0);
  EXPECT_EQ(b.Bottom, 30);  // control points, not the tight 22.5
  EXPECT_EQ(TCurveSegment::Line({0, 0}, {5, 5}).Flatness(), 0.0);
  EXPECT_DOUBLE_EQ(kQuad.Flatness(), 40.0);
  EXPECT_DOUBLE_EQ(kCubic.Flatness(), 30.0);
}

TEST(CurveSegment, FlatteningStaysWithinToleranceInParameterOrder) {
  for (const double tol : {0.25, 0.01}) {
    const auto samples = kCubic.FlattenSamples(tol);
    ASSERT_GE(samples.size(), 3u);
    EXPECT_EQ(samples.front().T, 0.0);
    EXPECT_EQ(samples.back().T, 1.0);
    ExpectNear(samples.back().Point, kCubic.EndPoint(), 0);
    for (size_t i = 1; i < samples.size(); ++i) {
      ASSERT_GT(samples[i].T, samples[i - 1].T);
      const double tm = (samples[i].T + samples[i - 1].T) / 2;
      const TMergePoint mid = (samples[i].Point + samples[i - 1].Point) * 0.5;
      EXPECT_LE(Distance(kCubic.Eval(tm), mid), tol + 1e-9);
    }
  }
  // A tolerance of 0 means 1e-6.
  EXPECT_EQ(kCubic.FlattenSamples(0).size(), kCubic.FlattenSamples(1e-6).size());
  EXPECT_EQ(kCubic.Flatten(0.25).size(), kCubic.FlattenSamples(0.25).size());
}

TEST(CurveSegment, FlatteningDegenerateCurves) {
  const auto flat = TCurveSegment::Quadratic({0, 0}, {5, 0}, {10, 0}).FlattenSamples(0.25);
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[1].T, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto bad = TCurveSegment::Cubic({1, 2}, {nan, 0}, {5, 5}, {9, 9}).FlattenSamples(0.25);
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad[0].T, 0.0);
  EXPECT_EQ(bad[1].T, 1.0);
  EXPECT_EQ(bad[1].Point, (TMergePoint{1, 2}));
}

TEST(MergeContour, EmptyContour) {
  const TContour c(1, {}, true);
  EXPECT_EQ(c.PointCount(), 0);
  EXPECT_TRUE(c.IsLineOnly());
  EXPECT_TRUE(c.Bounds().IsEmpty());
  EXPECT_TRUE(c.FlattenToPoints(0.25).empty());
}

TEST(MergeContour, FlattenDropsRepeatsAndTheClosingPoint) {
  const auto square = Polygon(1, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_EQ(square->FlattenToPoints(0.25).size(), 4u);
  EXPECT_EQ(square->PointCount(), 4);
  const auto repeated = Polygon(2, {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_EQ(repeated->FlattenToPoints(0.25).size(), 4u);
  const auto open = Polygon(3, {{0, 0}, {2, 0}, {2, 2}}, false);
  EXPECT_EQ(open->PointCount(), 3);
  EXPECT_EQ(open->FlattenToPoints(0.25).size(), 3u);
  // An open contour ending on its start keeps the end point.
  const auto loop = Polygon(4, {{0, 0}, {2, 0}, {2, 2}, {0, 0}}, false);
  EXPECT_EQ(loop->FlattenToPoints(0.25).size(), 4u);
  const TMergeRect b = qmtest::Circle(5, 10, 0, 5)->Bounds();
  EXPECT_EQ(b.Left, 5);
  EXPECT_EQ(b.Right, 15);
  EXPECT_FALSE(qmtest::Circle(5, 10, 0, 5)->IsLineOnly());
}

TEST(MergeContour, CloneCopiesIdSegmentsAndClosedFlag) {
  const auto c = qmtest::Circle(7, 0, 0, 10);
  const auto copy = c->Clone();
  EXPECT_EQ(copy->Id(), 7);
  EXPECT_TRUE(copy->Closed());
  ASSERT_EQ(copy->SegmentCount(), 4);
  EXPECT_EQ(copy->Segments()[2].P1, c->Segments()[2].P1);
}

TEST(LineContour, BuildsLinesFromPoints) {
  const TLineContour one(1, {{3, 3}}, true);
  ASSERT_EQ(one.SegmentCount(), 1);
  EXPECT_EQ(one.Segments()[0].P0, one.Segments()[0].P1);
  EXPECT_EQ(TLineContour(1, {{3, 3}}, false).SegmentCount(), 0);
  const std::vector<TMergePoint> pts{{0, 0}, {4, 0}, {4, 3}};
  const TLineContour closed(2, pts, true);
  EXPECT_EQ(closed.SegmentCount(), 3);
  EXPECT_EQ(closed.Segments()[2].P1, pts[0]);
  EXPECT_EQ(closed.Points(), pts);
  const TLineContour open(3, pts, false);
  EXPECT_EQ(open.SegmentCount(), 2);
  EXPECT_EQ(open.Points(), pts);
  const auto clone = open.Clone();
  ASSERT_NE(dynamic_cast<TLineContour*>(clone.get()), nullptr);
  EXPECT_EQ(static_cast<TLineContour&>(*clone).Points(), pts);
  EXPECT_FALSE(clone->Closed());
}

}  // namespace
}  // namespace qm::merge
