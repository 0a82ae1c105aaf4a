// The snapping passes and the handles' steps, on the controller with the
// test frame (zoom 1: font (x, y) at pixel (x + 100, 900 - y)).
#include <cmath>

#include "document/guidelinesettings.h"
#include "document/quillmarkprojectsettings.h"
#include "editorharness.h"
#include "geometry/outlinecontours.h"
#include "metrics/alignmentmetrics.core.h"
#include "metrics/alignmentmetrics.font.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "shiftstates.h"

using namespace qm;
using qmtest::EditorTest;
using M = TGlyphMode;

namespace {

using qmtest::kHeld;

// Works on a copy, so the shared held-button state stays free of modifiers for the next caller.
TShiftState Held(TShiftStateFlag aFlag) {
  TShiftState s = kHeld;
  s.Include(aFlag);
  return s;
}

// Each test starts from the "square" glyph with guidelines shown and snapping. Tests add their own
// lines and points, then compare where a drag was released with where the node ended up.
class Snapping : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // A skip raised in the base only ends the base's SetUp, so this one has to leave by itself
    // before it touches the controller.
    if (IsSkipped()) return;
    Show("square");
    Guides().SetShowGuideLines(true);
    Guides().SetSnapGuideLines(true);
    // Metric lines would offer snap targets of their own; the test about them turns them back on.
    h.Manager.Project().Metrics().SetVisible(false);
  }
  TGuideLineSettings& Guides() { return h.Manager.Project().GuideLines(); }
  TCoordinatePoint PointAt(int aElement, int aPoint) {
    TTrueTypePoint* node = nullptr;
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. A missing
    // node is reported and a default point returned instead of following a null pointer.
    EXPECT_TRUE(Layer().Outline().Elements().GetNode(aElement, aPoint, node));
    return node ? node->Coordinate : TCoordinatePoint{};
  }
  // Drags the square's point (600, 500) to the font position and releases.
  void DragCorner(double aX, double aY, TShiftState aShift = kHeld) {
    Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
    Sel().ClearSelections();
    Press(600, 500);
    // A first move without the tested modifiers gets the drag under way; only the next one carries
    // aShift.
    MoveTo(620, 520);
    MoveTo(aX, aY, aShift);
    TShiftState up = aShift;
    // The button is already up when the release is reported, so only the modifiers remain in the
    // state.
    up.Exclude(TShiftStateFlag::ssLeft);
    Release(aX, aY, up);
  }
};

}  // namespace

TEST_F(Snapping, AltSwitchesGuidelinesGridAndPointsOff) {
  Guides().GuidelinesHorizontal().Add(510);
  DragCorner(640, 506);
  EXPECT_EQ(PointAt(0, 2).Y, 510);
  // DragCorner always presses at (600, 500), so the corner has to be back there before the second
  // drag.
  h.Manager.PerformUndo();
  DragCorner(640, 506, Held(TShiftStateFlag::ssAlt));
  EXPECT_EQ(PointAt(0, 2).Y, 506);
}

TEST_F(Snapping, TheGridStepDoublesUntilItIsWideEnoughOnScreen) {
  TGridSettings& grid = h.Manager.Project().Grid();
  grid.SetMinGridUnits(10);
  grid.SetMinGridPixel(8);
  struct Case {
    double Zoom;
    int Step;
  } cases[] = {{0.2, 40}, {0.05, 160}, {0.8, 10}, {1.0, 10}, {0.5, 20}};
  // The step doubles from 10 until step times zoom reaches 8 pixels, and exactly 8 is enough: at
  // zoom 0.2 the steps 10, 20 and 40 measure 2, 4 and 8 pixels, so 40 is taken. At 0.8 the 10
  // already measures 8 and stays.
  for (const Case& c : cases) {
    F().Zoom = c.Zoom;
    EXPECT_EQ(C().SnapGridStep(), c.Step) << c.Zoom;
  }
  // Snapping to the grid: every multiple of the step in view is offered.
  F().Zoom = 1;
  grid.SetVisible(true);
  grid.SetSnapToGrid(true);
  // With a step of 10, 643 lies 3 from 640 and 527 lies 3 from 530, so each axis rounds to its own
  // nearest multiple, one down and one up.
  DragCorner(643, 527);
  EXPECT_EQ(PointAt(0, 2).X, 640);
  EXPECT_EQ(PointAt(0, 2).Y, 530);
}

