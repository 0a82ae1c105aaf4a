/*
 * Passes one feature set through the registration functions of the substitution, context,
 * positioning and reverse chaining lookups, one after the other. The lookup classes of a family
 * reach the set only through its call here.
 */
#include "layout/otlf.lookupclasses.h"

#include "layout/featureset.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.gpos.extensionpos.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gsub.extensionsub.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.revchaincontext.h"

namespace qm {

void RegisterDefaultLookupClasses(TOpenTypeFeatureSet& aSet) {
  RegisterGSUBSimpleLookups(aSet);
  RegisterContextLookups(aSet);
  RegisterGPOSAdjustmentLookups(aSet);
  RegisterGPOSAttachmentLookups(aSet);
  RegisterGSUBFontLookups(aSet);
  RegisterGPOSFontLookups(aSet);
  RegisterReverseChainingLookups(aSet);
}

}  // namespace qm
