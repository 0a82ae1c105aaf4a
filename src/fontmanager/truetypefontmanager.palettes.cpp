/*
 * Edits the font's palettes, glyph colour layers and SVG colour documents so that edits can be
 * undone and redone. A public method checks its arguments, opens a step with RunUndoStep, writes
 * what the reverse needs into the stream from AddReplayStep, and then changes the font. The static
 * function given to AddReplayStep later reads that stream in the same field order, adds a step of
 * its own for the opposite direction and applies the old state. Writer and reader of a record must
 * therefore change together. SVG documents go through an action run by the manager instead.
 */
#include "fontmanager/truetypefontmanager.palettes.h"

#include <QFileInfo>

#include <functional>

#include "actions/fontactions.color.h"
#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.clipboardformats.h"
#include "geometry/geometry.selections.h"

namespace qm {

namespace {

constexpr char kPaletteTag[4] = {'c', 'p', 'a', 'l'};
constexpr uint16_t kPaletteFileVersion = 2;
const QString kPaletteFilter = QStringLiteral("Palettes (*.cpal)");

// Narrows an index or count for a 16-bit field and throws instead of truncating: 65535 passes,
// while 65536 would otherwise be stored as 0 and a later replay would address the wrong item.
uint16_t CheckedUInt16(int32_t aValue, const char* aWhat) {
  if (aValue < 0 || aValue > 0xFFFF) throw FontException(QStringLiteral("%1 %2 does not fit a step").arg(aWhat).arg(aValue));
  return uint16_t(aValue);
}

// Used by the replays, which throw on a bad glyph index, whereas the public methods quietly
// return. An index read from a record that no longer fits the font means the record cannot be
// applied.
TGlyphContainer* GlyphAt(TTrueTypeFontManager& aManager, int32_t aIndex, const char* aWhere) {
  if (!aManager.FontContainer().ValidGlyphId(aIndex))
    throw FontException(QStringLiteral("%1: no glyph %2").arg(aWhere).arg(aIndex));
  return aManager.FontContainer().Items(aIndex);
}

// The returned pointer refers to the palette inside the font's list, so DeletePaletteStep has to
// save from it before it deletes that palette.
TFontPalette* PaletteAt(TFontContainer& aFont, int32_t aIndex, const char* aWhere) {
  if (!aFont.Palettes().ValidIndex(aIndex))
    throw FontException(QStringLiteral("%1: no palette %2").arg(aWhere).arg(aIndex));
  return aFont.Palettes()[aIndex];
}

}  // namespace

void TPaletteCommands::ShowError(const QString& aText) { fManager.UI().ShowMessage(aText, TMsgDlgType::mtError); }

// ---- palette files

void TPaletteCommands::LoadPalettesFromFile() {
  TFileChoice choice;
  choice.Caption = QStringLiteral("Load Palettes");
  choice.Filter = kPaletteFilter;
  QString fileName;
  if (!fManager.UI().ChooseFile(choice, fileName)) return;
  LoadPalettesFromFilePerform(fileName);
}

// Works in two phases: the whole file is read and checked in the local list first, and the font is
// touched only afterwards. That is why an early return needs no rollback.
bool TPaletteCommands::LoadPalettesFromFilePerform(const QString& aFileName) {
  TFontContainer& font = fManager.FontContainer();
  TMemoryStream file;
  file.LoadFromFile(aFileName);
  TPalettesList loaded;
  uint16_t version = 0;
  try {
    char tag[4] = {};
    file.RequireRemaining(4, "palette tag");
    file.ReadBuffer(tag, 4);
    if (memcmp(tag, kPaletteTag, 4) != 0) {
      ShowError(QStringLiteral("Unknown Palette Format."));
      return false;
    }
    version = ReadUInt16BE(file);
    // Versions 0, 1 and 2 go on to the loader; 3 or higher is refused before any further field is
    // read.
    if (version > kPaletteFileVersion) {
      ShowError(QStringLiteral("Unsupported Palette Format."));
      return false;
    }
    const uint16_t colors = ReadUInt16BE(file);
    // Glyph layers refer to colours by entry index, so the entries the font has now must still
    // exist afterwards. With 8 entries in the font, a file with 6 is refused, while one with 8 or
    // 12 is accepted.
    if (colors < font.PaletteColorsCount()) {
      ShowError(QStringLiteral("Could not replace existing palettes. Please ensure the existing number of color "
                               "entries (%1) does not exceed the number of entries from file (%2).")
                    .arg(font.PaletteColorsCount())
                    .arg(colors));
      return false;
    }
    // The second argument picks the record layout: 20 for version 2 files, the same value
    // RestoreDeletedPalette uses for palettes saved in a step, and 19 for older files.
    loaded.LoadFromStream(file, version == kPaletteFileVersion ? 20 : 19);
    // Every palette must hold the colours the header promises: the font's
    // palettes all have one colour count.
    for (int i = 0; i < loaded.Count(); ++i)
      if (loaded[i]->Count() != colors)
        throw EReadError(QStringLiteral("Palette %1 holds %2 colours, the file promises %3")
                             .arg(i)
                             .arg(loaded[i]->Count())
                             .arg(colors));
  } catch (const EReadError& e) {
    // Only EReadError ends up here, both from short reads and from the colour count check above.
    // Other exceptions pass on to the caller.
    ShowError(QStringLiteral("The palette file is damaged: %1").arg(e.Message()));
    return false;
  }
  TMemoryStream records;
  // Writing the checked list out again turns older files into current records, so the font's own
  // loader below can be given kPaletteFileVersion whatever version the file had.
  loaded.SaveToStream(records);
  RunUndoStep(fManager, QStringLiteral("Load Palettes"), [&] {
    TMemoryStream& item = AddReplayStep(fManager, &TFontCommands::RestorePalettes);
    // The old palettes must be saved before the load replaces them, as this stream is all that
    // undo has to restore them from.
    font.SavePalettesToStream(item);
    // Writing left the position at the end, so without the rewind the font would find nothing to
    // read.
    records.SetPosition(0);
    font.LoadPalettesFromStream(records, kPaletteFileVersion);
    font.FontSettingsChanged();
  });
  return true;
}

void TPaletteCommands::SavePalettesToFile() {
  TFileChoice choice;
  choice.Caption = QStringLiteral("Save Palettes");
  choice.Filter = kPaletteFilter;
  choice.DefaultName = QStringLiteral("palettes.cpal");
  choice.Save = true;
  QString fileName;
  if (!fManager.UI().ChooseFile(choice, fileName)) return;
  // Adds the extension only when the name has none: "warm" becomes "warm.cpal", but "warm.v2"
  // stays as it is because "v2" counts as its suffix.
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".cpal");
  SavePalettesToFilePerform(fileName);
}