TEST_F(Snapping, MetricLinesFollowTheShownLinesAndTheirOvershoot) {
  h.Manager.Project().Metrics().SetVisible(true);
  TAlignmentMetricsFont& metrics = h.Doc().AlignmentMetrics();
  const TAlignmentMetricDef* xHeight = metrics.Defs().FindUnscoped(TAlignmentMetricKind::amkXHeight);
  ASSERT_NE(xHeight, nullptr);
  metrics.SetOvershoot(xHeight, h.Doc().FontMasters().DefaultMaster(), 10);
  // Asks the controller anew on each call, so it sees the line set stored last.
  auto offered = [this](int32_t aValue) {
    const std::vector<int32_t> values = C().MetricLineValues();
    return std::find(values.begin(), values.end(), aValue) != values.end();
  };
  // This is a local set: including or excluding a line has no effect on the project until SetLines
  // is called again.
  TMetricReferenceLines lines = TMetricsSettings::DefaultLines();
  lines.Include(TMetricReferenceLine::mrlBaseLine);
  lines.Include(TMetricReferenceLine::mrlXHeight);
  h.Manager.Project().Metrics().SetLines(lines);
  EXPECT_TRUE(offered(0));
  EXPECT_TRUE(offered(500));
  EXPECT_TRUE(offered(510));
  lines.Exclude(TMetricReferenceLine::mrlBaseLine);
  lines.Exclude(TMetricReferenceLine::mrlXHeight);
  h.Manager.Project().Metrics().SetLines(lines);
  EXPECT_FALSE(offered(0));
  EXPECT_FALSE(offered(510));
  EXPECT_TRUE(offered(700));  // the cap height's line is still shown
  // A drag pulled onto the overshoot line.
  lines.Include(TMetricReferenceLine::mrlXHeight);
  h.Manager.Project().Metrics().SetLines(lines);
  // 513 is 3 away from the overshoot line at 510 but 13 from the x-height itself at 500.
  DragCorner(640, 513);
  EXPECT_EQ(PointAt(0, 2).Y, 510);
}

TEST_F(Snapping, AMovedPointSnapsToNoSelectedPointButItsOwnStart) {
  h.Manager.Project().SetElementsSnapTo(true);
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  // Points 0 to 2 selected (every point at x 100 among them); 2 dragged
  // right next to 1: nothing unselected is near, so nothing snaps.
  for (int p : {0, 1, 2}) Sel().AddPointSelection(0, p);
  Press(600, 500);
  MoveTo(400, 400);
  MoveTo(103, 497);
  Release(103, 497);
  EXPECT_EQ(PointAt(0, 2).X, 103);
  EXPECT_EQ(PointAt(0, 2).Y, 497);
  // The whole selection moves by the dragged point's offset: 103 - 600 = -497, which takes point 1
  // from x 100 to -397.
  EXPECT_EQ(PointAt(0, 1).X, -397);
  h.Manager.PerformUndo();
  // Back near its own start, a point snaps there: no move at all.
  Sel().ClearSelections();
  Sel().AddPointSelection(0, 2);
  Press(600, 500);
  MoveTo(640, 540);
  // 3 and 4 units from the start at (600, 500), after a move well away from it, so the return is a
  // snap and not a drag that never began.
  MoveTo(603, 504);
  Release(603, 504);
  EXPECT_EQ(PointAt(0, 2).X, 600);
  EXPECT_EQ(PointAt(0, 2).Y, 500);
}

