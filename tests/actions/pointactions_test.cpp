// The point and segment actions and the knife, each run through the font
// manager on a real layer and replayed both ways; the knife and the point
// deletion also across glyphs of DejaVu Sans.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actions/fontactions.points.h"
#include "actions/fontactions.segments.h"
#include "actiontestlayers.h"
#include "outline/pathdecorations.h"

using namespace qm;
using namespace qmtest;

namespace {

// Builds small outlines on a master layer, runs one action on them and checks the outline, the
// selection and the bytes of the undo step. A test selects points as pairs of element and point
// index, creates the action through the manager, sets its parameters through a cast and then
// passes it to Run. Run leaves the action applied, so the checks after it see the changed layer
// and a further PerformUndo takes it back. The selection has to be set before the run, because the
// actions work on what is selected. The DejaVu Sans test has a harness of its own and uses
// RoundTrip, which ends undone.
class PointActions : public TLayerFixture {
 protected:
  // The old selection is cleared first, so the list given is the whole selection afterwards. Each
  // pair is element index, then point index: {1, 3} is the fourth point of the second element.
  void SelectPoints(TGlyphLayerNew* aLayer, std::initializer_list<std::pair<int, int>> aPoints) {
    aLayer->Selection().ClearSelections();
    for (auto [e, p] : aPoints) aLayer->Selection().AddPointSelection(e, p);
  }
  // The action comes back without its parameters. Matrix, offset, position and margin have to be
  // set through As before the action runs.
  std::unique_ptr<TActionBase> Make(TActionType aKind) {
    return h.Manager.CreateActionByType(aKind, TSelectionTarget::stActiveLayer);
  }
  // The cast is unchecked: TAction has to be the class the manager creates for the kind passed to
  // Make. The reference is good only as long as the unique_ptr keeps its action.
  template <class TAction>
  TAction& As(std::unique_ptr<TActionBase>& aAction) {
    return static_cast<TAction&>(*aAction);
  }
};

// No off-curve point of a cubic contour stands alone between two on-curve points.
bool CubicSegmentsWhole(const TContour& aContour) {
  // Looks for a lone off-curve point and nothing else: on, off, on fails at the middle point,
  // while a longer run of off-curve points passes. A caller that needs exactly two control points
  // in a segment has to check the point count as well.
  for (int i = 0; i < aContour.Count(); ++i)
    if (!aContour[i]->OnCurve && aContour.PointBefore(i)->OnCurve && aContour.PointAfter(i)->OnCurve) return false;
  return true;
}

}  // namespace

// ---- deleting points

