/*
 * Turns names, code points and single-byte character codes into one another for font data, and
 * tidies texts for use as file, glyph, style and XML names. Name lookups go through three shared
 * lists, AGLFNGlyphNames, LegacyGlyphNames and DefaultGlyphNames; while a list pointer is null its
 * lookups give an empty text, a fallback or -1, so the lists have to be set up before real answers
 * come back. Reading a glyph name tries those lists first and takes the uniXXXX and uXXXXX
 * spellings apart only afterwards. The character-code half rests on fixed tables built by
 * constexpr functions, where the position of an entry carries meaning. Across the file -1 stands
 * for "no code point" or "no code", since 0 is a real one.
 */
#include "fontdata/fontdata.text.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

#include "fontdata/adobeglyphlistunit.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.ansi.h"
#include "foundation/utils.common.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

namespace {

// These tests cover ASCII only, so an accented or Greek letter counts as neither upper nor lower
// case. The file-name, glyph-name and title-case rules below depend on that.
bool IsAsciiUpper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool IsAsciiLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsAsciiLetter(QChar c) { return IsAsciiUpper(c) || IsAsciiLower(c); }

// On failure aValue is left at -1, not at its former value.
bool TryReadBareHex(QStringView aText, int32_t& aValue) {
  aValue = ReadHexNumber(aText);
  return aValue >= 0;
}

QString FileExtension(const QString& aPath) {
  // The extension after the last dot of the last path component, dot included.
  const qsizetype slash = std::max(aPath.lastIndexOf(QLatin1Char('/')), aPath.lastIndexOf(QLatin1Char('\\')));
  const qsizetype dot = aPath.lastIndexOf(QLatin1Char('.'));
  // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the slash at
  // 3, so the result is empty.
  if (dot < 0 || dot < slash) return QString();
  return aPath.mid(dot);
}

}  // namespace

// ---------------------------------------------------------------------------
// File names and kinds

QString MakeSafeFileName(const QString& aName) {
  QString name = Trim(aName);
  if (name.isEmpty()) return name;
  // A leading dot is replaced before the split, so the first part is never empty and the file name
  // does not start with a dot.
  if (name[0] == QLatin1Char('.')) name[0] = QLatin1Char('_');
  QStringList parts = name.split(QLatin1Char('.'));
  // Each part between dots is tested by itself, so a device name is caught before an extension as
  // well as in the middle of a name.
  for (QString& part : parts)
    if (IsReservedDeviceName(part)) part.prepend(QLatin1Char('_'));
  name = parts.join(QLatin1Char('.'));

  QString result;
  // Every capital may add an underscore, so the result can grow to twice the length.
  result.reserve(name.size() * 2);
  for (QChar c : name) {
    const char16_t u = c.unicode();
    const bool forbidden = u < 32 || u == 127 || u == '"' || u == '*' || u == '+' || u == '/' || u == ':' ||
                           u == '<' || u == '>' || u == '?' || u == '[' || u == '\\' || u == ']' || u == '|';
    if (forbidden) {
      result += QLatin1Char('_');
    } else {
      result += c;
      // The underscore keeps names apart that differ only in case on file systems that ignore
      // case: "Aa" becomes "A_a" while "aa" stays "aa".
      if (IsAsciiUpper(c)) result += QLatin1Char('_');
    }
  }
  // Cut without splitting a surrogate pair: a lone half is no file-name character.
  qsizetype cut = std::min<qsizetype>(result.size(), 248);
  // The limit counts UTF-16 units. If unit 247 is the first half of a pair, the cut moves to 247
  // and the whole character goes.
  if (cut < result.size() && result[cut - 1].isHighSurrogate()) --cut;
  return result.left(cut);
}

// Trailing slashes are taken off first because some of the listed formats, such as .ufo, are
// folders. With the slash left on, "My.ufo/" would have its last dot before its last slash and so
// no extension.
bool IsFontFileName(const QString& aPath) {
  QString path = aPath;
  while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) path.chop(1);
  static const char* const kExtensions[] = {".qmp",   ".bck",   ".ttf",         ".otf",    ".otc",
                                            ".opf",   ".ttc",   ".woff",        ".woff2",  ".ufo",
                                            ".plist", ".designspace", ".glyphs", ".glyphspackage"};
  const QString ext = FileExtension(path);
  for (const char* e : kExtensions)
    if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Returns a number per family of formats that are read alike, with 0 for any other extension.
// Unlike IsFontFileName it keeps a trailing slash, so a path ending in one gives 0.
int GetVectorFileKind(const QString& aFileName) {
  const QString ext = FileExtension(aFileName).toLower();
  if (ext == QLatin1String(".glif")) return 1;
  if (ext == QLatin1String(".svg")) return 2;
  if (ext == QLatin1String(".ai") || ext == QLatin1String(".pdf")) return 3;
  if (ext == QLatin1String(".eps") || ext == QLatin1String(".ps")) return 4;
  if (ext == QLatin1String(".iges") || ext == QLatin1String(".igs")) return 5;
  return 0;
}

