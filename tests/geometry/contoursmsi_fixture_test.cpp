// The engine on real outlines: crossings of probe lines against the reference
// of the fixture, knife cuts and unions that keep what is covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/contourbuilder.h"
#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/outlinefixture.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::FixtureGlyphs;

namespace {

TOutlineContours LayerOf(const qmtest::TFixtureGlyph& g, double dx = 0, double dy = 0) {
  TOutlineContours layer;
  for (const auto& c : g.Contours) layer.Add(qmtest::MakeFixtureContour(c, dx, dy));
  return layer;
}

// Non-zero winding over the contours, by their directions.
int Winding(const TOutlineContours& aContours, const TCoordinatePoint& p) {
  int w = 0;
  for (int i = 0; i < aContours.Count(); ++i) {
    if (!PointInContourInternally(aContours[i], p, 0)) continue;
    const TContourDirection d = ContourDirection(aContours[i]);
    w += d == TContourDirection::cdClockwise ? 1 : d == TContourDirection::cdCounterClockwise ? -1 : 0;
  }
  return w;
}

bool NearOutline(const TOutlineContours& aContours, const TCoordinatePoint& p) {
  for (int i = 0; i < aContours.Count(); ++i)
    if (PointOnOutline(aContours[i], p, 1.5)) return true;
  return false;
}

// Sample positions over the box, off any round number.
std::vector<TCoordinatePoint> BoxSamples(const TDoubleRect& aBox, int aSteps) {
  std::vector<TCoordinatePoint> samples;
  for (int ix = 0; ix <= aSteps; ++ix)
    for (int iy = 0; iy <= aSteps; ++iy)
      samples.push_back({aBox.Left - 5 + (aBox.Right - aBox.Left + 50) * ix / aSteps + 0.123,
                         aBox.Top - 5 + (aBox.Bottom - aBox.Top + 30) * iy / aSteps + 0.177});
  return samples;
}

}  // namespace

