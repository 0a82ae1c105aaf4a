/*
 * Checks how anchor layers get anchors for masters that have none, or get them anew: by
 * interpolating between the layers that exist. The first tests drive a TVarAnchorLayers directly,
 * on masters at -1, 0, 0.5 and 1; the last goes through a font's feature set, which passes the
 * same three operations on to its anchor sets. AnchorsOf turns a layer into text, so one
 * comparison covers both its slots and whether it exists.
 */
#include <gtest/gtest.h>

#include "outline/glyphanchors.h"
#include "support/weightmasters.h"

using namespace qm;

namespace {

// The anchor layers reach the masters through the feature set.
class AnchorLayersMasters : public ::testing::Test, protected qmtest::TWeightMasters {};

using qmtest::SetAnchors;

// "x,y" per slot of the master's layer, "-" for a NULL slot, "none" without a layer.
std::string AnchorsOf(const TVarAnchorLayers& aLayers, const TFontMaster* aMaster) {
  const TVarAnchorLayerPrimary* layer = aLayers.FindByLayer(aMaster);
  if (!layer) return "none";
  std::string text;
  for (int32_t i = 0; i < layer->Anchors().Count(); ++i) {
    const TOTGPOSAnchor* a = layer->Anchors().Item(i);
    if (!text.empty()) text += ' ';
    text += TOTGPOSAnchor::IsValid(a) ? std::to_string(a->XCoord) + ',' + std::to_string(a->YCoord) : "-";
  }
  // A layer without anchors gives an empty text, which must stay distinct from "none".
  return text;
}

}  // namespace

TEST_F(AnchorLayersMasters, ForceDefaultInterpolatesOnlyAMissingLayer) {
  TFontMaster* light = Master(-1);
  TFontMaster* bold = Master(1);
  TFontMaster* semi = Master(0.5);
  TVarAnchorLayers layers(set.get());
  SetAnchors(layers, Default(), {{100, 0}, {200, 500}});
  SetAnchors(layers, bold, {{300, 40}, {260, 500}});

  // The master at 0.5 lies halfway between the default and bold: 100 and 300 give 200, 0 and 40
  // give 20, 200 and 260 give 230.
  layers.ForceDefault(semi);
  EXPECT_EQ(AnchorsOf(layers, semi), "200,20 230,500");
  // Below the default nothing was drawn: the default's anchors hold.
  layers.ForceDefault(light);
  EXPECT_EQ(AnchorsOf(layers, light), "100,0 200,500");
  EXPECT_EQ(layers.Count(), 4);

  // One anchor in place of two, with values interpolation would not give, so a recomputed layer
  // would show.
  SetAnchors(layers, semi, {{1, 2}});
  layers.ForceDefault(semi);  // a master with a layer keeps it
  EXPECT_EQ(AnchorsOf(layers, semi), "1,2");
  EXPECT_EQ(layers.Count(), 4);
}

TEST_F(AnchorLayersMasters, ForceIntersectionsFillsEveryMasterFromTheLayersThereWere) {
  TFontMaster* light = Master(-1);
  TFontMaster* semi = Master(0.5);
  TFontMaster* bold = Master(1);
  TVarAnchorLayers layers(set.get());
  SetAnchors(layers, Default(), {{100, 100}});
  SetAnchors(layers, light, {{60, 100}});
  // Missing are semi and bold. Light lies on the other side of the default, so its 60 has no pull
  // on them and both get the default's 100.
  layers.ForceIntersections();
  ASSERT_EQ(layers.Count(), 4);
  // Font master order for the new layers.
  EXPECT_EQ(layers.Items(2)->Master, semi);
  EXPECT_EQ(layers.Items(3)->Master, bold);
  EXPECT_EQ(AnchorsOf(layers, semi), "100,100");
  EXPECT_EQ(AnchorsOf(layers, bold), "100,100");
  EXPECT_EQ(AnchorsOf(layers, light), "60,100");

  layers.ForceIntersections();  // nothing is missing any more
  EXPECT_EQ(layers.Count(), 4);
}

