// The pair and single adjustment editors on the two-master font (wght 400
// and 700): which rule stays selected after deletions, which side a right-to-
// left page edits and the master record it makes, what an interpolated
// location leaves alone, and that equal or clamped writes behave.
#include <gtest/gtest.h>

#include "designer/activegpos.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.lookuptypes.h"
#include "support/actionharness.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;
using P = TPairDataChange;
using S = TSingleDataChange;

namespace {

// Base for the adjustment tests. H holds the opened document, and Default and Other are its two
// masters. PairLookup() fills a new lookup with rules and leaves it in Lookup for the editors to
// show.
class ActiveGPOS : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    // Without the font the test is skipped, not failed. GTEST_SKIP returns from SetUp at once, so
    // nothing below runs on a missing document.
    if (!H.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    TFontMasters& masters = H.Doc().FontMasters();
    ASSERT_EQ(masters.Count(), 2);
    Default = masters.DefaultMaster();
    // The default master may stand at either index, so the other one is found by comparison.
    Other = masters.Items(0) == Default ? masters.Items(1) : masters.Items(0);
    ASSERT_GE(H.Doc().Count(), 4);
  }
  TGlyphClass* Class(int aGlyph) { return Set().GlyphClasses().ForceByGlyphId(aGlyph); }
  TOpenTypeFeatureSet& Set() { return H.Doc().FeatureSet(); }
  // A pair rule between two glyphs with a default-master value on each side.
  TGPOSPair* NewPair(int aFirst, int aSecond, int16_t aAdvance) {
    auto* pair = new TGPOSPair(&Set(), Class(aFirst), Class(aSecond));
    // ForceMaster creates the master's record if there is none, which makes it usable for a rule
    // just built.
    pair->LayersFirst().ForceMaster(Default)->Value().XAdvance = aAdvance;
    // The second side gets a record as well, with its values left at zero, so a later write of
    // zeros there counts as equal.
    pair->LayersSecond().ForceMaster(Default);
    return pair;
  }
  TGPOSPairLookupSub* PairLookup(std::initializer_list<TGPOSPair*> aPairs) {
    TAbstractFeatureSetLookup* lookup = Set().AddLookup(lookuptype::PairAdjustment);
    // The cast relies on the lookup type given one line earlier: a pair adjustment lookup makes
    // pair subtables.
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    for (TGPOSPair* pair : aPairs) sub->Items().Add(pair);
    Lookup = lookup;
    return sub;
  }

  qmtest::TActionHarness H;
  TFontMaster* Default = nullptr;
  TFontMaster* Other = nullptr;
  TAbstractFeatureSetLookup* Lookup = nullptr;
};

}  // namespace

TEST_F(ActiveGPOS, DeletingARuleSelectsTheOneInItsPlaceOrThePreviousOne) {
  const struct {
    const char* name;
    int rules;
    int deleted;
    int selected;  // index in the list after the deletion, -1 for none
  } cases[] = {{"the last of three", 3, 2, 1}, {"the middle of three", 3, 1, 1}, {"the only one", 1, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TGPOSPair*> pairs;
    TGPOSPairLookupSub* sub = PairLookup({});
    // Second glyph and advance both follow from i, so each rule can be recognised: glyph 2 with 0,
    // glyph 3 with 10, glyph 4 with 20.
    for (int i = 0; i < c.rules; ++i) sub->Items().Add(NewPair(1, 2 + i, int16_t(10 * i)));
    // The pointers are copied before anything is deleted, because the list's indices shift
    // afterwards.
    for (TGPOSPair* pair : sub->Items()) pairs.push_back(pair);
    TActiveGPOSPairData editor(Default);
    editor.SetLookup(Lookup);
    ASSERT_EQ(editor.SubTable(), sub);
    EXPECT_EQ(editor.Pair(), pairs[0]);
    EXPECT_TRUE(editor.ValidPair());
    editor.SetPair(pairs[size_t(c.deleted)]);
    editor.ClearChanges();
    editor.DeletePair();
    ASSERT_EQ(sub->Items().Count(), c.rules - 1);
    if (c.selected < 0) {
      // With no rule left the glyphs and values must go too, or the editor would still refer to
      // the deleted rule.
      EXPECT_EQ(editor.Pair(), nullptr);
      EXPECT_FALSE(editor.ValidPair());
      EXPECT_EQ(editor.GlyphFirst(), nullptr);
      EXPECT_EQ(editor.ValueLeft(), nullptr);
    } else {
      EXPECT_EQ(editor.Pair(), sub->Items().Items(c.selected));
      // Deleting index 1 of three moves the third rule into its place: glyph 4, advance 20.
      // Deleting index 2 falls back to the rule before it: glyph 3, advance 10.
      EXPECT_EQ(editor.GlyphSecond(), H.Doc().Items(c.deleted == 1 ? 4 : 3));
      ASSERT_NE(editor.ValueLeft(), nullptr);
      EXPECT_EQ(editor.ValueLeft()->XAdvance, c.deleted == 1 ? 20 : 10) << "the selected rule's own value";
    }
    EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(P::pdcRebuildPairListBox));
    EXPECT_TRUE(editor.RequiredUpdatesUI().Contains(TCommonDataChange::cdcInvalidateTree));
  }
}

