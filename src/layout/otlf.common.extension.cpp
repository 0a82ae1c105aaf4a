/*
 * Reads the real subtables that lie behind Extension subtables. The wrapper lookup creates
 * Extension subtable objects; each, while loading, finds the wrapper through its parent, has it
 * make the real lookup if there is none yet, and adds one real subtable to it. ReleaseTable comes
 * last, once every subtable has been read.
 */
#include "layout/otlf.common.extension.h"

#include "fontdata/fontdata.streams.h"
#include "layout/otlf.exceptions.h"

namespace qm {

TAbstractExtensionLookup::~TAbstractExtensionLookup() = default;

TAbstractFeatureSetLookup* TAbstractExtensionLookup::ReleaseTable() {
  if (!fTable) return nullptr;
  // Copied at handover, so a lookup seen earlier through Table() has not yet received these from
  // the wrapper.
  fTable->SetFlags(fFlags);
  fTable->SetFilterClass(fFilterClass);
  return fTable.release();
}

TAbstractFeatureSetLookupSub* TAbstractExtensionLookup::NewSubTable() {
  return new TAbstractExtensionLookupSub(FeatureSet(), this);
}

void TAbstractExtensionLookupSub::LoadFromFontStream(TStream& aStream) {
  // Taken before the header is read, because the offset counts from here: start 100 with offset 8
  // gives 108, directly behind the eight header bytes.
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  const uint16_t type = ReadUInt16BE(aStream);
  const uint32_t offset = ReadUInt32BE(aStream);
  auto* wrapper = dynamic_cast<TAbstractExtensionLookup*>(Parent());
  if (!wrapper) throw EFeatureSetException(QStringLiteral("An Extension subtable outside an Extension lookup"));
  if (type == wrapper->ExtensionLookupType())
    throw EOTLFTableReaderException(QStringLiteral("An Extension subtable refers to another Extension subtable"),
                                    format, start);
  if (int64_t(start) + offset >= aStream.Size())
    throw EOTLFTableReaderException(QStringLiteral("Extension offset %1 lies beyond the table").arg(offset), format,
                                    start);
  if (!wrapper->fTable) {
    const TOpenTypeFeatureSet::TLookupFactory factory = wrapper->GetLookupClass(type);
    // A type without a factory is skipped silently, leaving the wrapper without a real lookup.
    if (!factory) return;
    wrapper->fTable.reset(factory(FeatureSet()));
    if (wrapper->fTable->GetInternalLookupType() == 0) wrapper->SetUnknownLookupType(wrapper->fTable.get(), type);
  }
  TAbstractFeatureSetLookup* table = wrapper->fTable.get();
  const int64_t subStart = start + offset;
  aStream.SetPosition(subStart);
  // Held here until loading succeeds, so an exception frees it and leaves the list unchanged.
  std::unique_ptr<TAbstractFeatureSetLookupSub> sub(table->CreateSubTable());
  sub->SetName(QStringLiteral("Subtable %1").arg(table->SubTables().Count() + 1));
  sub->LoadFromFontStream(aStream);
  table->SubTables().Add(sub.release());
  wrapper->fInfoOrgStreamSize += aStream.Position() - subStart;
}

}  // namespace qm