void TPaletteCommands::SavePalettesToFilePerform(const QString& aFileName) {
  TFontContainer& font = fManager.FontContainer();
  TMemoryStream file;
  file.WriteBuffer(kPaletteTag, 4);
  WriteUInt16BE(file, kPaletteFileVersion);
  // This count is the promise that LoadPalettesFromFilePerform later holds against each palette in
  // the file, and against the colour count of the font it loads into.
  WriteUInt16BE(file, CheckedUInt16(font.PaletteColorsCount(), "Colour count"));
  font.SavePalettesToStream(file);
  file.SaveToFile(aFileName);
}

// ---- palettes and colours

void TPaletteCommands::AddNewPalette() {
  TFontContainer& font = fManager.FontContainer();
  RunUndoStep(fManager, QStringLiteral("Add Palette"), [&] {
    TMemoryStream& item = AddReplayStep(fManager, &TPaletteCommands::RedeletePalette);
    // Both indexes are taken before Add, while the count still equals the position of the new
    // palette. The range checks below also run before Add, so an index that does not fit throws
    // with the list unchanged.
    const int32_t index = font.Palettes().Count();
    const int32_t active = font.ColorPaletteIndex();
    // Undo deletes the new palette and gives the active one back.
    WriteUInt16BE(item, CheckedUInt16(index, "Palette"));
    WriteUInt16BE(item, font.Palettes().IsEmpty() ? kActiveByRule : CheckedUInt16(active, "Palette"));
    TFontPalette* palette = font.Palettes().Add();
    // The second condition matters for an empty list: if the active index is 0, it is valid after
    // Add but names the new palette itself, which would then be assigned to itself.
    if (font.Palettes().ValidIndex(active) && active != index) palette->Assign(*font.Palettes()[active]);
    font.SetColorPaletteIndex(index);
    font.FontSettingsChanged();
  });
}

