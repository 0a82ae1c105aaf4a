#include "layout/otlf.lookupclasses.h"

#include "layout/featureset.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.gsub.ligature.h"

namespace qm {

void RegisterDefaultLookupClasses(TOpenTypeFeatureSet& aSet) {
  RegisterGSUBSimpleLookups(aSet);
  RegisterContextLookups(aSet);
}

}  // namespace qm