// ---------------------------------------------------------------------------
// Glyph names

QString MakeValidGlyphName(const QString& aName) {
  // These names have to pass before the rules below: ".null" would otherwise come out as "_.null".
  if (aName == QLatin1String(".notdef") || aName == QLatin1String(".null") ||
      aName == QLatin1String("nonmarkingreturn"))
    return aName;
  QString name = aName;
  if (!name.isEmpty() && (IsAsciiDigit(name[0]) || name[0] == QLatin1Char('.'))) name.prepend(QLatin1Char('_'));
  QString result;
  result.reserve(name.size());
  for (QChar c : name) {
    // Blanks turn into underscores and other characters outside letters, digits, dot and
    // underscore are dropped, so "a b-c" gives "a_bc". A text of nothing but dropped characters
    // gives an empty name.
    if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('_'))
      result += c;
    else if (c == QLatin1Char(' '))
      result += QLatin1Char('_');
  }
  // The longest name returned has 63 characters; one of exactly 64 is already cut.
  if (result.size() >= 64) result.truncate(63);
  return result;
}

// "acutecomb" gives true with the base "acute". From five characters on aBase is filled before the
// ending is tested, so "grave" gives false with "g" in aBase: use aBase only after true. The bare
// "comb" is too short and gives false.
bool IsCombGlyphName(const QString& aName, QString& aBase) {
  aBase.clear();
  if (aName.size() < 5) return false;
  aBase = aName.left(aName.size() - 4);
  return aName.endsWith(QLatin1String("comb"));
}

// Splits names such as "a.001" into "a" and 1; the extension has to be exactly three characters
// after a dot. On false aNumber tells why: 0 for no such extension, -1 for one that is no number,
// else the parsed value that was not above zero, as 0 for "a.000".
bool SplitNumericExtension(const QString& aName, QString& aBase, int& aNumber) {
  aBase.clear();
  aNumber = 0;
  const qsizetype n = aName.size();
  if (n < 4 || aName[n - 4] != QLatin1Char('.')) return false;
  int32_t value = 0;
  if (!TryParseIntegerLiteral(aName.right(3), value)) {
    aNumber = -1;
    return false;
  }
  aNumber = value;
  if (value <= 0) return false;
  aBase = aName.left(n - 4);
  return true;
}

QString RemoveHyphens(const QString& aText) {
  QString result = aText;
  result.remove(QLatin1Char('-'));
  return result;
}

namespace {
// Hyphens are removed from both names so that the one put between them marks the border: "a-b" and
// "c" give "ab-c". An empty second name adds no hyphen.
QString JoinWithoutHyphens(const QString& a, const QString& b) {
  QString joined = RemoveHyphens(a);
  if (!b.isEmpty()) joined += QLatin1Char('-') + RemoveHyphens(b);
  return joined;
}
}  // namespace

QString JoinGlyphNames(const QString& a, const QString& b) { return SanitizeFileName(JoinWithoutHyphens(a, b)); }

// Differs from JoinGlyphNames in the last step only: characters are filtered by the name rules of
// FilterNameCharacters instead of the file-name rules.
QString JoinGlyphNamesFiltered(const QString& a, const QString& b) {
  return FilterNameCharacters(JoinWithoutHyphens(a, b));
}

QString GlyphNameOfCodepoint(int32_t aCodepoint) {
  return AGLFNGlyphNames ? AGLFNGlyphNames->GetGlyphName(aCodepoint) : QString();
}

int32_t CodepointOfGlyphName(const QString& aName) {
  return AGLFNGlyphNames ? AGLFNGlyphNames->GetUnicodeValueBasic(aName) : -1;
}

QString NewGlyphNameFromLegacy(const QString& aName) {
  return LegacyGlyphNames ? LegacyGlyphNames->GetNewGlyphName(aName) : QString();
}

// The control codes are answered before the list is asked, so they get their names even without a
// list.
QString DefaultGlyphNameOfCodepoint(int32_t aCodepoint) {
  if (aCodepoint == 0) return QStringLiteral(".null");
  if (aCodepoint == 9 || aCodepoint == 10 || aCodepoint == 13) return QStringLiteral("nonmarkingreturn");
  return DefaultGlyphNames ? DefaultGlyphNames->GetGlyphName(aCodepoint) : QString();
}

QString DefaultGlyphNameOfCodepointEx(int32_t aCodepoint, const QString& aFallback) {
  // Tested before the control codes, unlike in DefaultGlyphNameOfCodepoint: without a list even
  // code 0 gives the fallback.
  if (!DefaultGlyphNames) return aFallback;
  if (aCodepoint == 0) return QStringLiteral(".null");
  if (aCodepoint == 9 || aCodepoint == 10 || aCodepoint == 13) return QStringLiteral("nonmarkingreturn");
  // A name in the list wins over the fallback. Only an empty fallback leads to GetGlyphNameEx, so
  // a caller that has a name of its own keeps it for unlisted code points.
  if (!aFallback.isEmpty()) {
    const QString listed = DefaultGlyphNames->GetGlyphName(aCodepoint);
    return listed.isEmpty() ? aFallback : listed;
  }
  return DefaultGlyphNames->GetGlyphNameEx(aCodepoint);
}

