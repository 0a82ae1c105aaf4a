// The designer window on the designer fixture (two masters on wght, pair
// kerning left to right and right to left): the tree's commands on the
// working copy, the jumps from proofing trace and explorer nodes, break
// points, the proofing and explorer toggles, and the masters list with the
// axis sliders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>

#include "designer/activecontext.h"
#include "designer/activegpos.h"
#include "designer/activegsubsimple.h"
#include "designer/activemark.h"
#include "designer/autokernexfrm.h"
#include "designer/codeeditorfrm.h"
#include "designer/designer.requests.h"
#include "designer/designerproofingfrm.h"
#include "designer/designersearchfrm.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/featuretree.nodes.h"
#include "designer/opentypedesignerfrm.h"
#include "designertestsupport.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.values.h"
#include "layout/featureset.glyphclass.h"
#include "layout/otlf.lookuptypes.h"
#include "uicommon/variationaxis.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Takes the place of the user interface the manager calls: where the modal window would be run,
// RunOpenTypeDesigner hands the form to a test callback. The inherited recording side keeps the
// Log that the auto kerning test reads for progress entries.
class TNavigationUI : public qmtest::TRecordingUIService, public TDesignerDialogsRequests {
 public:
  // Set before the window is opened and called while the window lives. Left empty, the window is
  // answered at once without a test body.
  std::function<void(TOpenTypeDesignerForm&)> OnDesigner;

 protected:
  // The false result tells the manager that the window was not accepted, whatever the callback did
  // to the form.
  bool RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm) override {
    if (OnDesigner) OnDesigner(aForm);
    return false;
  }
};

// Gives the set in its saved form, so two calls can be compared to tell whether a command changed
// it. A test takes the bytes before a command and again after it: equal arrays mean nothing that
// is saved has changed.
QByteArray SetBytes(TOpenTypeFeatureSet& aSet) {
  TMemoryStream stream;
  aSet.SaveToProjectStreamEx(stream);
  return stream.Bytes();
}

// The fixture's pair lookups by what they hold (a compiled font keeps no
// lookup names): "KERN_PAIRS" glyph pairs left to right, "KERN_CLASSES"
// class pairs, "KERN_RTL" right to left.
TAbstractFeatureSetLookup* LookupNamed(TOpenTypeFeatureSet& aSet, const QString& aName) {
  // The first lookup in list order that fits the description wins, and an unknown name or no match
  // gives nullptr, which the callers assert against. The decision rests on the first item of the
  // first subtable alone, so a lookup that mixes glyph and class pairs is judged by its first
  // pair.
  for (int32_t i = 0; i < aSet.Lookups().Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = aSet.Lookups().Items(i);
    // The count is tested before Items(0) is read on the next line, so a pair lookup without
    // subtables is passed over.
    if (lookup->GetInternalLookupType() != lookuptype::PairAdjustment || lookup->SubTables().Count() == 0) continue;
    const auto* sub = dynamic_cast<const TGPOSPairLookupSub*>(lookup->SubTables().Items(0));
    if (!sub || sub->Items().Count() == 0) continue;
    // Bit 0 of the OpenType lookup flags is the right-to-left flag. Flags of 9 give true and flags
    // of 8 give false, since the other bits are masked out.
    const bool rightToLeft = lookup->Flags() & 1;
    // The class of the first side decides: [R T] holds two glyphs and so makes KERN_CLASSES, while
    // a lone A makes KERN_PAIRS.
    const bool glyphs = sub->Items().Items(0)->ClassFirst()->IsSingleClass();
    if (aName == QLatin1String("KERN_RTL") && rightToLeft) return lookup;
    if (aName == QLatin1String("KERN_PAIRS") && !rightToLeft && glyphs) return lookup;
    if (aName == QLatin1String("KERN_CLASSES") && !rightToLeft && !glyphs) return lookup;
  }
  return nullptr;
}

// The lookup's node in the Lookups category.
TFeatureTreeNode* LookupNode(TVirtualKerningFeatureTree& aTree, TAbstractFeatureSetLookup* aLookup) {
  // A lookup can have further nodes below the features that use it. Those carry a feature in their
  // data, and the test for a null Feature() skips them, so the result does not depend on the order
  // of the tree.
  for (TFeatureTreeNode* node : aTree.AllNodes()) {
    const auto* data = dynamic_cast<const TLookupNodeData*>(node->Data);
    if (data && data->Lookup() == aLookup && !data->Feature()) return node;
  }
  return nullptr;
}

// Every node of the trace below aNode, depth first.
void CollectTrace(TOTLFDebugBase* aNode, std::vector<TOTLFDebugBase*>& aNodes) {
  // The node goes in before its children, so a parent stands ahead of everything below it. A node
  // that is not a TOTLFDebugActions has no children and ends the recursion.
  aNodes.push_back(aNode);
  if (auto* actions = dynamic_cast<TOTLFDebugActions*>(aNode))
    for (int32_t i = 0; i < actions->Count(); ++i) CollectTrace(actions->Items(i), aNodes);
}

// Because the list is depth first, this gives the earliest node of the class in the trace, or
// nullptr if there is none. T cannot be deduced from the argument and must be named by the caller.
template <class T>
T* FirstOf(const std::vector<TOTLFDebugBase*>& aNodes) {
  for (TOTLFDebugBase* node : aNodes)
    if (auto* found = dynamic_cast<T*>(node)) return found;
  return nullptr;
}

// Gives each test a harness with the fixture font open and a user interface whose callback runs
// the test body. A test goes through Open to get the window, then Shape and Trace when it needs
// nodes to jump from.
class OpenTypeDesignerNavigation : public ::testing::Test {
 protected:
  // The window may be shown, and stores its placement on closing.
  designertest::TDesignerPlacement fPlacement;
  void SetUp() override {
    // The setting is shared by the whole process, so its value is kept for TearDown. It is read
    // before the font is opened because TearDown also runs when SetUp skips, and would otherwise
    // write back the default of fWarn.
    fWarn = AppSettings().WarnBeforeCloseOpenTypeDesigner;
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    QString skip;
    if (!H.OpenFont(qmtest::FixturePath(QStringLiteral("designer/designer.ttf")), skip))
      GTEST_SKIP() << skip.toStdString();
    // Must be in place before ShowOpenTypeDesigner is called, as this is how the manager reaches
    // the callback.
    H.Manager.SetUIService(&UI);
  }
  void TearDown() override { AppSettings().WarnBeforeCloseOpenTypeDesigner = fWarn; }

