/*
 * Converts kerning both ways between flat glyph pairs and GPOS pair adjustment. Import turns each
 * pair into two glyph classes obtained from the feature set's class list and an advance on the
 * default master. Export filters the lookups collected from the features, spreads their class
 * pairs over the single glyphs and writes them into the emptied table. No state is kept between
 * the two calls.
 */
#include "tables/kernconverter.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "tables/tablekern.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.featurearray.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.lookuptypes.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {
// The glyph class list's fast single-glyph mode for one conversion, left
// again on every way out.
class TFastGlyphIds {
 public:
  explicit TFastGlyphIds(TGlyphClassList& aClasses) : fClasses(aClasses) { fClasses.BeginFastGlyphId(); }
  ~TFastGlyphIds() { fClasses.EndFastGlyphId(); }
  TFastGlyphIds(const TFastGlyphIds&) = delete;
  TFastGlyphIds& operator=(const TFastGlyphIds&) = delete;

 private:
  TGlyphClassList& fClasses;
};
}  // namespace

void TKerningConverter::KernToGPOS(TOpenTypeFeatureSet& aFeatureSet, const TTableKern& aKernTable) {
  TAbstractFeatureSetLookup* lookup = aFeatureSet.AddLookup(lookuptype::PairAdjustment);
  lookup->SetName(QString::fromLatin1(kKerningFromKernTable));
  auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  TFontContainer* font = AsFontContainer(aFeatureSet.FontContainer());
  TFontMaster* master = aFeatureSet.FontMasters() ? aFeatureSet.FontMasters()->DefaultMaster() : nullptr;
  TGlyphClassList& classes = aFeatureSet.GlyphClasses();
  TFastGlyphIds fast(classes);
  // Without a font container every index becomes 0 too, so the class lookup still gets a usable
  // glyph id.
  const auto glyphOf = [font](uint16_t aIndex) {
    return font && font->ValidGlyphId(aIndex) ? int32_t(aIndex) : 0;
  };
  for (int32_t i = 0; i < aKernTable.GetCount(); ++i) {
    const TKerningPairEx* source = aKernTable.Get(i);
    auto pair = std::make_unique<TGPOSPair>(&aFeatureSet, classes.ForceByGlyphId(glyphOf(source->Left)),
                                            classes.ForceByGlyphId(glyphOf(source->Right)));
    // Kerning sits on the first glyph's advance: a pair value of -50 shortens the left glyph's
    // advance by 50. The second glyph gets a layer for the master but no value.
    pair->LayersFirst().AddMaster(master)->Value().XAdvance = source->Value;
    pair->LayersSecond().AddMaster(master);
    // The list takes over ownership; until this call the pair is freed if a step above throws.
    sub->Items().Add(pair.release());
  }
}

// A glyph counts as encoded when at least one of its code points is above 0; code point 0 alone is
// not enough.
bool TKerningConverter::HasCodepoint(const TGlyphCore* aGlyph) {
  const TCharacterSelection& codes = aGlyph->CodePoints();
  for (int32_t i = 0; i < codes.Count(); ++i)
    if (codes[i] > 0) return true;
  return false;
}

void TKerningConverter::GPOSToKern(TOpenTypeFeatureSet& aFeatureSet, TTableKern& aKernTable) {
  aKernTable.Clear();
  // Narrows the collected entries step by step to pair adjustment lookups, each listed once, so
  // that a lookup used by several features is not spread out several times.
  TOpenTypeFeatureArray reachable(&aFeatureSet);
  reachable.RemoveGSUB();
  reachable.RemoveAllGPOSLookupsExcept(lookuptype::PairAdjustment);
  reachable.RemoveDuplicateLookups();
  for (const TOpenTypeFeatureArrayEntry& entry : reachable.Entries()) {
    TFeatureSetLookupSubList& subs = entry.Lookup->SubTables();
    for (int32_t s = 0; s < subs.Count(); ++s) {
      auto* sub = dynamic_cast<TGPOSPairLookupSub*>(subs.Items(s));
      // Value format 4 is the X advance alone. A subtable that also places glyphs or adjusts the
      // second one cannot be written as plain pairs, so it is skipped whole.
      if (!sub || sub->GetValueFormatsLeft() != 4 || sub->GetValueFormatsRight() != 0) continue;
      TGPOSPairList& pairs = sub->Items();
      for (int32_t p = 0; p < pairs.Count(); ++p) {
        const TGPOSPair* pair = pairs.Items(p);
        const TGPOSValueLayerMasterPrimary* layer = pair->LayersFirst().DefaultMaster();
        const int16_t value = layer ? layer->Value().XAdvance : 0;
        if (value == 0 || !pair->ClassFirst() || !pair->ClassSecond()) continue;
        // Every left glyph meets every right glyph: classes of 3 and 4 encoded glyphs give 12
        // pairs with the same value.
        for (const TGlyphCore* left : pair->ClassFirst()->Glyphs()) {
          if (!left || !HasCodepoint(left)) continue;
          for (const TGlyphCore* right : pair->ClassSecond()->Glyphs())
            if (right && HasCodepoint(right))
              aKernTable.AddKerningPairNew(uint16_t(left->GlyphIndex()), uint16_t(right->GlyphIndex()), value);
        }
      }
    }
  }
  // Different subtables can yield the same glyph pair, so the repeats are removed once all are
  // collected.
  aKernTable.RemoveDuplicates();
}

}  // namespace qm
