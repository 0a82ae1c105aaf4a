// A layer drawn: its background layer, its outline, its colour layers or
// its SVG glyph, plainly or as a flattened copy with components, strokes
// and masks applied, supersampled on screens of low resolution.
#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>
#include <utility>

#include "fontdata/fontglobalmetrics.h"
#include "geometry/geometry.curves.h"
#include "outline/bitmappool.h"
#include "outline/contouroperations.h"
#include "outline/drawitdirect.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/strokeexpand.schedule.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The merge engine takes no time limit; the value is handed on for when it does.
constexpr int kFlattenTimeout = 10000;

TGlyphDrawMode NormalizedMode(const TBaseGlyphLayer& aLayer, TGlyphDrawMode aMode) {
  if (TGlyphCore* glyph = aLayer.Glyph()) return glyph->ModeNormalized(aMode);
  return aMode == TGlyphDrawMode::gdmColorIfAvailable ? TGlyphDrawMode::gdmMonochrome : aMode;
}

bool IsColorMode(TGlyphDrawMode aMode) { return aMode != TGlyphDrawMode::gdmMonochrome; }

TFontMaster* DefaultMasterOf(TFontCore* aFont) { return aFont ? aFont->FontMasters().DefaultMaster() : nullptr; }

// Where a copy of aLayer stands: its own location, else the font's default
// master's; false when it has neither. The hint is the base layer when that
// is a master.
bool LocationOf(const TGlyphLayerNew& aLayer, TVarTuple& aTuple, TFontMaster*& aMasterHint) {
  const TBaseLayer* base = aLayer.BaseLayer();
  TFontMaster* defaultMaster = DefaultMasterOf(aLayer.Font());
  if (!base && !defaultMaster) return false;
  aTuple = base ? base->GetTuple() : defaultMaster->GetTuple();
  // A layer at a location of its own (a moving copy, an interpolated layer)
  // has no master to hint.
  aMasterHint = base ? dynamic_cast<TFontMaster*>(const_cast<TBaseLayer*>(base)) : nullptr;
  return true;
}

// The decorations a plain drawing shows: the layer's own, else those of its
// glyph's default master layer.
const TPathDecorations* ShownDecorations(TGlyphLayerNew& aLayer) {
  if (!aLayer.PathDecorations().IsEmpty()) return &aLayer.PathDecorations();
  TGlyphLayers* owner = aLayer.Owner();
  TGlyphLayerMaster* master = owner ? owner->DefaultMaster() : nullptr;
  if (master && master != &aLayer && !master->PathDecorations().IsEmpty()) return &master->PathDecorations();
  return nullptr;
}

}  // namespace

std::unique_ptr<TGlyphLayerTemp> TGlyphLayerNew::DecoratedCopy(const TPathDecorations& aDecorations,
                                                               const TVarTuple& aTuple, TFontMaster* aMasterHint) {
  if (aDecorations.IsEmpty()) return nullptr;
  auto temp = std::make_unique<TGlyphLayerTemp>(fOwner, aTuple, aMasterHint);
  temp->Outline().Assign(Outline());
  temp->PathDecorations().Assign(aDecorations);
  ContourOperations().DecomposeDecorations(*temp);
  return temp;
}

void TBaseGlyphLayer::DrawOnBitmap(TDrawCanvas& aCanvas, TOutlineDrawOptions aOptions,
                                   TOutlinePositionScaleTransformData aData) {
  const TGlyphDrawMode requested = aOptions.GlyphDrawMode;
  const TGlyphDrawMode mode = NormalizedMode(*this, requested);
  TCanvasScene scene(aCanvas);
  if (!scene.Active()) return;
  auto* layer = dynamic_cast<TGlyphLayerNew*>(this);
  // Only an existing background is drawn: drawing must not add one.
  TBackgroundLayer* background = layer && aOptions.ShowBackground ? layer->BackgroundIfExists() : nullptr;
  if (background && background->Outline().Elements().Count() > 0) {
    TOutlineDrawOptions o = aOptions;
    o.LineColor = SetAlphaByte(o.LineColor, 60);
    o.FillColor = SetAlphaByte(o.FillColor, 60);
    o.SuppressDecorations = true;
    o.ShowBackground = false;
    o.ShowNodes = aOptions.ShowBackgroundNodes;
    if (o.ShowNodes) o.NodeColor = MakeAlphaColor(128, 128, 128, 120);
    background->Outline().DrawOnBitmap(aCanvas, o, aData);
    // The background and metrics are drawn; clearing again would wipe the
    // background layer away.
    aOptions.FillBackground = false;
    aOptions.ShowMetrics = false;
  }
  switch (mode) {
    case TGlyphDrawMode::gdmMonochrome: {
      // Decorations are drawn as the contours they stand for, from a copy:
      // the layer keeps them.
      const TPathDecorations* decorations = layer && !aOptions.SuppressDecorations ? ShownDecorations(*layer) : nullptr;
      TVarTuple tuple;
      TFontMaster* hint = nullptr;
      if (decorations && LocationOf(*layer, tuple, hint)) {
        if (std::unique_ptr<TGlyphLayerTemp> temp = layer->DecoratedCopy(*decorations, tuple, hint)) {
          temp->Outline().DrawOnBitmap(aCanvas, aOptions, aData);
          break;
        }
      }
      Outline().DrawOnBitmap(aCanvas, aOptions, aData);
      break;
    }
    case TGlyphDrawMode::gdmColorCOLR:
    case TGlyphDrawMode::gdmColorDev:
      aOptions.DrawLine = requested == TGlyphDrawMode::gdmColorDev;
      if (Font())
        if (TGlyphCore* glyph = Glyph()) glyph->DrawColorForm(TGlyphDrawMode::gdmColorCOLR, aCanvas, aOptions, aData);
      break;
    case TGlyphDrawMode::gdmColorSVG:
      if (Font())
        if (TGlyphCore* glyph = Glyph()) glyph->DrawColorForm(TGlyphDrawMode::gdmColorSVG, aCanvas, aOptions, aData);
      break;
    default:
      break;
  }
}

