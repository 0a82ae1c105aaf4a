#pragma once
// OpenType script tags: the tag record, the registry table, the mapping from
// Unicode script names (Scripts.txt values) to tags, the special values for
// characters without a proper script, and the script classes on which
// shaping and the feature builder decide.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qm {

// Four bytes read three ways: the tag's ASCII characters in reading order
// (padded with blanks), the same bytes as a little-endian 32-bit number, and
// the script value. Besides real tags the value takes the special values
// below, which are no tags.
struct TOpenTypeScriptTag {
  uint32_t Signature = 0;

  static constexpr TOpenTypeScriptTag FromSignature(uint32_t aSignature) { return TOpenTypeScriptTag{aSignature}; }
  // At most four characters; shorter texts are padded with blanks.
  static constexpr TOpenTypeScriptTag FromText(const char* aText) {
    uint32_t value = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
      if (!ended && aText[i] == 0) ended = true;
      const uint8_t c = ended ? uint8_t(' ') : uint8_t(aText[i]);
      value |= uint32_t(c) << (8 * i);
    }
    return TOpenTypeScriptTag{value};
  }

  constexpr char Char(int aIndex) const { return char((Signature >> (8 * aIndex)) & 0xFF); }
  constexpr bool IsSame(uint32_t aValue) const { return Signature == aValue; }
  // The four bytes as single-byte characters.
  QByteArray ToAnsiString2() const;
  QString ToString() const;

  constexpr bool operator==(const TOpenTypeScriptTag&) const = default;
};

constexpr TOpenTypeScriptTag ScriptTag(const char* aText) { return TOpenTypeScriptTag::FromText(aText); }

inline constexpr TOpenTypeScriptTag ScriptNone{0};       // no script determined
inline constexpr TOpenTypeScriptTag ScriptCommon{1};
inline constexpr TOpenTypeScriptTag ScriptInherited{2};
inline constexpr TOpenTypeScriptTag ScriptUnknown{4};    // a script the program has no tag for
inline constexpr TOpenTypeScriptTag ScriptMixed{8};      // two different scripts combined

struct TOpenTypeScriptDesc {
  QString Description;
  QString ShortName;  // the description without diacritics, its words capitalised and joined
  TOpenTypeScriptTag Script;
};

inline constexpr int OpenTypeScriptCount = 187;
// The registry in table order; kana stands twice (Hiragana first).
const TOpenTypeScriptDesc& OpenTypeScript(int aIndex);

// The tag text trimmed at both ends ("lao " gives "lao").
QString ScriptTagText(TOpenTypeScriptTag aScript);
// 1 to 4 characters in 20..7E, not blank.
bool IsValidScriptTagText(const QString& aText);
// False, leaving aTag untouched, when the text is no valid tag text.
bool TryMakeScriptTag(const QString& aText, TOpenTypeScriptTag& aTag);

// First match in table order.
QString ScriptNameOfTag(TOpenTypeScriptTag aScript);    // "Unknown" when not listed
QString ScriptNameOfTagEx(TOpenTypeScriptTag aScript);  // "Unknown_" + tag text when not listed
bool IsKnownScriptTag(TOpenTypeScriptTag aScript);
bool IsKnownScriptTagEx(TOpenTypeScriptTag aScript);
// A Scripts.txt value ("Old_Italic") to a tag or a special value.
TOpenTypeScriptTag ScriptTagFromUnicodeScriptName(const QString& aName);
// The Indic scripts to their version-2 tags; every other value unchanged.
TOpenTypeScriptTag ToIndicV2Tag(TOpenTypeScriptTag aScript);

// Script values and classes.
bool IsNeutralScript(TOpenTypeScriptTag aScript);
TOpenTypeScriptTag CombineScripts(TOpenTypeScriptTag a, TOpenTypeScriptTag b);
bool IsSimpleScript(TOpenTypeScriptTag aScript);
bool IsComplexScript(TOpenTypeScriptTag aScript);
bool IsRightToLeftScript(TOpenTypeScriptTag aScript);
bool IsCursiveScript(TOpenTypeScriptTag aScript);
// Direction 0 left to right, 1 right to left, anything else matches all.
bool MatchesScriptDirection(TOpenTypeScriptTag aScript, uint8_t aDirection);
bool ScriptMatchesComplex(TOpenTypeScriptTag aScript, TOpenTypeScriptTag aGlyphScript);
bool ScriptMatchesCursive(TOpenTypeScriptTag aScript, TOpenTypeScriptTag aGlyphScript);
// With aGreekCyrillicAsLatin a glyph script grek or cyrl counts as latn.
bool ScriptMatchesCase(TOpenTypeScriptTag aScript, TOpenTypeScriptTag aGlyphScript, bool aGreekCyrillicAsLatin);

}  // namespace qm
