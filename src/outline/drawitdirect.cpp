/*
 * Paints glyph outlines with QPainter, either on an image behind a TDrawCanvas or on a painter the
 * caller brings. The outline elements are first collected into one path of closed contours and one
 * of open contours, already mapped to canvas coordinates, then painted over background and
 * metrics, with bars and nodes last. Canvas painting needs an open scene; scenes nest, so a helper
 * may open its own inside its caller's and share one painter. The layer functions at the end work
 * on a pooled bitmap: they load the picture into it, draw, and copy the result back once the
 * canvas is gone.
 */
#include "outline/drawitdirect.h"

#include <QByteArray>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <atomic>
#include <cmath>
#include <numbers>

#include "fontdata/utils.colors.h"
#include "outline/bitmappool.h"
#include "outline/fontcore.h"
#include "outline/glyphlayer.h"
#include "outline/outlineelements.h"
#include "outline/svgglyphrenderer.h"

namespace qm {

// ---- canvas

TDrawCanvas::~TDrawCanvas() {
  // A scene left open by an exception still ends here.
  if (fPainter) fPainter->end();
}

// Only the outermost call creates the painter; inner calls just raise the depth and share it,
// along with its current state. A false return leaves the depth at 0, so an EndScene that follows
// it does nothing.
bool TDrawCanvas::BeginScene() {
  if (fDepth > 0) {
    ++fDepth;
    return true;
  }
  if (fImage.isNull() || fImage.width() == 0 || fImage.height() == 0) return false;
  fPainter = std::make_unique<QPainter>();
  if (!fPainter->begin(&fImage)) {
    // The painter must go again when it cannot start, since Painter() takes a non-null pointer as
    // an open scene.
    fPainter.reset();
    return false;
  }
  fPainter->setRenderHint(QPainter::Antialiasing, true);
  fDepth = 1;
  return true;
}

// Undoes one BeginScene. With depth 2 the first call leaves the painter running for the outer
// scene, and the second ends and destroys it, so references from Painter() are dead from then on.
void TDrawCanvas::EndScene() {
  if (fDepth == 0) return;
  if (--fDepth == 0) {
    fPainter->end();
    fPainter.reset();
  }
}

QPainter& TDrawCanvas::Painter() {
  if (!fPainter) throw EDrawItDirect(QStringLiteral("The canvas has no open scene"));
  return *fPainter;
}

// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb would replace by full
// opacity.
QColor ToQColor(TAlphaColor aColor) { return QColor::fromRgba(static_cast<QRgb>(aColor)); }

// Thins strokes when the glyph is drawn small, but never below 1. At scale 0.1 a width of 10
// becomes 10 * 4 * 0.1 = 4, and a width of 2 would give 0.8 and is held at 1. At 0.25 the factor
// reaches exactly 1, so the two branches meet without a jump.
float ScaledStrokeWidth(float aWidth, const TOutlinePositionScaleTransformData& aData) {
  if (aData.Scale < 0.25) return std::max(1.0f, static_cast<float>(aWidth * 4 * aData.Scale));
  return std::max(1.0f, aWidth);
}

namespace {

QPointF T(const TCM& aMatrix, double aX, double aY) {
  const TPointF p = MatrixTransformPointF(TCoordinatePoint{aX, aY}, aMatrix);
  return QPointF(p.X, p.Y);
}

// The paths are mapped to the canvas before they are stroked, so the width counts in the painter's
// units and does not grow with the glyph's scale.
QPen SolidPen(TAlphaColor aColor, double aWidth, Qt::PenCapStyle aCap = Qt::RoundCap,
              Qt::PenJoinStyle aJoin = Qt::RoundJoin) {
  QPen pen(ToQColor(aColor));
  pen.setWidthF(aWidth);
  pen.setStyle(Qt::SolidLine);
  pen.setCapStyle(aCap);
  pen.setJoinStyle(aJoin);
  return pen;
}

// Leaves the opacity at 1, whatever it was before; a caller that paints with another opacity has
// to set it again. FillPath does the same.
void StrokePath(QPainter& aPainter, const QPainterPath& aPath, TAlphaColor aColor, double aWidth,
                double aOpacity = 1) {
  aPainter.setOpacity(aOpacity);
  aPainter.strokePath(aPath, SolidPen(aColor, aWidth));
  aPainter.setOpacity(1);
}

void FillPath(QPainter& aPainter, const QPainterPath& aPath, TAlphaColor aColor, double aOpacity = 1) {
  aPainter.setOpacity(aOpacity);
  aPainter.fillPath(aPath, ToQColor(aColor));
  aPainter.setOpacity(1);
}

}  // namespace

// Opens its own scene, so it works both alone and nested in a larger one. It has to run before
// anything else is painted, because the fill replaces what is there.
void DrawBackground(TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions) {
  if (!aOptions.FillBackground) return;
  TCanvasScene scene(aCanvas);
  if (!scene.Active()) return;
  QPainter& p = aCanvas.Painter();
  const QRectF all(0, 0, aCanvas.Width(), aCanvas.Height());
  p.save();
  // Source mode overwrites the pixels, alpha included, so a translucent background does not mix
  // with the old picture. The restore below brings blending back for the tag colours, which lie
  // over the background.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(all, ToQColor(aOptions.BackgroundColor));
  p.restore();
  // With the layer tag included the canvas is split down the middle, glyph tag left and layer tag
  // right; otherwise the glyph tag covers it all. A colour of 0 means no tag, and that area keeps
  // the plain background.
  if (aOptions.IncludeLayerTag) {
    const double half = aCanvas.Width() / 2.0;
    if (aOptions.GlyphTagColor != 0)
      p.fillRect(QRectF(0, 0, half, aCanvas.Height()), ToQColor(aOptions.GlyphTagColor));
    if (aOptions.LayerTagColor != 0)
      p.fillRect(QRectF(half, 0, aCanvas.Width() - half, aCanvas.Height()), ToQColor(aOptions.LayerTagColor));
  } else if (aOptions.GlyphTagColor != 0) {
    p.fillRect(all, ToQColor(aOptions.GlyphTagColor));
  }
}

namespace {

// Given a right edge that lies left of its left edge, the box runs the other way round, which
// matters to a winding fill.
void AddBox(QPainterPath& aPath, double aLeft, double aTop, double aRight, double aBottom) {
  aPath.moveTo(aLeft, aTop);
  aPath.lineTo(aLeft, aBottom);
  aPath.lineTo(aRight, aBottom);
  aPath.lineTo(aRight, aTop);
  aPath.closeSubpath();
}

// Marks the advance in one of two ways: with an advance of 0 the canvas gets a faint wash and a
// hairline at the origin, otherwise the areas left of the origin and right of the advance are
// shaded. The baseline is drawn in both cases and is not slanted, since the shear keeps
// horizontals horizontal.
void DrawMetrics(TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions, const TCM& aMatrix) {
  if (!aOptions.ShowMetrics) return;
  QPainter& p = aCanvas.Painter();
  const QPointF origin = T(aMatrix, aOptions.SlantOffset, 0);
  const QRectF r(0, 0, aCanvas.Width(), aCanvas.Height());
  // The slant shears about the origin on the baseline.
  const QTransform slant = QTransform::fromTranslate(-origin.x(), -origin.y()) *
                           QTransform(1, 0, std::tan(aOptions.SlantAngle * std::numbers::pi / 180), 1, 0, 0) *
                           QTransform::fromTranslate(origin.x(), origin.y());
  // The boxes reach this far past the canvas so that the shear cannot bring their outer edges into
  // view. With y growing downwards, a SlantAngle of -12 moves a point 100 above the baseline by
  // about 21 to the right.
  constexpr double kFar = 50000;
  if (aOptions.AdvanceWidth == 0) {
    p.setOpacity(0.04);
    p.fillRect(r, ToQColor(aOptions.LineColor));
    p.setOpacity(1);
    // Only the box's right edge, at the origin, is meant to be seen as a line: the left one lies
    // kFar outside.
    QPainterPath line;
    AddBox(line, r.left() - kFar, r.top(), origin.x(), r.bottom());
    StrokePath(p, slant.map(line), aOptions.LineColor, 0.1);
  } else {
    const QPointF advance = T(aMatrix, double(aOptions.SlantOffset) + aOptions.AdvanceWidth, 0);
    QPainterPath outside;
    AddBox(outside, r.left() - kFar, r.top(), origin.x(), r.bottom());
    AddBox(outside, r.right() + kFar, r.top(), advance.x(), r.bottom());
    outside.setFillRule(Qt::WindingFill);
    FillPath(p, slant.map(outside), AdjustColorChannels(aOptions.BackgroundColor, -30), 0.4);
  }
  QPainterPath baseline;
  baseline.moveTo(r.left(), origin.y());
  baseline.lineTo(r.right(), origin.y());
  StrokePath(p, baseline, aOptions.LineColor, 0.1);
}

// Takes the paths by mutable reference because it sets their fill rule. The order matters: the
// fill goes down first, so that the outline's line stays visible on top.
void PaintOutlinePaths(QPainter& aPainter, QPainterPath& aClosed, QPainterPath& aOpen,
                       const TOutlineDrawOptions& aOptions, const TOutlinePositionScaleTransformData& aData) {
  const TAlphaColor fill = aOptions.FillColor;
  if (aOptions.GlyphOutlineMode == TGlyphOutlineMode::gomOpenContours) {
    if (aOptions.FillOutline) {
      // In this mode nothing is filled: both kinds of contour are stroked in the fill colour.
      const float width = ScaledStrokeWidth(aOptions.StrokeWidth, aData);
      StrokePath(aPainter, aClosed, fill, width);
      StrokePath(aPainter, aOpen, fill, width);
    }
  } else {
    // The fill rule travels with the path, never as a shared setting.
    const Qt::FillRule rule = aOptions.GlyphOutlineMode == TGlyphOutlineMode::gomAlternate ? Qt::OddEvenFill
                                                                                                : Qt::WindingFill;
    aClosed.setFillRule(rule);
    aOpen.setFillRule(rule);
    // Filling a path closes its open contours implicitly, which is what ocmClose asks for. In the
    // other modes an open contour gets a stroke of width 1, and none in EditMode, where the line
    // drawing below shows it instead.
    if (aOptions.FillOutline) {
      FillPath(aPainter, aClosed, fill);
      if (aOptions.OpenContourMode == TOpenContourMode::ocmClose)
        FillPath(aPainter, aOpen, fill);
      else if (!aOptions.EditMode)
        StrokePath(aPainter, aOpen, fill, 1);
    }
  }
  if (aOptions.DrawLine) {
    const float width = ScaledStrokeWidth(aOptions.PenWidth, aData);
    StrokePath(aPainter, aClosed, aOptions.LineColor, width);
    if (aOptions.EditMode) StrokePath(aPainter, aOpen, aOptions.LineColor, width);
  }
}

// The corners may come in either order, as the matrix can turn the y axis over; normalized() keeps
// the width and height from being negative.
void FillBar(QPainter& aPainter, const QPointF& a, const QPointF& b, TAlphaColor aColor) {
  aPainter.fillRect(QRectF(a, b).normalized(), ToQColor(aColor));
}

// Each bar runs from x = 0 to the advance and hangs down from its position: an underline at -100
// with a thickness of 50 covers -100 to -150 in outline coordinates.
void PaintUnderlineAndStrikethrough(QPainter& aPainter, const TOutlineDrawOptions& o, const TCM& m) {
  if (o.ShowUnderline)
    FillBar(aPainter, T(m, 0, o.UnderlinePosition),
            T(m, o.AdvanceWidth, double(o.UnderlinePosition) - o.UnderlineThickness), o.LineColor);
  if (o.ShowStrikethrough)
    FillBar(aPainter, T(m, 0, o.StrikethroughPosition),
            T(m, o.AdvanceWidth, double(o.StrikethroughPosition) - o.StrikethroughSize), o.LineColor);
}

// Elements whose AsPath() is null get no nodes. The radii are in canvas units, so nodes keep their
// size at any zoom. The pen stays at NoPen afterwards, and the callers' save and restore undo
// that.
void PaintNodes(QPainter& aPainter, const TOutlineElements& aElements, const TOutlineDrawOptions& o, const TCM& m) {
  if (!o.ShowNodes) return;
  aPainter.setPen(Qt::NoPen);
  aPainter.setBrush(ToQColor(o.NodeColor));
  for (int i = 0; i < aElements.Count(); ++i) {
    const TOutlinePath* path = aElements.Items(i)->AsPath();
    if (!path) continue;
    for (const TTrueTypePoint* point : path->Contour()) {
      const TPointF c = MatrixTransformPointF(point->Coordinate, m);
      const double radius = point->OnCurve ? o.NodeRadiusOn : o.NodeRadiusOff;
      aPainter.drawEllipse(QPointF(c.X, c.Y), radius, radius);
    }
  }
  aPainter.setBrush(Qt::NoBrush);
}

// Called before any path is built or painted, so a bad mode raises with the canvas untouched.
void CheckOutlineMode(TGlyphOutlineMode aMode) {
  if (aMode != TGlyphOutlineMode::gomWinding && aMode != TGlyphOutlineMode::gomAlternate &&
      aMode != TGlyphOutlineMode::gomOpenContours)
    throw EDrawItDirect(QStringLiteral("Invalid GlyphOutlineMode"));
}

void PaintOutlineScene(TDrawCanvas& aCanvas, const TOutlineElements& aElements, QPainterPath& aClosed,
                       QPainterPath& aOpen, const TOutlineDrawOptions& aOptions,
                       const TOutlinePositionScaleTransformData& aData) {
  if (aCanvas.Width() == 0 || aCanvas.Height() == 0) return;
  const TCM m = aData.Matrix();
  TCanvasScene scene(aCanvas);
  if (!scene.Active()) return;
  QPainter& p = aCanvas.Painter();
  // An outer scene may share this painter, so the pen and brush changed below must not outlast
  // this call.
  p.save();
  DrawBackground(aCanvas, aOptions);
  DrawMetrics(aCanvas, aOptions, m);
  PaintOutlinePaths(p, aClosed, aOpen, aOptions, aData);
  PaintUnderlineAndStrikethrough(p, aOptions, m);
  PaintNodes(p, aElements, aOptions, m);
  p.restore();
}

}  // namespace

void DrawElementsOnCanvas(TDrawCanvas& aCanvas, const TOutlineElements& aElements, TOutlineDrawOptions aOptions,
                          TOutlinePositionScaleTransformData aData) {
  CheckOutlineMode(aOptions.GlyphOutlineMode);
  QPainterPath closed;
  QPainterPath open;
  // Empty elements simply give two empty paths; background and metrics are still painted.
  aElements.AddToPath(closed, open, aOptions, aData.Matrix());
  PaintOutlineScene(aCanvas, aElements, closed, open, aOptions, aData);
}

namespace {

// A printer of 600 dots per inch or more gets the outline on its own dot
// grid: it cannot print finer, and whole numbers are what keep the print of a
// large font small (a PDF writes a fraction with nine digits).
bool PrintsOnFineDotGrid(const QPainter& aPainter) {
  const QPaintDevice* device = aPainter.device();
  if (device == nullptr || device->logicalDpiY() < 600) return false;
  const QPaintEngine* engine = aPainter.paintEngine();
  if (device->devType() != QInternal::Printer && (engine == nullptr || engine->type() != QPaintEngine::Pdf))
    return false;
  // Rounded coordinates land on whole dots only if the painter adds nothing but a whole shift. A
  // shift of 12 passes, while 12.5, a scale or a rotation does not.
  const QTransform& t = aPainter.worldTransform();
  return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
}

// Curve control points are elements too and are rounded alike, so the path keeps its structure and
// no point moves more than half a dot along either axis.
void SnapToDots(QPainterPath& aPath) {
  for (int i = 0; i < aPath.elementCount(); ++i) {
    const QPainterPath::Element e = aPath.elementAt(i);
    aPath.setElementPositionAt(i, std::round(e.x), std::round(e.y));
  }
}

}  // namespace

// Paints straight on the caller's painter, with no bitmap between, so a vector device receives
// real paths. Background and metrics are left out.
void PaintElementsAsPaths(QPainter& aPainter, const TOutlineElements& aElements, const TOutlineDrawOptions& aOptions,
                          const TOutlinePositionScaleTransformData& aData) {
  CheckOutlineMode(aOptions.GlyphOutlineMode);
  QPainterPath closed;
  QPainterPath open;
  const TCM m = aData.Matrix();
  aElements.AddToPath(closed, open, aOptions, m);
  if (PrintsOnFineDotGrid(aPainter)) {
    SnapToDots(closed);
    SnapToDots(open);
  }
  aPainter.save();
  PaintOutlinePaths(aPainter, closed, open, aOptions, aData);
  PaintUnderlineAndStrikethrough(aPainter, aOptions, m);
  PaintNodes(aPainter, aElements, aOptions, m);
  aPainter.restore();
}

// The device type is asked first and the paint engine settles the rest; a painter without an
// engine counts as not painting vectors.
bool PaintsVectors(const QPainter& aPainter) {
  if (const QPaintDevice* device = aPainter.device()) {
    const int type = device->devType();
    if (type == QInternal::Printer || type == QInternal::Picture) return true;
  }
  const QPaintEngine* engine = aPainter.paintEngine();
  if (!engine) return false;
  switch (engine->type()) {
    case QPaintEngine::Pdf:
    case QPaintEngine::Picture:
    case QPaintEngine::SVG:
    case QPaintEngine::MacPrinter:
      return true;
    default:
      return false;
  }
}

void DrawSelectedElementsOnCanvas(TDrawCanvas& aCanvas, const TOutlineElements& aElements,
                                  const TElementSelection& aSelection, TOutlineDrawOptions aOptions,
                                  TOutlinePositionScaleTransformData aData) {
  CheckOutlineMode(aOptions.GlyphOutlineMode);
  QPainterPath closed;
  QPainterPath open;
  const TCM m = aData.Matrix();
  for (int i = 0; i < aSelection.Count(); ++i) {
    const int index = aSelection.Items(i).ElementIndex;
    // Indexes outside the elements are skipped. The selection limits the paths alone: PaintNodes
    // later gets all of aElements, so nodes show for unselected paths as well.
    if (index >= 0 && index < aElements.Count()) aElements.Items(index)->AddToPath(closed, open, aOptions, m);
  }
  PaintOutlineScene(aCanvas, aElements, closed, open, aOptions, aData);
}

void DrawBackgroundAndMetrics(TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions,
                              const TOutlinePositionScaleTransformData& aData) {
  if (aCanvas.Width() == 0 || aCanvas.Height() == 0) return;
  TCanvasScene scene(aCanvas);
  if (!scene.Active()) return;
  DrawBackground(aCanvas, aOptions);
  DrawMetrics(aCanvas, aOptions, aData.Matrix());
}

// The outer scene keeps one painter open for background and glyph. False can come back after the
// background has been painted, as with an empty document, so it says that no glyph was drawn, not
// that the canvas is unchanged.
bool DrawSVGGlyphOnCanvas(TDrawCanvas& aCanvas, const QByteArray& aDocument, uint32_t aUnitsPerEm,
                          const std::vector<TAlphaColor>& aPalette, TAlphaColor aForeground,
                          const TOutlineDrawOptions& aOptions, const TOutlinePositionScaleTransformData& aData) {
  TCanvasScene scene(aCanvas);
  if (!scene.Active()) return false;
  DrawBackgroundAndMetrics(aCanvas, aOptions, aData);
  if (aDocument.isEmpty()) return false;
  return DrawSVGColorGlyph(aCanvas, aDocument, aUnitsPerEm, aPalette, aForeground, aData);
}

void StretchBitmapToCanvas(QPainter& aPainter, const QRect& aRect, const QImage& aBitmap) {
  if (aRect.isEmpty() || aBitmap.isNull()) return;
  aPainter.save();
  // Replaces the pixels under aRect, alpha included, instead of blending the bitmap over them.
  aPainter.setCompositionMode(QPainter::CompositionMode_Source);
  aPainter.drawImage(aRect, aBitmap);
  aPainter.restore();
}

// The target's existing size decides the scaling, so it must be allocated beforehand; if either
// image is empty the target stays as it was.
void ResampleBitmap(QImage& aTarget, const QImage& aSource) {
  if (aTarget.isNull() || aSource.isNull() || aTarget.width() == 0 || aTarget.height() == 0 ||
      aSource.width() == 0 || aSource.height() == 0)
    return;
  // Works on a converted copy, since the loops below read each pixel as one 32-bit word.
  const QImage source = aSource.convertToFormat(kDrawImageFormat);
  ForceDrawFormat(aTarget);
  const int sw = source.width();
  const int sh = source.height();
  const int tw = aTarget.width();
  const int th = aTarget.height();
  // A box filter: each target pixel averages the source area it covers,
  // partly covered source pixels weighted by their share. Opaque result.
  const double fx = double(sw) / tw;
  // Shrinking 5 pixels to 2 gives a step of 2.5: target 0 covers 0 to 2.5, so source pixels 0 and
  // 1 weigh 1 each and pixel 2 weighs 0.5, and its other half goes to target 1. Enlarging 2 to 4
  // gives 0.5, where each target lies within one source pixel and copies it.
  const double fy = double(sh) / th;
  for (int ty = 0; ty < th; ++ty) {
    const double y0 = ty * fy;
    // The lower limit keeps the covered span from being empty, so that some weight is always
    // gathered.
    const double y1 = std::max(y0 + 1e-9, (ty + 1) * fy);
    auto* dst = reinterpret_cast<uint32_t*>(aTarget.scanLine(ty));
    for (int tx = 0; tx < tw; ++tx) {
      const double x0 = tx * fx;
      const double x1 = std::max(x0 + 1e-9, (tx + 1) * fx);
      double sum[3] = {0, 0, 0};
      double weight = 0;
      for (int sy = int(y0); sy < sh && sy < y1; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        if (wy <= 0) continue;
        const auto* src = reinterpret_cast<const uint32_t*>(source.constScanLine(sy));
        for (int sx = int(x0); sx < sw && sx < x1; ++sx) {
          const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
          if (wx <= 0) continue;
          const double w = wx * wy;
          const uint32_t p = src[sx];
          sum[0] += w * (p & 0xFF);
          sum[1] += w * ((p >> 8) & 0xFF);
          sum[2] += w * ((p >> 16) & 0xFF);
          weight += w;
        }
      }
      // Dividing by the gathered weight gives the average; rounding and clamping keep it within a
      // byte, so it cannot spill into the next channel when shifted.
      auto channel = [&](int c) {
        return static_cast<uint32_t>(std::clamp<long>(std::lround(weight > 0 ? sum[c] / weight : 0), 0, 255));
      };
      dst[tx] = 0xFF000000u | (channel(2) << 16) | (channel(1) << 8) | channel(0);
    }
  }
}

// Moves the rectangle up and left by half the width and keeps its size: a width of 1 shifts it by
// 0.5 each way.
QRectF OffsetRectByHalf(const QRectF& aRect, float aWidth) { return aRect.translated(-aWidth / 2, -aWidth / 2); }
QPointF OffsetPointByHalf(const QPointF& aPoint, float aWidth) { return aPoint - QPointF(aWidth / 2, aWidth / 2); }

// Runs a fill, a stroke and both pixel copies once on two small images that are then dropped, so
// it changes no picture of the caller's.
void WarmUpDrawing() {
  QImage picture(10, 10, kDrawImageFormat);
  picture.fill(Qt::transparent);
  QImage drawing(10, 10, kDrawImageFormat);
  {
    // The block ends the scene and destroys the canvas before the copies below use the image.
    TDrawCanvas canvas(drawing);
    TCanvasScene scene(canvas);
    if (scene.Active()) {
      QPainter& p = canvas.Painter();
      p.save();
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(QRectF(0, 0, 10, 10), ToQColor(0xFF0000FFu));
      p.restore();
      QPainterPath ellipse;
      ellipse.addEllipse(QRectF(QPointF(2, 3), QPointF(6, 8)));
      p.fillPath(ellipse, ToQColor(0xFF0000FFu));
      p.strokePath(ellipse, SolidPen(0xFFFF0000u, 2.5));
    }
  }
  CopyBitmapPixels(picture, drawing, false);
  CopyBitmapPixels(picture, drawing, true);
}

}  // namespace qm

