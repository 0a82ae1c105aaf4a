// The generic outline operations and the glyph creation actions, each run
// through the font manager on a real document and replayed both ways.
#include <gtest/gtest.h>

#include <tuple>

#include "actions/fontactions.addglyphs.h"
#include "actions/fontactions.generic.h"
#include "actiontestlayers.h"
#include "document/characterlist.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "foundation/lists.integerlist.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/actionharness.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::TActionHarness;

namespace {

using qmtest::P;

using qmtest::Contour;

// "x,y x,y ..." with "*" after an off-curve point, "|open" for an open one.
using qmtest::Points;

// Yields one string per path in element order. Components are passed over, so a position in this
// list equals the element index only while the outline holds nothing but paths, as the outlines
// built by Layer() do.
QStringList PathOutline(TGlyphLayerNew* aLayer) {
  QStringList out;
  for (TOutlineElement* e : aLayer->Outline().Elements())
    if (TOutlinePath* path = e->AsPath()) out << Points(path->Contour());
  return out;
}

using qmtest::Int32At;

// Each test gets a fresh fixture and so its own document. Tests build a glyph with Layer(), then
// pass the returned layer to Run(), which selects points, replays the action and returns the
// edited paths as text.
class GenericOperations : public ::testing::Test {
 protected:
  // A skip raised here keeps the test body from running, so the bodies can use the document
  // without checking that it opened.
  void SetUp() override {
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  }
  // An empty glyph of its own at the end, its default master holding aContours.
  TGlyphLayerMaster* Layer(std::vector<std::unique_ptr<TContour>> aContours) {
    h.Doc().BeginUpdate();
    // Inserting at Count() appends, so no existing glyph changes its index. A second call in the
    // same test adds another glyph and points the selection and the snapshot at that one.
    TGlyphContainer* glyph = h.Doc().InsertGlyphEx(h.Doc().Count());
    h.Doc().EndUpdate();
    TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
    for (auto& c : aContours) layer->Outline().Elements().AddPath(std::move(c));
    // The paths go straight into the element list, outside any action, so the outline is told of
    // the change before the harness takes its starting state.
    layer->Outline().Changed();
    h.Select({glyph->GlyphIndex()});
    h.SnapshotGlyphs({glyph->GlyphIndex()});
    return layer;
  }
  // Runs the kind on the layer with the points selected; perform, undo,
  // redo, undo compared byte for byte, the selection empty after each undo.
  // A run that changed nothing records no step.
  QStringList Run(TGlyphLayerMaster* aLayer, TActionType aKind, std::initializer_list<std::pair<int, int>> aPoints,
                  bool* aChanged = nullptr) {
    // AddPointSelection adds to what is there, so leftovers from an earlier run must go first. The
    // pairs are element index and point index: {1, 2} is the third point of the second path.
    aLayer->Selection().ClearSelections();
    for (auto [e, p] : aPoints) aLayer->Selection().AddPointSelection(e, p);
    auto action = h.Manager.CreateActionByType(aKind, TSelectionTarget::stActiveLayer);
    const auto trip = h.RoundTrip(*action);
    // Holds in both directions: an edit that changed the glyph must leave a step, and one that
    // changed nothing must not leave an empty one.
    EXPECT_EQ(trip.Recorded, trip.Changed());
    if (trip.Recorded) {
      EXPECT_TRUE(aLayer->Selection().PointSelection().IsEmpty());
      EXPECT_TRUE(aLayer->Selection().ElementSelection().IsEmpty());
    }
    if (aChanged) *aChanged = trip.Changed();
    // The round trip ends on an undo. Without this redo the returned outline would be the one from
    // before the edit, and the callers' expected shapes would not match.
    if (trip.Recorded) h.Manager.PerformRedo();
    return PathOutline(aLayer);
  }
  // Owns the font manager and the document for one test. Layers and glyphs obtained from it are
  // plain pointers into that document and must not outlive it.
  TActionHarness h;
};

}  // namespace

