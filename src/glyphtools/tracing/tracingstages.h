#pragma once
// The stages of bitmap tracing, each on plain data so that they can be run
// and checked one by one: the raster stages on a grid of cells (threshold,
// smoothing, erode and dilate), the boundary walk that turns dark regions
// into closed pixel-corner contours, the choice of points that stay on the
// curve, and the quadratic fit of the runs between them. Coordinates are in
// pixels with y pointing down.
#include <cstdint>
#include <functional>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "geometry/geometry.contourlist.h"

namespace qm {

// W x H cells indexed (x, y); reads outside give Outside, writes outside are
// ignored.
class TTraceGrid {
 public:
  TTraceGrid() = default;
  TTraceGrid(int32_t aWidth, int32_t aHeight, int32_t aOutside = 0);

  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  bool Empty() const { return fWidth <= 0 || fHeight <= 0; }
  bool Inside(int32_t aX, int32_t aY) const { return aX >= 0 && aY >= 0 && aX < fWidth && aY < fHeight; }
  int32_t Get(int32_t aX, int32_t aY) const {
    return Inside(aX, aY) ? fCells[size_t(aY) * size_t(fWidth) + size_t(aX)] : Outside;
  }
  void Set(int32_t aX, int32_t aY, int32_t aValue) {
    if (Inside(aX, aY)) fCells[size_t(aY) * size_t(fWidth) + size_t(aX)] = aValue;
  }

  int32_t Outside = 0;

 private:
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  std::vector<int32_t> fCells;
};

// A traced boundary: pixel corners one unit apart, closed, with the marks of
// the points that stay on the curve when fitting.
struct TTracedContour {
  std::vector<TPoint> Points;
  std::vector<uint8_t> Anchor;
};
using TTracedContours = std::vector<TTracedContour>;

// Grey cells (0 black .. 255 white) become 0 (dark) or 255 (light).
void ApplyThreshold(TTraceGrid& aGrid, uint8_t aThreshold, bool aInvert);
// 0: dark cells become 1 and light ones 0; 1 and 2: weighted smoothing of
// radius 1 or 2 into the same 1/0 cells; any other value leaves the grid.
void ApplySmoothFilter(TTraceGrid& aGrid, int32_t aSmoothFilter);
// Grows the dark area by aSteps cells (> 0) or shrinks it by -aSteps (< 0).
void ErodeDilate(TTraceGrid& aGrid, int32_t aSteps);
// Dark cells get one bit per corner on a boundary: top-left 2, top-right 8,
// bottom-right 32, bottom-left 128.
void MarkBoundaryCorners(TTraceGrid& aGrid);
// One contour per boundary of the classified grid, dark area on the right
// (outer boundaries clockwise on screen); uses up the corner bits.
TTracedContours TraceContours(TTraceGrid& aGrid);
void DropContoursByPointCount(TTracedContours& aContours, int32_t aMinimum, int32_t aMaximum);
void MarkAnchorPoints(TTracedContours& aContours);

// Points done and their total, after each fitted segment.
using TFitProgress = std::function<void(int64_t aDone, int64_t aTotal)>;
using TFitTerminated = std::function<bool()>;
// Appends the fitted quadratic contours to aResult; raises when the
// nearest-point search fails.
void FitContours(const TTracedContours& aContours, int32_t aSmoothFilter, TOutlineContours& aResult,
                 const TFitProgress& aProgress, const TFitTerminated& aTerminated);
// The traced contours as they are, every point on the curve.
void AppendPixelContours(const TTracedContours& aContours, TOutlineContours& aResult);

// Scales pixel contours by aMultiplier, flips them to y up and moves the
// chosen reference point of the chosen box to aPosition. Returns the box of
// the scaled contours before the flip.
TDoubleRect PlaceContours(TOutlineContours& aContours, int32_t aWidth, int32_t aHeight, double aMultiplier,
                          TBitmapPositionOrigin aOrigin, TBitmapPositionType aType, const TPoint& aPosition);

// The largest zoom, to one decimal, at which a w x h picture's 4-byte copy
// stays near 220 MiB; aAsked when that is not larger or the size is empty.
double CappedZoomFactor(int64_t aWidth, int64_t aHeight, double aAsked);

}  // namespace qm
