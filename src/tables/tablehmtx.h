#pragma once
// The 'hmtx' table: advance width and left side bearing per glyph.
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/tablebase.h"

namespace qm {

// Long metrics first, then the side bearings of the glyphs that repeat the
// last long advance. Shared by 'hmtx' and 'vmtx'.
class TLongMetricsTable : public TFontTable {
 public:
  struct TEntry {
    uint16_t Advance = 0;
    int16_t SideBearing = 0;
  };

  void InitializeNumGlyphs(uint16_t aValue) { fNumGlyphs = aValue; }
  uint16_t NumGlyphs() const { return fNumGlyphs; }
  int32_t Count() const { return int32_t(fEntries.size()); }
  void Clear() { fEntries.clear(); }
  void Insert(int32_t aGlyphIndex);
  void Delete(int32_t aGlyphIndex);
  void Swap(int32_t aIndex1, int32_t aIndex2);

  // One entry per glyph of the glyph count, whatever the table's length.
  void LoadFromStream(TStream& aStream) override;
  // Computes the number of long metrics first.
  void SaveToStream(TStream& aStream) const override;

 protected:
  TLongMetricsTable(const TTag& aTableTag, const char* aZeroMessage, const char* aGetAdvance,
                    const char* aGetSideBearing);
  // The entry count below 2, else 2 + the last index from count - 2 down to 1
  // whose advance differs from the last one (0 when none does).
  uint16_t ComputeLongMetrics() const;
  const TEntry& EntryAt(int32_t aIndex, const char* aMessage) const;
  TEntry& EntryAt(int32_t aIndex, const char* aMessage);
  void Append(int16_t aSideBearing, uint16_t aAdvance) { fEntries.push_back({aAdvance, aSideBearing}); }

  const char* fGetAdvanceMessage;
  const char* fGetSideBearingMessage;
  uint16_t fNumberOfLongMetrics = 0;

 private:
  const char* fZeroMessage;
  uint16_t fNumGlyphs = 0;
  std::vector<TEntry> fEntries;
};

class TTableHmtx : public TLongMetricsTable {
 public:
  explicit TTableHmtx(const TTag& aTableTag = "hmtx");

  uint16_t numberOfHMetrics() const { return fNumberOfLongMetrics; }
  void SetnumberOfHMetrics(uint16_t aValue) { fNumberOfLongMetrics = aValue; }
  void UpdateNumberOfHMetrics() { fNumberOfLongMetrics = ComputeLongMetrics(); }

  // An index at or beyond the entry count raises FontException naming the accessor.
  uint16_t GetHorizontalMetricsWidth(int32_t aIndex) const;
  int16_t GetHorizontalMetricsLeftSide(int32_t aIndex) const;
  // A negative width is stored as 0.
  void SetHorizontalMetricsWidth(int32_t aIndex, int32_t aValue);
  void SetHorizontalMetricsLeftSide(int32_t aIndex, int16_t aValue);
  void AddHorizontalMetrics(int16_t aLeftSideBearing, uint16_t aAdvanceWidth) {
    Append(aLeftSideBearing, aAdvanceWidth);
  }
  int32_t CalculatedAvgCharWidthVersion012() const;
  int32_t CalculatedAvgCharWidthVersion3() const;

  bool AllowRepeatLastWidth = true;
};

}  // namespace qm