  // Runs aBody on the window the manager opens, then drops the copy.
  void Open(const std::function<void(TOpenTypeDesignerForm&)>& aBody) {
    // Guards against an empty pass: if the window were never run, no check in aBody would be
    // reached, and the test would still succeed without the expectation on this flag.
    bool ran = false;
    UI.OnDesigner = [&](TOpenTypeDesignerForm& aForm) {
      ran = true;
      aForm.show();
      QApplication::processEvents();
      // A failed ASSERT in aBody returns from aBody alone, so the reject below still closes the
      // window.
      aBody(aForm);
      aForm.reject();
    };
    H.Manager.ShowOpenTypeDesigner(false);
    EXPECT_TRUE(ran);
  }

  // Shapes aText on the working copy with its trace, as the preview does.
  static void Shape(TOpenTypeDesignerForm& aForm, TGlyphRun& aRun, const QString& aText) {
    // The order matters: the run is emptied, gets its text at the layer the window currently
    // shows, is prepared, and then has the features of the working copy applied segment by
    // segment. The layer is read at the time of the call, so a slider must be moved before Shape
    // and not after it.
    aRun.ClearAndInit(false);
    aRun.AddText(aText, nullptr, aForm.BaseLayerInstance().Layer());
    aRun.Prepare(5000);
    TOpenTypeFeatureTagRecList tags;
    for (int32_t s = 0; s < aRun.Count(); ++s) ApplyFeatureSetToRun(*aForm.FeatureSet(), aRun.Items(s), tags, 0, true);
  }
  static std::vector<TOTLFDebugBase*> Trace(TGlyphRun& aRun) {
    // Joins the traces of all script segments in text order. The vector holds plain pointers to
    // nodes that belong to the run, so the run must stay alive and unshaped while they are used;
    // the vector itself may go.
    std::vector<TOTLFDebugBase*> nodes;
    for (int32_t s = 0; s < aRun.Count(); ++s)
      if (TOTLFDebugData* data = aRun.Items(s)->DebugData()) CollectTrace(data, nodes);
    return nodes;
  }

  qmtest::TActionHarness H;
  TNavigationUI UI;

 private:
  bool fWarn = true;
};

}  // namespace

// Follows one jump from shaped text to editor: "AV" is shaped, its pair action is found in the
// trace, and choosing that action must bring up the lookup, subtable, pair, both glyphs and the
// tree node together. The second half covers nodes that select less or nothing.
TEST_F(OpenTypeDesignerNavigation, APairTraceNodeSelectsLookupPairAndBothGlyphs) {
  Open([this](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* kern = LookupNamed(set, QStringLiteral("KERN_PAIRS"));
    ASSERT_NE(kern, nullptr);
    TGlyphRun run(&H.Doc());
    Shape(f, run, QStringLiteral("AV"));
    const std::vector<TOTLFDebugBase*> trace = Trace(run);
    TOTLFDebugActionPair* pair = nullptr;
    // Pair actions of other lookups may be in the trace too, so each candidate is resolved to its
    // lookup and kept only if that is the very object found in the working copy.
    for (TOTLFDebugBase* node : trace)
      if (auto* candidate = dynamic_cast<TOTLFDebugActionPair*>(node)) {
        TDesignerNodeContext context;
        context.FromTraceNode(candidate);
        if (context.Lookup == kern) pair = candidate;
      }
    ASSERT_NE(pair, nullptr) << "AV is kerned by KERN_PAIRS";
    ASSERT_EQ(pair->fGlyphFirst->Name(), QStringLiteral("A"));
    // Chosen in the proofing window, as the user does.
    f.ProofingForm()->fDebugDataOnSelectItem(f.ProofingForm(), pair, 0);
    EXPECT_EQ(f.ActiveLookup(), kern);
    EXPECT_EQ(f.pcEditor->currentIndex(), depPair);
    auto* editor = dynamic_cast<TActiveGPOSPairData*>(f.ActiveData());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Lookup(), kern);
    // Both sides are brought to the common base class so that their addresses can be compared. The
    // editor must hold the same pair object that the trace recorded, not one with equal values.
    EXPECT_EQ(static_cast<const TAbstractFeatureSetObject*>(editor->Pair()), pair->fGPOSPair);
    ASSERT_NE(editor->GlyphLeft(), nullptr);
    ASSERT_NE(editor->GlyphRight(), nullptr);
    EXPECT_EQ(editor->GlyphLeft()->Name(), QStringLiteral("A"));
    EXPECT_EQ(editor->GlyphRight()->Name(), QStringLiteral("V"));
    // The box lists the subtables in the order of the lookup, so its index has to equal the
    // position of the subtable being edited.
    EXPECT_EQ(f.cmbSubTable->currentIndex(), kern->SubTables().IndexOf(editor->LookupSub()));
    const auto* selected = dynamic_cast<const TLookupNodeData*>(f.FeaturesFrame()->Tree().SelectedNode()->Data);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Lookup(), kern);

    // A feature node selects the feature only; the shown lookup stays.
    auto* feature = FirstOf<TOTLFDebugFeature>(trace);
    ASSERT_NE(feature, nullptr);
    TDesignerNodeContext featureContext;
    featureContext.FromTraceNode(feature);
    f.GoToTraceAction(feature);
    const auto* featureNode = dynamic_cast<const TFeatureNodeData*>(f.FeaturesFrame()->Tree().SelectedNode()->Data);
    ASSERT_NE(featureNode, nullptr);
    EXPECT_EQ(featureNode->Feature(), featureContext.Feature);
    // Nothing to select leaves the selection as it was.
    TFeatureTreeNode* before = f.FeaturesFrame()->Tree().SelectedNode();
    // A run without a document, whose trace is written by hand, gives a node that leads nowhere.
    TGlyphRun bare(nullptr);
    TScriptSegment* segment = bare.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
    segment->Start();
    TOTLFDebugData& data = *segment->DebugData();
    // The reference carries the tag kern but a null object. The jump must not pick a feature by
    // its tag, although the set may well have one with that tag.
    data.StoreFeature(TOTLFDebugRef{nullptr, FeatureTag("kern").Signature}, {});
    f.GoToTraceAction(&data);
    EXPECT_EQ(f.FeaturesFrame()->Tree().SelectedNode(), before);
    // A pair traced on the font's own set is none of the copy's: nothing is shown or edited there.
    TAbstractFeatureSetLookup* shown = f.ActiveLookup();
    TGlyphRun own(&H.Doc());
    own.ClearAndInit(false);
    own.AddText(QStringLiteral("AV"), nullptr, f.BaseLayerInstance().Layer());
    own.Prepare(5000);
    TOpenTypeFeatureTagRecList tags;
    // The same steps as in Shape, but with the document's own set in place of the working copy.
    // The lookups are alike in content yet are different objects, so a jump that compared content
    // instead of identity would wrongly find a match here.
    for (int32_t s = 0; s < own.Count(); ++s) ApplyFeatureSetToRun(H.Doc().FeatureSet(), own.Items(s), tags, 0, true);
    auto* foreign = FirstOf<TOTLFDebugActionPair>(Trace(own));
    ASSERT_NE(foreign, nullptr);
    f.GoToTraceAction(foreign);
    EXPECT_EQ(f.ActiveLookup(), shown);
    EXPECT_EQ(f.FeaturesFrame()->Tree().SelectedNode(), before);
  });
}

