#pragma once
// What the layout model asks of the document, in one place: the glyph list,
// glyphs by id and name, and whether the document is read-only.
#include <QString>

#include <cstdint>

namespace qm {

class TFontCore;
class TGlyphCore;

int32_t DocumentGlyphCount(const TFontCore* aFont);
// The glyph at a valid index; raises the list's index error otherwise.
TGlyphCore* DocumentGlyph(const TFontCore* aFont, int32_t aGlyphId);
bool DocumentValidGlyphId(const TFontCore* aFont, int32_t aGlyphId);
// The glyph at aGlyphId while the document's glyph indexes are up to date;
// nullptr for an id out of range or while the indexes wait for renumbering.
TGlyphCore* DocumentGlyphWithIndex(const TFontCore* aFont, int32_t aGlyphId);
bool DocumentGlyphByName(const TFontCore* aFont, const QString& aName, TGlyphCore*& aGlyph);
bool DocumentIsReadOnly(const TFontCore* aFont);

}  // namespace qm
