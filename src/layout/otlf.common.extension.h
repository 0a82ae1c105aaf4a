#pragma once
// Extension lookups (GSUB type 7, GPOS type 9) exist only while a table is
// read: the wrapper makes the real lookup from the type its first Extension
// subtable names and every Extension subtable loads its real subtable into
// it. The table reader then takes the real lookup and frees the wrapper.
#include <cstdint>
#include <memory>

#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"

namespace qm {

class TAbstractExtensionLookup : public TAbstractFeatureSetLookup {
  QM_FEATURESET_OBJECT(TAbstractExtensionLookup)

 public:
  using TAbstractFeatureSetLookup::TAbstractFeatureSetLookup;
  ~TAbstractExtensionLookup() override;

  // The real lookup; nullptr until an Extension subtable made it.
  TAbstractFeatureSetLookup* Table() const { return fTable.get(); }
  // Hands the real lookup over with the wrapper's lookup flags and mark
  // filtering class; nullptr when there is none.
  TAbstractFeatureSetLookup* ReleaseTable();
  int64_t InfoOrgStreamSize() const { return fInfoOrgStreamSize; }

  uint8_t GetInternalLookupType() const override { return 255; }
  TAbstractFeatureSetLookupSub* NewSubTable() override;

  // The lookup class of an OpenType lookup type of the wrapper's table.
  virtual TOpenTypeFeatureSet::TLookupFactory GetLookupClass(uint16_t aType) const = 0;
  // The table's own Extension type, which an Extension subtable may not name.
  virtual uint16_t ExtensionLookupType() const = 0;
  // Gives a lookup of an unsupported type the type it was read with.
  virtual void SetUnknownLookupType(TAbstractFeatureSetLookup* aLookup, uint16_t aType) const = 0;

 private:
  friend class TAbstractExtensionLookupSub;
  std::unique_ptr<TAbstractFeatureSetLookup> fTable;
  int64_t fInfoOrgStreamSize = 0;
};

class TAbstractExtensionLookupSub : public TAbstractFeatureSetLookupSub {
  QM_FEATURESET_OBJECT(TAbstractExtensionLookupSub)

 public:
  using TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub;

  // One ExtensionSubstFormat1/ExtensionPosFormat1 subtable (the format word
  // is not checked); the real subtable joins the real lookup only when it
  // was read whole.
  void LoadFromFontStream(TStream& aStream) override;
  void SaveToFontStream(TStream&, TTableOptimizer*) override {}
  using TAbstractFeatureSetLookupSub::SaveToFontStream;
  void BreakClass(TGlyphClass*) override {}
  void RemoveClass(TGlyphClass*) override {}
};

}  // namespace qm