TEST_F(ActiveGPOS, RightToLeftTheLeftSideIsTheSecondAndGetsTheShownMastersRecord) {
  TGPOSPair* pair = NewPair(1, 2, 100);
  PairLookup({pair});
  // The direction is read from the lookup's flags, so it is set before the editor is given the
  // lookup.
  Lookup->SetFlags(lookupflag::RightToLeft);
  TActiveGPOSPairData editor(Other);
  editor.SetLookup(Lookup);
  EXPECT_EQ(editor.GlyphLeft(), H.Doc().Items(2));
  EXPECT_EQ(editor.GlyphRight(), H.Doc().Items(1));
  EXPECT_EQ(editor.GroupLeft(), pair->ClassSecond());
  // Whether a side can be stored depends on the shown location being a master, not on a record:
  // the second side has none for this master yet.
  EXPECT_TRUE(editor.IsMasterLeft());
  ASSERT_EQ(pair->LayersSecond().FindByLayer(Other), nullptr);
  editor.ClearChanges();
  // The first write makes the missing record. Left on a right-to-left page is the second glyph, so
  // it belongs in LayersSecond.
  editor.SetValueLeftCoord(-50, 0, 0, 0);
  // The flag names the side as the page shows it, although the value went to the rule's second
  // glyph.
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TPairDataChanges{P::pdcValueLeft});
  TGPOSValueLayerMasterPrimary* made = pair->LayersSecond().FindByLayer(Other);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Value().XAdvance, -50);
  EXPECT_EQ(pair->LayersFirst().FindByLayer(Other), nullptr) << "the first side is not touched";
  EXPECT_EQ(pair->LayersFirst().FindByLayer(Default)->Value().XAdvance, 100);
  EXPECT_EQ(editor.ValueLeft()->XAdvance, -50);
  // The preview keeps the order of the rule, first glyph then second; it does not swap them as the
  // left and right sides are swapped.
  EXPECT_EQ(editor.SelectionToPreviewText(), "/" + H.Doc().Items(1)->Name() + "/" + H.Doc().Items(2)->Name());
}

TEST_F(ActiveGPOS, AnInterpolatedLocationMakesNoMasterRecord) {
  TGPOSPair* pair = NewPair(1, 2, 100);
  PairLookup({pair});
  // A location halfway along the axis, which belongs to no master. The object has to stay alive
  // for as long as the editor shows it.
  TLayerInterpolated middle(TVarTuple{0.5});
  TActiveGPOSPairData editor(Default);
  editor.SetLookup(Lookup);
  editor.UpdateTuple(&middle);
  EXPECT_FALSE(editor.IsMasterLeft());
  ASSERT_NE(editor.ValueLeft(), nullptr);
  // The rule has a record for the default master alone, so there is no difference to interpolate
  // and 100 applies here too.
  EXPECT_EQ(editor.ValueLeft()->XAdvance, 100);
  editor.ClearChanges();
  editor.SetValueLeftCoord(30, 0, 0, 0);
  // The written value is kept for display and reported as a change, but the rule still has its one
  // record with 100.
  EXPECT_EQ(editor.ValueLeft()->XAdvance, 30);
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TPairDataChanges{P::pdcValueLeft});
  EXPECT_EQ(pair->LayersFirst().Count(), 1);
  EXPECT_EQ(pair->LayersFirst().FindByLayer(Default)->Value().XAdvance, 100);
  // Back at the master the stored value shows, and resetting there gives it back.
  editor.UpdateTuple(Default);
  EXPECT_EQ(editor.ValueLeft()->XAdvance, 100);
  // At a master the write does reach the record. ResetValues then returns to the 100 found when
  // this master was shown, not to zero.
  editor.SetValueLeftCoord(70, 0, 0, 0);
  editor.ResetValues();
  EXPECT_EQ(pair->LayersFirst().FindByLayer(Default)->Value().XAdvance, 100);
}

