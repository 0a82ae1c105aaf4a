#include "overlap/merge.qmadapter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/contourbuilder.h"
#include "overlap/mergehelpers.h"
#include "overlap/overlapfixture.h"

namespace qm {
namespace {

using merge::TSegmentKind;
using qmtest::TPt;

TEST(QMAdapter, OperationsMapByName) {
  EXPECT_EQ(MSIOperationToMergeOperation(TMSIOperation::opUnion), merge::TMergeOperation::moUnion);
  EXPECT_EQ(MSIOperationToMergeOperation(TMSIOperation::opIntersection), merge::TMergeOperation::moIntersection);
  EXPECT_EQ(MSIOperationToMergeOperation(TMSIOperation::opExclusion), merge::TMergeOperation::moXor);
  EXPECT_EQ(MSIOperationToMergeOperation(TMSIOperation::opSubtraction), merge::TMergeOperation::moDifference);
}

TEST(QMAdapter, ImpliedPointKeysUseDoubledRoundedCoordinates) {
  EXPECT_EQ(ImpliedPointKey(100.5, -17.5), QStringLiteral("201:-35"));
  EXPECT_EQ(ImpliedPointKey(0.25, 0.75), QStringLiteral("0:2"));  // halves to even
  EXPECT_EQ(ImpliedPointKey(std::nan(""), 1e300), QStringLiteral("?:?"));
}

TEST(QMAdapter, QuadraticContourGetsExplicitMidpointsAndMirroredY) {
  // A rounded square: off-curve corners with implied points between them.
  const auto c = qmtest::Quadratic({{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}});
  TImpliedPointKeys keys;
  const auto m = QuadraticContourToMerge(*c, 7, &keys);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Id(), 7);
  ASSERT_EQ(m->SegmentCount(), 4);
  for (const auto& s : m->Segments()) EXPECT_EQ(s.Kind, TSegmentKind::skQuadratic);
  EXPECT_EQ(m->Segments()[0].P0, (merge::TMergePoint{50, -0.0}));
  EXPECT_EQ(m->Segments()[0].P1, (merge::TMergePoint{100, -0.0}));
  EXPECT_EQ(m->Segments()[0].P2, (merge::TMergePoint{100, -50}));
  EXPECT_EQ(keys.size(), 4);
  EXPECT_TRUE(keys.contains(QStringLiteral("200:100")));
  // Back out: the implied points go again, the off-curve points stay.
  const auto back = MergeContourToOutline(*m, TBezierCurve::bcQuadraticTTF, &keys);
  qmtest::ExpectSamePoints(qmtest::PointsOf(*back),
                           {{100, 0, false}, {100, 100, false}, {0, 100, false}, {0, 0, false}});
  // Without the keys they stay explicit.
  EXPECT_EQ(MergeContourToOutline(*m, TBezierCurve::bcQuadraticTTF, nullptr)->Count(), 8);
  EXPECT_FALSE(QuadraticContourToMerge(*qmtest::Quadratic({{0, 0, false}}), 1, &keys));
}

TEST(QMAdapter, CubicContourSkipsLeadingOffCurvePointsAndStaysUnmirrored) {
  const auto c = qmtest::Cubic({{10, 20, false}, {0, 30, true}, {0, 0, true}, {30, 0, true}, {40, 10, false}});
  const auto m = CubicContourToMerge(*c, 2);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->SegmentCount(), 3);
  EXPECT_EQ(m->Segments()[0].Kind, TSegmentKind::skLine);
  EXPECT_EQ(m->Segments()[2].Kind, TSegmentKind::skCubic);
  EXPECT_EQ(m->Segments()[2].P1, (merge::TMergePoint{40, 10}));
  EXPECT_EQ(m->Segments()[2].P3, (merge::TMergePoint{0, 30}));
  const auto back = MergeContourToOutline(*m, TBezierCurve::bcCubicCFF, nullptr);
  qmtest::ExpectSamePoints(qmtest::PointsOf(*back),
                           {{0, 30, true}, {0, 0, true}, {30, 0, true}, {40, 10, false}, {10, 20, false}});
  EXPECT_FALSE(CubicContourToMerge(*qmtest::Cubic({{1, 1, false}, {2, 2, false}}), 1));
}

TEST(QMAdapter, ListsNumberTheirContoursAndFilterByKind) {
  TOutlineContours list;
  list.Add(qmtest::Quadratic(qmtest::SquarePoints(0, 0, 10, 10)));
  list.Add(qmtest::Quadratic({{5, 5, true}}));  // gives nothing
  list.Add(qmtest::Cubic(qmtest::SquarePoints(20, 0, 30, 10)));
  const TOutlineContourRefs refs = qmtest::RefsOf(list);
  const merge::TContourList m = OutlineContoursToMerge(refs, 10, nullptr, TBezierCurve::bcQuadraticTTF);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0]->Id(), 10);
  EXPECT_EQ(m[1]->Id(), 12);
  TOutlineContourRefs cubic;
  FilterContoursByCurveKind(refs, TBezierCurve::bcCubicCFF, cubic);
  ASSERT_EQ(cubic.size(), 1u);
  EXPECT_EQ(cubic[0], &list[2]);
  const TOutlineContours out = MergeContoursToOutline(m, TBezierCurve::bcCubicCFF, nullptr);
  EXPECT_EQ(out.Count(), 2);
}

TEST(QMAdapter, OverlapRemovalRestoresImpliedPointsWhereTheCurveSurvives) {
  // A rounded square overlapping a plain square on its right half.
  TOutlineContours list;
  list.Add(qmtest::Quadratic({{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}}));
  list.Add(qmtest::Quadratic(qmtest::SquarePoints(80, 20, 200, 80)));
  const TOutlineContours out = qmtest::RemoveOverlaps(qmtest::RefsOf(list));
  ASSERT_EQ(out.Count(), 1);
  const std::vector<TPt> pts = qmtest::PointsOf(out[0]);
  // The untouched corner at (0, 0) and its neighbours come back as they were:
  // the implied point (0, 50) between (0, 0) and (0, 100) is gone again.
  for (const TPt& p : pts) EXPECT_FALSE(p.On && std::fabs(p.X) < 1e-6 && std::fabs(p.Y - 50) < 1e-6);
  int offCorners = 0;
  for (const TPt& p : pts)
    if (!p.On && ((p.X == 0 && p.Y == 0) || (p.X == 0 && p.Y == 100))) ++offCorners;
  EXPECT_EQ(offCorners, 2);
}

}  // namespace
}  // namespace qm
