/*
 * Builds instances of a glyph from its smart layers and checks their outline, advance width and
 * anchors. The fixture sets up one two-axis glyph; a test adds smart layers and anchors to it
 * first and then calls Interpolator(), which prepares from what the glyph holds at that moment.
 * Preparing turns the matching layers into variation headers, and GenerateInstance() adds their
 * scaled deltas to the default layer. Smart layers are placed with normalized tuples (-1 ... 0 ...
 * 1), while instances are asked for in user values (0 ... 50 ... 100), so the two must not be
 * mixed.
 */
#include <gtest/gtest.h>

#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/layertesthelpers.h"
#include "outline/smartinterpolator.h"
#include "variations/variations.layoutinterpolators.h"
#include "variations/variations.locations.h"
#include "variations/variations.tuplevariations.h"

using namespace qm;
using qmtest::AddRect;

namespace {

// A box glyph with smart axes "Width" and "Height" (0 ... 50 ... 100): its
// default shape is the square (0,0)-(100,100), 500 wide; smart layers make
// it wider or narrower.
class SmartInterpolation : public ::testing::Test {
 protected:
  // Both axes exist before a test adds layers, and their order fixes the tuple positions: entry 0
  // of a location is Width, entry 1 is Height.
  void SetUp() override {
    for (const char* name : {"Width", "Height"}) {
      TSmartAxis* axis = box->EditSmartAxes().Add(std::make_unique<TSmartAxis>());
      axis->Name = QString::fromLatin1(name);
    }
    TGlyphLayerMaster* main = f.Layer(box);
    AddRect(main->Outline().Elements(), 0, 0, 100, 100);
    main->Metrics().InitAW(500);
  }

  // A smart layer of aMaster at aTuple: the rectangle up to (aRight, aTop).
  TGlyphLayerSmart* AddSmart(const TVarTuple& aTuple, double aRight, double aTop = 100, int aWidth = 500,
                             TFontMaster* aMaster = nullptr) {
    // The outline is one rectangle made by the same helper as the default shape, so its points
    // pair up one to one with the default's. A test that wants a layer that doesn't match has to
    // add something to it afterwards.
    auto layer = std::make_unique<TGlyphLayerSmart>(&box->Layers());
    layer->SmartTuple() = aTuple;
    // Without aMaster the layer belongs to the default master, the one whose box shape SetUp
    // draws.
    layer->SetMaster(aMaster ? aMaster : f.Master());
    AddRect(layer->Outline().Elements(), 0, 0, aRight, aTop);
    layer->Metrics().InitAW(aWidth);
    // The list takes ownership; the returned pointer only lets a test go on editing the layer in
    // place, for instance to give it anchors.
    return static_cast<TGlyphLayerSmart*>(box->Layers().Add(std::move(layer)));
  }

  // A null aMaster stands for the default master. With aAnchors false the interpolator gets no
  // font anchors at all, which is a different case from a font whose anchor sets are empty.
  std::unique_ptr<TSmartComponentInterpolator> Interpolator(TFontMaster* aMaster = nullptr, bool aAnchors = true) {
    auto interpolator = std::make_unique<TSmartComponentInterpolator>(
        &box->SmartAxes(), &box->Layers(), aAnchors ? &f.Font.FeatureSet().Anchors() : nullptr, aMaster);
    interpolator->Prepare();
    return interpolator;
  }

  // The values must be added in axis order. Height defaults to 50, its neutral user value, so a
  // test that passes only a width moves along one axis.
  static TVarCoordinates Coordinates(float aWidth, float aHeight = 50) {
    TVarCoordinates coordinates;
    coordinates.Add(aWidth);
    coordinates.Add(aHeight);
    return coordinates;
  }
  // The top right corner of the first contour.
  static TCoordinatePoint Corner(const TBaseGlyphLayer& aLayer) {
    // AddRect's point 2 is the corner (right, top), so X shows the effect of Width and Y that of
    // Height.
    return aLayer.Outline().Elements()[0]->AsPath()->Contour()[2]->Coordinate;
  }

