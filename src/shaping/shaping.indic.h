#pragma once
// The steps of the Indic plan for the nine Indic scripts: each character's
// Indic category and position, the syllables a finite grammar cuts the
// glyphs into (the per-syllable features match only within one), and the
// dotted circles that go where a vowel sequence would look like another
// vowel and into every broken cluster. Glyphs are not reordered and no
// feature masks are set: the masked features may act on every glyph.
#include <QString>
#include <cstdint>
#include <vector>

namespace qm {

class TScriptSegment;

// Categories (the glyph state's IndicCategory); values not listed stand for
// characters of neighbouring scripts and take part in no syllable.
namespace indiccat {
inline constexpr uint8_t X = 0, C = 1, V = 2, N = 3, H = 4, ZWNJ = 5, ZWJ = 6, M = 7, SM = 8, A = 9, PLACEHOLDER = 10,
                         DOTTEDCIRCLE = 11, RS = 12, MPst = 13, Repha = 14, Ra = 15, CM = 16, Symbol = 17, CS = 18,
                         SMPst = 57;
}  // namespace indiccat

// Positions (the glyph state's IndicPosition).
namespace indicpos {
inline constexpr uint8_t START = 0, RA_TO_BECOME_REPH = 1, PRE_M = 2, PRE_C = 3, BASE_C = 4, AFTER_MAIN = 5,
                         ABOVE_C = 6, BEFORE_SUB = 7, BELOW_C = 8, AFTER_SUB = 9, BEFORE_POST = 10, POST_C = 11,
                         AFTER_POST = 12, SMVD = 13, END = 14;
}  // namespace indicpos

// The low nibble of a syllable byte; the high one is the serial, 1 to 15.
enum class TIndicSyllableType : uint8_t { istConsonant, istVowel, istStandalone, istSymbol, istBroken, istNonIndic };

// Category in the low byte, position in the high byte; "X" at "END" for a
// code point the table does not hold.
uint16_t IndicCategoryAndPosition(int32_t aCodePoint);
// The names the trace and the glyph information show; unnamed values as
// their number.
QString IndicCategoryName(uint8_t aCategory);
QString IndicPositionName(uint8_t aPosition);
QString SyllableTypeName(uint8_t aType);

// One syllable byte per category (serial * 16 + type); true when a broken
// cluster was found.
bool FindSyllables(const std::vector<uint8_t>& aCategories, std::vector<uint8_t>& aSyllables);

// Where the dotted circle of a broken cluster goes: Index, after any
// leading Repha of the cluster that starts at Source.
struct TIndicDottedCircle {
  int32_t Index = 0;
  int32_t Source = 0;
  bool operator==(const TIndicDottedCircle&) const = default;
};
std::vector<TIndicDottedCircle> FindBrokenClusters(const std::vector<uint8_t>& aSyllables,
                                                   const std::vector<uint8_t>& aCategories);

// The positions in aCodePoints before which a dotted circle goes, for the
// script of that row of the Indic tag table (-1 or another row: none).
std::vector<int32_t> FindVowelConstraints(int32_t aScriptIndex, const std::vector<int32_t>& aCodePoints);

// ---- the steps on a segment

// Every glyph's category and position from its character.
void SetIndicProperties(TScriptSegment& aScriptSegment);
// Cuts the glyphs into syllables, traced under "Syllables" up to the break
// point; answers whether a broken cluster exists.
bool SetupIndicSyllables(TScriptSegment& aScriptSegment);
// A dotted circle before the second part of every vowel sequence that
// looks like another vowel (the font's first glyph, kept out of GSUB, when
// it has no U+25CC).
void InsertVowelConstraintDottedCircles(TScriptSegment& aScriptSegment);
// A dotted circle in every broken cluster; none when the font lacks U+25CC.
void InsertBrokenClusterDottedCircles(TScriptSegment& aScriptSegment);

}  // namespace qm
