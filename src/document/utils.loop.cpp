// The text form of glyph-name lists, in both directions.
#include "document/utils.loop.h"

#include <QSet>

#include <algorithm>

#include "document/glyphcontainer.h"
#include "document/glyphlists.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// The position of a word is its digit; both conversions below depend on this order.
const char* const kNumberWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// Pads but does not cut: 0x41 at length 4 gives "0041", 0x1F600 at length 4 gives "1F600".
QString HexDigits(int64_t aValue, int aLength) {
  return QString::number(aValue, 16).toUpper().rightJustified(aLength, QLatin1Char('0'));
}

// Decimal digits only; -1 otherwise (and beyond 9 digits).
int32_t ReadDecimal(const QString& aText) {
  // Nine digits reach 999999999 at most, so the sum below cannot overflow 32 bits.
  if (aText.isEmpty() || aText.size() > 9) return -1;
  int32_t value = 0;
  for (QChar c : aText) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

// The hexadecimal range after a prefix: both names split at aCount, equal
// suffixes, aPrefix in front of the first name (the last one's front is not
// read), digits that bound a code-point range.
bool HexRange(const QString& aFirst, const QString& aLast, int aCount, const QString& aPrefix, bool aSupplementary,
              TLoopInfo& aInfo) {
  QString suffixA, prefixA, restA, suffixB, prefixB, restB;
  SplitCountingPart(aFirst, aCount, suffixA, prefixA, restA);
  SplitCountingPart(aLast, aCount, suffixB, prefixB, restB);
  if (suffixA != suffixB || prefixA != aPrefix) return false;
  if (aPrefix == QLatin1String("uni") && prefixB != aPrefix) return false;
  const int32_t first = ReadHexNumber(restA);
  const int32_t last = ReadHexNumber(restB);
  if (first < 0 || last < 0 || !IsCodepointRange(first, last, aSupplementary)) return false;
  aInfo.vLoopType = TLoopType::ltHex;
  aInfo.vBefore = aPrefix;
  aInfo.vAfter = suffixA;
  aInfo.vFirst = first;
  aInfo.vLast = last;
  // The last value sets the width for the whole range: u1F600 to u1F64F counts with five digits,
  // $41 to $5A with four. A range that crosses FFFF pads its early names too, so FFFF is generated
  // as 0FFFF; FindRangeEnd has to allow for that.
  aInfo.vLength = aPrefix == QLatin1String("uni") ? 4 : std::max<int>(4, static_cast<int>(QString::number(last, 16).size()));
  return true;
}

// Blanks, line breaks and commas part the names outside quotes.
bool IsSeparator(QChar c) { return c.unicode() <= 0x20 || c == u','; }

}  // namespace

QString TLoopInfo::GenerateName(int32_t aValue) const {
  QString part;
  switch (vLoopType) {
    case TLoopType::ltChar:
      part = QString::fromUcs4(reinterpret_cast<const char32_t*>(&aValue), 1);
      break;
    case TLoopType::ltDigit:
      // The counting value is a character code, not the digit itself: 51, the code of "3", gives
      // "three".
      part = DigitToNumberWord(aValue);
      break;
    case TLoopType::ltNumber:
      // The width of the bounding names restores leading zeros: 7 at length 3 gives "007".
      part = QString::number(aValue).rightJustified(vLength, QLatin1Char('0'));
      break;
    case TLoopType::ltHex:
      part = HexDigits(aValue, vLength);
      break;
    case TLoopType::ltNone:
      break;
  }
  return vBefore + part + vAfter;
}

QString DigitToNumberWord(int32_t aCharCode) {
  if (aCharCode < '0' || aCharCode > '9') return QString();
  return QString::fromLatin1(kNumberWords[aCharCode - '0']);
}

// Returns codes rather than digits so that the result goes straight back through
// DigitToNumberWord. The match is case-sensitive.
int32_t NumberWordToDigit(const QString& aText) {
  for (int i = 0; i < 10; ++i)
    if (aText == QLatin1String(kNumberWords[i])) return '0' + i;
  return -1;
}

