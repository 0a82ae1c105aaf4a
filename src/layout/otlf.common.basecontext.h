#pragma once
// Contextual rules shared by the context and chained-context lookups: three
// sequences of glyph classes (backtrack nearest glyph first, input,
// lookahead) and the nested lookup records that run when a rule matches;
// the subtable and lookup bases with per-side exclusion classes, their
// streams, the shared parts of the binary readers, and applying a rule at a
// glyph, through the shaper's matcher or by the subtable's own walk.
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"

namespace qm {

class TContextInputMatch;

class TAbstractContextBaseLookupSub;
class TLookupList;
class TOTClassDef;
class TOpenTypeCoverageTable;
class TScriptSegment;

enum class TContextFlag : uint8_t { ccfDelete, ccfChanged, ccfExclusionChanged };
QM_ENUM_LAST(TContextFlag, ccfExclusionChanged)
using TContextFlags = TEnumSet<TContextFlag>;

// A nested lookup record: the lookup to run at input position Sequence.
class TContextSubstTable : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TContextSubstTable)

 public:
  TContextSubstTable(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aTable, int32_t aIndex,
                     int32_t aSequence)
      : TAbstractFeatureSetObject(aFeatureSet), Table(aTable), Index(aIndex), Sequence(aSequence) {}

  TAbstractFeatureSetLookup* Table;  // not owned; nil until resolved
  int32_t Index;                     // the lookup's index as read
  int32_t Sequence;

  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  // Unresolved: the index is the source lookup's id.
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  // Int32 lookup id, int32 sequence index; no name or comment.
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  // The lookup passes references on while it has fewer than 100, which
  // ends the walk through lookups that call each other.
  void ReferenceLookups(bool aIncludeRev);
  // Runs the record on the marked input glyph number Sequence, inside an
  // operate range of the matched glyphs from there on.
  bool ApplyToRun(TScriptSegment* aScriptSegment, int32_t aOperateRange, int32_t aAlternateIndex);
};

class TContextSubstTableList : public TFeatureSetObjectList<TContextSubstTable> {
 public:
  using TFeatureSetObjectList<TContextSubstTable>::TFeatureSetObjectList;

  TContextSubstTable* Add(int32_t aIndex, int32_t aSequence);
  TContextSubstTable* Add(TAbstractFeatureSetLookup* aTable, int32_t aSequence);
  void Assign(const TContextSubstTableList& aSource);
  void AssignQM14(const TContextSubstTableList& aSource);
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  bool Matches(const TContextSubstTableList& aList) const;
  int32_t MaxSequence() const;
  void ReferenceLookups(bool aIncludeRev);
  // The last record calling aTable goes, one per call.
  void RemoveByTable(const TAbstractFeatureSetLookup* aTable);
  void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
  // Unresolved records take their lookup from the list (the set's lookups
  // without one); an index outside it deletes the record.
  void ResolveLookupReferences(TLookupList* aLookupList);
};

class TContextRule : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TContextRule)

 public:
  explicit TContextRule(TOpenTypeFeatureSet* aFeatureSet);
  ~TContextRule() override;

  TGlyphClassReferenceList& BackTrack() const { return *fBackTrack; }
  TGlyphClassReferenceList& Input() const { return *fInput; }
  TGlyphClassReferenceList& LookAhead() const { return *fLookAhead; }
  TContextSubstTableList& SubstTables() const { return *fSubstTables; }
  TContextFlags Flags() const { return fFlags; }

  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  void Clear() override;
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;

  // The items of the called lookups up to the first context lookup.
  int32_t GetItemCount() const;
  int32_t GetContextLength() const { return fInput->Count() + fLookAhead->Count(); }
  bool IsEmpty() const { return fInput->Count() == 0; }
  bool Matches(const TContextRule* aOther) const;
  void ReferenceClasses(bool aIncludeSingle);
  void ReferenceLookups(bool aIncludeRev) { fSubstTables->ReferenceLookups(aIncludeRev); }
  void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
    fSubstTables->ReplaceLookup(aOld, aNew);
  }
  void ResolveLookupReferences(TLookupList* aLookupList) { fSubstTables->ResolveLookupReferences(aLookupList); }
  void RemoveInvalidItems();
  bool UsesClass(const TGlyphClass* aClass) const;
  bool UsesClass0() const;
  void CalculateDeletionFlags();
  bool CallsLookup(const TAbstractFeatureSetLookup* aLookup) const;

  // aInput: the input match shared by the rules of the subtable tried at
  // the glyph before this one, when the segment runs a staged lookup.
  bool ApplyToRun(TAbstractContextBaseLookupSub* aSubTable, TScriptSegment* aScriptSegment, int32_t aIndex,
                  int32_t aAlternateIndex, TContextInputMatch* aInput = nullptr);

 private:
  bool ApplyToRunShaper(TAbstractContextBaseLookupSub* aSubTable, TScriptSegment* aScriptSegment, int32_t aIndex,
                        int32_t aAlternateIndex, TContextInputMatch* aInput);

  std::unique_ptr<TGlyphClassReferenceList> fBackTrack;
  std::unique_ptr<TGlyphClassReferenceList> fInput;
  std::unique_ptr<TGlyphClassReferenceList> fLookAhead;
  std::unique_ptr<TContextSubstTableList> fSubstTables;
  TContextFlags fFlags;
};

