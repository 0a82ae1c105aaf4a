// The glyph window's keyboard through the real frame: selection keys, nudges,
// Esc, guarded commands, temporary tools, fitting and zoom keys, and the text
// tool's start.
#include <QScrollBar>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.tuples.h"
#include "frameharness.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::FrameTest;
using M = TGlyphMode;

namespace {

// Drives the glyph window by sending key and mouse events to the real frame and reading the result
// from the selection, the glyph mode, the scroll bars, the zoom and the undo count. Each test
// opens its own sample glyph first, then sets the selection mode and selection that its keys act
// on. Key sends a complete stroke, whereas KeyDown and KeyUp are used where the time between press
// and release matters, as for temporary tools. Whether an outline moved is judged by its bounding
// box.
TDoubleRect Box(TBaseGlyphLayer& aLayer) { return aLayer.Outline().BoundingBoxInk(); }

}  // namespace

TEST_F(FrameTest, TabAndShiftTabSelectTheNextAndPreviousElement) {
  Open("twosquares");
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  // Nothing is selected yet, so the first Tab takes element 0. The glyph has two elements, and the
  // third Tab comes round to 0 again.
  Key(Qt::Key_Tab);
  ASSERT_EQ(Sel().ElementSelection().Count(), 1);
  EXPECT_EQ(Sel().ElementSelection().Items(0).ElementIndex, 0);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Sel().ElementSelection().Items(0).ElementIndex, 1);
  Key(Qt::Key_Tab);  // wraps
  EXPECT_EQ(Sel().ElementSelection().Items(0).ElementIndex, 0);
  // Qt delivers Shift+Tab as Key_Backtab. Going back from element 0 wraps to the last one, 1.
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(Sel().ElementSelection().Count(), 1);
  EXPECT_EQ(Sel().ElementSelection().Items(0).ElementIndex, 1);
}

TEST_F(FrameTest, ArrowsNudgeByTheSettingsStepsAndScrollWithNothingSelected) {
  // The plain, Shift and Ctrl steps are 1, 10 and 100 units in the normal scheme but 10, 100 and 1
  // in the classic one. Scrolling uses 10, 100 and 1000 in the normal scheme, so a plain arrow
  // moves an outline by 1 but the view by 10. Up raises the outline's y and lowers the vertical
  // scroll value, hence the opposite signs.
  struct Case {
    bool Classic;
    Qt::KeyboardModifiers Mods;
    int Key;
    double DX, DY;
    int ScrollX, ScrollY;
  } cases[] = {
      {false, Qt::NoModifier, Qt::Key_Right, 1, 0, 10, 0},
      {false, Qt::ShiftModifier, Qt::Key_Up, 0, 10, 0, -100},
      {false, Qt::ControlModifier, Qt::Key_Right, 100, 0, 1000, 0},
      {true, Qt::NoModifier, Qt::Key_Down, 0, -10, 0, 10},
      {true, Qt::ShiftModifier, Qt::Key_Left, -100, 0, -100, 0},
      {true, Qt::ControlModifier, Qt::Key_Up, 0, 1, 0, -1},
  };
  Open("square");
  F().SetActualZoomFactor(0.5, true);
  for (const Case& c : cases) {
    // Set before each key, as the same modifier gives another step under the other scheme.
    AppSettings().ClassicArrowKeySteps = c.Classic;
    Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
    Sel().ClearSelections();
    Sel().AddElementSelection(0);
    // The nudges add up from case to case, so each one is measured against the box just before its
    // key.
    const TDoubleRect before = Box(Layer());
    const int undos = Undos();
    Key(c.Key, c.Mods);
    const TDoubleRect after = Box(Layer());
    EXPECT_DOUBLE_EQ(after.Left - before.Left, c.DX) << c.Classic << " " << c.Key;
    EXPECT_DOUBLE_EQ(after.Top - before.Top, c.DY) << c.Classic << " " << c.Key;
    EXPECT_EQ(Undos(), undos + 1);  // each nudge one undo step
    // Nothing selected: the view scrolls.
    Sel().ClearSelections();
    const int h0 = F().ScrollBarWidth().value(), v0 = F().ScrollBarHeight().value();
    Key(c.Key, c.Mods);
    EXPECT_EQ(F().ScrollBarWidth().value() - h0, c.ScrollX) << c.Classic << " " << c.Key;
    EXPECT_EQ(F().ScrollBarHeight().value() - v0, c.ScrollY) << c.Classic << " " << c.Key;
    // The same key without a selection must leave the outline where the nudge put it.
    EXPECT_EQ(Box(Layer()).Left, after.Left);
  }
}

TEST_F(FrameTest, ALockedMasterMovesNothingButTheArrowIsConsumed) {
  Open("square");
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Sel().AddPointSelection(0, 0);
  h.Doc().FontMasters().DefaultMaster()->SetLocked(true);
  const TDoubleRect before = Box(Layer());
  const int h0 = F().ScrollBarWidth().value();
  // The event is built by hand because the test needs its accepted flag afterwards.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&Canvas(), &press);
  EXPECT_TRUE(press.isAccepted());
  EXPECT_EQ(Box(Layer()).Left, before.Left);
  // The locked master swallows the arrow: it neither nudges nor falls through to scrolling. On a
  // layer that cannot be edited, tested next, the arrow does scroll.
  EXPECT_EQ(F().ScrollBarWidth().value(), h0);
  EXPECT_EQ(Undos(), 0);
}

