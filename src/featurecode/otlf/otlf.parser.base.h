#pragma once
// The base of the layout source parsers: it runs the language's grammar
// through two hooks, then turns what the grammar built into a consistent
// feature set (placeholder lookups resolved, lookups in declaration order,
// feature parameters in place) and checks it, reporting every finding at the
// token where the item was declared or referenced. It also gives the grammar
// glyphs and classes by name under the missing-name policy, compiler data,
// entry checks and quoted text.
#include <QStringList>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "featurecode/framework/parser.errors.h"
#include "featurecode/framework/tokenwalker.h"
#include "featurecode/otlf/otlf.compiler.options.h"
#include "featurecode/otlf/otlf.compiler.utils.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.featureparams.h"

namespace qm {

class TGlyphContainer;
class TGlyphClass;
class TGPOSPair;
class TGPOSPairLookup;
class TGPOSPairLookupSub;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureSet;
class TAbstractFeatureSetLookup;

enum class TParseMode : uint8_t { pmFeatureSet, pmLookup };
enum class TNotFoundKind : uint8_t { nfkGlyph, nfkClass };

// Features keyed by identity: two features of one tag are different keys.
struct TTOpenTypeFeatureEqualityComparer {
  bool operator()(const TOpenTypeFeature* aLeft, const TOpenTypeFeature* aRight) const { return aLeft == aRight; }
  size_t operator()(const TOpenTypeFeature* aValue) const { return uint32_t(reinterpret_cast<uintptr_t>(aValue)); }
};

// A temporary lookup name starts with this; messages show the rest.
inline constexpr const char* kTempLookupPrefix = "___TMP_PRSR_";
QString StripTempName(const QString& aName);

// Decimal digits to 0..65535.
bool TryStrToWord(const QString& aText, uint16_t& aValue);

class TAbstractOTLFParserBase : public TObjectEx {
  QM_OBJECTEX(TAbstractOTLFParser, Exception)

 public:
  TAbstractOTLFParserBase(TLinkedList* aTokens, TCompilerOutput* aOutput);
  ~TAbstractOTLFParserBase() override;

  // True when the grammar succeeded and every step after it ran.
  bool ParseFeatureSet(TLinkedList* aTokens, TOpenTypeFeatureSet* aFeatureSet);
  // What the grammar answered; aLookup is the parsed, possibly replaced, lookup.
  bool ParseLookup(TLinkedList* aTokens, TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup*& aLookup);

  TOTLFCompilerOptions Options() const { return fOptions; }
  void SetOptions(TOTLFCompilerOptions aOptions) { fOptions = aOptions; }
  void SetOnCheckAbort(TOnCheckAbort aHandler) { fOnCheckAbort = std::move(aHandler); }
  void SetOnUpdateProgress(TOnParserProgress aHandler) { fOnUpdateProgress = std::move(aHandler); }
  TParseMode ParseMode() const { return fParseMode; }
  TParserErrorHandler& Errors() const { return *fErrors; }
  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
  QStringList& LookupOrderList() { return fLookupOrderList; }
  TFeatureParamList& FeatureParamList() { return fFeatureParamList; }
  std::unordered_map<TOpenTypeFeature*, TFeatureParam*, TTOpenTypeFeatureEqualityComparer,
                     TTOpenTypeFeatureEqualityComparer>&
  FeatureFeatureParamDictionary() {
    return fFeatureFeatureParamDictionary;
  }

  // ---- services for the grammar
  void CheckAbort();
  void UpdateProgress(int32_t aPercent);
  TCompilerDataBase* SetCompilerDataBase(TObjectExData* aObject, TAbstractToken* aToken);
  TCompilerDataBase* SetCompilerDataRefBase(TObjectExData* aObject, TAbstractToken* aToken);
  TCompilerDataBase* GetCompilerDataBase(const TObjectExData* aObject);
  virtual TGlyphContainer* GlyphByName(const QString& aName);
  TGlyphClass* ClassByName(const QString& aName, bool aForceError);
  void ReportNotFound(const QString& aName, TNotFoundKind aKind, bool aForceError);
  // Warns of a partial class overlap; never keeps the pair out (always false).
  bool CheckPairOverlap(TAbstractToken* aToken, TGPOSPairLookupSub* aSubTable, TGPOSPair* aPair);
  bool CheckEmptyEntry(TAbstractToken* aToken, TGSUBSimpleItem* aItem);
  bool CheckUselessEntry(TAbstractToken* aToken, TGSUBSimpleItem* aItem);
  // True when the entry is not to be added.
  bool CheckSimpleEntry(TAbstractToken* aToken, TAbstractGSUBSimpleLookupSub* aSubTable, TGSUBSimpleItem* aItem,
                        bool aAllowSingleDuplicate);
  QString UnquoteToken(TAbstractToken* aToken);
  // A warning or hint by loUnknownTagIsHint.
  void ReportUnknownTag(const TAbstractToken* aToken, const QString& aText);
  // The tag the token's text aValue names: a syntax error when it is no tag,
  // ReportUnknownTag when no known script (or language; "dflt" is known)
  // has it.
  TOpenTypeScriptTag ScriptTagOf(const TAbstractToken* aToken, const QString& aValue);
  TOpenTypeLanguageTag LanguageTagOf(const TAbstractToken* aToken, const QString& aValue);

