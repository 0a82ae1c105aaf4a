#pragma once
// The 'meta' table: the design and supported language lists.
#include <QString>

#include <cstdint>

#include "fontdata/tablebase.h"

namespace qm {

class TGlobalMetrics;

class TTableMeta : public TFontTable {
 public:
  // Maps longer than this are not read.
  static constexpr uint32_t kMaxMapLength = 10000;

  explicit TTableMeta(const TTag& aTableTag = "meta");

  // Version 1 reads the "dlng" and "slng" maps as UTF-8; the object then
  // holds version 1 and flags 0 whatever was read.
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;
  bool IsEmpty() const override { return fDataDlng.isEmpty() && fDataSlng.isEmpty(); }

  uint32_t NumDataMaps() const { return (fDataDlng.isEmpty() ? 0 : 1) + (fDataSlng.isEmpty() ? 0 : 1); }
  void GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const;
  void GlobalMetricsExport(const TGlobalMetrics& aGlobalMetrics);

  uint32_t fVersion = 1;
  uint32_t fFlags = 0;
  QString fDataDlng;
  QString fDataSlng;
};

}  // namespace qm
