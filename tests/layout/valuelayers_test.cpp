/*
 * Checks the per-master layers of GPOS values and anchors: how they are made, read, saved, copied,
 * interpolated and deleted. A test builds a TVariationModel, whose feature set ties the layers to
 * its masters and variation store, and then adds layers through ForceMaster. Layers stay in the
 * order they were added, which need not be the order of the masters, so many checks look a layer
 * up by its master. Binary input comes in two kinds: font tables are big-endian, project streams
 * little-endian. Layers refer to masters by pointer, so the model must outlive them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "layout/otlf.gpos.values.h"
#include "layouttestsupport.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layers.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

// A font's variation model: one weight axis (when asked for) and masters by name.
struct TVariationModel {
  // Axes is declared before Masters because Masters is built from it, and members are initialised
  // in order of declaration. The axis is added before the default master. Set receives the
  // addresses of Masters and Store, so a model must stay where it was built; copying or moving one
  // would leave the new Set tied to the old object.
  explicit TVariationModel(bool aVariable = false) : Masters(Axes), Set(nullptr) {
    if (aVariable) {
      TVariationAxis* axis = Axes.AddVariationAxis();
      axis->AxisTag = TTag("wght");
      axis->minValue = 100;
      axis->defaultValue = 400;
      axis->maxValue = 900;
    }
    Masters.AddDefault()->SetName(QStringLiteral("Regular"));
    Set.SetVariationModel(&Masters, &Store);
  }
  // The tuple holds normalised coordinates: 1.0 is the axis maximum, -1.0 the minimum and 0 the
  // default. Tests that do not interpolate leave it empty and tell masters apart by name or
  // pointer.
  TFontMaster* Add(const QString& aName, std::initializer_list<double> aTuple = {}) {
    TFontMaster* master = Masters.AddMaster(TVarTuple(aTuple));
    master->SetName(aName);
    Masters.RebuildIds();
    return master;
  }
  TFontMaster* Default() const { return Masters.DefaultMaster(); }

  TVariationAxes Axes;
  TFontMasters Masters;
  TItemVariationStore Store;
  TOpenTypeFeatureSet Set;
};

using layouttest::Value;

// ForceMaster returns the layer of the master and makes it when there is none, so a second call
// for the same master overwrites its value instead of adding a layer.
void SetValue(TGPOSValueLayers& aLayers, TFontMaster* aMaster, const TOTGPOSValue& aValue) {
  aLayers.ForceMaster(aMaster)->Value().Assign(aValue);
}

}  // namespace

TEST(GPOSValueLayers, ValueFormatsAskForDevicesWhereMastersDiffer) {
  TVariationModel model;
  TFontMaster* bold = model.Add(QStringLiteral("Bold"));
  TGPOSValueLayers layers(&model.Set);
  SetValue(layers, model.Default(), Value(0, 0, 100, 0));
  SetValue(layers, bold, Value(0, 0, 120, 0));
  // 0x0004 is XAdvance and 0x0040 its device offset. The advances 100 and 120 differ, so both bits
  // are set; once they are equal the device bit goes.
  EXPECT_EQ(ValueFormatsToWord(layers.GetValueFormats()), 0x0044);
  SetValue(layers, bold, Value(0, 0, 100, 0));
  EXPECT_EQ(ValueFormatsToWord(layers.GetValueFormats()), 0x0004);
  SetValue(layers, bold, Value(0, 3, 100, 0));  // a zero default still asks for the device
  // YPlacement is 0 in the default and 3 in Bold, which sets its device bit 0x0020 but not its
  // value bit 0x0002. Together with XAdvance this makes 0x0024.
  EXPECT_EQ(ValueFormatsToWord(layers.GetValueFormats()), 0x0024);
}

TEST(GPOSValueLayers, DefaultLayerEmptinessAndDeletionRanges) {
  TVariationModel model;
  TFontMaster* bold = model.Add(QStringLiteral("Bold"));
  TFontMaster* light = model.Add(QStringLiteral("Light"));
  TGPOSValueLayers layers(&model.Set);
  EXPECT_EQ(layers.DefaultMaster(), nullptr);
  EXPECT_TRUE(layers.AllEmpty());
  // A set without layers answers drAll, not drNone, so a caller that removes what is wholly marked
  // also removes an empty set.
  EXPECT_EQ(layers.ContainsMasterMarkedForDeletion(), TDeleteRange::drAll);
  SetValue(layers, bold, Value(1, 0, 0, 0));
  SetValue(layers, light, Value(0, 0, 0, 0));
  EXPECT_EQ(layers.DefaultMaster()->Master, bold);  // no default layer: the first
  SetValue(layers, model.Default(), Value(0, 0, 0, 0));
  EXPECT_EQ(layers.DefaultMaster()->Master, model.Default());
  // Bold was added first and keeps index 0 even after the default master gets its layer.
  EXPECT_EQ(layers.ForceMaster(bold), layers.Items(0));
  EXPECT_FALSE(layers.AllEmpty());
  light->MarkForDeletion();
  // Marking a master leaves its layer in place; it goes only with DeleteMaster below.
  EXPECT_EQ(layers.ContainsMasterMarkedForDeletion(), TDeleteRange::drSome);
  layers.DeleteMaster(light);
  EXPECT_EQ(layers.Count(), 2);
  EXPECT_EQ(layers.ContainsMasterMarkedForDeletion(), TDeleteRange::drNone);
  // Everything but the layer of the default master goes.
  layers.DeleteVarLayers();
  ASSERT_EQ(layers.Count(), 1);
  EXPECT_EQ(layers.Items(0)->Master, model.Default());
  // Clears the values but keeps the layer, so Count stays 1 while AllEmpty becomes true.
  layers.SetEmpty();
  EXPECT_EQ(layers.Count(), 1);
  EXPECT_TRUE(layers.AllEmpty());
}

TEST(GPOSValueLayers, ProjectFormsAndDamagedMasterIndexes) {
  TVariationModel model;
  TFontMaster* bold = model.Add(QStringLiteral("Bold"));
  TGPOSValueLayers layers(&model.Set);
  SetValue(layers, bold, Value(1, 2, 3, 4));
  SetValue(layers, model.Default(), Value(-1, 0, 0, 0));
  TMemoryStream stream;
  layers.SaveToStreamQM14(stream);
  // The form is a 32-bit layer count, then for each layer a 32-bit master index and four 16-bit
  // values. Layers are written in their own order: Bold with index 1 comes first, then the default
  // with index 0 and -1 as FF FF.
  EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 0, 0, 0xFF, 0xFF,
                                            0, 0, 0, 0, 0, 0})));
  stream.SetPosition(0);
  TGPOSValueLayers back(&model.Set);
  back.LoadFromStreamQM14(stream);
  EXPECT_TRUE(back.Matches(layers));
  // The master index 7 is outside a font of two masters. It must raise, as there is no master the
  // layer could refer to.
  TMemoryStream bad(Bytes({1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0}));
  EXPECT_THROW(back.LoadFromStreamQM14(bad), EListError);
  // The older form has no count and no master index, just XPlacement and XAdvance as 32-bit
  // numbers. They go to the default master and leave a single layer.
  TMemoryStream older(Bytes({5, 0, 0, 0, 9, 0, 0, 0}));
  back.LoadFromStreamQM13(older);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Items(0)->Master, model.Default());
  EXPECT_EQ(back.Items(0)->Value().XPlacement, 5);
  EXPECT_EQ(back.Items(0)->Value().XAdvance, 9);
}

TEST(GPOSValueLayers, AssignMatchesMastersByNameAcrossFonts) {
  TVariationModel source, target;
  TFontMaster* bold = source.Add(QStringLiteral("Bold"));
  TFontMaster* black = source.Add(QStringLiteral("Black"));
  // Black has index 1 here but 2 in the source. Matching by position would give it the 2 of Bold;
  // matching by name gives it 3, and Bold, which has no counterpart, is left out.
  target.Add(QStringLiteral("Black"));
  TGPOSValueLayers layers(&source.Set);
  SetValue(layers, source.Default(), Value(1, 0, 0, 0));
  SetValue(layers, bold, Value(2, 0, 0, 0));
  SetValue(layers, black, Value(3, 0, 0, 0));
  TGPOSValueLayers copy(&target.Set);
  copy.Assign(layers);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items(0)->Master, target.Default());
  EXPECT_EQ(copy.Items(1)->Master->Name(), QStringLiteral("Black"));
  EXPECT_EQ(copy.Items(1)->Value().XPlacement, 3);

  // One master on each side: the value goes across whatever the names.
  TVariationModel single1, single2;
  single2.Default()->SetName(QStringLiteral("Other"));
  TGPOSValueLayers one(&single1.Set);
  SetValue(one, single1.Default(), Value(7, 0, 0, 0));
  TGPOSValueLayers across(&single2.Set);
  across.Assign(one);
  ASSERT_EQ(across.Count(), 1);
  EXPECT_EQ(across.Items(0)->Value().XPlacement, 7);

  TGPOSValueLayers same(&source.Set);
  same.Assign(layers);
  EXPECT_TRUE(same.Matches(layers));
  SetValue(same, bold, Value(9, 0, 0, 0));
  EXPECT_FALSE(same.Matches(layers));
}

// Masters without names of their own (or sharing one) keep their values:
// another set of the same font refers to the same masters, a copy of the
// font has them at the same places.
TEST(GPOSValueLayers, AssignKeepsUnnamedMastersApart) {
  TVariationModel source;
  TFontMaster* bold = source.Add(QString());
  TFontMaster* black = source.Add(QString());
  source.Default()->SetName(QString());
  TGPOSValueLayers layers(&source.Set);
  SetValue(layers, source.Default(), Value(1, 0, 0, 0));
  SetValue(layers, bold, Value(2, 0, 0, 0));
  SetValue(layers, black, Value(3, 0, 0, 0));

  TOpenTypeFeatureSet other(nullptr);
  other.SetVariationModel(&source.Masters, &source.Store);
  TGPOSValueLayers shared(&other);
  shared.Assign(layers);
  // This font has master objects of its own, so neither pointers nor names can match and only the
  // position is left. The default has to lose the name its constructor gave it.
  TVariationModel copy;
  copy.Default()->SetName(QString());
  copy.Add(QString());
  copy.Add(QString());
  TGPOSValueLayers copied(&copy.Set);
  copied.Assign(layers);
  for (const auto& [assigned, masters] :
       {std::pair{&shared, &source.Masters}, std::pair{&copied, &copy.Masters}}) {
    ASSERT_EQ(assigned->Count(), 3);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(assigned->FindByLayer(masters->Items(i)), nullptr);
      // Master i was given i + 1, so a value that landed on the wrong master is noticed.
      EXPECT_EQ(assigned->FindByLayer(masters->Items(i))->Value().XPlacement, i + 1);
    }
  }
}

TEST(GPOSValueLayers, ReadValueRecordInAPlainFont) {
  TVariationModel model;
  TGPOSValueLayers layers(&model.Set);
  // XPlacement, XAdvance and a device offset that is consumed and ignored.
  TMemoryStream stream(Bytes({0xFF, 0xF6, 0, 100, 0, 8, 0xAB}));
  // Format 0x0045 stands for XPlacement, XAdvance and the XAdvance device offset, two bytes each.
  // FF F6 is -10. The offset 8 lies beyond the seven bytes, so following it would fail, and the
  // position 6 shows that the trailing 0xAB was not touched.
  layers.ReadValueRecord(stream, 0, WordToValueFormats(0x0045));
  EXPECT_EQ(stream.Position(), 6);
  ASSERT_EQ(layers.Count(), 1);
  const TOTGPOSValue expected = Value(-10, 0, 100, 0);
  EXPECT_TRUE(layers.Items(0)->Value().Matches(&expected));
  EXPECT_EQ(model.Masters.Count(), 1);
  TMemoryStream truncated(Bytes({0, 1}));
  // Format 0x0005 needs four bytes and the stream has two.
  EXPECT_THROW(layers.ReadValueRecord(truncated, 0, WordToValueFormats(0x0005)), EReadError);
}

TEST(GPOSValueLayers, ReadValueRecordMakesTheMastersOfItsVariations) {
  TVariationModel model(true);
  // One region from the default to the maximum of the axis, one row of +20.
  TMemoryStream store(Bytes({0, 1, 0, 0, 0, 12, 0, 1, 0, 0, 0, 22,            // header
                             0, 1, 0, 1, 0, 0, 0x40, 0, 0x40, 0,              // regions
                             0, 1, 0, 0, 0, 1, 0, 0, 20}));                    // data
  // The store must be loaded before the record is read, because the record holds only an index
  // into it. Region coordinates are 2.14 fixed point: start 0, peak and end 0x4000, which is 1.0.
  model.Store.LoadFromStream(store, 1);
  ASSERT_FALSE(model.Store.IsEmpty());
  ASSERT_TRUE(model.Set.IsVariable());
  // The record (XAdvance 100, XAdvDevice at 6) and its VariationIndex table.
  TMemoryStream stream(Bytes({0xEE, 0xEE, 0, 100, 0, 6, 0, 0, 0, 0, 0x80, 0}));
  // The record starts after two filler bytes, while its device offset counts from the table start
  // 0 given to ReadValueRecord. Offset 6 therefore finds outer index 0, inner index 0 and format
  // 0x8000, which marks a VariationIndex table.
  stream.SetPosition(2);
  TGPOSValueLayers layers(&model.Set);
  layers.ReadValueRecord(stream, 0, WordToValueFormats(0x0044));
  // The reader goes to the device table and comes back to the end of the record, so that the next
  // record can be read from there.
  EXPECT_EQ(stream.Position(), 6);
  ASSERT_EQ(model.Masters.Count(), 2);
  // The new master is found without relying on where it was put in the list.
  TFontMaster* bold = model.Masters.Items(0) == model.Default() ? model.Masters.Items(1) : model.Masters.Items(0);
  ASSERT_EQ(layers.Count(), 2);
  EXPECT_EQ(layers.FindByLayer(model.Default())->Value().XAdvance, 100);
  // The default 100 plus the delta 20, applied in full at the peak of the region.
  EXPECT_EQ(layers.FindByLayer(bold)->Value().XAdvance, 120);
  EXPECT_EQ(ValueFormatsToWord(layers.GetValueFormats()), 0x0044);
}

TEST(GPOSValueLayers, MissingMastersGetInterpolatedValues) {
  TVariationModel model(true);
  TFontMaster* bold = model.Add(QStringLiteral("Bold"), {1.0});
  TFontMaster* semi = model.Add(QStringLiteral("Semibold"), {0.5});
  TFontMaster* light = model.Add(QStringLiteral("Light"), {-1.0});
  auto source = [&] {
    auto layers = std::make_unique<TGPOSValueLayers>(&model.Set);
    SetValue(*layers, model.Default(), Value(0, 10, 100, 0));
    SetValue(*layers, bold, Value(0, 10, 140, 0));
    return layers;
  };
  {
    std::unique_ptr<TGPOSValueLayers> layers = source();
    // Semibold stands halfway to Bold: 100 + 0.5 * (140 - 100) = 120. YPlacement is 10 in both
    // layers and stays 10.
    layers->ForceDefault(semi);
    layers->ForceDefault(semi);  // once only
    ASSERT_EQ(layers->Count(), 3);
    EXPECT_EQ(layers->Items(2)->Master, semi);
    EXPECT_EQ(layers->Items(2)->Value().XAdvance, 120);
    EXPECT_EQ(layers->Items(2)->Value().YPlacement, 10);
  }
  {
    // In master order, every value from the two layers there were.
    std::unique_ptr<TGPOSValueLayers> layers = source();
    layers->ForceIntersections();
    ASSERT_EQ(layers->Count(), 4);
    EXPECT_EQ(layers->Items(2)->Master, semi);
    EXPECT_EQ(layers->Items(2)->Value().XAdvance, 120);
    EXPECT_EQ(layers->Items(3)->Master, light);
    // Light lies on the other side of the default, where Bold has no influence, so it gets the
    // default 100.
    EXPECT_EQ(layers->Items(3)->Value().XAdvance, 100);
  }
  {
    std::unique_ptr<TGPOSValueLayers> layers = source();
    // The flag decides what a newly made layer starts with: interpolated values when true, zeros
    // when false. An empty set has nothing to interpolate from and gives zeros either way.
    EXPECT_EQ(layers->ForceMaster(semi, true)->Value().XAdvance, 120);
    EXPECT_EQ(layers->ForceMaster(light, false)->Value().XAdvance, 0);
    TGPOSValueLayers empty(&model.Set);
    EXPECT_EQ(empty.ForceMaster(semi, true)->Value().XAdvance, 0);
  }
}

TEST(GPOSValueLayers, InstancesAndReinterpolation) {
  TVariationModel model(true);
  TFontMaster* bold = model.Add(QStringLiteral("Bold"), {1.0});
  TFontMaster* semi = model.Add(QStringLiteral("Semibold"), {0.5});
  TGPOSValueLayers layers(&model.Set);
  SetValue(layers, model.Default(), Value(0, 0, 100, 0));
  SetValue(layers, bold, Value(0, 0, 140, 0));

  const TLayerInterpolated between(TVarTuple({0.25}));
  // No layer stands at 0.25, so the instance makes one with 100 + 0.25 * 40 = 110 and owns it. For
  // a master with a layer it only refers to the one in the set, and changes made through it would
  // reach the set.
  std::unique_ptr<TGPOSLayerInstance> instance = layers.InstanceNeededEx(&between);
  EXPECT_TRUE(instance->OwnsLayer());
  EXPECT_EQ(instance->Layer()->Value().XAdvance, 110);
  instance = layers.InstanceNeededEx(bold);
  EXPECT_FALSE(instance->OwnsLayer());
  EXPECT_EQ(instance->Layer(), layers.FindByLayer(bold));
  bold->SetEnabled(false);  // a disabled master neither serves nor counts
  instance = layers.InstanceNeededEx(bold);
  EXPECT_TRUE(instance->OwnsLayer());
  // With Bold out of the calculation only the default layer is left, hence 100 and not 140.
  EXPECT_EQ(instance->Layer()->Value().XAdvance, 100);
  // Bold has to be enabled again, or Semibold below would come out as 100 instead of 120.
  bold->SetEnabled(true);

  // A master without a layer gets one; one with a layer is recomputed from
  // the others, not left as it was.
  TGPOSValueLayerMasterPrimary* added = layers.Reinterpolate(semi);
  EXPECT_EQ(added, layers.Items(2));
  EXPECT_EQ(added->Value().XAdvance, 120);
  // A value no interpolation would give, so that a layer left as it was can be told from a
  // recomputed one.
  layers.FindByLayer(bold)->Value().XAdvance = 999;
  TGPOSValueLayerMasterPrimary* again = layers.Reinterpolate(bold);
  EXPECT_EQ(again, layers.FindByLayer(bold));
  EXPECT_NE(again->Value().XAdvance, 999);
  EXPECT_EQ(again->Value().XAdvance, 100);  // semibold's region ends where bold stands
  EXPECT_FALSE(again->Ignore);
}

TEST(VarAnchorLayers, SameCoordinatesOverMasters) {
  TVariationModel model;
  TFontMaster* bold = model.Add(QStringLiteral("Bold"));
  TFontMaster* black = model.Add(QStringLiteral("Black"));
  TVarAnchorLayers set(&model.Set);
  set.ForceMaster(model.Default())->Anchors().ForceAnchor(0)->XCoord = 100;
  set.ForceMaster(bold)->Anchors().ForceAnchor(0)->XCoord = 100;
  // Black has an anchor, but a NULL one, and it is skipped in the comparison; otherwise its
  // coordinate would spoil the match.
  set.ForceMaster(black)->Anchors().Add()->IsNULL = true;
  int32_t x = -1;
  EXPECT_TRUE(set.SameX(0, x));
  EXPECT_EQ(x, 100);
  set.FindByLayer(bold)->Anchors().Item(0)->XCoord = 110;
  EXPECT_FALSE(set.SameX(0, x));
  // After a mismatch x still holds the coordinate of the first layer, so the result has to be
  // checked before x is used. Where no layer has the anchor, as with index 3, x becomes 0.
  EXPECT_EQ(x, 100);
  EXPECT_FALSE(set.SameY(3, x));
  EXPECT_EQ(x, 0);
}

TEST(VarAnchorLayers, CompactAndComponents) {
  TVariationModel model;
  TFontMaster* bold = model.Add(QStringLiteral("Bold"));
  TVarAnchorLayers nulls(&model.Set);
  nulls.ForceMaster(model.Default())->Anchors().Add()->IsNULL = true;
  nulls.ForceMaster(bold)->Anchors().Add()->IsNULL = true;
  // A layer whose anchors are all NULL carries nothing and is dropped, which here empties the set.
  nulls.Compact();
  EXPECT_TRUE(nulls.IsNull());

  TVarAnchorLayers source(&model.Set);
  TOTGPOSAnchor* first = source.ForceMaster(model.Default())->Anchors().ForceAnchor(0);
  first->XCoord = 30;
  first->YCoord = 40;
  TVarAnchorLayers ligature(&model.Set);
  // The single source anchor goes to component 2, and NULL anchors fill 0 and 1. MaxComponents is
  // thus 3, the highest index plus one.
  ligature.AssignToComponent(source, 2);
  ASSERT_EQ(ligature.Count(), 1);
  const TOTGPOSAnchorList& list = ligature.Items(0)->Anchors();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.Item(0)->IsNULL);
  EXPECT_TRUE(list.Item(1)->IsNULL);
  EXPECT_TRUE(list.Item(2)->SameCoord(30, 40));
  EXPECT_EQ(ligature.MaxComponents(), 3);
  EXPECT_TRUE(ligature.ContainsAnchor(2));
  EXPECT_FALSE(ligature.ContainsAnchor(1));

  // The receiver is the single-anchor set and the argument the ligature whose component is
  // compared. Swapping them does not give the same answer, as the third check shows.
  EXPECT_TRUE(source.MatchesComponent(ligature, 2));
  EXPECT_FALSE(source.MatchesComponent(ligature, 1));
  EXPECT_FALSE(ligature.MatchesComponent(source, 0));  // a ligature set is never one component
  source.ForceMaster(bold)->Anchors().ForceAnchor(0);
  EXPECT_FALSE(source.MatchesComponent(ligature, 2));  // Bold has an anchor only on one side
  // Assigning replaces what was there: the three components shrink to one, and Bold now has a
  // layer too.
  ligature.AssignToComponent(source, 0);
  EXPECT_EQ(ligature.Count(), 2);
  EXPECT_EQ(ligature.MaxComponents(), 1);
}

TEST(VarAnchorLayers, StreamForms) {
  TVariationModel model;
  TFontMaster* bold = model.Add(QStringLiteral("Bold"));
  TVarAnchorLayers set(&model.Set);
  TVarAnchorLayerPrimary* layer = set.ForceMaster(bold);
  layer->Anchors().Add()->IsNULL = true;
  TOTGPOSAnchor* anchor = layer->Anchors().Add();
  anchor->XCoord = 10;
  anchor->YCoord = 20;
  TMemoryStream universal;
  layer->SaveToUniversalStream(universal);
  // After a 32-bit count, a NULL anchor takes one 0 byte, and a real one takes a 1 byte followed
  // by X and Y as 32-bit numbers.
  EXPECT_EQ(Hex(universal.Bytes()), Hex(Bytes({2, 0, 0, 0, 0, 1, 10, 0, 0, 0, 20, 0, 0, 0})));

  TMemoryStream scaled(Bytes({2, 0, 0, 0, 1, 101, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0}));
  TVarAnchorLayerPrimary target(bold);
  target.Anchors().ForceAnchor(1)->XCoord = 77;
  // The coordinates 101 and -3 are halved to 50.5 and -1.5 and stored as 50 and -2. Cutting off
  // the fraction would give -1, and rounding halves away from zero would give 51.
  target.LoadFromUniversalStream(scaled, 0.5);
  EXPECT_TRUE(target.Anchors().Item(0)->SameCoord(50, -2));
  EXPECT_TRUE(target.Anchors().Item(1)->SameCoord(77, 0));  // a 0 entry leaves it

  TMemoryStream project;
  set.SaveToProjectStream(project);
  project.SetPosition(0);
  TVarAnchorLayers back(&model.Set);
  back.LoadFromStreamQM14(project);
  EXPECT_TRUE(back.SameEx(set));
  EXPECT_EQ(back.Items(0)->Master, bold);
  // One layer with master index 9 and no anchors; the index alone must raise.
  TMemoryStream bad(Bytes({1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_THROW(back.LoadFromStreamQM14(bad), EListError);

  TVariationModel small;
  TVarAnchorLayers copy(&small.Set);
  // Anchor sets match masters of another font by position and raise when there is none, whereas
  // TGPOSValueLayers leaves such a layer out. The other font needs its masters before anchors are
  // copied.
  EXPECT_THROW(copy.Assign(set), EListError);  // Bold's position is not in the smaller font
  TVarAnchorLayers same(&model.Set);
  same.Assign(set);
  EXPECT_TRUE(same.SameEx(set));
}

TEST(VarAnchorLayers, MasterMaintenance) {
  TVariationModel model;
  TFontMaster* bold = model.Add(QStringLiteral("Bold"));
  TVarAnchorLayers set(&model.Set);
  EXPECT_EQ(set.ContainsMasterMarkedForDeletion(), TDeleteRange::drAll);
  EXPECT_EQ(set.DefaultMaster(), nullptr);
  set.ForceMaster(bold)->Anchors().ForceAnchor(0)->AutoAttached();
  set.ForceMaster(model.Default())->Anchors().ForceAnchor(0);
  EXPECT_EQ(set.DefaultMaster()->Master, model.Default());
  set.ReferenceAnchor(0);
  EXPECT_EQ(set.Items(0)->Anchors().Item(0)->RefCount(), 1);
  set.ClearInternalFlags();
  // The auto-attached anchor becomes NULL but keeps its place in the list, so the indexes of
  // anchors after it would not shift.
  set.RemoveInheritedAnchors();
  EXPECT_TRUE(set.Items(0)->Anchors().Item(0)->IsNULL);
  TFontMasterReferenceList masters;
  masters.Add(bold);
  // Bold is in the list already and is not added twice; only the default master is new.
  set.CollectMasters(masters);
  EXPECT_EQ(masters.Count(), 2);
  bold->MarkForDeletion();
  EXPECT_EQ(set.ContainsMasterMarkedForDeletion(), TDeleteRange::drSome);
  set.DeleteVarLayers();
  ASSERT_EQ(set.Count(), 1);
  EXPECT_EQ(set.Items(0)->Master, model.Default());
  // Removing the last layer makes the set null, even when it belongs to the default master.
  set.DeleteMaster(model.Default());
  EXPECT_TRUE(set.IsNull());
}

TEST(GPOSValueLayers, DamagedVariationIndexesRaise) {
  TVariationModel model(true);
  TMemoryStream store(Bytes({0, 1, 0, 0, 0, 12, 0, 1, 0, 0, 0, 22, 0, 1, 0, 1, 0, 0, 0x40, 0, 0x40, 0,
                             0, 1, 0, 0, 0, 1, 0, 0, 20}));
  model.Store.LoadFromStream(store, 1);
  TGPOSValueLayers layers(&model.Set);
  // The device offset points past the end of the table.
  TMemoryStream stream(Bytes({0, 100, 0, 40}));
  // The offset 40 lies beyond the four bytes of the stream, and reading there must raise rather
  // than yield a zero variation.
  EXPECT_THROW(layers.ReadValueRecord(stream, 0, WordToValueFormats(0x0044)), EReadError);
  // A device table of another format adds no master and no variation.
  TMemoryStream device(Bytes({0, 100, 0, 4, 0, 11, 0, 12, 0, 1}));
  // At offset 4 stands a hinting device table for sizes 11 to 12 with format 1, not 0x8000. It is
  // passed over, and the advance goes to the default master alone.
  layers.ReadValueRecord(device, 0, WordToValueFormats(0x0044));
  EXPECT_EQ(layers.Count(), 1);
  EXPECT_EQ(model.Masters.Count(), 1);
  EXPECT_EQ(device.Position(), 4);
}

// The first layer of a set is held in place and the others apart: removing
// it moves the next layer into its place, which must carry the master, its
// values and its anchors along, and leave the layers after it where they are.
TEST(LayerLists, RemovingTheFirstLayerKeepsTheOthersWhole) {
  TVariationModel model;
  TFontMaster* bold = model.Add(QStringLiteral("Bold"));
  TFontMaster* black = model.Add(QStringLiteral("Black"));

  TGPOSValueLayers values(&model.Set);
  SetValue(values, model.Default(), Value(1, 0, 10, 0));
  SetValue(values, bold, Value(2, 0, 20, 0));
  SetValue(values, black, Value(3, 0, 30, 0));
  // Kept to show that the layer stays at the same address while it is not the one moved into the
  // first place.
  TGPOSValueLayerMasterPrimary* blackValue = values.FindByLayer(black);
  values.DeleteMaster(model.Default());
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(values.Items(0)->Master, bold);
  EXPECT_EQ(std::as_const(*values.Items(0)).Value().XAdvance, 20);
  EXPECT_EQ(values.FindByLayer(black), blackValue);
  EXPECT_EQ(std::as_const(*blackValue).Value().XAdvance, 30);
  // Now Black itself moves into the first place, so blackValue must not be used from here on; the
  // layer is fetched again through Items(0).
  values.Delete(0);
  ASSERT_EQ(values.Count(), 1);
  EXPECT_EQ(values.Items(0)->Master, black);
  EXPECT_EQ(std::as_const(*values.Items(0)).Value().XPlacement, 3);
  // With the layer of the default master gone, the first layer stands in for it.
  EXPECT_EQ(values.DefaultMaster(), values.Items(0));

  TVarAnchorLayers anchors(&model.Set);
  anchors.ForceMaster(model.Default())->Anchors().ForceAnchor(0)->XCoord = 1;
  // This reference belongs to a layer that moves when the default master is deleted, so the list
  // is fetched anew below.
  TOTGPOSAnchorList& boldAnchors = anchors.ForceMaster(bold)->Anchors();
  boldAnchors.ForceAnchor(0)->XCoord = 2;
  // Forcing index 2 fills index 1 with a NULL anchor, which has to survive the move as well.
  boldAnchors.ForceAnchor(2)->XCoord = 22;
  TOTGPOSAnchor* blackAnchor = anchors.ForceMaster(black)->Anchors().ForceAnchor(0);
  blackAnchor->XCoord = 3;
  anchors.DeleteMaster(model.Default());
  ASSERT_EQ(anchors.Count(), 2);
  const TOTGPOSAnchorList& moved = anchors.Items(0)->Anchors();
  EXPECT_EQ(anchors.Items(0)->Master, bold);
  ASSERT_EQ(moved.Count(), 3);
  EXPECT_TRUE(moved.Item(0)->SameCoord(2, 0));
  EXPECT_TRUE(moved.Item(1)->IsNULL);
  EXPECT_TRUE(moved.Item(2)->SameCoord(22, 0));
  EXPECT_EQ(anchors.FindByLayer(black)->Anchors().Item(0), blackAnchor);
  EXPECT_TRUE(blackAnchor->SameCoord(3, 0));
  // An anchor list's own first anchor moves the same way.
  TOTGPOSAnchorList& list = anchors.Items(0)->Anchors();
  // Deleting the first anchor moves the NULL one into its place, while the third goes from index 2
  // to 1 without changing its address.
  TOTGPOSAnchor* third = list.Item(2);
  list.Delete(0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.Item(0)->IsNULL);
  EXPECT_EQ(list.Item(1), third);
  EXPECT_TRUE(list.Item(1)->SameCoord(22, 0));
}
