#pragma once
// The feature-file writer: a feature set, or one lookup, as feature-file
// text, and the pieces of it that the .glyphs writer asks for. The writer
// changes nothing in the set: its usage analysis, reference counts, the names
// it gives classes, lookups and mark classes, and the GDEF classes it makes
// all live in the writer.
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "featurecode/decompiler/decompiler.base.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"

namespace qm {

class TAnchorClass;
class TClassDefGlyphs;
class TContextRule;
class TFontMaster;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphContainer;
class TGlyphCore;
class TGPOSPair;
class TGPOSPairLookupSub;
class TGPOSValueLayers;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureVariation;
class TVarAnchorLayers;
class TVarAnchorSet;

enum class TLookupExposure : uint8_t { leStandalone, leInlineSingle, leInlineMultiple };

// A master's location under the name that variable values refer to.
class TFontLocation {
 public:
  TFontLocation(const QString& aName, const QString& aLocation, TFontMaster* aMaster)
      : fName(aName), fLocation(aLocation), fMaster(aMaster) {}
  const QString& Name() const { return fName; }
  const QString& Location() const { return fLocation; }
  TFontMaster* Master() const { return fMaster; }

 private:
  QString fName;
  QString fLocation;
  TFontMaster* fMaster;  // not owned
};

class TFontLocations {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  const TFontLocation& Items(int32_t aIndex) const { return *fItems.at(size_t(aIndex)); }
  void AddLocation(const QString& aName, const QString& aLocation, TFontMaster* aMaster);
  // "UNKNOWN" for a master without a location.
  QString ByMaster(const TFontMaster* aMaster) const;
  TFontMaster* ByName(const QString& aName) const;
  // The name, or the name and the first free number from 1.
  QString ForceUnique(const QString& aName) const;
  // By the masters' coordinates: shorter lists first, then the first
  // coordinate that differs.
  void PrettySort();

 private:
  std::vector<std::unique_ptr<TFontLocation>> fItems;
};

// One script and language of one feature.
struct TScriptLanguageUsage {
  TOpenTypeScriptTag Script;
  TOpenTypeLanguageTag Language;
  std::vector<TAbstractFeatureSetLookup*> Lookups;
  bool IsDefault = false;
  bool IncludeDefault = true;
  bool Required = false;  // the feature is the language system's required one
  // Declared by a languagesystem statement; an undeclared one gets the
  // feature only from its own script and language statements.
  bool Declared = true;
};

// One feature tag: a pair per language system and the lookups all of them use.
struct TFeatureUsage {
  TOpenTypeFeatureTagRec Feature;
  std::vector<std::unique_ptr<TScriptLanguageUsage>> UsageList;
  std::vector<TAbstractFeatureSetLookup*> MutualLookups;
  int32_t LowestLookupId = -1;
  // Some language of it is written with exclude_dflt.
  bool HasExcludingLanguage() const;
};

class TFEADecompiler : public TAbstractOpenTypeDecompiler {
  QM_OBJECTEX(TFEADecompiler, Exception)

 public:
  TFEADecompiler(TOpenTypeFeatureSet* aFeatureSet, const QString& aFontName, const QString& aCopyright);
  ~TFEADecompiler() override;

