#pragma once
// The 'loca' table: where each glyph's data starts in 'glyf'.
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/tablebase.h"

namespace qm {

class TTableLoca : public TFontTable {
 public:
  explicit TTableLoca(const TTag& aTableTag = "loca");

  // NumGlyphs + 1 offsets in the format set before (0: halved uint16,
  // 1: uint32); nothing when NumGlyphs is 0. A format other than 0 or 1
  // raises FontException "Wrong indexToLocFormat value %d".
  void LoadFromStream(TStream& aStream) override;
  // Raises when NumGlyphs is 0, for a wrong format, when fewer than
  // NumGlyphs + 1 offsets are held, and for a format 0 offset that is odd
  // or above 0x1FFFE (it would be written wrapped).
  void SaveToStream(TStream& aStream) const override;

  void Clear() { fEntries.clear(); }
  int32_t Count() const { return int32_t(fEntries.size()); }
  // Raises EListError outside the list.
  const TIndexToLocation& Get(int32_t aIndex) const;
  void AddOffset(uint32_t aOffset) { fEntries.push_back({aOffset}); }
  // Format 0 when every offset is even and below 0x20000, else 1.
  void UpdateIndexToLocFormat();

  int16_t indexToLocFormat = 0;
  uint16_t NumGlyphs = 0;

 private:
  std::vector<TIndexToLocation> fEntries;
};

}  // namespace qm
