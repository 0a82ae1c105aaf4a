/*
 * Flattens a feature set into a list of script, language, feature and lookup entries and narrows
 * that list. Update walks the feature set and fills the list; the removal methods then filter it
 * in place, so successive calls combine. Only another Update brings removed entries back.
 */
#include "layout/otlf.featurearray.h"

#include <algorithm>
#include <unordered_set>

#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"

namespace qm {

TOpenTypeFeatureArray::TOpenTypeFeatureArray(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {
  Update();
}

void TOpenTypeFeatureArray::Update() {
  // Discards any earlier narrowing. A feature with three lookups, referenced by two language
  // systems, gives six entries; a feature without lookups gives none.
  fEntries.clear();
  if (!fFeatureSet) return;
  for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts().List())
    script->ForEachLanguage([&](TOpenTypeFeatureLanguage* aLanguage) {
      for (TOpenTypeFeature* feature : aLanguage->Features().List())
        for (TAbstractFeatureSetLookup* lookup : feature->Lookups().List())
          fEntries.push_back({script, aLanguage, feature, lookup});
    });
}

bool TOpenTypeFeatureArray::LookupExists(const TAbstractFeatureSetLookup* aLookup) const {
  return std::any_of(fEntries.begin(), fEntries.end(),
                     [aLookup](const TOpenTypeFeatureArrayEntry& e) { return e.Lookup == aLookup; });
}

template <class F>
void TOpenTypeFeatureArray::RemoveIf(F aTest) {
  // remove_if moves the kept entries forward in order and erase cuts off the rest.
  fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(), aTest), fEntries.end());
}

void TOpenTypeFeatureArray::RemoveAllFeaturesExcept(TOpenTypeFeatureTagRec aTag) {
  RemoveIf([aTag](const TOpenTypeFeatureArrayEntry& e) { return e.Feature->Tag().Signature != aTag.Signature; });
}

void TOpenTypeFeatureArray::RemoveGSUB() {
  RemoveIf([](const TOpenTypeFeatureArrayEntry& e) { return e.Lookup->IsGSUB(); });
}

void TOpenTypeFeatureArray::RemoveGPOS() {
  RemoveIf([](const TOpenTypeFeatureArrayEntry& e) { return e.Lookup->IsGPOS(); });
}

void TOpenTypeFeatureArray::RemoveAllGSUBLookupsExcept(int32_t aType) {
  RemoveIf([aType](const TOpenTypeFeatureArrayEntry& e) {
    // The table test spares GPOS entries, whatever their type number.
    return e.Lookup->IsGSUB() && e.Lookup->GetInternalLookupType() != aType;
  });
}

void TOpenTypeFeatureArray::RemoveAllGPOSLookupsExcept(int32_t aType) {
  RemoveIf([aType](const TOpenTypeFeatureArrayEntry& e) {
    return e.Lookup->IsGPOS() && e.Lookup->GetInternalLookupType() != aType;
  });
}

void TOpenTypeFeatureArray::RemoveGSUBLookupType(int32_t aType) {
  RemoveIf([aType](const TOpenTypeFeatureArrayEntry& e) {
    return e.Lookup->IsGSUB() && e.Lookup->GetInternalLookupType() == aType;
  });
}

void TOpenTypeFeatureArray::RemoveGPOSLookupType(int32_t aType) {
  RemoveIf([aType](const TOpenTypeFeatureArrayEntry& e) {
    return e.Lookup->IsGPOS() && e.Lookup->GetInternalLookupType() == aType;
  });
}

// Narrow by feature before calling this. If features A and B share a lookup and A comes first,
// only A's entry stays, and keeping only B afterwards would lose the lookup.
void TOpenTypeFeatureArray::RemoveDuplicateLookups() {
  std::unordered_set<const TAbstractFeatureSetLookup*> seen;
  std::vector<TOpenTypeFeatureArrayEntry> kept;
  // insert reports true in second only for a lookup not seen before.
  for (const TOpenTypeFeatureArrayEntry& e : fEntries)
    if (seen.insert(e.Lookup).second) kept.push_back(e);
  fEntries = std::move(kept);
}

}  // namespace qm
