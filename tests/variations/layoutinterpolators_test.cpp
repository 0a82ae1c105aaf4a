/*
 * Checks the interpolators for glyph positioning values and for anchors, which share one pattern:
 * fill a layer per master, construct the interpolator on the axes and layers, call Prepare to
 * build the headers, then Generate to write the result into a target layer. Generate starts from
 * the default master's layer and adds the scaled deltas, rounding to whole units. Tests that
 * change the layers afterwards construct a new interpolator and prepare it again.
 */
#include <gtest/gtest.h>

#include "layout/otlf.gpos.values.h"
#include "outline/otlf.gpos.anchors.h"
#include "support/weightmasters.h"
#include "variations/variations.layoutinterpolators.h"

using namespace qm;

namespace {

// The value and anchor layers reach the masters through the feature set.
class LayoutValuesFixture : public ::testing::Test, protected qmtest::TWeightMasters {};

// The casts cut to 16 bits, so callers must pass numbers within that range. The two Y fields are
// left as they are.
void SetValue(TGPOSValueLayers& aLayers, TFontMaster* aMaster, int aXPlacement, int aXAdvance) {
  TOTGPOSValue& v = aLayers.ForceMaster(aMaster)->Value();
  v.XPlacement = int16_t(aXPlacement);
  v.XAdvance = int16_t(aXAdvance);
}

// The interpolator must already be prepared. The target starts with an empty value, which is what
// comes back when there is no default layer to start from.
TOTGPOSValue ValueAt(TGPOSValueInterpolator& aInterpolator, double aAt) {
  TGPOSValueLayerInterpolated instance(TVarTuple({aAt}));
  aInterpolator.Generate(instance);
  return instance.Value();
}

using qmtest::SetAnchors;

}  // namespace

TEST_F(LayoutValuesFixture, GPOSValuesVaryBetweenMastersAndRoundHalvesToEven) {
  TFontMaster* bold = Master(1);
  TGPOSValueLayers layers(set.get());
  SetValue(layers, Default(), 10, 100);
  SetValue(layers, bold, 15, 140);
  TGPOSValueInterpolator interpolator(&axes, layers);
  interpolator.Prepare();
  ASSERT_EQ(interpolator.Headers().Count(), 1);
  const TGPOSValueHeader& header = interpolator.Headers()[0];
  // The deltas are ordered X placement, Y placement, X advance, Y advance: 15 - 10 = 5 and 140 -
  // 100 = 40, with no change in Y.
  EXPECT_EQ(header.fDeltas.Values(), (std::vector<int32_t>{5, 0, 40, 0}));
  struct Case {
    double at;
    int xPlacement, xAdvance;
  };
  // 10 + 2.5 = 12.5 -> 12; 10 + 3.5 -> 14; 1.5 extrapolates.
  for (const Case& c : {Case{0, 10, 100}, Case{0.5, 12, 120}, Case{0.7, 14, 128}, Case{1, 15, 140},
                        Case{1.5, 18, 160}, Case{-0.5, 10, 100}}) {
    // At 1.5 the placement is 10 + 7.5 = 17.5, which rounds to the even 18. At -0.5 the header's
    // region is not reached and the default comes back unchanged.
    const TOTGPOSValue v = ValueAt(interpolator, c.at);
    EXPECT_EQ(v.XPlacement, c.xPlacement) << c.at;
    EXPECT_EQ(v.XAdvance, c.xAdvance) << c.at;
  }
}

