#pragma once
// What the glyph run's units share of the facts a record takes from its
// glyph, so a unit that keeps them can make records without asking again.
#include "shaping/shaping.glyphrun.h"

namespace qm {

// The facts SetGlyph works out for aGlyph in aScriptSegment (its class, the
// layer shown and its metrics), without its code point and Unicode data.
TGlyphRecordFacts LayerFactsOf(TScriptSegment* aScriptSegment, TGlyphContainer* aGlyph);
// Gives a record made without a glyph aGlyph, with aFacts as LayerFactsOf
// gave them: the record then equals one made with the glyph.
void TakeGlyph(TGlyphPositioning& aRecord, TGlyphContainer* aGlyph, const TGlyphRecordFacts& aFacts);

}  // namespace qm
