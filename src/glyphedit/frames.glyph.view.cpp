// The view of a glyph window: one zoom factor and two scroll bars. The
// horizontal position is the font x at the canvas centre times the zoom, the
// vertical one minus the font y there times the zoom; there is no other origin.
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/glyphedit.painter.h"
#include "glyphedit/glyphedit.paintersizes.h"

namespace qm {

namespace {

// Scroll steps in pixels: a wheel step moves a third of the large one, 66 after integer division,
// and automatic scrolling moves by the small one.
constexpr int kViewLargeChange = 200;
constexpr int kViewSmallChange = 10;
constexpr float kMinZoom = 0.001f;
constexpr double kMaxZoom = 500;

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double aValue) { return static_cast<int>(std::nearbyint(aValue)); }

// Relies on the guideline modes standing together in the enum: any mode declared between the two
// bounds counts as one.
bool InGuidelineModes(TGlyphMode aMode) {
  const auto m = static_cast<int>(aMode);
  return m >= static_cast<int>(TGlyphMode::GM_Guideline_First) && m <= static_cast<int>(TGlyphMode::GM_Guideline_Last);
}

}  // namespace

// The font x at the canvas's left edge. With the bar at 500, a width of 800 and zoom 2 it is (500
// - 400) / 2 = 50. The zoom must not be zero, which the lower limit in SetActualZoomFactor sees
// to.
double TFrameGlyph::ScrollBarWidthPosition() const {
  return (fScrollBarWidth->value() - fPaintBox->width() / 2.0) / fActualZoomFactor;
}

// Minus the font y at the top edge. With the bar at -1000, a height of 600 and zoom 2 it is -650,
// so the top edge shows y 650.
double TFrameGlyph::ScrollBarHeightPosition() const {
  return (fScrollBarHeight->value() - fPaintBox->height() / 2.0) / fActualZoomFactor;
}

void TFrameGlyph::SetBarPosition(QScrollBar& aBar, double aValue) {
  const double raw = std::nearbyint(aValue);
  // Limits are applied while the value is still a double, because converting one outside the range
  // of int is undefined.
  const int pos = raw <= aBar.minimum() ? aBar.minimum() : raw >= aBar.maximum() ? aBar.maximum() : static_cast<int>(raw);
  aBar.setValue(pos);
}

// The inverse of ScrollBarWidthPosition, but bars hold whole pixels, so reading the position back
// can differ by up to half a pixel, or more when the range stops it.
void TFrameGlyph::SetScrollBarWidthPosition(double aValue) {
  SetBarPosition(*fScrollBarWidth, aValue * fActualZoomFactor + fPaintBox->width() / 2.0);
}

void TFrameGlyph::SetScrollBarHeightPosition(double aValue) {
  SetBarPosition(*fScrollBarHeight, aValue * fActualZoomFactor + fPaintBox->height() / 2.0);
}

float TFrameGlyph::ScreenToFontX(float aX) {
  return static_cast<float>(double(aX) / fActualZoomFactor + ScrollBarWidthPosition());
}

// Font y grows upwards and screen y downwards, hence the signs. With zoom 2 and a height position
// of -650, screen y 100 is font y 600, and FontToScreenY turns 600 back into 100.
float TFrameGlyph::ScreenToFontY(float aY) {
  return static_cast<float>(-double(aY) / fActualZoomFactor - ScrollBarHeightPosition());
}

float TFrameGlyph::FontToScreenX(float aX) {
  return static_cast<float>((double(aX) - ScrollBarWidthPosition()) * fActualZoomFactor);
}

float TFrameGlyph::FontToScreenY(float aY) {
  return static_cast<float>(-(double(aY) + ScrollBarHeightPosition()) * fActualZoomFactor);
}

TPointF TFrameGlyph::ScreenToFontPoint(const TPointF& aPoint) { return {ScreenToFontX(aPoint.X), ScreenToFontY(aPoint.Y)}; }

TPointF TFrameGlyph::ScreenToFontXY(float aX, float aY) { return {ScreenToFontX(aX), ScreenToFontY(aY)}; }

TCoordinatePoint TFrameGlyph::ScreenToFontCoordinate(const TPointF& aPoint) {
  const TPointF p = ScreenToFontPoint(aPoint);
  return {p.X, p.Y};
}

TCoordinatePoint TFrameGlyph::GetScrollPosition() { return {ScrollBarWidthPosition(), ScrollBarHeightPosition()}; }

