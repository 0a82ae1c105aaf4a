#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.masterrefs.h"

using namespace qm;

namespace {

class MasterRefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      TVariationAxis* axis = axes.AddVariationAxis();
      axis->minValue = -1;
      axis->maxValue = 1;
    }
    axes.RebuildIds();
    masters.AddDefault();
  }
  TFontMaster* At(double a, double b) {
    TVarTuple t{a, b};
    TFontMaster* master = masters.ForceMaster(t, false);
    list.AddUnique(master);
    return master;
  }
  TVariationAxes axes;
  TFontMasters masters{axes};
  TFontMasterReferenceList list;
};

}  // namespace

TEST_F(MasterRefsTest, AddUniqueKeepsOneReferencePerObject) {
  TFontMaster* a = At(1, 0);
  list.AddUnique(a);
  EXPECT_EQ(list.Count(), 1);
  TVarTuple t{1, 0};
  TFontMaster* twin = masters.AddMaster(t);
  list.AddUnique(twin);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindByTuple(TVarTuple{1, 0.00003}), a);
  EXPECT_EQ(list.FindByTuple(TVarTuple{1}), nullptr);
}

TEST_F(MasterRefsTest, SortByOriginPutsTheNearestFirst) {
  TFontMaster* far = At(1, 1);
  TFontMaster* nearer = At(0.5, 0);
  TFontMaster* origin = At(0, 0);
  list.SortByOrigin(*origin);
  EXPECT_EQ(list[0], origin);
  EXPECT_EQ(list[1], nearer);
  EXPECT_EQ(list[2], far);
}

TEST_F(MasterRefsTest, FindSEPrefersRegionsBetweenOtherMasters) {
  TFontMaster* def = At(0, 0);
  At(1, 0);
  TFontMaster* middle = At(0.5, 0);
  TVarTuple start, end;
  ASSERT_TRUE(list.FindSE(*middle, start, end));
  EXPECT_EQ(start.Values(), (std::vector<double>{0, 0}));
  EXPECT_EQ(end.Values(), (std::vector<double>{1, 0}));

  // The default location pairs with masters at the default only.
  ASSERT_TRUE(list.FindSE(*def, start, end));
  EXPECT_EQ(start.Values(), (std::vector<double>{0, 0}));
  TFontMasterReferenceList noDefault;
  noDefault.AddUnique(middle);
  EXPECT_FALSE(noDefault.FindSE(*def, start, end));
  EXPECT_EQ(start.Values(), def->GetTuple().Values());
  EXPECT_FALSE(TFontMasterReferenceList().FindSE(*middle, start, end));
}

TEST_F(MasterRefsTest, FindSENeverStraddlesTheDefault) {
  At(-1, 0);
  At(1, 0);
  TFontMaster* middle = At(0.5, 0);
  TVarTuple start, end;
  ASSERT_TRUE(list.FindSE(*middle, start, end));
  // (-1, 1) would bracket it but crosses the default; the region ends at the master.
  EXPECT_EQ(start.Values(), (std::vector<double>{0.5, 0}));
  EXPECT_EQ(end.Values(), (std::vector<double>{1, 0}));
}

TEST_F(MasterRefsTest, FindSEOnTwoAxesSortsTheEnds) {
  At(0, 0);
  At(1, 0);
  At(0, 1);
  At(1, 1);
  TFontMaster* inner = At(0.5, 0.5);
  TVarTuple start, end;
  ASSERT_TRUE(list.FindSE(*inner, start, end));
  EXPECT_EQ(start.Values(), (std::vector<double>{0, 0}));
  EXPECT_EQ(end.Values(), (std::vector<double>{1, 1}));

}

