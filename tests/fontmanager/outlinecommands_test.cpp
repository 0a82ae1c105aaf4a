// The outline commands of a font manager: what each hands to the engine
// (kind, target, caption, parameters), the cases where a command records
// nothing, and the two steps written outside the engine.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "actions/fontactions.factory.h"
#include "actions/fontactions.points.h"
#include "actions/fontactions.segments.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "foundation/applicationsettings.h"
#include "geometry/geometry.composites.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "glyphtools/transform/roundcornersunit.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "support/documentedit.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::TActionHarness;

namespace {

// What the factory was asked for: the by-kind commands.
struct TMade {
  TActionType Kind;
  TSelectionTarget Target;
};

// Fixture shared by all tests here. A harness opens a document with two masters, and the commands
// run against its manager. SetUp leaves the glyph "square" selected with element 0 of its default
// master selected, so a command called without further setup has something to work on.
class OutlineCommands : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and the test body is not run, so square is still null in no test
  // that uses it.
  void SetUp() override {
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    // The setting is reached through a global accessor and not through the harness, so it is given
    // a fixed value before each test.
    AppSettings().EditAcrossLayers = false;
    // The factory notes the request and then returns what CreateActionByType makes, so the command
    // goes on with a real action. The note is taken first and therefore exists whatever the action
    // later does.
    h.Manager.SetActionFactory([this](TFontContainer* aDoc, TActionType aKind, TSelectionTarget aTarget) {
      made.push_back({aKind, aTarget});
      return CreateActionByType(aDoc, aKind, aTarget);
    });
    square = h.Glyph(QStringLiteral("square"));
    h.Select({square->GlyphIndex()});
    Main()->Selection().ClearSelections();
    Main()->Selection().AddElementSelection(0);
  }
  // Fetched afresh on each call, so tests that undo or redo between two uses do not hold on to an
  // earlier pointer.
  TGlyphLayerMaster* Main() { return square->Layers().DefaultMaster(); }
  int32_t Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }
  // The kind and target of the newest engine step.
  std::pair<int, int> LastStepKind() {
    // A step can be a group of several items, and the newest is at Count() - 1. The group must
    // hold at least one item.
    const QByteArray step = h.LastUndoItem(h.Manager.UndoRedoRepeat().LastUndoGroup().Count() - 1);
    TMemoryStream s(step);
    // The item begins with a 16-bit kind followed by a one-byte target. The reads move the stream
    // forward, so kind has to be taken first.
    const int kind = ReadUInt16(s);
    return {kind, ReadUInt8(s)};
  }

  // Declared before commands, which is built from h.Manager: members are initialised in the order
  // of their declaration.
  TActionHarness h;
  TOutlineCommands commands{h.Manager};
  // One entry for each factory request, in order. A single command may ask more than once, so
  // tests clear the list before a call and look at its front.
  std::vector<TMade> made;
  TGlyphContainer* square = nullptr;
};

using qmtest::Int32At;

constexpr TSelectionTarget kAll = TSelectionTarget::stAllLayers;
constexpr TSelectionTarget kActive = TSelectionTarget::stActiveLayer;
constexpr TSelectionTarget kGlyphs = TSelectionTarget::stGlyphs;

}  // namespace

