/*
 * Checks the conversion of contours between quadratic and cubic curves by shape, point order and
 * node ids. SetBezierCurve converts in place, so the tests keep a copy or a point list from
 * before; CurveSamples takes points off one contour and FollowsOutline asks whether they lie on
 * the other. For masters that must end with the same points the work has two passes:
 * CompatConvertToQuadraticInit runs over each master and raises the counts in one shared list, and
 * only then does CompatConvertToQuadraticApply cut them by that list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "foundation/lists.integerlist.h"
#include "foundation/utils.exceptions.h"
#include "geometry/contourbuilder.h"
#include "geometry/geometry.curves.h"
#include "geometry/outlinecontours.conversion.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/outlinefixture.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::FixtureGlyphs;
using qmtest::TPt;

namespace {

constexpr TBezierCurve kQuadratic = TBezierCurve::bcQuadraticTTF;
constexpr TBezierCurve kCubic = TBezierCurve::bcCubicCFF;

// The points of a curve at a few parameters, for comparing shapes.
std::vector<TCoordinatePoint> CurveSamples(const TContour& aContour) {
  std::vector<TCoordinatePoint> samples;
  aContour.IterateSegments(
      [&](const TContourSegment& s, void*, bool&) {
        // t = 1 is left out because it is the start of the next segment. On an open contour the
        // last end point is therefore not sampled.
        for (double t : {0.0, 0.25, 0.5, 0.75}) {
          switch (s.SegmentType) {
            case TSegmentType::stLine:
              samples.push_back({s.Point1().X + t * (s.Point2().X - s.Point1().X),
                                 s.Point1().Y + t * (s.Point2().Y - s.Point1().Y)});
              break;
            case TSegmentType::stQuadratic: samples.push_back(QuadraticPointAt(s.ToBezierRecQuadratic(), t)); break;
            case TSegmentType::stCubic: samples.push_back(CubicPointAt(s.ToBezierRecCubic(), t)); break;
            default: break;
          }
        }
      },
      nullptr);
  return samples;
}

// Every sample of aShape lies on aOutline within aTolerance.
::testing::AssertionResult FollowsOutline(const TContour& aShape, const TContour& aOutline, double aTolerance) {
  // This looks one way only: parts of aOutline that aShape leaves out go unnoticed, which is why
  // the test of implied points asks in both directions. The first sample that is off ends the
  // check and is reported.
  for (const TCoordinatePoint& p : CurveSamples(aShape))
    if (!PointOnOutline(aOutline, p, aTolerance))
      return ::testing::AssertionFailure() << "(" << p.X << ", " << p.Y << ") is not within " << aTolerance;
  return ::testing::AssertionSuccess();
}

// Point-symmetric about (300, 0), so the curve changes its bend there, at t = 0.5: X is (900 + 900
// + 600) / 8 = 300 and the Y terms cancel.
const TBezierCubic kSCurve{{0, 0}, {300, 600}, {300, -600}, {600, 0}};

}  // namespace

TEST(CurveKindConversion, SameKindChangesNothing) {
  auto contour = qmtest::Quadratic({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  const auto before = qmtest::PointsOf(*contour);
  SetBezierCurve(*contour, kQuadratic, 1);
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), before));
}

TEST(CurveKindConversion, ASquareKeepsItsStartAndItsNodes) {
  auto contour = qmtest::Quadratic({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  const int64_t firstId = contour->Items(0)->NodeId();
  const int64_t secondId = contour->Items(1)->NodeId();
  SetBezierCurve(*contour, kCubic, 1);
  EXPECT_EQ(contour->BezierCurve(), kCubic);
  // The two kinds run in opposite directions, so the order is reversed around the first point. It
  // keeps its place and id, and the old second node moves to the end.
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), {{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  EXPECT_EQ(contour->Items(0)->NodeId(), firstId);
  EXPECT_EQ(contour->Items(3)->NodeId(), secondId);
}

TEST(CurveKindConversion, ImpliedPointsBecomeExplicitInTheExactCubic) {
  // Four off-curve points: a rounded square with implied nodes between them.
  auto ring = qmtest::Quadratic({{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}});
  auto cubic = qmtest::Quadratic({});
  cubic->Assign(*ring);
  SetBezierCurve(*cubic, kCubic, 1);
  // Four implied nodes between the off-curve points, and two handles for each of the four curves:
  // 4 + 8 = 12.
  ASSERT_EQ(cubic->Count(), 12);
  int onCurve = 0;
  for (const TTrueTypePoint* p : *cubic) {
    if (!p->OnCurve) continue;
    ++onCurve;
    for (const TTrueTypePoint* q : *ring) EXPECT_NE(p->NodeId(), q->NodeId());  // new nodes
  }
  EXPECT_EQ(onCurve, 4);
  EXPECT_TRUE(FollowsOutline(*cubic, *ring, 1e-6));
  EXPECT_TRUE(FollowsOutline(*ring, *cubic, 1e-6));
}

TEST(CurveKindConversion, ARaisedQuadraticComesBackAsOneQuadratic) {
  // Each handle lies two thirds of the way from its end to the control point, here about (133.3,
  // 266.7) and (266.7, 266.7). Such a cubic is the quadratic itself, so a single one has to come
  // back.
  const TBezierCubic raised = QuadraticToCubic({0, 0}, {200, 400}, {400, 0});
  auto contour = qmtest::Cubic({{0, 0}, {raised.PointB.X, raised.PointB.Y, false},
                                {raised.PointC.X, raised.PointC.Y, false}, {400, 0}});
  SetBezierCurve(*contour, kQuadratic, 0.5);
  // The closing line adds the end node; the curve itself is one on and one off.
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), {{0, 0}, {400, 0}, {200, 400, false}}, 1e-6));
}

TEST(CurveKindConversion, AnSCurveIsSplitAtItsInflection) {
  auto contour = qmtest::Cubic(
      {{kSCurve.PointA.X, kSCurve.PointA.Y}, {kSCurve.PointB.X, kSCurve.PointB.Y, false}, {kSCurve.PointC.X, kSCurve.PointC.Y, false}, {600, 0}});
  auto original = qmtest::Cubic({});
  original->Assign(*contour);
  SetBezierCurve(*contour, kQuadratic, 0.5);
  bool nodeAtInflection = false;
  for (const TTrueTypePoint* p : *contour)
    if (p->OnCurve && p->Coordinate.IsEqual(CubicPointAt(kSCurve, 0.5))) nodeAtInflection = true;
  EXPECT_TRUE(nodeAtInflection);
  EXPECT_TRUE(FollowsOutline(*contour, *original, 0.5 + 1e-3));
}

TEST(CubicToQuadratics, CountsAndTheirLimit) {
  EXPECT_EQ(CountQuadraticsForCubic(QuadraticToCubic({0, 0}, {50, 100}, {100, 0}), 0.1), 1);
  const TBezierCubic arch{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  const int coarse = CountQuadraticsForCubic(arch, 5);
  const int fine = CountQuadraticsForCubic(arch, 0.05);
  EXPECT_GT(coarse, 1);
  EXPECT_GT(fine, coarse);
  // The count stops at 21 when the tolerance cannot be met, so a tiny one does not make the search
  // run on.
  EXPECT_EQ(CountQuadraticsForCubic(arch, 1e-7), 21);
  // Each of the parts fits when counted so.
  auto contour = qmtest::Quadratic({});
  AddQuadraticsForCubic(*contour, arch, 0.05, fine);
  // A chain of n quadratics has 2n + 1 points with both ends. One end is left to the neighbouring
  // segment, which would otherwise repeat it.
  EXPECT_EQ(contour->Count(), 2 * fine);
}

TEST(CubicToQuadratics, NonFiniteOrUnfittableInputEnds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN and infinities give no usable error to compare, and the third curve is finite but far too
  // large for 1e-9. The search has to end by its limit here and not by a fit.
  for (const TBezierCubic& c : {TBezierCubic{{0, 0}, {nan, 10}, {20, 10}, {30, 0}},
                                TBezierCubic{{0, 0}, {inf, 10}, {20, -inf}, {30, 0}},
                                TBezierCubic{{0, 0}, {0, 30000}, {30000, 30000}, {30000, 0}}}) {
    auto contour = qmtest::Quadratic({});
    CubicToQuadraticPoints(*contour, c, 1e-9);
    ASSERT_GE(contour->Count(), 1);
    EXPECT_TRUE(contour->First()->OnCurve);
    EXPECT_EQ(CountQuadraticsForCubic(c, 1e-9), 21);
  }
}

TEST(CurveKindConversion, RealGlyphsGoToCubicAndBackWithinTheTolerance) {
  const double tolerance = 1;
  // Counts the contours so that an empty or shrunken fixture cannot pass by skipping the loops.
  int contours = 0;
  for (const qmtest::TFixtureGlyph& g : FixtureGlyphs())
    for (const auto& points : g.Contours) {
      auto original = qmtest::MakeFixtureContour(points);
      auto contour = qmtest::Quadratic({});
      // Assign carries the node ids over, and the search by id below depends on it.
      contour->Assign(*original);
      SetBezierCurve(*contour, kCubic, tolerance);
      ASSERT_EQ(contour->BezierCurve(), kCubic);
      // Quadratic to cubic is exact.
      ASSERT_TRUE(FollowsOutline(*contour, *original, 1e-6)) << g.Name.toStdString();
      SetBezierCurve(*contour, kQuadratic, tolerance);
      ASSERT_EQ(contour->BezierCurve(), kQuadratic);
      ASSERT_TRUE(FollowsOutline(*contour, *original, tolerance + 1e-3)) << g.Name.toStdString();
      // Every on-curve node is still there, in the same order, as the same node.
      std::map<int64_t, int> position;
      for (int i = 0; i < contour->Count(); ++i) position[contour->Items(i)->NodeId()] = i;
      // The order is compared around the ring. Indices such as 2, 4, 0 drop once, where the start
      // has moved; a second drop would mean that nodes changed places.
      int previous = -1, wraps = 0;
      for (const TTrueTypePoint* p : *original) {
        if (!p->OnCurve) continue;
        const auto found = position.find(p->NodeId());
        ASSERT_NE(found, position.end()) << g.Name.toStdString();
        const TTrueTypePoint* q = contour->Items(found->second);
        EXPECT_TRUE(q->OnCurve && q->Coordinate == p->Coordinate) << g.Name.toStdString();
        if (found->second < previous) ++wraps;
        previous = found->second;
      }
      EXPECT_LE(wraps, 1) << g.Name.toStdString();
      if (original->First()->OnCurve) {
        EXPECT_EQ(contour->First()->NodeId(), original->First()->NodeId());
      }
      ++contours;
    }
  EXPECT_GT(contours, 500);
}

TEST(CompatibleConversion, MastersGetTheSamePointStructure) {
  // Two masters of one glyph: the second wider and slanted, so the two
  // need different numbers of quadratics for some of their curves.
  int glyphs = 0;
  for (const qmtest::TFixtureGlyph& g : FixtureGlyphs()) {
    if (++glyphs > 120) break;
    for (const auto& points : g.Contours) {
      auto light = qmtest::MakeFixtureCubicContour(points);
      auto bold = qmtest::MakeFixtureCubicContour(points);
      // An affine change moves the points but keeps their number and kind, so both masters still
      // have matching segments. Without that, the entries of the shared list would not belong to
      // the same curves.
      bold->TransMatrix({1.6, 0.35, 10, 0.05, 1.1, 0, 0, 0, 1});
      // One list for both masters, and both Init calls before the first Apply: cut earlier, the
      // light contour would be split by counts that the bold one may still raise.
      TIntegerList segments;
      CompatConvertToQuadraticInit(*light, segments, 0.5);
      CompatConvertToQuadraticInit(*bold, segments, 0.5);
      auto lightCopy = qmtest::Cubic({});
      lightCopy->Assign(*light);
      auto boldCopy = qmtest::Cubic({});
      boldCopy->Assign(*bold);
      CompatConvertToQuadraticApply(*light, segments, 0.5);
      CompatConvertToQuadraticApply(*bold, segments, 0.5);
      ASSERT_EQ(light->Count(), bold->Count()) << g.Name.toStdString();
      for (int i = 0; i < light->Count(); ++i)
        ASSERT_EQ(light->Items(i)->OnCurve, bold->Items(i)->OnCurve) << g.Name.toStdString() << " point " << i;
      // Parts counted for the more demanding master fit both within the tolerance.
      EXPECT_TRUE(FollowsOutline(*light, *lightCopy, 0.5 + 1e-3)) << g.Name.toStdString();
      EXPECT_TRUE(FollowsOutline(*bold, *boldCopy, 0.5 + 1e-3)) << g.Name.toStdString();
    }
  }
}

TEST(CompatibleConversion, ListEntriesAreTheLargestCounts) {
  const TBezierCubic arch{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  auto small = qmtest::Cubic({{0, 0}, {0, 10, false}, {10, 10, false}, {10, 0}});
  auto large = qmtest::Cubic({{0, 0}, {0, 1000, false}, {1000, 1000, false}, {1000, 0}});
  TIntegerList segments;
  CompatConvertToQuadraticInit(*small, segments, 0.1);
  ASSERT_EQ(segments.Count(), 2);  // the curve and the closing line
  EXPECT_EQ(segments[1], 1);
  // Saved now, because the next Init may raise the entry in place.
  const int smallCount = segments[0];
  CompatConvertToQuadraticInit(*large, segments, 0.1);
  EXPECT_EQ(segments[0], std::max(smallCount, CountQuadraticsForCubic(arch, 0.1)));
  CompatConvertToQuadraticApply(*small, segments, 0.1);
  // The curve gives two points for each part and the closing line adds one.
  EXPECT_EQ(small->Count(), 2 * segments[0] + 1);
}

TEST(CompatibleConversion, ApplyWithoutInitRaisesAndKeepsTheContour) {
  auto contour = qmtest::Cubic({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}}, false);
  const auto before = qmtest::PointsOf(*contour);
  TIntegerList segments;  // Init was not run
  // The list has no entry for the first segment. The error must leave no half-converted contour,
  // so the points, the kind and the open state are checked afterwards.
  EXPECT_THROW(CompatConvertToQuadraticApply(*contour, segments, 1), EListError);
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), before));
  EXPECT_EQ(contour->BezierCurve(), kCubic);
  EXPECT_FALSE(contour->Closed());
}

TEST(CompatibleConversion, AQuadraticContourIsLeftAsItIs) {
  auto contour = qmtest::Quadratic({{0, 0}, {50, 100, false}, {100, 0}});
  const auto before = qmtest::PointsOf(*contour);
  TIntegerList segments;
  CompatConvertToQuadraticInit(*contour, segments, 1);
  // Init fills the list for a quadratic contour too, with one entry for the curve and one for the
  // closing line.
  EXPECT_EQ(segments.Count(), 2);
  CompatConvertToQuadraticApply(*contour, segments, 1);
  EXPECT_TRUE(qmtest::SamePoints(qmtest::PointsOf(*contour), before));
}

TEST(PointInfo, SmoothOnlyForOnCurveNodesBetweenAlignedNeighbours) {
  auto contour = qmtest::Cubic({{0, 0}, {100, 0}, {200, 0, false}, {300, 100, false}, {300, 200}});
  EXPECT_TRUE(GetPointInfo(*contour, 1).IsSmooth);   // (0,0) - (100,0) - (200,0)
  EXPECT_FALSE(GetPointInfo(*contour, 2).IsSmooth);  // off-curve
  EXPECT_FALSE(GetPointInfo(*contour, 4).IsSmooth);  // corner back to the start
  // An index of -1 wraps around to the last node, (300, 200).
  const TPointInfo wrapped = GetPointInfo(*contour, -1);
  EXPECT_TRUE(wrapped.OnCurve);
  EXPECT_EQ(wrapped.Coordinate.Y, 200);
  auto two = qmtest::Cubic({{0, 0}, {100, 0}});
  // With two points both neighbours are the same node, so no line runs through the point.
  EXPECT_FALSE(GetPointInfo(*two, 0).IsSmooth);
}