void TFrameGlyph::UpdateScrollBarRanges() {
  const int w = fPaintBox->width(), h = fPaintBox->height();
  if (h <= 0) return;
  const double z = fActualZoomFactor;
  auto apply = [z](QScrollBar& aBar, int aExtent) {
    // The range spans font coordinates -16384 to 16383, drawn in by three eighths of the canvas.
    // At zoom 1 and 800 pixels it starts at -16084; there the left edge is at -16484, so the
    // outermost coordinate stands 100 pixels inside.
    const int lo = RoundEven(z * -16384 + (3 * aExtent) / 8);
    const int hi = RoundEven(z * 16383 - (3 * aExtent) / 8);
    // Listeners on the bars are not told of these changes, so a caller that needs a repaint must
    // ask for one.
    const QSignalBlocker block(aBar);
    if (lo < hi) {
      const int pos = std::clamp(aBar.value(), lo, hi);
      aBar.setRange(lo, hi);
      aBar.setValue(pos);
      aBar.setEnabled(true);
    } else {
      // At a small zoom the margins can exceed the whole coordinate range. The bar is then parked
      // at 0 and disabled.
      aBar.setRange(0, 1);
      aBar.setValue(0);
      aBar.setEnabled(false);
    }
  };
  apply(*fScrollBarHeight, h);
  apply(*fScrollBarWidth, w);
}

void TFrameGlyph::SetActualZoomFactor(double aValue, bool aStopAutoCenterAndZoomGlyph) {
  // Comes before the early returns, so a request for the current zoom also ends automatic
  // centring.
  if (aStopAutoCenterAndZoomGlyph) fControllerGlyph->SetAutoCenterAndZoomGlyph(false);
  if (aValue == fActualZoomFactor) return;
  float v = static_cast<float>(aValue);
  if (!(v >= kMinZoom)) v = kMinZoom;  // also a NaN
  if (v > kMaxZoom) v = static_cast<float>(kMaxZoom);
  const double old = fActualZoomFactor;
  // A value clamped to the zoom already set changes nothing either.
  if (double(v) == old) return;
  // Must be taken before the zoom is overwritten. Bar values are font distances times the zoom:
  // from zoom 2 to 4 a bar at 500 goes to 1000, still font x 250 at the centre.
  const double ratio = v / old;
  fActualZoomFactor = v;
  // Ranges depend on the new zoom, and SetBarPosition clamps to them, so zooming in needs the
  // wider range in place first.
  UpdateScrollBarRanges();
  {
    // Both bars move silently; the single refresh at the end covers them.
    const QSignalBlocker blockW(*fScrollBarWidth), blockH(*fScrollBarHeight);
    SetBarPosition(*fScrollBarWidth, fScrollBarWidth->value() * ratio);
    SetBarPosition(*fScrollBarHeight, fScrollBarHeight->value() * ratio);
  }
  if (UpdateZoomFacor) UpdateZoomFacor(*this, fActualZoomFactor);
  RefreshGlyph();
}

void TFrameGlyph::ZoomByFactor(double aFactor) { SetActualZoomFactor(fActualZoomFactor * aFactor, true); }

// Brings aPoint to the canvas centre as far as the bars allow, then zooms. aPoint is thus the spot
// to be centred, not one that stays in place; MouseWheel and PinchZoom work it out from the
// pointer.
void TFrameGlyph::ZoomAtPoint(double aValue, const TPoint& aPoint) {
  // Both points are read before the first scroll, since scrolling changes what the conversion
  // returns.
  const TPointF c = ScreenToFontXY(fPaintBox->width() / 2.0f, fPaintBox->height() / 2.0f);
  const TPointF q = ScreenToFontXY(static_cast<float>(aPoint.X), static_cast<float>(aPoint.Y));
  SetScrollBarWidthPosition(ScrollBarWidthPosition() - c.X + q.X);
  // The signs are opposite to the line above because the vertical position is minus the font y.
  SetScrollBarHeightPosition(ScrollBarHeightPosition() + c.Y - q.Y);
  SetActualZoomFactor(aValue, true);
}

void TFrameGlyph::CenterCoordinate(const TPointF& aPoint) {
  const double r = RulerThickness(AppSettings().ShowRulers, 96);
  const double w = fPaintBox->width(), h = fPaintBox->height();
  // The centre meant here is that of the area beside the rulers: with a 20 pixel ruler and a width
  // of 800 it lies at 410, not 400.
  const TPointF c = ScreenToFontPoint({static_cast<float>(r + (w - r) / 2), static_cast<float>(r + (h - r) / 2)});
  SetScrollBarWidthPosition(ScrollBarWidthPosition() - c.X + aPoint.X);
  SetScrollBarHeightPosition(ScrollBarHeightPosition() + c.Y - aPoint.Y);
}

// Takes font units, where ScrollByInteger takes pixels. A positive aDY moves the view down,
// towards smaller font y.
void TFrameGlyph::ScrollByFloat(float aDX, float aDY) {
  if (std::fabs(aDX) > 1e-7) SetScrollBarWidthPosition(ScrollBarWidthPosition() + aDX);
  if (std::fabs(aDY) > 1e-7) SetScrollBarHeightPosition(ScrollBarHeightPosition() + aDY);
}