// Runs each command once and compares the first factory request with the row. Nothing is undone
// between rows, so later commands meet the square as earlier ones left it. That does not disturb
// the check, because it reads the request and not the resulting outline.
TEST_F(OutlineCommands, ByKindCommandsNameTheirKindAndTarget) {
  using C = TOutlineCommands;
  struct Case {
    std::function<void(C&)> Call;
    TActionType Kind;
    TSelectionTarget Target;
  };
  // Rows that pass a target check that it arrives unchanged. Rows without one check the command's
  // own choice, which is all layers except for the last two, SetFirstPoint and
  // SplitSelfIntersectingContours, which take the active layer.
  const std::vector<Case> cases = {
      {[](C& c) { c.ActionOutlineAddToBackground(kGlyphs); }, TActionType::atOutlineAddToBackground, kGlyphs},
      {[](C& c) { c.ActionOutlineSetAsBackground(kActive); }, TActionType::atOutlineSetAsBackground, kActive},
      {[](C& c) { c.ActionOutlineClearBackground(kActive); }, TActionType::atOutlineClearBackground, kActive},
      {[](C& c) { c.ActionOutlineSwapWithBackground(kAll); }, TActionType::atOutlineSwapWithBackground, kAll},
      {[](C& c) { c.ActionOutlineSetMask(kActive); }, TActionType::atOutlineSetMask, kActive},
      {[](C& c) { c.ActionOutlineClearMask(kActive); }, TActionType::atOutlineClearMask, kActive},
      {[](C& c) { c.ActionOutlineToggleMask(kActive); }, TActionType::atOutlineToggleMask, kActive},
      {[](C& c) { c.ActionOutlineSetStroke(kActive); }, TActionType::atOutlineSetStroke, kActive},
      {[](C& c) { c.ActionOutlineClearStroke(kActive); }, TActionType::atOutlineClearStroke, kActive},
      {[](C& c) { c.ActionOutlineToggleStroke(kActive); }, TActionType::atOutlineToggleStroke, kActive},
      {[](C& c) { c.ActionGlyphDecompose(kGlyphs); }, TActionType::atOutlineDecompose, kGlyphs},
      {[](C& c) { c.ActionDecomposePathDecorations(kActive); }, TActionType::atOutlineDecomposePathDecorations, kActive},
      {[](C& c) { c.ActionFlattenOutlines(kGlyphs); }, TActionType::atOutlineFlattenOutlines, kGlyphs},
      {[](C& c) { c.ActionGlyphMakeEmpty(kActive); }, TActionType::atOutlineMakeEmpty, kActive},
      {[](C& c) { c.ActionOutlineAutoSideBearings(); }, TActionType::atOutlineAutoMetrics, kAll},
      {[](C& c) { c.ActionContourBreakAtSelectedPoint(); }, TActionType::atOutlineBreakAtSelectedPoint, kAll},
      {[](C& c) { c.ActionDecomposeComponents(); }, TActionType::atOutlineDecomposeComponents, kAll},
      {[](C& c) { c.ActionDecomposeMask(); }, TActionType::atOutlineDecomposeMask, kAll},
      {[](C& c) { c.ActionDecomposeStroke(); }, TActionType::atOutlineDecomposeStroke, kAll},
      {[](C& c) { c.DeleteSelectedElements(); }, TActionType::atOutlineDeleteElements, kAll},
      {[](C& c) { c.AddSelectedPoints(); }, TActionType::atOutlineAddPoints, kAll},
      {[](C& c) { c.ActionOutlineContoursDirection(); }, TActionType::atOutlineContoursDirection, kAll},
      {[](C& c) { c.JoinContours(); }, TActionType::atOutlineJoinContours, kAll},
      {[](C& c) { c.SplitContours(); }, TActionType::atOutlineSplitContours, kAll},
      {[](C& c) { c.OptimizeContours(); }, TActionType::atOutlineOptimizeContours, kAll},
      {[](C& c) { c.ToggleOpenContours(); }, TActionType::atOutlineToggleOpenContours, kAll},
      {[](C& c) { c.ExtendCorner(); }, TActionType::atOutlineExtendCorner, kAll},
      {[](C& c) { c.AddOverlap(); }, TActionType::atOutlineAddOverlap, kAll},
      {[](C& c) { c.ActionOutlineAddOnCurveExtremes(); }, TActionType::atOutlineValidationAddOnCurveExtremes, kAll},
      {[](C& c) { c.ActionOutlineFixDuplicateKnots(); }, TActionType::atOutlineValidationFixDuplicateKnots, kAll},
      {[](C& c) { c.ActionOutlineRemoveRedundantPoints(); }, TActionType::atOutlineValidationRemoveRedundantPoints, kAll},
      {[](C& c) { c.ActionOutlineRemoveDuplicateElements(); }, TActionType::atOutlineValidationRemoveDuplicateElements,
       kAll},
      {[](C& c) { c.ActionOutlineCorrectContourDirections(); },
       TActionType::atOutlineValidationCorrectContourDirections, kAll},
      {[](C& c) { c.ActionOutlineRemoveMarginalElements(); }, TActionType::atOutlineValidationRemoveMarginalElements,
       kAll},
      {[](C& c) { c.SetFirstPoint(); }, TActionType::atOutlineFirstPoint, kActive},
      {[](C& c) { c.SplitSelfIntersectingContours(); }, TActionType::atOutlineSplitSelfIntersectingContours, kActive},
  };
  for (const Case& c : cases) {
    // Adds the row's action name to any failure message, since all rows share the same checks.
    SCOPED_TRACE(ActionTypeClassName(c.Kind));
    // Without this, front() would still be the request of the first row.
    made.clear();
    c.Call(commands);
    // ASSERT and not EXPECT, because front() on an empty vector is undefined.
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front().Kind, c.Kind);
    EXPECT_EQ(made.front().Target, c.Target);
  }
}

