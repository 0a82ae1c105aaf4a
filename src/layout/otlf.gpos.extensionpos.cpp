/*
 * Registers the lookup classes that read a font's GPOS table by type number, and hands a wrapped
 * type number on to lookups of the unknown class.
 */
#include "layout/otlf.gpos.extensionpos.h"

#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gpos.unknown.h"

namespace qm {

void TGPOSExtensionLookup::SetUnknownLookupType(TAbstractFeatureSetLookup* aLookup, uint16_t aType) const {
  // A lookup of another class, or a null one, fails the cast and is left as it is.
  if (auto* unknown = dynamic_cast<TGPOSUnknownLookup*>(aLookup)) unknown->SetLookupType(aType);
}

void RegisterGPOSFontLookups(TOpenTypeFeatureSet& aSet) {
  aSet.RegisterFontLookupClass(true, 1, [](TOpenTypeFeatureSet* aFs) { return new TGPOSSingleLookup(aFs); });
  aSet.RegisterFontLookupClass(true, 2, [](TOpenTypeFeatureSet* aFs) { return new TGPOSPairLookup(aFs); });
  aSet.RegisterFontLookupClass(true, 9, [](TOpenTypeFeatureSet* aFs) { return new TGPOSExtensionLookup(aFs); });
  aSet.RegisterFontLookupClass(true, 0, [](TOpenTypeFeatureSet* aFs) { return new TGPOSUnknownLookup(aFs); });
}

}  // namespace qm