TEST_F(PointActions, TheSmartMarginIsAQuarterEm) {
  // A margin of 250 is a quarter of 1000 units, and 512 below is a quarter of the 2048 units of
  // DejaVu Sans. Two em sizes show that the margin scales and is no constant.
  EXPECT_DOUBLE_EQ(PointDeletionMargin(h.Doc()), 250);
  TActionHarness dejavu;
  QString skip;
  if (!dejavu.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  EXPECT_DOUBLE_EQ(PointDeletionMargin(dejavu.Doc()), 512);
}

// The middle one of three paths is deleted, so undo has to insert it at index 1; appending it to
// the list would fail the comparison of the outlines.
TEST_F(PointActions, AWhollyDeletedPathComesBackWithItsMaskStrokeAndDecorations) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddPath(Square(200, 0, 100));
    e.AddPath(Square(400, 0, 100));
  });
  // This pointer is used for the set-up only. Deleting all the points takes the element out of the
  // layer, so the restored one is fetched afresh after the undo.
  TOutlineElement* masked = layer->Outline().Elements()[1];
  masked->SetMask(true);
  TStrokeAttrs stroke;
  stroke.Width = 40;
  stroke.CapEnd = TCapKind::ckSquare;
  stroke.MiterLimit = 7;
  masked->SetStrokeAttrs(stroke);
  // The decoration refers to its point by node id and not by index. The restored path therefore
  // has to bring back the same ids, or the decoration would point at nothing.
  const int64_t cornerNode = masked->AsPath()->Contour()[2]->NodeId();
  layer->PathDecorations().Add()->NodeId = cornerNode;
  // With all four points of the path selected, the element itself goes and no empty contour is
  // left behind.
  SelectPoints(layer, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
  const QStringList before = Outline(layer);
  auto action = Make(TActionType::atOutlineDeletePoints);
  Run(*action);
  EXPECT_EQ(Outline(layer), (QStringList{before[0], before[2]}));
  const QByteArray record = LayerChangeRecord(h.LastUndoItem());
  // Skips 37 bytes and compares six: the number 3 as four bytes, as many as there were paths, then
  // the states 0 for the untouched first path and 2 for the deleted second. The skipped length
  // fits a selection of four points, so another selection needs another offset.
  EXPECT_EQ(record.mid(1 + 4 + 32, 6), Int32Bytes(3) + Bytes({0, 2}));  // after the selection: n, states
  h.Manager.PerformUndo();
  EXPECT_EQ(Outline(layer), before);
  TOutlineElement* back = layer->Outline().Elements()[1];
  EXPECT_TRUE(back->Mask());
  EXPECT_EQ(back->StrokeAttrs(), stroke);
  EXPECT_EQ(back->AsPath()->Contour()[2]->NodeId(), cornerNode);
  TContour* contour = nullptr;
  // Starting at -1 keeps a look-up that fills in nothing from passing as element 1, node 2.
  int32_t element = -1, node = -1;
  ASSERT_EQ(layer->PathDecorations().Count(), 1);
  // Resolve goes from the stored node id to the contour and the two indexes. It succeeds only if
  // the restored path carries the old id.
  EXPECT_TRUE(TPathDecorations::Resolve(layer->PathDecorations().Items(0), &layer->Outline().Elements(), contour,
                                        element, node));
  EXPECT_EQ(std::make_pair(element, node), std::make_pair(1, 2));
  // Redo takes the path from the layer and undo brings it back again.
  h.Manager.PerformRedo();
  h.Manager.PerformUndo();
  EXPECT_EQ(layer->Outline().Elements()[1]->StrokeAttrs(), stroke);
  EXPECT_EQ(layer->Outline().Elements()[1]->AsPath()->Contour()[2]->NodeId(), cornerNode);
}

TEST_F(PointActions, ADecorationStaysOnItsPointWhenAnotherPointIsDeletedAndRestored) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  const int64_t cornerNode = layer->Outline().Elements()[0]->AsPath()->Contour()[2]->NodeId();
  layer->PathDecorations().Add()->NodeId = cornerNode;
  // Point 0 lies before the decorated point, so the corner moves from index 2 to index 1 and back
  // again on undo. A decoration tied to an index would end up on the wrong point in between.
  SelectPoints(layer, {{0, 0}});
  auto action = Make(TActionType::atOutlineDeletePoints);
  Run(*action);
  EXPECT_EQ(layer->Outline().Elements()[0]->AsPath()->Contour().Count(), 3);
  h.Manager.PerformUndo();
  // Fetched after the undo, as the contour is one that the undo may have rebuilt.
  const TContour& contour = layer->Outline().Elements()[0]->AsPath()->Contour();
  ASSERT_EQ(contour.Count(), 4);
  EXPECT_EQ(contour[2]->NodeId(), cornerNode);
  // The reverse look-up, from element 0 and node 2 to the decoration, has to give the very object
  // in the list and not an equal one.
  EXPECT_EQ(layer->PathDecorations().FindAt(&layer->Outline().Elements(), 0, 2), layer->PathDecorations().Items(0));
}

// ---- adding, transforming and moving points

TEST_F(PointActions, APointAfterTheLastOfAClosedContourGoesHalfwayToTheFirst) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  // Point 3 is (100, 0) and the closing segment runs from there to (0, 0), so the new point is
  // (50, 0). It is appended as index 4, and the selection moves from the old point to the new one.
  SelectPoints(layer, {{0, 3}});
  auto action = Make(TActionType::atOutlineAddPoints);
  Run(*action);
  EXPECT_EQ(Outline(layer), QStringList{"0,0 0,100 100,100 100,0 50,0"});
  EXPECT_EQ(PointIndexes(layer->Selection().PointSelection()), (std::vector<std::pair<int32_t, int32_t>>{{0, 4}}));
}

