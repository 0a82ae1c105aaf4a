#pragma once
// The 'CPAL' table at version 0: palettes as runs of one colour record
// array. A colour is a TAlphaColor: the record's blue, green, red and alpha
// bytes from the low byte up. Of version 1 the palette types and the palette
// and entry labels are read, so that an export can name them: it writes
// version 0.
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
  // Version 1's arrays as read, empty when the table has none (or they lie
  // past its end): a type per palette (bit 0 light, bit 1 dark background),
  // a label name ID per palette and per entry (0xFFFF: none).
  std::vector<uint32_t> PaletteTypes;
  std::vector<uint16_t> PaletteLabels;
  std::vector<uint16_t> EntryLabels;
  // Whether those arrays say anything: a type or a label.
  bool HasTypesOrLabels() const;

 private:
  // Version 1's arrays, where the table's aSize bytes hold them.
  void ReadVersion1Arrays(TStream& aStream, int64_t aStart, int64_t aSize, uint16_t aPaletteCount);

  uint16_t fVersion = 0;
};

}  // namespace qm
