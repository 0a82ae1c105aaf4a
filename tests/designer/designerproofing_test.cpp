// The proofing window over NotoSans-Regular's trace of "office" (the
// ligature f_f_i and a kerning lookup that matches nothing), offscreen. The
// test answers the window's break point requests as the designer does: both
// runs shaped again with the node's number as break point, then handed back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "designer/designerproofingfrm.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"
#include "support/actionharness.h"

using namespace qm;

namespace {

// Holds the five proofing settings as they were when the object was made and writes them back when
// it goes. The settings object is shared by the whole process, and a window writes its own values
// there when it closes, so without this one test's choices would reach the next.
struct TSavedProofingSettings {
  // The reference stands first because the initialisers below read through it, and members are
  // initialised in the order of their declaration.
  TAppSettings& s = AppSettings();
  bool Filter = s.OpenTypeProofingFilter, Compact = s.OpenTypeProofingCompact, Fill = s.OpenTypeProofingSpecialFill;
  int32_t Size = s.OpenTypeProofingFontSize, Height = s.OpenTypeProofingPreviewHeight;
  ~TSavedProofingSettings() {
    s.OpenTypeProofingFilter = Filter;
    s.OpenTypeProofingCompact = Compact;
    s.OpenTypeProofingSpecialFill = Fill;
    s.OpenTypeProofingFontSize = Size;
    s.OpenTypeProofingPreviewHeight = Height;
  }
};

// The harness and its open font are shared by the suite, while the window, the two runs and the
// list of requests are new for each test. A test usually calls Open, triggers something in the
// window, then compares Requests, Rows() or the output line. The window's request is answered
// inside the trigger, so the results can be read on the next line.
class DesignerProofing : public ::testing::Test {
 protected:
  // The font is opened once for the suite. A failure is only remembered in Opened here; SetUp
  // turns it into a skip for each test.
  static void SetUpTestSuite() {
    Harness = new qmtest::TActionHarness();
    QString skip;
    Opened = Harness->OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip);
  }
  static void TearDownTestSuite() {
    delete Harness;
    Harness = nullptr;
  }

  // Runs after the fixture's constructor, so Saved already holds the old values when they are
  // overwritten here. It also runs before a test makes its window, which takes its toggles, text
  // size and preview height from these settings.
  void SetUp() override {
    if (!Opened) GTEST_SKIP() << "fonts-noto-core is not installed";
    TAppSettings& s = AppSettings();
    s.OpenTypeProofingFilter = true;
    s.OpenTypeProofingCompact = false;
    s.OpenTypeProofingSpecialFill = false;
    s.OpenTypeProofingFontSize = 200;
    s.OpenTypeProofingPreviewHeight = 300;
  }
  void TearDown() override { Form.reset(); }

  // The window shown, given the runs of the text shaped completely.
  void Open(bool aAnswerRequests = true) {
    // The window gets the layer that Shape also gives to the runs, so both sides speak of the same
    // glyphs.
    Form = std::make_unique<TOpenTypeDesignerProofingForm>(nullptr, Harness->Manager, &Doc().LayerInstance());
    if (aAnswerRequests)
      Form->fDebugDataOnSetBreakPoint = [this](TOpenTypeDesignerProofingForm*, TOTLFDebugBase* aNode) {
        // A null node means complete shaping and is noted as -1, the same number Shape takes for
        // "no break point". Node numbers start at 1, so the two can't be confused.
        Requests.push_back(aNode ? aNode->InternalIndex() : -1);
        Shape(aNode ? aNode->InternalIndex() : -1);
      };
    Form->resize(900, 800);
    Form->show();
    // The wait comes before the first Shape because a window that isn't shown builds no tree.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Shape(-1);
  }
  // Fills both runs with the same text and break point; the flag given to ClearAndInit is the only
  // difference between them. The tree comes from Complete and goes on past the break point, while
  // the output line and the preview come from Breakpoint. With break point 34, for example, the
  // tree still has ten rows but the output reads /o/f/f/i/c/e.
  void Shape(int32_t aBreakPoint) {
    for (TGlyphRun* run : {&Complete, &Breakpoint}) {
      run->ClearAndInit(run == &Breakpoint);
      // Complete gets the number as well, which is why tests can read the current break point back
      // from it.
      run->SetBreakPoint(aBreakPoint);
      run->AddText(Text, nullptr, Doc().LayerInstance().Layer());
      run->Prepare(5000);
      TOpenTypeFeatureTagRecList tags;
      for (int s = 0; s < run->Count(); ++s) ApplyFeatureSetToRun(Doc().FeatureSet(), run->Items(s), tags, 0, true);
    }
    // The window is given the addresses of the fixture's own runs. They are refilled in place by a
    // later Shape and live longer than the window.
    Form->UpdateGlyphRunComplete(&Complete);
    Form->UpdateGlyphRunBreakPoint(&Breakpoint);
  }
  TFontContainer& Doc() { return Harness->Doc(); }