class TContextRuleList : public TFeatureSetObjectList<TContextRule> {
 public:
  using TFeatureSetObjectList<TContextRule>::TFeatureSetObjectList;

  void AssignQM14(const TContextRuleList& aSource);
  TContextRule* FindByName(const QString& aName) const;
  bool UsesClass0() const;
  // False for the list itself.
  bool Matches(const TContextRuleList& aOther) const;
  int32_t GetItemCount() const;
  int32_t GetMaxContext() const;
  bool GetEmpty() const;
  bool HasNestedLookups() const;
  // Appends the rules read.
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void CalculateDeletionFlags();
  void ReferenceClasses(bool aIncludeSingle);
  void ReferenceLookups(bool aIncludeRev);
  void RemoveInvalidItems();
  void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
  void ResolveLookupReferences(TLookupList* aLookupList);
  void NumberRules() { RebuildIds(); }
  void RemoveRulesCallingLookup(const TAbstractFeatureSetLookup* aLookup);
  // A rule whose only record calls an empty lookup loses the record.
  void DropEmptySoleLookups();
  // Takes aSource's rules over, in order; aSource is left empty.
  void MoveRulesFrom(TContextRuleList& aSource);
  // Rules without input first, then those starting with class 0, then by
  // the first input glyph; ties by position.
  void SortByClass();
  // As SortByClass, but the rules of one first input class (the same
  // glyphs) stand together where the first of them stood, in their order:
  // the order a class-based subtable's rule sets are read back in, when its
  // classes are numbered as they come.
  void GroupByFirstClass();

 protected:
  // The subtables' first-glyph indexes follow the rules.
  void ItemsChanged(TContextRule*) override { LayoutEdited(FeatureSet()); }
};

// A group of neighbouring rules with equal first input classes.
struct TClassTreeItem {
  TGlyphClass* GlyphClass = nullptr;  // not owned
  std::vector<TContextRule*> Rules;   // not owned
};
using TClassTree = std::vector<TClassTreeItem>;
void GetClassTree(const TContextRuleList& aRules, TClassTree& aTree);

// The classes of each side's ClassDef of a class-based subtable; position
// 0 is class 0 and the position is the class value.
struct TChainedContextFormat2Helper {
  std::vector<TGlyphClass*> BackTrack;
  std::vector<TGlyphClass*> Input;
  std::vector<TGlyphClass*> LookAhead;
};

class TAbstractContextBaseLookupSub : public TAbstractFeatureSetLookupSub {
  QM_FEATURESET_OBJECT(TAbstractContextBaseLookupSub)

 public:
  TAbstractContextBaseLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
  ~TAbstractContextBaseLookupSub() override;

  TGlyphClassReferenceList& BackTrackExcl() const { return *fBackTrackExcl; }
  TGlyphClassReferenceList& InputExcl() const { return *fInputExcl; }
  TGlyphClassReferenceList& LookAheadExcl() const { return *fLookAheadExcl; }
  // Each side's ClassDef as the font holds it: the classes the rules name
  // on that side and the side's exclusion classes. Class 0 of a rule holds
  // every glyph the side's ClassDef leaves out.
  struct TClassDefs {
    uint64_t Serial = 0;
    TClassDefGlyphs BackTrack, Input, LookAhead;
  };
  TClassDefs MakeClassDefs() const;
  // MakeClassDefs kept for the shaper (which applies under the set's lock),
  // made on first use and again after a layout edit; empty while no rule
  // names class 0.
  const TClassDefs& ClassDefs();
  TContextRuleList& Rules() const { return *fRules; }
  TContextFlags Flags() const { return fFlags; }