TEST_F(ActiveGPOS, EqualWritesChangeNothingAndValuesAreClampedTo16Bits) {
  TGPOSPair* pair = NewPair(1, 2, 100);
  PairLookup({pair});
  TActiveGPOSPairData editor(Default);
  editor.SetLookup(Lookup);
  // Basic means plain kerning: nothing but an advance on the first glyph.
  EXPECT_TRUE(editor.IsBasic());
  editor.ClearChanges();
  // These are exactly the stored values, so neither set of flags may get an entry.
  editor.SetValueLeftCoord(100, 0, 0, 0);
  editor.SetValueRightCoord(0, 0, 0, 0);
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TPairDataChanges{});
  EXPECT_EQ(editor.RequiredUpdatesUI(), TCommonDataChanges{});
  EXPECT_TRUE(editor.IsBasic());
  // A placement on the second glyph is no plain kerning.
  editor.SetValueRightCoord(0, 0, 0, 5);
  EXPECT_FALSE(editor.IsBasic());

  // Each of the four numbers is limited on its own to -32768..32767. The last two lie just one
  // step outside that range.
  editor.SetValueLeftCoord(40000, -40000, 32768, -32769);
  const TOTGPOSValue& stored = pair->LayersFirst().FindByLayer(Default)->Value();
  EXPECT_EQ(stored.XAdvance, 32767);
  EXPECT_EQ(stored.YAdvance, -32768);
  EXPECT_EQ(stored.XPlacement, 32767);
  EXPECT_EQ(stored.YPlacement, -32768);
  editor.ClearChanges();
  // The comparison is made after limiting: 50000 becomes 32767, which is already stored, so the
  // write counts as equal.
  editor.SetValueLeftCoord(50000, -50000, 40000, -40000);
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TPairDataChanges{}) << "clamped to the same values";
}

TEST_F(ActiveGPOS, ARuleWithoutASecondGlyphShowsNoGlyphsAndALookupGoneLeavesNothing) {
  // A rule with a first class but no second one, as while it is still being put together.
  TGPOSPair* pair = new TGPOSPair(&Set(), Class(1), nullptr);
  TGPOSPairLookupSub* sub = PairLookup({pair});
  TActiveGPOSPairData editor(Default);
  editor.SetLookup(Lookup);
  EXPECT_EQ(editor.Pair(), pair);
  // The rule is selected all the same, so Pair() not being null is no proof that its glyphs and
  // layers can be used; ValidPair() is.
  EXPECT_FALSE(editor.ValidPair());
  EXPECT_EQ(editor.GlyphLeft(), nullptr);
  EXPECT_EQ(editor.LayerLeft(), nullptr);
  EXPECT_EQ(editor.SelectionToPreviewText(), QString());
  sub->Items().Add(NewPair(1, 2, 5));
  // Choosing a complete rule fills in the glyphs and layers again without setting the lookup anew.
  editor.SetPair(sub->Items().Items(1));
  EXPECT_TRUE(editor.ValidPair());
  ASSERT_NE(editor.LayerLeft(), nullptr);

  // The shown lookup replaced by none: no rule, glyph or value of it stays.
  editor.SetLookup(nullptr);
  EXPECT_EQ(editor.SubTable(), nullptr);
  EXPECT_EQ(editor.Pair(), nullptr);
  EXPECT_EQ(editor.GlyphFirst(), nullptr);
  EXPECT_EQ(editor.ValueLeft(), nullptr);
  // Glyph, value and layer are checked one by one, since each is a pointer that could outlast the
  // rule it came from.
  EXPECT_EQ(editor.LayerLeft(), nullptr);
}