  // The rows shown, indented two blanks a level, with their numbers.
  QStringList Rows() const {
    QStringList rows;
    QTreeView& view = *Form->vstProofing;
    // A std::function, since a lambda held in auto can't call itself by name.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& aParent, int aDepth) {
      for (int r = 0; r < view.model()->rowCount(aParent); ++r) {
        // Skipping a hidden row skips its whole subtree too. A row that is merely collapsed isn't
        // hidden in this sense, so its children are still listed.
        if (view.isRowHidden(r, aParent)) continue;
        const QModelIndex index = view.model()->index(r, 0, aParent);
        // The number is the node's own from the trace, not the row's position, so it stays the
        // same when the filter or Compact takes rows away. A node at depth 2 gets four blanks in
        // front.
        rows << QString(aDepth * 2, QLatin1Char(' ')) +
                    QStringLiteral("%1 #%2").arg(index.data().toString()).arg(Form->NodeAt(index)->InternalIndex());
        walk(index, aDepth + 1);
      }
    };
    walk(QModelIndex(), 0);
    return rows;
  }
  // Searches the model depth first and doesn't ask whether a row is hidden, so a filtered row is
  // found as well. An unknown number gives an invalid index. Call it again after each new shaping
  // instead of keeping the index, since the tree may have been rebuilt.
  QModelIndex RowOf(int32_t aNumber) const {
    QTreeView& view = *Form->vstProofing;
    std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& aParent) -> QModelIndex {
      for (int r = 0; r < view.model()->rowCount(aParent); ++r) {
        const QModelIndex index = view.model()->index(r, 0, aParent);
        if (Form->NodeAt(index)->InternalIndex() == aNumber) return index;
        // A valid index from below ends the search at each level on the way up.
        if (QModelIndex below = find(index); below.isValid()) return below;
      }
      return {};
    };
    return find(QModelIndex());
  }
  // The drawn box of the break-point run's glyph at aIndex, in the
  // preview's pixels (the run is laid out in device pixels).
  QRect Box(int aIndex) {
    // Indices count the glyphs after shaping: for "office" they are 0 o, 1 f_f_i, 2 c and 3 e. The
    // run's first item is enough because the test texts are in one script.
    TGlyphPositioning* glyph = Breakpoint.Items(0)->Items(aIndex);
    const TDoubleRect& box = glyph->RetrieveBoundingBox();
    const double ratio = Form->imPreview->devicePixelRatioF();
    // Turns device pixels into the widget's own, in which mouse positions are given: at a ratio of
    // 1.5 an edge at 300 becomes 200.
    auto at = [ratio](double aValue) { return int(std::nearbyint(aValue / ratio)); };
    // Top and Bottom are sorted because a QRect needs the smaller y first, whichever way the
    // glyph's axis runs. Built from two points, the rectangle includes both corners, so right() is
    // the rounded right edge itself.
    return QRect(QPoint(at(box.Left), at(std::min(box.Top, box.Bottom))),
                 QPoint(at(box.Right), at(std::max(box.Top, box.Bottom))));
  }
  // Keeps the order in which the glyphs were picked, so the tests can tell an added glyph from a
  // replaced one.
  QStringList FilterNames() const {
    QStringList names;
    for (int32_t i = 0; i < Form->FilterList().Count(); ++i) names << Form->FilterList().Items(i)->GlyphName();
    return names;
  }
  // A move without a button held, delivered at once.
  void Hover(const QPoint& aAt) {
    QMouseEvent move(QEvent::MouseMove, QPointF(aAt), Form->imPreview->mapToGlobal(QPointF(aAt)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Form->imPreview, &move);
  }
  // The modifiers go with the press and the release; QTest::mouseMove takes none. Whether the
  // gesture counts as a click or a band depends on the distance between the two points.
  void Drag(const QPoint& aFrom, const QPoint& aTo, Qt::KeyboardModifiers aModifiers = {}) {
    QTest::mousePress(Form->imPreview, Qt::LeftButton, aModifiers, aFrom);
    QTest::mouseMove(Form->imPreview, aTo);
    QTest::mouseRelease(Form->imPreview, Qt::LeftButton, aModifiers, aTo);
  }

  static inline qmtest::TActionHarness* Harness = nullptr;
  static inline bool Opened = false;
  // Read by Shape each time, so a test that wants another text must set it before Open.
  QString Text = QStringLiteral("office");
  // Declared before Form and so destroyed after it: the old settings are written back once the
  // window has stored its own.
  TSavedProofingSettings Saved;
  TGlyphRun Complete{&Harness->Doc()};
  TGlyphRun Breakpoint{&Harness->Doc()};
  std::unique_ptr<TOpenTypeDesignerProofingForm> Form;
  // One entry for each request since the last clear, in order, with -1 for complete shaping.
  std::vector<int32_t> Requests;
};

// What the tree shows while the filter holds f_f_i: the substitution that made it and the nodes
// above that one. Input, Output and the kerning branch are hidden, and the numbers match those of
// the full tree.
const QStringList kLigatureChain{
    "Cluster: Latin - using features from Latin (latn) Default #1",
    "  StandardLigatures (liga) #33",
    "    Ligature7 (Ligature) #34",
    "      Index 1 : f f i  -> f_f_i #36",
};

}  // namespace