void TPaletteCommands::DeleteActivePalette() {
  TFontContainer& font = fManager.FontContainer();
  // The last remaining palette cannot be deleted this way.
  if (font.Palettes().Count() < 2) return;
  const int32_t active = font.ColorPaletteIndex();
  RunUndoStep(fManager, QStringLiteral("Delete Palette"), [&] { DeletePaletteStep(fManager, active, kActiveByRule); });
}

// Shared by the delete command, its redo and the undo of "Add Palette". Checks come first, then
// the record, then the deletion, so a failed check leaves the font as it was.
void TPaletteCommands::DeletePaletteStep(TTrueTypeFontManager& aManager, int32_t aIndex, uint16_t aActiveAfter) {
  TFontContainer& font = aManager.FontContainer();
  TFontPalette* palette = PaletteAt(font, aIndex, "Delete Palette");
  // aActiveAfter counts in the list as it will be after the deletion. With three palettes, 0 and 1
  // are accepted and 2 is refused.
  if (aActiveAfter != kActiveByRule && aActiveAfter >= font.Palettes().Count() - 1)
    throw FontException(QStringLiteral("Delete Palette: palette %1 cannot become active").arg(aActiveAfter));
  TMemoryStream& item = AddReplayStep(aManager, &TPaletteCommands::RestoreDeletedPalette);
  // Field order is fixed by RestoreDeletedPalette: active index, deleted index, palette, then the
  // index a redo makes active.
  WriteUInt16BE(item, CheckedUInt16(font.ColorPaletteIndex(), "Palette"));
  WriteUInt16BE(item, CheckedUInt16(aIndex, "Palette"));
  palette->SaveToStream(item);
  WriteUInt16BE(item, aActiveAfter);
  // The document answers palette 0 for an active index past the end; the
  // last palette is meant.
  const int32_t active = font.ColorPaletteIndex();
  // By the rule, deleting palette 2 of three while it is active leaves a count of 2, so palette 1
  // becomes active. Deleting palette 0 while it is active keeps index 0, which now names the
  // former palette 1.
  font.DeletePalette(aIndex);
  if (aActiveAfter != kActiveByRule)
    font.SetColorPaletteIndex(aActiveAfter);
  else if (active >= font.Palettes().Count())
    font.SetColorPaletteIndex(font.Palettes().Count() - 1);
  font.FontSettingsChanged();
}

void TPaletteCommands::RestoreDeletedPalette(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  aStream.SetPosition(0);
  const uint16_t active = ReadUInt16BE(aStream);
  const uint16_t index = ReadUInt16BE(aStream);
  // The count itself is allowed for both values, because the list is about to grow by one: with
  // two palettes left, a deleted palette 2 goes back to the end.
  if (index > font.Palettes().Count() || active > font.Palettes().Count())
    throw FontException(QStringLiteral("Delete Palette: palette %1 cannot be restored").arg(index));
  // The palette is read into a local so that the record is fully read before a step is added or
  // the list changes; a read that throws leaves the font untouched.
  TFontPalette palette;
  palette.LoadFromStream(aStream, 20);
  const uint16_t activeAfter = ReadUInt16BE(aStream);
  TMemoryStream& redo = AddReplayStep(aManager, &TPaletteCommands::RedeletePalette);
  WriteUInt16BE(redo, index);
  WriteUInt16BE(redo, activeAfter);
  // The insertion must come before the active index is set, since that index may name the very
  // palette being put back.
  font.InsertPalette(index)->Assign(palette);
  font.SetColorPaletteIndex(active);
  font.FontSettingsChanged();
}

void TPaletteCommands::RedeletePalette(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  aStream.SetPosition(0);
  // The index is read in its own statement because C++ does not fix the order in which arguments
  // are evaluated. Two reads inside the call could swap the two values.
  const uint16_t index = ReadUInt16BE(aStream);
  DeletePaletteStep(aManager, index, ReadUInt16BE(aStream));
}

// The colour is appended in every palette at once, which keeps their counts equal and leaves
// existing entry indexes alone: with 4 colours the new one is index 4. Undo needs nothing but that
// index.
int32_t TPaletteCommands::AddNewPaletteColor() {
  TFontContainer& font = fManager.FontContainer();
  if (font.Palettes().IsEmpty()) return -1;
  const int32_t index = font.PaletteColorsCount();
  RunUndoStep(fManager, QStringLiteral("Add Color"), [&] {
    TMemoryStream& item = AddReplayStep(fManager, &TPaletteCommands::RedeletePaletteColor);
    WriteUInt16BE(item, CheckedUInt16(index, "Colour"));
    font.InsertPaletteColor(index, 0xFFFFFFFFu);
    font.FontSettingsChanged();
  });
  return index;
}

