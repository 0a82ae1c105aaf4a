#include "fontdata/utils.unicode.names.h"

#include <algorithm>
#include <atomic>

#include <QStringDecoder>

#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.codepointanswers.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.ansi.h"
#include "foundation/utils.digest.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

TUnicodeNames* UnicodeNames = nullptr;

const TGeneralCategoryRecord TheGeneralCategoryRecord[30] = {
    {"Lu", TGeneralCategory::gcUppercaseLetter},     {"Ll", TGeneralCategory::gcLowercaseLetter},
    {"Lt", TGeneralCategory::gcTitlecaseLetter},     {"Lm", TGeneralCategory::gcModifierLetter},
    {"Lo", TGeneralCategory::gcOtherLetter},         {"Mn", TGeneralCategory::gcNonspacingMark},
    {"Mc", TGeneralCategory::gcSpacingMark},         {"Me", TGeneralCategory::gcEnclosingMark},
    {"Nd", TGeneralCategory::gcDecimalNumber},       {"Nl", TGeneralCategory::gcLetterNumber},
    {"No", TGeneralCategory::gcOtherNumber},         {"Pc", TGeneralCategory::gcConnectorPunctuation},
    {"Pd", TGeneralCategory::gcDashPunctuation},     {"Ps", TGeneralCategory::gcOpenPunctuation},
    {"Pe", TGeneralCategory::gcClosePunctuation},    {"Pi", TGeneralCategory::gcInitialPunctuation},
    {"Pf", TGeneralCategory::gcFinalPunctuation},    {"Po", TGeneralCategory::gcOtherPunctuation},
    {"Sm", TGeneralCategory::gcMathSymbol},          {"Sc", TGeneralCategory::gcCurrencySymbol},
    {"Sk", TGeneralCategory::gcModifierSymbol},      {"So", TGeneralCategory::gcOtherSymbol},
    {"Zs", TGeneralCategory::gcSpaceSeparator},      {"Zl", TGeneralCategory::gcLineSeparator},
    {"Zp", TGeneralCategory::gcParagraphSeparator},  {"Cc", TGeneralCategory::gcControl},
    {"Cf", TGeneralCategory::gcFormat},              {"Cs", TGeneralCategory::gcSurrogate},
    {"Co", TGeneralCategory::gcPrivateUse},          {"Cn", TGeneralCategory::gcUnassigned}};

QString GeneralCategoryAbbreviation(TGeneralCategory aCategory) {
  for (const TGeneralCategoryRecord& r : TheGeneralCategoryRecord)
    if (r.Category == aCategory) return QString::fromLatin1(r.Abbreviation);
  return QString();
}

TGeneralCategory GeneralCategoryFromAbbreviation(const QString& aText) {
  for (const TGeneralCategoryRecord& r : TheGeneralCategoryRecord)
    if (aText == QLatin1String(r.Abbreviation)) return r.Category;
  return TGeneralCategory::gcUnassigned;
}