// Gaps in the numbers are trace nodes without a row. Between lookup 34 and its rule 36, for
// example, lies 35, the single subtable that is left out.
TEST_F(DesignerProofing, OneSubtableLookupsShowTheirRulesDirectlyAndCompactLeavesOutSubtablesAndInfoLines) {
  Open();
  // Compact off: the ligature lookup's one subtable is left out, the
  // kerning lookup's second of several is shown.
  EXPECT_EQ(Rows(), (QStringList{
                        "Cluster: Latin - using features from Latin (latn) Default #1",
                        "  Input: /o/f/f/i/c/e #2",
                        "  StandardLigatures (liga) #33",
                        "    Ligature7 (Ligature) #34",
                        "      Index 1 : f f i  -> f_f_i #36",
                        "  Kerning (kern) #37",
                        "    PairAdjustment1 (PairAdjustment) #71",
                        "      Subtable 2 (556/30998) #73",
                        "        Info: Class based match for first KernClass_b - Index 0 : o #74",
                        "  Output: /o/f_f_i/c/e #95",
                    }));
  // Compact takes away rows 73 and 74, so ten rows become eight. The kerning lookup stays although
  // nothing is left under it.
  Form->acCompact->trigger();
  EXPECT_TRUE(Form->CompactOn());
  EXPECT_EQ(Rows(), (QStringList{
                        "Cluster: Latin - using features from Latin (latn) Default #1",
                        "  Input: /o/f/f/i/c/e #2",
                        "  StandardLigatures (liga) #33",
                        "    Ligature7 (Ligature) #34",
                        "      Index 1 : f f i  -> f_f_i #36",
                        "  Kerning (kern) #37",
                        "    PairAdjustment1 (PairAdjustment) #71",
                        "  Output: /o/f_f_i/c/e #95",
                    }));
  Form->acCompact->trigger();
  EXPECT_EQ(Rows().size(), 10);
  EXPECT_EQ(Form->vstProofing->sizeHintForRow(0), 17);
  // Each row's picture: the program's icon for the node's kind.
  auto image = [](const QVariant& aIcon) { return aIcon.value<QIcon>().pixmap(16).toImage(); };
  // Rendered images are compared because QIcon has no equality operator.
  for (auto [number, icon] : std::vector<std::pair<int32_t, int>>{
           {1, iiLanguage}, {33, iiFeature}, {34, iiLookupLigature}, {71, iiLookupPairPos}})
    EXPECT_EQ(image(RowOf(number).data(Qt::DecorationRole)), dm().ilIcons16.Pixmap(icon).toImage()) << number;
  // Input, rule, subtable and output rows give no decoration value at all, which isn't the same as
  // an empty icon.
  for (int32_t number : {2, 36, 73, 95}) EXPECT_FALSE(RowOf(number).data(Qt::DecorationRole).isValid()) << number;
}

// The two escaped bytes are U+0301 in UTF-8, so the text is two characters and must be set before
// Open shapes it. The trace has a lookup called from inside another, which the ligature text
// doesn't offer.
TEST_F(DesignerProofing, AContextRuleShowsItsMatchWithTheNestedLookupAndCompactKeepsOnlyTheMatch) {
  // i and a combining acute, left uncomposed: the chained rule of ccmp
  // calls the dotless i substitution.
  Text = QString::fromUtf8("i\xcc\x81");
  Open();
  EXPECT_EQ(Rows(), (QStringList{
                        "Cluster: Latin - using features from Latin (latn) Default #1",
                        "  Input: /i/acutecomb #2",
                        "  GlyphCompositionDecomposition4 (ccmp) #3",
                        "    ChainingContext1 (ChainingContext) #6",
                        "      Subtable 1 (20) #7",
                        "        Rule 1 #8",
                        "          Match index 0 : Input: i LookAhead: acutecomb #9",
                        "            SingleSubstitution2 (SingleSubstitution) (SequenceIndex = 0) #10",
                        "              Index 0 : i -> dotlessi #12",
                        "  MarkPositioning (mark) #44",
                        "    MarkToBase1 (MarkToBase) #45",
                        "      Index 0 1 : dotlessi acutecomb -> (401, 0) #47",
                        "  Output: /dotlessi/acutecomb #59",
                    }));
  // Compact lifts the children of a left-out row instead of losing them. The subtable and "Rule 1"
  // go, so the match line moves from level 5 to level 3 and its nested lookup follows from 6 to 4.
  Form->acCompact->trigger();
  EXPECT_EQ(Rows(), (QStringList{
                        "Cluster: Latin - using features from Latin (latn) Default #1",
                        "  Input: /i/acutecomb #2",
                        "  GlyphCompositionDecomposition4 (ccmp) #3",
                        "    ChainingContext1 (ChainingContext) #6",
                        "      Match index 0 : Input: i LookAhead: acutecomb #9",
                        "        SingleSubstitution2 (SingleSubstitution) (SequenceIndex = 0) #10",
                        "          Index 0 : i -> dotlessi #12",
                        "  MarkPositioning (mark) #44",
                        "    MarkToBase1 (MarkToBase) #45",
                        "      Index 0 1 : dotlessi acutecomb -> (401, 0) #47",
                        "  Output: /dotlessi/acutecomb #59",
                    }));
  // The lookup steps go into the nested lookup; a rule match is no action.
  std::vector<int32_t> lookups, actions;
  // Three lookups are in the trace, so the fourth step finds none and asks for complete shaping.
  // That clears the break point, and the loop over the actions below starts from the top again.
  for (int i = 0; i < 4; ++i) {
    Form->acNextLookup->trigger();
    lookups.push_back(Requests.back());
  }
  for (int i = 0; i < 3; ++i) {
    Form->acNextMatch->trigger();
    actions.push_back(Requests.back());
  }
  EXPECT_EQ(lookups, (std::vector<int32_t>{6, 10, 45, -1}));
  // Node 9, the rule's match, isn't among them: the first action is 12, the substitution inside
  // the nested lookup.
  EXPECT_EQ(actions, (std::vector<int32_t>{12, 47, -1}));
  // At the mark lookup the substitution is made, the mark not yet placed.
  Form->acPreviousLookup->trigger();
  // Going back from complete shaping starts at the end of the trace, so the last lookup, 45, is
  // reached first.
  EXPECT_EQ(Requests.back(), 45);
  EXPECT_EQ(Form->edPreviewOutput->text(), "/dotlessi/acutecomb");
}

