#pragma once
// The kerning step of laying out a composite's base components side by
// side: the font's own kern feature between two member glyphs, shaped as a
// run of the two at a layer. The component positioning of glyph outlines
// calls it for each base after the first, through the hook this unit installs
// (outline/glyphlayers.composites.h).
#include "outline/glyphlayers.composites.h"

namespace qm {

class TBaseLayer;
class TFontContainer;
class TGlyphContainer;

// aPrevious then aGlyph at aLayer, shaped with only "kern" when they make
// one script segment; zeros when they do not, when shaping leaves other
// than two glyphs, or when shaping fails (its error is not passed on).
TMemberKerning MemberPairKerning(TFontContainer& aFont, TGlyphContainer* aPrevious, TGlyphContainer* aGlyph,
                                 TBaseLayer* aLayer);

}  // namespace qm
