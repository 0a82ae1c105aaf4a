#pragma once
// What a change of the design space tells the glyphs shown at it: enabling a
// layer or moving the masters changes what every glyph shows. The count of
// glyph edits lives with the outlines (outline/glyphedits.h), which install
// their counter here when they are linked in; without them nothing counts.
namespace qm {

using TVariationEditHook = void (*)();

// Called where such a change is made.
void NoteVariationEdit();
// Set once, before any change is noted.
void SetVariationEditHook(TVariationEditHook aHook);

}  // namespace qm
