/*
 * Divides one layout feature set into a GSUB part and a GPOS part by walking the source and
 * replaying each position into the part that fits. The walk keeps its place in fStack, and
 * AddToSet reads that place and creates whatever part of the path is still absent. fSplitHelper
 * remembers which new object stands for which source object in each part, so a feature reached by
 * several routes is created once. Lookups go first, then scripts and languages, then feature
 * variations, and glyph classes last, since they depend on the lookups gathered.
 */
#include "export/otlf.split.h"

#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"

namespace qm {

namespace {

// A null feature or one without lookups counts as having neither kind.
bool HasLookupOfKind(const TOpenTypeFeature* aFeature, bool aGPOS) {
  if (!aFeature) return false;
  for (const TAbstractFeatureSetLookup* lookup : aFeature->Lookups().List())
    if (aGPOS ? lookup->IsGPOS() : lookup->IsGSUB()) return true;
  return false;
}

}  // namespace

// The source is dereferenced here and its pointer kept, so it must not be null and must outlive
// the calls that use it. Both parts stay empty until Split runs.
TOpenTypeFeatureSplitter::TOpenTypeFeatureSplitter(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet),
      fGPOSSet(std::make_unique<TVirtualOpenTypeFeatureSet>(aFeatureSet->FontContainer())),
      fGSUBSet(std::make_unique<TVirtualOpenTypeFeatureSet>(aFeatureSet->FontContainer())) {
  for (TVirtualOpenTypeFeatureSet* part : {fGPOSSet.get(), fGSUBSet.get()})
    part->SetVariationModel(aFeatureSet->FontMasters(), aFeatureSet->ItemVariationStore());
}

TOpenTypeFeatureSplitter::~TOpenTypeFeatureSplitter() = default;

TAbstractFeatureSetObject* TOpenTypeFeatureSplitter::Counterpart(TOpenTypeFeatureSet* aPart,
                                                                  const TAbstractFeatureSetObject* aSource) const {
  TAbstractFeatureSetObject* dest = nullptr;
  return fSplitHelper.Find(aPart, aSource, dest) ? dest : nullptr;
}

TOpenTypeFeature* TOpenTypeFeatureSplitter::GetFeature(TOpenTypeFeatureSet* aPart, TOpenTypeFeature* aSource,
                                                       bool aFeatureTo) {
  // The key is the part and the source together, so one source feature can have a separate copy in
  // GSUB and in GPOS.
  if (auto* found = static_cast<TOpenTypeFeature*>(Counterpart(aPart, aSource))) return found;
  TOpenTypeFeature* feature = (fStack.Variation && aFeatureTo) ? aPart->AddVarFeature(aSource->Tag())
                                                                : aPart->AddFeature(aSource->Tag());
  feature->SetName(aSource->Name());
  feature->FeatureParams().SetBytes(aSource->FeatureParams().Bytes());
  fSplitHelper.Add(aPart, aSource, feature);
  return feature;
}

// Fields left null in fStack switch off the matching step: with only Lookup set, the lookup joins
// the part's list and nothing else happens. When Script is set, Language must be set too, because
// its tag is read without a check.
void TOpenTypeFeatureSplitter::AddToSet(TOpenTypeFeatureSet* aPart) {
  if (fStack.Lookup && !aPart->Lookups().Contains(fStack.Lookup)) aPart->Lookups().Add(fStack.Lookup);
  TOpenTypeFeatureLanguage* language = nullptr;
  if (fStack.Script) {
    TOpenTypeFeatureScript* script = aPart->Scripts().FindByTag(fStack.Script->Tag());
    if (!script) script = aPart->AddScript(fStack.Script->Tag());
    language = fStack.DefLang ? script->ForceLanguage(fStack.Language->Tag())
                              : script->Languages().ForceByEnum(fStack.Language->Tag());
  }
  if (!fStack.Feature) return;
  TOpenTypeFeature* feature = GetFeature(aPart, fStack.Feature, fStack.FeatureTo);
  if (language) {
    // A feature with three GSUB lookups comes through here three times for the same language,
    // hence the unique add.
    language->Features().AddUnique(feature);
    // A required feature stays required where it goes.
    if (fStack.Language->RequiredFeature() == fStack.Feature) language->SetRequiredFeature(feature);
  }
  if (fStack.Lookup) feature->Lookups().AddUnique(fStack.Lookup);
  if (fStack.Variation) {
    auto* variation = static_cast<TOpenTypeFeatureVariation*>(Counterpart(aPart, fStack.Variation));
    if (!variation) {
      variation = aPart->Variations().AddVariation();
      variation->Conditions().Assign(fStack.Variation->Conditions());
      fSplitHelper.Add(aPart, fStack.Variation, variation);
    }
    // The substitution is made while the walk is on the replacing feature, and once per part
    // however many lookups that feature has. The replaced feature is fetched with false, so if it
    // has to be created it becomes an ordinary feature although FeatureTo is set.
    if (fStack.FeatureTo && fStack.VarSub && !Counterpart(aPart, fStack.VarSub)) {
      TOpenTypeFeature* from = GetFeature(aPart, fStack.VarSub->FeatureFrom, false);
      fSplitHelper.Add(aPart, fStack.VarSub, variation->Substitutions().AddSubstitution(from, feature));
    }
  }
}

// A lookup that is neither GPOS nor GSUB reaches no part.
void TOpenTypeFeatureSplitter::ProcessLookup(TAbstractFeatureSetLookup* aLookup) {
  fStack.Lookup = aLookup;
  if (aLookup->IsGPOS())
    AddToSet(fGPOSSet.get());
  else if (aLookup->IsGSUB())
    AddToSet(fGSUBSet.get());
}

void TOpenTypeFeatureSplitter::ProcessFeature(TOpenTypeFeature* aFeature) {
  fStack.Feature = aFeature;
  fStack.Lookup = nullptr;
  // A feature enters a part through its lookups, so a "size" feature that carries only parameters
  // would otherwise be lost. OpenType keeps that feature in GPOS.
  if (aFeature->Tag() == TOpenTypeFeatureTagRec::FromText("size") && aFeature->FeatureParams().Size() > 0)
    AddToSet(fGPOSSet.get());
  for (TAbstractFeatureSetLookup* lookup : std::vector<TAbstractFeatureSetLookup*>(aFeature->Lookups().List()))
    ProcessLookup(lookup);
}

void TOpenTypeFeatureSplitter::RebuildClasses() {
  for (TVirtualOpenTypeFeatureSet* part : {fGPOSSet.get(), fGSUBSet.get()}) {
    // The marks sit on the source's classes, which both parts share. Without clearing them each
    // time, classes used only by GPOS lookups would also be copied into the GSUB part.
    fFeatureSet->ClearReferences();
    part->Lookups().ReferenceClasses(true);
    part->GlyphClasses().AssignReferenced(fFeatureSet->GlyphClasses());
  }
}

void TOpenTypeFeatureSplitter::KeepListedScripts() {
  for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts().List())
    for (const bool gpos : {false, true}) {
      if (!script->ListedIn(gpos)) continue;
      TVirtualOpenTypeFeatureSet* part = gpos ? fGPOSSet.get() : fGSUBSet.get();
      // A script the feature walk already brought in is reused. If only GSUB features reached
      // "latn" but GPOS listed it too, the GPOS part gets a new "latn" here.
      TOpenTypeFeatureScript* target = part->Scripts().FindByTag(script->Tag());
      if (!target) target = part->AddScript(script->Tag());
      if (script->ListedWithDefault(gpos)) target->ForceLanguage(DefaultLanguageTag);
    }
}