int32_t ReadHexNumber(QStringView aText) {
  // Eight digits fill the 32 bits of value exactly; a ninth would shift the first one out
  // unnoticed.
  if (aText.isEmpty() || aText.size() > 8) return -1;
  uint32_t value = 0;
  for (QChar c : aText) {
    const char16_t u = c.unicode();
    uint32_t digit;
    if (u >= '0' && u <= '9')
      digit = u - '0';
    else if (u >= 'a' && u <= 'f')
      digit = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
      digit = u - 'A' + 10;
    else
      return -1;
    value = (value << 4) | digit;
  }
  // Values from 0x80000000 up would turn negative as int32_t and be mistaken for the failure value
  // -1.
  return value > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(value);
}

// Surrogates are left out, and negative values too, so the -1 of a failed lookup can be tested
// here directly.
bool IsUnicodeScalarValue(int64_t aCodepoint) {
  return (aCodepoint >= 0 && aCodepoint < 0xD800) || (aCodepoint > 0xDFFF && aCodepoint < 0x110000);
}

// Stricter than IsUnicodeScalarValue: it also turns away the noncharacters, U+FDD0 to U+FDEF and
// the last two code points of each plane. U+1FFFE is a scalar value but invalid here.
bool IsInvalidCodepoint(int64_t aCodepoint) {
  if (aCodepoint < 0 || aCodepoint > 0x10FFFF) return true;
  if (aCodepoint >= 0xD800 && aCodepoint <= 0xDFFF) return true;
  if (aCodepoint >= 0xFDD0 && aCodepoint <= 0xFDEF) return true;
  const int64_t low = aCodepoint & 0xFFFF;
  return low == 0xFFFE || low == 0xFFFF;
}

// Tries a number literal, then "0x", then the "uni" and "u" prefixes in either case, and stops at
// the first that reads: "uni0041" gives 65. A value that reads but is an invalid code point gives
// -1 as well.
int32_t ParseCodepointText(const QString& aText) {
  int32_t value = 0;
  bool ok = TryParseIntegerLiteral(aText, value);
  if (!ok && aText.startsWith(QLatin1String("0x"))) ok = TryReadBareHex(aText.mid(2), value);
  if (!ok) {
    const QString upper = aText.toUpper();
    // "UNI" goes before "U" because the shorter prefix would leave "NI0041", which is no hex
    // number.
    if (upper.startsWith(QLatin1String("UNI"))) ok = TryReadBareHex(upper.mid(3), value);
    if (!ok && upper.startsWith(QLatin1Char('U'))) ok = TryReadBareHex(upper.mid(1), value);
  }
  if (!ok || IsInvalidCodepoint(value)) return -1;
  return value;
}

// A listed name wins over its spelling, and the default list is asked after the AGLFN one. The
// list is cleared first, but on false it may hold groups read before a bad one, as 0x41 for
// "uni0041ZZZZ"; use it only after true.
bool ParseGlyphNameCodepoints(const QString& aName, TIntegerList& aList) {
  aList.Clear();
  const QString name = Trim(aName);
  const int32_t listed = CodepointOfGlyphName(name);
  if (IsUnicodeScalarValue(listed)) {
    aList.Add(listed);
    return true;
  }
  if (DefaultGlyphNames) {
    const int32_t byDefault = DefaultGlyphNames->GetUnicodeValueBasic(name);
    if (IsUnicodeScalarValue(byDefault)) {
      aList.Add(byDefault);
      return true;
    }
    // Names that stand for several code points fill the list with the whole sequence, which is why
    // the result is a list and not one value.
    if (DefaultGlyphNames->GetSequenceCodepoints(name, aList)) return true;
  }
  // Read in place: most names of an open that get here are uniXXXX names.
  const QStringView view(name);
  if (view.startsWith(QLatin1String("uni"))) {
    const QStringView rest = view.mid(3);
    // Four digits make one code point, so "uni00410301" gives 0x0041 and 0x0301. One bad or
    // surrogate group makes the whole name fail.
    if (!rest.isEmpty() && rest.size() % 4 == 0) {
      for (qsizetype i = 0; i < rest.size(); i += 4) {
        int32_t cp = -1;
        if (!TryReadBareHex(rest.mid(i, 4), cp) || !IsUnicodeScalarValue(cp)) return false;
        aList.Add(cp);
      }
      return aList.Count() > 0;
    }
  }
  // The size of 5 to 7 is the "u" and four to six hex digits, as in "u1F600". Prefixes are matched
  // in lower case only, unlike in ParseCodepointText.
  if (view.startsWith(u'u') && view.size() >= 5 && view.size() <= 7) {
    int32_t cp = -1;
    if (TryReadBareHex(view.mid(1), cp) && IsUnicodeScalarValue(cp)) {
      aList.Add(cp);
      return true;
    }
  }
  return false;
}

