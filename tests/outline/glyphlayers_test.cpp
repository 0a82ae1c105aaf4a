// A glyph's layers: the kinds and their defaults, the lookups by master and
// location, backgrounds and helpers, compatibility with the default master,
// instances, and the layer-level checks and summaries.
#include <gtest/gtest.h>

#include <functional>

#include "document/globaldatamodulenon.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/classes.streams.h"
#include "outline/layertesthelpers.h"
#include "variations/variations.layers.h"
#include "variations/variations.masterrefs.h"

using namespace qm;
using namespace qmtest;

namespace {

// The suite shares one TdmGlobalNon, made before its first test and deleted after its last, so
// font data is loaded once. Fonts, glyphs and layers are built afresh inside the tests, but a
// change to the module itself would carry over into the tests that run later.
class GlyphLayersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sModule = new TdmGlobalNon();
    sModule->InitFontData();
  }
  static void TearDownTestSuite() {
    delete sModule;
    sModule = nullptr;
  }
  // Owned by the two suite hooks through a raw pointer. It is null outside the suite's run and is
  // cleared after the delete, so that no stale address stays behind.
  static TdmGlobalNon* sModule;
};

TdmGlobalNon* GlyphLayersTest::sModule = nullptr;

}  // namespace

TEST_F(GlyphLayersTest, TheDefaultMasterSkipsIgnoredLayersAndLookupsFindWhatTheySay) {
  TLayerFont f(1000, 2);
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("a"));
  TGlyphLayers& layers = g->Layers();
  // A glyph starts without layers, so there is neither a default master nor a main outline.
  // Callers must be ready for null from both.
  EXPECT_EQ(layers.DefaultMaster(), nullptr);
  EXPECT_EQ(layers.MainOutline(), nullptr);
  EXPECT_FALSE(layers.AllowMakeCompatible());

  TGlyphLayerMaster* a = layers.AddMaster(f.Master(0));
  TGlyphLayerMaster* b = layers.AddMaster(f.Master(1));
  EXPECT_EQ(layers.DefaultMaster(), a);
  EXPECT_EQ(layers.MainOutline(), &a->Outline());
  // Ignoring a layer hides it from some lookups and not from others. DefaultMaster moves on to b
  // and MasterLayerOf gives null for the ignored layer, while FindByMaster still returns it and
  // MasterCount still counts it.
  a->SetIgnore(true);
  EXPECT_EQ(layers.DefaultMaster(), b);
  EXPECT_EQ(layers.FindByMaster(f.Master(0)), a);
  EXPECT_EQ(layers.MasterLayerOf(f.Master(0)), nullptr);
  EXPECT_EQ(layers.MasterLayerOf(f.Master(1)), b);
  EXPECT_EQ(layers.MasterLayerOf(nullptr), nullptr);
  EXPECT_EQ(layers.MasterCount(), 2);
  EXPECT_EQ(layers.IndexByLayer(f.Master(1)), 1);

  // Locations within the tuple tolerance find the master's layer.
  TLayerInterpolated near(TVarTuple{1 + 6.0e-5});
  // The two locations bracket the tolerance. An offset of 0.00006 from the second master still
  // finds its layer and 0.000062 does not, so a change of the tolerance in either direction beyond
  // that gap shows here.
  TLayerInterpolated far(TVarTuple{1 + 6.2e-5});
  EXPECT_EQ(layers.FindByLayer(&near), b);
  EXPECT_EQ(layers.FindByLayer(&far), nullptr);
  // At 0.5 the location matches neither master, so it finds nothing by itself. The master hint set
  // below then decides the result, and it leads to a even though that layer is ignored.
  TLayerInterpolated hinted(TVarTuple{0.5});
  EXPECT_EQ(layers.FindByLayer(&hinted), nullptr);
  hinted.SetMasterHint(f.Master(0));
  EXPECT_EQ(layers.FindByLayer(&hinted), a);
  EXPECT_EQ(layers.FindByLayer(nullptr), nullptr);

  // ForceMaster finds before it makes.
  EXPECT_EQ(layers.ForceMaster(f.Master(1), true), b);
  // Deletes the layer b points to, so b must not be used from here on. The remaining checks go
  // through the master instead.
  layers.DeleteMaster(f.Master(1));
  EXPECT_EQ(layers.Count(), 1);
  EXPECT_EQ(layers.FindByMaster(f.Master(1)), nullptr);
}

