#include "shaping/shaping.glyphrun.paint.h"

#include <chrono>

#include "document/fontcontainer.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void DrawGlyphPositioning(TDrawCanvas& aCanvas, const TGlyphPositioning& aPositioning,
                          const TOutlineDrawOptions& aOptions, const TOutlinePositionScaleTransformData& aData) {
  if (aPositioning.IsNewLine()) return;
  TGlyphLayerNew* layer = aPositioning.Layer();
  if (!layer) return;
  const TFontContainer* font = layer->Font();
  if (font && font->IsMutating()) return;
  DrawLayerOnCanvas(aCanvas, *layer, aOptions, aData);
}

TGlyphRunPaintResult PaintGlyphRun(QImage& aBitmap, TGlyphRun& aRun, const TGlyphPositioningList* aFilter,
                                   double aScale, TOutlineDrawOptions aOptions, const TGlyphRunColors& aColors,
                                   const TGlyphRunPaintOptions& aPaint) {
  TGlyphRunPaintResult result;
  if (aBitmap.width() < 1 || aBitmap.height() < 1) return result;
  const auto clock = aPaint.Clock ? aPaint.Clock : std::function<int64_t()>(&SteadyMilliseconds);
  const int64_t start = clock();
  TDrawCanvas canvas(aBitmap);
  TCanvasScene scene(canvas);
  if (!scene.Active()) return result;
  DrawBackground(canvas, aOptions);
  aOptions.FillBackground = false;
  TOutlinePositionScaleTransformData data;
  data.Scale = aScale;
  for (int s = 0; s < aRun.Count(); ++s) {
    TScriptSegment* segment = aRun.Items(s);
    if (const TMetricsInstance* metrics = segment->MetricsInstance()) {
      const TVariationMetrics& m = metrics->Metrics();
      if (aRun.Underline()) {
        aOptions.ShowUnderline = true;
        aOptions.UnderlineThickness = m.UnderlineThickness;
        aOptions.UnderlinePosition = m.UnderlinePosition;
      }
      if (aRun.StrikeThrough()) {
        aOptions.ShowStrikethrough = true;
        aOptions.StrikethroughSize = m.StrikeoutSize;
        aOptions.StrikethroughPosition = m.StrikeoutPosition;
      }
    }
    data.Layer = segment->LayerInstance().Layer();
    for (int i = 0; i < segment->Count(); ++i) {
      const TGlyphPositioning* p = segment->Items(i);
      aOptions.AdvanceWidth = p->AdvanceWidth() + p->fXAdvance;
      if (!aColors.KeepFillColor) {
        aOptions.FillColor = aColors.GlyphColor;
        if (aFilter && aFilter->IndexOf(p) >= 0)
          aOptions.FillColor = aColors.SelectedColor;
        else if (aColors.UseMarkColors)
          aOptions.FillColor = p->ActsAsMark() ? aColors.MarkColor : aColors.BaseColor;
      }
      data.Origin = p->GetGlyphDrawPos();
      DrawGlyphPositioning(canvas, *p, aOptions, data);
      ++result.Count;
      // The clock is read after every glyph, so a slow glyph counts at once.
      const bool late = clock() - start > aPaint.TimeBudgetMs;
      if (result.Count > aPaint.GlyphBudget && late) {
        result.Cut = true;
        return result;
      }
    }
  }
  return result;
}

TGlyphRunPaintResult DrawGlyphRunOnBitmap(QImage& aBitmap, TGlyphRun& aRun, const TGlyphPositioningList* aFilter,
                                          double aScale, const TOutlineDrawOptions& aOptions,
                                          const TGlyphRunColors& aColors, const TGlyphRunPaintOptions& aPaint) {
  if (aBitmap.width() == 0 || aBitmap.height() == 0) return {};
  ForceDrawFormat(aBitmap);
  TPooledBitmap drawing(aBitmap.width(), aBitmap.height());
  // Always the picture first: the pooled image holds its last user's pixels.
  CopyBitmapPixels(aBitmap, *drawing, true);
  const TGlyphRunPaintResult result = PaintGlyphRun(*drawing, aRun, aFilter, aScale, aOptions, aColors, aPaint);
  CopyBitmapPixels(aBitmap, *drawing, false);
  return result;
}

}  // namespace qm
