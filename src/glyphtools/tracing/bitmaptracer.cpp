/*
 * Turns a raster picture into glyph outlines in two steps that must run in order. Init clamps the
 * settings and paints the scaled picture into a luminance grid; ExecuteWork then takes that grid
 * through threshold, smoothing, erosion or dilation, corner marking and the boundary walk, and
 * fits and places the contours. A run uses the grid up, so another ExecuteWork without a new Init
 * adds nothing. Cancelling and failure both empty Contours, while the preview borrows the same
 * grid and the early stages.
 */
#include "glyphtools/tracing/bitmaptracer.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/utils.exceptions.h"
#include "geometry/geometry.contourlist.ops.h"

namespace qm {

const char* const kTraceTooComplex = "Image is too complex. The operation is cancelled.";

namespace {

const char* const kNoMemory = "There is not enough memory to trace an image of %1 x %2 pixels.";

// Stored settings may hold anything; out-of-range values fall back to the
// nearest valid one.
TBitmapTraceSettings Clamped(const TBitmapTraceSettings& aSettings) {
  TBitmapTraceSettings s = aSettings;
  s.SmoothFilter = std::clamp(s.SmoothFilter, 0, 2);
  // Zero leads to an empty grid and so to a run without contours; infinity passes here and is cut
  // by the zoom cap.
  if (!(s.Resize >= 0)) s.Resize = 0;  // also NaN
  // A multiplier of 0 shrinks the outline to one point at GlyphPosition instead of spreading
  // infinities or NaN through the coordinates.
  if (!std::isfinite(s.Multiplier)) s.Multiplier = 0;
  // PlaceContours splits the origin into a column and a row by 3, so 8 is the last valid place.
  s.BitmapPositionOrigin = TBitmapPositionOrigin(std::min<int>(int(s.BitmapPositionOrigin), 8));
  s.BitmapPositionType = TBitmapPositionType(std::min<int>(int(s.BitmapPositionType), 1));
  return s;
}

QImage WhiteCanvas(int32_t aWidth, int32_t aHeight) {
  QImage canvas(aWidth, aHeight, QImage::Format_ARGB32);
  // QImage reports a failed allocation as a null image; as bad_alloc it reaches PrepareGrid's
  // handler, which names the size in its message.
  if (canvas.isNull()) throw std::bad_alloc();
  canvas.fill(Qt::white);
  return canvas;
}

// The source drawn onto white, scaled with smoothing to aWidth x aHeight.
QImage ScaledOnWhite(const QImage& aSource, int32_t aWidth, int32_t aHeight) {
  QImage canvas = WhiteCanvas(aWidth, aHeight);
  QPainter painter(&canvas);
  // At equal size the pixels are drawn one to one, so no smoothing blurs the edges the threshold
  // has to find.
  if (aWidth == aSource.width() && aHeight == aSource.height()) {
    painter.drawImage(0, 0, aSource);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(0, 0, aWidth, aHeight), aSource);
  }
  painter.end();
  return canvas;
}

}  // namespace

TBitmapTracer::TBitmapTracer() = default;

// The worker uses this object's grid and settings, so it has to end before the members are
// destroyed.
TBitmapTracer::~TBitmapTracer() { TerminateAndWait(); }

