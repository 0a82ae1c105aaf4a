#pragma once
// The kerning step of laying out a composite's base components side by
// side: the font's own kern feature between two member glyphs, shaped as a
// run of the two at a layer. The component positioning of glyph outlines
// calls it for each base after the first, through the hook the document
// installs (outline/glyphlayers.composites.h, document/fontcontainer.memberkerning.cpp).
#include "outline/glyphlayers.composites.h"

#include "fontdata/otspec.features.h"

namespace qm {

class TBaseLayer;
class IShapingFont;
class TGlyphCore;
class TScriptSegment;

// aPrevious then aGlyph at aLayer, shaped with only "kern" when they make
// one script segment; zeros when they do not, when shaping leaves other
// than two glyphs, or when shaping fails (its error is not passed on).
TMemberKerning MemberPairKerning(IShapingFont& aFont, TGlyphCore* aPrevious, TGlyphCore* aGlyph,
                                 TBaseLayer* aLayer);

// Applies the font's features of aTags to the segment with the plain
// driver. The layout model sets it at start-up; without it members abut.
using TMemberFeatureApplier = void (*)(IShapingFont& aFont, TScriptSegment* aSegment,
                                       TOpenTypeFeatureTagRecList& aTags);
void SetMemberFeatureApplier(TMemberFeatureApplier aApplier);

}  // namespace qm
