#include <gtest/gtest.h>

#include "variations/fontvariationmetrics.h"
#include "support/testsupport.h"

using namespace qm;

TEST(VariationMetrics, ConstructorsSetTheirDefaults) {
  TVariationMetricsInterpolated metrics(TVarTuple{});
  EXPECT_TRUE(metrics.Enabled);
  EXPECT_FALSE(metrics.Locked);
  EXPECT_EQ(metrics.ItemIndex, 0);
  EXPECT_EQ(metrics.CaretSlopeRise, 1);
  EXPECT_EQ(metrics.VertCaretSlopeRise, 1);
  EXPECT_EQ(metrics.CaretSlopeRun, 0);
  TVariationMetricsExInterpolated extended(TVarTuple{});
  EXPECT_TRUE(extended.Enabled);
  EXPECT_EQ(extended.ItalicAngle, 0.0);
}

TEST(VariationMetrics, InterpolatedKeepsItsOwnTuplePrimaryFollowsItsMaster) {
  TVarTuple location{0.5, -1.0};
  TVariationMetricsInterpolated interpolated(location);
  TVariationMetricsExInterpolated interpolatedEx(location);
  location.SetItems(0, 0.25);
  EXPECT_EQ(interpolated.GetTuple()[0], 0.5);
  EXPECT_EQ(interpolatedEx.GetTuple()[0], 0.5);
  EXPECT_EQ(interpolated.GetLayerType(), TLayerType::ltInterpolated);
  EXPECT_EQ(interpolatedEx.GetLayerType(), TLayerType::ltInterpolated);

  TFontMaster master(TVarTuple{1.0});
  TVariationMetricsPrimary primary(&master);
  TVariationMetricsExPrimary primaryEx(&master);
  master.fTuple.SetItems(0, -0.5);
  EXPECT_EQ(primary.GetTuple()[0], -0.5);
  EXPECT_EQ(primaryEx.GetTuple()[0], -0.5);
  EXPECT_EQ(primary.GetLayerType(), TLayerType::ltPrimaryMaster);
  // Through the layer base, as the variation model asks.
  const TBaseLayer& layer = primaryEx;
  EXPECT_EQ(layer.GetTuple().Count(), 1);
  TVariationMetricsPrimary orphan(nullptr);
  EXPECT_EQ(orphan.GetTuple().Count(), 0);
}