// "uni0041.alt.x" split at 3 gives the suffix ".alt.x", the prefix "uni" and the rest "0041". A
// name that begins with a dot leaves prefix and rest empty.
void SplitCountingPart(const QString& aName, int aCount, QString& aSuffix, QString& aPrefix, QString& aRest) {
  QString front = aName;
  aSuffix.clear();
  const qsizetype dot = aName.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    aSuffix = aName.mid(dot);
    front = aName.left(dot);
  }
  aPrefix = front.left(aCount);
  aRest = front.mid(aCount);
}

bool IsCodepointRange(int64_t aFirst, int64_t aLast, bool aSupplementary) {
  if (aFirst < 0 || aFirst > aLast || aLast > (aSupplementary ? 0x10FFFF : 0xFFFF)) return false;
  // Testing both ends for the same side also refuses D7FF to E000, whose ends are valid but whose
  // count would run through the surrogates.
  return (aFirst < 0xD800 && aLast < 0xD800) || (aFirst > 0xDFFF && aLast > 0xDFFF);
}

// Tries the forms in a fixed order: prefixed hexadecimal, single characters, decimals of equal
// length, then number words. Other fields may be filled in although no form fitted, so a caller
// must test vLoopType before using them.
TLoopInfo GetLoopInfo(const QString& aFirst, const QString& aLast) {
  TLoopInfo info;
  // Short names such as "u123" are kept out of the "uni" and "u" forms; "$" and "0x" have no such
  // limit.
  if (aFirst.size() > 4 && aLast.size() > 4) {
    if (HexRange(aFirst, aLast, 3, QStringLiteral("uni"), false, info)) return info;
    if (HexRange(aFirst, aLast, 1, QStringLiteral("u"), true, info)) return info;
  }
  if (HexRange(aFirst, aLast, 1, QStringLiteral("$"), true, info)) return info;
  if (HexRange(aFirst, aLast, 2, QStringLiteral("0x"), true, info)) return info;
  info.Init();

  const TGlyphNameAndSuffix a = TGlyphNameAndSuffix::FromGlyphName(aFirst);
  const TGlyphNameAndSuffix b = TGlyphNameAndSuffix::FromGlyphName(aLast);
  if (a.Suffix != b.Suffix || a.Name.isEmpty() || b.Name.isEmpty()) return info;
  info.vAfter = a.Suffix;
  // Single digits are caught here too, so "1" to "5" counts through the character codes 49 to 53.
  // A falling pair such as "z" and "a" is no range.
  if (a.Name.size() == 1 && b.Name.size() == 1) {
    info.vLength = 1;
    info.vFirst = a.Name[0].unicode();
    info.vLast = b.Name[0].unicode();
    if (info.vFirst <= info.vLast) info.vLoopType = TLoopType::ltChar;
    return info;
  }
  // Numbers need equal lengths because one width pads them all: "08" to "12" gives 08, 09, 10, 11,
  // 12, while "8" to "12" is no range.
  if (a.Name.size() == b.Name.size()) {
    info.vLength = static_cast<int32_t>(a.Name.size());
    info.vFirst = ReadDecimal(a.Name);
    info.vLast = ReadDecimal(b.Name);
    if (info.vFirst >= 0 && info.vLast >= 0 && info.vFirst <= info.vLast) {
      info.vLoopType = TLoopType::ltNumber;
      return info;
    }
  }
  // Reached with equal lengths as well, when the names are not decimals: "one" and "two" fail
  // above and match here as 49 and 50.
  info.vFirst = NumberWordToDigit(a.Name);
  info.vLast = NumberWordToDigit(b.Name);
  if (info.vFirst >= 0 && info.vFirst <= info.vLast) info.vLoopType = TLoopType::ltDigit;
  return info;
}

// ---- text to list ------------------------------------------------------------------------

