#pragma once
// The glyph-level steps behind some of the document-wide loops of the
// export preparation, for a caller that knows which glyphs need them.
namespace qm {

class TGlyphContainer;
class TGlyphLayerList;

// The stroked paths of the glyph's primary and intermediate master layers
// expanded with one schedule; aScratch is a list the caller keeps from glyph
// to glyph.
void ExpandStrokesOf(TGlyphContainer& aGlyph, TGlyphLayerList& aScratch);
// True when a loop was cut; a layer without one is not touched.
bool RemoveOpenCornerLoopsOf(TGlyphContainer& aGlyph, double aMaxLeg);
// The masks of every layer subtracted, and the glyph's instances dropped.
void FlattenMasksOf(TGlyphContainer& aGlyph);

}  // namespace qm