TEST_F(Snapping, ShiftOnACubicHandleKeepsItsDirectionAndStopsAtItsAnchor) {
  Show("empty");
  TOutlinePath* path = Layer().Outline().Elements().AddPath(TBezierCurve::bcCubicCFF);
  path->Contour().AddNewCoordinatePoint({100, 100}, true);
  path->Contour().AddNewCoordinatePoint({200, 100}, false);  // handle of the first node
  path->Contour().AddNewCoordinatePoint({300, 200}, false);
  path->Contour().AddNewCoordinatePoint({400, 200}, true);
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Sel().AddPointSelection(0, 1);
  const TShiftState shift = Held(TShiftStateFlag::ssShift);
  struct Case {
    double X, Y;  // where the handle is dragged
    double WantX;
  } cases[] = {{250, 160, 250}, {150, 300, 150}, {20, 130, 100}, {-300, 100, 100}};
  // The handle's line is horizontal through its anchor (100, 100), so the cursor's projection on
  // it keeps x and drops y: (150, 300) gives 150. A cursor behind the anchor, such as x 20, stops
  // at 100 instead of flipping the handle over.
  for (const Case& c : cases) {
    Press(200, 100);
    MoveTo(230, 100);
    MoveTo(c.X, c.Y, shift);
    Release(c.X, c.Y, TShiftState{TShiftStateFlag::ssShift});
    TTrueTypePoint* node = nullptr;
    ASSERT_TRUE(Layer().Outline().Elements().GetNode(0, 1, node));
    EXPECT_NEAR(node->Coordinate.X, c.WantX, 0.5) << c.X;
    EXPECT_NEAR(node->Coordinate.Y, 100, 0.5) << c.X;  // on the handle's own line
    // Puts the handle back at (200, 100), where the next case presses.
    h.Manager.PerformUndo();
  }
}

TEST_F(Snapping, AGuidelineBeingDraggedSnapsToOnCurvePoints) {
  Guides().GuidelinesHorizontal().Add(300);
  Press(50, 300);  // on the guideline, left of the glyph
  MoveTo(50, 320);
  ASSERT_EQ(C().GlyphMode(), M::GM_MoveGuidelineHorizontalStarted);
  MoveTo(50, 503);
  std::unique_ptr<TGlyphLayerTemp> moving = C().PreviewLayer();
  // 503 is pulled to the square's points at y 500 while the drag is still running; the release
  // then has to store that value and not the cursor's.
  EXPECT_EQ(C().DragData().PointEndUnits().Y, 500);
  Release(50, 503);
  EXPECT_NE(Guides().GuidelinesHorizontal().Find(500), nullptr);
}

// ---- handles

TEST(RotationSteps, ShiftSnapsToTheNearestFifteenDegreesAfterTheWrap) {
  // Angles are in degrees here and converted to radians for the call. The result lies above -180
  // and up to 180: -350 is the same turn as 10 and gives 15, while -180 and 540 both give 180. The
  // change between steps falls halfway, so 7 gives 0 and 8 gives 15.
  struct Case {
    double In, Out;
  } cases[] = {{20, 15}, {23, 30}, {-20, -15}, {-21, -15}, {-22, -15}, {-23, -30}, {-350, 15},
               {350, -15}, {0, 0}, {7, 0}, {8, 15}, {180, 180}, {-180, 180}, {540, 180}};
  for (const Case& c : cases)
    EXPECT_NEAR(TControllerGlyph::SnapRotationStep(c.In * M_PI / 180) * 180 / M_PI, c.Out, 1e-4) << c.In;
}

// Inherits the guideline and metric settings, but its tests replace the square with an outline of
// their own, selected as a whole element so that the handles belong to its box.
class Handles : public Snapping {
 protected:
  // An element whose box is (0, 0)-(100, 200).
  void TallBox() {
    Show("empty");
    TOutlinePath* path = Layer().Outline().Elements().AddPath(TBezierCurve::bcQuadraticTTF);
    for (TCoordinatePoint p : {TCoordinatePoint{0, 0}, {0, 200}, {100, 200}, {100, 0}})
      path->Contour().AddNewCoordinatePoint(p, true);
    Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
    Sel().AddElementSelection(0);
  }
};

TEST_F(Handles, TheLowerEdgeHandleSkewsByTheDragOverTheHeight) {
  TallBox();
  C().SetContourSelectionMode(TContourSelectionMode::csmRotateAndSkew);
  Press(50, 0);  // the handle on the edge at the box's Top (its smaller y)
  MoveTo(60, 0);
  ASSERT_EQ(C().GlyphMode(), M::GM_ContourWorkingPointStarted);
  ASSERT_EQ(C().ActiveWorkingPoint(), TWorkingPoint::wpTop);
  MoveTo(100, 0);
  // The handle went 50 units along a box 200 high, so the tangent is 50 / 200 = 0.25. Pulling the
  // lower edge to the right counts as a negative angle.
  EXPECT_NEAR(C().SkewRecord().AngleX, -std::atan(0.25), 1e-9);
  EXPECT_DOUBLE_EQ(C().SkewRecord().AngleY, 0);
  Release(100, 0);
}

