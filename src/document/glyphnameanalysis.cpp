/*
 * Takes glyph names apart into base parts, script and suffixes, and puts them together again after
 * edits. A name is cut at its first dot, then at the first hyphen before that dot, and
 * TComplexGlyphName further splits the front at underscores and the tail at dots through
 * SplitDelimitedText. Expansion, upper-casing and canonical keys go from a part to its code points
 * and, where a name is wanted, back to a default glyph name. The small records do lighter splits
 * for callers that need less, and the last function maps a language tag to a script tag.
 */
#include "document/glyphnameanalysis.h"

#include <algorithm>

#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// NUL is left out because the splitter treats it as the end of the text, not as a blank.
bool IsBlankOrControl(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// The code points a name stands for, or false.
bool CodepointsOf(const QString& aName, TIntegerList& aList) { return ParseGlyphNameCodepoints(aName, aList); }

}  // namespace

QStringList SplitDelimitedText(const QString& aText, QChar aDelimiter) {
  QStringList result;
  // Without blanks, controls or quotes the items are the plain pieces
  // between the delimiters; a single piece shares the text.
  qsizetype pieces = 1;
  // Empty text goes the long way, which yields an empty list and not one empty item.
  bool plain = !aText.isEmpty();
  for (const QChar c : aText) {
    if (c.unicode() <= 32 || c == QLatin1Char('"')) {
      plain = false;
      break;
    }
    if (c == aDelimiter) ++pieces;
  }
  if (plain) {
    result.reserve(pieces);
    qsizetype start = 0;
    for (qsizetype i = 0; i < aText.size(); ++i)
      if (aText[i] == aDelimiter) {
        result.append(aText.mid(start, i - start));
        start = i + 1;
      }
    // A trailing delimiter gives a last empty item: "a.b." splits into "a", "b" and "".
    result.append(start == 0 ? aText : aText.mid(start));
    return result;
  }
  // The long way reads only up to the first NUL, if there is one.
  const qsizetype n = aText.indexOf(QChar(u'\0')) >= 0 ? aText.indexOf(QChar(u'\0')) : aText.size();
  qsizetype i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlankOrControl(aText[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    QString item;
    if (aText[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (aText[i] == QLatin1Char('"')) {
          // A doubled quote inside a quoted item stands for one quote and does not end the item.
          if (i + 1 < n && aText[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += aText[i++];
      }
    } else {
      // Stopping at once on a delimiter yields an empty item, so ", a" gives "" and "a". A quote
      // met after the first character is kept as text.
      const qsizetype start = i;
      while (i < n && aText[i].unicode() > 32 && aText[i] != aDelimiter) ++i;
      item = aText.mid(start, i - start);
    }
    result.append(item);
    // Blanks separate items even without a delimiter, so "a b" gives two items. Blanks around a
    // delimiter are dropped.
    skipBlanks();
    if (i < n && aText[i] == aDelimiter) {
      // A delimiter at the very end still promises one more item, matching the result of the plain
      // path.
      if (i + 1 >= n) result.append(QString());
      ++i;
      skipBlanks();
    }
  }
  return result;
}

// ---- TComplexGlyphName ------------------------------------------------------------------

TComplexGlyphName::TComplexGlyphName(const QString& aGlyphName) : fName(Trim(aGlyphName)) {
  // A name with a leading underscore is kept whole: fName is set, but parts, script and suffixes
  // stay empty.
  if (fName.startsWith(QLatin1Char('_'))) return;
  QString rest = fName;
  // The suffixes must come off first, so that a hyphen inside a suffix is not read as the start of
  // a script. "f_i-arab.liga.ss01" gives the parts f and i, the script arab and the suffixes liga
  // and ss01; ".notdef" gives no parts at all.
  const qsizetype dot = rest.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    fSuffixes = SplitDelimitedText(rest.mid(dot + 1), u'.');
    rest.truncate(dot);
  }
  const qsizetype hyphen = rest.indexOf(QLatin1Char('-'));
  if (hyphen >= 0) {
    fScript = rest.mid(hyphen + 1);
    rest.truncate(hyphen);
  }
  fLigatures = SplitDelimitedText(rest, u'_');
}

QString TComplexGlyphName::GetSuffixesWithoutLast() const {
  if (fSuffixes.size() < 2) return QString();
  return fSuffixes.mid(0, fSuffixes.size() - 1).join(QLatin1Char('.'));
}

QString TComplexGlyphName::LigatureWithoutSuffix(int aIndex) const {
  return ToGlyphName(fLigatures.at(aIndex), fScript, QString());
}

QString TComplexGlyphName::LigatureWithSuffix(int aIndex) const {
  return ToGlyphName(fLigatures.at(aIndex), fScript, GetSuffixes());
}

bool TComplexGlyphName::LastSuffixEquals(const QString& aSuffix) const {
  return !fSuffixes.isEmpty() && fSuffixes.indexOf(aSuffix) == fSuffixes.size() - 1;
}

void TComplexGlyphName::RemoveLastSuffix() {
  if (!fSuffixes.isEmpty()) fSuffixes.removeLast();
}

bool TComplexGlyphName::RemoveSuffix(const QString& aSuffix) {
  const qsizetype at = fSuffixes.indexOf(aSuffix);
  if (at < 0) return false;
  // Only the first match goes and later suffixes stay: removing y from x.y.z leaves x.z, where
  // TrimSuffixes leaves x.
  fSuffixes.removeAt(at);
  return true;
}

bool TComplexGlyphName::TrimSuffixes(const QString& aSuffix) {
  const qsizetype at = fSuffixes.indexOf(aSuffix);
  if (at < 0) return false;
  fSuffixes.erase(fSuffixes.begin() + at, fSuffixes.end());
  return true;
}

// Shared by both HasCapSuffix methods; TComplexGlyphName matches with case, TGlyphNameBaseSuffix
// without.
static const char* const CapSuffixes[] = {"c2sc", "smcp", "c2pc", "pcap", "pc", "sc"};

bool TComplexGlyphName::HasCapSuffix() const {
  return std::any_of(std::begin(CapSuffixes), std::end(CapSuffixes),
                     [&](const char* s) { return fSuffixes.contains(QLatin1String(s)); });
}

void TComplexGlyphName::ReverseLigatures() { std::reverse(fLigatures.begin(), fLigatures.end()); }

bool TComplexGlyphName::BaseRemoveTail(const QString& aPart) {
  if (fLigatures.size() != 1) return false;
  QString& part = fLigatures[0];
  // The tail must be shorter than the part, so the base cannot become empty: "tonos" comes off
  // "alphatonos" but not off "tonos".
  if (aPart.size() >= part.size() || !part.endsWith(aPart)) return false;
  part.chop(aPart.size());
  return true;
}

bool TComplexGlyphName::AddGlyph(const QString& aName) {
  const TComplexGlyphName other(aName);
  if (other.fScript != fScript) {
    // Two different scripts cannot share one name. This refusal comes before any change, so the
    // name stays as it was.
    if (!fScript.isEmpty() && !other.fScript.isEmpty()) return false;
    if (fScript.isEmpty()) fScript = other.fScript;
  }
  // Suffixes are merged without repeats: adding "i.liga.ss01" to "f.liga" gives the parts f and i
  // with liga and ss01.
  for (const QString& suffix : other.fSuffixes)
    if (!fSuffixes.contains(suffix)) fSuffixes.append(suffix);
  fLigatures.append(other.fLigatures);
  return true;
}

bool TComplexGlyphName::ExpandLigatures() {
  bool failed = false;
  // New names are gathered here first, so a part without code points, or a code point without a
  // default name, leaves the parts, script and suffixes untouched.
  QStringList names;
  TIntegerList codepoints;
  for (int i = 0; i < fLigatures.size(); ++i) {
    if (!CodepointsOf(LigatureWithoutSuffix(i), codepoints)) {
      failed = true;
      continue;
    }
    for (int32_t cp : codepoints) {
      const QString name = DefaultGlyphNameOfCodepoint(cp);
      if (name.isEmpty()) failed = true;
      names.append(name);
    }
  }
  if (failed) return false;
  fLigatures.clear();
  fScript.clear();
  for (const QString& name : names) {
    const TGlyphNameBaseSuffix parts = TGlyphNameBaseSuffix::FromGlyphName(name);
    fLigatures.append(parts.Base);
    // The name has room for one script, so the first one found among the new names wins.
    if (fScript.isEmpty()) fScript = parts.Script;
    if (!parts.SuffixHa.isEmpty()) fSuffixes.append(parts.SuffixHa);
  }
  return true;
}

bool TComplexGlyphName::ToUpperCase() {
  if (fLigatures.isEmpty()) return false;
  // Only the first part is looked up, together with the script; the other parts are kept as they
  // are.
  const int32_t cp = CodepointFromGlyphNameText(LigatureWithoutSuffix(0));
  if (!IsUnicodeScalarValue(cp)) return false;
  // Without the Unicode table, or for a character that is no lowercase letter with an uppercase
  // mapping, the answer is false and nothing has changed.
  const TUnicodeMapping* info = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(cp) : nullptr;
  if (!info || info->GeneralCategory != TGeneralCategory::gcLowercaseLetter || info->UppercaseMapping <= 0)
    return false;
  const QString upperName = DefaultGlyphNameOfCodepoint(info->UppercaseMapping);
  if (upperName.isEmpty()) return false;
  const TComplexGlyphName upper(upperName);
  const QString base = upper.GetBase();
  if (base.isEmpty()) return false;
  fLigatures[0] = base;
  // A dotted capital has a glyph name of its own, so the suffix moves into the base: "i.dotaccent"
  // becomes Idotaccent, not "I.dotaccent".
  if (base == QLatin1String("I") && !fSuffixes.isEmpty() && fSuffixes.first() == QLatin1String("dotaccent")) {
    fSuffixes.removeFirst();
    SetBase(QStringLiteral("Idotaccent"));
  }
  return true;
}

QString TComplexGlyphName::ToGlyphName(const QString& aBase, const QString& aScript, const QString& aSuffix) {
  QString result = aBase;
  if (!aScript.isEmpty()) result += QLatin1Char('-') + aScript;
  if (!aSuffix.isEmpty()) result += QLatin1Char('.') + aSuffix;
  return result;
}

QString TComplexGlyphName::CanonicalKey(const QString& aName) {
  const TComplexGlyphName name(aName);
  QString key;
  TIntegerList codepoints;
  for (int i = 0; i < name.fLigatures.size(); ++i) {
    // The part is tried with the script first, then bare. One part that neither way can read makes
    // the whole key empty.
    if (!CodepointsOf(name.LigatureWithoutSuffix(i), codepoints) && !CodepointsOf(name.fLigatures[i], codepoints))
      return QString();
    for (int32_t cp : codepoints) {
      if (!key.isEmpty()) key += QLatin1Char(' ');
      // Hex of at least four digits, joined by blanks, so spellings of the same characters compare
      // equal: "f_i.liga" gives "0066 0069.liga".
      key += Format(QStringLiteral("%.4X"), {cp});
    }
  }
  if (!key.isEmpty() && !name.fSuffixes.isEmpty()) key += QLatin1Char('.') + name.GetSuffixes();
  return key;
}

QString TComplexGlyphName::FriendlySpelling(const QString& aName) {
  TComplexGlyphName name(aName);
  if (!name.ExpandLigatures()) return QString();
  const QString result = name.GlyphName();
  if (result.isEmpty()) return QString();
  // The new spelling counts only if it leads back to the same code points and suffixes; otherwise
  // the caller gets an empty string.
  return CanonicalKey(result) == CanonicalKey(aName) ? result : QString();
}

// ---- small records ----------------------------------------------------------------------

TGlyphNameBaseSuffix TGlyphNameBaseSuffix::FromGlyphName(const QString& aName) {
  TGlyphNameBaseSuffix result;
  result.Name = aName;
  QString front = aName;
  // The first dot, and the first hyphen before it, in one pass: every name of
  // an open is taken apart here at least once.
  qsizetype dot = -1, hyphen = -1;
  const char16_t* units = reinterpret_cast<const char16_t*>(aName.constData());
  for (qsizetype i = 0, n = aName.size(); i < n; ++i) {
    if (units[i] == u'.') {
      dot = i;
      break;
    }
    // The loop ends at the first dot, so a hyphen found here lies before it and its position also
    // fits the shortened front.
    if (hyphen < 0 && units[i] == u'-') hyphen = i;
  }
  if (dot >= 0) {
    // The suffixes stay together as one string: "beh-ar.init.ss01" gives beh, ar and "init.ss01".
    result.SuffixHa = aName.mid(dot + 1);
    front = aName.left(dot);
  }
  if (hyphen >= 0) {
    result.Script = front.mid(hyphen + 1);
    front.truncate(hyphen);
  }
  result.Base = front;
  return result;
}

bool TGlyphNameBaseSuffix::HasSuffix(const QString& aSuffix) const {
  return SplitDelimitedText(SuffixHa, u'.').contains(aSuffix, Qt::CaseInsensitive);
}

bool TGlyphNameBaseSuffix::HasCapSuffix() const {
  const QStringList suffixes = SplitDelimitedText(SuffixHa, u'.');
  return std::any_of(std::begin(CapSuffixes), std::end(CapSuffixes),
                     [&](const char* s) { return suffixes.contains(QLatin1String(s), Qt::CaseInsensitive); });
}

TGlyphNameAndSuffix TGlyphNameAndSuffix::FromGlyphName(const QString& aName) {
  TGlyphNameAndSuffix result;
  const qsizetype dot = aName.indexOf(QLatin1Char('.'));
  result.Name = dot < 0 ? aName : aName.left(dot);
  // The dot stays with the suffix, so Name plus Suffix gives back aName: "a.sc" splits into "a"
  // and ".sc".
  result.Suffix = dot < 0 ? QString() : aName.mid(dot);
  return result;
}

TLigatureDefinition::TLigatureDefinition(const QString& aDefinition) : fGlyphName(Trim(aDefinition)) {
  const qsizetype equals = fGlyphName.indexOf(QLatin1Char('='));
  if (equals < 0) return;
  // The components are read before fGlyphName is cut to the left side, since until then it holds
  // the whole definition. "f_i = f + i" gives the name f_i with f and i; without an equals sign
  // there are no components.
  fComponents = SplitDelimitedText(fGlyphName.mid(equals + 1), u'+');
  for (QString& component : fComponents) component = Trim(component);
  fGlyphName = Trim(fGlyphName.left(equals));
}

TLoclSuffix::TLoclSuffix(const QString& aSuffix) {
  // The 4 skips "locl" itself: "loclTRK_AZE" gives TRK and AZE, and a bare "locl" gives no
  // languages.
  if (aSuffix.startsWith(QLatin1String("locl"))) fLanguages = SplitDelimitedText(aSuffix.mid(4), u'_');
}

// ---- language tags ----------------------------------------------------------------------

TOpenTypeScriptTag LanguageTagToScriptTag(uint32_t aLanguageTag) {
  static const char* const LatinLanguages[] = {
      "AFR", "AFK", "SQI", "ARG", "AST", "AYM", "EUQ", "BEL", "BBR", "BIS", "BOS", "BRE", "CAT",  "CEB", "CHA",
      "CHR", "COR", "COS", "HRV", "CRE", "CSY", "DAN", "NLD", "FLE", "ENG", "NTO", "ETI", "FOS",  "FJI", "FIN",
      "FRA", "FAN", "FUL", "GAE", "DEU", "FRI", "KIK", "GUA", "HAI", "HAU", "HAW", "HMO", "HMN",  "HUN", "ISL",
      "IDO", "IBO", "ILO", "IND", "INA", "IRI", "IRT", "ITA", "JAV", "KSI", "RUA", "KON0", "KOK", "KUR", "LAT",
      "LVI", "LAZ", "LIN", "LTH", "LTZ", "MRI", "MLG", "MLY", "MTS", "MNX", "MAH", "MOL", "NAH",  "NAU", "NAV",
      "NDB", "FRI", "NOR", "NSM", "OCI", "ORO", "PAU", "PLK", "PTG", "QUZ", "ROM", "RMS", "SMO",  "STQ", "SCO",
      "SRB", "CPP", "SNA0", "SKY", "SLV", "SML", "NSO", "SOT", "ESP", "SWK", "SVE", "SWZ", "TGL", "THT", "TAT",
      "TET", "TPI", "TGN", "TSG", "TNA", "TRK", "TKM", "TUA", "UZB", "VEN", "VIT", "VOL", "VRO",  "WLN", "WEL",
      "WLF", "XHS", "YBA", "ZZA", "ZUL"};
  // Adding or removing a tag needs this count changed too, or the build stops.
  static_assert(std::size(LatinLanguages) == 125);
  TOpenTypeScriptTag result = ScriptUnknown;
  for (const char* tag : LatinLanguages)
    if (ScriptTag(tag).Signature == aLanguageTag) {
      result = ScriptTag("latn");
      break;
    }
  static const struct {
    const char* Language;
    const char* Script;
  } Overrides[] = {{"ELL", "grek"}, {"ARA", "arab"}, {"IWR", "hebr"}, {"SRB", "cyrl"}, {"BGR", "cyrl"}};
  // These run after the Latin table and replace its result: SRB is in both and ends as cyrl. A tag
  // in neither stays ScriptUnknown.
  for (const auto& o : Overrides)
    if (ScriptTag(o.Language).Signature == aLanguageTag) result = ScriptTag(o.Script);
  return result;
}

}  // namespace qm