TEST_F(AnchorLayersMasters, ReinterpolateRecomputesTheMasterFromTheOthers) {
  TFontMaster* semi = Master(0.5);
  TFontMaster* bold = Master(1);
  TVarAnchorLayers layers(set.get());
  SetAnchors(layers, Default(), {{100, 0}});
  SetAnchors(layers, bold, {{300, 100}});
  // Far from the middle of 100,0 and 300,100, so that any share it had in the result would show.
  SetAnchors(layers, semi, {{500, 500}});

  TVarAnchorLayerPrimary* layer = layers.Reinterpolate(semi);
  ASSERT_EQ(layer, layers.FindByLayer(semi));
  // The layer's own anchors took no part, and it takes part again afterwards.
  EXPECT_EQ(AnchorsOf(layers, semi), "200,50");
  EXPECT_FALSE(layer->Ignore);
  EXPECT_EQ(layers.Count(), 3);

  TFontMaster* light = Master(-1);
  layers.Reinterpolate(light);  // a master without a layer gets one
  EXPECT_EQ(AnchorsOf(layers, light), "100,0");
  EXPECT_EQ(layers.Count(), 4);
}

TEST_F(AnchorLayersMasters, AnEmptySetGetsEmptyLayers) {
  TFontMaster* bold = Master(1);
  TVarAnchorLayers layers(set.get());
  // Adds a layer even though there is nothing to interpolate from; Compact drops it again.
  layers.ForceDefault(bold);
  EXPECT_EQ(AnchorsOf(layers, bold), "");
  layers.Compact();
  EXPECT_TRUE(layers.IsNull());
}

TEST_F(AnchorLayersMasters, TheFeatureSetReachesEveryGlyphsAnchorSets) {
  font.BeginUpdate();
  font.SetGlyphCount(2);
  font.EndUpdate(false);
  TOpenTypeFeatureSet& fs = font.FeatureSet();
  // The document's own masters: one axis as above.
  TVariationAxis* axis = font.VariationAxes().AddVariationAxis();
  axis->minValue = 100;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  font.VariationAxes().RebuildIds();
  if (!font.FontMasters().DefaultMaster()) font.FontMasters().AddDefault();
  TFontMaster* def = font.FontMasters().DefaultMaster();
  TFontMaster* bold = font.FontMasters().AddMaster(TVarTuple({1}));
  font.FontMasters().RebuildIds();
  TAnchorClass* top = fs.AnchorClasses().ForceClass(QStringLiteral("top"));

  TGlyphContainer* a = font.Items(0);
  TGlyphContainer* b = font.Items(1);
  // The boolean tells base (false) from mark (true) and must be the same in FindAnchorSet below.
  // Only X is set, so Y stays 0.
  fs.Anchors().ForceAnchor(a, top, false, 0, def)->XCoord = 100;
  fs.Anchors().ForceAnchor(a, top, false, 0, bold)->XCoord = 300;
  fs.Anchors().ForceAnchor(b, top, true, 0, def)->XCoord = 50;

  TFontMaster* semi = font.FontMasters().AddMaster(TVarTuple({0.5}));
  font.FontMasters().RebuildIds();
  fs.ForceDefault(semi);
  TVarAnchorSet* setA = fs.Anchors().FindAnchorSet(a, top, false);
  TVarAnchorSet* setB = fs.Anchors().FindAnchorSet(b, top, true);
  ASSERT_TRUE(setA && setB);
  EXPECT_EQ(AnchorsOf(setA->AnchorsLayers(), semi), "200,0");
  EXPECT_EQ(AnchorsOf(setB->AnchorsLayers(), semi), "50,0");
  // ForceDefault fills in just the master it is given; bold has to wait for ForceIntersections.
  EXPECT_EQ(AnchorsOf(setB->AnchorsLayers(), bold), "none");

  fs.ForceIntersections();
  EXPECT_EQ(AnchorsOf(setB->AnchorsLayers(), bold), "50,0");

  // A stray value that Reinterpolate must replace with the middle of 100 and 300.
  setA->AnchorsLayers().FindByLayer(semi)->Anchors().Item(0)->XCoord = 999;
  fs.Reinterpolate(semi);
  EXPECT_EQ(AnchorsOf(setA->AnchorsLayers(), semi), "200,0");
}
