// The feature-set tree over a small set, without the designer window: what
// the categories show, in which order, where the focus goes after deleting,
// moving and dropping lookups, and which states a rebuild keeps.
#include <gtest/gtest.h>

#include <QMimeData>

#include <memory>

#include "designer/deletefeaturelookupfrm.h"
#include "designer/featuretree.h"
#include "designertestsupport.h"
#include "foundation/applicationsettings.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"

using namespace qm;
using designertest::TSetDocument;

namespace {

// Returns the texts of the direct children only, in the order of the nodes, so one comparison
// covers content and order.
QStringList ChildTexts(const TFeatureTreeNode* aNode) {
  QStringList texts;
  for (const auto& child : aNode->Children) texts << child->Data->GetDisplayName();
  return texts;
}

// Names of the lookups that a feature refers to. The overload below reads the set's own list;
// tests compare both because an action may change one and not the other.
QStringList LookupNames(const TFeatureSetLookupReferenceList& aList) {
  QStringList names;
  for (const TAbstractFeatureSetLookup* lookup : aList.List()) names << lookup->Name();
  return names;
}

QStringList LookupNames(const TFeatureSetLookupList& aList) {
  QStringList names;
  for (const TAbstractFeatureSetLookup* lookup : aList.List()) names << lookup->Name();
  return names;
}

// Saves and restores the four collapsed categories around a test.
struct TCollapsedSettings {
  // The collapsed flags live in the global AppSettings, outside any fixture. They are saved and
  // then cleared, so each test starts with all four categories open whatever ran before it.
  TCollapsedSettings() {
    TAppSettings& s = AppSettings();
    fSaved = {s.OpenTypeDesignerCollapsedScripts, s.OpenTypeDesignerCollapsedFeatures,
              s.OpenTypeDesignerCollapsedLookups, s.OpenTypeDesignerCollapsedVariations};
    s.OpenTypeDesignerCollapsedScripts = s.OpenTypeDesignerCollapsedFeatures = false;
    s.OpenTypeDesignerCollapsedLookups = s.OpenTypeDesignerCollapsedVariations = false;
  }
  ~TCollapsedSettings() {
    TAppSettings& s = AppSettings();
    // The indexes follow the order used when saving: scripts, features, lookups, variations. A
    // change to one list needs the same change in the other.
    s.OpenTypeDesignerCollapsedScripts = fSaved[0];
    s.OpenTypeDesignerCollapsedFeatures = fSaved[1];
    s.OpenTypeDesignerCollapsedLookups = fSaved[2];
    s.OpenTypeDesignerCollapsedVariations = fSaved[3];
  }
  std::array<bool, 4> fSaved{};
};

class FeatureTree : public ::testing::Test {
 protected:
  // A rebuild makes the nodes anew, so the tests look their nodes up again afterwards instead of
  // keeping pointers from before.
  void Rebuild(bool aStoreStates) { Tree->Rebuild(&D.Set(), aStoreStates, false); }
  TFeatureTreeNode* Category(int aIndex) { return Tree->Root()->Children[size_t(aIndex)].get(); }
  // The first node whose data is of type T and passes aTest, below aUnder.
  template <class T>
  TFeatureTreeNode* Find(TFeatureTreeNode* aUnder, std::function<bool(T*)> aTest) {
    // Goes through all nodes and, for each match, climbs the parents until it meets aUnder. A
    // feature has nodes under both Scripts and Features, and aUnder decides which is returned. The
    // climb begins at the node itself, so aUnder can also be its own match. Null means no match.
    for (TFeatureTreeNode* node : Tree->AllNodes()) {
      auto* data = dynamic_cast<T*>(node->Data);
      if (!data || !aTest(data)) continue;
      for (const TFeatureTreeNode* up = node; up; up = up->Parent)
        if (up == aUnder) return node;
    }
    return nullptr;
  }
  TFeatureTreeNode* LookupNode(TFeatureTreeNode* aUnder, TAbstractFeatureSetLookup* aLookup) {
    return Find<TLookupNodeData>(aUnder, [aLookup](TLookupNodeData* d) { return d->Lookup() == aLookup; });
  }
  TFeatureTreeNode* FeatureNode(TFeatureTreeNode* aUnder, TOpenTypeFeature* aFeature) {
    return Find<TFeatureNodeData>(aUnder, [aFeature](TFeatureNodeData* d) { return d->Feature() == aFeature; });
  }
  // Takes the path of a real drag without a mouse: the model packs the dragged node and unpacks it
  // at the target. Row and column -1 are Qt's way of saying that the drop is on the item itself
  // and not between its children.
  bool Drop(TFeatureTreeNode* aDragged, TFeatureTreeNode* aTarget, Qt::DropAction aAction) {
    // mimeData returns an object that the caller owns, so the smart pointer frees it after the
    // drop.
    std::unique_ptr<QMimeData> mime(Tree->Model().mimeData({Tree->IndexOf(aDragged)}));
    return Tree->Model().dropMimeData(mime.get(), aAction, -1, -1, Tree->IndexOf(aTarget));
  }

