/*
 * Keeps bearings in an owned list, whose setters find or create the entry for a code point by a
 * linear search.
 */
#include "metrics/charmetrics.h"

namespace qm {

void TCharMetricsObjectList::Clear() { fItems.clear(); }

// The returned pointer survives later additions, since growth moves only the owning pointers, but
// not Clear.
TCharMetrics* TCharMetricsObjectList::Add(std::unique_ptr<TCharMetrics> aItem) {
  fItems.push_back(std::move(aItem));
  return fItems.back().get();
}

TCharMetrics* TCharMetricsObjectList::CharMetricsByCodePoint(int32_t aCodePoint) const {
  for (const auto& item : fItems)
    if (item->CodePoint == aCodePoint) return item.get();
  return nullptr;
}

TCharMetrics* TCharMetricsObjectList::Force(int32_t aCodePoint) {
  if (TCharMetrics* found = CharMetricsByCodePoint(aCodePoint)) return found;
  return Add(std::make_unique<TCharMetrics>(aCodePoint));
}

void TCharMetricsObjectList::SetLSB(int32_t aCodePoint, int32_t aValue) { Force(aCodePoint)->lsb = aValue; }

void TCharMetricsObjectList::SetRSB(int32_t aCodePoint, int32_t aValue) { Force(aCodePoint)->rsb = aValue; }

}  // namespace qm
