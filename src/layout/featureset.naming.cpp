// What the layout says about a glyph still without a name: the glyphs its
// single and ligature substitutions produce it from, with the tag of the
// feature that uses the producing lookup as the sources' suffix.
#include "document/fontcontainer.autonaming.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otspec.features.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"

namespace qm {

bool TGSUBSingleLookupSub::GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) {
  bool added = false;
  for (const TGSUBSimpleItem* item : Items()) {
    if (item->Input().Count() == 0 || item->Output().Count() == 0) continue;
    const TGlyphClass* in = item->Input().Items(0);
    const TGlyphClass* out = item->Output().Items(0);
    if (!in || !out) continue;
    const int32_t k = GlyphIndexInClass(out, aGlyphNameData->Glyph);
    if (k < 0 || k >= in->GlyphCount()) continue;
    aGlyphNameData->AddFromSingle()->Glyphs.Add(in->Glyph(k));
    added = true;
  }
  return added;
}

bool TGSUBLigatureLookupSub::GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) {
  bool added = false;
  for (const TGSUBSimpleItem* item : Items()) {
    if (item->Input().Count() == 0 || item->Output().Count() == 0) continue;
    TGlyphContainer* produced = nullptr;
    const TGlyphClass* out = item->Output().Items(0);
    if (!out || !out->TryGetPrimaryGlyph(produced) || produced != aGlyphNameData->Glyph) continue;
    TGNDSubst* source = aGlyphNameData->AddFromLigature();
    for (int32_t c = 0; c < item->Input().Count(); ++c) {
      TGlyphContainer* component = nullptr;
      if (const TGlyphClass* in = item->Input().Items(c); in && in->TryGetPrimaryGlyph(component))
        source->Glyphs.Add(component);
    }
    added = true;
  }
  return added;
}

bool TOpenTypeFeatureSet::GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) {
  bool result = false;
  for (int32_t i = 0; i < fLookups->Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = fLookups->Items(i);
    if (!lookup->GetSuggestedGlyphNameInfo(aGlyphNameData)) continue;
    result = true;
    // Each producing lookup takes the tag of its own features: a lookup no
    // feature uses gives its sources no suffix.
    QString suffix;
    for (int32_t f = 0; f < fFeatures->Count(); ++f) {
      TOpenTypeFeature* feature = fFeatures->Items(f);
      fLookups->ClearReferences();
      feature->ReferenceLookups(false);
      if (lookup->RefCount() == 0) continue;
      const QString tag = FeatureTagToString(feature->Tag());
      if (suffix.isEmpty())
        suffix = tag;
      else if (tag != suffix)
        suffix = PreferredFeatureSuffix(suffix, tag);
    }
    aGlyphNameData->SetSuffix(suffix);
  }
  // The counters served the question only; every user of them sees the usual
  // ones. Only a producing lookup's question touched them: restoring them
  // for every other glyph made naming a large font quadratic.
  if (result) UpdateReferenceCounters();
  aGlyphNameData->SortByPreferredPrefix();
  return result;
}

}  // namespace qm
