#pragma once
// GSUB lookup type 3: one glyph with a set of alternates to choose from. The
// alternates of a rule are all glyphs of its output classes, position by
// position, in writing and in class breaking alike.
#include <cstdint>
#include <vector>

#include "layout/otlf.gsub.simplebase.h"

namespace qm {

class TOpenTypeCoverageTable;
class TTableOptimizer;

struct TFlatListItemAlternate {
  TGlyphCore* Left = nullptr;
  TGSUBSimpleItem* Item = nullptr;
};

using TFlatItemListAlternate = TFlatItemListOf<TFlatListItemAlternate>;

class TGSUBAlternateLookupSub : public TAbstractGSUBSimpleLookupSub {
  QM_FEATURESET_OBJECT(TGSUBAlternateLookupSub)

 public:
  using TAbstractGSUBSimpleLookupSub::TAbstractGSUBSimpleLookupSub;

  void LoadFromFontStream(TStream& aStream) override;
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGSUBSimpleLookupSub::SaveToFontStream;
  int32_t GetFullItemCount() const override;
  int32_t MarkGlyphFlags() override;
  // The first rule holding the glyph applies: the rule the writer keeps.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // One rule per input glyph, each alternate glyph a position of its own:
  // breaking a class never loses an alternate.
  void ExpandRule(int32_t aIndex, TBreakSingles* aSingles) override;

  // Every input glyph once (the first rule covering it wins), by glyph id.
  void GetFlatList(TFlatItemListAlternate& aList) const;
  static void BuildCoverage(const TFlatItemListAlternate& aList, TOpenTypeCoverageTable& aCoverage);

 private:
  void ReadAlternateSet(TStream& aStream, TGlyphClass* aClass);
};

class TGSUBAlternateLookup : public TAbstractGSUBSimpleLookup {
  QM_FEATURESET_OBJECT(TGSUBAlternateLookup)

 public:
  using TAbstractGSUBSimpleLookup::TAbstractGSUBSimpleLookup;
  uint8_t GetInternalLookupType() const override { return 13; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGSUBAlternateLookupSub(FeatureSet(), this); }
};

}  // namespace qm
