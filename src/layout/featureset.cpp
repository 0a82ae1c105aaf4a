#include "layout/featureset.h"

#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qm {

TOpenTypeFeatureSet::TOpenTypeFeatureSet(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer),
      fGlyphClasses(std::make_unique<TGlyphClassList>(this, true)),
      fLookups(std::make_unique<TFeatureSetLookupList>(this)),
      fAttachClasses(std::make_unique<TGlyphClassReferenceList>(this)),
      fFilterClasses(std::make_unique<TGlyphClassReferenceList>(this)) {}

TOpenTypeFeatureSet::~TOpenTypeFeatureSet() {
  // References go before the classes they name.
  fLookups.reset();
  fAttachClasses.reset();
  fFilterClasses.reset();
  fGlyphClasses.reset();
}

void TOpenTypeFeatureSet::SetVariationModel(TFontMasters* aFontMasters, TItemVariationStore* aItemVariationStore) {
  fFontMasters = aFontMasters;
  fItemVariationStore = aItemVariationStore;
}

bool TOpenTypeFeatureSet::IsVariable() const { return fFontMasters && fFontMasters->VariationAxes().Used() > 0; }

void TOpenTypeFeatureSet::RegisterLookupClass(int32_t aType, TLookupFactory aFactory) {
  fLookupClasses[aType] = std::move(aFactory);
}

bool TOpenTypeFeatureSet::CanCreateLookup(int32_t aType) const { return fLookupClasses.count(aType) != 0; }

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::CreateLookup(int32_t aType) {
  auto it = fLookupClasses.find(aType);
  TAbstractFeatureSetLookup* lookup = it == fLookupClasses.end() ? nullptr : it->second(this);
  if (!lookup) RaiseError(QStringLiteral("Unsupported Lookup type \"%d\""), {aType});
  return lookup;
}

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddLookup(int32_t aType) {
  TAbstractFeatureSetLookup* lookup = CreateLookup(aType);
  fLookups->Add(lookup);
  return lookup;
}

void TOpenTypeFeatureSet::DeleteLookup(TAbstractFeatureSetLookup* aLookup) {
  fLookups->RemoveLookup(aLookup);
  fLookups->Remove(aLookup);
  if (!Updating()) UpdateReferenceCounters();
}

void TOpenTypeFeatureSet::EndUpdate() {
  if (fUpdateCount > 0 && --fUpdateCount == 0) UpdateReferenceCounters();
}

void TOpenTypeFeatureSet::UpdateReferenceCounters() {
  fLookups->ClearReferences();
  fGlyphClasses->ClearReferences();
  fLookups->ReferenceLookups(true);
}

void TOpenTypeFeatureSet::RebuildIds() {
  fGlyphClasses->RebuildIds();
  fLookups->RebuildIds();
}

}  // namespace qm