TEST_F(GlyphLayersTest, HelpersAndBackgroundsStartAsDesignedAndAreMadeOnce) {
  TLayerFont f;
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("a"));
  TGlyphLayers& layers = g->Layers();
  TGlyphLayerDesignHelper* helper = layers.AddHelper(f.Master(), QStringLiteral("Helper"));
  EXPECT_EQ(helper->LayerKind(), TGlyphLayerKind::glkHelper);
  EXPECT_EQ(helper->Name(), QStringLiteral("Helper"));
  EXPECT_TRUE(helper->LayerVisible());
  EXPECT_FALSE(helper->LayerLocked());
  EXPECT_EQ(helper->LayerColor(), 0xFF808080u);
  EXPECT_EQ(helper->LayerOpacity(), 1.0);
  EXPECT_TRUE(helper->Expanded());
  EXPECT_EQ(helper->BaseLayer(), f.Master());

  // The name of a background is matched with its case. This helper called "background" is not
  // taken for one, so FindBackground still gives null and AddBackground makes a new layer.
  TGlyphLayerDesignHelper* lower = layers.AddHelper(f.Master(), QStringLiteral("background"));
  EXPECT_EQ(layers.FindBackground(f.Master()), nullptr);
  TGlyphLayerDesignHelper* background = layers.AddBackground(f.Master());
  EXPECT_NE(background, lower);
  EXPECT_EQ(layers.AddBackground(f.Master()), background);
  EXPECT_EQ(background->Name(), QStringLiteral("Background"));
  EXPECT_FALSE(background->LayerVisible());
  // The three are "Helper", "background" and "Background". The repeated AddBackground returned the
  // existing layer and added none, and helpers do not count as masters.
  EXPECT_EQ(layers.FindHelpers(f.Master()).size(), 3u);
  EXPECT_EQ(layers.MasterCount(), 0);

  // A layer's own background is made on first use; a background has none.
  TGlyphLayerMaster* master = f.Layer(g);
  EXPECT_EQ(master->BackgroundIfExists(), nullptr);
  // Looking for marked components must not create a background as a side effect, which is why
  // BackgroundIfExists is asked again right after it.
  EXPECT_FALSE(layers.HasComponentsMarkedForDeletion());
  EXPECT_EQ(master->BackgroundIfExists(), nullptr);
  TBackgroundLayer* own = master->Background();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(master->Background(), own);
  // Null here ends the chain. A background that made its own background on request could be
  // followed without end by code that walks through backgrounds.
  EXPECT_EQ(own->Background(), nullptr);
  EXPECT_EQ(own->Name(), QStringLiteral("Background"));
  EXPECT_FALSE(own->LayerVisible());
}

TEST_F(GlyphLayersTest, BackgroundsTakeCopiesAndSwapOutlinesButNotMetrics) {
  TLayerFont f;
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("a"));
  TGlyphLayerMaster* layer = f.Layer(g);
  AddRect(layer->Outline().Elements(), 0, 0, 100, 100);
  AddRect(layer->Outline().Elements(), 200, 0, 300, 100);
  layer->Metrics().InitAW(400);
  // With false the whole outline is copied, which gives two elements. With true, further down,
  // just the selected element is copied, and it is added to what the background holds: 2 + 1 = 3.
  layer->CopyToBackground(false);
  TBackgroundLayer* background = layer->BackgroundIfExists();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->Outline().Elements().Count(), 2);
  layer->OwnSelection().AddElementSelection(1);
  layer->CopyToBackground(true);
  EXPECT_EQ(background->Outline().Elements().Count(), 3);

  // The layer gets a single rectangle so that the two sides differ in count, 1 against 3, and the
  // swap can be seen from both. The advance of 400 stays with the layer.
  layer->Outline().Clear();
  AddRect(layer->Outline().Elements(), 0, 0, 10, 10);
  layer->SwapWithBackground();
  EXPECT_EQ(layer->Outline().Elements().Count(), 3);
  EXPECT_EQ(background->Outline().Elements().Count(), 1);
  EXPECT_EQ(layer->Metrics().ValueAW(), 400);
  // Each outline now tells the layer that holds it.
  layer->SetStates({});
  background->SetStates({});
  AddRect(background->Outline().Elements(), 0, 0, 1, 1);
  EXPECT_TRUE(background->States().Contains(TLayerState::lsOutlineChanged));
  EXPECT_FALSE(layer->States().Contains(TLayerState::lsOutlineChanged));
  // The layer now holds the three former background elements: the rectangles from 0 to 100 and
  // from 200 to 300, and the second copy of the latter. Their union is 0 to 300 wide and 100 high.
  EXPECT_TRUE(SameRect(layer->Outline().BoundingBox(), {0, 0, 300, 100}));
  layer->ClearBackground();
  EXPECT_TRUE(background->Outline().Elements().IsEmpty());
}