  // ---- resolution and checks after the grammar
  void ProcessUnknownLookups();
  bool ResolveUnknownLookup(TAbstractFeatureSetLookup*& aLookup, bool aForce);
  bool ResolveContextLookup(TAbstractFeatureSetLookup*& aLookup, bool aForce);
  void ApplyLookupOrder();
  void CheckLanguage(TOpenTypeFeatureLanguage* aLanguage);
  void CheckPairLookup(TGPOSPairLookup* aLookup);
  // One hint per group of equal lookups.
  void ReportIdenticalLookups();
  // Lookups still named with the temporary prefix take their type's name
  // and a number no other lookup has.
  void NameTemporaryLookups();
  static TGPOSPair* FindLaterPair(TGPOSPairLookup* aLookup, int32_t aSubIndex, int32_t aItemIndex,
                                  const TGlyphContainer* aGlyph1, const TGlyphContainer* aGlyph2);

 protected:
  virtual bool DoParseLookupBase(TLinkedList*, TAbstractFeatureSetLookup*&) { return false; }
  virtual bool DoParseFeatureSetBase(TLinkedList*, TOpenTypeFeatureSet*) { return false; }
  virtual TAbstractToken* GetCurrentTokenBase() const = 0;
  virtual void CheckScripts();
  virtual void CheckFeatures();
  virtual void CheckFeatureParams();
  virtual void CheckLookups();
  virtual void CheckClasses();
  virtual void CheckOtherDefinitions() {}
  virtual void ResolveUnknownGSUBLookup(TAbstractFeatureSetLookup*& aLookup);
  virtual TCompilerDataBase* NewCompilerData(TAbstractToken* aToken, TCompilerDataState aState,
                                             TObjectExData* aObject) = 0;

  // A warning or hint by loUnreferencedItemIsWarning.
  void ReportUnreferenced(TAbstractToken* aToken, const QString& aText);
  // The new lookup takes the old one's name, flags, filter class, compiler
  // data, list position and references; the old one is deleted.
  // aLater: the place changes hands at the end of the pass, with the others
  // of the pass (fReplaceLater), the placeholder still in the list till then.
  void ReplaceResolved(TAbstractFeatureSetLookup*& aLookup, TAbstractFeatureSetLookup* aNew, bool aLater = false);
  std::vector<std::pair<TAbstractFeatureSetLookup*, TAbstractFeatureSetLookup*>> fReplaceLater;
  std::unordered_set<const TAbstractFeatureSetLookup*> fResolvedLater;
  bool fReplaceAtPassEnd = false;  // while ProcessUnknownLookups makes its passes

  TCompilerOutput* fOutput;
  std::unique_ptr<TParserErrorHandler> fErrors;
  TOpenTypeFeatureSet* fFeatureSet = nullptr;
  TAbstractFeatureSetLookup* fLookup = nullptr;
  TLinkedList* fTokens;
  TOTLFCompilerOptions fOptions;
  TParseMode fParseMode = TParseMode::pmFeatureSet;
  int32_t fLastProgress = 0;
  TOnCheckAbort fOnCheckAbort;
  TOnParserProgress fOnUpdateProgress;
  QStringList fLookupOrderList;
  TFeatureParamList fFeatureParamList;
  std::unordered_map<TOpenTypeFeature*, TFeatureParam*, TTOpenTypeFeatureEqualityComparer,
                     TTOpenTypeFeatureEqualityComparer>
      fFeatureFeatureParamDictionary;
};

// The typed face a language parser derives from.
template <class T>
class TAbstractOTLFParser : public TAbstractOTLFParserBase {
 public:
  TAbstractOTLFParser(TTokenList<T>* aTokens, TCompilerOutput* aOutput) : TAbstractOTLFParserBase(aTokens, aOutput) {}

  TTokenList<T>* Tokens() const { return static_cast<TTokenList<T>*>(fTokens); }
  TCompilerData<T>* SetCompilerData(TObjectExData* aObject, T* aToken) {
    return static_cast<TCompilerData<T>*>(SetCompilerDataBase(aObject, aToken));
  }
  TCompilerData<T>* SetCompilerDataRef(TObjectExData* aObject, T* aToken) {
    return static_cast<TCompilerData<T>*>(SetCompilerDataRefBase(aObject, aToken));
  }
  TCompilerData<T>* GetCompilerData(const TObjectExData* aObject) {
    return static_cast<TCompilerData<T>*>(GetCompilerDataBase(aObject));
  }

 protected:
  virtual bool DoParseLookup(TTokenList<T>&, TAbstractFeatureSetLookup*&) { return false; }
  virtual bool DoParseFeatureSet(TTokenList<T>&, TOpenTypeFeatureSet*) { return false; }
  virtual T* GetCurrentToken() const = 0;

  bool DoParseLookupBase(TLinkedList* aTokens, TAbstractFeatureSetLookup*& aLookup) final {
    return DoParseLookup(*static_cast<TTokenList<T>*>(aTokens), aLookup);
  }
  bool DoParseFeatureSetBase(TLinkedList* aTokens, TOpenTypeFeatureSet* aFeatureSet) final {
    return DoParseFeatureSet(*static_cast<TTokenList<T>*>(aTokens), aFeatureSet);
  }
  TAbstractToken* GetCurrentTokenBase() const final { return GetCurrentToken(); }
  TCompilerDataBase* NewCompilerData(TAbstractToken* aToken, TCompilerDataState aState, TObjectExData* aObject) final {
    return new TCompilerData<T>(static_cast<T*>(aToken), aState, aObject);
  }
};

}  // namespace qm
