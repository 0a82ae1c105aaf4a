#pragma once
// The feature-file parser: it turns the tokens of a feature file into a new
// feature set (or one lookup for the lookup editor): language systems,
// scripts and languages, features with their parameters, named and inline
// lookups with flags and subtables, substitution and positioning rules, value
// records, anchors and mark classes, the aalt feature, GDEF table blocks,
// glyph classes and included files, condition sets, feature variations and
// design-space locations, and table blocks.
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "featurecode/fea/fea.lookupprovider.h"
#include "featurecode/fea/fea.tokenwalker.h"
#include "featurecode/otlf/otlf.documentchanges.h"
#include "featurecode/otlf/otlf.parser.base.h"
#include "layout/featureset.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.values.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.locations.h"

namespace qm {

class TFontContainer;
class TGlyphClass;
class TGSUBSimpleItem;
class TContextRule;
class TNameInfoList;
class TFontMaster;
class TAnchorClass;
class TGPOSPairLookupSub;
class TVariationAxis;
class TOpenTypeFeatureVariation;

// A name record as the syntax writes it: [platform [encoding [language]]] "text".
// A value record named by valueRecordDef.
class TValueRecordDef : public TObjectExData {
 public:
  TValueRecordDef(TOpenTypeFeatureSet* aFeatureSet, const QString& aName);
  TGPOSValueLayers ValueLayers;
};

class TValueRecordDefs {
 public:
  TValueRecordDef* AddValueRecord(TOpenTypeFeatureSet* aFeatureSet, const QString& aName,
                                  const TGPOSValueLayers& aLayers);
  // Case-sensitive; the first of the name.
  TValueRecordDef* ByName(const QString& aName) const;
  const std::vector<std::unique_ptr<TValueRecordDef>>& Items() const { return fItems; }

 private:
  std::vector<std::unique_ptr<TValueRecordDef>> fItems;
};

// An anchor named by anchorDef.
class TAnchorDef : public TObjectExData {
 public:
  TAnchorDef(TOpenTypeFeatureSet* aFeatureSet, const QString& aName);
  TVarAnchorLayers AnchorsLayers;
};

class TAnchorDefs {
 public:
  TAnchorDef* AddAnchor(TOpenTypeFeatureSet* aFeatureSet, const QString& aName);
  TAnchorDef* ByName(const QString& aName) const;
  const std::vector<std::unique_ptr<TAnchorDef>>& Items() const { return fItems; }

 private:
  std::vector<std::unique_ptr<TAnchorDef>> fItems;
};

// The glyphs an input glyph can become through aalt, each once, in order of
// first appearance.
struct TAaltGroup {
  TGlyphContainer* Input = nullptr;
  std::vector<TGlyphContainer*> Output;
  std::unordered_set<const TGlyphContainer*> Seen;
};

class TAaltGroups {
 public:
  TAaltGroup* FindGroup(const TGlyphContainer* aGlyph) const;
  void ProcessEntry(const TGSUBSimpleItem* aItem);
  // Collected once each, in order of creation.
  void AddLookup(TAbstractFeatureSetLookup* aLookup);
  void ProcessLookups();
  const std::vector<std::unique_ptr<TAaltGroup>>& Groups() const { return fGroups; }

 private:
  void ProcessLookup(const TAbstractFeatureSetLookup* aLookup, int32_t aDepth);
  std::vector<std::unique_ptr<TAaltGroup>> fGroups;
  std::unordered_map<const TGlyphContainer*, size_t> fIndex;
  std::vector<TAbstractFeatureSetLookup*> fLookups;
};

// A named set of axis ranges (user coordinates) for variation blocks.
struct TCondition {
  TVariationAxis* Axis = nullptr;
  double Min = 0;
  double Max = 0;
};

struct TConditionSet {
  QString Name;
  std::vector<TCondition> Conditions;
};

class TConditionSets {
 public:
  TConditionSet* Add(const QString& aName);
  // The first of the name, case-sensitive.
  TConditionSet* FindByName(const QString& aName) const;

 private:
  std::vector<std::unique_ptr<TConditionSet>> fItems;
};

struct TFEANameRecord {
  int32_t PlatformId = 3;
  int32_t ScriptId = 1;
  int32_t LanguageId = 1033;
  QString Content;
};

class TFEAParser : public TAbstractOTLFParser<TFEAToken> {
 public:
  // Removes the comment tokens from the list.
  TFEAParser(TFEATokenList* aTokens, TCompilerOutput* aOutput);
  ~TFEAParser() override;

