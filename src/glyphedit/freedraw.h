#pragma once
// The free-draw tool's strokes: round-brush paths in font units, painted over
// the glyph and, when the tool is left, rendered into a picture that the
// font manager traces into contours. Strokes are never saved.
#include <QImage>
#include <QPainterPath>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "glyphedit/glyphedit.common.h"

class QPainter;

namespace qm {

enum class TShapeDirection : uint8_t { sdUnknown, sdHor, sdVert };

constexpr int32_t kMinBrushWidth = 1;
constexpr int32_t kMaxBrushWidth = 512;

// One stroke.
class TFreeDrawShape {
 public:
  TFreeDrawShape(int32_t aBrushWidth, bool aDraw);
  void SetStartPoint(double aX, double aY) { Move(aX, aY, TShiftState()); }
  // With Shift the stroke keeps to the axis its first real movement took.
  void Move(double aX, double aY, TShiftState aShift);
  void GlobalInc();
  void GlobalDec();
  // The stroke as canvas pixels: x = Round((x - scroll.X) * scale),
  // y = -Round((y + scroll.Y) * scale).
  QPainterPath CanvasPath(const TCoordinatePoint& aScroll, double aScale) const;
  // All points at one place: the stroke is a dot of the brush's size.
  bool IsDot() const;
  QPainterPath CanvasDot(const TCoordinatePoint& aScroll, double aScale) const;
  // Round(brush width * scale), ties to even.
  double CanvasThickness(double aScale) const;
  // Paints the stroke with round caps and joins: the foreground colour, or
  // the background's when it erases.
  void Draw(QPainter& aCanvas, const TCoordinatePoint& aScroll, double aScale, QRgb aBackground,
            QRgb aForeground) const;

  const std::vector<TCoordinatePoint>& Points() const { return fShape; }
  TShapeDirection Direction() const { return fShapeDirection; }
  int32_t BrushWidth() const { return fBrushWidth; }
  bool DrawsInk() const { return fDraw; }

 private:
  std::vector<TCoordinatePoint> fShape;
  TShapeDirection fShapeDirection = TShapeDirection::sdUnknown;
  int32_t fBrushWidth;
  bool fDraw;
};

class TFreeDrawLayer {
 public:
  void Clear();
  bool IsEmpty() const { return fStrokes.empty(); }
  int32_t Count() const { return static_cast<int32_t>(fStrokes.size()); }
  const TFreeDrawShape& Stroke(int32_t aIndex) const { return *fStrokes[aIndex]; }
  // Null when there is none.
  const TFreeDrawShape* Last() const { return fStrokes.empty() ? nullptr : fStrokes.back().get(); }
  // A new stroke that becomes the current one.
  void Start(double aX, double aY, int32_t aBrushWidth, bool aDraw);
  // Extends the current stroke; nothing without one.
  void Move(double aX, double aY, TShiftState aShift);
  // The stroke in progress ends; later moves add nothing.
  void EndStroke() { fCurrentStroke = nullptr; }
  bool Drawing() const { return fCurrentStroke != nullptr; }
  void RemoveLastStroke();
  // The brush and every stroke one unit wider or narrower, within 1 .. 512.
  void GlobalInc();
  void GlobalDec();
  int32_t BrushWidth() const { return fBrushWidth; }
  void SetBrushWidth(int32_t aValue);
  // Every stroke in order, with round caps and joins.
  void Draw(QPainter& aCanvas, const TCoordinatePoint& aScroll, double aScale, QRgb aBackground,
            QRgb aForeground) const;
  // What the inking strokes cover, their brush included, in font units
  // (Bottom the least y, Top the greatest); Left > Right when none inks.
  TDoubleRect InkBounds() const;
  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  std::vector<std::unique_ptr<TFreeDrawShape>> fStrokes;
  TFreeDrawShape* fCurrentStroke = nullptr;
  int32_t fBrushWidth = 64;
};

// Where the strokes are rendered for tracing: font units per pixel, the font
// position of the picture's bottom-left corner and its side in pixels. The
// scale starts from the units per em (1.9 at 1000, 4.0 at 2048, 1.0 below
// 512); the square covers the strokes with their brush wherever they lie,
// and the scale grows only where the side would pass 4096 pixels.
struct TFreeDrawFrame {
  double Multiplier = 1.0;
  TPoint Position;
  int32_t Side = 0;
  // The scroll position that puts the square's top left at pixel (0, 0).
  TCoordinatePoint Scroll() const { return {static_cast<double>(Position.X), -(Position.Y + Side * Multiplier)}; }
};

constexpr int32_t kMaxFreeDrawSide = 4096;
TFreeDrawFrame FreeDrawFrame(int32_t aUnitsPerEm, const TDoubleRect& aInkBounds);
// The layer rendered black on white into the frame's square.
QImage RenderFreeDraw(const TFreeDrawLayer& aLayer, const TFreeDrawFrame& aFrame);

}  // namespace qm