TEST_F(GlyphLayersTest, CompatibilityIsJudgedAgainstTheDefaultMasterAndShared) {
  TLayerFont f(1000, 2);
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("a"));
  // A set of layers that has none is not compatible. Code that asks before the first layer is
  // added gets false rather than an empty yes.
  TGlyphLayers fresh(g);
  EXPECT_FALSE(fresh.CompatibleLayers());

  TGlyphLayers& layers = g->Layers();
  TGlyphLayerMaster* a = f.Layer(g, 0);
  TGlyphLayerMaster* b = f.Layer(g, 1);
  AddRect(a->Outline().Elements(), 0, 0, 100, 100);
  // The widths differ, 100 against 120, but the structure is the same. Compatibility looks at how
  // outlines are built and not at where their points lie.
  AddRect(b->Outline().Elements(), 0, 0, 120, 100);
  EXPECT_TRUE(layers.CompatibleLayers());
  EXPECT_TRUE(layers.InterpolationIssues().IsEmpty());
  EXPECT_TRUE(layers.HasCompatibleOutlines());
  // Compatible masters share the default master's selection.
  EXPECT_EQ(&b->Selection(), &a->OwnSelection());

  // A second rectangle in b gives two contours against one in a. The default master stays
  // compatible, as it is the measure for the others, and b falls back to its own selection.
  AddRect(b->Outline().Elements(), 0, 0, 5, 5);
  EXPECT_FALSE(layers.CompatibleLayers());
  EXPECT_FALSE(b->CompatibleOutlines());
  EXPECT_TRUE(a->CompatibleOutlines());
  EXPECT_TRUE(layers.AllowMakeCompatible());
  EXPECT_EQ(&b->Selection(), &b->OwnSelection());

  // Without a usable default master every layer is incompatible, and the
  // extended check then has nothing to say.
  a->SetIgnore(true);
  b->SetIgnore(true);
  layers.InvalidateCompatibility();
  EXPECT_EQ(a->CompatibilityIssues(), TInterpolationIssues{TLayerCompatibilityIssue::lciOutlines});
  EXPECT_EQ(b->CompatibilityIssues(), TInterpolationIssues{TLayerCompatibilityIssue::lciOutlines});
  EXPECT_TRUE(a->CompatibilityIssuesExtended().IsEmpty());
  EXPECT_FALSE(a->CompatibleOutlines());
  EXPECT_FALSE(layers.HasCompatibleOutlines());
}

TEST_F(GlyphLayersTest, StatesCombineWithoutBeingStoredAndTagsCompare) {
  TLayerFont f;
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("a"));
  TGlyphLayers& layers = g->Layers();
  TAlphaColor color = 0;
  EXPECT_FALSE(layers.SameTagColor(color));
  TGlyphLayerMaster* a = f.Layer(g);
  // Clears what making the layer may have left in the states, so that the next check sees the
  // effect of the edit alone.
  layers.ResetStates();
  AddRect(a->Outline().Elements(), 0, 0, 1, 1);
  EXPECT_TRUE(a->States().Contains(TLayerState::lsOutlineChanged));
  EXPECT_TRUE(layers.States().Contains(TLayerState::lsOutlineChanged));
  layers.ResetStates();
  // The first set is added and the second removed. The flag can then be found by combining the
  // layers' states, while the stored states of the glyph's layers stay without it:
  // CalcCombinedStates computes its answer and does not write it back.
  a->DoStateChange({TLayerState::lsUndoRedo, TLayerState::lsOutlineChanged}, {});
  EXPECT_TRUE(layers.CalcCombinedStates().Contains(TLayerState::lsOutlineChanged));
  EXPECT_FALSE(layers.States().Contains(TLayerState::lsOutlineChanged));
  // Removal takes away the named flag alone, so lsUndoRedo from the earlier call is what remains.
  a->DoStateChange({}, {TLayerState::lsOutlineChanged});
  EXPECT_EQ(a->States(), TLayerStates{TLayerState::lsUndoRedo});
  EXPECT_TRUE(layers.HasMemberChanges() == false);
  EXPECT_FALSE(layers.HasTags());
  EXPECT_FALSE(layers.SameTagColor(color));
}

