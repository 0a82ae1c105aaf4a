// Free draw: the stroke model, the square its strokes are rendered into for
// tracing, and the tool on a real window with the installed tracer: one
// "Free Draw" step when the tool is left, nothing when nothing was drawn.
#include <QAction>
#include <QPushButton>
#include <QSpinBox>

#include "frameharness.h"
#include "glyphedit/freedraw.h"
#include "glyphtools/tracing/bitmaptracer.h"
#include "glyphtools/tracing/bitmaptracing.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "shiftstates.h"

using namespace qm;
using qmtest::FrameTest;

namespace {

using qmtest::kShift;

// Left lies beyond Right, which marks the rectangle as empty. All zeros would instead describe a
// point at the origin.
TDoubleRect NoInk() { return TDoubleRect{1, 0, 0, 0}; }

}  // namespace

TEST(FreeDrawFrame, TheDefaultSquareFollowsTheUnitsPerEm) {
  // In these rows M is Upm / 512 with one decimal kept and at least 1: 1000 / 512 = 1.95 gives
  // 1.9, and 300 gives 1.0. Side is 4 * A / M in whole pixels: 4 * 496 / 1.9 = 1044, 4 * 1024 / 4
  // = 1024. 511 and 512 sit at the edge where the lower limit stops mattering.
  struct Case {
    int32_t Upm;
    double M;
    int32_t A, Side;
  } cases[] = {{1000, 1.9, 496, 1044}, {2048, 4.0, 1024, 1024}, {300, 1.0, 256, 1024}, {511, 1.0, 256, 1024},
               {512, 1.0, 256, 1024}, {4096, 8.0, 2048, 1024}};
  for (const Case& c : cases) {
    const TFreeDrawFrame f = FreeDrawFrame(c.Upm, NoInk());
    EXPECT_DOUBLE_EQ(f.Multiplier, c.M) << c.Upm;
    EXPECT_EQ(f.Position, (TPoint{-c.A, -c.A})) << c.Upm;
    EXPECT_EQ(f.Side, c.Side) << c.Upm;
  }
}

TEST(FreeDrawFrame, TheSquareCoversTheInkWhereverItLies) {
  // Far beyond the default square at 1000 units per em: same scale.
  const TFreeDrawFrame far = FreeDrawFrame(1000, TDoubleRect{1700, 2300, 2100, 1900});
  EXPECT_DOUBLE_EQ(far.Multiplier, 1.9);
  EXPECT_LE(far.Position.X, 1700);
  EXPECT_LE(far.Position.Y, 1900);
  // Position is in font units but Side is in pixels, so the far edge is Position + Side *
  // Multiplier.
  EXPECT_GE(far.Position.X + far.Side * far.Multiplier, 2100);
  EXPECT_GE(far.Position.Y + far.Side * far.Multiplier, 2300);
  // Ink wider than 4096 pixels at 1.9: the scale grows so the side fits.
  const TFreeDrawFrame wide = FreeDrawFrame(1000, TDoubleRect{-5000, 100, 5000, 0});
  // The ink is 10000 units wide, about 5263 pixels at 1.9. To fit into 4096 pixels the multiplier
  // has to reach at least 10000 / 4096 = 2.44.
  EXPECT_GT(wide.Multiplier, 1.9);
  EXPECT_LE(wide.Side, kMaxFreeDrawSide);
  EXPECT_GE(wide.Position.X + wide.Side * wide.Multiplier, 5000);
  EXPECT_LE(wide.Position.X, -5000);
}

TEST(FreeDrawFrame, RenderingPutsFontPointsWhereTheTracerPlacesPixels) {
  TFreeDrawLayer layer;
  layer.Start(2000, 2000, 40, true);
  // Moving to the start point makes a dot: a single round mark centred on (2000, 2000).
  layer.Move(2000, 2000, {});
  const TFreeDrawFrame f = FreeDrawFrame(1000, layer.InkBounds());
  const QImage image = RenderFreeDraw(layer, f);
  ASSERT_EQ(image.width(), f.Side);
  // The tracer's pixel (px, py) stands for font (X + px m, Y + (side - py) m).
  const int px = static_cast<int>(std::lround((2000 - f.Position.X) / f.Multiplier));
  const int py = static_cast<int>(std::lround(f.Side - (2000 - f.Position.Y) / f.Multiplier));
  // The brush of 40 has a radius of 20 units, about 10 pixels at a scale of 1.9, so rounding the
  // centre to a whole pixel cannot miss the dot. The corner has to stay white.
  EXPECT_EQ(qGray(image.pixel(px, py)), 0);
  EXPECT_EQ(qGray(image.pixel(0, 0)), 255);
}

