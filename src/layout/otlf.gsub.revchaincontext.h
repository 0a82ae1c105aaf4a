#pragma once
// GSUB lookup type 8: reverse chaining contextual single substitution. Each
// subtable is one context rule: backtrack and lookahead classes, and records
// calling single substitution lookups that do the substitution. A subtable
// read from a font puts its substitution into a new single substitution
// lookup; before export the pairs are flattened out of the called lookups
// into a sorted list from which the subtable is written. The lookup runs
// from the last glyph of a segment to the first.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gsub.single.h"

namespace qm {

class TOTLFDebugData;
class TOpenTypeCoverageTable;
class TTableOptimizer;

class TGSUBRevChainingContextLookupSub : public TAbstractFeatureSetLookupSub {
  QM_FEATURESET_OBJECT(TGSUBRevChainingContextLookupSub)

 public:
  TGSUBRevChainingContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
  ~TGSUBRevChainingContextLookupSub() override;

  TContextRule& Rule() const { return *fRule; }
  TContextFlags Flags() const { return fFlags; }
  bool PreparedForExport() const { return fPreparedForExport; }
  const TFlatItemList& FlatList() const { return fList; }

  // Before export: empty without substitution pairs; otherwise: empty
  // without substitution records.
  bool GetEmpty() const override;
  // The frame, a marker (1), then the rule.
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  void SaveToUndoStream(TStream& aStream) override { SaveToProjectStreamQM14(aStream); }
  void LoadFromUndoStream(TStream& aStream) override { LoadFromProjectStreamQM13(aStream, 12); }
  void Clear() override;
  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  // ReverseChainSingleSubstFormat1.
  void LoadFromFontStream(TStream& aStream) override;
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractFeatureSetLookupSub::SaveToFontStream;
  void BreakClass(TGlyphClass*) override {}
  void RemoveClass(TGlyphClass* aClass) override;
  int32_t GetItemCount() const override { return fRule->GetItemCount(); }
  // The rule's node when a backtrack or lookahead class holds the glyph or a
  // called single substitution covers it; with a class, when the class is
  // one of the backtrack or lookahead classes, whatever the glyph says.
  void BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) override;
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // The glyphs the called single substitutions cover, which the key names
  // down to their rules' first classes; any glyph while a record calls
  // another kind of lookup, whose message the trace gets at each glyph. A
  // glyph passed over leaves the rule's empty trace node.
  bool StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) override;
  void StartKey(std::vector<uintptr_t>& aKey) const override;
  void PassOver(TScriptSegment* aScriptSegment) override;
  // The one rule's node, begun and ended, takes one number.
  int32_t PassOverNumbers() const override { return 1; }
  void CalculateDeletionFlags() override;
  void DeleteMarkedGlyphs() override;
  void ReferenceClasses(bool aIncludeSingle) override { fRule->ReferenceClasses(aIncludeSingle); }
  // The called lookups count only when reverse lookups are asked for.
  void ReferenceLookups(bool aIncludeRev) override;
  void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) override {
    fRule->ReplaceLookup(aOld, aNew);
  }
  void ResolveLookupReferences(TLookupList* aLookupList) override { fRule->ResolveLookupReferences(aLookupList); }

  // Flattens the substitution into the pair list and drops the records;
  // from then on the subtable is written from the pairs.
  void PrepareForExport();
  bool UsesLookup(const TAbstractFeatureSetLookup* aLookup) const { return fRule->CallsLookup(aLookup); }
  // Some single substitution the rule calls covers the glyph.
  bool IncludesGlyph(const TGlyphCore* aGlyph, TOTLFDebugData* aDebugData) const;

 private:
  // The pairs of the called single substitution lookups, the first mapping
  // of a glyph kept, sorted by glyph id.
  void BuildFlatList(TFlatItemList& aList) const;
  void ReadClassList(TStream& aStream, int64_t aStart, TGlyphClassReferenceList& aList);
  void BuildSubstitutions(const TOpenTypeCoverageTable& aCoverage, const std::vector<uint16_t>& aSubstitutes);
  void WriteClassCoverages(TStream& aStream, TTableOptimizer& aOptimizer, const TGlyphClassReferenceList& aList);
  bool ApplyAtShaper(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex);
  // The records in order until one applies, at the marked glyph.
  void ApplyRecords(TScriptSegment* aScriptSegment, int32_t aAlternateIndex);

  std::unique_ptr<TContextRule> fRule;
  bool fPreparedForExport = false;
  TFlatItemList fList;
  TContextFlags fFlags;
};

class TGSUBRevChainingContextLookup : public TAbstractFeatureSetLookup {
  QM_FEATURESET_OBJECT(TGSUBRevChainingContextLookup)

 public:
  using TAbstractFeatureSetLookup::TAbstractFeatureSetLookup;

  TGSUBRevChainingContextLookupSub* Sub(int32_t aIndex) const {
    return static_cast<TGSUBRevChainingContextLookupSub*>(SubTables().Items(aIndex));
  }

  // The filter class, then the subtables about to be deleted: index, a
  // Boolean 1, the subtable's undo form.
  void SaveToUndoStream(TStream& aStream) override;
  void LoadFromUndoStream(TStream& aStream) override;
  int32_t GetItemCount() const override { return -1; }
  bool RunModeIsReverse(TScriptSegment*, int32_t) const override { return true; }
  uint8_t GetInternalLookupType() const override { return 17; }
  TAbstractFeatureSetLookupSub* NewSubTable() override {
    return new TGSUBRevChainingContextLookupSub(FeatureSet(), this);
  }
  void DeleteMarkedGlyphs() override;
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup) override;

  // Every subtable is prepared for export.
  void SaveToInternalStream();
};

// The lookups of the set that only reverse chaining rules call: no feature
// holds them and no other lookup calls them. A reverse chaining subtable is
// written with the pairs of the lookups it calls, so these lookups have no
// use in a font file. Recounts the lookups' references.
std::unordered_set<const TAbstractFeatureSetLookup*> LookupsOnlyReverseChainingCalls(TOpenTypeFeatureSet& aSet);

// Internal type 17 and GSUB lookup type 8.
void RegisterReverseChainingLookups(TOpenTypeFeatureSet& aSet);

}  // namespace qm
