#pragma once
// Between a legacy 'kern' table's flat pairs and pair-adjustment kerning in
// the layout: on import every pair becomes one glyph pair of a new GPOS pair
// lookup named "KerningFromKernTable" (reached by no feature); on export the
// plain advance kerning that the font's features reach fills the table.
#include "foundation/utils.exceptions.h"

namespace qm {

class TGlyphCore;
class TOpenTypeFeatureSet;
class TTableKern;

inline constexpr const char* kKerningFromKernTable = "KerningFromKernTable";

class TKerningConverter : public TObjectEx {
  QM_OBJECTEX(TKerningConverter, Exception)

 public:
  // One lookup with one subtable of the table's pairs in table order, each
  // between two single-glyph classes; a glyph index the font lacks stands
  // for glyph 0.
  static void KernToGPOS(TOpenTypeFeatureSet& aFeatureSet, const TTableKern& aKernTable);
  // The table's pairs replaced by the reachable pair lookups' advance-only
  // kerning on the default master, class pairs spread over their glyphs,
  // unencoded glyphs and zero values left out, duplicates removed.
  static void GPOSToKern(TOpenTypeFeatureSet& aFeatureSet, TTableKern& aKernTable);

 private:
  static bool HasCodepoint(const TGlyphCore* aGlyph);
};

}  // namespace qm