TEST_F(OpenTypeDesignerNavigation, ANodeInAFeatureVariationSelectsTheVariation) {
  Open([this](TOpenTypeDesignerForm& f) {
    // At Black the wght 700..900 variation swaps dollar for dollar.heavy.
    f.fVariationBox->Rows().at(0)->Trackbar().setValue(900);
    TGlyphRun run(&H.Doc());
    // Shaping comes after the slider was moved because Shape takes the layer of that moment. 900
    // lies within 700..900, so the variation applies; at the default 400 it would not.
    Shape(f, run, QStringLiteral("$"));
    const std::vector<TOTLFDebugBase*> trace = Trace(run);
    TOTLFDebugBase* below = nullptr;
    // Looks for a variation node that has something below it and takes its first child. Starting
    // from the child shows that the variation is found from a node inside it, not just from the
    // variation node itself.
    for (TOTLFDebugBase* node : trace)
      if (dynamic_cast<TOTLFDebugVariation*>(node) && dynamic_cast<TOTLFDebugActions*>(node) &&
          static_cast<TOTLFDebugActions*>(node)->Count() > 0)
        below = static_cast<TOTLFDebugActions*>(node)->Items(0);
    ASSERT_NE(below, nullptr) << "the variation is traced";
    TDesignerNodeContext context;
    context.FromTraceNode(below);
    ASSERT_NE(context.Variation, nullptr);
    f.GoToTraceAction(below);
    const auto* selected = dynamic_cast<const TVariationNodeData*>(f.FeaturesFrame()->Tree().SelectedNode()->Data);
    ASSERT_NE(selected, nullptr);
    // The variation in the tree must be the object the context resolved to, so a neighbouring
    // variation of the same feature would fail.
    EXPECT_EQ(selected->Variation(), context.Variation);
  });
}

// The proofing window reports the chosen trace node through a callback, and the designer passes
// the node's internal index on to both of its glyph runs. A null node stands for no break point
// and is stored as -1.
TEST_F(OpenTypeDesignerNavigation, ABreakPointGoesToBothRunsAndNilGivesMinusOne) {
  Open([this](TOpenTypeDesignerForm& f) {
    TGlyphRun run(&H.Doc());
    Shape(f, run, QStringLiteral("office"));
    const std::vector<TOTLFDebugBase*> trace = Trace(run);
    auto* lookup = FirstOf<TOTLFDebugLookup>(trace);
    ASSERT_NE(lookup, nullptr);
    // An index above 0 can be mistaken neither for the -1 of no break point nor for a zero left
    // from initialisation.
    ASSERT_GT(lookup->InternalIndex(), 0);
    TOpenTypeDesignerProofingForm& proofing = *f.ProofingForm();
    // The callback is called directly with the proofing window as sender, so the test covers the
    // designer's side and needs no click in the trace.
    proofing.fDebugDataOnSetBreakPoint(&proofing, lookup);
    EXPECT_EQ(f.GlyphRunComplete().BreakPointIndex(), lookup->InternalIndex());
    EXPECT_EQ(f.GlyphRunBreakpoint().BreakPointIndex(), lookup->InternalIndex());
    proofing.fDebugDataOnSetBreakPoint(&proofing, nullptr);
    EXPECT_EQ(f.GlyphRunComplete().BreakPointIndex(), -1);
    EXPECT_EQ(f.GlyphRunBreakpoint().BreakPointIndex(), -1);
  });
}

TEST_F(OpenTypeDesignerNavigation, TheToolWindowTogglesShowAndHide) {
  Open([](TOpenTypeDesignerForm& f) {
    // The window is fetched through a function and both forms are seen as plain widgets, so one
    // loop can check the two of them. Title is compared as a prefix because the proofing title
    // goes on after the dash.
    struct TCase {
      const char* Action;
      std::function<QWidget*()> Window;
      const char* Title;
    };
    const TCase cases[] = {
        {"acProofing", [&f] { return static_cast<QWidget*>(f.ProofingForm()); },
         "OpenType Layout Feature Proofing - "},
        {"acExplorer", [&f] { return static_cast<QWidget*>(f.SearchForm()); }, "OpenType Explorer"},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Action);
      QWidget* window = c.Window();
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(window->windowTitle().startsWith(QString::fromLatin1(c.Title))) << window->windowTitle().toStdString();
      // The tool windows start hidden, so the first trigger has to show the window and the second
      // has to hide it again.
      EXPECT_FALSE(window->isVisible());
      QAction* action = f.FeaturesFrame()->Action(QString::fromLatin1(c.Action));
      ASSERT_NE(action, nullptr);
      action->trigger();
      EXPECT_TRUE(window->isVisible());
      action->trigger();
      EXPECT_FALSE(window->isVisible());
    }
  });
}