TEST_F(Handles, AFrameOfNoHeightCannotBeResizedByItsTopHandle) {
  Show("empty");
  TOutlinePath* path = Layer().Outline().Elements().AddPath(TBezierCurve::bcQuadraticTTF);
  path->Contour().AddNewCoordinatePoint({100, 300}, true);
  path->Contour().AddNewCoordinatePoint({400, 300}, true);
  path->Contour().AddNewCoordinatePoint({250, 300}, true);
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  // A bit mask in which the bit number is the TWorkingPoint value.
  uint16_t handles = 0;
  TRect frame, hit;
  TPoint control;
  ASSERT_TRUE(C().GetSelectionHandles(handles, frame, hit, control));
  // All points lie at y 300, so there is no height to scale from. The width of 300 remains, and
  // with it the left handle.
  EXPECT_EQ(handles & (1u << static_cast<int>(TWorkingPoint::wpTop)), 0u);
  EXPECT_EQ(handles & (1u << static_cast<int>(TWorkingPoint::wpBottom)), 0u);
  EXPECT_NE(handles & (1u << static_cast<int>(TWorkingPoint::wpLeft)), 0u);
}

// One press covers the whole test. The factors are measured from the box at the press, not from
// the previous move, so they do not build up.
TEST_F(Handles, ACornerKeepsTheAspectUnlessALineSnapped) {
  TallBox();
  // The corner (100, 200) pulled out unevenly: the smaller factor wins.
  Press(100, 200);
  MoveTo(110, 210);
  MoveTo(150, 260);
  // The cursor asks for 150 / 100 = 1.5 across and 260 / 200 = 1.3 up; 1.3 is used for both.
  EXPECT_DOUBLE_EQ(C().ResizeRecord().ScaleX, 1.3);
  EXPECT_DOUBLE_EQ(C().ResizeRecord().ScaleY, 1.3);
  // A line near the cursor where it crosses the frame's diagonal takes the
  // handle: the factors follow the snapped point, not the smaller one.
  Guides().GuidelinesHorizontal().Add(262);
  MoveTo(151, 260);
  MoveTo(150, 260);
  // The diagonal y = 2x meets the line y = 262 at x = 131, which gives 131 / 100 and 262 / 200,
  // both 1.31.
  EXPECT_NEAR(C().ResizeRecord().ScaleX, 1.31, 1e-9);
  EXPECT_NEAR(C().ResizeRecord().ScaleY, 1.31, 1e-9);
  // With Alt nothing snaps.
  MoveTo(150, 260, Held(TShiftStateFlag::ssAlt));
  EXPECT_DOUBLE_EQ(C().ResizeRecord().ScaleX, 1.3);
  // With Shift the corner follows the cursor on both axes, snapped on one.
  MoveTo(150, 261, Held(TShiftStateFlag::ssShift));
  // The aspect is given up here: x follows the cursor to 150 / 100, while 261 snaps to the line,
  // 262 / 200.
  EXPECT_NEAR(C().ResizeRecord().ScaleX, 1.5, 1e-9);
  EXPECT_NEAR(C().ResizeRecord().ScaleY, 1.31, 1e-9);
  Release(150, 260);
}

// The words are compared whole, and modifiers do not simply add up: Alt gives 4 and Ctrl gives 0,
// yet both together give 16.
TEST_F(Snapping, ThePointMoveOptionsFollowTheModifiers) {
  struct Case {
    std::vector<TShiftStateFlag> Flags;
    int32_t Word;
  } cases[] = {{{}, 1},
               {{TShiftStateFlag::ssAlt}, 4},
               {{TShiftStateFlag::ssCtrl}, 0},
               {{TShiftStateFlag::ssCtrl, TShiftStateFlag::ssShift}, 8},
               {{TShiftStateFlag::ssCtrl, TShiftStateFlag::ssAlt}, 16}};
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Sel().AddPointSelection(0, 2);
  for (const Case& c : cases) {
    // A fresh copy for each case, so no modifier carries over to the next.
    TShiftState shift = kHeld;
    for (TShiftStateFlag f : c.Flags) shift.Include(f);
    // Feeds the drag data directly, without mouse events. The start is the selected corner's own
    // position, and the modifiers are set before the move.
    C().DragData().StartFrom({600, 500});
    C().DragData().UpdateShift(shift);
    C().DragData().MoveTo({650, 520});
    EXPECT_EQ(C().SnapMovedPoints(), c.Word) << c.Flags.size();
  }
}
