// The anchor marker's pixels and hit square, and the designer's view
// settings following the application settings only when loaded again.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "designer/anchorobject.h"
#include "foundation/applicationsettings.h"

using namespace qm;

namespace {

// Draws on a white 100 by 100 picture with a zoom of 4.0, so that arms scaled by the zoom would
// miss the expected pixels.
QImage Drawn(const TAnchorObject& aMarker) {
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  aMarker.Draw(painter, 4.0);
  return image;
}

// Only pure red counts, so a pixel blended with the white background is taken as not drawn.
bool Red(const QImage& aImage, int aX, int aY) { return aImage.pixel(aX, aY) == qRgb(255, 0, 0); }

}  // namespace

TEST(AnchorMarker, APlusOfArmsSizeLongAndTwiceWidthThickAtAnyZoom) {
  TAnchorObject marker;
  // Arms of 15 reach from 50 - 15 = 35 up to, but not including, 50 + 15 = 65.
  marker.Position = QPoint(50, 50);
  const QImage image = Drawn(marker);
  // Vertical arm: x 49..50, y 35..64; horizontal arm: x 35..64, y 49..50.
  for (const auto& [x, y, red] : std::vector<std::tuple<int, int, bool>>{
           {49, 35, true}, {50, 64, true}, {49, 34, false}, {50, 65, false}, {51, 40, false}, {48, 40, false},
           {35, 49, true}, {64, 50, true}, {34, 49, false}, {65, 50, false}, {40, 51, false}, {40, 48, false}})
    EXPECT_EQ(Red(image, x, y), red) << x << "," << y;

  marker.Visible = false;
  const QImage hidden = Drawn(marker);
  EXPECT_FALSE(Red(hidden, 50, 50));
}

TEST(AnchorMarker, TheHitSquareIncludesTheLeftAndTopEdgesOnly) {
  TAnchorObject marker;
  // The square covers x from 185 to 214 and y from 85 to 114, so 185 hits and 215 misses.
  marker.Position = QPoint(200, 100);
  EXPECT_TRUE(marker.HitTest(QPoint(214, 85)));
  EXPECT_FALSE(marker.HitTest(QPoint(215, 100)));
  EXPECT_TRUE(marker.HitTest(QPoint(185, 100)));
  EXPECT_FALSE(marker.HitTest(QPoint(200, 115)));
  marker.Visible = false;
  EXPECT_FALSE(marker.HitTest(QPoint(200, 100)));
}

TEST(DesignerSettings, LoadTakesTheApplicationSettingsOnlyWhenCalled) {
  // This refers to the shared settings object, so the two changed values are saved here and put
  // back at the end.
  TAppSettings& s = AppSettings();
  const bool grid = s.KerningShowGridLines;
  const uint32_t background = s.KerningColorBackground;
  TDesignerSettings settings;
  EXPECT_FALSE(settings.GridEnabled());
  EXPECT_EQ(settings.Background(), 0u);
  // Set to false first, so that the later change to true can show whether the copy follows by
  // itself.
  s.KerningShowGridLines = false;
  s.KerningColorBackground = 0xFF102030u;
  settings.Load();
  EXPECT_FALSE(settings.GridEnabled());
  EXPECT_EQ(settings.Background(), 0xFF102030u);
  EXPECT_EQ(settings.BaseLineColor(), s.KerningColorBaseLine);
  s.KerningShowGridLines = true;
  EXPECT_FALSE(settings.GridEnabled()) << "not before the next Load";
  settings.Load();
  EXPECT_TRUE(settings.GridEnabled());
  s.KerningShowGridLines = grid;
  s.KerningColorBackground = background;
}