  QString FEAPath() const { return fFEAPath; }
  void SetFEAPath(const QString& aPath) { fFEAPath = aPath; }
  TFontContainer* FontContainer() const { return fFontContainer; }
  void SetFontContainer(TFontContainer* aFont);
  // Where document edits are recorded (not owned; may be null).
  void SetDocumentChanges(TDocumentChangeList* aChanges) { fDocumentChanges = aChanges; }

  TGlyphContainer* GlyphByName(const QString& aName) override;

  // ---- for the lookup provider
  const std::vector<TOpenTypeFeatureLanguage*>& LanguageSystems() const { return fLanguageSystems; }
  TParserErrorHandler& Err() const { return Errors(); }
  TCompilerData<TFEAToken>* DataOf(const TObjectExData* aObject) { return GetCompilerData(aObject); }
  // Declared at aToken unless the object has compiler data already.
  TCompilerData<TFEAToken>* EnsureData(TObjectExData* aObject, TFEAToken* aToken);

 protected:
  bool DoParseLookup(TFEATokenList& aTokens, TAbstractFeatureSetLookup*& aLookup) override;
  bool DoParseFeatureSet(TFEATokenList& aTokens, TOpenTypeFeatureSet* aFeatureSet) override;
  TFEAToken* GetCurrentToken() const override { return fWalker.Pivot(); }
  void CheckOtherDefinitions() override;

 private:
  using T = TFEATokenType;
  using K = TFEAKeyword;
  using TClasses = std::vector<TGlyphClass*>;

  // ---- walking
  TFEAToken* Pivot() const { return fWalker.Pivot(); }
  TFEAToken* PeekNext() const;
  static bool IsType(const TFEAToken* aToken, TFEATokenType aType) { return aToken && aToken->TokenType() == aType; }
  static bool IsKeyword(const TFEAToken* aToken, TFEAKeyword aKeyword) {
    return IsType(aToken, T::ttKeyword) && aToken->Keyword() == aKeyword;
  }
  bool IsEOD(const TFEAToken* aToken) const { return !aToken || !aToken->Next(); }
  void Step() { fWalker.NextCheckEOF(); }
  void Expect(TFEATokenType aType) { fWalker.NextExpectType(aType); }
  void CheckPivot(TFEATokenType aType) { fWalker.CheckPivotType(aType); }
  static void RemoveComments(TLinkedList& aTokens);

  // ---- top level (fea.parser.cpp)
  void ParseTopLevelStatement();
  void ParseAnonymousBlock();
  void SkipTaggedBlock(const QString& aTag);
  int32_t ReadIntegerInRange(int32_t aMin, int32_t aMax);
  double ReadNumber();

  // ---- glyphs and classes (fea.parser.glyphs.cpp)
  QString ReadName();
  TGlyphContainer* ReadGlyph();
  bool IsValidGlyphName(const QString& aName);
  TGlyphClass* ReadSingleGlyph(bool aPrivateCopy);
  // aEmptyAllowed: a literal written without glyphs is no error and gives
  // no class (null, found).
  std::pair<bool, TGlyphClass*> ReadGlyphOrClass(bool aPrivateCopy, bool aClassRefAllowed, bool aClass0Allowed,
                                                 bool aDuplicatesAllowed, bool aEmptyAllowed = false);
  TGlyphClass* ReadClassLiteral(bool aPrivateCopy, bool aDuplicatesAllowed, bool aEmptyAllowed = false);
  // True when the content names a glyph or a missing class: a class left
  // empty then lost its glyphs, which is always reported; one written empty
  // only when aMustNotBeEmpty.
  bool ReadClassContent(TFEAToken* aToken, TGlyphClass* aClass, bool aDuplicatesAllowed, bool aMustNotBeEmpty);
  void ReportEmptyClass(TFEAToken* aToken);
  // aOperands, when given, counts the operands read, found or not.
  bool ReadGlyphSequence(TClasses& aList, bool aDuplicatesAllowed, int32_t* aOperands = nullptr);
  TGlyphClass* ReadClassReference(bool aDemandExistence);
  void UnquoteClassName();
  void ParseGlyphClassDefinition();
  void ParseInclude();

