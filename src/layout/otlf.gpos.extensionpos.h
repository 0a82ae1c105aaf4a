#pragma once
// GPOS lookup type 9 while a GPOS table is read.
#include "layout/otlf.common.extension.h"

namespace qm {

class TGPOSExtensionLookup : public TAbstractExtensionLookup {
  QM_FEATURESET_OBJECT(TGPOSExtensionLookup)

 public:
  using TAbstractExtensionLookup::TAbstractExtensionLookup;
  TOpenTypeFeatureSet::TLookupFactory GetLookupClass(uint16_t aType) const override {
    return FeatureSet()->GetGPOSLookupType(aType);
  }
  uint16_t ExtensionLookupType() const override { return 9; }
  void SetUnknownLookupType(TAbstractFeatureSetLookup* aLookup, uint16_t aType) const override;
  bool IsGSUB() const override { return false; }
  bool IsGPOS() const override { return true; }
};

// The GPOS lookup classes of the table reader: single (1) and pair (2)
// adjustment, the Extension wrapper (9) and, for every other type, the
// unknown lookup.
void RegisterGPOSFontLookups(TOpenTypeFeatureSet& aSet);

}  // namespace qm