TEST(FreeDrawShape, ShiftLocksTheStrokeToItsFirstAxis) {
  TFreeDrawShape s(10, true);
  s.SetStartPoint(0, 0);
  s.Move(0.0005, 0.0002, kShift);  // not a movement yet
  EXPECT_EQ(s.Direction(), TShapeDirection::sdUnknown);
  // From the last point the pen goes about 10 across and 3 up, so the stroke locks to the
  // horizontal.
  s.Move(10, 3, kShift);
  EXPECT_EQ(s.Direction(), TShapeDirection::sdHor);
  s.Move(20, 50, kShift);
  // Although this move went mostly upwards, the lock holds. The height kept is that of the tiny
  // first move, which was recorded as a point even though it set no direction.
  EXPECT_EQ(s.Points().back().Y, 0.0002);
  // Without Shift the lock is released and the point is taken as it is, at (25, 60). The next move
  // with Shift chooses anew from there: 1 across and 30 up gives the vertical, with X held at 25.
  s.Move(25, 60, {});
  EXPECT_EQ(s.Direction(), TShapeDirection::sdUnknown);
  EXPECT_EQ(s.Points().back().Y, 60);
  s.Move(26, 90, kShift);
  EXPECT_EQ(s.Direction(), TShapeDirection::sdVert);
  EXPECT_EQ(s.Points().back().X, 25);
  s.Move(80, 95, kShift);
  EXPECT_EQ(s.Points().back().X, 25);
}

TEST(FreeDrawLayer, BrushStepsStopAtTheirLimitsAndEmptyOperationsDoNothing) {
  TFreeDrawLayer layer;
  int changes = 0;
  layer.OnChange = [&] { ++changes; };
  // No stroke has been started, so there is nothing to extend and no change is reported.
  layer.Move(1, 1, {});
  EXPECT_EQ(changes, 0);
  layer.RemoveLastStroke();
  EXPECT_TRUE(layer.IsEmpty());
  layer.SetBrushWidth(511);
  // The layer's own width is 511 and the stroke's is 512. Two steps up bring the layer to 512 and
  // leave the stroke there: each width stops at the limit by itself.
  layer.Start(0, 0, 512, true);
  layer.GlobalInc();
  layer.GlobalInc();
  EXPECT_EQ(layer.BrushWidth(), 512);
  EXPECT_EQ(layer.Stroke(0).BrushWidth(), 512);
  layer.SetBrushWidth(1);
  // Setting the layer's width to 1 did not touch the existing stroke. This step leaves the layer
  // at its lower limit and takes the stroke from 512 to 511.
  layer.GlobalDec();
  EXPECT_EQ(layer.BrushWidth(), 1);
  EXPECT_EQ(layer.Stroke(0).BrushWidth(), 511);
  // Removing the stroke being drawn ends it: later moves add nothing.
  layer.RemoveLastStroke();
  EXPECT_FALSE(layer.Drawing());
}

