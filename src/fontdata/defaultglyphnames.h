#pragma once
// The rules that give every character of the Unicode character data its
// default production glyph name: the uppercase character name becomes a
// compact lower-case name without the script's own name and filler words,
// with case marked and suffixes for modifiers, superscripts, marks, the
// script and Arabic presentation forms. Deterministic, so what they gave
// is kept between runs of one build (document/defaultnametable).
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.scripttags.h"

namespace qm {

class TUnicodeMapping;

// What the rules read of the Unicode script data: the script range holding
// a code point, with its name (Scripts.txt value, "_" as blanks) and its
// script value. The shaping layer's script table implements it.
class TScriptRangeLookup {
 public:
  virtual ~TScriptRangeLookup() = default;
  // False when no range holds the code point.
  virtual bool LookupScriptRange(int32_t aCodepoint, QString& aName, TOpenTypeScriptTag& aScript) const = 0;
};

// The script data the rules use; set by the reference data module. Without
// it every character counts as having no script range.
extern const TScriptRangeLookup* GlyphNamingScripts;

// The first non-empty of: the fixed special names, the published glyph list
// (for 0..FF and 2000..206F only), the word rules.
QString DefaultGlyphNameOfMapping(const TUnicodeMapping& aMapping);
// One of 23 fixed names, or empty.
QString SpecialGlyphNameOfCodepoint(int32_t aCodepoint);
QString GlyphNameFromUnicodeName(const TUnicodeMapping& aMapping);
QString ApplyStrokeNaming(const QString& aName, const TUnicodeMapping& aMapping);
// The first character upper-cased when it is a to z.
QString CapitalizeFirst(const QString& aText);

}  // namespace qm
