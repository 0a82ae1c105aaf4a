#include "variations/variations.accessors.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/outlineelements.h"

namespace qm {

TGlyphContainer* GlyphOfMember(const TCompositeMember& aMember) {
  IMemberGlyph* glyph = aMember.Glyph();
  if (!glyph) return nullptr;
  auto* result = dynamic_cast<TGlyphContainer*>(glyph);
  if (!result) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return result;
}

void SetMemberGlyph(TCompositeMember& aMember, TGlyphContainer* aGlyph) { aMember.SetGlyph(aGlyph); }

void SetMemberGlyphAndIndex(TCompositeMember& aMember, TGlyphContainer* aGlyph) { aMember.SetGlyphAndIndex(aGlyph); }

TGlyphContainer* GlyphOfElements(const TOutlineElements& aElements) { return aElements.Glyph(); }

TFontContainer* FontOfElements(const TOutlineElements& aElements) {
  TGlyphContainer* glyph = aElements.Glyph();
  return glyph ? glyph->FontContainer() : nullptr;
}

}  // namespace qm
