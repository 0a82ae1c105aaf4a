#pragma once
// Which glyphs use the selected glyphs as components (in a layer or a
// colour layer), and the "Used By" dialog over them.
#include <vector>

#include <cstdint>

namespace qm {

class TGlyphContainer;
class TSelectedGlyphList;
class TTrueTypeFontManager;

// In glyph order; the selected glyphs themselves only when they use another.
std::vector<TGlyphContainer*> UsingGlyphs(TTrueTypeFontManager& aManager, const TSelectedGlyphList& aSelection);
// The index of the glyph the user chose in the dialog; -1 when cancelled,
// when nothing uses the selection or when no dialog is installed.
int32_t ShowUsedBy(TTrueTypeFontManager& aManager, const TSelectedGlyphList& aSelection);

}  // namespace qm