  TAnchorClass* Class(const QString& aName) { return f.Font.FeatureSet().AnchorClasses().ForceClass(aName); }
  // Writes anchor 0 of the set for one master, creating the master's layer and the anchor if
  // needed. The coordinates are cast to 16 bits, so they have to fit that range.
  static void SetAnchor(TVarAnchorSet* aSet, TFontMaster* aMaster, int aX, int aY) {
    TOTGPOSAnchor* anchor = aSet->AnchorsLayers().ForceMaster(aMaster)->Anchors().ForceAnchor(0);
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
  }
  // The first anchor of the instance's own set of that class on the base side.
  static const TOTGPOSAnchor* OwnAnchor(TGlyphLayerSmart& aLayer, TAnchorClass* aClass) {
    // The lookup uses the instance's own master, so an anchor stored for another master is not
    // found. A missing set or layer gives null, which callers must test before reading
    // coordinates.
    TVarAnchorSet* set = aLayer.GetAnchors()->FindAnchorSet(aClass, false);
    if (!set) return nullptr;
    const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(aLayer.Master());
    return layer ? layer->Anchors().FindAnchor(0) : nullptr;
  }

  // f has to stay declared before box: members are initialized in this order, and box's
  // initializer adds the glyph to f.
  qmtest::TLayerFont f{1000, 2};
  TGlyphContainer* box = f.AddGlyph(QStringLiteral("box"));
};

// Compares as many axes as aPeak has, so pass a full tuple with one entry per axis; further axes
// of the header would go unchecked. The axis index is printed on failure.
void ExpectTupleRegion(const TVarBaseHeader& aHeader, const TVarTuple& aStart, const TVarTuple& aPeak,
                  const TVarTuple& aEnd) {
  for (int i = 0; i < aPeak.Count(); ++i) {
    EXPECT_DOUBLE_EQ(aHeader.StartTuple()[i], aStart[i]) << i;
    EXPECT_DOUBLE_EQ(aHeader.PeakTuple()[i], aPeak[i]) << i;
    EXPECT_DOUBLE_EQ(aHeader.EndTuple()[i], aEnd[i]) << i;
  }
}

}  // namespace

TEST_F(SmartInterpolation, LayersOnBothSidesOfAnAxisGiveOneRegionEach) {
  AddSmart({1, 0}, 200, 100, 600);
  AddSmart({-1, 0}, 50, 100, 450);
  const auto interpolator = Interpolator();
  ASSERT_EQ(interpolator->DefaultLayer(), f.Layer(box));
  const TTupleVariationHeaders& headers = *interpolator->Headers();
  // Fatal on a mismatch, because both headers are read by index below.
  ASSERT_EQ(headers.Count(), 2);
  // Sorted for combining, the headers keep one region per side.
  const TVarBaseHeader& plus = headers[0].PeakTuple()[0] > 0 ? headers[0] : headers[1];
  // Compares addresses to take whichever header plus did not, so the test doesn't depend on the
  // order the sorting leaves.
  const TVarBaseHeader& minus = &plus == &headers[0] ? headers[1] : headers[0];
  ExpectTupleRegion(plus, {0, 0}, {1, 0}, {1, 0});
  ExpectTupleRegion(minus, {-1, 0}, {-1, 0}, {0, 0});

  struct Case {
    float width;
    double right;
    int advance;
  };
  // User values 0 ... 50 ... 100 are -1 ... 0 ... 1.
  const Case cases[] = {{100, 200, 600}, {0, 50, 450}, {50, 100, 500}, {75, 150, 550}, {25, 75, 475}};
  // Width 75 is 0.5 on the axis: the wide layer's deltas are 200 - 100 = 100 and 600 - 500 = 100,
  // giving 150 and 550. Width 25 is -0.5 and uses only the narrow layer: 100 - 0.5 * 50 = 75 and
  // 500 - 0.5 * 50 = 475.
  for (const Case& c : cases) {
    const auto instance = interpolator->GenerateInstance(Coordinates(c.width));
    EXPECT_DOUBLE_EQ(Corner(*instance).X, c.right) << c.width;
    EXPECT_DOUBLE_EQ(Corner(*instance).Y, 100) << c.width;
    EXPECT_EQ(instance->Metrics().IntValueAW(), c.advance) << c.width;
  }
}

TEST_F(SmartInterpolation, InstancesAreNewLayersOfTheDefaultLayersMaster) {
  AddSmart({1, 0}, 200);
  const auto interpolator = Interpolator();
  // Counted after the smart layer was added, so any growth found below could only come from
  // generating instances.
  const int layers = box->Layers().Count();
  auto first = interpolator->GenerateInstance(Coordinates(100));
  // Asks for the same location again on purpose: even then the caller gets a separate layer that
  // it owns.
  auto second = interpolator->GenerateInstance(Coordinates(100));
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(box->Layers().Count(), layers);
  // An index of -1 means the instance isn't in the glyph's list, so it lives only as long as the
  // caller's pointer.
  EXPECT_EQ(box->Layers().IndexOf(first.get()), -1);
  EXPECT_EQ(first->Master(), f.Master());
  // Changing one leaves the other and the smart layer alone.
  first->Outline().Elements()[0]->AsPath()->Contour()[2]->Coordinate = {7, 7};
  EXPECT_DOUBLE_EQ(Corner(*second).X, 200);
  EXPECT_EQ(interpolator->Headers()->Count(), 1);
}