  // Must stay the first member. Destroying the tree writes the collapsed flags to AppSettings, and
  // members go in reverse order: first Tree, then D, and last Settings, which puts the saved flags
  // back over what the tree wrote.
  TCollapsedSettings Settings;
  TSetDocument D;
  // Held by pointer so that a test can destroy the tree and create another within its own run.
  std::unique_ptr<TVirtualKerningFeatureTree> Tree = std::make_unique<TVirtualKerningFeatureTree>();
};

}  // namespace

TEST_F(FeatureTree, AnEmptySetGivesTheFourCategoriesCountedZero) {
  Rebuild(false);
  EXPECT_EQ(ChildTexts(Tree->Root()),
            (QStringList{"Scripts (0)", "Features (0)", "Lookups (0)", "Variations (0)"}));
  for (const auto& category : Tree->Root()->Children) EXPECT_TRUE(category->Children.empty());
  // What the view shows comes from the same nodes.
  ASSERT_EQ(Tree->model()->rowCount(), 4);
  EXPECT_EQ(Tree->model()->index(3, 0).data().toString(), QStringLiteral("Variations (0)"));
}

TEST_F(FeatureTree, FeaturesComeInNaturalOrderOfTheirTexts) {
  TOpenTypeFeatureLanguage* dflt = D.Language("latn", "dflt");
  // Added in reverse, so the result cannot come from the order of insertion. Plain text order
  // would give "Set 1", "Set 10", "Set 2"; natural order compares 10 and 2 as numbers.
  D.Feature("ss10", "Set 10", {}, dflt);
  D.Feature("ss02", "Set 2", {}, dflt);
  D.Feature("ss01", "Set 1", {}, dflt);
  D.Set().UpdateReferenceCounters();
  Rebuild(false);
  EXPECT_EQ(Category(0)->Data->GetDisplayName(), QStringLiteral("Scripts (1)"));
  const TFeatureTreeNode* language = Category(0)->Children[0]->Children[0].get();
  EXPECT_EQ(ChildTexts(language), (QStringList{"Set 1 (ss01)", "Set 2 (ss02)", "Set 10 (ss10)"}));
  EXPECT_EQ(ChildTexts(Category(1)), (QStringList{"Set 1 (ss01)", "Set 2 (ss02)", "Set 10 (ss10)"}));
  // The language's own list is not reordered.
  EXPECT_EQ(dflt->Features().Items(0)->Name(), QStringLiteral("Set 10"));
}

