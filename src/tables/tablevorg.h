#pragma once
// The 'VORG' table: the vertical origin (y) of each glyph of a PostScript
// font, as a default and the glyphs whose origin differs from it.
#include <cstdint>
#include <utility>
#include <vector>

#include "fontdata/tablebase.h"

namespace qm {

class TTableVORG : public TFontTable {
 public:
  explicit TTableVORG(const TTag& aTableTag = "VORG");

  // Version 1.0; another major version leaves the table empty. Records are
  // kept in glyph order, one per glyph (the first of a repeated one wins).
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;
  bool IsEmpty() const override { return !fRead; }

  int16_t DefaultVertOriginY = 0;
  // (glyph index, vertical origin), ascending by glyph index.
  std::vector<std::pair<uint16_t, int16_t>> Origins;

  // The glyph's origin: its record's, else the default.
  int16_t OriginOf(uint16_t aGlyph) const;
  // Adds a record unless the origin is the default; glyphs come in order.
  void AddOrigin(uint16_t aGlyph, int16_t aOrigin);

 private:
  bool fRead = true;
};

}  // namespace qm
