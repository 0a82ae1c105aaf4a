#include "layout/otlf.writer.lookups.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>
#include <unordered_map>

#include "foundation/threading.parallel.h"

#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.unknown.h"
#include "layout/otlf.gsub.alternate.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/glyphanchors.h"

namespace qm {

uint16_t OpenTypeLookupTypeOf(const TAbstractFeatureSetLookup* aLookup) {
  if (const auto* unknown = dynamic_cast<const TGSUBUnknownLookup*>(aLookup)) return unknown->LookupType();
  if (const auto* unknown = dynamic_cast<const TGPOSUnknownLookup*>(aLookup)) return unknown->LookupType();
  return LookupTypeToOpenType(aLookup->GetInternalLookupType());
}

int32_t TLookup::HeaderSize() const { return 6 + 2 * fLookup->SubTables().Count() + (FilterSet() ? 2 : 0); }

TGlyphClass* TLookup::FilterSet() const {
  return fLookup->SubTables().Count() > 0 ? fLookup->FilterClass() : nullptr;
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

namespace {

// The subtable kinds whose encoding writes nothing outside the subtable but
// its own rules and the packer and stream it is given, once the caches it
// reads are made (WarmCaches) and no anchor or value can vary (Fixed):
// mark-to-base and mark-to-mark subtables; pair subtables after
// PrepareForSave, which left a glyph-pair subtable no class rule for format
// 1 to break and its rules sorted; single, ligature and alternate
// substitutions, which only read their rules. Others may add classes,
// expand or sort rules the lookup matches compare, or fill the item
// variation store.
bool EncodesApart(const TAbstractFeatureSetLookupSub* aSub) {
  const std::type_info& type = typeid(*aSub);
  return type == typeid(TGPOSMarkToXXXLookupSub) || type == typeid(TGPOSPairLookupSub) ||
         type == typeid(TGSUBSingleLookupSub) || type == typeid(TGSUBLigatureLookupSub) ||
         type == typeid(TGSUBAlternateLookupSub);
}

// No anchor or value of the set can vary: nothing enters its item
// variation store as a subtable is encoded.
bool Fixed(const TOpenTypeFeatureSet* aFeatureSet) {
  return !aFeatureSet || !aFeatureSet->ItemVariationStore() || !aFeatureSet->IsVariable();
}

bool CanEncodeApart(const TAbstractFeatureSetLookup* aLookup) {
  if (aLookup->SubTables().Count() == 0 || !Fixed(aLookup->FeatureSet())) return false;
  for (const TAbstractFeatureSetLookupSub* sub : aLookup->SubTables().List())
    if (!EncodesApart(sub) || !Fixed(sub->FeatureSet())) return false;
  return true;
}

// What the encoding reads through lazily made indexes, made here once so
// that encodings on several threads only read them: the glyph anchors by
// glyph, and the glyph positions of every mark class (AnchorClassByGlyph).
void WarmCaches(const std::vector<TAbstractFeatureSetLookup*>& aLookups) {
  std::vector<const TOpenTypeFeatureSet*> sets;
  for (const TAbstractFeatureSetLookup* lookup : aLookups)
    for (const TAbstractFeatureSetLookupSub* sub : lookup->SubTables().List()) {
      const TOpenTypeFeatureSet* set = sub->FeatureSet();
      if (set && std::find(sets.begin(), sets.end(), set) == sets.end()) {
        sets.push_back(set);
        set->Anchors().ByGlyph(nullptr);
      }
      if (const auto* mark = dynamic_cast<const TGPOSMarkToXXXLookupSub*>(sub))
        for (const auto& pair : mark->Pairs())
          if (pair->MarkClass()) pair->MarkClass()->IndexOfGlyph(nullptr);
    }
}

// A rough measure of a lookup's encoding work.
int64_t EncodingWeight(const TAbstractFeatureSetLookup* aLookup) {
  int64_t weight = 0;
  for (const TAbstractFeatureSetLookupSub* sub : aLookup->SubTables().List())
    if (const auto* mark = dynamic_cast<const TGPOSMarkToXXXLookupSub*>(sub))
      weight += int64_t(mark->Base().GetTotalGlyphCount()) * std::max<int64_t>(1, mark->Pairs().Count()) +
                mark->Mark().GetTotalGlyphCount();
    else
      weight += sub->GetItemCount();
  return weight;
}

}  // namespace

void TLookupObjectList::Encode(TLookup& aEntry) {
  aEntry.fPacker = std::make_unique<TTableOptimizer>();
  TTableOptimizer& packer = *aEntry.fPacker;
  for (TAbstractFeatureSetLookupSub* sub : aEntry.fLookup->SubTables().List()) {
    auto planned = std::make_unique<TLookupSub>(sub);
    planned->fFirstEntry = packer.Count();
    sub->SaveToFontStream(planned->Stream(), &packer);
    planned->fLastEntry = packer.Count();
    aEntry.fSize += planned->Size();
    aEntry.fSubs.push_back(std::move(planned));
  }
  aEntry.fOptiSize = int64_t(packer.StreamSize());
}

void TLookupObjectList::Build(TOpenTypeFeatureSet& aFeatureSet,
                              const std::unordered_set<const TAbstractFeatureSetLookup*>& aLeftOut) {
  fItems.clear();
  fLookupHeaderSize = 0;
  std::vector<TLookup*> written;
  // A failure is kept with its lookup and raised below in list order, as
  // the walk lookup by lookup meets it.
  std::vector<std::exception_ptr> failures;
  const auto encode = [&](size_t aIndex) {
    try {
      Encode(*written[aIndex]);
    } catch (...) {
      failures[aIndex] = std::current_exception();
    }
  };
  // The lookups whose subtables encode apart wait for one parallel pass:
  // their encoding changes nothing a later match compares or a later
  // encoding reads (PrepareForSave left their rules sorted, free of
  // duplicates and of classes to break). Each lookup has streams and a
  // packer of its own.
  const bool fixed = Fixed(&aFeatureSet);
  std::vector<size_t> apart;
  std::unordered_set<const TAbstractFeatureSetLookup*> seen;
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
    failures.emplace_back();
    // A lookup listed twice is encoded twice, never at once on two threads.
    if (fixed && CanEncodeApart(lookup) && seen.insert(lookup).second)
      apart.push_back(written.size() - 1);
    else
      encode(written.size() - 1);
  }
  if (apart.size() > 1) {
    std::vector<TAbstractFeatureSetLookup*> lookups;
    std::vector<int64_t> weights(written.size());
    for (size_t i : apart) {
      lookups.push_back(written[i]->fLookup);
      weights[i] = EncodingWeight(written[i]->fLookup);
    }
    WarmCaches(lookups);
    // The largest first, so the last to finish is not one started late.
    std::stable_sort(apart.begin(), apart.end(), [&](size_t a, size_t b) { return weights[a] > weights[b]; });
    ParallelFor(int64_t(apart.size()), 1, [&](int64_t aBegin, int64_t aEnd) {
      for (int64_t k = aBegin; k < aEnd; ++k) encode(apart[size_t(k)]);
    });
  } else {
    for (size_t i : apart) encode(i);
  }

  int64_t subTables = 0;
  for (size_t i = 0; i < written.size(); ++i) {
    if (failures[i]) std::rethrow_exception(failures[i]);
    const TLookup* current = written[i];
    subTables += current->fSize + current->fOptiSize;
    if (subTables > int64_t(UINT32_MAX))
      throw EOTLFTableWriterException(
          QStringLiteral("The %1 lookups up to lookup \"%2\" take %3 bytes, more than a layout table can hold")
              .arg(current->fLookup->IsGPOS() ? QStringLiteral("GPOS") : QStringLiteral("GSUB"))
              .arg(current->fLookup->DisplayName())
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
