#pragma once
// The tracer behind TBitmapToContours: it scales the source picture, makes
// it black and white, smooths it, grows or shrinks the dark area, traces the
// boundaries (fitting quadratic curves unless it traces pixels) and places
// the result in font units. Init runs on the calling thread before the worker
// starts; the same object, never started, makes the dialog's preview.
#include <QImage>
#include <QString>

#include "glyphtools/tracing/bitmaptracing.h"
#include "glyphtools/tracing/tracingstages.h"

namespace qm {

// "Image is too complex. The operation is cancelled."
extern const char* const kTraceTooComplex;

class TBitmapTracer final : public TBitmapToContours {
 public:
  TBitmapTracer();
  ~TBitmapTracer() override;

  // Traced contours with more points are dropped in trace mode.
  int32_t MaximumPointsInCountour = 100000;

  // Prepares the grid from ConversionBitmapOrg with the zoom capped; a
  // failure (no memory) is kept and ends the run in the error state.
  void Init() override;
  // Init and the run on the calling thread; raises what the run raises.
  void ExecuteWithoutMultiThreadingEx();
  // The black-and-white picture the run would trace (black where dark);
  // raises when the picture cannot be made.
  QImage PreviewContours();

  // The zoom Init used, after the cap.
  double UsedResize() const { return fUsedResize; }
  int32_t GridWidth() const { return fWidth; }
  int32_t GridHeight() const { return fHeight; }
  // The box of the contours before they were placed (y down).
  TDoubleRect CountoursBoundingRectangle() const { return fBoundingRectangle; }

 protected:
  void ExecuteWork() override;

 private:
  void PrepareGrid();
  void RasterStages();
  void RunStages();
  bool StopRequested();

  TBitmapTraceSettings fRun;  // the settings as clamped by Init
  TTraceGrid fGrid;
  bool fHasGrid = false;
  QString fInitError;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  double fUsedResize = 0;
  TDoubleRect fBoundingRectangle;
  QImage fPreview;
};

// Decodes an image file onto a white background of its size; raises with the
// decoder's message when the file is no image Qt can read.
QImage LoadImageFileOnWhite(const QString& aFileName);
// A picture (from the clipboard, say) on white at its own size.
QImage ImageOnWhite(const QImage& aImage);

// Registers the loader and the tracer with BitmapTracing() and caps the
// decoder's allocations at 1024 MB. Main thread, once at start-up.
void InstallBitmapTracing();

}  // namespace qm
