// Fitting the glyph and zooming to the selection, on the real frame.
#include "frameharness.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::FrameTest;

TEST_F(FrameTest, AnEmptyGlyphIsFittedByTheClippingHeightBetweenItsBearings) {
  TVariationMetrics& metrics = h.Doc().FontMasters().DefaultMaster()->Metrics();
  metrics.WinAscent = 900;
  metrics.WinDescent = -200;
  TFrameGlyph& f = Open("empty", 800, 600);
  f.SetActualZoomFactor(1, true);
  C().CenterAndZoomGlyph();
  EXPECT_TRUE(f.AutoCenterAndZoomGlyph());
  EXPECT_EQ(f.ActualZoomFactor(), double(float(600.0 / 1100 * 0.92)));
  // Centred between the bearings (0 and 400) and the two lines.
  EXPECT_NEAR(f.ScreenToFontX(400), 200, 1.0 / f.ActualZoomFactor());
  EXPECT_NEAR(f.ScreenToFontY(300), 350, 1.0 / f.ActualZoomFactor());
}

TEST_F(FrameTest, ZoomToSelectionUsesWhatTheBoxHasAndEndsAutoFitting) {
  TFrameGlyph& f = Open("square", 800, 600);
  ASSERT_TRUE(f.AutoCenterAndZoomGlyph());
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  struct Case {
    std::vector<int> Points;
    double Zoom;
  } cases[] = {
      {{1}, 5.0},                       // one point: 0 x 0
      {{1, 2}, 0.75 * 800 / 500.0},     // a horizontal line: its width
      {{0, 1}, 0.75 * 600 / 500.0},     // a vertical line: its height
      {{0, 2}, 0.75 * 600 / 500.0},     // the whole square: the smaller ratio
  };
  for (const Case& c : cases) {
    Sel().ClearSelections();
    for (int p : c.Points) Sel().AddPointSelection(0, p);
    f.SetAutoCenterAndZoomGlyph(true);
    Key(Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));  // auto fitting on and a selection: zoom to it
    EXPECT_EQ(f.ActualZoomFactor(), double(float(c.Zoom))) << c.Points.size();
    EXPECT_FALSE(f.AutoCenterAndZoomGlyph());
  }
  // Z with auto fitting off fits the glyph again.
  Key(Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
  EXPECT_TRUE(f.AutoCenterAndZoomGlyph());
}

TEST_F(FrameTest, AResizeRefitsOnlyWhileAutoFittingIsOn) {
  TFrameGlyph& f = Open("square", 800, 600);
  const double z0 = f.ActualZoomFactor();
  Resize(400, 300);
  EXPECT_NEAR(f.ActualZoomFactor(), z0 / 2, z0 * 0.01);
  EXPECT_TRUE(f.AutoCenterAndZoomGlyph());
  f.SetActualZoomFactor(2, true);
  Resize(800, 600);
  EXPECT_EQ(f.ActualZoomFactor(), 2.0);
}