QString NextGlyphNameToken(QString& aText, bool* aQuoted) {
  if (aQuoted) *aQuoted = false;
  aText = Trim(aText);
  if (aText.isEmpty()) return QString();
  if (aText[0] == u'"') {
    // A quoted name is taken as written: blanks, commas, line breaks and a
    // lone "-" inside it are part of the name.
    QString token;
    for (qsizetype i = 1; i < aText.size(); ++i) {
      if (aText[i] != u'"') {
        token += aText[i];
      } else if (i + 1 < aText.size() && aText[i + 1] == u'"') {
        // A doubled quote inside quotes stands for one, which undoes the doubling in
        // QuoteGlyphName.
        token += u'"';
        ++i;
      } else {
        aText = Trim(aText.mid(i + 1));
        if (aQuoted) *aQuoted = true;
        return token;
      }
    }
    // Only the stray quote is dropped and the rest stays to be read as plain text. The caller gets
    // an empty token but a shorter text, so its loop still ends.
    aText = Trim(aText.mid(1));  // no closing quote
    return QString();
  }
  if (aText[0] == u'-') {
    aText = Trim(aText.mid(1));
    return QStringLiteral("-");
  }
  QString token;
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar c = aText[i];
    if (c == u'-') {
      // The dash stays at the front so that the next call returns it as a token of its own: "a-c"
      // comes out as "a", "-", "c".
      aText = Trim(aText.mid(i));
      return token;
    }
    if (IsSeparator(c)) {
      // Takes one separator. With "a,,b" the second comma yields an empty token, which
      // GlyphNamesFromText skips.
      aText = Trim(aText.mid(i + 1));
      return token;
    }
    // Outside quotes a bar stands for a hyphen, so "a|b" is the name "a-b" and not a range.
    token += c == u'|' ? QChar(u'-') : c;
  }
  aText.clear();
  return token;
}

namespace {

// The entries of one read and the keys of the glyphs they name.
class TGlyphNameCollector {
 public:
  explicit TGlyphNameCollector(QStringList& aList) : fList(aList) {}

  // Unless the glyph it names was added already: A, uni0041 and $41 name one
  // glyph. A quoted name keeps its blanks.
  void AddOnce(const QString& aEntry, bool aQuoted = false) {
    const QString entry = aQuoted ? aEntry : Trim(aEntry);
    // Only the part before "=" identifies an entry, so a later "x=a+b" is dropped once "x" is in
    // the list; the entry itself is stored whole.
    QString key = TextBeforeSeparator(entry, QStringLiteral("="));
    if (!aQuoted) key = Trim(key);
    if (key.isEmpty()) return;
    const TGlyphNameBaseSuffix parts = TGlyphNameBaseSuffix::FromGlyphName(key);
    // With no name list loaded, the names are compared as they are spelled.
    const int32_t codepoint = DefaultGlyphNames ? DefaultGlyphNames->GetUnicodeValue(parts.GlyphNameWithoutSuffix()) : -1;
    if (codepoint >= 0) {
      key = DefaultGlyphNames->GetGlyphNameEx(codepoint);
      // The suffix goes back on the standard name, so "A.sc" and "uni0041.sc" coincide while "A"
      // and "A.sc" stay apart.
      if (!parts.SuffixHa.isEmpty()) key += QLatin1Char('.') + parts.SuffixHa;
    }
    if (fSeen.contains(key)) return;
    fSeen.insert(key);
    fList.append(entry);
  }
  bool Full() const { return fList.size() >= kMaxGlyphNameListEntries; }

 private:
  QStringList& fList;
  QSet<QString> fSeen;
};

}  // namespace

// Holds each name back in pending until the next token is known, since a dash may turn it into the
// start of a range.
bool GlyphNamesFromText(const QString& aText, QStringList& aList, bool /*aRanges*/) {
  aList.clear();
  QString text = aText;
  TGlyphNameCollector names(aList);
  // The name waiting for a "-" after it, and whether it was quoted.
  QString pending;
  bool pendingQuoted = false;
  while (!Trim(text).isEmpty()) {
    bool quoted = false;
    const QString token = NextGlyphNameToken(text, &quoted);
    if (token.isEmpty()) continue;
    if (quoted || token != QLatin1String("-")) {
      if (!pending.isEmpty()) names.AddOnce(pending, pendingQuoted);
      pending = token;
      pendingQuoted = quoted;
      // The token just read would need one more entry than the limit allows. As pending is set
      // beyond this point only while there is room, the final add after the loop cannot exceed the
      // limit.
      if (names.Full()) return false;
      continue;
    }
    bool lastQuoted = false;
    const QString last = NextGlyphNameToken(text, &lastQuoted);
    const TLoopInfo info = GetLoopInfo(pending, last);
    if (info.vLoopType != TLoopType::ltNone) {
      for (int32_t v = info.vFirst; v <= info.vLast; ++v) {
        names.AddOnce(info.GenerateName(v));
        // Reaching the limit on the very last name of the text is a complete read, so false is
        // returned only if values or text remain.
        if (names.Full() && (v < info.vLast || !Trim(text).isEmpty())) return false;
      }
    } else {
      // Two names that bound no range were one hyphenated name: "alpha-beta" is joined again.
      names.AddOnce(pending + QLatin1Char('-') + last, pendingQuoted || lastQuoted);
      if (names.Full() && !Trim(text).isEmpty()) return false;
    }
    pending.clear();
    pendingQuoted = false;
  }
  if (!pending.isEmpty()) names.AddOnce(pending, pendingQuoted);
  return true;
}

