#pragma once
// Typed accessors between model objects whose references are kept under a
// general type: the font's feature set, the glyph a composite member or a
// path decoration places, and the glyph and font an outline or its element
// list belongs to.
#include "foundation/utils.exceptions.h"
#include "geometry/geometry.composites.h"

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TOpenTypeFeatureSet;
class TOutlineBase;
class TOutlineElements;
class TPathDecoration;

// The member's glyph as a document glyph; null stays null, a reference of
// another class raises EInvalidCast.
QM_DECLARE_EXCEPTION(EInvalidCast, Exception)
TGlyphContainer* GlyphOfMember(const TCompositeMember& aMember);
// Sets the referenced glyph only.
void SetMemberGlyph(TCompositeMember& aMember, TGlyphContainer* aGlyph);
// Sets the referenced glyph and keeps its present index in GlyphIndexOrg.
void SetMemberGlyphAndIndex(TCompositeMember& aMember, TGlyphContainer* aGlyph);
// The glyph of the outline that owns the list, and that glyph's font; null
// for a list that belongs to no glyph.
TGlyphContainer* GlyphOfElements(const TOutlineElements& aElements);
TFontContainer* FontOfElements(const TOutlineElements& aElements);
// The glyph of the outline's layer; null for an outline of no layer or glyph.
TGlyphContainer* GlyphOfOutline(const TOutlineBase& aOutline);
// The font's feature set; null for a null font.
TOpenTypeFeatureSet* FeatureSetOfFont(TFontContainer* aFont);
// The glyph the decoration places.
TGlyphContainer* GlyphOfDecoration(const TPathDecoration& aDecoration);
// Links the glyph and keeps its present name as the stored one (an empty
// name for a null glyph).
void SetDecorationGlyph(TPathDecoration& aDecoration, TGlyphContainer* aGlyph);

}  // namespace qm