TEST_F(GenericOperations, JoinCutsWhereTheNeighboursAreNearer) {
  // C1[a+1] (100,0) and C2[b-1] (110,0) are 10 apart, C1[a-1] (0,100) and
  // C2[b+1] (0,130) are 30 apart.
  std::vector<std::unique_ptr<TContour>> contours;
  contours.push_back(Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
  contours.push_back(Contour({{110, 0}, {200, 200}, {0, 130}}));
  TGlyphLayerMaster* layer = Layer(std::move(contours));
  // The edges (100,100)-(100,0) and (110,0)-(200,200) are cut. The result runs from (100,100) to
  // (200,200), through the rest of the second contour round to (110,0), and back into the first at
  // (100,0). All seven points survive and none is added.
  EXPECT_EQ(Run(layer, TActionType::atOutlineJoinContours, {{0, 2}, {1, 1}}),
            QStringList{"0,0 0,100 100,100 200,200 0,130 110,0 100,0"});
}

// The selected points are 1 and 5 of a single contour. Their inner neighbours, 2 and 4, lie as far
// apart as their outer ones, 0 and 6, so this pins down how a tie is resolved: the edges 0-1 and
// 5-6 are cut.
TEST_F(GenericOperations, JoinWithinOneContourGivesTwo) {
  std::vector<std::unique_ptr<TContour>> contours;
  contours.push_back(Contour({{0, 0}, {0, 50}, {0, 100}, {50, 100}, {100, 100}, {100, 50}, {100, 0}, {50, 0}}));
  TGlyphLayerMaster* layer = Layer(std::move(contours));
  // Both gaps are 100 units, so the cut takes the points before (0,0) and
  // after (100,0) the selection: the bottom keeps 0, 6 and 7, the rest 1 to 5.
  EXPECT_EQ(Run(layer, TActionType::atOutlineJoinContours, {{0, 1}, {0, 5}}),
            (QStringList{"0,0 100,0 50,0", "0,50 0,100 50,100 100,100 100,50"}));
}

TEST_F(GenericOperations, JoinOfDifferentKindsOrWithoutOnCurveNeighboursChangesNothing) {
  std::vector<std::unique_ptr<TContour>> kinds;
  kinds.push_back(Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
  kinds.push_back(Contour({{200, 0}, {200, 100}, {300, 100}, {300, 0}}, TBezierCurve::bcCubicCFF));
  TGlyphLayerMaster* layer = Layer(std::move(kinds));
  const QStringList before = PathOutline(layer);
  // Starts as true so that the check below can pass only if Run() has written false into it.
  bool changed = true;
  EXPECT_EQ(Run(layer, TActionType::atOutlineJoinContours, {{0, 1}, {1, 1}}, &changed), before);
  EXPECT_FALSE(changed);
  std::vector<std::unique_ptr<TContour>> curves;
  // Both selected points are on-curve, but each has off-curve points on either side: (100,100)
  // lies between (0,100) and (100,0), and (200,100) between (200,0) and (300,100). Neither side
  // offers an on-curve pair to join.
  curves.push_back(Contour({{0, 0}, {0, 100, false}, {100, 100}, {100, 0, false}}));
  curves.push_back(Contour({{200, 0, false}, {200, 100}, {300, 100, false}}));
  layer = Layer(std::move(curves));
  const QStringList curved = PathOutline(layer);
  EXPECT_EQ(Run(layer, TActionType::atOutlineJoinContours, {{0, 2}, {1, 1}}), curved);
}

TEST_F(GenericOperations, SplitKeepsBothCutPointsInBothParts) {
  std::vector<std::unique_ptr<TContour>> contours;
  contours.push_back(Contour({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}));
  TGlyphLayerMaster* layer = Layer(std::move(contours));
  // Points 2 and 5 become ends of both parts. The outer part keeps 0 to 2 and 5 to 9, eight
  // points, and the inner one 2 to 5, four points: twelve in all from ten, because the two cut
  // points are doubled.
  EXPECT_EQ(Run(layer, TActionType::atOutlineSplitContours, {{0, 2}, {0, 5}}),
            (QStringList{"0,0 1,0 2,0 5,0 6,0 7,0 8,0 9,0", "2,0 3,0 4,0 5,0"}));
}

TEST_F(GenericOperations, BreakOpensAtAnOnCurvePointOnly) {
  std::vector<std::unique_ptr<TContour>> square;
  square.push_back(Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
  TGlyphLayerMaster* layer = Layer(std::move(square));
  // Breaking the closed square at its first point repeats that point at the end, so four points
  // become five and the contour still covers all four sides although it is open.
  EXPECT_EQ(Run(layer, TActionType::atOutlineBreakAtSelectedPoint, {{0, 0}}),
            QStringList{"0,0 0,100 100,100 100,0 0,0|open"});
  std::vector<std::unique_ptr<TContour>> curve;
  curve.push_back(Contour({{0, 0}, {0, 100, false}, {100, 100}, {100, 0}}));
  layer = Layer(std::move(curve));
  const QStringList before = PathOutline(layer);
  // Point 1 is the off-curve one, so the outline must come back as it was. Run() checks as well
  // that a run without a change records no step.
  EXPECT_EQ(Run(layer, TActionType::atOutlineBreakAtSelectedPoint, {{0, 1}}), before);
}

TEST_F(GenericOperations, ToggleStrokeSetsFiftyOrClears) {
  std::vector<std::unique_ptr<TContour>> contours;
  contours.push_back(Contour({{0, 0}, {0, 100}, {100, 100}}));
  contours.push_back(Contour({{200, 0}, {200, 100}, {300, 100}}));
  TGlyphLayerMaster* layer = Layer(std::move(contours));
  TStrokeAttrs thin;
  thin.Width = 12;
  thin.MiterLimit = 7;
  // Set directly on the element, so it belongs to the starting state and has no undo step of its
  // own. The two paths now differ, which shows that the toggle decides for each element: the first
  // gains a stroke and the second loses its own.
  layer->Outline().Elements()[1]->SetStrokeAttrs(thin);
  // No points are selected, and both paths are still toggled. Run() leaves the document after the
  // edit, so a single undo further down is enough to get back to the starting strokes.
  Run(layer, TActionType::atOutlineToggleStroke, {});
  EXPECT_DOUBLE_EQ(layer->Outline().Elements()[0]->StrokeAttrs().Width, 50);
  EXPECT_DOUBLE_EQ(layer->Outline().Elements()[1]->StrokeAttrs().Width, 0);
  // The project form leaves out the miter limit: the elements are compared too.
  h.Manager.PerformUndo();
  EXPECT_DOUBLE_EQ(layer->Outline().Elements()[1]->StrokeAttrs().Width, 12);
  EXPECT_DOUBLE_EQ(layer->Outline().Elements()[1]->StrokeAttrs().MiterLimit, thin.MiterLimit);
}

TEST_F(GenericOperations, DecomposeWithMaskExcludesALayerWithoutMasks) {
  std::vector<std::unique_ptr<TContour>> contours;
  contours.push_back(Contour({{0, 0}, {0, 100}, {100, 100}}));
  // Called for its effect on the document and the selection: it makes the new glyph the selected
  // one, and its single path has no mask.
  TGlyphLayerMaster* layer = Layer(std::move(contours));
  auto action = h.Manager.CreateActionByType(TActionType::atOutlineDecomposeMask, TSelectionTarget::stActiveLayer);
  // The layer is left out, so the run keeps no step to undo.
  const int steps = h.Manager.UndoRedoRepeat().UndoCount();
  const QByteArray before = h.FontBytes();
  // Performed once rather than through the round trip, since there is no step to replay. The step
  // count and the font's bytes together show that nothing was kept and nothing was touched.
  h.Manager.PerformSelectionAction(*action);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), steps);
  EXPECT_EQ(h.FontBytes(), before);
  (void)layer;
}

TEST_F(GenericOperations, RoundCornersArePlannedOnTheDefaultMasterAndAppliedToAll) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  h.Select({square->GlyphIndex()});
  // Replaces the harness's snapshot with the bytes of the whole font, so the replay compares every
  // master of the glyph and not just one layer.
  h.Snapshot = [this] { return h.FontBytes(); };
  auto action = h.Manager.CreateActionByType(TActionType::atOutlineRoundCorners, TSelectionTarget::stGlyphs);
  // The cast is unchecked: it relies on the factory making a TActionOutlineGeneric for this kind.
  // The radius and scope must be set before the action is performed.
  auto& round = static_cast<TActionOutlineGeneric&>(*action);
  round.RoundCornerRadius = 20;
  // Only the default master's corners: the squares run counter-clockwise in
  // the imported font (outer for TrueType is clockwise), so round them all.
  round.RoundCornerScope = TRoundCornerScope::rcsBoth;
  const auto trip = h.RoundTrip(*action);
  EXPECT_TRUE(trip.Changed());
  h.Manager.PerformRedo();
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(square);
  // Must stop the test on failure, because masters[1] is read below.
  ASSERT_EQ(masters.size(), 2u);
  const int regular = masters[0]->Outline().Elements()[0]->AsPath()->Contour().Count();
  EXPECT_EQ(regular, 20);
  // The second master must gain the same number of points as the default one, whatever its own
  // shape. If each master planned its own corners, the counts could differ and the layers would no
  // longer be compatible.
  EXPECT_EQ(masters[1]->Outline().Elements()[0]->AsPath()->Contour().Count(), regular);
  EXPECT_TRUE(square->Layers().CompatibleLayers());
}

