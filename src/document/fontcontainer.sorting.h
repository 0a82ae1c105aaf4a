#pragma once
// The keys and comparisons of the glyph sort orders. The recommended order
// keys every glyph by text: special glyphs, then letters grouped by script
// and case with accented letters after their base, marks, numbers by value,
// everything else by code point, unencoded glyphs last in their former
// order. The comparisons read the stored glyph indexes, which still hold the
// order from before a sort.
#include <QString>

#include <cstdint>

namespace qm {

class TFontContainer;
class TGlyphContainer;

// "10-1" .notdef, "10-2" .null/null/NULL, "10-3" nonmarkingreturn/CR, else empty.
QString SpecialNameSortKey(const TGlyphContainer& aGlyph);
// The key of a code point carried by aGlyph with the suffix text of a name.
QString CodepointSortKey(int32_t aCodepoint, TGlyphContainer& aGlyph, const QString& aSuffixes, bool aLigature);
QString RecommendedSortKey(TGlyphContainer& aGlyph);
// The name, "-", the index in decimal and "_".
QString SortNameTail(const TGlyphContainer& aGlyph);
// Every glyph's sort name: its key, "-1-" and its tail.
void CalcSortNames(TFontContainer& aFont);
// Glyphs used only as colour layers take their base glyph's key with "-3-".
void CalcColorMemberSortNames(TFontContainer& aFont);

// 0 .notdef, 1 null, 2 nonmarkingreturn, 3 space; -1 for no rank.
int SpecialGlyphRank(TGlyphContainer& aGlyph);
// Below, at or above 0 as a sorts before, equal to or after b; aDecided is
// false when neither glyph has a rank.
int CompareSpecialGlyphs(TGlyphContainer& a, TGlyphContainer& b, bool& aDecided);
// Named before unnamed, then ordinal, then by index.
int CompareByName(const TGlyphContainer& a, const TGlyphContainer& b);

}  // namespace qm
