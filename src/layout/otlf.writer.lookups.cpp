#include "layout/otlf.writer.lookups.h"

#include <algorithm>
#include <cmath>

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

void TLookupObjectList::Build(TOpenTypeFeatureSet& aFeatureSet,
                              const std::unordered_set<const TAbstractFeatureSetLookup*>& aLeftOut) {
  fItems.clear();
  fLookupHeaderSize = 0;
  std::vector<TLookup*> written;
  int64_t subTables = 0;
  for (TAbstractFeatureSetLookup* lookup : aFeatureSet.Lookups().List()) {
    if (aLeftOut.count(lookup)) continue;
    auto entry = std::make_unique<TLookup>(lookup);
    for (const auto& earlier : fItems)
      if (SameLookup(earlier->fLookup, lookup)) {
        entry->fDupe = earlier->fDupe ? earlier->fDupe : earlier.get();
        break;
      }
    TLookup* current = entry.get();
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
