/*
 * Collects brush strokes in font units and draws them, at any scroll and scale, with the same code
 * for a canvas and for the picture to be traced. A layer owns its strokes and keeps a plain
 * pointer to the one in progress: Start sets it, Move extends that stroke, and moves without one
 * are ignored. Drawing follows the order of the strokes, because an erasing stroke simply paints
 * the background over earlier ones. For tracing, InkBounds feeds FreeDrawFrame, whose square and
 * scale RenderFreeDraw then uses.
 */
#include "glyphedit/freedraw.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace qm {

// ---- one stroke

TFreeDrawShape::TFreeDrawShape(int32_t aBrushWidth, bool aDraw)
    : fBrushWidth(std::clamp(aBrushWidth, kMinBrushWidth, kMaxBrushWidth)), fDraw(aDraw) {}

void TFreeDrawShape::Move(double aX, double aY, TShiftState aShift) {
  if (!fShape.empty()) {
    const TCoordinatePoint& last = fShape.back();
    if (!aShift.Contains(TShiftStateFlag::ssShift)) {
      // Releasing Shift forgets the axis, so the next press chooses afresh.
      fShapeDirection = TShapeDirection::sdUnknown;
    } else if (fShapeDirection == TShapeDirection::sdUnknown &&
               (std::abs(aX - last.X) > 0.001 || std::abs(aY - last.Y) > 0.001)) {
      // The larger movement wins and a tie goes to horizontal. From (100, 100) a move to (110,
      // 104) locks y at 100, and a later (115, 160) is stored as (115, 100).
      fShapeDirection =
          std::abs(aY - last.Y) > std::abs(aX - last.X) ? TShapeDirection::sdVert : TShapeDirection::sdHor;
    }
    if (fShapeDirection == TShapeDirection::sdHor) aY = last.Y;
    if (fShapeDirection == TShapeDirection::sdVert) aX = last.X;
  }
  // Appending may reallocate the vector, so the reference to the last point must not be used after
  // this.
  fShape.push_back({aX, aY});
}

void TFreeDrawShape::GlobalInc() {
  if (fBrushWidth < kMaxBrushWidth) ++fBrushWidth;
}

void TFreeDrawShape::GlobalDec() {
  if (fBrushWidth > kMinBrushWidth) --fBrushWidth;
}

QPainterPath TFreeDrawShape::CanvasPath(const TCoordinatePoint& aScroll, double aScale) const {
  QPainterPath path;
  bool first = true;
  for (const TCoordinatePoint& p : fShape) {
    // Each point is rounded to a whole pixel. With scroll (50, -650) and scale 2, the font point
    // (100, 600) lands at (100, 100).
    const QPointF at(std::nearbyint((p.X - aScroll.X) * aScale), -std::nearbyint((p.Y + aScroll.Y) * aScale));
    if (first) {
      path.moveTo(at);
      first = false;
    }
    // The first point is drawn too, so a click leaves a dot.
    path.lineTo(at);
  }
  return path;
}

double TFreeDrawShape::CanvasThickness(double aScale) const { return std::nearbyint(fBrushWidth * aScale); }

bool TFreeDrawShape::IsDot() const {
  for (const TCoordinatePoint& p : fShape)
    if (p.X != fShape.front().X || p.Y != fShape.front().Y) return false;
  // An empty stroke is no dot, and the loop above never reaches front() for one.
  return !fShape.empty();
}

QPainterPath TFreeDrawShape::CanvasDot(const TCoordinatePoint& aScroll, double aScale) const {
  QPainterPath dot;
  if (fShape.empty()) return dot;
  const TCoordinatePoint& p = fShape.front();
  const double r = CanvasThickness(aScale) / 2;
  // Rounded exactly as in CanvasPath, so a dot sits on the same pixel as a line's point would.
  dot.addEllipse(QPointF(std::nearbyint((p.X - aScroll.X) * aScale), -std::nearbyint((p.Y + aScroll.Y) * aScale)), r,
                 r);
  return dot;
}

void TFreeDrawShape::Draw(QPainter& aCanvas, const TCoordinatePoint& aScroll, double aScale, QRgb aBackground,
                          QRgb aForeground) const {
  if (fShape.empty()) return;
  if (IsDot()) {
    // A line of no length draws nothing: a click is a round dot.
    aCanvas.fillPath(CanvasDot(aScroll, aScale), QColor::fromRgba(fDraw ? aForeground : aBackground));
    return;
  }
  QPen pen(QColor::fromRgba(fDraw ? aForeground : aBackground));
  // A thickness that rounds to 0, such as brush 4 at scale 0.1, makes a cosmetic pen, which Qt
  // draws one pixel wide.
  pen.setWidthF(CanvasThickness(aScale));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  aCanvas.strokePath(CanvasPath(aScroll, aScale), pen);
}

// ---- the layer

void TFreeDrawLayer::Clear() {
  // Cleared before the strokes are destroyed, so that it never points to a deleted one.
  fCurrentStroke = nullptr;
  fStrokes.clear();
  Changed();
}

void TFreeDrawLayer::Start(double aX, double aY, int32_t aBrushWidth, bool aDraw) {
  auto stroke = std::make_unique<TFreeDrawShape>(aBrushWidth, aDraw);
  stroke->SetStartPoint(aX, aY);
  // The pointer stays valid as the list grows, since the vector moves the owning pointers and not
  // the strokes.
  fCurrentStroke = stroke.get();
  fStrokes.push_back(std::move(stroke));
  Changed();
}