namespace {

// Tags whose code points the reader keeps, and the types of the others.
struct TDecompositionTag {
  const char* Tag;
  TDecompositionType Type;
};
constexpr TDecompositionTag cDecompositionTags[] = {
    {"<font>", TDecompositionType::dtFont},         {"<noBreak>", TDecompositionType::dtNoBreak},
    {"<initial>", TDecompositionType::dtInitial},   {"<medial>", TDecompositionType::dtMedial},
    {"<final>", TDecompositionType::dtFinal},       {"<isolated>", TDecompositionType::dtIsolated},
    {"<circle>", TDecompositionType::dtCircle},     {"<super>", TDecompositionType::dtSuperscript},
    {"<sub>", TDecompositionType::dtSubscript},     {"<vertical>", TDecompositionType::dtVertical},
    {"<wide>", TDecompositionType::dtWide},         {"<narrow>", TDecompositionType::dtNarrow},
    {"<small>", TDecompositionType::dtSmall},       {"<square>", TDecompositionType::dtSquare},
    {"<fraction>", TDecompositionType::dtFraction}, {"<compat>", TDecompositionType::dtCompatibility}};

TDecompositionType DecompositionTypeOfTag(QByteArrayView aTag) {
  for (const TDecompositionTag& t : cDecompositionTags)
    if (aTag == QByteArrayView(t.Tag)) return t.Type;
  return TDecompositionType::dtNone;
}

bool KeepsDecompositionCodepoints(TDecompositionType aType) {
  switch (aType) {
    case TDecompositionType::dtCanonical:
    case TDecompositionType::dtInitial:
    case TDecompositionType::dtMedial:
    case TDecompositionType::dtFinal:
    case TDecompositionType::dtIsolated:
    case TDecompositionType::dtCompatibility:
      return true;
    default:
      return false;
  }
}

QByteArrayView TrimView(QByteArrayView aText) {
  qsizetype b = 0, e = aText.size();
  while (b < e && uint8_t(aText[b]) <= 32) ++b;
  while (e > b && uint8_t(aText[e - 1]) <= 32) --e;
  return aText.sliced(b, e - b);
}

// At most eight hex digits; -1 for anything else.
int32_t HexOf(QByteArrayView aText) {
  if (aText.isEmpty() || aText.size() > 8) return -1;
  uint32_t value = 0;
  for (const char c : aText) {
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = uint32_t(c - 'A' + 10);
    else
      return -1;
    value = (value << 4) | digit;
  }
  return value > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(value);
}

TGeneralCategory CategoryOf(QByteArrayView aCode) {
  for (const TGeneralCategoryRecord& r : TheGeneralCategoryRecord)
    if (aCode == QByteArrayView(r.Abbreviation)) return r.Category;
  return TGeneralCategory::gcUnassigned;
}

// The first 15 fields of a line (those after the last are empty).
void SplitFields(QByteArrayView aLine, QByteArrayView (&aFields)[15]) {
  int count = 0;
  qsizetype start = 0;
  while (count < 15) {
    const qsizetype sep = aLine.indexOf(';', start);
    if (sep < 0) {
      aFields[count++] = aLine.sliced(start);
      break;
    }
    aFields[count++] = aLine.sliced(start, sep - start);
    start = sep + 1;
  }
}

bool IsControlWithLabel(const QByteArrayView (&aFields)[15]) {
  return aFields[1] == QByteArrayView("<control>") && !aFields[10].isEmpty();
}

// The name a line gives, "<control> [BELL]" for a control (made in
// aScratch), up to a NUL it may hold.
QByteArrayView NameOf(const QByteArrayView (&aFields)[15], std::string& aScratch) {
  QByteArrayView name = aFields[1];
  if (IsControlWithLabel(aFields)) {
    aScratch.assign(name.data(), size_t(name.size()));
    aScratch.append(" [");
    aScratch.append(aFields[10].data(), size_t(aFields[10].size()));
    aScratch.push_back(']');
    name = QByteArrayView(aScratch.data(), qsizetype(aScratch.size()));
  }
  const qsizetype nul = name.indexOf('\0');
  return nul < 0 ? name : name.first(nul);
}

// Whether a line holds a character at all (not a comment, not blank).
bool IsCharacterLine(const QByteArrayView (&aFields)[15]) {
  const QByteArrayView first = TrimView(aFields[0]);
  return !first.isEmpty() && !first.startsWith('#');
}

// Whether a code point field fits the mapping: -1 (none, or no hex) up to
// U+10FFFF.
bool KeepsCodepoint(int32_t aValue) { return aValue <= TUnicodeMapping::cMaxCodepoint; }

// Each non-empty line of the text; lines end at CR, LF or CR LF.
template <class TVisit>
void ForEachLine(QByteArrayView aText, TVisit aVisit) {
  const qsizetype n = aText.size();
  for (qsizetype i = 0, lineStart = 0; i <= n; ++i) {
    if (i < n && aText[i] != '\n' && aText[i] != '\r') continue;
    if (i > lineStart) aVisit(aText.sliced(lineStart, i - lineStart));
    if (i < n && aText[i] == '\r' && i + 1 < n && aText[i + 1] == '\n') ++i;
    lineStart = i + 1;
  }
}

// One line of UTF-8: its mapping appended to aItems, with its name coded
// into aNames.
void ParseLine(QByteArrayView aLine, std::vector<TUnicodeMapping>& aItems, TCodedNames& aNames,
               std::string& aScratch) {
  QByteArrayView fields[15];
  SplitFields(aLine, fields);
  if (!IsCharacterLine(fields)) return;
  const QByteArrayView first = TrimView(fields[0]);
  TUnicodeMapping m;
  const int32_t codepoint = HexOf(first);
  if (codepoint < 0 || !KeepsCodepoint(codepoint)) return;
  m.UnicodeValue = codepoint;
  m.GeneralCategory = CategoryOf(fields[2]);
  bool ok = false;
  const int combiningClass = QLatin1StringView(fields[3]).toInt(&ok);
  if (ok && (combiningClass < 0 || combiningClass > TUnicodeMapping::cMaxCombiningClass)) return;
  m.CanonicalCombiningClass = ok ? combiningClass : -1;
  m.BidiClass = BidiClassFromUtf8(fields[4]);

  QByteArrayView decomposition = TrimView(fields[5]);
  if (decomposition.isEmpty()) {
    m.DecompositionType = TDecompositionType::dtNone;
  } else if (decomposition.startsWith('<')) {
    const qsizetype blank = decomposition.indexOf(' ');
    const QByteArrayView tag = blank < 0 ? decomposition : decomposition.first(blank);
    m.DecompositionType = DecompositionTypeOfTag(tag);
    decomposition = blank < 0 ? QByteArrayView() : TrimView(decomposition.sliced(blank + 1));
  } else {
    m.DecompositionType = TDecompositionType::dtCanonical;
  }
  if (KeepsDecompositionCodepoints(m.DecompositionType)) {
    int32_t codes[4] = {-1, -1, -1, -1};
    int n = 0;
    qsizetype at = 0;
    while (n < 4 && at < decomposition.size()) {
      qsizetype blank = decomposition.indexOf(' ', at);
      if (blank < 0) blank = decomposition.size();
      if (blank > at) codes[n++] = HexOf(decomposition.sliced(at, blank - at));
      at = blank + 1;
    }
    for (const int32_t code : codes)
      if (!KeepsCodepoint(code)) return;
    if (codes[0] > 0 && codes[0] != m.UnicodeValue) {
      m.DecompositionMapping1 = codes[0];
      m.DecompositionMapping2 = codes[1];
      m.DecompositionMapping3 = codes[2];
      m.DecompositionMapping4 = codes[3];
    }
  }
  const int32_t upper = HexOf(TrimView(fields[12])), lower = HexOf(TrimView(fields[13]));
  if (!KeepsCodepoint(upper) || !KeepsCodepoint(lower)) return;
  m.UppercaseMapping = upper;
  m.LowercaseMapping = lower;
  // Only a line read whole leaves its name in the block.
  m.SetCodedUnicodeName(aNames.Add(NameOf(fields, aScratch)));
  aItems.push_back(m);
}

// The file's text as UTF-8: a byte-order mark says its form, else it is in
// the system code page; plain ASCII is used as it is.
QByteArray Utf8Of(const QByteArray& aBytes) {
  if (aBytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(QByteArrayView(aBytes).sliced(3)).toUtf8();
  if (aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(aBytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    return QString(decoder.decode(QByteArrayView(aBytes).sliced(2))).toUtf8();
  }
  for (const char c : aBytes)
    if (uint8_t(c) >= 0x80) return AnsiToString(aBytes).toUtf8();
  return aBytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// TUnicodeNames

void TUnicodeNames::LoadFromFile(const QString& aFileName) {
  TFileStream stream(aFileName, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

namespace {

TCodePointTableLoads gNameLoads;

constinit thread_local TCodePointAnswers<const TUnicodeMapping*> tNameAnswers;

}  // namespace

void TUnicodeNames::LoadFromStrings(const QStringList& aLines) {
  QByteArray text;
  for (const QString& line : aLines) text += line.toUtf8() + '\n';
  LoadFromUtf8(text);
}

namespace {

// Each non-empty line of the stream from its position on, read in blocks:
// lines end at CR or LF, so CR LF too (the empty line between is skipped,
// as ForEachLine skips it).
template <class TVisit>
void ForEachStreamLine(TStream& aStream, TVisit aVisit) {
  constexpr int64_t cBlock = 64 * 1024;
  std::vector<char> block(static_cast<size_t>(cBlock));
  std::string carry;  // the start of a line the last block cut
  for (int64_t n; (n = aStream.Read(block.data(), cBlock)) > 0;) {
    const char* text = block.data();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
      if (text[i] != '\n' && text[i] != '\r') continue;
      if (!carry.empty()) {
        carry.append(text + lineStart, size_t(i - lineStart));
        aVisit(QByteArrayView(carry.data(), qsizetype(carry.size())));
        carry.clear();
      } else if (i > lineStart) {
        aVisit(QByteArrayView(text + lineStart, i - lineStart));
      }
      lineStart = i + 1;
    }
    carry.append(text + lineStart, size_t(n - lineStart));
  }
  if (!carry.empty()) aVisit(QByteArrayView(carry.data(), qsizetype(carry.size())));
}

// Whether the stream, from aFrom on, is plain ASCII without a byte-order mark:
// then its bytes are its UTF-8 and need no conversion.
bool IsPlainAscii(TStream& aStream, int64_t aFrom) {
  aStream.SetPosition(aFrom);
  char block[16 * 1024];
  for (int64_t n; (n = aStream.Read(block, sizeof block)) > 0;)
    for (int64_t i = 0; i < n; ++i)
      if (uint8_t(block[i]) >= 0x80) return false;
  return true;
}

// The mappings of the lines aForEachLine visits, in file order, with their
// names coded into aNames. aForEachLine is called twice: once to size the
// list and count the names' words, once to fill the list and code the names.
// The first round digests the lines as well.
template <class TForEachLine>
void ParseLines(TForEachLine aForEachLine, std::vector<TUnicodeMapping>& aItems, TCodedNames& aNames,
                TContentDigest& aDigest) {
  // Room for every line's mapping first, so that nothing is copied while the
  // list grows.
  size_t lines = 0;
  std::string scratch;
  aForEachLine([&](QByteArrayView aLine) {
    aDigest.Add(aLine);
    QByteArrayView fields[15];
    SplitFields(aLine, fields);
    ++lines;
    if (IsCharacterLine(fields)) aNames.CountWords(NameOf(fields, scratch));
  });
  aItems.reserve(lines);
  aForEachLine([&](QByteArrayView aLine) {
    try {
      ParseLine(aLine, aItems, aNames, scratch);
    } catch (const std::exception&) {
      // A bad line is skipped.
    }
  });
  aNames.Finish();
  // Comment lines and bad ones leave little room behind.
  if (aItems.capacity() - aItems.size() > aItems.size() / 8) aItems.shrink_to_fit();
}

}  // namespace

namespace {

// The list and its block of names replaced by the lines aForEachLine visits.
// They are read aside first: a read that raises leaves both as they were.
template <class TForEachLine>
void ReadLines(TForEachLine aForEachLine, std::vector<TUnicodeMapping>& aItems, TCodedNames& aNames,
               uint64_t& aDigest) {
  std::vector<TUnicodeMapping> items;
  TCodedNames coded;
  TContentDigest digest;
  ParseLines(aForEachLine, items, coded, digest);
  aItems = std::move(items);
  aNames = std::move(coded);
  aDigest = digest.Value();
}

}  // namespace

void TUnicodeNames::LoadFromUtf8(QByteArrayView aText) {
  const TCodePointTableLoads::TLoad load(gNameLoads);
  ReadLines([&](auto aVisit) { ForEachLine(aText, aVisit); }, fItems, fNames, fSourceDigest);
  SortByUnicodeCodePoint();
}

void TUnicodeNames::LoadFromStream(TStream& aStream) {
  // The shipped file is plain ASCII: it is read twice in blocks, never whole
  // (it is about 2 MB). Any other text is converted whole first.
  if (!IsPlainAscii(aStream, 0)) {
    aStream.SetPosition(0);
    LoadFromUtf8(Utf8Of(aStream.ReadAll()));
    return;
  }
  const TCodePointTableLoads::TLoad load(gNameLoads);
  ReadLines(
      [&](auto aVisit) {
        aStream.SetPosition(0);
        ForEachStreamLine(aStream, aVisit);
      },
      fItems, fNames, fSourceDigest);
  SortByUnicodeCodePoint();
}

void TUnicodeNames::SortByUnicodeCodePoint() {
  const auto less = [](const TUnicodeMapping& a, const TUnicodeMapping& b) { return a.UnicodeValue < b.UnicodeValue; };
  // The file comes in order: no second copy of the list for the sort.
  if (!std::is_sorted(fItems.begin(), fItems.end(), less)) std::stable_sort(fItems.begin(), fItems.end(), less);
}

namespace {

// Out of line, so a kept answer is given without a frame.
[[gnu::noinline]] const TUnicodeMapping* Bisect(const std::vector<TUnicodeMapping>& aItems, int32_t aCodepoint) {
  const TUnicodeMapping* found = nullptr;
  int64_t lo = 0, hi = static_cast<int64_t>(aItems.size()) - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) >> 1;
    const int32_t v = aItems[static_cast<size_t>(mid)].UnicodeValue;
    if (v < aCodepoint)
      lo = mid + 1;
    else if (v > aCodepoint)
      hi = mid - 1;
    else {
      found = &aItems[static_cast<size_t>(mid)];
      break;
    }
  }
  return found;
}

}  // namespace

const TUnicodeMapping* TUnicodeNames::GetUnicodeCodePointInfo(int32_t aCodepoint) const {
  if (aCodepoint < 0) return Bisect(fItems, aCodepoint);
  return tNameAnswers.Answer(
      uint32_t(aCodepoint), [this] { return TCodePointTableKey{this, fItems.data(), fItems.size(), gNameLoads.Count()}; },
      [this](uint32_t aCode) { return Bisect(fItems, int32_t(aCode)); });
}

QString TUnicodeNames::GetUnicode(int32_t aCodepoint) const {
  if (aCodepoint < 0) return QString();
  const TUnicodeMapping* m = GetUnicodeCodePointInfo(aCodepoint);
  return m ? m->UnicodeName() : QString();
}

QString TUnicodeNames::GetCharacterDescription(int32_t aCodepoint, bool aSymbol) const {
  int32_t cp = aCodepoint;
  if (aSymbol && cp >= 0xF000) cp = CharCodeToUnicode(cp);
  const TUnicodeMapping* m = cp >= 0 ? GetUnicodeCodePointInfo(cp) : nullptr;
  if (!m) return QString();
  QString text = m->UnicodeName().toLower();
  static const QString cCapital = QStringLiteral("capital letter ");
  const qsizetype at = text.indexOf(cCapital);
  if (at >= 0) {
    const qsizetype next = at + cCapital.size();
    if (next < text.size() && text[next] >= QLatin1Char('a') && text[next] <= QLatin1Char('z'))
      text[next] = text[next].toUpper();
  }
  if (!text.isEmpty() && text[0] >= QLatin1Char('a') && text[0] <= QLatin1Char('z')) text[0] = text[0].toUpper();
  return text;
}

QString TUnicodeNames::GetCharacterGeneralCategory(int32_t aCodepoint, bool aSymbol) const {
  if (aSymbol) return QString();
  const TUnicodeMapping* m = GetUnicodeCodePointInfo(aCodepoint);
  return m ? GeneralCategoryAbbreviation(m->GeneralCategory) : QString();
}

int32_t TUnicodeNames::SearchPartOfName(const QString& aSearchString, int32_t aPreviousUnicodeValue, bool aMatchCase,
                                        bool aFindWholeWordsOnly, bool aSearchBackward) const {
  return SearchNameParts(
      fItems, [](const TUnicodeMapping& aItem) { return aItem.UnicodeName(); },
      [](const TUnicodeMapping& aItem) { return aItem.UnicodeValue; }, aSearchString, aPreviousUnicodeValue,
      aMatchCase, aFindWholeWordsOnly, aSearchBackward);
}

// ---------------------------------------------------------------------------
// Free routines

bool IsWhiteSpaceOrInvisible(int32_t aCodepoint) {
  const int32_t cp = aCodepoint;
  if (cp <= 0x20 || (cp >= 0x7F && cp <= 0xA0)) return true;
  if (cp == 0x1680 || cp == 0x180E || (cp >= 0x2000 && cp <= 0x200F) || cp == 0x2011 || cp == 0x2028 ||
      cp == 0x2029 || (cp >= 0x202A && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x2063) || cp == 0x3000 ||
      (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF)
    return true;
  if (cp == 0xAD || cp == 0x34F || cp == 0x115F || cp == 0x1160 || cp == 0x2800 || cp == 0x2D7C || cp == 0x3164 ||
      cp == 0xFFA0)
    return true;
  if (cp >= 0xFFF9 && cp <= 0xFFFD) return true;
  if (UnicodeNames) {
    if (const TUnicodeMapping* m = UnicodeNames->GetUnicodeCodePointInfo(cp))
      return m->GeneralCategory == TGeneralCategory::gcControl || m->GeneralCategory == TGeneralCategory::gcFormat;
  }
  return false;
}

bool IsModifierCombiningMark(int32_t aCodepoint) {
  switch (aCodepoint) {
    case 0x0654: case 0x0655: case 0x0658: case 0x06DC: case 0x06E3:
    case 0x06E7: case 0x06E8: case 0x08D3: case 0x08F3:
      return true;
    default:
      return false;
  }
}

namespace {

const TUnicodeMapping* MappingOf(int32_t aCodepoint) {
  return UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(aCodepoint) : nullptr;
}

// A class of 0 sorts before any other class.
int64_t ClassKey(int32_t aClass) { return aClass == 0 ? INT64_MIN : aClass; }

}  // namespace

void ReorderByCombiningClass(TStableIntegerList& aList) {
  // Elements without character data compare equal to everything, so the
  // comparison is not a strict weak order: an insertion sort gives a defined,
  // stable result on such clusters (which are small).
  auto less = [](const TStableInteger& a, const TStableInteger& b) {
    const TUnicodeMapping* ma = MappingOf(a.Value);
    const TUnicodeMapping* mb = MappingOf(b.Value);
    if (ma && mb && ma->CanonicalCombiningClass != mb->CanonicalCombiningClass)
      return ClassKey(ma->CanonicalCombiningClass) < ClassKey(mb->CanonicalCombiningClass);
    return a.Index < b.Index;
  };
  for (size_t i = 1; i < aList.size(); ++i) {
    const TStableInteger item = aList[i];
    size_t j = i;
    while (j > 0 && less(item, aList[j - 1])) {
      aList[j] = aList[j - 1];
      --j;
    }
    aList[j] = item;
  }
}

void ReorderArabicMarks(TStableIntegerList& aList) {
  if (aList.empty()) throw EListError(QStringLiteral("List index out of bounds (0)"));
  const int32_t base = aList.front().Value;
  aList.erase(aList.begin());

  auto classOf = [](const TStableInteger& e) {
    const TUnicodeMapping* m = MappingOf(e.Value);
    return m ? m->CanonicalCombiningClass : -1;
  };
  std::stable_partition(aList.begin(), aList.end(), [&](const TStableInteger& e) { return classOf(e) == 33; });

  for (int32_t handled : {230, 220}) {
    size_t target = 0;
    bool inRun = false;
    bool moving = false;
    for (size_t i = 0; i < aList.size(); ++i) {
      const TUnicodeMapping* m = MappingOf(aList[i].Value);
      if (!m || m->CanonicalCombiningClass != handled) {
        inRun = false;
        target = 0;
        continue;
      }
      if (!inRun) {
        inRun = true;
        moving = true;
      }
      if (!moving) continue;
      if (!IsModifierCombiningMark(aList[i].Value)) {
        moving = false;
        continue;
      }
      const TStableInteger item = aList[i];
      aList.erase(aList.begin() + static_cast<std::ptrdiff_t>(i));
      aList.insert(aList.begin() + static_cast<std::ptrdiff_t>(target), item);
      ++target;
    }
  }
  aList.insert(aList.begin(), TStableInteger::Create(base, -1));
}

}  // namespace qm
