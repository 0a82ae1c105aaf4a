// The selection helper: every command writes the window's glyph and layer
// instance into the manager's selection, then reaches exactly one manager
// operation with its arguments.
#include <functional>

#include "actions/fontactions.composites.h"
#include "actions/fontactions.factory.h"
#include "actions/fontactions.metrics.h"
#include "actions/fontactions.points.h"
#include "actions/fontactions.segments.h"
#include "editorharness.h"
#include "geometry/geometry.contourlist.h"
#include "glyphtools/transform/roundcornersunit.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

using namespace qm;
using qmtest::EditorTest;
using qmtest::TGlyphWindow;

namespace {

// An operation reached, with the manager's selection at that moment.
struct TReached {
  // The recorded kind is compared by its class name, so a mismatch prints a readable word.
  TActionType Kind;
  TSelectionTarget Target;
  // A copy of the indexes, because the manager's selection may change after the moment of
  // recording.
  std::vector<int32_t> Glyphs;
  // Compared by address with the expected master; the record does not own it.
  const TBaseLayer* Layer = nullptr;
};

// Adds recording to the editor fixture. Operations reach the list either through the manager's
// factory or through the two command objects, and both hooks note kind, target, glyphs and layer
// before the operation runs, so a test can see what the helper had prepared by then.
class SelectionHelper : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // A skip in the base SetUp returns from that function alone. Without this line the code below
    // would go on with a window that may not exist.
    if (IsSkipped()) return;
    // Both roads to the engine are watched: by kind through the factory, the
    // actions the commands make through BeforePerform.
    h.Manager.SetActionFactory([this](TFontContainer* aDoc, TActionType aKind, TSelectionTarget aTarget) {
      // Recorded first and then handed to the regular creation function, so the action still takes
      // place and the document really changes.
      reached.push_back({aKind, aTarget, h.SelectedIndexes(), h.Manager.SelectedLayerInstance().Layer()});
      return CreateActionByType(aDoc, aKind, aTarget);
    });
    w->Helper.Commands().BeforePerform = [this](TActionBase& aAction) {
      reached.push_back(
          {aAction.ActionType(), aAction.Target(), h.SelectedIndexes(), h.Manager.SelectedLayerInstance().Layer()});
      // An empty function means that the case has no parameters to look at. The action has its
      // arguments by now but has not yet been performed.
      if (check) check(aAction);
    };
    // Both command objects get the same hook, so it makes no difference to the tests which of them
    // carries out a command.
    w->Helper.GlyphCommands().BeforePerform = w->Helper.Commands().BeforePerform;
    square = Show("square");
  }
  // In the order reached. Both hooks append here, so the first entry is the first operation a
  // command led to.
  std::vector<TReached> reached;
  // Set anew for each case of the command table, and called from the BeforePerform hook alone, not
  // from the factory.
  std::function<void(TActionBase&)> check;  // the made action's parameters
  TGlyphContainer* square = nullptr;
};

constexpr TSelectionTarget kAll = TSelectionTarget::stAllLayers;
constexpr TSelectionTarget kActive = TSelectionTarget::stActiveLayer;

}  // namespace

