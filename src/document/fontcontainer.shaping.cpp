#include "document/fontcontainer.h"

#include "document/glyphcontainer.h"
#include "foundation/utils.initializer.h"
#include "shaping/shaping.font.h"

// The font container as shaping sees it: each answer is the document's own.
// The glyph adapter installs while the units register; CMakeLists.txt keeps
// this unit in every program that links the document.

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

// Installed on registration rather than at Initialize: the test programs run
// no initializers and still shape.
void ShapingGlyphsInitializer(TInitializerEvent aEvent) {
  if (aEvent == TInitializerEvent::ieRegister) SetShapingGlyphs(TFontContainer::DocumentShapingGlyphs());
}

}  // namespace

IShapingGlyphs* TFontContainer::DocumentShapingGlyphs() { return &gDocumentShapingGlyphs; }

}  // namespace qm

// The symbol the linker is told to keep (src/document/CMakeLists.txt).
extern "C" const bool qm_document_shaping_glyphs = qm::RegisterUnitInitializer(&qm::ShapingGlyphsInitializer);