// A break point on a lookup stops before that lookup is applied, and one on an action stops after
// it. That is why 34 shows three separate letters, while 36 and 71 show the ligature.
TEST_F(DesignerProofing, StepsWalkLookupsAndActionsAndEndInCompleteShapingOrStay) {
  Open();
  ASSERT_EQ(Form->edPreviewOutput->text(), "/o/f_f_i/c/e");
  struct TStep {
    QAction* Action;
    int32_t Request;  // -1: complete shaping; -2: nothing asked
    const char* Output;
  };
  // From no break point, each forward step over the lookups, then past the last.
  for (const TStep& step :
       {TStep{Form->acNextLookup, 34, "/o/f/f/i/c/e"}, TStep{Form->acNextLookup, 71, "/o/f_f_i/c/e"},
        TStep{Form->acNextLookup, -1, "/o/f_f_i/c/e"}}) {
    // Cleared in each round, so the comparison covers this step alone and would also notice a
    // second request.
    Requests.clear();
    step.Action->trigger();
    ASSERT_EQ(Requests, (std::vector<int32_t>{step.Request}));
    EXPECT_EQ(Form->edPreviewOutput->text(), QString::fromLatin1(step.Output));
  }
  // Backwards from no break point the last lookup comes first; before the
  // first lookup nothing is asked and the break point stays.
  for (const TStep& step : {TStep{Form->acPreviousLookup, 71, ""}, TStep{Form->acPreviousLookup, 34, ""},
                            TStep{Form->acPreviousLookup, -2, ""}}) {
    Requests.clear();
    step.Action->trigger();
    // The marker -2 becomes an empty list, as -1 is already taken by a real request.
    EXPECT_EQ(Requests, step.Request == -2 ? std::vector<int32_t>{} : std::vector<int32_t>{step.Request});
  }
  // The third backward step asked for nothing, so no new shaping took place and both runs still
  // stop at 34.
  EXPECT_EQ(Complete.BreakPointIndex(), 34);
  EXPECT_EQ(Form->edPreviewOutput->text(), "/o/f/f/i/c/e");
  // The actions: the ligature is the one; the break point on it shows it made.
  Requests.clear();
  Form->acNextMatch->trigger();
  Form->acPreviousMatch->trigger();
  Form->acNextMatch->trigger();
  // Three steps give two requests. From 34 the next action is 36; no action lies before 36, so the
  // backward step asks nothing; the last step finds no action after 36 and asks for complete
  // shaping.
  EXPECT_EQ(Requests, (std::vector<int32_t>{36, -1}));
  Requests.clear();
  Form->acNextMatch->trigger();
  EXPECT_EQ(Requests, (std::vector<int32_t>{36}));
  EXPECT_EQ(Form->edPreviewOutput->text(), "/o/f_f_i/c/e");
  Form->acComplete->trigger();
  EXPECT_EQ(Requests.back(), -1);
  EXPECT_EQ(Complete.BreakPointIndex(), -1);
}