TEST_F(SelectionHelper, EveryCommandReachesItsOperation) {
  using H = TGlyphSelectionHelper;
  TOutlineContours contours;
  // A shift by 5 units to the right. The two transform rows capture it by reference, so it must
  // live as long as the table.
  TCM shift = MatrixIdentity();
  MatrixTranslate(shift, 5, 0);
  // A row names a helper method, calls it, and states the kind and target it must arrive with.
  // Check may be left out; it then stays empty and no parameters are examined.
  struct Case {
    const char* Name;
    std::function<void(H&)> Call;
    TActionType Kind;
    TSelectionTarget Target;
    std::function<void(TActionBase&)> Check = nullptr;
  };
  // The target is part of what is tested: some commands work on all layers, others on the active
  // one, and the metrics, colour and composite commands on glyphs or the font. The kind need not
  // mirror the method's name: changing the curve kind of points arrives as a move-points action,
  // but for all layers instead of the active one.
  const std::vector<Case> cases = {
      {"ActionAutoSideBearings", [](H& c) { c.ActionAutoSideBearings(); }, TActionType::atOutlineAutoMetrics, kAll},
      {"ActionContourBreakAtSelectedPoint", [](H& c) { c.ActionContourBreakAtSelectedPoint(); },
       TActionType::atOutlineBreakAtSelectedPoint, kAll},
      {"ActionConvertCurves", [](H& c) { c.ActionConvertCurves(TBezierCurve::bcCubicCFF); },
       TActionType::atOutlineConvertCurves, kAll},
      {"ActionDecomposeComponents", [](H& c) { c.ActionDecomposeComponents(); },
       TActionType::atOutlineDecomposeComponents, kAll},
      {"ActionDecomposeMask", [](H& c) { c.ActionDecomposeMask(); }, TActionType::atOutlineDecomposeMask, kAll},
      {"ActionDecomposeStroke", [](H& c) { c.ActionDecomposeStroke(); }, TActionType::atOutlineDecomposeStroke, kAll},
      {"ActionFlattenOutlines", [](H& c) { c.ActionFlattenOutlines(); }, TActionType::atOutlineFlattenOutlines, kAll},
      {"ActionDecomposeCorner", [](H& c) { c.ActionDecomposeCorner(0, 1); }, TActionType::atOutlineDecomposeCorner,
       kActive},
      {"ActionGlyphDecompose", [](H& c) { c.ActionGlyphDecompose(); }, TActionType::atOutlineDecompose, kAll},
      {"ActionDecomposePathDecorations", [](H& c) { c.ActionDecomposePathDecorations(); },
       TActionType::atOutlineDecomposePathDecorations, kAll},
      {"ActionGlyphMakeEmpty", [](H& c) { c.ActionGlyphMakeEmpty(); }, TActionType::atOutlineMakeEmpty, kAll},
      {"ActionOutlineAddToBackground", [](H& c) { c.ActionOutlineAddToBackground(); },
       TActionType::atOutlineAddToBackground, kActive},
      {"ActionOutlineClearBackground", [](H& c) { c.ActionOutlineClearBackground(); },
       TActionType::atOutlineClearBackground, kActive},
      {"ActionOutlineSetAsBackground", [](H& c) { c.ActionOutlineSetAsBackground(); },
       TActionType::atOutlineSetAsBackground, kActive},
      {"ActionOutlineSwapWithBackground", [](H& c) { c.ActionOutlineSwapWithBackground(); },
       TActionType::atOutlineSwapWithBackground, kActive},
      {"ActionOutlineToggleMask", [](H& c) { c.ActionOutlineToggleMask(); }, TActionType::atOutlineToggleMask,
       kActive},
      {"ActionOutlineToggleStroke", [](H& c) { c.ActionOutlineToggleStroke(); }, TActionType::atOutlineToggleStroke,
       kActive},
      {"ActionOutlineElementsOrder", [](H& c) { c.ActionOutlineElementsOrder(TOrderAction::oaBringToFront); },
       TActionType::atOutlineElementsOrder, kAll},
      {"AddOverlap", [](H& c) { c.AddOverlap(); }, TActionType::atOutlineAddOverlap, kAll},
      {"AddSelectedPoints", [](H& c) { c.AddSelectedPoints(); }, TActionType::atOutlineAddPoints, kAll},
      {"ChangeDirectionSelectedContours", [](H& c) { c.ChangeDirectionSelectedContours(); },
       TActionType::atOutlineContoursDirection, kAll},
      {"ContoursOperation", [](H& c) { c.ContoursOperation(TMSIOperation::opUnion); },
       TActionType::atOutlineOutlineContoursOperation, kAll},
      {"DeleteSelectedElements", [](H& c) { c.DeleteSelectedElements(); }, TActionType::atOutlineDeleteElements,
       kAll},
      {"DeleteSelectedPoints", [](H& c) { c.DeleteSelectedPoints(true); }, TActionType::atOutlineDeletePoints, kAll},
      {"ExtendCorner", [](H& c) { c.ExtendCorner(); }, TActionType::atOutlineExtendCorner, kAll},
      {"GlyphCopySelectedElements", [](H& c) { c.GlyphCopySelectedElements(10, -4); },
       TActionType::atOutlineDuplicateElements, kAll},
      {"GlyphMoveSelectedPoints",
       [](H& c) {
         // Two flags go in and must come out as the same set. This method takes no join margin, so
         // the action's margin is expected to be 0 even though joining is asked for.
         c.GlyphMoveSelectedPoints(3, 4, TPointActions{TPointAction::paKeepG1, TPointAction::paJoin});
       },
       TActionType::atOutlineMovePoints, kActive,
       [](TActionBase& a) {
         // The cast throws when the action is of another class, so a wrong type cannot slip past
         // the parameter checks.
         auto& move = dynamic_cast<TActionOutlineMovePoints&>(a);
         EXPECT_DOUBLE_EQ(move.Offset.X, 3);
         EXPECT_DOUBLE_EQ(move.Offset.Y, 4);
         EXPECT_EQ(move.Actions, (TPointActions{TPointAction::paKeepG1, TPointAction::paJoin}));
         EXPECT_DOUBLE_EQ(move.JoinMargin, 0);
       }},
      {"GlyphMoveSelectedPointsAndJoin", [](H& c) { c.GlyphMoveSelectedPointsAndJoin(3, 4, {}, 2.5); },
       TActionType::atOutlineMovePoints, kActive,
       [](TActionBase& a) {
         auto& move = dynamic_cast<TActionOutlineMovePoints&>(a);
         // The call passes an empty set of actions, so the one bit found here was added by the
         // method itself. The margin 2.5 arrives unchanged beside it.
         EXPECT_EQ(move.Actions.Bits(), 0x4000);
         EXPECT_DOUBLE_EQ(move.JoinMargin, 2.5);
       }},
      {"GlyphSelectedPointsChangeCurveKind", [](H& c) { c.GlyphSelectedPointsChangeCurveKind(false); },
       TActionType::atOutlineMovePoints, kAll},
      {"GlyphTransformSelectedElements", [&](H& c) { c.GlyphTransformSelectedElements(QStringLiteral("Shift"), shift); },
       TActionType::atOutlineTransformElements, kActive},
      {"GlyphTransformSelectedPoints", [&](H& c) { c.GlyphTransformSelectedPoints(QStringLiteral("Nudge"), shift); },
       TActionType::atOutlineTransformPoints, kActive},
      {"JoinContours", [](H& c) { c.JoinContours(); }, TActionType::atOutlineJoinContours, kAll},
      {"SplitContours", [](H& c) { c.SplitContours(); }, TActionType::atOutlineSplitContours, kAll},
      {"SplitSelfIntersectingContours", [](H& c) { c.SplitSelfIntersectingContours(); },
       TActionType::atOutlineSplitSelfIntersectingContours, kActive},
      {"OptimizeContours", [](H& c) { c.OptimizeContours(); }, TActionType::atOutlineOptimizeContours, kAll},
      {"RoundCorners", [](H& c) { c.RoundCorners(20, TRoundCornerScope::rcsOuter, 170, false); },
       TActionType::atOutlineRoundCorners, kAll},
      {"SegmentMove", [](H& c) { c.SegmentMove({100, 250}, {120, 250}, 5); },
       TActionType::atOutlineContourMoveSegment, kActive},
      {"SplitContourSegmentAtPos", [](H& c) { c.SplitContourSegmentAtPos({100, 250}, 5); },
       TActionType::atOutlineContourSplitSegment, kActive},
      {"SetFirstPoint", [](H& c) { c.SetFirstPoint(); }, TActionType::atOutlineFirstPoint, kActive},
      {"ToggleOpenContours", [](H& c) { c.ToggleOpenContours(); }, TActionType::atOutlineToggleOpenContours, kAll},
      {"OutlineMetricsLSB", [](H& c) { c.OutlineMetricsLSB(12.5); }, TActionType::atLayerPropertyChange,
       TSelectionTarget::stFontGlyphs,
       [](TActionBase& a) {
         // The side bearing travels as text in a property change. The value 12.5 lies halfway and
         // goes to the even neighbour, "12".
         auto& change = dynamic_cast<TActionLayerPropertyChange&>(a);
         EXPECT_EQ(change.GlyphProperty, TGlyphProperty::gpLSB);
         EXPECT_EQ(change.ValueStr, QStringLiteral("12"));
       }},
      {"OutlineMetricsRSB", [](H& c) { c.OutlineMetricsRSB(13.5); }, TActionType::atLayerPropertyChange,
       TSelectionTarget::stFontGlyphs,
       [](TActionBase& a) {
         // Here the even neighbour lies above: 13.5 becomes "14". Together with the 12.5 of the
         // left bearing this rules out plain rounding up, which would give 13 there, and cutting
         // off, which would give 13 here.
         auto& change = dynamic_cast<TActionLayerPropertyChange&>(a);
         EXPECT_EQ(change.GlyphProperty, TGlyphProperty::gpRSB);
         EXPECT_EQ(change.ValueStr, QStringLiteral("14"));
       }},
      {"OutlineMetricsTSB", [](H& c) { c.OutlineMetricsTSB(-2.5); }, TActionType::atLayerPropertyChange,
       TSelectionTarget::stFontGlyphs,
       [](TActionBase& a) { EXPECT_EQ(dynamic_cast<TActionLayerPropertyChange&>(a).ValueStr, QStringLiteral("-2")); }},
      {"OutlineMetricsBSB", [](H& c) { c.OutlineMetricsBSB(7); }, TActionType::atLayerPropertyChange,
       TSelectionTarget::stFontGlyphs,
       [](TActionBase& a) {
         // The value 7 is whole, so this row checks which property is set and leaves the text
         // alone.
         EXPECT_EQ(dynamic_cast<TActionLayerPropertyChange&>(a).GlyphProperty, TGlyphProperty::gpBSB);
       }},
      {"Colorize", [](H& c) { c.Colorize(); }, TActionType::atGlyphColorize, TSelectionTarget::stGlyphs},
      {"Decolorize", [](H& c) { c.Decolorize(); }, TActionType::atGlyphDecolorize, TSelectionTarget::stGlyphs},
      {"ColrToSvg", [](H& c) { c.ColrToSvg(); }, TActionType::atGlyphCOLRtoSVG, TSelectionTarget::stGlyphs},
      {"CompositesAutoAttach", [](H& c) { c.CompositesAutoAttach(true); }, TActionType::atGlyphAutoAttach,
       TSelectionTarget::stGlyphs,
       [](TActionBase& a) { EXPECT_TRUE(dynamic_cast<TActionGlyphAutoAttach&>(a).AutoAttach); }},
      {"ActionTurnIntoComponent", [](H& c) { c.ActionTurnIntoComponent(QStringLiteral("part")); },
       TActionType::atFontTurnElementsIntoComponent, TSelectionTarget::stFont,
       [](TActionBase& a) {
         EXPECT_EQ(dynamic_cast<TActionFontTurnElementsIntoComponent&>(a).GlyphName, QStringLiteral("part"));
       }},
      {"CompleteComposites", [](H& c) { c.CompleteComposites(TCompleteCompositesAction::ccAuto); },
       TActionType::atFontCompleteComposites, TSelectionTarget::stFont},
  };
  // The rows share one document and one window. Each round therefore resets the record, the check
  // and the selection, and at its end undoes whatever the command did, so the next row meets the
  // original square.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    reached.clear();
    // Has to be set before the call, because the hook runs the check in the middle of the command.
    check = c.Check;
    // Emptied so that the glyph index found in the record can only have been written by the
    // helper.
    h.Manager.SelectedGlyphList().Clear();
    Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
    // One element and one point are selected together, so the element commands and the point
    // commands both find something to work on.
    Sel().AddElementSelection(0);
    Sel().AddPointSelection(0, 1);
    c.Call(w->Helper);
    // Must stop the test, since front() on an empty vector is undefined.
    ASSERT_FALSE(reached.empty());
    // The first operation is the one compared, by kind, target, glyph and layer.
    EXPECT_EQ(ActionTypeClassName(reached.front().Kind), ActionTypeClassName(c.Kind));
    EXPECT_EQ(reached.front().Target, c.Target);
    // Exactly one glyph, the one shown in this window.
    EXPECT_EQ(reached.front().Glyphs, std::vector<int32_t>{square->GlyphIndex()});
    // The layer comes from the window's layer instance, which shows the default master here.
    EXPECT_EQ(reached.front().Layer, h.Doc().FontMasters().DefaultMaster());
    while (h.Manager.UndoRedoRepeat().UndoCount() > 0) h.Manager.PerformUndo();
  }
}

