#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "contourbuilder.h"
#include "geometry/contourbuilder.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinefixture.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::FixtureGlyphs;
using TI = TIntersecting;

namespace {

TLineDouble LineOf(double x1, double y1, double x2, double y2) {
  return {TCoordinatePoint{x1, y1}, TCoordinatePoint{x2, y2}};
}

using qmtest::Near;

TIntersectingLineBezier LineWithQuadratic(const TBezierQuadratic& q, const TLineDouble& l,
                                          const TCoordinateList* aExcludes = nullptr) {
  TIntersectingLineBezier result;
  TI::IntersectingBezierWithDoubleLine(q, l, aExcludes, nullptr, result);
  return result;
}

TIntersectingLineBezier LineWithCubic(const TBezierCubic& c, const TLineDouble& l,
                                      const TCoordinateList* aExcludes = nullptr) {
  TIntersectingLineBezier result;
  TI::IntersectingBezierCubicWithDoubleLine(c, l, aExcludes, nullptr, result);
  return result;
}

TIntersectingBeziers Quadratics(const TBezierQuadratic& a, const TBezierQuadratic& b,
                                const TCoordinateList* aExcludes = nullptr) {
  TIntersectingBeziers result;
  TI::IntersectingBeziers(a, b, aExcludes, nullptr, result);
  return result;
}

const TBezierQuadratic kArchCurve{{0, 0}, {50, 100}, {100, 0}};  // y = 200 t (1 - t), x = 100 t
const double kArchAt25 = (1 - std::sqrt(0.5)) / 2;           // the parameter where y = 25

}  // namespace

TEST(LineBezierMatches, KeepsAtMostThreeInParameterOrder) {
  TIntersectingLineBezier m;
  m.AddMatch(0.5, {50, 0});
  m.AddMatch(0.2, {20, 0});
  m.AddMatch(0.3, {30, 0});
  ASSERT_EQ(m.Match.size(), 3u);
  EXPECT_EQ(m.Match[1].CrossT, 0.3);
  m.AddMatch(0.4, {40, 0});  // between the first and the last: dropped
  m.AddMatch(0.9, {90, 0});  // beyond the last: replaces it
  m.AddMatch(0.1, {10, 0});  // before the first: replaces it
  ASSERT_EQ(m.Match.size(), 3u);
  EXPECT_EQ(m.Match[0].CrossT, 0.1);
  EXPECT_EQ(m.Match[1].CrossT, 0.3);
  EXPECT_EQ(m.Match[2].CrossT, 0.9);
}

TEST(LineBezierMatches, TheSameCrossingFoundTwiceKeepsTheOneNearerItsEnd) {
  TIntersectingLineBezier m;
  m.AddMatch(0.7, {70, 0});
  m.AddMatch(0.705, {70.0005, 0});  // upper half: the larger parameter stays
  ASSERT_EQ(m.Match.size(), 1u);
  EXPECT_EQ(m.Match[0].CrossT, 0.705);
  m.AddMatch(0.7, {70, 0});
  EXPECT_EQ(m.Match[0].CrossT, 0.705);
  m.AddMatch(0.2, {20, 0});
  m.AddMatch(0.195, {20, 0.0005});  // lower half: the smaller one stays
  m.AddMatch(0.205, {20, 0});
  ASSERT_EQ(m.Match.size(), 2u);
  EXPECT_EQ(m.Match[0].CrossT, 0.195);
  // A duplicate never takes the place of another crossing.
  m.AddMatch(0.7, {70, 0.0002});
  m.AddMatch(0.9, {90, 0});
  ASSERT_EQ(m.Match.size(), 3u);
  EXPECT_EQ(m.Match[1].CrossT, 0.705);
  EXPECT_TRUE(m.Exists(0.71, {70.0009, 0}));
  EXPECT_FALSE(m.Exists(0.72, {70, 0}));
}

