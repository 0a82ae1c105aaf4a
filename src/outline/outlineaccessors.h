#pragma once
// Typed accessors of outline objects that keep their glyph under a general
// type: the glyph and font an element list or an outline belongs to, and
// the glyph a path decoration places.
namespace qm {

class IVariationGlyph;
class TFontCore;
class TGlyphCore;
class TOutlineBase;
class TOutlineElements;
class TPathDecoration;

// The glyph of the outline that owns the list, and that glyph's font; null
// for a list that belongs to no glyph.
TGlyphCore* GlyphOfElements(const TOutlineElements& aElements);
TFontCore* FontOfElements(const TOutlineElements& aElements);
// The glyph of the outline's layer; null for an outline of no layer or glyph.
TGlyphCore* GlyphOfOutline(const TOutlineBase& aOutline);
// The glyph the decoration places.
TGlyphCore* GlyphOfDecoration(const TPathDecoration& aDecoration);
// Links the glyph and keeps its present name as the stored one (an empty
// name for a null glyph).
void SetDecorationGlyph(TPathDecoration& aDecoration, IVariationGlyph* aGlyph);

}  // namespace qm
