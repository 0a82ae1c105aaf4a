// The rectangle and ellipse tools and the measure tool.
#include <algorithm>

#include "document/fontcontainer.h"
#include "document/guidelinesettings.h"
#include "frameharness.h"
#include "glyphedit/glyphedit.painter.h"
#include "geometry/outlinecontours.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

using namespace qm;
using qmtest::FrameTest;
using M = TGlyphMode;

namespace {

// Fixture for the shape and measure tools. At zoom 0.25 one pixel is 4 font units, so the 800 by
// 600 canvas shows 3200 by 2400 units around (500, 300), enough for the largest shape drawn here,
// 1100 by 900. Coordinates that are not on a whole pixel cannot be reached exactly by the mouse.
class Tools : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // A skip inside the base SetUp only returns from that function, so without this check the
    // lines below would still run.
    if (IsSkipped()) return;
    AppSettings().ExchangeOutlineFormat = 2;  // quadratic
    Open("empty", 800, 600);
    F().SetActualZoomFactor(0.25, true);
    F().CenterCoordinate({500, 300});
  }
  void TearDown() override {
    // Googletest calls TearDown even when a fatal check ended the test early, so a format changed
    // by SetUp or by a test body does not reach the next test.
    AppSettings().ExchangeOutlineFormat = 1;
    FrameTest::TearDown();
  }
  // A drag in font units; the modifiers are held during the moves and the release.
  void Drag(double aX1, double aY1, double aX2, double aY2, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
    const QPoint p = Pixel(aX1, aY1), q = Pixel(aX2, aY2);
    // The hover comes first because the shape's start point follows the cursor before the press.
    Move(p, Qt::NoButton);
    Press(p);
    Move((p + q) / 2, Qt::LeftButton, aMods);
    Move(q, Qt::LeftButton, aMods);
    Release(q, Qt::LeftButton, aMods);
  }
  TContour& Added(int aIndex) {
    TOutlinePath* path = nullptr;
    // aIndex must name a path: EXPECT_TRUE does not stop the function and path is dereferenced
    // next. ASSERT_TRUE cannot be used here, as it needs a function that returns void.
    EXPECT_TRUE(Layer().Outline().Elements().ElementAsPath(aIndex, path));
    return path->Contour();
  }
  static TDoubleRect Box(const TContour& c) {
    // The box starts inside out, so the first point sets all four sides; a contour without points
    // returns it unchanged. Top receives the smallest Y and Bottom the largest.
    TDoubleRect r{1e9, 1e9, -1e9, -1e9};
    for (int i = 0; i < c.Count(); ++i) {
      r.Left = std::min(r.Left, c.Items(i)->Coordinate.X);
      r.Right = std::max(r.Right, c.Items(i)->Coordinate.X);
      r.Top = std::min(r.Top, c.Items(i)->Coordinate.Y);
      r.Bottom = std::max(r.Bottom, c.Items(i)->Coordinate.Y);
    }
    return r;
  }
  static std::vector<std::pair<double, double>> Sorted(const TContour& c) {
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < c.Count(); ++i) v.push_back({c.Items(i)->Coordinate.X, c.Items(i)->Coordinate.Y});
    // Sorting drops the start point and the direction, so two contours compare equal when they
    // have the same points in whatever order.
    std::sort(v.begin(), v.end());
    return v;
  }
};

}  // namespace

TEST_F(Tools, ShiftMakesASquareOfTheMeanSideAndCtrlDoublesAboutTheStart) {
  // Shift turns 200 by 100 into a square with the side (200 + 100) / 2 = 150. Both Ctrl rows come
  // out twice as wide as the drag, 200 and 400 units, and both begin at -50, whatever the length
  // of the drag.
  struct Case {
    Qt::KeyboardModifiers Mods;
    double X2, Y2;
    TDoubleRect Want;
  } cases[] = {
      {Qt::NoModifier, 200, 100, {0, 0, 200, 100}},
      {Qt::ShiftModifier, 200, 100, {0, 0, 150, 150}},
      {Qt::ControlModifier, 100, 100, {-50, -50, 150, 150}},
      {Qt::ControlModifier, 200, 200, {-50, -50, 350, 350}},
  };
  int contours = 0;
  for (const Case& c : cases) {
    C().StartNewRectangle();
    Drag(0, 0, c.X2, c.Y2, c.Mods);
    // The shapes pile up in one glyph, so the newest is the last element, at contours - 1. The
    // macro evaluates its arguments once, which makes the increment inside it sound.
    ASSERT_EQ(Layer().Outline().Elements().Count(), ++contours);
    const TDoubleRect r = Box(Added(contours - 1));
    EXPECT_EQ(r.Left, c.Want.Left) << c.X2;
    EXPECT_EQ(r.Top, c.Want.Top) << c.X2;
    EXPECT_EQ(r.Right, c.Want.Right) << c.X2;
    EXPECT_EQ(r.Bottom, c.Want.Bottom) << c.X2;
    EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("New Rectangle")));
    EXPECT_EQ(C().GlyphMode(), M::GM_NewObjectStart);  // the tool stays
  }
  EXPECT_EQ(Undos(), contours);
}

