// The mouse-mode machine on a real document: every state's entry, a held move
// past the threshold and the release, and the edge cases of its table.
#include <functional>

#include "document/guidelinesettings.h"
#include "document/quillmarkprojectsettings.h"
#include "editorharness.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "shiftstates.h"

using namespace qm;
using qmtest::EditorTest;
using qmtest::TTestFrame;
using M = TGlyphMode;

namespace {

// Drives the editor's mouse-mode machine with presses, moves and releases and checks the mode
// after each step, plus what the gesture did to selection, guidelines, zoom, cursor and undo.
// Press, MoveTo and Release take font units, while PressPixel and the direct MouseMove and MouseUp
// calls take pixels. The view maps a font point (x, y) to the pixel (x + 100, 900 - y), so a
// larger font y lies higher on screen. Two modes appear in most gestures: a Start mode while the
// press waits for movement, and a Started mode once the drag is on.
constexpr TShiftState kNone{};
using qmtest::kShift;
using qmtest::kCtrl;
using qmtest::kHeld;

// Gives each test the sample glyph "square", whose box runs from (100, 0) to (600, 500), one
// guideline of each kind and visible metric lines that can be grabbed.
class MouseModes : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so without this check the lines
    // below would run in a fixture that was never set up.
    if (IsSkipped()) return;
    Show("square");
    ResetGuidelines();
    // The bearing tests press on these lines at x 0 and x 700.
    h.Manager.Project().Settings().Metrics().SetVisible(true);
  }
  // Guideline edits are no undo steps: each row starts from these.
  void ResetGuidelines() {
    TGuideLineSettings& g = h.Manager.Project().GuideLines();
    g.Clear();
    g.GuidelinesHorizontal().BeginUpdate();
    g.GuidelinesHorizontal().Add(700);  // pixel y 200
    g.GuidelinesHorizontal().EndUpdate();
    g.GuidelinesVertical().BeginUpdate();
    g.GuidelinesVertical().Add(900);  // pixel x 1000
    g.GuidelinesVertical().EndUpdate();
    g.GuidelinesDiagonal().BeginUpdate();
    // Runs at 45 degrees, and (1000, 350) is the middle of its two points, clear of the square and
    // of the other two guidelines.
    g.GuidelinesDiagonal().Add({950, 300}, {1050, 400}, 0, TGuideType::gtDiagonalPoints);  // through (1000, 350)
    g.GuidelinesDiagonal().EndUpdate();
  }
  void SelectAllPoints() {
    Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
    Sel().SelectAllPoints();
  }
  void SelectSquare() {
    Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
    Sel().AddElementSelection(0);
  }
};

}  // namespace