void TBaseGlyphLayer::DrawAlpha(QImage& aBitmap, const TOutlineDrawOptions& aOptions,
                                const TOutlinePositionScaleTransformData& aData) {
  DrawLayerOnBitmap(aBitmap, *this, aOptions, aData);
}

namespace {

// A picture of aRect's size: what the painter's image holds there when the
// glyph is to be drawn over it, else transparent.
QImage PictureFor(QPainter& aPainter, const QRect& aRect, bool aCopyBackground) {
  QImage picture(aRect.size(), kDrawImageFormat);
  picture.fill(Qt::transparent);
  if (!aCopyBackground) return picture;
  if (auto* image = dynamic_cast<QImage*>(aPainter.device())) {
    QPainter copy(&picture);
    copy.setCompositionMode(QPainter::CompositionMode_Source);
    copy.drawImage(QPoint(0, 0), *image, aRect);
  }
  return picture;
}

}  // namespace

void TBaseGlyphLayer::DrawCanvas(QPainter& aPainter, const QRect& aDestRect, const TOutlineDrawOptions& aOptions,
                                 TOutlinePositionScaleTransformData aData) {
  if (aDestRect.isEmpty()) return;
  QImage picture = PictureFor(aPainter, aDestRect, !aOptions.FillBackground);
  aData.Origin.X -= static_cast<float>(aDestRect.left());
  aData.Origin.Y -= static_cast<float>(aDestRect.top());
  DrawAlpha(picture, aOptions, aData);
  StretchBitmapToCanvas(aPainter, aDestRect, picture);
}

// ---- the flattened copy

std::unique_ptr<TGlyphLayerTemp> TGlyphLayerNew::BuildFlattenedTemp(bool aMasterDecorations) {
  TFontCore* font = Font();
  if (!fOwner || !Glyph() || !font) return nullptr;
  TVarTuple tuple;
  TFontMaster* hint = nullptr;
  if (!LocationOf(*this, tuple, hint)) return nullptr;
  const TPathDecorations* shown = aMasterDecorations ? ShownDecorations(*this) : nullptr;
  std::unique_ptr<TGlyphLayerTemp> temp = DecoratedCopy(shown ? *shown : PathDecorations(), tuple, hint);
  if (!temp) {
    temp = std::make_unique<TGlyphLayerTemp>(fOwner, tuple, hint);
    temp->Outline().Assign(Outline());
  }
  TOutlineElements& elements = temp->Outline().Elements();
  TElementSelection components;
  for (int i = 0; i < elements.Count(); ++i)
    if (elements.Items(i)->ElementType() == TElementType::etComponent) components.AddSelection(i);
  if (components.Count() > 0) {
    // The outline's own decomposition: the layer's would clear the element
    // selection, which a temporary layer shares with the default master.
    TElementSelection out;
    temp->Outline().Decompose(components, out);
  }
  {
    TStrokeKeepOverlapsScope keep(true);
    temp->ExpandStrokes(nullptr);
  }
  if (font->FontMasters().Count() <= 1)
    elements.RemoveOpenCornerLoops(OpenCornerMaxLeg(font->GlobalMetrics().fUnitsPerEm), nullptr);
  temp->ApplyOrderBasedMaskSubtraction(kFlattenTimeout, false);
  return temp;
}