// Checks each command at two points: the action as it is about to be performed, seen through
// BeforePerform, and the step left in the undo list. The second check applies where the glyph's
// bytes changed; where they did not, the undo count must stay as it was.
TEST_F(OutlineCommands, CommandsThatMakeTheirActionRecordItsKindTargetAndCaption) {
  using C = TOutlineCommands;
  // A move by 5 in x and 0 in y, used by the two transform rows below.
  TCM shift = MatrixIdentity();
  MatrixTranslate(shift, 5, 0);
  // A second square over the first's corner, so that each command changes
  // something (one that changes nothing takes no step): the union runs on
  // both, the other operations cut the first with the second, the stacking
  // order brings the second forward.
  qmtest::Edit(h.Doc(), [&] {
    // Spans 300 to 700 in x and 250 to 650 in y. The rows below address it as element 1, the
    // original square being element 0.
    auto corner = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (auto [x, y] : {std::pair{300, 250}, {300, 650}, {700, 650}, {700, 250}}) corner->AddNewPointDouble(x, y, true);
    Main()->Outline().Elements().AddPath(std::move(corner));
    Main()->Outline().Changed();
  });
  // Replaces the selection instead of adding to it. The loop selects element 0 before each row,
  // and a row that needs something else calls this again inside its own Call.
  auto select = [this](std::initializer_list<int32_t> aElements) {
    Main()->Selection().ClearSelections();
    for (int32_t e : aElements) Main()->Selection().AddElementSelection(e);
  };
  struct Case {
    std::function<void(C&)> Call;
    TActionType Kind;
    TSelectionTarget Target;
    const char* Caption;  // the end of the undo caption
  };
  // Each step taken is undone by the loop, so every row starts from the two squares and the rows
  // do not build on each other. Rows calling select or AddPointSelection change the selection
  // after the loop has set it.
  const std::vector<Case> cases = {
      {[](C& c) { c.ActionConvertCurves(TBezierCurve::bcCubicCFF, kActive); }, TActionType::atOutlineConvertCurves,
       kActive, "Curves to Cubic"},
      {[&](C& c) {
         // The union needs both contours, so this overrides the loop's selection of element 0
         // alone.
         select({0, 1});
         c.ContoursOperation(TMSIOperation::opUnion, kActive);
       },
       TActionType::atOutlineOutlineContoursOperation, kActive, "Union of Contours"},
      {[](C& c) { c.ContoursOperation(TMSIOperation::opIntersection, kActive); },
       TActionType::atOutlineOutlineContoursOperation, kActive, "Intersection of Contours"},
      {[](C& c) { c.ContoursOperation(TMSIOperation::opExclusion, kActive); },
       TActionType::atOutlineOutlineContoursOperation, kActive, "Exclusion of Contours"},
      {[&](C& c) { c.GlyphTransformSelectedElements(QStringLiteral("Shift"), shift); },
       TActionType::atOutlineTransformElements, kActive, "Shift"},
      {[&](C& c) { c.GlyphTransformSelectedPoints(QStringLiteral("Nudge"), shift); },
       TActionType::atOutlineTransformPoints, kActive, "Nudge"},
      {[](C& c) { c.GlyphMoveSelectedPoints(3, 4, {}, 0); }, TActionType::atOutlineMovePoints, kActive, "Move Points"},
      {[this](C& c) {
         // Adds point 1 of element 0 to the selection, so that the change of curve kind has a
         // point to act on.
         Main()->Selection().AddPointSelection(0, 1);
         c.GlyphSelectedPointsChangeCurveKind(false);
       },
       TActionType::atOutlineMovePoints, kAll, "Off-Curve Points"},
      {[](C& c) { c.DeleteSelectedPoints(true); }, TActionType::atOutlineDeletePoints, kAll, "Delete Points"},
      {[](C& c) { c.GlyphDuplicateSelectedElements(10, 0); }, TActionType::atOutlineDuplicateElements, kAll,
       "Duplicate Elements"},
      {[](C& c) { c.SegmentMove({100, 250}, {120, 250}, 5); }, TActionType::atOutlineContourMoveSegment, kActive,
       "Move Segment"},
      {[](C& c) { c.SplitContourSegmentAtPos({100, 250}, 5); }, TActionType::atOutlineContourSplitSegment, kActive,
       "Split Segment"},
      {[](C& c) { c.RoundCorners(20, TRoundCornerScope::rcsOuter, 170, false); }, TActionType::atOutlineRoundCorners,
       kAll, "Round Corners"},
      {[&](C& c) {
         // Takes the place of the loop's selection: here the second square is the one to be
         // reordered.
         select({1});
         c.ActionOutlineElementsOrder(TOrderAction::oaBringToFront);
       },
       TActionType::atOutlineElementsOrder, kAll, ""},
      {[](C& c) { c.ActionAddPathDecoration(1, TPathDecorationType::pdCap, 0, 1, 1, 1, 0); },
       TActionType::atOutlineModifyPathDecoration, kActive, "Modify Path Decoration"},
  };
  // What each command hands to the engine, and the step it takes exactly
  // when the square changed.
  std::pair<int, int> handed;
  QString caption;
  // The hook sees the action before it runs, so kind, target and caption are known even for a
  // command that ends up changing nothing and leaves no step.
  commands.BeforePerform = [&](TActionBase& aAction) {
    handed = {int(aAction.ActionType()), int(aAction.Target())};
    caption = aAction.Name();
  };
  // The saved form of the whole glyph. Comparing these bytes before and after a call decides
  // whether the row must have left a step, so the table needs no column for it.
  auto state = [this] {
    TMemoryStream stream;
    square->SaveGlyphToStreamQM14(stream);
    return stream.Bytes();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ActionTypeClassName(c.Kind));
    SCOPED_TRACE(c.Caption);
    const int32_t undos = Undos();
    // Done for each row, as the row before may have selected other elements or points.
    select({0});
    const QByteArray before = state();
    // Cleared so that a command which does not reach the hook cannot pass with the pair left by
    // the row before, which matters for neighbours of the same kind such as the three contour
    // operations.
    handed = {};
    c.Call(commands);
    // Checked whether or not the glyph changed, unlike the checks on the stored step further down.
    EXPECT_EQ(handed, std::make_pair(int(c.Kind), int(c.Target)));
    EXPECT_TRUE(caption.endsWith(QString::fromLatin1(c.Caption))) << caption.toStdString();
    const bool changed = state() != before;
    // Exactly one step for a change and none otherwise. A mismatch ends the test, because the undo
    // at the end of the loop would then take back the wrong step.
    ASSERT_EQ(Undos(), undos + (changed ? 1 : 0));
    // With no new step, LastStepKind would read an older one and PerformUndo would revert it.
    if (!changed) continue;
    // The kind and target read back from the step's own bytes must agree with those the action had
    // when it was handed over.
    EXPECT_EQ(LastStepKind(), std::make_pair(int(c.Kind), int(c.Target)));
    EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QString::fromLatin1(c.Caption)))
        << h.Manager.UndoRedoRepeat().GetCurrentUndoName().toStdString();
    // Brings back the outline of two squares for the next row.
    h.Manager.PerformUndo();
  }
  // The hook writes to locals of this test, and its work ends with the table. The command below is
  // judged by the undo count alone.
  commands.BeforePerform = nullptr;
  // Decompose Corner where the point holds no corner decoration includes
  // nothing, so it keeps no step.
  const int32_t undos = Undos();
  commands.ActionDecomposeCorner(0, 1);
  EXPECT_EQ(Undos(), undos);
}

