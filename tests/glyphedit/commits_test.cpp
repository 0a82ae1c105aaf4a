// What the release of a gesture commits: one font-manager action through the
// selection helper, checked on the document, and one undo gives the layer
// back byte for byte.
#include "actions/fontactions.metrics.h"
#include "actions/fontactions.points.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "editorharness.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "shiftstates.h"

using namespace qm;
using qmtest::EditorTest;
using M = TGlyphMode;

namespace {

using qmtest::kHeld;
using qmtest::kCtrl;

class Commits : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (IsSkipped()) return;
    Show("square");
    before = LayerStream();
  }
  TCoordinatePoint PointAt(int aElement, int aPoint) {
    TTrueTypePoint* node = nullptr;
    EXPECT_TRUE(Layer().Outline().Elements().GetNode(aElement, aPoint, node));
    return node != nullptr ? node->Coordinate : TCoordinatePoint{};
  }
  int Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }
  void Drag(double aX, double aY, double aToX, double aToY, TShiftState aShift = {}) {
    Press(aX, aY, aShift);
    MoveTo((aX + aToX) / 2, (aY + aToY) / 2, aShift + kHeld);
    MoveTo(aToX, aToY, aShift + kHeld);
    Release(aToX, aToY, aShift);
  }
  // One step was recorded, and undoing it gives the layer back.
  void ExpectOneUndoableStep(const char* aCaption) {
    EXPECT_EQ(Undos(), 1);
    EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QString::fromLatin1(aCaption)))
        << h.Manager.UndoRedoRepeat().GetCurrentUndoName().toStdString();
    EXPECT_NE(LayerStream(), before);
    h.Manager.PerformUndo();
    EXPECT_TRUE(LayerStream() == before) << "undo did not give the layer back";
  }
  QByteArray before;
};

}  // namespace

TEST_F(Commits, PointMoveByWholeUnitsWithTheJoin) {
  F().Zoom = 2;  // the join margin is 6 pixels: 3 units
  F().H = 0;
  F().V = -600;
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  TActionOutlineMovePoints* seen = nullptr;
  TPointActions actions;
  double margin = -1;
  TCoordinatePoint offset;
  w->Helper.Commands().BeforePerform = [&](TActionBase& aAction) {
    seen = dynamic_cast<TActionOutlineMovePoints*>(&aAction);
    if (seen != nullptr) {
      actions = seen->Actions;
      margin = seen->JoinMargin;
      offset = seen->Offset;
    }
  };
  Drag(100, 500, 110.3, 519.8);  // half-unit pixels: the end lies off the grid of units
  ASSERT_NE(seen, nullptr);
  EXPECT_DOUBLE_EQ(offset.X, 10);
  EXPECT_DOUBLE_EQ(offset.Y, 20);
  EXPECT_TRUE(actions.Bits() & 0x4000);
  EXPECT_TRUE(actions.Contains(TPointAction::paJoin));
  EXPECT_DOUBLE_EQ(margin, 3);
  EXPECT_DOUBLE_EQ(PointAt(0, 1).X, 110);
  EXPECT_DOUBLE_EQ(PointAt(0, 1).Y, 520);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  ExpectOneUndoableStep("");
}

TEST_F(Commits, ElementMoveAndCtrlCopy) {
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Drag(100, 100, 130, 90);
  EXPECT_DOUBLE_EQ(PointAt(0, 0).X, 130);
  EXPECT_DOUBLE_EQ(PointAt(0, 0).Y, -10);
  ExpectOneUndoableStep("");

  Drag(100, 100, 130, 90, kCtrl);
  EXPECT_EQ(Layer().Outline().Elements().Count(), 2);
  EXPECT_DOUBLE_EQ(PointAt(0, 0).X, 100);  // the original stays
  EXPECT_DOUBLE_EQ(PointAt(1, 0).X, 130);
  ExpectOneUndoableStep("");
}

TEST_F(Commits, HandleTransformsNameTheirSteps) {
  {  // point handles in resize mode: the upper edge from 500 to 1000
    Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
    Sel().SelectAllPoints();
    C().SetPointSelectionMode(TPointSelectionMode::psmResize);
    Drag(350, 500, 350, 1000);
    EXPECT_DOUBLE_EQ(PointAt(0, 1).Y, 1000);
    EXPECT_DOUBLE_EQ(PointAt(0, 0).Y, 0);
    ExpectOneUndoableStep("Stretch Points");
    EXPECT_EQ(C().GlyphMode(), M::GM_None);
  }
  Sel().Clear();
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  {  // an edge handle in resize mode: the right edge from 600 to 1100
    Drag(600, 250, 1100, 250);
    EXPECT_DOUBLE_EQ(PointAt(0, 2).X, 1100);
    EXPECT_DOUBLE_EQ(PointAt(0, 0).X, 100);
    ExpectOneUndoableStep("Stretch Elements");
  }
  // Rotations and skews are undone by their inverse matrix: back within
  // rounding, not to the bit.
  auto undoneWithin = [this](const char* aCaption) {
    EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QString::fromLatin1(aCaption)));
    EXPECT_EQ(Undos(), 1);
    h.Manager.PerformUndo();
    const TCoordinatePoint expected[] = {{100, 0}, {100, 500}, {600, 500}, {600, 0}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(PointAt(0, i).X, expected[i].X, 1e-9);
      EXPECT_NEAR(PointAt(0, i).Y, expected[i].Y, 1e-9);
    }
  };
  C().SetContourSelectionMode(TContourSelectionMode::csmRotateAndSkew);
  {  // a corner rotates about the centre
    Drag(600, 500, 300, 700);
    EXPECT_NE(C().RotateRecord().TheAngle, 0);
    EXPECT_NEAR(std::hypot(PointAt(0, 0).X - 350, PointAt(0, 0).Y - 250), std::hypot(250, 250), 1e-6);
    undoneWithin("Rotate Elements");
  }
  {  // an edge handle skews
    Drag(350, 500, 400, 500);  // the upper edge: wpBottom, the box's Bottom being its larger y
    EXPECT_NEAR(C().SkewRecord().AngleX, std::atan(50.0 / 500.0), 1e-9);
    EXPECT_DOUBLE_EQ(C().SkewRecord().AngleY, 0);
    undoneWithin("Skew Elements");
  }
}

