#pragma once
// GSUB lookup type 2: one glyph replaced by a sequence of glyphs, or by none.
// The k-th input glyph takes, at every output position, the k-th glyph of
// that position's class while the class has one, else its first glyph.
#include <cstdint>
#include <vector>

#include "layout/otlf.gsub.simplebase.h"

namespace qm {

class TOpenTypeCoverageTable;
class TTableOptimizer;

// One input glyph of a rule: Left is glyph Index of the rule's input class.
struct TFlatListItemMultiple {
  TGlyphCore* Left = nullptr;
  TGSUBSimpleItem* Item = nullptr;
  int32_t Index = 0;
};

using TFlatItemListMultiple = TFlatItemListOf<TFlatListItemMultiple>;

// The output glyphs of the k-th input glyph of a multiple rule (0 for an
// empty class).
std::vector<uint16_t> MultipleSequence(const TGSUBSimpleItem& aItem, int32_t aIndex);

class TGSUBMultipleLookupSub : public TAbstractGSUBSimpleLookupSub {
  QM_FEATURESET_OBJECT(TGSUBMultipleLookupSub)

 public:
  using TAbstractGSUBSimpleLookupSub::TAbstractGSUBSimpleLookupSub;

  void LoadFromFontStream(TStream& aStream) override;
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGSUBSimpleLookupSub::SaveToFontStream;
  int32_t GetFullItemCount() const override;
  int32_t MarkGlyphFlags() override;
  // The first rule holding the glyph applies: the rule the writer keeps.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // Splits a rule whose input class varies together with exactly one output
  // class into one rule per input glyph; other rules stay.
  void ExpandRule(int32_t aIndex, TBreakSingles* aSingles) override;

  void ExpandAll();
  // Every input glyph once (the first rule covering it wins), by glyph id.
  void GetFlatList(TFlatItemListMultiple& aList) const;
  static void BuildCoverage(const TFlatItemListMultiple& aList, TOpenTypeCoverageTable& aCoverage);

 private:
  void ReadSequence(TStream& aStream, TGlyphClass* aClass);
};

class TGSUBMultipleLookup : public TAbstractGSUBSimpleLookup {
  QM_FEATURESET_OBJECT(TGSUBMultipleLookup)

 public:
  using TAbstractGSUBSimpleLookup::TAbstractGSUBSimpleLookup;
  uint8_t GetInternalLookupType() const override { return 12; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGSUBMultipleLookupSub(FeatureSet(), this); }
};

}  // namespace qm
