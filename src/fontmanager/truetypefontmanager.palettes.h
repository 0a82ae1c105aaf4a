#pragma once
// The font's colour palettes and its colour glyphs as the palette panel, the
// glyph editor and the SVG editor change them: palette files, palettes and
// colours added, deleted and changed, the palette entry and stacking order of
// a glyph's colour layers, glyphs added as colour layers, and a glyph's SVG
// colour document to and from files and the clipboard. Each change is one
// undo step; the SVG documents change through the colour SVG action.
//
// Palette file ".cpal": "cpal", UInt16 version (2 written, 0 to 2 read),
// UInt16 colours per palette, UInt16 palette count (big-endian), then the
// palettes: version 2 records (UInt32 colour count, foreground, background
// and the colours, little-endian), older ones big-endian with system colours
// for foreground and background.
// Steps (big-endian but the palette records): "Load Palettes" the palette
// list before; "Add Palette" the new index and the active index before
// (redeleting it reads both); "Delete Palette" the active index, the deleted
// index, the palette and the index its redo makes active (0xFFFF: as the
// deletion rule gives); "Add Color" the new colour
// index; "Delete Color" the index and per palette its colour there; colour
// changes the kind (0 foreground, 1 background, 2 colour), palette index,
// colour index and the previous colour; "Set Palette Index" the glyph, the
// selection of colour layers (little-endian) and per layer its previous
// entry; added colour layers the glyph and their selection; the stacking
// order the glyph, the new and the old position.
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/utils.colors.h"

namespace qm {

class TMemoryStream;
class TStream;
class TTrueTypeFontManager;
enum class TOrderAction : uint8_t;

class TPaletteCommands {
 public:
  explicit TPaletteCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // ---- palette files
  void LoadPalettesFromFile();
  // The file's palettes replace the font's as one step; a file that cannot
  // serve (another format or version, fewer colours than the font's, damaged)
  // changes nothing and is reported. True when loaded.
  bool LoadPalettesFromFilePerform(const QString& aFileName);
  void SavePalettesToFile();
  void SavePalettesToFilePerform(const QString& aFileName);

  // ---- palettes and colours
  void AddNewPalette();
  void DeleteActivePalette();
  // The index of the new colour; -1 when there are no palettes.
  int32_t AddNewPaletteColor();
  void DeletePaletteColor(int32_t aIndex);
  void SetPaletteForegroundColor(int32_t aPaletteIndex, TAlphaColor aColor);
  void SetPaletteBackgroundColor(int32_t aPaletteIndex, TAlphaColor aColor);
  void SetPaletteColor(int32_t aPaletteIndex, int32_t aColorIndex, TAlphaColor aColor);

  // ---- colour layers of a glyph
  // -1 stands for the text foreground (65535).
  void ApplyColorPaletteIndex(int32_t aGlyphIndex, int32_t aMemberIndex, int32_t aPaletteIndex);
  void AddColorGlyphMembers(int32_t aGlyphIndex, const std::vector<int32_t>& aGlyphs, const QString& aText);
  void ColorGlyphOrder(int32_t aGlyphIndex, TOrderAction aOrderAction);

  // ---- SVG colour documents
  void ColorSVGSaveToFile(int32_t aGlyphIndex);
  void ColorSVGLoadFromFile(int32_t aGlyphIndex);
  void ColorSVGLoadFromFilePerform(int32_t aGlyphIndex, const QString& aFileName);
  void ColorSVGLoadFromStream(int32_t aGlyphIndex, TStream& aStream);
  void SetColorSVGFromStream(const QString& aCaption, int32_t aGlyphIndex, TStream& aStream);
  void CopyGlyphAsColor(int32_t aGlyphIndex);
  void CutGlyphAsColor(int32_t aGlyphIndex);
  void ImportGlyphColorFromClipBoard(int32_t aGlyphIndex);
  void ImportSVGAsColorFromClipBoard(int32_t aGlyphIndex);

  // ---- replays
  static void RestoreDeletedPalette(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RedeletePalette(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RestoreDeletedPaletteColor(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void RedeletePaletteColor(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void ReplayPaletteColor(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void ReplayColorPaletteIndex(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  // Moves a colour layer (glyph, from, to) and selects it at its new place.
  static void ReplayColorLayerOrder(TTrueTypeFontManager& aManager, TMemoryStream& aStream);

 private:
  // The palette at aIndex deleted; aActiveAfter becomes active, or with
  // kActiveByRule the active index stays (the last palette past the end).
  static constexpr uint16_t kActiveByRule = 0xFFFF;
  static void DeletePaletteStep(TTrueTypeFontManager& aManager, int32_t aIndex, uint16_t aActiveAfter);
  static void DeletePaletteColorStep(TTrueTypeFontManager& aManager, int32_t aIndex);
  void SetPaletteColorStep(const QString& aCaption, uint16_t aKind, int32_t aPaletteIndex, int32_t aColorIndex,
                           TAlphaColor aColor);
  void ColorLayerOrderStep(int32_t aGlyphIndex, const QString& aCaption, int32_t aFrom, int32_t aTo);
  void ShowError(const QString& aText);

  TTrueTypeFontManager& fManager;
};

}  // namespace qm