// Each row: the tool, the selection, the press; then a held move of 20 pixels
// (to the right and down unless said) and the release there.
TEST_F(MouseModes, StateTable) {
  // One gesture with the mode expected after its press, its moves and its release. The glyph may
  // be changed by a row; the loop undoes that before the next one.
  struct Row {
    const char* Name;
    std::function<void(MouseModes&)> Prepare;
    double X, Y;  // the press, font units
    TShiftState Shift;
    M AfterPress, AfterMove, AfterRelease;
    // Font y grows upwards, so -20 is a move down the screen.
    double DX = 20, DY = -20;
  };
  auto point = [](MouseModes& t) { t.Sel().SetSelectionModeForw(TElementSelectionMode::smPoint); };
  auto element = [](MouseModes& t) { t.Sel().SetSelectionModeForw(TElementSelectionMode::smElement); };
  // The mode is captured by value, as the returned function runs long after this call has ended.
  auto tool = [](M aMode) { return [aMode](MouseModes& t) { t.C().SetGlyphMode(aMode); }; };
  // Some tools are in their Started mode right at the press, such as hand, knife, measure and free
  // draw. Others stay in a Start mode until the pointer has moved, such as the marquee and the
  // drags of points, contours and guidelines. A tool returns to its own waiting mode on release,
  // while a drag begun without a tool ends in GM_None.
  const std::vector<Row> rows = {
      {"empty space: rubber band", element, 800, 600, kNone, M::GM_None, M::GM_RectangleSelectionStarted, M::GM_None},
      {"hand", tool(M::GM_HandStart), 800, 600, kNone, M::GM_HandStarted, M::GM_HandStarted, M::GM_HandStart},
      {"zoom", tool(M::GM_ZoomInStart), 800, 600, kNone, M::GM_ZoomInStart, M::GM_ZoomInStarted, M::GM_ZoomInStart},
      {"zoom out click", tool(M::GM_ZoomInStart), 800, 600, {TShiftStateFlag::ssAlt}, M::GM_ZoomOutStarted,
       M::GM_ZoomOutStarted, M::GM_ZoomInStart},
      {"marquee", tool(M::GM_MarqueeZoomStart), 800, 600, kNone, M::GM_MarqueeZoomStart, M::GM_MarqueeZoomStarted,
       M::GM_MarqueeZoomStart},
      {"left bearing", element, 0, 700, kNone, M::GM_MoveBearingLeftStart, M::GM_MoveBearingLeftStarted, M::GM_None},
      {"right bearing", element, 700, 700, kNone, M::GM_MoveBearingRightStart, M::GM_MoveBearingRightStarted,
       M::GM_None},
      {"unselected point", point, 100, 500, kNone, M::GM_MovePointsStart, M::GM_MovePointsStarted, M::GM_None},
      {"selected point",
       [](MouseModes& t) {
         // Point 1 of contour 0 is the corner at (100, 500), where this row presses. Because it is
         // already selected, the press enters another mode than in the row before.
         t.Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
         t.Sel().AddPointSelection(0, 1);
       },
       100, 500, kNone, M::GM_MovePointsAlreadySelectedStart, M::GM_MovePointsStarted, M::GM_None},
      {"unselected contour", element, 100, 100, kNone, M::GM_MoveElementsStart, M::GM_MoveElementsStarted,
       M::GM_None},
      {"selected contour", [](MouseModes& t) { t.SelectSquare(); }, 100, 100, kNone,
       M::GM_MoveElementsAlreadySelectedStart, M::GM_MoveElementsStarted, M::GM_None},
      {"segment", point, 100, 100, kNone, M::GM_OutlineSelectedStart, M::GM_OutlineSelectedStarted, M::GM_None},
      {"point handle",
       [](MouseModes& t) {
         // With all corners selected the frame is the square's box, so (350, 500) is the handle in
         // the middle of its top edge. The row drags it straight up by 50.
         t.SelectAllPoints();
         t.Sel().SetPointSelectionMode(TPointSelectionMode::psmResize);
       },
       350, 500, kNone, M::GM_PointWorkingPointStart, M::GM_PointWorkingPointStarted, M::GM_None, 0, 50},
      {"point centre",
       [](MouseModes& t) {
         // Rotate and skew mode offers a centre that can be dragged, here the middle of the box at
         // (350, 250).
         t.SelectAllPoints();
         t.C().SetPointSelectionMode(TPointSelectionMode::psmRotateAndSkew);
       },
       350, 250, kNone, M::GM_PointWorkingControlPointStart, M::GM_PointWorkingControlPointStarted, M::GM_None},
      {"contour handle", [](MouseModes& t) { t.SelectSquare(); }, 600, 0, kNone, M::GM_ContourWorkingPointStart,
       M::GM_ContourWorkingPointStarted, M::GM_None},
      {"contour centre",
       [](MouseModes& t) {
         t.SelectSquare();
         t.C().SetContourSelectionMode(TContourSelectionMode::csmRotateAndSkew);
       },
       350, 250, kNone, M::GM_ContourWorkingControlPointStart, M::GM_ContourWorkingControlPointStarted, M::GM_None},
      {"diagonal guideline", element, 1000, 350, kNone, M::GM_MoveGuidelineDiagonalStart,
       M::GM_MoveGuidelineDiagonalStarted, M::GM_None},
      {"diagonal guideline, Shift", element, 1000, 350, kShift, M::GM_MoveGuidelineDiagonalAngleStart,
       M::GM_MoveGuidelineDiagonalAngleStarted, M::GM_None},
      {"horizontal guideline", element, 800, 700, kNone, M::GM_MoveGuidelineHorizontalStart,
       M::GM_MoveGuidelineHorizontalStarted, M::GM_None},
      {"horizontal guideline, Shift", element, 800, 700, kShift, M::GM_MoveGuidelineHorizontalAngleStart,
       M::GM_MoveGuidelineDiagonalAngleStarted, M::GM_None},
      {"vertical guideline", element, 900, 100, kNone, M::GM_MoveGuidelineVerticalStart,
       M::GM_MoveGuidelineVerticalStarted, M::GM_None},
      {"vertical guideline, Shift", element, 900, 100, kShift, M::GM_MoveGuidelineVerticalAngleStart,
       M::GM_MoveGuidelineDiagonalAngleStarted, M::GM_None},
      {"free draw", tool(M::GM_FreeDrawStart), 800, 600, kNone, M::GM_FreeDrawStarted, M::GM_FreeDrawStarted,
       M::GM_FreeDrawRestart},
      {"free draw again", tool(M::GM_FreeDrawRestart), 800, 600, kNone, M::GM_FreeDrawStarted,
       M::GM_FreeDrawStarted, M::GM_FreeDrawRestart},
      {"lasso", tool(M::GM_FreehandStart), 800, 600, kNone, M::GM_FreehandStarted, M::GM_FreehandStarted,
       M::GM_FreehandStart},
      {"lasso on a point",
       [](MouseModes& t) {
         // With the lasso active, a press on a point still drags that point, and the release goes
         // back to the lasso instead of GM_None.
         t.Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
         t.C().SetGlyphMode(M::GM_FreehandStart);
       },
       100, 500, kNone, M::GM_MovePointsStart, M::GM_MovePointsStarted, M::GM_FreehandStart},
      {"measure", tool(M::GM_MeasureStart), 800, 600, kNone, M::GM_MeasureStarted, M::GM_MeasureStarted,
       M::GM_MeasureStart},
      {"knife", tool(M::GM_KnifeStart), 800, 600, kNone, M::GM_KnifeStarted, M::GM_KnifeStarted, M::GM_KnifeStart},
      {"new object", [](MouseModes& t) { t.C().StartNewRectangle(); }, 800, 600, kNone, M::GM_NewObjectStart,
       M::GM_NewObjectStarted, M::GM_NewObjectStart},
      {"paint bucket", tool(M::GM_PaintBucket), 800, 600, kNone, M::GM_PaintBucket, M::GM_PaintBucket,
       M::GM_PaintBucket},
      {"Shift-click on a point", point, 100, 500, kShift, M::GM_DUMMY, M::GM_DUMMY, M::GM_None},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    C().SetGlyphMode(M::GM_None);
    C().SetGlyphMode(M::GM_None);
    // Leaving free draw traces the last row's strokes into the glyph.
    while (h.Manager.UndoRedoRepeat().UndoCount() > 0) h.Manager.PerformUndo();
    // Done after the undos, so that a selection they may bring back does not reach the next row.
    Sel().Clear();
    ResetGuidelines();
    // Runs after the resets, which would otherwise wipe out the tool or selection it sets.
    row.Prepare(*this);
    Press(row.X, row.Y, row.Shift);
    // The names are compared rather than the enum values, so that a failure prints a readable
    // mode.
    EXPECT_EQ(GlyphModeName(C().GlyphMode()), GlyphModeName(row.AfterPress));
    // Half the way first: 10 pixels already pass the click threshold, and the second move then
    // arrives with the drag under way.
    MoveTo(row.X + row.DX / 2, row.Y + row.DY / 2, row.Shift + kHeld);
    MoveTo(row.X + row.DX, row.Y + row.DY, row.Shift + kHeld);
    EXPECT_EQ(GlyphModeName(C().GlyphMode()), GlyphModeName(row.AfterMove));
    Release(row.X + row.DX, row.Y + row.DY, row.Shift);
    EXPECT_EQ(GlyphModeName(C().GlyphMode()), GlyphModeName(row.AfterRelease));
    EXPECT_FALSE(C().LeftMouseButtonDown());
    while (h.Manager.UndoRedoRepeat().UndoCount() > 0) h.Manager.PerformUndo();
  }
  // The markers only bound ranges: no gesture ever made one current.
  ASSERT_FALSE(F().ModeChanges.empty());
  // ModeChanges holds the modes the frame was told about during the whole table, including those
  // passed through between two checks.
  for (M seen : F().ModeChanges)
    for (M marker : {M::GM_UserDefinedContour_First, M::GM_UserDefinedContour_Last, M::GM_Guideline_First,
                     M::GM_Guideline_Last, M::GM_GlyphSelectedStart})
      EXPECT_NE(seen, marker);
  // Pins the enum's numbering: a mode added or removed before GM_DUMMY would shift this value.
  EXPECT_EQ(static_cast<int>(M::GM_DUMMY), 78);
}

