/*
 * Gives the shared long-metrics table its vertical names and messages; the entries and their
 * bounds checks come from the base class.
 */
#include "tables/tablevmtx.h"

#include "fontdata/fontdata.geometry.h"

namespace qm {

TTableVmtx::TTableVmtx(const TTag& aTableTag)
    : TLongMetricsTable(aTableTag, "vmtx numOfLongVerMetrics is zero while numGlyphs>0 !!",
                        "GetVerticalMetricsHeight", "GetVerticalMetricsTopSide") {
  CheckTableTag("TTableVmtx", aTableTag, "vmtx");
}

// EntryAt checks the index, and the message passed along tells which accessor failed.
uint16_t TTableVmtx::GetVerticalMetricsHeight(int32_t aIndex) const {
  return EntryAt(aIndex, fGetAdvanceMessage).Advance;
}

int16_t TTableVmtx::GetVerticalMetricsTopSide(int32_t aIndex) const {
  return EntryAt(aIndex, fGetSideBearingMessage).SideBearing;
}

void TTableVmtx::SetVerticalMetricsHeight(int32_t aIndex, int32_t aValue) {
  // The height arrives as a 32-bit value and is clamped to the unsigned 16-bit field.
  EntryAt(aIndex, "SetVerticalMetricsHeight").Advance = ClampToWord(aValue);
}

void TTableVmtx::SetVerticalMetricsTopSide(int32_t aIndex, int16_t aValue) {
  EntryAt(aIndex, "SetVerticalMetricsTopSide").SideBearing = aValue;
}

}  // namespace qm
