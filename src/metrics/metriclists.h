#pragma once

// What zone and stem definitions share: an owned, ordered list of
// definitions and per-master value sets keyed by the definition IDs.

#include <map>
#include <memory>
#include <vector>

#include "metrics/glyphscope.core.h"
#include "variations/variations.masters.h"

namespace qm {

template <class T>
void MoveOwnedItem(std::vector<std::unique_ptr<T>>& aItems, int aFromIndex, int aToIndex) {
  const int count = int(aItems.size());
  if (aFromIndex < 0 || aFromIndex >= count || aToIndex < 0 || aToIndex >= count || aFromIndex == aToIndex) return;
  auto item = std::move(aItems[size_t(aFromIndex)]);
  aItems.erase(aItems.begin() + aFromIndex);
  aItems.insert(aItems.begin() + aToIndex, std::move(item));
}

// Deep copies through each item's Assign.
template <class T>
void CopyOwnedItems(std::vector<std::unique_ptr<T>>& aTarget, const std::vector<std::unique_ptr<T>>& aSource) {
  aTarget.clear();
  for (const auto& source : aSource) {
    auto item = std::make_unique<T>();
    item->Assign(*source);
    aTarget.push_back(std::move(item));
  }
}

// Drops the keys the predicate does not keep.
template <class Map, class Keep>
void EraseKeysUnless(Map& aMap, Keep aKeep) {
  for (auto it = aMap.begin(); it != aMap.end();) {
    if (!aKeep(it.key()))
      it = aMap.erase(it);
    else
      ++it;
  }
}

// One value set per font master, in master order; a master without stored
// values writes an empty set. Sets for masters beyond the font's are dropped
// on reading, as are empty ones.
template <class Values, class Defs>
void SaveMasterValues(TStream& aStream, const TFontMasters* aMasters,
                      const std::map<const TFontMaster*, std::unique_ptr<Values>>& aValues, const Defs& aDefs) {
  const int count = aMasters ? aMasters->Count() : 0;
  metricsstream::PutInt32(aStream, count);
  for (int i = 0; i < count; ++i) {
    const auto it = aValues.find(aMasters->Items(i));
    if (it == aValues.end()) {
      metricsstream::PutInt32(aStream, 0);
      continue;
    }
    it->second->Prune(aDefs);
    it->second->SaveToStream(aStream);
  }
}

template <class Values, class Defs>
void LoadMasterValues(TStream& aStream, const TFontMasters* aMasters,
                      std::map<const TFontMaster*, std::unique_ptr<Values>>& aValues, const Defs& aDefs) {
  const int32_t count = metricsstream::GetInt32(aStream);
  const int masters = aMasters ? aMasters->Count() : 0;
  for (int32_t i = 0; i < count; ++i) {
    auto values = std::make_unique<Values>();
    values->LoadFromStream(aStream);
    values->Prune(aDefs);
    if (i < masters && values->Count() > 0) aValues[aMasters->Items(i)] = std::move(values);
  }
}

}  // namespace qm