TEST_F(MouseModes, RulersPullNewGuidelines) {
  // With rulers 20 pixels wide, y 10 lies in the top one, x 5 in the left one, and (5, 5) in the
  // corner that both share.
  w->Painter.fRulerSize = 20;
  TGuideLineSettings& g = h.Manager.Project().GuideLines();
  const int horizontal = g.GuidelinesHorizontal().Count();
  PressPixel(400, 10);  // the top ruler
  EXPECT_EQ(C().GlyphMode(), M::GM_GuidelineHorizontalStart);
  // This first move is still inside the ruler; the second carries the new guideline into the
  // drawing area.
  C().MouseMove(kHeld, 400, 15);
  C().MouseMove(kHeld, 400, 300);
  EXPECT_EQ(C().GlyphMode(), M::GM_GuidelineHorizontalStarted);
  C().MouseUp(TMouseButton::mbLeft, kNone, 400, 300);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  ASSERT_EQ(g.GuidelinesHorizontal().Count(), horizontal + 1);
  // The release at pixel y 300 is font y 900 - 300 = 600.
  EXPECT_NE(g.GuidelinesHorizontal().Find(600), nullptr);
  EXPECT_EQ(w->FontWindow.UpdateAllCount, 1);

  const int vertical = g.GuidelinesVertical().Count();
  PressPixel(5, 500);  // the left ruler; released outside the paint box adds nothing
  C().MouseMove(kHeld, 30, 500);
  EXPECT_EQ(C().GlyphMode(), M::GM_GuidelineVerticalStarted);
  C().MouseUp(TMouseButton::mbLeft, kNone, -30, 500);
  // The release at x -30 is left of the paint box, so the guideline being pulled is dropped and
  // the count is unchanged.
  EXPECT_EQ(g.GuidelinesVertical().Count(), vertical);
  PressPixel(5, 5);  // the corner does nothing
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_FALSE(C().LeftMouseButtonDown());
}

