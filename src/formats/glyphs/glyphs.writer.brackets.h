#pragma once
// Alternate glyphs by location as the format holds them: bracket layers. A
// feature variation of "rvrn" whose one condition lies on the first axis and
// reaches one of its ends, and whose lookups are single substitutions, is
// written as bracket layers of each substituted glyph (the format's builds
// read no other kind); it leaves the export copy's feature set, so the
// feature code does not say it twice.
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

class TFontContainer;
class TGlyphContainer;

struct TGlyphsBracket {
  TGlyphContainer* Alternate = nullptr;  // whose master layers the bracket layers are
  bool HasMin = false;                   // else the range ends at Bound
  double Bound = 0;                      // in design-space units of the first axis
};

struct TGlyphsBrackets {
  std::unordered_map<const TGlyphContainer*, std::vector<TGlyphsBracket>> ByGlyph;
  // Alternates the reader makes from the bracket layers again (named
  // "<glyph>.BRACKET" or "<glyph>.BRACKET.<n>", used nowhere else): their
  // own record is not written.
  std::unordered_set<const TGlyphContainer*> Unwritten;
};

// Takes the variations bracket layers can hold out of aCopy's feature set,
// inside the caller's update bracket.
TGlyphsBrackets TakeBracketLayers(TFontContainer& aCopy);

}  // namespace qm
