/*
 * Holds the 'hhea' fields between loading, metric import, metric export and saving, with defaults
 * that already describe a usable set of line metrics.
 */
#pragma once
// The 'hhea' table: horizontal line metrics, caret and the long-metrics count.
#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/tablebase.h"

namespace qm {

class TVariationMetrics;
class TMetricsExtended;
struct TCalculatedProperties;

class TTableHhea : public TFontTable {
 public:
  // Four bytes of version and sixteen 16-bit fields: 4 + 16 * 2 = 36.
  static constexpr int64_t kSize = 36;

  // Version 1.0, ascender 1854, descender -434, line gap 67, an upright caret.
  explicit TTableHhea(const TTag& aTableTag = "hhea");

  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;

  void VariationMetricsImport(TVariationMetrics& aMetrics, TMetricsExtended& aExtended) const;
  void MetricsExport(const TVariationMetrics& aMetrics, const TMetricsExtended& aExtended,
                     const TCalculatedProperties& aCalculated, uint16_t aNumberOfHMetrics);

  TFixedRec fVersion;
  int16_t Ascender = 1854;
  int16_t Descender = -434;
  int16_t LineGap = 67;
  uint16_t AdvanceWidthMax = 0;
  int16_t MinLeftSideBearing = 0;
  int16_t MinRightSideBearing = 0;
  int16_t xMaxExtent = 0;
  // Rise 1 over run 0 is a vertical caret; a slanted one has a nonzero run.
  int16_t CaretSlopeRise = 1;
  int16_t CaretSlopeRun = 0;
  int16_t CaretOffset = 0;
  int16_t FReserved1 = 0, FReserved2 = 0, FReserved3 = 0, FReserved4 = 0;
  int16_t FMetricDataFormat = 0;
  // Has to agree with the long-metrics count of 'hmtx', which cannot be split into its two parts
  // without it.
  uint16_t NumberOfHMetrics = 0;
};

}  // namespace qm