namespace {

// Runs free draw on a real window with the tracer installed and a known brush width, so the
// expected outline edges can be worked out from the stroke's points.
class FreeDraw : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (IsSkipped()) return;
    saved = BitmapTracing();
    InstallBitmapTracing();
    // Set for each test, because drawing with the bracket keys changes this setting. Half of 60 is
    // what a stroke extends beyond its end points.
    AppSettings().FreeDrawBrushWidth = 60;
  }
  // The tracer is process-wide: the other tests run without it.
  void TearDown() override {
    FrameTest::TearDown();
    BitmapTracing() = saved;
  }
  TBitmapTracing saved;
  int Elements() { return Layer().Outline().Elements().Count(); }
  // Draws through the midpoint, so the stroke gets a move between its ends as a real drag would.
  // The button chooses between drawing with the left and erasing with the right.
  void Stroke(QPoint aFrom, QPoint aTo, Qt::MouseButton aButton = Qt::LeftButton) {
    Press(aFrom, aButton);
    Move((aFrom + aTo) / 2, aButton);
    Move(aTo, aButton);
    Release(aTo, aButton);
  }
  // The serialised master lets a test compare the whole master byte for byte, which also catches
  // changes that leave the number of elements the same.
  QByteArray MasterBytes() {
    TMemoryStream s;
    C().ActiveLayerMaster()->SaveToStreamQM14(s);
    return s.Bytes();
  }
};

}  // namespace

TEST_F(FreeDraw, LeavingTheToolTracesTheStrokesAsOneStep) {
  Open("empty");
  const QByteArray before = MasterBytes();
  F().NewFreeDraw();
  EXPECT_TRUE(F().FreeDrawPanel().isVisible());
  EXPECT_FALSE(F().FreeDrawDoneButton().isEnabled());
  Stroke(Pixel(100, 100), Pixel(400, 100));
  // After the button is released the tool stays active and waits for another stroke; nothing is
  // traced until it is left.
  EXPECT_EQ(C().GlyphMode(), TGlyphMode::GM_FreeDrawRestart);
  EXPECT_TRUE(F().FreeDrawDoneButton().isEnabled());
  ASSERT_EQ(C().FreeDrawLayer().Count(), 1);
  EXPECT_TRUE(C().FreeDrawLayer().Stroke(0).DrawsInk());
  EXPECT_EQ(C().FreeDrawLayer().Stroke(0).BrushWidth(), 60);
  // The strokes show in the canvas while drawing: not converted yet.
  EXPECT_EQ(Undos(), 0);
  QTest::mouseClick(&F().FreeDrawDoneButton(), Qt::LeftButton);
  EXPECT_EQ(C().GlyphMode(), TGlyphMode::GM_None);
  EXPECT_FALSE(F().FreeDrawPanel().isVisible());
  EXPECT_EQ(Undos(), 1);
  EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral(" - Free Draw")));
  ASSERT_EQ(Elements(), 1);
  // The traced bar spans the stroke with its round brush.
  const TDoubleRect box = Layer().Outline().Elements().Items(0)->AsPath()->Contour().CalculateVisualBoundingBox();
  // The stroke runs from 100 to 400 and the brush adds 30 at both ends: 70 and 430. The tolerance
  // of 6 units allows for tracing on a grid of about 1.9 units per pixel.
  EXPECT_NEAR(box.Left, 70, 6);
  EXPECT_NEAR(box.Right, 430, 6);
  h.Manager.PerformUndo();
  EXPECT_TRUE(MasterBytes() == before);
}

TEST_F(FreeDraw, TheRightButtonErasesAndFarStrokesAreTracedToo) {
  Open("empty");
  F().NewFreeDraw();
  Stroke(Pixel(100, 100), Pixel(500, 100));
  // Erasing through the middle of the bar splits it in two.
  Stroke(Pixel(300, 250), Pixel(300, -50), Qt::RightButton);
  // Erasing is stored as a stroke of its own that draws no ink, so the count goes up and the first
  // stroke stays complete.
  ASSERT_EQ(C().FreeDrawLayer().Count(), 2);
  EXPECT_FALSE(C().FreeDrawLayer().Stroke(1).DrawsInk());
  // A stroke beyond the default square (-496 .. 1488 at 1000 units per em).
  TFreeDrawLayer& layer = C().FreeDrawLayer();
  // Added to the layer directly in font units, so the stroke does not depend on what part of the
  // font the canvas shows.
  layer.Start(1700, 1800, 60, true);
  layer.Move(1900, 1800, {});
  layer.EndStroke();
  F().FreeDrawCompleted();
  EXPECT_EQ(Undos(), 1);
  // The eraser at x = 300 cuts about 270 to 330 out of the bar, leaving two pieces, and the far
  // stroke is the third element.
  ASSERT_EQ(Elements(), 3);
  // Taking the largest right edge avoids relying on the order of the traced elements. The far
  // stroke ends at 1900 + 30 = 1930.
  double farthest = 0;
  for (int i = 0; i < 3; ++i)
    farthest = std::max(farthest,
                        Layer().Outline().Elements().Items(i)->AsPath()->Contour().CalculateVisualBoundingBox().Right);
  EXPECT_NEAR(farthest, 1930, 6);
}

