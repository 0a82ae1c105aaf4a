#pragma once
// Whether a character's glyph lacks the outlines the character calls for.
namespace qm {

class TCharacterContainer;
class TGlyphContainer;

// The glyph has no layer at all; or its default-master outline has no
// outlines (own or through components) and the character is not blank or
// invisible.
bool IsIncomplete(TCharacterContainer& aChar);
// One of the glyph's code points has a character that is incomplete.
bool IsIncomplete(TGlyphContainer& aGlyph);
// The character is blank or invisible and its glyph's default-master outline is not empty.
bool IsOvercomplete(TCharacterContainer& aChar);

}  // namespace qm
