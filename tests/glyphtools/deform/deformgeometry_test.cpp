/*
 * Checks the outline geometry the deformation rests on: how on- and off-curve nodes become
 * segments, how these are flattened and measured, how a matrix changes normals and thickness, and
 * how crossings, flips and inverted handles are counted. Each test builds its own small contours
 * from node lists and shares no state with the others. The later tests compare two glyphs node by
 * node, so there the outlines must correspond to give a result.
 */
#include "glyphtools/deform/deformgeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm::deform {
namespace {

// Ids follow the list order from 0; a test that needs other ids changes them afterwards.
std::vector<TDeformNode> Nodes(std::initializer_list<std::tuple<double, double, bool>> aList) {
  std::vector<TDeformNode> nodes;
  int id = 0;
  for (const auto& [x, y, on] : aList) nodes.push_back({{x, y}, on, id++});
  return nodes;
}

// Exact comparison is enough, as the expected weights 0, 0.5 and 1 have exact binary values. A
// reference to a single node has NodeB -1 and WeightB 0.
bool SameRef(const TDeformCtrlRef& a, const TDeformCtrlRef& b) {
  return a.NodeA == b.NodeA && a.NodeB == b.NodeB && a.WeightA == b.WeightA && a.WeightB == b.WeightB;
}

TEST(DeformGeometry, SegmentsFollowTheOnCurvePattern) {
  struct Case {
    const char* Name;
    std::vector<bool> On;
    bool Cubic;
    std::vector<TDeformSegmentKind> Kinds;
  };
  using K = TDeformSegmentKind;
  // A quadratic run of handles is split at implied points, so on, off, off, on, off gives three
  // curves, the last one closing onto node 0. In a cubic contour the number of handles between two
  // on-curve nodes decides: two give a cubic, one or three a quadratic. A single node gives no
  // segment.
  const Case cases[] = {
      {"quadratic on off off on off", {true, false, false, true, false}, false, {K::dskQuadratic, K::dskQuadratic, K::dskQuadratic}},
      {"quadratic without on-curve nodes", {false, false, false}, false, {K::dskQuadratic, K::dskQuadratic, K::dskQuadratic}},
      {"cubic with one handle", {true, false, true}, true, {K::dskQuadratic, K::dskLine}},
      {"cubic with two handles", {true, false, false, true}, true, {K::dskCubic, K::dskLine}},
      {"cubic with three handles", {true, false, false, false, true}, true, {K::dskQuadratic, K::dskLine}},
      {"lines", {true, true, true}, false, {K::dskLine, K::dskLine, K::dskLine}},
      {"one node", {true}, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<TDeformNode> nodes;
    for (size_t i = 0; i < c.On.size(); ++i) nodes.push_back({{double(i * 10), double(i * i)}, c.On[i], int(i)});
    const TDeformContour contour(nodes, c.Cubic);
    // Must hold before the kinds are compared, since the loop indexes the segments by the expected
    // count.
    ASSERT_EQ(contour.SegmentCount(), int(c.Kinds.size())) << c.Name;
    for (size_t s = 0; s < c.Kinds.size(); ++s) EXPECT_EQ(contour.Segments()[s].Kind, c.Kinds[s]) << c.Name << " " << s;
    // Closed: every segment ends where the next begins.
    for (int s = 0; s < contour.SegmentCount(); ++s) {
      // The modulo joins the last segment to the first. With no segments the loop body never runs,
      // so there is no division by zero.
      const TDPoint end = contour.PointAt(s, 1), start = contour.PointAt((s + 1) % contour.SegmentCount(), 0);
      EXPECT_NEAR(end.X, start.X, 1e-12) << c.Name;
      EXPECT_NEAR(end.Y, start.Y, 1e-12) << c.Name;
    }
  }
}

TEST(DeformGeometry, ImpliedPointsAreMidpointsOfHandles) {
  const TDeformContour q(Nodes({{0, 0, true}, {10, 20, false}, {30, 20, false}, {40, 0, true}, {20, -20, false}}), false);
  // Handles 1 and 2 at (10, 20) and (30, 20) imply the point (20, 20). Both segments meeting there
  // hold the same reference, so they stay joined wherever the handles go.
  EXPECT_TRUE(SameRef(q.Segments()[0].Ctrl[2], {1, 2, 0.5, 0.5}));
  EXPECT_TRUE(SameRef(q.Segments()[1].Ctrl[0], {1, 2, 0.5, 0.5}));
  EXPECT_TRUE(SameRef(q.Segments()[2].Ctrl[1], {4, -1, 1.0, 0.0}));
  EXPECT_TRUE(SameRef(q.Segments()[2].Ctrl[2], {0, -1, 1.0, 0.0}));
  EXPECT_EQ(q.ControlPoint(0, 2).X, 20);

  // With no on-curve node the outline starts and ends at the point implied by the last and first
  // handles, here (5, 5). The order of the two nodes matters to SameRef.
  const TDeformContour ring(Nodes({{0, 0, false}, {10, 0, false}, {10, 10, false}}), false);
  EXPECT_TRUE(SameRef(ring.Segments()[0].Ctrl[0], {2, 0, 0.5, 0.5}));
  EXPECT_TRUE(SameRef(ring.Segments()[2].Ctrl[2], {2, 0, 0.5, 0.5}));

  // Of three handles the curve uses the first and then goes straight to the on-curve node 4.
  const TDeformContour three(Nodes({{0, 0, true}, {1, 5, false}, {2, 5, false}, {3, 5, false}, {4, 0, true}}), true);
  EXPECT_TRUE(SameRef(three.Segments()[0].Ctrl[1], {1, -1, 1.0, 0.0}));
  EXPECT_TRUE(SameRef(three.Segments()[0].Ctrl[2], {4, -1, 1.0, 0.0}));

  // Node weights reproduce the point.
  TNodeWeights w;
  for (int s = 0; s < q.SegmentCount(); ++s) {
    // w is reused for each segment, so the call has to replace its contents. On segment 0 the
    // weights come to 0.49 for node 0, 0.42 + 0.045 for node 1 and 0.045 for node 2, half of the
    // implied end's 0.09 going to each handle; that gives (6, 10.2).
    q.NodeWeights(s, 0.3, w);
    TDPoint p;
    for (const auto& [k, c] : w) p = p + q.Nodes()[size_t(k)].P * c;
    EXPECT_NEAR(p.X, q.PointAt(s, 0.3).X, 1e-12);
    EXPECT_NEAR(p.Y, q.PointAt(s, 0.3).Y, 1e-12);
  }
}

TEST(DeformGeometry, SmoothNodesHaveNearlyOppositeHandles) {
  auto contour = [](double aDegrees) {
    const double a = aDegrees * M_PI / 180;
    return TDeformContour(
        Nodes({{0, 0, true}, {50, 0, false}, {100 - 50 * std::cos(a), 50 * std::sin(a), false}, {100, 0, true}, {150, -50, false}}),
        false);
  };
  // Node 0 sits between handles 4 and 1; make those within / beyond 3 degrees.
  for (const auto& [degrees, smooth] : {std::pair{2.0, true}, std::pair{4.0, false}}) {
    const double a = degrees * M_PI / 180;
    // Handle 1 points right from node 0, and the node before it, by wrapping, is handle 3, which
    // points left and is tilted by a. Zero degrees would be exactly opposite.
    const TDeformContour c(Nodes({{0, 0, true}, {50, 0, false}, {60, 40, true}, {-50 * std::cos(a), 50 * std::sin(a), false}}),
                           false);
    EXPECT_EQ(c.IsSmooth(0), smooth) << degrees;
  }
  EXPECT_FALSE(contour(0).IsSmooth(3));  // an on-curve neighbour
  // An index outside the contour is answered with false.
  EXPECT_FALSE(contour(0).IsSmooth(-1));
  EXPECT_FALSE(contour(0).IsSmooth(99));
}

TEST(DeformGeometry, FlattenStepsAndArea) {
  // Two lines and a quadratic whose control legs are 100 each. Lines take one step; for the curve
  // 200 / 10 matches the 20 steps expected below.
  const TDeformContour c(Nodes({{0, 0, true}, {100, 0, true}, {100, 100, false}, {0, 100, true}}), false);
  EXPECT_EQ(c.FlattenSteps(10), (std::vector<int>{1, 20, 1}));
  // 200 / 0.1 would be 2000 steps; the count is held at 48, and at the other end a curve keeps at
  // least 2.
  EXPECT_EQ(c.FlattenSteps(0), (std::vector<int>{1, 48, 1}));  // a step of 0 counts as 0.1
  EXPECT_EQ(c.FlattenSteps(1000), (std::vector<int>{1, 2, 1}));
  // 1 + 20 + 1 points: the closing point is not repeated.
  EXPECT_EQ(c.Flatten(10).size(), 22u);
  EXPECT_GT(c.SignedArea(1), 0);  // counter-clockwise, y up
  const TDeformContour square(Nodes({{0, 0, true}, {0, 10, true}, {10, 10, true}, {10, 0, true}}), false);
  EXPECT_DOUBLE_EQ(square.SignedArea(1), -100);
  EXPECT_EQ(TDeformContour({}, false).SignedArea(1), 0);
}

TEST(DeformGeometry, TopologyText) {
  TDeformGlyph g;
  EXPECT_EQ(g.TopologyHash(), QString());
  g.Add(std::make_unique<TDeformContour>(Nodes({{0, 0, true}, {5, 5, false}, {10, 0, true}}), false));
  // One bracket per contour: q or c for the curve type, then id and o or x for each node.
  // Coordinates are absent, so moving nodes leaves the text unchanged.
  EXPECT_EQ(g.TopologyHash(), QStringLiteral("[q0:o 1:x 2:o ]"));
  auto nodes = Nodes({{0, 0, true}, {1, 1, false}, {2, 1, false}, {3, 0, true}});
  // Shows that the text carries the node's id, not its position in the list.
  nodes[3].Id = 7;
  g.Add(std::make_unique<TDeformContour>(nodes, true));
  EXPECT_EQ(g.TopologyHash(), QStringLiteral("[q0:o 1:x 2:o ][c0:o 1:x 2:x 7:o ]"));
}

TEST(DeformGeometry, SvgPathText) {
  TDeformGlyph g;
  g.Add(std::make_unique<TDeformContour>(
      Nodes({{0, 0, true}, {10.5, -2.126, true}, {20.004, 30, false}, {1234.1, 0.001, true}}), false));
  g.Add(std::make_unique<TDeformContour>(Nodes({{0, 0, true}, {1, 2, false}, {3, 4, false}, {5, 6, true}}), true));
  g.Add(std::make_unique<TDeformContour>(Nodes({{7, 7, true}}), false));  // no segments: left out
  // Numbers are rounded to two decimals without trailing zeros: -2.126 becomes -2.13 and 20.004
  // becomes 20. The closing side is written out as a line before Z.
  EXPECT_EQ(g.ToSvgPath(), QStringLiteral("M 0 0 L 10.5 -2.13 Q 20 30 1234.1 0 L 0 0 Z "
                                          "M 0 0 C 1 2 3 4 5 6 L 0 0 Z "));
}

TEST(DeformGeometry, MatrixThicknessScale) {
  // The last argument is the fixed point, so x = 100 stays where it is.
  const TDMatrix half = TDMatrix::Scale(0.5, 1, {100, 0});
  EXPECT_DOUBLE_EQ(half.Apply({100, 7}).X, 100);
  // Thickness is measured along the normal: an upright stem, with normal (1, 0), halves, while a
  // level bar keeps its height.
  EXPECT_DOUBLE_EQ(half.ThicknessScale({1, 0}), 0.5);
  EXPECT_DOUBLE_EQ(half.ThicknessScale({0, 1}), 1);
  // For a diagonal the inverse scale turns the normal (1, 1) / √2 into (2, 1) / √2, of length
  // √2.5; the thickness shrinks by that factor, to about 0.63.
  EXPECT_NEAR(half.ThicknessScale(TDPoint{1, 1}.Normalized()), 1 / std::sqrt(2.5), 1e-12);
  EXPECT_EQ(TDMatrix::Scale(0, 1, {}).ThicknessScale({1, 0}), 1);  // singular
  // Normals take the inverse scale, so (1, 1) becomes (2, 1) before normalising, not (0.5, 1). A
  // singular matrix leaves the normal as it was.
  const TDPoint n = half.ApplyNormal(TDPoint{1, 1}.Normalized());
  EXPECT_NEAR(n.X, 2 / std::sqrt(5), 1e-12);
  EXPECT_NEAR(n.Y, 1 / std::sqrt(5), 1e-12);
  EXPECT_EQ(TDMatrix::Scale(0, 1, {}).ApplyNormal({0.6, 0.8}).X, 0.6);
}

TEST(DeformGeometry, CrossingsAndNeighbours) {
  // Edges that share an end point, touch or run along each other do not cross.
  EXPECT_FALSE(EdgesCross({0, 0}, {10, 0}, {10, 0}, {20, 5}));
  EXPECT_FALSE(EdgesCross({0, 0}, {10, 0}, {5, 0}, {5, 5}));
  EXPECT_FALSE(EdgesCross({0, 0}, {10, 0}, {5, 0}, {15, 0}));
  EXPECT_TRUE(EdgesCross({0, 0}, {10, 10}, {0, 10}, {10, 0}));

  TDeformGlyph square;
  square.Add(std::make_unique<TDeformContour>(Nodes({{0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}}), false));
  EXPECT_EQ(square.SelfIntersections(1), 0);
  TDeformGlyph bowtie;
  // The first and third edges are the diagonals and cross at (5, 5); the corners the edges share
  // do not count.
  bowtie.Add(std::make_unique<TDeformContour>(Nodes({{0, 0, true}, {10, 10, true}, {10, 0, true}, {0, 10, true}}), false));
  EXPECT_EQ(bowtie.SelfIntersections(1), 1);
  const auto points = bowtie.SelfIntersectionPoints(1, 5);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_DOUBLE_EQ(points[0].X, 5);
  EXPECT_DOUBLE_EQ(points[0].Y, 5);
  // Two overlapping squares cross twice.
  TDeformGlyph two = std::move(*square.Clone());
  // The outlines cross at (10, 5) and (5, 10); crossings between contours count like those within
  // one.
  two.Add(std::make_unique<TDeformContour>(Nodes({{5, 5, true}, {15, 5, true}, {15, 15, true}, {5, 15, true}}), false));
  EXPECT_EQ(two.SelfIntersections(1), 2);
  // The second argument limits how many points are returned.
  EXPECT_EQ(two.SelfIntersectionPoints(1, 1).size(), 1u);
}

TEST(DeformGeometry, NewSelfIntersections) {
  // A strip 100 × 10 with nodes every 10 units; node 5 of its bottom side
  // pulled up by aLift.
  auto strip = [](double aLift) {
    std::vector<TDeformNode> nodes;
    for (int i = 0; i <= 10; ++i) nodes.push_back({{10.0 * i, i == 5 ? aLift : 0.0}, true, int(nodes.size())});
    // The top side runs back from right to left, which closes the strip and makes 22 nodes.
    for (int i = 10; i >= 0; --i) nodes.push_back({{10.0 * i, 10.0}, true, int(nodes.size())});
    TDeformGlyph g;
    g.Add(std::make_unique<TDeformContour>(nodes, false));
    return g;
  };
  // With a lift of 20 the two edges at node 5 pass through the top side at x = 45 and 55; with 25
  // they do so at 44 and 56.
  const TDeformGlyph plain = strip(0), crossed = strip(20), crossedMore = strip(25);
  EXPECT_EQ(plain.SelfIntersections(1), 0);
  EXPECT_EQ(crossed.SelfIntersections(1), 2);
  std::vector<TDPoint> points;
  EXPECT_EQ(crossed.NewSelfIntersections(plain, 1, 0.5, &points), 2);
  ASSERT_EQ(points.size(), 2u);
  // The edge that rises to node 5 comes first along the contour, so its crossing is the first
  // point.
  EXPECT_NEAR(points[0].Y, 10, 1e-12);
  EXPECT_NEAR(points[0].X, 45, 1e-12);
  // The reference already crosses there, also when the crossing moved a little.
  EXPECT_EQ(crossedMore.NewSelfIntersections(crossed, 1, 0.5, nullptr), 0);
  EXPECT_EQ(plain.NewSelfIntersections(plain, 1, 0.5, nullptr), 0);
  // Contours that do not correspond are not compared.
  TDeformGlyph other;
  other.Add(std::make_unique<TDeformContour>(std::vector<TDeformNode>{{{0, 0}, true, 0}, {{9, 0}, true, 1}, {{0, 9}, true, 2}}, false));
  // Three nodes against 22: the result is 0 although the glyph does cross itself twice.
  EXPECT_EQ(crossed.NewSelfIntersections(other, 1, 0.5, nullptr), 0);
}

TEST(DeformGeometry, OrientationFlipsAndHandleInversions) {
  TDeformGlyph a, b;
  a.Add(std::make_unique<TDeformContour>(Nodes({{0, 0, true}, {50, 40, false}, {100, 0, true}}), false));
  b.Add(std::make_unique<TDeformContour>(Nodes({{0, 0, true}, {50, -40, false}, {100, 0, true}}), false));
  // The arch and its mirror image run round in opposite directions, so their signed areas differ
  // in sign.
  EXPECT_EQ(a.OrientationFlips(b, 1), 1);
  EXPECT_EQ(a.OrientationFlips(a, 1), 0);
  // From node 0 the handle goes from (50, 40) to (50, -40). The dot product is 2500 - 1600 = 900,
  // so it turned by less than a right angle; the same holds seen from node 2.
  EXPECT_EQ(a.HandleInversions(b), 0);  // the handle turned, but not against itself
  TDeformGlyph c;
  c.Add(std::make_unique<TDeformContour>(Nodes({{0, 0, true}, {-50, 40, false}, {100, 0, true}}), false));
  // From node 0 the handle is now (-50, 40), and the dot product with (50, 40) is -900. Seen from
  // node 2 it still points the same way, so only one inversion is counted.
  EXPECT_EQ(a.HandleInversions(c), 1);
}

}  // namespace
}  // namespace qm::deform