TEST(LineBezierMatches, ConsolidateMergesNearCrossings) {
  TIntersectingLineBezier low;
  low.Match = {{{0.3, 0}, 0.32}, {{0, 0}, 0.3}};
  low.Consolidate(false);
  ASSERT_EQ(low.Match.size(), 1u);
  EXPECT_EQ(low.Match[0].CrossT, 0.3);  // sorted, then the smaller parameter below 0.5 stays
  TIntersectingLineBezier high;
  high.Match = {{{0, 0}, 0.7}, {{0.3, 0}, 0.72}, {{5, 0}, 0.8}};
  high.Consolidate(false);
  ASSERT_EQ(high.Match.size(), 2u);
  EXPECT_EQ(high.Match[0].CrossT, 0.72);
  // Head or tail only: interior matches go when there are several; one stays.
  TIntersectingLineBezier ends;
  ends.Match = {{{0, 0}, 0}, {{5, 0}, 0.4}, {{9, 0}, 1}};
  ends.Consolidate(true);
  ASSERT_EQ(ends.Match.size(), 2u);
  TIntersectingLineBezier single;
  single.Match = {{{5, 0}, 0.4}};
  single.Consolidate(true);
  EXPECT_EQ(single.Match.size(), 1u);
}

TEST(LineWithCurve, CrossingsOfAnArch) {
  const auto m = LineWithQuadratic(kArchCurve, LineOf(0, 25, 100, 25));
  ASSERT_EQ(m.Match.size(), 2u);
  EXPECT_NEAR(m.Match[0].CrossT, kArchAt25, 1e-3);
  EXPECT_NEAR(m.Match[1].CrossT, 1 - kArchAt25, 1e-3);
  EXPECT_TRUE(Near(m.Match[0].CrossPoint, {100 * kArchAt25, 25}, 1e-3));
  EXPECT_TRUE(Near(m.Match[1].CrossPoint, {100 - 100 * kArchAt25, 25}, 1e-3));
  // A segment that ends before the second crossing.
  EXPECT_EQ(LineWithQuadratic(kArchCurve, LineOf(0, 25, 50, 25)).Match.size(), 1u);
  EXPECT_FALSE(LineWithQuadratic(kArchCurve, LineOf(0, 60, 100, 60)).FoundIt());
  // Through both ends; an excluded end is never reported.
  EXPECT_EQ(LineWithQuadratic(kArchCurve, LineOf(-10, 0, 110, 0)).Match.size(), 2u);
  TCoordinateList excludes;
  excludes.Add({0, 0});
  const auto one = LineWithQuadratic(kArchCurve, LineOf(-10, 0, 110, 0), &excludes);
  ASSERT_EQ(one.Match.size(), 1u);
  EXPECT_EQ(one.Match[0].CrossT, 1);
  EXPECT_EQ(one.Match[0].CrossPoint, (TCoordinatePoint{100, 0}));
}

TEST(LineWithCurve, StraightCurves) {
  const TBezierQuadratic straight{{0, 0}, {5, 5}, {10, 10}};
  EXPECT_FALSE(LineWithQuadratic(straight, LineOf(10, 10, 0, 0)).FoundIt());  // the same ends
  const auto touch = LineWithQuadratic(straight, LineOf(-5, 5, 5, -5));
  ASSERT_EQ(touch.Match.size(), 1u);
  EXPECT_EQ(touch.Match[0].CrossT, 0);
  EXPECT_EQ(touch.Match[0].CrossPoint, (TCoordinatePoint{0, 0}));
  // A straight curve crossing the segment in its interior reports the crossing.
  const auto cross = LineWithQuadratic(straight, LineOf(0, 10, 10, 0));
  ASSERT_EQ(cross.Match.size(), 1u);
  EXPECT_NEAR(cross.Match[0].CrossT, 0.5, 0.01);
  EXPECT_TRUE(Near(cross.Match[0].CrossPoint, {5, 5}, 1e-6));
  const auto crossCubic = LineWithCubic({{0, 0}, {2, 2}, {7, 7}, {10, 10}}, LineOf(0, 8, 8, 0));
  ASSERT_EQ(crossCubic.Match.size(), 1u);
  EXPECT_TRUE(Near(crossCubic.Match[0].CrossPoint, {4, 4}, 1e-6));
  // Lying along the segment with its end excluded: no crossing is made up
  // from the overlap.
  TCoordinateList excludes;
  excludes.Add({10, 0});
  EXPECT_FALSE(LineWithQuadratic({{0, 0}, {5, 0}, {10, 0}}, LineOf(5, 0, 20, 0), &excludes).FoundIt());
}

