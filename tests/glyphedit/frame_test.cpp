// The glyph edit window on screen: the view's conversions, zoom and scroll
// bars, the wheel, auto-scroll, the paint's failure rule, tabs, captions and
// the scroll-bar setting.
#include <QDir>
#include <QScrollBar>

#include <cmath>

#include "document/glyphcontainer.h"
#include "foundation/ravl.system.h"
#include "frameharness.h"
#include "glyphedit/glyphedit.painter.h"
#include "outline/outlinebase.h"

using namespace qm;
using qmtest::FrameTest;
using M = TGlyphMode;

// The grid mixes zooms below, at and above 1 with negative, zero and large scroll values, because
// a rounding or sign slip in the conversions may show up in just one of these combinations.
TEST_F(FrameTest, FontToScreenUndoesScreenToFontAtEveryZoomAndScroll) {
  TFrameGlyph& f = Open("square");
  for (double zoom : {0.2, 1.0, 3.7}) {
    f.SetActualZoomFactor(zoom, true);
    for (int scroll : {-3000, -17, 0, 250, 4100}) {
      // QScrollBar clamps a value outside its range. At zoom 0.2 the horizontal range of the
      // 800-pixel view ends near 0.2 * 16383 - 300 = 2977, so 4100 stops there. The round trip has
      // to hold for whatever value the bar keeps.
      f.ScrollBarWidth().setValue(scroll);
      // The vertical bar gets half the value with the opposite sign, so that a conversion reading
      // the wrong bar gives a wrong pixel. Integer division cuts toward zero: -17 gives 8.
      f.ScrollBarHeight().setValue(-scroll / 2);
      for (QPoint p : {QPoint(0, 0), QPoint(13, 599), QPoint(400, 300), QPoint(799, 1)}) {
        const float fx = f.ScreenToFontX(float(p.x())), fy = f.ScreenToFontY(float(p.y()));
        EXPECT_NEAR(f.FontToScreenX(fx), p.x(), 0.5) << zoom << " " << scroll;
        EXPECT_NEAR(f.FontToScreenY(fy), p.y(), 0.5) << zoom << " " << scroll;
      }
    }
  }
}

TEST_F(FrameTest, ZoomIsStoredInSinglePrecisionWithinItsLimits) {
  TFrameGlyph& f = Open("square");
  int events = 0;
  // Counts notifications, which tells a change of the stored zoom from a mere call: the first two
  // calls change it and give 2, the two that land on 500 again add nothing.
  f.UpdateZoomFacor = [&](TFrameGlyph&, double) { ++events; };
  f.SetActualZoomFactor(0.0001, true);
  // The limit passes through float, and 0.001f widened to double differs from the double 0.001, so
  // an exact comparison needs the same cast. 500 is exact in float and needs none.
  EXPECT_EQ(f.ActualZoomFactor(), double(0.001f));
  f.SetActualZoomFactor(1000, true);
  EXPECT_EQ(f.ActualZoomFactor(), 500.0);
  EXPECT_EQ(events, 2);
  f.SetActualZoomFactor(500, true);  // the same value
  f.SetActualZoomFactor(1000, true);  // clamped to the same value
  EXPECT_EQ(events, 2);
  f.SetActualZoomFactor(0.3, true);
  EXPECT_EQ(f.ActualZoomFactor(), double(0.3f));
  // Setting a zoom explicitly must leave the automatic centring and zooming off.
  EXPECT_FALSE(f.AutoCenterAndZoomGlyph());
}

TEST_F(FrameTest, ScrollRangesKeepThreeEighthsOfTheViewInside) {
  // Both sizes are chosen so that the division leaves a remainder: 3 * 803 = 2409 div 8 = 301 and
  // 3 * 601 = 1803 div 8 = 225. Rounding up or using floating point would shift the expected
  // limits.
  TFrameGlyph& f = Open("square", 803, 601);
  f.SetActualZoomFactor(2, true);
  // Vertical: 2 * -16384 + (3 * 601) div 8 = -32768 + 225.
  EXPECT_EQ(f.ScrollBarHeight().minimum(), -32768 + 225);
  // The font range is not symmetric: it runs from -16384 to 16383, so at zoom 2 the upper end is 2
  // * 16383 = 32766, while the lower end is -32768.
  EXPECT_EQ(f.ScrollBarHeight().maximum(), 32766 - 225);
  EXPECT_EQ(f.ScrollBarWidth().minimum(), -32768 + 301);
  EXPECT_EQ(f.ScrollBarWidth().maximum(), 32766 - 301);
  EXPECT_TRUE(f.ScrollBarWidth().isEnabled());
  // So small a zoom that 3/8 of the view exceed the range: the bars are off.
  f.SetActualZoomFactor(0.01, true);
  // At 0.01 the vertical limits would be about -164 + 225 = 61 and 164 - 225 = -61, a minimum
  // above the maximum. The bar is switched off instead and gets the plain range 0 to 1 with value
  // 0.
  EXPECT_FALSE(f.ScrollBarHeight().isEnabled());
  EXPECT_EQ(f.ScrollBarHeight().minimum(), 0);
  EXPECT_EQ(f.ScrollBarHeight().maximum(), 1);
  EXPECT_EQ(f.ScrollBarHeight().value(), 0);
}

