// The order, align and distribute actions, run on all layers of a glyph and
// replayed both ways.
#include <gtest/gtest.h>

#include "actions/fontactions.arrange.h"
#include "actiontestlayers.h"
#include "document/glyphcontainer.h"

using namespace qm;
using namespace qmtest;

namespace {

// Selections are made on the default master's layer alone, while the actions target all layers, so
// a test can check that the other master follows.
class ArrangeActions : public TLayerFixture {
 protected:
  // Six squares; square k at x = 100 k, height 10 + k, so each is known by
  // its height.
  TGlyphLayerMaster* SixSquares() {
    // Points run from bottom left to top left, top right and bottom right. Square 3 spans x 300 to
    // 350 and is 13 high.
    return Layer([](TOutlineElements& e) {
      for (int k = 0; k < 6; ++k)
        e.AddPath(Contour({{100.0 * k, 0}, {100.0 * k, 10.0 + k}, {100.0 * k + 50, 10.0 + k}, {100.0 * k + 50, 0}}));
    });
  }
  // The squares in element order, by their number.
  static std::vector<int> Order(TGlyphLayerNew* aLayer) {
    std::vector<int> out;
    // Point 1 is the top left corner, so its y less 10 gives the number: 13 is square 3. This
    // holds only for outlines from SixSquares() whose points have not moved vertically.
    for (TOutlineElement* e : aLayer->Outline().Elements())
      out.push_back(int(e->AsPath()->Contour()[1]->Coordinate.Y) - 10);
    return out;
  }
  void SelectElements(TGlyphLayerNew* aLayer, std::initializer_list<int> aIndexes) {
    aLayer->Selection().ClearSelections();
    for (int i : aIndexes) aLayer->Selection().AddElementSelection(i);
  }
  template <class TAction>
  std::unique_ptr<TAction> Make(TActionType aKind) {
    // Nothing here checks that aKind belongs to TAction, so the caller must pass a matching pair.
    return std::make_unique<TAction>(&h.Doc(), aKind, TSelectionTarget::stAllLayers);
  }
};

}  // namespace

TEST_F(ArrangeActions, StackingOrder) {
  // Selected and SelectedAfter are positions in the element list, while Order names the squares
  // found at those positions.
  struct TCase {
    TOrderAction Action;
    std::vector<int> Selected, Order, SelectedAfter;
  };
  // Front is the start of the list. Bringing 0 and 1 forward leaves 0, which is already first, and
  // swaps 1 past it, giving 1, 0; sending 4 and 5 backward mirrors this at the end. Up and down
  // leave the stacking alone, yet the selection is expected to be empty afterwards.
  const TCase cases[] = {
      {TOrderAction::oaBringToFront, {2, 4}, {2, 4, 0, 1, 3, 5}, {0, 1}},
      {TOrderAction::oaSendToBack, {2, 4}, {0, 1, 3, 5, 2, 4}, {4, 5}},
      {TOrderAction::oaBringForward, {0, 1}, {1, 0, 2, 3, 4, 5}, {0, 1}},
      {TOrderAction::oaSendBackward, {4, 5}, {0, 1, 2, 3, 5, 4}, {4, 5}},
      {TOrderAction::oaUp, {2}, {0, 1, 2, 3, 4, 5}, {}},
      {TOrderAction::oaDown, {2}, {0, 1, 2, 3, 4, 5}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Action));
    TGlyphLayerMaster* layer = SixSquares();
    layer->Selection().ClearSelections();
    for (int i : c.Selected) layer->Selection().AddElementSelection(i);
    auto action = Make<TActionOutlineElementsOrder>(TActionType::atOutlineElementsOrder);
    action->OrderAction = c.Action;
    // Counted after the glyph is made, so that only the action's own step can raise it.
    const int undos = h.Manager.UndoRedoRepeat().UndoCount();
    const auto trip = Run(*action);
    const bool moves = c.Order != std::vector<int>({0, 1, 2, 3, 4, 5});
    EXPECT_EQ(trip.Changed(), moves);
    EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undos + (moves ? 1 : 0));  // no step when nothing moves
    for (TGlyphLayerNew* master : GlyphMasterLayers(AsGlyphContainer(layer->Glyph()))) {
      EXPECT_EQ(Order(master), c.Order);
      std::vector<int32_t> expected(c.SelectedAfter.begin(), c.SelectedAfter.end());
      EXPECT_EQ(ElementIndexes(master->Selection().ElementSelection()), expected);
    }
    // Without a step of its own, an undo here would take back something done earlier.
    if (!moves) continue;
    h.Manager.PerformUndo();
    // Undo must restore the selection together with the order, since the selected positions refer
    // to that order.
    EXPECT_EQ(Order(layer), std::vector<int>({0, 1, 2, 3, 4, 5}));
    std::vector<int32_t> before(c.Selected.begin(), c.Selected.end());
    EXPECT_EQ(ElementIndexes(layer->Selection().ElementSelection()), before);
  }
  // A fresh action has the default order action, which this name shows.
  EXPECT_EQ(TActionOutlineElementsOrder(&h.Doc(), TActionType::atOutlineElementsOrder, TSelectionTarget::stAllLayers)
                .Name(),
            QStringLiteral("Bring To Front"));
}