void TPaletteCommands::DeletePaletteColor(int32_t aIndex) {
  TFontContainer& font = fManager.FontContainer();
  // At least one colour is kept, and an index out of range is ignored without a message.
  if (font.PaletteColorsCount() <= 1 || aIndex < 0 || aIndex >= font.PaletteColorsCount()) return;
  TGlyphContainerList users;
  // The check for use is made here only. DeletePaletteColorStep, which undo and redo also reach,
  // tests just the range, so new callers must ask ColorInUse themselves.
  if (font.ColorInUse(aIndex, users)) {
    ShowError(QStringLiteral("This color can't be removed, as it is in use by %1 glyphs. First referenced glyph has "
                             "index %2.")
                  .arg(users.Count())
                  .arg(users.Items(0)->GlyphIndex()));
    return;
  }
  RunUndoStep(fManager, QStringLiteral("Delete Color"), [&] { DeletePaletteColorStep(fManager, aIndex); });
}

void TPaletteCommands::DeletePaletteColorStep(TTrueTypeFontManager& aManager, int32_t aIndex) {
  TFontContainer& font = aManager.FontContainer();
  if (aIndex < 0 || aIndex >= font.PaletteColorsCount())
    throw FontException(QStringLiteral("Delete Color: no colour %1").arg(aIndex));
  TMemoryStream& item = AddReplayStep(aManager, &TPaletteCommands::RestoreDeletedPaletteColor);
  WriteUInt16BE(item, CheckedUInt16(aIndex, "Colour"));
  // One value per palette, in list order, read before the deletion. RestoreDeletedPaletteColor
  // depends on the same palette count and order.
  for (int i = 0; i < font.Palettes().Count(); ++i) WriteUInt32BE(item, font.Palettes()[i]->Items(aIndex));
  font.DeletePaletteColor(aIndex);
  font.FontSettingsChanged();
}

void TPaletteCommands::RestoreDeletedPaletteColor(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  aStream.SetPosition(0);
  const uint16_t index = ReadUInt16BE(aStream);
  // Four bytes per palette, so three palettes need 12. Testing this up front makes a short record
  // throw before a step is added or a colour is inserted.
  aStream.RequireRemaining(int64_t(font.Palettes().Count()) * 4, "deleted colours");
  WriteUInt16BE(AddReplayStep(aManager, &TPaletteCommands::RedeletePaletteColor), index);
  // The inserted value is a placeholder in each palette; the loop below overwrites it with the
  // recorded colour.
  font.InsertPaletteColor(index, 0xFFFFFFFFu);
  for (int i = 0; i < font.Palettes().Count(); ++i) font.Palettes()[i]->SetItem(index, ReadUInt32BE(aStream));
  font.FontSettingsChanged();
}

void TPaletteCommands::RedeletePaletteColor(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  aStream.SetPosition(0);
  DeletePaletteColorStep(aManager, ReadUInt16BE(aStream));
}

void TPaletteCommands::SetPaletteForegroundColor(int32_t aPaletteIndex, TAlphaColor aColor) {
  SetPaletteColorStep(QStringLiteral("Set Foreground Color"), 0, aPaletteIndex, 0, aColor);
}

void TPaletteCommands::SetPaletteBackgroundColor(int32_t aPaletteIndex, TAlphaColor aColor) {
  SetPaletteColorStep(QStringLiteral("Set Background Color"), 1, aPaletteIndex, 0, aColor);
}

void TPaletteCommands::SetPaletteColor(int32_t aPaletteIndex, int32_t aColorIndex, TAlphaColor aColor) {
  SetPaletteColorStep(QStringLiteral("Set Palette Color"), 2, aPaletteIndex, aColorIndex, aColor);
}