// A click of the tool without a drag puts the shape at its own 100-unit size
// where it was pressed, a jiggle under the drag threshold too; on a locked
// master it adds nothing, as a drag there does not start.
TEST_F(Tools, AClickPutsTheShapeAtItsOwnSize) {
  // Contours is the total after the row, not what the row adds: 1, 2, and still 2 after the locked
  // one.
  struct Case {
    const char* Name;
    bool Locked;
    int Jiggle;  // pixels between press and release
    int Contours;
  } cases[] = {{"click", false, 0, 1}, {"jiggle", false, 1, 2}, {"locked master", true, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    h.Doc().FontMasters().DefaultMaster()->SetLocked(c.Locked);
    C().StartNewRectangle();
    const QPoint p = Pixel(200, 100);
    Move(p, Qt::NoButton);
    Press(p);
    // One pixel is 4 units, yet the box below must still begin at 200 and be exactly 100 wide.
    Release(p + QPoint(c.Jiggle, 0));
    EXPECT_EQ(C().GlyphMode(), M::GM_NewObjectStart);
    ASSERT_EQ(Layer().Outline().Elements().Count(), c.Contours);
    if (c.Locked) continue;
    const TDoubleRect r = Box(Added(c.Contours - 1));
    EXPECT_EQ(r.Left, 200);
    EXPECT_EQ(r.Top, 100);
    EXPECT_EQ(r.Right, 300);
    EXPECT_EQ(r.Bottom, 200);
    EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("New Rectangle")));
  }
  h.Doc().FontMasters().DefaultMaster()->SetLocked(false);
  EXPECT_EQ(Undos(), 2);
}

// Before the press the shape's start point follows the cursor, snapped as the
// press snaps it: here onto a guideline 10 units (2.5 pixels) away.
TEST_F(Tools, TheStartPointFollowsTheCursorBeforeThePress) {
  TGuideLineSettings& g = h.Manager.Project().GuideLines();
  g.SetShowGuideLines(true);
  g.SetSnapGuideLines(true);
  g.GuidelinesVertical().BeginUpdate();
  // The cursor at x = 200 is 210 units from this line and stays where it is; at 400 it is 10 units
  // away and is drawn to 410. Y is unaffected, as there is no horizontal guideline.
  g.GuidelinesVertical().Add(410);
  g.GuidelinesVertical().EndUpdate();
  C().StartNewRectangle();
  Move(Pixel(200, 100), Qt::NoButton);
  EXPECT_EQ(C().DragData().PointStartUnits().X, 200);
  EXPECT_EQ(C().DragData().PointStartUnits().Y, 100);
  Move(Pixel(400, 300), Qt::NoButton);
  EXPECT_EQ(C().DragData().PointStartUnits().X, 410);
  EXPECT_EQ(C().DragData().PointStartUnits().Y, 300);
  // The guidelines were added to the project's settings, not to the glyph, so they are taken out
  // again here.
  g.Clear();
}