  // ---- notation
  // A glyph name as written: blanks inside as underscores, and a backslash
  // before a keyword and before a name that starts with "-", "/" or ":"
  // (the backslash lets a name start where a symbol would).
  static QString EscapeName(const QString& aName);
  // Whether feaLib reads the written name as one glyph name: at most 63
  // characters of letters, digits and _.+*:^~!/-, led by none of the digits.
  static bool IsSpelledName(const QString& aWritten);
  // A glyph's escaped name, worked out once per glyph; a name that cannot be
  // spelt is written as it is, with a warning naming the glyph.
  const QString& GlyphName(const TGlyphCore* aGlyph) const;
  // The legal name, unique in the file, of a class, a lookup or a mark class.
  // The mark classes are named first, after their anchor classes; the glyph
  // class a feature file's markClass statements made (its name, its marks)
  // is that mark class again.
  QString ClassName(const TGlyphClass* aClass);
  // A glyph class that is a mark class's: its markClass statements define it.
  bool IsMarkClassGlyphs(const TGlyphClass* aClass);
  QString LookupName(const TAbstractFeatureSetLookup* aLookup);
  QString ClassReference(const TGlyphClass* aClass, bool aForceName);
  QString ClassGlyphsText(const TGlyphClass* aClass) const;
  void WriteClassDefinition(const TGlyphClass* aClass);
  QString ValueRecordText(const TGPOSValueLayers& aLayers) const;
  // aField 0..3 (x placement, y placement, x advance, y advance), -1 the record.
  QString VariableValueText(const TGPOSValueLayers& aLayers, int32_t aField) const;
  QString AnchorText(const TVarAnchorLayers* aLayers, int32_t aComponent) const;
  // aWhat 0 x, 1 y, 2 both.
  QString VariableAnchorText(const TVarAnchorLayers& aLayers, int32_t aComponent, int32_t aWhat) const;
  QString LocationName(const TFontMaster* aMaster) const;
  void AddMasterLocation(TFontMaster* aMaster);
  // The locationDef lines; a whole file or a single lookup keeps them only
  // when one of its values names a location (DropUnusedLocations), since
  // not every reader of feature files knows the statement.
  void WriteLocations(bool aWithHeader);

  // ---- usage
  void AnalyseUsage();
  const std::vector<std::unique_ptr<TFeatureUsage>>& FeaturesAll() const { return fFeaturesAll; }
  const std::vector<TAbstractFeatureSetLookup*>& GlobalLookups() const { return fGlobalLookups; }
  // Features other than aalt and size that have a lookup.
  int32_t LookupUsageCount() const { return fLookupUsageCount; }

  // ---- lookups
  void SetActiveFeature(TOpenTypeFeatureTagRec aTag);
  void ResetLookupFlags();
  void WriteLookupList(const std::vector<TAbstractFeatureSetLookup*>& aLookups);

  // ---- the pieces of the .glyphs writer
  void GlyphsPrepare();
  void GlyphsDecompileLanguagesystems(QString& aCode);
  void GlyphsDecompileMasters(QString& aCode);
  void GlyphsDecompileGlobalClasses(QString& aCode);
  void GlyphsDecompileGlobalMarks(QString& aCode);
  void GlyphsDecompileGlobalLookups(QString& aCode);
  void GlyphsDecompileFeature(const TFeatureUsage& aUsage, QString& aCode);
  // False for a mark class's glyph class, which the marks prefix defines.
  bool GlyphsDecompileClass(const TGlyphClass* aClass, QString& aName, QString& aCode);

  // ---- number values
  // A value that differs by master as the .glyphs format's number token
  // ("$value1"): each master of the file holds its own value of each token,
  // and a build expands the feature code once per master, so readers that
  // know no named locations build the variation too.
  struct TNumberValue {
    QString Name;
    std::vector<int32_t> Values;  // by the masters given to UseNumberValues
  };
  void UseNumberValues(const std::vector<const TFontMaster*>& aMasters);
  const std::vector<TNumberValue>& NumberValues() const { return fNumberValues; }
  // A value was given at a location that is none of those masters: the
  // tokens leave it out.
  bool NumberValuesDropLocations() const { return fNumbersDropped; }

 protected:
  void BeginLookup(TAbstractFeatureSetLookup* aLookup) override;
  void EndLookup(TAbstractFeatureSetLookup* aLookup) override;
  void BeginSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileSinglePos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompilePairPos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileCursivePos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileMarkPos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileContextPos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileAlternateSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileSimpleSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileContextSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileReverseChainSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void WriteFeatureSet() override;

 private:
  // A mark class of the file: the marks of one anchor class in one subtable.
  struct TMarkClassDef {
    QString Name;
    TAnchorClass* AnchorClass = nullptr;
    std::vector<TGlyphContainer*> Marks;
    bool Written = false;
    int32_t Id = 0;
  };

