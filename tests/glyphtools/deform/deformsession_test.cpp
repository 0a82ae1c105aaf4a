#include "glyphtools/deform/deformsession.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "deformfixtures.h"

namespace qm::deform {
namespace {

// Where a horizontal line at height y enters and leaves the ink of a glyph
// of straight contours, by plain segment intersection (even-odd along the
// line, which is enough for a single contour).
std::vector<double> CrossingsAt(const TDeformGlyph& g, double y) {
  std::vector<double> xs;
  for (int c = 0; c < g.Count(); ++c) {
    const auto& n = g.Contour(c).Nodes();
    for (size_t i = 0; i < n.size(); ++i) {
      const TDPoint a = n[i].P, b = n[(i + 1) % n.size()].P;
      if ((a.Y <= y) == (b.Y <= y)) continue;
      xs.push_back(a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
    }
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

// The two stem widths of an "H" at height y.
std::pair<double, double> StemWidths(const TDeformGlyph& g, double y) {
  const std::vector<double> xs = CrossingsAt(g, y);
  EXPECT_EQ(xs.size(), 4u) << y;
  if (xs.size() != 4) return {0, 0};
  return {xs[1] - xs[0], xs[3] - xs[2]};
}

TDeformMasterResults RunH(double aAmount, const TDMatrix& M, QStringList* aLog = nullptr) {
  const auto h = test::LetterH(80, 60);
  TGlyphDeformSession session(TDeformSessionSettings::ForUnitsPerEm(1000));
  TDeformMasterResults results;
  session.Run({{h.get(), {}}}, M, aAmount, results);
  if (aLog) *aLog = session.Log();
  return results;
}

TEST(DeformSession, HalfWidthHKeepsItsStems) {
  const TDMatrix half = TDMatrix::Scale(0.5, 1, {0, 0});
  QStringList log;
  const TDeformMasterResults kept = RunH(1.0, half, &log);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_GT(kept[0]->Participating, 0);
  EXPECT_GE(kept[0]->Passes, 2);
  for (double y : {100.0, 200.0, 500.0, 650.0}) {
    const auto [left, right] = StemWidths(*kept[0]->Glyph, y);
    EXPECT_GT(left, 60) << y;  // a plain scale gives 40
    EXPECT_GT(right, 60) << y;
    EXPECT_LT(left, 81) << y;
    EXPECT_LT(right, 81) << y;
  }
  // The bar keeps its height: it has no reason to change.
  TDeformGlyph turned = std::move(*kept[0]->Glyph->Clone());
  turned.Transform({0, 1, 1, 0, 0, 0});  // x and y swapped: a vertical line through the bar
  const std::vector<double> bar = CrossingsAt(turned, 100);
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_NEAR(bar[1] - bar[0], 60, 1);
  ASSERT_TRUE(log.size() >= 3);
  EXPECT_EQ(log[0], QStringLiteral("1 masters, %1 samples").arg(kept[0]->Samples));
  EXPECT_TRUE(log[1].startsWith(QStringLiteral("  pass 1: 0 evicted (other partner), 0 stuck; largest: c0 s")))
      << log[1].toStdString();
  EXPECT_TRUE(log.last().startsWith(QStringLiteral("master 0: "))) << log.last().toStdString();

  const TDeformMasterResults plain = RunH(0.0, half);
  for (double y : {100.0, 200.0, 500.0, 650.0}) {
    const auto [left, right] = StemWidths(*plain[0]->Glyph, y);
    EXPECT_NEAR(left, 40, 1) << y;
    EXPECT_NEAR(right, 40, 1) << y;
  }
  // The outline stays compatible and keeps its orientation and shape.
  const auto h = test::LetterH();
  EXPECT_EQ(kept[0]->Glyph->TopologyHash(), h->TopologyHash());
  EXPECT_EQ(kept[0]->Glyph->OrientationFlips(*h, 2), 0);
  EXPECT_EQ(kept[0]->Glyph->SelfIntersections(2), 0);
}

TEST(DeformSession, OnePassCorrectsAtMostItsShare) {
  TDeformSessionSettings settings = TDeformSessionSettings::ForUnitsPerEm(1000);
  settings.MaxPasses = 1;
  const auto h = test::LetterH(80, 60);
  TGlyphDeformSession session(settings);
  TDeformMasterResults results;
  session.Run({{h.get(), {}}}, TDMatrix::Scale(0.5, 1, {0, 0}), 1.0, results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->Passes, 1);
  // The stem asks for 40 more; one pass takes at most 35 % of the target
  // 80, half of it on each side.
  const auto [left, right] = StemWidths(*results[0]->Glyph, 200);
  EXPECT_GT(left, 45);
  EXPECT_LE(left, 40 + 0.35 * 80 + 1e-6);
  EXPECT_LE(right, 40 + 0.35 * 80 + 1e-6);
}

TEST(DeformSession, IdentityLeavesTheGlyph) {
  const auto h = test::LetterH();
  for (double amount : {0.0, 1.0}) {
    const TDeformMasterResults r = RunH(amount, TDMatrix::Identity());
    ASSERT_EQ(r.size(), 1u);
    const auto& nodes = r[0]->Glyph->Contour(0).Nodes();
    for (size_t k = 0; k < nodes.size(); ++k) {
      EXPECT_NEAR(nodes[k].P.X, h->Contour(0).Nodes()[k].P.X, 1e-6);
      EXPECT_NEAR(nodes[k].P.Y, h->Contour(0).Nodes()[k].P.Y, 1e-6);
    }
    EXPECT_LE(r[0]->Passes, 1);  // residuals near 0: the second pass stops
    EXPECT_LT(r[0]->MaxResidual, 1e-6);
  }
}

TEST(DeformSession, CompatibleMastersStayCompatible) {
  const auto light = test::LetterH(60, 50);
  const auto bold = test::LetterH(120, 80);
  TGlyphDeformSession session(TDeformSessionSettings::ForUnitsPerEm(1000));
  TDeformMasterResults results;
  session.Run({{light.get(), {}}, {bold.get(), {}}}, TDMatrix::Scale(0.6, 1, {0, 0}), 1.0, results);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(session.Log()[0], QStringLiteral("2 masters, %1 samples").arg(results[0]->Samples));
  EXPECT_EQ(results[0]->Samples, results[1]->Samples);
  const auto [l0, r0] = StemWidths(*results[0]->Glyph, 150);
  const auto [l1, r1] = StemWidths(*results[1]->Glyph, 150);
  EXPECT_GT(l0, 0.6 * 60 + 0.5 * (60 - 0.6 * 60));
  EXPECT_GT(l1, 0.6 * 120 + 0.5 * (120 - 0.6 * 120));
  EXPECT_GT(l1, l0);
  EXPECT_NEAR(l0, r0, 1);
  EXPECT_NEAR(l1, r1, 1);
  // The inputs are not changed.
  EXPECT_EQ(light->Contour(0).Nodes()[1].P.X, 60);
}

TEST(DeformSession, NoPassesAndNoStrokes) {
  TDeformSessionSettings settings = TDeformSessionSettings::ForUnitsPerEm(1000);
  settings.MaxPasses = 0;
  const auto h = test::LetterH();
  TGlyphDeformSession session(settings);
  TDeformMasterResults results;
  session.Run({{h.get(), {}}}, TDMatrix::Scale(0.5, 1, {0, 0}), 1.0, results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->Passes, 0);
  EXPECT_DOUBLE_EQ(results[0]->Glyph->Contour(0).Nodes()[1].P.X, 40);  // plainly scaled

  // A hairline triangle: nothing measurable, the result is the plain map.
  TDeformGlyph hair;
  hair.Add(test::Polygon({{0, 0}, {1000, 0}, {0, 0.2}}));
  TGlyphDeformSession other(TDeformSessionSettings::ForUnitsPerEm(1000));
  other.Run({{&hair, {}}}, TDMatrix::Scale(0.5, 1, {0, 0}), 1.0, results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->Participating, 0);
  EXPECT_DOUBLE_EQ(results[0]->Glyph->Contour(0).Nodes()[1].P.X, 500);

  other.Run({}, TDMatrix::Identity(), 1.0, results);
  EXPECT_TRUE(results.empty());
}

TEST(DeformSession, CrossbarEndsStayOnTheirStem) {
  // A stem and a separate bar whose end rests on the stem's right side.
  TDeformGlyph g;
  g.Add(test::Rect(0, 0, 80, 700));
  g.Add(test::Rect(80, 320, 400, 380));
  TGlyphDeformSession session(TDeformSessionSettings::ForUnitsPerEm(1000));
  TDeformMasterResults results;
  session.Run({{&g, {}}}, TDMatrix::Scale(0.5, 1, {0, 0}), 1.0, results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(session.Log()[1], QStringLiteral("2 junction node(s)"));
  const TDeformGlyph& r = *results[0]->Glyph;
  const double stemRight = r.Contour(0).Nodes()[1].P.X;
  EXPECT_GT(stemRight, 50);  // the stem widened from 40
  // The bar's two left nodes followed the stem's side.
  EXPECT_NEAR(r.Contour(1).Nodes()[0].P.X, stemRight, 0.5);
  EXPECT_NEAR(r.Contour(1).Nodes()[3].P.X, stemRight, 0.5);
}

TEST(DeformSession, NearestOutlinePointLeavesOutTheNodesOwnSegments) {
  TDeformGlyph g;
  g.Add(test::Rect(0, 0, 80, 700));
  g.Add(test::Rect(80.5, 320, 400, 380));
  const auto near = TGlyphDeformSession::NearestOutlinePoint(g, 1, 0, 10);
  EXPECT_EQ(near.Contour, 0);
  EXPECT_EQ(near.Segment, 1);
  EXPECT_NEAR(near.T, 320.0 / 700, 1e-5);
  EXPECT_NEAR(near.Distance, 0.5, 1e-5);
  EXPECT_EQ(TGlyphDeformSession::NearestOutlinePoint(g, 1, 1, 10).Contour, -1);
}

}  // namespace
}  // namespace qm::deform