TEST_F(PointActions, CubicAddsKeepTwoControlPointsPerSegment) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) {
    e.AddPath(Contour({{0, 0}, {0, 60, false}, {40, 100, false}, {100, 100}, {100, 0}}, TBezierCurve::bcCubicCFF));
  });
  // The selected point is a control point. The curve from (0, 0) to (100, 100) is split as a
  // whole, since a single point more would leave one half with too few control points.
  SelectPoints(layer, {{0, 1}});
  auto action = Make(TActionType::atOutlineAddPoints);
  Run(*action);
  const TContour& contour = layer->Outline().Elements()[0]->AsPath()->Contour();
  // Five points become eight: one new on-curve point and two more control points, which gives each
  // half of the curve its own pair. The check after this one covers their order, which the count
  // does not.
  EXPECT_EQ(contour.Count(), 8);
  EXPECT_TRUE(CubicSegmentsWhole(contour)) << Points(contour).toStdString();
  // The new point and both doubled control points are selected.
  EXPECT_EQ(layer->Selection().PointSelection().Count(), 3);
}

TEST_F(PointActions, CornersAreExtendedOnlyAtSelectedCorners) {
  // Point 1 of the second path is smooth (in line with its neighbours).
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddPath(Contour({{200, 0}, {200, 50}, {200, 100}, {300, 100}}));
  });
  // Point (200, 50) lies on the straight line from (200, 0) to (200, 100), so there is no corner
  // to extend and the second path has to stay as it was, although its point is selected.
  SelectPoints(layer, {{0, 0}, {1, 1}});
  auto action = Make(TActionType::atOutlineExtendCorner);
  EXPECT_TRUE(Run(*action).Changed());
  // Tells only that points were added to the first path; the shape of the extended corner is not
  // checked here.
  EXPECT_GT(layer->Outline().Elements()[0]->AsPath()->Contour().Count(), 4);
  EXPECT_EQ(Outline(layer)[1], QStringLiteral("200,0 200,50 200,100 300,100"));
  EXPECT_TRUE(layer->Selection().PointSelection().IsEmpty());
}

TEST_F(PointActions, APointRotationWhoseInverseRoundsUndoesExactly) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  SelectPoints(layer, {{0, 1}, {0, 2}});
  // The round trip compares what this function returns. With the bytes of the whole font, a
  // coordinate that comes back one unit off makes the test fail.
  h.Snapshot = [this] { return h.FontBytes(); };
  auto action = Make(TActionType::atOutlineTransformPoints);
  TCM rotation = MatrixIdentity();
  // An angle whose sine and cosine give no whole coordinates. The corner (100, 100) turns to about
  // 46.7 and 133.5 and is rounded to 47 and 133; turned back, one coordinate is 99.4 and would
  // round to 99, so the inverse matrix cannot restore the outline.
  MatrixRotate(rotation, M_PI / 7);
  As<TActionOutlineTransformPoints>(action).Matrix = rotation;
  EXPECT_TRUE(Run(*action).Changed());  // undo and redo byte-equal
  // The first byte of the record tells how the step is undone: 0 when the outline is stored, 1
  // when the matrices are enough, as for the translation below.
  EXPECT_EQ(LayerChangeRecord(h.LastUndoItem()).left(1), Bytes({0}));
  // A translation by whole units comes back exactly: the matrices are kept.
  SelectPoints(layer, {{0, 0}});
  auto move = Make(TActionType::atOutlineTransformPoints);
  // The matrix is written row by row, with the offsets last in the first two rows: x grows by 10
  // and y falls by 20. Whole offsets need no rounding, so the inverse is exact.
  As<TActionOutlineTransformPoints>(move).Matrix = TCM{1, 0, 10, 0, 1, -20, 0, 0, 1};
  EXPECT_TRUE(Run(*move).Changed());
  EXPECT_EQ(LayerChangeRecord(h.LastUndoItem()).left(1), Bytes({1}));
}

