#pragma once
// Typed accessors between model objects whose references are kept under a
// general type: the glyph a composite member places and the font's feature
// set. They reach the document's glyph and font through IVariationGlyph and
// IVariationFont; the accessors of a glyph's layers are in
// variations.layerinterpolators.h, those of outline elements, outlines and
// path decorations in outline/outlineaccessors.h.
#include "foundation/utils.exceptions.h"
#include "geometry/geometry.composites.h"

namespace qm {

class IVariationFont;
class IVariationGlyph;
class TGlyphCore;
class TOpenTypeFeatureSet;

// The member's glyph as a document glyph; null stays null, a reference of
// another class raises EInvalidCast.
QM_DECLARE_EXCEPTION(EInvalidCast, Exception)
TGlyphCore* GlyphOfMember(const TCompositeMember& aMember);
// Sets the referenced glyph only.
void SetMemberGlyph(TCompositeMember& aMember, IVariationGlyph* aGlyph);
// Sets the referenced glyph and keeps its present index in GlyphIndexOrg.
void SetMemberGlyphAndIndex(TCompositeMember& aMember, IVariationGlyph* aGlyph);
// The font's feature set; null for a null font.
TOpenTypeFeatureSet* FeatureSetOfFont(IVariationFont* aFont);

}  // namespace qm
