#pragma once
// What the layout model asks of the document, in one place: the glyph list,
// glyphs by id and name, and whether the document is read-only.
#include <QString>

#include <cstdint>

namespace qm {

class TFontContainer;
class TGlyphContainer;

int32_t DocumentGlyphCount(const TFontContainer* aFont);
// The glyph at a valid index; raises the list's index error otherwise.
TGlyphContainer* DocumentGlyph(const TFontContainer* aFont, int32_t aGlyphId);
bool DocumentValidGlyphId(const TFontContainer* aFont, int32_t aGlyphId);
// The glyph at aGlyphId while the document's glyph indexes are up to date;
// nullptr for an id out of range or while the indexes wait for renumbering.
TGlyphContainer* DocumentGlyphWithIndex(const TFontContainer* aFont, int32_t aGlyphId);
bool DocumentGlyphByName(const TFontContainer* aFont, const QString& aName, TGlyphContainer*& aGlyph);
bool DocumentIsReadOnly(const TFontContainer* aFont);

}  // namespace qm