// Expects no particular shapes: the checks are the harness's comparisons of the states after
// perform, undo and redo. Each round trip ends on an undo, so every kind starts from the same
// document and their order does not matter.
TEST_F(GenericOperations, EveryGenericKindReplaysOnBothDocuments) {
  const TActionType kinds[] = {
      TActionType::atOutlineDecomposeComponents, TActionType::atOutlineDecomposeMask,
      TActionType::atOutlineJoinContours, TActionType::atOutlineSplitContours,
      TActionType::atOutlineSplitSelfIntersectingContours, TActionType::atOutlineOptimizeContours,
      TActionType::atOutlineRoundCorners, TActionType::atOutlineBreakAtSelectedPoint,
      TActionType::atOutlineValidationAddOnCurveExtremes, TActionType::atOutlineValidationFixDuplicateKnots,
      TActionType::atOutlineValidationRemoveRedundantPoints, TActionType::atOutlineValidationRemoveDuplicateElements,
      TActionType::atOutlineValidationCorrectContourDirections, TActionType::atOutlineValidationRemoveMarginalElements,
      TActionType::atOutlineAddOverlap, TActionType::atOutlineClearBackground, TActionType::atOutlineAddToBackground,
      TActionType::atOutlineSetAsBackground, TActionType::atOutlineSwapWithBackground, TActionType::atOutlineSetMask,
      TActionType::atOutlineClearMask, TActionType::atOutlineToggleMask, TActionType::atOutlineSetStroke,
      TActionType::atOutlineClearStroke, TActionType::atOutlineToggleStroke,
  };
  // Takes the harness as a parameter so that the same kinds and targets run on both documents. A
  // kind that finds nothing to do passes too, as the result of the round trip is not examined
  // here.
  auto runAll = [&](TActionHarness& aHarness, std::vector<int32_t> aGlyphs) {
    for (TActionType kind : kinds)
      for (TSelectionTarget target : {TSelectionTarget::stGlyphs, TSelectionTarget::stActiveLayer}) {
        // Names the kind and target in any failure raised inside the round trip, which otherwise
        // would not tell which of the combinations broke.
        SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " target " << int(target));
        // The glyph selection and the active layer are set afresh for each action, so nothing an
        // earlier action or its undo did to them carries over.
        aHarness.Manager.SelectedGlyphList().Clear();
        for (int32_t g : aGlyphs) aHarness.Manager.SelectedGlyphList().SetSelected(g, true);
        aHarness.Manager.SelectedLayerInstance().SetLayer(aHarness.Doc().FontMasters().DefaultMaster());
        auto action = aHarness.Manager.CreateActionByType(kind, target);
        // The checked cast lets kinds that are served by another action class pass through
        // untouched. Only the generic action has the radius.
        if (auto* generic = dynamic_cast<TActionOutlineGeneric*>(action.get())) generic->RoundCornerRadius = 30;
        aHarness.RoundTrip(*action);
      }
  };
  // The glyphs edited; a composite's stored boxes of its members follow a
  // member's edit only when they are next computed, so the composites built
  // on them are left out of the comparison.
  std::vector<int32_t> all;
  for (int32_t g = 0; g < h.Doc().Count(); ++g)
    if (!h.Doc().Items(g)->MainOutline()->Elements().HasComponents()) all.push_back(g);
  h.SnapshotGlyphs(all);
  runAll(h, all);
  TActionHarness dejavu;
  QString skip;
  // Returns instead of skipping: the two-master half has already run, and its result should stand
  // when DejaVu Sans is not available.
  if (!dejavu.OpenDejaVuSans(skip)) return;
  std::vector<int32_t> some;
  for (const char* name : {"a", "o", "ampersand", "eight"})
    if (TGlyphContainer* g = dejavu.Glyph(QString::fromLatin1(name))) some.push_back(g->GlyphIndex());
  dejavu.SnapshotGlyphs(some);
  runAll(dejavu, some);
}

