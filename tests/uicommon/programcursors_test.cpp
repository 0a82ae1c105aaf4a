// The program's cursors in the screen's table: every fixed number drawn at 1x
// and 2x with the hot spot on the cross, each tool its own badge.
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <set>

#include "uicommon/programcursors.h"

namespace qm {
namespace {

const int cProgramNumbers[] = {5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

TEST(ProgramCursors, UnregisteredNumbersGiveTheArrow) {
  // 6 and 25 name no program cursor, before and after the registration.
  for (int round = 0; round < 2; ++round) {
    for (const int number : {0, 6, 25, -1}) {
      EXPECT_FALSE(IsScreenCursorRegistered(number)) << number;
      EXPECT_EQ(ScreenCursor(number, 1).shape(), Qt::ArrowCursor) << number;
    }
    RegisterProgramCursors();
  }
}

TEST(ProgramCursors, EveryNumberIsDrawnAtBothScalesAndLooksItsOwn) {
  RegisterProgramCursors();
  std::set<QByteArray> looks;
  for (const int number : cProgramNumbers) {
    ASSERT_TRUE(IsScreenCursorRegistered(number)) << number;
    const QCursor one = ScreenCursor(number, 1.0), two = ScreenCursor(number, 2.0);
    EXPECT_EQ(one.shape(), Qt::BitmapCursor) << number;
    EXPECT_EQ(one.pixmap().size(), QSize(32, 32)) << number;
    EXPECT_DOUBLE_EQ(one.pixmap().devicePixelRatio(), 1.0) << number;
    EXPECT_EQ(two.pixmap().size(), QSize(64, 64)) << number;
    EXPECT_DOUBLE_EQ(two.pixmap().devicePixelRatio(), 2.0) << number;
    EXPECT_EQ(one.hotSpot(), QPoint(8, 8)) << number;
    // The cross is centred on the hot spot; the corner away from it and the badge is clear.
    const QImage image = one.pixmap().toImage();
    EXPECT_GT(qAlpha(image.pixel(3, 8)), 128) << number;
    EXPECT_GT(qAlpha(image.pixel(8, 3)), 128) << number;
    EXPECT_EQ(qAlpha(image.pixel(2, 28)), 0) << number;
    const QImage image2 = two.pixmap().toImage();
    looks.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) +
                 QByteArray(reinterpret_cast<const char*>(image2.constBits()), image2.sizeInBytes()));
  }
  EXPECT_EQ(looks.size(), std::size(cProgramNumbers));  // no two tools alike
}

TEST(ProgramCursors, ThePixelRatioPicksTheScale) {
  RegisterProgramCursors();
  struct Case {
    double Ratio;
    int Width;
  } cases[] = {{0.5, 32}, {1.0, 32}, {1.25, 32}, {1.5, 64}, {2.0, 64}, {3.0, 64}};
  for (const Case& c : cases) EXPECT_EQ(ScreenCursor(crMeasure, c.Ratio).pixmap().width(), c.Width) << c.Ratio;
}

}  // namespace
}  // namespace qm
