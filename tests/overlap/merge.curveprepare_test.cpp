#include "overlap/merge.curveprepare.h"

#include <gtest/gtest.h>

#include "overlap/mergehelpers.h"

namespace qm::merge {
namespace {

using qmtest::Circle;
using qmtest::Polygon;

// Every piece joins its neighbour, carries its source interval and lies on the source.
void ExpectPiecesTraceSource(const TContour& split, const TContour& source) {
  for (int i = 0; i < split.SegmentCount(); ++i) {
    const TCurveSegment& s = split.Segments()[static_cast<size_t>(i)];
    ASSERT_GE(s.OriginalSegmentIndex, 0);
    ASSERT_LT(s.OriginalSegmentIndex, source.SegmentCount());
    const TCurveSegment& src = source.Segments()[static_cast<size_t>(s.OriginalSegmentIndex)];
    for (const double u : {0.0, 0.5, 1.0}) {
      const TMergePoint a = s.Eval(u);
      const TMergePoint b = src.Eval(s.OriginalT0 + u * (s.OriginalT1 - s.OriginalT0));
      EXPECT_NEAR(a.X, b.X, 1e-9);
      EXPECT_NEAR(a.Y, b.Y, 1e-9);
    }
    const TCurveSegment& next = split.Segments()[static_cast<size_t>((i + 1) % split.SegmentCount())];
    EXPECT_TRUE(SamePoint(s.EndPoint(), next.StartPoint(), 1e-9)) << "piece " << i;
  }
}

TEST(IntersectChords, CrossingParallelAndTolerance) {
  double s = 0, t = 0;
  TMergePoint p;
  ASSERT_TRUE(IntersectChords({0, 0}, {4, 4}, {0, 4}, {4, 0}, 1e-5, s, t, p));
  EXPECT_DOUBLE_EQ(s, 0.5);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_EQ(p, (TMergePoint{2, 2}));
  EXPECT_FALSE(IntersectChords({0, 0}, {4, 0}, {0, 1}, {4, 1}, 1e-5, s, t, p));
  EXPECT_FALSE(IntersectChords({0, 0}, {4, 0}, {1, 0}, {3, 0}, 1e-5, s, t, p));  // collinear overlap
  EXPECT_FALSE(IntersectChords({0, 0}, {1, 0}, {2, -1}, {2, 1}, 1e-5, s, t, p));  // short of the other chord
  // Within the tolerance beyond an end, clamped back onto the chord.
  ASSERT_TRUE(IntersectChords({0, 0}, {1, 0}, {1.000001, -1}, {1.000001, 1}, 1e-5, s, t, p));
  EXPECT_EQ(s, 1.0);
}

TEST(SplitParams, UniqueWithinEpsilonAndEndTest) {
  std::vector<double> list{0, 1};
  AddUniqueParam(list, 0.5, 1e-6);
  AddUniqueParam(list, 0.5000005, 1e-6);
  AddUniqueParam(list, 0.500002, 1e-6);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_TRUE(IsEndParam(1e-7, 1e-6));
  EXPECT_TRUE(IsEndParam(1 - 1e-7, 1e-6));
  EXPECT_FALSE(IsEndParam(0.01, 1e-6));
}

TEST(SplitCurves, TwoOverlappingCirclesGainTwoCutsEach) {
  const auto a = Circle(1, 0, 0, 100);
  const auto b = Circle(2, 120, 0, 100);
  const TContourList out = TCurvePrepare::SplitCurves({a.get(), b.get()}, TCurveSplitOptions::Default());
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->Id(), 1);
  EXPECT_EQ(out[1]->Id(), 2);
  EXPECT_EQ(out[0]->SegmentCount(), 6);
  EXPECT_EQ(out[1]->SegmentCount(), 6);
  ExpectPiecesTraceSource(*out[0], *a);
  ExpectPiecesTraceSource(*out[1], *b);
  // Both circles are cut at the same points, the curves' crossings near
  // (60, +-80), not where their flattening chords cross.
  std::vector<TMergePoint> cutsA, cutsB;
  for (const TCurveSegment& s : out[0]->Segments())
    if (s.OriginalT0 > 0) cutsA.push_back(s.P0);
  for (const TCurveSegment& s : out[1]->Segments())
    if (s.OriginalT0 > 0) cutsB.push_back(s.P0);
  ASSERT_EQ(cutsA.size(), 2u);
  ASSERT_EQ(cutsB.size(), 2u);
  for (const TMergePoint& p : cutsA) {
    EXPECT_NEAR(p.X, 60, 1e-6);
    EXPECT_NEAR(std::fabs(p.Y), 80, 0.01);
    EXPECT_TRUE(SamePoint(p, cutsB[0], 1e-6) || SamePoint(p, cutsB[1], 1e-6));
  }
  // The input is untouched.
  EXPECT_EQ(a->SegmentCount(), 4);
}

TEST(SplitCurves, CurveAgainstLineCutsBothButLinesAloneStay) {
  // A bump crossing the top edge of a rectangle.
  const auto rect = Polygon(1, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  const auto bump = std::make_unique<TContour>(
      2, TCurveSegments{TCurveSegment::Quadratic({20, 30}, {50, 100}, {80, 30}), TCurveSegment::Line({80, 30}, {20, 30})},
      true);
  const TContourList out = TCurvePrepare::SplitCurves({rect.get(), bump.get()}, TCurveSplitOptions::Default());
  EXPECT_EQ(out[0]->SegmentCount(), 6);  // the top line cut twice
  EXPECT_EQ(out[1]->SegmentCount(), 4);  // the quadratic cut twice
  ExpectPiecesTraceSource(*out[0], *rect);
  ExpectPiecesTraceSource(*out[1], *bump);

  const auto cross = Polygon(3, {{-10, 25}, {200, 25}, {200, 30}, {-10, 30}});
  const TContourList lines = TCurvePrepare::SplitCurves({rect.get(), cross.get()}, TCurveSplitOptions::Default());
  EXPECT_EQ(lines[0]->SegmentCount(), 4);
  EXPECT_EQ(lines[1]->SegmentCount(), 4);
  TCurveSplitOptions all = TCurveSplitOptions::Default();
  all.CurvesOnly = false;
  const TContourList cut = TCurvePrepare::SplitCurves({rect.get(), cross.get()}, all);
  EXPECT_EQ(cut[0]->SegmentCount(), 8);  // both sides cut twice
  EXPECT_EQ(cut[1]->SegmentCount(), 8);
}

TEST(SplitCurves, JointsAndCollinearTouchesRecordNothing) {
  // Two circles touching at one node (the west node of one on the east node of the other).
  const auto a = Circle(1, 0, 0, 50);
  const auto b = Circle(2, 100, 0, 50);
  const TContourList out = TCurvePrepare::SplitCurves({a.get(), b.get()}, TCurveSplitOptions::Default());
  EXPECT_EQ(out[0]->SegmentCount(), 4);
  EXPECT_EQ(out[1]->SegmentCount(), 4);
  // A dome standing on the whole top edge of a square: the shared stretch
  // is collinear and the dome's ends are corners of the square.
  const auto sq = Polygon(3, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto dome = std::make_unique<TContour>(
      4, TCurveSegments{TCurveSegment::Line({10, 10}, {0, 10}), TCurveSegment::Quadratic({0, 10}, {5, 20}, {10, 10})},
      true);
  const TContourList touch = TCurvePrepare::SplitCurves({sq.get(), dome.get()}, TCurveSplitOptions::Default());
  EXPECT_EQ(touch[0]->SegmentCount(), 4);
  EXPECT_EQ(touch[1]->SegmentCount(), 2);
}

TEST(SplitCurves, LoopInsideOneCubicIsCut) {
  // Control points crossed over: the cubic crosses itself once.
  const TCurveSegment loop = TCurveSegment::Cubic({0, 0}, {100, 100}, {-50, 100}, {50, 0});
  const auto c = std::make_unique<TContour>(1, TCurveSegments{loop, TCurveSegment::Line({50, 0}, {0, 0})}, true);
  const TContourList out = TCurvePrepare::SplitCurves({c.get()}, TCurveSplitOptions::Default());
  EXPECT_EQ(out[0]->SegmentCount(), 4);  // cut at both parameters of the self-crossing
  ExpectPiecesTraceSource(*out[0], *c);
  // The two cut points coincide: the crossing.
  const TMergePoint p1 = out[0]->Segments()[0].EndPoint();
  const TMergePoint p2 = out[0]->Segments()[1].EndPoint();
  EXPECT_LT(Distance(p1, p2), 0.5);
}

TEST(SplitCurves, UncutSegmentsStillCarryTheirSource) {
  const auto c = Circle(9, 0, 0, 10);
  const TContourList out = TCurvePrepare::SplitCurves({c.get()}, TCurveSplitOptions::Default());
  ASSERT_EQ(out[0]->SegmentCount(), 4);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(out[0]->Segments()[static_cast<size_t>(j)].OriginalSegmentIndex, j);
    EXPECT_EQ(out[0]->Segments()[static_cast<size_t>(j)].OriginalT0, 0.0);
    EXPECT_EQ(out[0]->Segments()[static_cast<size_t>(j)].OriginalT1, 1.0);
  }
}

TEST(SplitCurves, SegmentsBeyondSixteenBitsAreCutOnTheirOwnContour) {
  // A first contour of 65,537 segments whose last is a curve crossing the
  // second contour's curve: with a 16-bit packed key its cut would land on
  // segment 0 of the second contour.
  constexpr int kLines = 65536;
  TCurveSegments segs;
  for (int i = 0; i < kLines; ++i) segs.push_back(TCurveSegment::Line({i * 0.01, 0}, {(i + 1) * 0.01, 0}));
  const TMergePoint end{kLines * 0.01, 0};
  segs.push_back(TCurveSegment::Quadratic(end, {end.X / 2, -200}, {0, 0}));
  const auto big = std::make_unique<TContour>(1, segs, true);
  const auto other = std::make_unique<TContour>(
      2, TCurveSegments{TCurveSegment::Quadratic({300, -150}, {350, 0}, {400, -150}), TCurveSegment::Line({400, -150}, {300, -150})},
      true);
  const TContourList out = TCurvePrepare::SplitCurves({big.get(), other.get()}, TCurveSplitOptions::Default());
  EXPECT_EQ(out[0]->SegmentCount(), kLines + 1 + 2);
  EXPECT_EQ(out[1]->SegmentCount(), 2 + 2);
  EXPECT_EQ(out[1]->Segments()[0].OriginalSegmentIndex, 0);
  EXPECT_EQ(out[1]->Segments()[3].OriginalSegmentIndex, 1);
}

}  // namespace
}  // namespace qm::merge