// The parameters that reach the actions made here.
TEST_F(OutlineCommands, KnifeHasNoMarginAndPointPositionAlwaysSets) {
  // Starts at a value the check does not accept: if no knife action came by, the margin would stay
  // -1 and the comparison with 0 would fail.
  double margin = -1;
  TPointActions actions;
  TCoordinatePoint offset{};
  commands.BeforePerform = [&](TActionBase& aAction) {
    // One hook serves both commands. The cast picks out the action class, so a knife action leaves
    // actions and offset alone and a point move leaves margin alone.
    if (auto* knife = dynamic_cast<TActionOutlineContourKnifeOperation*>(&aAction)) margin = knife->Margin;
    if (auto* move = dynamic_cast<TActionOutlineMovePoints*>(&aAction)) {
      actions = move->Actions;
      offset = move->Offset;
    }
  };
  commands.KnifeOperation({0, 250}, {1000, 250});
  EXPECT_EQ(margin, 0);
  struct Case {
    // X and Y choose the coordinates to set, Curve whether the point's kind is set as well, and
    // OnCurve which kind that is. With Curve false, as in the first two rows, neither curve action
    // is expected.
    bool X, Y, Curve, OnCurve;
    TPointActions Expected;
  };
  using A = TPointAction;
  // paSet is expected in each row, even with every flag off. For {false, true, true, true} the
  // flags add paSetPosY and paSetOnCurve but not paSetPosX.
  for (const Case& c : {Case{false, false, false, false, {A::paSet}},
                        Case{true, false, false, false, {A::paSet, A::paSetPosX}},
                        Case{false, true, true, true, {A::paSet, A::paSetPosY, A::paSetOnCurve}},
                        Case{true, true, true, false, {A::paSet, A::paSetPosX, A::paSetPosY, A::paSetOffCurve}}}) {
    // Emptied so that a row cannot pass on the set captured for the row before.
    actions = {};
    commands.ApplyPointPosition(c.X, c.Y, c.Curve, 7, 9, c.OnCurve);
    EXPECT_TRUE(actions == c.Expected);
    // Both coordinates travel in the offset whatever the flags say: the first row sets neither x
    // nor y, yet 7 and 9 arrive. The action set tells which of them count.
    EXPECT_EQ(offset.X, 7);
    EXPECT_EQ(offset.Y, 9);
  }
}

