/*
 * Connects the GSUB table reader to the lookup classes by registering a factory for each lookup
 * type it can create, and hands a wrapped lookup's type number to the placeholder class.
 */
#include "layout/otlf.gsub.extensionsub.h"

#include "layout/otlf.gsub.alternate.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.multiple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.gsub.single.h"

namespace qm {

// Only the unknown lookup takes the number; for any other class the cast gives null and nothing
// changes.
void TGSUBExtensionLookup::SetUnknownLookupType(TAbstractFeatureSetLookup* aLookup, uint16_t aType) const {
  if (auto* unknown = dynamic_cast<TGSUBUnknownLookup*>(aLookup)) unknown->SetLookupType(aType);
}

void RegisterGSUBFontLookups(TOpenTypeFeatureSet& aSet) {
  aSet.RegisterFontLookupClass(false, 1, [](TOpenTypeFeatureSet* aFs) { return new TGSUBSingleLookup(aFs); });
  aSet.RegisterFontLookupClass(false, 2, [](TOpenTypeFeatureSet* aFs) { return new TGSUBMultipleLookup(aFs); });
  aSet.RegisterFontLookupClass(false, 3, [](TOpenTypeFeatureSet* aFs) { return new TGSUBAlternateLookup(aFs); });
  aSet.RegisterFontLookupClass(false, 4, [](TOpenTypeFeatureSet* aFs) { return new TGSUBLigatureLookup(aFs); });
  aSet.RegisterFontLookupClass(false, 7, [](TOpenTypeFeatureSet* aFs) { return new TGSUBExtensionLookup(aFs); });
  // Type 0 is the entry for the unknown lookup, which serves types without a class of their own.
  aSet.RegisterFontLookupClass(false, 0, [](TOpenTypeFeatureSet* aFs) { return new TGSUBUnknownLookup(aFs); });
}

}  // namespace qm