// At a location between masters the layer is no master and cannot be
// edited: with a selection shown there, an arrow scrolls the view and moves
// nothing.
TEST_F(FrameTest, OnALayerThatCannotBeEditedTheArrowsScrollWithASelection) {
  Open("square");
  F().SetActualZoomFactor(0.5, true);
  F().UpdateTupleEx(TVarTuple{0.5});
  // The rest of the test rests on this: on an editable layer the arrow would nudge the selection.
  ASSERT_FALSE(C().ActiveLayerIsEditable());
  for (TElementSelectionMode mode : {TElementSelectionMode::smElement, TElementSelectionMode::smPoint}) {
    SCOPED_TRACE(int(mode));
    Sel().SetSelectionModeForw(mode);
    Sel().ClearSelections();
    if (mode == TElementSelectionMode::smElement)
      Sel().AddElementSelection(0);
    else
      Sel().AddPointSelection(0, 0);
    const TDoubleRect before = Box(Layer());
    const int h0 = F().ScrollBarWidth().value();
    Key(Qt::Key_Right);
    // The same 10 as a plain arrow gives with nothing selected.
    EXPECT_EQ(F().ScrollBarWidth().value() - h0, 10);
    EXPECT_EQ(Box(Layer()).Left, before.Left);
  }
  EXPECT_EQ(Undos(), 0);
}

TEST_F(FrameTest, EscEndsEveryToolButFreeDrawBetweenStrokesAndTyping) {
  Open("square");
  for (M mode : {M::GM_KnifeStart, M::GM_MeasureStart, M::GM_NewObjectStart, M::GM_PaintBucket, M::GM_FreehandStart,
                 M::GM_UserDefinedContour, M::GM_TextToolStart, M::GM_MarqueeZoomStart}) {
    C().SetGlyphMode(mode);
    Key(Qt::Key_Escape);
    EXPECT_EQ(C().GlyphMode(), M::GM_None) << GlyphModeName(mode).toStdString();
  }
  C().SetGlyphMode(M::GM_FreeDrawRestart);
  Key(Qt::Key_Escape);
  // Between two strokes Esc leaves the free-draw tool active, unlike the tools in the loop above.
  EXPECT_EQ(C().GlyphMode(), M::GM_FreeDrawRestart);
  C().SetGlyphMode(M::GM_TextToolStarted);
  Key(Qt::Key_Escape);  // typing: Esc leaves the text tool itself
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  // In GM_None Esc clears the selection.
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  Key(Qt::Key_Escape);
  EXPECT_EQ(Sel().ElementSelection().Count(), 0);
}

TEST_F(FrameTest, EscDuringADragEndsTheGestureAndItsReleaseDoesNothing) {
  Open("square");
  // At zoom 1 a pixel is a font unit, and the drag of 30 pixels is well past what counts as a
  // click.
  F().SetActualZoomFactor(1, true);
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  const QPoint node = Pixel(600, 500);
  Press(node);
  Move(node + QPoint(30, 0));
  ASSERT_EQ(C().GlyphMode(), M::GM_MovePointsStarted);
  Key(Qt::Key_Escape);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  // The button is still down here. Without a cancelled state this move would look like the start
  // of a new drag.
  Move(node + QPoint(60, 40));
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  Release(node + QPoint(60, 40));
  EXPECT_EQ(Undos(), 0);
  // The corner was dragged 30 units to the right before Esc, and the right edge is back at 600.
  EXPECT_EQ(Box(Layer()).Right, 600);
}

