// The context editors on a ten-glyph set: the backtrack stored nearest
// first and shown reversed, selections after deletions and moves, rule
// selection, and the preview text in text order.
#include <gtest/gtest.h>

#include "designer/activecontext.h"
#include "designertestsupport.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"

using namespace qm;
using designertest::TSetDocument;
using CC = TChainedContextDataChange;

namespace {

// Base for the chained context tests. D holds the feature set, and Rule() builds a lookup in it
// and leaves Lookup and Sub pointing at what it made, so both are null until Rule() has been
// called.
class ActiveContext : public ::testing::Test {
 protected:
  // Asking again for the same glyph gives the same class, which lets the tests compare lists by
  // pointer.
  TGlyphClass* C(int aGlyph) { return D.Set().GlyphClasses().ForceByGlyphId(aGlyph); }
  // A chaining context lookup with one rule of these glyphs' classes.
  TContextRule* Rule(std::initializer_list<int> aBackTrack, std::initializer_list<int> aInput,
                     std::initializer_list<int> aLookAhead) {
    // Each call adds a further lookup and points Lookup and Sub at the new one.
    Lookup = D.Set().AddLookup(lookuptype::ChainingContext);
    Sub = dynamic_cast<TAbstractContextBaseLookupSub*>(Lookup->AddSubTable());
    // An ASSERT would not compile here, because it returns without a value and this function has
    // to return the rule.
    EXPECT_NE(Sub, nullptr);
    auto* rule = new TContextRule(&D.Set());
    // The classes are stored in the order given, and for the backtrack that is nearest to the
    // input first: {1, 2} before input 3 reads 2 1 3 in the text.
    for (int g : aBackTrack) rule->BackTrack().Add(C(g));
    for (int g : aInput) rule->Input().Add(C(g));
    for (int g : aLookAhead) rule->LookAhead().Add(C(g));
    Sub->Rules().Add(rule);
    return rule;
  }
  static std::vector<TGlyphClass*> Of(const TGlyphClassReferenceList& aList) { return aList.List(); }

  TSetDocument D;
  TAbstractFeatureSetLookup* Lookup = nullptr;
  TAbstractContextBaseLookupSub* Sub = nullptr;
};

}  // namespace

TEST_F(ActiveContext, ANewBacktrackClassGoesNextToTheInputAndShowsLast) {
  TContextRule* rule = Rule({1}, {2}, {});
  TActiveChainedContextData editor(nullptr);
  editor.SetLookup(Lookup);
  ASSERT_EQ(editor.SelectedRule(), rule);
  // SetLookup has chosen the first rule and the first entry of its lists, so no selection call is
  // needed before editing.
  EXPECT_EQ(editor.SelectedBackTrack(), 0);
  // The new class goes in at stored index 0. Stored [5, 1] is shown as 1 5, so it appears last,
  // directly before the input.
  editor.AddBackTrack(C(5));
  EXPECT_EQ(Of(rule->BackTrack()), (std::vector<TGlyphClass*>{C(5), C(1)}));
  EXPECT_EQ(editor.SelectedBackTrack(), 0);
  // The shown index is count - 1 - stored index: 2 - 1 - 0 = 1. The setter below uses the same
  // mirroring the other way.
  EXPECT_EQ(editor.SelectedBackTrackReversed(), 1);
  editor.SetSelectedBackTrackReversed(0);
  EXPECT_EQ(editor.SelectedBackTrack(), 1);
  // No selection must stay -1 in both directions; mirrored like an index it would become 2 - 1 + 1
  // = 2, past the end.
  editor.SetSelectedBackTrackReversed(-1);
  EXPECT_EQ(editor.SelectedBackTrack(), -1);
  EXPECT_EQ(editor.SelectedBackTrackReversed(), -1);
}

TEST_F(ActiveContext, MovingTheSelectedBacktrackUpTakesItFurtherFromTheInput) {
  TContextRule* rule = Rule({1, 2}, {3}, {});  // stored [a, b]
  TActiveChainedContextData editor(nullptr);
  editor.SetLookup(Lookup);
  ASSERT_EQ(editor.SelectedBackTrack(), 0);
  editor.ClearChanges();
  // Up refers to the reversed list on screen, so the stored index grows from 0 to 1. The selection
  // goes along with the moved class.
  editor.MoveSelectedBacktrack(true);
  EXPECT_EQ(Of(rule->BackTrack()), (std::vector<TGlyphClass*>{C(2), C(1)}));
  EXPECT_EQ(editor.SelectedBackTrack(), 1);
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TChainedContextDataChanges{CC::ccdcRebuildListBoxes});
  editor.MoveSelectedBacktrack(false);
  EXPECT_EQ(Of(rule->BackTrack()), (std::vector<TGlyphClass*>{C(1), C(2)}));
  EXPECT_EQ(editor.SelectedBackTrack(), 0);
  // Input moves go towards index 0 for up.
  editor.AddInput(C(4));
  // The added class stands at index 1, behind class 3. MoveInput is given the index to move and
  // selects the class at its new place.
  editor.MoveInput(1, true);
  EXPECT_EQ(Of(rule->Input()), (std::vector<TGlyphClass*>{C(4), C(3)}));
  EXPECT_EQ(editor.SelectedInput(), 0);
}

