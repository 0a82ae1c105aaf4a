/*
 * Builds the four tables of Unicode-range texts at compile time from one annotated list, and looks
 * texts up in them. Each row of kRanges carries a mask of the definitions it belongs to; TableOf
 * copies the rows of one definition into an array whose size CountIn has worked out. At run time
 * UnicodeRangesForVersion picks the table for an OS/2 version, and UnicodeRangeDescription
 * searches that table for a bit. The tables never change after initialisation, so lookups share no
 * mutable state.
 */
#include "fontdata/ranges.unicode.h"

#include <cstddef>

namespace qm {
namespace {

// The definitions a text belongs to, one bit each.
constexpr uint8_t kV1 = 1;
// Each single definition has its own binary digit, so that masks can be joined with | and tested
// with &.
constexpr uint8_t kV2 = 2;
constexpr uint8_t kV3 = 4;
constexpr uint8_t kV4 = 8;
// The value is 7, for a text that was replaced in version 4. Bit 4 shows the pattern: one row with
// kUpToV3 and a second with kV4 for the longer text.
constexpr uint8_t kUpToV3 = kV1 | kV2 | kV3;
constexpr uint8_t kV2On = kV2 | kV3 | kV4;
// The value is 12, so testing it against kV3 (4) or kV4 (8) succeeds, while kV1 and kV2 give zero.
constexpr uint8_t kV3On = kV3 | kV4;
constexpr uint8_t kAll = kV1 | kV2 | kV3 | kV4;

// One text of one bit. Rows that share a bit must have masks that do not overlap, or a table would
// get two entries for that bit and a lookup would find only the first. Bit 7 has three rows, with
// masks 1, 2 and 12, so each definition gets exactly one. The masks may leave gaps: bit 8 has rows
// for kV1 and kV4 alone, so versions 2 and 3 have no text for it.
struct TAnnotatedRange {
  // The bit number, 0 to 127, counted across all four fields of TUnicodeRanges.
  uint8_t Bit;
  uint8_t Definitions;
  // Points to a string literal; the tables copy the pointer, not the text, and it stays valid for
  // the whole run.
  const char* Description;  // UTF-8
};

// Every text a bit has had, in ascending bit order, with the definitions that
// give it; each definition's table is drawn from here.
constexpr TAnnotatedRange kRanges[] = {
    {0, kAll, "Basic Latin"},
    {1, kAll, "Latin-1 Supplement"},
    {2, kAll, "Latin Extended-A"},
    {3, kAll, "Latin Extended-B"},
    {4, kUpToV3, "IPA Extensions"},
    {4, kV4, "IPA Extensions, Phonetic Extensions, Phonetic Extensions Supplement"},
    {5, kUpToV3, "Spacing Modifier Letters"},
    {5, kV4, "Spacing Modifier Letters, Modifier Tone Letters"},
    {6, kUpToV3, "Combining Diacritical Marks"},
    {6, kV4, "Combining Diacritical Marks, Combining Diacritical Marks Supplement"},
    {7, kV1, "Basic Greek"},
    {7, kV2, "Greek"},
    {7, kV3On, "Greek and Coptic"},
    {8, kV1, "Greek Symbols and Coptic"},
    {8, kV4, "Coptic"},
    {9, kV1 | kV2, "Cyrillic"},
    {9, kV3, "Cyrillic and Cyrillic Supplementary"},
    {9, kV4, "Cyrillic, Cyrillic Supplement, Cyrillic Extended-A, Cyrillic Extended-B"},
    {10, kAll, "Armenian"},
    {11, kV1, "Basic Hebrew"},
    {11, kV2On, "Hebrew"},
    {12, kV1, "Hebrew Extended (A and B blocks combined)"},
    {12, kV4, "Vai"},
    {13, kV1, "Basic Arabic"},
    {13, kV2 | kV3, "Arabic"},
    {13, kV4, "Arabic, Arabic Supplement"},
    {14, kV1, "Arabic Extended"},
    {14, kV4, "NKo"},
    {15, kAll, "Devanagari"},
    {16, kAll, "Bengali"},
    {17, kAll, "Gurmukhi"},
    {18, kAll, "Gujarati"},
    {19, kAll, "Oriya"},
    {20, kAll, "Tamil"},
    {21, kAll, "Telugu"},
    {22, kAll, "Kannada"},
    {23, kAll, "Malayalam"},
    {24, kAll, "Thai"},
    {25, kAll, "Lao"},
    {26, kV1, "Basic Georgian"},
    {26, kV2 | kV3, "Georgian"},
    {26, kV4, "Georgian, Georgian Supplement"},
    {27, kV1, "Georgian Extended"},
    {27, kV4, "Balinese"},
    {28, kAll, "Hangul Jamo"},
    {29, kUpToV3, "Latin Extended Additional"},
    {29, kV4, "Latin Extended Additional, Latin Extended-C, Latin Extended-D"},
    {30, kAll, "Greek Extended"},
    {31, kUpToV3, "General Punctuation"},
    {31, kV4, "General Punctuation, Supplemental Punctuation"},
    {32, kAll, "Superscripts And Subscripts"},
    {33, kAll, "Currency Symbols"},
    {34, kAll, "Combining Diacritical Marks For Symbols"},
    {35, kAll, "Letterlike Symbols"},
    {36, kAll, "Number Forms"},
    {37, kV1 | kV2, "Arrows"},
    {37, kV3, "Arrows, Supplemental Arrows-A and Supplemental Arrows-B"},
    {37, kV4, "Arrows, Supplemental Arrows-A, Supplemental Arrows-B, Miscellaneous Symbols and Arrows"},
    {38, kV1 | kV2, "Mathematical Operators"},
    {38, kV3,
     "Mathematical Operators, Supplemental Mathematical Operators, Miscellaneous Mathematical Symbols-A and "
     "Miscellaneous Mathematical Symbols-B"},
    {38, kV4,
     "Mathematical Operators, Supplemental Mathematical Operators, Miscellaneous Mathematical Symbols-A, Miscellaneous "
     "Mathematical Symbols-B"},
    {39, kAll, "Miscellaneous Technical"},
    {40, kAll, "Control Pictures"},
    {41, kAll, "Optical Character Recognition"},
    {42, kAll, "Enclosed Alphanumerics"},
    {43, kAll, "Box Drawing"},
    {44, kAll, "Block Elements"},
    {45, kAll, "Geometric Shapes"},
    {46, kAll, "Miscellaneous Symbols"},
    {47, kAll, "Dingbats"},
    {48, kAll, "CJK Symbols And Punctuation"},
    {49, kAll, "Hiragana"},
    {50, kV1 | kV2, "Katakana"},
    {50, kV3, "Katakana and Katakana Phonetic Extensions"},
    {50, kV4, "Katakana, Katakana Phonetic Extensions"},
    {51, kV1, "Bopomofo"},
    {51, kV2, "Bopomofo and Extended Bopomofo"},
    {51, kV3, "Bopomofo and Bopomofo Extended"},
    {51, kV4, "Bopomofo, Bopomofo Extended"},
    {52, kAll, "Hangul Compatibility Jamo"},
    {53, kV1 | kV2, "CJK Miscellaneous"},
    {53, kV4, "Phags-pa"},
    {54, kAll, "Enclosed CJK Letters And Months"},
    {55, kAll, "CJK Compatibility"},
    {56, kV1 | kV2, "Hangul"},
    {56, kV3On, "Hangul Syllables"},
    {57, kV2,
     "Surrogates - implies that there is at least one codepoint beyond the Basic Multilingual Plane that is supported "
     "by this font."},
    {57, kV3On,
     "Non-Plane 0 - implies that there is at least one codepoint beyond the Basic Multilingual Plane that is supported "
     "by this font."},
    {58, kV4, "Phoenician"},
    {59, kV1, "CJK Unified Ideographs"},
    {59, kV2,
     "CJK Unified Ideographs, CJK Radicals Supplement, Kangxi Radicals, Ideographic Description and CJK Unified "
     "Ideograph Extension A"},
    {59, kV3,
     "CJK Unified Ideographs, CJK Radicals Supplement, Kangxi Radicals, Ideographic Description Characters, CJK "
     "Unified Ideograph Extension A, CJK Unified Ideographs Extension B and Kanbun"},
    {59, kV4,
     "CJK Unified Ideographs, CJK Radicals Supplement, Kangxi Radicals, Ideographic Description Characters, CJK "
     "Unified Ideograph Extension A, CJK Unified Ideographs Extension B, Kanbun"},
    {60, kUpToV3, "Private Use Area"},
    {60, kV4, "Private Use Area (plane 0)"},
    {61, kV1 | kV2, "CJK Compatibility Ideographs"},
    {61, kV3, "CJK Compatibility Ideographs and CJK Compatibility Ideographs Supplement"},
    {61, kV4, "CJK Strokes, CJK Compatibility Ideographs, CJK Compatibility Ideographs Supplement"},
    {62, kAll, "Alphabetic Presentation Forms"},
    {63, kAll, "Arabic Presentation Forms-A"},
    {64, kAll, "Combining Half Marks"},
    {65, kUpToV3, "CJK Compatibility Forms"},
    {65, kV4, "Vertical Forms, CJK Compatibility Forms"},
    {66, kAll, "Small Form Variants"},
    {67, kAll, "Arabic Presentation Forms-B"},
    {68, kAll, "Halfwidth And Fullwidth Forms"},
    {69, kAll, "Specials"},
    {70, kV2On, "Tibetan"},
    {71, kV2On, "Syriac"},
    {72, kV2On, "Thaana"},
    {73, kV2On, "Sinhala"},
    {74, kV2On, "Myanmar"},
    {75, kV2 | kV3, "Ethiopic"},
    {75, kV4, "Ethiopic, Ethiopic Supplement, Ethiopic Extended"},
    {76, kV2On, "Cherokee"},
    {77, kV2, "Unified Canadian Syllabics"},
    {77, kV3On, "Unified Canadian Aboriginal Syllabics"},
    {78, kV2On, "Ogham"},
    {79, kV2On, "Runic"},
    {80, kV2 | kV3, "Khmer"},
    {80, kV4, "Khmer, Khmer Symbols"},
    {81, kV2On, "Mongolian"},
    {82, kV2, "Braille"},
    {82, kV3On, "Braille Patterns"},
    {83, kV2, "Yi and Yi Radicals"},
    {83, kV3, "Yi Syllables and Yi Radicals"},
    {83, kV4, "Yi Syllables, Yi Radicals"},
    {84, kV3, "Tagalog, Hanunoo, Buhid and Tagbanwa"},
    {84, kV4, "Tagalog, Hanunoo, Buhid, Tagbanwa"},
    {85, kV3On, "Old Italic"},
    {86, kV3On, "Gothic"},
    {87, kV3On, "Deseret"},
    {88, kV3, "Byzantine Musical Symbols and Musical Symbols"},
    {88, kV4, "Byzantine Musical Symbols, Musical Symbols, Ancient Greek Musical Notation"},
    {89, kV3On, "Mathematical Alphanumeric Symbols"},
    {90, kV3, "Private Use (plane 15) and Private Use (plane 16)"},
    {90, kV4, "Private Use (plane 15), Private Use (plane 16)"},
    {91, kV3, "Variation Selectors"},
    {91, kV4, "Variation Selectors, Variation Selectors Supplement"},
    {92, kV3On, "Tags"},
    {93, kV4, "Limbu"},
    {94, kV4, "Tai Le"},
    {95, kV4, "New Tai Lue"},
    {96, kV4, "Buginese"},
    {97, kV4, "Glagolitic"},
    {98, kV4, "Tifinagh"},
    {99, kV4, "Yijing Hexagram Symbols"},
    {100, kV4, "Syloti Nagri"},
    {101, kV4, "Linear B Syllabary, Linear B Ideograms, Aegean Numbers"},
    {102, kV4, "Ancient Greek Numbers"},
    {103, kV4, "Ugaritic"},
    {104, kV4, "Old Persian"},
    {105, kV4, "Shavian"},
    {106, kV4, "Osmanya"},
    {107, kV4, "Cypriot Syllabary"},
    {108, kV4, "Kharoshthi"},
    {109, kV4, "Tai Xuan Jing Symbols"},
    {110, kV4, "Cuneiform, Cuneiform Numbers and Punctuation"},
    {111, kV4, "Counting Rod Numerals"},
    {112, kV4, "Sundanese"},
    {113, kV4, "Lepcha"},
    {114, kV4, "Ol Chiki"},
    {115, kV4, "Saurashtra"},
    {116, kV4, "Kayah Li"},
    {117, kV4, "Rejang"},
    {118, kV4, "Cham"},
    {119, kV4, "Ancient Symbols"},
    {120, kV4, "Phaistos Disc"},
    {121, kV4, "Carian, Lycian, Lydian"},
    {122, kV4, "Domino Tiles, Mahjong Tiles"},
    {123, kV4, "Reserved for process-internal usage"},
    {124, kV4, "Reserved for process-internal usage"},
    {125, kV4, "Reserved for process-internal usage"},
    {126, kV4, "Reserved for process-internal usage"},
    {127, kV4, "Reserved for process-internal usage"},
};

// Expects a single definition flag. A joined mask would count the rows that belong to at least one
// of its definitions, which is not the size of any one table. It has to stay constexpr because
// TableOf uses the result as an array size.
constexpr std::size_t CountIn(uint8_t aDefinition) {
  std::size_t count = 0;
  for (const TAnnotatedRange& range : kRanges)
    if (range.Definitions & aDefinition) ++count;
  return count;
}

// The definition is a template parameter, not a function argument, because the size of the
// returned array depends on it and must be known at compile time. Rows are copied in the order of
// kRanges, so the ascending bit order of each table rests on the order of that list.
template <uint8_t Definition>
constexpr std::array<TUnicodeRangesEntry, CountIn(Definition)> TableOf() {
  // The size comes from the same mask test that the loop below applies, so the loop fills each
  // entry exactly once. If the two tests differed, the table would either overflow or end in
  // zeroed entries, which would read as bit 0 with a null text.
  std::array<TUnicodeRangesEntry, CountIn(Definition)> table{};
  std::size_t at = 0;
  for (const TAnnotatedRange& range : kRanges)
    if (range.Definitions & Definition) table[at++] = {range.Bit, range.Description};
  return table;
}

}  // namespace

// Bits 0 to 69 without 57 and 58. The sizes written here and in the header must equal what CountIn
// finds, since arrays of different sizes do not convert; a row added to kRanges therefore fails to
// compile until the size of each table it joins is raised in both places.
const std::array<TUnicodeRangesEntry, 68> UnicodeRangesV1 = TableOf<kV1>();
// Bits 0 to 83 without 8, 12, 14, 27 and 58. Because of such gaps a position is not a bit number:
// position 8 holds bit 9.
const std::array<TUnicodeRangesEntry, 79> UnicodeRangesV2 = TableOf<kV2>();
// Bits 0 to 92 without 8, 12, 14, 27, 53 and 58.
const std::array<TUnicodeRangesEntry, 87> UnicodeRangesV3 = TableOf<kV3>();
// The one table with an entry for each of the 128 bits, so that here position and bit number
// agree.
const std::array<TUnicodeRangesEntry, 128> UnicodeRangesV4 = TableOf<kV4>();

// Returns a view, since the four arrays have different types; it refers to static data, so the
// caller may keep it. Version 0 and negative values fall to the first table, and versions above 4
// share the table of version 4.
std::span<const TUnicodeRangesEntry> UnicodeRangesForVersion(int aOS2Version) {
  if (aOS2Version <= 1) return UnicodeRangesV1;
  if (aOS2Version == 2) return UnicodeRangesV2;
  if (aOS2Version == 3) return UnicodeRangesV3;
  return UnicodeRangesV4;
}

// Searches by the stored bit number, as positions do not match bits in the shorter tables. Bit 8
// gives "Coptic" with the version 4 table and an empty string with that of version 2.
QString UnicodeRangeDescription(std::span<const TUnicodeRangesEntry> aTable, int aBit) {
  for (const TUnicodeRangesEntry& entry : aTable)
    if (entry.Bit == aBit) return QString::fromUtf8(entry.Description);
  return QString();
}

}  // namespace qm
