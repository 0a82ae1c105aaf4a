#include "document/fontcontainer.h"

#include "document/glyphcontainer.h"

// The font container as shaping sees it: each answer is the document's own.

namespace qm {

int32_t TFontContainer::ShapingSafeLineHeight(const TVariationMetrics& aActiveMetrics) const {
  return GetSafeLineHeight(aActiveMetrics);
}

bool TFontContainer::ShapingGlyphByCodepoint(int64_t aCodePoint, TGlyphContainer*& aGlyph) {
  return GlyphByCodepoint(aCodePoint, aGlyph);
}

bool TFontContainer::ShapingGlyphFromDefinition(const QString& aText, TGlyphContainer*& aGlyph) {
  return GlyphFromDefinition(aText, aGlyph);
}

bool TFontContainer::ShapingGlyphFromStableId(int64_t aStableId, TGlyphContainer*& aGlyph) {
  return GlyphFromStableId(aStableId, aGlyph);
}

TGlyphContainer* TFontContainer::ShapingVariationGlyph(int32_t aBase, int32_t aSelector) {
  return UniVarSequences().VariationGlyph(aBase, aSelector);
}

namespace {

// The document's glyphs as shaping sees them.
class TDocumentShapingGlyphs final : public IShapingGlyphs {
 public:
  const QString& GlyphNameOf(const TGlyphContainer* aGlyph) const override { return aGlyph->Name(); }
  int64_t GlyphStableIdOf(const TGlyphContainer* aGlyph) const override { return aGlyph->StableId(); }
  int32_t GlyphIndexOf(const TGlyphContainer* aGlyph) const override { return aGlyph->GlyphIndex(); }
  int32_t GlyphFirstCodePointOf(const TGlyphContainer* aGlyph) const override { return aGlyph->FirstCodePoint(); }
  int32_t GlyphPreferredCodePointOf(TGlyphContainer* aGlyph) override { return aGlyph->PreferredCodePoint(); }
  TGlyphOpenTypeType GlyphOTTypeOf(const TGlyphContainer* aGlyph) const override { return aGlyph->OTType(); }
  TGlyphOpenTypeType GlyphOTTypeUsedOf(const TGlyphContainer* aGlyph) const override { return aGlyph->OTTypeUsed(); }
  TGlyphLayers& GlyphLayersOf(const TGlyphContainer* aGlyph) override { return aGlyph->Layers(); }
  bool GlyphFontIsMutating(const TGlyphContainer* aGlyph) const override {
    const TFontContainer* font = aGlyph->FontContainer();
    return font && font->IsMutating();
  }
  const TBaseLayer* GlyphDefaultLayerOf(const TGlyphContainer* aGlyph) override {
    TFontContainer* font = aGlyph->FontContainer();
    return font ? font->FontMasters().DefaultMaster() : nullptr;
  }
  TGlyphDrawMode GlyphDrawModeOf(const TGlyphContainer* aGlyph, TGlyphDrawMode aMode) const override {
    return aGlyph->ModeNormalized(aMode);
  }
  int32_t GlyphColorCountOf(const TGlyphContainer* aGlyph) const override { return aGlyph->ColorGlyphs().Count(); }
  TGlyphContainer* GlyphColorMemberOf(const TGlyphContainer* aGlyph, int32_t aIndex) const override {
    return aGlyph->ColorGlyphs().Items(aIndex).fGlyph;
  }
};

TDocumentShapingGlyphs gDocumentShapingGlyphs;

}  // namespace

IShapingGlyphs* TFontContainer::DocumentShapingGlyphs() { return &gDocumentShapingGlyphs; }

}  // namespace qm