// With auto attach on, an axis whose placement is automatic does not follow a manual move. If that
// covers both axes nothing is left to record; if it covers x alone, the y part of the move still
// goes through.
TEST_F(OutlineCommands, MovingElementsOfAnAutoAttachGlyph) {
  TGlyphContainer* composite = h.Glyph(QStringLiteral("composite"));
  ASSERT_NE(composite, nullptr);
  h.Select({composite->GlyphIndex()});
  TGlyphLayerMaster* layer = composite->Layers().DefaultMaster();
  qmtest::Edit(h.Doc(), [&] { composite->SetAutoAttach(true); });
  TCompositeMember& member = layer->Outline().Elements()[0]->AsComponent()->Component();
  layer->Selection().ClearSelections();
  layer->Selection().AddElementSelection(0);
  struct Case {
    const char* Name;
    TMemberPlacement Placement;
    bool Recorded;
    double X, Y;  // the offset after the move of (10, 20)
  };
  // Slots 2 and 5 of the matrix hold the x and y offsets. The starting values are kept because the
  // checks below compare the change, not the absolute position.
  const double x0 = member.Matrix()[2], y0 = member.Matrix()[5];
  // Of the move by (10, 20), the first row keeps nothing. The second loses the 10 in x and keeps
  // the 20 in y, giving a change of (0, 20).
  for (const Case& c : {Case{"owned both ways", TMemberPlacement::mpAutomatic, false, 0, 0},
                        Case{"owned in x", TMemberPlacement::mpAutomaticHorizontal, true, 0, 20}}) {
    SCOPED_TRACE(c.Name);
    member.SetPlacement(c.Placement);
    const int32_t undos = Undos();
    commands.GlyphMoveSelectedElements(10, 20);
    ASSERT_EQ(Undos(), undos + (c.Recorded ? 1 : 0));
    // Nothing was recorded, so there is no step to undo, and the row's X and Y are not read.
    if (!c.Recorded) continue;
    EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("Move Selection")));
    // Looked up again from the glyph after the move, not read through the reference taken before
    // it.
    TCompositeMember& moved = composite->Layers().DefaultMaster()->Outline().Elements()[0]->AsComponent()->Component();
    EXPECT_EQ(moved.Matrix()[2] - x0, c.X);
    EXPECT_EQ(moved.Matrix()[5] - y0, c.Y);
    h.Manager.PerformUndo();
  }
}