bool GlyphNamesFromText(const QStringList& aStrings, QStringList& aList, bool aRanges) {
  // A line break separates names, but a range or an open quote may still run from one string into
  // the next.
  return GlyphNamesFromText(aStrings.join(QLatin1Char('\n')), aList, aRanges);
}

// ---- list to text ------------------------------------------------------------------------

QString QuoteGlyphName(const QString& aName) {
  // A hyphen or a bar would change meaning when read back, so such names get quotes. "=" and "+"
  // count as plain, which keeps definitions readable as definitions.
  const bool plain = std::all_of(aName.begin(), aName.end(), [](QChar c) {
    return c == u'+' || c == u'.' || c == u'=' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
           (c >= u'a' && c <= u'z');
  });
  if (plain) return aName;
  QString quoted = aName;
  quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

template <class TNameAt>
TLoopType FindRangeEnd(int aCount, int aStart, bool aHex, TNameAt aNameAt, int& aEnd) {
  TLoopType result = TLoopType::ltNone;
  aEnd = aStart;
  TLoopInfo checked;  // the form the names before i were found to follow
  int checkedUpTo = aStart - 1;
  // Begins at the third name, because two names alone do not make a range.
  for (int i = aStart + 2; i < aCount; ++i) {
    const TLoopInfo info = GetLoopInfo(aNameAt(aStart), aNameAt(i));
    // Cheap test first: the values must be as far apart as the positions. For A, B, C it is 67 -
    // 65 = 2.
    if (info.vLoopType == TLoopType::ltNone || info.vLast - info.vFirst != i - aStart) break;
    if (info.vLoopType == TLoopType::ltHex && !aHex) break;
    // Only a change of form (a wider hexadecimal last value) needs the
    // earlier names compared again.
    const bool sameForm = info.vLoopType == checked.vLoopType && info.vLength == checked.vLength &&
                          info.vFirst == checked.vFirst && info.vBefore == checked.vBefore &&
                          info.vAfter == checked.vAfter;
    // With an unchanged form only the new name is compared, which avoids repeating the whole check
    // for every step. From $FFFD to $10000 the width grows to five, the recheck generates $0FFFD,
    // and the range found so far, ending at $FFFF, is returned.
    for (int k = sameForm ? checkedUpTo + 1 - aStart : 0; k <= i - aStart; ++k)
      if (aNameAt(aStart + k) != info.GenerateName(info.vFirst + k)) return result;
    checked = info;
    checkedUpTo = i;
    result = info.vLoopType;
    aEnd = i;
  }
  return result;
}

}  // namespace

TLoopType FindNameListRangeEnd(const QStringList& aList, int aStart, int& aEnd) {
  return FindRangeEnd(static_cast<int>(aList.size()), aStart, true, [&](int i) { return aList[i]; }, aEnd);
}

TLoopType FindGlyphNameRangeEnd(const TGlyphCoreList& aGlyphs, int aStart, int& aEnd) {
  return FindRangeEnd(aGlyphs.Count(), aStart, false, [&](int i) { return aGlyphs[i]->Name(); }, aEnd);
}

QString GlyphNamesToText(const QStringList& aList) {
  QStringList pieces;
  for (int i = 0; i < aList.size();) {
    int end = i;
    if (FindNameListRangeEnd(aList, i, end) != TLoopType::ltNone) {
      // The ends are quoted separately and the dash stays outside, so "$0041" and "$0043" in
      // quotes still read back as a range.
      pieces.append(QuoteGlyphName(aList[i]) + QLatin1Char('-') + QuoteGlyphName(aList[end]));
      i = end + 1;
    } else {
      pieces.append(QuoteGlyphName(aList[i]));
      ++i;
    }
  }
  return pieces.join(QLatin1Char(' '));
}

}  // namespace qm
