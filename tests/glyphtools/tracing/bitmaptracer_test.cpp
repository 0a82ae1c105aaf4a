/*
 * Traces small pictures into contours and checks them mainly by filling the contours back into a
 * picture. A test sets the source bitmap and the settings on a tracer, runs it, and then reads its
 * contours. The tracer's preview with the same settings is the black-and-white picture that the
 * trace must match, pixel for pixel in pixel mode and by overlap in trace mode, where potrace
 * gives a second measure. The other tests cover settings out of range, an empty grid, cancelling,
 * and loading picture files.
 */
#include "glyphtools/tracing/bitmaptracer.h"

#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#include "foundation/utils.uiservice.h"

namespace qm {
namespace {

TActionStatus RunTracer(TBitmapTracer& aTracer) {
  TSilentUIService ui;
  return ui.RunWithProgress(aTracer, QStringLiteral("Trace"));
}

// The base that the tests change field by field. At this scale and origin one pixel is one unit
// and the picture's lower left corner is (0, 0), which Rasterise relies on.
TBitmapTraceSettings PixelSettings() {
  TBitmapTraceSettings s;
  s.Resize = 1.0;
  s.Threshold = 128;
  s.SmoothFilter = 0;
  s.PixelTrace = true;
  s.Multiplier = 1.0;
  s.BitmapPositionOrigin = TBitmapPositionOrigin::bpoLeftBottom;
  s.BitmapPositionType = TBitmapPositionType::bptImage;
  return s;
}

// The contours filled back into a picture of aWidth x aHeight (y down again),
// black on white, without antialiasing.
QImage Rasterise(const TOutlineContours& aContours, int aWidth, int aHeight) {
  QPainterPath path;
  // With the winding rule a hole stays white only if its contour runs against the outer one, so
  // wrong directions show up as differing pixels.
  path.setFillRule(Qt::WindingFill);
  auto at = [&](const TCoordinatePoint& p) { return QPointF(p.X, aHeight - p.Y); };
  for (int c = 0; c < aContours.Count(); ++c) {
    const TContour& contour = aContours[c];
    const int n = contour.Count();
    if (n == 0) continue;
    // The path has to start on the curve, so the first on-curve point is looked up. A contour
    // without one is left out.
    int start = 0;
    while (start < n && !contour[start]->OnCurve) ++start;
    if (start == n) continue;
    path.moveTo(at(contour[start]->Coordinate));
    // Runs up to n, not n - 1, so that the last step wraps round to the start point and draws the
    // closing segment.
    for (int k = 1; k <= n; ++k) {
      const TTrueTypePoint* p = contour[(start + k) % n];
      if (p->OnCurve) {
        path.lineTo(at(p->Coordinate));
        continue;
      }
      const TTrueTypePoint* next = contour[(start + k + 1) % n];
      // Between two off-curve points in a row the curve passes through their midpoint: controls at
      // (0, 0) and (10, 4) meet at (5, 2).
      QPointF end = next->OnCurve ? at(next->Coordinate) : (at(p->Coordinate) + at(next->Coordinate)) / 2;
      path.quadTo(at(p->Coordinate), end);
      // An on-curve end point has been used up by this curve. An off-curve one is the control
      // point of the next curve and must not be skipped.
      if (next->OnCurve) ++k;
    }
    path.closeSubpath();
  }
  QImage image(aWidth, aHeight, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillPath(path, Qt::black);
  // The painter has to let go of the image before it is returned.
  painter.end();
  return image;
}

bool Black(const QImage& aImage, int aX, int aY) { return qGray(aImage.pixel(aX, aY)) < 128; }

// Pixels black in both pictures divided by pixels black in at least one: 90 of 100 gives 0.9. Two
// white pictures count as equal, which also avoids a division by zero. The loops use the size of
// the first picture, so the second must not be smaller.
double IoU(const QImage& aA, const QImage& aB) {
  int64_t both = 0, either = 0;
  for (int y = 0; y < aA.height(); ++y)
    for (int x = 0; x < aA.width(); ++x) {
      const bool a = Black(aA, x, y), b = Black(aB, x, y);
      both += a && b;
      either += a || b;
    }
  return either ? double(both) / double(either) : 1.0;
}

// Uses a tracer of its own, so the one under test keeps its state.
QImage Preview(const QImage& aSource, const TBitmapTraceSettings& aSettings) {
  TBitmapTracer preview;
  preview.ConversionBitmapOrg = aSource;
  preview.Settings = aSettings;
  return preview.PreviewContours();
}

TEST(BitmapTracer, OneBlackPixelInPixelMode) {
  QImage source(1, 1, QImage::Format_ARGB32);
  source.fill(Qt::black);
  TBitmapTracer tracer;
  tracer.ConversionBitmapOrg = source;
  tracer.Settings = PixelSettings();
  tracer.Settings.Multiplier = 4;
  ASSERT_TRUE(RunTracer(tracer).IsSuccess());
  ASSERT_EQ(tracer.Contours.Count(), 1);
  const TContour& c = tracer.Contours[0];
  // The corners of the pixel, from the top left one clockwise with y up. The multiplier turns the
  // side of 1 into 4 units.
  const double expected[4][2] = {{0, 4}, {4, 4}, {4, 0}, {0, 0}};
  ASSERT_EQ(c.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c[i]->Coordinate.X, expected[i][0]) << i;
    EXPECT_EQ(c[i]->Coordinate.Y, expected[i][1]) << i;
    EXPECT_TRUE(c[i]->OnCurve);
  }
}

TEST(BitmapTracer, PixelModeRasterisesBackExactly) {
  // Random blobs with holes, diagonal touches and shapes on every border.
  std::mt19937 random(97);
  QImage source(61, 47, QImage::Format_ARGB32);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) {
      // An independent grey for each pixel gives single pixels, holes and corner contacts all over
      // the picture.
      const int g = int(random() % 256);
      source.setPixel(x, y, qRgb(g, g, g));
    }
  for (const int threshold : {128, 60}) {
    SCOPED_TRACE(threshold);
    TBitmapTraceSettings s = PixelSettings();
    s.Threshold = uint8_t(threshold);
    TBitmapTracer tracer;
    tracer.ConversionBitmapOrg = source;
    tracer.Settings = s;
    ASSERT_TRUE(RunTracer(tracer).IsSuccess());
    // The preview applies the threshold itself, so the test does not repeat that rule.
    const QImage expected = Preview(source, s);
    const QImage traced = Rasterise(tracer.Contours, source.width(), source.height());
    int64_t differing = 0;
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) differing += Black(expected, x, y) != Black(traced, x, y);
    EXPECT_EQ(differing, 0);
  }
}