namespace {

// Any kind other than 0 or 1 is taken as a palette entry, and aColorIndex goes through unchecked
// here and in SetColor. Callers check it first.
TAlphaColor CurrentColor(TFontPalette& aPalette, uint16_t aKind, int32_t aColorIndex) {
  switch (aKind) {
    case 0: return aPalette.ForegroundColor();
    case 1: return aPalette.BackgroundColor();
    default: return aPalette.Items(aColorIndex);
  }
}

void SetColor(TFontPalette& aPalette, uint16_t aKind, int32_t aColorIndex, TAlphaColor aColor) {
  switch (aKind) {
    case 0: aPalette.SetForegroundColor(aColor); break;
    case 1: aPalette.SetBackgroundColor(aColor); break;
    default: aPalette.SetItem(aColorIndex, aColor); break;
  }
}

}  // namespace

void TPaletteCommands::SetPaletteColorStep(const QString& aCaption, uint16_t aKind, int32_t aPaletteIndex,
                                           int32_t aColorIndex, TAlphaColor aColor) {
  TFontContainer& font = fManager.FontContainer();
  if (!font.Palettes().ValidIndex(aPaletteIndex)) return;
  TFontPalette& palette = *font.Palettes()[aPaletteIndex];
  if (aKind == 2 && (aColorIndex < 0 || aColorIndex >= palette.Count())) return;
  // Choosing the colour that is already set returns here and leaves no step that would undo
  // nothing.
  if (CurrentColor(palette, aKind, aColorIndex) == aColor) return;
  RunUndoStep(fManager, aCaption, [&] {
    TMemoryStream& item = AddReplayStep(fManager, &TPaletteCommands::ReplayPaletteColor);
    WriteUInt16BE(item, aKind);
    WriteUInt16BE(item, CheckedUInt16(aPaletteIndex, "Palette"));
    WriteUInt16BE(item, CheckedUInt16(aKind == 2 ? aColorIndex : 0, "Colour"));
    // The old colour has to be read before SetColor overwrites it. For foreground and background
    // the recorded colour index is 0, as it plays no part.
    WriteUInt32BE(item, CurrentColor(palette, aKind, aColorIndex));
    SetColor(palette, aKind, aColorIndex, aColor);
    font.FontSettingsChanged();
  });
}

// Serves as its own inverse: it records the present colour, sets the recorded one and names itself
// for the next replay. If a colour went from A to B, undo reads A and records B, and redo reads B
// and records A.
void TPaletteCommands::ReplayPaletteColor(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  aStream.SetPosition(0);
  const uint16_t kind = ReadUInt16BE(aStream);
  const uint16_t paletteIndex = ReadUInt16BE(aStream);
  const uint16_t colorIndex = ReadUInt16BE(aStream);
  const TAlphaColor color = ReadUInt32BE(aStream);
  TFontPalette& palette = *PaletteAt(font, paletteIndex, "Palette colour");
  if (kind == 2 && colorIndex >= palette.Count())
    throw FontException(QStringLiteral("Palette colour: no colour %1").arg(colorIndex));
  TMemoryStream& item = AddReplayStep(aManager, &TPaletteCommands::ReplayPaletteColor);
  WriteUInt16BE(item, kind);
  WriteUInt16BE(item, paletteIndex);
  WriteUInt16BE(item, colorIndex);
  WriteUInt32BE(item, CurrentColor(palette, kind, colorIndex));
  SetColor(palette, kind, colorIndex, color);
  font.FontSettingsChanged();
}

// ---- colour layers of a glyph

void TPaletteCommands::ApplyColorPaletteIndex(int32_t aGlyphIndex, int32_t aMemberIndex, int32_t aPaletteIndex) {
  TFontContainer& font = fManager.FontContainer();
  if (!font.ValidGlyphId(aGlyphIndex)) return;
  TGlyphContainer* glyph = font.Items(aGlyphIndex);
  if (!glyph->ColorGlyphs().ValidIndex(aMemberIndex)) return;
  // Resolved before the comparison below, so asking for the foreground on a layer that already
  // uses it adds no step.
  const int32_t entry = aPaletteIndex < 0 ? kForegroundPaletteEntry : aPaletteIndex;
  if (glyph->ColorGlyphs().Items(aMemberIndex).fPaletteEntryIndex == entry) return;
  // A selection holds this single layer because the record format, and the replay reading it,
  // allow for several layers at once.
  TElementSelection selection;
  selection.AddSelection(aMemberIndex);
  RunUndoStep(fManager, QStringLiteral("Set Palette Index"), [&] {
    TMemoryStream& item = AddReplayStep(fManager, &TPaletteCommands::ReplayColorPaletteIndex);
    WriteUInt16BE(item, CheckedUInt16(aGlyphIndex, "Glyph"));
    selection.SaveToStream(item);
    for (const TElementSelectionItem& layer : selection)
      WriteUInt16BE(item, uint16_t(glyph->ColorGlyphs().Items(layer.ElementIndex).fPaletteEntryIndex));
    for (const TElementSelectionItem& layer : selection)
      glyph->EditColorGlyphs().SetPaletteEntryIndex(layer.ElementIndex, entry);
  });
}