void TOpenTypeFeatureSplitter::Split() {
  fStack = {};
  // Taking the lookups in list order before any feature fixes their order in the parts. If the
  // source holds A then B and the first feature uses only B, a walk by feature would put B ahead
  // of A, and OpenType applies lookups in list order.
  for (TAbstractFeatureSetLookup* lookup : std::vector<TAbstractFeatureSetLookup*>(fFeatureSet->Lookups().List()))
    ProcessLookup(lookup);

  for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts().List()) {
    fStack.Script = script;
    auto languageSystem = [&](TOpenTypeFeatureLanguage* aLanguage, bool aDefault) {
      fStack.Language = aLanguage;
      fStack.DefLang = aDefault;
      for (TOpenTypeFeature* feature : aLanguage->Features().List()) ProcessFeature(feature);
    };
    if (script->DefaultLanguage()) languageSystem(script->DefaultLanguage(), true);
    for (TOpenTypeFeatureLanguage* language : script->Languages().List()) languageSystem(language, false);
  }

  fStack.Script = nullptr;
  KeepListedScripts();
  for (TOpenTypeFeatureVariation* variation : fFeatureSet->Variations().List())
    for (TVarFeatureSubstitution* sub : variation->Substitutions().List()) {
      TOpenTypeFeature* from = sub->FeatureFrom;
      TOpenTypeFeature* to = sub->FeatureTo;
      if (!from || !to) continue;
      // Cleared because the previous substitution left them set, and the linking below must add
      // only the plain feature to its languages.
      fStack.Variation = nullptr;
      fStack.VarSub = nullptr;
      fStack.Feature = from;
      fStack.Lookup = nullptr;
      fStack.FeatureTo = false;
      // Either side is enough. If the replaced feature has only GSUB lookups and its replacement
      // has a GPOS one, the replaced feature must still appear in the GPOS part, without lookups,
      // or the substitution there would have no language system leading to it.
      const bool gsub = HasLookupOfKind(from, false) || HasLookupOfKind(to, false);
      const bool gpos = HasLookupOfKind(from, true) || HasLookupOfKind(to, true);
      for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts().List()) {
        if (!script->DefaultLanguage()) continue;
        fStack.Script = script;
        auto link = [&](TOpenTypeFeatureLanguage* aLanguage, bool aDefault) {
          if (!aLanguage->Features().Contains(from)) return;
          fStack.Language = aLanguage;
          fStack.DefLang = aDefault;
          if (gsub) AddToSet(fGSUBSet.get());
          if (gpos) AddToSet(fGPOSSet.get());
        };
        link(script->DefaultLanguage(), true);
        for (TOpenTypeFeatureLanguage* language : script->Languages().List()) link(language, false);
      }
      // With no script set, the replacing feature is not listed under a language and is reached
      // through the variation alone.
      fStack.Script = nullptr;
      fStack.Language = nullptr;
      fStack.Variation = variation;
      fStack.VarSub = sub;
      fStack.FeatureTo = false;
      ProcessFeature(from);
      fStack.FeatureTo = true;
      ProcessFeature(to);
    }
  fStack = {};
  fGSUBSet->Variations().CleanUp();
  fGPOSSet->Variations().CleanUp();
  RebuildClasses();
}

}  // namespace qm
