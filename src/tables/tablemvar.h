#pragma once
// The 'MVAR' table: the font-wide metric variations, read as value records
// and their item variation store (which the variation import applies to the
// masters) and written from the export copy's font metrics interpolator.
#include <cstdint>

#include "fontdata/tablebase.h"
#include "foundation/classes.streams.h"

namespace qm {

class TFontContainer;
class TItemVariationStore;
class TMVValueRecords;

class TTableMVAR : public TStreamTable {
 public:
  explicit TTableMVAR(const TTag& aTableTag = "MVAR");

  static void Read(TStream& aStream, TFontContainer& aFont, TMVValueRecords& aRecords, TItemVariationStore& aStore);
  // Some font-wide metric varies (without that MVAR is left out).
  static bool HasVariableMetrics(TFontContainer& aFont);
  // Value records sorted by tag; none when no metric varies.
  static void Write(TFontContainer& aFont, TStream& aStream);
};

}  // namespace qm
