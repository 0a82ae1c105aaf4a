/*
 * Converts between MVAR bytes and value records that point into an item variation store by an
 * outer and an inner index. Reading fills the caller's records and store, while writing builds
 * both from the deltas in the metrics interpolator's headers. A font without such an interpolator
 * counts as having no variable metrics.
 */
#include "tables/tablemvar.h"

#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "tables/variationtables.h"
#include "variations/variations.axes.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"
#include "variations/variations.metricsheaders.h"

namespace qm {

using vartables::RaiseError;
using vartables::RaiseVersion;
using vartables::UsedAxes;

TTableMVAR::TTableMVAR(const TTag& aTableTag) : TStreamTable(aTableTag) { CheckTableTag("TTableMVAR", aTableTag, "MVAR"); }

void TTableMVAR::Read(TStream& aStream, TFontContainer& aFont, TMVValueRecords& aRecords,
                      TItemVariationStore& aStore) {
  const int64_t start = aStream.Position();
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  if (major != 1) RaiseVersion("MVAR", major, minor);
  ReadUInt16BE(aStream);  // reserved
  const uint16_t recordSize = ReadUInt16BE(aStream);
  const uint16_t recordCount = ReadUInt16BE(aStream);
  const uint16_t storeOffset = ReadUInt16BE(aStream);
  // A record needs 8 bytes: a 4-byte tag and two 16-bit indexes.
  if (recordCount > 0 && recordSize < 8) RaiseError(QStringLiteral("Invalid MVAR value record size (%d)"), {int32_t(recordSize)});
  if (start + 12 + int64_t(recordCount) * recordSize > aStream.Size())
    RaiseError(QStringLiteral("The MVAR value records run past the table"));
  for (int32_t i = 0; i < recordCount; ++i) {
    // Steps by the size the table declares, so extra bytes in longer records are passed over.
    aStream.SetPosition(start + 12 + int64_t(i) * recordSize);
    TMVValueRecord& record = aRecords.Add();
    record.valueTag = ReadTag(aStream);
    record.deltaSetOuterIndex = ReadUInt16BE(aStream);
    record.deltaSetInnerIndex = ReadUInt16BE(aStream);
  }
  // Without records the store is never used, and its offset may be 0.
  if (recordCount == 0 || storeOffset == 0) return;
  aStream.SetPosition(start + storeOffset);
  aStore.LoadFromStream(aStream, aFont.VariationAxes().Used());
}

bool TTableMVAR::HasVariableMetrics(TFontContainer& aFont) {
  TFontMetricsInterpolator* interpolator = MetricsInterpolatorOf(aFont.FontMasters());
  if (!interpolator) return false;
  const TFontMetricsHeaders& headers = interpolator->Headers();
  for (int32_t h = 0; h < headers.Count(); ++h)
    for (int i = 0; i < TVariationMetrics::kFieldCount; ++i)
      if (headers[h].Delta(i) != 0) return true;
  return false;
}

void TTableMVAR::Write(TFontContainer& aFont, TStream& aStream) {
  const int32_t axisCount = int32_t(UsedAxes(aFont.VariationAxes()).size());
  TItemVariationStore store;
  TMVValueRecords records;
  if (TFontMetricsInterpolator* interpolator = MetricsInterpolatorOf(aFont.FontMasters())) {
    const TFontMetricsHeaders& headers = interpolator->Headers();
    for (int i = 0; i < TVariationMetrics::kFieldCount; ++i) {
      // One row per metric. Regions and deltas are added in pairs, so the nth delta belongs to the
      // nth region; a header with a zero delta must add neither.
      TItemVariationDataSubtable row;
      TDeltaSet& deltas = row.AddDeltaSet();
      for (int32_t h = 0; h < headers.Count(); ++h) {
        const int32_t delta = headers[h].Delta(i);
        if (delta == 0) continue;
        row.RegionIndexes.Add(store.ForceRegion(headers[h]));
        deltas.Add(delta);
      }
      // A metric that varies in no header gets no record.
      if (row.RegionIndexes.Count() == 0) continue;
      TMVValueRecord& record = records.Add();
      record.valueTag = TVariationMetrics::TagOf(i);
      // The record goes in with the row because its two indexes, written out below, say where the
      // row lies in the store.
      store.MergeVariation(row, record);
    }
  }
  // Sorting after the merge is harmless, as each record carries its own indexes along.
  records.SortByTag();
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, 8);
  WriteUInt16BE(aStream, uint16_t(records.Count()));
  // The store follows the records directly: with 3 records it starts at 12 + 24 = 36. With none,
  // the offset is 12 and a store is still written.
  WriteUInt16BE(aStream, uint16_t(12 + 8 * records.Count()));
  for (int32_t r = 0; r < records.Count(); ++r) {
    WriteTag(aStream, records[r].valueTag);
    WriteUInt16BE(aStream, records[r].deltaSetOuterIndex);
    WriteUInt16BE(aStream, records[r].deltaSetInnerIndex);
  }
  store.SaveToStream(aStream, axisCount);
}

}  // namespace qm
