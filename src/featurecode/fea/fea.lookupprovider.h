#pragma once
// The feature-file parser's working state between rules: which lookups a
// feature block makes or names under each of its scripts and languages (and,
// at the block's end, the feature records they become), and the holders of
// the lookup and subtable that the next rule goes into.
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "featurecode/fea/fea.tokenizer.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.glyphclass.h"
#include "layout/otlf.gsub.simple.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TAbstractGSUBSimpleLookupSub;
class TAbstractContextBaseLookupSub;
class TGSUBRevChainingContextLookupSub;
class TFEAParser;
class TGlyphCore;
class TFeatureParam;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;

using TFEALookups = std::vector<TAbstractFeatureSetLookup*>;

// One language of one script inside the feature block being read.
struct TLanguageLookups {
  explicit TLanguageLookups(TOpenTypeFeatureLanguage* aLanguage) : Language(aLanguage) {}
  TOpenTypeFeatureLanguage* Language;  // the feature set's record
  int32_t SpecifiedCount = 0;
  TFEALookups Lookups;
  bool IncludeDefaults = true;
  bool IsLanguageSystem = false;
  bool Required = false;  // the feature is the language system's required one
};

struct TScriptLookups {
  explicit TScriptLookups(TOpenTypeFeatureScript* aScript) : Script(aScript) {}
  TLanguageLookups* FindLanguageEntry(TOpenTypeLanguageTag aTag) const;
  TLanguageLookups* AddLanguageEntry(TOpenTypeFeatureLanguage* aLanguage);

  TOpenTypeFeatureScript* Script;
  int32_t SpecifiedCount = 0;
  std::vector<std::unique_ptr<TLanguageLookups>> Languages;  // in order of first mention
};

class TFeatureLookupProvider {
 public:
  explicit TFeatureLookupProvider(TFEAParser& aParser) : fParser(aParser) {}

  TScriptLookups* FindScriptEntry(TOpenTypeScriptTag aTag) const;
  TScriptLookups* AddScriptEntry(TOpenTypeFeatureScript* aScript);
  void LoadLanguageSystems();
  void FeatureReset();
  void FeatureStart(TFEAToken* aToken, TOpenTypeFeatureTagRec aTag);
  void FeatureEnd();
  // A variation block: its lookups go to one new feature, not to languages.
  void VariationStart(TFEAToken* aToken, TOpenTypeFeatureTagRec aTag);
  void VariationEnd() { fFeatureToken = nullptr; }
  // Those made or named before the block's first script statement.
  const TFEALookups& LookupsOutsideScripts() const { return fLookups; }
  void SetActiveScript(TFEAToken* aToken, TOpenTypeScriptTag aTag);
  void SetActiveLanguage(TFEAToken* aToken, TOpenTypeLanguageTag aTag, bool aIncludeDefaults, bool aRequired = false);
  // False when no script entry exists to make active.
  bool ForceActiveScript();
  void AddLookup(TAbstractFeatureSetLookup* aLookup);
  void AppendLookups(TOpenTypeFeature* aFeature, const TFEALookups& aLookups);
  void ApplyToLanguages();

  TFEAToken* FeatureToken() const { return fFeatureToken; }
  TOpenTypeFeatureTagRec FeatureTag() const { return fFeatureTag; }
  TScriptLookups* ActiveScript() const { return fActiveScript; }
  void SetFeatureParam(TFeatureParam* aParam) { fFeatureParam = aParam; }

 private:
  TFEAParser& fParser;
  TFEALookups fLookups;  // before the block's first script statement
  std::vector<std::unique_ptr<TScriptLookups>> fScripts;
  TLanguageLookups* fActiveLanguage = nullptr;
  TScriptLookups* fActiveScript = nullptr;
  TFEAToken* fFeatureToken = nullptr;
  TOpenTypeFeatureTagRec fFeatureTag;
  TFeatureParam* fFeatureParam = nullptr;
};

// The lookup and subtable that receive the next rule.
class TActiveLookupData {
 public:
  explicit TActiveLookupData(bool aInContext) : fInContext(aInContext) {}

  void Clear();
  bool Available() const { return Lookup != nullptr; }
  bool InContext() const { return fInContext; }
  void DeleteLastSub();

  TAbstractGSUBSimpleLookupSub* LookupSimple() const;
  TAbstractContextBaseLookupSub* LookupContext() const;
  TGSUBRevChainingContextLookupSub* LookupReverseContext() const;
  // Against the simple subtable's first rule, not longer than aItem, whose
  // first input class shares a glyph with aItem's: 0 there is none, 1 a
  // conflict (a later class of its input shares none with aItem's, or it is
  // not the same rule), 2 the same rule is there already (of aItem's length,
  // taking in aItem's classes, with its output). The rules are indexed by
  // the glyphs of their first input class as they come, so a check looks
  // only at the rules that share a glyph of aItem's first class.
  int32_t HasSimpleInputConflict(const TGSUBSimpleItem* aItem);
  bool IsLookupContextGPOS() const;
  bool IsLookupContextGSUB() const;

  TFEAToken* LookupToken = nullptr;  // the named block's keyword; none in a feature
  QString LookupLabel;
  TFEAToken* LastSubtableToken = nullptr;
  TAbstractFeatureSetLookup* Lookup = nullptr;
  TAbstractFeatureSetLookupSub* LookupSub = nullptr;
  TGSUBSimpleItemType LookupItemType = TGSUBSimpleItemType::sitInvalid;
  TGlyphClassSource LookupPairSource = TGlyphClassSource::gcsUndefined;

 private:
  // The rules of fIndexedSub by the glyphs of their first input class: for
  // each glyph the indexes of the rules, ascending.
  struct TFirstInputIndex {
    const TAbstractGSUBSimpleLookupSub* Sub = nullptr;
    int32_t Count = 0;                      // rules indexed
    const TGSUBSimpleItem* Last = nullptr;  // the last of them
    std::unordered_map<const TGlyphCore*, std::vector<int32_t>> Rules;
  };
  // The index brought up to the subtable's rules; built anew for another
  // subtable or when rules it had went.
  const TFirstInputIndex& FirstInputs(const TAbstractGSUBSimpleLookupSub* aSub);

  const bool fInContext;  // lookups made for it join no feature
  TFirstInputIndex fFirstInputs;
};

}  // namespace qm
