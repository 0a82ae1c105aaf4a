#pragma once
// Glyphs and contours on the clipboard: copied from one font and pasted into
// this or another font, also of another running copy of the program. A copy
// places the program's own formats (utils.clipboardformats) beside plain text
// and the EPS and SVG of the outline for drawing programs; every clipboard
// access goes through the UI service, which opens the clipboard once per
// command and closes it in every case. Pastes are undoable edits.
//
// Font identification (little-endian): Int32 version 7, UInt32 font id of
// the open source document, UInt16 its units per em, Boolean variable font.
// Selection: Int32 version 7, Int32 count, Int32 glyph indexes.
// Glyph data: the glyph exchange block (glyphexchangeblock.h).
// Contour data: Int32 version 11, Int32 element count N, N records (the
// element in its universal form, Int32 byte count of the rest of the record,
// Int32 count M of decomposed elements, 0 for a path, and for a component M
// plain elements each in the universal form and followed by its mask byte),
// N mask bytes, then the path decorations of the copied elements with their
// element indexes counted in the copy (an empty list when the layer has no
// decorations). A paste creates a component only when the target font has
// its base glyph and the component would not make a target glyph use
// itself; otherwise the decomposed elements arrive in its place.
// The glyph copy places the same layout for the whole edited layer.
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "geometry/geometry.composites.h"

namespace qm {

class Exception;
class TBaseGlyphLayer;
class TGlyphContainer;
class TGlyphLayerNew;
class TStream;
class TTrueTypeFontManager;

inline constexpr int32_t kClipboardFontIdVersion = 7;
inline constexpr int32_t kClipboardContourVersion = 11;

// What the paste special dialog chose.
struct TPasteSpecialChoice {
  TPasteDestination Destination = TPasteDestination::pdSelection;
  TGlyphPropertyFlags GlyphFlags;
  TMetricsPropertyFlags MetricsFlags;
  TCharacterPropertyFlag CharacterFlag = TCharacterPropertyFlag::cpfNone;
};

// The paste special dialog, as the window's UI service offers it beside
// IUIService; without it Paste Special does nothing.
class IPasteSpecialDialog {
 public:
  virtual ~IPasteSpecialDialog() = default;
  // Starts from aChoice; false when cancelled.
  virtual bool ShowPasteSpecial(bool aSourceIsVariable, TPasteSpecialChoice& aChoice) = 0;
};

class TClipboardCommands {
 public:
  explicit TClipboardCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // ---- glyphs
  // Unnamed and duplicate glyphs travel under unique names; the document
  // keeps its own.
  void CopySelectedGlyphs();
  void CutSelectedGlyphs();
  bool CanDeleteSelectedGlyphs();
  void PasteSelectedGlyphs(bool aPasteSpecial);
  // The copied glyphs as components of every layer of the selected glyphs,
  // or as colour layers of the one selected glyph.
  void PasteSelectedGlyphsToGlyph(bool aAsColorMembers);
  void ActionOutlineAddGlyphMembers(const std::vector<int32_t>& aGlyphList, const QString& aCaption);

  // ---- contours of the edited layer
  // False when there was nothing to copy from (no single glyph or layer).
  bool CopySelectedContours();
  // Deletes only what it copied.
  void CutSelectedContours();
  void PasteSelectedContours();
  void PasteSelectedContoursToGlyphLayer(TSelectionTarget aTarget);
  void SaveSelectedContoursToStream(TStream& aStream, TBaseGlyphLayer* aLayer);
  void SaveGlyphContoursToStream(TStream& aStream, TBaseGlyphLayer* aLayer);
  void LoadSelectedContoursFromStream(TStream& aStream, TSelectionTarget aTarget);

  // ---- what the commands work on
  // The glyph when exactly one is selected.
  TGlyphContainer* GetSelectedGlyph() const;
  // That glyph's master layer at the selected layer instance.
  TGlyphLayerNew* GetSelectedGlyphLayer() const;
  // The auxiliary layer when set, else GetSelectedGlyphLayer.
  TGlyphLayerNew* GetEditedLayer() const;

  // The parts of a contour block: element records with their decomposed
  // stand-ins, mask flags, decorations of the elements given (sorted).
  static void WriteContourBlock(TStream& aStream, TBaseGlyphLayer* aLayer, const std::vector<int32_t>& aElements);

 private:
  void CopyGlyphsToClipboard();
  void PutIdentification();
  void PutOutlineTexts(TBaseGlyphLayer* aLayer, bool aWholeLayer);
  void ShowError(const QString& aText);
  // The invalid-data message with the reader's own.
  void ShowReadError(const Exception& aError);

  TTrueTypeFontManager& fManager;
};

}  // namespace qm