TEST(ContoursMSIFixture, CrossingsOfProbeLinesMatchTheReference) {
  int probes = 0;
  for (const auto& g : FixtureGlyphs()) {
    for (const auto& probe : g.Probes) {
      TOutlineContours layer = LayerOf(g);
      TContourMSIList list;
      for (int i = 0; i < layer.Count(); ++i) list.Add(layer[i]);
      TContourMSI line(TBezierCurve::bcQuadraticTTF);
      line.AddNewPoint(probe.Line[0], true);
      line.AddNewPoint(probe.Line[1], true);
      for (int i = 0; i < list.Count(); ++i)
        ASSERT_TRUE(list.PrepairConnectionsBetweenTwoContours(&line, list[i], 2 * list[i]->Count(), true));
      std::vector<TCoordinatePoint> found;
      for (const TTrueTypePointMSI* p : line)
        if (p->HasLinks()) found.push_back(p->Coordinate);
      std::sort(found.begin(), found.end(),
                [](const auto& a, const auto& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
      ASSERT_EQ(found.size(), probe.Hits.size()) << g.Name.toStdString();
      for (size_t k = 0; k < found.size(); ++k) {
        EXPECT_NEAR(found[k].X, probe.Hits[k].X, 0.05) << g.Name.toStdString() << " " << k;
        EXPECT_NEAR(found[k].Y, probe.Hits[k].Y, 0.05) << g.Name.toStdString() << " " << k;
      }
      ++probes;
    }
  }
  EXPECT_GT(probes, 0);
}

TEST(ContoursMSIFixture, KnifeKeepsWhatIsCoveredInEveryGlyph) {
  // Each glyph cut across its middle: away from the outlines and the cut,
  // the pieces cover what the glyph covered.
  int cut = 0;
  for (const auto& g : FixtureGlyphs()) {
    TOutlineContours layer = LayerOf(g);
    const TDoubleRect& b = g.ControlBox;
    const double y = (b.Top + b.Bottom) / 2 + 0.37;
    TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
    const TCutThroughResult result =
        manager.CutThroughContours(layer, {TCoordinatePoint{b.Left - 10, y}, TCoordinatePoint{b.Right + 10, y}});
    ASSERT_TRUE(result == TCutThroughResult::ccrCutPerformed || result == TCutThroughResult::ccrNoIntersection)
        << g.Name.toStdString();
    if (result != TCutThroughResult::ccrCutPerformed) continue;
    ++cut;
    int wrong = 0;
    for (const TCoordinatePoint& p : BoxSamples(b, 12)) {
      if (std::abs(p.Y - y) < 1.5 || NearOutline(layer, p)) continue;
      if ((Winding(layer, p) != 0) != (Winding(manager.OutlineContours, p) != 0)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << g.Name.toStdString();
    // No piece reaches across the cut.
    for (int i = 0; i < manager.OutlineContours.Count(); ++i) {
      const TDoubleRect box = manager.OutlineContours[i].CalculateFullBoundingBox();
      EXPECT_FALSE(box.Top < y - 0.01 && box.Bottom > y + 0.01) << g.Name.toStdString();
    }
  }
  EXPECT_GT(cut, 300);
}

namespace {

// The union and the intersection of a glyph with itself moved by
// (37.3, 21.7), checked against both outlines on a grid of aSteps + 1
// squared positions away from the outlines.
void CheckWithShiftedCopy(const qmtest::TFixtureGlyph& g, int aSteps) {
  const TOutlineContours original = LayerOf(g);
  const TOutlineContours shifted = LayerOf(g, 37.3, 21.7);
  TOutlineContours both;
  both.AddContours(original);
  both.AddContours(shifted);
  struct {
    TMSIOperation operation;
    TOutlineContours result;
  } runs[] = {{TMSIOperation::opUnion, {}}, {TMSIOperation::opIntersection, {}}};
  for (auto& run : runs) {
    TOutlineContours source;
    source.AddContours(both);
    TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
    ASSERT_TRUE(manager.OverlapAdd(source, run.operation)) << g.Name.toStdString();
    run.result.AddContours(manager.OutlineContours);
  }
  int wrongUnion = 0, wrongIntersection = 0;
  for (const TCoordinatePoint& p : BoxSamples(g.ControlBox, aSteps)) {
    if (NearOutline(both, p)) continue;
    const bool inOriginal = Winding(original, p) != 0;
    const bool inShifted = Winding(shifted, p) != 0;
    if ((inOriginal || inShifted) != (Winding(runs[0].result, p) > 0)) ++wrongUnion;
    if ((inOriginal && inShifted) != (Winding(runs[1].result, p) > 0)) ++wrongIntersection;
  }
  EXPECT_EQ(wrongUnion, 0) << g.Name.toStdString();
  EXPECT_EQ(wrongIntersection, 0) << g.Name.toStdString();
}

}  // namespace

TEST(ContoursMSIFixture, UnionAndIntersectionWithAShiftedCopy) {
  const auto& glyphs = FixtureGlyphs();
  for (size_t gi = 0; gi < glyphs.size(); gi += 4) CheckWithShiftedCopy(glyphs[gi], 10);
}

TEST(ContoursMSIFixture, UnionKeepsTheStripAlongACrossingNearANode) {
  // The moved copy of alpha crosses the original 0.07 units before a node.
  // The curve was split there at the search's parameter estimate while the
  // new node went to the crossing point, so the short piece after it turned
  // back past its own start, the walk took the wrong way there and a strip
  // of the moved tail went missing from the union.
  int checked = 0;
  for (const auto& g : FixtureGlyphs())
    if (g.Name == QLatin1String("alpha") || g.Name == QLatin1String("alphatonos")) {
      CheckWithShiftedCopy(g, 20);
      ++checked;
    }
  EXPECT_EQ(checked, 2);
}