TEST_F(MouseModes, ClickThresholdAndShiftToggle) {
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Sel().AddPointSelection(0, 0);
  // 2 pixels: still a click, which clears the selection and stays idle.
  PressPixel(900, 300);
  // Auto-scroll runs from the press to the release, even when the gesture turns out to be a mere
  // click.
  EXPECT_TRUE(C().AutoScrollActive());
  C().MouseMove(kHeld, 902, 300);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  C().MouseUp(TMouseButton::mbLeft, kNone, 902, 300);
  EXPECT_FALSE(C().AutoScrollActive());
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_EQ(Sel().PointSelection().Count(), 0);
  // 3 pixels: a rubber band.
  PressPixel(900, 300);
  C().MouseMove(kHeld, 903, 300);
  // The threshold lies between the two cases: 2 pixels of movement are still a click, 3 start the
  // rubber band.
  EXPECT_EQ(C().GlyphMode(), M::GM_RectangleSelectionStarted);
  C().MouseUp(TMouseButton::mbLeft, kNone, 903, 300);

  // Shift-click on a selected point removes it and returns through GM_DUMMY.
  Sel().AddPointSelection(0, 1);
  Sel().AddPointSelection(0, 2);
  Press(100, 500, kShift);
  EXPECT_EQ(C().GlyphMode(), M::GM_DUMMY);
  // The point is already gone at the press. GM_DUMMY then keeps the held button from starting a
  // drag until the release.
  EXPECT_FALSE(Sel().PointSelectionExists(0, 1));
  EXPECT_TRUE(Sel().PointSelectionExists(0, 2));
  // Set to a value the release has to replace, otherwise the check of the default cursor below
  // would prove nothing.
  F().Cursor = TEditorCursor::ecSizeAll;
  Release(100, 500, kShift);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_EQ(F().Cursor, TEditorCursor::ecDefault);
}

TEST_F(MouseModes, ClickOnASelectedPointTogglesTheHandles) {
  // On "twosquares" the clicked point (250, 200) lies on the selection's
  // frame away from its handles.
  Show("twosquares");
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Sel().AddPointSelection(0, 2);
  Press(250, 200);
  EXPECT_EQ(C().GlyphMode(), M::GM_MovePointsAlreadySelectedStart);
  Release(250, 200);
  EXPECT_EQ(Layer().PointSelectionMode(), TPointSelectionMode::psmMove);  // one point: stays
  // Now three points are selected, and from here on a click on one of them changes the handles.
  Sel().AddPointSelection(0, 0);
  Sel().AddPointSelection(1, 1);
  Press(250, 200);
  Release(250, 200);
  // The clicks go from move to resize and back to move; from rotate and skew a click also leads to
  // move.
  EXPECT_EQ(Layer().PointSelectionMode(), TPointSelectionMode::psmResize);
  Press(250, 200);
  EXPECT_EQ(C().GlyphMode(), M::GM_MovePointsAlreadySelectedStart);
  Release(250, 200);
  EXPECT_EQ(Layer().PointSelectionMode(), TPointSelectionMode::psmMove);
  C().SetPointSelectionMode(TPointSelectionMode::psmRotateAndSkew);
  Press(250, 200);
  Release(250, 200);
  EXPECT_EQ(Layer().PointSelectionMode(), TPointSelectionMode::psmMove);
  // A click on a selected point must not reduce the selection to that point.
  EXPECT_EQ(Sel().PointSelection().Count(), 3);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
}

TEST_F(MouseModes, GuidelineMovesCopiesAndDeletes) {
  TGuidelinesHorizontal& horizontal = h.Manager.Project().GuideLines().GuidelinesHorizontal();
  ASSERT_EQ(horizontal.Count(), 1);
  // Moved with Ctrl: a copy, the first stays.
  Press(800, 700, kCtrl);
  // The first move gets past the click threshold and the second sets the final place, a pattern
  // the drags in this file repeat.
  MoveTo(800, 690, kCtrl + kHeld);
  MoveTo(800, 650, kCtrl + kHeld);
  Release(800, 650, kCtrl);
  EXPECT_EQ(horizontal.Count(), 2);
  EXPECT_NE(horizontal.Find(700), nullptr);
  EXPECT_NE(horizontal.Find(650), nullptr);
  // Moved plainly.
  Press(800, 650);
  MoveTo(800, 640, kHeld);
  MoveTo(800, 600, kHeld);
  Release(800, 600);
  EXPECT_EQ(horizontal.Count(), 2);
  // A plain move leaves nothing at the old place, so the count stays at 2, unlike the drag with
  // Ctrl above.
  EXPECT_EQ(horizontal.Find(650), nullptr);
  EXPECT_NE(horizontal.Find(600), nullptr);
  // Released outside the paint box: deleted.
  Press(800, 600);
  MoveTo(800, 590, kHeld);
  // Pixel y -40 is above the paint box. Dropping a guideline there removes it.
  C().MouseMove(kHeld, 500, -40);
  C().MouseUp(TMouseButton::mbLeft, kNone, 500, -40);
  EXPECT_EQ(horizontal.Count(), 1);
  EXPECT_EQ(horizontal.Find(600), nullptr);

  // A vertical one the same way, with the cursors of each drag.
  TGuidelinesVertical& vertical = h.Manager.Project().GuideLines().GuidelinesVertical();
  Press(900, 300, kCtrl);
  MoveTo(910, 300, kCtrl + kHeld);
  MoveTo(950, 300, kCtrl + kHeld);
  // While Ctrl is held, the cursor announces a copy instead of the direction of movement.
  EXPECT_EQ(F().Cursor, TEditorCursor::ecDuplicate);
  Release(950, 300, kCtrl);
  EXPECT_EQ(vertical.Count(), 2);
  EXPECT_NE(vertical.Find(900), nullptr);
  EXPECT_NE(vertical.Find(950), nullptr);
  Press(950, 300);
  MoveTo(960, 300, kHeld);
  MoveTo(1000, 300, kHeld);
  // A vertical guideline moves sideways and shows the horizontal split cursor; the horizontal one
  // below shows the vertical split.
  EXPECT_EQ(F().Cursor, TEditorCursor::ecHSplit);
  Release(1000, 300);
  EXPECT_EQ(vertical.Count(), 2);
  EXPECT_EQ(vertical.Find(950), nullptr);
  EXPECT_NE(vertical.Find(1000), nullptr);
  Press(800, 700);
  MoveTo(800, 690, kHeld);
  EXPECT_EQ(F().Cursor, TEditorCursor::ecVSplit);
  Release(800, 700);
}

