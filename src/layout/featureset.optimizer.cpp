#include "layout/featureset.optimizer.h"

#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otspec.tagstrings.h"
#include "outline/glyphanchors.h"

namespace qm {

namespace {

// Runs a step sequence inside one update bracket, closed on every way out.
class TSetUpdate {
 public:
  explicit TSetUpdate(TOpenTypeFeatureSet* aSet) : fSet(aSet) { fSet->BeginUpdate(); }
  ~TSetUpdate() {
    try {
      fSet->EndUpdate();
    } catch (...) {
      // The bracket's end recounts references; a failure there must not
      // leave a destructor.
    }
  }

 private:
  TOpenTypeFeatureSet* fSet;
};

constexpr TGlyphClassCleanFlags kCleanSingleAndEmpty{TGlyphClassCleanFlag::gcfSingleOnly,
                                                     TGlyphClassCleanFlag::gcfEmpty};

}  // namespace

void TOpenTypeFeatureSetOptimizer::DeleteInternalTags() {
  std::vector<TOpenTypeFeatureLanguage*> languages;
  for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts())
    for (TOpenTypeFeatureLanguage* language : script->Languages())
      if (IsZDigitsTag(language->Tag().Signature)) languages.push_back(language);
  for (auto it = languages.rbegin(); it != languages.rend(); ++it) fFeatureSet->DeleteLanguage(*it);
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = features.Count() - 1; i >= 0; --i)
    if (IsZDigitsTag(features.Items(i)->Tag().Signature)) fFeatureSet->DeleteFeature(features.Items(i));
}

void TOpenTypeFeatureSetOptimizer::DeleteEmptyFeatures() {
  const bool designSize = fFeatureSet->FeatureParams().OTLFFeatureParamOpticalSize().IncludesContent();
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = features.Count() - 1; i >= 0; --i) {
    TOpenTypeFeature* feature = features.Items(i);
    if (!feature->Empty() || fFeatureSet->Variations().FeatureInUse(feature)) continue;
    if (designSize && feature->Tag() == FeatureTag("size")) continue;
    fFeatureSet->DeleteFeature(feature);
  }
}

void TOpenTypeFeatureSetOptimizer::DeleteUnreferencedFeatures() {
  fFeatureSet->UpdateReferenceCounters();
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = features.Count() - 1; i >= 0; --i)
    if (features.Items(i)->RefCount() == 0) fFeatureSet->DeleteFeature(features.Items(i));
}

void TOpenTypeFeatureSetOptimizer::DeleteUselessVariations() {
  TOpenTypeFeatureVariationList& variations = fFeatureSet->Variations();
  for (int32_t i = variations.Count() - 1; i >= 0; --i)
    if (variations.Items(i)->Substitutions().Useless()) fFeatureSet->DeleteVariation(variations.Items(i));
}

void TOpenTypeFeatureSetOptimizer::OptimizeDuplicateFeatures() {
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = features.Count() - 1; i >= 1; --i) {
    if (i >= features.Count()) continue;
    TOpenTypeFeature* feature = features.Items(i);
    for (int32_t j = i - 1; j >= 0; --j) {
      TOpenTypeFeature* earlier = features.Items(j);
      if (!earlier->Matches(feature) || !fFeatureSet->Variations().CanReplaceFeature(feature, earlier)) continue;
      LogText(QStringLiteral("OptimizeDuplicateFeatures found, removing ") + feature->Name());
      fFeatureSet->ReplaceFeature(feature, earlier);
      fFeatureSet->DeleteFeature(feature);
      break;
    }
  }
}

void TOpenTypeFeatureSetOptimizer::DeleteUnreferenced() {
  fFeatureSet->UpdateReferenceCounters();
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = features.Count() - 1; i >= 0; --i)
    if (features.Items(i)->RefCount() == 0) fFeatureSet->DeleteFeature(features.Items(i));
  TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  for (int32_t i = lookups.Count() - 1; i >= 0; --i)
    if (lookups.Items(i)->RefCount() == 0) {
      LogText(QStringLiteral("DeleteUnreferenced Lookups found, removing %1 %2").arg(i).arg(lookups.Items(i)->Name()));
      fFeatureSet->DeleteLookup(lookups.Items(i));
    }
  lookups.DeleteEmptySubTables();
  fFeatureSet->Optimize();
  lookups.DeleteEmptyLookups();
  DeleteUselessVariations();
  DeleteEmptyFeatures();
  fFeatureSet->Scripts().DeleteEmptyLanguages();
  fFeatureSet->Scripts().DeleteEmptyScripts();
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  classes.ClearReferences();
  lookups.ReferenceClasses(true);
  for (int32_t i = classes.Count() - 1; i >= 0; --i)
    if (classes.Items(i)->RefCount() == 0) classes.RemoveUnreferenced(classes.Items(i));
}

void TOpenTypeFeatureSetOptimizer::OptimizeAfterFontCompile() {
  TSetUpdate update(fFeatureSet);
  DeleteInternalTags();
  fFeatureSet->Lookups().DeleteEmptyLookups();
  DeleteEmptyFeatures();
  OptimizeDuplicateFeatures();
  fFeatureSet->Variations().PrepareForFontSave();
  fFeatureSet->Anchors().CompactAll();
  fFeatureSet->CreatePrettyNamesEx(false, false);
  fFeatureSet->GlyphClasses().CleanClasses(kCleanSingleAndEmpty);
  fFeatureSet->DeleteEmptyGlyphClasses();
}

void TOpenTypeFeatureSetOptimizer::OptimizeAfterFontLoad() {
  TSetUpdate update(fFeatureSet);
  DeleteInternalTags();
  fFeatureSet->Lookups().DeleteEmptyLookups();
  DeleteEmptyFeatures();
  fFeatureSet->Scripts().DeleteEmptyLanguages();
  fFeatureSet->Scripts().DeleteEmptyScripts();
  OptimizeDuplicateFeatures();
  fFeatureSet->Variations().PrepareForFontSave();
  fFeatureSet->CreatePrettyNamesEx(false, false);
  fFeatureSet->GlyphClasses().CleanClasses(kCleanSingleAndEmpty);
  fFeatureSet->DeleteEmptyGlyphClasses();
}

void TOpenTypeFeatureSetOptimizer::OptimizeBeforeSplit() {
  TSetUpdate update(fFeatureSet);
  OptimizeDuplicateFeatures();
  DeleteUnreferenced();
  LogText(QStringLiteral("OptimizeBeforeSplit -> fFeatureSet.EndUpdate"));
}

void TOpenTypeFeatureSetOptimizer::OptimizeForSave() {
  TSetUpdate update(fFeatureSet);
  DeleteEmptyFeatures();
  DeleteUnreferencedFeatures();
  OptimizeDuplicateFeatures();
}

void TOpenTypeFeatureSetOptimizer::OptimizeGeneric() {
  TSetUpdate update(fFeatureSet);
  DeleteUnreferenced();
}

}  // namespace qm