TEST(LineWithCurve, ACubicCrossingThreeTimesKeepsAllThree) {
  // Point-symmetric about (150, 0): the middle crossing lies exactly on the
  // boundary of two pieces, where it is found twice.
  const TBezierCubic s{{0, -100}, {100, 400}, {200, -400}, {300, 100}};
  const auto m = LineWithCubic(s, LineOf(-10, 0, 310, 0));
  ASSERT_EQ(m.Match.size(), 3u);
  const double expected[3] = {0.083975, 0.5, 0.916025};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(m.Match[static_cast<size_t>(i)].CrossT, expected[i], 1e-3) << i;
    EXPECT_NEAR(m.Match[static_cast<size_t>(i)].CrossPoint.Y, 0, 1e-6) << i;
  }
  EXPECT_NEAR(m.Match[0].CrossPoint.X, 25.1925, 1e-3);
  EXPECT_NEAR(m.Match[1].CrossPoint.X, 150, 1e-3);
  EXPECT_NEAR(m.Match[2].CrossPoint.X, 274.8075, 1e-3);

  // Here the first crossing is found twice before the others: as a second
  // entry it would take a place and push out the middle crossing.
  const TBezierCubic loop{{-12.887312046236616, 103.69212649504391},
                          {56.753728662362107, -229.99898175224604},
                          {70.097285556109171, 230.04667981143257},
                          {-130.38654724427326, -277.75807669175202}};
  const auto all = LineWithCubic(loop, LineOf(-400, -27.663495500003553, 400, -22.183299179623464));
  ASSERT_EQ(all.Match.size(), 3u);
  const double loopT[3] = {0.24634, 0.45583, 0.65107};  // by dense sampling
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(all.Match[static_cast<size_t>(i)].CrossT, loopT[i], 1e-3) << i;
}

TEST(CurveWithCurve, CrossingsWithTheirParameters) {
  const TBezierQuadratic valley{{0, 50}, {50, -50}, {100, 50}};
  const auto m = Quadratics(kArchCurve, valley);
  ASSERT_EQ(m.Match.size(), 2u);  // sorted by score
  for (size_t i = 0; i < 2; ++i) {
    const double t = i == 0 ? kArchAt25 : 1 - kArchAt25;
    EXPECT_NEAR(m.Match[i].CrossT1, t, 1e-3);
    EXPECT_NEAR(m.Match[i].CrossT2, t, 1e-3);
    EXPECT_NEAR(m.Match[i].Score, m.Match[i].CrossT1 * m.Match[i].CrossT2, 1e-12);
    EXPECT_TRUE(Near(m.Match[i].CrossPoint, {100 * t, 25}, 1e-3));
  }
  // The quadratic-cubic and cubic-cubic forms find the same crossings.
  const TBezierCubic archCubic{{0, 0}, {100.0 / 3, 200.0 / 3}, {200.0 / 3, 200.0 / 3}, {100, 0}};
  const TBezierCubic valleyCubic{{0, 50}, {100.0 / 3, -50.0 / 3}, {200.0 / 3, -50.0 / 3}, {100, 50}};
  TIntersectingBeziers qc, cc;
  TI::IntersectingBezierQuadraticCubic(kArchCurve, valleyCubic, nullptr, nullptr, qc);
  TI::IntersectingBeziersCubic(archCubic, valleyCubic, nullptr, nullptr, cc);
  for (const TIntersectingBeziers* r : {&qc, &cc}) {
    ASSERT_EQ(r->Match.size(), 2u);
    EXPECT_TRUE(Near(r->Match[0].CrossPoint, m.Match[0].CrossPoint, 1e-3));
    EXPECT_TRUE(Near(r->Match[1].CrossPoint, m.Match[1].CrossPoint, 1e-3));
  }
  // Excluded crossings are never reported.
  TCoordinateList excludes;
  excludes.Add(m.Match[0].CrossPoint);
  EXPECT_EQ(Quadratics(kArchCurve, valley, &excludes).Match.size(), 1u);
  EXPECT_FALSE(Quadratics(kArchCurve, {{0, 150}, {50, 50}, {100, 150}}).FoundIt());
}