TEST_F(FeatureTree, ASharedLookupShowsUnderBothFeaturesAndOnceUnderLookups) {
  TOpenTypeFeatureLanguage* dflt = D.Language("latn", "dflt");
  TAbstractFeatureSetLookup* shared = D.Lookup(lookuptype::SingleAdjustment, "shared");
  // Belongs to no feature, which makes it the counterpart of the shared lookup in the checks on
  // the marker text.
  TAbstractFeatureSetLookup* unused = D.Lookup(lookuptype::SingleAdjustment, "unused");
  D.Feature("kern", "Kerning", {shared}, dflt);
  D.Feature("cpsp", "Spacing", {shared}, dflt);
  D.Set().UpdateReferenceCounters();
  Rebuild(false);
  const TFeatureTreeNode* language = Category(0)->Children[0]->Children[0].get();
  ASSERT_EQ(language->Children.size(), 2u);
  for (const auto& feature : language->Children) {
    ASSERT_EQ(feature->Children.size(), 1u);
    // Both feature nodes must lead to the same lookup object, not to copies of it.
    EXPECT_EQ(dynamic_cast<TLookupNodeData*>(feature->Children[0]->Data)->Lookup(), shared);
  }
  TFeatureTreeNode* lookups = Category(2);
  EXPECT_EQ(lookups->Data->GetDisplayName(), QStringLiteral("Lookups (2)"));
  ASSERT_EQ(lookups->Children.size(), 2u);
  // Searches below the Lookups category, because the shared lookup also has two nodes under
  // Scripts and two under Features.
  const QString sharedText = LookupNode(lookups, shared)->Data->GetDisplayName();
  const QString unusedText = LookupNode(lookups, unused)->Data->GetDisplayName();
  EXPECT_TRUE(sharedText.startsWith(QStringLiteral("shared"))) << sharedText.toStdString();
  EXPECT_FALSE(sharedText.endsWith(QStringLiteral(" <- not used!"))) << sharedText.toStdString();
  EXPECT_TRUE(unusedText.endsWith(QStringLiteral(" <- not used!"))) << unusedText.toStdString();
}

TEST_F(FeatureTree, DeletingTheLastLookupFocusesItsPreviousSiblingAndTheOnlyOneItsFeature) {
  TOpenTypeFeatureLanguage* dflt = D.Language("latn", "dflt");
  TAbstractFeatureSetLookup* a = D.Lookup(lookuptype::SingleAdjustment, "a");
  TAbstractFeatureSetLookup* b = D.Lookup(lookuptype::SingleAdjustment, "b");
  TOpenTypeFeature* kern = D.Feature("kern", "Kerning", {a, b}, dflt);
  D.Set().UpdateReferenceCounters();
  Rebuild(false);
  // With three options on offer, the first takes the lookup out of the feature and keeps it in the
  // set. That is why the set still counts 2 below while kern has lost b.
  const auto removeReference = [](TDeleteFeatureLookupForm& aForm) {
    EXPECT_EQ(aForm.OptionCount(), 3);
    aForm.SetItemIndex(0);
    aForm.accept();
  };
  Tree->FocusNode(LookupNode(Category(0), b), false);
  // The answer has to be prepared before DoDelete, which does not return until its dialog is
  // closed.
  designertest::AnswerNextDialog<TDeleteFeatureLookupForm>(removeReference);
  Tree->DoDelete();
  EXPECT_EQ(LookupNames(kern->Lookups()), QStringList{"a"});
  EXPECT_EQ(D.Set().Lookups().Count(), 2);
  ASSERT_NE(Tree->FocusedNode(), nullptr);
  EXPECT_EQ(Tree->FocusedNode(), LookupNode(Category(0), a));
  EXPECT_EQ(Tree->ActiveLookup(), a);

  designertest::AnswerNextDialog<TDeleteFeatureLookupForm>(removeReference);
  // No focus call comes before this one: it deletes a, which the first deletion left focused. With
  // no sibling left, the focus goes up to the feature.
  Tree->DoDelete();
  EXPECT_TRUE(kern->Lookups().List().empty());
  EXPECT_EQ(Tree->FocusedNode(), FeatureNode(Category(0), kern));
  EXPECT_EQ(Tree->ActiveFeature(), kern);
  EXPECT_EQ(Tree->ActiveLookup(), nullptr);
}