TEST(BitmapTracer, TraceModeFollowsRoundShapes) {
  QImage disc(100, 100, QImage::Format_ARGB32);
  disc.fill(Qt::white);
  {
    // The inner block ends the painter before the picture is copied into the cases below.
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(50, 50), 40, 40);
  }
  const QRawFont font(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"), 200);
  ASSERT_TRUE(font.isValid()) << "fonts-noto-core is missing";
  const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("g"));
  ASSERT_EQ(glyphs.size(), 1);
  QImage g(200, 260, QImage::Format_ARGB32);
  g.fill(Qt::white);
  {
    QPainter painter(&g);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The glyph's path has its baseline at y = 0. Moved down by 190, it leaves 70 of the 260 rows
    // for the descender.
    painter.fillPath(font.pathForGlyph(glyphs[0]).translated(30, 190), Qt::black);
  }
  struct Case {
    const char* name;
    QImage image;
  };
  QTemporaryDir dir;
  for (const Case& c : {Case{"disc", disc}, Case{"g", g}}) {
    SCOPED_TRACE(c.name);
    TBitmapTraceSettings s = PixelSettings();
    s.PixelTrace = false;
    TBitmapTracer tracer;
    tracer.ConversionBitmapOrg = c.image;
    tracer.Settings = s;
    ASSERT_TRUE(RunTracer(tracer).IsSuccess());
    // At least one off-curve point is required, so an outline that only follows the pixel steps
    // does not pass.
    bool curved = false;
    for (int i = 0; i < tracer.Contours.Count(); ++i)
      for (int k = 0; k < tracer.Contours[i].Count(); ++k) curved |= !tracer.Contours[i][k]->OnCurve;
    EXPECT_TRUE(curved);
    const QImage traced = Rasterise(tracer.Contours, c.image.width(), c.image.height());
    const QImage preview = Preview(c.image, s);
    const double ours = IoU(preview, traced);
    EXPECT_GE(ours, 0.97);
    // The same black-and-white picture traced by potrace.
    const QString pbm = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pbm"));
    const QString svg = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".svg"));
    // Potrace gets the preview, already black and white, so both tracers start from the same
    // pixels and are scored against the same picture.
    ASSERT_TRUE(preview.convertToFormat(QImage::Format_Mono).save(pbm, "PBM"));
    QProcess potrace;
    potrace.start(QStringLiteral("potrace"), {QStringLiteral("-b"), QStringLiteral("svg"), QStringLiteral("-o"), svg, pbm});
    // The exit code is read only if the process ended within a minute.
    ASSERT_TRUE(potrace.waitForFinished(60000) && potrace.exitCode() == 0)
        << "potrace (Debian package potrace) is missing or failed";
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage peer(c.image.size(), QImage::Format_ARGB32);
    peer.fill(Qt::white);
    {
      QPainter painter(&peer);
      painter.setRenderHint(QPainter::Antialiasing, false);
      // Drawing into the full picture rectangle fits the SVG to the pixel grid, whatever size the
      // file states.
      renderer.render(&painter, QRectF(0, 0, c.image.width(), c.image.height()));
    }
    const double theirs = IoU(preview, peer);
    EXPECT_GE(theirs, 0.97) << "the peer picture is not comparable";
    // The trace may fall behind potrace by at most 0.02: if potrace reaches 1.0, it needs 0.98.
    EXPECT_GE(ours, theirs - 0.02) << "potrace " << theirs;
  }
}

