/*
 * Checks the small value types and helpers of stroke expansion: the pen attributes with their
 * defaults and equality, the conversion of cap codes, and the intersection of two lines given by
 * point and direction.
 */
#include "overlap/strokeexpand.types.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using merge::TMergePoint;

TEST(StrokeAttrs, DefaultIsAnUnstrokedButtPathWithMiterFour) {
  const TStrokeAttrs a = TStrokeAttrs::Default();
  EXPECT_EQ(a.Width, 0.0);
  EXPECT_EQ(a.Height, 0.0);
  EXPECT_EQ(a.Pos, 0);
  EXPECT_EQ(a.CapStart, TCapKind::ckButt);
  EXPECT_EQ(a.CapEnd, TCapKind::ckButt);
  EXPECT_FALSE(a.Fill);
  EXPECT_EQ(a.MiterLimit, 4.0);
  EXPECT_FALSE(a.IsStroked());
}

TEST(StrokeAttrs, StrokedExactlyWhenWidthIsPositive) {
  // Negative zero and the tiniest negative width count as unstroked, while 1e-300 below counts as
  // stroked: the test is a plain comparison with zero, without a tolerance.
  for (const double w : {0.0, -0.0, -1.0, -1e-300}) {
    TStrokeAttrs a;
    a.Width = w;
    EXPECT_FALSE(a.IsStroked()) << w;
  }
  for (const double w : {0.05, 1e-300, 20.0}) {
    TStrokeAttrs a;
    a.Width = w;
    a.Height = -5;  // the height plays no part
    EXPECT_TRUE(a.IsStroked()) << w;
  }
}

TEST(StrokeAttrs, EqualityComparesEveryField) {
  TStrokeAttrs a;
  TStrokeAttrs b;
  EXPECT_EQ(a, b);
  b.MiterLimit = 3.0;
  EXPECT_NE(a, b);
  b = a;
  b.CapEnd = TCapKind::ckRound;
  EXPECT_NE(a, b);
}

// The code 256 + 1 would turn into 1, a round cap, if it were narrowed to a byte before the
// lookup.
TEST(CapKindFromInt, KnownCodesAndEverythingElseButt) {
  const struct {
    int code;
    TCapKind kind;
  } cases[] = {{0, TCapKind::ckButt},          {1, TCapKind::ckRound},        {2, TCapKind::ckInsetRound},
               {3, TCapKind::ckSquare},        {4, TCapKind::ckCalligraphic}, {5, TCapKind::ckButt},
               {-1, TCapKind::ckButt},         {256 + 1, TCapKind::ckButt}};
  for (const auto& c : cases) EXPECT_EQ(CapKindFromInt(c.code), c.kind) << c.code;
}

TEST(IntersectLines, MeetsWithDirectionsOfAnyLength) {
  TMergePoint x;
  // The second direction is only half a unit long; the result must not depend on that length.
  ASSERT_TRUE(IntersectLines({0, 0}, {10, 0}, {3, -5}, {0, 0.5}, x));
  EXPECT_DOUBLE_EQ(x.X, 3.0);
  EXPECT_DOUBLE_EQ(x.Y, 0.0);
  // Beyond both given points: lines, not segments.
  ASSERT_TRUE(IntersectLines({0, 0}, {1, 1}, {10, 0}, {-1, 1}, x));
  // Five steps along each direction meet here: (0, 0) + 5 * (1, 1) and (10, 0) + 5 * (-1, 1).
  EXPECT_DOUBLE_EQ(x.X, 5.0);
  EXPECT_DOUBLE_EQ(x.Y, 5.0);
}

TEST(IntersectLines, ParallelAntiParallelAndCoincidentLinesDoNotMeet) {
  TMergePoint x{7, 7};
  EXPECT_FALSE(IntersectLines({0, 0}, {1, 2}, {1e6, -1e6}, {2, 4}, x));
  EXPECT_FALSE(IntersectLines({0, 0}, {1, 2}, {5, 0}, {-3, -6}, x));
  EXPECT_FALSE(IntersectLines({0, 0}, {1, 0}, {4, 0}, {1, 0}, x));
  // Unlike IntersectLinesByPoints, a failed call leaves the output as it was.
  EXPECT_EQ(x, (TMergePoint{7, 7}));
}

}  // namespace
}  // namespace qm
