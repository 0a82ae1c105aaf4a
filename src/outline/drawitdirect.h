#pragma once
// The off-screen glyph renderer: outlines, layers and their metrics drawn
// anti-aliased with QPainter into 32-bit images, borrowed from the bitmap
// pool where a picture is drawn into, with integer supersampling.
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <memory>

#include "fontdata/fontdata.records.h"
#include "foundation/utils.exceptions.h"
#include "geometry/geometry.composites.h"
#include "geometry/geometry.selections.h"

class QByteArray;

namespace qm {

QM_DECLARE_EXCEPTION(EDrawItDirect, Exception)

class TBaseGlyphLayer;
class TGlyphLayerNew;
class TOutlineElements;

// A drawing surface over an image. Scenes nest: an inner BeginScene inside
// an open one shares its painter, so a routine that opens its own scene can
// run inside a caller's.
class TDrawCanvas {
 public:
  explicit TDrawCanvas(QImage& aImage) : fImage(aImage) {}
  ~TDrawCanvas();
  TDrawCanvas(const TDrawCanvas&) = delete;
  TDrawCanvas& operator=(const TDrawCanvas&) = delete;

  // False, and no scene, for an empty image.
  bool BeginScene();
  void EndScene();
  bool InScene() const { return fDepth > 0; }
  // Only inside a scene.
  QPainter& Painter();
  int Width() const { return fImage.width(); }
  int Height() const { return fImage.height(); }
  QImage& Image() { return fImage; }

 private:
  QImage& fImage;
  std::unique_ptr<QPainter> fPainter;
  int fDepth = 0;
};

// A scene for one scope; Active() is false when it could not begin.
class TCanvasScene {
 public:
  explicit TCanvasScene(TDrawCanvas& aCanvas) : fCanvas(aCanvas), fActive(aCanvas.BeginScene()) {}
  ~TCanvasScene() {
    if (fActive) fCanvas.EndScene();
  }
  TCanvasScene(const TCanvasScene&) = delete;
  TCanvasScene& operator=(const TCanvasScene&) = delete;
  bool Active() const { return fActive; }

 private:
  TDrawCanvas& fCanvas;
  bool fActive;
};

QColor ToQColor(TAlphaColor aColor);

// A stroke width in pixels, never below 1; small renderings widen it.
float ScaledStrokeWidth(float aWidth, const TOutlinePositionScaleTransformData& aData);

// The whole element list: background, metrics, outline, underline and
// strikethrough, nodes. An outline mode other than the three drawing ones
// raises "Invalid GlyphOutlineMode" before anything is drawn.
void DrawElementsOnCanvas(TDrawCanvas& aCanvas, const TOutlineElements& aElements, TOutlineDrawOptions aOptions,
                          TOutlinePositionScaleTransformData aData);
// The outline, underline, strikethrough and nodes as paths on any painter
// (a printer's or a PDF's keeps them as vectors); no background and no
// metrics lines. The same outline-mode check.
void PaintElementsAsPaths(QPainter& aPainter, const TOutlineElements& aElements, const TOutlineDrawOptions& aOptions,
                          const TOutlinePositionScaleTransformData& aData);
// Whether aPainter draws on a device that keeps vectors (a printer, a PDF,
// a picture, SVG) rather than pixels.
bool PaintsVectors(const QPainter& aPainter);
// Only the elements whose indexes the selection holds; nodes of every path.
void DrawSelectedElementsOnCanvas(TDrawCanvas& aCanvas, const TOutlineElements& aElements,
                                  const TElementSelection& aSelection, TOutlineDrawOptions aOptions,
                                  TOutlinePositionScaleTransformData aData);
// Only with FillBackground: the image cleared to the background colour, and
// the tag colours over it.
void DrawBackground(TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions);
// The background and the metrics lines alone.
void DrawBackgroundAndMetrics(TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions,
                              const TOutlinePositionScaleTransformData& aData);

// Background and metrics, then the document through the SVG colour-glyph
// renderer (svgglyphrenderer); false without a document or when the
// renderer drew nothing.
bool DrawSVGGlyphOnCanvas(TDrawCanvas& aCanvas, const QByteArray& aDocument, uint32_t aUnitsPerEm,
                          const std::vector<TAlphaColor>& aPalette, TAlphaColor aForeground,
                          const TOutlineDrawOptions& aOptions, const TOutlinePositionScaleTransformData& aData);

// A layer as a glyph of a run draws it: a plain or temporary layer by
// itself, another with its masks and decorations applied.
void DrawLayerOnCanvas(TDrawCanvas& aCanvas, TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions,
                       const TOutlinePositionScaleTransformData& aData);
// The layer into a picture through a pooled image; without FillBackground
// the picture's pixels are the background. Nothing for an empty picture or
// a font that is changing.
void DrawLayerOnBitmap(QImage& aBitmap, TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions,
                       const TOutlinePositionScaleTransformData& aData);
// The same drawn aFactor times larger and box-filtered down.
void DrawLayerSupersampled(QImage& aBitmap, TGlyphLayerNew& aLayer, int aFactor, const TOutlineDrawOptions& aOptions,
                           TOutlinePositionScaleTransformData aData);

// The program-wide supersampling of flattened layers: the factor (3), and
// the method: 2 draws through the supersampled layer drawing, 1 into an
// enlarged picture resampled down, anything else not at all.
int SuperSampleFactor();
void SetSuperSampleFactor(int aValue);
int SuperSampleMethod();
void SetSuperSampleMethod(int aValue);

// The picture stretched onto aRect of the painter, replacing what is there.
void StretchBitmapToCanvas(QPainter& aPainter, const QRect& aRect, const QImage& aBitmap);
// aSource box-filtered into aTarget's size, opaque.
void ResampleBitmap(QImage& aTarget, const QImage& aSource);

QRectF OffsetRectByHalf(const QRectF& aRect, float aWidth);
QPointF OffsetPointByHalf(const QPointF& aPoint, float aWidth);

// One throw-away drawing, so the first real one does not pay for set-up.
void WarmUpDrawing();

}  // namespace qm