TEST(BitmapTracer, StoredValuesOutOfRangeAreClamped) {
  // A smoothing index of 3 used to trace the light area; it now smooths as 2.
  QImage source(40, 40, QImage::Format_ARGB32);
  source.fill(Qt::white);
  QPainter(&source).fillRect(QRect(10, 10, 20, 20), Qt::black);
  TBitmapTraceSettings s = PixelSettings();
  s.SmoothFilter = 3;
  // Neither number is a position that the tracer accepts as it stands. The box checked below shows
  // where they end up.
  s.BitmapPositionOrigin = TBitmapPositionOrigin(12);
  s.BitmapPositionType = TBitmapPositionType(7);
  TBitmapTracer tracer;
  tracer.ConversionBitmapOrg = source;
  tracer.Settings = s;
  ASSERT_TRUE(RunTracer(tracer).IsSuccess());
  ASSERT_EQ(tracer.Contours.Count(), 1);
  const TDoubleRect box = tracer.Contours.CalculateContourVisualBoundings();
  // The square, placed by its contours' right bottom corner at (0, 0).
  EXPECT_EQ(box.Right, 0);
  // Takes the smaller of the two edges, so the check does not depend on which of them holds the
  // lower y.
  EXPECT_EQ(std::min(box.Top, box.Bottom), 0);
  // The black square is 20 wide, which leaves a little room for smoothing. An outline round the
  // light area would span the full 40.
  EXPECT_LT(box.Right - box.Left, 25);
}