// A name that stands for a sequence gives -1, not its first code point.
int32_t CodepointFromGlyphNameText(const QString& aName) {
  TIntegerList list;
  if (ParseGlyphNameCodepoints(aName, list) && list.Count() == 1) return list[0];
  return -1;
}

// ---------------------------------------------------------------------------
// Texts

bool TryParseLeadingInteger(const QString& aText, int32_t& aNumber) {
  // Trimmed before the search, or a leading blank would leave an empty number. "12 units" gives
  // 12; only a space ends the number, not a tab.
  const QString trimmed = Trim(aText);
  const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
  return TryParseIntegerLiteral(blank < 0 ? trimmed : trimmed.left(blank), aNumber);
}

QString StripEnclosingChar(const QString& aText, QChar aChar) {
  if (!aText.isEmpty() && aText.front() == aChar && aText.back() == aChar) {
    // One character is both the front and the back. Without this case the length would be -1,
    // which mid takes as "up to the end".
    if (aText.size() == 1) return QString();
    return aText.mid(1, aText.size() - 2);
  }
  return aText;
}

QString RemovePrefixIgnoreCase(const QString& aText, const QString& aPrefix) {
  if (aText.toUpper().startsWith(aPrefix.toUpper())) return aText.mid(aPrefix.size());
  return aText;
}

bool RemoveSuffix(QString& aText, const QString& aSuffix) {
  if (!aText.endsWith(aSuffix, Qt::CaseSensitive)) return false;
  aText.chop(aSuffix.size());
  return true;
}

// Takes the next field off aText: "a,b,c" returns "a" and leaves "b,c". The last field has no
// separator and empties aText, so a loop that runs until aText is empty comes to an end. A text
// ending in a separator leaves aText empty too, and its empty last field goes unseen by such a
// loop.
QString CutBeforeSeparator(QString& aText, const QString& aSeparator) {
  const qsizetype at = aText.indexOf(aSeparator);
  if (at < 0) {
    QString whole = aText;
    aText.clear();
    return whole;
  }
  QString before = aText.left(at);
  aText = aText.mid(at + aSeparator.size());
  return before;
}

QString CutBeforeSeparatorEx(QString& aText, const QString& aSeparator) { return CutBeforeSeparator(aText, aSeparator); }

// Without a separator both outputs are emptied, where TextBeforeSeparator returns the whole text.
// aLeft must not be the same string as aText: it is written before the right part is read.
bool SplitAtSeparator(const QString& aText, const QString& aSeparator, QString& aLeft, QString& aRight) {
  const qsizetype at = aText.indexOf(aSeparator);
  if (at < 0) {
    aLeft.clear();
    aRight.clear();
    return false;
  }
  aLeft = aText.left(at);
  aRight = aText.mid(at + aSeparator.size());
  return true;
}

QString TextBeforeSeparator(const QString& aText, const QString& aSeparator) {
  const qsizetype at = aText.indexOf(aSeparator);
  return at < 0 ? aText : aText.left(at);
}

QString ToTitleCaseName(const QString& aText) {
  QString result = aText;
  for (qsizetype i = 0; i < result.size(); ++i) {
    const bool wordStart = i == 0 || result[i - 1] == QLatin1Char(' ') || result[i - 1] == QLatin1Char('-') ||
                           result[i - 1] == QLatin1Char('.');
    // 32 is the distance from a lower-case ASCII letter to its capital. Capitals inside a word
    // stay as they are.
    if (wordStart && IsAsciiLower(result[i])) result[i] = QChar(result[i].unicode() - 32);
  }
  // The blanks on both sides keep the first and last word capitalised: "Bold And Italic" becomes
  // "Bold and Italic", while "A Font" is unchanged. The replacement has to follow the loop, which
  // gives these words the capital it looks for.
  static const char* const kSmallWords[][2] = {
      {" With ", " with "}, {" And ", " and "}, {" An ", " an "}, {" A ", " a "}, {" In ", " in "}};
  for (const auto& pair : kSmallWords)
    result.replace(QLatin1String(pair[0]), QLatin1String(pair[1]), Qt::CaseSensitive);
  return result;
}

// In labels a single ampersand marks the shortcut letter, and two show as one: "R&D" becomes
// "R&&D".
QString EscapeAmpersands(const QString& aText) {
  QString result = aText;
  result.replace(QLatin1Char('&'), QLatin1String("&&"));
  return result;
}

QString LettersOnly(const QString& aText) {
  QString result;
  for (QChar c : aText)
    if (IsAsciiLetter(c)) result += c;
  return result;
}

