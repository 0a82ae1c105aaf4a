#pragma once
// The decomposed outline of a glyph at a master, as the stem, zone and
// optical measurements read it, in a scratch layer that leaves the glyph
// alone. A composite whose components nest deeper than kMaxComponentDepth
// (one that refers to itself, directly or through others) is not
// decomposed: decomposing it would never end.
#include <memory>

namespace qm {

class TBaseLayer;
class TFontMaster;
class TGlyphContainer;
class TGlyphLayerTemp;

constexpr int kMaxComponentDepth = 32;

// Whether the glyph's components, followed through each member's layer for
// aLayer (else its default master layer), nest deeper than aLimit.
bool ComponentsNestTooDeep(const TGlyphContainer& aGlyph, const TBaseLayer* aLayer, int aLimit = kMaxComponentDepth);

// A scratch layer at aMaster's location holding the glyph's outline there
// with its components decomposed; null, with aTooDeep set, for a glyph whose
// components nest too deep.
std::unique_ptr<TGlyphLayerTemp> DecomposedLayerAt(TGlyphContainer& aGlyph, TFontMaster& aMaster, bool& aTooDeep);
// The same at any layer (a master or an interpolated location).
std::unique_ptr<TGlyphLayerTemp> DecomposedLayerAt(TGlyphContainer& aGlyph, const TBaseLayer* aLayer,
                                                   TFontMaster* aHint, bool& aTooDeep);

}  // namespace qm
