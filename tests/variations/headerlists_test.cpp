/*
 * Exercises lists of variation headers, each a region (start, peak and end tuple) with its deltas:
 * when DoCombineEx merges two of them, how SortForCombine orders them, when a header counts as
 * useless and how DeltaDistance measures. The integer lists are built through a small helper that
 * takes tuples and deltas in one call. Regions use normalized coordinates, with the default at 0.
 */
#include <gtest/gtest.h>

#include "variations/variations.headerlists.h"

using namespace qm;

namespace {

class TIntegerHeaders : public TObjectVarIntegerHeaderList<TVarIntegerHeader> {
 public:
  using TObjectVarIntegerHeaderList::TObjectVarIntegerHeaderList;
  // Hands the header over to the list and returns a reference to it, so that a test can go on to
  // change it, as with SetIncompatible.
  TVarIntegerHeader& Add(const TVarTuple& aStart, const TVarTuple& aPeak, const TVarTuple& aEnd,
                         std::initializer_list<int32_t> aDeltas) {
    auto header = std::make_unique<TVarIntegerHeader>(aStart, aPeak, aEnd);
    for (int32_t d : aDeltas) header->fDeltas.Add(d);
    // The qualified name is needed: this Add hides the inherited one, and a plain call wouldn't
    // find it.
    return TObjectVarIntegerHeaderList::Add(std::move(header));
  }
};

class TSingleHeaders : public TObjectVarSingleHeaderList<TVarSingleHeader> {
 public:
  using TObjectVarSingleHeaderList::TObjectVarSingleHeaderList;
};

}  // namespace

TEST(VarHeaderLists, AnInnerMasterThatFollowsTheLineIsMergedIntoTheOuterOne) {
  // Masters at 0.5 and 1: regions (0, 0.5, 1) and (0.5, 1, 1). Every delta
  // of the 0.5 header lies within 0.125 of half the 1 header's.
  TIntegerHeaders headers;
  // Half of {100, -40, 0} is exactly {50, -20, 0}, so this header adds nothing to a straight line
  // from 0 to the outer peak.
  headers.Add({0}, {0.5}, {1}, {50, -20, 0});
  headers.Add({0.5}, {1}, {1}, {100, -40, 0});
  headers.DoCombineEx();
  ASSERT_EQ(headers.Count(), 1);
  EXPECT_TRUE(headers[0].StartTuple().Equals({0}));
  EXPECT_TRUE(headers[0].PeakTuple().Equals({1}));
  EXPECT_TRUE(headers[0].EndTuple().Equals({1}));
  EXPECT_EQ(headers[0].fDeltas.Values(), (std::vector<int32_t>{100, -40, 0}));
}

TEST(VarHeaderLists, HeadersThatAddSomethingStay) {
  TIntegerHeaders off;
  off.Add({0}, {0.5}, {1}, {51, -20});  // 0.5 * 100 + 1: not within 0.125
  off.Add({0.5}, {1}, {1}, {100, -40});
  off.DoCombineEx();
  EXPECT_EQ(off.Count(), 2);

  TIntegerHeaders twoAxes;
  // The deltas are exactly half here too; what keeps the headers apart is that the regions differ
  // on both axes.
  twoAxes.Add({0, 0}, {0.5, 0.5}, {1, 1}, {50});
  twoAxes.Add({0.5, 0.5}, {1, 1}, {1, 1}, {100});
  twoAxes.DoCombineEx();
  EXPECT_EQ(twoAxes.Count(), 2);

  TIntegerHeaders incompatible;
  incompatible.Add({0}, {0.5}, {1}, {50});
  incompatible.Add({0.5}, {1}, {1}, {100}).SetIncompatible(true);
  incompatible.DoCombineEx();
  EXPECT_EQ(incompatible.Count(), 2);
}

TEST(VarHeaderLists, ANegativeNeighbourGrowsAcrossTheDefault) {
  // P covers (-1, 0, 0), Q (0, 0, 1) on axis 0 with the same deltas at the
  // default on the other axis: P's end reaches 1.
  TIntegerHeaders headers;
  headers.Add({-1, 0}, {0, 1}, {0, 1}, {10});
  headers.Add({0, 0}, {0, 1}, {1, 1}, {10});
  headers.DoCombineEx();
  ASSERT_EQ(headers.Count(), 1);
  EXPECT_TRUE(headers[0].StartTuple().Equals({-1, 0}));
  EXPECT_TRUE(headers[0].EndTuple().Equals({1, 1}));
}

TEST(VarHeaderLists, SortForCombinePutsTheFarthestPeakFirstAndKeepsTies) {
  TIntegerHeaders headers;
  // The deltas only serve as labels. The peaks 0.5, -1 and 1 lie 0.5, 1 and 1 from the default, so
  // the last two tie and keep the order they were added in: 2, 3, 1.
  headers.Add({0}, {0.5}, {1}, {1});
  headers.Add({-1}, {-1}, {0}, {2});
  headers.Add({0}, {1}, {1}, {3});
  headers.SortForCombine();
  EXPECT_EQ(headers[0].fDeltas[0], 2);
  EXPECT_EQ(headers[1].fDeltas[0], 3);
  EXPECT_EQ(headers[2].fDeltas[0], 1);
}

TEST(VarHeaderLists, UselessMeansExactZerosForIntegersAndHalfUnitsForSingles) {
  TIntegerHeaders ints;
  EXPECT_TRUE(ints.Useless());
  ints.Add({0}, {1}, {1}, {0, 0});
  EXPECT_TRUE(ints.Useless());
  ints.Add({-1}, {-1}, {0}, {0, 1});
  EXPECT_FALSE(ints.Useless());

  TVarSingleHeader small({0}, {1}, {1});
  small.fDeltas.Add(0.49f);
  small.fDeltas.Add(-0.3f);
  EXPECT_TRUE(small.Useless());
  // Exactly half a unit already counts as a change, whatever its sign.
  small.fDeltas.Add(-0.5f);
  EXPECT_FALSE(small.Useless());
}

TEST(VarHeaderLists, DeltaDistanceComparesScaledDeltas) {
  TSingleHeaders singles;
  auto q = std::make_unique<TVarSingleHeader>(TVarTuple{0}, TVarTuple{0.5}, TVarTuple{1});
  q->fDeltas.Add(5.f);
  q->fDeltas.Add(1.f);
  auto p = std::make_unique<TVarSingleHeader>(TVarTuple{0}, TVarTuple{1}, TVarTuple{1});
  p->fDeltas.Add(10.f);
  p->fDeltas.Add(4.f);
  singles.Add(std::move(q));
  singles.Add(std::move(p));
  // The largest difference counts, not the sum. Scaled by 0.5, {10, 4} becomes {5, 2}, which is 0
  // and 1 away from {5, 1}; unscaled the differences are 5 and 3, giving 5.
  EXPECT_DOUBLE_EQ(singles.DeltaDistance(0, 1, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(singles.DeltaDistance(0, 1, 1.0), 5.0);
}