TEST_F(MouseModes, LockedGuidelinesAreNeverHit) {
  h.Manager.Project().GuideLines().SetLockGuideLines(true);
  // The horizontal guideline lies exactly here. Locked, it lets the press through as one on empty
  // space.
  Press(800, 700);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  Release(800, 700);
  h.Manager.Project().GuideLines().SetLockGuideLines(false);
  // A horizontal and a vertical guideline crossing: the horizontal one wins.
  Press(900, 700);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveGuidelineHorizontalStart);
  // Only one guideline may be taken by a press, so the index of the vertical one stays at -1,
  // which means none.
  EXPECT_EQ(C().TheVerticalGuidelineIndex, -1);
  Release(900, 700);
}

TEST_F(MouseModes, ZeroMarqueeAsksTheLargestZoom) {
  C().SetGlyphMode(M::GM_MarqueeZoomStart);
  PressPixel(600, 600);
  // Moves away first to get past the threshold. Returning to the start then leaves a marquee of no
  // size, from which no zoom factor could be divided.
  C().MouseMove(kHeld, 610, 600);
  EXPECT_EQ(C().GlyphMode(), M::GM_MarqueeZoomStarted);
  C().MouseMove(kHeld, 600, 600);
  C().MouseUp(TMouseButton::mbLeft, kNone, 600, 600);
  ASSERT_FALSE(F().ZoomRequests.empty());
  EXPECT_DOUBLE_EQ(F().ZoomRequests.back(), 100000);
  // A rectangle a quarter of the width zooms by four.
  C().SetGlyphMode(M::GM_ZoomInStart);
  PressPixel(300, 300);
  C().MouseMove(kHeld, 600, 400);
  C().MouseUp(TMouseButton::mbLeft, kNone, 600, 400);
  // 300 pixels are a quarter of a view 1200 wide, so the factor is 1200 / 300 = 4. The height of
  // 100 pixels does not raise it.
  EXPECT_DOUBLE_EQ(F().ZoomRequests.back(), 4);
}

TEST_F(MouseModes, MiddleButtonPans) {
  PressPixel(500, 500, kNone, TMouseButton::mbMiddle);
  EXPECT_EQ(C().GlyphMode(), M::GM_HandStarted);
  C().MouseMove({TShiftStateFlag::ssMiddle}, 490, 470);
  ASSERT_EQ(F().ScrollSteps.size(), 1u);
  // The step is the old position minus the new one, (500 - 490, 500 - 470), so the content follows
  // the pointer.
  EXPECT_EQ(F().ScrollSteps[0], (TPoint{10, 30}));
  C().MouseUp(TMouseButton::mbMiddle, kNone, 490, 470);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_FALSE(C().LeftMouseButtonDown());
}

TEST_F(MouseModes, EscEndsTheGesture) {
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  // Another point than the one pressed below, so the end of the test can tell which selection
  // survived.
  Sel().AddPointSelection(0, 0);
  // The serialised layer is compared byte for byte at the end, which catches a leftover change
  // that no single coordinate check would.
  const QByteArray before = LayerStream();
  Press(100, 500);
  MoveTo(120, 480);
  EXPECT_EQ(C().GlyphMode(), M::GM_MovePointsStarted);
  // Stands for the Esc key, at a time when the button is still down.
  C().CancelGesture();
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  // The rest of the drag is no rubber band and its release changes nothing.
  MoveTo(300, 300);
  MoveTo(400, 200);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  Release(400, 200);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_TRUE(Sel().PointSelectionExists(0, 1));
  // Cancelling restores the outline but not the selection: the press had already replaced point 0
  // by point 1, and that stays.
  EXPECT_EQ(Sel().PointSelection().Count(), 1);
  EXPECT_EQ(LayerStream(), before);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  // The next press works again.
  Press(600, 500);
  // The release ended the cancelled state, so a new press starts a normal drag again.
  EXPECT_EQ(C().GlyphMode(), M::GM_MovePointsStart);
  Release(600, 500);
}

