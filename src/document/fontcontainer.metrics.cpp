#include "document/fontcontainer.h"

#include <algorithm>
#include <climits>

namespace qm {

int32_t TFontContainer::GetSafeLineHeight(const TVariationMetrics& aActiveMetrics) const {
  const int32_t upm = fGlobalMetrics->fUnitsPerEm;
  // 64 bits: a damaged descent must not wrap the difference.
  const int64_t d = int64_t(aActiveMetrics.WinAscent) - int64_t(aActiveMetrics.WinDescent);
  if (upm * 0.1 > double(d)) return upm;
  return int32_t(std::min<int64_t>(d, INT32_MAX));
}

}  // namespace qm