TEST(CurveWithCurve, SameReversedAndStraightCurves) {
  const auto same = Quadratics(kArchCurve, kArchCurve);
  ASSERT_EQ(same.Match.size(), 1u);
  EXPECT_EQ(same.Match[0].CrossT1, 1);
  EXPECT_EQ(same.Match[0].CrossT2, 1);
  EXPECT_EQ(same.Match[0].CrossPoint, kArchCurve.PointC);
  TBezierQuadratic reversed = kArchCurve;
  reversed.Swap();
  EXPECT_FALSE(Quadratics(kArchCurve, reversed).FoundIt());
  const TBezierQuadratic straight{{0, 0}, {5, 5}, {10, 10}};
  EXPECT_FALSE(Quadratics(straight, straight).FoundIt());
  TBezierCubic cubic{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  TIntersectingBeziers cubicSame, cubicReversed;
  TI::IntersectingBeziersCubic(cubic, cubic, nullptr, nullptr, cubicSame);
  ASSERT_EQ(cubicSame.Match.size(), 1u);
  EXPECT_EQ(cubicSame.Match[0].CrossPoint, cubic.PointD);
  TBezierCubic back = cubic;
  back.Swap();
  TI::IntersectingBeziersCubic(cubic, back, nullptr, nullptr, cubicReversed);
  EXPECT_FALSE(cubicReversed.FoundIt());
  // Two tiny curves meeting end to end.
  const auto tiny = Quadratics({{0, 0}, {0.02, 0.01}, {0.04, 0}}, {{0.08, 0}, {0.06, 0.01}, {0.0405, 0.0005}});
  ASSERT_EQ(tiny.Match.size(), 1u);
  EXPECT_EQ(tiny.Match[0].CrossT1, 1);
  // Two straight curves crossing in their interiors report the crossing once.
  const auto x = Quadratics(straight, {{0, 10}, {5, 5}, {10, 0}});
  ASSERT_EQ(x.Match.size(), 1u);
  EXPECT_TRUE(Near(x.Match[0].CrossPoint, {5, 5}, 1e-6));
  EXPECT_NEAR(x.Match[0].CrossT1, 0.5, 0.01);
  EXPECT_NEAR(x.Match[0].CrossT2, 0.5, 0.01);
  // Straight curves along one line meet only at their ends.
  const auto along = Quadratics({{0, 0}, {5, 0}, {10, 0}}, {{10, 0}, {15, 0}, {20, 0}});
  ASSERT_FALSE(along.Match.empty());
  for (const auto& match : along.Match) EXPECT_EQ(match.CrossPoint, (TCoordinatePoint{10, 0}));
}

TEST(CurveWithCircle, StartsEndsAndTheLimitOfFour) {
  const TIntersectingData start = TI::IntersectingBezierWithCircle(kArchCurve, kArchCurve.PointA, 0);
  ASSERT_GE(start.NumberOfMatches, 1);
  EXPECT_EQ(start.Match[0].T, 0);
  EXPECT_EQ(start.Match[0].Deviation, 0);
  EXPECT_EQ(start.Match[0].Point, kArchCurve.PointA);

  // The arch meets the circle of radius 70 about (50, 100) twice.
  const TIntersectingData two = TI::IntersectingBezierWithCircle(kArchCurve, {50, 100}, 70);
  ASSERT_EQ(two.NumberOfMatches, 2);
  EXPECT_LT(two.Match[0].T, two.Match[1].T);
  for (int i = 0; i < 2; ++i) {
    const auto& match = two.Match[static_cast<size_t>(i)];
    EXPECT_LT(match.Deviation, 0.01);
    EXPECT_NEAR(CoordinateDistance(match.Point, {50, 100}), 70, 0.01);
    EXPECT_TRUE(Near(match.Point, QuadraticPointAt(kArchCurve, match.T), 1e-9));
  }
  // Crossing at a shallow angle, the curve stays near the circle for more
  // than the 5 units that make one crossing. The matches an offer gathers
  // are one crossing: none is kept twice, and the crossing on the other
  // side still finds a place.
  const TIntersectingData shallow = TI::IntersectingBezierWithCircle(kArchCurve, {50, -20}, 60);
  ASSERT_GE(shallow.NumberOfMatches, 2);
  int left = 0, right = 0;
  for (int i = 0; i < shallow.NumberOfMatches; ++i) {
    const auto& match = shallow.Match[static_cast<size_t>(i)];
    if (match.Deviation < 0.01) (match.T < 0.5 ? left : right)++;
    for (int j = 0; j < i; ++j) EXPECT_FALSE(Near(match.Point, shallow.Match[static_cast<size_t>(j)].Point, 1e-9));
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
  // A curve running close along the circle is near it in many places: at
  // most four are reported.
  const TIntersectingData many = TI::IntersectingBezierWithCircle({{50, 0}, {50, 50}, {0, 50}}, {0, 0}, 50);
  EXPECT_EQ(many.NumberOfMatches, 4);
  const TBezierCubic hump{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  const TIntersectingData cubic = TI::IntersectingBezierCubicWithCircle(hump, {0, 0}, 50);
  ASSERT_EQ(cubic.NumberOfMatches, 1);
  EXPECT_LT(cubic.Match[0].Deviation, 0.01);
  EXPECT_TRUE(Near(cubic.Match[0].Point, CubicPointAt(hump, cubic.Match[0].T), 1e-9));
}

TEST(CurveSearches, NonFiniteInputFindsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(LineWithQuadratic({{0, 0}, {nan, 5}, {10, 0}}, LineOf(0, 1, 10, 1)).FoundIt());
  EXPECT_FALSE(LineWithCubic({{0, 0}, {0, 5}, {10, 5}, {10, 0}}, LineOf(0, 1, inf, 1)).FoundIt());
  EXPECT_FALSE(Quadratics(kArchCurve, {{nan, nan}, {0, 0}, {1, 1}}).FoundIt());
  EXPECT_EQ(TI::IntersectingBezierWithCircle(kArchCurve, {nan, 0}, 5).NumberOfMatches, 0);
  // Enormous but finite coordinates end as well.
  const auto huge = LineWithQuadratic({{0, 0}, {1e300, 1e300}, {2e300, 0}}, LineOf(0, 1e299, 2e300, 1e299));
  EXPECT_LE(huge.Match.size(), 3u);
  // A control point near the Double range next to ordinary ends: the pieces
  // near the ends never test flat and every one of them meets the line, so
  // only a bound on the work ends these searches.
  const TBezierQuadratic wild{{0, 0}, {1e300, 100}, {100, 0}};
  EXPECT_LE(LineWithQuadratic(wild, LineOf(-5e6, 50, 5e6, 50)).Match.size(), 3u);
  EXPECT_LE(LineWithCubic({{0, 0}, {1e300, 100}, {-1e300, 1e300}, {100, 0}}, LineOf(-5e6, 50, 5e6, 50)).Match.size(), 3u);
  Quadratics(wild, {{0, 50}, {-1e300, 1e300}, {100, 50}});
}

namespace {

std::vector<TContourSegment> SegmentsOf(const TOutlineContours& aOutline) {
  std::vector<TContourSegment> result;
  for (int i = 0; i < aOutline.Count(); ++i)
    aOutline[i].IterateSegments([&](const TContourSegment& s, void*, bool&) { result.push_back(s); }, nullptr);
  return result;
}

bool Curved(const TContourSegment& s) {
  return s.SegmentType == TSegmentType::stQuadratic || s.SegmentType == TSegmentType::stCubic;
}

void LineWithSegment(const TLineDouble& aLine, const TContourSegment& s, std::vector<TCoordinatePoint>& aHits) {
  TIntersectingLineBezier m;
  TCoordinatePoint cross;
  switch (s.SegmentType) {
    case TSegmentType::stLine:
      if (TI::IntersectingLines(aLine, s.ToLine(), nullptr, cross)) aHits.push_back(cross);
      return;
    case TSegmentType::stQuadratic: TI::IntersectingBezierWithDoubleLine(s.ToBezierRecQuadratic(), aLine, nullptr, nullptr, m); break;
    case TSegmentType::stCubic: TI::IntersectingBezierCubicWithDoubleLine(s.ToBezierRecCubic(), aLine, nullptr, nullptr, m); break;
    default: return;
  }
  for (const auto& match : m.Match) aHits.push_back(match.CrossPoint);
}

void SegmentWithSegment(const TContourSegment& a, const TContourSegment& b, std::vector<TCoordinatePoint>& aHits) {
  if (a.SegmentType == TSegmentType::stLine) return LineWithSegment(a.ToLine(), b, aHits);
  if (b.SegmentType == TSegmentType::stLine) return LineWithSegment(b.ToLine(), a, aHits);
  if (!Curved(a) || !Curved(b)) return;
  TIntersectingBeziers m;
  TI::IntersectingBeziers(a.ToBezierRecQuadratic(), b.ToBezierRecQuadratic(), nullptr, nullptr, m);
  for (const auto& match : m.Match) aHits.push_back(match.CrossPoint);
}

// Pairs every expected crossing with a found one; returns what is left over.
std::string Unmatched(std::vector<TCoordinatePoint> aFound, const std::vector<TCoordinatePoint>& aExpected,
                      double aTolerance) {
  std::string missing;
  for (const TCoordinatePoint& e : aExpected) {
    const auto it = std::find_if(aFound.begin(), aFound.end(), [&](const auto& f) { return Near(f, e, aTolerance); });
    if (it == aFound.end()) {
      missing += " missing(" + std::to_string(e.X) + "," + std::to_string(e.Y) + ")";
      continue;
    }
    aFound.erase(it);
  }
  for (const TCoordinatePoint& f : aFound) missing += " extra(" + std::to_string(f.X) + "," + std::to_string(f.Y) + ")";
  return missing;
}

}  // namespace

TEST(CurveSearches, ProbeLinesMatchTheReferenceOnRealGlyphs) {
  int probes = 0;
  for (const auto& glyph : FixtureGlyphs()) {
    TOutlineContours quadratic, cubic;
    for (const auto& c : glyph.Contours) {
      quadratic.Add(qmtest::MakeFixtureContour(c));
      cubic.Add(qmtest::MakeFixtureCubicContour(c));
    }
    for (const auto& probe : glyph.Probes) {
      for (const TOutlineContours* outline : {&quadratic, &cubic}) {
        std::vector<TCoordinatePoint> hits;
        for (const TContourSegment& s : SegmentsOf(*outline)) LineWithSegment(probe.Line, s, hits);
        EXPECT_EQ(Unmatched(hits, probe.Hits, 1e-3), "")
            << glyph.Name.toStdString() << (outline == &cubic ? " (cubic)" : "");
      }
      ++probes;
    }
  }
  EXPECT_GT(probes, 700);
}

TEST(CurveSearches, CrossingsWithAMovedCopyMatchTheReferenceOnRealGlyphs) {
  int crossings = 0;
  for (const auto& glyph : FixtureGlyphs()) {
    if (!glyph.HasShiftedHits) continue;
    TOutlineContours outline, moved;
    for (const auto& c : glyph.Contours) {
      outline.Add(qmtest::MakeFixtureContour(c));
      moved.Add(qmtest::MakeFixtureContour(c, glyph.Shift.X, glyph.Shift.Y));
    }
    const auto segments = SegmentsOf(outline);
    const auto movedSegments = SegmentsOf(moved);
    std::vector<TCoordinatePoint> hits;
    for (const TContourSegment& a : segments)
      for (const TContourSegment& b : movedSegments) SegmentWithSegment(a, b, hits);
    EXPECT_EQ(Unmatched(hits, glyph.ShiftedHits, 0.01), "") << glyph.Name.toStdString();
    crossings += static_cast<int>(glyph.ShiftedHits.size());
  }
  EXPECT_GT(crossings, 2500);
}