TEST_F(ActiveGPOS, TheSingleEditorSelectsEditsAndDeletesItsRules) {
  TAbstractFeatureSetLookup* lookup = Set().AddLookup(lookuptype::SingleAdjustment);
  auto* sub = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable());
  for (int glyph : {1, 2}) {
    auto* single = new TGPOSSingle(&Set(), Class(glyph));
    // The placement equals the glyph number, so the value alone tells later which of the two rules
    // is shown.
    single->Layers().ForceMaster(Default)->Value().XPlacement = int16_t(glyph);
    sub->Items().Add(single);
  }
  TActiveGPOSSingleData editor(Default);
  editor.SetLookup(lookup);
  ASSERT_EQ(editor.Single(), sub->Items().Items(0));
  EXPECT_TRUE(editor.ValidSingle());
  EXPECT_TRUE(editor.IsMaster());
  EXPECT_EQ(editor.Glyph(), H.Doc().Items(1));
  EXPECT_EQ(editor.SelectionToPreviewText(), "/" + H.Doc().Items(1)->Name());
  EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(S::sdcRebuildSingleListBox));
  editor.ClearChanges();
  // The arguments are advance x and y, then placement x and y. The first rule has placement x = 1,
  // so this is an equal write.
  editor.SetValueCoord(0, 0, 1, 0);
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TSingleDataChanges{});
  editor.SetValueCoord(-70000, 0, 1, 0);
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TSingleDataChanges{S::sdcValue});
  // -70000 is limited to -32768 on the way into the record, as in the pair editor.
  EXPECT_EQ(sub->Items().Items(0)->Layers().FindByLayer(Default)->Value().XAdvance, -32768);
  editor.ResetValues();
  EXPECT_EQ(sub->Items().Items(0)->Layers().FindByLayer(Default)->Value().XAdvance, 0);

  editor.Selection().push_back(sub->Items().Items(0));
  // This deletes what is in Selection(), whereas DeleteSingle() takes the rule shown. As the shown
  // rule was among them, the editor is left without one, although another remains in the list.
  editor.SelectionDelete();
  EXPECT_EQ(sub->Items().Count(), 1);
  EXPECT_EQ(editor.Single(), nullptr);
  EXPECT_EQ(editor.Value(), nullptr);
  // The remaining rule has to be chosen explicitly; it is the one for glyph 2, hence the placement
  // 2.
  editor.SetSingle(sub->Items().Items(0));
  EXPECT_EQ(editor.Value()->XPlacement, 2);
  editor.DeleteSingle();
  EXPECT_EQ(sub->Items().Count(), 0);
  EXPECT_FALSE(editor.ValidSingle());
  EXPECT_EQ(editor.Glyph(), nullptr);
}

TEST_F(ActiveGPOS, AnotherRuleOverTheSameGlyphsShowsItsOwnValues) {
  // Two rules with the same classes that differ in their advance alone, so a change of rule cannot
  // be noticed by looking at the glyphs.
  TGPOSPair* first = NewPair(1, 2, 10);
  TGPOSPair* second = NewPair(1, 2, 20);
  PairLookup({first, second});
  TActiveGPOSPairData editor(Default);
  editor.SetLookup(Lookup);
  ASSERT_EQ(editor.ValueLeft()->XAdvance, 10);
  editor.SetPair(second);
  EXPECT_EQ(editor.GlyphFirst(), H.Doc().Items(1));
  ASSERT_NE(editor.ValueLeft(), nullptr);
  // The values are fetched anew for the chosen rule; an editor that refreshed them just when a
  // glyph changed would still show 10.
  EXPECT_EQ(editor.ValueLeft()->XAdvance, 20);
  editor.SetValueLeftCoord(25, 0, 0, 0);
  // The write lands in the chosen rule's own record, and the first rule keeps its 10.
  EXPECT_EQ(second->LayersFirst().FindByLayer(Default)->Value().XAdvance, 25);
  EXPECT_EQ(first->LayersFirst().FindByLayer(Default)->Value().XAdvance, 10);
}
