// The document's palettes and colour layers: the chosen palette and entry,
// entry insertion and deletion that keep every palette and colour layer in
// step, and the font-wide colour conversions.
#include "document/fontcontainer.h"

namespace qm {

namespace {

// Keeps the selected palette and entry usable, edits all palettes and the glyphs' colour layers
// together, and converts layers to SVG. Layers refer to colours by entry number, so inserting or
// deleting a colour must change each palette and shift the numbers in each glyph. The two
// selection indexes are repaired when read, not when palettes change. This blue is the colour
// whose closest palette entry serves as the default choice.
constexpr TAlphaColor kOpaqueBlue = 0xFF0000FFu;

}  // namespace

int32_t TFontContainer::ColorPaletteIndex() {
  // An index left over from a deleted palette falls back to 0 and is stored that way. With no
  // palettes the result is also 0, so 0 does not prove that a palette exists.
  if (!fPalettes->ValidIndex(fColorPaletteIndex)) fColorPaletteIndex = 0;
  return fColorPaletteIndex;
}

void TFontContainer::SetColorPaletteIndex(int32_t aValue) {
  if (aValue == ColorPaletteIndex()) return;
  // The bracket makes listeners hear of the change when it closes. The entry setter below has none
  // and stays silent.
  BeginUpdate();
  fColorPaletteIndex = aValue;
  FontSettingsChanged();
  EndUpdate(true);
}

int32_t TFontContainer::ColorPaletteEntryIndex() {
  if (!fPalettes->ValidEntryIndex(fColorPaletteEntryIndex)) fColorPaletteEntryIndex = 0;
  return fColorPaletteEntryIndex;
}

void TFontContainer::SetColorPaletteEntryIndex(int32_t aValue) {
  if (aValue != ColorPaletteEntryIndex()) fColorPaletteEntryIndex = aValue;
}

int32_t TFontContainer::ResetColorPaletteSelection() {
  fColorPaletteIndex = 0;
  // Without a palette there is nothing to choose: the selection is none.
  fColorPaletteEntryIndex = fPalettes->IsEmpty() ? -1 : fPalettes->Items(0)->FindClosestColor(kOpaqueBlue);
  return fColorPaletteEntryIndex;
}

void TFontContainer::AddDefaultPalette() {
  fPalettes->Add()->Assign(*TPalettesList::CreateDefaultPalette());
}

void TFontContainer::InitPalette() {
  if (fPalettes->IsEmpty()) AddDefaultPalette();
  ResetColorPaletteSelection();
}

TFontPalette* TFontContainer::InsertPalette(int32_t aIndex) { return fPalettes->Insert(aIndex); }

void TFontContainer::DeletePalette(int32_t aIndex) { fPalettes->Delete(aIndex); }

// An index equal to the entry count is allowed and appends. After an insertion at 2, a layer that
// used entry 2 uses 3 and keeps its colour.
void TFontContainer::InsertPaletteColor(int32_t aIndex, TAlphaColor aColor) {
  // Checked against every palette before any changes.
  for (int i = 0; i < fPalettes->Count(); ++i)
    if (aIndex < 0 || aIndex > fPalettes->Items(i)->Count()) RaiseListIndexError(aIndex);
  for (int i = 0; i < fPalettes->Count(); ++i) fPalettes->Items(i)->Insert(aIndex, aColor);
  for (TGlyphContainer* glyph : *this)
    if (TColorGlyphs* layers = glyph->ColorGlyphsIfExists()) layers->ShiftEntryIndexes(aIndex, 1);
}

void TFontContainer::DeletePaletteColor(int32_t aIndex) {
  // All palettes are checked first, so a bad index leaves palettes and layers as they were.
  for (int i = 0; i < fPalettes->Count(); ++i) CheckListIndex(aIndex, fPalettes->Items(i)->Count());
  // Shifting starts behind the deleted entry: deleting 2 turns 3 into 2 and leaves 0 and 1 alone.
  for (TGlyphContainer* glyph : *this)
    if (TColorGlyphs* layers = glyph->ColorGlyphsIfExists()) layers->ShiftEntryIndexes(aIndex + 1, -1);
  for (int i = 0; i < fPalettes->Count(); ++i) fPalettes->Items(i)->Delete(aIndex);
}

// Adds to aGlyphs without clearing it, and goes through the whole font so that the list is
// complete.
bool TFontContainer::ColorInUse(int32_t aIndex, TGlyphContainerList& aGlyphs) {
  bool found = false;
  for (TGlyphContainer* glyph : *this)
    if (glyph->UsesColor(aIndex)) {
      aGlyphs.Add(glyph);
      found = true;
    }
  return found;
}

// The first glyph in font order that uses the target as a layer decides the entry; without one,
// the entry closest to blue is returned. A first palette must exist.
int32_t TFontContainer::GetBestColorIndex(int32_t aGlyphIndex) {
  const int32_t result = fPalettes->Items(0)->FindClosestColor(kOpaqueBlue);
  const TGlyphContainer* target = Items(aGlyphIndex);
  for (TGlyphContainer* glyph : *this)
    for (const TColorGlyph& c : glyph->ColorGlyphs())
      if (c.fGlyph == target) return c.fPaletteEntryIndex;
  return result;
}

void TFontContainer::AddColorLayer(int32_t aBaseGlyphIndex, int32_t aLayerGlyphIndex, int32_t aPaletteEntryIndex) {
  // The layer index is checked before the base glyph's layers are opened for editing.
  CheckListIndex(aLayerGlyphIndex, Count());
  Items(aBaseGlyphIndex)->EditColorGlyphs().Add(Items(aLayerGlyphIndex), aPaletteEntryIndex);
}

void TFontContainer::ClearColorGlyphs() {
  for (TGlyphContainer* glyph : *this) glyph->ClearColorGlyphs();
}

void TFontContainer::RemoveDeletedGlyphsFromColor() {
  for (TGlyphContainer* glyph : *this) glyph->RemoveDeletedGlyphsFromColor();
}

void TFontContainer::ConvertCOLRtoSVG(bool aIncludePalette, bool aSingleLine) {
  // A 32nd of the em, rounded down: 64 for 2048 units, 31 for 1000.
  const int32_t strokeWidth = fGlobalMetrics->fUnitsPerEm / 32;
  const int32_t palette = ColorPaletteIndex();
  for (TGlyphContainer* glyph : *this)
    if (!glyph->HasColorSVG())
      glyph->ConvertCOLRtoSVG(aIncludePalette, aSingleLine, strokeWidth, palette);
}

}  // namespace qm
