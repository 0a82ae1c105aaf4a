/*
 * Resolves general glyph and font references to their document types, and passes glyph references
 * on to composite members.
 */
#include "variations/variations.accessors.h"

#include "variations/variations.glyphs.h"

namespace qm {

TGlyphCore* GlyphOfMember(const TCompositeMember& aMember) {
  IMemberGlyph* glyph = aMember.Glyph();
  if (!glyph) return nullptr;
  // A glyph core (most members) is a variation glyph: no search of its bases.
  auto* result = glyph->IsGlyphCore() ? static_cast<IVariationGlyph*>(glyph) : dynamic_cast<IVariationGlyph*>(glyph);
  // A failed cast raises instead of answering null, so a wrong class is not mistaken for a member
  // without a glyph.
  if (!result) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return result->VariationGlyphContainer();
}

void SetMemberGlyph(TCompositeMember& aMember, IVariationGlyph* aGlyph) { aMember.SetGlyph(aGlyph); }

void SetMemberGlyphAndIndex(TCompositeMember& aMember, IVariationGlyph* aGlyph) { aMember.SetGlyphAndIndex(aGlyph); }

TOpenTypeFeatureSet* FeatureSetOfFont(IVariationFont* aFont) { return aFont ? &aFont->VariationFeatureSet() : nullptr; }

}  // namespace qm