TEST_F(GlyphLayersTest, InstancesReferToExistingLayersOrAreInterpolated) {
  TLayerFont f(1000, 2);
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("a"));
  TGlyphLayers& layers = g->Layers();
  // No layers: an empty owned instance, no interpolation needed.
  {
    const std::unique_ptr<TLayerInstance> empty = layers.InstanceNeededEx(f.Master(1));
    EXPECT_TRUE(empty->OwnsLayer());
    EXPECT_TRUE(empty->Layer().Outline().IsEmpty());
  }
  TGlyphLayerMaster* a = f.Layer(g, 0);
  AddRect(a->Outline().Elements(), 0, 0, 100, 100);
  a->Metrics().InitAW(300);
  {
    // This instance refers to the glyph's own layer instead of a copy, so a change made through it
    // changes the glyph, and it must not be used after that layer is gone.
    const std::unique_ptr<TLayerInstance> found = layers.InstanceNeededEx(f.Master(0));
    EXPECT_FALSE(found->OwnsLayer());
    EXPECT_EQ(&found->Layer(), a);
    // A null base layer stands for the default master, which here is a.
    const std::unique_ptr<TLayerInstance> byDefault = layers.InstanceNeededEx(nullptr);
    EXPECT_EQ(&byDefault->Layer(), a);
    // Master 1 has no layer: the one master gives its outline everywhere.
    const std::unique_ptr<TLayerInstance> other = layers.InstanceNeededEx(f.Master(1));
    EXPECT_TRUE(other->OwnsLayer());
    EXPECT_EQ(other->Layer().Outline().NumberOfPoints(), 4);
    EXPECT_EQ(other->Layer().Metrics().IntValueAW(), 300);
    EXPECT_FALSE(other->Layer().States().Contains(TLayerState::lsInterpolating));
  }
  // Here the layer is missing, so ForceMaster makes it and fills it. The new layer has the same
  // bounding box as a, since a is the single source.
  TGlyphLayerMaster* b = layers.ForceMaster(f.Master(1), true);
  EXPECT_EQ(layers.Count(), 2);
  EXPECT_TRUE(SameRect(b->Outline().BoundingBox(), a->Outline().BoundingBox()));
  // Asking for an instance at a disabled master must not throw, even though its layer still exists
  // in the glyph.
  f.Master(0)->SetEnabled(false);
  EXPECT_NO_THROW(layers.InstanceNeededEx(f.Master(0)));
  f.Master(0)->SetEnabled(true);
  // The layer made for the second master goes and the default master's layer stays as the same
  // object, so a remains valid while b does not.
  layers.DeleteVarLayers();
  EXPECT_EQ(layers.Count(), 1);
  EXPECT_EQ(layers[0], a);
}

TEST_F(GlyphLayersTest, FreeNotificationsRunInReverseOrderOncePerKey) {
  TLayerFont f;
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("a"));
  std::vector<int> calls;
  TGlyphLayerMaster* layer = f.Layer(g);
  // The addresses of these variables serve as keys and their values are not used. They must be
  // distinct objects that outlive the registrations.
  int k1 = 0, k2 = 0, k3 = 0;
  layer->RegisterFreeNotify(&k1, [&](TGlyphLayerNew*) { calls.push_back(1); });
  layer->RegisterFreeNotify(&k2, [&](TGlyphLayerNew*) { calls.push_back(2); });
  // The key k1 is already registered, so this callback is dropped and the first one is kept: 9
  // never reaches the list.
  layer->RegisterFreeNotify(&k1, [&](TGlyphLayerNew*) { calls.push_back(9); });
  layer->RegisterFreeNotify(&k3, [&](TGlyphLayerNew*) { calls.push_back(3); });
  layer->UnregisterFreeNotify(&k3);
  // Deleting the layer runs what is left, 2 and then 1. It has to happen here, because the
  // callbacks hold a reference to calls, which is destroyed before the font at the end of the
  // test.
  g->Layers().Delete(0);
  EXPECT_EQ(calls, (std::vector<int>{2, 1}));
}