// Gives one ASCII character for each character of the text, with "?" where nothing fits. U+00E9
// splits into "e" and an accent and gives "e"; U+00F8 has no such split and gives "?".
QString ToAsciiBestFit(const QString& aText) {
  QString result;
  result.reserve(aText.size());
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar c = aText[i];
    if (c.unicode() < 128) {
      result += c;
      continue;
    }
    if (c.isHighSurrogate() && i + 1 < aText.size() && aText[i + 1].isLowSurrogate()) {
      // The second half is skipped, so a pair gives one "?" and not two.
      ++i;
      result += QLatin1Char('?');
      continue;
    }
    // A letter with marks fits its base letter when the base is ASCII.
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
    QChar fit = QLatin1Char('?');
    if (decomposed.size() > 1 && decomposed[0].unicode() < 128) {
      bool marksOnly = true;
      for (qsizetype k = 1; k < decomposed.size(); ++k)
        if (decomposed[k].category() != QChar::Mark_NonSpacing) marksOnly = false;
      if (marksOnly) fit = decomposed[0];
    }
    result += fit;
  }
  return result;
}

namespace {

// Printable ASCII without the blank and without the ten characters that PostScript uses as
// delimiters, which would end a name there.
bool IsNameCharacter(char16_t aUnit) {
  if (aUnit < 33 || aUnit > 126) return false;
  switch (aUnit) {
    case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return false;
    default:
      return true;
  }
}

}  // namespace

QString FilterNameCharacters(const QString& aText) {
  // Nearly every name passes as it is: it is handed back shared, not made
  // again (an export filters each of 65,535 glyph names).
  if (std::all_of(aText.cbegin(), aText.cend(), [](QChar c) { return IsNameCharacter(c.unicode()); })) return aText;
  // Marked letters are brought to ASCII before the filter, so U+00C4 leaves "A" instead of
  // vanishing. The "?" of a character without a fit is itself a name character and stays.
  const QString ascii = ToAsciiBestFit(aText);
  QString result;
  result.reserve(ascii.size());
  for (QChar c : ascii)
    if (IsNameCharacter(c.unicode())) result += c;
  return result;
}

// Control characters count as blanks and runs of them shrink to one, so "a", tab, blank, "b" gives
// "a b". Anything above 126 is dropped without leaving a blank, the no-break space included.
QString CollapseWhitespace(const QString& aText) {
  QString result;
  for (QChar c : aText) {
    const char16_t u = c.unicode();
    if (u >= 33 && u <= 126) {
      result += c;
    } else if (u <= 32) {
      // Trimming before the blank is added takes off the one from the step before, which is how a
      // run stays a single blank.
      result = Trim(result) + QLatin1Char(' ');
    }
  }
  return Trim(result);
}

// Both quote marks are escaped, so the result fits an attribute value as well as element text.
// Working character by character keeps the "&" of an inserted entity from being escaped again.
QString EscapeXml(const QString& aText) {
  QString result;
  result.reserve(aText.size());
  for (QChar c : aText) {
    switch (c.unicode()) {
      case '"': result += QLatin1String("&quot;"); break;
      case '&': result += QLatin1String("&amp;"); break;
      case '\'': result += QLatin1String("&apos;"); break;
      case '<': result += QLatin1String("&lt;"); break;
      case '>': result += QLatin1String("&gt;"); break;
      default: result += c;
    }
  }
  return result;
}

// The longer ending goes first: with "Italic" tested before "Bold Italic", the word "Bold" would
// stay in the family. When no ending is found aStyle is "Regular" and aFamily the whole name. The
// blank before the ending stays in aFamily, so callers trim it.
void SplitStyleFromFamily(const QString& aName, bool aWithBold, QString& aFamily, QString& aStyle) {
  aFamily = aName;
  if (aWithBold) {
    aStyle = QStringLiteral("Bold Italic");
    if (RemoveSuffix(aFamily, aStyle)) return;
    aStyle = QStringLiteral("Bold");
    if (RemoveSuffix(aFamily, aStyle)) return;
  }
  aStyle = QStringLiteral("Italic");
  if (RemoveSuffix(aFamily, aStyle)) return;
  aStyle = QStringLiteral("Regular");
  RemoveSuffix(aFamily, aStyle);
}

// Bold is not split off, so "Bold" becomes "Bold Italic". For "Regular" the family is empty, and
// the final trim takes off the blank left in front of "Italic".
QString MakeItalicStyleName(const QString& aName) {
  const QString name = Trim(aName);
  QString family;
  QString style;
  SplitStyleFromFamily(name, false, family, style);
  if (style == QLatin1String("Italic")) return name;
  return Trim(family + QLatin1Char(' ') + QStringLiteral("Italic"));
}

QString ItalicStyleName(const QString& aName) {
  QString name = Trim(aName);
  if (name.endsWith(QLatin1String("Italic"))) return name;
  if (name.endsWith(QLatin1String("Regular"))) name.chop(7);
  return Trim(name + QStringLiteral(" Italic"));
}