TEST_F(FeatureTree, DeletingALookupOfTheLookupsCategoryOffersTwoOptionsAndCancelKeepsIt) {
  TAbstractFeatureSetLookup* a = D.Lookup(lookuptype::SingleAdjustment, "a");
  D.Lookup(lookuptype::SingleAdjustment, "b");
  Rebuild(false);
  Tree->FocusNode(LookupNode(Category(2), a), false);
  designertest::AnswerNextDialog<TDeleteFeatureLookupForm>([](TDeleteFeatureLookupForm& aForm) {
    // One option fewer than under a feature, where the third concerns the reference.
    EXPECT_EQ(aForm.OptionCount(), 2);
    // The second option is preselected. The later accept() leaves it as it is, and the lookup then
    // disappears from the set, so this is the one that deletes the lookup itself.
    EXPECT_EQ(aForm.ItemIndex(), 1);
    aForm.reject();
  });
  Tree->DoDelete();
  EXPECT_EQ(LookupNames(D.Set().Lookups()), (QStringList{"a", "b"}));
  designertest::AnswerNextDialog<TDeleteFeatureLookupForm>([](TDeleteFeatureLookupForm& aForm) { aForm.accept(); });
  // Works on a again without refocusing, which also shows that the cancelled deletion left the
  // focus in place.
  Tree->DoDelete();
  EXPECT_EQ(LookupNames(D.Set().Lookups()), QStringList{"b"});
  EXPECT_EQ(Tree->FocusedNode(), LookupNode(Category(2), D.Set().Lookups().Items(0)));
}

TEST_F(FeatureTree, MovingDownGoesPastEveryLookupUpToTheNextOneOfTheFeature) {
  TOpenTypeFeatureLanguage* dflt = D.Language("latn", "dflt");
  TAbstractFeatureSetLookup* first = D.Lookup(lookuptype::SingleAdjustment, "L0");
  for (const char* name : {"L1", "L2", "L3", "L4"}) D.Lookup(lookuptype::SingleAdjustment, name);
  TAbstractFeatureSetLookup* last = D.Lookup(lookuptype::SingleAdjustment, "L5");
  // The feature holds the first and the last of six lookups, with four between them that it does
  // not use.
  TOpenTypeFeature* kern = D.Feature("kern", "Kerning", {first, last}, dflt);
  Rebuild(false);
  Tree->FocusNode(LookupNode(Category(0), first), false);
  ASSERT_TRUE(Tree->CanMoveDown());
  // The first lookup of the feature has nowhere to go upwards, although the action itself exists
  // for it.
  EXPECT_FALSE(Tree->CanMoveUp());
  Tree->DoMoveDown();
  // One step in the feature is five places in the set, from 0 to 5. A move by one place would give
  // L1, L0, L2 and so on, and the feature would still list L0 before L5.
  EXPECT_EQ(LookupNames(D.Set().Lookups()), (QStringList{"L1", "L2", "L3", "L4", "L5", "L0"}));
  EXPECT_EQ(LookupNames(kern->Lookups()), (QStringList{"L5", "L0"}));
  // The moved lookup keeps the focus.
  EXPECT_EQ(Tree->FocusedNode(), LookupNode(Category(0), first));
  // In the Lookups category a move is one place.
  Tree->FocusNode(LookupNode(Category(2), first), false);
  Tree->DoMoveUp();
  EXPECT_EQ(LookupNames(D.Set().Lookups()), (QStringList{"L1", "L2", "L3", "L4", "L0", "L5"}));
}

