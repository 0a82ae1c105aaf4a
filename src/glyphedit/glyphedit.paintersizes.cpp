/*
 * Turns 96 PPI sizes, guide line styles, handle names and colour settings into the values the
 * painter draws with. ForPPI passes its whole-pixel sizes through ScaleToPPI, and PenForStyle then
 * takes dash lengths and widths from the resulting sizes. The functions keep no state, so a change
 * of PPI or ruler visibility needs a new TPainterSizes.
 */
#include "glyphedit/glyphedit.paintersizes.h"

#include <algorithm>
#include <cmath>

namespace qm {

int32_t ScaleToPPI(int32_t aValue, int32_t aPPI) {
  // std::round takes halves away from zero, as user-interface sizes do.
  return static_cast<int32_t>(std::round(static_cast<double>(aValue) * aPPI / 96.0));
}

TPainterSizes TPainterSizes::ForPPI(int32_t aPPI, int32_t aMinGridPixel, bool aShowRulers) {
  TPainterSizes s;
  s.PPI = aPPI;
  // These two stay fractional while the others round: at 120 PPI this is 1.25, but DPIValue2 is
  // 2.5 rounded to 3.
  s.DPIValueS1 = 1.0 * aPPI / 96.0;
  s.DPIValueS1D5 = 1.5 * aPPI / 96.0;
  s.DPIValue2 = ScaleToPPI(2, aPPI);
  s.DPIValue3 = ScaleToPPI(3, aPPI);
  s.DPIValue4 = ScaleToPPI(4, aPPI);
  s.DPIValue6 = ScaleToPPI(6, aPPI);
  s.DPIValue8 = ScaleToPPI(8, aPPI);
  s.DPIValue10 = ScaleToPPI(10, aPPI);
  s.DPIValue12 = ScaleToPPI(12, aPPI);
  s.MinGridPixel = ScaleToPPI(aMinGridPixel, aPPI);
  // Scaled before halving, and the integer division drops a half: at 100 PPI 16 becomes 17, then
  // 8.
  s.IndicatorSizeDiv2 = ScaleToPPI(16, aPPI) / 2;
  s.WorkingPointHalfSize = ScaleToPPI(4, aPPI);
  s.WorkingPointSkewHalfSizeSmall = ScaleToPPI(2, aPPI);
  s.WorkingPointSkewHalfSizeLarge = ScaleToPPI(3, aPPI);
  s.WorkDist = ScaleToPPI(20, aPPI);
  s.RulerSize = RulerThickness(aShowRulers, aPPI);
  return s;
}

int32_t RulerThickness(bool aShowRulers, int32_t aPPI) { return aShowRulers ? ScaleToPPI(18, aPPI) : 0; }

TPainterPen PenForStyle(TGuideLineStyle aStyle, TAlphaColor aColor, const TPainterSizes& aSizes) {
  TPainterPen pen;
  pen.Color = aColor;
  pen.Width = 1;
  // Without a default case, a style not listed keeps the solid pen of width 1.
  switch (aStyle) {
    case TGuideLineStyle::glsLine:
      break;
    case TGuideLineStyle::glsDots:
      pen.Dashes = {double(aSizes.DPIValue2), double(aSizes.DPIValue4)};
      break;
    case TGuideLineStyle::glsSelect:
      pen.Dashes = {double(aSizes.DPIValue2), double(aSizes.DPIValue2)};
      break;
    case TGuideLineStyle::glsDash:
      pen.Dashes = {double(aSizes.DPIValue4), double(aSizes.DPIValue4)};
      break;
    case TGuideLineStyle::glsWorkPoint:
    case TGuideLineStyle::glsCompPoint:
      pen.Width = aSizes.DPIValueS1;
      break;
    case TGuideLineStyle::glsCompSelectedPoint:
      pen.Width = aSizes.DPIValue2;
      break;
  }
  return pen;
}

QPointF AlignedPoint(QPointF aPoint, double aThickness) {
  const double half = aThickness / 2;
  return {aPoint.x() - half, aPoint.y() - half};
}

QRectF AlignedRect(const QRectF& aRect, double aThickness) {
  const double half = aThickness / 2;
  return aRect.translated(-half, -half);
}

QPointF WorkingPointPosition(const QRect& aRect, TWorkingPoint aWorkingPoint) {
  // QRect's right and bottom are one short of the edge.
  const int left = aRect.left(), top = aRect.top(), right = aRect.left() + aRect.width(),
            bottom = aRect.top() + aRect.height();
  // Integer division: left 10 and width 5 give right 15 and middle 12.
  const int mx = (left + right) / 2, my = (top + bottom) / 2;
  switch (aWorkingPoint) {
    case TWorkingPoint::wpLeftTop: return QPointF(left, bottom);
    case TWorkingPoint::wpTop: return QPointF(mx, bottom);
    case TWorkingPoint::wpRightTop: return QPointF(right, bottom);
    case TWorkingPoint::wpRight: return QPointF(right, my);
    case TWorkingPoint::wpRightBottom: return QPointF(right, top);
    case TWorkingPoint::wpBottom: return QPointF(mx, top);
    case TWorkingPoint::wpLeftBottom: return QPointF(left, top);
    case TWorkingPoint::wpLeft: return QPointF(left, my);
    default: return QPointF(mx, my);
  }
}

// Clamping comes before the narrowing cast, which would otherwise wrap 300 to 44.
uint8_t ClampedFillAlpha(int32_t aAlpha) { return static_cast<uint8_t>(std::clamp(aAlpha, 0, 255)); }

double RgbDistanceFromWhite(TAlphaColor aColor) {
  const double r = 255.0 - ((aColor >> 16) & 0xFF), g = 255.0 - ((aColor >> 8) & 0xFF), b = 255.0 - (aColor & 0xFF);
  return std::sqrt(r * r + g * g + b * b);
}

QString MeasureLabel(double aDistance) {
  QString text = QString::number(aDistance, 'f', 1);
  if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
  // Must follow the chop: -0.04 formats as "-0.0", is cut to "-0" and ends as "0".
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  return text;
}

TAlphaColor TextColorFor(TAlphaColor aOutlineFill) {
  // Grey 219 lies about 62.4 from white and is replaced; grey 218, at about 64.1, stays. The
  // replacement is opaque whatever alpha the fill had.
  return RgbDistanceFromWhite(aOutlineFill) < 64 ? 0xFFFFFBF0u : aOutlineFill;
}

TAlphaColor WithAlpha(TAlphaColor aColor, uint8_t aAlpha) {
  // The cast precedes the shift because a uint8_t promotes to signed int, which 255 << 24 would
  // overflow.
  return (aColor & 0x00FFFFFFu) | (static_cast<TAlphaColor>(aAlpha) << 24);
}

TAlphaColor WithOpacity(TAlphaColor aColor, double aOpacity) {
  // The clamp keeps the product within 0..255, so the cast below fits. Under the default rounding
  // mode, alpha 5 at opacity 0.5 gives 2.5 and becomes 2.
  const double alpha = std::nearbyint(((aColor >> 24) & 0xFF) * std::clamp(aOpacity, 0.0, 1.0));
  return WithAlpha(aColor, static_cast<uint8_t>(alpha));
}

}  // namespace qm
