#include "layout/featureset.document.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/utils.exceptions.h"

namespace qm {

int32_t DocumentGlyphCount(const TFontContainer* aFont) { return aFont ? aFont->Count() : 0; }

TGlyphContainer* DocumentGlyph(const TFontContainer* aFont, int32_t aGlyphId) {
  if (!aFont) RaiseListIndexError(aGlyphId);
  return aFont->Items(aGlyphId);
}

bool DocumentValidGlyphId(const TFontContainer* aFont, int32_t aGlyphId) {
  return aFont && aFont->ValidGlyphId(aGlyphId);
}

TGlyphContainer* DocumentGlyphWithIndex(const TFontContainer* aFont, int32_t aGlyphId) {
  if (!aFont || aFont->DirtyGlyphIndexes() || !aFont->ValidGlyphId(aGlyphId)) return nullptr;
  TGlyphContainer* glyph = aFont->Items(aGlyphId);
  return glyph && glyph->GlyphIndex() == aGlyphId ? glyph : nullptr;
}

bool DocumentGlyphByName(const TFontContainer* aFont, const QString& aName, TGlyphContainer*& aGlyph) {
  aGlyph = nullptr;
  return aFont && const_cast<TFontContainer*>(aFont)->GlyphByName(aName, aGlyph);
}

bool DocumentIsReadOnly(const TFontContainer* aFont) { return aFont && aFont->IsReadOnly(); }

}  // namespace qm
