#pragma once
// GSUB lookup type 1: one glyph replaced by another. Rules map one input
// class to one output class; the k-th input glyph goes to the k-th output
// glyph while the output class has one, else to its first glyph, in writing,
// in class breaking and in the glyph bookkeeping alike.
#include <cstdint>
#include <vector>

#include "layout/otlf.gsub.simplebase.h"

namespace qm {

class TOpenTypeCoverageTable;
class TTableOptimizer;

// One glyph-level substitution Left -> Right.
struct TFlatListItem {
  TGlyphCore* Left = nullptr;
  TGlyphCore* Right = nullptr;
};

class TFlatItemList : public TFlatItemListOf<TFlatListItem> {
 public:
  // Appends unless Left already has an item.
  void AddUnique(TGlyphCore* aLeft, TGlyphCore* aRight);
  void Clear();

 private:
  using TFlatItemListOf::Add;  // AddUnique keeps one item a glyph
  std::vector<bool> fLefts;    // by glyph index
};

// The output glyph of the k-th glyph of a single rule's input class.
TGlyphCore* SinglePairGlyph(const TGlyphClass* aOutput, int32_t aIndex);

class TGSUBSingleLookupSub : public TAbstractGSUBSimpleLookupSub {
  QM_FEATURESET_OBJECT(TGSUBSingleLookupSub)

 public:
  using TAbstractGSUBSimpleLookupSub::TAbstractGSUBSimpleLookupSub;

  // One SingleSubst subtable at the stream position.
  void LoadFromFontStream(TStream& aStream) override;
  // Format 1 when every pair has the same delta, else format 2.
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGSUBSimpleLookupSub::SaveToFontStream;
  int32_t GetFullItemCount() const override;
  int32_t MarkGlyphFlags() override;
  // The first rule holding the glyph applies: the rule the writer keeps.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  void MoveCodepoints() override;
  void ForEachNamingSource(const TNamingSourceVisit& aVisit) const override;
  void AutoClassItems() override;
  void ExpandRule(int32_t aIndex, TBreakSingles* aSingles) override;

  // Every covered glyph once (the first rule covering it wins), by glyph id.
  void GetFlatList(TFlatItemList& aList) const;
  bool IncludesGlyph(const TGlyphCore* aGlyph) const;
  static bool HasConstantDelta(const TFlatItemList& aList);
  static void BuildCoverage(const TFlatItemList& aList, TOpenTypeCoverageTable& aCoverage);
  // Replaces rules aFirst..aLast by one class rule at aFirst.
  void CollapseRun(int32_t aFirst, int32_t aLast);
};

class TGSUBSingleLookup : public TAbstractGSUBSimpleLookup {
  QM_FEATURESET_OBJECT(TGSUBSingleLookup)

 public:
  using TAbstractGSUBSimpleLookup::TAbstractGSUBSimpleLookup;
  uint8_t GetInternalLookupType() const override { return 11; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGSUBSingleLookupSub(FeatureSet(), this); }
};

}  // namespace qm