TEST_F(GlyphLayersTest, OpenCornersMayGoOnlyInAFontOfOneMaster) {
  struct TCase {
    int UnitsPerEm;
    int Masters;
    bool Removable;
    double MaxLeg;
  };
  // The rows fit a limit of 8 percent of the em that does not fall below 60: 1000 gives 80 and
  // 2048 gives 163.84, while 500 would give 40 and is raised to 60. With two masters nothing may
  // be removed and the limit is 0.
  for (const TCase& c : {TCase{1000, 1, true, 80}, TCase{500, 1, true, 60}, TCase{2048, 1, true, 163.84},
                         TCase{1000, 2, false, 0}}) {
    TLayerFont f(c.UnitsPerEm, c.Masters);
    TGlyphLayerMaster* layer = f.Layer(f.AddGlyph(QStringLiteral("a")));
    // Starts at a value that no case expects, so that a call which returns false without writing
    // the limit would be noticed.
    double leg = -1;
    EXPECT_EQ(layer->OpenCornerLoopsRemovable(leg), c.Removable) << c.UnitsPerEm;
    EXPECT_DOUBLE_EQ(leg, c.MaxLeg) << c.UnitsPerEm;
  }
  // A layer without a glyph and without a master has no font to ask. The answer is then no, and
  // the limit is still written as 0.
  TGlyphLayerMaster free(nullptr, nullptr);
  double leg = -1;
  EXPECT_FALSE(free.OpenCornerLoopsRemovable(leg));
  EXPECT_EQ(leg, 0);
}

TEST_F(GlyphLayersTest, TheLogoIsFiveContoursWithBearingsScaledFromTheEm) {
  TLayerFont f;
  TGlyphLayerMaster* layer = f.Layer(f.AddGlyph(QStringLiteral("logo")));
  layer->MakeBVLogo(1000);
  TOutlineBase& o = layer->Outline();
  ASSERT_EQ(o.NumberOfContours(), 5);
  const TContour& frame = o.Elements().Items(0)->AsPath()->Contour();
  EXPECT_EQ(frame.Count(), 28);
  int off = 0;
  // Counts the off-curve points, so 8 of the 28 points are control points and 20 lie on the curve.
  for (int i = 0; i < frame.Count(); ++i) off += frame[i]->OnCurve ? 0 : 1;
  EXPECT_EQ(off, 8);
  EXPECT_EQ(layer->Metrics().IntValueLSB(), 49);
  EXPECT_EQ(layer->Metrics().IntValueRSB(), 49);
}

TEST_F(GlyphLayersTest, MetricsIssuesCatchOutOfRangeOutlinesAndEmptySpaces) {
  TLayerFont f;
  f.Master()->Metrics().WinAscent = 900;
  // The descent is kept as a negative number. The box of the empty layer below uses it directly as
  // its lower edge.
  f.Master()->Metrics().WinDescent = -200;
  TGlyphContainer* a = f.AddGlyph(QStringLiteral("a"), 0x61);
  TGlyphLayerMaster* layer = f.Layer(a);
  AddRect(layer->Outline().Elements(), 50, 0, 450, 500);
  layer->Metrics().InitAW(500);
  EXPECT_FALSE(layer->HasOutlineMetricsIssues());
  AddRect(layer->Outline().Elements(), 0, 0, 16384, 10);
  EXPECT_TRUE(layer->HasOutlineMetricsIssues());

  TGlyphContainer* space = f.AddGlyph(QStringLiteral("space"), 0x20);
  TGlyphLayerMaster* s = f.Layer(space);
  // The code point 0x20 without an advance is an issue, although an empty outline is right for it.
  // An advance of 250 is enough to settle it.
  EXPECT_TRUE(s->HasOutlineMetricsIssues());
  s->Metrics().InitAW(250);
  EXPECT_FALSE(s->HasOutlineMetricsIssues());
  // Far above the clipping ascent.
  AddRect(s->Outline().Elements(), 0, 0, 10, 1801);
  EXPECT_TRUE(s->HasOutlineMetricsIssues());

  // An empty layer is measured by its advance and the clipping metrics.
  TGlyphLayerMaster* e = f.Layer(f.AddGlyph(QStringLiteral("e")));
  e->Metrics().InitAW(300);
  EXPECT_TRUE(SameRect(e->BoundingBoxByMode(TGlyphDrawMode::gdmMonochrome), {0, -200, 300, 900}));
  // A layer with an outline is measured by its points and not by its advance of 500: the two
  // rectangles together reach from 0 to 16384 and from 0 to 500.
  EXPECT_TRUE(SameRect(layer->BoundingBoxByMode(TGlyphDrawMode::gdmMonochrome), {0, 0, 16384, 500}));
}