// ---------------------------------------------------------------------------
// Character codes

int32_t StandardEncodingToUnicode(int32_t aCode) {
  if ((aCode >= 32 && aCode <= 38) || (aCode >= 40 && aCode <= 95) || (aCode >= 97 && aCode <= 126)) return aCode;
  if (aCode == 39) return 0x2019;
  if (aCode == 96) return 0x2018;
  static constexpr int32_t kHigh[][2] = {
      {161, 161},  {162, 162},   {163, 163},  {164, 8260}, {165, 165},  {166, 402},  {167, 167},  {168, 164},
      {169, 39},   {170, 8220},  {171, 171},  {172, 8249}, {173, 8250}, {174, 64257}, {175, 64258}, {177, 8211},
      {178, 8224}, {179, 8225},  {180, 8729}, {182, 182},  {183, 8226}, {184, 8218}, {185, 8222}, {186, 8221},
      {187, 187},  {188, 8230},  {189, 8240}, {191, 191},  {193, 96},   {194, 180},  {195, 710},  {196, 732},
      {197, 175},  {198, 728},   {199, 729},  {200, 168},  {202, 730},  {203, 184},  {205, 733},  {206, 731},
      {207, 711},  {208, 8212},  {225, 198},  {227, 170},  {232, 321},  {233, 216},  {234, 338},  {235, 186},
      {241, 230},  {245, 305},   {248, 322},  {249, 248},  {250, 339},  {251, 223}};
  for (const auto& pair : kHigh)
    if (pair[0] == aCode) return pair[1];
  return -1;
}

namespace {

// The index in this array is the glyph index in the standard Macintosh order that 'post' tables
// refer to, so an entry must not be moved, added or removed. From index 98 on it runs in step with
// kMacHighUnicode.
constexpr const char* kMacNames[MacGlyphCount] = {
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
    "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period",
    "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon",
    "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I",
    "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft",
    "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "braceleft", "bar", "braceright", "asciitilde", "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde",
    "Odieresis", "Udieresis", "aacute", "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla",
    "eacute", "egrave", "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde",
    "oacute", "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex", "udieresis",
    "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph", "germandbls", "registered",
    "copyright", "trademark", "acute", "dieresis", "notequal", "AE", "Oslash", "infinity", "plusminus",
    "lessequal", "greaterequal", "yen", "mu", "partialdiff", "summation", "product", "pi", "integral",
    "ordfeminine", "ordmasculine", "Omega", "ae", "oslash", "questiondown", "exclamdown", "logicalnot",
    "radical", "florin", "approxequal", "Delta", "guillemotleft", "guillemotright", "ellipsis", "nonbreakingspace",
    "Agrave", "Atilde", "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright",
    "quoteleft", "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "currency",
    "guilsinglleft", "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase",
    "quotedblbase", "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute",
    "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve", "Uacute", "Ucircumflex",
    "Ugrave", "dotlessi", "circumflex", "tilde", "macron", "breve", "dotaccent", "ring", "cedilla",
    "hungarumlaut", "ogonek", "caron", "Lslash", "lslash", "Scaron", "scaron", "Zcaron", "zcaron",
    "brokenbar", "Eth", "eth", "Yacute", "yacute", "Thorn", "thorn", "minus", "multiply", "onesuperior",
    "twosuperior", "threesuperior", "onehalf", "onequarter", "threequarters", "franc", "Gbreve", "gbreve",
    "Idotaccent", "Scedilla", "scedilla", "Cacute", "cacute", "Ccaron", "ccaron", "dcroat"};

// Code points of entries 98 .. 257 (Adieresis .. dcroat); -1 for Apple.
constexpr int32_t kMacHighUnicode[MacGlyphCount - 98] = {
    196,  197,  199,  201,  209,  214,  220,  225,   224, 226,  228,  227,  229,  231,  233,  232,
    234,  235,  237,  236,  238,  239,  241,  243,   242,  244,  246,  245,  250,  249,  251,  252,
    8224, 176,  162,  163,  167,  8226, 182,  223,   174,  169,  8482, 180,  168,  8800, 198,  216,
    8734, 177,  8804, 8805, 165,  181,  8706, 8721,  8719, 960,  8747, 170,  186,  8486, 230,  248,
    191,  161,  172,  8730, 402,  8776, 8710, 171,   187,  8230, 160,  192,  195,  213,  338,  339,
    8211, 8212, 8220, 8221, 8216, 8217, 247,  9674,  255,  376,  8725, 164,  8249, 8250, 64257, 64258,
    8225, 8729, 8218, 8222, 8240, 194,  202,  193,   203,  200,  205,  206,  207,  204,  211,  212,
    -1,   210,  218,  219,  217,  305,  710,  732,   175,  728,  729,  730,  184,  733,  731,  711,
    321,  322,  352,  353,  381,  382,  166,  208,   240,  221,  253,  222,  254,  8722, 215,  185,
    178,  179,  189,  188,  190,  8355, 286,  287,   304,  350,  351,  262,  263,  268,  269,  273};

// Joins names, code points and Mac codes by index. Entry 3 is the space, 3 + 29 = 32, and entry 97
// is the tilde, 126; from 98 on the code is the index plus 30, so 98 gives 128 and 225 gives 255.
// Later entries have no Mac code and keep -1. Entries 0 to 2 have no code point.
constexpr std::array<TMacGlyphEntry, MacGlyphCount> BuildMacGlyphTable() {
  std::array<TMacGlyphEntry, MacGlyphCount> table{};
  for (int i = 0; i < MacGlyphCount; ++i) {
    int32_t unicode = -1;
    int16_t mac = -1;
    if (i == 1) mac = 0;
    if (i == 2) mac = 13;
    if (i >= 3 && i <= 97) {
      unicode = i + 29;
      mac = static_cast<int16_t>(i + 29);
    } else if (i >= 98) {
      unicode = kMacHighUnicode[i - 98];
      if (i <= 225) mac = static_cast<int16_t>(i + 30);
    }
    table[static_cast<size_t>(i)] = {unicode, mac, kMacNames[i]};
  }
  return table;
}

}  // namespace