// A shaped text ends in an Output node, so its last node is never an action. This trace ends in
// one, which shows that a backward step without a break point begins with the nodes before the
// last.
TEST_F(DesignerProofing, WithoutABreakPointABackwardStepNeverTakesTheLastNodeItself) {
  // A trace that ends in an action, made by hand: segment 1, feature 2,
  // lookup 3, subtable 4, substitution 5.
  TGlyphRun run(nullptr);
  // The run has no font behind it, so the script segment is added by hand and its debug data
  // filled directly. The order of the calls gives the nesting: each node stored here goes one
  // level below the one before it.
  TScriptSegment* segment = run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
  TOTLFDebugData& data = *segment->DebugData();
  segment->Start();
  data.StoreFeature(TOTLFDebugRef{nullptr, FeatureTag("liga").Signature}, {});
  data.StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);
  data.StoreLookupSub(TOTLFDebugRef{nullptr, 10});
  data.StoreSubstitution(0, nullptr, nullptr, nullptr, QStringLiteral("a"), QStringLiteral("b"));
  Form = std::make_unique<TOpenTypeDesignerProofingForm>(nullptr, Harness->Manager, &Doc().LayerInstance());
  Form->fDebugDataOnSetBreakPoint = [this](TOpenTypeDesignerProofingForm*, TOTLFDebugBase* aNode) {
    // The request is only noted, not answered, so this trace stays as it was made.
    Requests.push_back(aNode ? aNode->InternalIndex() : -1);
  };
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  // Only the complete run is handed over; that is enough for the tree and the steps.
  Form->UpdateGlyphRunComplete(&run);
  ASSERT_EQ(Rows().size(), 5);
  // Makes sure the action really is the last node, without which the test would say nothing.
  ASSERT_TRUE(Rows().last().endsWith(QStringLiteral("#5")));
  Form->acPreviousMatch->trigger();
  EXPECT_TRUE(Requests.empty());
  Form->acPreviousLookup->trigger();
  Form->acNextMatch->trigger();
  // Going back finds lookup 3, which lies before the last node, and going forward does reach
  // action 5.
  EXPECT_EQ(Requests, (std::vector<int32_t>{3, 5}));
  // The run is a local and ends with this function, while TearDown comes later. The window must
  // therefore go first.
  Form.reset();
}

// The break point node itself belongs to the coloured part: with 34 chosen, 34 is blue and 36 is
// not.
TEST_F(DesignerProofing, TheBreakPointColoursTheNodesUpToItLightBlueAndTheRestInTheWindowColour) {
  Open();
  // With no break point the rows give no background value at all, not even the window colour.
  for (int32_t number : {1, 34, 95}) EXPECT_FALSE(RowOf(number).data(Qt::BackgroundRole).isValid()) << number;
  Form->vstProofing->setCurrentIndex(RowOf(34));
  Form->acBreakpoint->trigger();
  ASSERT_EQ(Requests, (std::vector<int32_t>{34}));
  const QColor blue(166, 202, 240);
  const QColor window = Form->palette().color(QPalette::Base);
  // The rows are looked up afresh, since the request had both runs shaped and handed over again.
  for (auto [number, colour] : std::vector<std::pair<int32_t, QColor>>{
           {1, blue}, {2, blue}, {33, blue}, {34, blue}, {36, window}, {37, window}, {95, window}})
    EXPECT_EQ(RowOf(number).data(Qt::BackgroundRole).value<QColor>(), colour) << number;
}