TEST_F(GlyphLayersTest, SelectionSummariesAndOrderStates) {
  TLayerFont f;
  TGlyphLayerMaster* layer = f.Layer(f.AddGlyph(QStringLiteral("a")));
  AddQuadratic(layer->Outline().Elements(), {{0, 0}, {3, 4}, {10, 0}});
  AddRect(layer->Outline().Elements(), 20, 0, 30, 10);
  TGlyphLayerSelection& sel = layer->Selection();
  layer->SetSelectionMode(TElementSelectionMode::smPoint);
  EXPECT_EQ(layer->PointSelectionMode(), TPointSelectionMode::psmMove);
  // The point mode is remembered. Choosing smPoint again leaves it at psmResize and does not
  // return it to psmMove.
  layer->SetPointSelectionMode(TPointSelectionMode::psmResize);
  layer->SetSelectionMode(TElementSelectionMode::smPoint);
  EXPECT_EQ(layer->PointSelectionMode(), TPointSelectionMode::psmResize);

  EXPECT_EQ(layer->GetStatusGlyphInfoPoints(), QString());
  sel.AddPointSelection(0, 1);
  EXPECT_TRUE(layer->GetStatusGlyphInfoPoints().startsWith(
      QStringLiteral("Node [contour index: 0 point index: 1] selected (3, 4) Angle (")));
  // The points are now (0, 0) and (3, 4), and the distance is the square root of 9 + 16, which is
  // 5.
  sel.AddPointSelection(0, 0);
  EXPECT_EQ(layer->GetStatusGlyphInfoPoints(), QStringLiteral("2 points selected, distance between them (5.0000)"));
  sel.AddPointSelection(1, 0);
  EXPECT_EQ(layer->GetStatusGlyphInfoPoints(), QStringLiteral("3 points selected"));
  // Swapping (3, 4) for (10, 0) leaves three points that share the y value 0 and differ in x. The
  // status text shows the common coordinate and puts a star for the other.
  sel.RemovePointSelection(0, 1);
  sel.AddPointSelection(0, 2);
  EXPECT_EQ(layer->GetStatusGlyphInfoPoints(), QStringLiteral("3 points selected (*, 0)"));
  TPointSelectionStates p = GetPointSelectionStates(*layer);
  EXPECT_TRUE(p.MoreThanTwo);
  EXPECT_FALSE(p.CanJoin);
  // The selection now has two points in either contour. Joining becomes possible with this fourth
  // point, while three did not allow it.
  sel.AddPointSelection(1, 1);
  p = GetPointSelectionStates(*layer);
  EXPECT_TRUE(p.CanJoin);
  EXPECT_FALSE(p.CanSplit);
  EXPECT_EQ(layer->GetSelectionInfo().NumberOfPoints, 4);

  // There is no contour 7. One entry out of bounds empties the whole point selection, including
  // the four valid points, so callers can't count on the valid part being kept.
  sel.AddPointSelection(7, 0);
  layer->PreventSelectionOutOfBounds();
  EXPECT_EQ(sel.PointSelection().Count(), 0);

  sel.AddElementSelection(0);
  TElementOrderStates o = layer->GetElementOrderStates();
  // Element 0 counts as the front one of the two: it can be sent back but not brought forward.
  // Reversing the meaning of the index would swap these flags.
  EXPECT_TRUE(o.HasSelection && o.CanSendToBack && o.CanSendBackward);
  EXPECT_FALSE(o.CanBringToFront || o.CanBringForward || o.SingleComponent || o.CanAlign || o.CanDistribute);
  // With both elements selected there is nothing to move past, so the order flags go off. Two
  // elements are enough to align but not to distribute.
  sel.AddElementSelection(1);
  o = layer->GetElementOrderStates();
  EXPECT_TRUE(o.HasSelection && o.CanAlign);
  EXPECT_FALSE(o.CanBringToFront || o.CanSendToBack || o.CanDistribute);
}