TEST_F(FeatureTree, DropsCopyOrMoveALookupBetweenFeatures) {
  TOpenTypeFeatureLanguage* dflt = D.Language("latn", "dflt");
  TAbstractFeatureSetLookup* a = D.Lookup(lookuptype::SingleAdjustment, "A");
  // Lies between A and C without belonging to a feature, so a wrong place in the set's list can be
  // told from the right one.
  D.Lookup(lookuptype::SingleAdjustment, "B");
  TAbstractFeatureSetLookup* c = D.Lookup(lookuptype::SingleAdjustment, "C");
  TOpenTypeFeature* first = D.Feature("kern", "First", {a}, dflt);
  TOpenTypeFeature* second = D.Feature("cpsp", "Second", {c}, dflt);
  Rebuild(false);

  // A copy adds the reference and leaves the source and the lookup order alone.
  EXPECT_TRUE(Drop(LookupNode(Category(0), a), FeatureNode(Category(0), second), Qt::CopyAction));
  EXPECT_EQ(LookupNames(first->Lookups()), QStringList{"A"});
  // The copied reference stands before C although it was added later: a feature lists its lookups
  // in the order of the set, not of their arrival.
  EXPECT_EQ(LookupNames(second->Lookups()), (QStringList{"A", "C"}));
  EXPECT_EQ(LookupNames(D.Set().Lookups()), (QStringList{"A", "B", "C"}));
  // Copied onto a feature that has it: nothing changes.
  EXPECT_TRUE(Drop(LookupNode(Category(0), a), FeatureNode(Category(0), first), Qt::CopyAction));
  EXPECT_EQ(LookupNames(first->Lookups()), QStringList{"A"});
  // Takes back the copy, so the move below starts with A in the first feature only.
  second->RemoveLookup(a);
  Rebuild(false);

  // A move onto a lookup of another feature takes the reference there and
  // puts the lookup at the target's place: after it, as it stood before it.
  TFeatureTreeNode* under = FeatureNode(Category(0), second);
  // In A, B, C the dragged A stands before its target C, so it lands behind it: B, C, A.
  EXPECT_TRUE(Drop(LookupNode(Category(0), a), LookupNode(under, c), Qt::MoveAction));
  EXPECT_TRUE(first->Lookups().List().empty());
  EXPECT_EQ(LookupNames(second->Lookups()), (QStringList{"C", "A"}));
  EXPECT_EQ(LookupNames(D.Set().Lookups()), (QStringList{"B", "C", "A"}));
  // Moved from its feature onto a lookup of the Lookups category: out of the
  // feature, and before the target, as it stood after it.
  TAbstractFeatureSetLookup* b = D.Set().Lookups().Items(0);
  // Now A stands after its target B, so it lands in front of it: A, B, C, the order at the start.
  // Only the source feature loses its reference.
  EXPECT_TRUE(Drop(LookupNode(FeatureNode(Category(0), second), a), LookupNode(Category(2), b), Qt::MoveAction));
  EXPECT_EQ(LookupNames(second->Lookups()), QStringList{"C"});
  EXPECT_EQ(LookupNames(D.Set().Lookups()), (QStringList{"A", "B", "C"}));
  // Data of another tree is refused.
  TVirtualKerningFeatureTree other;
  // Shows the same set, and the dragged node stands for a lookup of that set. The refusal can
  // therefore only come from the tree that it was dragged from.
  other.Rebuild(&D.Set(), false, false);
  std::unique_ptr<QMimeData> foreign(other.Model().mimeData({other.IndexOf(LookupNode(Category(2), b))}));
  EXPECT_FALSE(Tree->Model().dropMimeData(foreign.get(), Qt::MoveAction, -1, -1,
                                          Tree->IndexOf(FeatureNode(Category(0), second))));
}

