/*
 * Works out a default glyph name for a Unicode code point. DefaultGlyphNameOfMapping asks a table
 * of fixed names first, then the AGLFN list for two ranges, and last GlyphNameFromUnicodeName,
 * which builds a name from the character's Unicode name. That builder drops the script's name,
 * walks the words one by one while moving qualifiers behind the base, then adds suffixes and
 * applies fixed replacements. It reads the shared lookups GlyphNamingScripts and UnicodeNames;
 * they and the AGLFN list may be null, and the step that needs them is then passed over.
 */
#include "fontdata/defaultglyphnames.h"

#include <QStringList>

#include <initializer_list>

#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/types.mapping.h"
#include "fontdata/utils.unicode.names.h"

namespace qm {

// While this is null, no script name is removed and no script suffix added: GREEK SMALL LETTER
// ALPHA becomes "greekalpha" instead of a name with a script suffix.
const TScriptRangeLookup* GlyphNamingScripts = nullptr;

namespace {

using GC = TGeneralCategory;
using DT = TDecompositionType;

constexpr TOpenTypeScriptTag cDFLT = ScriptTag("DFLT");
constexpr TOpenTypeScriptTag cLatn = ScriptTag("latn");
constexpr TOpenTypeScriptTag cGrek = ScriptTag("grek");
constexpr TOpenTypeScriptTag cCyrl = ScriptTag("cyrl");
constexpr TOpenTypeScriptTag cSyrc = ScriptTag("syrc");
constexpr TOpenTypeScriptTag cGeor = ScriptTag("geor");
constexpr TOpenTypeScriptTag cLimb = ScriptTag("limb");
constexpr TOpenTypeScriptTag cBhks = ScriptTag("bhks");
constexpr TOpenTypeScriptTag cBrah = ScriptTag("brah");
constexpr TOpenTypeScriptTag cHebr = ScriptTag("hebr");
constexpr TOpenTypeScriptTag cKana = ScriptTag("kana");

// Compares whole words and is case-sensitive, so it has to be given the upper-case word, not its
// lowered form.
bool In(const QString& aWord, std::initializer_list<const char*> aList) {
  for (const char* w : aList)
    if (aWord == QLatin1String(w)) return true;
  return false;
}

bool InRange(int32_t aValue, int32_t aLo, int32_t aHi) { return aValue >= aLo && aValue <= aHi; }

bool IsUppercaseCodepoint(int32_t aCodepoint) {
  // Zero and negative values count as not uppercase, and so does every code point while
  // UnicodeNames is null. Only the capitals in the name depend on this.
  if (aCodepoint <= 0 || !UnicodeNames) return false;
  const TUnicodeMapping* m = UnicodeNames->GetUnicodeCodePointInfo(aCodepoint);
  return m && m->GeneralCategory == GC::gcUppercaseLetter;
}

QString Pictograph(const QString& aName) {
  QStringList words = aName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Dropped only as the last of several words, so a name made of that single word does not become
  // empty.
  if (words.size() > 1 && words.last() == QLatin1String("SYMBOL")) words.removeLast();
  QString result = words.join(QLatin1Char(' ')).toLower();
  result.remove(QLatin1Char(' '));
  result.remove(QLatin1Char('-'));
  // Blanks and hyphens must be gone before these two patterns can match: EARTH GLOBE EUROPE-AFRICA
  // becomes "globeeuropeafrica".
  result.replace(QLatin1String("earthglobe"), QLatin1String("globe"));
  result.replace(QLatin1String("emojimodifierfitzpatricktype"), QLatin1String("em"));
  return result;
}

// Removes the script's name where it stands as a whole word.
void RemoveScriptName(QString& aName, const QString& aScript) {
  qsizetype from = 0;
  while (true) {
    const qsizetype at = aName.indexOf(aScript, from);
    if (at < 0) return;
    const qsizetype after = at + aScript.size();
    const bool blankBefore = at == 0 || aName[at - 1] == QLatin1Char(' ');
    const bool blankAfter = after >= aName.size() || aName[after] == QLatin1Char(' ');
    if (blankBefore && blankAfter) {
      aName.remove(aName.indexOf(aScript), aScript.size());
    } else {
      // Steps past a match inside a longer word; without this the search would find it again
      // forever.
      from = at + 1;
    }
  }
}

}  // namespace

QString CapitalizeFirst(const QString& aText) {
  // Only a first letter from a to z is raised; an empty text or any other first character comes
  // back unchanged.
  if (aText.isEmpty() || aText[0] < QLatin1Char('a') || aText[0] > QLatin1Char('z')) return aText;
  QString result = aText;
  result[0] = result[0].toUpper();
  return result;
}

QString SpecialGlyphNameOfCodepoint(int32_t aCodepoint) {
  struct TSpecial {
    int32_t Codepoint;
    const char* Name;
  };
  // An empty result means "no fixed name" and sends the caller on to the next source.
  static constexpr TSpecial cSpecial[] = {
      {0x002D, "hyphenminus"},          {0x00A0, "nbspace"},
      {0x00AB, "guillemetleft"},        {0x00BB, "guillemetright"},
      {0x0149, "napostrophe"},          {0x0294, "glottalstopcaseless"},
      {0x0307, "dotaccentcomb"},        {0x0326, "commaaccentcomb"},
      {0x033D, "xabovecomb"},           {0x1E9E, "Germandbls"},
      {0x200C, "zwnj"},                 {0x200D, "zwj"},
      {0x201F, "quotedblreversed"},     {0x2120, "servicemark"},
      {0x2122, "trademark"},            {0x212E, "estimated"},
      {0x2183, "Onehundredreversedromannumeral"}, {0xA7AE, "ismallcapitalafrican"},
      {0x1ECA0, "indicsiyaqlakhmark"},  {0x1F313, "firstquartermoonsymbol"},
      {0x1F317, "lastquartermoonsymbol"}, {0x1F48D, "diamondring"},
      {0x1F6BC, "babysymbol"}};
  for (const TSpecial& s : cSpecial)
    if (s.Codepoint == aCodepoint) return QString::fromLatin1(s.Name);
  return QString();
}

// Unicode says STROKE for both a bar and a slash, so the code point decides: "hstroke" for 0x0127
// becomes "hbar" and "ostroke" for 0x00F8 becomes "oslash". The patterns are lower case, so this
// has to run after the word loop. A code point in neither list keeps "stroke".
QString ApplyStrokeNaming(const QString& aName, const TUnicodeMapping& aMapping) {
  static constexpr int32_t cBar[] = {0x0126, 0x0127, 0x0166, 0x0167, 0x0180, 0x0197, 0x01B5, 0x01B6, 0x01BB, 0x01E4,
                                     0x01E5, 0x0243, 0x0248, 0x0249, 0x024C, 0x024D, 0x024E, 0x024F, 0x025F, 0x0268,
                                     0x1D7C, 0x1D7D, 0x1D7F, 0x2C63, 0xA740, 0xA741, 0xA764, 0xA765, 0xA798, 0xA799};
  static constexpr int32_t cSlash[] = {0x00D8, 0x00F8, 0x0141, 0x0142, 0x01FE, 0x01FF, 0x023A,
                                       0x023B, 0x023C, 0x0246, 0x0247, 0x1E9C, 0x2C65, 0xA742,
                                       0xA743, 0xA758, 0xA759, 0xA75E, 0xA75F, 0xA7B8, 0xA7B9};
  const int32_t cp = aMapping.UnicodeValue;
  // These six replace the whole name, including any suffix it already had.
  switch (cp) {
    case 0x0110: return QStringLiteral("Dcroat");
    case 0x0111: return QStringLiteral("dcroat");
    case 0x023E: return QStringLiteral("Tslash");
    case 0x2C66: return QStringLiteral("tslash");
    case 0xA744: return QStringLiteral("Kbarslash");
    case 0xA745: return QStringLiteral("kbarslash");
    default: break;
  }
  QString result = aName;
  for (int32_t c : cBar)
    if (c == cp) return result.replace(QLatin1String("stroke"), QLatin1String("bar"));
  for (int32_t c : cSlash)
    if (c == cp) return result.replace(QLatin1String("stroke"), QLatin1String("slash"));
  return result;
}

// Keeps the base in front and puts qualifiers behind it: LATIN CAPITAL LETTER E WITH CARON gives
// "Ecaron", and LATIN SMALL LETTER TURNED A gives "aturned". The result is empty for names
// containing '>'.
QString GlyphNameFromUnicodeName(const TUnicodeMapping& aMapping) {
  const int32_t cp = aMapping.UnicodeValue;
  const GC category = aMapping.GeneralCategory;
  const DT decomposition = aMapping.DecompositionType;
  QString n = aMapping.UnicodeName();

  // A. Control labels and the first and last lines of ranges.
  if (n.contains(QLatin1Char('>'))) return QString();
  // B. Pictographs.
  if (InRange(cp, 0x1F300, 0x1F6FF)) return Pictograph(n);

  // C. Preparation.
  bool modifier = false;
  if (category == GC::gcModifierLetter || category == GC::gcModifierSymbol) {
    // Inside this block, and for names with MODIFIER LETTER, "mod" wins even when the character
    // decomposes as a superscript. Other modifiers that decompose as superscript or subscript get
    // "superior" or "inferior" instead.
    if (InRange(cp, 0x02B0, 0x02FF) || n.contains(QLatin1String("MODIFIER LETTER")))
      modifier = true;
    else
      modifier = decomposition != DT::dtSuperscript && decomposition != DT::dtSubscript;
  }

  QString s, x;
  TOpenTypeScriptTag script = ScriptNone;
  QString scriptName;
  if (GlyphNamingScripts && GlyphNamingScripts->LookupScriptRange(cp, scriptName, script)) {
    s = scriptName.toUpper();
    // With s empty nothing is removed from the name, so its script word stays, while x below still
    // receives the tag.
    if (script == cKana) s.clear();
    if (script != ScriptNone && script != ScriptCommon && script != ScriptInherited && script != ScriptUnknown) {
      // x becomes the suffix after the hyphen. Latin and default-script names carry none.
      if (script != cDFLT && script != cLatn) x = ScriptTagText(script);
      // Character names use the singular, so the plural script name would not be found in them.
      if (s == QLatin1String("EGYPTIAN HIEROGLYPHS")) s = QStringLiteral("EGYPTIAN HIEROGLYPH");
      if (s == QLatin1String("ANATOLIAN HIEROGLYPHS")) s = QStringLiteral("ANATOLIAN HIEROGLYPH");
    } else {
      if (s == QLatin1String("COMMON")) {
        s.clear();
        // Common characters are treated as default script, so that the qualifier rules in stage
        // two apply to them.
        script = cDFLT;
      }
      if (s == QLatin1String("INHERITED")) s.clear();
      if (!s.isEmpty()) {
        // Without a tag of its own, a script is marked by its name in lower case, with blanks and
        // hyphens removed.
        x = s.toLower();
        x.remove(QLatin1Char(' '));
        x.remove(QLatin1Char('-'));
      }
      // Shortened only after x was made: the suffix keeps the full "canadianaboriginal", while the
      // word to remove from the name is just CANADIAN.
      if (s == QLatin1String("CANADIAN ABORIGINAL")) s = QStringLiteral("CANADIAN");
    }
  } else {
    script = ScriptNone;
  }

  // r collects the words kept in order, and p the qualifiers waiting to go behind them.
  QString r, p;
  // Mode 2 asks for a capital on the first kept word. Mode 0 is the neutral start and the state
  // after WITH; modes 1 and 3 leave the word in lower case.
  int caseMode = category == GC::gcUppercaseLetter ? 2 : 0;
  bool smallCapital = false;

  // The test for empty matters, since an empty script name matches without removing anything and
  // could keep the loop from ending. Blanks left behind vanish in the split below.
  if (!s.isEmpty()) RemoveScriptName(n, s);

  bool caseWords = true;
  // In these categories words such as PUNCTUATION or POINT are part of the meaning: PUNCTUATION
  // SPACE stays "punctuationspace" instead of shrinking to "space".
  if (category == GC::gcConnectorPunctuation || category == GC::gcOtherPunctuation ||
      category == GC::gcSpaceSeparator || (category == GC::gcOtherSymbol && decomposition == DT::dtNone))
    caseWords = false;
  if (InRange(cp, 0x1F100, 0x1F1FF)) caseWords = true;

  const bool enclosed = InRange(cp, 0x2460, 0x24FF) || InRange(cp, 0x2700, 0x27BF) || InRange(cp, 0x3200, 0x32FF) ||
                        InRange(cp, 0x1F100, 0x1F1FF);

  // D. Word loop.
  const QStringList words = n.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < words.size(); ++i) {
    QString w = words[i];
    const QString prev = i > 0 ? words[i - 1] : QString();
    const QString next = i + 1 < words.size() ? words[i + 1] : QString();
    bool skip = false;

    // Closes the base, so that its qualifiers stand before the accent: for 0x025F, "j" and
    // "dotless" are joined before "stroke" follows, which gives "jdotlessbar" in the end.
    if (w == QLatin1String("WITH") && category != GC::gcMathSymbol && category != GC::gcOtherSymbol) {
      skip = true;
      caseMode = 0;
      r += p;
      p.clear();
    }
    // Hyphens are removed at the end, which would make this word the same as a plain A.
    if (w == QLatin1String("-A")) w = QStringLiteral("Alow");
    if (In(w, {"SUPERSCRIPT", "SUBSCRIPT", "SYLLABICS"})) skip = true;
    if ((category == GC::gcDecimalNumber || category == GC::gcLetterNumber || category == GC::gcOtherNumber) &&
        In(w, {"DINGBAT", "NUMBER"}))
      skip = true;
    if (w == QLatin1String("MARK") && !(category == GC::gcNonspacingMark || category == GC::gcOtherPunctuation ||
                                        category == GC::gcCurrencySymbol || category == GC::gcFormat || enclosed))
      skip = true;
    if (caseWords) {
      if (w == QLatin1String("SMALL")) {
        if (In(next, {"LETTER", "LIGATURE"})) {
          skip = true;
          caseMode = 1;
        }
        if (prev != QLatin1String("LETTER") && next == QLatin1String("SCRIPT")) {
          skip = true;
          caseMode = 1;
        }
        if (In(prev, {"SCRIPT", "BOLD", "ITALIC", "DOUBLE-STRUCK"})) {
          skip = true;
          caseMode = 1;
        }
        // The pair becomes a suffix, not a capital: LATIN LETTER SMALL CAPITAL B gives
        // "bsmallcapital".
        if (next == QLatin1String("CAPITAL")) {
          skip = true;
          caseMode = 3;
          smallCapital = true;
        }
      }
      if (w == QLatin1String("CAPITAL")) {
        if (category == GC::gcUppercaseLetter) skip = true;
        if (prev == QLatin1String("SMALL")) skip = true;
        if (In(prev, {"SCRIPT", "LETTER", "BLACK-LETTER", "DOUBLE-STRUCK"})) {
          skip = true;
          caseMode = 2;
        }
        if (next == QLatin1String("LETTER")) {
          skip = true;
          caseMode = 2;
        }
      }
      if (w == QLatin1String("LETTER")) skip = true;
      // These words are kept as qualifiers, because a Georgian letter and the small letter of the
      // same name would otherwise get one name.
      if ((script == cGeor || script == cLimb) && In(w, {"SMALL", "CAPITAL", "LETTER"})) p += w.toLower();
      // Flushes the qualifiers as WITH does, but leaves the case mode alone.
      if (w == QLatin1String("AND") && category != GC::gcMathSymbol && prev != QLatin1String("LETTER")) {
        skip = true;
        r += p;
        p.clear();
      }
      if (w == QLatin1String("DIGIT")) skip = true;
      if (!enclosed && In(w, {"ACCENT", "POINT", "PUNCTUATION", "MODIFIER", "LIGATURE", "CHARACTER", "SYLLABLE"}))
        skip = true;
    }
    if (category == GC::gcLetterNumber) {
      if (w == QLatin1String("SMALL")) skip = true;
      if (w == QLatin1String("ROMAN")) {
        skip = true;
        p += QStringLiteral("roman");
      }
      if (w == QLatin1String("NUMERAL") && prev == QLatin1String("ROMAN")) {
        skip = true;
        p += QStringLiteral("numeral");
        if (aMapping.DecompositionMapping1 > 0 && IsUppercaseCodepoint(aMapping.DecompositionMapping1)) caseMode = 2;
      }
    }
    if (enclosed) {
      if (w == QLatin1String("LATIN")) skip = true;
      if (In(w, {"CIRCLED", "SQUARED", "CROSSED", "PARENTHESIZED", "DOUBLE", "NEGATIVE", "ITALIC", "TORTOISE",
                 "SHELL", "BRACKETED"})) {
        skip = true;
        // The shape goes behind the base: CIRCLED LATIN CAPITAL LETTER A gives "Acircled".
        p += w.toLower();
      }
    }
    if (script == cBhks || script == cBrah) {
      // These scripts have both a DIGIT ONE and a NUMBER ONE; keeping the word as a qualifier
      // tells "onedigit" from "onenumber".
      if (In(w, {"DIGIT", "NUMBER"})) p += w.toLower();
    } else if (category == GC::gcFormat) {
      // Format characters get back every word that the rules above would have dropped.
      skip = false;
    }
    if (script == cHebr && w == QLatin1String("ACCENT")) skip = false;

    if (skip) continue;

    // Stage two on the lower-case form.
    QString l = w.toLower();
    if (caseMode == 2) {
      // Only the first kept word can take the capital; once r has text, later words stay in lower
      // case.
      if (r.isEmpty()) {
        l = CapitalizeFirst(l);
        // Two-letter bases are raised as a whole, so LATIN CAPITAL LIGATURE OE gives "OE", not
        // "Oe". Outside Latin this needs a second decomposition character that is uppercase.
        if (l.size() == 2 && (script == cLatn || (aMapping.DecompositionMapping2 > 0 &&
                                                  IsUppercaseCodepoint(aMapping.DecompositionMapping2))))
          l = l.toUpper();
      }
    } else if (caseMode == 0) {
      if (r.isEmpty() && script == cGrek && category == GC::gcUppercaseLetter) l = CapitalizeFirst(l);
    }

    if (IsMarkCategory(category) || category == GC::gcOtherSymbol) {
      if (IsMarkCategory(category)) {
        if (In(w, {"COMBINING", "LATIN"})) skip = true;
        // Class 230 already means "above", so COMBINING RING ABOVE gives "ringcomb", while
        // COMBINING RING BELOW keeps its position as "ringbelowcomb".
        if (w == QLatin1String("ABOVE") && aMapping.CanonicalCombiningClass == 230) skip = true;
      }
      // The length goes last: COMBINING LONG SOLIDUS OVERLAY ends as "soliduslongcomb".
      if (!skip && In(w, {"SHORT", "LONG", "OVERLONG"})) {
        skip = true;
        p += l.toLower();
      }
    } else if (caseWords) {
      if (script == cGeor && IsLetterCategory(category) && w == QLatin1String("MTAVRULI")) {
        skip = true;
        p += l.toLower();
      }
      // Other scripts keep such qualifier words where they stand in the name.
      if (!skip && (script == cDFLT || script == cLatn || script == cGrek || script == cCyrl || script == cSyrc)) {
        if (category == GC::gcMathSymbol && w == QLatin1String("SCRIPT")) {
          skip = true;
          p += l.toLower();
        }
        if (!skip && (IsLetterCategory(category) || category == GC::gcOtherNumber)) {
          if (In(w, {"TURNED",      "INSULAR",      "SMALL",       "SHORT",        "REVERSED",
                     "INVERTED",    "DOTLESS",      "CLOSED",      "OPEN",         "BOTTOM",
                     "TOP",         "BARRED",       "IOTATED",     "IOTIFIED",     "BIG",
                     "SQUAT",       "STRETCHED",    "LITTLE",      "DOTTED",       "DIAERESIZED",
                     "SIDEWAYS",    "TONE",         "BOLD",        "SANS-SERIF",   "BLACK-LETTER",
                     "DOUBLE-STRUCK", "ITALIC",     "FRAKTUR",     "MONOSPACE",    "MONOGRAPH",
                     "BROAD",       "MONOCULAR",    "MULTIOCULAR", "SOFT",         "HARD",
                     "LABIAL",      "UKRAINIAN",    "BYELORUSSIAN-UKRAINIAN", "NEUTRAL", "BLENDED",
                     "SCRIPT",      "MATHEMATICAL", "AFRICAN"}) ||
              (w == QLatin1String("HALF") && In(prev, {"LETTER", "TOP", "BOTTOM"})) ||
              (w == QLatin1String("FULLWIDTH") && In(next, {"SMALL", "CAPITAL"}))) {
            skip = true;
            // Lowered again because l may have been capitalised above, when a qualifier comes
            // before the base.
            p += l.toLower();
          }
        }
      }
    }
    // A postponed word leaves caseMode and r untouched, so the capital still falls on the base:
    // SCRIPT CAPITAL B gives "Bscript".
    if (skip) continue;
    r += l;
    caseMode = 1;
  }