TEST_F(MouseModes, DiagonalGuidelinesMoveAndTurn) {
  TGuideLineSettings& g = h.Manager.Project().GuideLines();
  // Moving the diagonal one: a moved copy replaces it.
  Press(1000, 350);
  MoveTo(1010, 340);
  MoveTo(1020, 330);
  Release(1020, 330);
  ASSERT_EQ(g.GuidelinesDiagonal().Count(), 1);
  // The drag from (1000, 350) to (1020, 330) shifts both points by (20, -20): 950 becomes 970 and
  // 300 becomes 280.
  EXPECT_EQ(g.GuidelinesDiagonal().Get(0)->Point1(), (TPoint{970, 280}));
  EXPECT_EQ(g.GuidelinesDiagonal().Get(0)->Point2(), (TPoint{1070, 380}));
  // Shift on the horizontal one turns it into a diagonal through the drag.
  Press(800, 700, {TShiftStateFlag::ssShift});
  MoveTo(820, 720, {TShiftStateFlag::ssShift, TShiftStateFlag::ssLeft});
  MoveTo(850, 750, {TShiftStateFlag::ssShift, TShiftStateFlag::ssLeft});
  // The place of the press stays fixed as point 1 and the pointer gives the direction: 50 to the
  // right and 50 up make 45 degrees.
  EXPECT_EQ(F().StatusText1, QStringLiteral("Diagonal guideline: point 1 (800, 700) angle 45.000 degrees"));
  Release(850, 750, {TShiftStateFlag::ssShift});
  EXPECT_EQ(g.GuidelinesHorizontal().Count(), 0);
  ASSERT_EQ(g.GuidelinesDiagonal().Count(), 2);
  // The turned guideline is appended after the diagonal one that was already there, hence index 1.
  const TGuidelineDiagonal* turned = g.GuidelinesDiagonal().Get(1);
  EXPECT_EQ(turned->GuideType(), TGuideType::gtDiagonalPoints);
  EXPECT_EQ(turned->Point1(), (TPoint{800, 700}));
  EXPECT_EQ(turned->Point2(), (TPoint{850, 750}));
}

TEST_F(MouseModes, ARightClickLeavesNoPressStateBehind) {
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Press(100, 500, kNone, TMouseButton::mbRight);  // the context menu's press selects the point
  EXPECT_TRUE(Sel().PointSelectionExists(0, 1));
  Release(100, 500, kNone, TMouseButton::mbRight);
  // A mode left over from the right button would make the next left press continue a gesture that
  // has ended.
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  // The next left press on another point works as ever.
  Press(600, 500);
  EXPECT_EQ(C().GlyphMode(), M::GM_MovePointsStart);
  EXPECT_TRUE(Sel().PointSelectionExists(0, 2));
  Release(600, 500);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
}

TEST_F(MouseModes, TopAndBottomBearingLines) {
  // The top and bottom lines exist only while the font includes vertical metrics; the end of the
  // test switches them off and finds nothing at the same place.
  h.Doc().SetIncludesVertical(true);
  // Without this a guideline crossing x 800 could take the press meant for a bearing line.
  h.Manager.Project().GuideLines().Clear();
  const int top = C().MetricsTop(), bottom = C().MetricsBottom();
  // If both lines lay at the same height, the two presses below could not tell them apart.
  ASSERT_NE(top, bottom);
  // A click without moving returns to GM_None, as on the left and right lines.
  Press(800, top);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveBearingTopStart);
  Release(800, top);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  Press(800, bottom);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveBearingBottomStart);
  MoveTo(800, bottom - 10);
  MoveTo(800, bottom - 30);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveBearingBottomStarted);
  Release(800, bottom - 30);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  // Just the end of the undo name is compared, since the name may begin with other text.
  EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("Set Bottom Side-bearing")));
  // Without vertical metrics the lines are not there.
  h.Doc().SetIncludesVertical(false);
  // Uses the top line, which was clicked but not dragged, so its position is still the one read at
  // the start.
  Press(800, top);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  Release(800, top);
}

