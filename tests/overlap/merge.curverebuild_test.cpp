/*
 * Turns the integer paths of a merge back into contours of lines and curves, and checks each stage
 * of it. A path vertex is first attributed to source segments, as references of contour, segment
 * and parameter; corner vertices then gain references to the neighbouring segments. An edge is
 * resolved by finding a segment that both its ends refer to, and the direction of the parameters
 * tells whether it runs forwards or backwards. The early tests feed hand-made references, the
 * later ones use prepared contours or run the whole pipeline.
 */
#include "overlap/merge.curverebuild.h"

#include <gtest/gtest.h>

#include "overlap/merge.pipeline.h"
#include "overlap/mergehelpers.h"

namespace qm::merge {
namespace {

using qmtest::Polygon;

// Goes through AddRef(), so the references obey the same rules as real ones and keep the order
// given.
TPointAttribution At(std::initializer_list<TSegRef> refs) {
  TPointAttribution a;
  for (const TSegRef& r : refs) a.AddRef(r);
  return a;
}

TEST(PointAttribution, IgnoresInvalidAndRepeatedReferences) {
  TPointAttribution a;
  a.AddRef(InvalidSegRef());
  EXPECT_FALSE(a.Matched);
  for (int i = 0; i < 20; ++i) a.AddRef(MakeSegRef(1, i, 0.5));  // grows past its first 8 entries
  // Differs from the stored reference to segment 3 by only 1e-10 in the parameter, so it counts as
  // a repeat and the total stays at 20.
  a.AddRef(MakeSegRef(1, 3, 0.5 + 1e-10));
  EXPECT_TRUE(a.Matched);
  EXPECT_EQ(a.RefCount, 20);
}

TEST(ResolveEdge, ForwardCurveThenLineThenReversedCurve) {
  // The three segments all run between the same two points, so only the references, not the
  // positions, can decide which one an edge follows.
  const auto c = std::make_unique<TContour>(
      1,
      TCurveSegments{TCurveSegment::Quadratic({0, 0}, {5, 10}, {10, 0}), TCurveSegment::Line({10, 0}, {0, 0}),
                     TCurveSegment::Quadratic({0, 0}, {5, -10}, {10, 0})},
      true);
  // Holds plain pointers: c keeps ownership and has to outlive the list.
  const TContourRefs src{c.get()};
  // Backwards on segment 0, forwards on segment 2: the forward one wins.
  TEdgeInfo e = TCurveRebuilder::ResolveEdge(At({MakeSegRef(1, 0, 0.8), MakeSegRef(1, 2, 0.2)}),
                                             At({MakeSegRef(1, 0, 0.3), MakeSegRef(1, 2, 0.6)}), src);
  EXPECT_TRUE(e.IsCurve);
  EXPECT_FALSE(e.IsReversedCurve);
  // On segment 0 the parameter falls from 0.8 to 0.3, on segment 2 it rises from 0.2 to 0.6. The
  // reference to segment 0 comes first in the list, so order alone does not decide.
  EXPECT_EQ(e.SegmentIndex, 2);
  // Backwards on a curve against a line: the line wins.
  e = TCurveRebuilder::ResolveEdge(At({MakeSegRef(1, 0, 0.8), MakeSegRef(1, 1, 0.1)}),
                                   At({MakeSegRef(1, 0, 0.3), MakeSegRef(1, 1, 0.4)}), src);
  EXPECT_FALSE(e.IsCurve);
  EXPECT_EQ(e.SegmentIndex, 1);
  // Only backwards: a reversed curve.
  e = TCurveRebuilder::ResolveEdge(At({MakeSegRef(1, 0, 0.8)}), At({MakeSegRef(1, 0, 0.3)}), src);
  EXPECT_TRUE(e.IsReversedCurve);
  // Nothing shared, or an unmatched end: unresolved.
  e = TCurveRebuilder::ResolveEdge(At({MakeSegRef(1, 0, 0.8)}), At({MakeSegRef(1, 2, 0.3)}), src);
  // The ends name segments 0 and 2 and have none in common; -1 marks the edge as unresolved.
  EXPECT_EQ(e.ContourId, -1);
  e = TCurveRebuilder::ResolveEdge(At({MakeSegRef(1, 0, 0.8)}), TPointAttribution{}, src);
  EXPECT_EQ(e.SegmentIndex, -1);
}

TEST(ExpandCornerRefs, NodesNameBothNeighboursAndSkipZeroLengthSegments) {
  // The repeated point makes segment 1 run from (10, 0) to itself; segment 3 is the closing one,
  // from (10, 10) to (0, 0).
  const auto c = Polygon(1, {{0, 0}, {10, 0}, {10, 0}, {10, 10}});  // segment 1 has zero length
  const auto open = Polygon(2, {{0, 0}, {10, 0}, {10, 10}}, false);
  // One reference per point, each exactly at a segment's end or start: the node after segment 0,
  // the first node, and the two ends of the open contour.
  std::vector<TPointAttribution> a{At({MakeSegRef(1, 0, 1.0)}), At({MakeSegRef(1, 0, 0.0)}),
                                   At({MakeSegRef(2, 1, 1.0)}), At({MakeSegRef(2, 0, 0.0)})};
  // Works on the list in place and adds to the references already there, so the given one stays at
  // index 0.
  TCurveRebuilder::ExpandCornerRefs(a, {c.get(), open.get()});
  ASSERT_EQ(a[0].RefCount, 3);  // seg 0 end, seg 1 start, and past the zero-length one seg 2 start
  EXPECT_EQ(a[0].Refs[1].SegmentIndex, 1);
  EXPECT_EQ(a[0].Refs[2].SegmentIndex, 2);
  EXPECT_EQ(a[0].Refs[2].T, 0.0);
  // The segment before segment 0 of a closed contour is the last, here 3, and the node is its end,
  // hence T = 1.
  ASSERT_EQ(a[1].RefCount, 2);  // wraps to the last segment's end
  EXPECT_EQ(a[1].Refs[1].SegmentIndex, 3);
  EXPECT_EQ(a[1].Refs[1].T, 1.0);
  EXPECT_EQ(a[2].RefCount, 1);  // an open contour's ends have no neighbour
  EXPECT_EQ(a[3].RefCount, 1);
}

TEST(RebuildContours, ShortPathsDropAndLinesStayLines) {
  const auto sq = Polygon(1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  TMergeDebugSnapshot snap;
  BuildPreparedContours({sq.get()}, TMergeOptions::Default(), snap);
  // Path coordinates are scaled by the 1000 passed below, so 10000 stands for 10. The first two
  // paths have two points and one point, too few to enclose an area.
  const clipper::Paths64 paths{{{0, 0}, {10000, 0}}, {{0, 0}}, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}};
  const TContourList out = TCurveRebuilder::RebuildContours(paths, &snap.PreparedMeta, {sq.get()}, 1000);
  ASSERT_EQ(out.size(), 1u);
  // The square is the third path and keeps that number although the two before it were dropped.
  EXPECT_EQ(out[0]->Id(), 3);
  EXPECT_EQ(out[0]->SegmentCount(), 4);
  EXPECT_TRUE(out[0]->IsLineOnly());
}

TEST(RebuildContours, AWholeSingleCurveLoopComesBackWhole) {
  const TCurveSegment loop = TCurveSegment::Cubic({0, 0}, {100, 100}, {-100, 100}, {0, 0});
  const auto c = std::make_unique<TContour>(1, TCurveSegments{loop}, true);
  TMergeOptions o;
  // Splitting is turned off so that the source stays a single segment and can come back as one.
  o.SplitCurves = false;
  const auto snap = RunMergePipeline({c.get()}, nullptr, o);
  ASSERT_EQ(snap->RebuiltContours.size(), 1u);
  const TContour& r = *snap->RebuiltContours[0];
  // Has to hold before segment 0 is read; more segments would mean that the loop was rebuilt in
  // pieces.
  ASSERT_EQ(r.SegmentCount(), 1);
  const TCurveSegment& s = r.Segments()[0];
  EXPECT_EQ(s.Kind, TSegmentKind::skCubic);
  for (const double t : {0.25, 0.5, 0.75}) {
    // Either direction: the clipper may run the loop the other way.
    const double d = std::min(Distance(s.Eval(t), loop.Eval(t)), Distance(s.Eval(t), loop.Eval(1 - t)));
    EXPECT_LT(d, 0.01);
  }
}

TEST(RebuildContours, VerticesOffThePreparedPointsUseTheNearestCurveEdge) {
  const auto c = std::make_unique<TContour>(
      1, TCurveSegments{TCurveSegment::Quadratic({0, 0}, {50, 100}, {100, 0}), TCurveSegment::Line({100, 0}, {0, 0})},
      true);
  TMergeDebugSnapshot snap;
  BuildPreparedContours({c.get()}, TMergeOptions::Default(), snap);
  const TPreparedEdgeInfo e = snap.PreparedMeta.GetEdgeInfo(2);
  // The position between the edge's ends can only be turned into a curve parameter if the edge
  // comes from a curve.
  ASSERT_TRUE(e.Flags.Contains(TPreparedEdgeFlag::pefCurveDerived));
  // 0.003 along the chord from its start: outside the 0.002 vertex window.
  const TMergePoint d = e.EndPoint - e.StartPoint;
  // Dividing by the edge's length makes 0.003 a true distance, whatever the length of the edge.
  const TMergePoint p = e.StartPoint + d * (0.003 / Distance(e.StartPoint, e.EndPoint));
  // The vertices are handed over as pairs of X and index in ascending X; the index leads back to
  // the vertex in PreparedMeta after sorting.
  std::vector<TVertexXEntry> sorted;
  for (int i = 0; i < snap.PreparedMeta.VertexCount(); ++i) sorted.push_back({snap.PreparedMeta.GetVertexInfo(i).Point.X, i});
  std::sort(sorted.begin(), sorted.end(), [](auto& x, auto& y) { return x.X < y.X; });
  const TPointAttribution a = TCurveRebuilder::BuildPointAttribution(p, 0, &snap.PreparedMeta, sorted, 0.002);
  // No vertex is near enough, so the single reference comes from the edge under the point.
  ASSERT_EQ(a.RefCount, 1);
  EXPECT_EQ(a.Refs[0].SegmentIndex, 0);
  // The parameter lies strictly inside the edge's source interval: the point is placed along the
  // edge and not snapped to an end.
  EXPECT_GT(a.Refs[0].T, e.SourceT0);
  EXPECT_LT(a.Refs[0].T, e.SourceT1);
  // Far from everything: unmatched.
  EXPECT_FALSE(TCurveRebuilder::BuildPointAttribution({50, 20}, 0, &snap.PreparedMeta, sorted, 0.002).Matched);
  // Without prepared data the same point is simply unmatched, so the caller must cope with a
  // vertex that has no source.
  EXPECT_FALSE(TCurveRebuilder::BuildPointAttribution(p, 0, nullptr, sorted, 0.002).Matched);
}

TEST(RebuildContours, FindsSourcesById) {
  // The id 4 differs from the contour's position 0 in the list, which shows that the lookup goes
  // by id.
  const auto a = Polygon(4, {{0, 0}, {1, 0}, {1, 1}});
  const TContourRefs list{a.get()};
  EXPECT_EQ(FindContourById(list, 4), a.get());
  EXPECT_EQ(FindContourById(list, 5), nullptr);
  TCurveSegment s;
  EXPECT_TRUE(TryGetSourceSegment(list, 4, 2, s));
  // A closed triangle has segments 0 to 2, so 3 is the first index past the end; like -1 it is
  // refused by the return value.
  EXPECT_FALSE(TryGetSourceSegment(list, 4, 3, s));
  EXPECT_FALSE(TryGetSourceSegment(list, 4, -1, s));
}

}  // namespace
}  // namespace qm::merge

