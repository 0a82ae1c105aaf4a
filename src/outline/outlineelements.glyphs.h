#pragma once
// What the element list asks of the document about the glyphs its components
// place: one narrow seam, so that the element code speaks of IMemberGlyph and
// only this unit knows the document's glyph and font classes.
#include <QString>
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "geometry/geometry.composites.h"

namespace qm {

class TOutlineElements;
class TGlyphCore;

namespace outlineglyphs {

// The glyph as a member reference (null stays null).
IMemberGlyph* AsMemberGlyph(TGlyphCore* aGlyph);
// Both lists belong to the same font (also when neither belongs to one).
bool SameFont(const TOutlineElements& aList, const TOutlineElements& aOther);
// The glyph at aIndex of the list's font; an index beyond the glyph list
// raises the list's index error. Null when the list belongs to no font.
IMemberGlyph* GlyphAtIndex(const TOutlineElements& aList, uint32_t aIndex);
// The same, null for an index the font does not have.
IMemberGlyph* ValidGlyphAtIndex(const TOutlineElements& aList, int64_t aIndex);
// The glyph of exactly that name in the list's font, or null.
IMemberGlyph* GlyphByName(const TOutlineElements& aList, const QString& aName);
// The glyph cannot be placed in the list: it is the list's own glyph or uses it.
bool UsesListGlyph(IMemberGlyph* aGlyph, const TOutlineElements& aList);
// Some component of aList, or of the main outlines of their glyphs down the
// members, names the glyph of that index; a member that leads back to a list
// whose walk is open (a cycle) counts as use. Each list is walked once.
bool ElementsUseGlyph(const TOutlineElements& aList, int aGlyphIndex);
// The glyph's main outline exists and is empty.
bool MainOutlineIsEmpty(IMemberGlyph* aGlyph);
bool HasChangedDependancy(IMemberGlyph* aGlyph);
bool HasMemberChanges(IMemberGlyph* aGlyph);
TGlyphContainerStates GlyphStates(IMemberGlyph* aGlyph);
// The states of every glyph the lists use as a component, followed down
// through those glyphs' layers, each glyph once per call: shared members are
// met once and a cycle of components ends.
TGlyphContainerStates ChangingDependencyStates(std::vector<const TOutlineElements*> aLists);
// The glyph's flags hold gfUsedBy.
bool IsMarkedUsedBy(IMemberGlyph* aGlyph);
int32_t PreferredCodePoint(IMemberGlyph* aGlyph);

}  // namespace outlineglyphs
}  // namespace qm
