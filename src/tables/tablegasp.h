#pragma once
// The 'gasp' table: grid-fitting and smoothing behaviour per range of sizes.
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/tablebase.h"

namespace qm {

class TVariationMetrics;

class TTableGasp : public TFontTable {
 public:
  explicit TTableGasp(const TTag& aTableTag = "gasp");

  // Versions 0 and 1; another version leaves no ranges (and no warning).
  void LoadFromStream(TStream& aStream) override;
  // A version 0 table with a version 1 behaviour (above 3) is written as version 1.
  void SaveToStream(TStream& aStream) const override;

  uint16_t Version() const { return fVersion; }
  int32_t Count() const { return int32_t(fList.size()); }
  // Raises EListError outside the list.
  const TGaspRange& Get(int32_t aIndex) const;
  // Before the first range whose size is greater: the ranges stay sorted.
  void Add(const TGaspRange& aValue);
  void AddRange(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior);
  void Delete(int32_t aIndex);
  void Clear() { fList.clear(); }
  // Version 0 and the one range 0xFFFF with behaviour 10.
  void SetSingleGrayRange();

  // The sizes of the first ten ranges to and from gsp0 .. gsp9.
  void VariationMetricsImport(TVariationMetrics& aMetrics) const;
  void MetricsExport(const TVariationMetrics& aMetrics);

 private:
  std::vector<TGaspRange> fList;
  uint16_t fVersion = 0;
};

}  // namespace qm