TEST_F(ActiveContext, DeletingTheLastEntrySelectsTheNewLastAndTheOnlyOneLeavesNone) {
  TContextRule* rule = Rule({}, {1, 2, 3}, {4});
  TActiveChainedContextData editor(nullptr);
  editor.SetLookup(Lookup);
  editor.SetSelectedInput(2);
  // Index 2 no longer exists once the last of three is gone, so the selection steps back to 1.
  editor.DeleteInput();
  EXPECT_EQ(Of(rule->Input()), (std::vector<TGlyphClass*>{C(1), C(2)}));
  EXPECT_EQ(editor.SelectedInput(), 1);
  editor.ClearChanges();
  editor.DeleteLookAhead();
  EXPECT_EQ(rule->LookAhead().Count(), 0);
  EXPECT_EQ(editor.SelectedLookAhead(), -1);
  EXPECT_TRUE(editor.RequiredUpdatesUI().Contains(TCommonDataChange::cdcInvalidateTree));
  // A nested lookup record: added at sequence 0, its place edited, deleted.
  TAbstractFeatureSetLookup* nested = D.Set().AddLookup(lookuptype::SingleSubstitution);
  editor.ClearChanges();
  editor.AddSubstTable(nested);
  EXPECT_EQ(editor.SelectedSubstTable(), 0);
  EXPECT_EQ(editor.Sequence(), 0);
  // The sequence is the index of the input class at which the nested lookup applies. Two input
  // classes are left, so 1 means the second. The write goes straight into the selected record.
  editor.SetSequence(1);
  EXPECT_EQ(rule->SubstTables().Items(0)->Sequence, 1);
  EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(CC::ccdcUpdateRefCounters));
  editor.DeleteSubstTable();
  EXPECT_EQ(rule->SubstTables().Count(), 0);
  // Without a selected record Sequence() gives -1, which cannot be mistaken for the valid place 0.
  EXPECT_EQ(editor.Sequence(), -1);
  editor.SetSequence(3);  // nothing selected: nothing happens
  EXPECT_EQ(rule->SubstTables().Count(), 0);
}

TEST_F(ActiveContext, NoRuleSelectedClearsEverySelectionAndThePreviewReadsInTextOrder) {
  Rule({1, 2}, {3}, {4});  // stored backtrack [x, y]: text order y x
  TActiveChainedContextData editor(nullptr);
  editor.SetLookup(Lookup);
  editor.AddInputExcl(C(7));
  // The preview is the backtrack reversed, then the input, then the lookahead. The excluded glyph
  // 7 does not appear in it.
  EXPECT_EQ(editor.SelectionToPreviewText(), QStringLiteral("/g2/g1/g3/g4"));
  editor.SetSelectedRuleIndex(-1);
  EXPECT_EQ(editor.SelectedRule(), nullptr);
  // The exclusion lists are checked too, although the entry added above still exists: without a
  // rule nothing may look selected.
  for (int32_t selection : {editor.SelectedBackTrack(), editor.SelectedBackTrackExcl(), editor.SelectedInput(),
                            editor.SelectedInputExcl(), editor.SelectedLookAhead(), editor.SelectedLookAheadExcl(),
                            editor.SelectedSubstTable(), editor.SelectedBackTrackReversed()})
    EXPECT_EQ(selection, -1);
  EXPECT_EQ(editor.SelectionToPreviewText(), QString());
  editor.SetSelectedRuleIndex(0);
  EXPECT_EQ(editor.SelectedInputExcl(), 0) << "the subtable's exclusions are offered with any rule";
}

TEST(ActiveReverse, ThePreviewTakesTheInputFromTheNestedSingleSubstitution) {
  TSetDocument d;
  const auto c = [&d](int aGlyph) { return d.Set().GlyphClasses().ForceByGlyphId(aGlyph); };
  TAbstractFeatureSetLookup* single = d.Set().AddLookup(lookuptype::SingleSubstitution);
  auto* singleSub = static_cast<TAbstractGSUBSimpleLookupSub*>(single->AddSubTable());
  auto* item = new TGSUBSimpleItem(&d.Set());
  item->Input().Add(c(3));
  item->Output().Add(c(8));
  // This item replaces glyph 3 by glyph 8. The preview has to show the text before the
  // substitution, so it takes g3 from here and not g8.
  singleSub->Items().Add(item);
  TAbstractFeatureSetLookup* reverse = d.Set().AddLookup(lookuptype::ReverseChainingContext);
  auto* sub = dynamic_cast<TGSUBRevChainingContextLookupSub*>(reverse->AddSubTable());
  ASSERT_NE(sub, nullptr);
  sub->Rule().BackTrack().Add(c(1));
  sub->Rule().LookAhead().Add(c(4));
  TActiveGSUBReverseData editor(nullptr);
  editor.SetLookup(reverse);
  EXPECT_EQ(editor.SelectedBackTrackReversed(), 0);
  EXPECT_EQ(editor.SelectedSubstTable(), -1);
  // No nested lookup has been added, so there is no input to show and the lookahead follows the
  // backtrack directly.
  EXPECT_EQ(editor.SelectionToPreviewText(), QStringLiteral("/g1/g4"));
  editor.ClearChanges();
  editor.AddSubstTable(single);
  EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(TRevChainedContextDataChange::rccdcUpdateRefCounters));
  editor.AddBackTrack(c(2));  // stored [g2, g1]: text order g1 g2
  EXPECT_EQ(editor.SelectedBackTrackReversed(), 1);
  EXPECT_EQ(editor.SelectionToPreviewText(), QStringLiteral("/g1/g2/g3/g4"));
  // Removing the record takes g3 out of the preview again, while the backtrack and lookahead
  // remain.
  editor.DeleteSubstTable();
  EXPECT_EQ(editor.SelectedSubstTable(), -1);
  EXPECT_EQ(editor.SelectionToPreviewText(), QStringLiteral("/g1/g2/g4"));
}
