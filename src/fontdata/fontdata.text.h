#pragma once
// Text routines of the font model: safe file names and file kinds, glyph-name
// rules, small text utilities, and the single-byte character codes of font
// formats (PostScript standard encoding, the standard Macintosh glyph order
// with Macintosh Roman codes, the Type 1 glyph order, the symbol-font area of
// the system code page). No state; the glyph-name lookups read the lists of
// adobeglyphlistunit.h.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

#include "foundation/utils.common.h"

namespace qm {

class TIntegerList;

// ---------------------------------------------------------------------------
// File names and kinds

// Glyph file names: reserved parts and forbidden characters replaced, and an
// "_" after every upper-case ASCII letter so names differing in case differ.
QString MakeSafeFileName(const QString& aName);
// Whether the path's extension names a font, source or project the program
// opens (trailing separators ignored, case ignored): the one list of them.
bool IsFontFileName(const QString& aPath);
// 1 .glif, 2 .svg, 3 .ai/.pdf, 4 .eps/.ps, 5 .iges/.igs, 0 any other.
int GetVectorFileKind(const QString& aFileName);

// ---------------------------------------------------------------------------
// Glyph names

QString MakeValidGlyphName(const QString& aName);
bool IsCombGlyphName(const QString& aName, QString& aBase);
bool SplitNumericExtension(const QString& aName, QString& aBase, int& aNumber);
QString RemoveHyphens(const QString& aText);
QString JoinGlyphNames(const QString& a, const QString& b);
QString JoinGlyphNamesFiltered(const QString& a, const QString& b);

// Through the published glyph list; empty / -1 when not listed.
QString GlyphNameOfCodepoint(int32_t aCodepoint);
int32_t CodepointOfGlyphName(const QString& aName);
// Through the legacy-name list; empty when it does not exist or lacks the name.
QString NewGlyphNameFromLegacy(const QString& aName);
// Through the program's default names.
QString DefaultGlyphNameOfCodepoint(int32_t aCodepoint);
QString DefaultGlyphNameOfCodepointEx(int32_t aCodepoint, const QString& aFallback = QString());

bool IsUnicodeScalarValue(int64_t aCodepoint);
// One to eight hexadecimal digits and nothing else (no prefix, sign or
// blank): their value; -1 for any other text and for values above 7FFFFFFF.
// The one reader of the bare hexadecimal fields of the reference data files.
int32_t ReadHexNumber(QStringView aText);
// Outside 0..10FFFF, surrogates, FDD0..FDEF and every xxFFFE / xxFFFF.
bool IsInvalidCodepoint(int64_t aCodepoint);
// Decimal, "$"/"0x" hexadecimal, "uni" and "u" hexadecimal forms; -1 when
// none reads or the number is an invalid code point.
int32_t ParseCodepointText(const QString& aText);
// The code points a glyph name stands for (list emptied first).
bool ParseGlyphNameCodepoints(const QString& aName, TIntegerList& aList);
int32_t CodepointFromGlyphNameText(const QString& aName);

// ---------------------------------------------------------------------------
// Texts

bool TryParseLeadingInteger(const QString& aText, int32_t& aNumber);
QString StripEnclosingChar(const QString& aText, QChar aChar);
QString RemovePrefixIgnoreCase(const QString& aText, const QString& aPrefix);
bool RemoveSuffix(QString& aText, const QString& aSuffix);
// Answers the part before the first separator and leaves the rest in aText
// (the whole text, and aText emptied, when the separator does not occur).
QString CutBeforeSeparator(QString& aText, const QString& aSeparator);
QString CutBeforeSeparatorEx(QString& aText, const QString& aSeparator);
bool SplitAtSeparator(const QString& aText, const QString& aSeparator, QString& aLeft, QString& aRight);
QString TextBeforeSeparator(const QString& aText, const QString& aSeparator);
QString ToTitleCaseName(const QString& aText);
QString EscapeAmpersands(const QString& aText);
QString LettersOnly(const QString& aText);
// 7-bit ASCII: accented Latin letters become their base letter, anything else "?".
QString ToAsciiBestFit(const QString& aText);
QString FilterNameCharacters(const QString& aText);
QString CollapseWhitespace(const QString& aText);
QString EscapeXml(const QString& aText);
void SplitStyleFromFamily(const QString& aName, bool aWithBold, QString& aFamily, QString& aStyle);
QString MakeItalicStyleName(const QString& aName);
// A master's or instance's style name made italic: a trimmed name ending in
// "Italic" (case-sensitive, blank or not) stays; a trailing "Regular" gives
// way to "Italic", anything else gets " Italic".
QString ItalicStyleName(const QString& aName);
// A code-point test that never holds.
inline bool ReturnZero(int64_t) { return false; }

// ---------------------------------------------------------------------------
// Character codes

// PostScript standard encoding; -1 for unassigned codes.
int32_t StandardEncodingToUnicode(int32_t aCode);

struct TMacGlyphEntry {
  int32_t Unicode;
  int16_t MacChar;
  const char* PostScriptName;
};
inline constexpr int MacGlyphCount = 258;
// The standard Macintosh glyph order of the 'post' table.
extern const std::array<TMacGlyphEntry, MacGlyphCount> MacGlyphTable;

int32_t MacRomanToUnicode(int32_t aCode);
int32_t UnicodeToMacRoman(int32_t aCodepoint);
// Macintosh Roman bytes; characters without a code become the code of their
// system-code-page byte, codes of 0 or less are dropped.
QByteArray TextToMacRoman(const QString& aText);
QString MacRomanToText(const QByteArray& aBytes);

inline constexpr int Type1GlyphCount = 245;
extern const std::array<int32_t, Type1GlyphCount> Type1GlyphOrder;
int32_t Type1GlyphCodepoint(int aIndex);
int Type1GlyphIndex(int32_t aCodepoint);

// The symbol-font area F000..F0FF of the system code page.
int32_t CharCodeToUnicode(int32_t aCode);
int32_t UnicodeToCharCode(int32_t aCodepoint);

}  // namespace qm