TEST_F(OpenTypeDesignerNavigation, AnExplorerPairNodeSelectsItsLookupAndPair) {
  Open([](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* kern = LookupNamed(set, QStringLiteral("KERN_PAIRS"));
    ASSERT_NE(kern, nullptr);
    TOpenTypeDesignerSearchForm& explorer = *f.SearchForm();
    explorer.show();
    QApplication::processEvents();
    // Setting the text and then calling UpdateExplorer brings the nodes up to date before they are
    // read, without relying on when the box reports its change.
    explorer.edSearch->setCurrentText(QStringLiteral("T"));
    explorer.UpdateExplorer();
    TOTLFExplorerGPOSPair* found = nullptr;
    for (TOTLFExplorerBase* node : explorer.VisibleNodes()) {
      auto* pair = dynamic_cast<TOTLFExplorerGPOSPair*>(node);
      if (!pair) continue;
      TDesignerNodeContext context;
      // T also stands in the class pair [R T] of KERN_CLASSES, so being a pair node is not enough.
      // The node is resolved to its lookup and kept only for KERN_PAIRS.
      context.FromExplorerNode(pair);
      if (context.Lookup == kern) found = pair;
    }
    ASSERT_NE(found, nullptr) << "T o is a pair of KERN_PAIRS";
    explorer.fExplorerDataOnSelectItem(&explorer, found, 0);
    EXPECT_EQ(f.ActiveLookup(), kern);
    auto* editor = dynamic_cast<TActiveGPOSPairData*>(f.ActiveData());
    ASSERT_NE(editor, nullptr);
    // Compares addresses: the explorer works on the same working copy as the editor, so both must
    // name the same pair object.
    EXPECT_EQ(editor->Pair(), found->GPOSPair());
    const auto* selected = dynamic_cast<const TLookupNodeData*>(f.FeaturesFrame()->Tree().SelectedNode()->Data);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Lookup(), kern);
  });
}

