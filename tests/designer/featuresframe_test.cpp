// The features frame over a small set: which actions are enabled for which
// node, what New Item does on the Variations category and on a lookup under
// a feature, and the selection after a rebuild.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QRadioButton>

#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/opentypeitemaddfrm.h"
#include "designertestsupport.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.lookuptypes.h"

using namespace qm;
using designertest::TSetDocument;

namespace {

// A frame whose item dialogs are answered by the test.
class TTestFrame : public TFeaturesFrame {
 public:
  // Plays the user's part: it receives the dialog, works its controls and returns true for
  // accepted. Left empty, each dialog counts as cancelled.
  std::function<bool(QDialog&)> OnDialog;
  QStringList Opened;

 protected:
  // Replaces the modal run, so no test waits for input. The title is noted before the answer,
  // which means that Opened lists cancelled dialogs too.
  bool RunDialog(QDialog& aForm) override {
    Opened << aForm.windowTitle();
    return OnDialog && OnDialog(aForm);
  }
};

class FeaturesFrame : public ::testing::Test {
 protected:
  // Creates the lookups in the order A, B, C and puts only A and B into kern. C remains outside
  // any feature, so it has a node in the Lookups category alone. The rebuild comes last because
  // the tree is made from the finished set.
  void SetUp() override {
    A = D.Lookup(lookuptype::PairAdjustment, "A");
    B = D.Lookup(lookuptype::PairAdjustment, "B");
    C = D.Lookup(lookuptype::SingleSubstitution, "C");
    Kern = D.Feature("kern", "Kerning", {A, B}, D.Language("latn", "dflt"));
    Variation = D.Set().Variations().AddVariation();
    Frame.Rebuild(&D.Set(), false, false);
  }
  // The top nodes have a fixed order: 0 Scripts, 1 Features, 2 Lookups, 3 Variations.
  TFeatureTreeNode* Category(int aIndex) { return Frame.Tree().Root()->Children[size_t(aIndex)].get(); }
  // Refreshes the actions explicitly after moving the focus, so Enabled reports on this node and
  // not on the one before.
  void Select(TFeatureTreeNode* aNode) {
    Frame.Tree().FocusNode(aNode, false);
    Frame.FeaturesUpdateActions();
  }
  bool Enabled(const char* aAction) { return Frame.Action(QString::fromLatin1(aAction))->isEnabled(); }

  // Declared before Frame and therefore destroyed after it, so the frame never outlives the set
  // that its tree shows.
  TSetDocument D;
  TAbstractFeatureSetLookup *A = nullptr, *B = nullptr, *C = nullptr;
  TOpenTypeFeature* Kern = nullptr;
  TOpenTypeFeatureVariation* Variation = nullptr;
  TTestFrame Frame;
};

}  // namespace

TEST_F(FeaturesFrame, ARebuildWithoutASelectionSelectsTheFirstVisibleNode) {
  ASSERT_NE(Frame.Tree().SelectedNode(), nullptr);
  EXPECT_EQ(Frame.Tree().SelectedNode(), Category(0));
  EXPECT_EQ(Frame.Tree().SelectedNode()->Data->GetDisplayName(), QStringLiteral("Scripts (1)"));
  // The Scripts category: New Item yes, Delete and Duplicate no.
  EXPECT_TRUE(Enabled("acNewItem"));
  EXPECT_FALSE(Enabled("acDelete"));
  EXPECT_FALSE(Enabled("acDuplicateLookup"));
}

