#pragma once
// Typed accessors between model objects whose references are kept under a
// general type: the glyph a composite member places, and the glyph and font
// an outline's element list belongs to.
#include "foundation/utils.exceptions.h"
#include "geometry/geometry.composites.h"

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TOutlineElements;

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

}  // namespace qm