TEST_F(PointActions, ASingularPointTransformStoresTheOutline) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  SelectPoints(layer, {{0, 1}, {0, 2}});
  auto action = Make(TActionType::atOutlineTransformPoints);
  // This matrix sets x to 0 and keeps y, so (0, 100) stays and (100, 100) falls on the same spot.
  // Two points in one place cannot be told apart by any inverse, which is why the outline has to
  // be stored.
  As<TActionOutlineTransformPoints>(action).Matrix = TCM{0, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_TRUE(Run(*action).Changed());
  EXPECT_EQ(Outline(layer), QStringList{"0,0 0,100 0,100 100,0"});
  EXPECT_EQ(LayerChangeRecord(h.LastUndoItem()).left(1), Bytes({0}));
}

TEST_F(PointActions, MovesRoundTheOffsetAndJoinsStoreTheWholeOutline) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  SelectPoints(layer, {{0, 2}});
  auto move = Make(TActionType::atOutlineMovePoints);
  // Halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4, so (100, 100) ends at (102,
  // 104). Rounding halves up would give 103 for x.
  As<TActionOutlineMovePoints>(move).Offset = {2.5, 3.5};
  Run(*move);
  EXPECT_EQ(Outline(layer), QStringList{"0,0 0,100 102,104 100,0"});
  EXPECT_EQ(LayerChangeRecord(h.LastUndoItem()).left(1), Bytes({0}));

  // Two open paths whose ends meet after the move: joined, the whole outline kept.
  layer = Layer([](TOutlineElements& e) {
    auto a = Contour({{0, 0}, {100, 0}});
    a->SetClosed(false);
    auto b = Contour({{110, 0}, {200, 0}});
    b->SetClosed(false);
    e.AddPath(std::move(a));
    e.AddPath(std::move(b));
  });
  SelectPoints(layer, {{0, 1}});
  auto join = Make(TActionType::atOutlineMovePoints);
  auto& joinAction = As<TActionOutlineMovePoints>(join);
  // The end at (100, 0) moves by 10 onto the start of the other path at (110, 0). The distance
  // left is 0, within the margin of 1, so the two paths become one.
  joinAction.Offset = {10, 0};
  joinAction.Actions = TPointActions{TPointAction::paJoin};
  joinAction.JoinMargin = 1;
  Run(*join);
  EXPECT_EQ(layer->Outline().Elements().Count(), 1);
  // For this action 1 goes with the whole outline and 0 with a plain move. In the point transform
  // above the numbers stand the other way round: 0 goes with the stored outline.
  EXPECT_EQ(LayerChangeRecord(h.LastUndoItem()).left(1), Bytes({1}));
}

TEST(PointActionCaptions, MoveCaptionsFollowTheActions) {
  TFontContainer doc;
  using A = TPointAction;
  // The rows fix which flag wins when several are set: off-curve goes before on-curve, and a
  // position flag beside on-curve brings back the plain caption.
  struct TCase {
    TPointActions Actions;
    const char* Caption;
  } cases[] = {
      {{}, "Move Points"},
      {{A::paForceAlign}, "Smooth and Align Curves"},
      {{A::paSetForceG1}, "Smooth Curves"},
      {{A::paSetOnCurve, A::paSetPosX}, "Move Points"},
      {{A::paSetOnCurve}, "On-Curve Points"},
      {{A::paSetOnCurve, A::paSetOffCurve}, "Off-Curve Points"},
  };
  for (const TCase& c : cases) {
    // Built directly and never run, since the caption depends on the flags alone. A fresh action
    // for each row keeps flags of the row before from carrying over.
    TActionOutlineMovePoints action(&doc, TActionType::atOutlineMovePoints, TSelectionTarget::stActiveLayer);
    action.Actions = c.Actions;
    EXPECT_EQ(action.Name(), QString::fromLatin1(c.Caption));
  }
}

