/*
 * Reads a Coverage table into a flat list of glyph ids and writes such a list back. Loading checks
 * sizes and charges the read budget before it expands ids into the list. Saving validates the list
 * first, then counts the runs of consecutive ids to compare the two encodings, and writes the
 * chosen one in a single call. Loading takes ids in whatever order the file has them, while saving
 * insists on strictly ascending ones, so a list built or loaded out of order must be sorted and
 * freed of duplicates before it is saved.
 */
#include "layout/otlf.common.coverage.h"

#include <QByteArray>

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.readbudget.h"

namespace qm {

namespace {

// No font has more glyphs than a 16-bit id can name.
constexpr int64_t kMaxCoverageGlyphs = 65536;

// aIndex counts 16-bit words and is not checked against the block. Range record 2 starts at word
// 6, which is byte 12.
uint16_t ReadWordAt(const QByteArray& aBlock, int64_t aIndex) {
  const auto* p = reinterpret_cast<const uint8_t*>(aBlock.constData()) + 2 * aIndex;
  return uint16_t((uint16_t(p[0]) << 8) | p[1]);
}

// Reads a uint16 or answers 0 when the stream has no two bytes left.
uint16_t ReadWordOrZero(TStream& aStream) { return aStream.Remaining() < 2 ? 0 : ReadUInt16BE(aStream); }

// Reads aCount glyph ids in one block and appends them; raises when the
// stream cannot supply them whole.
void ReadGlyphArray(TStream& aStream, int64_t aCount, std::vector<uint16_t>& aItems, int64_t aTableStart) {
  if (aCount <= 0) return;
  // Tested before the charge and the allocation, so a false count costs no memory.
  if (aStream.Remaining() < 2 * aCount)
    throw EOTLFTableReaderException(QStringLiteral("Coverage glyph array is truncated"), 1, aTableStart);
  TLayoutReadBudget::Charge(2 * aCount, "Coverage table", aTableStart);
  QByteArray block(int(2 * aCount), Qt::Uninitialized);
  aStream.ReadBuffer(block.data(), block.size());
  aItems.reserve(aItems.size() + size_t(aCount));
  for (int64_t i = 0; i < aCount; ++i) aItems.push_back(ReadWordAt(block, i));
}

void PutWordAt(char*& aOut, uint16_t aValue) {
  *aOut++ = char(aValue >> 8);
  *aOut++ = char(aValue & 0xFF);
}

// Made at their size in one piece: every coverage of an export passes here.
QByteArray EncodeFormat1(const std::vector<uint16_t>& aItems) {
  QByteArray out(qsizetype(4 + 2 * aItems.size()), Qt::Uninitialized);
  char* p = out.data();
  PutWordAt(p, 1);
  // The cast relies on CheckWritable having run: 65536 ids would be written as a count of 0.
  PutWordAt(p, uint16_t(aItems.size()));
  for (uint16_t id : aItems) PutWordAt(p, id);
  return out;
}

// Runs of consecutive ids.
size_t RangeCount(const std::vector<uint16_t>& aItems) {
  // The ids 3, 4, 5, 9 make two runs. The sum is compared in 32 bits, so 65535 followed by 0 does
  // not count as consecutive.
  size_t count = 0;
  for (size_t i = 0; i < aItems.size(); ++i)
    if (i == 0 || uint32_t(aItems[i]) != uint32_t(aItems[i - 1]) + 1) ++count;
  return count;
}

// aRangeCount must be RangeCount of the same list: the buffer is sized from it, and the loop
// writes six bytes for each run it finds without checking for room.
QByteArray EncodeFormat2(const std::vector<uint16_t>& aItems, size_t aRangeCount) {
  QByteArray out(qsizetype(4 + 6 * aRangeCount), Qt::Uninitialized);
  char* p = out.data();
  PutWordAt(p, 2);
  PutWordAt(p, uint16_t(aRangeCount));
  size_t i = 0;
  while (i < aItems.size()) {
    size_t j = i;
    while (j + 1 < aItems.size() && uint32_t(aItems[j + 1]) == uint32_t(aItems[j]) + 1) ++j;
    PutWordAt(p, aItems[i]);
    PutWordAt(p, aItems[j]);
    // The third word is the coverage index of the run's first glyph. The ids 3, 4, 5, 9 become the
    // records 3, 5, 0 and 9, 9, 3.
    PutWordAt(p, uint16_t(i));
    i = j + 1;
  }
  return out;
}

}  // namespace

uint16_t TGlyphIdList::Item(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

void TGlyphIdList::SetItem(int32_t aIndex, uint16_t aGlyphId) {
  CheckListIndex(aIndex, Count());
  fItems[size_t(aIndex)] = aGlyphId;
}

// Finds the first occurrence by a linear search, so calling AddUnique for many glyphs takes
// quadratic time.
int32_t TGlyphIdList::IndexOf(uint16_t aGlyphId) const {
  auto it = std::find(fItems.begin(), fItems.end(), aGlyphId);
  return it == fItems.end() ? -1 : int32_t(it - fItems.begin());
}

void TGlyphIdList::Sort(const std::function<bool(uint16_t, uint16_t)>& aLess) {
  std::stable_sort(fItems.begin(), fItems.end(), aLess);
}

void TOpenTypeCoverageTable::LoadFromStream(TStream& aStream) {
  Clear();
  const int64_t start = aStream.Position();
  // A stream with fewer than two bytes left reads as format 0 and ends in the exception below, not
  // in an empty table.
  const uint16_t format = ReadWordOrZero(aStream);
  if (format == 1) {
    ReadGlyphArray(aStream, ReadWordOrZero(aStream), fItems, start);
  } else if (format == 2) {
    const uint16_t rangeCount = ReadWordOrZero(aStream);
    if (rangeCount == 0) return;
    if (aStream.Remaining() < 6 * int64_t(rangeCount)) {
      // A range array the stream cannot supply whole gives an empty table.
      aStream.Seek(0, TSeekOrigin::soEnd);
      return;
    }
    QByteArray block(6 * int(rangeCount), Qt::Uninitialized);
    aStream.ReadBuffer(block.data(), block.size());
    // Overlapping ranges can name far more ids than there are glyphs, so they are summed before
    // the list grows. One range 0..65535 just passes; two of them make 131072 and are refused.
    int64_t total = 0;
    for (int r = 0; r < rangeCount; ++r) {
      const uint16_t first = ReadWordAt(block, 3 * r);
      const uint16_t last = ReadWordAt(block, 3 * r + 1);
      if (last >= first) total += int64_t(last) - first + 1;
    }
    if (total > kMaxCoverageGlyphs)
      throw EOTLFTableReaderException(QStringLiteral("Coverage ranges name more glyphs than a font can hold"), 2,
                                      start);
    TLayoutReadBudget::Charge(2 * total, "Coverage table", start);
    fItems.reserve(size_t(total));
    // The third word of each record, its start coverage index, is not used: a glyph's index
    // follows from the order of the ranges.
    for (int r = 0; r < rangeCount; ++r) {
      const uint16_t first = ReadWordAt(block, 3 * r);
      const uint16_t last = ReadWordAt(block, 3 * r + 1);
      // A 32-bit counter, since a 16-bit one would never get past 65535. A reversed range adds
      // nothing, in line with the sum above.
      for (uint32_t id = first; id <= last; ++id) fItems.push_back(uint16_t(id));
    }
  } else {
    throw EOTLFTableReaderException(QStringLiteral("Unsupported Coverage table format"), format, start);
  }
}

// Unlike LoadFromStream this keeps the ids already in the list, and it expects no format word: the
// stream must stand at the count.
void TOpenTypeCoverageTable::LoadFromStreamFormat1(TStream& aStream, bool aStartWithSecondGlyph) {
  const int64_t start = aStream.Position();
  int64_t count = ReadWordOrZero(aStream);
  // A count of 4 then means 3 stored ids.
  if (aStartWithSecondGlyph && count > 0) --count;
  ReadGlyphArray(aStream, count, fItems, start);
}

// The count field has 16 bits, and a repeated glyph would have two coverage indexes. The ids 4, 7,
// 7 fail at the second 7; an empty list passes.
void TOpenTypeCoverageTable::CheckWritable() const {
  if (fItems.size() > 65535)
    throw EOTLFTableWriterException(
        QStringLiteral("A Coverage table holds at most 65,535 glyphs, not %1").arg(fItems.size()));
  for (size_t i = 1; i < fItems.size(); ++i)
    if (fItems[i] <= fItems[i - 1])
      throw EOTLFTableWriterException(
          QStringLiteral("Coverage glyph ids must be strictly ascending: glyph %1 follows glyph %2")
              .arg(fItems[i])
              .arg(fItems[i - 1]));
}

void TOpenTypeCoverageTable::SaveToStream(TStream& aStream) const {
  // Comes before any output, so a refused list leaves the stream untouched.
  CheckWritable();
  // The smaller form, format 2 when both take the same.
  const size_t ranges = RangeCount(fItems);
  // The ids 5, 6 take 8 bytes against 10 and go out as format 1; 5, 6, 7 take 10 either way and go
  // out as one range. An empty list is a tie at 4 bytes.
  const QByteArray bytes =
      4 + 2 * fItems.size() < 4 + 6 * ranges ? EncodeFormat1(fItems) : EncodeFormat2(fItems, ranges);
  aStream.WriteBuffer(bytes.constData(), bytes.size());
}

void TOpenTypeCoverageTable::SaveToStreamFormat1(TStream& aStream) const {
  CheckWritable();
  const QByteArray format1 = EncodeFormat1(fItems);
  aStream.WriteBuffer(format1.constData(), format1.size());
}

// Sorting changes the coverage indexes, so data kept in parallel to the list must be reordered
// with it. Duplicates remain, and CheckWritable refuses them.
void TOpenTypeCoverageTable::SortByGlyphIndex() { std::sort(fItems.begin(), fItems.end()); }

// Appends at the end, so the list may need sorting before a save.
void TOpenTypeCoverageTable::AddUnique(uint16_t aGlyphIndex) {
  if (IndexOf(aGlyphIndex) < 0) Add(aGlyphIndex);
}

}  // namespace qm
