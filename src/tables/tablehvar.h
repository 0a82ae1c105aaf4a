#pragma once
// The glyph metric variations: 'HVAR' (advance widths) and 'VVAR' (advance
// heights and vertical origins), read into the glyphs' master layers, a
// PostScript-flavoured font's only source of them; HVAR is written from the
// export copy's advance width interpolators.
#include <cstdint>

#include "fontdata/tablebase.h"
#include "foundation/classes.streams.h"

namespace qm {

class TFontContainer;

class TTableHVAR : public TStreamTable {
 public:
  explicit TTableHVAR(const TTag& aTableTag = "HVAR");

  // The advances of the glyphs' master layers that exist. Another major
  // version is ignored; maps of format 0 and 1, each entry format honoured.
  static void Read(TStream& aStream, TFontContainer& aFont);
  // One delta-set index map entry per glyph, the store's rows shared.
  static void Write(TFontContainer& aFont, TStream& aStream);
};

class TTableVVAR : public TStreamTable {
 public:
  explicit TTableVVAR(const TTag& aTableTag = "VVAR");

  // The advance heights and vertical origins, as HVAR's advances.
  static void Read(TStream& aStream, TFontContainer& aFont);
};

}  // namespace qm