TEST_F(GlyphLayersTest, SimplificationCollectsTheMastersOfMarkedMembersUpToTheFirstLayerThatNeedsIt) {
  TLayerFont f(1000, 3);
  TGlyphContainer* a = f.AddGlyph(QStringLiteral("a"));
  TGlyphContainer* b = f.AddGlyph(QStringLiteral("b"));
  f.Layer(a, 0);
  f.Layer(a, 1);
  f.Layer(b, 1);
  f.Layer(b, 2);
  TGlyphContainer* c = f.AddGlyph(QStringLiteral("c"));
  // The first layer of c refers to a, which has masters 0 and 1, and the second refers to b, which
  // has masters 1 and 2. The master lists below therefore tell which layer was stopped at.
  AddComponent(f.Layer(c, 0)->Outline().Elements(), a);
  AddComponent(f.Layer(c, 1)->Outline().Elements(), b);
  TFontMasterReferenceList masters;
  // With false a component counts if its glyph is marked for deletion. None is marked yet, so no
  // layer needs simplification and the list stays empty.
  EXPECT_FALSE(c->Layers().NeedsSimplification(masters, false));
  EXPECT_TRUE(masters.IsEmpty());
  EXPECT_TRUE(c->Layers().NeedsSimplification(masters, true));
  ASSERT_EQ(masters.Count(), 2);  // only the first layer was asked
  EXPECT_TRUE(masters.Contains(f.Master(0)));
  EXPECT_TRUE(masters.Contains(f.Master(1)));

  f.Font.BeginUpdate();
  b->MarkForDeletion();
  // The first layer is passed over, as a is not marked, and the second gives masters 1 and 2. The
  // list still held 0 and 1 from the call before, so a count of 2 shows that it is emptied first.
  EXPECT_TRUE(c->Layers().NeedsSimplification(masters, false));
  ASSERT_EQ(masters.Count(), 2);
  EXPECT_TRUE(masters.Contains(f.Master(1)));
  EXPECT_TRUE(masters.Contains(f.Master(2)));
  EXPECT_TRUE(c->Layers().HasComponentsMarkedForDeletion());
  // Decomposing this one layer is enough, because the other layer of c refers to a, which is not
  // marked.
  f.Layer(c, 1)->DecomposeComponentsMarkedForDeletion();
  EXPECT_FALSE(c->Layers().HasComponentsMarkedForDeletion());
  f.Font.EndUpdate();

  TFontMasterReferenceList all;
  f.Layer(c, 0)->Outline().CollectMasters(all);
  EXPECT_EQ(all.Count(), 2);
}

