#include "layout/otlf.gpos.unknown.h"

#include "fontdata/fontdata.streams.h"
#include "layout/otlf.readbudget.h"

namespace qm {

void TGPOSUnknownLookupSub::LoadFromFontStream(TStream& aStream) {
  // Its extent is unknown: the subtable keeps the rest of the table.
  const int64_t size = aStream.Remaining();
  TLayoutReadBudget::Charge(size, "subtable of an unknown lookup type", aStream.Position());
  fRawData = QByteArray(int(size), Qt::Uninitialized);
  if (size > 0) aStream.ReadBuffer(fRawData.data(), size);
}

void TGPOSUnknownLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer*) {
  if (!fRawData.isEmpty()) aStream.WriteBuffer(fRawData.constData(), fRawData.size());
}

void TGPOSUnknownLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractGPOSLookupSub::AssignQM14(aSource);
  if (const auto* source = dynamic_cast<const TGPOSUnknownLookupSub*>(aSource)) fRawData = source->fRawData;
}

void TGPOSUnknownLookupSub::Clear() {
  TAbstractGPOSLookupSub::Clear();
  fRawData.clear();
}

bool TGPOSUnknownLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
  if (aSubTable == this) return false;
  const auto* other = dynamic_cast<const TGPOSUnknownLookupSub*>(aSubTable);
  return other && other->fRawData == fRawData;
}

void TGPOSUnknownLookupSub::SaveInternalData(TStream& aStream) {
  TAbstractGPOSLookupSub::SaveInternalData(aStream);
  if (fRawData.isEmpty()) return;
  const auto* lookup = dynamic_cast<const TGPOSUnknownLookup*>(Parent());
  WriteUInt16(aStream, lookup ? lookup->LookupType() : 0);
  aStream.WriteBuffer(fRawData.constData(), fRawData.size());
}

void TGPOSUnknownLookupSub::LoadInternalData(TStream& aStream, int32_t aSize) {
  fRawData.clear();
  if (aSize < 2) {
    aStream.Seek(aSize, TSeekOrigin::soCurrent);
    return;
  }
  const uint16_t type = ReadUInt16(aStream);
  if (auto* lookup = dynamic_cast<TGPOSUnknownLookup*>(Parent())) lookup->SetLookupType(type);
  fRawData = QByteArray(aSize - 2, Qt::Uninitialized);
  if (aSize > 2) aStream.ReadBuffer(fRawData.data(), aSize - 2);
}

void TGPOSUnknownLookup::AssignContent(const TAbstractFeatureSetObject* aSource) {
  TAbstractGPOSLookup::AssignContent(aSource);
  if (const auto* source = dynamic_cast<const TGPOSUnknownLookup*>(aSource)) fLookupType = source->fLookupType;
}

}  // namespace qm