// ---- glyph creation

TEST(GlyphCreation, InsertAfterEachSelectedGlyph) {
  TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  // Padding to at least 12 glyphs makes sure that the indexes 5 and 9 selected below exist.
  h.Doc().BeginUpdate();
  while (h.Doc().Count() < 12) h.Doc().InsertGlyphEx(h.Doc().Count());
  h.Doc().EndUpdate();
  h.Select({5, 9});
  TActionFontGlyphNew action(&h.Doc(), TActionType::atFontGlyphNew, TSelectionTarget::stFont);
  action.InsertGlyphTarget = TInsertGlyphTarget::igtAfter;
  // The count applies to each selected glyph, so two selected glyphs give six new ones.
  action.Count = 3;
  const int32_t before = h.Doc().Count();
  h.RoundTrip(action);
  h.Manager.PerformRedo();
  EXPECT_EQ(h.Doc().Count(), before + 6);
  // The three after glyph 5 take 6 to 8. That moves glyph 9 on to 12, so its three take 13 to 15.
  // The new glyphs become the selection.
  EXPECT_EQ(h.SelectedIndexes(), (std::vector<int32_t>{6, 7, 8, 13, 14, 15}));
  const QByteArray step = h.LastUndoItem();
  EXPECT_EQ(Int32At(step, 6), 0);  // no selection block for the font target
  // The value at byte 14 is itself an offset into the step. At that place stands the number of new
  // glyphs, 6, followed by their indexes at four bytes each, so index i is read at data + 4 + 4 *
  // i.
  const int32_t data = Int32At(step, 14);
  EXPECT_EQ(Int32At(step, data), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Int32At(step, data + 4 + 4 * i), (std::vector<int32_t>{6, 7, 8, 13, 14, 15})[size_t(i)]);
  // "_6" is the former glyph 6, moved on by three: the new one takes a free name.
  EXPECT_EQ(h.Doc().Items(9)->Name(), QStringLiteral("_6"));
  EXPECT_EQ(h.Doc().Items(6)->Name(), QStringLiteral("_6.001"));
  EXPECT_EQ(h.Doc().Items(13)->Name(), QStringLiteral("_13"));
}