// Each row drags one of the three guidelines (horizontal at 700, vertical at
// 900, diagonal through (1000, 350)) and lists every guideline after the
// release. A release is no undo step and tells the font window once.
TEST_F(MouseModes, GuidelineReleases) {
  using TLine = std::pair<TPoint, TPoint>;
  const TLine diagonal{{950, 300}, {1050, 400}};
  struct Row {
    const char* Name;
    // In pixels, y 950 is 900 - 950 = -50 and x -130 is -130 + 100 = -30, above and to the left of
    // the paint box.
    double X, Y, ToX, ToY;  // font units; y 950 or x -130 lie outside the paint box
    TShiftState Shift;
    std::vector<int32_t> Horizontal, Vertical;
    std::vector<TLine> Diagonal;
  };
  // A copy comes after the original in its list, and a copy dropped outside vanishes while the
  // original stays. A turned horizontal or vertical guideline leaves its own list and joins the
  // diagonal ones, running from the press to the release.
  const std::vector<Row> rows = {
      {"horizontal moved", 800, 700, 800, 600, kNone, {600}, {900}, {diagonal}},
      {"horizontal copied", 800, 700, 800, 600, kCtrl, {700, 600}, {900}, {diagonal}},
      {"horizontal dropped outside", 800, 700, 800, 950, kNone, {}, {900}, {diagonal}},
      {"horizontal copied outside", 800, 700, 800, 950, kCtrl, {700}, {900}, {diagonal}},
      {"horizontal turned", 800, 700, 850, 750, kShift, {}, {900}, {diagonal, {{800, 700}, {850, 750}}}},
      {"vertical moved", 900, 100, 1000, 100, kNone, {700}, {1000}, {diagonal}},
      {"vertical copied", 900, 100, 1000, 100, kCtrl, {700}, {900, 1000}, {diagonal}},
      {"vertical dropped outside", 900, 100, -130, 100, kNone, {700}, {}, {diagonal}},
      {"vertical turned", 900, 100, 950, 160, kShift, {700}, {}, {diagonal, {{900, 100}, {950, 160}}}},
      {"diagonal moved", 1000, 350, 1020, 330, kNone, {700}, {900}, {{{970, 280}, {1070, 380}}}},
      {"diagonal copied", 1000, 350, 1020, 330, kCtrl, {700}, {900}, {diagonal, {{970, 280}, {1070, 380}}}},
      {"diagonal dropped outside", 1000, 350, 1000, 950, kNone, {700}, {900}, {}},
      {"diagonal turned", 1000, 350, 1000, 420, kShift, {700}, {900}, {{{1000, 350}, {1000, 420}}}},
  };
  TGuideLineSettings& g = h.Manager.Project().GuideLines();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Guideline edits cannot be undone, so each row has to rebuild the three starting guidelines
    // instead.
    ResetGuidelines();
    const int told = w->FontWindow.UpdateAllCount;
    Press(row.X, row.Y, row.Shift);
    MoveTo((row.X + row.ToX) / 2, (row.Y + row.ToY) / 2, row.Shift + kHeld);
    MoveTo(row.ToX, row.ToY, row.Shift + kHeld);
    Release(row.ToX, row.ToY, row.Shift);
    EXPECT_EQ(C().GlyphMode(), M::GM_None);
    EXPECT_EQ(F().Cursor, TEditorCursor::ecDefault);
    // Exactly one update is expected for each row, even when a copy is dropped outside and the
    // lists end up unchanged.
    EXPECT_EQ(w->FontWindow.UpdateAllCount, told + 1);
    EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
    std::vector<int32_t> horizontal, vertical;
    std::vector<TLine> diagonals;
    for (int i = 0; i < g.GuidelinesHorizontal().Count(); ++i)
      horizontal.push_back(g.GuidelinesHorizontal().Get(i)->YValue());
    for (int i = 0; i < g.GuidelinesVertical().Count(); ++i)
      vertical.push_back(g.GuidelinesVertical().Get(i)->XValue());
    for (int i = 0; i < g.GuidelinesDiagonal().Count(); ++i)
      diagonals.emplace_back(g.GuidelinesDiagonal().Get(i)->Point1(), g.GuidelinesDiagonal().Get(i)->Point2());
    // The whole lists are compared, order included, so a change to one of the guidelines that was
    // not dragged would show too.
    EXPECT_EQ(horizontal, row.Horizontal);
    EXPECT_EQ(vertical, row.Vertical);
    EXPECT_EQ(diagonals, row.Diagonal);
  }
}

TEST_F(MouseModes, AClickOnASelectedContourTogglesItsHandles) {
  SelectSquare();
  ASSERT_EQ(C().ContourSelectionMode(), TContourSelectionMode::csmResize);
  const QByteArray before = LayerStream();
  // Two clicks are enough for a full round: resize to rotate and skew, then back to resize.
  for (TContourSelectionMode expected : {TContourSelectionMode::csmRotateAndSkew, TContourSelectionMode::csmResize}) {
    Press(100, 100);
    EXPECT_EQ(C().GlyphMode(), M::GM_MoveElementsAlreadySelectedStart);
    Release(100, 100);
    EXPECT_EQ(C().GlyphMode(), M::GM_None);
    EXPECT_EQ(C().ContourSelectionMode(), expected);
  }
  // A click on an unselected contour selects it with resize handles.
  Sel().Clear();
  // Set to the other handles on purpose; starting from resize, the check below could not show that
  // the click sets them.
  C().SetContourSelectionMode(TContourSelectionMode::csmRotateAndSkew);
  Press(100, 100);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveElementsStart);
  Release(100, 100);
  EXPECT_TRUE(Sel().ElementSelectionExists(0));
  EXPECT_EQ(C().ContourSelectionMode(), TContourSelectionMode::csmResize);
  // The lasso's click on a selected contour keeps the handles and the lasso.
  C().SetGlyphMode(M::GM_FreehandStart);
  Press(100, 100);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveElementsAlreadySelectedStart);
  Release(100, 100);
  EXPECT_EQ(C().GlyphMode(), M::GM_FreehandStart);
  // Outside the lasso this click would have switched to rotate and skew, as in the loop above.
  EXPECT_EQ(C().ContourSelectionMode(), TContourSelectionMode::csmResize);
  EXPECT_EQ(LayerStream(), before);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
}

