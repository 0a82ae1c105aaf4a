/*
 * Writes the glyphs into one stream in a single pass: offsets are first written as zeros and
 * patched once the position they name is reached, so the stream must be able to overwrite earlier
 * bytes.
 */
#include "fontmanager/glyphexchangeblock.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.h"
#include "variations/variations.masters.h"

namespace qm {

void WriteGlyphExchangeBlock(TFontContainer& aFont, const std::vector<TGlyphContainer*>& aGlyphs,
                             const TBaseLayer* aShownLayer, TStream& aStream) {
  const int64_t start = aStream.Position();
  const int32_t count = int32_t(aGlyphs.size());
  WriteInt32(aStream, count);
  // With the count before them these six words make the 28-byte header; the names follow at once,
  // so the first patch stores 28.
  for (int i = 0; i < 6; ++i) WriteInt32(aStream, 0);
  PatchInt32(aStream, start + 4, int32_t(aStream.Position() - start));
  WriteInt32(aStream, count);
  for (TGlyphContainer* glyph : aGlyphs) WriteUnicodeString(aStream, glyph->Name());
  const TBaseLayer* shown = aShownLayer ? aShownLayer : aFont.FontMasters().DefaultMaster();

  auto sections = [&](int aHeaderWord, auto aWrite) {
    // Header word 1 lies at byte 8, after the count and the names' offset.
    PatchInt32(aStream, start + 4 + 4 * aHeaderWord, int32_t(aStream.Position() - start));
    const int64_t list = aStream.Position();
    WriteInt32(aStream, count);
    for (int32_t i = 0; i < count; ++i) WriteInt32(aStream, 0);
    for (int32_t i = 0; i < count; ++i) {
      // Measured from the block's start, not the list's, so the block may begin anywhere in the
      // stream.
      PatchInt32(aStream, list + 4 + 4 * i, int32_t(aStream.Position() - start));
      aWrite(aGlyphs[size_t(i)]);
    }
  };
  sections(1, [&](TGlyphContainer* g) { g->SaveGlyphDataToStream(aStream); });
  sections(2, [&](TGlyphContainer* g) { g->SaveInstanceToUniversalStream(aStream, shown); });
  sections(3, [&](TGlyphContainer* g) { g->Layers().SaveToUniversalStream(aStream); });
  sections(4, [&](TGlyphContainer* g) { aFont.FeatureSet().Anchors().SaveToUniversalStream(aStream, g); });
  sections(5, [&](TGlyphContainer* g) { g->Layers().SaveAuxiliaryToUniversalStream(aStream); });
}

}  // namespace qm