TEST_F(SmartInterpolation, LayersThatDoNotMatchTheDefaultShapeAreLeftOut) {
  AddSmart({1, 0}, 200);
  TGlyphLayerSmart* taller = AddSmart({0, 1}, 100, 300);
  // Two contours against the default's one: the points no longer pair up, so no delta can be
  // formed for this layer.
  AddRect(taller->Outline().Elements(), 10, 10, 20, 20);  // one contour more
  const auto interpolator = Interpolator();
  ASSERT_EQ(interpolator->Headers()->Count(), 1);
  ExpectTupleRegion((*interpolator->Headers())[0], {0, 0}, {1, 0}, {1, 0});
  const auto wide = interpolator->GenerateInstance(Coordinates(100, 50));
  EXPECT_DOUBLE_EQ(Corner(*wide).X, 200);
  // At the very location of the rejected layer the top stays at 100; had its deltas been used, it
  // would be 300.
  const auto tall = interpolator->GenerateInstance(Coordinates(50, 100));
  EXPECT_DOUBLE_EQ(Corner(*tall).Y, 100);
  EXPECT_EQ(tall->Outline().Elements().Count(), 1);
}

// Both layers at the same distance: the list order decides, and a layer
// drawn at the default location adds nothing anywhere.
TEST_F(SmartInterpolation, LayersAtTheDefaultLocationAddNothing) {
  AddSmart({0, 0}, 400);
  AddSmart({0, 1}, 100, 300);
  AddSmart({1, 0}, 200);
  const auto interpolator = Interpolator();
  // The layer at {0, 0} still counts among the smart layers; it is only denied a header.
  ASSERT_EQ(interpolator->SmartLayers().size(), 3u);
  // Index 1 holds {0, 1}: the layer at distance 0 comes first, then the two at distance 1 in the
  // order they were added.
  EXPECT_DOUBLE_EQ(interpolator->SmartLayers()[1]->SmartTuple()[1], 1);
  EXPECT_EQ(interpolator->Headers()->Count(), 2);
  const auto instance = interpolator->GenerateInstance(Coordinates(50, 50));
  // The corner stays at the default 100 and doesn't jump to the 400 of the layer drawn at that
  // spot.
  EXPECT_EQ(Corner(*instance), (TCoordinatePoint{100, 100}));
}

TEST_F(SmartInterpolation, EachMasterUsesItsOwnSmartLayers) {
  TFontMaster* bold = f.Master(1);
  TGlyphLayerMaster* boldLayer = f.Layer(box, 1);
  AddRect(boldLayer->Outline().Elements(), 0, 0, 120, 100);
  boldLayer->Metrics().InitAW(520);
  AddSmart({1, 0}, 200);
  // Same location as the regular smart layer but another master, so only the master can tell the
  // two apart.
  AddSmart({1, 0}, 300, 100, 520, bold);

  const auto regular = Interpolator();
  const auto boldInterpolator = Interpolator(bold);
  ASSERT_EQ(regular->SmartLayers().size(), 1u);
  EXPECT_EQ(regular->SmartLayers()[0]->Master(), f.Master());
  EXPECT_EQ(boldInterpolator->DefaultLayer(), boldLayer);
  ASSERT_EQ(boldInterpolator->SmartLayers().size(), 1u);
  EXPECT_EQ(boldInterpolator->SmartLayers()[0]->Master(), bold);

  EXPECT_DOUBLE_EQ(Corner(*regular->GenerateInstance(Coordinates(75))).X, 150);
  const auto boldInstance = boldInterpolator->GenerateInstance(Coordinates(75));
  // Deltas are taken against the bold default, not the regular one: 120 + 0.5 * (300 - 120) = 210.
  EXPECT_DOUBLE_EQ(Corner(*boldInstance).X, 210);
  EXPECT_EQ(boldInstance->Master(), bold);

  // A master without a layer of its own falls back on the default shape.
  TFontMaster* light = f.Font.FontMasters().AppendNewMaster(TVarTuple{-1}, false);
  const auto lightInterpolator = Interpolator(light);
  EXPECT_EQ(lightInterpolator->DefaultLayer(), f.Layer(box));
  // The default master's smart layers come along with its shape: at full width the corner reaches
  // their 200.
  EXPECT_DOUBLE_EQ(Corner(*lightInterpolator->GenerateInstance(Coordinates(100))).X, 200);
}

