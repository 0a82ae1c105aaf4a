#pragma once
// GPOS mark-to-ligature attachment (lookup type 5): mark-to-base whose bases
// are ligatures with their base anchors once per ligature component.
#include "layout/otlf.gpos.marktobase.h"

namespace qm {

class TGPOSMarkToLigatureLookupSub : public TGPOSMarkToXXXLookupSub {
  QM_FEATURESET_OBJECT(TGPOSMarkToLigatureLookupSub)

 public:
  using TGPOSMarkToXXXLookupSub::TGPOSMarkToXXXLookupSub;
  void ReferenceAnchors() override;

 protected:
  // The LigatureArray; a LigatureAttach raises the glyph's ligature
  // component count to its own.
  void ReadBaseArray(TStream& aStream, const TOpenTypeCoverageTable& aCoverage,
                     const std::vector<TAnchorClass*>& aAnchorClasses) override;
  // Per ligature the used component count of ComponentRecords; a missing
  // component anchor is a NULL offset. Equal LigatureAttach tables are
  // written once.
  // Not bounded: the ligature anchors' count depends on each ligature.
  int64_t BaseArraySizeBound(const std::vector<TGlyphCore*>&, const std::vector<TAnchorClass*>&) const override {
    return INT64_MAX;
  }
  void WriteBaseArray(TStream& aStream, const std::vector<TGlyphCore*>& aBases,
                      const std::vector<TAnchorClass*>& aAnchorClasses, TTableOptimizer* aOptimizer) override;

 private:
  void ReadLigatureAttach(TStream& aStream, TGlyphCore* aGlyph, const std::vector<TAnchorClass*>& aAnchorClasses);
};

class TGPOSMarkToLigatureLookup : public TGPOSMarkToXXXLookup {
  QM_FEATURESET_OBJECT(TGPOSMarkToLigatureLookup)

 public:
  explicit TGPOSMarkToLigatureLookup(TOpenTypeFeatureSet* aFeatureSet) : TGPOSMarkToXXXLookup(aFeatureSet) {
    SetMarkType(TMarkType::mtMarkToLigature);
  }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGPOSMarkToLigatureLookupSub(FeatureSet(), this); }
};

}  // namespace qm