TEST_F(SelectionHelper, SideBearingTextsRoundHalvesToEven) {
  // A value halfway between two whole numbers goes to the even one: 12.5 to 12 and 13.5 to 14. The
  // sign changes nothing, so -2.5 gives -2 and -3.5 gives -4, where rounding away from zero would
  // give -3 for the former.
  EXPECT_EQ(TGlyphSelectionHelper::MetricsValueText(12.5), QStringLiteral("12"));
  EXPECT_EQ(TGlyphSelectionHelper::MetricsValueText(13.5), QStringLiteral("14"));
  EXPECT_EQ(TGlyphSelectionHelper::MetricsValueText(-2.5), QStringLiteral("-2"));
  EXPECT_EQ(TGlyphSelectionHelper::MetricsValueText(-3.5), QStringLiteral("-4"));
  // Some locales write negative numbers with the sign U+2212, which would be a different character
  // in the text.
  EXPECT_EQ(TGlyphSelectionHelper::MetricsValueText(-2.5).at(0), QChar(u'-'));  // ASCII hyphen-minus
}

TEST_F(SelectionHelper, NoGlyphLeavesTheSelectionEmpty) {
  // Leaves a selection from before in the manager. If the helper kept it, the delete below would
  // hit the square although the window no longer shows it.
  h.Manager.SelectedGlyphList().SetSelected(square->GlyphIndex(), true);
  w->Controller.SetGlyphContainer(nullptr);
  // Taken after the window has lost its glyph, so the comparison covers the delete command alone.
  const QByteArray before = h.GlyphBytes(square->GlyphIndex());
  w->Helper.DeleteSelectedElements();
  // The helper has to empty the list, not merely leave it untouched, because it held the square
  // before the call.
  EXPECT_EQ(h.Manager.SelectedGlyphList().Count(), 0);
  EXPECT_EQ(h.GlyphBytes(square->GlyphIndex()), before);
}

