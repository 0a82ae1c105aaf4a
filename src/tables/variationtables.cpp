/*
 * Small helpers that convert 16.16 numbers, report an unknown table version and filter the axes in
 * use.
 */
#include "tables/variationtables.h"

#include <cmath>

#include "fontdata/fontdata.streams.h"
#include "variations/variations.axes.h"

namespace qm::vartables {

void RaiseVersion(const char* aTable, uint16_t aMajor, uint16_t aMinor) {
  RaiseFontException(Format(QStringLiteral("Unknown %s table version (%d.%d)"),
                            {QString::fromLatin1(aTable), int32_t(aMajor), int32_t(aMinor)}));
}

double ReadFixed(TStream& aStream) { return FixedToDouble(ReadFixedRecBE(aStream).Value()); }

// 0.1 becomes 6553.6 and is stored as 6554. The value must lie from -32768 to just under 32768 to
// fit the 32-bit integer.
void WriteFixed(TStream& aStream, double aValue) { WriteInt32BE(aStream, int32_t(std::nearbyint(aValue * 65536.0))); }

// The pointers refer to axes inside aAxes and are not owned by the result.
std::vector<TVariationAxis*> UsedAxes(TVariationAxes& aAxes) {
  std::vector<TVariationAxis*> result;
  for (int i = 0; i < aAxes.Count(); ++i)
    if (aAxes[i]->axisUsed) result.push_back(aAxes[i]);
  return result;
}

}  // namespace qm::vartables