void TPaletteCommands::ReplayColorPaletteIndex(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  aStream.SetPosition(0);
  TGlyphContainer* glyph = GlyphAt(aManager, ReadUInt16BE(aStream), "Set Palette Index");
  TElementSelection selection;
  selection.LoadFromStream(aStream);
  for (const TElementSelectionItem& layer : selection)
    if (!glyph->ColorGlyphs().ValidIndex(layer.ElementIndex))
      throw FontException(QStringLiteral("Set Palette Index: no colour layer %1").arg(layer.ElementIndex));
  // Two bytes per layer, so a selection of three needs 6. Together with the layer check above,
  // this finds a bad record before any entry changes.
  aStream.RequireRemaining(int64_t(selection.Count()) * 2, "palette entries");
  TMemoryStream& item = AddReplayStep(aManager, &TPaletteCommands::ReplayColorPaletteIndex);
  WriteUInt16BE(item, uint16_t(glyph->GlyphIndex()));
  selection.SaveToStream(item);
  // Each pass saves a layer's present entry and then overwrites it with the recorded one. Both
  // streams follow the order of the selection, which pairs entries with layers.
  for (const TElementSelectionItem& layer : selection) {
    WriteUInt16BE(item, uint16_t(glyph->ColorGlyphs().Items(layer.ElementIndex).fPaletteEntryIndex));
    glyph->EditColorGlyphs().SetPaletteEntryIndex(layer.ElementIndex, ReadUInt16BE(aStream));
  }
}

void TPaletteCommands::AddColorGlyphMembers(int32_t aGlyphIndex, const std::vector<int32_t>& aGlyphs,
                                            const QString& aText) {
  TFontContainer& font = fManager.FontContainer();
  if (!font.ValidGlyphId(aGlyphIndex) || aGlyphs.empty()) return;
  TGlyphContainer* glyph = font.Items(aGlyphIndex);
  RunUndoStep(fManager, TGlyphListCommands::GlyphCaptionPrefix(aGlyphIndex) + aText, [&] {
    TMemoryStream& item = AddReplayStep(fManager, &TGlyphListCommands::RedoDeleteColorGlyphMembers);
    WriteUInt16BE(item, CheckedUInt16(aGlyphIndex, "Glyph"));
    TElementSelection& selection = glyph->EditColorGlyphs().Selection();
    // Clearing first makes the selection name only the layers added here, since it is stored as
    // the list of layers that undo removes.
    selection.Clear();
    for (int32_t member : aGlyphs) {
      if (!font.ValidGlyphId(member)) continue;
      // The count before Add is the index the new layer will get. A glyph with 2 layers that
      // receives two valid members ends up with layers 2 and 3 selected; invalid glyph ids are
      // skipped and use up no index.
      selection.AddSelection(glyph->ColorGlyphs().Count());
      glyph->EditColorGlyphs().Add(font.Items(member), font.GetBestColorIndex(member));
    }
    // Written after the loop, because the selection is complete only then.
    selection.SaveToStream(item);
  });
}

// Index 0 is the back and the last index the front. Out of five layers, layer 3 goes to 4 for
// front or forward, to 0 for back and to 2 for backward. Nothing happens unless exactly one layer
// is selected.
void TPaletteCommands::ColorGlyphOrder(int32_t aGlyphIndex, TOrderAction aOrderAction) {
  TFontContainer& font = fManager.FontContainer();
  if (!font.ValidGlyphId(aGlyphIndex)) return;
  TColorGlyphs& layers = font.Items(aGlyphIndex)->EditColorGlyphs();
  if (layers.Selection().Count() != 1) return;
  const int32_t from = layers.Selection().Items(0).ElementIndex;
  const int32_t count = layers.Count();
  if (!layers.ValidIndex(from)) return;
  int32_t to = from;
  QString caption;
  switch (aOrderAction) {
    case TOrderAction::oaBringToFront: to = count - 1; caption = QStringLiteral("Bring To Front"); break;
    case TOrderAction::oaSendToBack: to = 0; caption = QStringLiteral("Send To Back"); break;
    case TOrderAction::oaBringForward: to = from + 1; caption = QStringLiteral("Bring Forward"); break;
    case TOrderAction::oaSendBackward: to = from - 1; caption = QStringLiteral("Send Backward"); break;
    default: return;
  }
  // Catches moves past either end, such as layer 4 of five brought forward to 5, and moves that
  // would leave the layer in place.
  if (to < 0 || to > count - 1 || to == from) return;
  ColorLayerOrderStep(aGlyphIndex, caption, from, to);
}

