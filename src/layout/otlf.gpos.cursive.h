#pragma once
// GPOS cursive attachment (lookup type 3): a glyph's entry anchor joins the
// exit anchor of the glyph before it. The base list holds the glyphs with an
// exit anchor, the mark list those with an entry anchor, all on the font's
// one cursive anchor class.
#include "layout/otlf.gpos.marktobase.h"

namespace qm {

class TGPOSCursiveLookupSub : public TGPOSXXXLookupSub {
  QM_FEATURESET_OBJECT(TGPOSCursiveLookupSub)

 public:
  using TGPOSXXXLookupSub::TGPOSXXXLookupSub;

  // CursivePos format 1; any other format leaves the subtable empty.
  void LoadFromFontStream(TStream& aStream) override;
  // A missing entry or exit anchor is a NULL offset.
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGPOSLookupSub::SaveToFontStream;
  void BreakClass(TGlyphClass* aClass) override;
  bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
  void DeleteMarkedGlyphs() override;
  void ReferenceAnchors() override;
  // The classic path: the preceding base's exit to this glyph's entry.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // While the subtable would hold an offset beyond 16 bits it splits into
  // the parts of halves of its entry glyphs by halves of its exit glyphs: a
  // glyph's entry meets the exit before it in exactly one part.
  void PrepareForSave() override;

 private:
  void AutoSplit();
};

class TGPOSCursiveLookup : public TAbstractGPOSLookup {
  QM_FEATURESET_OBJECT(TGPOSCursiveLookup)

 public:
  using TAbstractGPOSLookup::TAbstractGPOSLookup;
  uint8_t GetInternalLookupType() const override;
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGPOSCursiveLookupSub(FeatureSet(), this); }
};

}  // namespace qm
