#pragma once
// Glyphs taken out of a glyph exchange block (the clipboard form of copied
// glyphs) into the font: into the selected glyphs, the glyphs of the same
// names or new glyphs, with the properties the caller chose.
//
// Block (little-endian, offsets from its first byte): Int32 glyph count N,
// then the offsets of the names (28), of the glyph data, instance, layers
// and anchors offset lists and of the helper-layers list (0: none). Names:
// Int32 count and per name an Int32 count of UTF-16 units and the units.
// Each list: Int32 N and N section offsets. The block comes from outside:
// every count, offset and name is checked before anything changes, and a
// section that does not read back takes the whole paste back.
//
// Insert record: six Int32 offsets from its first byte, to the number of
// glyphs appended, the changed glyphs (Int32 m, per glyph Int32 index, glyph
// record, glyph anchors, helper layers, as before the step, then the font's
// anchor list, whose order a glyph's anchors read back would change), the character
// map from before (0 when untouched) and the numbers of masters, anchor
// classes and tags appended. The remove record (undo) holds the appended
// glyphs, masters, classes and tags themselves in the same places.
#include <QStringList>

#include <vector>

#include "actions/fontactions.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TActionFontGlyphsFromStream : public TActionBase {
  QM_OBJECTEX(TActionFontGlyphsFromStream, Exception)

 public:
  using TActionBase::TActionBase;

  TStream* StreamGlyphData = nullptr;  // at the block's first byte; not owned
  bool SameFont = false;
  double Scale = 1.0;
  TPasteDestination PasteDestination = TPasteDestination::pdSelection;
  TGlyphPropertyFlags GlyphPropertyFlags;
  TMetricsPropertyFlags MetricsPropertyFlags;
  TCharacterPropertyFlag CharacterPropertyFlag = TCharacterPropertyFlag::cpfNone;

  int32_t GlyphCount() const { return fGlyphCount; }
  const QStringList& GlyphNames() const { return fGlyphNames; }

  bool Perform() override { return StreamGlyphData != nullptr; }
  void Prepare() override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void ReadBlock();
  std::vector<TGlyphContainer*> Targets();
  void LoadTargets(const std::vector<TGlyphContainer*>& aTargets);
  void SeekSection(const std::vector<int64_t>& aList, int32_t aGlyph);

  int32_t fGlyphCount = 0;
  int64_t fOffsetStart = 0;
  QStringList fGlyphNames;
  std::vector<int64_t> fOffsetGlyphs, fOffsetInstances, fOffsetLayers, fOffsetAnchors, fOffsetHelperLayers;
};

}  // namespace qm
