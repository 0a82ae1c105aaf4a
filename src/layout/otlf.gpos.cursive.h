#pragma once
// GPOS cursive attachment (lookup type 3): a glyph's entry anchor joins the
// exit anchor of the glyph before it. The base list holds the glyphs with an
// exit anchor, the mark list those with an entry anchor, all on the font's
// one cursive anchor class.
#include <QByteArray>

#include <cstdint>
#include <vector>

#include "layout/otlf.gpos.marktobase.h"

namespace qm {

class TGPOSCursiveLookupSub : public TGPOSXXXLookupSub {
  QM_FEATURESET_OBJECT(TGPOSCursiveLookupSub)

 public:
  using TGPOSXXXLookupSub::TGPOSXXXLookupSub;

  // A glyph with only an entry, or only an exit, still attaches: to the
  // exit before it, or the entry after it, that the same subtable gives.
  bool GetEmpty() const override { return Base().Count() == 0 && Mark().Count() == 0; }

  // CursivePos format 1; any other format leaves the subtable empty.
  void LoadFromFontStream(TStream& aStream) override;
  // A missing entry or exit anchor is a NULL offset.
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGPOSLookupSub::SaveToFontStream;
  void BreakClass(TGlyphClass* aClass) override;
  bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
  void DeleteMarkedGlyphs() override;
  void ReferenceAnchors() override;
  // The previous glyph's exit to this glyph's entry: through the shaper's
  // matcher (the glyph the lookup flags leave before it, both anchors
  // needed) or the classic path (the preceding base, attached even without
  // anchors, which then moves nothing).
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // A glyph joins the one before it only with an entry: the glyphs of the
  // entry classes, which the key names.
  bool StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) override;
  // While the subtable would hold an offset beyond 16 bits it splits into
  // the parts of halves of its entry glyphs by halves of its exit glyphs: a
  // glyph's entry meets the exit before it in exactly one part.
  void PrepareForSave() override;

 private:
  void AutoSplit();
  bool ApplyAtShaper(TScriptSegment* aScriptSegment, int32_t aIndex);
};

// A CursivePos subtable looked at without reading it into the model: each
// entry and exit anchor as the model keeps it (coordinates, the contour
// point of format 2, and in a variable font the VariationIndexes of format
// 3), and how many bytes from its start it spans, its offsets pointing
// forward only. The font's one cursive class holds one entry and one exit
// anchor per glyph, so a font whose cursive lookups give a glyph two
// different ones cannot be read into the model without changing it.
struct TCursiveSubTableScan {
  struct TAnchorKey {
    uint16_t Glyph = 0;
    bool Entry = false;
    QByteArray Key;
  };
  std::vector<TAnchorKey> Anchors;
  int64_t Size = 0;
  // A format 3 anchor names an entry of the item variation store.
  bool VariationIndexes = false;
};

// The subtable at the stream's position; a format other than 1 spans
// nothing. A damaged subtable (short, a glyph id of aGlyphCount or more, an
// unknown Coverage format) raises EReadError or EOTLFTableReaderException.
// What it reads is charged to the thread's read budget: past it,
// EOTLFReadBudgetException.
TCursiveSubTableScan ScanCursiveSubTable(TStream& aStream, int32_t aGlyphCount, bool aVariable);

class TGPOSCursiveLookup : public TAbstractGPOSLookup {
  QM_FEATURESET_OBJECT(TGPOSCursiveLookup)

 public:
  using TAbstractGPOSLookup::TAbstractGPOSLookup;
  uint8_t GetInternalLookupType() const override;
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGPOSCursiveLookupSub(FeatureSet(), this); }
};

}  // namespace qm