TEST_F(FeatureTree, RebuildsKeepStatesOnlyWhenAskedAndASuggestedFocusAlways) {
  TOpenTypeFeatureLanguage* latin = D.Language("latn", "dflt");
  TOpenTypeFeatureLanguage* cyrillic = D.Language("cyrl", "dflt");
  TAbstractFeatureSetLookup* one = D.Lookup(lookuptype::SingleSubstitution, "one");
  TAbstractFeatureSetLookup* two = D.Lookup(lookuptype::SingleSubstitution, "two");
  TOpenTypeFeature* smcp = D.Feature("smcp", "Small", {one}, latin);
  D.Feature("c2sc", "Caps", {two}, cyrillic);
  D.Set().UpdateReferenceCounters();
  // Collects each report, so the test can see a repeated one as well as a wrong one.
  std::vector<TAbstractFeatureSetLookup*> reported;
  Tree->OnLookupChange = [&](TVirtualKerningFeatureTree*, TAbstractFeatureSetLookup* aLookup) {
    reported.push_back(aLookup);
  };
  Rebuild(false);
  TFeatureTreeNode* latinScript = Find<TScriptNodeData>(
      Category(0), [](TScriptNodeData* d) { return d->Script()->Tag() == ScriptTag("latn"); });
  // Collapses nodes that are open by default and expands one that is shut. Each of these states
  // differs from what a plain rebuild gives.
  Tree->collapse(Tree->IndexOf(latinScript));
  Tree->collapse(Tree->IndexOf(Category(2)));
  Tree->expand(Tree->IndexOf(FeatureNode(Category(1), smcp)));
  Tree->FocusNode(LookupNode(latinScript, one), false);
  EXPECT_EQ(reported, std::vector<TAbstractFeatureSetLookup*>{one});

  Rebuild(true);
  latinScript = Find<TScriptNodeData>(Category(0),
                                      [](TScriptNodeData* d) { return d->Script()->Tag() == ScriptTag("latn"); });
  EXPECT_FALSE(latinScript->Expanded);
  // The state is held twice, in the node's Expanded field and in the view. Both are checked, as a
  // rebuild that sets only one would leave them apart.
  EXPECT_FALSE(Tree->isExpanded(Tree->IndexOf(latinScript)));
  EXPECT_TRUE(FeatureNode(Category(1), smcp)->Expanded);
  EXPECT_FALSE(Category(2)->Expanded);
  EXPECT_EQ(Tree->FocusedNode(), LookupNode(latinScript, one));
  EXPECT_EQ(Tree->SelectedNode(), Tree->FocusedNode());
  // The same lookup again: no second report.
  EXPECT_EQ(reported.size(), 1u);

  // Without states: scripts open, features of the Features category shut,
  // the categories' own state kept, the focus lost.
  Rebuild(false);
  for (TFeatureTreeNode* node : Tree->AllNodes()) {
    if (dynamic_cast<TScriptNodeData*>(node->Data) || dynamic_cast<TLanguageNodeData*>(node->Data)) {
      EXPECT_TRUE(node->Expanded) << node->Data->GetDisplayName().toStdString();
    }
  }
  EXPECT_FALSE(FeatureNode(Category(1), smcp)->Expanded);
  EXPECT_FALSE(Category(2)->Expanded);
  EXPECT_EQ(Tree->FocusedNode(), nullptr);
  EXPECT_EQ(Tree->ActiveLookup(), nullptr);

  // A suggestion survives a rebuild without states and picks the one node
  // under the Scripts category's feature, not the Features category's.
  Tree->SuggestFocus(latin->Parent()->Parent(), latin, smcp, one, nullptr);
  Rebuild(false);
  ASSERT_NE(Tree->FocusedNode(), nullptr);
  EXPECT_EQ(Tree->FocusedNode(), LookupNode(Category(0), one));
  EXPECT_EQ(Tree->GetActiveScript(), latin->Parent()->Parent());

  // A rule added to the focused lookup changes its text, not the focus.
  Tree->FocusNode(LookupNode(Category(2), two), false);
  const QString before = LookupNode(Category(2), two)->Data->GetDisplayName();
  // An unchecked cast. It relies on two having been created as a SingleSubstitution lookup, so a
  // change of that type has to be made here as well.
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(two->SubTables().Items(0));
  // The new item is given to the subtable through Items().Add and is not deleted here. It gets an
  // input and an output glyph, which makes it a complete rule.
  auto* item = new TGSUBSimpleItem(&D.Set());
  item->Input().Add(D.Set().GlyphClasses().ForceByGlyphId(1));
  item->Output().Add(D.Set().GlyphClasses().ForceByGlyphId(2));
  sub->Items().Add(item);
  Rebuild(true);
  // The text of the node differs before and after this rebuild, so the focus cannot have been
  // found again by the old text.
  EXPECT_EQ(Tree->FocusedNode(), LookupNode(Category(2), two));
  EXPECT_NE(Tree->FocusedNode()->Data->GetDisplayName(), before);
}

