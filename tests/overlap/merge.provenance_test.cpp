#include "overlap/merge.provenance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "overlap/merge.pipeline.h"
#include "overlap/mergehelpers.h"

namespace qm::merge {
namespace {

using qmtest::Polygon;

TEST(PreparedContours, SquareGivesOneRecordPerPointAndPerEdge) {
  const auto sq = Polygon(5, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  TMergeDebugSnapshot snap;
  BuildPreparedContours({sq.get()}, TMergeOptions::Default(), snap);
  ASSERT_EQ(snap.PreparedContours.size(), 1u);
  EXPECT_EQ(snap.PreparedContours[0]->Id(), 5);
  EXPECT_EQ(static_cast<TLineContour&>(*snap.PreparedContours[0]).Points().size(), 4u);
  const TPreparedMetaStore& store = snap.PreparedMeta;
  ASSERT_EQ(store.VertexCount(), 4);
  ASSERT_EQ(store.EdgeCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const TPreparedVertexInfo v = store.GetVertexInfo(i);
    EXPECT_TRUE(v.Flags.Contains(TPreparedVertexFlag::pvfOriginal));
    EXPECT_EQ(v.Flags.Contains(TPreparedVertexFlag::pvfStartVertex), i == 0);
    EXPECT_EQ(v.Flags.Contains(TPreparedVertexFlag::pvfPreferredStartAnchor), i == 0);
    EXPECT_EQ(v.SourceVertexIndex, i);
    EXPECT_EQ(v.PreparedVertexIndex, i);
    EXPECT_EQ(v.SourceContourId, 5);
    const TPreparedEdgeInfo e = store.GetEdgeInfo(i);
    EXPECT_EQ(e.PreparedEdgeIndex, i);
    EXPECT_EQ(e.SourceSegmentIndex, i);
    EXPECT_EQ(e.Flags.Contains(TPreparedEdgeFlag::pefClosingEdge), i == 3);
    EXPECT_TRUE(e.Flags.Contains(TPreparedEdgeFlag::pefOriginalApprox));
    EXPECT_FALSE(e.Flags.Contains(TPreparedEdgeFlag::pefCurveDerived));
  }
  // A vertex after the first is recorded as the end (T 1) of the segment before it.
  EXPECT_EQ(store.GetVertexInfo(1).SourceSegmentIndex, 0);
  EXPECT_EQ(store.GetVertexInfo(1).SourceT, 1.0);
  EXPECT_EQ(store.GetEdgeInfo(3).EndPoint, store.GetVertexInfo(0).Point);
  EXPECT_EQ(store.DescribePreparedContour(5).split('\n').first(), QStringLiteral("Prepared contour 5: 4 edge(s)"));
  EXPECT_EQ(store.DescribePreparedContour(5).split('\n').last(),
            QStringLiteral("  edge 3 -> src contour 5 seg 3  t=[0.000..1.000]  (0.000, 10.000) -> (0.000, 0.000)  "
                           "flags=original-approx,closing"));
}

TEST(PreparedContours, IdsInterleavePerSegmentFromOneWithoutGaps) {
  const auto c = std::make_unique<TContour>(
      1,
      TCurveSegments{TCurveSegment::Line({0, 0}, {100, 0}), TCurveSegment::Quadratic({100, 0}, {50, 80}, {0, 0})},
      true);
  TMergeDebugSnapshot snap;
  BuildPreparedContours({c.get()}, TMergeOptions::Default(), snap);
  const TPreparedMetaStore& store = snap.PreparedMeta;
  std::vector<int64_t> ids;
  for (const auto& v : store.Vertices()) ids.push_back(v.MetaId);
  for (const auto& e : store.Edges()) ids.push_back(e.MetaId);
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<int64_t>(i) + 1);
  // Segment 0: two vertices then its edge; segment 1's vertices follow.
  EXPECT_EQ(store.GetVertexInfo(0).MetaId, 1);
  EXPECT_EQ(store.GetVertexInfo(1).MetaId, 2);
  EXPECT_EQ(store.GetEdgeInfo(0).MetaId, 3);
  EXPECT_EQ(store.GetVertexInfo(2).MetaId, 4);
  EXPECT_TRUE(store.GetEdgeInfo(1).Flags.Contains(TPreparedEdgeFlag::pefCurveDerived));
  // Inner samples of the curve carry no node index; its last sample is the closing point.
  EXPECT_EQ(store.GetVertexInfo(2).SourceVertexIndex, -1);
  EXPECT_EQ(store.VertexCount(), store.EdgeCount());
  // Z values default to the identity and find their vertex.
  TPreparedVertexInfo v;
  ASSERT_TRUE(store.FindVertexByZValue(store.GetVertexInfo(2).MetaId, v));
  EXPECT_EQ(v.PreparedVertexIndex, 2);
  EXPECT_FALSE(store.FindVertexByZValue(999, v));
  TPreparedEdgeInfo e;
  EXPECT_TRUE(store.FindEdge(1, 1, e));
  EXPECT_FALSE(store.FindEdge(2, 0, e));
  EXPECT_TRUE(store.FindVertex(1, 0, v));
  EXPECT_EQ(store.GetVertexInfosForPreparedContour(1).size(), static_cast<size_t>(store.VertexCount()));
  EXPECT_TRUE(store.GetEdgeInfosForPreparedContour(7).empty());
}

TEST(PreparedContours, CoincidentNodesShareAPointButKeepTheirChord) {
  const auto c = Polygon(1, {{0, 0}, {10, 0}, {10, 0}, {10, 10}});
  TMergeDebugSnapshot snap;
  BuildPreparedContours({c.get()}, TMergeOptions::Default(), snap);
  EXPECT_EQ(snap.PreparedMeta.VertexCount(), 3);
  EXPECT_EQ(snap.PreparedMeta.EdgeCount(), 4);
  EXPECT_EQ(snap.PreparedMeta.GetEdgeInfo(1).StartPoint, snap.PreparedMeta.GetEdgeInfo(1).EndPoint);
}

TEST(PreparedMetaStore, ClearRestartsAndIndexesAreChecked) {
  TPreparedMetaStore store;
  TPreparedVertexInfo v;
  v.ZValue = 77;
  EXPECT_EQ(store.AddVertex(v), 1);
  EXPECT_EQ(store.AddEdge({}), 2);
  EXPECT_EQ(store.GetVertexInfo(0).ZValue, 77);  // a given Z value stays
  EXPECT_THROW(store.GetVertexInfo(1), EListError);
  EXPECT_THROW(store.GetEdgeInfo(-1), EListError);
  store.Clear();
  EXPECT_EQ(store.VertexCount(), 0);
  TPreparedVertexInfo found;
  EXPECT_FALSE(store.FindVertexByZValue(77, found));
  EXPECT_EQ(store.AddEdge({}), 1);
  EXPECT_EQ(EdgeFlagsToText({}), QString());
  EXPECT_EQ(EdgeFlagsToText({TPreparedEdgeFlag::pefCurveDerived}), QStringLiteral("curve-derived"));
}

TEST(IntegerPaths, RoundHalvesToEvenAndDropNonFinitePoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const TLineContour c(3, {{0.0025, 0.0035}, {nan, 1}, {1, inf}, {-0.0025, -0.0035}, {1.2344, 0}}, true);
  const clipper::Path64 p = ContourToPath64(c, 1000);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].X, 2);
  EXPECT_EQ(p[0].Y, 4);
  EXPECT_EQ(p[1].X, -2);
  EXPECT_EQ(p[1].Y, -4);
  EXPECT_EQ(p[2].X, 1234);
  EXPECT_EQ(p[0].Z, 0);
  const auto back = Path64ToContour(p, 1000, 9);
  EXPECT_EQ(back->Id(), 9);
  EXPECT_TRUE(back->Closed());
  EXPECT_DOUBLE_EQ(back->Points()[2].X, 1.234);
}

TEST(IntegerPaths, CoordinatesBeyondTheClipperRangeRaiseTheMergeError) {
  const TLineContour c(3, {{0, 0}, {5e15, 0}, {0, 1}}, true);
  EXPECT_THROW(ContourToPath64(c, 1000), EMergeError);
  try {
    ContourToPath64(c, 1000);
  } catch (const EMergeError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("contour 3"))) << e.what();
  }
  EXPECT_NO_THROW(ContourToPath64(TLineContour(1, {{0, 0}, {4e15, 0}, {0, 1}}, true), 1000));
}

}  // namespace
}  // namespace qm::merge
