/*
 * Keeps a font's 'gasp' ranges in ascending order of their largest size, and loads, saves and
 * edits them. Loading goes through the same sorted insertion as editing, so the order does not
 * depend on the file, and saving writes the list as it stands.
 */
#include "tables/tablegasp.h"

#include "fontdata/fontdata.streams.h"
#include "variations/variations.layers.h"

namespace qm {

TTableGasp::TTableGasp(const TTag& aTableTag) : TFontTable(aTableTag) { CheckTableTag("TTableGasp", aTableTag, "gasp"); }

const TGaspRange& TTableGasp::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fList[size_t(aIndex)];
}

void TTableGasp::Add(const TGaspRange& aValue) {
  // A range with an equal size goes after those already there: adding 16 to 8, 16, 65535 puts it
  // third.
  auto at = std::find_if(fList.begin(), fList.end(),
                         [&](const TGaspRange& r) { return r.RangeMaxPPEM > aValue.RangeMaxPPEM; });
  fList.insert(at, aValue);
}

void TTableGasp::AddRange(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior) {
  TGaspRange range;
  // Both values are cut to the 16 bits the table stores, so -1 becomes 65535.
  range.RangeMaxPPEM = aRangeMaxPPEM & 0xFFFF;
  range.RangeGaspBehavior = aRangeGaspBehavior & 0xFFFF;
  Add(range);
}

void TTableGasp::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fList.erase(fList.begin() + aIndex);
}

void TTableGasp::SetSingleGrayRange() {
  Clear();
  fVersion = 0;
  // Behaviour 10 is above 3, so SaveToStream writes this table as version 1 although fVersion is
  // 0.
  AddRange(0xFFFF, 10);
}

void TTableGasp::LoadFromStream(TStream& aStream) {
  fList.clear();
  fVersion = ReadUInt16BE(aStream);
  if (fVersion > 1) {
    IgnoreLogMessage(QStringLiteral("Unknown gasp table version (%d)"), fVersion);
    return;
  }
  const uint16_t count = ReadUInt16BE(aStream);
  // Each range takes 4 bytes; the whole count is checked before the first is added.
  aStream.RequireRemaining(4 * int64_t(count), "gasp ranges");
  for (int i = 0; i < count; ++i) {
    const uint16_t size = ReadUInt16BE(aStream);
    const uint16_t behaviour = ReadUInt16BE(aStream);
    AddRange(size, behaviour);
  }
}

void TTableGasp::SaveToStream(TStream& aStream) const {
  uint16_t version = fVersion;
  if (version == 0)
    for (const TGaspRange& r : fList)
      if (r.RangeGaspBehavior > 3) version = 1;
  WriteUInt16BE(aStream, version);
  WriteUInt16BE(aStream, uint16_t(fList.size()));
  for (const TGaspRange& r : fList) {
    WriteUInt16BE(aStream, uint16_t(r.RangeMaxPPEM));
    WriteUInt16BE(aStream, uint16_t(r.RangeGaspBehavior));
  }
}

void TTableGasp::VariationMetricsImport(TVariationMetrics& aMetrics) const {
  for (int i = 0; i < 10 && i < Count(); ++i) aMetrics.SetGasp(i, fList[size_t(i)].RangeMaxPPEM);
}

void TTableGasp::MetricsExport(const TVariationMetrics& aMetrics) {
  // Sizes are replaced in place, not through Add, so the list stays sorted only if the metrics'
  // values ascend with their index.
  for (int i = 0; i < 10 && i < Count(); ++i) fList[size_t(i)].RangeMaxPPEM = aMetrics.GetGasp(i);
}

}  // namespace qm