// ---- layers

namespace qm {

namespace {

// Shared by the whole program and usable from any thread. The two are stored separately, so a
// reader may meet a new factor with the old method; the setters accept any value unchecked.
std::atomic<int> gSuperSampleFactor{3};
std::atomic<int> gSuperSampleMethod{2};

// A layer without a font counts as not mutating, so it is still drawn.
bool FontIsMutating(const TBaseGlyphLayer& aLayer) {
  const TFontCore* font = aLayer.Font();
  return font && font->IsMutating();
}

}  // namespace

int SuperSampleFactor() { return gSuperSampleFactor.load(); }
void SetSuperSampleFactor(int aValue) { gSuperSampleFactor.store(aValue); }
int SuperSampleMethod() { return gSuperSampleMethod.load(); }
void SetSuperSampleMethod(int aValue) { gSuperSampleMethod.store(aValue); }

void DrawLayerOnCanvas(TDrawCanvas& aCanvas, TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions,
                       const TOutlinePositionScaleTransformData& aData) {
  auto* layer = dynamic_cast<TGlyphLayerNew*>(&aLayer);
  // The second cast matters: a TGlyphLayerTemp takes the plain DrawOnBitmap road even if the first
  // cast succeeds.
  if (!layer || dynamic_cast<TGlyphLayerTemp*>(&aLayer))
    aLayer.DrawOnBitmap(aCanvas, aOptions, aData);
  else
    layer->DrawFlattenedOnBitmap(aCanvas, aOptions, aData);
}

// Returns with the bitmap untouched when it is empty or the layer's font is mutating, so a caller
// cannot tell from the call whether anything was drawn.
void DrawLayerOnBitmap(QImage& aBitmap, TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions,
                       const TOutlinePositionScaleTransformData& aData) {
  if (aBitmap.width() == 0 || aBitmap.height() == 0 || FontIsMutating(aLayer)) return;
  ForceDrawFormat(aBitmap);
  TPooledBitmap drawing(aBitmap.width(), aBitmap.height());
  // Always the picture first: the pooled image holds its last user's
  // pixels, which must not show where the layer draws nothing.
  CopyBitmapPixels(aBitmap, *drawing, true);
  {
    // The canvas has to be gone, and its painter with it, before the pixels are copied back.
    TDrawCanvas canvas(*drawing);
    DrawLayerOnCanvas(canvas, aLayer, aOptions, aData);
  }
  // The last argument gives the direction: true loads the picture into the pooled image, false
  // brings the result back.
  CopyBitmapPixels(aBitmap, *drawing, false);
}

void DrawLayerSupersampled(QImage& aBitmap, TGlyphLayerNew& aLayer, int aFactor, const TOutlineDrawOptions& aOptions,
                           TOutlinePositionScaleTransformData aData) {
  if (aBitmap.width() == 0 || aBitmap.height() == 0 || aFactor < 1 || FontIsMutating(aLayer)) return;
  ForceDrawFormat(aBitmap);
  // Origin and scale grow together so the glyph keeps its place: with factor 3, origin (10, 20)
  // and scale 0.1 become (30, 60) and 0.3. aData is a copy, so the caller's values stay. aOptions
  // is passed on unscaled, widths included.
  aData.Origin.X *= static_cast<float>(aFactor);
  aData.Origin.Y *= static_cast<float>(aFactor);
  aData.Scale *= aFactor;
  // Memory and drawing grow with the square of the factor: a 100 x 50 bitmap at factor 3 is drawn
  // on 300 x 150, nine times the pixels.
  TPooledBitmap drawing(aBitmap.width() * aFactor, aBitmap.height() * aFactor);
  // The enlarged picture also overwrites what the pooled image still held, so the layer is drawn
  // over the real background.
  UpsampleBitmap(aBitmap, *drawing, aFactor);
  {
    TDrawCanvas canvas(*drawing);
    DrawLayerOnCanvas(canvas, aLayer, aOptions, aData);
  }
  DownsampleBitmap(*drawing, aBitmap, aFactor);
}

}  // namespace qm
