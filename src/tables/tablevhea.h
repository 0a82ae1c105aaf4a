#pragma once
// The 'vhea' table: vertical line metrics, caret and the long-metrics count.
#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/tablebase.h"

namespace qm {

class TVariationMetrics;
struct TCalculatedProperties;

class TTableVhea : public TFontTable {
 public:
  explicit TTableVhea(const TTag& aTableTag = "vhea");

  // Every field is kept as read, reserved words and data format included.
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;

  void VariationMetricsImport(TVariationMetrics& aMetrics) const;
  // NumOfLongVerMetrics is left to the caller (it copies it from 'vmtx').
  void MetricsExport(const TVariationMetrics& aMetrics, const TCalculatedProperties& aCalculated);

  TFixedRec TableVersionNumber;  // 1.1 as 1, 0x1000
  int16_t VertTypoAscender = 1854;
  int16_t VertTypoDescender = -434;
  int16_t VertTypoLineGap = 67;
  uint16_t advanceHeightMax = 0;
  int16_t minTopSideBearing = 0;
  int16_t minBottomSideBearing = 0;
  int16_t yMaxExtent = 0;
  int16_t CaretSlopeRise = 1;
  int16_t CaretSlopeRun = 0;
  int16_t CaretOffset = 0;
  int16_t Reserved1 = 0, Reserved2 = 0, Reserved3 = 0, Reserved4 = 0;
  int16_t MetricDataFormat = 0;
  uint16_t NumOfLongVerMetrics = 0;
};

}  // namespace qm
