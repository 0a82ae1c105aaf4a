#pragma once
// What a glyph's meaning depends on besides itself: the class a spacing
// accent's character gives it, the script it is used with, and the
// component positioning run on the glyph.
#include <cstdint>

#include "fontdata/fontdata.scripttags.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TFontContainer;
class TGlyphContainer;

// gotMark for a spacing accent or a compatibility form of a nonspacing mark
// (U+0060, U+02C6, U+02C7, or space plus a nonspacing mark), else gotUnassigned.
TGlyphOpenTypeType SpacingAccentOTType(int32_t aCodePoint);

// The script of the preferred code point, else the combined scripts of the
// name's ligature parts; ScriptUnknown when none is known.
TOpenTypeScriptTag GlyphScript(TGlyphContainer& aGlyph);
// The preferred code point has that script or lies in a block of marks
// used with it.
bool UsedWithScript(TGlyphContainer& aGlyph, TOpenTypeScriptTag aScript);
// Whether aGlyph (a mark) may be used with the base aBase.
bool UsedWithScriptOf(TGlyphContainer& aGlyph, TGlyphContainer& aBase);

// Lays out the glyph's components by their anchors once per pass (the
// glyph's gsAutoAttachProcessed state), with its own anchors locked
// meanwhile, then brings its linked metrics up to date.
void DoPositionGlyphMembers(TGlyphContainer& aGlyph);
// Every glyph with automatic attachment, after the anchors' internal flags
// and the glyphs' pass states are cleared; nothing for a read-only document.
void ProcessAutoAttach(TFontContainer& aFont);

}  // namespace qm
