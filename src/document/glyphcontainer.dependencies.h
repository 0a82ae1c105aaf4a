#pragma once
// What a glyph's meaning depends on besides itself: the class a spacing
// accent's character gives it, the script it is used with, and the
// component positioning run on the glyph.
#include <cstdint>
#include <functional>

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
// and the glyphs' pass states are cleared, then (with the document's
// automatic linked metrics) the linked-metrics pass; nothing for a
// read-only document.
void ProcessAutoAttach(TFontContainer& aFont);
// Sweeps over the changing glyphs until one updates nothing: a glyph whose
// components (nested ones too) are all settled brings its linked metrics up
// to date and becomes changed, so metrics follow from the innermost
// components outwards. Glyphs in a component cycle stay changing; every
// sweep settles a glyph or ends the pass, so it ends.
void UpdateLinkedMetricsPass(TFontContainer& aFont);

// The main outline's component glyphs become composite members, the colour
// layers' glyphs colour members; decorations named after a glyph take it.
void UpdateGlyphMemberFlags(TGlyphContainer& aGlyph);
// Clears the member flags of all glyphs, then sets them again, and marks
// the targets of the variation sequences.
void UpdateGlyphMemberFlags(TFontContainer& aFont);
// The same, where the outlines (components and decorations) are looked at
// only for the glyphs aOutlinesMayName answers true for: a caller that knows
// which glyphs have neither spares the walk over the others' layers. Colour
// layers count for every glyph.
void UpdateGlyphMemberFlags(TFontContainer& aFont, const std::function<bool(const TGlyphContainer&)>& aOutlinesMayName);
// The first untransformed component of the default master whose glyph has
// the same advance width carries the use-my-metrics flag, no other. A
// composite whose members all carry the flags a font stated keeps them as
// they are while every flagged member's glyph still has the composite's
// advance width.
void UpdateUseMyMetrics(TGlyphContainer& aGlyph);
void UpdateUseMyMetrics(TFontContainer& aFont);
// A master layer's component or a colour layer's glyph is marked "used by".
bool ContainsMarkedComponent(TGlyphContainer& aGlyph);
// Position by position, the master layers' components take the smart
// coordinates of aSource's components.
void CopySmartCoordinatesFrom(TGlyphContainer& aGlyph, TGlyphContainer& aSource);

bool HasColorMetricsIssues(TGlyphContainer& aGlyph);
// A glyph in use whose layers report issues, or the no-break space whose
// advance differs from the space's.
bool HasOutlineMetricsIssues(TGlyphContainer& aGlyph);
// Whether an empty glyph should show a placeholder; fills the glyph's
// fallback code point and sample text.
bool MissingOutlines(TGlyphContainer& aGlyph);

}  // namespace qm