  // names
  QString UniqueName(const QString& aName, QSet<QString>& aTaken, const QString& aFallback,
                     bool aAvoidKeywords = false);
  // notation
  // The token of the values by master (a plain number when they agree).
  QString NumberToken(const std::vector<int32_t>& aValues) const;
  // aValueOf(layer index) for each master of the number values; a master
  // without a value takes aInterpolated(master).
  template <class TLayers, class TValueOf, class TInterpolated>
  std::vector<int32_t> ValuesByMaster(const TLayers& aLayers, TValueOf aValueOf, TInterpolated aInterpolated) const;
  QString ValueText(const TGPOSValueLayers& aLayers, int32_t aField, bool aVariable) const;
  // usage
  void CollectLanguageSystem(TOpenTypeFeatureLanguage* aLanguage);
  TFeatureUsage* ForceFeature(TOpenTypeFeatureTagRec aTag);
  void CalcUsage(TFeatureUsage& aUsage);
  void BuildGlobalLookups();
  void AddGlobal(TAbstractFeatureSetLookup* aLookup, std::set<const TAbstractFeatureSetLookup*>& aStandalone);
  void UsedLookups(TAbstractFeatureSetLookup* aLookup, std::vector<TAbstractFeatureSetLookup*>& aList) const;
  bool KeepsLookupOrder(std::set<const TAbstractFeatureSetLookup*>& aStandalone);
  int32_t LookupId(const TAbstractFeatureSetLookup* aLookup) const;
  bool IsGlobal(const TAbstractFeatureSetLookup* aLookup) const { return fGlobalSet.count(aLookup) > 0; }
  // lookups
  void WriteLookupFlag(TAbstractFeatureSetLookup* aLookup);
  // The subtable at aIndex holds glyph pairs only, and so does the one before.
  bool ContinuesGlyphPairs(TAbstractFeatureSetLookup* aLookup, int32_t aIndex) const;
  // The glyph-pair subtables from aIndex on, one after another, when there
  // are two or more; empty otherwise.
  std::vector<TGPOSPairLookupSub*> GlyphPairRun(TAbstractFeatureSetLookup* aLookup, int32_t aIndex) const;
  void WritePair(const TGPOSPairLookupSub& aSub, const TGPOSPair& aPair);
  void WriteContextRule(const QString& aKeyword, TAbstractFeatureSetLookupSub* aSub, TContextRule* aRule);
  // The class at aIndex; class 0 as the glyphs aClassDef, its side's ClassDef, leaves out.
  QString ContextClassText(const TGlyphClassReferenceList& aList, int32_t aIndex, const TClassDefGlyphs& aClassDef);
  void CollectMarkClasses();
  std::vector<TMarkClassDef*> MarkClassesOf(TAbstractFeatureSetLookupSub* aSub);
  void WriteMarkClass(TMarkClassDef& aDef);
  // A mark class that a feature file cannot give its subtable's lookup, as
  // its marks have another class there already: written as a lookup right
  // after it, for the bases the earlier subtables leave to these marks.
  struct TContinuation {
    TAbstractFeatureSetLookupSub* Sub = nullptr;
    TMarkClassDef* Def = nullptr;
    std::set<int32_t> Excluded;  // bases (glyph indexes) earlier subtables attach the marks to
    QString Name;
  };
  void SplitClashingMarkClasses(TAbstractFeatureSetLookup* aLookup);
  void WriteContinuations(TAbstractFeatureSetLookup* aLookup, bool aReferences);
  // Notes a glyph (or a glyph and mark class) an earlier subtable covered.
  bool Cover(int64_t aKey) { return fCoveredKeys.insert(aKey).second; }
  // document
  void WriteSectionTitle(const QString& aTitle);
  void WriteHeader();
  void WriteTableTotals(const QString& aTable, const std::vector<TOpenTypeFeatureTagRec>& aTags, int32_t aLookups);
  void WriteLanguageSystems();
  QString LanguageSystemText(const TOpenTypeFeatureLanguage* aLanguage) const;
  void WriteGlobalClasses();
  void WriteGlobalMarkClasses();
  void WriteGlobalLookups();
  void WriteFeatures();
  void WriteFeature(const TFeatureUsage& aUsage);
  void WriteFeatureBody(const TFeatureUsage& aUsage);
  void OpenScript(TOpenTypeScriptTag aScript);
  void CloseScript();
  void WriteFeatureParameters(const TFeatureUsage& aUsage);
  void WriteFeatureNames(const TFeatureUsage& aUsage);
  void WriteCvParameters(const TFeatureUsage& aUsage);
  void WriteSizeParameters();
  void WriteNameRecord(const QString& aKeyword, int32_t aLanguageId, const QString& aText);
  void WriteFeatureVariations();
  void WriteFeatureVariation(TOpenTypeFeatureVariation* aVariation, int32_t aIndex);
  void WriteGDEF();
  void OpenGDEF();
  // Takes the last locationDef lines out again when no value written after
  // them names a location.
  void DropUnusedLocations();

