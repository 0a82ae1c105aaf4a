/*
 * Keeps one advance and side bearing per glyph and packs them into the shared 'hmtx'/'vmtx'
 * layout, in which trailing glyphs with the same advance store only a bearing. Before a load, the
 * glyph count and the long-metrics count must be set, as the stream holds neither. Loading expands
 * the packed form to full entries, and saving works out the long count afresh from them.
 * TTableHmtx adds checked access by glyph and the average widths.
 */
#include "tables/tablehmtx.h"

#include <algorithm>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

TLongMetricsTable::TLongMetricsTable(const TTag& aTableTag, const char* aZeroMessage, const char* aGetAdvance,
                                     const char* aGetSideBearing)
    : TFontTable(aTableTag),
      fGetAdvanceMessage(aGetAdvance),
      fGetSideBearingMessage(aGetSideBearing),
      fZeroMessage(aZeroMessage) {}

// An index equal to Count() appends. The glyph count moves along with the entries, here and in
// Delete, so that a later load expects the new number.
void TLongMetricsTable::Insert(int32_t aGlyphIndex) {
  if (aGlyphIndex < 0 || aGlyphIndex > Count()) RaiseListIndexError(aGlyphIndex);
  fEntries.insert(fEntries.begin() + aGlyphIndex, TEntry{});
  ++fNumGlyphs;
}

void TLongMetricsTable::Delete(int32_t aGlyphIndex) {
  CheckListIndex(aGlyphIndex, Count());
  fEntries.erase(fEntries.begin() + aGlyphIndex);
  --fNumGlyphs;
}

void TLongMetricsTable::Swap(int32_t aIndex1, int32_t aIndex2) {
  CheckListIndex(aIndex1, Count());
  CheckListIndex(aIndex2, Count());
  std::swap(fEntries[size_t(aIndex1)], fEntries[size_t(aIndex2)]);
}

void TLongMetricsTable::LoadFromStream(TStream& aStream) {
  // Cleared before the checks, so a load that raises leaves the table empty rather than with old
  // entries.
  fEntries.clear();
  if (fNumGlyphs == 0) return;
  if (fNumberOfLongMetrics == 0) RaiseFontException(QString::fromLatin1(fZeroMessage));
  const int64_t start = aStream.Position();
  // A long count above the glyph count is cut down: with 10 long metrics and 5 glyphs, only 5 * 4
  // = 20 bytes are needed.
  const int32_t longCount = std::min<int32_t>(fNumberOfLongMetrics, fNumGlyphs);
  // Checked before anything is allocated: the long metrics, then the short ones.
  const int64_t size = int64_t(longCount) * 4 + int64_t(fNumGlyphs - longCount) * 2;
  aStream.RequireRemaining(size, "metrics");
  // The whole array in one read, not two stream calls per glyph.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  aStream.ReadBuffer(bytes.data(), size);
  const auto word = [&bytes](int64_t aAt) { return uint16_t(bytes[size_t(aAt)] << 8 | bytes[size_t(aAt) + 1]); };
  fEntries.reserve(fNumGlyphs);
  uint16_t advance = 0;
  for (int32_t i = 0; i < fNumGlyphs; ++i) {
    TEntry entry;
    if (i < fNumberOfLongMetrics) {
      advance = word(4 * int64_t(i));
      entry.SideBearing = int16_t(word(4 * int64_t(i) + 2));
    } else {
      // Bearings start after the long entries, at 4 * L, and glyph i is number i - L among them:
      // 4L + 2(i - L) = 2L + 2i. With L = 3, glyph 3 reads at byte 12. Its advance stays that of
      // glyph 2.
      entry.SideBearing = int16_t(word(2 * int64_t(fNumberOfLongMetrics) + 2 * int64_t(i)));
    }
    entry.Advance = advance;
    fEntries.push_back(entry);
  }
  aStream.SetPosition(start + size);
}

