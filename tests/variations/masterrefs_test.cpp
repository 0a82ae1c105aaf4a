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

  // A shorter tuple in the list is an error.
  TFontMasters other(axes);
  other.AddDefault();
  TFontMaster* odd = other.First();
  odd->DeleteVariationAxis(0);
  other.DeleteVariationAxis(0);
  list.AddUnique(odd);
  EXPECT_THROW(list.FindSE(*inner, start, end), EListError);
}
