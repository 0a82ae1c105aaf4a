#pragma once
// GSUB lookup type 4: a sequence of component glyphs replaced by one
// ligature glyph. A class rule stands for every combination of one glyph per
// component; combination m (position 0 most significant) takes the m-th glyph
// of the ligature class when that class has one glyph per combination, else
// its first glyph.
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/otlf.gsub.simplebase.h"

namespace qm {

class TGlyphPositioningList;
class TOpenTypeCoverageTable;
class TTableOptimizer;

// The ligature glyph of combination aCombination of a rule standing for
// aCombinations combinations.
TGlyphCore* LigatureGlyphOf(const TGlyphClass* aLigature, int64_t aCombinations, int64_t aCombination);

class TGSUBLigatureLookupSub : public TAbstractGSUBSimpleLookupSub {
  QM_FEATURESET_OBJECT(TGSUBLigatureLookupSub)

 public:
  using TAbstractGSUBSimpleLookupSub::TAbstractGSUBSimpleLookupSub;

  void LoadFromFontStream(TStream& aStream) override;
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGSUBSimpleLookupSub::SaveToFontStream;
  int32_t GetFullItemCount() const override;
  int32_t GetMaxContext() const override;
  int32_t MarkGlyphFlags() override;
  void ForEachNamingSource(const TNamingSourceVisit& aVisit) const override;
  // Rules first to last, through the shaper's matcher when the segment
  // runs a staged lookup, else by the lookup's own component walk.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // Expands every class rule, then sorts and drops duplicates.
  void PrepareForFontSave() override;
  void ExpandRule(int32_t aIndex, TBreakSingles* aSingles) override;

  void ExpandAll();

 private:
  // The glyphs a rule's second component may be, over all rules, and
  // whether a rule has one component: a walk asks at every glyph a rule
  // starts with, and most of those have no rule whose second component
  // follows them. Kept until the next layout edit.
  struct TSecondGlyphs;
  const TSecondGlyphs& SecondGlyphs();
  bool ApplyWithMatcher(TScriptSegment* aScriptSegment, int32_t aIndex);
  // Picks the ligature glyph of the matched components and stores it.
  void StoreLigature(TScriptSegment* aScriptSegment, int32_t aIndex, const TGSUBSimpleItem* aItem,
                     const TGlyphPositioningList& aComponents, const std::vector<int32_t>& aClassIndexes);
  void ReadLigatureSets(TStream& aStream, TGlyphClass* aFirstClass);
  void ReadLigature(TStream& aStream, TGlyphClass* aFirstClass);

  std::shared_ptr<TSecondGlyphs> fSecondGlyphs;
};

class TGSUBLigatureLookup : public TAbstractGSUBSimpleLookup {
  QM_FEATURESET_OBJECT(TGSUBLigatureLookup)

 public:
  using TAbstractGSUBSimpleLookup::TAbstractGSUBSimpleLookup;
  uint8_t GetInternalLookupType() const override { return 14; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGSUBLigatureLookupSub(FeatureSet(), this); }
};

// Registers the single, multiple, alternate and ligature lookup classes in
// the set's registry of lookup classes.
void RegisterGSUBSimpleLookups(TOpenTypeFeatureSet& aSet);

}  // namespace qm
