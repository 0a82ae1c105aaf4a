/*
 * Checks the functions that cut curves: at their extremes, at inflections and at a given parameter
 * of the first curve. The usual pattern is to build a contour, copy its points or box, run the
 * cut, and compare the new point list with one worked out by halving the control polygon.
 * Inflections take two steps, a search that yields an item with index and parameter and a split
 * that consumes it. The fixture glyphs then confirm the general rules, namely that no extreme
 * stays inside a curve, that the drawn box is kept and that a second run changes nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/utils.exceptions.h"
#include "geometry/contourbuilder.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.extremes.h"
#include "geometry/outlinefixture.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::FixtureGlyphs;
using qmtest::TPt;

namespace {

bool NearBox(const TDoubleRect& a, const TDoubleRect& b, double aTolerance) {
  return std::abs(a.Left - b.Left) <= aTolerance && std::abs(a.Top - b.Top) <= aTolerance &&
         std::abs(a.Right - b.Right) <= aTolerance && std::abs(a.Bottom - b.Bottom) <= aTolerance;
}

// Curve segments with an extreme inside them, not at their ends.
int CurvesWithExtremes(const TContour& aContour) {
  // Counts segments, not extremes: the break below stops after the first one inside a curve, so a
  // curve with two still adds one. Straight segments leave the list empty and add nothing.
  int count = 0;
  aContour.IterateSegments(
      [&](const TContourSegment& s, void*, bool&) {
        TExtremes extremes;
        if (s.SegmentType == TSegmentType::stQuadratic)
          TIntersecting::CalcExtremesQuadratic(extremes, s.ToBezierRecQuadratic());
        else if (s.SegmentType == TSegmentType::stCubic)
          TIntersecting::CalcExtremesCubic(extremes, s.Point1(), s.Point2(), s.Point3(), s.Point4());
        // A node at the extreme may leave one a hair inside the next piece.
        for (double t : extremes)
          if (t > 1e-6 && t < 1 - 1e-6) {
            ++count;
            break;
          }
      },
      nullptr);
  return count;
}

// Neighbouring on-curve points at one place.
int DoubledNodes(const TContour& aContour) {
  // RealPoint wraps, so the last point is compared with the first. The a != b test is for a
  // contour of one point, where the next point is the point itself.
  int count = 0;
  for (int i = 0; i < aContour.Count(); ++i) {
    const TTrueTypePoint* a = aContour.Items(i);
    const TTrueTypePoint* b = aContour.RealPoint(int64_t(i) + 1);
    if (a != b && a->OnCurve && b->OnCurve && a->Coordinate.IsEqual(b->Coordinate)) ++count;
  }
  return count;
}

// The curve's top is at t = 0.5, at half the height of its control point: (50, 50).
std::unique_ptr<TContour> ArchContour() { return qmtest::Quadratic({{0, 0}, {50, 100, false}, {100, 0}}); }

}  // namespace

TEST(CurveExtremes, StraightContoursHaveNone) {
  auto contour = qmtest::Quadratic({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  const auto before = qmtest::PointsOf(*contour);
  EXPECT_FALSE(InsertOnCurveExtremePoints(*contour, true, nullptr, true, false, {}));
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), before));
}

TEST(CurveExtremes, AnArchGetsANodeAtItsTop) {
  auto contour = ArchContour();
  TCoordinateList extremes;
  // Cutting at t = 0.5 puts the new controls at the middles of the old control lines, (25, 50) and
  // (75, 50), and the node between them.
  EXPECT_TRUE(InsertOnCurveExtremePoints(*contour, true, &extremes, true, false, {}));
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour),
                                 {{0, 0}, {25, 50, false}, {50, 50}, {75, 50, false}, {100, 0}}));
  ASSERT_EQ(extremes.Count(), 1);
  EXPECT_TRUE(extremes[0].IsEqual({50, 50}));
}

TEST(CurveExtremes, OnlyThoseOutsideTheBoxUnlessLocal) {
  auto contour = ArchContour();
  const auto before = qmtest::PointsOf(*contour);
  // The top at y = 50 lies on the edge of this box, which is not outside it, so nothing happens.
  // The box ending at 40 leaves it outside, and the cut replaces one control by three points, 3
  // becoming 5.
  EXPECT_FALSE(InsertOnCurveExtremePoints(*contour, true, nullptr, false, false, {0, 0, 100, 50}));
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), before));
  EXPECT_TRUE(InsertOnCurveExtremePoints(*contour, true, nullptr, false, false, {0, 0, 100, 40}));
  EXPECT_EQ(contour->Count(), 5);
}

TEST(CurveExtremes, ListingOnlyLeavesTheContour) {
  auto contour = qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  const auto before = qmtest::PointsOf(*contour);
  TCoordinateList extremes;
  // With the second argument false the result still says that extremes exist and the list is
  // filled, but no point is inserted.
  EXPECT_TRUE(InsertOnCurveExtremePoints(*contour, false, &extremes, true, false, {}));
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), before));
  // The curve is also vertical at both ends, where x has its extremes, but nodes are already
  // there. Only the top at y = 75 (3/8 of 100 from each control) is listed.
  ASSERT_EQ(extremes.Count(), 1);
  EXPECT_TRUE(extremes[0].IsEqual({50, 75}));
  // Performed, the cubic is cut into two with the node at the top.
  EXPECT_TRUE(InsertOnCurveExtremePoints(*contour, true, nullptr, true, false, {}));
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour),
                                 {{0, 0}, {0, 50, false}, {25, 75, false}, {50, 75}, {75, 75, false},
                                  {100, 50, false}, {100, 0}}));
}

TEST(CurveExtremes, AnOpenContourKeepsItsLastPoint) {
  // The trailing false makes the contour open. Only the curve in the middle is cut; the straight
  // runs and both end points must come through unchanged.
  auto contour = qmtest::Quadratic({{-50, 0}, {0, 0}, {50, 100, false}, {100, 0}, {150, 0}}, false);
  EXPECT_TRUE(InsertOnCurveExtremePoints(*contour, true, nullptr, true, false, {}));
  EXPECT_FALSE(contour->Closed());
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), {{-50, 0}, {0, 0}, {25, 50, false}, {50, 50},
                                                              {75, 50, false}, {100, 0}, {150, 0}}));
}

TEST(CurveExtremes, ImpliedExtremesBecomeNodesOnce) {
  // Four off-curve points: every implied midpoint is an extreme.
  auto contour = qmtest::Quadratic({{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}});
  TCoordinateList extremes;
  // The implied points are (0, 50), (50, 100), (100, 50) and (50, 0). Each ends one curve and
  // starts the next, so it would be listed and inserted twice if both curves reported it.
  EXPECT_TRUE(InsertOnCurveExtremePoints(*contour, true, &extremes, true, false, {}));
  EXPECT_EQ(extremes.Count(), 4);
  ASSERT_EQ(contour->Count(), 8);
  // On-curve and off-curve points must alternate all the way round; for i = 7 the next point wraps
  // to 0.
  for (int i = 0; i < 8; ++i) EXPECT_NE(contour->Items(i)->OnCurve, contour->RealPoint(i + 1)->OnCurve) << i;
  EXPECT_EQ(DoubledNodes(*contour), 0);
}

TEST(CurveExtremes, RealGlyphsGetMonotonicCurvesAndKeepTheirBoxes) {
  int changed = 0;
  for (const qmtest::TFixtureGlyph& g : FixtureGlyphs())
    for (const auto& points : g.Contours) {
      for (bool cubic : {false, true}) {
        auto contour = cubic ? qmtest::MakeFixtureCubicContour(points) : qmtest::MakeFixtureContour(points);
        // Taken before the cut, as the contour is changed in place and the later checks compare
        // against these values.
        const TDoubleRect box = contour->CalculateVisualBoundingBox();
        const int doubled = DoubledNodes(*contour);  // a few glyphs of the font have one
        if (InsertOnCurveExtremePoints(*contour, true, nullptr, true, false, {})) ++changed;
        EXPECT_EQ(CurvesWithExtremes(*contour), 0) << g.Name.toStdString();
        // Compared with the count before the cut, not with zero, because doubled nodes already in
        // the font are left alone.
        EXPECT_EQ(DoubledNodes(*contour), doubled) << g.Name.toStdString();
        EXPECT_TRUE(NearBox(contour->CalculateVisualBoundingBox(), box, 1e-6)) << g.Name.toStdString();
        // The box of the nodes is now the box of the drawn curves.
        EXPECT_TRUE(NearBox(contour->CalculateBoundingBoxOn(), box, 1e-6)) << g.Name.toStdString();
        // A second run has to find nothing. If it did, extremes sitting at the new nodes would be
        // taken for interior ones and cut again.
        EXPECT_FALSE(InsertOnCurveExtremePoints(*contour, true, nullptr, true, false, {})) << g.Name.toStdString();
      }
    }
  EXPECT_GT(changed, 0);
}

TEST(ContourInflections, FirstInflectionOfACubicContour) {
  EXPECT_FALSE(FindFirstInflection(*ArchContour()).Found);
  auto contour = qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}, {100, -100, false},
                                {250, 100, false}, {300, 0}});
  // The first curve is a plain arch and bends one way only. The second, starting at point 3, is
  // S-shaped, so the item's index is that of the curve's start node.
  const TInflectionItem item = FindFirstInflection(*contour);
  ASSERT_TRUE(item.Found);
  EXPECT_EQ(item.Index, 3);
  EXPECT_GT(item.T, 0.01);
  EXPECT_LT(item.T, 0.99);
}

TEST(ContourInflections, SplittingKeepsTheEndNodes) {
  auto contour = qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  // Node ids show that the end nodes are kept as they are, not replaced by new ones at the same
  // place. The end node moves from index 3 to 6.
  const int64_t startId = contour->Items(0)->NodeId();
  const int64_t endId = contour->Items(3)->NodeId();
  TInflectionItem item;
  item.Found = true;
  item.Index = 0;
  item.T = 0.5;
  SplitCubicCurve(*contour, item);
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour),
                                 {{0, 0}, {0, 50, false}, {25, 75, false}, {50, 75}, {75, 75, false},
                                  {100, 50, false}, {100, 0}}));
  EXPECT_EQ(contour->Items(0)->NodeId(), startId);
  EXPECT_EQ(contour->Items(6)->NodeId(), endId);
}

TEST(ContourInflections, SplittingTheClosingSegmentKeepsTheRing) {
  // The S curve runs from point 3 back to point 0.
  auto contour = qmtest::Cubic({{300, 0}, {200, -100}, {100, -100}, {0, 0}, {100, 100, false}, {200, -100, false}});
  const int64_t startId = contour->Items(0)->NodeId();
  const TInflectionItem item = FindFirstInflection(*contour);
  ASSERT_TRUE(item.Found);
  ASSERT_EQ(item.Index, 3);
  // A copy of the closing curve, so that the split can be computed separately and compared with
  // the points in the contour.
  const TBezierCubic curve{{0, 0}, {100, 100}, {200, -100}, {300, 0}};
  SplitCubicCurve(*contour, item);
  // Two controls are replaced by five points, two controls on either side of a new node: 6 - 2 + 5
  // = 9.
  ASSERT_EQ(contour->Count(), 9);
  EXPECT_EQ(contour->Items(0)->NodeId(), startId);
  // The start node stays first; the new curve points follow the old end node.
  const std::vector<TPt> expected = {{300, 0}, {200, -100}, {100, -100}, {0, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(contour->Items(i)->Coordinate.IsEqual({expected[i].X, expected[i].Y})) << i;
  // The split has seven points. The first and last are the old end nodes, already in the ring, so
  // only 1 to 5 are compared, with contour points 4 to 8.
  const TCubicSplitPoints q = CubicSplit(curve, item.T);
  for (int k = 1; k < 6; ++k)
    EXPECT_TRUE(contour->Items(3 + k)->Coordinate.IsEqual(q[static_cast<size_t>(k)])) << k;
  // The inflection now falls on the node between the halves, so neither half has one inside it.
  EXPECT_FALSE(FindFirstInflection(*contour).Found);
}

TEST(ContourInflections, SplittingNeedsACubicSegmentThere) {
  auto contour = qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  const auto before = qmtest::PointsOf(*contour);
  // Four items that must be ignored: one not marked as found, one whose index is a control point,
  // one with T at the very end and one with an index past the last point. The contour is shared,
  // so a change by an earlier item would show in later checks too.
  for (const TInflectionItem& item : {TInflectionItem{false, 0, 0.5}, TInflectionItem{true, 1, 0.5},
                                      TInflectionItem{true, 0, 1.0}, TInflectionItem{true, 9, 0.5}}) {
    SplitCubicCurve(*contour, item);
    EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), before)) << item.Index << " " << item.T;
  }
}

TEST(SplitFirstCurve, AddPointCutsTheFirstQuadratic) {
  auto contour = ArchContour();
  AddPoint(*contour, 0.5);
  // The tangent comes from neighbouring curve points, so the controls are close, not exact.
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour),
                                 {{0, 0}, {25, 50, false}, {50, 50}, {75, 50, false}, {100, 0}}, 1e-3));
  auto untouched = ArchContour();
  // This close to the end the cut would leave a sliver, and no point is added. A contour without a
  // curve to cut throws instead.
  AddPoint(*untouched, 0.9995);
  EXPECT_EQ(untouched->Count(), 3);
  auto line = qmtest::Quadratic({{0, 0}, {100, 0}});
  EXPECT_THROW(AddPoint(*line, 0.5), EListError);
}

TEST(SplitFirstCurve, AStraightCurveStaysInOrder) {
  // Collinear points: the tangent crossings coincide with the line.
  auto contour = qmtest::Quadratic({{0, 0}, {50, 0, false}, {100, 0}, {50, -50}});
  AddPoint(*contour, 0.5);
  // Only a lower bound, as the exact number of points on a straight curve is left open. What must
  // hold is the order: the old end (100, 0) still comes just before the last point.
  ASSERT_GE(contour->Count(), 5);
  EXPECT_TRUE(contour->Items(0)->OnCurve);
  EXPECT_TRUE(contour->Last()->Coordinate.IsEqual({50, -50}));
  EXPECT_TRUE(contour->RealPoint(-2)->Coordinate.IsEqual({100, 0}));
}