void TPaletteCommands::ColorLayerOrderStep(int32_t aGlyphIndex, const QString& aCaption, int32_t aFrom, int32_t aTo) {
  TColorGlyphs& layers = fManager.FontContainer().Items(aGlyphIndex)->EditColorGlyphs();
  RunUndoStep(fManager, TGlyphListCommands::GlyphCaptionPrefix(aGlyphIndex) + aCaption, [&] {
    // The inverse move: from the new position back to the old one.
    TMemoryStream& item = AddReplayStep(fManager, &TPaletteCommands::ReplayColorLayerOrder);
    WriteUInt16BE(item, CheckedUInt16(aGlyphIndex, "Glyph"));
    // A move from 1 to 3 is stored as 3, 1, so the replay can read the pair as from and to without
    // knowing its direction.
    WriteUInt16BE(item, CheckedUInt16(aTo, "Colour layer"));
    WriteUInt16BE(item, CheckedUInt16(aFrom, "Colour layer"));
    layers.ChangeGlyphOrder(aFrom, aTo);
    // The selection holds indexes, so it must be set to the new position for the moved layer to
    // stay selected and a further order command to act on it.
    layers.Selection().Clear();
    layers.Selection().AddSelection(aTo);
  });
}

void TPaletteCommands::ReplayColorLayerOrder(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  aStream.SetPosition(0);
  TGlyphContainer* glyph = GlyphAt(aManager, ReadUInt16BE(aStream), "Colour layer order");
  const uint16_t from = ReadUInt16BE(aStream);
  const uint16_t to = ReadUInt16BE(aStream);
  TColorGlyphs& layers = glyph->EditColorGlyphs();
  if (!layers.ValidIndex(from) || !layers.ValidIndex(to))
    throw FontException(QStringLiteral("Colour layer order: no layer %1 or %2").arg(from).arg(to));
  TMemoryStream& item = AddReplayStep(aManager, &TPaletteCommands::ReplayColorLayerOrder);
  WriteUInt16BE(item, uint16_t(glyph->GlyphIndex()));
  WriteUInt16BE(item, to);
  WriteUInt16BE(item, from);
  layers.ChangeGlyphOrder(from, to);
  layers.Selection().Clear();
  layers.Selection().AddSelection(to);
}

// ---- SVG colour documents

void TPaletteCommands::SetColorSVGFromStream(const QString& aCaption, int32_t aGlyphIndex, TStream& aStream) {
  if (!fManager.FontContainer().ValidGlyphId(aGlyphIndex)) return;
  fManager.SelectedGlyphList().SelectSingleGlyph(aGlyphIndex);
  std::unique_ptr<TActionBase> base =
      fManager.CreateActionByType(TActionType::atGlyphColorSVGFromStream, TSelectionTarget::stGlyphs);
  auto* action = dynamic_cast<TActionGlyphColorSVGFromStream*>(base.get());
  if (!action) return;
  action->SetName(aCaption);
  aStream.SetPosition(0);
  // The action only borrows the stream. It must live until PerformSelectionAction returns, which
  // the local streams of the callers do.
  action->Stream = &aStream;
  fManager.PerformSelectionAction(*action);
}

void TPaletteCommands::ColorSVGSaveToFile(int32_t aGlyphIndex) {
  TFontContainer& font = fManager.FontContainer();
  if (!font.ValidGlyphId(aGlyphIndex)) return;
  TFileChoice choice;
  choice.Caption = QStringLiteral("Save Color SVG");
  choice.Filter = QStringLiteral("Scalable Vector Graphic (*.svg)");
  choice.InitialFolder = AppSettings().OpenDialogInitialDirImportImage;
  choice.DefaultName = font.Items(aGlyphIndex)->Name() + QStringLiteral(".svg");
  choice.Save = true;
  QString fileName;
  if (!fManager.UI().ChooseFile(choice, fileName)) return;
  // The folder is remembered only after a file was chosen, and it is the same setting that the SVG
  // open dialog starts from.
  AppSettings().OpenDialogInitialDirImportImage = QFileInfo(fileName).absolutePath();
  font.Items(aGlyphIndex)->ColorSVGDocument().SaveToFile(fileName);
}

