/*
 * Paints a run that has already been laid out into an image. DrawGlyphRunOnBitmap copies the
 * picture into a pooled bitmap, lets PaintGlyphRun draw there and copies the result back.
 * PaintGlyphRun goes through the glyphs segment by segment, choosing colour and origin for each,
 * and draws either a missing-glyph box or the glyph's layer. It stops early once both a glyph
 * budget and a time budget are exceeded, and reports that in its result.
 */
#include "shaping/shaping.glyphrun.paint.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontglobalmetrics.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// A steady clock does not jump when the system time is set, so differences between two readings
// are reliable.
int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A font whose first glyph is a real one (a source without ".notdef"):
// a missing character is shown as the missing-glyph box the export makes for
// ".notdef", not as that glyph. The box keeps the first glyph's advance, so
// the line is laid out as it is shaped.
bool DrawMissingGlyphBox(TDrawCanvas& aCanvas, const TScriptSegment& aSegment, const TGlyphPositioning& aPositioning,
                         const TOutlineDrawOptions& aOptions, const TOutlinePositionScaleTransformData& aData) {
  // Returns true when the glyph has been dealt with and the caller must not draw it; false asks
  // for the normal drawing.
  const IShapingFont* shaping = aSegment.Font();
  if (!shaping || !shaping->IsFirstGlyph(aPositioning.fGlyph) || aPositioning.IncludeGSUB || aPositioning.fIsCurrent ||
      aPositioning.OriginalCodepoint() < 1 || aPositioning.IsNewLine())
    return false;
  TFontCore* font = shaping->ShapingDocument();
  const QString first = aPositioning.fGlyph->Name();
  if (first.isEmpty() || first == QLatin1String(".notdef")) return false;
  // The first glyph's own character is that glyph.
  TGlyphCore* mapped = nullptr;
  // A character the font really maps to its first glyph is not missing and is drawn as usual.
  if (font->GlyphByCodepoint(aPositioning.OriginalCodepoint(), mapped) && mapped == aPositioning.fGlyph) return false;
  // Returning true without drawing leaves this glyph out while the font is being changed.
  if (font->IsMutating()) return true;
  // The sizes of the ".notdef" the export makes.
  const int32_t upm = font->GlobalMetrics().fUnitsPerEm;
  int32_t height = font->FontMasters().DefaultMaster() ? font->FontMasters().DefaultMaster()->Metrics().CapHeight : 0;
  // A cap height below a quarter of the em, including the 0 used without a default master, gives
  // way to 0.7 em: 700 for 1000 units.
  if (upm / 4.0 > height) height = RoundToInt(upm * 0.7);
  // Comes out as a multiple of ten: a height of 700 gives 8.75, rounded to 9, so 90.
  const double thickness = RoundToInt(height * 0.0125) * 10;
  const double advance = aPositioning.AdvanceWidth();
  double width = height * 3 / 4;
  // Narrows the box to leave one thickness on each side, but not below three thicknesses, so a
  // hole remains. For height 700 the width starts at 525; an advance of 600 makes it 420, an
  // advance of 300 makes it 270.
  if (advance - 2 * thickness < width) width = std::max(advance - 2 * thickness, 3 * thickness);
  const double left = std::max(thickness, (advance - width) / 2);
  auto at = [&](double aX, double aY) {
    return QPointF(aData.Origin.X + aData.Scale * aX, aData.Origin.Y - aData.Scale * aY);
  };
  QPainterPath frame;
  // With the odd-even rule the inner rectangle cuts a hole in the outer one, leaving a frame.
  frame.setFillRule(Qt::OddEvenFill);
  frame.addRect(QRectF(at(left, height), at(left + width, 0)));
  frame.addRect(QRectF(at(left + thickness, height - thickness), at(left + width - thickness, thickness)));
  QPainter& painter = aCanvas.Painter();
  painter.fillPath(frame, QColor::fromRgba(aOptions.FillColor));
  return true;
}

}  // namespace

void DrawGlyphPositioning(TDrawCanvas& aCanvas, const TGlyphPositioning& aPositioning,
                          const TOutlineDrawOptions& aOptions, const TOutlinePositionScaleTransformData& aData) {
  if (aPositioning.IsNewLine()) return;
  TGlyphLayerNew* layer = aPositioning.Layer();
  if (!layer) return;
  // Outlines of a font that is being changed are not read; the glyph is skipped.
  if (aPositioning.fGlyph && aPositioning.fGlyph->FontContainer() &&
      aPositioning.fGlyph->FontContainer()->IsMutating())
    return;
  DrawLayerOnCanvas(aCanvas, *layer, aOptions, aData);
}

// aOptions is taken by value, so the changes made for each segment and glyph do not reach the
// caller.
TGlyphRunPaintResult PaintGlyphRun(QImage& aBitmap, TGlyphRun& aRun, const TGlyphPositioningList* aFilter,
                                   double aScale, TOutlineDrawOptions aOptions, const TGlyphRunColors& aColors,
                                   const TGlyphRunPaintOptions& aPaint) {
  TGlyphRunPaintResult result;
  if (aBitmap.width() < 1 || aBitmap.height() < 1) return result;
  // A caller can supply its own clock; it must return milliseconds to match TimeBudgetMs.
  const auto clock = aPaint.Clock ? aPaint.Clock : std::function<int64_t()>(&SteadyMilliseconds);
  const int64_t start = clock();
  TDrawCanvas canvas(aBitmap);
  TCanvasScene scene(canvas);
  if (!scene.Active()) return result;
  DrawBackground(canvas, aOptions);
  // The background is filled once for the whole image; left on, the option would be passed along
  // with each glyph drawn after it.
  aOptions.FillBackground = false;
  TOutlinePositionScaleTransformData data;
  data.Scale = aScale;
  for (int s = 0; s < aRun.Count(); ++s) {
    TScriptSegment* segment = aRun.Items(s);
    // A segment without a metrics instance goes on with the line sizes set by an earlier segment.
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
      // The same sum that gave the glyph its horizontal cell width, spacing adjustment included.
      aOptions.AdvanceWidth = p->AdvanceWidth() + p->fXAdvance;
      // Selection comes first, then the mark and base colours, then the plain glyph colour.
      if (!aColors.KeepFillColor) {
        aOptions.FillColor = aColors.GlyphColor;
        if (aFilter && aFilter->IndexOf(p) >= 0)
          aOptions.FillColor = aColors.SelectedColor;
        else if (aColors.UseMarkColors)
          aOptions.FillColor = p->ActsAsMark() ? aColors.MarkColor : aColors.BaseColor;
      }
      data.Origin = p->GetGlyphDrawPos();
      if (!DrawMissingGlyphBox(canvas, *segment, *p, aOptions, data)) DrawGlyphPositioning(canvas, *p, aOptions, data);
      // Counts glyphs visited, including line breaks and others for which nothing was drawn.
      ++result.Count;
      // The clock is read after every glyph, so a slow glyph counts at once.
      const bool late = clock() - start > aPaint.TimeBudgetMs;
      // Both limits must be passed: with a GlyphBudget of 100 the run can stop after glyph 101 at
      // the earliest, and a quick run is drawn to its end however long it is.
      if (result.Count > aPaint.GlyphBudget && late) {
        result.Cut = true;
        return result;
      }
    }
  }
  return result;
}

// A run cut short is still copied back, so the picture then shows the glyphs drawn up to that
// point; the result's Cut tells the caller.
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