TEST_F(SelectionHelper, TwoWindowsEditOnlyTheirOwnGlyph) {
  TGlyphContainer* two = h.Glyph(QStringLiteral("twosquares"));
  // A second window on the same manager. Both write into the one manager selection, so each
  // command must put its own glyph there first.
  TGlyphWindow other(h.Manager);
  other.Show(two);
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  // Both selections are made before either window moves anything, and they differ: contour 0 in
  // the square, contour 1 in the other glyph.
  Sel().AddElementSelection(0);
  TBaseGlyphLayer& otherLayer = *other.Controller.ActiveLayer();
  otherLayer.Selection().SetSelectionModeForw(TElementSelectionMode::smElement);
  otherLayer.Selection().AddElementSelection(1);
  // The stored bytes of both glyphs are taken first, so each move can be checked for its effect on
  // its own glyph and for leaving the other alone.
  const QByteArray squareBefore = h.GlyphBytes(square->GlyphIndex());
  const QByteArray twoBefore = h.GlyphBytes(two->GlyphIndex());
  other.Helper.GlyphMoveSelectedElements(10, 0);
  EXPECT_EQ(h.GlyphBytes(square->GlyphIndex()), squareBefore);
  EXPECT_NE(h.GlyphBytes(two->GlyphIndex()), twoBefore);
  // The other glyph has changed by now, so its new state is what the second move must preserve.
  const QByteArray twoAfter = h.GlyphBytes(two->GlyphIndex());
  // This window was idle while the other one worked, so the manager's selection still comes from
  // there. The move must go to the square all the same.
  w->Helper.GlyphMoveSelectedElements(0, 10);
  EXPECT_NE(h.GlyphBytes(square->GlyphIndex()), squareBefore);
  EXPECT_EQ(h.GlyphBytes(two->GlyphIndex()), twoAfter);
  TTrueTypePoint* node = nullptr;
  ASSERT_TRUE(otherLayer.Outline().Elements().GetNode(1, 0, node));
  // The selected contour moved by 10, from 300 to 310. The second move went upwards and in the
  // other window, so it plays no part in this value.
  EXPECT_DOUBLE_EQ(node->Coordinate.X, 310);
  ASSERT_TRUE(otherLayer.Outline().Elements().GetNode(0, 0, node));
  EXPECT_DOUBLE_EQ(node->Coordinate.X, 50);  // not selected there: stays
}