TEST_F(OpenTypeDesignerNavigation, ClearingALookupAsksAndLeavesOneEmptySelectedSubtable) {
  Open([](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* kern = LookupNamed(set, QStringLiteral("KERN_CLASSES"));
    ASSERT_NE(kern, nullptr);
    TVirtualKerningFeatureTree& tree = f.FeaturesFrame()->Tree();
    TFeatureTreeNode* node = LookupNode(tree, kern);
    ASSERT_NE(node, nullptr);
    // Focusing the node is what makes this the lookup the tree's actions work on. Events are
    // processed before the check that follows, so that the window has taken up the selection.
    tree.FocusNode(node, true);
    QApplication::processEvents();
    ASSERT_EQ(f.ActiveLookup(), kern);
    QAction* clear = f.FeaturesFrame()->Action(QStringLiteral("acClearLookup"));
    ASSERT_TRUE(clear->isEnabled());
    const QByteArray before = SetBytes(set);
    {
      qmtest::TMessages messages;
      // The answer is set before the trigger, since the question is asked and answered within it.
      // Each block has its own recorder, so the No given here cannot be left over for the second
      // question.
      messages.Answers = {TModalResult::mrNo};
      clear->trigger();
      ASSERT_EQ(messages.Seen, QStringList{QStringLiteral("Are you sure you want to clear this lookup table?")});
      EXPECT_EQ(messages.Buttons.first(), Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    }
    EXPECT_EQ(SetBytes(set), before);
    {
      qmtest::TMessages messages;
      messages.Answers = {TModalResult::mrYes};
      clear->trigger();
    }
    // One empty subtable remains, not none, so that the editor, the subtable box and
    // ActiveLookupSub still have something to refer to.
    ASSERT_EQ(kern->SubTables().Count(), 1);
    TAbstractFeatureSetLookupSub* sub = kern->SubTables().Items(0);
    EXPECT_TRUE(sub->GetEmpty());
    EXPECT_EQ(f.ActiveLookupSub(), sub);
    EXPECT_EQ(f.cmbSubTable->count(), 1);
    EXPECT_EQ(f.cmbSubTable->currentIndex(), 0);
    ASSERT_NE(f.ActiveData(), nullptr);
    // The editor must have moved on to the subtable that is left. Holding on to one that the
    // clearing removed would leave it working on an object outside the lookup.
    EXPECT_EQ(f.ActiveData()->LookupSub(), sub);
    EXPECT_NE(SetBytes(set), before);
  });
}

TEST_F(OpenTypeDesignerNavigation, BreakingClassesReadsTheLookupAgain) {
  Open([](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* kern = LookupNamed(set, QStringLiteral("KERN_CLASSES"));
    ASSERT_NE(kern, nullptr);
    TVirtualKerningFeatureTree& tree = f.FeaturesFrame()->Tree();
    TFeatureTreeNode* node = LookupNode(tree, kern);
    ASSERT_NE(node, nullptr);
    tree.FocusNode(node, true);
    QApplication::processEvents();
    // Sums over all subtables, since breaking the classes may spread the pairs over more than one.
    // The lookup is read anew at each call, so the same lambda serves before and after.
    const auto pairCount = [kern] {
      int32_t count = 0;
      for (int32_t i = 0; i < kern->SubTables().Count(); ++i) count += kern->SubTables().Items(i)->GetItemCount();
      return count;
    };
    // [R T] x [A V]: one class pair, four glyph pairs.
    ASSERT_EQ(pairCount(), 1);
    QAction* breakClasses = f.FeaturesFrame()->Action(QStringLiteral("acBreakClasses"));
    ASSERT_TRUE(breakClasses->isEnabled());
    breakClasses->trigger();
    // Two first glyphs times two second glyphs: R A, R V, T A and T V.
    EXPECT_EQ(pairCount(), 4);
    ASSERT_NE(f.ActiveData(), nullptr);
    // IndexOf is below 0 for a subtable that is not in the lookup, so this shows that the editor
    // was given one of the present subtables after the change.
    EXPECT_GE(kern->SubTables().IndexOf(f.ActiveData()->LookupSub()), 0);
    EXPECT_EQ(f.cmbSubTable->count(), kern->SubTables().Count());
  });
}

TEST_F(OpenTypeDesignerNavigation, ASliderOnAMasterSelectsItAndOneStepOffClearsIt) {
  Open([this](TOpenTypeDesignerForm& f) {
    ASSERT_FALSE(f.pnlVariations->isHidden());
    TFontMasters& masters = H.Doc().FontMasters();
    ASSERT_EQ(f.vstMasters->topLevelItemCount(), masters.Count());
    ASSERT_EQ(masters.Count(), 2);
    // Reads the Name column of each selected row. An empty list means that no master is selected,
    // as between two masters.
    const auto selectedNames = [&f] {
      QStringList names;
      for (QTreeWidgetItem* item : f.vstMasters->selectedItems()) names << item->text(2);
      return names;
    };
    // Opened on the default master.
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Regular")});
    EXPECT_EQ(f.BaseLayerInstance().Layer(), masters.DefaultMaster());
    QSlider& slider = f.fVariationBox->Rows().at(0)->Trackbar();
    EXPECT_EQ(slider.value(), 400);
    TAbstractFeatureSetLookup* kern = LookupNamed(*f.FeatureSet(), QStringLiteral("KERN_PAIRS"));
    ASSERT_NE(kern, nullptr);
    // Brings up an editor, because every case below also compares the layer that the editor works
    // on.
    f.LookupChanged(nullptr, kern);
    ASSERT_NE(f.ActiveData(), nullptr);
    struct TCase {
      int Position;
      const char* Selected;  // "" for none
    };
    // The cases run on one slider in this order, so each starts where the last one ended. 899 and
    // 401 are one step off a master and must clear the selection, 400 and the second 900 show that
    // it comes back, and 650 lies well between the two.
    const TCase cases[] = {{900, "Black"}, {899, ""}, {400, "Regular"}, {401, ""}, {650, ""}, {900, "Black"}};
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Position);
      slider.setValue(c.Position);
      const QString name = QString::fromLatin1(c.Selected);
      EXPECT_EQ(selectedNames(), name.isEmpty() ? QStringList() : QStringList{name});
      if (name.isEmpty()) {
        // Away from a master there is no existing layer to point to, so the instance owns one made
        // for the location. On a master it refers to the master itself, as the other branch
        // checks.
        EXPECT_TRUE(f.BaseLayerInstance().OwnsLayer()) << "an interpolated location";
      } else {
        TFontMaster* master = masters.Items(name == QLatin1String("Black") ? 1 : 0);
        // Confirms that the index chosen by name is the right master before its address is used as
        // the expected layer.
        ASSERT_EQ(master->GetName(), name);
        EXPECT_EQ(f.BaseLayerInstance().Layer(), master);
      }
      // The shown editor edits at the same place.
      EXPECT_TRUE(f.ActiveData()->BaseLayerInstance().Matches(f.BaseLayerInstance().Layer()));
    }
    // Choosing a master in the list moves the slider to it.
    QTreeWidgetItem* regular = f.vstMasters->topLevelItem(0);
    // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the tree widget. The slider still stands at 900 from the last case, so a click that did
    // nothing would be noticed.
    const QRect row = f.vstMasters->visualItemRect(regular);
    QTest::mouseClick(f.vstMasters->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Regular")});
    EXPECT_EQ(slider.value(), 400);
    EXPECT_EQ(f.BaseLayerInstance().Layer(), masters.DefaultMaster());
  });
}

TEST_F(OpenTypeDesignerNavigation, TheMastersBarAddsAndDeletesTheShownMastersValues) {
  Open([this](TOpenTypeDesignerForm& f) {
    TFontMasters& masters = H.Doc().FontMasters();
    ASSERT_EQ(masters.Count(), 2);
    TFontMaster* black = masters.Items(1);
    // Black must not be the default master, because Delete is expected to be refused for the
    // default in the first case below.
    ASSERT_FALSE(black->IsDefault());
    ASSERT_NE(f.tbMasters, nullptr);
    EXPECT_EQ(f.tbMasters->actions(), (QList<QAction*>{f.acLayerAdd, f.acLayerDelete}));
    // No lookup shown: nothing to add to.
    f.LookupChanged(nullptr, nullptr);
    EXPECT_FALSE(f.acLayerAdd->isEnabled());
    TAbstractFeatureSetLookup* kern = LookupNamed(*f.FeatureSet(), QStringLiteral("KERN_PAIRS"));
    ASSERT_NE(kern, nullptr);
    f.LookupChanged(nullptr, kern);
    auto* editor = dynamic_cast<TActiveGPOSPairData*>(f.ActiveData());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->Pair(), nullptr);
    // Tells whether the first side of the shown pair has a layer for Black, by address. The pair
    // is fetched from the editor at each call, so the answer follows the state after every
    // trigger.
    const auto hasBlack = [&] {
      const TGPOSValueLayers& layers = editor->Pair()->LayersFirst();
      for (int32_t i = 0; i < layers.Count(); ++i)
        if (layers.Items(i)->BaseLayer() == black) return true;
      return false;
    };
    QSlider& slider = f.fVariationBox->Rows().at(0)->Trackbar();
    // On the default master values can be added but not deleted, at 650 there is no master to add
    // to or delete from, and on Black both are possible. The last case leaves the slider at 900,
    // which the delete and add that follow depend on.
    const struct {
      int Position;
      bool Add, Delete;
    } cases[] = {{400, true, false}, {650, false, false}, {900, true, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Position);
      slider.setValue(c.Position);
      EXPECT_EQ(f.acLayerAdd->isEnabled(), c.Add);
      EXPECT_EQ(f.acLayerDelete->isEnabled(), c.Delete);
    }
    // At Black: its values go, and come back.
    f.acLayerDelete->trigger();
    EXPECT_FALSE(hasBlack());
    f.acLayerAdd->trigger();
    EXPECT_TRUE(hasBlack());
  });
}