TEST_F(SmartInterpolation, WithoutDefaultLayerOrSmartLayersNothingIsBuilt) {
  const auto plain = Interpolator();
  // Prepared without smart layers, the header list is there but empty; a null list means not
  // prepared, as after Invalidate().
  EXPECT_EQ(plain->Headers()->Count(), 0);
  EXPECT_EQ(plain->AnchorHeaders(), nullptr);
  EXPECT_EQ(Corner(*plain->GenerateInstance(Coordinates(100))), (TCoordinatePoint{100, 100}));

  TGlyphContainer* empty = f.AddGlyph(QStringLiteral("empty"));
  // Built directly, without the helper, so Prepare() has not run yet; GenerateInstance() must do
  // that itself.
  TSmartComponentInterpolator interpolator(&empty->SmartAxes(), &empty->Layers(), nullptr, nullptr);
  const auto instance = interpolator.GenerateInstance(TVarCoordinates());
  EXPECT_TRUE(interpolator.Prepared());
  EXPECT_EQ(interpolator.DefaultLayer(), nullptr);
  // With no layer to start from the result is still a real layer, just an empty one, so callers
  // get no null here.
  EXPECT_EQ(instance->Outline().Elements().Count(), 0);
}

TEST_F(SmartInterpolation, InvalidateDropsWhatPrepareBuilt) {
  AddSmart({1, 0}, 200);
  auto interpolator = Interpolator();
  ASSERT_EQ(interpolator->Headers()->Count(), 1);
  interpolator->Invalidate();
  EXPECT_FALSE(interpolator->Prepared());
  // Pointers taken from Headers() or DefaultLayer() earlier must not be kept across Invalidate();
  // ask again after the next preparation.
  EXPECT_EQ(interpolator->Headers(), nullptr);
  EXPECT_EQ(interpolator->DefaultLayer(), nullptr);
  EXPECT_TRUE(interpolator->SmartLayers().empty());
  // The next instance prepares again.
  EXPECT_DOUBLE_EQ(Corner(*interpolator->GenerateInstance(Coordinates(100))).X, 200);
  EXPECT_TRUE(interpolator->Prepared());
}

TEST_F(SmartInterpolation, AnchorsFollowTheSmartLayersAndSetsOnlyThereSurvive) {
  TAnchorClass* top = Class(QStringLiteral("top"));
  TAnchorClass* right = Class(QStringLiteral("right"));
  SetAnchor(f.Font.FeatureSet().Anchors().ForceAnchorSet(box, top, false), f.Master(), 50, 100);
  TGlyphLayerSmart* wide = AddSmart({1, 0}, 200);
  SetAnchor(wide->GetAnchors()->ForceAnchorSet(top, false), f.Master(), 100, 100);
  // The class "right" exists on this smart layer only; the glyph itself has no set for it.
  SetAnchor(wide->GetAnchors()->ForceAnchorSet(right, false), f.Master(), 200, 50);
  AddSmart({-1, 0}, 50);  // no anchors of its own: no anchor header

  const auto interpolator = Interpolator();
  ASSERT_EQ(interpolator->ExtraAnchorSets().size(), 1u);
  EXPECT_EQ(interpolator->ExtraAnchorSets()[0]->AnchorClass, right);
  // One default anchor per set: "top" from the glyph and "right" from the extra sets, so both
  // share one index order.
  ASSERT_EQ(interpolator->DefaultAnchorLayer()->Anchors().Count(), 2);
  // Two smart layers change the outline, but only the one with anchors adds an anchor header.
  ASSERT_EQ(interpolator->AnchorHeaders()->Count(), 1);

  struct Case {
    float width;
    int topX;
  };
  // The "top" anchor moves from 50 to 100, so at width 75, half way, it is at 50 + 0.5 * 50 = 75.
  for (const Case& c : {Case{100, 100}, Case{75, 75}, Case{50, 50}}) {
    const auto instance = interpolator->GenerateInstance(Coordinates(c.width));
    ASSERT_EQ(instance->GetAnchors()->Count(), 2) << c.width;
    // The glyph's own sets first, then those found only on smart layers.
    EXPECT_EQ(instance->GetAnchors()->Items(0)->AnchorClass, top);
    const TOTGPOSAnchor* t = OwnAnchor(*instance, top);
    const TOTGPOSAnchor* r = OwnAnchor(*instance, right);
    ASSERT_TRUE(TOTGPOSAnchor::IsValid(t) && TOTGPOSAnchor::IsValid(r)) << c.width;
    EXPECT_EQ(t->XCoord, c.topX) << c.width;
    EXPECT_EQ(t->YCoord, 100);
    // The smart layer's value also serves as the default for "right", leaving no delta: it stays
    // at 200 even at width 50.
    EXPECT_EQ(r->XCoord, 200);
    EXPECT_EQ(r->YCoord, 50);
  }

  // Without the font's anchors nothing of them is built.
  const auto bare = Interpolator(nullptr, false);
  EXPECT_EQ(bare->AnchorHeaders(), nullptr);
  EXPECT_TRUE(bare->GenerateInstance(Coordinates(100))->GetAnchors()->IsEmpty());
}

