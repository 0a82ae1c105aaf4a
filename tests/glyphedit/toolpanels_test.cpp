// The tool panels over the canvas: each shows exactly in its tool's modes,
// and the new-contour toolbar's buttons follow the contour being drawn.
#include <QAction>
#include <QLabel>
#include <QToolBar>

#include "frameharness.h"
#include "geometry/outlinecontours.h"

using namespace qm;
using qmtest::FrameTest;
using M = TGlyphMode;

// The rows run one after another on the same frame, so each switch also has to hide the panel that
// the row before had shown: GM_FreeDrawStart comes straight after GM_MeasureStarted and needs the
// measure panel gone.
TEST_F(FrameTest, ToolPanelsShowInTheirModesOnly) {
  Open("square");
  struct Case {
    M Mode;
    bool Measure, FreeDraw, NewContour;
  } cases[] = {{M::GM_MeasureStart, true, false, false},     {M::GM_MeasureStarted, true, false, false},
               {M::GM_FreeDrawStart, false, true, false},    {M::GM_FreeDrawRestart, false, true, false},
               {M::GM_UserDefinedContour, false, false, true}, {M::GM_None, false, false, false},
               {M::GM_HandStart, false, false, false}};
  for (const Case& c : cases) {
    C().SetGlyphMode(c.Mode);
    SCOPED_TRACE(GlyphModeName(c.Mode).toStdString());
    EXPECT_EQ(F().MeasurePanel().isVisible(), c.Measure);
    EXPECT_EQ(F().FreeDrawPanel().isVisible(), c.FreeDraw);
    EXPECT_EQ(F().NewContourToolbar().isVisible(), c.NewContour);
  }
  // The measure readout starts empty and shows what the controller formats.
  const QLabel* xy = F().MeasurePanel().findChild<QLabel*>(QStringLiteral("lblMeasureXY"));
  // A fatal check, because xy is dereferenced right after the labels are set.
  ASSERT_NE(xy, nullptr);
  F().SetMeasureLabels(QStringLiteral("(1, 2)"), QStringLiteral("(3, 4)"), QStringLiteral("5"), QStringLiteral("6"));
  EXPECT_EQ(xy->text(), QStringLiteral("(1, 2)"));
}

TEST_F(FrameTest, NewContourButtonsFollowThePointsPlaced) {
  Open("empty");
  C().NewUserDefinedContour();
  const QList<QAction*> actions = F().NewContourToolbar().actions();
  // The buttons are taken by position: 0 applies the contour, 1 takes a point back, 2 cancels. A
  // new or moved action therefore has to be followed here.
  ASSERT_EQ(actions.size(), 3);
  QAction* apply = actions[0];
  QAction* back = actions[1];
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_FALSE(back->isEnabled());
  const QPoint points[] = {Pixel(100, 100), Pixel(400, 100), Pixel(400, 400)};
  int placed = 0;
  for (QPoint p : points) {
    Press(p);
    Release(p);
    ++placed;
    EXPECT_TRUE(back->isEnabled()) << placed;
    // The count is read from the contour itself, not from the number of clicks. Apply needs at
    // least three points, while back is enabled from the first one.
    EXPECT_EQ(apply->isEnabled(), C().NewTrueTypeContour().Count() > 2) << placed;
  }
  EXPECT_TRUE(apply->isEnabled());
  apply->trigger();
  EXPECT_EQ(Undos(), 1);
  // Cancel leaves the tool without a step.
  C().NewUserDefinedContour();
  Press(points[0]);
  Release(points[0]);
  F().NewContourToolbar().actions()[2]->trigger();
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  // Still the one step that the applied contour left.
  EXPECT_EQ(Undos(), 1);
}
