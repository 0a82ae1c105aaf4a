/*
 * Forwards glyph and read-only queries to the font core, treating a null font as an empty,
 * writable document, except in DocumentGlyph, which has no glyph to return then and raises the
 * index error.
 */
#include "layout/featureset.document.h"

#include "foundation/utils.exceptions.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"

namespace qm {

int32_t DocumentGlyphCount(const TFontCore* aFont) { return aFont ? aFont->Count() : 0; }

TGlyphCore* DocumentGlyph(const TFontCore* aFont, int32_t aGlyphId) {
  if (!aFont) RaiseListIndexError(aGlyphId);
  return aFont->Items(aGlyphId);
}

bool DocumentValidGlyphId(const TFontCore* aFont, int32_t aGlyphId) {
  return aFont && aFont->ValidGlyphId(aGlyphId);
}

TGlyphCore* DocumentGlyphWithIndex(const TFontCore* aFont, int32_t aGlyphId) {
  // The range check comes before Items, so an id out of range gives nullptr instead of reaching
  // the list.
  if (!aFont || aFont->DirtyGlyphIndexes() || !aFont->ValidGlyphId(aGlyphId)) return nullptr;
  TGlyphCore* glyph = aFont->Items(aGlyphId);
  return glyph && glyph->GlyphIndex() == aGlyphId ? glyph : nullptr;
}

bool DocumentGlyphByName(const TFontCore* aFont, const QString& aName, TGlyphCore*& aGlyph) {
  aGlyph = nullptr;
  return aFont && const_cast<TFontCore*>(aFont)->GlyphByName(aName, aGlyph);
}

bool DocumentIsReadOnly(const TFontCore* aFont) { return aFont && aFont->IsReadOnly(); }

}  // namespace qm