TEST_F(OpenTypeDesignerNavigation, TheMastersListMarksOwnValuesAndShowsAnAmpersand) {
  TFontMasters& masters = H.Doc().FontMasters();
  ASSERT_EQ(masters.Count(), 2);
  // Renamed before the window opens, so the list is filled with the ampersand already in the name.
  masters.Items(1)->SetName(QStringLiteral("Black & Tan"));
  Open([&masters](TOpenTypeDesignerForm& f) {
    EXPECT_EQ(f.vstMasters->topLevelItem(1)->text(2), QStringLiteral("Black & Tan"));
    EXPECT_EQ(f.MasterCellText(1, 2), QStringLiteral("Black & Tan"));
    EXPECT_EQ(f.vstMasters->headerItem()->text(0), QStringLiteral("First"));
    EXPECT_EQ(f.vstMasters->headerItem()->text(2), QStringLiteral("Name"));
    // Both sides of the font's pairs have values on the default master
    // only; a value of the first side on Black shows in the first column,
    // in the second for a right-to-left lookup.
    struct TCase {
      const char* Lookup;
      const char* Black;  // columns 0 and 1
    };
    // Each string stands for columns 0 and 1, with a dot for an empty cell. The same layer is
    // added to the first side both times; the right-to-left lookup has its sides swapped in the
    // list, so the V moves from column 0 to column 1.
    const TCase cases[] = {{"KERN_PAIRS", "V."}, {"KERN_RTL", ".V"}};
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Lookup);
      TAbstractFeatureSetLookup* lookup = LookupNamed(*f.FeatureSet(), QString::fromLatin1(c.Lookup));
      ASSERT_NE(lookup, nullptr);
      f.LookupChanged(nullptr, lookup);
      auto* editor = dynamic_cast<TActiveGPOSPairData*>(f.ActiveData());
      ASSERT_NE(editor, nullptr);
      auto* sub = dynamic_cast<TGPOSPairLookupSub*>(editor->LookupSub());
      ASSERT_NE(sub, nullptr);
      ASSERT_GT(sub->Items().Count(), 0);
      TGPOSPair* pair = sub->Items().Items(0);
      // The marks describe the pair chosen in the editor, so the pair that is changed below must
      // be the selected one.
      editor->SetPair(pair);
      const auto marks = [&f](int aMaster) {
        QString text;
        for (int column : {0, 1}) {
          const QString cell = f.MasterCellText(aMaster, column);
          text += cell.isEmpty() ? QStringLiteral(".") : cell;
        }
        return text;
      };
      const int regular = masters.IndexOf(masters.DefaultMaster());
      // With exactly two masters the other index is 1 minus this one: 0 gives 1, and 1 gives 0.
      const int black = 1 - regular;
      EXPECT_EQ(marks(regular), QStringLiteral("VV"));
      EXPECT_EQ(marks(black), QStringLiteral(".."));
      // Makes sure that the mark expected afterwards comes from the layer added on the next line
      // and was not there before.
      ASSERT_EQ(pair->LayersFirst().FindByLayer(masters.Items(black)), nullptr);
      pair->LayersFirst().AddMaster(masters.Items(black));
      // No refresh is asked for after the layer is added, so the cell text has to come from the
      // pair's present layers.
      EXPECT_EQ(marks(black), QString::fromLatin1(c.Black));
    }
    // No page with values: no marks.
    f.LookupChanged(nullptr, nullptr);
    EXPECT_EQ(f.MasterCellText(0, 0), QString());
    // Drawn: "A&B" is wider than "AB" by the ampersand, where a mnemonic
    // would draw it as an underlined "AB".
    f.vstMasters->clearSelection();
    // Renames the second master, grabs the list as it is drawn and measures how far the ink
    // reaches in the Name column. The selection was cleared first so that the row is drawn on its
    // plain background.
    const auto inkWidth = [&f, &masters](const QString& aName) {
      masters.Items(1)->SetName(aName);
      QTreeWidgetItem* item = f.vstMasters->topLevelItem(1);
      const QRect row = f.vstMasters->visualItemRect(item);
      const QImage image = f.vstMasters->viewport()->grab().toImage();
      // Starting at the left edge of column 2 keeps the marks of the first two columns out of the
      // measurement.
      const int left = f.vstMasters->header()->sectionViewportPosition(2);
      // Widget coordinates are logical while the image has device pixels. At a ratio of 2, a row
      // from 20 to 38 is scanned from 40 to 76.
      const double ratio = image.devicePixelRatio();
      // The background colour is sampled near the right edge, just below the top of the row, where
      // a short name does not reach. Every pixel of another colour counts as ink.
      const QRgb background = image.pixel(image.width() - 2, int((row.top() + 1) * ratio));
      int first = -1, last = -1;
      for (int y = int(row.top() * ratio); y < int(row.bottom() * ratio); ++y)
        for (int x = int(left * ratio); x < image.width() - 1; ++x)
          if (image.pixel(x, y) != background) {
            if (first < 0 || x < first) first = x;
            last = std::max(last, x);
          }
      // Gives the distance between the outermost ink columns: ink from 10 to 24 gives 14. Without
      // ink, first stays -1 and the result is 0.
      return first < 0 ? 0 : last - first;
    };
    const int plain = inkWidth(QStringLiteral("AB"));
    const int ampersand = inkWidth(QStringLiteral("A&B"));
    // Without this, an empty picture for "AB" would give 0 and make the comparison below easy to
    // pass.
    EXPECT_GT(plain, 0);
    EXPECT_GT(ampersand, plain + 3);
  });
}