void TPaletteCommands::ColorSVGLoadFromFile(int32_t aGlyphIndex) {
  TFileChoice choice;
  choice.Caption = QStringLiteral("Open SVG");
  choice.Filter = QStringLiteral("All SVG Files (*.svg);;All Files (*)");
  choice.InitialFolder = AppSettings().OpenDialogInitialDirImportImage;
  QString fileName;
  if (!fManager.UI().ChooseFile(choice, fileName)) return;
  AppSettings().OpenDialogInitialDirImportImage = QFileInfo(fileName).absolutePath();
  // The glyph index is first checked in SetColorSVGFromStream, so a bad one still shows the dialog
  // and reads the file but changes nothing.
  ColorSVGLoadFromFilePerform(aGlyphIndex, fileName);
}

void TPaletteCommands::ColorSVGLoadFromFilePerform(int32_t aGlyphIndex, const QString& aFileName) {
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  SetColorSVGFromStream(QStringLiteral("Import SVG"), aGlyphIndex, stream);
}

void TPaletteCommands::ColorSVGLoadFromStream(int32_t aGlyphIndex, TStream& aStream) {
  SetColorSVGFromStream(QStringLiteral("Edit SVG"), aGlyphIndex, aStream);
}

void TPaletteCommands::CopyGlyphAsColor(int32_t aGlyphIndex) {
  TFontContainer& font = fManager.FontContainer();
  if (!font.ValidGlyphId(aGlyphIndex)) return;
  TMemoryStream copy(font.Items(aGlyphIndex)->ColorSVGDocument().Bytes());
  // Returns before the clipboard is opened, so a glyph without an SVG document leaves the
  // clipboard's content alone.
  if (copy.Size() == 0) return;
  fManager.UI().OpenClipboardWithRetry();
  try {
    fManager.UI().PutStreamOnClipboard(copy, kClipboardSVG);
  } catch (...) {
    fManager.UI().CloseClipboardQuietly();
    throw;
  }
  fManager.UI().CloseClipboardQuietly();
}

void TPaletteCommands::CutGlyphAsColor(int32_t aGlyphIndex) {
  TFontContainer& font = fManager.FontContainer();
  if (!font.ValidGlyphId(aGlyphIndex) || font.Items(aGlyphIndex)->ColorSVGDocument().Size() == 0) return;
  // Copying comes first: if it throws, the document is still in the glyph.
  CopyGlyphAsColor(aGlyphIndex);
  // An empty stream is what clears the document; the size check above prevents a cut step for a
  // glyph that has none.
  TMemoryStream empty;
  SetColorSVGFromStream(QStringLiteral("Cut SVG"), aGlyphIndex, empty);
}

void TPaletteCommands::ImportGlyphColorFromClipBoard(int32_t aGlyphIndex) {
  if (fManager.UI().ClipboardHasSVG()) ImportSVGAsColorFromClipBoard(aGlyphIndex);
}

void TPaletteCommands::ImportSVGAsColorFromClipBoard(int32_t aGlyphIndex) {
  TMemoryStream stream;
  fManager.UI().OpenClipboardWithRetry();
  try {
    // The first listed format present on the clipboard is used and later ones are not tried, so
    // the order of ClipboardSVGFormatNames sets the preference.
    for (const QString& format : ClipboardSVGFormatNames()) {
      if (!fManager.UI().ClipboardHasFormat(format)) continue;
      fManager.UI().GetStreamFromClipboard(stream, format);
      break;
    }
  } catch (...) {
    fManager.UI().CloseClipboardQuietly();
    throw;
  }
  // The clipboard is released before the glyph is edited, so it is not held open while the action
  // runs.
  fManager.UI().CloseClipboardQuietly();
  // With no matching format the stream stays empty. Passing it on would clear the glyph's
  // document, as a cut does.
  if (stream.Size() == 0) return;
  SetColorSVGFromStream(QStringLiteral("Paste SVG"), aGlyphIndex, stream);
}

}  // namespace qm
