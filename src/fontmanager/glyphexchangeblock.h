#pragma once
// The glyph exchange block: the byte form in which glyphs are copied (to the
// clipboard) and pasted (TActionFontGlyphsFromStream). Little-endian; from
// its first byte: Int32 glyph count N, the offsets of the names (28), of
// the glyph data, instance, layers and anchors offset lists and of the
// helper-layers list, then the names (Int32 count, per name Int32 UTF-16
// unit count and the units) in the order given, then each offset list (Int32
// N and N section offsets from the block's first byte) followed by its N
// sections: glyph data, the layer shown in the editor with its anchors, all
// master layers, the glyph's anchors, the helper layers.
#include <vector>

namespace qm {

class TBaseLayer;
class TFontContainer;
class TGlyphContainer;
class TStream;

// Writes at the stream's position; aShownLayer is the layer of the instance
// sections (null: the default master).
void WriteGlyphExchangeBlock(TFontContainer& aFont, const std::vector<TGlyphContainer*>& aGlyphs,
                             const TBaseLayer* aShownLayer, TStream& aStream);

}  // namespace qm