TEST_F(DesignerProofing, RestartAsksForTheFirstNodeAndSelectedForTheChosenOneOrCompleteShaping) {
  // No run given yet: an empty tree, nothing to restart from.
  Form = std::make_unique<TOpenTypeDesignerProofingForm>(nullptr, Harness->Manager, &Doc().LayerInstance());
  // There are no runs to shape in this part, so the handler notes the request and does nothing
  // more.
  Form->fDebugDataOnSetBreakPoint = [this](TOpenTypeDesignerProofingForm*, TOTLFDebugBase* aNode) {
    Requests.push_back(aNode ? aNode->InternalIndex() : -1);
  };
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  EXPECT_TRUE(Rows().isEmpty());
  // The actions are triggered even though they are disabled, so the test covers the missing
  // request as well as the state.
  for (QAction* action : {Form->acRestart, Form->acPreviousLookup, Form->acPreviousMatch}) {
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    action->trigger();
  }
  EXPECT_TRUE(Requests.empty());
  // "Selected" without a selected node, and a step forward with no node to
  // go to, ask for the complete shaping.
  Form->acBreakpoint->trigger();
  Form->acNextLookup->trigger();
  EXPECT_EQ(Requests, (std::vector<int32_t>{-1, -1}));
  // Closed before Open makes the next window. An assignment alone would build the new window first
  // and let the old one store its settings afterwards.
  Form.reset();

  Requests.clear();
  Open();
  EXPECT_TRUE(Form->acRestart->isEnabled());
  Form->acRestart->trigger();
  Form->vstProofing->setCurrentIndex(RowOf(71));
  Form->acBreakpoint->trigger();
  // Space and a double click on the tree ask for the chosen node too.
  Form->vstProofing->setCurrentIndex(RowOf(36));
  QTest::keyClick(Form->vstProofing, Qt::Key_Space);
  Form->vstProofing->setCurrentIndex(RowOf(33));
  // visualRect gives viewport coordinates, so the mouse events below go to the viewport and not to
  // the tree.
  const QRect cell = Form->vstProofing->visualRect(RowOf(33));
  QTest::mouseClick(Form->vstProofing->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(Form->vstProofing->viewport(), Qt::LeftButton, {}, cell.center());
  // In order: restart, the chosen lookup, Space and the double click. The single click before the
  // double click adds no entry.
  EXPECT_EQ(Requests, (std::vector<int32_t>{1, 71, 36, 33}));
}

TEST_F(DesignerProofing, AFocusedNodeIsReportedWithItsColumn) {
  Open();
  std::vector<int32_t> selected;
  Form->fDebugDataOnSelectItem = [&](TOpenTypeDesignerProofingForm*, TOTLFDebugBase* aNode, int aColumn) {
    selected.push_back(aNode->InternalIndex());
    EXPECT_EQ(aColumn, 0);
  };
  // Choosing a row by hand reports it but asks for no break point.
  Form->vstProofing->setCurrentIndex(RowOf(36));
  // A step selects the node it puts the break point on.
  Form->acPreviousLookup->trigger();
  // The step starts from the break point and not from the selected row. None is set, so it goes to
  // the last lookup, 71, although 36 is selected. The new shaping on the way reports no further
  // node.
  EXPECT_EQ(selected, (std::vector<int32_t>{36, 71}));
}

TEST_F(DesignerProofing, AMoveOfThreePixelsIsAClickAndOfFourARubberBand) {
  Open();
  // From inside f_f_i, just left of its right edge, to the empty space
  // beyond it: a click there takes nothing, a band takes the ligature.
  const QRect ligature = Box(1);
  // The longest sideways drag ends two pixels past the ligature's right edge, as it starts two
  // pixels inside and goes four. This keeps that end clear of the c, so the band can only take
  // f_f_i.
  ASSERT_LT(ligature.right() + 2, Box(2).left());
  const QPoint start(ligature.right() - 2, ligature.center().y());
  struct TCase {
    int Distance;
    QStringList Filter;
    QStringList Rows;
  };
  // The short distance comes again after the long one to show that a click on empty space empties
  // what the band had picked. The click counts where the button is released: three pixels from the
  // start is one past the edge.
  for (const TCase& c : {TCase{3, {}, {}}, TCase{4, {"f_f_i"}, kLigatureChain}, TCase{3, {}, {}}}) {
    Drag(start, start + QPoint(c.Distance, 0));
    EXPECT_EQ(FilterNames(), c.Filter) << c.Distance;
    if (c.Rows.isEmpty()) {
      EXPECT_EQ(Rows().size(), 10) << c.Distance;
    } else {
      EXPECT_EQ(Rows(), c.Rows) << c.Distance;
    }
  }
  // Vertically the same rule holds.
  Drag(start, start + QPoint(0, 4));
  EXPECT_EQ(FilterNames(), (QStringList{"f_f_i"}));
  // With the filter off the preview picks nothing.
  Form->acFilter->trigger();
  // Switching the filter off shows every row again but keeps the list of names, so f_f_i is still
  // in it below.
  EXPECT_EQ(Rows().size(), 10);
  Drag(start, start + QPoint(4, 0));
  EXPECT_EQ(FilterNames(), (QStringList{"f_f_i"}));
  EXPECT_EQ(Rows().size(), 10);
}

TEST_F(DesignerProofing, TheRubberBandIsADottedInvertingFrameThatGoesWithTheRelease) {
  Open();
  // Both corners are included, so right() is 120 and bottom() is 60, the very pixels the mouse is
  // sent to. The frame is 101 by 41 pixels, which makes 2 * 101 + 2 * 39 = 280.
  const QRect band(QPoint(20, 20), QPoint(120, 60));
  int top = Box(0).top();
  for (int i = 1; i < 4; ++i) top = std::min(top, Box(i).top());
  // The band has to lie wholly above the glyphs, because only over the plain window colour is the
  // inverted colour known beforehand.
  ASSERT_LT(band.bottom() + 2, top);
  const QColor window = Form->palette().color(QPalette::Base);
  const QRgb inverted = qRgb(255 - window.red(), 255 - window.green(), 255 - window.blue());
  // The inverted pixels above the glyphs (whose grey edges may hold that
  // colour): how many, and how many off the band's frame.
  const int above = top - 1;
  // Returns the number of inverted pixels and puts those off the frame into the argument, so a
  // filled band would show up there. Image pixels are compared directly with mouse positions,
  // which holds at a device pixel ratio of one.
  auto count = [&](int& aOffFrame) {
    const QImage image = Form->imPreview->grab().toImage();
    int n = 0;
    aOffFrame = 0;
    for (int y = 0; y < above; ++y)
      for (int x = 0; x < image.width(); ++x) {
        // The alpha bits are set before comparing, so only red, green and blue count.
        if ((image.pixel(x, y) | 0xFF000000u) != inverted) continue;
        ++n;
        const bool onFrame = (x == band.left() || x == band.right()) && y >= band.top() && y <= band.bottom();
        const bool onTopOrBottom = (y == band.top() || y == band.bottom()) && x >= band.left() && x <= band.right();
        if (!onFrame && !onTopOrBottom) ++aOffFrame;
      }
    return n;
  };
  int off = 0;
  // Nothing may have the inverted colour beforehand, or the counts below would mean nothing.
  ASSERT_EQ(count(off), 0);
  QTest::mousePress(Form->imPreview, Qt::LeftButton, {}, band.topLeft());
  QTest::mouseMove(Form->imPreview, band.bottomRight());
  // Dotted: about one pixel in three of the 280-pixel frame.
  const int drawn = count(off);
  // A third of 280 is about 93; the limits leave some room for where the dots begin and for the
  // corners.
  EXPECT_GT(drawn, 80);
  EXPECT_LT(drawn, 110);
  EXPECT_EQ(off, 0);
  QTest::mouseRelease(Form->imPreview, Qt::LeftButton, {}, band.bottomRight());
  EXPECT_EQ(count(off), 0);
  // The band touched no glyph, so the release picks nothing.
  EXPECT_TRUE(FilterNames().isEmpty());
}

// With QT_SCALE_FACTOR set the tests are already running scaled, so this one steps aside instead
// of starting another run.
TEST_F(DesignerProofing, PickingHoldsOnAScreenOfOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "the scaled run itself";
  // These are gtest filter patterns on the beginnings of test names. A test renamed here has to be
  // renamed in the pattern too, or it silently drops out of the scaled run.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral(
      "DesignerProofing.AMoveOfThreePixels*:DesignerProofing.ShiftAdds*:DesignerProofing.TheHintNames*")));
}