TEST_F(Commits, RotationCentreIsStoredWithoutAStep) {
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  C().SetContourSelectionMode(TContourSelectionMode::csmRotateAndSkew);
  Drag(350, 250, 400, 200);
  EXPECT_DOUBLE_EQ(C().ContourSelectionControlPointUnits().X, 400);
  EXPECT_DOUBLE_EQ(C().ContourSelectionControlPointUnits().Y, 200);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(Commits, SegmentMove) {
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Drag(100, 100, 60, 100);  // the left edge pulled 40 units left
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  ExpectOneUndoableStep("Move Segment");
}

TEST_F(Commits, KnifeReturnsToItsToolWhateverTheCut) {
  C().SetGlyphMode(M::GM_KnifeStart);
  Drag(350, -100, 350, 600);  // through the square
  EXPECT_EQ(C().GlyphMode(), M::GM_KnifeStart);
  EXPECT_EQ(Layer().Outline().Elements().Count(), 2);
  ExpectOneUndoableStep("");
  Drag(900, -100, 900, 600);  // cuts nothing
  EXPECT_EQ(C().GlyphMode(), M::GM_KnifeStart);
  EXPECT_TRUE(LayerStream() == before);
}

TEST_F(Commits, RubberBandAndLassoSelect) {
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Drag(50, 550, 150, -50);  // around the two left points
  EXPECT_EQ(Sel().PointSelection().Count(), 2);
  EXPECT_TRUE(Sel().PointSelectionExists(0, 0));
  EXPECT_TRUE(Sel().PointSelectionExists(0, 1));
  C().SetGlyphMode(M::GM_FreehandStart);
  Press(550, 550);
  MoveTo(650, 550);
  MoveTo(650, -50);
  MoveTo(550, -50);
  Release(550, -50);
  EXPECT_EQ(C().GlyphMode(), M::GM_FreehandStart);
  EXPECT_EQ(Sel().PointSelection().Count(), 2);  // without Shift the lasso replaces
  EXPECT_TRUE(Sel().PointSelectionExists(0, 2));
  EXPECT_TRUE(Sel().PointSelectionExists(0, 3));
  EXPECT_EQ(Undos(), 0);
}

TEST_F(Commits, BearingDragsSetTheMetricAsText) {
  h.Manager.Project().Settings().Metrics().SetVisible(true);
  std::vector<QString> texts;
  w->Helper.GlyphCommands().BeforePerform = [&](TActionBase& aAction) {
    if (auto* change = dynamic_cast<TActionLayerPropertyChange*>(&aAction)) texts.push_back(change->ValueStr);
  };
  // The left bearing 20 units left: the bearing grows by 20 and the view
  // scrolls with it, so that the outline keeps its place on screen.
  const double scrolled = F().H;
  Drag(0, 700, -20, 700);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], QStringLiteral("120"));
  EXPECT_EQ(Layer().Metrics().IntValueLSB(), 120);
  EXPECT_EQ(Layer().Metrics().IntValueAW(), 720);
  EXPECT_DOUBLE_EQ(F().H, scrolled + 20);
  ExpectOneUndoableStep("Set Left Side-bearing");
  // The right bearing 30 units right.
  Drag(700, 700, 730, 700);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], QStringLiteral("130"));
  EXPECT_EQ(Layer().Metrics().IntValueAW(), 730);
  ExpectOneUndoableStep("Set Right Side-bearing");
}

TEST_F(Commits, AZeroAdvanceGlyphsLeftBearingDraggedRightSetsTheRightBearing) {
  h.Manager.Project().Settings().Metrics().SetVisible(true);
  Show("zero");
  before = LayerStream();
  ASSERT_EQ(Layer().Metrics().IntValueAW(), 0);
  Drag(0, 700, 30, 700);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  ExpectOneUndoableStep("Set Right Side-bearing");
  Drag(0, 700, -30, 700);  // moved left: the left bearing as ever
  ExpectOneUndoableStep("Set Left Side-bearing");
}

TEST_F(Commits, SideBearingTextsReachTheAction) {
  std::vector<QString> texts;
  w->Helper.GlyphCommands().BeforePerform = [&](TActionBase& aAction) {
    if (auto* change = dynamic_cast<TActionLayerPropertyChange*>(&aAction)) texts.push_back(change->ValueStr);
  };
  for (double value : {12.5, 13.5, -2.5}) {
    w->Helper.OutlineMetricsLSB(value);
    while (Undos() > 0) h.Manager.PerformUndo();
  }
  EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("-2")}));
}