  // Where the last locationDef lines stand in the output.
  struct TLocationLines {
    qsizetype Start = -1;
    qsizetype End = -1;
    bool EmptyLinePending = false;  // before them
    int32_t References = 0;         // location names written before them
  };

  bool fUseNumbers = false;
  std::vector<const TFontMaster*> fNumberMasters;
  mutable std::vector<TNumberValue> fNumberValues;
  mutable std::map<std::vector<int32_t>, size_t> fNumberIndex;
  mutable bool fNumbersDropped = false;
  TFontLocations fLocations;
  TLocationLines fLocationLines;
  mutable int32_t fLocationReferences = 0;  // location names written into values
  std::vector<TOpenTypeFeatureLanguage*> fLanguageSystems;
  // The language systems written without a languagesystem statement: those
  // without aalt when others have it, since a file's aalt reaches every
  // declared one.
  std::set<const TOpenTypeFeatureLanguage*> fUndeclared;
  // aalt names its lookups instead of holding their rules: a reader builds
  // the rules into lookups ahead of all others, and these come later.
  bool fAaltByReference = false;
  std::vector<std::unique_ptr<TFeatureUsage>> fFeaturesAll;
  std::vector<TOpenTypeFeatureTagRec> fFeaturesGPOS;
  std::vector<TOpenTypeFeatureTagRec> fFeaturesGSUB;
  int32_t fLookupsGSUB = 0;
  int32_t fLookupsGPOS = 0;
  int32_t fLookupUsageCount = 0;
  std::vector<TAbstractFeatureSetLookup*> fGlobalLookups;
  std::set<const TAbstractFeatureSetLookup*> fGlobalSet;
  QHash<const TAbstractFeatureSetLookup*, int32_t> fLookupIds;
  bool fAnalysed = false;

  TOpenTypeFeatureTagRec fActiveFeature;
  bool fIsVertical = false;
  TLookupExposure fInline = TLookupExposure::leStandalone;
  uint16_t fActiveFlags = 0;
  const TGlyphClass* fActiveFilterClass = nullptr;
  bool fScriptOpen = false;
  TOpenTypeScriptTag fOpenScript;
  bool fGDEFOpen = false;

  QHash<const void*, QString> fNames;  // classes, lookups, mark classes by object
  QSet<QString> fClassNamesTaken;      // glyph classes and mark classes share one space
  QSet<QString> fLookupNamesTaken;
  std::vector<std::unique_ptr<TMarkClassDef>> fMarkClasses;
  std::map<const TAbstractFeatureSetLookupSub*, std::vector<TMarkClassDef*>> fSubMarkClasses;
  bool fMarkClassesCollected = false;
  std::map<const TAbstractFeatureSetLookup*, std::vector<TContinuation>> fContinuations;
  std::set<const TGlyphClass*> fMarkClassGlyphs;  // glyph classes that are mark classes
  // What earlier subtables of the lookup being written already cover: the
  // first subtable wins, and a feature file may not say a glyph twice.
  std::set<std::vector<int32_t>> fCovered;
  std::unordered_set<int64_t> fCoveredKeys;
  mutable QHash<const TGlyphContainer*, QString> fGlyphNames;  // glyphs outside the font
  mutable std::vector<QString> fGlyphNameByIndex;
  mutable std::vector<bool> fGlyphNameKnown;
  mutable int32_t fUnspelledNames = 0;
  QHash<const TGlyphClass*, QString> fClassRefs;
  bool fClassPairWritten = false;
  std::map<const TGlyphContainer*, const TMarkClassDef*> fLookupMarks;
};

}  // namespace qm