// The Scripts category under a state-keeping rebuild: a feature shown under
// two language systems keeps each node's own state, and a feature node stays
// open over its lookups (a lookup row has nothing to open or shut).
TEST_F(FeatureTree, EachFeatureNodeOfTheScriptsKeepsItsOwnOpenState) {
  TOpenTypeFeatureLanguage* dflt = D.Language("latn", "dflt");
  TOpenTypeFeatureLanguage* turkish = D.Language("latn", "TRK ");
  TAbstractFeatureSetLookup* one = D.Lookup(lookuptype::SingleSubstitution, "one");
  TOpenTypeFeature* liga = D.Feature("liga", "Ligatures", {one}, dflt);
  // Adds the same feature object to the second language, so liga has one node under each language,
  // and their states can differ.
  turkish->Features().Add(liga);
  TOpenTypeFeature* empty = D.Feature("salt", "Alternates", {}, dflt);
  D.Set().UpdateReferenceCounters();
  Rebuild(false);
  const auto languageNode = [this](TOpenTypeFeatureLanguage* aLanguage) {
    return Find<TLanguageNodeData>(Category(0), [aLanguage](TLanguageNodeData* d) { return d->Language() == aLanguage; });
  };
  ASSERT_NE(FeatureNode(languageNode(dflt), liga), nullptr);
  ASSERT_NE(FeatureNode(languageNode(turkish), liga), nullptr);
  EXPECT_EQ(Category(1)->Children.size(), 2u) << "one node per feature in the Features category";
  Tree->collapse(Tree->IndexOf(FeatureNode(languageNode(turkish), liga)));
  Tree->FocusNode(LookupNode(FeatureNode(languageNode(dflt), liga), one), false);

  // The second round starts from a tree that was itself restored, so a state that survives just
  // one rebuild is caught.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Rebuild(true);
    TFeatureTreeNode* open = FeatureNode(languageNode(dflt), liga);
    TFeatureTreeNode* shut = FeatureNode(languageNode(turkish), liga);
    EXPECT_TRUE(open->Expanded);
    EXPECT_TRUE(Tree->isExpanded(Tree->IndexOf(open)));
    EXPECT_FALSE(shut->Expanded);
    EXPECT_FALSE(Tree->isExpanded(Tree->IndexOf(shut)));
    EXPECT_EQ(Tree->FocusedNode(), LookupNode(open, one));
  }
  // A feature without lookups that gains one shows it.
  empty->Lookups().Add(one);
  D.Set().UpdateReferenceCounters();
  Rebuild(true);
  EXPECT_TRUE(FeatureNode(languageNode(dflt), empty)->Expanded);
}

