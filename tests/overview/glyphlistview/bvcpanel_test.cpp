/*
 * Grabs a parent widget with a TBvcPanel on it and reads single pixels, first with the face
 * unpainted and then after SetPaintThePanel(true). Parent, bevel sides, panel and caption have
 * distinct colours, so a pixel tells which of them was drawn there. The second half relies on the
 * geometry and colours set in the first.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPalette>

#include "overview/glyphlistview/bvcpanel.h"
#include "support/testsupport.h"

using namespace qm;

TEST(BvcPanel, UnpaintedItShowsOnlyBevelsAndBorder) {
  QWidget parent;
  parent.resize(60, 40);
  parent.setAutoFillBackground(true);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, QColor(0, 200, 0));
  palette.setColor(QPalette::Light, QColor(250, 250, 250));
  palette.setColor(QPalette::Dark, QColor(90, 90, 90));
  palette.setColor(QPalette::WindowText, Qt::black);
  parent.setPalette(palette);
  auto* panel = new TBvcPanel(&parent);
  panel->setGeometry(0, 0, 60, 40);
  panel->SetColor(QColor(200, 0, 0));
  panel->SetBevelWidth(2);
  panel->SetBorderWidth(3);
  panel->SetCaption(QStringLiteral("MMMMMM"));
  auto rgb = [](const QImage& aImage, int x, int y) { return aImage.pixel(x, y) & 0xFFFFFF; };
  QImage image = qmtest::GrabWidget(&parent).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(rgb(image, 0, 0), 0xFAFAFAu) << "the raised bevel's light side";
  EXPECT_EQ(rgb(image, 1, 20), 0xFAFAFAu);
  EXPECT_EQ(rgb(image, 59, 39), 0x5A5A5Au) << "its dark side";
  EXPECT_EQ(rgb(image, 2, 20), 0xC80000u) << "the border";
  EXPECT_EQ(rgb(image, 4, 20), 0xC80000u);
  // Bevel 2 plus border 3 puts the first face pixel at 5; at a width of 60 the last is 54, which
  // gives the loop bounds below.
  EXPECT_EQ(rgb(image, 5, 20), 0x00C800u) << "the face is not painted";
  int black = 0;
  for (int y = 5; y < 35; ++y)
    for (int x = 5; x < 55; ++x) black += rgb(image, x, y) == 0 ? 1 : 0;
  EXPECT_EQ(black, 0) << "no caption";
  EXPECT_EQ(rgb(image, 30, 20), 0x00C800u);

  panel->SetPaintThePanel(true);
  image = qmtest::GrabWidget(&parent).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(rgb(image, 5, 5), 0xC80000u) << "the face in the panel colour";
  EXPECT_EQ(rgb(image, 0, 0), 0xFAFAFAu);
  int dark = 0;
  // Smoothed caption edges are not pure black, hence a threshold. The red face has a qGray of 68
  // and is not counted.
  for (int y = 5; y < 35; ++y)
    for (int x = 5; x < 55; ++x) dark += qGray(image.pixel(x, y)) < 40 ? 1 : 0;
  EXPECT_GT(dark, 0) << "the caption";
}
