#pragma once
// The 'maxp' table: the glyph count and the TrueType maxima.
#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/tablebase.h"

namespace qm {

class TGlobalMetrics;
struct TCalculatedProperties;

class TTableMaxp : public TFontTable {
 public:
  explicit TTableMaxp(const TTag& aTableTag = "maxp");

  // Version 0.5 (CFF) reads the count alone and zero maxima; version 1.0
  // the thirteen maxima. The object then always holds version 1.0.
  void LoadFromStream(TStream& aStream) override;
  // 6 bytes for version 0.5, 32 for 1.0; another version raises
  // FontException "Unknown maxp table version (%d,%d)".
  void SaveToStream(TStream& aStream) const override;

  void Assign(const TTableMaxp& aOther);
  void GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const;
  void ExportData(const TGlobalMetrics& aGlobalMetrics, const TCalculatedProperties& aCalculated,
                  int32_t aGlyphCount, bool aAsCFF, bool aIncludeHinting);

  uint16_t NumGlyphs() const { return fNumGlyphs; }
  void SetNumGlyphs(uint16_t aValue) { fNumGlyphs = aValue; }

  TFixedRec fVersion;
  uint16_t maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0;
  uint16_t maxZones = 0, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0;
  uint16_t maxInstructionDefs = 0, maxStackElements = 0, maxSizeOfInstructions = 0;
  uint16_t maxComponentElements = 0, maxComponentDepth = 0;

 private:
  uint16_t fNumGlyphs = 0;
};

}  // namespace qm
