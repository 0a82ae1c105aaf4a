#include "layout/otlf.writer.lookups.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gpos.unknown.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.tableoptimizer.h"

namespace qm {

uint16_t OpenTypeLookupTypeOf(const TAbstractFeatureSetLookup* aLookup) {
  if (const auto* unknown = dynamic_cast<const TGSUBUnknownLookup*>(aLookup)) return unknown->LookupType();
  if (const auto* unknown = dynamic_cast<const TGPOSUnknownLookup*>(aLookup)) return unknown->LookupType();
  return LookupTypeToOpenType(aLookup->GetInternalLookupType());
}

int32_t TLookup::HeaderSize() const {
  return 6 + 2 * fLookup->SubTables().Count() + (fLookup->FilterClass() ? 2 : 0);
}

bool TLookupObjectList::MustExtend(const TAbstractFeatureSetLookup* aLookup) { return aLookup->IsUnknown(); }

bool TLookupObjectList::SameLookup(const TAbstractFeatureSetLookup* aA, const TAbstractFeatureSetLookup* aB) {
  return aA->Matches(aB) && aA->IsGPOS() == aB->IsGPOS() && OpenTypeLookupTypeOf(aA) == OpenTypeLookupTypeOf(aB);
}

namespace {

// What SameLookup compares before the subtables: lookups that differ here
// never match, so each is compared only with the earlier ones of its key.
struct TLookupKey {
  bool GPOS;
  uint16_t OpenTypeType;
  uint8_t InternalType;
  uint32_t Flags;
  const void* FilterClass;
  int32_t SubTableCount;
  bool operator==(const TLookupKey&) const = default;
};

struct TLookupKeyHash {
  size_t operator()(const TLookupKey& aKey) const {
    size_t hash = std::hash<const void*>()(aKey.FilterClass);
    for (uint64_t part : {uint64_t(aKey.GPOS), uint64_t(aKey.OpenTypeType), uint64_t(aKey.InternalType),
                          uint64_t(aKey.Flags), uint64_t(uint32_t(aKey.SubTableCount))})
      hash = (hash ^ size_t(part)) * 0x100000001b3ull;
    return hash;
  }
};

TLookupKey KeyOf(const TAbstractFeatureSetLookup* aLookup) {
  return {aLookup->IsGPOS(),
          OpenTypeLookupTypeOf(aLookup),
          aLookup->GetInternalLookupType(),
          uint32_t(aLookup->Flags()),
          aLookup->FilterClass(),
          aLookup->SubTables().Count()};
}

}  // namespace

void TLookupObjectList::Build(TOpenTypeFeatureSet& aFeatureSet,
                              const std::unordered_set<const TAbstractFeatureSetLookup*>& aLeftOut) {
  fItems.clear();
  fLookupHeaderSize = 0;
  std::vector<TLookup*> written;
  int64_t subTables = 0;
  // The entries so far by key, in list order: the first that matches is
  // the one a walk over all earlier entries would find.
  std::unordered_map<TLookupKey, std::vector<TLookup*>, TLookupKeyHash> byKey;
  for (TAbstractFeatureSetLookup* lookup : aFeatureSet.Lookups().List()) {
    if (aLeftOut.count(lookup)) continue;
    auto entry = std::make_unique<TLookup>(lookup);
    std::vector<TLookup*>& alike = byKey[KeyOf(lookup)];
    for (TLookup* earlier : alike)
      if (SameLookup(earlier->fLookup, lookup)) {
        entry->fDupe = earlier->fDupe ? earlier->fDupe : earlier;
        break;
      }
    TLookup* current = entry.get();
    alike.push_back(current);
    fItems.push_back(std::move(entry));
    if (current->fDupe) continue;
    fLookupHeaderSize += current->HeaderSize();
    written.push_back(current);
    current->fPacker = std::make_unique<TTableOptimizer>();
    TTableOptimizer& packer = *current->fPacker;
    for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables().List()) {
      auto planned = std::make_unique<TLookupSub>(sub);
      planned->fFirstEntry = packer.Count();
      sub->SaveToFontStream(planned->Stream(), &packer);
      planned->fLastEntry = packer.Count();
      current->fSize += planned->Size();
      current->fSubs.push_back(std::move(planned));
    }
    current->fOptiSize = int64_t(packer.StreamSize());
    subTables += current->fSize + current->fOptiSize;
    if (subTables > int64_t(UINT32_MAX))
      throw EOTLFTableWriterException(
          QStringLiteral("The %1 lookups up to lookup \"%2\" take %3 bytes, more than a layout table can hold")
              .arg(lookup->IsGPOS() ? QStringLiteral("GPOS") : QStringLiteral("GSUB"))
              .arg(lookup->DisplayName())
              .arg(subTables));
  }

  std::stable_sort(written.begin(), written.end(),
                   [](const TLookup* a, const TLookup* b) { return a->Saving() < b->Saving(); });
  fOverrunPercentage = 5 * int32_t(std::nearbyint(20.0 * (double(fLookupHeaderSize) / 65535.0 - 1.0)));

  int64_t total = fLookupHeaderSize;
  for (TLookup* entry : written) {
    entry->Extended = MustExtend(entry->fLookup);
    total += entry->Extended ? 8 * int64_t(entry->Count()) : entry->fSize + entry->fOptiSize;
  }
  for (auto it = written.rbegin(); it != written.rend() && total > 65535; ++it) {
    TLookup* entry = *it;
    if (entry->Extended) continue;
    total -= entry->fSize + entry->fOptiSize;
    total += 8 * int64_t(entry->Count());
    entry->Extended = true;
  }

  fOptimizerOffset = 0;
  for (TLookup* entry : written) fOptimizerOffset += entry->Extended ? 8 * int64_t(entry->Count()) : entry->fSize;
}

}  // namespace qm
