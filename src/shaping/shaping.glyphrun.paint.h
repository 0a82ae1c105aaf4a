#pragma once
// Painting a laid-out glyph run: every glyph at its pen position with the
// run's colours, underline and strikethrough from the segment's metrics,
// within a time budget.
#include <QImage>

#include <cstdint>
#include <functional>

#include "fontdata/fontdata.records.h"
#include "geometry/geometry.composites.h"

namespace qm {

class TDrawCanvas;
class TGlyphPositioning;
class TGlyphPositioningList;
class TGlyphRun;

// One glyph of a run; nothing for a line break, a glyph without a layer or
// a font that is changing.
void DrawGlyphPositioning(TDrawCanvas& aCanvas, const TGlyphPositioning& aPositioning,
                          const TOutlineDrawOptions& aOptions, const TOutlinePositionScaleTransformData& aData);

struct TGlyphRunPaintOptions {
  // Milliseconds of a steady clock unless replaced.
  std::function<int64_t()> Clock;
  // Past this many glyphs and this much time the rest is left undrawn.
  int32_t GlyphBudget = 200;
  int64_t TimeBudgetMs = 1000;
};

struct TGlyphRunPaintResult {
  int32_t Count = 0;  // glyph positions processed
  bool Cut = false;   // the budget stopped the drawing
};

// aFilter (optional) holds the selected glyphs. The background is drawn
// once; glyphs never clear each other.
TGlyphRunPaintResult PaintGlyphRun(QImage& aBitmap, TGlyphRun& aRun, const TGlyphPositioningList* aFilter,
                                   double aScale, TOutlineDrawOptions aOptions, const TGlyphRunColors& aColors,
                                   const TGlyphRunPaintOptions& aPaint = {});
// The run into a picture through a pooled image; without FillBackground the
// picture's pixels are the background. 0 for an empty picture.
TGlyphRunPaintResult DrawGlyphRunOnBitmap(QImage& aBitmap, TGlyphRun& aRun, const TGlyphPositioningList* aFilter,
                                          double aScale, const TOutlineDrawOptions& aOptions,
                                          const TGlyphRunColors& aColors, const TGlyphRunPaintOptions& aPaint = {});

}  // namespace qm
