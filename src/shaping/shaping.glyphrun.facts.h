#pragma once
// What the glyph run's units share of the facts a record takes from its
// glyph, so a unit that keeps them can make records without asking again.
#include <cstdint>

#include "shaping/shaping.glyphrun.h"

namespace qm {

// What shaping's answers kept from line to line are drawn from, besides
// what each keys itself (a layer, a document): the Unicode tables as
// loaded, the character maps and the glyphs as edited. Such an answer holds
// while this key stands.
struct TShapingInputsKey {
  const void* Names = nullptr;
  const void* Scripts = nullptr;
  const void* Joining = nullptr;
  uint64_t UnicodeLoads = 0;
  uint64_t CharacterMapEdits = 0;
  uint64_t GlyphEdits = 0;
  bool operator==(const TShapingInputsKey&) const = default;
  // The key as things stand.
  static TShapingInputsKey Now();
};

// The facts SetGlyph works out for aGlyph in aScriptSegment (its class, the
// layer shown and its metrics), without its code point and Unicode data.
TGlyphRecordFacts LayerFactsOf(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph);
// Gives a record made without a glyph aGlyph, with aFacts as LayerFactsOf
// gave them: the record then equals one made with the glyph.
void TakeGlyph(TGlyphPositioning& aRecord, TGlyphCore* aGlyph, const TGlyphRecordFacts& aFacts);

}  // namespace qm