TEST(GlyphCreation, InsertAtTheEndNamesByIndexAndUndoRemovesExactlyThose) {
  TActionHarness h;
  // The document is made in memory, so this test needs no font file and has no reason to skip.
  h.Doc().Init(false, 8);
  h.Doc().BeginUpdate();
  while (h.Doc().Count() < 120) h.Doc().InsertGlyphEx(h.Doc().Count());
  h.Doc().EndUpdate();
  // The steps counted and undone from here on should be only those of the actions under test.
  h.Manager.UndoRedoRepeat().Clear();
  // Puts one fixed change time on every glyph in place of whatever the setup left there, so the
  // snapshots do not depend on when the test runs.
  for (int32_t i = 0; i < h.Doc().Count(); ++i) h.Doc().Items(i)->SetLastChange(qmtest::kFixedEditTime);
  TActionFontGlyphNew action(&h.Doc(), TActionType::atFontGlyphNew, TSelectionTarget::stFont);
  action.InsertGlyphTarget = TInsertGlyphTarget::igtLast;
  action.Count = 2;
  const auto trip = h.RoundTrip(action);
  EXPECT_TRUE(trip.Changed());
  // The round trip has ended on an undo, so both new glyphs are gone and the count is back where
  // it was. The redo that follows brings them back at 120 and 121.
  EXPECT_EQ(h.Doc().Count(), 120);
  h.Manager.PerformRedo();
  EXPECT_EQ(h.Doc().Items(120)->Name(), QStringLiteral("_120"));
  EXPECT_EQ(h.Doc().Items(121)->Name(), QStringLiteral("_121"));
  // A new glyph is 0.6 em wide, rounded to a whole unit: 600 at 1000 units per em, 1229 at 2048
  // (from 1228.8).
  EXPECT_EQ(h.Doc().Items(121)->DefaultMetrics()->ValueAW(), RoundToInt(h.Doc().GlobalMetrics().fUnitsPerEm * 0.6));
  // At the front: every glyph after them moves on, and undo takes out only
  // the new ones.
  TActionFontGlyphNew first(&h.Doc(), TActionType::atFontGlyphNew, TSelectionTarget::stFont);
  first.InsertGlyphTarget = TInsertGlyphTarget::igtFirst;
  first.Count = 1;
  // Runs with the two glyphs above still in place. The harness's comparison of states is the whole
  // check here.
  h.RoundTrip(first);
}

