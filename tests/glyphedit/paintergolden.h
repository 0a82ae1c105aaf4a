#pragma once
// Golden grabs of the painter: a frame painted by the Qt surface on the
// raster engine, compared with a committed PNG in
// tests/fixtures/glyphedit/golden/. Text is left out: how a label's glyphs
// are rasterised depends on the fonts a machine has, and the labels' places
// and texts are checked on the recorded frames. The theme is the painter's
// fixed default, not the platform's palette.
//
// To make the pictures anew after a deliberate change of what the painter
// draws, run the tests with QM_UPDATE_GOLDEN=1 and look at the new files
// before committing them:
//   QM_UPDATE_GOLDEN=1 QT_QPA_PLATFORM=offscreen tests_glyphedit --gtest_filter='*Golden*'
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "glyphedit/glyphedit.painter.h"
#include "support/imagecompare.h"
#include "support/testsupport.h"

namespace qmtest {

class TTextlessPaintSurface : public qm::TQtPaintSurface {
 public:
  using qm::TQtPaintSurface::TQtPaintSurface;
  void Text(const QRectF&, const QString&, double, qm::TAlphaColor, int, double) override {}
};

// The frame of a widget of aLogical size at aRatio, as the painter's
// PaintImage makes it but without text.
inline QImage GoldenFrame(qm::TGlyphEditPainter& aPainter, QSize aLogical, double aRatio) {
  aPainter.fTheme = qm::TPainterTheme();
  const QSize device(static_cast<int>(std::ceil(aLogical.width() * aRatio - 1e-9)),
                     static_cast<int>(std::ceil(aLogical.height() * aRatio - 1e-9)));
  QImage image(device, QImage::Format_ARGB32_Premultiplied);
  {
    TTextlessPaintSurface surface(image);
    if (surface.Active())
      aPainter.Paint(surface, device.width(), device.height(), static_cast<int32_t>(std::lround(96 * aRatio)));
  }
  return image;
}

// The committed picture's name for a scene at a ratio: "anchors@1.5x.png".
inline QString GoldenName(const char* aScene, double aRatio) {
  return QStringLiteral("%1@%2x.png").arg(QString::fromLatin1(aScene), QString::number(aRatio));
}

// Equal to the committed picture but for anti-aliasing round-off between the
// raster engine's blending routines: no channel apart by more than 2. On a
// difference the frame is written beside the test's output for a look.
inline ::testing::AssertionResult MatchesGolden(const QImage& aFrame, const char* aScene, double aRatio) {
  return MatchesCommittedPicture(aFrame, QStringLiteral("glyphedit/golden/") + GoldenName(aScene, aRatio), 2);
}

}  // namespace qmtest
