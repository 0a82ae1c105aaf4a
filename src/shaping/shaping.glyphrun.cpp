#include "shaping/shaping.glyphrun.h"

namespace qm {

TGlyphPositioning* TScriptSegment::Add(std::unique_ptr<TGlyphPositioning> aPositioning) {
  aPositioning->fScriptSegment = this;
  fItems.push_back(std::move(aPositioning));
  return fItems.back().get();
}

TGlyphPositioning* TScriptSegment::Add(TGlyphContainer* aGlyph, TSmartChar* aSmartChar) {
  auto positioning = std::make_unique<TGlyphPositioning>();
  positioning->fGlyph = aGlyph;
  positioning->fSmartChar = aSmartChar;
  return Add(std::move(positioning));
}

}  // namespace qm