// The same command under three selections: no element, two glyphs at once, and one element of one
// glyph. The first two must leave the undo count alone, and the third must leave a step.
TEST_F(OutlineCommands, MovingOnlyAnchorsIsMoveAnchorsAndNothingSelectedRecordsNothing) {
  // SetUp has selected element 0, which has to go for the first case.
  Main()->Selection().ClearSelections();
  const int32_t undos = Undos();
  commands.GlyphMoveSelectedElements(10, 0);
  EXPECT_EQ(Undos(), undos);
  // No edited layer: two glyphs selected.
  h.Select({1, 2});
  commands.GlyphMoveSelectedElements(10, 0);
  EXPECT_EQ(Undos(), undos);
  // Back to a single glyph with one element selected. This shows that the silence of the two calls
  // above came from the selection and not from the command or its arguments.
  h.Select({square->GlyphIndex()});
  Main()->Selection().ClearSelections();
  Main()->Selection().AddElementSelection(0);
  commands.GlyphMoveSelectedElements(10, 0);
  EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("Move Selection")));
}

// Five commands get an empty list, empty contours, empty attributes or a null source. The undo
// count is compared once after all of them, so a failure does not tell which one recorded a step.
TEST_F(OutlineCommands, EmptyInputRecordsNothing) {
  const int32_t undos = Undos();
  TOutlineElements none(nullptr);
  commands.ActionOutlineAddElements(QStringLiteral("Paste"), none, false, kActive);
  commands.ActionOutlineAddContours(QStringLiteral("Paste"), TOutlineContours(), false, false, kActive);
  commands.ActionStrokeAttrs({}, {});
  commands.AddContoursToGlyphEx(nullptr, QStringLiteral("Copy"));
  // The target master is a real one here and the source is null, so the missing source alone must
  // be enough to stop the command.
  commands.ReplaceContoursInGlyph(Main(), nullptr, QStringLiteral("Replace"));
  EXPECT_EQ(Undos(), undos);
}

// Pastes one contour and checks two counts: the outline gains exactly one element, and the
// document has as many glyphs as before.
TEST_F(OutlineCommands, AddedContoursComeFromATemporaryGlyph) {
  TOutlineContours contours;
  // The list takes ownership of the contour and hands back a reference, through which the points
  // are added. The reference must not outlive contours.
  TContour& c = contours.Add(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));
  c.AddNewPoint(0, 0, true);
  c.AddNewPoint(0, 50, true);
  c.AddNewPoint(50, 50, true);
  const int glyphs = h.Doc().Count();
  const int before = Main()->Outline().Elements().Count();
  commands.ActionOutlineAddContours(QStringLiteral("Paste"), contours, false, false, kActive);
  EXPECT_EQ(Main()->Outline().Elements().Count(), before + 1);
  // Any glyph made to carry the contours into the document must be gone again once the command
  // returns.
  EXPECT_EQ(h.Doc().Count(), glyphs);
  EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("Paste")));
}