TEST_F(FrameTest, ScrollByFloatMovesOnlyTheAxesGiven) {
  TFrameGlyph& f = Open("square");
  f.SetActualZoomFactor(1, true);
  // Open and the zoom leave the bars at positions this test does not fix, so the checks are
  // relative to the values read here.
  const int h0 = f.ScrollBarWidth().value(), v0 = f.ScrollBarHeight().value();
  f.ScrollByFloat(0, 5);
  EXPECT_EQ(f.ScrollBarWidth().value(), h0);
  EXPECT_EQ(f.ScrollBarHeight().value(), v0 + 5);
}

TEST_F(FrameTest, WheelInThenOutKeepsTheFontPointUnderTheMouse) {
  TFrameGlyph& f = Open("square");
  // Deliberately away from the canvas centre (400, 300): there, zooming about the centre instead
  // of the mouse would pass as well.
  const QPoint mouse(610, 170);
  for (double zoom : {0.35, 1.0, 4.0}) {
    f.SetActualZoomFactor(zoom, true);
    const float fx = f.ScreenToFontX(mouse.x()), fy = f.ScreenToFontY(mouse.y());
    Wheel(mouse, 120, Qt::ControlModifier);
    // One step in divides the zoom by 0.8 and one step out multiplies by it: 1.0 becomes 1.25 and
    // then 1.0 again. The tolerance grows with the zoom because the value is kept in single
    // precision.
    EXPECT_NEAR(f.ActualZoomFactor(), zoom / 0.8, zoom * 1e-6);
    // The scroll bars hold whole numbers, so the point under the mouse may land up to a pixel
    // away.
    EXPECT_NEAR(f.FontToScreenX(fx), mouse.x(), 1.0);
    EXPECT_NEAR(f.FontToScreenY(fy), mouse.y(), 1.0);
    Wheel(mouse, -120, Qt::ControlModifier);
    EXPECT_NEAR(f.ActualZoomFactor(), zoom, zoom * 1e-6);
    EXPECT_NEAR(f.FontToScreenX(fx), mouse.x(), 1.0);
    EXPECT_NEAR(f.FontToScreenY(fy), mouse.y(), 1.0);
  }
}

TEST_F(FrameTest, WheelStepsAndModifiers) {
  TFrameGlyph& f = Open("square");
  f.SetActualZoomFactor(1, true);
  const QPoint at(400, 300);
  const double zoom = f.ActualZoomFactor();
  int h0 = f.ScrollBarWidth().value(), v0 = f.ScrollBarHeight().value();
  // A trackpad's small deltas make a step once they add up to 120.
  for (int i = 0; i < 3; ++i) Wheel(at, -30);
  // Three deltas of -30 add up to -90, short of a step, so nothing may move yet. The fourth
  // reaches -120 and scrolls by 66.
  EXPECT_EQ(f.ScrollBarHeight().value(), v0);
  Wheel(at, -30);
  EXPECT_EQ(f.ScrollBarHeight().value(), v0 + 66);
  // With Shift the step goes to the horizontal bar, and here a positive delta raises the value,
  // whereas the vertical bar rose on a negative one. If the finished step had left a remainder of
  // -30, this 120 would reach just 90 and not scroll.
  Wheel(at, 120, Qt::ShiftModifier);
  EXPECT_EQ(f.ScrollBarWidth().value(), h0 + 66);
  EXPECT_EQ(f.ActualZoomFactor(), zoom);
  // Shift with Ctrl zooms.
  Wheel(at, 120, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_NEAR(f.ActualZoomFactor(), zoom / 0.8, 1e-6);
}

TEST_F(FrameTest, PinchZoomsAboutItsCentre) {
  TFrameGlyph& f = Open("square");
  f.SetActualZoomFactor(1, true);
  const QPoint at(200, 450);
  const float fx = f.ScreenToFontX(at.x()), fy = f.ScreenToFontY(at.y());
  // The gesture's value 0.5 is a relative change, not a target: 1 * (1 + 0.5) = 1.5. The position
  // is off centre again, so the anchor is really tested.
  QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(at),
                            QPointF(at), f.PaintBox().mapToGlobal(QPointF(at)), 0.5, QPointF(), 0);
  QApplication::sendEvent(&f.PaintBox(), &pinch);
  EXPECT_NEAR(f.ActualZoomFactor(), 1.5, 1e-6);
  EXPECT_NEAR(f.FontToScreenX(fx), at.x(), 1.0);
  EXPECT_NEAR(f.FontToScreenY(fy), at.y(), 1.0);
}

