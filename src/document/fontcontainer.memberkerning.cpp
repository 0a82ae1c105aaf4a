/*
 * Adapts the core-typed font and glyphs of outline's kerning hook to the document's container
 * types, so that shaping's MemberPairKerning can answer for them once the hook is installed.
 */
#include "document/fontcontainer.memberkerning.h"

#include "document/fontcontainer.h"
#include "outline/glyphlayers.composites.h"
#include "shaping/shaping.memberkerning.h"

namespace qm {

namespace {

TMemberKerning FontMemberKerning(TFontCore& aFont, TGlyphCore* aPrevious, TGlyphCore* aGlyph, TBaseLayer* aLayer) {
  return MemberPairKerning(AsFontContainer(aFont), AsGlyphContainer(aPrevious), AsGlyphContainer(aGlyph), aLayer);
}

}  // namespace

void InstallDocumentMemberKerning() { SetMemberPairKerning(&FontMemberKerning); }

}  // namespace qm