// A click of the zoom tools zooms by a fixed step about the click.
TEST_F(MouseModes, ZoomClicks) {
  struct Row {
    const char* Name;
    M Tool;
    TInitialZoomMode Initial;
    TShiftState Shift;
    double Factor;
  };
  // The factor 0.8 is 1 / 1.25, so one click out undoes one click in. Either Alt or the zoom-out
  // setting turns the direction round.
  const Row rows[] = {
      {"zoom in", M::GM_ZoomInStart, TInitialZoomMode::IZM_None, kNone, 1.25},
      {"zoom out with Alt", M::GM_ZoomInStart, TInitialZoomMode::IZM_None, {TShiftStateFlag::ssAlt}, 0.8},
      {"zoom out tool", M::GM_ZoomInStart, TInitialZoomMode::IZM_ZoomOut, kNone, 0.8},
      {"marquee in", M::GM_MarqueeZoomStart, TInitialZoomMode::IZM_None, kNone, 1.25},
      {"marquee out", M::GM_MarqueeZoomStart, TInitialZoomMode::IZM_ZoomOut, kNone, 0.8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Set for each row, because the zoom direction is separate from the tool and would otherwise
    // carry over from the row before.
    C().SetInitialZoomMode(row.Initial);
    C().SetGlyphMode(row.Tool);
    F().ZoomRequests.clear();
    PressPixel(300, 400, row.Shift);
    // Released on the pixel of the press, so the gesture counts as a click and not as a marquee.
    C().MouseUp(TMouseButton::mbLeft, row.Shift, 300, 400);
    ASSERT_EQ(F().ZoomRequests.size(), 1u);
    EXPECT_DOUBLE_EQ(F().ZoomRequests[0], row.Factor);
    EXPECT_EQ(C().GlyphMode(), row.Tool);
  }
}

// A rubber band takes exactly what lies inside it: points in point mode,
// whole contours in element mode; Shift adds to what was selected.
TEST_F(MouseModes, RubberBandSelectsWhatLiesInside) {
  Show("twosquares");
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  // The corners may come in either order: the first band below is drawn downwards and the second
  // one upwards.
  auto band = [this](double aX, double aY, double aToX, double aToY, TShiftState aShift = {}) {
    Press(aX, aY, aShift);
    MoveTo((aX + aToX) / 2, (aY + aToY) / 2, aShift + kHeld);
    MoveTo(aToX, aToY, aShift + kHeld);
    EXPECT_EQ(C().GlyphMode(), M::GM_RectangleSelectionStarted);
    Release(aToX, aToY, aShift);
    EXPECT_EQ(C().GlyphMode(), M::GM_None);
  };
  // Lists the selected points of both contours in a fixed order, so a missing point and an extra
  // one both show in one comparison.
  auto points = [this] {
    std::vector<std::pair<int, int>> out;
    for (int e = 0; e < 2; ++e)
      for (int p = 0; p < 4; ++p)
        if (Sel().PointSelectionExists(e, p)) out.emplace_back(e, p);
    return out;
  };
  using P = std::vector<std::pair<int, int>>;
  band(200, 250, 350, 150);  // the upper right point of the first, the upper left of the second
  EXPECT_EQ(points(), (P{{0, 2}, {1, 1}}));
  band(20, -30, 80, 230);  // the left edge of the first, replacing
  EXPECT_EQ(points(), (P{{0, 0}, {0, 1}}));
  // With Shift the earlier two points stay. Without it, as in the band before, the new result
  // replaces the old selection.
  band(450, -30, 550, 30, kShift);  // adds the lower right of the second
  EXPECT_EQ(points(), (P{{0, 0}, {0, 1}, {1, 3}}));
  Sel().Clear();
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  band(20, 230, 280, -30);  // the whole first contour and a corner of nothing else
  // The band covers the first contour completely and stops at x 280, short of the second one's
  // left edge, so just the first is taken.
  EXPECT_TRUE(Sel().ElementSelectionExists(0));
  EXPECT_FALSE(Sel().ElementSelectionExists(1));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
}

// A mouse move that fails shows the failure in the status bar with a beep,
// and the machine goes on.
TEST_F(MouseModes, AFailingMoveIsShownWithABeep) {
  // Makes the frame's status output fail, which a plain move without a button already reaches
  // because it updates the status bar.
  F().StatusFails = true;
  const int beeps = h.UI.Beeps;
  MoveTo(800, 800, kNone);
  EXPECT_EQ(F().StatusText1, QStringLiteral("status failed"));
  EXPECT_EQ(h.UI.Beeps, beeps + 1);
  F().StatusFails = false;
  // The centre of the square: a press inside the contour picks it up, not just one on its outline.
  // The normal drag that follows shows that the failed move left the machine usable.
  Press(350, 250);
  MoveTo(370, 250);
  MoveTo(400, 250);
  EXPECT_EQ(C().GlyphMode(), M::GM_MoveElementsStarted);
  Release(400, 250);
}
