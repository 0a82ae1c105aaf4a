/*
 * Checks the contour deformer in two ways: random rings are solved with both the banded and the
 * dense method and must give the same displacements, and hand-made targets on a 100-unit square
 * must move its corners as expected. Displacements only reports a move per node, while Solve
 * changes the contour it is given, returns 0 when nothing moved and reports a failed solve through
 * an optional flag. Targets either act on a point of a segment or directly on a node.
 */
#include "glyphtools/deform/contourdeformer.h"

#include <gtest/gtest.h>

#include <random>

#include "deformfixtures.h"

namespace qm::deform {
namespace {

// A closed contour of aCount nodes round an ellipse, with the on-curve
// pattern aPattern repeated (true on, false off).
TDeformContour Ring(int aCount, const std::vector<bool>& aPattern, bool aCubic, std::mt19937& aRandom) {
  // The generator is passed by reference, so successive rings differ, yet the fixed seed in the
  // caller makes a run repeatable.
  std::uniform_real_distribution<double> jitter(-4, 4);
  std::vector<TDeformNode> nodes;
  for (int i = 0; i < aCount; ++i) {
    const double a = 2 * M_PI * i / aCount;
    // The pattern need not divide the count: four nodes with on, off, off give on, off, off, on,
    // so the seam of the closed contour meets irregular runs too.
    nodes.push_back({{300 * std::cos(a) + jitter(aRandom), 200 * std::sin(a) + jitter(aRandom)},
                     aPattern[size_t(i) % aPattern.size()], i});
  }
  return TDeformContour(nodes, aCubic);
}

TEST(ContourDeformer, BandedSolveMatchesTheDenseReference) {
  struct Case {
    const char* Name;
    std::vector<bool> Pattern;
    bool Cubic;
  };
  const Case cases[] = {
      {"lines", {true}, false},
      {"quadratic", {true, false}, false},
      {"quadratic runs of handles", {true, false, false, false}, false},
      {"quadratic without on-curve nodes", {false}, false},
      {"cubic", {true, false, false}, true},
      {"cubic with odd handles", {true, false, true, false, false, false}, true},
  };
  // Rings and targets draw from this one generator in turn, so adding a case or a size changes the
  // input of all that follow.
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> unit(0, 1), delta(-20, 20);
  TSolverSettings settings = TSolverSettings::Default();
  const TContourDeformer deformer(settings);
  int compared = 0;
  for (const Case& c : cases)
    for (int n : {1, 2, 3, 4, 5, 7, 12, 19, 30}) {
      // Const, so both methods below start from the same node positions.
      const TDeformContour contour = Ring(n, c.Pattern, c.Cubic, random);
      std::vector<TDeformTarget> targets;
      // A lone on-curve node forms no segment, which leaves the targets empty.
      for (int s = 0; s < contour.SegmentCount(); ++s)
        for (int k = 0; k < 2; ++k) {
          const double a = 2 * M_PI * unit(random);
          // The added 0.1 keeps the weight above zero; a target of weight 0 would count for
          // nothing.
          targets.push_back({0, s, unit(random), {std::cos(a), std::sin(a)}, delta(random), 0.1 + unit(random)});
        }
      std::vector<TNodeTarget> nodeTargets;
      // Rings of one or two nodes pass an empty, but not null, list of node targets.
      if (n > 2) {
        // One target of each kind: this one has a normal and asks only for -3 along y, its 5 in x
        // being ignored; the next has a zero normal and asks for both -2 and 7.
        nodeTargets.push_back({0, contour.Nodes()[0].P + TDPoint{5, -3}, {0, 1}, 4});
        nodeTargets.push_back({n / 2, contour.Nodes()[size_t(n / 2)].P + TDPoint{-2, 7}, {0, 0}, 4});
      }
      std::vector<TDPoint> banded, dense;
      ASSERT_TRUE(deformer.Displacements(contour, targets, &nodeTargets, TSolveMethod::smBanded, banded)) << c.Name << n;
      ASSERT_TRUE(deformer.Displacements(contour, targets, &nodeTargets, TSolveMethod::smDense, dense)) << c.Name << n;
      ASSERT_EQ(banded.size(), size_t(n));
      double largest = 0;
      for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(banded[size_t(k)].X, dense[size_t(k)].X, 1e-9) << c.Name << " n=" << n << " node " << k;
        EXPECT_NEAR(banded[size_t(k)].Y, dense[size_t(k)].Y, 1e-9) << c.Name << " n=" << n << " node " << k;
        largest = std::max(largest, dense[size_t(k)].Length());
      }
      // Without targets a result of all zeros is right.
      if (!targets.empty()) {
        EXPECT_GT(largest, 1e-3) << c.Name << n;  // a real solve, not zeros
      }
      ++compared;
    }
  // Six patterns by nine ring sizes make 54 solves.
  EXPECT_EQ(compared, 6 * 9);
}

TEST(ContourDeformer, WithoutTargetsNothingMoves) {
  // Dereferencing the fixture's pointer copies the contour, so Solve may change it.
  TDeformContour c = *test::Rect(0, 0, 100, 100);
  const TContourDeformer deformer(TSolverSettings::Default());
  EXPECT_EQ(deformer.Solve(c, {}, nullptr), 0);
  EXPECT_EQ(c.Nodes()[2].P.X, 100);
  // A target of weight 0 counts for nothing.
  EXPECT_EQ(deformer.Solve(c, {{0, 0, 0.5, {0, 1}, 10, 0}}, nullptr), 0);
  TDeformContour empty({}, false);
  // Starts as true to show that Solve clears it: an empty contour is no failure.
  bool failed = true;
  EXPECT_EQ(deformer.Solve(empty, {}, nullptr, TSolveMethod::smBanded, &failed), 0);
  EXPECT_FALSE(failed);
}

TEST(ContourDeformer, ATargetOnALineMovesItsEnds) {
  TDeformContour c = *test::Rect(0, 0, 100, 100);
  const TContourDeformer deformer(TSolverSettings::Default());
  // The middle of the bottom side, 10 units down.
  const double move = deformer.Solve(c, {{0, 0, 0.5, {0, -1}, 10, 1}}, nullptr);
  EXPECT_GT(move, 0);
  const TDPoint a = c.Nodes()[0].P, b = c.Nodes()[1].P;
  EXPECT_LT(a.Y, 0);
  // At 0.5 the target pulls equally on both ends, so they drop by the same amount.
  EXPECT_NEAR(a.Y, b.Y, 1e-9);
  // The side started at y = 0, so the negated height is the distance it moved down.
  const double moved = -c.PointAt(0, 0.5).Y;
  EXPECT_GT(moved, 5);
  EXPECT_LT(moved, 10);  // held back by the zero and coupling rows
  EXPECT_NEAR(c.PointAt(0, 0.5).X, 50, 1e-6);  // no sliding
  EXPECT_LT(c.Nodes()[3].P.Y, 100);  // coupled neighbours follow a little
  EXPECT_GT(c.Nodes()[3].P.Y, 100 - moved);
}

TEST(ContourDeformer, NodeTargets) {
  const TContourDeformer deformer(TSolverSettings::Default());
  // A zero normal pins the node towards P in both coordinates.
  TDeformContour pinned = *test::Rect(0, 0, 100, 100);
  // Node 2 starts at (100, 100). The weight of 1000 outweighs the rows that hold nodes back, so it
  // lands within 0.1 of P.
  std::vector<TNodeTarget> pin{{2, {120, 130}, {0, 0}, 1000}};
  deformer.Solve(pinned, {}, &pin);
  EXPECT_NEAR(pinned.Nodes()[2].P.X, 120, 0.1);
  EXPECT_NEAR(pinned.Nodes()[2].P.Y, 130, 0.1);
  // A unit normal prescribes only the offset along it.
  TDeformContour line = *test::Rect(0, 0, 100, 100);
  // Same P, but only the 20 along x is asked for; the 30 in y is ignored and Y stays at 100.
  std::vector<TNodeTarget> along{{2, {120, 130}, {1, 0}, 1000}};
  deformer.Solve(line, {}, &along);
  EXPECT_NEAR(line.Nodes()[2].P.X, 120, 0.1);
  EXPECT_NEAR(line.Nodes()[2].P.Y, 100, 0.1);
  // Out of range and weightless node targets are passed over.
  TDeformContour same = *test::Rect(0, 0, 100, 100);
  // The square has nodes 0 to 3, so 4 is the first index past the end. Node 1 exists, but its
  // weight is 0; if counted, it would be pulled from (100, 0) towards the origin.
  std::vector<TNodeTarget> bad{{4, {0, 0}, {0, 0}, 1}, {-1, {0, 0}, {0, 0}, 1}, {1, {0, 0}, {0, 0}, 0}};
  EXPECT_EQ(deformer.Solve(same, {}, &bad), 0);
}

TEST(ContourDeformer, FailedFactorisationLeavesTheContour) {
  TSolverSettings settings = TSolverSettings::Default();
  settings.ZeroWeight = -10;  // not positive definite
  for (TSolveMethod method : {TSolveMethod::smBanded, TSolveMethod::smDense}) {
    TDeformContour c = *test::Rect(0, 0, 100, 100);
    // Starts as false, so a true afterwards comes from Solve.
    bool failed = false;
    EXPECT_EQ(TContourDeformer(settings).Solve(c, {{0, 0, 0.5, {0, -1}, 10, 1}}, nullptr, method, &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(c.Nodes()[0].P.Y, 0);
  }
  // Not finite input solves to nothing rather than to NaN.
  TDeformContour c = *test::Rect(0, 0, 100, 100);
  bool failed = false;
  EXPECT_EQ(TContourDeformer(TSolverSettings::Default())
                .Solve(c, {{0, 0, 0.5, {0, -1}, std::nan(""), 1}}, nullptr, TSolveMethod::smBanded, &failed),
            0);
  EXPECT_TRUE(failed);
  // The exact comparison also rules out NaN, which equals nothing.
  EXPECT_EQ(c.Nodes()[0].P.Y, 0);
}

}  // namespace
}  // namespace qm::deform