TEST_F(FrameTest, DraggingPointsPastTheEdgeScrollsTenPerTickButAGuidelineDoesNot) {
  TFrameGlyph& f = Open("square");
  f.SetActualZoomFactor(1, true);
  // Point mode has to be set before the press, so that pressing on the node and moving starts a
  // point drag; the assertion on the mode below guards this.
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  const QPoint node = Pixel(600, 500);
  Press(node);
  Move(node + QPoint(10, 10));
  ASSERT_EQ(C().GlyphMode(), M::GM_MovePointsStarted);
  EXPECT_TRUE(C().AutoScrollActive());
  int h0 = f.ScrollBarWidth().value(), v0 = f.ScrollBarHeight().value();
  // The override stands in for the real mouse position, and calling AutoScrollToCursor directly
  // stands for one tick, so the test needs no waiting. The step does not depend on the distance:
  // 100 pixels beyond the right edge and 20 above the top both scroll by 10.
  f.SetCursorPosOverride(QPoint(900, -20));  // right of and above the canvas
  f.AutoScrollToCursor();
  EXPECT_EQ(f.ScrollBarWidth().value(), h0 + 10);
  EXPECT_EQ(f.ScrollBarHeight().value(), v0 - 10);
  f.AutoScrollToCursor();
  EXPECT_EQ(f.ScrollBarWidth().value(), h0 + 20);
  // Inside the canvas nothing scrolls.
  f.SetCursorPosOverride(QPoint(300, 300));
  f.AutoScrollToCursor();
  EXPECT_EQ(f.ScrollBarWidth().value(), h0 + 20);
  // The cursor is put outside again before the release, so that auto-scroll ends because of the
  // release and not because the cursor is inside.
  f.SetCursorPosOverride(QPoint(900, -20));
  Release(node + QPoint(10, 10));
  EXPECT_FALSE(C().AutoScrollActive());

  // A guideline being dragged never scrolls the view.
  C().SetGlyphMode(M::GM_MoveGuidelineHorizontalStarted);
  // The bars have moved since the first reading, so new start values are needed. The cursor
  // override is still outside the canvas, which would scroll during a point drag.
  h0 = f.ScrollBarWidth().value();
  v0 = f.ScrollBarHeight().value();
  f.AutoScrollToCursor();
  EXPECT_EQ(f.ScrollBarWidth().value(), h0);
  EXPECT_EQ(f.ScrollBarHeight().value(), v0);
  f.SetCursorPosOverride(std::nullopt);
}

TEST_F(FrameTest, EditorKeysDoNotMoveTheFocus) {
  TFrameGlyph& f = Open("twosquares");
  // Without another widget able to take the focus, Tab would have nowhere to go and the test would
  // pass even if the canvas let the key through.
  QWidget* other = new QWidget(&f);  // a second focusable child
  other->setFocusPolicy(Qt::StrongFocus);
  other->show();
  f.PaintBox().setFocus();
  ASSERT_TRUE(f.PaintBox().hasFocus());
  for (int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab), int(Qt::Key_Return), int(Qt::Key_Escape),
                  int(Qt::Key_Left), int(Qt::Key_Down)}) {
    QTest::keyClick(&f.PaintBox(), Qt::Key(key));
    EXPECT_TRUE(f.PaintBox().hasFocus()) << key;
  }
  // The shortcut override is taken for the editor's keys.
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(&f.PaintBox(), &override);
  EXPECT_TRUE(override.isAccepted());
}

