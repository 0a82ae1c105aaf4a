// The palette picker: its cell grid, what a click answers, and its drawing.
#include "panels/palettepicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <memory>

#include "document/colorglyphs.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

// The answer ends the screenshot names: "1" without a scale factor, otherwise the variable's own
// text such as "1.5". The last test in this file looks for files with just these two endings.
QString PickerScale() {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

// Sixteen different entries; the foreground stays black, the background white.
std::unique_ptr<TFontPalette> Sixteen() {
  // The caller owns the palette and hands the picker a plain pointer, so the tests declare it
  // before the picker and it is destroyed after it.
  auto palette = std::make_unique<TFontPalette>();
  // Red rises by 16 and green falls by 16 per entry, with blue fixed at 0x40. Entry 0 is
  // 0xFF00FF40 and entry 3 is 0xFF30CF40, the values the drawing test looks for.
  for (uint32_t i = 0; i < 16; ++i) palette->Add(0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | 0x40);
  return palette;
}

QPoint Center(const TPalettePickerForm& aPicker, int aCell) { return aPicker.CellRect(aCell).center(); }

// The largest difference of one channel between two pictures of one size.
int LargestChannelDifference(const QImage& aA, const QImage& aB) {
  // Both pictures are brought to one format first, so a difference in how they are stored does not
  // count. The loops run over the size of the first, so the caller must check that the sizes
  // match.
  const QImage a = aA.convertToFormat(QImage::Format_RGB32), b = aB.convertToFormat(QImage::Format_RGB32);
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max(
          {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return largest;
}

}  // namespace

TEST(PalettePicker, SixteenEntriesMakeSeventeenCellsInThreeRows) {
  auto palette = Sixteen();
  // There is no parent widget, so the unique_ptr alone deletes the picker.
  std::unique_ptr<TPalettePickerForm> picker(TPalettePickerForm::CreatePicker(nullptr, palette.get(), 3));
  // The foreground takes a cell before the 16 entries. Seventeen cells at eight to a row fill two
  // rows and leave one cell in the third.
  EXPECT_EQ(picker->CellCount(), 17);
  EXPECT_EQ(picker->Rows(), 3);
  EXPECT_EQ(picker->ResultIndex(), 3);
  EXPECT_EQ(picker->HoverCell(), -1);
  EXPECT_TRUE(picker->windowFlags() & Qt::FramelessWindowHint);
  if (FormPPI(picker.get()) != 96) GTEST_SKIP() << "pixel places are for 96 pixels per inch";
  // 2 x 6 + 8 x 22 + 7 x 2 wide, 2 x 6 + 3 x 22 + 2 x 2 high.
  EXPECT_EQ(picker->size(), QSize(202, 82));
  // Cells are 22 wide with gaps of 2, a step of 24 from the margin of 6. Cell 9 is column 1 of row
  // 1, so both its coordinates are 6 + 24 = 30; cell 16 starts row 2 at 6 + 48 = 54.
  EXPECT_EQ(picker->CellRect(0), QRect(6, 6, 22, 22));
  EXPECT_EQ(picker->CellRect(7), QRect(174, 6, 22, 22));
  EXPECT_EQ(picker->CellRect(9), QRect(30, 30, 22, 22));
  EXPECT_EQ(picker->CellRect(16), QRect(6, 54, 22, 22));
  // The points sit on both sides of the edges. Cell 0 covers 6 to 27, so 27 hits it, 28 is in the
  // gap and 30 is the first pixel of cell 1. Gaps, margins and empty places of the last row answer
  // -1.
  struct Hit {
    QPoint At;
    int Cell;
  } hits[] = {{{6, 6}, 0},    {{27, 27}, 0},  {{28, 10}, -1}, {{30, 10}, 1},
              {{5, 10}, -1},  {{40, 60}, -1},  // the third row holds one cell
              {{10, 75}, 16}, {{10, 76}, -1}, {{195, 27}, 7}, {{196, 27}, -1}};
  for (const Hit& h : hits) EXPECT_EQ(picker->CellAtPos(h.At), h.Cell) << h.At.x() << "," << h.At.y();
  // Entry i sits in cell i + 1, and 0xFFFF stands for the foreground in cell 0. An index without a
  // cell, such as 16 or 0xFFFE here, gives -1.
  struct Map {
    int Index, Cell;
  } maps[] = {{0xFFFF, 0}, {0, 1}, {15, 16}, {16, -1}, {-1, -1}, {0xFFFE, -1}};
  for (const Map& m : maps) EXPECT_EQ(picker->CellOfIndex(m.Index), m.Cell) << m.Index;
  EXPECT_EQ(picker->IndexOfCell(0), 0xFFFF);
  EXPECT_EQ(picker->IndexOfCell(16), 15);
}

TEST(PalettePicker, WithoutPaletteThereIsOneCellAndNothingIsShown) {
  std::unique_ptr<TPalettePickerForm> picker(TPalettePickerForm::CreatePicker(nullptr, nullptr, 0xFFFF));
  EXPECT_EQ(picker->CellCount(), 1);
  EXPECT_EQ(picker->Rows(), 1);
  EXPECT_EQ(picker->CellOfIndex(0), -1);
  if (FormPPI(picker.get()) == 96) {
    // The width stays that of eight columns even for one cell; the height is 6 + 22 + 6.
    EXPECT_EQ(picker->size(), QSize(202, 34));
  }
  // 7 differs from the current index 2, so the check below shows that chosen is written even when
  // the answer is false.
  int chosen = 7;
  EXPECT_FALSE(ExecutePalettePicker(nullptr, 2, 10, 10, chosen));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(PalettePicker, AClickOnAnotherEntryChoosesItEverythingElseCancels) {
  auto palette = Sixteen();
  enum Act { Left, Right, Escape, Deactivate };
  struct Case {
    const char* What;
    Act How;
    // Cells are one ahead of entries: cell 5 chooses entry 4, and cell 4 is entry 3, the current
    // one. Each refused case must give back 3.
    int Cell;  // -1: a point between cells
    bool Want;
    int WantIndex;
  } cases[] = {{"the top-left cell is the foreground", Left, 0, true, 0xFFFF},
               {"another entry", Left, 5, true, 4},
               {"the current entry again", Left, 4, false, 3},
               {"between cells", Left, -1, false, 3},
               {"the right button does not choose; Escape then cancels", Right, 5, false, 3},
               {"Escape", Escape, 0, false, 3},
               {"leaving the window", Deactivate, 0, false, 3}};
  for (const Case& c : cases) {
    // ExecutePalettePicker does not return until the picker closes, so the action is registered
    // first and runs while it is open. Capturing c by reference is fine because the call ends
    // within the same round of the loop.
    WhenModalShown([&c](QWidget* modal) {
      auto* picker = dynamic_cast<TPalettePickerForm*>(modal);
      ASSERT_NE(picker, nullptr);
      // One pixel left of cell 1 lies in the gap of two pixels after cell 0.
      const QPoint at = c.Cell >= 0 ? Center(*picker, c.Cell) : picker->CellRect(1).topLeft() - QPoint(1, 0);
      switch (c.How) {
        case Left:
          QTest::mouseClick(picker, Qt::LeftButton, {}, at);
          break;
        case Right:
          QTest::mouseClick(picker, Qt::RightButton, {}, at);
          // The right click must leave the picker open. Escape then has to close it, or the modal
          // call would never return.
          EXPECT_TRUE(picker->isVisible());
          QTest::keyClick(picker, Qt::Key_Escape);
          break;
        case Escape:
          QTest::keyClick(picker, Qt::Key_Escape);
          break;
        case Deactivate: {
          // The event is sent straight to the picker, so the case does not depend on the desktop
          // really moving the focus.
          QEvent leave(QEvent::WindowDeactivate);
          QApplication::sendEvent(picker, &leave);
          break;
        }
      }
    });
    // -5 is neither an expected result nor the current index, so a call that leaves chosen
    // unwritten is noticed.
    int chosen = -5;
    EXPECT_EQ(ExecutePalettePicker(palette.get(), 3, 100, 100, chosen), c.Want) << c.What;
    EXPECT_EQ(chosen, c.WantIndex) << c.What;
  }
}

TEST(PalettePicker, StaysInsideTheWorkArea) {
  auto palette = Sixteen();
  std::unique_ptr<TPalettePickerForm> picker(TPalettePickerForm::CreatePicker(nullptr, palette.get(), 0));
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  const int w = picker->width(), h = picker->height();
  // QRect::right() is the last pixel inside, so the furthest left edge that fits is right() + 1 -
  // w. On a work area 1920 wide starting at 0, a picker 202 wide asked for at 1914 moves to 1718.
  // The fifth case just fits and must not move.
  struct Case {
    QPoint At, Want;
  } cases[] = {{{work.left() + 10, work.top() + 20}, {work.left() + 10, work.top() + 20}},
               {{work.right() - 5, work.top() + 20}, {work.right() + 1 - w, work.top() + 20}},
               {{work.left() + 10, work.bottom()}, {work.left() + 10, work.bottom() + 1 - h}},
               {{work.right(), work.bottom()}, {work.right() + 1 - w, work.bottom() + 1 - h}},
               {{work.right() + 1 - w, work.top()}, {work.right() + 1 - w, work.top()}},
               {{work.left() - 50, work.top() - 50}, {work.left(), work.top()}}};
  for (const Case& c : cases) {
    picker->PositionNear(c.At.x(), c.At.y());
    EXPECT_EQ(picker->pos(), c.Want) << c.At.x() << "," << c.At.y();
  }
}

TEST(PalettePicker, DrawsEntriesTheCurrentAndHoveredCellAndTheForegroundMark) {
  auto palette = Sixteen();
  std::unique_ptr<TPalettePickerForm> picker(TPalettePickerForm::CreatePicker(nullptr, palette.get(), 3));
  const QString shot = SaveScreenshot(picker.get(), QStringLiteral("picker-") + PickerScale());
  ASSERT_FALSE(shot.isEmpty());
  const QImage image = GrabWidget(picker.get());
  const double ratio = image.devicePixelRatio();
  // Takes logical coordinates and scales them to device pixels, so the same places work at scale 1
  // and 1.5. The mask drops the alpha byte.
  auto at = [&](int aX, int aY) { return QColor(image.pixel(int(aX * ratio), int(aY * ratio))).rgb() & 0xFFFFFFu; };
  const QRgb shadow = picker->palette().color(QPalette::Dark).rgb() & 0xFFFFFFu;
  const QRgb highlight = picker->palette().color(QPalette::Highlight).rgb() & 0xFFFFFFu;
  EXPECT_EQ(at(0, 0), shadow);     // the frame
  EXPECT_EQ(at(3, 3), 0xFFFFFFu);  // the palette's background
  const QRect entry0 = picker->CellRect(1), current = picker->CellRect(4);
  EXPECT_EQ(at(entry0.center().x(), entry0.center().y()), 0x00FF40u);
  EXPECT_EQ(at(entry0.left() + 5, entry0.top() + 5), 0x00FF40u);
  EXPECT_EQ(at(entry0.left(), entry0.center().y()), shadow);
  // Index 3 is current and sits in cell 4. Three pixels in, its own colour shows; one pixel in,
  // the highlight outline does.
  EXPECT_EQ(at(current.left() + 3, current.top() + 3), 0x30CF40u);
  EXPECT_EQ(at(current.left() + 1, current.center().y()), highlight);
  // The foreground cell: black with a white "F".
  const QRect fg = picker->CellRect(0);
  // Pixels of the cell's inside (device pixels) that are nearly aColor.
  auto marked = [&](const QImage& aImage, int aGrey) {
    int count = 0;
    const QRect inside(QPoint(int((fg.left() + 3) * ratio), int((fg.top() + 3) * ratio)),
                       QPoint(int((fg.right() - 3) * ratio), int((fg.bottom() - 3) * ratio)));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QColor p = aImage.pixelColor(x, y);
        count += std::abs(p.red() - aGrey) < 40 && std::abs(p.green() - aGrey) < 40 && std::abs(p.blue() - aGrey) < 40;
      }
    return count;
  };
  const int white = marked(image, 255);
  // Only a handful of pixels is asked for, since the shape of the letter depends on the font of
  // the machine.
  EXPECT_GT(white, 4);
  EXPECT_EQ(at(fg.left() + 3, fg.top() + 3), 0u);

  // A light foreground gets a black mark.
  palette->SetForegroundColor(0xFFF0F0F0);
  const QImage light = GrabWidget(picker.get());
  const int black = marked(light, 0);
  EXPECT_GT(black, 4);
  palette->SetForegroundColor(0xFF000000);

  // Hovering outlines the cell under the mouse.
  const QPoint over = Center(*picker, 10);
  // The move is built by hand and sent directly, so the result does not depend on where the real
  // cursor is.
  QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(picker->mapToGlobal(over)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(picker.get(), &move);
  EXPECT_EQ(picker->HoverCell(), 10);
  const QImage hovered = GrabWidget(picker.get());
  const QRect cell = picker->CellRect(10);
  EXPECT_EQ(QColor(hovered.pixel(int((cell.left() + 1) * ratio), int(cell.center().y() * ratio))).rgb() & 0xFFFFFFu,
            highlight);

  // The whole picture, against the one committed (made by this test at scale 1).
  if (ratio != 1) return;
  const QImage reference(FixturePath(QStringLiteral("panels/palettepicker-16.png")));
  ASSERT_FALSE(reference.isNull());
  // The sizes must match before the comparison, which reads both pictures at the same coordinates.
  ASSERT_EQ(reference.size(), image.size());
  EXPECT_LE(LargestChannelDifference(reference, image), 24);
}

TEST(LayerDialogScreenshots, TheDialogsAreGrabbedAtScaleOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // Colons separate the patterns and * matches any ending. The names are plain text, so renaming
  // one of these tests needs a change here and in the list below.
  ASSERT_TRUE(PassesAtOneAndAHalf(
      QStringLiteral("PalettePicker.DrawsEntries*:SmartLayerDialog.Screenshots:SmartLayerDialog.RowsFollow*")));
  for (const char* name : {"PalettePicker.DrawsEntriesTheCurrentAndHoveredCellAndTheForegroundMark.picker",
                           "SmartLayerDialog.Screenshots.smartlayer", "SmartLayerDialog.Screenshots.artwork",
                           "SmartLayerDialog.Screenshots.helperlayer", "SmartLayerDialog.Screenshots.smartaxis"}) {
    const QImage one(OutputPath(QString::fromLatin1(name) + QStringLiteral("-1.png")));
    const QImage scaled(OutputPath(QString::fromLatin1(name) + QStringLiteral("-1.5.png")));
    ASSERT_FALSE(scaled.isNull()) << name;
    // The picture at scale 1 exists only if its own test has already run, so the ratio is checked
    // just when it is there. The margin of 3 pixels allows for rounding in the layout.
    if (!one.isNull()) {
      EXPECT_NEAR(scaled.width(), one.width() * 1.5, 3) << name;
    }
  }
}