TEST_F(ArrangeActions, AlignTopAndBottomMeetTheOutermostEdges) {
  TGlyphLayerMaster* layer = SixSquares();
  SelectElements(layer, {1, 3, 5});
  auto top = Make<TActionOutlineElementsAlign>(TActionType::atOutlineElementsAlign);
  top->AlignAction = TAlignAction::aaAlignTop;
  EXPECT_EQ(top->Name(), QStringLiteral("Align Top"));
  Run(*top);
  // Y grows upwards, so the box's Bottom is the larger y, the visual top. The selected squares
  // reach 11, 13 and 15, and all meet 15; square 2 is not selected and stays at 12.
  for (int k : {1, 3, 5}) EXPECT_DOUBLE_EQ(layer->Outline().Elements()[k]->VisualBoundingBox().Bottom, 15);
  EXPECT_DOUBLE_EQ(layer->Outline().Elements()[2]->VisualBoundingBox().Bottom, 12);
  layer = SixSquares();
  // Raises each square by its own height so that the lower edges differ: square 0 starts at 10 and
  // square 4 at 14. Aligning to the lowest edge then brings square 4 down to 10.
  for (TOutlineElement* e : layer->Outline().Elements()) e->MoveElement(0, e->VisualBoundingBox().Bottom);
  SelectElements(layer, {0, 4});
  auto bottom = Make<TActionOutlineElementsAlign>(TActionType::atOutlineElementsAlign);
  bottom->AlignAction = TAlignAction::aaAlignBottom;
  Run(*bottom);
  EXPECT_DOUBLE_EQ(layer->Outline().Elements()[4]->VisualBoundingBox().Top, 10);
}

TEST_F(ArrangeActions, AligningPointsChangesOneCoordinate) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) { e.AddPath(Contour({{0, 0}, {30, 80}, {90, 40}})); });
  layer->Selection().ClearSelections();
  layer->Selection().AddPointSelection(0, 1);
  layer->Selection().AddPointSelection(0, 2);
  auto action = Make<TActionOutlinePointsAlign>(TActionType::atOutlinePointsAlign);
  // The leftmost selected point is at x 30, so the point at 90,40 becomes 30,40. The unselected
  // point at x 0 has no say.
  action->AlignAction = TAlignAction::aaAlignLeft;
  Run(*action);
  EXPECT_EQ(Outline(layer), QStringList{"0,0 30,80 30,40"});
}

TEST_F(ArrangeActions, DistributionFollowsTheCentresNotTheSelectionOrder) {
  // Left to right A (x 0), B (x 100), C (x 400); selected C, A, B.
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) {
    e.AddPath(Square(400, 0, 50));
    e.AddPath(Square(0, 0, 50));
    e.AddPath(Square(100, 0, 50));
  });
  SelectElements(layer, {0, 1, 2});
  auto action = Make<TActionOutlineElementsDistribute>(TActionType::atOutlineElementsDistribute);
  action->DistributeAction = TDistributeAction::daHorizontally;
  Run(*action);
  // The outer two stay put. Their centres are 25 and 425, so the centre of B goes to 225 and its
  // left edge to 200. Following the selection order would have moved A instead.
  EXPECT_EQ(Outline(layer)[0], QStringLiteral("400,0 400,50 450,50 450,0"));
  EXPECT_EQ(Outline(layer)[1], QStringLiteral("0,0 0,50 50,50 50,0"));
  EXPECT_EQ(Outline(layer)[2], QStringLiteral("200,0 200,50 250,50 250,0"));
  // Two elements move nothing and record no step.
  SelectElements(layer, {0, 1});
  // Both selected elements are outermost, which leaves none between them to place.
  const int undos = h.Manager.UndoRedoRepeat().UndoCount();
  auto two = Make<TActionOutlineElementsDistribute>(TActionType::atOutlineElementsDistribute);
  EXPECT_FALSE(Run(*two).Changed());
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undos);
}

// With nothing selected the arranging kinds and the contour direction act on
// nothing: no layer is included, whether the glyph's layers are edited
// together or one by one.
TEST_F(ArrangeActions, NothingSelectedArrangesNothing) {
  const TActionType kinds[] = {TActionType::atOutlineElementsOrder, TActionType::atOutlineElementsAlign,
                               TActionType::atOutlineElementsDistribute, TActionType::atOutlinePointsAlign,
                               TActionType::atOutlinePointsDistribute, TActionType::atOutlineContoursDirection};
  // The loop below switches the setting that the fixture turned on, so it is put back at the end.
  const bool saved = AppSettings().EditAcrossLayers;
  for (bool across : {true, false}) {
    AppSettings().EditAcrossLayers = across;
    for (TActionType kind : kinds) {
      SCOPED_TRACE(testing::Message() << int(kind) << " across " << across);
      TGlyphLayerMaster* layer = SixSquares();
      layer->Selection().ClearSelections();
      const int undos = h.Manager.UndoRedoRepeat().UndoCount();
      // Made by kind through the manager, so each action runs with its default fields.
      auto action = h.Manager.CreateActionByType(kind, TSelectionTarget::stAllLayers);
      EXPECT_FALSE(Run(*action).Changed());
      EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undos);
      // An empty selection must stay empty and not be widened to all elements.
      EXPECT_TRUE(layer->Selection().ElementSelection().IsEmpty());
    }
  }
  AppSettings().EditAcrossLayers = saved;
}