  // ---- lookups (fea.parser.lookups.cpp)
  void StartLookup(TActiveLookupData& aData, const TOpenTypeFeatureSet::TLookupFactory& aFactory,
                   TFEAToken* aRuleToken);
  void StartSubtable(TActiveLookupData& aData, TFEAToken* aHintToken);
  void CloseSubtable(TActiveLookupData& aData);
  void AddToLookupOrder(TAbstractFeatureSetLookup* aLookup);
  // The first lookup of the feature set with this name, as FindByName
  // answers it, without a scan per statement: the lookups of the set when
  // first asked, then each labelled lookup as the parse makes it (every
  // lookup a parse makes is made by StartLookup, and none is renamed or
  // deleted before the parse ends).
  TAbstractFeatureSetLookup* LookupByName(const QString& aName);
  void ResetLookupFlags();
  void ClearActiveLookups();
  void EnsureSimpleLookup(TActiveLookupData& aData, TGSUBSimpleItem* aItem, TFEAToken* aToken);
  void EnsureContextLookup(TActiveLookupData& aData, TLookupContextType aKind, TFEAToken* aToken);
  void EnsureReverseLookup(TFEAToken* aToken);
  void AddContextRule(TContextRule* aRule, TLookupContextType aKind, TFEAToken* aToken);
  void ParseLookupBlock();
  void ParseLookupFlag();
  // None for a class without glyphs, literal or named, when that is allowed.
  TGlyphClass* ReadLookupFlagClass(bool aEmptyAllowed);
  void ParseSubtable();

  // ---- substitutions (fea.parser.lookups.cpp)
  void ParseSubstitution();
  void ParseContextSubstitution(TFEAToken* aStatement, TClasses& aList, bool aAllFound);
  void CheckReplacement(TFEAToken* aStatement, TFEAToken* aReplacement, const TClasses& aInput,
                        const TClasses& aOutput);
  void AddSimpleItem(TFEAToken* aToken, std::unique_ptr<TGSUBSimpleItem> aItem);
  // The base's entry checks, the duplicate test through an index of the
  // inputs a subtable has; true when the entry is not to be added.
  bool RejectSimpleEntry(TFEAToken* aToken, TAbstractGSUBSimpleLookupSub* aSub, TGSUBSimpleItem* aItem);
  void AddInlineSimpleItem(TFEAToken* aToken, std::unique_ptr<TGSUBSimpleItem> aItem);
  void ParseIgnore();
  void ParseIgnoreRules(TLookupContextType aKind);
  void ParseReverseSubstitution();
  std::unique_ptr<TContextRule> NewContextRule(TClasses& aMarkedSequence);

  // ---- positioning and value records (fea.parser.positions.cpp)
  int32_t ReadSignedValue();
  TFontMaster* DefaultMaster() const;
  bool InVerticalFeature() const;
  void ReadValueRecord(TGPOSValueLayers& aLayers);
  bool StartsValue() const;
  void ParseValueRecordDef();
  void ParsePosition();
  void ParseEnumPosition();
  void ParsePositionRule(TFEAToken* aToken, bool aEnumerated);
  void EnsurePosLookup(TActiveLookupData& aData, bool aPair, TFEAToken* aToken);
  void AddSinglePos(TFEAToken* aToken, TGlyphClass* aClass, const TGPOSValueLayers& aValues);
  void AddPairPos(TFEAToken* aToken, TGlyphClass* aFirst, TGlyphClass* aSecond, const TGPOSValueLayers& aFirstValues,
                  const TGPOSValueLayers& aSecondValues, bool aEnumerated);
  void AddInlineSinglePos(TFEAToken* aToken, TGlyphClass* aClass, const TGPOSValueLayers& aValues);
  void ParseContextPosition(TFEAToken* aStatement, TClasses& aList, bool aAllFound);

  // ---- anchors and attachments (fea.parser.anchors.cpp)
  static void CopyAnchors(TVarAnchorLayers& aTarget, const TVarAnchorLayers& aSource);
  void ReadAnchorCoordinates(TVarAnchorLayers& aLayers);
  void ReadAnchor(TVarAnchorLayers& aLayers, bool aNamedAllowed);
  void ReadAnchorBracket(TVarAnchorLayers& aLayers);
  void StoreAnchorPoint(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark, int32_t aComponent,
                        const TVarAnchorLayers& aLayers, bool aSilentDuplicates);
  void ParseAnchorDef();
  void ParseMarkClass();
  void ParseCursive();
  void ParseMarkAttachment(TMarkType aType);