TEST_F(OpenTypeDesignerNavigation, AFontWithoutVariationsShowsNoMastersList) {
  // Uses a harness of its own because Open works on the fixture font. The window body, the ran
  // flag and the closing reject are therefore repeated here.
  qmtest::TActionHarness plain;
  QString skip;
  if (!plain.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
  TNavigationUI ui;
  plain.Manager.SetUIService(&ui);
  bool ran = false;
  ui.OnDesigner = [&ran](TOpenTypeDesignerForm& f) {
    ran = true;
    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(f.pnlVariations->isHidden());
    EXPECT_FALSE(f.vstMasters->isVisible());
    // Its splitter handle goes with it: the feature list starts at the left.
    ASSERT_EQ(f.SpTBXSplitter2->count(), 2);
    // In a QSplitter, handle(1) is the one between the first and the second widget, so it belongs
    // to the hidden masters panel. With both gone, the second widget has to begin at x 0.
    EXPECT_FALSE(f.SpTBXSplitter2->handle(1)->isVisible());
    EXPECT_EQ(f.SpTBXSplitter2->widget(1)->x(), 0);
    f.reject();
  };
  plain.Manager.ShowOpenTypeDesigner(false);
  EXPECT_TRUE(ran);
}

TEST_F(OpenTypeDesignerNavigation, TheCodeEditorOnALookupPutsTheCompiledOneInItsPlace) {
  Open([](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* kern = LookupNamed(set, QStringLiteral("KERN_PAIRS"));
    ASSERT_NE(kern, nullptr);
    // Position and count are noted while the old lookup is still in the list; later they are the
    // means to find its successor.
    const int32_t index = set.Lookups().IndexOf(kern);
    const int32_t lookups = set.Lookups().Count();
    TVirtualKerningFeatureTree& tree = f.FeaturesFrame()->Tree();
    TFeatureTreeNode* node = LookupNode(tree, kern);
    ASSERT_NE(node, nullptr);
    tree.FocusNode(node, true);
    QApplication::processEvents();
    QAction* codeEditor = f.FeaturesFrame()->Action(QStringLiteral("acCodeEditor"));
    ASSERT_TRUE(codeEditor->isEnabled());
    // Cancel: the copy stays as it was.
    const QByteArray before = SetBytes(set);
    TAbstractFeatureSetLookup* given = nullptr;
    // Replaces running the editor as a dialog. The false result stands for Cancel, and given
    // records which lookup the editor was opened on.
    f.RunCodeEditor = [&given](TCodeEditorForm& aEditor) {
      given = aEditor.ActiveLookup();
      return false;
    };
    codeEditor->trigger();
    EXPECT_EQ(given, kern);
    EXPECT_EQ(SetBytes(set), before);
    // The window's own action works on the lookup shown.
    given = nullptr;
    ASSERT_TRUE(f.acCodeEditor->isEnabled());
    f.acCodeEditor->trigger();
    EXPECT_EQ(given, kern);
    // OK: the compiled lookup stands where the old one stood, in the list
    // and in its features, and is shown.
    std::vector<TOpenTypeFeature*> features;
    // Collected before the replacement, since the old lookup can no longer be found in the
    // features afterwards. The assertion below keeps the later loop from passing over an empty
    // list.
    for (int32_t i = 0; i < set.Features().Count(); ++i)
      if (set.Features().Items(i)->Lookups().IndexOf(kern) >= 0) features.push_back(set.Features().Items(i));
    ASSERT_FALSE(features.empty());
    f.RunCodeEditor = [](TCodeEditorForm& aEditor) {
      aEditor.accept();
      // The result is read back instead of returning true outright, so an accept that the editor
      // does not carry through counts as Cancel.
      return aEditor.result() == QDialog::Accepted;
    };
    codeEditor->trigger();
    // The same count shows that the compiled lookup took the old one's place and was not added
    // beside it.
    ASSERT_EQ(set.Lookups().Count(), lookups);
    TAbstractFeatureSetLookup* compiled = set.Lookups().Items(index);
    EXPECT_NE(compiled, kern);
    EXPECT_EQ(compiled->GetInternalLookupType(), lookuptype::PairAdjustment);
    for (TOpenTypeFeature* feature : features) {
      // From the replacement on, the test uses kern as an address to compare and does not read
      // through it, because the old lookup is no longer part of the set.
      EXPECT_LT(feature->Lookups().IndexOf(kern), 0);
      EXPECT_GE(feature->Lookups().IndexOf(compiled), 0);
    }
    EXPECT_EQ(f.ActiveLookup(), compiled);
    EXPECT_EQ(f.pcEditor->currentIndex(), depPair);
    ASSERT_NE(f.ActiveData(), nullptr);
    EXPECT_EQ(f.ActiveData()->Lookup(), compiled);
    int32_t pairs = 0;
    for (int32_t i = 0; i < compiled->SubTables().Count(); ++i) pairs += compiled->SubTables().Items(i)->GetItemCount();
    // KERN_PAIRS holds two pairs, among them A V and T o, and both must survive the way through
    // code and back.
    EXPECT_EQ(pairs, 2);
    const auto* selected = dynamic_cast<const TLookupNodeData*>(tree.SelectedNode()->Data);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Lookup(), compiled);
  });
}