const std::array<TMacGlyphEntry, MacGlyphCount> MacGlyphTable = BuildMacGlyphTable();

// Searches the older table, where 219 is the currency sign; MacRomanToText reads that byte as the
// euro sign. Codes 0 and 13 are found but give -1, as their entries carry no code point.
int32_t MacRomanToUnicode(int32_t aCode) {
  for (int i = MacGlyphCount - 1; i >= 0; --i)
    if (MacGlyphTable[static_cast<size_t>(i)].MacChar == aCode) return MacGlyphTable[static_cast<size_t>(i)].Unicode;
  return -1;
}

int32_t UnicodeToMacRoman(int32_t aCodepoint) {
  // The first entry of each code point, by code point: the cmap asks for every
  // character of the font.
  using TEntry = std::pair<int32_t, int32_t>;
  // Built once, on the first call, and shared by later ones; lookups are then binary searches.
  static const std::vector<TEntry> byUnicode = [] {
    std::vector<TEntry> list;
    for (const TMacGlyphEntry& entry : MacGlyphTable) list.emplace_back(entry.Unicode, entry.MacChar);
    // The sort has to be stable so that unique keeps the first table entry of each code point.
    // Several entries share -1, and the first of them, .notdef, has the code -1; another one in
    // front could turn -1 into a real Mac code.
    std::stable_sort(list.begin(), list.end(), [](const TEntry& a, const TEntry& b) { return a.first < b.first; });
    list.erase(std::unique(list.begin(), list.end(), [](const TEntry& a, const TEntry& b) { return a.first == b.first; }),
               list.end());
    return list;
  }();
  const auto it = std::lower_bound(byUnicode.begin(), byUnicode.end(), aCodepoint,
                                   [](const TEntry& aEntry, int32_t aCode) { return aEntry.first < aCode; });
  // A code point can be in the table without a Mac code, as 321 (Lslash), and then gives -1 here
  // too.
  if (it != byUnicode.end() && it->first == aCodepoint) return it->second;
  // The table has the currency sign at 219, so the euro sign that took over this code is added by
  // hand. 13 and 0 are added because their entries have no code point to be found by.
  if (aCodepoint == 0x20AC) return 219;
  if (aCodepoint == 13) return 13;
  if (aCodepoint == 0) return 0;
  return -1;
}

namespace {

// Bytes 0x80-0xFF of Apple's current Mac OS Roman (the table of Python's
// mac_roman codec: python3 -c "print([hex(ord(bytes([b]).decode('mac_roman'))) for b in range(128, 256)])").
// It differs from the older table behind the 'post' glyph order in DB (euro
// sign, once the currency sign), BD (Greek omega, once the ohm sign), DA
// (fraction slash, once the division slash) and E1 (middle dot, once the
// bullet operator).
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The Mac Roman byte of a code point of the name text, or -1.
int32_t NameTextMacByte(char32_t aCodepoint) {
  // ASCII is its own byte. Control characters give -1, so TextToMacRoman handles the line breaks
  // before it asks.
  if (aCodepoint >= 0x20 && aCodepoint < 0x80) return int32_t(aCodepoint);
  for (size_t i = 0; i < kMacRomanHigh.size(); ++i)
    if (kMacRomanHigh[i] == aCodepoint) return int32_t(0x80 + i);
  // Text typed with the code points of the older table still finds its byte.
  switch (aCodepoint) {
    case 0x00A4: return 0xDB;
    case 0x2126: return 0xBD;
    case 0x2215: return 0xDA;
    case 0x2219: return 0xE1;
    default: return -1;
  }
}

}  // namespace

