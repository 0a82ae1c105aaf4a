#pragma once
// Side bearings computed per character, as the optical spacing engine fills
// them and the metrics actions apply them: at most one entry per code point
// when filled through SetLSB and SetRSB.
#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TCharMetrics {
 public:
  TCharMetrics() = default;
  explicit TCharMetrics(int32_t aCodePoint) : CodePoint(aCodePoint) {}

  int32_t CodePoint = 0;
  int32_t lsb = 0;
  int32_t rsb = 0;
};

class TCharMetricsObjectList {
 public:
  TCharMetricsObjectList() = default;
  TCharMetricsObjectList(const TCharMetricsObjectList&) = delete;
  TCharMetricsObjectList& operator=(const TCharMetricsObjectList&) = delete;

  int Count() const { return int(fItems.size()); }
  TCharMetrics* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  void Clear();
  // Appends the entry as it is (no check for its code point).
  TCharMetrics* Add(std::unique_ptr<TCharMetrics> aItem);

  // The first entry with the code point, or null.
  TCharMetrics* CharMetricsByCodePoint(int32_t aCodePoint) const;
  // Find the entry (a new one with both bearings 0 when missing) and set one
  // bearing.
  void SetLSB(int32_t aCodePoint, int32_t aValue);
  void SetRSB(int32_t aCodePoint, int32_t aValue);

 private:
  TCharMetrics* Force(int32_t aCodePoint);

  std::vector<std::unique_ptr<TCharMetrics>> fItems;
};

}  // namespace qm
