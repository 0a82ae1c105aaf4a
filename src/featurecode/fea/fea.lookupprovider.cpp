/*
 * Collects the lookups a feature block makes or names by script and language, and turns them into
 * feature records when the block closes. FeatureStart seeds the entries from the declared language
 * systems, script and language statements move the active pair, and AddLookup files each lookup by
 * that pair. FeatureEnd merges the lists for each language, so it must come before the next
 * FeatureStart, which empties them. The active lookup data at the end holds the lookup and
 * subtable in progress and tells whether a substitution rule clashes with one already there.
 */
#include "featurecode/fea/fea.lookupprovider.h"

#include <algorithm>

#include "featurecode/fea/fea.parser.h"
#include "featurecode/otlf/otlf.compiler.utils.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.gsub.simplebase.h"

namespace qm {

namespace {

TOpenTypeLanguageTag TagOf(const TOpenTypeFeatureLanguage* aLanguage) { return aLanguage->Tag(); }

}  // namespace

TLanguageLookups* TScriptLookups::FindLanguageEntry(TOpenTypeLanguageTag aTag) const {
  for (const auto& entry : Languages)
    if (TagOf(entry->Language) == aTag) return entry.get();
  return nullptr;
}

TLanguageLookups* TScriptLookups::AddLanguageEntry(TOpenTypeFeatureLanguage* aLanguage) {
  // Entries are held by pointer, so those handed out earlier, such as the active language, stay
  // valid while the list grows.
  Languages.push_back(std::make_unique<TLanguageLookups>(aLanguage));
  return Languages.back().get();
}

TScriptLookups* TFeatureLookupProvider::FindScriptEntry(TOpenTypeScriptTag aTag) const {
  for (const auto& entry : fScripts)
    if (entry->Script->Tag().Signature == aTag.Signature) return entry.get();
  return nullptr;
}

TScriptLookups* TFeatureLookupProvider::AddScriptEntry(TOpenTypeFeatureScript* aScript) {
  fScripts.push_back(std::make_unique<TScriptLookups>(aScript));
  return fScripts.back().get();
}

void TFeatureLookupProvider::LoadLanguageSystems() {
  for (TOpenTypeFeatureLanguage* language : fParser.LanguageSystems()) {
    TOpenTypeFeatureScript* script = language->Parent()->Parent();
    // Language systems of one script share its entry: latn with dflt and latn with TRK give one
    // script with two languages.
    TScriptLookups* scriptEntry = FindScriptEntry(script->Tag());
    if (!scriptEntry) scriptEntry = AddScriptEntry(script);
    TLanguageLookups* entry = scriptEntry->FindLanguageEntry(language->Tag());
    if (!entry) entry = scriptEntry->AddLanguageEntry(language);
    // Only entries marked here receive the lookups that come before the block's first script
    // statement.
    entry->IsLanguageSystem = true;
  }
}

// The active pointers point into the lists, so both are cleared together. The feature parameter is
// dropped too, so it has to be set after the block's start.
void TFeatureLookupProvider::FeatureReset() {
  fScripts.clear();
  fLookups.clear();
  fActiveScript = nullptr;
  fActiveLanguage = nullptr;
  fFeatureParam = nullptr;
}

void TFeatureLookupProvider::FeatureStart(TFEAToken* aToken, TOpenTypeFeatureTagRec aTag) {
  FeatureReset();
  LoadLanguageSystems();
  fFeatureToken = aToken;
  fFeatureTag = aTag;
}

void TFeatureLookupProvider::VariationStart(TFEAToken* aToken, TOpenTypeFeatureTagRec aTag) {
  // No language systems are loaded here, so until a script statement comes there is no script
  // entry, and lookups collect in the list that LookupsOutsideScripts returns.
  FeatureReset();
  fFeatureToken = aToken;
  fFeatureTag = aTag;
}

void TFeatureLookupProvider::FeatureEnd() {
  // Needs the token still set: new records and warnings are tied to it.
  ApplyToLanguages();
  fFeatureToken = nullptr;
}

void TFeatureLookupProvider::SetActiveScript(TFEAToken* aToken, TOpenTypeScriptTag aTag) {
  // Lookups after a script statement belong to its default language until a language statement
  // follows; keeping the old language would file them under the previous script.
  fActiveLanguage = nullptr;
  TScriptLookups* entry = FindScriptEntry(aTag);
  if (!entry) {
    TOpenTypeFeatureSet* set = fParser.FeatureSet();
    TOpenTypeFeatureScript* script = set->Scripts().FindByTag(aTag);
    if (!script) script = set->AddScript(aTag);
    fParser.EnsureData(script, aToken);
    entry = AddScriptEntry(script);
  } else if (entry->SpecifiedCount > 0) {
    // Entries taken from language systems start at zero, so only a second statement for the script
    // in this block warns. Later lookups still join the same entry.
    fParser.Err().RaiseWarning(aToken, QStringLiteral("script \"%s\" behavior already specified"),
                               {aTag.ToString().trimmed()});
  }
  fActiveScript = entry;
  ++entry->SpecifiedCount;
}

void TFeatureLookupProvider::SetActiveLanguage(TFEAToken* aToken, TOpenTypeLanguageTag aTag, bool aIncludeDefaults,
                                               bool aRequired) {
  // A script must be active by now, since the language is looked up, and if need be added, under
  // it.
  TLanguageLookups* entry = fActiveScript->FindLanguageEntry(aTag);
  if (!entry) {
    TOpenTypeFeatureScript* script = fActiveScript->Script;
    TOpenTypeFeatureLanguage* language =
        aTag.IsDefault() ? script->DefaultLanguage() : script->Languages().FindByTag(aTag);
    if (!language) {
      language = fParser.FeatureSet()->AddLanguage(script, aTag);
      fParser.EnsureData(language, aToken);
    }
    entry = fActiveScript->AddLanguageEntry(language);
  } else if (entry->SpecifiedCount > 0) {
    fParser.Err().RaiseWarning(aToken, QStringLiteral("language \"%s\" behavior already specified"),
                               {LanguageTagToString(aTag)});
  }
  if (aTag.IsDefault() && !aIncludeDefaults)
    fParser.Err().RaiseSyntaxError(aToken, QStringLiteral("exclude not allowed on default language system"));
  entry->IncludeDefaults = aIncludeDefaults;
  // The latest statement decides about the defaults, but required sticks: a later statement
  // without it does not take it back.
  entry->Required = entry->Required || aRequired;
  ++entry->SpecifiedCount;
  fActiveLanguage = entry;
}

bool TFeatureLookupProvider::ForceActiveScript() {
  if (fScripts.empty()) return false;
  // Entries are in order of first mention, so after FeatureStart this is the script of the first
  // language system, if one was declared.
  fActiveScript = fScripts.front().get();
  return true;
}

void TFeatureLookupProvider::AddLookup(TAbstractFeatureSetLookup* aLookup) {
  // Before a script statement the lookup waits in the shared list, which ApplyToLanguages hands to
  // the language systems.
  if (!fActiveScript) {
    fLookups.push_back(aLookup);
    return;
  }
  // With no language statement the lookup goes to the script's default language. Its entry, and
  // where missing its record in the feature set, is made only now, so a script statement alone
  // adds no language.
  if (!fActiveLanguage) {
    TLanguageLookups* entry = fActiveScript->FindLanguageEntry(DefaultLanguageTag);
    if (!entry) {
      TOpenTypeFeatureScript* script = fActiveScript->Script;
      TOpenTypeFeatureLanguage* language = script->DefaultLanguage();
      if (!language) {
        language = fParser.FeatureSet()->AddLanguage(script, DefaultLanguageTag);
        fParser.EnsureData(language, fFeatureToken);
      }
      entry = fActiveScript->AddLanguageEntry(language);
    }
    fActiveLanguage = entry;
  }
  fActiveLanguage->Lookups.push_back(aLookup);
}

void TFeatureLookupProvider::AppendLookups(TOpenTypeFeature* aFeature, const TFEALookups& aLookups) {
  for (TAbstractFeatureSetLookup* lookup : aLookups) {
    TCompilerData<TFEAToken>* data = fParser.EnsureData(lookup, fFeatureToken);
    data->SetRefToken(fFeatureToken);
    // A feature refers to a lookup once: a repeat keeps its first place and only warns.
    if (!aFeature->Lookups().Contains(lookup))
      aFeature->Lookups().Add(lookup);
    else
      fParser.Err().RaiseWarning(data->DeclToken(), QStringLiteral("Lookup \"%s\" already used in feature \"%s\"."),
                                 {StripTempName(lookup->Name()), fFeatureTag.ToWideString().trimmed()});
  }
}

void TFeatureLookupProvider::ApplyToLanguages() {
  // One warning for the whole block, however many languages already have the feature.
  bool firstDuplicate = true;
  TOpenTypeFeatureSet* set = fParser.FeatureSet();
  for (const auto& script : fScripts) {
    // Found before the main loop, because the default language may be listed after languages that
    // take its lookups.
    TLanguageLookups* defaults = nullptr;
    for (const auto& entry : script->Languages)
      if (entry->Language->IsDefault()) defaults = entry.get();
    for (const auto& entry : script->Languages) {
      TOpenTypeFeatureLanguage* language = entry->Language;
      TOpenTypeFeature* feature = language->Features().FindByTag(fFeatureTag);
      if (feature) {
        if (firstDuplicate)
          fParser.Err().RaiseWarning(fFeatureToken, QStringLiteral("Feature with same feature tag \"%s\" found"),
                                     {fFeatureTag.ToWideString().trimmed()});
        firstDuplicate = false;
      } else {
        // Each language gets a feature record of its own, as its list of lookups may differ from
        // the others'.
        feature = set->AddFeature(fFeatureTag);
        fParser.EnsureData(feature, fFeatureToken)->SetRefToken(fFeatureToken);
        language->Features().Add(feature);
      }
      if (fFeatureParam) fParser.FeatureFeatureParamDictionary()[feature] = fFeatureParam;
      // Say A comes before any script statement, B under the default language and C under TRK. TRK
      // gets A, B, C if it is a language system, B, C if it is not, and C alone when it excludes
      // the defaults.
      if (entry->IncludeDefaults) {
        if (entry->IsLanguageSystem) AppendLookups(feature, fLookups);
        // The default language adds its own list below; adding it here as well would report each
        // lookup as a repeat.
        if (defaults && defaults != entry.get()) AppendLookups(feature, defaults->Lookups);
      }
      AppendLookups(feature, entry->Lookups);
      if (entry->Required) language->SetRequiredFeature(feature);
    }
  }
}

// ---- TActiveLookupData

void TActiveLookupData::Clear() {
  LookupToken = nullptr;
  LastSubtableToken = nullptr;
  Lookup = nullptr;
  LookupSub = nullptr;
  LookupLabel.clear();
  LookupItemType = TGSUBSimpleItemType::sitInvalid;
}

void TActiveLookupData::DeleteLastSub() {
  if (!Lookup || Lookup->SubTables().Count() == 0) return;
  TFeatureSetLookupSubList& subs = Lookup->SubTables();
  subs.Delete(subs.Count() - 1);
  // The subtable before it becomes current again, so no pointer to the deleted one stays here.
  // With none left it is null, while the lookup itself remains active.
  LookupSub = subs.Count() > 0 ? subs.Items(subs.Count() - 1) : nullptr;
}

// Null when there is no subtable or it is of another kind, so the result doubles as a test of the
// kind. The two casts below work the same way.
TAbstractGSUBSimpleLookupSub* TActiveLookupData::LookupSimple() const {
  return dynamic_cast<TAbstractGSUBSimpleLookupSub*>(LookupSub);
}

TAbstractContextBaseLookupSub* TActiveLookupData::LookupContext() const {
  return dynamic_cast<TAbstractContextBaseLookupSub*>(LookupSub);
}

TGSUBRevChainingContextLookupSub* TActiveLookupData::LookupReverseContext() const {
  return dynamic_cast<TGSUBRevChainingContextLookupSub*>(LookupSub);
}

const TActiveLookupData::TFirstInputIndex& TActiveLookupData::FirstInputs(const TAbstractGSUBSimpleLookupSub* aSub) {
  TFirstInputIndex& index = fFirstInputs;
  const auto& items = aSub->Items();
  // The index is extended while the same subtable gains rules. Another subtable, fewer rules than
  // were indexed, or a different rule at the last indexed place starts it over.
  if (index.Sub != aSub || items.Count() < index.Count ||
      (index.Count > 0 && items.Items(index.Count - 1) != index.Last)) {
    index.Rules.clear();
    index.Sub = aSub;
    index.Count = 0;
  }
  for (; index.Count < items.Count(); ++index.Count) {
    const TGSUBSimpleItem* item = items.Items(index.Count);
    index.Last = item;
    // A rule without a first class gets no entry but is still counted, so the stored numbers
    // remain positions in the subtable.
    if (item->Input().Count() == 0 || !item->Input().Items(0)) continue;
    for (const TGlyphCore* glyph : item->Input().Items(0)->Glyphs()) {
      std::vector<int32_t>& rules = index.Rules[glyph];
      // Keeps a glyph that occurs twice in one class from listing the rule twice. Rules come in
      // order, so looking at the last entry is enough.
      if (rules.empty() || rules.back() != index.Count) rules.push_back(index.Count);
    }
  }
  return index;
}

int32_t TActiveLookupData::HasSimpleInputConflict(const TGSUBSimpleItem* aItem) {
  const TAbstractGSUBSimpleLookupSub* sub = LookupSimple();
  if (!sub) return 0;
  const TGlyphClassReferenceList& input = aItem->Input();
  // A rule answers when its first class shares a glyph with the input's
  // first class: a rule that takes in only part of a class still answers
  // for those glyphs, so the rest of the class cannot join its lookup.
  if (input.Count() == 0 || !input.Items(0)) return 0;
  const TGlyphClass* first = input.Items(0);
  // The rest of the rule as the scan from the front compares it. The same
  // rule is there only when it takes in every glyph of the input at every
  // place, for an input of its length, with the same output: a rule of the
  // same output for only some of them would drop the others.
  const auto verdict = [&](const TGSUBSimpleItem* aRule) {
    const TGlyphClassReferenceList& existing = aRule->Input();
    // With equal outputs, an existing rule for [a b] takes in a new rule for a, which gives 2. An
    // existing rule for a only overlaps a new one for [a b], which gives 1.
    bool takesIn = existing.Items(0)->Contains(first);
    int32_t count = 1;
    while (count < existing.Count() && existing.Items(count) && input.Items(count) &&
           existing.Items(count)->OverlapsWith(input.Items(count))) {
      takesIn = takesIn && existing.Items(count)->Contains(input.Items(count));
      ++count;
    }
    // The scan stopped early, so at some later place the two share no glyph.
    if (count < existing.Count()) return 1;
    return takesIn && existing.Count() == input.Count() && aRule->Output().Matches(aItem->Output()) ? 2 : 1;
  };
  const TFirstInputIndex& index = FirstInputs(sub);
  // The first rule, in order, that is not longer than the input and shares
  // a glyph of the first class.
  int32_t found = -1;
  for (const TGlyphCore* glyph : first->Glyphs()) {
    const auto rules = index.Rules.find(glyph);
    if (rules == index.Rules.end()) continue;
    for (const int32_t rule : rules->second) {
      // The list is ascending, so nothing from here on can come before the rule already found.
      if (found >= 0 && rule >= found) break;
      // Longer rules are passed over. With rule 0 for f f i and rule 1 for f i, the input f l
      // skips 0 and is judged against 1, where i and l share nothing: 1. The input f i with rule
      // 1's output gives 2.
      if (sub->Items().Items(rule)->Input().Count() <= input.Count()) {
        found = rule;
        break;
      }
    }
  }
  return found < 0 ? 0 : verdict(sub->Items().Items(found));
}

bool TActiveLookupData::IsLookupContextGPOS() const {
  // The cast yields null for no lookup as well as for one of another type, and both answer false.
  auto* context = dynamic_cast<TCompilerLookupContext*>(Lookup);
  return context && context->IsGPOS();
}

bool TActiveLookupData::IsLookupContextGSUB() const {
  auto* context = dynamic_cast<TCompilerLookupContext*>(Lookup);
  return context && context->IsGSUB();
}

}  // namespace qm