TEST_F(DesignerProofing, ShiftAddsToThePickAndAPlainPickReplacesIt) {
  Open();
  // The points can be taken once, as a pick changes colours and rows but not the layout.
  const QPoint o = Box(0).center(), ligature = Box(1).center();
  QTest::mouseClick(Form->imPreview, Qt::LeftButton, {}, o);
  EXPECT_EQ(FilterNames(), (QStringList{"o"}));
  // o changed in no action: every node is hidden.
  EXPECT_TRUE(Rows().isEmpty());
  QTest::mouseClick(Form->imPreview, Qt::LeftButton, Qt::ShiftModifier, ligature);
  EXPECT_EQ(FilterNames(), (QStringList{"o", "f_f_i"}));
  // A node stays visible if it concerns one of the picked glyphs. The o adds no rows, so the
  // ligature's chain is what remains.
  EXPECT_EQ(Rows(), kLigatureChain);
  QTest::mouseClick(Form->imPreview, Qt::LeftButton, {}, Box(3).center());
  EXPECT_EQ(FilterNames(), (QStringList{"e"}));
  // A click on empty space without Shift empties the filter and shows all.
  QTest::mouseClick(Form->imPreview, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(FilterNames().isEmpty());
  EXPECT_EQ(Rows().size(), 10);
  // A new break-point run always empties the filter.
  QTest::mouseClick(Form->imPreview, Qt::LeftButton, {}, ligature);
  ASSERT_EQ(FilterNames(), (QStringList{"f_f_i"}));
  // The same run is handed over without new shaping, so it is the call itself that empties the
  // filter.
  Form->UpdateGlyphRunBreakPoint(&Breakpoint);
  EXPECT_TRUE(FilterNames().isEmpty());
  EXPECT_EQ(Rows().size(), 10);
  // And so does a break point asked for.
  QTest::mouseClick(Form->imPreview, Qt::LeftButton, {}, ligature);
  // The step goes to lookup 34 and the handler hands both runs over again. The tree keeps its ten
  // rows, as it shows the complete trace.
  Form->acNextLookup->trigger();
  EXPECT_TRUE(FilterNames().isEmpty());
  EXPECT_EQ(Rows().size(), 10);
}

// Changed means that an action in the trace made the glyph, as 36 made f_f_i. The c passed through
// untouched, so it has a hint but keeps the arrow.
TEST_F(DesignerProofing, TheHintNamesTheGlyphUnderTheMouseAndAChangedGlyphShowsTheHand) {
  Open();
  Hover(Box(1).center());
  EXPECT_EQ(Form->imPreview->toolTip(), "f_f_i");
  EXPECT_EQ(Form->imPreview->cursor().shape(), Qt::PointingHandCursor);
  Hover(Box(2).center());
  EXPECT_EQ(Form->imPreview->toolTip(), "c");
  EXPECT_EQ(Form->imPreview->cursor().shape(), Qt::ArrowCursor);
  Hover(QPoint(2, 2));
  EXPECT_EQ(Form->imPreview->toolTip(), "");
}

TEST_F(DesignerProofing, PickedGlyphsAreFilledRedTheOthersBlackOrInTheSpecialColours) {
  Open();
  // Counts exact matches only, so the blended pixels along the glyph edges are left out. The
  // checks therefore use limits and not exact numbers.
  auto count = [this](QRgb aColour) {
    const QImage image = Form->PreviewImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == aColour ? 1 : 0;
    return n;
  };
  const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
  ASSERT_EQ(Form->PreviewImage().deviceIndependentSize().toSize(), Form->imPreview->size());
  EXPECT_EQ(count(red), 0);
  const int allBlack = count(black);
  EXPECT_GT(allBlack, 1000);
  QTest::mouseClick(Form->imPreview, Qt::LeftButton, {}, Box(1).center());
  const int ligatureRed = count(red);
  EXPECT_GT(ligatureRed, 300);
  // The ligature's pixels turn from black to red, so the black count has to fall by a similar
  // amount.
  EXPECT_LT(count(black), allBlack - 300);
  // Special fill: the half-transparent colours over the window colour, and
  // black outlines; the picked glyph stays red.
  Form->acSpecialFill->trigger();
  const QColor window = Form->palette().color(QPalette::Base);
  auto over = [&](int aRed, int aGreen, int aBlue) {
    // Blends one channel at 128 parts in 255 over the background, with 127 added for rounding. A
    // value of 102 over a white 255 gives (13056 + 32385 + 127) / 255 = 178.
    auto mix = [](int aTop, int aBottom) { return (aTop * 128 + aBottom * 127 + 127) / 255; };
    return qRgb(mix(aRed, window.red()), mix(aGreen, window.green()), mix(aBlue, window.blue()));
  };
  EXPECT_GT(count(red), 100);
  const QRgb base = over(102, 194, 165);
  int near = 0;
  const QImage image = Form->PreviewImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // One step of difference per channel is allowed, as the painter may round the blend
      // differently.
      near += std::abs(qRed(p) - qRed(base)) <= 1 && std::abs(qGreen(p) - qGreen(base)) <= 1 &&
                      std::abs(qBlue(p) - qBlue(base)) <= 1
                  ? 1
                  : 0;
    }
  EXPECT_GT(near, 1000);
}

