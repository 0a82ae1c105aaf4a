#pragma once
// GSUB lookup type 7 while a GSUB table is read.
#include "layout/otlf.common.extension.h"

namespace qm {

class TGSUBExtensionLookup : public TAbstractExtensionLookup {
  QM_FEATURESET_OBJECT(TGSUBExtensionLookup)

 public:
  using TAbstractExtensionLookup::TAbstractExtensionLookup;
  TOpenTypeFeatureSet::TLookupFactory GetLookupClass(uint16_t aType) const override {
    return FeatureSet()->GetGSUBLookupType(aType);
  }
  uint16_t ExtensionLookupType() const override { return 7; }
  void SetUnknownLookupType(TAbstractFeatureSetLookup* aLookup, uint16_t aType) const override;
  bool IsGSUB() const override { return true; }
  bool IsGPOS() const override { return false; }
};

// The GSUB lookup classes of the table reader: single, multiple, alternate
// and ligature substitution (1 to 4), the Extension wrapper (7) and, for
// every other type, the unknown lookup.
void RegisterGSUBFontLookups(TOpenTypeFeatureSet& aSet);

}  // namespace qm
