// Overlap removal over the real outlines of the fixture, as quadratic and as
// cubic contours.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/coordinatelist.h"
#include "geometry/outlinecontours.intersections.h"
#include "geometry/outlinefixture.h"
#include "overlap/mergehelpers.h"
#include "overlap/overlapfixture.h"
#include "support/testsupport.h"

namespace qm {
namespace {

const std::vector<qmtest::TFixtureGlyph>& Glyphs() {
  static const std::vector<qmtest::TFixtureGlyph> glyphs =
      qmtest::LoadOutlineFixture(qmtest::FixturePath(QStringLiteral("dejavu_outlines.txt")));
  return glyphs;
}

// Filled area under the non-zero rule for contours without overlaps: the
// sum of the signed areas, outer and inner running opposite ways.
double FilledArea(const TOutlineContours& aList) {
  double sum = 0;
  for (int i = 0; i < aList.Count(); ++i) {
    const TContour& c = aList[i];
    const auto m = c.BezierCurve() == TBezierCurve::bcQuadraticTTF ? QuadraticContourToMerge(c, 0, nullptr)
                                                                   : CubicContourToMerge(c, 0);
    if (m) sum += qmtest::SignedArea(*m);
  }
  return std::fabs(sum);
}

bool IsNodeOf(const TContour& aContour, const TCoordinatePoint& aPoint) {
  for (const TTrueTypePoint* p : aContour)
    if (p->OnCurve && std::fabs(p->Coordinate.X - aPoint.X) < 0.01 && std::fabs(p->Coordinate.Y - aPoint.Y) < 0.01)
      return true;
  return false;
}

// Crossings found by the geometry's search, leaving out places where two
// outlines only touch at a node they share (a tangent touch such as the
// comma below the t of "tcommaaccent" is reported there as a crossing).
bool AnyCrossing(const TOutlineContours& aList) {
  for (int i = 0; i < aList.Count(); ++i) {
    if (SelfIntersecting(aList[i], nullptr)) return true;
    for (int j = i + 1; j < aList.Count(); ++j) {
      TCoordinateList points;
      if (!OverlapsWithContourInternaly(aList[i], aList[j], true, &points, nullptr)) continue;
      for (const TCoordinatePoint& p : points)
        if (!IsNodeOf(aList[i], p) || !IsNodeOf(aList[j], p)) return true;
    }
  }
  return false;
}

class OverlapFixture : public testing::TestWithParam<bool> {};

TEST_P(OverlapFixture, LeavesNoCrossingsAndKeepsTheAreaOfCleanGlyphs) {
  const bool cubic = GetParam();
  int clean = 0;
  for (const qmtest::TFixtureGlyph& g : Glyphs()) {
    TOutlineContours source;
    for (const auto& c : g.Contours)
      source.Add(cubic ? qmtest::MakeFixtureCubicContour(c) : qmtest::MakeFixtureContour(c));
    const TOutlineContours result = qmtest::RemoveOverlaps(qmtest::RefsOf(source));
    EXPECT_FALSE(result.IsEmpty()) << g.Name.toStdString();
    EXPECT_FALSE(AnyCrossing(result)) << g.Name.toStdString();
    for (int i = 0; i < result.Count(); ++i)
      EXPECT_EQ(result[i].BezierCurve(), cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF);
    if (AnyCrossing(source)) continue;
    ++clean;
    const double before = FilledArea(source);
    EXPECT_NEAR(FilledArea(result), before, before * 0.001) << g.Name.toStdString();
  }
  EXPECT_GT(clean, 300);  // the fixture is mostly overlap-free glyphs
}

TEST_P(OverlapFixture, GlyphsUnitedWithAMovedCopyLeaveNoCrossings) {
  const bool cubic = GetParam();
  for (const qmtest::TFixtureGlyph& g : Glyphs()) {
    TOutlineContours source;
    for (const auto& c : g.Contours) {
      std::vector<qmtest::TFixturePoint> moved = c;
      for (auto& p : moved) {
        p.X += 37.3;
        p.Y += 21.7;
      }
      source.Add(cubic ? qmtest::MakeFixtureCubicContour(c) : qmtest::MakeFixtureContour(c));
      source.Add(cubic ? qmtest::MakeFixtureCubicContour(moved) : qmtest::MakeFixtureContour(moved));
    }
    const TOutlineContours result = qmtest::RemoveOverlaps(qmtest::RefsOf(source));
    EXPECT_FALSE(AnyCrossing(result)) << g.Name.toStdString();
    // More than one copy's area, less than two.
    TOutlineContours single;
    for (const auto& c : g.Contours) single.Add(qmtest::MakeFixtureContour(c));
    const double one = FilledArea(single);
    EXPECT_GT(FilledArea(result), one * 0.999) << g.Name.toStdString();
    EXPECT_LT(FilledArea(result), 2 * one * 1.001) << g.Name.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OverlapFixture, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Cubic" : "Quadratic"; });

}  // namespace
}  // namespace qm
