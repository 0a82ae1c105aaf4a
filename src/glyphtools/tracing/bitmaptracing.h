#pragma once
// The tracing of raster images into contours as the outline import uses it:
// the image loader, the tracer (a worker behind the progress dialog) and the
// "Import Raster Image" dialog the user interface answers. The tracer's unit
// registers its makers here when it is built; without them an image cannot
// be traced and the import reports the file as not supported.
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/threading.progressthread.h"
#include "geometry/geometry.contourlist.h"

namespace qm {

// The values a trace runs with, before the settings or the dialog fill them.
struct TBitmapTraceSettings {
  double Resize = 1.0;
  int32_t Erode = 0;
  uint8_t Threshold = 192;
  int32_t SmoothFilter = 1;
  bool PixelTrace = false;
  bool InvertBitmap = false;
  double Multiplier = 4.0;
  TPoint GlyphPosition{0, 0};
  TBitmapPositionOrigin BitmapPositionOrigin = TBitmapPositionOrigin::bpoLeftBottom;
  TBitmapPositionType BitmapPositionType = TBitmapPositionType::bptImage;
  // The picture the dialog chose (loaded, dropped or pasted); empty when the
  // file itself is to be traced.
  QImage Source;
};

// Traces ConversionBitmapOrg into Contours (font units) on its worker.
class TBitmapToContours : public TProgressThreadEx {
 public:
  QImage ConversionBitmapOrg;
  TBitmapTraceSettings Settings;
  TOutlineContours Contours{true};
};

struct TBitmapTracing {
  // Loads an image file on a white background; false when it is no image.
  std::function<bool(const QString& aFileName, QImage& aBitmap)> LoadImageFileToBitmap;
  std::function<std::unique_ptr<TBitmapToContours>()> MakeBitmapToContours;
};

// The registered tracing (main thread); empty members until a tracer registers.
TBitmapTracing& BitmapTracing();

// The "Import Raster Image" dialog: a user interface service that offers it
// implements this beside IUIService. False when it was not closed with OK.
class IRasterImportDialog {
 public:
  virtual ~IRasterImportDialog() = default;
  virtual bool ShowRasterImportDialog(const QString& aFileName, TBitmapTraceSettings& aSettings) = 0;
};

}  // namespace qm