TEST_F(FrameTest, HoldingAAddsPointsOnceUntilItIsReleased) {
  Open("square");
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Sel().AddPointSelection(0, 0);
  Sel().AddPointSelection(0, 1);
  const int points = Layer().Outline().NumberOfPoints();
  KeyDown(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  const int once = Layer().Outline().NumberOfPoints();
  EXPECT_GT(once, points);
  for (int i = 0; i < 3; ++i) {
    // Qt reports a held key as pairs of release and press marked as auto-repeat. Neither may
    // re-arm the command, or holding A would keep adding points.
    KeyUp(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);  // auto-repeat
    KeyDown(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
  }
  EXPECT_EQ(Layer().Outline().NumberOfPoints(), once);
  KeyUp(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_EQ(Undos(), 1);
  KeyDown(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));  // re-armed
  // The real release above re-armed the key, so this press adds points again as an undo step of
  // its own.
  EXPECT_EQ(Undos(), 2);
  KeyUp(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
}

TEST_F(FrameTest, HHidesWhileHeldAndShiftHUntilHAgain) {
  Open("square");
  KeyDown(Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
  EXPECT_EQ(C().CanvasHideMode(), TCanvasHideMode::hmTemporary);
  KeyUp(Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
  EXPECT_EQ(C().CanvasHideMode(), TCanvasHideMode::hmNone);
  KeyDown(Qt::Key_H, Qt::ShiftModifier, QStringLiteral("H"));
  EXPECT_EQ(C().CanvasHideMode(), TCanvasHideMode::hmPermanent);
  KeyUp(Qt::Key_H, Qt::ShiftModifier, QStringLiteral("H"));
  EXPECT_EQ(C().CanvasHideMode(), TCanvasHideMode::hmPermanent);
  // Plain H is the way out of permanent hiding: its press turns the permanent mode into the
  // temporary one, which its release then ends.
  KeyDown(Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
  EXPECT_EQ(C().CanvasHideMode(), TCanvasHideMode::hmTemporary);
  KeyUp(Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
  EXPECT_EQ(C().CanvasHideMode(), TCanvasHideMode::hmNone);
}

TEST_F(FrameTest, SpaceHoldsTheHandAndCtrlSpaceTheMarqueeUntilSpaceIsReleased) {
  Open("square");
  KeyDown(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  EXPECT_EQ(C().GlyphMode(), M::GM_HandStart);
  // A repeated press must not store the hand as the mode to return to, or the release below would
  // not get back to GM_None.
  KeyDown(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
  EXPECT_EQ(C().GlyphMode(), M::GM_HandStart);
  KeyUp(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  EXPECT_EQ(C().GlyphMode(), M::GM_None);

  C().SetGlyphMode(M::GM_KnifeStart);
  KeyDown(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
  EXPECT_EQ(C().GlyphMode(), M::GM_MarqueeZoomStart);
  EXPECT_EQ(C().InitialZoomMode(), TInitialZoomMode::IZM_ZoomIn);
  // Pressed again while held: the remembered mode stays the knife.
  KeyDown(Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, QStringLiteral(" "));
  // Adding Alt during the hold switches from zooming in to zooming out without ending the
  // temporary tool.
  EXPECT_EQ(C().InitialZoomMode(), TInitialZoomMode::IZM_ZoomOut);
  // Ctrl is still down: the release of Space alone brings back the knife and clears the zoom
  // direction.
  KeyUp(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
  EXPECT_EQ(C().GlyphMode(), M::GM_KnifeStart);
  EXPECT_EQ(C().InitialZoomMode(), TInitialZoomMode::IZM_None);
}

TEST_F(FrameTest, SlashAndZeroFitTheGlyphAndTheZoomKeysStep) {
  TFrameGlyph& f = Open("square");
  const double fitted = f.ActualZoomFactor();
  // Setting a zoom by hand switches the automatic fit off, which is what the slash key has to turn
  // on again.
  f.SetActualZoomFactor(3, true);
  EXPECT_FALSE(f.AutoCenterAndZoomGlyph());
  Key(Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
  EXPECT_DOUBLE_EQ(f.ActualZoomFactor(), fitted);
  EXPECT_TRUE(f.AutoCenterAndZoomGlyph());
  f.SetActualZoomFactor(3, true);
  Key(Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
  EXPECT_DOUBLE_EQ(f.ActualZoomFactor(), fitted);
  Key(Qt::Key_Equal, Qt::NoModifier, QStringLiteral("="));
  // The expected value goes through float because the zoom is kept in single precision; the plain
  // double product could differ by more than EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(f.ActualZoomFactor(), double(float(fitted * 1.25)));
  Key(Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
  // The step back undoes the factor of 1.25 up to rounding, hence the tolerance.
  EXPECT_NEAR(f.ActualZoomFactor(), fitted, 1e-6);
  EXPECT_FALSE(f.AutoCenterAndZoomGlyph());
}

TEST_F(FrameTest, TheTextToolStartsWithTAndTypingBeginsOnRelease) {
  Open("square");
  // Shift+T: the press arms the tool, typing starts only on the release.
  KeyDown(Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T"));
  EXPECT_EQ(C().GlyphMode(), M::GM_TextToolStart);
  KeyUp(Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T"));
  EXPECT_EQ(C().GlyphMode(), M::GM_TextToolStarted);
  Key(Qt::Key_Escape);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  KeyDown(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
  EXPECT_EQ(C().GlyphMode(), M::GM_TextToolStart);
  KeyUp(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
  EXPECT_EQ(C().GlyphMode(), M::GM_TextToolStarted);
}

TEST_F(FrameTest, SingleKeysSwitchSelectionModesAndTools) {
  Open("square");
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  // P toggles: from element mode to points, and the second press back again.
  Key(Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
  EXPECT_EQ(C().SelectionMode(), TElementSelectionMode::smPoint);
  Key(Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
  EXPECT_EQ(C().SelectionMode(), TElementSelectionMode::smElement);
  Key(Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
  EXPECT_EQ(C().ContourSelectionMode(), TContourSelectionMode::csmRotateAndSkew);
  Key(Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
  EXPECT_EQ(C().GlyphMode(), M::GM_KnifeStart);
  // The knife is ended first, so that M is pressed with no tool active.
  Key(Qt::Key_Escape);
  Key(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
  EXPECT_EQ(C().GlyphMode(), M::GM_MeasureStart);
}
