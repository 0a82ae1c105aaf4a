// What the layout says about a glyph still without a name: the glyphs its
// single and ligature substitutions produce it from, with the tag of the
// feature that uses the producing lookup as the sources' suffix.
#include "fontdata/otspec.features.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.glyphmap.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.single.h"

#include <algorithm>
#include <vector>

namespace qm {

void TGSUBSingleLookupSub::ForEachNamingSource(const TNamingSourceVisit& aVisit) const {
  std::vector<TGlyphCore*> source(1);
  for (const TGSUBSimpleItem* item : Items()) {
    if (item->Input().Count() == 0 || item->Output().Count() == 0) continue;
    const TGlyphClass* in = item->Input().Items(0);
    const TGlyphClass* out = item->Output().Items(0);
    if (!in || !out) continue;
    const int32_t count = std::min(in->GlyphCount(), out->GlyphCount());
    for (int32_t k = 0; k < count; ++k) {
      const TGlyphCore* produced = out->Glyph(k);
      // A glyph the output holds twice pairs with the input at its first place only.
      if (!produced || out->IndexOfGlyph(produced) != k) continue;
      source[0] = in->Glyph(k);
      aVisit(produced, source);
    }
  }
}

void TGSUBLigatureLookupSub::ForEachNamingSource(const TNamingSourceVisit& aVisit) const {
  std::vector<TGlyphCore*> components;
  for (const TGSUBSimpleItem* item : Items()) {
    if (item->Input().Count() == 0 || item->Output().Count() == 0) continue;
    TGlyphCore* produced = nullptr;
    const TGlyphClass* out = item->Output().Items(0);
    if (!out || !out->TryGetPrimaryGlyph(produced)) continue;
    components.clear();
    for (int32_t c = 0; c < item->Input().Count(); ++c) {
      TGlyphCore* component = nullptr;
      if (const TGlyphClass* in = item->Input().Items(c); in && in->TryGetPrimaryGlyph(component))
        components.push_back(component);
    }
    aVisit(produced, components);
  }
}

void TOpenTypeFeatureSet::CollectNameSources(const std::vector<const TGlyphCore*>& aAsked,
                                             const TNameSourceVisit& aSource, const TNameSuffixVisit& aSuffix) {
  // The data asked about each glyph, in the list's order: the first index
  // (plus one) by glyph, and each index linked to the next of its glyph.
  TGlyphKeyMap<int32_t> firstAsked;
  std::vector<int32_t> nextAsked(aAsked.size(), -1);
  for (size_t i = aAsked.size(); i-- > 0;) {
    int32_t& first = firstAsked[aAsked[i]];
    nextAsked[i] = first - 1;
    first = int32_t(i) + 1;
  }

  // Of one lookup, only the first subtable that produces a glyph gives it
  // sources: the subtable and lookup that last gave each data its sources.
  std::vector<int32_t> byLookup(aAsked.size(), -1);
  std::vector<int32_t> bySubTable(aAsked.size(), -1);
  std::vector<int32_t> produced;
  std::vector<QString> suffixes;
  bool result = false;
  for (int32_t l = 0; l < fLookups->Count(); ++l) {
    TFeatureSetLookupSubList& subTables = fLookups->Items(l)->SubTables();
    produced.clear();
    for (int32_t s = 0; s < subTables.Count(); ++s) {
      subTables.Items(s)->ForEachNamingSource(
          [&](const TGlyphCore* aProduced, const std::vector<TGlyphCore*>& aSources) {
            const int32_t* first = firstAsked.Find(aProduced);
            if (!first) return;
            for (int32_t i = *first - 1; i >= 0; i = nextAsked[size_t(i)]) {
              if (byLookup[size_t(i)] != l) {
                byLookup[size_t(i)] = l;
                bySubTable[size_t(i)] = s;
                produced.push_back(i);
              } else if (bySubTable[size_t(i)] != s) {
                continue;
              }
              aSource(size_t(i), aSources);
            }
          });
    }
    if (produced.empty()) continue;
    result = true;
    // Each producing lookup takes the tag of its own features: a lookup no
    // feature uses gives its sources no suffix. The features' lookups are
    // worked out once, for every lookup, when a first lookup produces.
    if (suffixes.empty()) {
      suffixes.resize(size_t(fLookups->Count()));
      for (int32_t f = 0; f < fFeatures->Count(); ++f) {
        TOpenTypeFeature* feature = fFeatures->Items(f);
        fLookups->ClearReferences();
        feature->ReferenceLookups(false);
        const QString tag = FeatureTagToString(feature->Tag());
        for (int32_t k = 0; k < fLookups->Count(); ++k) {
          if (fLookups->Items(k)->RefCount() == 0) continue;
          QString& suffix = suffixes[size_t(k)];
          if (suffix.isEmpty())
            suffix = tag;
          else if (tag != suffix)
            suffix = PreferredFeatureSuffix(suffix, tag);
        }
      }
    }
    for (const int32_t i : produced) aSuffix(size_t(i), suffixes[size_t(l)]);
  }
  // The counters served the question only; every user of them sees the usual
  // ones.
  if (result) UpdateReferenceCounters();
}

}  // namespace qm