TEST_F(GlyphLayersTest, ReadingALayerBackEmptiesTheGlyphsSelectionsWhetherOrNotItsOwnWasMade) {
  // The own selection is made on first use; reading an outline or a layer
  // record back must still empty the glyph's anchor and colour-layer
  // selections, as emptying a made selection does.
  struct Case {
    const char* Name;
    std::function<void(TGlyphLayerMaster& aLayer, TGlyphLayerMaster& aSource)> Reload;
  };
  const std::vector<Case> cases = {
      {"outline record",
       [](TGlyphLayerMaster& aLayer, TGlyphLayerMaster& aSource) {
         TMemoryStream s;
         aSource.SaveOutlineToStream(s);
         // Writing leaves the position at the end of the stream. Without going back to 0 the load
         // would find nothing to read.
         s.SetPosition(0);
         aLayer.LoadOutlineFromStream(s, TGlyphLayers::kLayerVersion);
       }},
      {"universal outline",
       [](TGlyphLayerMaster& aLayer, TGlyphLayerMaster& aSource) {
         TMemoryStream s;
         aSource.SaveOutlineToUniversalStream(s);
         s.SetPosition(0);
         aLayer.LoadOutlineFromUniversalStream(s, 1.0);
       }},
      {"layer record",
       [](TGlyphLayerMaster& aLayer, TGlyphLayerMaster& aSource) {
         TMemoryStream s;
         aSource.SaveToStreamQM14(s);
         s.SetPosition(0);
         aLayer.LoadFromStreamQM14(s, TGlyphLayers::kLayerVersion);
       }},
  };
  for (const Case& c : cases) {
    for (const bool made : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (made ? ", selection made" : ", selection not made"));
      TLayerFont f;
      TGlyphContainer* from = f.AddGlyph(QStringLiteral("source"));
      TGlyphContainer* g = f.AddGlyph(QStringLiteral("a"));
      f.Font.BeginUpdate();
      TGlyphLayerMaster* source = f.Layer(from);
      AddRect(source->Outline().Elements(), 0, 0, 40, 60);
      TGlyphLayerMaster* layer = f.Layer(g);
      AddRect(layer->Outline().Elements(), 0, 0, 10, 10);
      if (made) layer->OwnSelection().AddElementSelection(0);
      // Asked through OwnSelectionIfExists, because OwnSelection would make the selection and turn
      // the case without one into the other case.
      EXPECT_EQ(layer->OwnSelectionIfExists() != nullptr, made);
      // These two selections belong to the glyph's layers as a whole and not to this one layer, so
      // they exist whether or not the layer has made its own.
      g->Layers().AnchorSelection().AddSelection(0, false, -1);
      g->Layers().ColorGlyphSelection().AddSelection(0);
      c.Reload(*layer, *source);
      f.Font.EndUpdate();
      EXPECT_EQ(g->Layers().AnchorSelection().Count(), 0);
      EXPECT_EQ(g->Layers().ColorGlyphSelection().Count(), 0);
      // This call makes the selection where it did not exist yet. It comes after the two checks
      // above, so that making it can't be what emptied the glyph's selections.
      EXPECT_EQ(layer->OwnSelection().ElementSelection().Count(), 0);
      // The record replaces the outline: one element is left, where appending would give two.
      EXPECT_EQ(layer->Outline().Elements().Count(), 1);
    }
  }
}

TEST_F(GlyphLayersTest, BoxesAndIssuesMadeLateFollowLaterEdits) {
  TLayerFont f;
  TGlyphContainer* g = f.AddGlyph(QStringLiteral("a"));
  f.Font.BeginUpdate();
  TGlyphLayerMaster* layer = f.Layer(g);
  TOutlineElements& e = layer->Outline().Elements();
  AddRect(e, 0, 0, 100, 100);
  EXPECT_EQ(layer->SelectionBoundingBoxesIfExists(), nullptr);
  EXPECT_EQ(layer->IssuesIfExists(), nullptr);
  // Edits before anything was made leave nothing behind.
  AddRect(e, 50, 50, 150, 150);
  EXPECT_EQ(layer->SelectionBoundingBoxesIfExists(), nullptr);
  EXPECT_EQ(layer->IssuesIfExists(), nullptr);

  // The first call of Issues makes the object, and it has to take in the outline as it already is:
  // the squares from 0 to 100 and from 50 to 150 overlap.
  EXPECT_GT(layer->Issues().IntersectingElements().Count(), 0);
  // Selects the second square, whose box is 50 to 150 both ways.
  layer->Selection().AddElementSelection(1);
  EXPECT_TRUE(SameRect(layer->SelectionBoundingBoxes().Elements(), TDoubleRect{50, 50, 150, 150}))
      << RectText(layer->SelectionBoundingBoxes().Elements());

  // An outline edit reaches both once they exist.
  e.Delete(0);
  AddRect(e, 500, 0, 600, 100);
  EXPECT_EQ(layer->Issues().IntersectingElements().Count(), 0);
  EXPECT_TRUE(SameRect(layer->SelectionBoundingBoxes().Elements(), TDoubleRect{500, 0, 600, 100}))
      << RectText(layer->SelectionBoundingBoxes().Elements());
  f.Font.EndUpdate();
}
