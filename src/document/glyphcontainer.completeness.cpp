/*
 * Compares what a character needs to show with what its glyph's default-master outline holds,
 * reading the layers and changing nothing.
 */
#include "document/glyphcontainer.completeness.h"

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"

namespace qm {

namespace {
TOutlineBase* DefaultOutline(TGlyphContainer& aGlyph) {
  TGlyphLayerMaster* layer = aGlyph.Layers().DefaultMaster();
  return layer ? &layer->Outline() : nullptr;
}
}  // namespace

bool IsIncomplete(TCharacterContainer& aChar) {
  TGlyphContainer* glyph = aChar.Glyph();
  if (!glyph || glyph->Layers().IsEmpty()) return true;
  TOutlineBase* outline = DefaultOutline(*glyph);
  // Outlines settle the answer first, so the character is asked whether it is blank or invisible
  // only when nothing is drawn; a blank one with an empty outline is complete.
  if (outline && outline->HasOutlines()) return false;
  return !aChar.IsNonVisualChar();
}

// A glyph outside a font, or one without code points, counts as complete, since no character says
// what it should show.
bool IsIncomplete(TGlyphContainer& aGlyph) {
  TFontContainer* font = aGlyph.FontContainer();
  if (!font) return false;
  const TCharacterSelection& codepoints = aGlyph.CodePoints();
  for (int i = 0; i < codepoints.Count(); ++i) {
    TCharacterContainer* character = font->CharacterByCodepoint(codepoints[i]);
    if (character && IsIncomplete(*character)) return true;
  }
  return false;
}

bool IsOvercomplete(TCharacterContainer& aChar) {
  TGlyphContainer* glyph = aChar.Glyph();
  if (!glyph) return false;
  TOutlineBase* outline = DefaultOutline(*glyph);
  return outline && outline->GlyphType() != TGlyphType::gtEmpty && aChar.IsNonVisualChar();
}

}  // namespace qm
