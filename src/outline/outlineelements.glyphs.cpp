// The document side of the element list's glyph questions. A list reaches a
// font only through the glyph of its owning outline; a list without one
// (every temporary list) belongs to no font, so it finds no glyph by name or
// index and nothing it holds can use its glyph.
#include "outline/outlineelements.glyphs.h"

#include "document/glyphcontainer.h"
#include "outline/outlineelements.h"

namespace qm {

QString TOutlineElements::GenerateGlyphName() const { return QString(); }

namespace outlineglyphs {

IMemberGlyph* AsMemberGlyph(TGlyphContainer* aGlyph) { return dynamic_cast<IMemberGlyph*>(aGlyph); }

bool SameFont(const TOutlineElements& aList, const TOutlineElements& aOther) {
  return aList.Glyph() == nullptr && aOther.Glyph() == nullptr;
}

IMemberGlyph* GlyphAtIndex(const TOutlineElements& aList, uint32_t aIndex) {
  (void)aList;
  (void)aIndex;
  return nullptr;
}

IMemberGlyph* ValidGlyphAtIndex(const TOutlineElements&, int64_t) { return nullptr; }
IMemberGlyph* GlyphByName(const TOutlineElements&, const QString&) { return nullptr; }
bool UsesListGlyph(IMemberGlyph*, const TOutlineElements&) { return false; }
bool OutlineUsesGlyph(IMemberGlyph*, int) { return false; }
bool MainOutlineIsEmpty(IMemberGlyph*) { return false; }
bool HasChangedDependancy(IMemberGlyph*) { return false; }
bool HasMemberChanges(IMemberGlyph*) { return false; }
TGlyphContainerStates GlyphStates(IMemberGlyph*) { return {}; }
bool IsMarkedUsedBy(IMemberGlyph*) { return false; }
int32_t PreferredCodePoint(IMemberGlyph*) { return -1; }

}  // namespace outlineglyphs
}  // namespace qm
