// The document side of the element list's glyph questions. A list reaches its
// font through the glyph of its owning outline; a list without one belongs to
// no font, finds no glyph by name or index, and nothing can use its glyph.
#include "outline/outlineelements.glyphs.h"

#include <memory>
#include <typeinfo>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.text.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

TFontContainer* FontOf(const TOutlineElements& aList) {
  TGlyphContainer* glyph = aList.Glyph();
  return glyph ? glyph->FontContainer() : nullptr;
}

// A member's glyph is a document glyph but in tests: its type is compared
// first, which costs a tenth of the cast that finds it.
TGlyphContainer* AsGlyph(IMemberGlyph* aGlyph) {
  if (aGlyph && typeid(*aGlyph) == typeid(TGlyphContainer)) return static_cast<TGlyphContainer*>(aGlyph);
  return dynamic_cast<TGlyphContainer*>(aGlyph);
}

}  // namespace

QString TOutlineElements::GenerateGlyphName() const {
  std::unique_ptr<TComplexGlyphName> name;
  for (const TOutlineElement* e : fItems) {
    const TOutlineComponent* c = e->AsComponent();
    if (!c) continue;
    IMemberGlyph* glyph = c->Component().Glyph();
    if (!glyph) return QString();
    const QString part = DefaultGlyphNameOfCodepointEx(outlineglyphs::PreferredCodePoint(glyph), glyph->GlyphName());
    if (!name)
      name = std::make_unique<TComplexGlyphName>(part);
    else if (!name->AddGlyph(part))
      return QString();
  }
  return name ? name->GlyphName() : QString();
}

namespace outlineglyphs {

IMemberGlyph* AsMemberGlyph(TGlyphContainer* aGlyph) { return aGlyph; }

bool SameFont(const TOutlineElements& aList, const TOutlineElements& aOther) { return FontOf(aList) == FontOf(aOther); }

IMemberGlyph* GlyphAtIndex(const TOutlineElements& aList, uint32_t aIndex) {
  TFontContainer* font = FontOf(aList);
  if (!font) return nullptr;
  if (aIndex >= static_cast<uint32_t>(font->Count())) RaiseListIndexError(aIndex);
  return font->Items(static_cast<int32_t>(aIndex));
}

IMemberGlyph* ValidGlyphAtIndex(const TOutlineElements& aList, int64_t aIndex) {
  TFontContainer* font = FontOf(aList);
  if (!font || aIndex < 0 || aIndex >= font->Count()) return nullptr;
  return font->Items(static_cast<int32_t>(aIndex));
}

IMemberGlyph* GlyphByName(const TOutlineElements& aList, const QString& aName) {
  TFontContainer* font = FontOf(aList);
  TGlyphContainer* glyph = nullptr;
  if (!font || !font->GlyphByName(aName, glyph)) return nullptr;
  return glyph;
}

bool UsesListGlyph(IMemberGlyph* aGlyph, const TOutlineElements& aList) {
  const TGlyphContainer* own = aList.Glyph();
  if (!aGlyph || !own) return false;
  if (const TGlyphContainer* glyph = AsGlyph(aGlyph)) return glyph->UsesGlyph(own->GlyphIndex());
  return aGlyph->GlyphIndex() == own->GlyphIndex();
}

bool OutlineUsesGlyph(IMemberGlyph* aGlyph, int aGlyphIndex) {
  const TGlyphContainer* glyph = AsGlyph(aGlyph);
  TOutlineBase* main = glyph ? glyph->MainOutline() : nullptr;
  return main && main->UsesGlyph(aGlyphIndex);
}

bool MainOutlineIsEmpty(IMemberGlyph* aGlyph) {
  const TGlyphContainer* glyph = AsGlyph(aGlyph);
  TOutlineBase* main = glyph ? glyph->MainOutline() : nullptr;
  // Every element is a path or a component: an outline without elements is
  // empty, and its views need not be built to tell.
  return main && main->Elements().IsEmpty();
}

bool HasChangedDependancy(IMemberGlyph* aGlyph) {
  TGlyphContainer* glyph = AsGlyph(aGlyph);
  return glyph && glyph->HasChangedDependancy();
}

bool HasMemberChanges(IMemberGlyph* aGlyph) {
  TGlyphContainer* glyph = AsGlyph(aGlyph);
  return glyph && glyph->HasMemberChanges();
}

TGlyphContainerStates GlyphStates(IMemberGlyph* aGlyph) {
  const TGlyphContainer* glyph = AsGlyph(aGlyph);
  return glyph ? glyph->States() : TGlyphContainerStates{};
}

bool IsMarkedUsedBy(IMemberGlyph* aGlyph) {
  const TGlyphContainer* glyph = AsGlyph(aGlyph);
  return glyph && glyph->HasFlag(TGlyphContainerFlag::gfUsedBy);
}

int32_t PreferredCodePoint(IMemberGlyph* aGlyph) {
  TGlyphContainer* glyph = AsGlyph(aGlyph);
  return glyph ? glyph->PreferredCodePoint() : -1;
}

}  // namespace outlineglyphs
}  // namespace qm
