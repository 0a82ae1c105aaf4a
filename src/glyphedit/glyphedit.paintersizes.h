#pragma once
// The glyph edit painter's small vocabulary: pixel sizes at the canvas's
// pixels per inch, the pen styles, pixel-aligned lines, handle positions and
// the colour rules of the draw options.
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"
#include "glyphedit/glyphedit.paintsurface.h"

namespace qm {

// n pixels at 96 PPI scaled to aPPI, halves away from zero.
int32_t ScaleToPPI(int32_t aValue, int32_t aPPI);

struct TPainterSizes {
  int32_t PPI = 96;
  double DPIValueS1 = 1;
  double DPIValueS1D5 = 1.5;
  int32_t DPIValue2 = 2, DPIValue3 = 3, DPIValue4 = 4, DPIValue6 = 6, DPIValue8 = 8, DPIValue10 = 10,
          DPIValue12 = 12;
  int32_t MinGridPixel = 0;
  int32_t IndicatorSizeDiv2 = 8;
  int32_t WorkingPointHalfSize = 4;
  int32_t WorkingPointSkewHalfSizeSmall = 2, WorkingPointSkewHalfSizeLarge = 3;
  int32_t WorkDist = 20;
  int32_t RulerSize = 18;

  static TPainterSizes ForPPI(int32_t aPPI, int32_t aMinGridPixel, bool aShowRulers);
};

// Ruler thickness: 18 px scaled, 0 without rulers.
int32_t RulerThickness(bool aShowRulers, int32_t aPPI);

// The pen of a style: thickness 1 and solid unless the style says otherwise.
TPainterPen PenForStyle(TGuideLineStyle aStyle, TAlphaColor aColor, const TPainterSizes& aSizes);

// Every straight line and rectangle is moved up and left by half its pen's
// thickness, so a line lands on whole pixels.
QPointF AlignedPoint(QPointF aPoint, double aThickness);
QRectF AlignedRect(const QRectF& aRect, double aThickness);

// The point of a canvas rectangle a handle stands at; top and bottom are the
// canvas's (the names follow font coordinates, y up). Middles halve whole pixels.
QPointF WorkingPointPosition(const QRect& aRect, TWorkingPoint aWorkingPoint);

// The fill alpha setting clamped to 0..255.
uint8_t ClampedFillAlpha(int32_t aAlpha);
// The outline's text colour: one closer than 64 (RGB distance) to white
// would vanish on the canvas and becomes FF FF FB F0.
TAlphaColor TextColorFor(TAlphaColor aOutlineFill);
double RgbDistanceFromWhite(TAlphaColor aColor);
// A measured distance with at most one decimal: 12.26 gives "12.3", 12.0 "12".
QString MeasureLabel(double aDistance);
// The colour with its alpha replaced.
TAlphaColor WithAlpha(TAlphaColor aColor, uint8_t aAlpha);
// The colour with its alpha times aOpacity, rounded half to even.
TAlphaColor WithOpacity(TAlphaColor aColor, double aOpacity);

}  // namespace qm