TEST_F(OpenTypeDesignerNavigation, AutoKerningAnExistingLookupRunsOnlyAfterTheWizardsOk) {
  Open([this](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* kern = LookupNamed(set, QStringLiteral("KERN_PAIRS"));
    ASSERT_NE(kern, nullptr);
    TVirtualKerningFeatureTree& tree = f.FeaturesFrame()->Tree();
    TFeatureTreeNode* node = LookupNode(tree, kern);
    ASSERT_NE(node, nullptr);
    tree.FocusNode(node, true);
    QApplication::processEvents();
    QAction* autoKern = f.FeaturesFrame()->Action(QStringLiteral("acAutoKern"));
    ASSERT_TRUE(autoKern->isEnabled());
    const QByteArray before = SetBytes(set);
    QString caption;
    // The answer is arranged before the trigger, because the wizard opens and has to be closed
    // within it.
    designertest::AnswerNextDialog<TAutoKernExForm>([&caption](TAutoKernExForm& w) {
      caption = w.windowTitle();
      w.reject();
    });
    autoKern->trigger();
    EXPECT_EQ(caption, QStringLiteral("Automatic Kerning Wizard"));
    EXPECT_EQ(SetBytes(set), before);
    // The log keeps growing during the test, so the absence of the entry has to be checked before
    // the run that does generate kerning.
    EXPECT_FALSE(UI.Log.contains(QStringLiteral("progress: Generating kerning")));
    // Finish: the pairs get optical values, the pair editor reads them again.
    int page = -1;
    // page starts at -1, so a wizard that never opened would fail the check for page 0. A single
    // Next on that first page is enough to start the kerning.
    designertest::AnswerNextDialog<TAutoKernExForm>([&page](TAutoKernExForm& w) {
      page = w.CurrentPage();
      w.btnNextClick();
    });
    autoKern->trigger();
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(UI.Log.contains(QStringLiteral("progress: Generating kerning")));
    EXPECT_NE(SetBytes(set), before);
    // The lookup still has its two pairs: their values are new, but no pair was added or removed.
    EXPECT_EQ(kern->SubTables().Items(0)->GetItemCount(), 2);
    ASSERT_NE(f.ActiveData(), nullptr);
    EXPECT_EQ(f.ActiveData()->Lookup(), kern);
    EXPECT_EQ(f.ActiveData()->LookupSub(), kern->SubTables().Items(0));
  });
}

TEST_F(OpenTypeDesignerNavigation, EachKindOfTraceActionSelectsItsItemOnItsPage) {
  Open([this](TOpenTypeDesignerForm& f) {
    TGlyphRun run(&H.Doc());
    // "Vac": the chained rule V a' c; "office": f_f_i; "é": e with acutecomb on it.
    Shape(f, run, QStringLiteral("Vac office \u00E9"));
    const std::vector<TOTLFDebugBase*> trace = Trace(run);
    // The first node of the trace whose class aTest accepts, in a lookup of aKind.
    const auto find = [&trace](int aKind, const std::function<bool(TOTLFDebugBase*)>& aTest) -> TOTLFDebugBase* {
      // The class of a node is not enough, as one class of action can come from several kinds of
      // lookup. The node is therefore also resolved to its lookup, and nodes without one are
      // passed over.
      for (TOTLFDebugBase* node : trace) {
        if (!aTest(node)) continue;
        TDesignerNodeContext context;
        context.FromTraceNode(node);
        if (context.Lookup && context.Lookup->GetInternalLookupType() == aKind) return node;
      }
      return nullptr;
    };
    // A missing glyph becomes "-", so a wrong selection shows up as a failed comparison and not as
    // a null access.
    const auto name = [](TGlyphContainer* aGlyph) { return aGlyph ? aGlyph->Name() : QStringLiteral("-"); };

    // find returns the base class, so the node is cast again here. A dynamic_cast of nullptr is
    // nullptr, so the one assertion below covers both a missing node and a wrong class.
    auto* ligature = dynamic_cast<TOTLFDebugActionSubstitution*>(find(lookuptype::Ligature, [](TOTLFDebugBase* aNode) {
      return dynamic_cast<TOTLFDebugActionSubstitution*>(aNode) != nullptr;
    }));
    ASSERT_NE(ligature, nullptr);
    f.GoToTraceAction(ligature);
    EXPECT_EQ(f.pcEditor->currentIndex(), depSimple);
    // The active data is fetched after the jump and again after the later ones, since each jump
    // leads to another page with its own editor class.
    auto* simple = dynamic_cast<TActiveGSUBSimpleData*>(f.ActiveData());
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(static_cast<const TAbstractFeatureSetObject*>(simple->SelectedItem()), ligature->fGSUBSimpleItem);
    EXPECT_EQ(name(simple->GlyphOutput()), QStringLiteral("f_f_i"));

    auto* mark = dynamic_cast<TOTLFDebugActionMark*>(find(lookuptype::MarkToBase, [](TOTLFDebugBase* aNode) {
      return dynamic_cast<TOTLFDebugActionMark*>(aNode) != nullptr;
    }));
    ASSERT_NE(mark, nullptr);
    f.GoToTraceAction(mark);
    EXPECT_EQ(f.pcEditor->currentIndex(), depMarkToBase);
    auto* marks = dynamic_cast<TActiveGPOSMarkData*>(f.ActiveData());
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(name(marks->GlyphLeft()), QStringLiteral("e"));
    EXPECT_EQ(name(marks->GlyphRight()), QStringLiteral("acutecomb"));
    // The glyph on the right is a member of a mark class, and the editor must have chosen the
    // class that the trace recorded, not merely the glyph.
    EXPECT_EQ(static_cast<const TGlyphClass*>(marks->GroupRight()), mark->fGroupSecond);

    auto* match = find(lookuptype::ChainingContext, [](TOTLFDebugBase* aNode) {
      return dynamic_cast<TOTLFDebugActionRuleMatch*>(aNode) != nullptr;
    });
    ASSERT_NE(match, nullptr);
    f.GoToTraceAction(match);
    EXPECT_EQ(f.pcEditor->currentIndex(), depChainedContext);
    auto* chain = dynamic_cast<TActiveChainedContextData*>(f.ActiveData());
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(chain->SelectedRule(), nullptr);
    // The match node says that a rule applied; which rule it was stands in its parent node, whose
    // reference gives the rule object to compare with the editor's selection.
    const auto* rule = dynamic_cast<const TOTLFDebugContextRule*>(match->Parent());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(static_cast<const TAbstractFeatureSetObject*>(chain->SelectedRule()), rule->ContextRule().Object);
  });
}