TEST_F(MasterRefsTest, FindSEReadsAxesALocationLeavesOutAsTheDefault) {
  // Locations that name only the first axis: the second is at the default.
  TFontMasters other(axes);
  other.AddDefault();
  TFontMaster* full = other.AddMaster(TVarTuple{1, 0});
  TFontMaster* inner = other.AddMaster(TVarTuple{0.5, 0});
  TFontMaster* offAxis = other.AddMaster(TVarTuple{0.5, 0.5});
  TFontMasters shortOnes(axes);
  TFontMaster* origin = shortOnes.AddDefault();
  TFontMaster* shortFull = shortOnes.AddMaster(TVarTuple{1, 0});
  TFontMaster* innerShort = shortOnes.AddMaster(TVarTuple{0.5, 0});
  shortOnes.DeleteVariationAxis(1);
  ASSERT_EQ(origin->GetTuple().Count(), 1);
  ASSERT_EQ(innerShort->GetTuple().Count(), 1);
  struct TCase {
    const char* Name;
    std::vector<TFontMaster*> Candidates;
    TFontMaster* Peak;
    bool Found;
    std::vector<double> Start, End;
  } cases[] = {
      {"short candidates, full peak", {origin, shortFull}, inner, true, {0, 0}, {1, 0}},
      {"short peak, full candidates", {full, origin}, innerShort, true, {0, 0}, {1, 0}},
      // Nothing names the second axis: the region has the one the tuples name.
      {"short everywhere", {origin, shortFull}, innerShort, true, {0}, {1}},
      // A short default master cannot bracket a peak off that axis.
      {"peak off the missing axis", {origin, shortFull}, offAxis, false, {0.5, 0.5}, {0.5, 0.5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontMasterReferenceList candidates;
    for (TFontMaster* master : c.Candidates) candidates.AddUnique(master);
    TVarTuple start, end;
    EXPECT_EQ(candidates.FindSE(*c.Peak, start, end), c.Found);
    EXPECT_EQ(start.Values(), c.Start);
    EXPECT_EQ(end.Values(), c.End);
  }
}

namespace {

// The search over every ordered pair of candidates, as it stood before the
// candidates were filtered: the filtered search must choose the same pair.
bool AllPairsSE(const TVarTuple& aPeak, const std::vector<const TVarTuple*>& aCandidates, TVarTuple& aStart,
                TVarTuple& aEnd) {
  const auto at = [](const TVarTuple& aTuple, int aIndex) { return aIndex < aTuple.Count() ? aTuple.Items(aIndex) : 0.0; };
  int axisCount = aPeak.Count();
  for (const TVarTuple* c : aCandidates) axisCount = std::max(axisCount, c->Count());
  int bestScore = -1;
  double bestDistance = 123456789012345.0;
  const TVarTuple *bestS = nullptr, *bestE = nullptr;
  for (const TVarTuple* s : aCandidates)
    for (const TVarTuple* e : aCandidates) {
      int score = 0;
      double distance = 0;
      bool fails = false;
      for (int i = 0; i < axisCount && !fails; ++i) {
        const double mi = at(aPeak, i), si = at(*s, i), ei = at(*e, i);
        if (SameValueStrict(mi, 0)) {
          fails = !(SameValueStrict(si, 0) && SameValueStrict(ei, 0));
        } else if ((LessValue(si, 0) && GreaterValue(ei, 0)) || (GreaterValue(si, 0) && LessValue(ei, 0))) {
          fails = true;
        } else if (SameValueStrict(mi, si)) {
          fails = SameValueStrict(mi, ei);
          score += 2;
        } else {
          score += SameValueStrict(mi, ei) ? 2 : 3;
          if (LessValue(mi, si))
            fails = LessValue(mi, ei);
          else if (GreaterValue(mi, si))
            fails = GreaterValue(mi, ei);
        }
        if (!fails) distance += (mi - si) * (mi - si) + (mi - ei) * (mi - ei);
      }
      if (fails || score < bestScore || (score == bestScore && distance > bestDistance)) continue;
      bestScore = score;
      bestDistance = distance;
      bestS = s;
      bestE = e;
    }
  if (!bestS) return false;
  aStart.Assign(*bestS);
  aEnd.Assign(*bestE);
  while (aStart.Count() < axisCount) aStart.Add(0.0);
  while (aEnd.Count() < axisCount) aEnd.Add(0.0);
  return true;
}

}  // namespace

// Random masters over four axes, on a grid that has values at and just
// beside the default and every peak among them: the filtered search finds
// the pair the search over all pairs finds.
TEST(FindRegionSE, ChoosesThePairTheSearchOverAllPairsChooses) {
  const double grid[] = {-1, -0.5, -1e-7, 0, 5e-8, 2e-7, 0.25, 0.5, 1};
  uint32_t seed = 62;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<TVarTuple> tuples(12);
    for (TVarTuple& t : tuples) {
      const int count = 3 + int(next() % 2);  // some leave out the last axis
      for (int a = 0; a < count; ++a) t.Add(next() % 3 == 0 ? grid[next() % 9] : 0.0);
    }
    std::vector<const TVarTuple*> candidates;
    for (const TVarTuple& t : tuples) candidates.push_back(&t);
    for (const TVarTuple& peak : tuples) {
      TVarTuple s1, e1, s2, e2;
      const bool found = FindRegionSE(peak, candidates, s1, e1);
      ASSERT_EQ(found, AllPairsSE(peak, candidates, s2, e2)) << round;
      if (!found) continue;
      EXPECT_TRUE(s1.Equals(s2) && e1.Equals(e2)) << round;
    }
  }
}

// A delta header's region: none at the default itself (a header there would
// add its deltas everywhere), none without a bracketing pair, and start and
// end ordered axis by axis, whichever way round the pair was found.
TEST(FindDeltaRegion, OrdersTheRegionPerAxisAndSkipsTheDefault) {
  struct Case {
    TVarTuple Peak;
    std::vector<TVarTuple> Candidates;
    bool Found;
    TVarTuple Start, End;
  };
  const Case cases[] = {
      {{0, 0}, {{0, 0}, {1, 0}}, false, {}, {}},
      {{0.5, 0}, {{-1, 0}}, false, {}, {}},
      {{0.5, 0}, {{0, 0}, {0.5, 0}, {1, 0}}, true, {0, 0}, {1, 0}},
      {{-0.5, 0}, {{0, 0}, {-1, 0}}, true, {-1, 0}, {0, 0}},
      // Found as (0,1)-(1,0): each axis is put in order on its own.
      {{0.5, 0.5}, {{1, 0}, {0, 1}}, true, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<const TVarTuple*> candidates;
    for (const TVarTuple& t : c.Candidates) candidates.push_back(&t);
    TVarTuple start, end;
    ASSERT_EQ(FindDeltaRegion(c.Peak, candidates, start, end), c.Found) << c.Peak.ToLogString().toStdString();
    if (!c.Found) continue;
    EXPECT_TRUE(start.Equals(c.Start)) << start.ToLogString().toStdString();
    EXPECT_TRUE(end.Equals(c.End)) << end.ToLogString().toStdString();
  }
}