TEST_F(ArrangeActions, PointsAreDistributedBetweenTheOutermostTwo) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) { e.AddPath(Contour({{0, 0}, {10, 50}, {100, 20}, {90, 70}})); });
  layer->Selection().ClearSelections();
  // Selected out of order on purpose. By x the points are 0, 10, 90 and 100, so the inner two go
  // to 33.3333 and 66.6667, each keeping its y.
  for (int p : {3, 0, 1, 2}) layer->Selection().AddPointSelection(0, p);
  auto action = Make<TActionOutlinePointsDistribute>(TActionType::atOutlinePointsDistribute);
  Run(*action);
  EXPECT_EQ(Outline(layer), QStringList{"0,0 33.3333,50 100,20 66.6667,70"});
}

// Every kind of the element, point, segment and arrange actions (but the
// member replacement, whose default index may name a path and raise), with the
// fields a replay gives them and everything selected by default, on the
// two-master document and on glyphs of DejaVu Sans: undo and redo give the
// bytes from before and after.
TEST(EveryOutlineKind, ReplaysOnBothDocuments) {
  const TActionType kinds[] = {
      TActionType::atOutlineStrokeAttrs,          TActionType::atOutlineOutlineContoursOperation,
      TActionType::atOutlineDeleteElements,       TActionType::atOutlineDuplicateElements,
      TActionType::atOutlineAddElements,          TActionType::atOutlineImportFromFiles,
      TActionType::atOutlineTransformElements,    TActionType::atOutlineFirstPoint,
      TActionType::atOutlineToggleOpenContours,   TActionType::atOutlineContoursDirection,
      TActionType::atOutlineTransformPoints,      TActionType::atOutlineAddPoints,
      TActionType::atOutlineDeletePoints,         TActionType::atOutlineMovePoints,
      TActionType::atOutlineExtendCorner,         TActionType::atOutlineContourSplitSegment,
      TActionType::atOutlineContourMoveSegment,   TActionType::atOutlineContourKnifeOperation,
      TActionType::atOutlinePointsAlign,          TActionType::atOutlinePointsDistribute,
      TActionType::atOutlineElementsOrder,        TActionType::atOutlineElementsAlign,
      TActionType::atOutlineElementsDistribute,   TActionType::atOutlineAddGlyphMembers,
      TActionType::atOutlineSmartCoordinates,
  };
  // This test has no fixture, so it sets the option itself before the runs and clears it after
  // them.
  AppSettings().EditAcrossLayers = true;
  // The result of each round trip is ignored, because with default fields a kind may well change
  // nothing. What counts are the harness's own comparisons. A round trip ends with an undo, so the
  // next kind starts from the same document.
  auto runAll = [&](TActionHarness& aHarness, std::vector<int32_t> aGlyphs) {
    for (TActionType kind : kinds)
      for (TSelectionTarget target : {TSelectionTarget::stGlyphs, TSelectionTarget::stActiveLayer,
                                      TSelectionTarget::stAllLayers}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " target " << int(target));
        // The glyph selection and active layer are set anew for each run, so none depends on what
        // the previous action left selected.
        aHarness.Manager.SelectedGlyphList().Clear();
        for (int32_t g : aGlyphs) aHarness.Manager.SelectedGlyphList().SetSelected(g, true);
        aHarness.Manager.SelectedLayerInstance().SetLayer(aHarness.Doc().FontMasters().DefaultMaster());
        auto action = aHarness.Manager.CreateActionByType(kind, target);
        aHarness.RoundTrip(*action);
      }
  };
  TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  // A composite's stored member boxes follow a member's edit only when they
  // are next computed: the composites are left out of the comparison.
  std::vector<int32_t> all;
  for (int32_t g = 0; g < h.Doc().Count(); ++g)
    if (!h.Doc().Items(g)->MainOutline()->Elements().HasComponents()) all.push_back(g);
  h.SnapshotGlyphs(all);
  runAll(h, all);
  // A second harness, with its own document and manager, keeps the two runs apart. If the font
  // cannot be opened this half is left out and the test still counts as run.
  TActionHarness dejavu;
  if (dejavu.OpenDejaVuSans(skip)) {
    std::vector<int32_t> some;
    // A glyph name that is not found is passed over.
    for (const char* name : {"o", "B", "ae", "ampersand"})
      if (TGlyphContainer* g = dejavu.Glyph(QString::fromLatin1(name))) some.push_back(g->GlyphIndex());
    dejavu.SnapshotGlyphs(some);
    runAll(dejavu, some);
  }
  AppSettings().EditAcrossLayers = false;
}