  // E. End.
  r += p;
  // Must come before the script suffix is added, or the hyphen that separates it would be lost
  // too.
  r.remove(QLatin1Char('-'));
  // A modifier takes "mod" alone, without the small capital, superior or inferior endings.
  if (modifier) {
    r += QStringLiteral("mod");
  } else {
    if (smallCapital) r += QStringLiteral("smallcapital");
    if (decomposition == DT::dtSuperscript) r += QStringLiteral("superior");
    if (decomposition == DT::dtSubscript) r += QStringLiteral("inferior");
  }
  if (category == GC::gcNonspacingMark) r += QStringLiteral("comb");
  if (!x.isEmpty()) r += QLatin1Char('-') + x;
  // Positional forms: the suffix, and the form's words dropped from the name.
  static constexpr struct {
    DT Type;
    const char* Suffix;
    const char* Words;
  } cForms[] = {{DT::dtInitial, ".init", "initialform"},
                {DT::dtMedial, ".medi", "medialform"},
                {DT::dtFinal, ".fina", "finalform"},
                {DT::dtIsolated, ".isol", "isolatedform"}};
  for (const auto& form : cForms)
    if (decomposition == form.Type) {
      // The suffix follows the script tag. It is shorter than the words removed next, so it
      // survives: "behinitialform-arab" becomes "beh-arab.init".
      r += QLatin1String(form.Suffix);
      r.remove(QLatin1String(form.Words));
    }