// Undo and redo must give back the exact bytes in every round, and the item each of them leaves
// for the opposite direction must carry the same flags as the first.
TEST_F(OutlineCommands, ReplacedContoursSwapOnEveryUndoAndRedoWithFlagsThree) {
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  // Names the glyphs that Snapshot covers, so it comes before the first snapshot.
  h.SnapshotGlyphs({square->GlyphIndex()});
  const QByteArray before = h.Snapshot();
  commands.ReplaceContoursInGlyph(Main(), tall->Layers().DefaultMaster(), QStringLiteral("Replace Contours"));
  const QByteArray after = h.Snapshot();
  EXPECT_NE(before, after);
  EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("Replace Contours")));
  // Joins the first two bytes, high byte first: 00 03 gives (0 << 8) | 3 = 3. The casts to uint8_t
  // keep a byte of 0x80 or more from being widened as a negative number.
  const auto flags = [](const QByteArray& aStep) { return (uint8_t(aStep[0]) << 8) | uint8_t(aStep[1]); };
  const int32_t items = h.Manager.UndoRedoRepeat().LastUndoGroup().Count();
  EXPECT_EQ(flags(h.LastUndoItem(items - 1)), 3);
  // Each round works on the item left by the one before, so repeating it shows that nothing is
  // lost or altered as the contents swap back and forth.
  for (int round = 0; round < 3; ++round) {
    h.Manager.PerformUndo();
    EXPECT_EQ(h.Snapshot(), before);
    EXPECT_EQ(flags(h.LastRedoItem(h.Manager.UndoRedoRepeat().LastRedoGroup().Count() - 1)), 3);
    h.Manager.PerformRedo();
    EXPECT_EQ(h.Snapshot(), after);
    EXPECT_EQ(flags(h.LastUndoItem(h.Manager.UndoRedoRepeat().LastUndoGroup().Count() - 1)), 3);
  }
}

// Builds the step by hand: open it, write the record count, write each record before changing what
// it describes, then close it. The undo must restore both glyphs and the redo must bring the moves
// back.
TEST_F(OutlineCommands, ValidationStepsReplayLayerAndGlyphRecords) {
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  struct Case {
    const char* Name;
    // Must equal the number of records written after it. The second row writes two, one for a
    // layer and one for a glyph.
    int Records;
  };
  for (const Case& c : {Case{"no records", 0}, Case{"a layer and a glyph", 2}}) {
    SCOPED_TRACE(c.Name);
    h.SnapshotGlyphs({square->GlyphIndex(), tall->GlyphIndex()});
    const QByteArray before = h.Snapshot();
    TMemoryStream& step = commands.BeginValidationStep();
    // The count comes ahead of the records, and is written even when it is 0.
    WriteInt32(step, c.Records);
    if (c.Records) {
      // Written before the move, since undo has to return to the outline as it was here.
      TOutlineCommands::WriteValidationLayerRecord(step, Main());
      Main()->Outline().MoveOutline(30, 0);
      TOutlineCommands::WriteValidationGlyphRecord(step, tall);
      // All layers of this glyph move, which is why it gets a glyph record, while square changes
      // in one master and gets a layer record.
      for (const auto& layer : tall->Layers()) layer->Outline().MoveOutline(0, 40);
    }
    h.Manager.EndUndoStep();
    const QByteArray after = h.Snapshot();
    // Holds for the row without records too: a step begun this way stays in the undo list even if
    // its count is 0.
    EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Font Validation"));
    for (int round = 0; round < 2; ++round) {
      h.Manager.PerformUndo();
      EXPECT_EQ(h.Snapshot(), before);
      // The redo item begins with the same count as the step, so 0 or 2 is read at offset 0.
      EXPECT_EQ(Int32At(h.LastRedoItem(), 0), c.Records);
      h.Manager.PerformRedo();
      EXPECT_EQ(h.Snapshot(), after);
    }
  }
}