void TLongMetricsTable::SaveToStream(TStream& aStream) const {
  // Recomputed here without updating fNumberOfLongMetrics; for 'hmtx', UpdateNumberOfHMetrics
  // stores the same count for others to read.
  const size_t longCount = std::min<size_t>(ComputeLongMetrics(), fEntries.size());
  // The whole array in one write, not two stream calls per glyph.
  std::vector<uint8_t> bytes(2 * (longCount + fEntries.size()));
  uint8_t* out = bytes.data();
  const auto put = [&out](uint16_t aWord) {
    *out++ = uint8_t(aWord >> 8);
    *out++ = uint8_t(aWord & 0xFF);
  };
  for (size_t i = 0; i < fEntries.size(); ++i) {
    if (i < longCount) put(fEntries[i].Advance);
    put(uint16_t(fEntries[i].SideBearing));
  }
  if (!bytes.empty()) aStream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

// Walks back to the last glyph whose advance differs from the final one; the glyph after it is the
// last long entry. Advances 500, 600, 700, 700, 700 stop at index 1 and give 3. Glyph 0 is not
// compared, so three equal advances give 2.
uint16_t TLongMetricsTable::ComputeLongMetrics() const {
  const int32_t count = Count();
  if (count < 2) return uint16_t(count);
  const uint16_t last = fEntries.back().Advance;
  int32_t k = 0;
  for (int32_t i = count - 2; i >= 1; --i)
    if (fEntries[size_t(i)].Advance != last) {
      k = i;
      break;
    }
  return uint16_t(std::min(k + 2, 65535));
}

// aMessage is the whole text of the exception, which is why callers pass an accessor name.
const TLongMetricsTable::TEntry& TLongMetricsTable::EntryAt(int32_t aIndex, const char* aMessage) const {
  if (aIndex < 0 || aIndex >= Count()) RaiseFontException(QString::fromLatin1(aMessage));
  return fEntries[size_t(aIndex)];
}

TLongMetricsTable::TEntry& TLongMetricsTable::EntryAt(int32_t aIndex, const char* aMessage) {
  if (aIndex < 0 || aIndex >= Count()) RaiseFontException(QString::fromLatin1(aMessage));
  return fEntries[size_t(aIndex)];
}

TTableHmtx::TTableHmtx(const TTag& aTableTag)
    : TLongMetricsTable(aTableTag, "hmtx numberOfHMetrics is zero while numGlyphs>0 !!",
                        "GetHorizontalMetricsWidth", "GetHorizontalMetricsLeftSide") {
  CheckTableTag("TTableHmtx", aTableTag, "hmtx");
}

uint16_t TTableHmtx::GetHorizontalMetricsWidth(int32_t aIndex) const {
  return EntryAt(aIndex, fGetAdvanceMessage).Advance;
}

int16_t TTableHmtx::GetHorizontalMetricsLeftSide(int32_t aIndex) const {
  return EntryAt(aIndex, fGetSideBearingMessage).SideBearing;
}

void TTableHmtx::SetHorizontalMetricsWidth(int32_t aIndex, int32_t aValue) {
  EntryAt(aIndex, "SetHorizontalMetricsWidth").Advance = ClampToWord(aValue);
}

void TTableHmtx::SetHorizontalMetricsLeftSide(int32_t aIndex, int16_t aValue) {
  EntryAt(aIndex, "SetHorizontalMetricsLeftSide").SideBearing = aValue;
}

// Zero widths count in the divisor, and the division drops the fraction: 500, 0 and 700 give 400.
int32_t TTableHmtx::CalculatedAvgCharWidthVersion012() const {
  if (Count() == 0) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i < Count(); ++i) sum += GetHorizontalMetricsWidth(i);
  return int32_t(sum / Count());
}

// Only glyphs with a nonzero width count, so 500, 0 and 700 give 600. When there are none, the
// result is 0 and no division takes place.
int32_t TTableHmtx::CalculatedAvgCharWidthVersion3() const {
  int64_t sum = 0;
  int64_t n = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const uint16_t w = GetHorizontalMetricsWidth(i);
    if (w > 0) {
      sum += w;
      ++n;
    }
  }
  return n == 0 ? 0 : int32_t(sum / n);
}

}  // namespace qm
