#include <gtest/gtest.h>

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