TEST_F(LayoutValuesFixture, GPOSValueSourcesAndDeviceBits) {
  TFontMaster* bold = Master(1);
  TFontMaster* light = Master(-1);
  TGPOSValueLayers layers(set.get());
  SetValue(layers, Default(), 0, 100);
  SetValue(layers, bold, 0, 150);
  SetValue(layers, light, 0, 80);
  struct Case {
    const char* what;
    bool ignoreBold, disableLight;
    int headers;
  };
  for (const Case& c : {Case{"both", false, false, 2}, Case{"bold ignored", true, false, 1},
                        Case{"light disabled", false, true, 1}, Case{"neither", true, true, 0}}) {
    // Ignoring acts on one layer while disabling acts on the whole master; either one keeps the
    // master from giving a header.
    layers.FindByLayer(bold)->Ignore = c.ignoreBold;
    light->SetEnabled(!c.disableLight);
    TGPOSValueInterpolator interpolator(&axes, layers);
    interpolator.Prepare();
    EXPECT_EQ(interpolator.Headers().Count(), c.headers) << c.what;
  }
  light->SetEnabled(true);
  layers.FindByLayer(bold)->Ignore = false;

  TGPOSValueHeader header(TVarTuple({0.0}), TVarTuple({1.0}), TVarTuple({1.0}));
  header.BuildDeltas(TOTGPOSValue{}, TOTGPOSValue{});
  TOTGPOSValue master;
  master.XPlacement = 1;
  master.YPlacement = 2;
  master.XAdvance = 3;
  master.YAdvance = 4;
  // The master's value comes first and the default's second. With an empty default the deltas are
  // the master's own numbers, 1 to 4, so each one shows which field it came from.
  header.BuildDeltas(master, TOTGPOSValue{});
  struct Bit {
    TValueFormat format;
    int value;
  };
  // The four device formats each select one delta; the plain placement, advance and reserved
  // formats tried here give 0.
  for (const Bit& b : {Bit{TValueFormat::vfXPlaDevice, 1}, Bit{TValueFormat::vfYPlaDevice, 2},
                       Bit{TValueFormat::vfXAdvDevice, 3}, Bit{TValueFormat::vfYAdvDevice, 4},
                       Bit{TValueFormat::vfXPlacement, 0}, Bit{TValueFormat::vfYAdvance, 0},
                       Bit{TValueFormat::vfReserved, 0}})
    EXPECT_EQ(header.GetSingleValue(b.format), b.value) << int(b.format);
}

// Sums beyond the 16-bit range stop at its ends instead of wrapping.
TEST_F(LayoutValuesFixture, GPOSValueSumsSaturate) {
  TFontMaster* bold = Master(1);
  TGPOSValueLayers layers(set.get());
  SetValue(layers, Default(), 30000, -30000);
  SetValue(layers, bold, 32000, -32000);
  TGPOSValueInterpolator interpolator(&axes, layers);
  interpolator.Prepare();
  // The exact sums are 30000 + 3 * 2000 = 36000 and -30000 - 3 * 2000 = -36000, both outside the
  // 16-bit range.
  const TOTGPOSValue v = ValueAt(interpolator, 3);
  EXPECT_EQ(v.XPlacement, 32767);
  EXPECT_EQ(v.XAdvance, -32768);
}

TEST_F(LayoutValuesFixture, WithoutLayersTheValueIsTheTargetsOwn) {
  TGPOSValueLayers layers(set.get());
  TGPOSValueInterpolator interpolator(&axes, layers);
  interpolator.Prepare();
  EXPECT_EQ(interpolator.Headers().Count(), 0);
  EXPECT_TRUE(ValueAt(interpolator, 0.5).Empty());
}

TEST_F(LayoutValuesFixture, AnchorsVaryPerIndexAndLeaveNullAnchorsAlone) {
  TFontMaster* bold = Master(1);
  TVarAnchorLayers layers(set.get());
  SetAnchors(layers, Default(), {{100, 0}, {200, 500}, {0, 0}});
  // One anchor fewer than the default has, so index 2 has no partner here and is NULL in the
  // default as well.
  SetAnchors(layers, bold, {{140, 10}, {260, 500}});
  layers.FindByLayer(Default())->Anchors().Item(2)->IsNULL = true;
  TAnchorLayerInterpolator interpolator(&axes, layers);
  interpolator.Prepare();
  ASSERT_EQ(interpolator.Headers().Count(), 1);
  const TAnchorVariationHeaderEx& header = interpolator.Headers()[0];
  EXPECT_EQ(header.GetSingleDelta(0), (TCoordinatePoint{40, 10}));
  EXPECT_EQ(header.GetSingleDelta(1), (TCoordinatePoint{60, 0}));
  EXPECT_EQ(header.GetSingleDelta(2), (TCoordinatePoint{}));  // NULL in the default
  // An index past the last anchor gives a zero delta and not an error.
  EXPECT_EQ(header.GetSingleDelta(7), (TCoordinatePoint{}));

  TVarAnchorLayerInterpolated instance(TVarTuple({0.25}));
  interpolator.Generate(instance);
  // The number of anchors follows the default layer, including its NULL one.
  ASSERT_EQ(instance.Anchors().Count(), 3);
  // A quarter of each delta is added: 100 + 10 = 110 here, and 200 + 15 = 215 for the next anchor.
  EXPECT_EQ(instance.Anchors().Item(0)->XCoord, 110);
  EXPECT_EQ(instance.Anchors().Item(0)->YCoord, 2);  // 2.5 -> 2
  EXPECT_EQ(instance.Anchors().Item(1)->XCoord, 215);
  EXPECT_TRUE(instance.Anchors().Item(2)->IsNULL);
}