TEST_F(PointActions, FirstPoints) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddPath(Contour({{0, 0}, {50, 100, false}, {100, 0}}));
    e.AddPath(Contour({{0, 0}, {0, 60, false}, {40, 100, false}, {100, 100}}, TBezierCurve::bcCubicCFF));
  });
  const QStringList before = Outline(layer);
  // Point 0 stays first: nothing changes and no step is taken.
  SelectPoints(layer, {{0, 0}});
  auto same = Make(TActionType::atOutlineFirstPoint);
  const auto trip = Run(*same);
  // The two checks differ: Changed compares the state before and after, while Recorded tells
  // whether an undo step was taken. An unchanged document with an empty step in the history would
  // still be wrong.
  EXPECT_FALSE(trip.Changed());
  EXPECT_FALSE(trip.Recorded);
  // A quadratic off-curve point can become first, a cubic one cannot.
  SelectPoints(layer, {{1, 1}, {2, 1}});
  auto first = Make(TActionType::atOutlineFirstPoint);
  Run(*first);
  // The order of the points is kept and only the start moves: points 0, 1, 2 become 1, 2, 0. The
  // star marks an off-curve point.
  EXPECT_EQ(Outline(layer)[1], QStringLiteral("50,100* 100,0 0,0"));
  EXPECT_EQ(Outline(layer)[2], before[2]);
  // The new first point is selected under its new index 0, while the refused cubic point has
  // dropped out of the selection.
  EXPECT_EQ(PointIndexes(layer->Selection().PointSelection()), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
}

TEST_F(PointActions, ToggleWithNothingSelectedTogglesEveryPathAndDirectionReverses) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddPath(Square(200, 0, 100));
  });
  // An empty selection stands for all paths here, so both closed squares have to come out open.
  layer->Selection().ClearSelections();
  auto toggle = Make(TActionType::atOutlineToggleOpenContours);
  Run(*toggle);
  for (TOutlineElement* e : layer->Outline().Elements()) EXPECT_FALSE(e->AsPath()->Contour().Closed());
  layer->Selection().ClearSelections();
  // Here the element is selected and not its points, which limits the reversal to the second path.
  layer->Selection().AddElementSelection(1);
  auto reverse = Make(TActionType::atOutlineContoursDirection);
  // Taken after the toggle, so that the comparison shows the effect of the reversal alone.
  const QStringList open = Outline(layer);
  Run(*reverse);
  EXPECT_EQ(Outline(layer)[0], open[0]);
  EXPECT_NE(Outline(layer)[1], open[1]);
}

// ---- segments and the knife

TEST_F(PointActions, ASplitSelectsTheNewPointAndOnlyTheFirstPathIsHit) {
  // Both squares pass within the margin of (100, 50).
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddPath(Square(101, 0, 100));
  });
  // Starts on a point of the path that is not hit, so undo and redo have to switch between two
  // different selections: {1, 3} before the split and {0, 3} after it.
  SelectPoints(layer, {{1, 3}});
  auto split = Make(TActionType::atOutlineContourSplitSegment);
  // The right edge of the first square is at x 100 and the left edge of the second at x 101, at
  // distances 0 and 1. Both are within the margin of 3, and only one of them may get a point.
  As<TActionOutlineContourSplitSegment>(split).Pos = {100, 50};
  As<TActionOutlineContourSplitSegment>(split).Margin = 3;
  Run(*split);
  EXPECT_EQ(layer->Outline().Elements()[0]->AsPath()->Contour().Count(), 5);
  EXPECT_EQ(layer->Outline().Elements()[1]->AsPath()->Contour().Count(), 4);
  // The edge hit runs from point 2 at (100, 100) to point 3 at (100, 0). The new point goes
  // between them, takes index 3 and moves the old one to 4.
  EXPECT_EQ(PointIndexes(layer->Selection().PointSelection()), (std::vector<std::pair<int32_t, int32_t>>{{0, 3}}));
  h.Manager.PerformUndo();
  EXPECT_EQ(PointIndexes(layer->Selection().PointSelection()), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
  h.Manager.PerformRedo();
  EXPECT_EQ(PointIndexes(layer->Selection().PointSelection()), (std::vector<std::pair<int32_t, int32_t>>{{0, 3}}));
}

