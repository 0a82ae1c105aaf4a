#pragma once
// The font's values that are computed from its glyphs and characters, not
// edited: the maximum-profile counts, the horizontal and vertical extremes,
// the font bounding box, the first and last character, the average width, the
// break character, and the OS/2 Unicode-range and code-page bits.
//
// Ties keep the glyph with the lower index; a document without glyphs or
// characters gives zeros with indexes -1.
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/ranges.unicode.h"

namespace qm {

class TBaseLayer;
class TCharacterContainer;
class TFontContainer;

struct TCharRangeInfo {
  int32_t CountDefined = 0;
  int32_t CountUndefined = 0;
};

// The characters of a code-point range, filled on request; not owned.
class TCharacterRange : public std::vector<TCharacterContainer*> {};

// One block a Unicode-range bit stands for.
struct TUnicodeRangeBlock {
  uint8_t Bit;
  int32_t First;
  int32_t Last;
};
// The blocks of the OS/2 Unicode-range bits (version 4 and later), as tested:
// bit 0 is U+0020..U+007E and bit 1 U+00A0..U+00FF; bits 57, 60 and 90 are
// tested by their own rule and have no entry.
const std::vector<TUnicodeRangeBlock>& UnicodeRangeBlocks();

// aLayer: the design-space layer whose glyph layers are measured (stored or
// interpolated); nullptr stands for the shown location.
TCalculatedProperties CalcCalculatedProperties(TFontContainer& aFont, const TBaseLayer* aLayer);
TBoundingBoxInfo CalculateFontBoundingBox(TFontContainer& aFont, const TBaseLayer* aLayer);
// The lowest and highest code point mapped to a glyph other than glyph 0,
// with their glyph indexes; 0, 0, -1, -1 when there is none.
void GetMinMaxIndexValues(TFontContainer& aFont, int32_t& aFirstIndex, int32_t& aLastIndex,
                          int32_t& aFirstCharIndexIndex, int32_t& aLastCharIndexIndex);
// AvgCharWidth at the default master.
int32_t CalculateAvgCharWidth(TFontContainer& aFont);

// Characters from max(start, U+0020) to end, defined and undefined; both 0 in
// a symbol font. aCharacterRange, when given, gets the characters appended.
TCharRangeInfo GetCharacterRangeEx(TFontContainer& aFont, int64_t aCodepointStart, int64_t aCodepointEnd,
                                   TCharacterRange* aCharacterRange);
int32_t GetCharacterRange(TFontContainer& aFont, int64_t aCodepointStart, int64_t aCodepointEnd,
                          TCharacterRange* aCharacterRange);
// The font maps defined characters to at least a hundredth of the range.
bool SupportsCharacterRange(TFontContainer& aFont, int64_t aCodepointStart, int64_t aCodepointEnd);
TUnicodeRanges CalculatedUnicodeRanges(TFontContainer& aFont);
// The Unicode and code-page ranges into the global metrics (also after the
// document's ConvertToSymbolEx and ConvertToUnicodeEx).
void AutoCalcCharRanges(TFontContainer& aFont);

}  // namespace qm