// Overwrites fRun, the sizes and the grid, so it must not be called while a worker is tracing.
// fHasGrid turns true only at the very end; an early return or an exception leaves it false.
void TBitmapTracer::PrepareGrid() {
  fHasGrid = false;
  fGrid = TTraceGrid();
  fRun = Clamped(Settings);
  const int64_t w = ConversionBitmapOrg.width(), h = ConversionBitmapOrg.height();
  // The cap comes first, so that no caller allocates an oversized copy.
  fUsedResize = CappedZoomFactor(w, h, fRun.Resize);
  // In the default rounding mode a half goes to the even number: 5 pixels at zoom 0.5 give 2, and
  // 1 pixel gives 0, hence no grid.
  fWidth = int32_t(std::nearbyint(fUsedResize * double(w)));
  fHeight = int32_t(std::nearbyint(fUsedResize * double(h)));
  if (fWidth <= 0 || fHeight <= 0) {
    fWidth = fHeight = 0;
    return;
  }
  try {
    const QImage scaled = ScaledOnWhite(ConversionBitmapOrg, fWidth, fHeight);
    fGrid = TTraceGrid(fWidth, fHeight, 0);
    for (int32_t y = 0; y < fHeight; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
      for (int32_t x = 0; x < fWidth; ++x) {
        // The canvas is opaque: its luminance is the plain weighted sum (the
        // alpha-aware formula reads an opaque grey g as g + 1).
        const QRgb p = line[x];
        // The weights add up to 256, so white gives exactly 255 and black 0.
        const int32_t v = (61 * qRed(p) + 174 * qGreen(p) + 21 * qBlue(p)) / 256;
        fGrid.Set(x, y, fRun.InvertBitmap ? 255 - v : v);
      }
    }
  } catch (const std::bad_alloc&) {
    fGrid = TTraceGrid();
    throw Exception(QString::fromLatin1(kNoMemory).arg(fWidth).arg(fHeight));
  }
  fHasGrid = true;
}

void TBitmapTracer::Init() {
  fInitError.clear();
  Contours.Clear();
  fBoundingRectangle = TDoubleRect{};
  fHasGrid = false;
  if (ConversionBitmapOrg.isNull()) return;
  try {
    PrepareGrid();
  } catch (const Exception& e) {
    fInitError = e.Message();
  } catch (const std::exception& e) {
    fInitError = QString::fromUtf8(e.what());
  }
}

void TBitmapTracer::RasterStages() {
  ApplyThreshold(fGrid, fRun.Threshold, fRun.InvertBitmap);
  ApplySmoothFilter(fGrid, fRun.SmoothFilter);
}

// Also cleans up after a cancelled run: once it returns true the contours and the grid are gone,
// and the caller only has to return.
bool TBitmapTracer::StopRequested() {
  if (!Terminated() && !Aborted()) return false;
  Contours.Clear();
  fGrid = TTraceGrid();
  fHasGrid = false;
  return true;
}

// The cell values change meaning on the way: luminance, then 0 or 255, then 1 for dark and 0 for
// light, then corner bits. Each stage relies on what the one before it wrote, so their order is
// fixed.
void TBitmapTracer::RunStages() {
  UpdateProgress(QStringLiteral("Analyze Image"), 1);
  if (StopRequested()) return;
  UpdateProgress(QStringLiteral("Smooth Image"), 3);
  RasterStages();
  if (StopRequested()) return;
  UpdateProgress(QStringLiteral("Erode or Dilate"), 5);
  ErodeDilate(fGrid, fRun.Erode);
  if (StopRequested()) return;
  UpdateProgress(QStringLiteral("Retrieving Contours"), 7);
  MarkBoundaryCorners(fGrid);
  if (StopRequested()) return;
  UpdateProgress(QStringLiteral("Retrieving Contours"), 8);
  TTracedContours traced = TraceContours(fGrid);
  // The traced contours hold what the later stages need, so the grid's memory is released before
  // the long fit.
  fGrid = TTraceGrid();
  fHasGrid = false;
  if (StopRequested()) return;
  if (fRun.PixelTrace) {
    AppendPixelContours(traced, Contours);
  } else {
    // A lone pixel yields 4 points and is dropped; two pixels side by side yield 6 and stay.
    DropContoursByPointCount(traced, 6, MaximumPointsInCountour);
    UpdateProgress(QStringLiteral("Retrieving Contours"), 9);
    MarkAnchorPoints(traced);
    if (StopRequested()) return;
    UpdateProgress(QStringLiteral("Retrieving Contours"), 10);
    FitContours(
        traced, fRun.SmoothFilter, Contours,
        [this](int64_t aDone, int64_t aTotal) {
          // Maps the fit onto the progress values 11 to 99: half done gives 44 + 11 = 55.
          const double share = aTotal > 0 ? double(aDone) / double(aTotal) : 1.0;
          UpdateProgress(QStringLiteral("Retrieving Contours"), int32_t(std::nearbyint(share * 88)) + 11);
        },
        [this] { return Terminated() || Aborted(); });
    // A cancelled fit leaves nothing rather than part of the picture.
    if (StopRequested()) return;
  }
  UpdateProgress(QStringLiteral("Clean up contours"), 99);
  RemoveRedundantPoints(Contours, true, true, 0, 0);
  if (StopRequested()) return;
  UpdateProgress(QStringLiteral("Calculate Glyph Coordinates"), 100);
  fBoundingRectangle = PlaceContours(Contours, fWidth, fHeight, fRun.Multiplier, fRun.BitmapPositionOrigin,
                                     fRun.BitmapPositionType, fRun.GlyphPosition);
}