TEST(GlyphCreation, NothingToInsertTakesNoStep) {
  TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  struct Case {
    const char* Name;
    TInsertGlyphTarget Target;
    int32_t Count;
  };
  // Two separate ways to end up with nothing: a target that depends on the selection while the
  // selection is empty, and a valid target with a count of 0.
  for (const Case& c : {Case{"after no selected glyph", TInsertGlyphTarget::igtAfter, 2},
                        Case{"a count of 0", TInsertGlyphTarget::igtLast, 0}}) {
    SCOPED_TRACE(c.Name);
    h.Select({});
    TActionFontGlyphNew action(&h.Doc(), TActionType::atFontGlyphNew, TSelectionTarget::stFont);
    action.InsertGlyphTarget = c.Target;
    action.Count = c.Count;
    const auto trip = h.RoundTrip(action);
    EXPECT_FALSE(trip.Changed());
    EXPECT_FALSE(trip.Recorded);
  }
  const QStringList none;
  TActionFontFormulaNew formulas(&h.Doc(), TActionType::atFontFormulaNew, TSelectionTarget::stFont);
  // The end of the glyph list is a valid place to insert, so the empty formula list is the only
  // reason why no step is taken.
  formulas.StartIndex = h.Doc().Count();
  // The action keeps a pointer to the list, so the list has to live until the action has been
  // performed.
  formulas.Formulas = &none;
  EXPECT_FALSE(h.RoundTrip(formulas).Recorded);
}

TEST(GlyphCreation, CharactersAndMembersKnownByName) {
  TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  // One member is known only by its name, with -1 in place of a code point, and the other only by
  // its code point, 0x46, with an empty name. Both must lead to a glyph.
  std::vector<TMissingMember> members{{-1, QStringLiteral("ornament.alt")}, {0x46, QString()}};
  TActionFontAddCharacters action(&h.Doc(), TActionType::atFontAddCharacters, TSelectionTarget::stFont);
  // Replaces the action's own name. The undo list must show this text, which is checked below.
  action.SetName(QStringLiteral("Add Missing Members"));
  action.Members = &members;
  h.RoundTrip(action);
  h.Manager.PerformRedo();
  TGlyphContainer* ornament = h.Glyph(QStringLiteral("ornament.alt"));
  ASSERT_NE(ornament, nullptr);
  EXPECT_EQ(ornament->OTType(), TGlyphOpenTypeType::gotBase);
  EXPECT_EQ(ornament->DefaultMetrics()->ValueAW(), 600);
  TGlyphContainer* f = nullptr;
  EXPECT_TRUE(h.Doc().GlyphByCodepoint(0x46, f));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Add Missing Members"));
  TIntegerList codepoints{0x47, 0x48};
  TActionFontAddCharacters chars(&h.Doc(), TActionType::atFontAddCharacters, TSelectionTarget::stFont);
  chars.CodePoints = &codepoints;
  // Runs on top of the members just added. Its insertions are checked only by the replay, and the
  // last undo takes them out again.
  h.RoundTrip(chars);
}