// The knife cuts the ink contours: a component and a mask are no contours it
// cuts, so they stay as they are (a mask inside a cut contour does not count
// as an overlap), and the pieces take the cut paths' place.
TEST_F(PointActions, TheKnifeCutsInkContoursAsQuadraticAndKeepsComponentsAndMasks) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphLayerMaster* layer = Layer([&](TOutlineElements& e) {
    // A cubic contour, so that the check of the curve kind below shows a conversion.
    e.AddPath(Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, TBezierCurve::bcCubicCFF));
    e.AddPath(Square(300, 0, 100));
    TOutlineComponent* c = e.AddComponent();
    c->Component().SetGlyphAndIndex(square);
    // Puts the component far to the right of the cut at x 50. The mask added next spans x 20 to
    // 80, so the line does cross it.
    c->Component().offsetX = 2000;
    e.AddPath(Square(20, 20, 60))->SetMask(true);
  });
  const QString mask = Outline(layer).back();
  // A line that meets no contour leaves the layer as it is.
  auto miss = Make(TActionType::atOutlineContourKnifeOperation);
  // The line at x -50 passes left of all the contours.
  As<TActionOutlineContourKnifeOperation>(miss).PosStart = {-50, -50};
  As<TActionOutlineContourKnifeOperation>(miss).PosEnd = {-50, 150};
  EXPECT_FALSE(Run(*miss).Changed());
  auto knife = Make(TActionType::atOutlineContourKnifeOperation);
  As<TActionOutlineContourKnifeOperation>(knife).PosStart = {50, -50};
  As<TActionOutlineContourKnifeOperation>(knife).PosEnd = {50, 150};
  EXPECT_TRUE(Run(*knife).Changed());
  const TOutlineElements& elements = layer->Outline().Elements();
  // Four elements become five: two halves of the first square, the second square that the line
  // misses, the component and the mask. The first three are therefore paths, and the last two keep
  // their order.
  ASSERT_EQ(elements.Count(), 5);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(elements[i]->AsPath());
    EXPECT_FALSE(elements[i]->Mask());
    EXPECT_EQ(elements[i]->AsPath()->Contour().BezierCurve(), TBezierCurve::bcQuadraticTTF);
  }
  ASSERT_TRUE(elements[3]->AsComponent());
  EXPECT_EQ(elements[3]->AsComponent()->Component().offsetX, 2000);
  EXPECT_TRUE(elements[4]->Mask());
  EXPECT_EQ(Outline(layer).back(), mask);
  h.Manager.PerformUndo();
  EXPECT_EQ(layer->Outline().Elements().Count(), 4);
}

TEST_F(PointActions, TheKnifeRefusesOverlappingContours) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddPath(Square(50, 50, 100));
  });
  auto knife = Make(TActionType::atOutlineContourKnifeOperation);
  // The line at x 75 runs through both squares, which share the area from 50 to 100 in both
  // directions.
  As<TActionOutlineContourKnifeOperation>(knife).PosStart = {75, -50};
  As<TActionOutlineContourKnifeOperation>(knife).PosEnd = {75, 250};
  const QStringList before = Outline(layer);
  EXPECT_FALSE(Run(*knife).Changed());
  EXPECT_EQ(Outline(layer), before);
  // Compares the whole list of messages, so the refusal has to be told exactly once.
  EXPECT_EQ(h.UI.Requests("message"), QStringList{QStringLiteral("message: ") + QString::fromLatin1(kKnifeOverlapMessage)});
}