TEST_F(FeatureTree, StoredStateFindsTheNodeByItsPathOfTexts) {
  TOpenTypeFeatureLanguage* latin = D.Language("latn", "dflt");
  TAbstractFeatureSetLookup* one = D.Lookup(lookuptype::SingleAdjustment, "one");
  TOpenTypeFeature* kern = D.Feature("kern", "Kerning", {one}, latin);
  D.Set().UpdateReferenceCounters();
  Rebuild(false);
  TFeatureTreeNode* node = LookupNode(FeatureNode(Category(0), kern), one);
  // Taken from the node because the text of a lookup holds more than its name.
  const QString text = node->Data->GetDisplayName();
  // Every text is followed by the separator, the last one included. The comparison fails if a path
  // is built by joining the parts only in between.
  EXPECT_EQ(Tree->PathByNode(node), QStringLiteral("Scripts (1) -#- Latin (latn) -#- Default -#- Kerning (kern) -#- ") +
                                        text + QStringLiteral(" -#- "));
  Tree->FocusNode(node, false);
  Tree->StoreState();
  // A rebuild without states drops the focus, so what RestoreState brings back can only come from
  // StoreState.
  Rebuild(false);
  EXPECT_EQ(Tree->FocusedNode(), nullptr);
  Tree->RestoreState();
  EXPECT_EQ(Tree->FocusedNode(), LookupNode(FeatureNode(Category(0), kern), one));
  EXPECT_EQ(Tree->ActiveLookup(), one);
  // A path that names no node clears the active lookup and says so.
  bool toldNone = false;
  // Becomes true only if the handler is called and gets null. A silent clearing of the active
  // lookup would leave it false.
  Tree->OnLookupChange = [&](TVirtualKerningFeatureTree*, TAbstractFeatureSetLookup* aLookup) { toldNone = !aLookup; };
  Tree->SetSelectedPath(QStringLiteral("Scripts (1) -#- Nowhere -#- "));
  EXPECT_TRUE(toldNone);
  EXPECT_EQ(Tree->ActiveLookup(), nullptr);
}

TEST_F(FeatureTree, ClosingAndReopeningKeepsTheFourCollapsedCategories) {
  D.Feature("kern", "Kerning", {D.Lookup(lookuptype::PairAdjustment, "pairs")}, D.Language("latn", "dflt"));
  D.Set().Variations().AddVariation();
  Rebuild(false);
  Tree->collapse(Tree->IndexOf(Category(1)));
  Tree->collapse(Tree->IndexOf(Category(3)));
  // The flags are written when the tree is destroyed, so AppSettings can only be checked after
  // this line.
  Tree.reset();
  EXPECT_FALSE(AppSettings().OpenTypeDesignerCollapsedScripts);
  EXPECT_TRUE(AppSettings().OpenTypeDesignerCollapsedFeatures);
  EXPECT_FALSE(AppSettings().OpenTypeDesignerCollapsedLookups);
  EXPECT_TRUE(AppSettings().OpenTypeDesignerCollapsedVariations);
  Tree = std::make_unique<TVirtualKerningFeatureTree>();
  Rebuild(false);
  // The opposite of the four stored flags, in the order of the categories. The new tree has to
  // read them, since a first run of this test starts with all four open.
  const bool expanded[] = {true, false, true, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Tree->isExpanded(Tree->IndexOf(Category(i))), expanded[i]) << i;
}

TEST(FeatureTreeColors, DarknessAndAccentFollowTheBackground) {
  EXPECT_TRUE(IsDarkColor(QColor(0, 0, 0)));
  EXPECT_FALSE(IsDarkColor(QColor(255, 255, 255)));
  // (127*299 + 128*587 + 128*114) / 1000 = 127: dark; one more in green is 128.
  EXPECT_TRUE(IsDarkColor(QColor(127, 128, 128)));
  // Green is 130 here: (127*299 + 130*587 + 128*114) / 1000 = 128 in whole numbers, which counts
  // as light. The border thus lies between 127 and 128.
  EXPECT_FALSE(IsDarkColor(QColor(127, 130, 128)));
  // The background comes from the running application, so the expected accents are chosen by its
  // darkness and the test holds under a light and a dark theme.
  const bool dark = IsDarkColor(ItemBackgroundColor(0));
  EXPECT_EQ(ItemAccentColor(0, 2), dark ? QColor(170, 240, 170) : QColor(0, 110, 0));
  EXPECT_EQ(ItemAccentColor(0, 3), dark ? QColor(180, 215, 255) : QColor(0, 0, 180));
}