void TGlyphLayerNew::DrawBackgroundOnBitmap(TDrawCanvas& aCanvas, TOutlineDrawOptions aOptions,
                                            const TOutlinePositionScaleTransformData& aData) {
  TBackgroundLayer* background = BackgroundIfExists();
  if (!background || IsColorMode(NormalizedMode(*this, aOptions.GlyphDrawMode))) return;
  background->Outline().DrawOnBitmap(aCanvas, aOptions, aData);
}

void TGlyphLayerNew::DrawFlattenedOnBitmap(TDrawCanvas& aCanvas, TOutlineDrawOptions aOptions,
                                           const TOutlinePositionScaleTransformData& aData) {
  if (!IsColorMode(NormalizedMode(*this, aOptions.GlyphDrawMode))) {
    if (std::unique_ptr<TGlyphLayerTemp> flat = BuildFlattenedTemp()) {
      aOptions.SuppressDecorations = true;
      flat->Outline().DrawOnBitmap(aCanvas, aOptions, aData);
      return;
    }
  }
  DrawOnBitmap(aCanvas, aOptions, aData);
}

void TGlyphLayerNew::DrawFlattenedAlpha(QImage& aBitmap, TOutlineDrawOptions aOptions,
                                        TOutlinePositionScaleTransformData aData) {
  if (IsColorMode(NormalizedMode(*this, aOptions.GlyphDrawMode))) {
    DrawAlpha(aBitmap, aOptions, aData);
    return;
  }
  const int factor = SuperSampleFactor();
  const bool supersample = aOptions.SuperSample && factor > 1 && aOptions.CurrentPPI > 0 &&
                           aOptions.CurrentPPI < 144 && aBitmap.width() > 0 && aBitmap.height() > 0;
  const int method = supersample ? SuperSampleMethod() : 0;
  if (method == 2) {
    aOptions.SuperSample = false;
    std::unique_ptr<TGlyphLayerTemp> flat = BuildFlattenedTemp();
    TOutlineDrawOptions o = aOptions;
    if (flat) o.SuppressDecorations = true;
    DrawLayerSupersampled(aBitmap, flat ? static_cast<TGlyphLayerNew&>(*flat) : *this, factor, o, aData);
    return;
  }
  if (method == 1) {
    ForceDrawFormat(aBitmap);
    QImage large(aBitmap.width() * factor, aBitmap.height() * factor, kDrawImageFormat);
    large.fill(Qt::transparent);
    if (!aOptions.FillBackground) ResampleBitmap(large, aBitmap);
    aData.Origin.X *= static_cast<float>(factor);
    aData.Origin.Y *= static_cast<float>(factor);
    aData.Scale *= factor;
    aOptions.SuperSample = false;
    DrawFlattenedAlpha(large, aOptions, aData);
    ResampleBitmap(aBitmap, large);
    return;
  }
  if (std::unique_ptr<TGlyphLayerTemp> flat = BuildFlattenedTemp()) {
    TOutlineDrawOptions o = aOptions;
    o.SuppressDecorations = true;
    flat->DrawAlpha(aBitmap, o, aData);
  } else {
    DrawAlpha(aBitmap, aOptions, aData);
  }
}

void TGlyphLayerNew::DrawFlattenedCanvas(QPainter& aPainter, const QRect& aDestRect, TOutlineDrawOptions aOptions,
                                         TOutlinePositionScaleTransformData aData) {
  if (IsColorMode(NormalizedMode(*this, aOptions.GlyphDrawMode))) {
    DrawCanvas(aPainter, aDestRect, aOptions, aData);
    return;
  }
  if (aDestRect.isEmpty()) return;
  if (PaintsVectors(aPainter)) {
    // A printer or a PDF gets the flattened outline itself: a picture per
    // glyph would make a print of a large font huge and slow.
    std::unique_ptr<TGlyphLayerTemp> flat = BuildFlattenedTemp();
    if (flat) aOptions.SuppressDecorations = true;
    aPainter.save();
    aPainter.setClipRect(aDestRect, Qt::IntersectClip);
    if (aOptions.FillBackground) aPainter.fillRect(aDestRect, ToQColor(aOptions.BackgroundColor));
    PaintElementsAsPaths(aPainter, (flat ? flat->Outline() : Outline()).Elements(), aOptions, aData);
    aPainter.restore();
    return;
  }
  QImage picture = PictureFor(aPainter, aDestRect, !aOptions.FillBackground);
  aData.Origin.X -= static_cast<float>(aDestRect.left());
  aData.Origin.Y -= static_cast<float>(aDestRect.top());
  DrawFlattenedAlpha(picture, aOptions, aData);
  StretchBitmapToCanvas(aPainter, aDestRect, picture);
}

}  // namespace qm