TEST(GlyphCreation, FormulasAndACustomFormulaOnAColourGlyph) {
  TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  // "pair" uses "tall", which the second glyph moves on: a redo that read
  // the members before every glyph was back would take the wrong one.
  QStringList formulas{QStringLiteral("pair=square+tall"), QStringLiteral("lonely=nothing")};
  TActionFontFormulaNew insert(&h.Doc(), TActionType::atFontFormulaNew, TSelectionTarget::stFont);
  // The formulas land at 2 and 3 in list order, and the glyphs from index 2 on move up by two.
  insert.StartIndex = 2;
  insert.Formulas = &formulas;
  h.RoundTrip(insert);
  h.Manager.PerformRedo();
  TGlyphContainer* pair = h.Glyph(QStringLiteral("pair"));
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->GlyphIndex(), 2);
  EXPECT_EQ(pair->MainOutline()->Elements().Count(), 2);
  // A colour glyph: a colour layer and an SVG document.
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  h.Doc().BeginUpdate();
  h.Doc().InitPalette();
  // The colour data is written directly and inside an update block, so it is part of the starting
  // state and not an undoable step.
  h.Doc().AddColorLayer(tall->GlyphIndex(), h.Glyph(QStringLiteral("square"))->GlyphIndex(), 0);
  // The length 6 is that of the text without its terminating zero.
  tall->ColorSVGDocument().WriteBuffer("<svg/>", 6);
  h.Doc().EndUpdate();
  // Without colour at the start, the later check that the formula removed it would pass without
  // proving anything.
  ASSERT_TRUE(tall->HasColor());
  // Taken after the colour is in place, so the comparison after each undo covers a glyph that has
  // colour to lose. The index is read after the insertion above, which moved the glyph.
  h.SnapshotGlyphs({tall->GlyphIndex()});
  h.Select({tall->GlyphIndex()});
  TActionGlyphCustomFormula custom(&h.Doc(), TActionType::atGlyphCustomFormula, TSelectionTarget::stGlyphs);
  custom.Formula = QStringLiteral("square");
  const auto trip = h.RoundTrip(custom);
  EXPECT_TRUE(trip.Changed());
  EXPECT_TRUE(tall->HasColor());  // after the last undo
  h.Manager.PerformRedo();
  // The formula replaces the colour as well as the outline, which now holds the one member
  // "square". Undo therefore has to restore both, as the check before this redo shows.
  EXPECT_FALSE(tall->HasColor());
  EXPECT_EQ(tall->MainOutline()->Elements().Count(), 1);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(),
            QStringLiteral("Glyph %1 (tall) - Custom Formula").arg(tall->GlyphIndex()));
}

TEST(GlyphCreation, AFailedInsertionKeepsNoStep) {
  TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  // The bytes of the font before the attempt, to show that a failure halfway leaves no partial
  // insertion behind.
  const QByteArray before = h.FontBytes();
  QStringList formulas{QStringLiteral("far=square")};
  TActionFontFormulaNew insert(&h.Doc(), TActionType::atFontFormulaNew, TSelectionTarget::stFont);
  insert.StartIndex = h.Doc().Count() + 5;  // beyond the glyph list
  insert.Formulas = &formulas;
  EXPECT_ANY_THROW(h.Manager.PerformSelectionAction(insert));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  // The exception must not leave an update block open: BeginUpdate and EndUpdate have to balance
  // on the failing path too.
  EXPECT_FALSE(h.Doc().IsUpdating());
  EXPECT_EQ(h.FontBytes(), before);
}

TEST(GlyphCreation, InsertAndFormulasOnDejaVuSans) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  const int count = h.Doc().Count();
  // The names are read before the insertion, because afterwards these indexes belong to other
  // glyphs.
  const QString fifth = h.Doc().Items(5)->Name(), ninth = h.Doc().Items(9)->Name();
  h.Select({5, 9});
  TActionFontGlyphNew before(&h.Doc(), TActionType::atFontGlyphNew, TSelectionTarget::stFont);
  before.InsertGlyphTarget = TInsertGlyphTarget::igtBefore;
  before.Count = 2;
  EXPECT_TRUE(h.RoundTrip(before).Changed());
  h.Manager.PerformRedo();
  // Two before each: at 5 and 6, then at 9 + 2 = 11 and 12, each named by
  // its index.
  ASSERT_EQ(h.Doc().Count(), count + 4);
  QStringList names;
  for (int i = 5; i <= 13; ++i) names << h.Doc().Items(i)->Name();
  // The former glyph 5 is now at 7, behind its two new glyphs, and the former glyph 9 is at 13,
  // moved on by all four.
  EXPECT_EQ(names, (QStringList{"_5", "_6", fifth, h.Doc().Items(8)->Name(), h.Doc().Items(9)->Name(),
                                h.Doc().Items(10)->Name(), "_11", "_12", ninth}));
  QList<int32_t> selected;
  for (int32_t i = 0; i < h.Doc().Count(); ++i)
    if (h.Manager.SelectedGlyphList().GetSelected(i)) selected << i;
  EXPECT_EQ(selected, (QList<int32_t>{5, 6, 11, 12}));
  h.Manager.PerformUndo();
  // Undo must bring back the exact count, since the formulas below are inserted by index into the
  // original list.
  ASSERT_EQ(h.Doc().Count(), count);

  QStringList formulas{QStringLiteral("adieresis.alt=a+dieresis"), QStringLiteral("oo=o+o")};
  TActionFontFormulaNew insert(&h.Doc(), TActionType::atFontFormulaNew, TSelectionTarget::stFont);
  insert.StartIndex = 3;
  insert.Formulas = &formulas;
  EXPECT_TRUE(h.RoundTrip(insert).Changed());
  h.Manager.PerformRedo();
  ASSERT_EQ(h.Doc().Count(), count + 2);
  // Lists a glyph's components by name in element order, joined by "+", so the result can be
  // compared directly with the right-hand side of its formula. Elements that are not components
  // are left out.
  const auto members = [&](int aIndex) {
    QStringList out;
    for (const TOutlineElement* e : h.Doc().Items(aIndex)->MainOutline()->Elements())
      if (const TOutlineComponent* c = e->AsComponent()) out << c->Component().Glyph()->GlyphName();
    return out.join(QLatin1Char('+'));
  };
  EXPECT_EQ(h.Doc().Items(3)->Name(), QStringLiteral("adieresis.alt"));
  EXPECT_EQ(members(3), QStringLiteral("a+dieresis"));
  EXPECT_EQ(h.Doc().Items(4)->Name(), QStringLiteral("oo"));
  // A member named twice must give two components, not one.
  EXPECT_EQ(members(4), QStringLiteral("o+o"));
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Doc().Count(), count);
}