TEST(BitmapTracer, EmptyGridCompletesWithNothing) {
  QImage source(3, 3, QImage::Format_ARGB32);
  source.fill(Qt::black);
  TBitmapTracer tracer;
  tracer.ConversionBitmapOrg = source;
  tracer.Settings = PixelSettings();
  tracer.Settings.Resize = 0.1;  // 0.3 rounds to 0
  // A grid without pixels is a success with no contours, not an error, and its preview is a null
  // image.
  EXPECT_TRUE(RunTracer(tracer).IsSuccess());
  EXPECT_TRUE(tracer.Contours.IsEmpty());
  EXPECT_TRUE(Preview(source, tracer.Settings).isNull());
}

TEST(BitmapTracer, CancelDuringFittingLeavesNothing) {
  QImage source(300, 300, QImage::Format_ARGB32);
  source.fill(Qt::white);
  {
    QPainter painter(&source);
    // Bar i starts at (10 i, 10 i) and reaches the right edge. The thirty bars join into one
    // staircase with many corners to fit.
    for (int i = 0; i < 30; ++i) painter.fillRect(QRect(i * 10, i * 10, 300 - i * 10, 10), Qt::black);
  }
  TBitmapTracer tracer;
  tracer.ConversionBitmapOrg = source;
  tracer.Settings = PixelSettings();
  tracer.Settings.PixelTrace = false;
  bool sawFitting = false;
  tracer.OnProgress = [&](TProgressThreadEx* aSender, const QString&, int32_t aPercentage) {
    // Progress from 11 to 98 percent is taken as the fitting stage, and the abort is asked for
    // from inside the callback.
    if (aPercentage >= 11 && aPercentage < 99) {
      sawFitting = true;
      aSender->Abort();
    }
  };
  const TActionStatus status = RunTracer(tracer);
  // Without this check a run that reported no progress in that range would go unnoticed.
  EXPECT_TRUE(sawFitting);
  EXPECT_FALSE(status.IsSuccess());
  EXPECT_EQ(tracer.FinishedState(), TProgressThreadState::tfAbortedByUser);
  // Contours finished before the abort must not be left behind as a partial result.
  EXPECT_TRUE(tracer.Contours.IsEmpty());
}

TEST(BitmapTracer, LoaderPutsPicturesOnWhite) {
  QTemporaryDir dir;
  QImage transparent(4, 2, QImage::Format_ARGB32);
  // Qt's transparent colour is black with zero alpha, so a loader that just dropped the alpha
  // would give black here instead of white.
  transparent.fill(Qt::transparent);
  transparent.setPixel(1, 1, qRgba(0, 0, 0, 255));
  const QString png = dir.filePath(QStringLiteral("a.png"));
  ASSERT_TRUE(transparent.save(png));
  const QImage loaded = LoadImageFileOnWhite(png);
  ASSERT_EQ(loaded.size(), QSize(4, 2));
  EXPECT_EQ(loaded.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(loaded.pixel(1, 1), qRgb(0, 0, 0));
  const QString text = dir.filePath(QStringLiteral("b.png"));
  {
    // The inner block closes the file, so its text is written out before the loader opens it.
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  // Called directly, the loader throws on a file that is no picture. Through the registry below,
  // the same file gives false.
  EXPECT_THROW(LoadImageFileOnWhite(text), Exception);
  // Has to come before the registry is used, as it puts the loader and the tracer factory in
  // place.
  InstallBitmapTracing();
  QImage viaRegistry;
  EXPECT_TRUE(BitmapTracing().LoadImageFileToBitmap(png, viaRegistry));
  EXPECT_FALSE(BitmapTracing().LoadImageFileToBitmap(text, viaRegistry));
  // Stops the test before the next statement would call an empty factory.
  ASSERT_TRUE(BitmapTracing().MakeBitmapToContours);
  EXPECT_NE(dynamic_cast<TBitmapTracer*>(BitmapTracing().MakeBitmapToContours().get()), nullptr);
}

}  // namespace
}  // namespace qm