TEST_F(FrameTest, AFailingPaintReportsOnceAndTheNextPaintTriesAgain) {
  TFrameGlyph& f = Open("square");
  const QString folder = TSystemUtils::ErrorFolder();
  // The folder may already hold reports from elsewhere, so the test compares counts and does not
  // expect exactly one file.
  const int reportsBefore = QDir(folder).entryList({QStringLiteral("*.error")}, QDir::Files).size();
  bool fail = true;
  f.BeforePaint = [&] {
    if (fail) throw std::runtime_error("painter broke");
  };
  // grab() paints the widget before it returns, so the exception is raised and handled within this
  // call.
  const QImage shot = f.PaintBox().grab().toImage();
  EXPECT_EQ(f.FailedPaints(), 1);
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.error")}, QDir::Files).size(), reportsBefore + 1);
  // The canvas shows the background alone.
  EXPECT_EQ(shot.pixel(400, 300), f.Painter().fTheme.Grid);
  // Still usable: keys and the next paint work.
  Key(Qt::Key_P);
  EXPECT_EQ(C().SelectionMode(), TElementSelectionMode::smPoint);
  // The hook captured the flag by reference, so clearing it lets the next paint succeed without
  // installing a new hook.
  fail = false;
  f.PaintBox().grab();
  // The count is a running total: a successful paint neither raises nor resets it.
  EXPECT_EQ(f.FailedPaints(), 1);
  EXPECT_FALSE(f.LastFrame().isNull());
}

TEST_F(FrameTest, ASecondWindowGoesRightAfterItsParentTabPlusTheOffset) {
  QWidget* other1 = new QWidget();
  QWidget* other2 = new QWidget();
  // The strip is now font 0, b 1, c 2. Index 2 is neither directly beside the parent nor at the
  // end, so both of those wrong placements would be noticed; c moves on to 3.
  tabs->addTab(other1, QStringLiteral("b"));
  tabs->addTab(other2, QStringLiteral("c"));
  Open("square", 800, 600, 1);
  // parent at 0, offset 1: the new tab is at 2.
  EXPECT_EQ(tabs->indexOf(panel.get()), 2);
  EXPECT_EQ(F().ChromeTab(), panel.get());
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("square - ") + h.Manager.Project().GetName());
  // Closing the window takes its tab away.
  panel.reset();
  EXPECT_EQ(tabs->count(), 3);
}

TEST_F(FrameTest, ScrollbarSettingHidesBothBarsButZoomAndScrollStillWork) {
  // Set before Open, because the window applies the setting while it is built. A later change
  // needs UpdateUI, as at the end of this test.
  AppSettings().ShowScrollbars = false;
  TFrameGlyph& f = Open("square");
  EXPECT_FALSE(f.PanelScrollbarRight().isVisible());
  EXPECT_FALSE(f.PanelScrollbarBottom().isVisible());
  f.SetActualZoomFactor(1, true);
  const float x0 = f.ScreenToFontX(0);
  // The hidden bars still hold the view's offset: one wheel step is 66 pixels, which at zoom 1 is
  // 66 font units.
  Wheel(QPoint(100, 100), 120, Qt::ShiftModifier);
  EXPECT_NEAR(f.ScreenToFontX(0), x0 + 66, 1e-3);
  AppSettings().ShowScrollbars = true;
  f.UpdateUI();
  EXPECT_TRUE(f.PanelScrollbarRight().isVisible());
  EXPECT_TRUE(f.PanelScrollbarBottom().isVisible());
}

TEST_F(FrameTest, CaptionsNameGlyphProjectFontAndTheOutlineType) {
  TFrameGlyph& f = Open("square");
  const QString project = h.Manager.Project().GetName();
  const QString font = h.Doc().GetDisplayName();
  const int32_t index = f.GlyphIndex();
  EXPECT_EQ(f.ShortCaption(), QStringLiteral("square - ") + project);
  const QString type = Layer().OutlineTypeString();
  // The type text comes from the layer itself, so its wording is not fixed here. Were it empty,
  // the caption comparison would pass without showing a type.
  EXPECT_FALSE(type.isEmpty());
  // arg() with several strings fills the places in one pass, so a percent sign in a project or
  // font name cannot be taken for a place. It takes strings only, hence QString::number for the
  // index.
  EXPECT_EQ(f.ExtendedCaption(), QStringLiteral("%1 - %2 - %3 - Glyph Index: %4 - Name: square")
                                     .arg(project, font, type, QString::number(index)));
  EXPECT_EQ(panel->ExtendedCaption(), f.ExtendedCaption());
  EXPECT_EQ(panel->windowTitle(), f.ShortCaption());
  // A colour glyph: "/Color" after the type.
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  h.Doc().BeginUpdate();
  square->EditColorGlyphs().Add(h.Glyph(QStringLiteral("twosquares")), 0);
  h.Doc().EndUpdate();
  f.UpdateCaption();
  EXPECT_TRUE(f.ExtendedCaption().contains(type + QStringLiteral("/Color - Glyph Index")));
  // No glyph: project and font only.
  f.SetGlyphContainer(nullptr);
  f.UpdateCaption();
  // Without a glyph no dangling separator may remain: the short caption is the bare project name.
  EXPECT_EQ(f.ShortCaption(), project);
  EXPECT_EQ(f.ExtendedCaption(), project + QStringLiteral(" - ") + font);
}
