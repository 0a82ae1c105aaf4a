#pragma once
// The 'COLR' table at version 0: per base glyph a run of layer glyphs, each
// with a palette entry. A version 1 table is read through its version 0
// records; its paint structures are not read, and such an object writes
// nothing.
#include <cstdint>
#include <vector>

#include "fontdata/tablebase.h"

namespace qm {

struct TColrBaseGlyph {
  int32_t GlyphIndex = 0;
  int32_t FirstLayerIndex = 0;
  int32_t NumLayers = 0;
};

struct TColrGlyphLayer {
  int32_t GlyphIndex = 0;
  int32_t PaletteIndex = 0;  // 0xFFFF stays 65535: the foreground
};

class TTableCOLR : public TFontTable {
 public:
  explicit TTableCOLR(const TTag& aTableTag = "COLR");

  // Versions 0 and 1; another raises FontException "Unknown COLR table
  // version (%d)". The record arrays must lie inside the table. A base
  // glyph's layer run is not checked against the layer list here.
  void LoadFromStream(TStream& aStream) override;
  // Version 0 only; the stream is left at its end.
  void SaveToStream(TStream& aStream) const override;
  bool IsEmpty() const override { return BaseGlyphs.empty(); }
  void Clear();

  uint16_t Version() const { return fVersion; }
  std::vector<TColrBaseGlyph> BaseGlyphs;    // in file order
  std::vector<TColrGlyphLayer> GlyphLayers;  // in file order

 private:
  uint16_t fVersion = 0;
};

}  // namespace qm