  // F. Final replacements.
  r = ApplyStrokeNaming(r, aMapping);
  // Leaves just the fraction, so VULGAR FRACTION ONE THIRD becomes "onethird".
  r.remove(QLatin1String("vulgarfraction"));
  // Nonspacing marks are left out, so these spellings change only in other characters: "adotabove"
  // becomes "adotaccent".
  if (category != GC::gcNonspacingMark) {
    r.replace(QLatin1String("dotabove"), QLatin1String("dotaccent"));
    r.replace(QLatin1String("commabelow"), QLatin1String("commaaccent"));
    r.replace(QLatin1String("ringabove"), QLatin1String("ring"));
  }
  static const std::pair<const char*, const char*> cReplacements[] = {
      {"strokeoverlay", "stroke"},      {"solidusoverlay", "solidus"},     {"diaeresis", "dieresis"},
      {"smalltilde", "tilde"},          {"plussign", "plus"},              {"minussign", "minus"},
      {"equalssign", "equal"},          {"leftparenthesis", "parenleft"},  {"rightparenthesis", "parenright"},
      {"variationselector", "vs"}};
  // Runs in table order over the finished name, suffixes included, and relies on the hyphens being
  // gone: VARIATION SELECTOR-1 has become "variationselector1comb" and ends as "vs1comb".
  for (const auto& [from, to] : cReplacements) r.replace(QLatin1String(from), QLatin1String(to));
  return r;
}

QString DefaultGlyphNameOfMapping(const TUnicodeMapping& aMapping) {
  // Has to come first, because entries such as 0x002D and 0x200D also lie in the ranges the AGLFN
  // list is asked for.
  QString name = SpecialGlyphNameOfCodepoint(aMapping.UnicodeValue);
  if (!name.isEmpty()) return name;
  const int32_t cp = aMapping.UnicodeValue;
  // Outside these two ranges the list is not consulted, even if it has a name. Inside them, an
  // empty answer falls through to the generated name.
  if (AGLFNGlyphNames && (InRange(cp, 0, 0xFF) || InRange(cp, 0x2000, 0x206F))) {
    name = AGLFNGlyphNames->GetGlyphName(cp);
    if (!name.isEmpty()) return name;
  }
  return GlyphNameFromUnicodeName(aMapping);
}

}  // namespace qm
