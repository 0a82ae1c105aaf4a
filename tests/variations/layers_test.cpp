/*
 * Checks the layer classes that stand for a place in the design space: interpolated layers, which
 * own their tuple, and masters, whose tuple is changed through their list. It covers their order,
 * how axis edits reach their tuples, and the instance object, which copies an interpolated layer
 * but only refers to a master. The instance's update counter runs through the last test, so its
 * expected values depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

struct Counted : TLayerInterpolated {
  using TLayerInterpolated::TLayerInterpolated;
  // Records the values in call order, so a test can see that the hook ran for each change and with
  // which value.
  void EnabledChanged(bool aValue) override { changes.push_back(aValue); }
  std::vector<bool> changes;
};

class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      TVariationAxis* axis = axes.AddVariationAxis();
      axis->minValue = -100;
      axis->maxValue = 100;
    }
    axes.RebuildIds();
    master = masters.AddDefault();
  }
  TVariationAxes axes;
  // Constructed from axes, so it must stay declared after it.
  TFontMasters masters{axes};
  TFontMaster* master = nullptr;
};

}  // namespace

TEST_F(LayersTest, BaseLayerShortcuts) {
  TLayerInterpolated layer(TVarTuple{0.5, 0});
  EXPECT_FALSE(layer.IsMaster());
  EXPECT_FALSE(layer.IsDefault());
  EXPECT_FALSE(layer.IsVisible());
  EXPECT_THROW(layer.AsMaster(), Exception);
  try {
    layer.AsMaster();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error TBaseLayer.GetAsMaster but no master!");
  }
  TBaseLayer& asLayer = *master;
  EXPECT_TRUE(asLayer.IsMaster());
  EXPECT_EQ(asLayer.AsMaster(), master);
  EXPECT_TRUE(asLayer.IsDefault());
  EXPECT_FALSE(asLayer.IsVisible());
  master->SetVisible(true);
  EXPECT_TRUE(asLayer.IsVisible());

  Counted counted(TVarTuple{});
  counted.SetEnabled(false);
  counted.SetEnabled(true);
  EXPECT_EQ(counted.changes, (std::vector<bool>{false, true}));
  EXPECT_EQ(counted.MasterHint(), nullptr);
}

TEST_F(LayersTest, CompareByTupleThenName) {
  TLayerInterpolated a(TVarTuple{0.5, 0});
  TLayerInterpolated b(TVarTuple{0.5, 0.000001});
  EXPECT_EQ(a.Compare(b), 0);  // equal at the comparison's resolution, no names
  master->SetName(QStringLiteral("Zed"));
  TLayerInterpolated c(TVarTuple{0, 0});
  // Both tuples are at the origin, so the names decide.
  EXPECT_LT(c.Compare(*master), 0);  // "" before "Zed"
  EXPECT_LT(c.Compare(a), 0);
  // The number of values is compared before the values themselves, so 9 sorts before 0.5 here.
  EXPECT_LT(TLayerInterpolated(TVarTuple{9}).Compare(a), 0);  // fewer values first
}

TEST_F(LayersTest, AxisChangesReachOwnedTuplesOnly) {
  TLayerInterpolated layer(TVarTuple{0.5, 0.25});
  layer.AddVariationAxis(1);
  EXPECT_EQ(layer.GetTuple().Values(), (std::vector<double>{0.5, 0, 0.25}));
  // An index of -1 appends, giving 0.5, 0, 0.25, 0. Moving the last axis to the front gives 0,
  // 0.5, 0, 0.25, and deleting index 2 leaves 0, 0.5, 0.25.
  layer.AddVariationAxis(-1);
  layer.MoveVariationAxis(3, 0);
  layer.DeleteVariationAxis(2);
  EXPECT_EQ(layer.GetTuple().Values(), (std::vector<double>{0, 0.5, 0.25}));
  EXPECT_THROW(layer.DeleteVariationAxis(3), EListError);

  const TBaseLayer& asLayer = *master;
  master->AddVariationAxis(0);  // a master is changed by its list
  EXPECT_EQ(asLayer.GetTuple().Count(), 2);
}

TEST_F(LayersTest, InstanceCopiesInterpolatedLayersAndReferencesMasters) {
  TBaseLayerInstance instance;
  auto location = std::make_unique<TLayerInterpolated>(TVarTuple{0.5, 0.25});
  instance.SetLayer(location.get());
  EXPECT_TRUE(instance.OwnsLayer());
  EXPECT_NE(instance.Layer(), location.get());
  // Destroying the original proves that the instance works on its own copy.
  location.reset();
  EXPECT_TRUE(instance.Layer()->GetTuple().Equals(TVarTuple{0.5, 0.25}));
  EXPECT_EQ(instance.UpdateCounter(), 1);

  // The instance's own tuple, given back, makes a new layer at the same place.
  TBaseLayer* before = instance.Layer();
  // The tuple passed in comes from the very layer this call replaces, so its values must be taken
  // before that layer goes.
  instance.SetInstance(instance.Layer()->GetTuple());
  EXPECT_TRUE(instance.Layer()->GetTuple().Equals(TVarTuple{0.5, 0.25}));
  EXPECT_EQ(instance.UpdateCounter(), 2);
  (void)before;

  TLayerInterpolated same(TVarTuple{0.5, 0.25});
  EXPECT_TRUE(instance.Matches(&same));
  TVarTuple t{0.5, 0.25};
  TFontMaster* there = masters.ForceMaster(t, false);
  EXPECT_FALSE(instance.Matches(there));  // the kinds differ

  instance.AddVariationAxis(1);
  EXPECT_EQ(instance.Layer()->GetTuple().Values(), (std::vector<double>{0.5, 0, 0.25}));
  EXPECT_EQ(instance.UpdateCounter(), 3);

  instance.SetLayer(master);
  EXPECT_FALSE(instance.OwnsLayer());
  EXPECT_EQ(instance.Layer(), master);
  EXPECT_TRUE(instance.Matches(master));
  EXPECT_FALSE(instance.Matches(there));
  instance.AddVariationAxis(1);
  instance.MoveVariationAxis(0, 1);
  instance.DeleteVariationAxis(0);
  EXPECT_EQ(master->GetTuple().Count(), 2);
  // The counter stood at 3. Setting the master and the three axis calls each add one, even though
  // the master's tuple is left alone.
  EXPECT_EQ(instance.UpdateCounter(), 7);

  TBaseLayerInstance copy;
  copy.Assign(instance);
  EXPECT_EQ(copy.Layer(), master);
  instance.SetInstance(TVarTuple{-1, 1});
  // Replaces the reference to the master with a copy of the interpolated layer, so the two
  // instances never share an owned layer.
  copy.Assign(instance);
  EXPECT_TRUE(copy.OwnsLayer());
  EXPECT_NE(copy.Layer(), instance.Layer());
  EXPECT_TRUE(copy.Matches(instance.Layer()));
}
