/*
 * Walks from an outline object up through its owners to the glyph or font, giving null at the
 * first missing link. The decoration pair instead reads and writes a stored link, and the setter
 * fills link and name together so they agree.
 */
#include "outline/outlineaccessors.h"

#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "variations/variations.glyphs.h"
#include "variations/variations.layerinterpolators.h"

namespace qm {

TGlyphCore* GlyphOfElements(const TOutlineElements& aElements) { return aElements.Glyph(); }

TFontCore* FontOfElements(const TOutlineElements& aElements) {
  // The parent comes under a general type, so the cast gives null for a list owned by something
  // other than an outline.
  const auto* outline = dynamic_cast<const TOutlineBase*>(aElements.Parent());
  const TBaseGlyphLayer* layer = outline ? outline->Parent() : nullptr;
  return layer ? FontOfLayer(*layer) : nullptr;
}

TGlyphCore* GlyphOfOutline(const TOutlineBase& aOutline) {
  const TBaseGlyphLayer* layer = aOutline.Parent();
  return layer ? layer->Glyph() : nullptr;
}

TGlyphCore* GlyphOfDecoration(const TPathDecoration& aDecoration) { return aDecoration.Glyph; }

void SetDecorationGlyph(TPathDecoration& aDecoration, IVariationGlyph* aGlyph) {
  aDecoration.Glyph = aGlyph ? aGlyph->VariationGlyphContainer() : nullptr;
  aDecoration.SetGlyphName(aGlyph ? aGlyph->GlyphName() : QString());
}

}  // namespace qm