namespace qm::merge {
namespace {

TEST(RebuildContours, AWholeLoopRunBackwardsComesBackReversed) {
  // Clockwise teardrop: the clipper returns it counter-clockwise.
  const TCurveSegment loop = TCurveSegment::Cubic({0, 0}, {-100, 100}, {100, 100}, {0, 0});
  const auto c = std::make_unique<TContour>(1, TCurveSegments{loop}, true);
  TMergeOptions o;
  // As in the forward case, the loop must enter the merge as one segment to be recognized as a
  // whole.
  o.SplitCurves = false;
  const auto snap = RunMergePipeline({c.get()}, nullptr, o);
  ASSERT_EQ(snap->RebuiltContours.size(), 1u);
  ASSERT_EQ(snap->RebuiltContours[0]->SegmentCount(), 1);
  const TCurveSegment& s = snap->RebuiltContours[0]->Segments()[0];
  // Reversing a cubic swaps its inner control points. The end points are both (0, 0) here and
  // could not show the direction.
  EXPECT_EQ(s.P1, loop.P2);
  EXPECT_EQ(s.P2, loop.P1);
  // A positive area means counter-clockwise, so the rebuilt curve really runs against its source.
  EXPECT_GT(qmtest::SignedArea(*snap->RebuiltContours[0]), 0);
}

}  // namespace
}  // namespace qm::merge