// Tries the Mac byte first and the system code page second; a character beyond the 16-bit range
// becomes "?". The result can be shorter than the text. Old code points do not come back as typed:
// U+00A4 is written as 0xDB, which MacRomanToText reads as U+20AC.
QByteArray TextToMacRoman(const QString& aText) {
  QByteArray result;
  result.reserve(aText.size());
  for (qsizetype i = 0; i < aText.size(); ++i) {
    char32_t cp = aText[i].unicode();
    if (aText[i].isHighSurrogate() && i + 1 < aText.size() && aText[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(aText[i], aText[i + 1]);
      ++i;
    }
    if (cp == 13 || cp == 10) {
      result.append(static_cast<char>(cp));
      continue;
    }
    int32_t code = NameTextMacByte(cp);
    if (code == -1) {
      // The character's own system-code-page byte ("?" when it has none).
      const uint8_t ansi = cp > 0xFFFF ? uint8_t('?') : UnicodeToAnsiChar(QChar(char16_t(cp)));
      code = NameTextMacByte(ansi);
    }
    // A character that is still without a byte, such as a control character, adds nothing.
    if (code > 0) result.append(static_cast<char>(static_cast<uint8_t>(code)));
  }
  return result;
}

QString MacRomanToText(const QByteArray& aBytes) {
  QString result;
  result.reserve(aBytes.size());
  for (char ch : aBytes) {
    // Plain char may be signed, and 0x80 would then be -128 and index in front of the table.
    const uint8_t b = static_cast<uint8_t>(ch);
    if (b >= 0x80)
      result += QChar(kMacRomanHigh[b - 0x80]);
    else if (b >= 0x20 || b == 13 || b == 10)
      result += QChar(char16_t(b));
    else
      result += QLatin1Char(' ');
  }
  return result;
}

namespace {
// The runs hold 95 + 12 + 82 code points and kRest 56, together 245, and Type1GlyphCount has to
// agree: a smaller count would write past the array, a larger one would leave zeros at the end.
// 160 and 173, the no-break space and the soft hyphen, are left out. Index 0 is 32, index 95 is
// 161 and index 189 is 305.
constexpr std::array<int32_t, Type1GlyphCount> BuildType1GlyphOrder() {
  std::array<int32_t, Type1GlyphCount> order{};
  size_t n = 0;
  for (int32_t c = 32; c <= 126; ++c) order[n++] = c;
  for (int32_t c = 161; c <= 172; ++c) order[n++] = c;
  for (int32_t c = 174; c <= 255; ++c) order[n++] = c;
  constexpr int32_t kRest[] = {305,  321,  322,  338,  339,  352,  353,  376,  381,  382,  402,  710,
                               711,  728,  729,  730,  731,  732,  733,  960,  8211, 8212, 8216, 8217,
                               8218, 8220, 8221, 8222, 8224, 8225, 8226, 8230, 8240, 8249, 8250, 8260,
                               8364, 8467, 8482, 8486, 8494, 8706, 8710, 8719, 8721, 8722, 8730, 8734,
                               8747, 8776, 8800, 8804, 8805, 9674, 64257, 64258};
  for (int32_t c : kRest) order[n++] = c;
  return order;
}
}  // namespace

const std::array<int32_t, Type1GlyphCount> Type1GlyphOrder = BuildType1GlyphOrder();

int32_t Type1GlyphCodepoint(int aIndex) {
  if (aIndex < 0 || aIndex >= Type1GlyphCount) return -1;
  return Type1GlyphOrder[static_cast<size_t>(aIndex)];
}

// The inverse of Type1GlyphCodepoint: 65 gives 33. The code points in the order are distinct, so
// the direction of the search does not change the result.
int Type1GlyphIndex(int32_t aCodepoint) {
  for (int i = Type1GlyphCount - 1; i >= 0; --i)
    if (Type1GlyphOrder[static_cast<size_t>(i)] == aCodepoint) return i;
  return -1;
}

int32_t CharCodeToUnicode(int32_t aCode) {
  if (aCode < 0) return -1;
  // Symbol fonts keep their characters at 0xF000 plus the byte, so 0xF041 and 0x41 both lead to
  // byte 0x41. Codes from 256 to 0xEFFF are not moved and fail the next test, as does 0xF100,
  // which becomes 256.
  if (aCode > 0xEFFF) aCode -= 0xF000;
  if (aCode >= 256) return -1;
  return AnsiCharToUnicode(static_cast<uint8_t>(aCode)).unicode();
}

int32_t UnicodeToCharCode(int32_t aCodepoint) {
  if (aCodepoint < 0 || aCodepoint > 0xFFFF) return -1;
  const uint8_t b = UnicodeToAnsiChar(QChar(char16_t(aCodepoint)));
  // The way back shows whether the byte really stands for this character; one the code page lacks
  // comes out as a substitute such as "?" and would pass for it. U+0041 gives 0xF041, which
  // CharCodeToUnicode turns back into 0x41.
  if (AnsiCharToUnicode(b).unicode() != aCodepoint) return -1;
  return 0xF000 + b;
}

}  // namespace qm