  // ---- aalt (fea.parser.aalt.cpp)
  void CollectAaltLookup(TAbstractFeatureSetLookup* aLookup);
  void ParseAaltFeature(TFEAToken* aTagToken);
  void ParseAaltSubstitution();
  void ParseAaltLookupReference();
  void FinishAalt();

  // ---- table blocks (fea.parser.tables.cpp)
  void ParseTable();
  void ParseGDEFBody();
  void ParseGlyphClassDef();
  void ParseMetricsBody(const QString& aTable);
  void ParseLigatureCaretByPos();
  void AddTableChange(const QString& aDescription, std::function<void(TFontContainer&)> aApply);
  int32_t ReadTableInteger(int32_t aMin, int32_t aMax);
  void ParseOS2Field(TFEAToken* aToken);
  TFEAToken* NextTableStatement();
  void ParseHeadBody();
  void ParseNameBody();
  std::vector<TFEANameRecord> ReadWindowsNames();
  void ParseSTATBody();
  void ParseSTATAxisValue(const QSet<QString>& aDesignAxes);

  // ---- condition sets, variations and locations (fea.parser.variations.cpp)
  void ParseConditionSet();
  void ParseVariation();
  std::vector<TOpenTypeFeature*> CollectFeaturesByTag(TOpenTypeFeatureTagRec aTag);
  void FinishVariations();
  TVariationAxis* AxisOfToken(TFEAToken* aToken);
  std::unique_ptr<TDSLocation> ReadLocation();
  void ReadLocationValue(double& aValue, TLocationUnit& aUnit, TPositionSpecifier& aSpecifier);
  void ParseLocationDef();
  const TDSLocation& ReadLocationRef();
  // The master at the location; one missing from the font is made for this
  // compile and joins the document with its change list.
  TFontMaster* MasterAtLocation(const TDSLocation& aLocation, TFEAToken* aToken);
  // On "@" or the first axis tag of a location, up to its ":"; the pivot
  // ends on the token after the colon.
  TFontMaster* ReadLocatedMaster();
  bool StartsLocation() const;
  // A number or "(" default and located numbers ")": per master.
  std::vector<std::pair<TFontMaster*, int32_t>> ReadVariableScalar();
  void ReadVariableValueRecord(TGPOSValueLayers& aLayers);
  void ReadMetricValue(TFEAToken* aStatement, std::vector<std::pair<TFontMaster*, int32_t>>& aValues,
                       bool& aEveryMaster);

  // ---- scripts, languages and features (fea.parser.features.cpp)
  TOpenTypeScriptTag ReadScriptTag();
  TOpenTypeLanguageTag ReadLanguageTag();
  void AddLanguageSystem(TFEAToken* aToken, TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage);
  void ParseLanguageSystem();
  void ParseScript();
  void ParseLanguage();
  TOpenTypeFeatureTagRec ReadFeatureTag();
  void ParseFeature();
  void ParseFeatureBody(TFEAToken* aTagToken, TOpenTypeFeatureTagRec aTag);
  // One statement of the body of the feature aFeature or, when none, of a
  // lookup block; pivot on its first token.
  void ParseBlockStatement(const TOpenTypeFeatureTagRec* aFeature);
  void ParseSizeBody();
  uint16_t ReadDecipoints();
  void ParseFeatureNames(TOpenTypeFeatureTagRec aTag);
  void ParseCvParameters(TOpenTypeFeatureTagRec aTag);
  TFeatureParam* ForceFeatureParam(TFEAToken* aToken, const QString& aName, TFeatureParamType aType);
  void ReadNameBlock(TNameInfoList& aNames, int32_t aNameId);
  TFEANameRecord ReadNameRecord();
  uint32_t ReadNameNumber();
  void AddNameRecord(TNameInfoList& aNames, int32_t aNameId, const TFEANameRecord& aRecord, TFEAToken* aToken);