  bool GetEmpty() const override { return fRules->GetEmpty(); }
  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  void SaveToUndoStream(TStream& aStream) override { SaveToProjectStreamQM14(aStream); }
  void Clear() override;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  void LoadFromUndoStream(TStream& aStream) override { LoadFromProjectStreamQM13(aStream, 12); }
  // Reads formats 1 to 3; any other raises.
  void LoadFromFontStream(TStream& aStream) override;
  void BreakClass(TGlyphClass*) override {}
  void RemoveClass(TGlyphClass* aClass) override;
  int32_t GetItemCount() const override { return fRules->GetItemCount(); }
  // Rules in order; the first that applies wins.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // The first glyphs of the rules (any with a rule of class 0); elsewhere
  // ApplyAt only counts every rule in the trace.
  bool StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) override;
  void PassOver(TScriptSegment* aScriptSegment) override;
  int32_t PassOverNumbers() const override { return int32_t(fRules->List().size()); }
  int32_t GetMaxContext() const override { return fRules->GetMaxContext(); }
  bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
  void CalculateDeletionFlags() override;
  void DeleteMarkedGlyphs() override;
  void RemoveInvalidItems() override;
  void ReferenceClasses(bool aIncludeSingle) override;
  void ReferenceLookups(bool aIncludeRev) override { fRules->ReferenceLookups(aIncludeRev); }
  void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) override {
    fRules->ReplaceLookup(aOld, aNew);
  }
  void ResolveLookupReferences(TLookupList* aLookupList) override { fRules->ResolveLookupReferences(aLookupList); }
  // A leaf per rule whose sequences hold the glyph, another per rule whose
  // sequences list the class.
  void BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) override;

  bool UsesClass0() const { return fRules->UsesClass0(); }
  void CreatePrettyRuleNames(bool aForce);
  // True when every class of every rule holds one glyph.
  bool AllClassesSingle() const;

 protected:
  virtual void ReadContextFormat1(TStream& aStream);
  virtual void ReadContextFormat2(TStream&) {}
  virtual void ReadContextFormat3(TStream&) {}
  // False drops the rule.
  virtual bool ReadRule(TStream& aStream, TContextRule* aRule, uint16_t aFirstGlyph) = 0;
  virtual void ReadClassRule(TStream&, const TChainedContextFormat2Helper&, int32_t, TContextRule*) {}
  void ReadRuleSet(TStream& aStream, uint16_t aFirstGlyph);
  void ReadClassRuleSet(TStream& aStream, const TChainedContextFormat2Helper& aHelper, int32_t aClassIndex);
  static void ReadLookupRecords(TStream& aStream, TContextRule* aRule, uint16_t aCount);
  static void ReadLookupRecordList(TStream& aStream, TContextRule* aRule);
  // Class 0, then one class per further class value (equal classes of the
  // set shared, new ones named).
  void ReadClassDefinition(const TOTClassDef& aClassDef, std::vector<TGlyphClass*>& aList);
  // Every glyph of every rule's first input class and of the first input
  // exclusion class, sorted.
  void BuildInputCoverage(TOpenTypeCoverageTable& aCoverage) const;
  bool ValidGlyphId(int32_t aGlyphId) const;

  std::unique_ptr<TGlyphClassReferenceList> fBackTrackExcl;
  std::unique_ptr<TGlyphClassReferenceList> fInputExcl;
  std::unique_ptr<TGlyphClassReferenceList> fLookAheadExcl;
  std::unique_ptr<TContextRuleList> fRules;
  TContextFlags fFlags;

 private:
  // The positions of the rules that can start at a glyph, in list order;
  // built on first use and again after a layout edit.
  struct TFirstGlyphIndex;
  const std::vector<int32_t>& RulesStartingWith(const TGlyphCore* aGlyph);
  std::unique_ptr<TFirstGlyphIndex> fFirstGlyphs;
  std::unique_ptr<TClassDefs> fClassDefs;
};

// The subtable part of a context lookup's undo stream: Int32 count, then per
// record the subtable's index, a Boolean (true: the whole subtable was
// removed and is inserted again at the index) and the subtable's undo form.
// An index outside the list, or at its end for a subtable that is not
// whole, raises "Undo/Redo stream error: Chain index out of bounds (%d)".
// Answers whether there was a record.
bool LoadContextSubTablesFromUndoStream(TAbstractFeatureSetLookup& aLookup, TStream& aStream, const char* aWhat);

class TAbstractContextBaseLookup : public TAbstractFeatureSetLookup {
  QM_FEATURESET_OBJECT(TAbstractContextBaseLookup)

 public:
  using TAbstractFeatureSetLookup::TAbstractFeatureSetLookup;

  bool ParserIsReverse() const { return fParserIsReverse; }
  void SetParserIsReverse(bool aValue) { fParserIsReverse = aValue; }
  TAbstractContextBaseLookupSub* Sub(int32_t aIndex) const {
    return static_cast<TAbstractContextBaseLookupSub*>(SubTables().Items(aIndex));
  }

  // The filter class, then the changed subtables: index, whether it goes
  // whole, its undo form.
  void SaveToUndoStream(TStream& aStream) override;
  void LoadFromUndoStream(TStream& aStream) override;
  int32_t GetItemCount() const override { return -1; }
  void DeleteMarkedGlyphs() override;
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup) override;
  void Optimize() override;
  void CreatePrettySubTableNames(bool aForce) override;
  void GetUsedLookups(TLookupList* aLookups, int32_t aDepth) override;
  bool IsReferencingTables() const;

 private:
  bool fParserIsReverse = false;
};

}  // namespace qm
