#include "document/fontcontainer.h"

#include "document/glyphcontainer.h"

// The font container as shaping sees it: each answer is the document's own.

namespace qm {

int32_t TFontContainer::ShapingSafeLineHeight(const TVariationMetrics& aActiveMetrics) const {
  return GetSafeLineHeight(aActiveMetrics);
}

bool TFontContainer::ShapingGlyphFromStableId(int64_t aStableId, TGlyphCore*& aGlyph) {
  return GlyphFromStableId(aStableId, aGlyph);
}

TGlyphContainer* TFontContainer::ShapingVariationGlyph(int32_t aBase, int32_t aSelector) {
  return UniVarSequences().VariationGlyph(aBase, aSelector);
}


}  // namespace qm
