// A layer's view of its glyph's colour layers: the hit tests, the metrics
// check against the layers' glyphs and what the layer selection asks. Every
// colour layer's glyph is taken at this layer's location.
#include <cmath>
#include <memory>

#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"

namespace qm {

namespace {

// Visits the colour layers' glyphs at aLayer's location; aVisit answers
// whether the layer was hit.
template <class F>
bool VisitColorLayers(TBaseGlyphLayer& aLayer, bool aBackwards, TElementSelection* aGlyphs, F aVisit) {
  // Cleared before the glyph is checked, so a caller never sees hits from an earlier call.
  if (aGlyphs) aGlyphs->Clear();
  TGlyphCore* glyph = aLayer.Glyph();
  if (!glyph) return false;
  bool result = false;
  const int count = glyph->ColorLayerCount();
  for (int n = 0; n < count; ++n) {
    // Backwards, three layers are visited as 2, 1, 0, and the hits are added to aGlyphs in that
    // order. Indexes without a glyph are skipped.
    const int i = aBackwards ? count - 1 - n : n;
    TGlyphCore* member = glyph->ColorLayerGlyph(i);
    if (!member) continue;
    // The instance may own an interpolated layer, so it has to live until aVisit has returned.
    std::unique_ptr<TLayerInstance> instance = member->Layers().InstanceNeededEx(aLayer.BaseLayer());
    if (!aVisit(instance->Layer())) continue;
    result = true;
    if (aGlyphs) aGlyphs->AddSelection(i);
  }
  return result;
}

}  // namespace

// Every layer is tested, even after a hit, so that aGlyphs receives all layers under the point,
// the last one first.
bool TBaseGlyphLayer::ColorGlyphAtPos(const TCoordinatePoint& aPos, TElementSelection* aGlyphs) {
  return VisitColorLayers(*this, true, aGlyphs, [&](TGlyphLayerNew& aMember) { return aMember.OutlineAtPos(aPos); });
}

bool TBaseGlyphLayer::ColorGlyphInContour(const TContour& aContour, TElementSelection* aGlyphs) {
  return VisitColorLayers(*this, false, aGlyphs,
                          [&](TGlyphLayerNew& aMember) { return aMember.GlyphInContour(aContour); });
}

// A layer is hit only when its whole ink box lies inside the rectangle. Both boxes are normalized
// first, so a rectangle dragged in any direction works.
bool TBaseGlyphLayer::ColorGlyphInRectangle(const TDoubleRect& aRect, TElementSelection* aGlyphs) {
  TDoubleRect rect = aRect;
  rect.NormalizeRect();
  return VisitColorLayers(*this, false, aGlyphs, [&](TGlyphLayerNew& aMember) {
    TDoubleRect box = aMember.Outline().BoundingBoxInk();
    box.NormalizeRect();
    return rect.Contains(box);
  });
}

// Reports true at the first colour layer whose horizontal offset or advance width differs from
// this layer's by more than 1e-4.
bool TBaseGlyphLayer::HasColorMetricsIssues() {
  TGlyphCore* glyph = Glyph();
  if (!glyph) return false;
  const TOutlineMetrics& mine = Metrics();
  for (int32_t i = 0, n = glyph->ColorLayerCount(); i < n; ++i) {
    TGlyphCore* member = glyph->ColorLayerGlyph(i);
    if (!member) continue;
    std::unique_ptr<TLayerInstance> instance = member->Layers().InstanceNeededEx(BaseLayer());
    const TOutlineMetrics& theirs = instance->Layer().Metrics();
    if (std::abs(theirs.HorizontalOffset() - mine.HorizontalOffset()) > 1e-4 ||
        std::abs(double(theirs.IntValueAW()) - double(mine.IntValueAW())) > 1e-4)
      return true;
  }
  return false;
}

int TBaseGlyphLayer::GlyphColorLayerCount() {
  TGlyphCore* glyph = Glyph();
  return glyph ? glyph->ColorLayerCount() : 0;
}

// aBox is left untouched when false is returned, which happens without a glyph or without a layer
// glyph at aIndex.
bool TBaseGlyphLayer::GlyphColorLayerInkBox(int aIndex, TDoubleRect& aBox) {
  TGlyphCore* glyph = Glyph();
  TGlyphCore* member = glyph ? glyph->ColorLayerGlyph(aIndex) : nullptr;
  if (!member) return false;
  aBox = member->BoundingBoxInk(BaseLayer());
  return true;
}

// A layer without a glyph has no colour layers to ask about, so it is drawn in monochrome.
TGlyphDrawMode TBaseGlyphLayer::GlyphDrawModeNormalized() {
  TGlyphCore* glyph = Glyph();
  return glyph ? glyph->ModeNormalized(TGlyphDrawMode::gdmColorIfAvailable) : TGlyphDrawMode::gdmMonochrome;
}

}  // namespace qm