void TFrameGlyph::ScrollByInteger(int32_t aDX, int32_t aDY) {
  if (aDX != 0) fScrollBarWidth->setValue(fScrollBarWidth->value() + aDX);
  if (aDY != 0) fScrollBarHeight->setValue(fScrollBarHeight->value() + aDY);
}

void TFrameGlyph::ScrollBarChange() {
  fGlyphEditPainter->InvalidateStaticLayers();
  InvalidatePaintBox();
}

void TFrameGlyph::AutoScrollToCursor() {
  const TGlyphMode mode = fControllerGlyph->GlyphMode();
  if (mode == TGlyphMode::GM_None || InGuidelineModes(mode) || mode == TGlyphMode::GM_TextToolStarted) return;
  const QPoint p = CursorPos();
  const int w = fPaintBox->width(), h = fPaintBox->height();
  if (p.x() >= 0 && p.y() >= 0 && p.x() < w && p.y() < h) return;
  // The drag is moved to the cursor's font position as the current scroll gives it, so this has to
  // precede the bar changes.
  fControllerGlyph->DragData().MoveTo(
      ScreenToFontCoordinate({static_cast<float>(p.x()), static_cast<float>(p.y())}));
  if (p.x() < 0) fScrollBarWidth->setValue(fScrollBarWidth->value() - kViewSmallChange);
  if (p.x() > w) fScrollBarWidth->setValue(fScrollBarWidth->value() + kViewSmallChange);
  if (p.y() < 0) fScrollBarHeight->setValue(fScrollBarHeight->value() - kViewSmallChange);
  if (p.y() > h) fScrollBarHeight->setValue(fScrollBarHeight->value() + kViewSmallChange);
}

void TFrameGlyph::FormResize() {
  // Panels are placed even without a valid glyph, but not before they exist.
  if (fPnlMeasure != nullptr) PlaceToolPanels();
  if (!ValidGlyph()) return;
  UpdateScrollBarRanges();
  if (fControllerGlyph->AutoCenterAndZoomGlyph()) {
    fControllerGlyph->CenterAndZoomGlyph();
    // Setting the zoom can switch this flag off, so it is turned on again for the next resize.
    fControllerGlyph->SetAutoCenterAndZoomGlyph(true);
  }
}

void TFrameGlyph::MouseWheel(int32_t aDelta, Qt::KeyboardModifiers aModifiers, Qt::MouseButtons aButtons,
                             QPoint aPos) {
  // Trackpads send small deltas: 120 make one step.
  fWheelRemainder += aDelta;
  // Division truncates towards zero, so the remainder keeps its sign. Three deltas of 50 give one
  // step and leave 30 for the next event.
  const int steps = fWheelRemainder / 120;
  fWheelRemainder -= steps * 120;
  // Other flags, such as the keypad one, are dropped so that they cannot spoil the exact
  // comparison with Shift below.
  const Qt::KeyboardModifiers mods = aModifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                   Qt::MetaModifier);
  for (int i = 0; i < std::abs(steps); ++i) {
    const bool up = steps > 0;
    if (mods == Qt::ShiftModifier && aButtons == Qt::NoButton) {
      fScrollBarWidth->setValue(fScrollBarWidth->value() + (up ? 1 : -1) * (kViewLargeChange / 3));
    } else if (mods & Qt::ControlModifier) {
      const int cx = fPaintBox->width() / 2, cy = fPaintBox->height() / 2;
      if (up) {
        // The point to centre lies 0.2 of the way to the pointer. A pointer 100 pixels off centre
        // is then 80 from the new centre, and 80 / 0.8 is 100 again, so the spot under it stays.
        // Zooming out mirrors this: 125 * 0.8 is 100.
        const TPoint p{cx + RoundEven((aPos.x() - cx) * 0.2), cy + RoundEven((aPos.y() - cy) * 0.2)};
        ZoomAtPoint(fActualZoomFactor / 0.8, p);
      } else {
        const TPoint p{cx - RoundEven((aPos.x() - cx) * 0.25), cy - RoundEven((aPos.y() - cy) * 0.25)};
        ZoomAtPoint(fActualZoomFactor * 0.8, p);
      }
    } else {
      fScrollBarHeight->setValue(fScrollBarHeight->value() + (up ? -1 : 1) * (kViewLargeChange / 3));
    }
  }
}

void TFrameGlyph::PinchZoom(double aFactor, QPoint aPos) {
  // Written this way the test also turns away a NaN.
  if (!(aFactor > 0)) return;
  // The point under the fingers stays where it is.
  const int cx = fPaintBox->width() / 2, cy = fPaintBox->height() / 2;
  // The general form of the wheel's fractions: a factor of 1.25 gives 0.2 and 0.8 gives -0.25.
  const double k = 1 - 1 / aFactor;
  const TPoint p{cx + RoundEven((aPos.x() - cx) * k), cy + RoundEven((aPos.y() - cy) * k)};
  ZoomAtPoint(fActualZoomFactor * aFactor, p);
}

}  // namespace qm