TEST_F(Tools, AQuadraticEllipseTakesMorePointsFromOneEmOn) {
  // One side of 1000 is enough for 20 points, as 1000 by 500 shows, while 998 by 998 stays at 12
  // although it covers more area.
  struct Case {
    double W, H;
    int Points;
  } cases[] = {{900, 900, 12}, {1100, 900, 20}, {1000, 500, 20}, {998, 998, 12}};
  int contours = 0;
  for (const Case& c : cases) {
    C().StartNewEllipse();
    Drag(0, 0, c.W, c.H);
    ASSERT_EQ(Layer().Outline().Elements().Count(), ++contours);
    EXPECT_EQ(Added(contours - 1).Count(), c.Points) << c.W << " x " << c.H;
  }
  // Cubic: 12 points whatever the size.
  AppSettings().ExchangeOutlineFormat = 3;
  C().StartNewEllipse();
  Drag(0, 0, 1100, 900);
  // The loop left contours at 4, which is the index of this fifth ellipse.
  EXPECT_EQ(Added(contours).Count(), 12);
  EXPECT_EQ(Added(contours).BezierCurve(), TBezierCurve::bcCubicCFF);
}

TEST_F(Tools, ThePreviewIsTheShapeThatIsAdded) {
  C().StartNewEllipse();
  const QPoint p = Pixel(0, 0), q = Pixel(640, 360);
  Move(p, Qt::NoButton);
  Press(p);
  // The moves are written out because Drag would also release, and the preview has to be read
  // while the button is still down.
  Move((p + q) / 2);
  Move(q);
  ASSERT_EQ(C().GlyphMode(), M::GM_NewObjectStarted);
  F().PaintBox().grab();  // the paint builds the preview
  ASSERT_NE(F().Painter().fContourNewObject, nullptr);
  // The points are copied out before the release, so the comparison does not depend on what
  // becomes of the preview contour afterwards.
  const auto preview = Sorted(*F().Painter().fContourNewObject);
  Release(q);
  ASSERT_EQ(Layer().Outline().Elements().Count(), 1);
  EXPECT_EQ(Sorted(Added(0)), preview);
  EXPECT_EQ(Box(Added(0)).Right, 640);
}

TEST_F(Tools, TheMeasureLineMarksWhereItCrossesTheInk) {
  TOutlinePath* stem = Layer().Outline().Elements().AddPath(TBezierCurve::bcQuadraticTTF);
  for (TCoordinatePoint p : {TCoordinatePoint{200, 0}, {200, 500}, {280, 500}, {280, 0}})
    stem->Contour().AddNewCoordinatePoint(p, true);
  C().SetGlyphMode(M::GM_MeasureStart);
  F().PaintBox().grab();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(F().MeasureText(i), QStringLiteral("-")) << i;
  struct Case {
    double X1, Y1, X2, Y2;
    std::vector<double> Xs;  // the crossings' x
  } cases[] = {
      {100, 248, 400, 248, {200, 280}},  // across the stem
      {600, 248, 700, 248, {}},          // beside it
      {200, 248, 240, 248, {200}},       // starting on its edge
  };
  for (const Case& c : cases) {
    const QPoint p = Pixel(c.X1, c.Y1), q = Pixel(c.X2, c.Y2);
    Move(p, Qt::NoButton);
    Press(p);
    // The line first goes one pixel off and then settles on q, so that it ends level at y = 248.
    Move(q + QPoint(0, 1));
    Move(q);
    ASSERT_EQ(C().GlyphMode(), M::GM_MeasureStarted);
    F().PaintBox().grab();
    // A reference into the controller, whose list is empty again after the release; the crossings
    // must be checked before that.
    const std::vector<TCoordinatePoint>& x = C().MeasureCrossings();
    ASSERT_EQ(x.size(), c.Xs.size()) << c.X1;
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i].X, c.Xs[i], 0.6) << c.X1;
    if (x.size() == 2) {
      EXPECT_NEAR(x[1].X - x[0].X, 80, 0.6);
    }
    EXPECT_EQ(F().MeasureText(0), QStringLiteral("(%1, %2)").arg(c.X1).arg(c.Y1));
    Release(q);
    EXPECT_EQ(C().GlyphMode(), M::GM_MeasureStart);
    EXPECT_TRUE(C().MeasureCrossings().empty());
  }
  // A line of 0.05 units, even across an edge, has none.
  C().SetGlyphMode(M::GM_MeasureStarted);
  C().DragData().StartFrom({199.98, 248});
  C().DragData().SetEndPoint({200.03, 248});
  C().UpdateMeasureCrossings();
  EXPECT_TRUE(C().MeasureCrossings().empty());
  C().SetGlyphMode(M::GM_None);
  EXPECT_EQ(Undos(), 0);
}