TEST_F(FeaturesFrame, DuplicateIsEnabledExactlyWhenClearIs) {
  // Below the Scripts category the levels are script, language, feature and lookup, each reached
  // here through its first child.
  TFeatureTreeNode* latn = Category(0)->Children[0].get();
  TFeatureTreeNode* language = latn->Children[0].get();
  TFeatureTreeNode* feature = language->Children[0].get();
  const struct {
    const char* kind;
    TFeatureTreeNode* node;
    bool lookup;
  } cases[] = {
      {"Scripts category", Category(0), false},
      {"script", latn, false},
      {"language", language, false},
      {"feature under a language", feature, false},
      {"lookup under a feature", feature->Children[1].get(), true},
      {"Features category", Category(1), false},
      {"feature of the Features category", Category(1)->Children[0].get(), false},
      {"Lookups category", Category(2), false},
      {"lookup of the Lookups category", Category(2)->Children[2].get(), true},
      {"Variations category", Category(3), false},
      {"variation", Category(3)->Children[0].get(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Select(c.node);
    // Both actions are compared with the same flag, which ties them together: each is on for a
    // lookup node, wherever it stands, and off for the other kinds.
    EXPECT_EQ(Enabled("acClearLookup"), c.lookup);
    EXPECT_EQ(Enabled("acDuplicateLookup"), c.lookup);
  }
}

TEST_F(FeaturesFrame, NewItemOnVariationsAddsAndSelectsAVariationWithoutTheWizard) {
  int changes = 0;
  Frame.Tree().OnOpenTypeDataChange = [&changes](QObject*) { ++changes; };
  Select(Category(3));
  Frame.Action(QStringLiteral("acNewItem"))->trigger();
  // RunDialog would have noted a title, so an empty list proves that no dialog was opened.
  EXPECT_TRUE(Frame.Opened.isEmpty());
  ASSERT_EQ(D.Set().Variations().Count(), 2);
  TOpenTypeFeatureVariation* added = D.Set().Variations().Items(1);
  EXPECT_NE(added, Variation);
  TFeatureTreeNode* selected = Frame.Tree().SelectedNode();
  ASSERT_NE(selected, nullptr);
  auto* data = dynamic_cast<TVariationNodeData*>(selected->Data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Variation(), added);
  EXPECT_EQ(Frame.Tree().ActiveVariation(), added);
  // Adding, rebuilding and selecting together must announce a single change of the data.
  EXPECT_EQ(changes, 1);
}

TEST_F(FeaturesFrame, NewItemOnALookupUnderAFeatureIsOffInThePopupAndOpensTheLookupPage) {
  TFeatureTreeNode* feature = Category(0)->Children[0]->Children[0]->Children[0].get();
  Select(feature->Children[0].get());  // A under kern
  // The popup sets the same action objects by a rule of its own and leaves acNewItem off. The
  // later FeaturesUpdateActions call turns it on again before the test triggers it.
  Frame.pmFeaturesPopup();
  EXPECT_FALSE(Enabled("acNewItem"));
  Frame.FeaturesUpdateActions();
  EXPECT_TRUE(Enabled("acNewItem"));

  // Not a page number, so the check for 3 also fails if the dialog was never run.
  int page = -1;
  TOpenTypeFeature* target = nullptr;
  Frame.OnDialog = [&](QDialog& aForm) {
    // Casting to a reference throws for any other dialog, so a wrong one cannot be answered by
    // mistake.
    auto& wizard = dynamic_cast<TOpenTypeItemAddFrm&>(aForm);
    page = wizard.CurrentPage();
    target = wizard.fFeature;
    // fTypeKinds and fTypeButtons run in parallel: the position of a kind in one is that of its
    // button in the other.
    wizard.fTypeButtons[int(wizard.fTypeKinds.indexOf(lookuptype::SingleAdjustment))]->click();
    wizard.btnNextClick();
    return wizard.result() == QDialog::Accepted;
  };
  Frame.Action(QStringLiteral("acNewItem"))->trigger();
  EXPECT_EQ(Frame.Opened, QStringList{"Add Lookup"});
  EXPECT_EQ(page, 3);
  EXPECT_EQ(target, Kern);
  // The new lookup stands right after A, in the feature and in the list.
  const std::vector<TAbstractFeatureSetLookup*>& lookups = D.Set().Lookups().List();
  // The three lookups from SetUp plus the new one. The list is now A, the new lookup, B, C, hence
  // index 1 below.
  ASSERT_EQ(lookups.size(), 4u);
  TAbstractFeatureSetLookup* added = lookups[1];
  EXPECT_EQ(added->GetInternalLookupType(), lookuptype::SingleAdjustment);
  EXPECT_EQ(Kern->Lookups().List(), (std::vector<TAbstractFeatureSetLookup*>{A, added, B}));
  // And is selected under the feature.
  EXPECT_EQ(Frame.GetActiveLookup(), added);
  EXPECT_EQ(Frame.GetActiveFeature(), Kern);
}
