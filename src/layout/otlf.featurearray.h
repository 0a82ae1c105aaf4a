#pragma once
// A flattened working view of a feature set: one entry per script, language
// system, feature and lookup reference, narrowed by the callers to ask which
// lookups are reachable under which features. Narrowing never changes the
// feature set; the entries only refer to its objects, so an array must not
// outlive a change that frees features or lookups.
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/otspec.features.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;

struct TOpenTypeFeatureArrayEntry {
  TOpenTypeFeatureScript* Script = nullptr;      // not owned
  TOpenTypeFeatureLanguage* Language = nullptr;  // not owned
  TOpenTypeFeature* Feature = nullptr;           // not owned
  TAbstractFeatureSetLookup* Lookup = nullptr;   // not owned
};

class TOpenTypeFeatureArray : public TObjectEx {
  QM_OBJECTEX(TOpenTypeFeatureArray, Exception)

 public:
  explicit TOpenTypeFeatureArray(TOpenTypeFeatureSet* aFeatureSet);

  // Every script in order, its default language system first, then its
  // others; every feature each references and every lookup of the feature.
  void Update();
  bool LookupExists(const TAbstractFeatureSetLookup* aLookup) const;
  void RemoveAllFeaturesExcept(TOpenTypeFeatureTagRec aTag);
  void RemoveGSUB();
  void RemoveGPOS();
  // Among the entries of one table, those of another internal lookup type
  // go; the entries of the other table stay.
  void RemoveAllGSUBLookupsExcept(int32_t aType);
  void RemoveAllGPOSLookupsExcept(int32_t aType);
  void RemoveGSUBLookupType(int32_t aType);
  void RemoveGPOSLookupType(int32_t aType);
  // Only the first entry of each lookup stays.
  void RemoveDuplicateLookups();

  int32_t Count() const { return int32_t(fEntries.size()); }
  bool IsEmpty() const { return fEntries.empty(); }
  const TOpenTypeFeatureArrayEntry& Items(int32_t aIndex) const { return fEntries.at(size_t(aIndex)); }
  const std::vector<TOpenTypeFeatureArrayEntry>& Entries() const { return fEntries; }

 private:
  // Removals keep the order of the entries that stay.
  template <class F>
  void RemoveIf(F aTest);

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
  std::vector<TOpenTypeFeatureArrayEntry> fEntries;
};

}  // namespace qm
