#pragma once
// The 'CPAL' table at version 0: palettes as runs of one colour record
// array. A colour is a TAlphaColor: the record's blue, green, red and alpha
// bytes from the low byte up. The version 1 arrays are not read.
#include <cstdint>
#include <vector>

#include "fontdata/tablebase.h"
#include "fontdata/utils.colors.h"

namespace qm {

struct TCPALPalette {
  int32_t FirstColorIndex = 0;  // in Colors
};

class TTableCPAL : public TFontTable {
 public:
  explicit TTableCPAL(const TTag& aTableTag = "CPAL");

  // Versions 0 and 1; another raises FontException "Unknown CPAL table
  // version (%d)". A count of 0 loads nothing; the indices and the colour
  // records must lie inside the table.
  void LoadFromStream(TStream& aStream) override;
  // Version 0 only; the stream is left at its end.
  void SaveToStream(TStream& aStream) const override;
  void Clear();

  uint16_t Version() const { return fVersion; }
  uint16_t NumPaletteEntries = 0;   // the entries of every palette
  std::vector<TCPALPalette> Palettes;
  std::vector<TAlphaColor> Colors;  // the colour record array

 private:
  uint16_t fVersion = 0;
};

}  // namespace qm