  std::vector<TOpenTypeFeatureLanguage*> fLanguageSystems;
  TFEATokenWalker fWalker;
  QString fFEAPath;
  bool fIgnoreTables = true;
  TFontContainer* fFontContainer = nullptr;
  TDocumentChangeList* fDocumentChanges = nullptr;
  // The classes GlyphClassDef gave, for the carets read after it.
  std::unordered_map<const TGlyphContainer*, TGlyphOpenTypeType> fGlyphClassDefTypes;
  bool fGlyphClassDefSeen = false;
  // The last statement of a block was a word passed over: a ";" after it
  // ends no statement and is refused.
  bool fPassedOverWord = false;
  TEnumSet<TFEAKeyword> fProcessedKeywords;
  TActiveLookupData fActiveLookup{false};
  TActiveLookupData fHelperLookup{true};
  uint16_t fActiveFlags = 0;
  TGlyphClass* fActiveAttachClass = nullptr;
  TGlyphClass* fActiveFilterClass = nullptr;
  TFeatureLookupProvider fProvider{*this};
  TValueRecordDefs fValueRecordDefs;
  TAnchorDefs fAnchorDefs;
  TConditionSets fConditionSets;
  TDSLocations fLocationDefs;
  // Masters made for locations the font has no master at, in order; owned
  // here only when there is no change list to carry them.
  std::vector<TFontMaster*> fNewMasters;
  std::vector<std::unique_ptr<TFontMaster>> fOwnedNewMasters;
  // Variation blocks whose replacing features are made once the whole file
  // is read, so a block may stand before the feature it varies.
  struct TPendingVariation {
    TOpenTypeFeatureVariation* Variation;
    TOpenTypeFeatureTagRec Tag;
    TFEAToken* TagToken;
    TFEALookups Lookups;
  };
  std::vector<TPendingVariation> fPendingVariations;
  // Set while reading values that are not kept: a location finds masters
  // but makes none.
  bool fLocationsFindOnly = false;
  TOpenTypeFeature* fAaltFeature = nullptr;
  TAbstractFeatureSetLookup* fAaltSingle = nullptr;
  TAbstractFeatureSetLookup* fAaltAlternate = nullptr;
  std::vector<TOpenTypeFeatureTagRec> fAaltFeatures;
  TAaltGroups fAaltGroups;
  // The glyph-pair subtables of each pair lookup, kept at its front.
  struct TGlyphPairSubs {
    std::vector<std::pair<uint32_t, TGPOSPairLookupSub*>> Subs;  // by value formats
    std::set<std::pair<const TGlyphContainer*, const TGlyphContainer*>> Seen;
  };
  std::unordered_map<const TAbstractFeatureSetLookup*, TGlyphPairSubs> fGlyphPairSubs;
  // What a class-pair subtable holds on each side: the class each glyph is
  // in (the first one taken in that holds it) and the classes taken in, so a
  // pair is checked against its own glyphs, not every class before it.
  struct TPairSide {
    std::unordered_map<const TGlyphContainer*, TGlyphClass*> ClassOfGlyph;
    std::unordered_set<const TGlyphClass*> Taken;
    const TGlyphClass* Empty = nullptr;  // the first empty class taken in
    // A class that shares a glyph with another class of this side without
    // equalling it.
    bool Clashes(const TGlyphClass* aClass) const;
    void Take(TGlyphClass* aClass);
    // The class of this side that stands for aClass (one equal to it);
    // aClass itself when none.
    const TGlyphClass* Standing(const TGlyphClass* aClass) const;
  };
  struct TPairClasses {
    TPairSide First, Second;
    // Each pair by the classes that stand for its two.
    std::map<std::pair<const TGlyphClass*, const TGlyphClass*>, TGPOSPair*> Pairs;
  };
  std::unordered_map<const TGPOSPairLookupSub*, TPairClasses> fPairClasses;

  // Where included tokens came from: each include's file, the include it
  // stood in and its depth, so a cycle or a chain deeper than the limit stops.
  struct TIncludeRecord {
    QString File;
    int32_t Parent;
    int32_t Depth;
    QString Written;  // the path as the include statement gives it
  };
  std::vector<TIncludeRecord> fIncludes;
  int64_t fIncludedTokens = 0;  // all the includes brought
  // Per simple subtable the inputs of its rules: each class's glyphs, a
  // null between classes.
  using TInputKey = std::vector<const void*>;
  struct TInputKeyHash {
    size_t operator()(const TInputKey& aKey) const {
      size_t hash = 1469598103934665603ull;
      for (const void* p : aKey) hash = (hash ^ reinterpret_cast<uintptr_t>(p)) * 1099511628211ull;
      return hash;
    }
  };
  std::unordered_map<const void*, std::unordered_set<TInputKey, TInputKeyHash>> fInputIndex;
  std::unordered_map<const TAbstractToken*, int32_t> fTokenOrigin;
  QHash<QString, TAbstractFeatureSetLookup*> fLookupsByName;
  bool fLookupsByNameMade = false;
  QSet<QString> fLookupOrderNames;  // the names in fLookupOrderList
};

}  // namespace qm