TEST(PointActionsOnDejaVu, KnifeAndDeletionAcrossRealGlyphs) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  // The contours before, and the pieces after on the left (L) and right (R)
  // of a vertical cut through the middle. Through "o" and "B" the line opens
  // the counters, leaving one piece a side; through "ae" it crosses only the
  // join (y 135 to 984), so each side keeps its counter as a second contour.
  const struct {
    const char* Name;
    int Before;
    const char* Pieces;
  } cases[] = {{"o", 2, "LR"}, {"B", 3, "LR"}, {"ae", 3, "LLRR"}};
  for (const auto& expected : cases) {
    const char* name = expected.Name;
    SCOPED_TRACE(name);
    TGlyphContainer* glyph = h.Glyph(QString::fromLatin1(name));
    ASSERT_NE(glyph, nullptr);
    h.Select({glyph->GlyphIndex()});
    // Limits the comparison of the round trip to this glyph.
    h.SnapshotGlyphs({glyph->GlyphIndex()});
    TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
    const TDoubleRect box = layer->Outline().BoundingBox();
    const double middle = (box.Left + box.Right) / 2 + 0.5;
    auto knife = h.Manager.CreateActionByType(TActionType::atOutlineContourKnifeOperation, TSelectionTarget::stActiveLayer);
    static_cast<TActionOutlineContourKnifeOperation&>(*knife).PosStart = {middle, box.Top - 50};
    static_cast<TActionOutlineContourKnifeOperation&>(*knife).PosEnd = {middle, box.Bottom + 50};
    const int before = layer->Outline().Elements().Count();
    const auto cut = h.RoundTrip(*knife);
    // Prints the messages on failure, because a refused cut gives its reason there and throws
    // nothing.
    ASSERT_TRUE(cut.Changed()) << h.UI.Requests("message").join('\n').toStdString();
    // The cut again, to look at: every piece lies on one side of the line,
    // both sides reach it, and together they span the glyph's box.
    h.Manager.PerformRedo();
    const TOutlineElements& pieces = layer->Outline().Elements();
    std::vector<std::string> sides;
    // Both start at the far wrong end. If one side had no piece, its reach would keep that value
    // and the check against the middle would fail.
    double leftReach = -1e9, rightReach = 1e9;
    TDoubleRect span;
    span.Left = span.Bottom = 1e9;
    span.Right = span.Top = -1e9;
    for (int e = 0; e < pieces.Count(); ++e) {
      const TContour& contour = pieces[e]->AsPath()->Contour();
      double lo = 1e9, hi = -1e9;
      for (int p = 0; p < contour.Count(); ++p) {
        // Control points count like on-curve points, so a piece passes only if its control points
        // lie on its side of the cut too.
        const double x = contour[p]->Coordinate.X, y = contour[p]->Coordinate.Y;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        span.Left = std::min(span.Left, x);
        span.Right = std::max(span.Right, x);
        span.Top = std::max(span.Top, y);
        span.Bottom = std::min(span.Bottom, y);
      }
      // Half a unit is allowed on either side, because a point on the cut may sit on the
      // neighbouring whole unit: with the line at 500.5, both 500 and 501 pass.
      ASSERT_TRUE(hi <= middle + 0.5 || lo >= middle - 0.5) << "piece " << e << " crosses the cut: " << lo << ".." << hi;
      sides.push_back(hi <= middle + 0.5 ? "L" : "R");
      if (hi <= middle + 0.5) leftReach = std::max(leftReach, hi);
      if (lo >= middle - 0.5) rightReach = std::min(rightReach, lo);
    }
    EXPECT_NEAR(leftReach, middle, 0.5);
    EXPECT_NEAR(rightReach, middle, 0.5);
    EXPECT_NEAR(span.Left, box.Left, 0.5);
    EXPECT_NEAR(span.Right, box.Right, 0.5);
    EXPECT_EQ(before, expected.Before);
    std::string order;
    for (const std::string& side : sides) order += side;
    // The order of the pieces is not under test. Sorted, "RL" and "LR" are the same, and only the
    // number on each side counts.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, expected.Pieces);
    // The deletion below starts from the uncut glyph, and so the elements are fetched again after
    // this.
    h.Manager.PerformUndo();
    // Every third point of the first path, and all points of the last one.
    layer->Selection().ClearSelections();
    const TOutlineElements& elements = layer->Outline().Elements();
    // Points 0, 3, 6 and so on go from the first path, which therefore loses a part of its points,
    // while the last path loses all of them. One step has to undo both kinds of deletion.
    for (int p = 0; p < elements[0]->AsPath()->Contour().Count(); p += 3) layer->Selection().AddPointSelection(0, p);
    const int last = elements.Count() - 1;
    for (int p = 0; p < elements[last]->AsPath()->Contour().Count(); ++p) layer->Selection().AddPointSelection(last, p);
    auto remove = h.Manager.CreateActionByType(TActionType::atOutlineDeletePoints, TSelectionTarget::stActiveLayer);
    EXPECT_TRUE(h.RoundTrip(*remove).Changed());
  }
}