void TBitmapTracer::ExecuteWork() {
  UpdateProgress(QStringLiteral("Start Generating"), 0);
  if (!fInitError.isEmpty()) throw Exception(fInitError);
  // A null picture, or one scaled to nothing, ends without contours and without an error.
  if (!fHasGrid) return;
  try {
    RunStages();
  } catch (const EProgressThreadAborted&) {
    // An abort is passed on as it is; the handler below would turn it into the too-complex
    // failure.
    Contours.Clear();
    fGrid = TTraceGrid();
    fHasGrid = false;
    throw;
  } catch (...) {
    // The run ends as failed, so that no caller adds a partial result.
    Contours.Clear();
    fGrid = TTraceGrid();
    fHasGrid = false;
    UpdateProgress(QString::fromLatin1(kTraceTooComplex), 100, true);
    throw Exception(QString::fromLatin1(kTraceTooComplex));
  }
}

void TBitmapTracer::ExecuteWithoutMultiThreadingEx() {
  Init();
  ExecuteWork();
}

QImage TBitmapTracer::PreviewContours() {
  // Without a source the last preview is handed back unchanged.
  if (ConversionBitmapOrg.isNull()) return fPreview;
  PrepareGrid();
  fPreview = fWidth > 0 ? QImage(fWidth, fHeight, QImage::Format_ARGB32) : QImage();
  if (fHasGrid) {
    if (fPreview.isNull()) throw Exception(QString::fromLatin1(kNoMemory).arg(fWidth).arg(fHeight));
    RasterStages();
    ErodeDilate(fGrid, fRun.Erode);
    for (int32_t y = 0; y < fHeight; ++y) {
      auto* line = reinterpret_cast<QRgb*>(fPreview.scanLine(y));
      for (int32_t x = 0; x < fWidth; ++x) line[x] = fGrid.Get(x, y) == 1 ? 0xFF000000u : 0xFFFFFFFFu;
    }
  }
  // Drops the grid so that the preview leaves nothing behind for a later run to trace.
  fGrid = TTraceGrid();
  fHasGrid = false;
  return fPreview;
}

QImage ImageOnWhite(const QImage& aImage) {
  if (aImage.isNull()) return QImage();
  QImage canvas = WhiteCanvas(aImage.width(), aImage.height());
  QPainter painter(&canvas);
  painter.drawImage(0, 0, aImage);
  painter.end();
  return canvas;
}

QImage LoadImageFileOnWhite(const QString& aFileName) {
  QImageReader reader(aFileName);
  // Applies the orientation stored with the image, so that a turned photo is traced upright.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) throw Exception(QStringLiteral("%1: %2").arg(aFileName, reader.errorString()));
  return ImageOnWhite(image);
}

void InstallBitmapTracing() {
  QImageReader::setAllocationLimit(1024);
  TBitmapTracing& tracing = BitmapTracing();
  tracing.LoadImageFileToBitmap = [](const QString& aFileName, QImage& aBitmap) {
    try {
      // Assigned only after a successful load, so a file that cannot be read leaves the caller's
      // picture as it was.
      aBitmap = LoadImageFileOnWhite(aFileName);
      return true;
    } catch (const Exception&) {
      return false;
    }
  };
  tracing.MakeBitmapToContours = [] { return std::make_unique<TBitmapTracer>(); };
}

}  // namespace qm
