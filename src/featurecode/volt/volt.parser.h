#pragma once
// The VOLT project parser: glyph definitions (kept as linker data and linked
// to the font's glyphs), groups, scripts with their language systems and
// features, lookups with their contexts and bodies, and anchors, read into a
// new feature set. The glyph names, types and component counts the project
// defines go into the document change list, applied only after a
// successful compile.
#include <QString>
#include <vector>

#include "featurecode/otlf/otlf.documentchanges.h"
#include "featurecode/otlf/otlf.parser.base.h"
#include "featurecode/volt/volt.linkerdata.h"
#include "featurecode/volt/volt.tokenwalker.h"
#include "layout/featureset.h"
#include "tables/voltcompiler.interface.h"

namespace qm {

class TGlyphClass;
class TContextRule;
class TOTGPOSValue;

class TVOLTParser : public TAbstractOTLFParser<TVOLTToken> {
 public:
  TVOLTParser(TVOLTTokenList* aTokens, TCompilerOutput* aOutput);
  ~TVOLTParser() override;

  TVOLTParserOptions VOLTOptions() const { return fVOLTOptions; }
  void SetVOLTOptions(TVOLTParserOptions aOptions) { fVOLTOptions = aOptions; }
  // Where the glyph data goes (not owned; may be null).
  void SetDocumentChanges(TDocumentChangeList* aChanges) { fDocumentChanges = aChanges; }
  const TVOLTLinkerData& LinkerData() const { return fLinkerData; }

  TGlyphContainer* GlyphByName(const QString& aName) override;

 protected:
  bool DoParseLookup(TVOLTTokenList& aTokens, TAbstractFeatureSetLookup*& aLookup) override;
  bool DoParseFeatureSet(TVOLTTokenList& aTokens, TOpenTypeFeatureSet* aFeatureSet) override;
  TVOLTToken* GetCurrentToken() const override { return fWalker.Pivot(); }
  void CheckClasses() override;
  void ResolveUnknownGSUBLookup(TAbstractFeatureSetLookup*& aLookup) override;

 private:
  using K = TVOLTKeyword;
  using T = TVoltTokenType;

  TVOLTToken* Pivot() const { return fWalker.Pivot(); }
  TCompilerData<TVOLTToken>* DataOf(const TObjectExData* aObject) const;
  // The pivot as an integer in the bounds.
  int32_t PivotInteger(int32_t aMin, int32_t aMax);
  TFontMaster* DefaultMaster() const;

  // ---- structure, glyphs and groups (volt.parser.cpp)
  void SkipToEnd();
  void ParseGlyphDefinitions();
  void ParseGroupDefinitions();
  TGlyphClass* FindGroup(const QString& aName) const;
  TGlyphClass* GroupReference(TVOLTToken* aToken);
  // False when no item follows; aClass is null for an item whose glyph or
  // class is missing.
  bool ReadGlyphItem(bool aFlatten, TGlyphClass*& aClass);
  TGlyphClass* ReadEnumClass();
  TGlyphClass* ReadRangeClass(TVOLTToken* aRangeToken);
  void FlattenClass(TGlyphClass* aClass);
  // aPath: the groups being flattened around this one.
  void FlattenClass(TGlyphClass* aClass, std::vector<TGlyphClass*>& aPath);
  void FlattenClasses();
  void CheckDeclaredClasses();
  void RecordGlyphData();

  // ---- lookups (volt.parser.lookups.cpp)
  void ParseLookupDefinitions();
  TAbstractFeatureSetLookup* PrepareLookup(TVOLTToken* aNameToken, const QString& aName, uint16_t aFlags,
                                           const TOpenTypeFeatureSet::TLookupFactory& aFactory, bool aPlaceholderKind);
  TAbstractFeatureSetLookup* ReferencedBody(const QString& aName, uint16_t aFlags);
  // The class a PROCESS_MARKS header names, referenced by it.
  TGlyphClass* MarkClassByName(const QString& aName);
  void ReadContextBody(TContextRule* aRule);
  TAbstractFeatureSetLookup* ParseSubstitutionBody(TVOLTToken* aNameToken, const QString& aName, uint16_t aFlags);
  TAbstractFeatureSetLookup* ParsePositionBody(TVOLTToken* aNameToken, const QString& aName, uint16_t aFlags);
  TAbstractFeatureSetLookup* ParseSingleAdjustment(TVOLTToken* aNameToken, const QString& aName, uint16_t aFlags);
  TAbstractFeatureSetLookup* ParsePairAdjustment(TVOLTToken* aNameToken, const QString& aName, uint16_t aFlags);
  TAbstractFeatureSetLookup* ParseCursiveAttachment(TVOLTToken* aNameToken, const QString& aName, uint16_t aFlags);
  TAbstractFeatureSetLookup* ParseMarkAttachment(TVOLTToken* aNameToken, const QString& aName, uint16_t aFlags);
  void ReadValueRecord(TOTGPOSValue& aValue);
  void LinkContext(TAbstractFeatureSetLookup* aContext, TAbstractFeatureSetLookup*& aBody, bool aReversal);
  void MergeSubLookups();
  void RenameInOrder(const QString& aOld, const QString& aNew);

  // ---- scripts, features and anchors (volt.parser.scripts.cpp)
  void ParseScriptDefinition();
  void ParseLanguageSystem(TOpenTypeFeatureScript* aScript);
  void ParseFeatureDefinition(TOpenTypeFeatureLanguage* aLanguage);
  void ParseAnchorDefinitions();
  TGlyphContainer* AnchorGlyph(const QString& aName, const QString& aId);

  TVOLTTokenWalker fWalker;
  TVOLTLinkerData fLinkerData;
  TVOLTParserOptions fVOLTOptions;
  TDocumentChangeList* fDocumentChanges = nullptr;
  int32_t fEnumLevel = 0;
  int32_t fEnumDepth = 0;  // ENUM blocks open around the one being read
};

}  // namespace qm
