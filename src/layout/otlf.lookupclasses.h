#pragma once
// The one place where the lookup classes of every built lookup type are made
// known to a feature set; the document calls it for its own set.

namespace qm {

class TOpenTypeFeatureSet;

void RegisterDefaultLookupClasses(TOpenTypeFeatureSet& aSet);

}  // namespace qm