// Compatible masters whose gaps differ: the join cuts every master on the
// side the default master chooses, so their points still correspond.
TEST(GenericOperationsAcrossMasters, AJoinCutsEveryMasterOnTheDefaultMastersSide) {
  TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  // The setting is global to the process and would leak into later tests, so the guard below
  // switches it off on every way out, including the return from a failed ASSERT.
  AppSettings().EditAcrossLayers = true;
  struct TReset {
    ~TReset() { AppSettings().EditAcrossLayers = false; }
  } reset;
  h.Doc().BeginUpdate();
  TGlyphContainer* glyph = h.Doc().InsertGlyphEx(h.Doc().Count());
  TGlyphLayerMaster* main = glyph->Layers().DefaultMaster();
  TGlyphLayerMaster* bold = glyph->Layers().ForceMaster(h.Doc().FontMasters()[1], false);
  // Drops whatever outline this layer starts with. Both masters then receive the same two paths,
  // point for point, which the join across masters depends on.
  bold->Outline().Clear();
  // At the default master the neighbours after the first point are 10 apart
  // and those before it 30; at the second master 200 and 5.
  for (auto [layer, x, y] : {std::tuple{main, 110.0, 130.0}, std::tuple{bold, 300.0, 105.0}}) {
    layer->Outline().Elements().AddPath(Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
    layer->Outline().Elements().AddPath(Contour({{x, 0}, {200, 200}, {0, y}}));
    layer->Outline().Changed();
  }
  h.Doc().EndUpdate();
  // A precondition: point indexes selected in one master mean the same points in the other only
  // while the layers are compatible.
  ASSERT_TRUE(glyph->Layers().CompatibleLayers());
  h.Select({glyph->GlyphIndex()});
  h.SnapshotGlyphs({glyph->GlyphIndex()});
  main->Selection().ClearSelections();
  // Points are selected in the default master only. The action has to carry the same element and
  // point indexes over to the second master.
  main->Selection().AddPointSelection(0, 2);
  main->Selection().AddPointSelection(1, 1);
  auto action = h.Manager.CreateActionByType(TActionType::atOutlineJoinContours, TSelectionTarget::stAllLayers);
  EXPECT_TRUE(h.RoundTrip(*action).Changed());
  h.Manager.PerformRedo();
  EXPECT_EQ(PathOutline(glyph->Layers().DefaultMaster()), QStringList{"0,0 0,100 100,100 200,200 0,130 110,0 100,0"});
  // Going by its own gaps, 5 before against 200 after, this master would be cut on the other side.
  // It follows the default master instead, so its seven points come in the same order as the ones
  // checked above.
  EXPECT_EQ(PathOutline(glyph->Layers().FindByMaster(h.Doc().FontMasters()[1])),
            QStringList{"0,0 0,100 100,100 200,200 0,105 300,0 100,0"});
}
