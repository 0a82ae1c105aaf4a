/*
 * Checks how ComputeCornerTransform fits a piece of outline onto a corner of a host path. The
 * corner is given by the previous, target and next host points, and the tests state where the
 * transformed points must land, in which order and with which flags. Corner builds the input,
 * Along works out an expected spot on a leg without the code under test, and Rounded brings that
 * spot to the whole coordinates which the results have. The last test covers the line helpers with
 * meeting, parallel and zero-length lines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "overlap/pathdecorationdecomposerv3.h"

using namespace qm;

namespace {

using P = TCoordinatePoint;

TCornerV3Input Corner(const P& aPrev, const P& aTarget, const P& aNext, std::vector<P> aPiece, double aScaleX = 1,
                      double aScaleY = 1, int aOptions = 0) {
  TCornerV3Input input;
  input.PieceNodes = std::move(aPiece);
  // Sized from the member, since aPiece has already been moved from. Every node starts on-curve;
  // tests that need other flags overwrite the list with one of the same length.
  input.PieceOnCurve.assign(input.PieceNodes.size(), true);
  input.HostPrev = aPrev;
  input.HostTarget = aTarget;
  input.HostNext = aNext;
  input.ScaleX = aScaleX;
  input.ScaleY = aScaleY;
  input.Options = aOptions;
  return input;
}

// The two points must differ, because their distance is the divisor. An aDistance longer than the
// leg lands beyond aTo.
P Along(const P& aFrom, const P& aTo, double aDistance) {
  const double length = std::hypot(aTo.X - aFrom.X, aTo.Y - aFrom.Y);
  return {aFrom.X + (aTo.X - aFrom.X) * aDistance / length, aFrom.Y + (aTo.Y - aFrom.Y) * aDistance / length};
}

// std::round takes halves away from zero, the same rule that HalvesRoundAwayFromZero expects of
// the results.
P Rounded(const P& aPoint) { return {std::round(aPoint.X), std::round(aPoint.Y)}; }

}  // namespace

// Whatever the turn and the direction of the corner, the last point of an
// outgoing-aligned piece lies on the outgoing leg at |L| from the node.
TEST(AnchorlessCorner, AlignedOutPutsTheLastPointOnTheOutgoingLegAtItsLength) {
  // The last node (12, 0) is 12 long, which is the distance passed to Along below. In the third
  // case, 12 units from (200.5, 100) towards (400, 100.5) give about (212.49996, 100.03), so the
  // expected point is (212, 100).
  const std::vector<P> piece = {{0, 12}, {4, 4}, {12, 0}};
  struct Case {
    P prev, target, next;
  };
  const Case cases[] = {
      {{0, -100}, {0, 0}, {100, 0}},        // right turn
      {{0, -100}, {0, 0}, {-100, 0}},       // left turn
      {{300, 200}, {200.5, 100}, {400, 100.5}},
      {{-50, 80}, {10, 10.5}, {-90, -40}},
  };
  for (const Case& c : cases) {
    const auto result = TPathDecorationDecomposerV3::ComputeCornerTransform(Corner(c.prev, c.target, c.next, piece));
    ASSERT_EQ(result.size(), piece.size());
    EXPECT_EQ(result.back().Coordinate, Rounded(Along(c.target, c.next, 12))) << c.target.X;
  }
}

TEST(AnchorlessCorner, HalvesRoundAwayFromZero) {
  // The last point lands at (10.5, -0.5): (11, -1), not the even (10, 0).
  const auto result = TPathDecorationDecomposerV3::ComputeCornerTransform(
      Corner({0.5, -100}, {0.5, -0.5}, {100, -0.5}, {{0, 10}, {10, 0}}));
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[1].Coordinate, (P{11, -1}));
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
  EXPECT_EQ(RoundHalfAway(2.5), 3);
  EXPECT_EQ(RoundHalfAway(2.4999), 2);
}

TEST(AnchorlessCorner, AlignedInPutsTheFirstPointOnTheIncomingLeg) {
  const std::vector<P> piece = {{0, 15}, {6, 6}, {15, 0}};
  const P prev{0, -100}, target{0, 0}, next{100, 20};
  // The final argument sets Options to 1, which ties the first node to the incoming leg: 15 units
  // from (0, 0) towards (0, -100) is (0, -15). The outgoing leg slopes, so the corner's angle
  // differs from the piece's right angle and only one end can be relied on.
  const auto result = TPathDecorationDecomposerV3::ComputeCornerTransform(Corner(prev, target, next, piece, 1, 1, 1));
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0].Coordinate, Rounded(Along(target, prev, 15)));
}

// Every option, turn and scale gives whole coordinates and keeps the
// point count; the first point takes the node's on-curve flag.
TEST(AnchorlessCorner, EveryResultIsWholeAndFirstTakesTheNodeFlag) {
  const std::vector<P> piece = {{-3, 17.3}, {2.2, 9.9}, {7.7, 2.1}, {19.1, -1.4}};
  for (int options : {0, 1, 2, 3, 4, 7})
    for (auto [sx, sy] : {std::pair{1.0, 1.0}, {-1.0, 1.0}, {1.0, -1.0}, {-1.0, -1.0}, {0.7, 1.3}, {-1.5, 0.5}})
      for (const P next : {P{100, 3}, P{-100, 7}, P{60, 80}}) {
        TCornerV3Input input = Corner({-20, -90}, {0.25, 0.75}, next, piece, sx, sy, options);
        // Both end flags of the piece are true, so a false flag on the first result can only come
        // from the node, even when a mirroring scale reverses the order.
        input.TargetOnCurve = false;
        input.PieceOnCurve = {true, false, false, true};
        const auto result = TPathDecorationDecomposerV3::ComputeCornerTransform(input);
        ASSERT_EQ(result.size(), piece.size());
        EXPECT_FALSE(result[0].OnCurve);
        for (const TDecomposedPointV3& p : result) {
          EXPECT_EQ(p.Coordinate.X, std::trunc(p.Coordinate.X));
          EXPECT_EQ(p.Coordinate.Y, std::trunc(p.Coordinate.Y));
          // Needed besides the trunc checks, because an infinite value equals its own trunc and
          // would pass them.
          EXPECT_TRUE(std::isfinite(p.Coordinate.X) && std::isfinite(p.Coordinate.Y));
        }
      }
}

TEST(AnchorlessCorner, MirroredPiecesRunInReverse) {
  TCornerV3Input input = Corner({0, -100}, {0, 0}, {100, 0}, {{0, 10}, {3, 3}, {5, 2}, {10, 0}}, -1, 1, 0);
  input.PieceOnCurve = {true, false, true, true};
  input.TargetOnCurve = true;
  const auto result = TPathDecorationDecomposerV3::ComputeCornerTransform(input);
  ASSERT_EQ(result.size(), 4u);
  // Flags reversed: the last piece point's comes first (replaced by the
  // node's), the first piece point's last.
  EXPECT_TRUE(result[1].OnCurve);
  // The one off-curve node has index 1 of four, so reversal moves it to index 2. Had the order
  // been kept, the checks at both 1 and 2 would fail.
  EXPECT_FALSE(result[2].OnCurve);
  EXPECT_TRUE(result[3].OnCurve);
  // The last point lies on the outgoing line.
  EXPECT_EQ(result[3].Coordinate.Y, 0);
}

TEST(AnchorlessCorner, TwoNegativeScalesTurnUnlessUnaligned) {
  const std::vector<P> piece = {{0, 10}, {4, 3}, {10, 0}};
  const P prev{0, -100}, target{50, 50}, next{150, 50};
  for (int options : {0, 1, 2}) {
    const auto negative =
        TPathDecorationDecomposerV3::ComputeCornerTransform(Corner(prev, target, next, piece, -1, -1, options));
    const auto positive =
        TPathDecorationDecomposerV3::ComputeCornerTransform(Corner(prev, target, next, piece, 1, 1, options));
    ASSERT_EQ(negative.size(), 3u);
    // Scaling by (-1, -1) is a half turn and not a mirror, so aligning the piece cancels it and
    // the points keep their order.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(negative[i].Coordinate, positive[i].Coordinate) << options;
  }
  // Unaligned: no rotation, so the middle point is the scaled point itself.
  const auto keep = TPathDecorationDecomposerV3::ComputeCornerTransform(Corner(prev, target, next, piece, -1, -1, 4));
  const auto plain = TPathDecorationDecomposerV3::ComputeCornerTransform(Corner(prev, target, next, piece, 1, 1, 4));
  ASSERT_EQ(keep.size(), 3u);
  // The middle node (4, 3) is added to the target (50, 50) with its sign flipped here, and
  // unflipped in the next check.
  EXPECT_EQ(keep[1].Coordinate, (P{46, 47}));
  EXPECT_EQ(plain[1].Coordinate, (P{54, 53}));
}

TEST(AnchorlessCorner, DegenerateInputGivesNothing) {
  const std::vector<P> piece = {{0, 10}, {10, 0}};
  struct Case {
    const char* what;
    TCornerV3Input input;
  };
  // A leg of 1e-10 counts as missing although its length is not exactly zero, since it gives no
  // usable direction.
  const Case cases[] = {
      {"one point", Corner({0, -100}, {0, 0}, {100, 0}, {{5, 5}})},
      {"no points", Corner({0, -100}, {0, 0}, {100, 0}, {})},
      {"no outgoing leg", Corner({0, -100}, {0, 0}, {0, 1e-10}, piece)},
      {"no incoming leg", Corner({1e-10, 0}, {0, 0}, {100, 0}, piece)},
  };
  for (const Case& c : cases) EXPECT_TRUE(TPathDecorationDecomposerV3::ComputeCornerTransform(c.input).empty()) << c.what;
}

TEST(AnchorlessCorner, LineHelpers) {
  P x;
  EXPECT_TRUE(IntersectLinesByPoints({0, 0}, {10, 10}, {0, 10}, {10, 0}, x));
  EXPECT_EQ(x, (P{5, 5}));
  EXPECT_FALSE(IntersectLinesByPoints({0, 0}, {10, 0}, {0, 5}, {10, 5}, x));
  // The earlier call left (5, 5) in x, so this shows that a failed intersection overwrites the
  // output with zeros.
  EXPECT_EQ(x, (P{0, 0}));
  EXPECT_EQ(ProjectOntoLine({0, 0}, {10, 0}, {3, 7}), (P{3, 0}));
  // Two equal points define no direction, so the projection is that point itself.
  EXPECT_EQ(ProjectOntoLine({2, 2}, {2, 2}, {3, 7}), (P{2, 2}));
}
