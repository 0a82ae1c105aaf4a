#pragma once
// The 'vmtx' table: advance height and top side bearing per glyph.
#include "tables/tablehmtx.h"

namespace qm {

class TTableVmtx : public TLongMetricsTable {
 public:
  explicit TTableVmtx(const TTag& aTableTag = "vmtx");

  uint16_t NumOfLongVerMetrics() const { return fNumberOfLongMetrics; }
  void SetNumOfLongVerMetrics(uint16_t aValue) { fNumberOfLongMetrics = aValue; }
  void UpdateNumberOfVMetrics() { fNumberOfLongMetrics = ComputeLongMetrics(); }

  // An index at or beyond the entry count raises FontException.
  uint16_t GetVerticalMetricsHeight(int32_t aIndex) const;
  int16_t GetVerticalMetricsTopSide(int32_t aIndex) const;
  // A negative height is stored as 0.
  void SetVerticalMetricsHeight(int32_t aIndex, int32_t aValue);
  void SetVerticalMetricsTopSide(int32_t aIndex, int16_t aValue);
  void AddVerticalMetrics(int16_t aTopSideBearing, uint16_t aAdvanceHeight) {
    Append(aTopSideBearing, aAdvanceHeight);
  }
};

}  // namespace qm