void TFreeDrawLayer::Move(double aX, double aY, TShiftState aShift) {
  if (fCurrentStroke == nullptr) return;
  fCurrentStroke->Move(aX, aY, aShift);
  Changed();
}

void TFreeDrawLayer::RemoveLastStroke() {
  if (!fStrokes.empty()) {
    // Taking back the stroke in progress also ends it; later moves do nothing until Start.
    if (fStrokes.back().get() == fCurrentStroke) fCurrentStroke = nullptr;
    fStrokes.pop_back();
  }
  Changed();
}

void TFreeDrawLayer::GlobalInc() {
  if (fBrushWidth < kMaxBrushWidth) ++fBrushWidth;
  for (auto& s : fStrokes) s->GlobalInc();
  Changed();
}

void TFreeDrawLayer::GlobalDec() {
  if (fBrushWidth > kMinBrushWidth) --fBrushWidth;
  // Each stroke stops at its own limit, so widths 1 and 5 become 1 and 4, and widening again gives
  // 2 and 5.
  for (auto& s : fStrokes) s->GlobalDec();
  Changed();
}

void TFreeDrawLayer::SetBrushWidth(int32_t aValue) { fBrushWidth = std::clamp(aValue, kMinBrushWidth, kMaxBrushWidth); }

void TFreeDrawLayer::Draw(QPainter& aCanvas, const TCoordinatePoint& aScroll, double aScale, QRgb aBackground,
                          QRgb aForeground) const {
  for (const auto& s : fStrokes) s->Draw(aCanvas, aScroll, aScale, aBackground, aForeground);
}

TDoubleRect TFreeDrawLayer::InkBounds() const {
  // Left 1 and Right 0 mark the rectangle as empty; FreeDrawFrame tests for just that.
  TDoubleRect r{1, 0, 0, 0};
  bool any = false;
  for (const auto& s : fStrokes) {
    // Erasing strokes add no ink and do not enlarge the bounds.
    if (!s->DrawsInk()) continue;
    const double half = s->BrushWidth() / 2.0;
    for (const TCoordinatePoint& p : s->Points()) {
      if (!any) {
        r = {p.X - half, p.Y + half, p.X + half, p.Y - half};
        any = true;
      }
      r.Left = std::min(r.Left, p.X - half);
      r.Right = std::max(r.Right, p.X + half);
      r.Bottom = std::min(r.Bottom, p.Y - half);
      r.Top = std::max(r.Top, p.Y + half);
    }
  }
  return r;
}

// ---- rendering for the tracer

TFreeDrawFrame FreeDrawFrame(int32_t aUnitsPerEm, const TDoubleRect& aInkBounds) {
  // a: font units of a quarter of the default square; m in steps of 0.1.
  const int32_t a = aUnitsPerEm > 511 ? (aUnitsPerEm / 32) * 16 : 256;
  TFreeDrawFrame f;
  // Integer division cuts the scale to tenths: for 1000 units a is 496, 4960 / 256 gives 19, and
  // the result is 1.9.
  f.Multiplier = ((10 * a) / 256) / 10.0;
  if (aInkBounds.Left > aInkBounds.Right) {
    // Without ink the default square starts at (-a, -a) and is about 4a wide: for 1000 units c is
    // 261 and the side 1044 pixels.
    const auto c = static_cast<int32_t>(std::nearbyint(a / f.Multiplier));
    f.Position = {-a, -a};
    f.Side = 4 * c;
    return f;
  }
  // A pixel of margin on every side keeps the brush's rim off the edge.
  const double left = std::floor(aInkBounds.Left) - 1;
  const double bottom = std::floor(aInkBounds.Bottom) - 1;
  const double extent = std::max(aInkBounds.Right - left, aInkBounds.Top - bottom) + 1;
  auto sideAt = [&](double m) { return static_cast<int32_t>(std::ceil(extent / m)) + 2; };
  if (sideAt(f.Multiplier) > kMaxFreeDrawSide) {
    // Solves for the scale that fits, rounded up to a tenth. An extent of 10000 gives 2.5 and a
    // side of 4002. The loop below catches what floating-point rounding may still leave over.
    f.Multiplier = std::ceil(10.0 * extent / (kMaxFreeDrawSide - 2)) / 10.0;
    while (sideAt(f.Multiplier) > kMaxFreeDrawSide) f.Multiplier += 0.1;
  }
  f.Position = {static_cast<int32_t>(left), static_cast<int32_t>(bottom)};
  f.Side = sideAt(f.Multiplier);
  return f;
}

QImage RenderFreeDraw(const TFreeDrawLayer& aLayer, const TFreeDrawFrame& aFrame) {
  QImage image(aFrame.Side, aFrame.Side, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The drawing scale is pixels per font unit, the inverse of the multiplier. The background
  // colour matches the white fill, so erased parts look like empty paper.
  aLayer.Draw(painter, aFrame.Scroll(), 1.0 / aFrame.Multiplier, qRgb(255, 255, 255), qRgb(0, 0, 0));
  painter.end();
  return image;
}

}  // namespace qm
