#include "shaping/shaping.plan.h"

#include <algorithm>

namespace qm {

namespace {

TShaperPlanFactory& Factory() {
  static TShaperPlanFactory factory;
  return factory;
}

}  // namespace

std::vector<TShaperStageLookup> MakeShaperStageLookups(const std::vector<TShaperStageLookup>& aLookups) {
  std::vector<TShaperStageLookup> sorted = aLookups;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TShaperStageLookup& a, const TShaperStageLookup& b) { return a.Lookup < b.Lookup; });
  std::vector<TShaperStageLookup> merged;
  for (const TShaperStageLookup& entry : sorted) {
    if (!merged.empty() && merged.back().Lookup == entry.Lookup) {
      TShaperStageLookup& into = merged.back();
      into.Mask.Global = into.Mask.Global || entry.Mask.Global;
      into.Mask.Features.Bits |= entry.Mask.Features.Bits;
      into.AutoZWNJ = into.AutoZWNJ && entry.AutoZWNJ;
      into.AutoZWJ = into.AutoZWJ && entry.AutoZWJ;
      continue;
    }
    merged.push_back(entry);
  }
  return merged;
}

void SetShaperPlanFactory(TShaperPlanFactory aFactory) { Factory() = std::move(aFactory); }

const TShaperPlanFactory& ShaperPlanFactory() { return Factory(); }

}  // namespace qm
