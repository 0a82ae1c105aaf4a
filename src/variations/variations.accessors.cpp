#include "variations/variations.accessors.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"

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

TGlyphContainer* GlyphOfOutline(const TOutlineBase& aOutline) {
  const TBaseGlyphLayer* layer = aOutline.Parent();
  return layer ? layer->Glyph() : nullptr;
}

TOpenTypeFeatureSet* FeatureSetOfFont(TFontContainer* aFont) { return aFont ? &aFont->FeatureSet() : nullptr; }

TGlyphContainer* GlyphOfDecoration(const TPathDecoration& aDecoration) { return aDecoration.Glyph; }

void SetDecorationGlyph(TPathDecoration& aDecoration, TGlyphContainer* aGlyph) {
  aDecoration.Glyph = aGlyph;
  aDecoration.SetGlyphName(aGlyph ? aGlyph->Name() : QString());
}

}  // namespace qm
