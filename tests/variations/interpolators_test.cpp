/*
 * Checks how font-wide metrics vary between masters placed on normalized axes. The fixture holds
 * the axes and the masters, and the tests add masters, then ask for the interpolator, whose
 * headers hold a region and the deltas from the default master. Generate adds those deltas, scaled
 * by location, to give an instance. The interpolators are built when asked for and stay until the
 * masters are invalidated, so metrics have to be set before the first request.
 */
#include <gtest/gtest.h>

#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// One or two axes 100..400..900 with a default master whose x-height is 500.
class MetricsFixture : public ::testing::Test {
 protected:
  void SetUpAxes(int aCount) {
    for (int i = 0; i < aCount; ++i) {
      TVariationAxis* axis = axes.AddVariationAxis();
      axis->minValue = 100;
      axis->defaultValue = 400;
      axis->maxValue = 900;
    }
    axes.RebuildIds();
    masters = std::make_unique<TFontMasters>(axes);
    masters->AddDefault();
    masters->DefaultMaster()->Metrics().xHeight = 500;
    masters->DefaultMaster()->MetricsEx().Ascender = 700;
  }
  void SetUp() override { SetUpAxes(1); }

  // The masters object owns the result; the pointer is good while that master stays in it.
  TFontMaster* Master(const TVarTuple& aTuple, int32_t aXHeight) {
    TFontMaster* master = masters->AddMaster(aTuple);
    master->Metrics().xHeight = aXHeight;
    return master;
  }
  int32_t XHeightAt(const TVarTuple& aTuple) {
    TVariationMetricsInterpolated instance(aTuple);
    MetricsInterpolatorOf(*masters)->Generate(instance);
    return instance.xHeight;
  }
  const TFontMetricsHeaders& Headers() { return MetricsInterpolatorOf(*masters)->Headers(); }

  // The axes are declared first, so they outlive the masters that were built from them.
  TVariationAxes axes;
  std::unique_ptr<TFontMasters> masters;
};

}  // namespace

TEST_F(MetricsFixture, OnlyTheDefaultMasterMakesNoHeader) {
  EXPECT_EQ(Headers().Count(), 0);
  EXPECT_EQ(XHeightAt({0.3}), 500);
  EXPECT_FALSE(masters->HasVariableMetrics());
}

TEST_F(MetricsFixture, OneMasterAtTheAxisEnd) {
  // SetUp has already made a one-axis set, so the masters go before the axes they were built on,
  // and both are made again with two axes.
  masters.reset();
  axes.Clear();
  SetUpAxes(2);
  Master({1, 0}, 540);
  ASSERT_EQ(Headers().Count(), 1);
  const TFontMetricsHeader& header = Headers()[0];
  EXPECT_TRUE(header.StartTuple().Equals({0, 0}));
  EXPECT_TRUE(header.PeakTuple().Equals({1, 0}));
  EXPECT_TRUE(header.EndTuple().Equals({1, 0}));
  EXPECT_EQ(header.Delta(14), 40);
  // Half of the delta of 40 is added to the default 500.
  EXPECT_EQ(XHeightAt({0.5, 0}), 520);
  EXPECT_EQ(XHeightAt({1.5, 0}), 560);  // extrapolated beyond the master
  EXPECT_TRUE(masters->HasVariableMetrics());
}

TEST_F(MetricsFixture, AnInnerMasterOffTheLineKeepsItsOwnHeader) {
  Master({0.5}, 530);
  Master({1}, 540);
  ASSERT_EQ(Headers().Count(), 2);
  // Sorted farthest first by the merge pass.
  EXPECT_TRUE(Headers()[0].PeakTuple().Equals({1}));
  // The region starts at the inner master, so this header is silent up to 0.5 and the inner header
  // alone shapes the first half.
  EXPECT_TRUE(Headers()[0].StartTuple().Equals({0.5}));
  EXPECT_EQ(Headers()[0].Delta(14), 40);  // the 0.5 header adds nothing at 1
  EXPECT_TRUE(Headers()[1].StartTuple().Equals({0}));
  EXPECT_TRUE(Headers()[1].EndTuple().Equals({1}));
  EXPECT_EQ(Headers()[1].Delta(14), 30);
  EXPECT_EQ(XHeightAt({0.5}), 530);
  EXPECT_EQ(XHeightAt({1}), 540);
  // Both headers have scalar 0.5 here: 500 + 0.5 * 40 + 0.5 * 30 = 535.
  EXPECT_EQ(XHeightAt({0.75}), 535);
}

