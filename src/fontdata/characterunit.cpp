/*
 * Parses typed range texts into lists of code points, writes such lists back as text, and looks
 * code points up in 'cmap' subtables. The parser moves one reader through the text and passes each
 * value or range to a run map that filters out repeats, and it answers an error message that the
 * callers raise or turn into false. Writing goes through one shared routine, with or without a
 * length limit. Both lookups load a bounded copy of the subtable and feed its segments in order to
 * a common walk that gathers glyph, position and neighbours.
 */
#include "fontdata/characterunit.h"
#include "fontdata/characterunit.text.h"

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <unordered_set>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

namespace {

// Compares with ASCII letters and digits alone, because Unicode-aware digit tests would also
// accept digits of other scripts.
bool IsHexDigit(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Tabs, line breaks and other control characters count as blanks, so a range text may span lines;
// a no-break space (160) does not.
bool IsBlank(QChar c) { return c.unicode() <= 32; }

// A cursor over the range text; the parser never copies the rest of the text.
class TRangeTextReader {
 public:
  // The text is held by reference and must outlive the reader.
  TRangeTextReader(const QString& aText, uint8_t aNotation) : fText(aText), fNotation(aNotation) {}

  bool AtEnd() const { return fPos >= fEnd; }
  // Needs AtEnd to be false: after TrimRest the end may lie before the end of the text itself.
  QChar Peek() const { return fText[fPos]; }
  void Skip() { ++fPos; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++fPos;
  }
  // The remaining text trimmed at both ends.
  void TrimRest() {
    SkipBlanks();
    while (fEnd > fPos && IsBlank(fText[fEnd - 1])) --fEnd;
  }
  // Up to 16 characters for an error message, taken before a token is read so that the message
  // shows where the faulty item starts.
  QString Kept() const { return fText.mid(fPos, std::min<qsizetype>(16, fEnd - fPos)); }

  // Blanks, then hexadecimal digits, "$", and an "x" right after a lone "0".
  int64_t ReadCodePointToken() {
    SkipBlanks();
    const qsizetype start = fPos;
    while (!AtEnd()) {
      const QChar c = Peek();
      // In "0x41" the x is accepted because it stands one place after a leading "0"; in "1x" it
      // ends the token.
      const bool zeroX = (c == QLatin1Char('x') || c == QLatin1Char('X')) && fPos - start == 1 &&
                         fText[start] == QLatin1Char('0');
      if (!IsHexDigit(c) && c != QLatin1Char('$') && !zeroX) break;
      ++fPos;
    }
    // Nothing consumed gives -1, which can't be a code point, so TokenError can tell a missing
    // token from a bad value.
    if (fPos == start) return -1;
    return ParseIntegerAs(fNotation, fText.mid(start, fPos - start));
  }

 private:
  const QString& fText;
  uint8_t fNotation;
  qsizetype fPos = 0;
  // Declared after fText because its initialiser reads fText, and members are initialised in
  // declaration order.
  qsizetype fEnd = fText.size();
};

QString TokenError(TRangeTextReader& aReader, int64_t aValue, const QString& aKept) {
  // A value other than -1 was read but is no scalar value, such as D800. With -1, either a foreign
  // character stopped the reader or the text ran out, as after the dash in "41-".
  if (aValue != -1) return Format(QStringLiteral("Invalid code-point [%s]."), {aKept});
  if (!aReader.AtEnd()) return Format(QStringLiteral("Unexpected character [%s] near [%s]."), {aReader.Peek(), aKept});
  return Format(QStringLiteral("Unexpected content [%s]."), {aKept});
}

// Drops a comma and the blanks after it; false when nothing follows.
bool DropComma(TRangeTextReader& aReader) {
  aReader.Skip();
  aReader.SkipBlanks();
  return !aReader.AtEnd();
}

// The values a parse has added, as disjoint runs: a range repeated or
// overlapping an earlier one adds only what it has new, so a text of many
// copies of the whole code space costs what one copy does.
class TAddedValues {
 public:
  // Knows only what passes through Add, so the list has to be empty when parsing starts.
  explicit TAddedValues(TIntegerList& aList) : fList(aList) {}

  // Adds first..last in order, leaving out surrogates and values added before.
  void Add(int64_t aFirst, int64_t aLast) {
    // Finds the first run starting after aFirst; the run before it may already cover the beginning
    // of the new range. With 10..20 stored, adding 15..18 moves from to 21 and the loop adds
    // nothing.
    auto next = fRuns.upper_bound(aFirst);
    int64_t from = aFirst;
    if (next != fRuns.begin()) {
      auto before = std::prev(next);
      if (before->second >= from) from = before->second + 1;
    }
    // Fills the gaps between stored runs. With 10..20 stored, adding 5..25 first gives 5..9, then
    // jumps to 21 and gives 21..25.
    while (from <= aLast) {
      const int64_t to = next != fRuns.end() ? std::min(aLast, next->first - 1) : aLast;
      for (int64_t v = from; v <= to; ++v)
        if (IsUnicodeScalarValue(v)) fList.Add(static_cast<int32_t>(v));  // a range never selects surrogates
      if (next == fRuns.end()) break;
      from = next->second + 1;
      ++next;
    }
    // The whole range is recorded, surrogates included, although they never reach the list:
    // D7FF-E000 adds two values but is stored as one run.
    Merge(aFirst, aLast);
  }

 private:
  void Merge(int64_t aFirst, int64_t aLast) {
    auto it = fRuns.upper_bound(aFirst);
    // Steps back to a run that overlaps or just touches the new one: with 41..45 stored, adding 46
    // yields 41..46. Joining touching runs keeps the map small and leaves a real gap between
    // neighbours, which Add relies on.
    if (it != fRuns.begin() && std::prev(it)->second + 1 >= aFirst) --it;
    int64_t first = aFirst, last = aLast;
    while (it != fRuns.end() && it->first <= last + 1) {
      first = std::min(first, it->first);
      last = std::max(last, it->second);
      it = fRuns.erase(it);
    }
    fRuns.emplace(first, last);
  }

  TIntegerList& fList;
  std::map<int64_t, int64_t> fRuns;  // first -> last
};

}  // namespace

// ---------------------------------------------------------------------------
// TCharacterSelection

QString TCharacterSelection::ParseRangeText(uint8_t aNotation, const QString& aInput) {
  // Starts the list and the run map empty together; a value left from before would be unknown to
  // the map and could be added twice.
  Clear();
  TAddedValues added(*this);
  TRangeTextReader reader(aInput, aNotation);
  // With both ends trimmed, an empty or blank text skips the loop and succeeds with an empty list.
  reader.TrimRest();
  while (!reader.AtEnd()) {
    const QString kept = reader.Kept();
    const int64_t first = reader.ReadCodePointToken();
    // Surrogates are refused as single values and as range ends, while a range that merely spans
    // them is accepted without them.
    if (!IsUnicodeScalarValue(first)) return TokenError(reader, first, kept);
    if (reader.AtEnd()) {
      added.Add(first, first);
      break;
    }
    const QChar c = reader.Peek();
    // A blank alone separates items. It also closes the item, so "41 -42" adds 41 and then fails
    // on the dash, whereas blanks after the dash are skipped by the token reader.
    if (IsBlank(c)) {
      added.Add(first, first);
      reader.SkipBlanks();
      // "41 , 42": a comma after the blanks still separates two items.
      if (!reader.AtEnd() && reader.Peek() == QLatin1Char(',') && !DropComma(reader))
        return Format(QStringLiteral("Unexpected end of content [%s]."), {kept});
    } else if (c == QLatin1Char(',')) {
      added.Add(first, first);
      if (!DropComma(reader)) return Format(QStringLiteral("Unexpected end of content [%s]."), {kept});
    } else if (c == QLatin1Char('-')) {
      reader.Skip();
      const int64_t last = reader.ReadCodePointToken();
      if (!IsUnicodeScalarValue(last)) return TokenError(reader, last, kept);
      // Add and Merge need first <= last, so a reversed range must stop here; equal ends are fine
      // and give one value.
      if (last < first) return Format(QStringLiteral("Invalid end of range [%s]."), {kept});
      added.Add(first, last);
      // Moves to the next item, so after a range the comma is optional and blanks may stand before
      // it.
      reader.TrimRest();
      if (!reader.AtEnd() && reader.Peek() == QLatin1Char(',') && !DropComma(reader))
        return Format(QStringLiteral("Unexpected end of content [%s]."), {kept});
    } else {
      return Format(QStringLiteral("Unexpected character [%s] near [%s]."), {c, kept});
    }
  }
  return QString();
}

void TCharacterSelection::AssignCharactersEx(uint8_t aNotation, const QString& aInput) {
  const QString error = ParseRangeText(aNotation, aInput);
  // The list is not rolled back when this raises; it holds the items read before the fault.
  if (!error.isEmpty()) throw ECharacterSelectionException(error);
}

void TCharacterSelection::AssignCharactersEx(const QString& aInput) {
  AssignCharactersEx(CurrentCodePointNotation.load(), aInput);
}

bool TCharacterSelection::TryAssignCharactersEx(const QString& aInput) {
  return ParseRangeText(CurrentCodePointNotation.load(), aInput).isEmpty();
}

void TCharacterSelection::AssignStringEx(const QString& aInput, bool /*aIsSymbol*/) {
  Clear();
  // Repeated characters are not filtered here, unlike in a range text; call RemoveDuplicates if
  // each should appear once.
  for (char32_t cp : aInput.toUcs4())
    if (cp > 32) Add(static_cast<int32_t>(cp));
}

namespace {

QString RangeText(const TCharacterSelection& aSelection, uint8_t aNotation, bool aSort, int aMaxLength) {
  // Works on a copy, so sorting for display leaves the selection's own order alone.
  std::vector<int32_t> values = aSelection.Values();
  if (aSort) std::sort(values.begin(), values.end());
  QString result;
  auto append = [&](const QString& aItem) {
    if (!result.isEmpty()) result += QLatin1String(", ");
    result += aItem;
  };
  // Tested before each item, so at most one item runs past the limit and the final truncate cuts
  // it. A limit of 0 gives an empty text.
  auto full = [&] { return aMaxLength >= 0 && result.size() >= aMaxLength; };
  size_t i = 0;
  while (i < values.size() && !full()) {
    // Extends the run while the next entry is exactly one higher, so an unsorted list forms ranges
    // only where neighbours ascend. The 64-bit sum avoids overflow at the largest int32_t.
    size_t j = i;
    while (j + 1 < values.size() && static_cast<int64_t>(values[j + 1]) == static_cast<int64_t>(values[j]) + 1) ++j;
    const size_t run = j - i + 1;
    // Two neighbours stay separate items; 41, 42, 43 become one range.
    if (run >= 3) {
      append(FormatIntegerRangeAs(aNotation, values[i], values[j]));
    } else {
      for (size_t k = i; k <= j && !full(); ++k) append(FormatIntegerAs(aNotation, values[k]));
    }
    i = j + 1;
  }
  if (aMaxLength >= 0 && result.size() > aMaxLength) result.truncate(aMaxLength);
  return result;
}

}  // namespace

QString TCharacterSelection::ToStringEx(uint8_t aNotation, bool aSort) const {
  return RangeText(*this, aNotation, aSort, -1);
}

QString CodePointRangeText(const TCharacterSelection& aSelection, bool aSort, int aMaxLength) {
  return RangeText(aSelection, CurrentCodePointNotation.load(), aSort, aMaxLength);
}

QString TCharacterSelection::ToStringEx(bool aSort) const { return ToStringEx(CurrentCodePointNotation.load(), aSort); }

int32_t TCharacterSelection::RemoveDuplicates() {
  std::vector<int32_t> kept;
  kept.reserve(static_cast<size_t>(Count()));
  std::unordered_set<int32_t> seen;
  seen.reserve(static_cast<size_t>(Count()));
  for (int32_t v : Values())
    if (seen.insert(v).second) kept.push_back(v);
  const int32_t removed = Count() - static_cast<int32_t>(kept.size());
  if (removed > 0) {
    Clear();
    AddRange(kept);
  }
  return removed;
}

int32_t TCharacterSelection::SortAndRemoveDuplicates() {
  // std::unique drops only adjacent repeats, so sorting must come first. The list stays sorted
  // even when nothing is removed.
  SortByValue();
  std::vector<int32_t> values = Values();
  const auto last = std::unique(values.begin(), values.end());
  const int32_t removed = static_cast<int32_t>(values.end() - last);
  if (removed > 0) {
    values.erase(last, values.end());
    Clear();
    AddRange(values);
  }
  return removed;
}

bool TCharacterSelection::MatchesEx(TIntegerList& aList) {
  SortByValue();
  aList.Sort();
  return Matches(aList);
}

void TCharacterSelection::LoadFromStreamQM13(TStream& aStream) { LoadIntegerListBE(aStream, *this); }

// ---------------------------------------------------------------------------
// Code-point texts

QString CodepointToDisplayText(int32_t aCodepoint, bool aSymbol) {
  if (aSymbol) {
    // The symbol area mirrors ASCII at an offset of F000, so F041 gives "A".
    if (aCodepoint >= 0xF020 && aCodepoint <= 0xF07E) return QString(QChar(char16_t(aCodepoint - 0xF000)));
    return QString();
  }
  if (aCodepoint < 0 || aCodepoint > 0x10FFFF) return QStringLiteral(" ");
  if (aCodepoint <= 0xFFFF) return QString(QChar(char16_t(aCodepoint)));
  // Above FFFF a character needs two UTF-16 units: 1F600 gives D83D and DE00. The range check
  // above keeps both halves within the surrogate ranges.
  const QChar pair[2] = {QChar(HighSurrogateOf(aCodepoint)), QChar(LowSurrogateOf(aCodepoint))};
  return QString(pair, 2);
}

QString ConvertRangeText(uint8_t aFrom, uint8_t aTo, const QString& aText) {
  // Equal notations hand the text back unparsed; a real conversion raises
  // ECharacterSelectionException on a faulty text and may join three consecutive items into a
  // range.
  if (aFrom == aTo) return aText;
  TCharacterSelection selection;
  selection.AssignCharactersEx(aFrom, aText);
  selection.RemoveDuplicates();
  return selection.ToStringEx(aTo, false);
}

QString RangeTextToStorage(const QString& aText) {
  return ConvertRangeText(CurrentCodePointNotation.load(), cpnHexadecimalDollar, aText);
}

QString RangeTextFromStorage(const QString& aText) {
  return ConvertRangeText(cpnHexadecimalDollar, CurrentCodePointNotation.load(), aText);
}

// ---------------------------------------------------------------------------
// 'cmap' lookups

namespace {

// Big-endian reads inside one subtable's bytes; out-of-range reads fail.
class TSubtableBytes {
 public:
  explicit TSubtableBytes(QByteArray aData) : fData(std::move(aData)) {}
  qsizetype Size() const { return fData.size(); }
  // U16 and U32 do no checking themselves, so each offset must first pass Has or lie within a
  // count already bounded by Size.
  bool Has(int64_t aOffset, int64_t aCount) const { return aOffset >= 0 && aOffset + aCount <= fData.size(); }
  uint16_t U16(int64_t aOffset) const {
    const auto* p = reinterpret_cast<const uint8_t*>(fData.constData()) + aOffset;
    return uint16_t((p[0] << 8) | p[1]);
  }
  uint32_t U32(int64_t aOffset) const {
    const auto* p = reinterpret_cast<const uint8_t*>(fData.constData()) + aOffset;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  }