TEST_F(LayoutValuesFixture, AnchorLayersWithOnlyNullAnchorsAreLeftOut) {
  TFontMaster* bold = Master(1);
  TFontMaster* light = Master(-1);
  TVarAnchorLayers layers(set.get());
  SetAnchors(layers, Default(), {{100, 0}});
  SetAnchors(layers, bold, {{300, 0}});
  SetAnchors(layers, light, {{50, 0}});
  layers.FindByLayer(light)->Anchors().Item(0)->IsNULL = true;
  TAnchorLayerInterpolator interpolator(&axes, layers);
  interpolator.Prepare();
  // The two that remain are the default and the bold master.
  ASSERT_EQ(interpolator.Masters().Count(), 2);
  EXPECT_FALSE(interpolator.Masters().Contains(light));
  TVarAnchorLayerInterpolated instance(TVarTuple({-1.0}));
  interpolator.Generate(instance);
  // Had the NULL anchor's coordinates been used, this would be 50. No header reaches -1, so the
  // default's 100 stays.
  EXPECT_EQ(instance.Anchors().Item(0)->XCoord, 100);
}

TEST_F(LayoutValuesFixture, AnchorHeadersMergeAlongTheAxis) {
  // Deltas of the 0.5 master within 0.125 of half those at 1: one header.
  TFontMaster* half = Master(0.5);
  TFontMaster* bold = Master(1);
  TVarAnchorLayers layers(set.get());
  SetAnchors(layers, Default(), {{100, 100}});
  SetAnchors(layers, half, {{150, 100}});
  SetAnchors(layers, bold, {{200, 100}});
  TAnchorLayerInterpolator merged(&axes, layers);
  merged.Prepare();
  // The inner delta is 50, exactly half of the outer 100, so the outer header alone covers both
  // masters, with its region starting at the default.
  ASSERT_EQ(merged.Headers().Count(), 1);
  EXPECT_TRUE(merged.Headers()[0].StartTuple().Equals({0}));
  EXPECT_TRUE(merged.Headers()[0].PeakTuple().Equals({1}));

  // Now the inner delta is 70 against the 50 the outer header would give, far outside the
  // tolerance, so both headers are needed.
  SetAnchors(layers, half, {{170, 100}});
  TAnchorLayerInterpolator apart(&axes, layers);
  apart.Prepare();
  EXPECT_EQ(apart.Headers().Count(), 2);
}

TEST_F(LayoutValuesFixture, WithoutADefaultAnchorLayerTheTargetKeepsItsAnchors) {
  TVarAnchorLayers layers(set.get());
  TAnchorLayerInterpolator interpolator(&axes, layers);
  interpolator.Prepare();
  TVarAnchorLayerInterpolated instance(TVarTuple({0.5}));
  // Set before Generate, to show that the target is neither cleared nor overwritten when there is
  // no default layer to copy.
  instance.Anchors().ForceAnchor(0)->XCoord = 7;
  interpolator.Generate(instance);
  ASSERT_EQ(instance.Anchors().Count(), 1);
  EXPECT_EQ(instance.Anchors().Item(0)->XCoord, 7);
}