// A glyph set with no anchor on the default master stays a NULL anchor and
// keeps its place.
TEST_F(SmartInterpolation, AGlyphSetWithoutDefaultAnchorStaysNull) {
  TAnchorClass* top = Class(QStringLiteral("top"));
  TAnchorClass* bottom = Class(QStringLiteral("bottom"));
  // Forced before "top" so that the empty set comes first; if it were skipped, "top" would slide
  // to index 0.
  f.Font.FeatureSet().Anchors().ForceAnchorSet(box, bottom, false);
  SetAnchor(f.Font.FeatureSet().Anchors().ForceAnchorSet(box, top, false), f.Master(), 50, 100);
  TGlyphLayerSmart* wide = AddSmart({1, 0}, 200);
  SetAnchor(wide->GetAnchors()->ForceAnchorSet(top, false), f.Master(), 100, 100);
  const auto interpolator = Interpolator();
  const TOTGPOSAnchorList& defaults = interpolator->DefaultAnchorLayer()->Anchors();
  ASSERT_EQ(defaults.Count(), 2);
  EXPECT_TRUE(defaults.Item(0)->IsNULL);
  EXPECT_FALSE(defaults.Item(1)->IsNULL);
  const auto instance = interpolator->GenerateInstance(Coordinates(100));
  const TOTGPOSAnchor* t = OwnAnchor(*instance, top);
  ASSERT_TRUE(TOTGPOSAnchor::IsValid(t));
  // The delta reaches "top" at index 1 and not its empty neighbour: 50 + 1 * (100 - 50) = 100.
  EXPECT_EQ(t->XCoord, 100);
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(OwnAnchor(*instance, bottom)));
}

// A location stored before the glyph got its second axis counts as 0 there.
TEST_F(SmartInterpolation, AShortSmartLocationCountsAsZeroOnTheMissingAxes) {
  AddSmart({1}, 200);
  const auto interpolator = Interpolator();
  ASSERT_EQ(interpolator->Headers()->Count(), 1);
  ExpectTupleRegion((*interpolator->Headers())[0], {0, 0}, {1, 0}, {1, 0});
  // Height is at its maximum here and still changes nothing, since the stored location has no say
  // on that axis; Width alone gives 100 + 0.5 * 100 = 150.
  EXPECT_DOUBLE_EQ(Corner(*interpolator->GenerateInstance(Coordinates(75, 100))).X, 150);
}

// Installed (the test entry installs them as the program does), the
// interpolators serve the layer list's smart instances, one per master with
// smart layers of its own.
TEST_F(SmartInterpolation, InstalledTheyServeTheLayerListsSmartInstances) {
  AddSmart({1, 0}, 200, 100, 600);
  // The list hands out a general interpolator, so the cast also checks that the installed kind is
  // the one tested here; null would mean none or another kind.
  auto* interpolator = dynamic_cast<TSmartComponentInterpolator*>(box->Layers().SmartInterpolatorFor(nullptr));
  ASSERT_NE(interpolator, nullptr);
  EXPECT_TRUE(interpolator->Prepared());
  EXPECT_EQ(interpolator->DefaultLayer(), f.Layer(box));
  // A master without smart layers shares the default master's.
  EXPECT_EQ(box->Layers().SmartInterpolatorFor(f.Master(1)), interpolator);
  const auto instance = box->Layers().SmartInstanceFromBase(*f.Layer(box), Coordinates(75));
  ASSERT_NE(instance, nullptr);
  EXPECT_DOUBLE_EQ(Corner(*instance).X, 150);
  // Half of the advance delta: 500 + 0.5 * (600 - 500) = 550.
  EXPECT_EQ(instance->Metrics().IntValueAW(), 550);
}