TEST_F(DesignerProofing, CtrlWheelAnywhereOverTheWindowSizesTheTextByOne) {
  Open();
  // Sends the event straight to the given widget; a delta of 120 is one notch of an ordinary
  // wheel.
  auto wheel = [](QWidget* aTarget, int aDelta, Qt::KeyboardModifiers aModifiers) {
    const QPointF at(5, 5);
    QWheelEvent event(at, aTarget->mapToGlobal(at), QPoint(), QPoint(0, aDelta), Qt::NoButton, aModifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(aTarget, &event);
    return event.isAccepted();
  };
  const QImage before = Form->PreviewImage();
  wheel(Form->vstProofing->viewport(), 120, Qt::ControlModifier);
  EXPECT_EQ(Form->seFontSize->value(), 201);
  EXPECT_NE(Form->PreviewImage(), before);
  wheel(Form->edPreviewOutput, -120, Qt::ControlModifier);
  wheel(Form->imPreview, -120, Qt::ControlModifier);
  // Two notches down from 201, one over the output line and one over the preview, give 199.
  EXPECT_EQ(Form->seFontSize->value(), 199);
  // Without Ctrl the wheel leaves the text size alone.
  wheel(Form->vstProofing->viewport(), 120, Qt::NoModifier);
  EXPECT_EQ(Form->seFontSize->value(), 199);
}

TEST_F(DesignerProofing, AHiddenWindowHoldsNoTraceAndBuildsItsTreeWhenShown) {
  Open();
  Form->hide();
  // Both runs are handed over while the window is hidden. The tree stays empty for now, but the
  // break point at 34 has to show once the window is back.
  Shape(34);
  EXPECT_TRUE(Rows().isEmpty());
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  EXPECT_EQ(Rows().size(), 10);
  EXPECT_EQ(RowOf(34).data(Qt::BackgroundRole).value<QColor>(), QColor(166, 202, 240));
}

TEST_F(DesignerProofing, TheTogglesTheSizeAndThePanelHeightAreKeptWhenTheWindowCloses) {
  Open();
  EXPECT_TRUE(Form->FilterOn());
  EXPECT_FALSE(Form->CompactOn());
  EXPECT_FALSE(Form->SpecialFillOn());
  EXPECT_EQ(Form->seFontSize->value(), 200);
  EXPECT_EQ(Form->pnlPreview->height(), 300);
  Form->acFilter->trigger();
  Form->acCompact->trigger();
  Form->acSpecialFill->trigger();
  Form->seFontSize->setValue(48);
  const QList<int> sizes = Form->splitter->sizes();
  // The two sizes keep their old sum, so the splitter needn't scale them and the lower panel gets
  // exactly 250.
  Form->splitter->setSizes({sizes[0] + sizes[1] - 250, 250});
  // The settings are written as the window goes, so they can be read only after this line.
  Form.reset();
  const TAppSettings& s = AppSettings();
  EXPECT_FALSE(s.OpenTypeProofingFilter);
  EXPECT_TRUE(s.OpenTypeProofingCompact);
  EXPECT_TRUE(s.OpenTypeProofingSpecialFill);
  EXPECT_EQ(s.OpenTypeProofingFontSize, 48);
  EXPECT_EQ(s.OpenTypeProofingPreviewHeight, 250);
  // A stored height above half the window is cut to half.
  AppSettings().OpenTypeProofingPreviewHeight = 5000;
  // The large height was stored with no window open; one closing later would have written its own
  // height over it.
  Form = std::make_unique<TOpenTypeDesignerProofingForm>(nullptr, Harness->Manager, &Doc().LayerInstance());
  const int half = Form->height() / 2;
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  EXPECT_LE(Form->pnlPreview->height(), half);
  // Two pixels of slack for the way the splitter shares out its space, while the upper limit is
  // strict.
  EXPECT_GE(Form->pnlPreview->height(), half - 2);
}
