#include "glyphtools/deform/deforminkanalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "deformfixtures.h"

namespace qm::deform {
namespace {

using test::Circle;
using test::Rect;

TEST(DeformInk, CountersFollowTheWindingRule) {
  TDeformGlyph o;
  o.Add(Circle(0, 0, 100));
  o.Add(Circle(0, 0, 60, true));
  const TInkAnalysis ink(o, 1);
  EXPECT_EQ(ink.Winding({0, 0}), 0);
  EXPECT_FALSE(ink.Inside({0, 0}));
  EXPECT_TRUE(ink.Inside({80, 0}));
  EXPECT_FALSE(ink.Inside({120, 0}));

  TDeformGlyph same;
  same.Add(Circle(0, 0, 100));
  same.Add(Circle(0, 0, 60));
  const TInkAnalysis both(same, 1);
  EXPECT_EQ(both.Winding({0, 0}), 2);
  EXPECT_TRUE(both.Inside({0, 0}));
}

TEST(DeformInk, RaysFindTheNextChangeOfState) {
  TDeformGlyph g;
  g.Add(Rect(0, 0, 80, 700));
  g.Add(Rect(200, 0, 280, 700));
  const TInkAnalysis ink(g, 2);
  TInkHit hit;
  // From inside the first stem: its far side, not the near one.
  ASSERT_TRUE(ink.Raycast({10, 100}, {1, 0}, 500, hit));
  EXPECT_DOUBLE_EQ(hit.Distance, 70);
  EXPECT_DOUBLE_EQ(hit.Point.X, 80);
  EXPECT_DOUBLE_EQ(std::fabs(hit.Tangent.Y), 1);
  // From the paper between: the entry into the second stem.
  ASSERT_TRUE(ink.Raycast({100, 100}, {1, 0}, 500, hit));
  EXPECT_DOUBLE_EQ(hit.Point.X, 200);
  EXPECT_EQ(hit.Winding, 1);
  // Too short.
  EXPECT_FALSE(ink.Raycast({100, 100}, {1, 0}, 99, hit));
  // Parallel to the edges it runs along.
  EXPECT_FALSE(ink.Raycast({-10, 0}, {0, 1}, 1000, hit));
  // From outside the grid: towards it walks in, away stops.
  ASSERT_TRUE(ink.Raycast({-1000, 100}, {1, 0}, 2000, hit));
  EXPECT_DOUBLE_EQ(hit.Point.X, 0);
  EXPECT_FALSE(ink.Raycast({-1000, 100}, {-1, 0}, 2000, hit));
}

TEST(DeformInk, RayThroughAVertexMeetsOneEdge) {
  TDeformGlyph diamond;
  diamond.Add(test::Polygon({{0, -50}, {50, 0}, {0, 50}, {-50, 0}}));
  const TInkAnalysis ink(diamond, 1);
  TInkHit hit;
  // Enters at the vertex (−50, 0) once; with two hits there the state would
  // flip back to paper at once.
  ASSERT_TRUE(ink.Raycast({-100, 0}, {1, 0}, 300, hit));
  EXPECT_DOUBLE_EQ(hit.Point.X, -50);
  ASSERT_TRUE(ink.Raycast(hit.Point + TDPoint{0.01, 0}, {1, 0}, 300, hit));
  EXPECT_DOUBLE_EQ(hit.Point.X, 50);
}

TEST(DeformInk, EmptyGlyph) {
  const TDeformGlyph empty;
  const TInkAnalysis ink(empty, 1);
  EXPECT_EQ(ink.EdgeCount(), 0);
  EXPECT_FALSE(ink.Inside({0, 0}));
  TInkHit hit;
  EXPECT_FALSE(ink.Raycast({0, 0}, {1, 0}, 100, hit));
}

// The grid walk gives what testing every edge and resolving all the hits
// in order gives, and the winding by grid rows what all edges give.
TEST(DeformInk, GridWalkAgreesWithTestingEveryEdge) {
  TDeformGlyph g;
  g.Add(Circle(300, 300, 280));
  g.Add(Circle(300, 300, 200, true));
  g.Add(Rect(100, 250, 500, 330));
  g.Add(Circle(620, 100, 50));
  const TInkAnalysis ink(g, 2);
  std::vector<TInkAnalysis::TEdge> edges;
  for (int i = 0; i < g.Count(); ++i) {
    const auto p = g.Contour(i).Flatten(2);
    for (size_t k = 0; k < p.size(); ++k)
      if ((p[(k + 1) % p.size()] - p[k]).Length() > 1e-9) edges.push_back({p[k], p[(k + 1) % p.size()], i});
  }
  ASSERT_EQ(ink.EdgeCount(), int(edges.size()));
  std::mt19937 random(97);
  std::uniform_real_distribution<double> coord(-100, 800), angle(0, 2 * M_PI), reach(1, 900);
  int hits = 0;
  for (int n = 0; n < 3000; ++n) {
    const TDPoint o{coord(random), coord(random)};
    const double a = angle(random);
    const TDPoint d{std::cos(a), std::sin(a)};
    const double maxDistance = reach(random);
    std::vector<std::pair<double, int>> all;
    for (const auto& e : edges) {
      const TDPoint ed = e.B - e.A;
      const double den = d.Cross(ed);
      if (std::fabs(den) < 1e-12) continue;
      const double s = (e.A - o).Cross(ed) / den, u = (e.A - o).Cross(d) / den;
      if (s <= 1e-9 || s > maxDistance || u < 0 || u >= 1) continue;
      all.emplace_back(s, den > 0 ? -1 : 1);
    }
    std::stable_sort(all.begin(), all.end(), [](auto& x, auto& y) { return x.first < y.first; });
    int w = 0;  // over every edge
    for (const auto& e : edges)
      if ((e.A.Y <= o.Y) != (e.B.Y <= o.Y) && o.X < e.A.X + (o.Y - e.A.Y) * (e.B.X - e.A.X) / (e.B.Y - e.A.Y))
        w += e.A.Y < e.B.Y ? 1 : -1;
    ASSERT_EQ(ink.Winding(o), w) << n;
    const bool inside = w != 0;
    double expected = -1;
    for (const auto& [s, dw] : all) {
      w += dw;
      if ((w != 0) != inside) {
        expected = s;
        break;
      }
    }
    TInkHit hit;
    const bool found = ink.Raycast(o, d, maxDistance, hit);
    ASSERT_EQ(found, expected >= 0) << n;
    if (found) {
      EXPECT_NEAR(hit.Distance, expected, 1e-9) << n;
      ++hits;
    }
  }
  EXPECT_GT(hits, 1000);
}

}  // namespace
}  // namespace qm::deform
