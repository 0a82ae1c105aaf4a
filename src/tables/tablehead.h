#pragma once
// The 'head' table: font revision, units per em, dates, font box and the
// loca format.
#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/tablebase.h"

namespace qm {

class TGlobalMetrics;
class TVarInstance;
struct TCalculatedProperties;

class TTableHead : public TFontTable {
 public:
  static constexpr uint32_t kMagicNumber = 0x5F0F3CF5;
  static constexpr int64_t kSize = 54;

  // Revision 1.0, flags 3, 2048 units per em, lowest size 7, both dates now.
  explicit TTableHead(const TTag& aTableTag = "head");

  // The 54 bytes; the magic number is kept as read.
  void LoadFromStream(TStream& aStream) override;
  // Always writes version 1.0, the standard magic number, direction hint 2
  // and glyph data format 0.
  void SaveToStream(TStream& aStream) const override;

  void SetFixedFields();
  void GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const;
  void MetricsExport(const TGlobalMetrics& aGlobalMetrics, const TVarInstance& aInstance,
                     const TCalculatedProperties& aCalculated);

  TFixedRec fVersion;
  TFixedRec fFontRevision;
  uint32_t fCheckSumAdjustment = 0;
  uint32_t fMagicNumber = kMagicNumber;
  uint16_t fFlags = 0;
  int16_t fGlyphDataFormat = 0;
  int16_t fFontDirectionHint = 2;
  uint16_t fUnitsPerEm = 0;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  int64_t Created = 0;
  int64_t Modified = 0;
  uint16_t MacStyle = 0;
  uint16_t LowestRecPPEM = 0;
  int16_t IndexToLocFormat = 0;

  uint16_t UnitsPerEm() const { return fUnitsPerEm; }
  void SetUnitsPerEm(uint16_t aValue) { fUnitsPerEm = aValue; }

 private:
  // SaveToStream writes the fixed fields whatever the object holds.
  void WriteFields(TStream& aStream, const TFixedRec& aVersion, uint32_t aMagic, int16_t aHint,
                   int16_t aFormat) const;
};

}  // namespace qm