TEST_F(FreeDraw, CancellingOrLeavingWithoutStrokesAddsNoStep) {
  Open("square");
  const QByteArray before = MasterBytes();
  F().NewFreeDraw();
  // The tool is left with an empty layer, so there is nothing to trace and no undo step may
  // appear.
  F().FreeDrawCompleted();
  EXPECT_EQ(Undos(), 0);
  F().NewFreeDraw();
  Stroke(Pixel(100, 100), Pixel(300, 100));
  // Switching between the free-draw modes converts nothing.
  C().SetGlyphMode(TGlyphMode::GM_FreeDrawStart);
  EXPECT_EQ(Undos(), 0);
  // Cancelling ends in GM_None just as Done does, but the stroke must not be traced: neither an
  // undo step nor a changed byte may remain.
  F().FreeDrawCancelled();
  EXPECT_EQ(C().GlyphMode(), TGlyphMode::GM_None);
  EXPECT_EQ(Undos(), 0);
  EXPECT_TRUE(MasterBytes() == before);
}

TEST_F(FreeDraw, CtrlZTakesBackStrokesThenFallsThroughToTheDocument) {
  Open("square");
  // What the main window's undo shortcut does.
  QAction undo;
  undo.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  int documentUndos = 0;
  QObject::connect(&undo, &QAction::triggered, [&] { ++documentUndos; });
  // The action belongs to the window that holds the canvas, so its shortcut competes with the
  // canvas for the same key.
  tabs->addAction(&undo);
  F().NewFreeDraw();
  Stroke(Pixel(100, 100), Pixel(300, 100));
  Stroke(Pixel(100, 300), Pixel(300, 300));
  // QTest::keyClick takes the key through Qt's shortcut handling, which the harness's Key()
  // bypasses by sending the key press directly. While strokes exist, the canvas has to claim
  // Ctrl+Z ahead of the action.
  QTest::keyClick(&Canvas(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(C().FreeDrawLayer().Count(), 1);
  EXPECT_EQ(documentUndos, 0);
  QTest::mouseClick(&F().FreeDrawDeleteLastStrokeButton(), Qt::LeftButton);
  EXPECT_TRUE(C().FreeDrawIsEmpty());
  EXPECT_FALSE(F().FreeDrawDeleteLastStrokeButton().isEnabled());
  QTest::keyClick(&Canvas(), Qt::Key_Z, Qt::ControlModifier);
  // With the last stroke gone the canvas no longer claims the key, and the window's action runs.
  EXPECT_EQ(documentUndos, 1);
}

TEST_F(FreeDraw, BracketKeysStepTheBrushAndItsSetting) {
  Open("square");
  F().NewFreeDraw();
  Stroke(Pixel(100, 100), Pixel(300, 100));
  QTest::keyClick(&Canvas(), Qt::Key_BracketRight, Qt::NoModifier);
  // One key press moves the width box, the saved setting and the stroke already drawn together,
  // from 60 to 61.
  EXPECT_EQ(F().BrushWidthBox().value(), 61);
  EXPECT_EQ(AppSettings().FreeDrawBrushWidth, 61);
  EXPECT_EQ(C().FreeDrawLayer().Stroke(0).BrushWidth(), 61);
  QTest::keyClick(&Canvas(), Qt::Key_BracketLeft, Qt::NoModifier);
  QTest::keyClick(&Canvas(), Qt::Key_BracketLeft, Qt::NoModifier);
  // Two steps down from 61 give 59, so the brush can go below the width it started with.
  EXPECT_EQ(C().FreeDrawLayer().Stroke(0).BrushWidth(), 59);
  EXPECT_EQ(AppSettings().FreeDrawBrushWidth, 59);
}