 private:
  QByteArray fData;
};

// The subtable's bytes from the current position: what its length field
// claims, cut at the stream's end.
TSubtableBytes ReadSubtable(TStream& aStream, int64_t aHeaderBefore, int64_t aClaimedLength) {
  // The length field also counts bytes the caller has already consumed. A claim smaller than those
  // gives no bytes, and a huge one allocates no more than the stream still has.
  const int64_t wanted = std::max<int64_t>(0, aClaimedLength - aHeaderBefore);
  const int64_t count = std::min<int64_t>(wanted, std::max<int64_t>(0, aStream.Remaining()));
  QByteArray data(static_cast<qsizetype>(count), Qt::Uninitialized);
  if (count > 0) aStream.ReadBuffer(data.data(), count);
  return TSubtableBytes(std::move(data));
}

// Collects the result over segments that must arrive in ascending order without overlap. With
// 20..7E and A0..FF, code point A5 gets index 95 + 5 = 100 and neighbours A4 and A6; the unmapped
// 90 gets only neighbours 7E and A0.
struct TSegmentWalk {
  TCharacterMappingInfo info;
  int64_t count = 0;

  // One segment of code points start..end; aGlyph is asked only when it holds the code point.
  void Visit(int64_t aCodepoint, int64_t aStart, int64_t aEnd, const std::function<int32_t()>& aGlyph) {
    if (aCodepoint < aStart) {
      // Only the first segment beyond the code point holds its nearest successor, so later ones
      // must not overwrite it.
      if (info.NextCharacterValue == -1) info.NextCharacterValue = aStart;
    } else if (aCodepoint > aEnd) {
      info.PreviousCharacterValue = aEnd;
      count += aEnd - aStart + 1;
    } else {
      count += aCodepoint - aStart;
      info.UnicodeMappingIndex = static_cast<int32_t>(count);
      info.GlyphIndex = aGlyph();
      // At a segment's edge the neighbour lies in another segment: the previous one was noted
      // earlier, and the next one is filled in by the following visit.
      if (aCodepoint > aStart) info.PreviousCharacterValue = aCodepoint - 1;
      if (aCodepoint < aEnd) info.NextCharacterValue = aCodepoint + 1;
    }
  }
};

}  // namespace

TCharacterMappingInfo LookupCmapFormat4(TStream& aStream, int64_t aCodepoint) {
  TSegmentWalk walk;
  if (aStream.Remaining() < 2) return walk.info;
  const uint16_t length = ReadUInt16BE(aStream);
  // Offsets below are from the language field, 4 bytes into the subtable.
  const TSubtableBytes bytes = ReadSubtable(aStream, 4, length);
  if (!bytes.Has(0, 10)) return walk.info;
  const int64_t segCountX2 = bytes.U16(2);
  // Fewer than two segments leaves nothing beside the closing one, so there is nothing to find.
  if (segCountX2 <= 3) return walk.info;
  const int64_t segCount = segCountX2 / 2;
  const int64_t endCodes = 10;
  // The extra 2 skips the padding word between the end codes and start codes. With two segments
  // the four arrays start at 10, 16, 20 and 24.
  const int64_t startCodes = endCodes + segCountX2 + 2;
  const int64_t idDeltas = startCodes + segCountX2;
  const int64_t idRangeOffsets = idDeltas + segCountX2;
  // Only the segments whose four arrays lie inside the subtable are looked at.
  const int64_t readable = std::min<int64_t>(segCount, std::max<int64_t>(0, (bytes.Size() - idRangeOffsets) / 2));
  for (int64_t i = 0; i < readable; ++i) {
    const int64_t end = bytes.U16(endCodes + 2 * i);
    const int64_t start = bytes.U16(startCodes + 2 * i);
    const int64_t idDelta = static_cast<int16_t>(bytes.U16(idDeltas + 2 * i));
    const int64_t rangeAddress = idRangeOffsets + 2 * i;
    const int64_t idRangeOffset = bytes.U16(rangeAddress);
    // The closing FFFF segment maps no character.
    if (start == 0xFFFF && end == 0xFFFF) continue;
    walk.Visit(aCodepoint, start, end, [&]() -> int32_t {
      // Glyph arithmetic wraps at 65536, so a delta of -29 takes code point 65 to glyph 36.
      if (idRangeOffset == 0) return static_cast<int32_t>((aCodepoint + idDelta) & 0xFFFF);
      // The range offset counts from its own position in the table. With that word at 24, an
      // offset of 4 and the fourth code point of the segment, the glyph is at 24 + 4 + 6 = 34.
      const int64_t address = rangeAddress + idRangeOffset + 2 * (aCodepoint - start);
      if (!bytes.Has(address, 2)) return 0;
      const int64_t word = bytes.U16(address);
      // A stored 0 means the missing glyph and must stay 0, so the delta is not applied to it.
      if (word != 0 && idDelta != 0) return static_cast<int32_t>((word + idDelta) & 0xFFFF);
      return static_cast<int32_t>(word);
    });
  }
  return walk.info;
}

TCharacterMappingInfo LookupCmapFormat12(TStream& aStream, int64_t aCodepoint) {
  TSegmentWalk walk;
  // The four fields read next take 2 + 4 + 4 + 4 bytes; with the format field they make the
  // 16-byte header.
  if (aStream.Remaining() < 14) return walk.info;
  ReadUInt16BE(aStream);  // reserved
  const uint32_t length = ReadUInt32BE(aStream);
  ReadUInt32BE(aStream);  // language
  const uint32_t numGroups = ReadUInt32BE(aStream);
  // The groups follow the 16-byte header that the length counts.
  const TSubtableBytes groups = ReadSubtable(aStream, 16, length);
  // Each group takes 12 bytes, so a claimed length of 40 leaves 24 bytes and at most two groups,
  // whatever numGroups says.
  const int64_t readable = std::min<int64_t>(numGroups, groups.Size() / 12);
  for (int64_t i = 0; i < readable; ++i) {
    const int64_t start = groups.U32(12 * i);
    const int64_t end = groups.U32(12 * i + 4);
    const int64_t startGlyph = groups.U32(12 * i + 8);
    // A reversed group would subtract from the walk's running count and shift the index of later
    // code points.
    if (end < start) continue;
    walk.Visit(aCodepoint, start, end,
               [&]() -> int32_t { return static_cast<int32_t>(aCodepoint - start + startGlyph); });
  }
  return walk.info;
}

}  // namespace qm