TEST_F(MetricsFixture, AnInnerMasterOnTheLineIsMergedAway) {
  // 520 is what the line from 500 to 540 gives at 0.5, so the outer header can start at 0 and
  // cover both.
  Master({0.5}, 520);
  Master({1}, 540);
  ASSERT_EQ(Headers().Count(), 1);
  EXPECT_TRUE(Headers()[0].StartTuple().Equals({0}));
  EXPECT_TRUE(Headers()[0].PeakTuple().Equals({1}));
  EXPECT_TRUE(Headers()[0].EndTuple().Equals({1}));
  EXPECT_EQ(XHeightAt({0.5}), 520);
}

TEST_F(MetricsFixture, DisabledAndIntermediateMastersDoNotCount) {
  // 600 and 300 both differ from the default 500, so a header would appear if either master were
  // counted.
  TFontMaster* disabled = Master({1}, 600);
  disabled->SetEnabled(false);
  TFontMaster* intermediate = Master({-1}, 300);
  masters->ForceIntermediate(intermediate);
  EXPECT_EQ(Headers().Count(), 0);
  EXPECT_FALSE(masters->HasVariableMetrics());
  Master({0.5}, 500);  // equal to the default: no header
  EXPECT_EQ(Headers().Count(), 0);
}

TEST_F(MetricsFixture, MasterRegionScalar) {
  TFontMaster* bold = Master({1}, 540);
  TFontMetricsInterpolator* interpolator = MetricsInterpolatorOf(*masters);
  const TVarTuple at{1}, half{0.5};
  EXPECT_EQ(interpolator->MasterRegionScalar(nullptr, &at), 0);
  EXPECT_EQ(interpolator->MasterRegionScalar(bold, nullptr), 0);
  EXPECT_DOUBLE_EQ(interpolator->MasterRegionScalar(bold, &at), 1);
  EXPECT_DOUBLE_EQ(interpolator->MasterRegionScalar(bold, &half), 0.5);
  const auto region = interpolator->MasterRegion(bold);
  ASSERT_TRUE(region);
  EXPECT_TRUE(region->StartTuple().Equals({0}));
}

TEST_F(MetricsFixture, BothInterpolatorsAreBuiltOnceAndDroppedByChanges) {
  Master({1}, 540);
  TFontMetricsInterpolator* first = MetricsInterpolatorOf(*masters);
  // Asking for the first interpolator has made the extended one as well.
  EXPECT_NE(masters->InterpolatorEx(), nullptr);
  TObjectEx* extended = masters->InterpolatorEx();
  EXPECT_EQ(MetricsExInterpolatorOf(*masters), extended);
  EXPECT_EQ(MetricsInterpolatorOf(*masters), first);
  masters->InvalidateInstance();
  EXPECT_EQ(masters->Interpolator(), nullptr);
  EXPECT_EQ(masters->InterpolatorEx(), nullptr);
  EXPECT_NE(MetricsExInterpolatorOf(*masters), nullptr);
}

TEST_F(MetricsFixture, NewAndConvertedMastersTakeInterpolatedMetrics) {
  TFontMaster* bold = Master({1}, 545);
  bold->MetricsEx().Ascender = 705;
  bold->MetricsEx().ItalicAngle = -3;
  // The extended metrics were written straight into the master, so the interpolators are dropped
  // to make the next request use them.
  masters->InvalidateInstance();
  TFontMaster* half = masters->AppendNewMaster({0.5}, true);
  EXPECT_EQ(half->Metrics().xHeight, 522);  // 522.5 to the even neighbour
  EXPECT_EQ(half->MetricsEx().Ascender, 702);  // 702.5 as well
  EXPECT_DOUBLE_EQ(half->MetricsEx().ItalicAngle, -1.5);  // not rounded
  TFontMaster* quarter = masters->AppendNewMaster({0.25}, false);
  masters->ForceIntermediate(quarter);
  // Turning the intermediate master back into a primary one gives it metrics of its own, taken
  // from its neighbours.
  masters->ForcePrimary(quarter);
  EXPECT_EQ(quarter->Metrics().xHeight, 511);  // half of the 0.5 master's 22
  // The metrics of a location between masters.
  TLayerInterpolated location(TVarTuple{0.75});
  const std::unique_ptr<TMetricsInstance> metrics = masters->MetricsNeeded(location);
  // The tie goes up this time, because 534 is the even neighbour.
  EXPECT_EQ(metrics->Metrics().xHeight, 534);  // between 522 at 0.5 and 545 at 1: 533.5
}
