/*
 * Moves glyphs and contours between the font and the clipboard, each kind of data in a clipboard
 * format of its own. Copying writes an identification block beside the data, and the glyph pastes
 * check it first to learn the source font and its units per em. Glyph pastes hand the data on to
 * the glyph list, palette or outline commands. A contour paste first builds a temporary glyph from
 * the stream and then gives its elements to an undo-style action, so a stream that fails halfway
 * changes no glyph. Cutting is a copy followed by a delete action.
 */
#include "fontmanager/truetypefontmanager.clipboard.h"

#include <algorithm>

#include "actions/fontactions.elements.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/glyphexchangeblock.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "fontmanager/truetypefontmanager.vectorwriters.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.clipboardformats.h"
#include "foundation/utils.exceptionhandler.h"
#include "outline/componentdepth.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

const QString kInvalidData = QStringLiteral("The clipboard contains invalid data.");
const QString kUnsupportedVersion = QStringLiteral("The clipboard contains data that is not supported with this version.");
// Int32 version, UInt32 font id, UInt16 units per em and a one-byte Boolean: 4 + 4 + 2 + 1 = 11,
// as PutIdentification writes them.
constexpr int64_t kIdentificationSize = 11;

// A count read from a stream, checked against the bytes left (each counted
// item takes at least aMinimumSize bytes).
int32_t ReadCount(TStream& aStream, int64_t aMinimumSize, const char* aWhat) {
  // The count has moved the position on by four bytes, so the message subtracts them to name where
  // the count began.
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw EReadError(QStringLiteral("Negative %1 at %2").arg(aWhat).arg(aStream.Position() - 4));
  // The product is taken in 64 bits: a count of 2000000000 at 10 bytes each would overflow 32 bits
  // and could slip past the check. Callers size vectors and strings from this count, so it has to
  // be bounded before they allocate.
  aStream.RequireRemaining(int64_t(count) * aMinimumSize, aWhat);
  return count;
}

}  // namespace

// ---- what the commands work on

TGlyphContainer* TClipboardCommands::GetSelectedGlyph() const {
  // Works for exactly one selected glyph. With none, with several, or with an index the font no
  // longer accepts, the answer is null and callers must be ready for it.
  TSelectedGlyphList& list = fManager.SelectedGlyphList();
  if (list.Count() != 1) return nullptr;
  const int32_t index = list.GetItems(0);
  return fManager.FontContainer().ValidGlyphId(index) ? fManager.FontContainer().Items(index) : nullptr;
}

// Without a selected layer the glyph's default master stands in. With one, the glyph is searched
// for its own counterpart of that layer.
TGlyphLayerNew* TClipboardCommands::GetSelectedGlyphLayer() const {
  TGlyphContainer* glyph = GetSelectedGlyph();
  if (!glyph) return nullptr;
  const TBaseLayer* layer = fManager.SelectedLayerInstance().Layer();
  return layer ? glyph->Layers().FindByLayer(layer) : glyph->Layers().DefaultMaster();
}

// An auxiliary layer takes precedence over the glyph selection, so this can give a layer even when
// no glyph, or more than one, is selected.
TGlyphLayerNew* TClipboardCommands::GetEditedLayer() const {
  if (fManager.AuxiliaryLayer()) return fManager.AuxiliaryLayer();
  return GetSelectedGlyphLayer();
}

// Returns void, which lets the void paste methods report and leave in one statement, "return
// ShowError(...)".
void TClipboardCommands::ShowError(const QString& aText) { fManager.UI().ShowMessage(aText, TMsgDlgType::mtError); }

// The reader says what was wrong and where: its words follow the general line.
void TClipboardCommands::ShowReadError(const Exception& aError) {
  ShowError(kInvalidData + QLatin1Char('\n') + aError.Message());
}

// ---- glyphs

void TClipboardCommands::PutIdentification() {
  // Expects the clipboard to be open already; both callers hold a TOpenClipboard around it. The
  // field order is what the paste methods read back, so a change here needs a change there and in
  // kIdentificationSize.
  TFontContainer& font = fManager.FontContainer();
  TMemoryStream stream;
  WriteInt32(stream, kClipboardFontIdVersion);
  WriteUInt32(stream, font.FontId());
  // Clamped before the cast because a plain cast would wrap: 70000 would become 4464, and the
  // paste would compute its scale from that.
  WriteUInt16(stream, uint16_t(std::clamp<int32_t>(font.GlobalMetrics().fUnitsPerEm, 0, 65535)));
  WriteBoolean(stream, font.IsVariable());
  fManager.UI().PutStreamOnClipboard(stream, kClipboardFontIdentification);
}

// Offers the outline as EPS and SVG besides the font's own format. aWholeLayer is true after a
// glyph copy and false after a contour copy, where the selection is what counts. The clipboard
// must be open.
void TClipboardCommands::PutOutlineTexts(TBaseGlyphLayer* aLayer, bool aWholeLayer) {
  TOutlineWriters writers(fManager);
  TMemoryStream eps;
  writers.SaveLayerAsEPS(eps, aLayer, aWholeLayer);
  fManager.UI().PutStreamOnClipboard(eps, kClipboardEPS);
  TMemoryStream svg;
  writers.SaveLayerAsSVG(svg, aLayer, aWholeLayer);
  fManager.UI().PutStreamOnClipboard(svg, kClipboardSVG);
}

// Glyphs are copied under temporary names: the real ones are saved to a stream, unique basic names
// are put in their place for the time of the copy, and the saved ones are loaded back afterwards.
void TClipboardCommands::CopySelectedGlyphs() {
  TFontContainer& font = fManager.FontContainer();
  TMemoryStream names;
  font.SaveGlyphNamesToStream(names);
  font.BeginUpdate();
  try {
    font.ForceBasicUniqueGlyphNames();
  } catch (...) {
    font.EndUpdate(false);
    throw;
  }
  font.EndUpdate(false);
  // Used on both the normal and the failing way out of the copy, so that an exception there does
  // not leave the temporary names in the font. The stream stands at its end after saving and has
  // to be rewound before it is read.
  auto restore = [&] {
    names.SetPosition(0);
    font.BeginUpdate();
    try {
      font.LoadGlyphNamesFromStream(names);
    } catch (...) {
      font.EndUpdate(false);
      throw;
    }
    font.EndUpdate(false);
  };
  try {
    CopyGlyphsToClipboard();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TClipboardCommands::CopyGlyphsToClipboard() {
  TFontContainer& font = fManager.FontContainer();
  TSelectedGlyphList& selection = fManager.SelectedGlyphList();
  std::vector<TGlyphContainer*> glyphs;
  TIntegerList indexes;
  QString text;
  // Names, indexes and glyph pointers are gathered in one loop, so entry i of each belongs to the
  // same glyph. PasteSelectedGlyphsToGlyph relies on that when it falls back from a name to the
  // index at the same place.
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const int32_t index = selection.GetItems(i);
    if (!font.ValidGlyphId(index)) continue;
    glyphs.push_back(font.Items(index));
    indexes.Add(index);
    text += font.Items(index)->Name() + QStringLiteral("\r\n");
  }
  // Left before the clipboard is opened, so a copy with nothing valid selected puts nothing there.
  if (glyphs.empty()) return;
  TGlyphLayerNew* edited = GetEditedLayer();
  TOpenClipboard open(fManager.UI());
  PutIdentification();
  fManager.UI().CopyTextToClipboard(text);
  TMemoryStream selectionStream;
  WriteInt32(selectionStream, kClipboardFontIdVersion);
  indexes.SaveToStream(selectionStream);
  fManager.UI().PutStreamOnClipboard(selectionStream, kClipboardSelection);
  TMemoryStream data;
  WriteGlyphExchangeBlock(font, glyphs, fManager.SelectedLayerInstance().Layer(), data);
  fManager.UI().PutStreamOnClipboard(data, kClipboardGlyphData);
  // PasteSelectedGlyphs treats the data as coming from this very font only when this state still
  // holds and the font id matches.
  fManager.SetValidInternalCopyState(true);
  // A glyph copy also carries the contours of the edited layer, so PasteSelectedContours works
  // after it as well. An outline without contours adds neither contour data nor EPS and SVG.
  if (edited && edited->Outline().HasContours()) {
    TMemoryStream contours;
    SaveGlyphContoursToStream(contours, edited);
    fManager.UI().PutStreamOnClipboard(contours, kClipboardContourData);
    PutOutlineTexts(edited, true);
  }
}

// False for an empty selection, and also when CheckColorGlyphMembers answers true for the selected
// glyphs.
bool TClipboardCommands::CanDeleteSelectedGlyphs() {
  if (fManager.SelectedGlyphList().Count() == 0) return false;
  return !TGlyphListCommands(fManager).CheckColorGlyphMembers(fManager.SelectedGlyphList());
}

void TClipboardCommands::CutSelectedGlyphs() {
  // Tested before copying, so a refused cut leaves the clipboard as it was. The copy must come
  // before the deletion, as it reads the glyphs from the selection.
  if (!CanDeleteSelectedGlyphs()) return;
  CopySelectedGlyphs();
  fManager.PerformActionByType(TActionType::atFontDeleteGlyphs, TSelectionTarget::stFont, QStringLiteral("Cut Glyphs"));
}

void TClipboardCommands::PasteSelectedGlyphs(bool aPasteSpecial) {
  TFontContainer& font = fManager.FontContainer();
  TMemoryStream identification;
  TMemoryStream data;
  {
    // The inner block closes the clipboard as soon as both streams are read, before a dialog or
    // the paste action runs.
    TOpenClipboard open(fManager.UI());
    fManager.UI().GetStreamFromClipboard(identification, kClipboardFontIdentification);
    fManager.UI().GetStreamFromClipboard(data, kClipboardGlyphData);
  }
  // Four bytes are enough to read the version, and the full length is checked after it. Data of
  // another version is thus reported as unsupported even if its block is shorter than 11 bytes.
  if (identification.Size() < 4) return ShowError(kInvalidData);
  identification.SetPosition(0);
  if (ReadInt32(identification) != kClipboardFontIdVersion) return ShowError(kUnsupportedVersion);
  if (identification.Size() < kIdentificationSize || data.Size() == 0) return ShowError(kInvalidData);
  const uint32_t sourceId = ReadUInt32(identification);
  const uint16_t sourceUnitsPerEm = ReadUInt16(identification);
  const bool sourceVariable = ReadBoolean(identification);
  const bool sameFont = sourceId == font.FontId() && fManager.ValidInternalCopyState();
  // The factor from source units to this font's units: from 2048 to 1000 units per em it is 1000 /
  // 2048 = 0.48828125. A source value below 16, zero included, gives 1.0, which also avoids
  // dividing by zero.
  const double scale =
      sourceUnitsPerEm < 16 ? 1.0 : double(font.GlobalMetrics().fUnitsPerEm) / double(sourceUnitsPerEm);

  QString caption = QStringLiteral("Paste Glyphs");
  TPasteSpecialChoice choice;
  choice.GlyphFlags = {TGlyphPropertyFlag::gpNoteTagExport, TGlyphPropertyFlag::gpOutline,
                       TGlyphPropertyFlag::gpBackground,    TGlyphPropertyFlag::gpMetrics,
                       TGlyphPropertyFlag::gpExpressions,   TGlyphPropertyFlag::gpAnchors,
                       TGlyphPropertyFlag::gpOutlineColor,  TGlyphPropertyFlag::gpHelperLayers,
                       TGlyphPropertyFlag::gpPathDecorations};
  // All layers are taken over only if both fonts are variable; otherwise the active layer alone
  // is.
  choice.GlyphFlags.Include(sourceVariable && font.IsVariable() ? TGlyphPropertyFlag::gpAllLayers
                                                                : TGlyphPropertyFlag::gpActiveLayer);
  choice.MetricsFlags = {TMetricsPropertyFlag::mpLSB, TMetricsPropertyFlag::mpAW, TMetricsPropertyFlag::mpTSB,
                         TMetricsPropertyFlag::mpAH};
  if (aPasteSpecial) {
    caption = QStringLiteral("Paste Special");
    // The choices set above are what the dialog starts from and may change. Without a service that
    // offers the dialog, or when it answers false, nothing is pasted.
    auto* dialog = dynamic_cast<IPasteSpecialDialog*>(fManager.GivenUIService());
    if (!dialog || !dialog->ShowPasteSpecial(sourceVariable, choice)) return;
  }
  data.SetPosition(0);
  TGlyphListCommands(fManager).ActionFontGlyphsFromStream(caption, data, sameFont, scale, choice.Destination,
                                                          choice.GlyphFlags, choice.MetricsFlags,
                                                          choice.CharacterFlag);
}

// Pastes references to the copied glyphs rather than their data: as components of the selected
// glyphs, or as color members of the one selected glyph.
void TClipboardCommands::PasteSelectedGlyphsToGlyph(bool aAsColorMembers) {
  TFontContainer& font = fManager.FontContainer();
  TMemoryStream identification;
  TMemoryStream selectionStream;
  TMemoryStream data;
  {
    TOpenClipboard open(fManager.UI());
    fManager.UI().GetStreamFromClipboard(identification, kClipboardFontIdentification);
    fManager.UI().GetStreamFromClipboard(selectionStream, kClipboardSelection);
    fManager.UI().GetStreamFromClipboard(data, kClipboardGlyphData);
  }
  identification.SetPosition(0);
  // The size test comes first so that the version is not read from a block too short to hold it.
  if (identification.Size() < kIdentificationSize || ReadInt32(identification) != kClipboardFontIdVersion)
    return ShowError(kUnsupportedVersion);
  const bool sameFont = ReadUInt32(identification) == font.FontId();
  std::vector<int32_t> selected;
  // Glyph indexes mean something only in the font they came from, so for another font the list
  // stays empty and names alone decide.
  if (sameFont && selectionStream.Size() > 0) {
    selectionStream.SetPosition(0);
    try {
      if (ReadInt32(selectionStream) != kClipboardFontIdVersion) {
        ShowError(kUnsupportedVersion);
      } else {
        const int32_t count = ReadCount(selectionStream, 4, "selected glyphs");
        for (int32_t i = 0; i < count; ++i) selected.push_back(ReadInt32(selectionStream));
      }
    } catch (const EReadError& e) {
      return ShowReadError(e);
    }
  }
  std::vector<int32_t> glyphs;
  // Without glyph data there are no names to look up, and the copied indexes that are still valid
  // are used directly.
  if (data.Size() == 0) {
    for (int32_t index : selected)
      if (font.ValidGlyphId(index)) glyphs.push_back(index);
  } else {
    try {
      // The Int32 at offset 4 of the glyph data gives the place of the name table, counted from
      // the start of the stream. The table is a count, then for each name an Int32 length and that
      // many UTF-16 units.
      data.SetPosition(4);
      const int32_t namesOffset = ReadInt32(data);
      if (namesOffset < 0 || namesOffset >= data.Size()) return ShowError(kInvalidData);
      data.SetPosition(namesOffset);
      const int32_t count = ReadCount(data, 4, "glyph names");
      for (int32_t i = 0; i < count; ++i) {
        // The length counts UTF-16 units of two bytes: a name of length 5 needs 10 more bytes.
        const int32_t length = ReadCount(data, 2, "glyph name");
        QString name(length, Qt::Uninitialized);
        for (int32_t c = 0; c < length; ++c) name[c] = QChar(ReadUInt16(data));
        TGlyphContainer* glyph = nullptr;
        // The name is tried first. If it is unknown and the font is the same, the copied index at
        // the same place is used: with indexes 12 and 40 and the second name not found, glyph 40
        // is taken. This matters because the copy was made under temporary names. A glyph found
        // neither way is left out.
        if (font.GlyphByName(name, glyph) && glyph) {
          glyphs.push_back(glyph->GlyphIndex());
        } else if (sameFont && i < int32_t(selected.size()) && font.ValidGlyphId(selected[size_t(i)])) {
          glyphs.push_back(selected[size_t(i)]);
        }
      }
    } catch (const EReadError& e) {
      return ShowReadError(e);
    }
  }
  if (glyphs.empty()) return;
  if (aAsColorMembers) {
    // Color members need a single target, so with no glyph or several selected nothing happens.
    TGlyphContainer* target = GetSelectedGlyph();
    if (target)
      TPaletteCommands(fManager).AddColorGlyphMembers(target->GlyphIndex(), glyphs,
                                                      QStringLiteral("Paste Color Glyph Members"));
    return;
  }
  ActionOutlineAddGlyphMembers(glyphs, QStringLiteral("Paste Glyph Members"));
}

void TClipboardCommands::ActionOutlineAddGlyphMembers(const std::vector<int32_t>& aGlyphList, const QString& aCaption) {
  std::unique_ptr<TActionBase> base =
      fManager.CreateActionByType(TActionType::atOutlineAddGlyphMembers, TSelectionTarget::stAllLayers);
  // The caption and glyph list belong to the concrete action class, so both are set after the cast
  // and before the action is performed. An action of another type is dropped.
  auto* action = dynamic_cast<TActionOutlineAddComponents*>(base.get());
  if (!action) return;
  action->SetName(aCaption);
  action->GlyphList = aGlyphList;
  fManager.PerformSelectionAction(*action);
}

// ---- contours

void TClipboardCommands::WriteContourBlock(TStream& aStream, TBaseGlyphLayer* aLayer,
                                           const std::vector<int32_t>& aElements) {
  // The block is a count; per element the element itself, an Int32 size, and a decomposed copy;
  // then one mask flag per element; then the path decorations. The indexes in aElements must be
  // valid, as they are used here unchecked. LoadSelectedContoursFromStream reads the same order.
  TOutlineElements& elements = aLayer->Outline().Elements();
  WriteInt32(aStream, int32_t(aElements.size()));
  for (int32_t index : aElements) {
    elements.SaveElementToStreamUniversal(aStream, index);
    const int64_t sizeAt = aStream.Position();
    // A placeholder, patched once the rest of the record is written. A reader that keeps the
    // element itself uses the size to jump over the decomposed copy.
    WriteInt32(aStream, 0);
    TOutlineElement* element = elements[index];
    // A component also carries its decomposed outline, for a paste where it cannot stay a
    // component. Other elements write a zero count.
    if (element->ElementType() == TElementType::etComponent) {
      TOutlineElements decomposed(&aLayer->Outline());
      element->CopyDecomposed(decomposed);
      WriteInt32(aStream, decomposed.Count());
      for (int j = 0; j < decomposed.Count(); ++j) {
        decomposed.SaveElementToStreamUniversal(aStream, j);
        WriteBoolean(aStream, decomposed[j]->Mask());
      }
    } else {
      WriteInt32(aStream, 0);
    }
    // The size leaves out its own four bytes: for a plain contour with the size field at 100, the
    // zero count ends at 108, and 108 - 100 - 4 = 4.
    PatchInt32(aStream, sizeAt, int32_t(aStream.Position() - sizeAt - 4));
  }
  for (int32_t index : aElements) WriteBoolean(aStream, elements[index]->Mask());
  TPathDecorations* decorations = aLayer->GetPathDecorations();
  if (!decorations) {
    WriteInt32(aStream, 0);
    return;
  }
  // Maps an element's index in the layer to its place in the block, -1 for those not written. With
  // five elements of which 1 and 3 are saved, it holds -1, 0, -1, 1, -1.
  std::vector<int32_t> remap(size_t(elements.Count()), -1);
  for (size_t i = 0; i < aElements.size(); ++i) remap[size_t(aElements[i])] = int32_t(i);
  decorations->SaveSelectedToStream(aStream, &elements, aElements, remap);
}

void TClipboardCommands::SaveSelectedContoursToStream(TStream& aStream, TBaseGlyphLayer* aLayer) {
  WriteInt32(aStream, kClipboardContourVersion);
  TElementSelection& selection = aLayer->Selection().ElementSelection();
  // Sorting keeps the contours in outline order whatever order they were selected in. It reorders
  // the layer's own selection, not a copy.
  selection.SortByIndex();
  std::vector<int32_t> indexes;
  for (const TElementSelectionItem& item : selection)
    if (aLayer->Outline().Elements().ValidIndex(item.ElementIndex)) indexes.push_back(item.ElementIndex);
  TExceptionHandler::StoreInfo(QStringLiteral("TTrueTypeFontManager.SaveSelectedContoursToStream"),
                               QString::number(indexes.size()));
  WriteContourBlock(aStream, aLayer, indexes);
}

// Writes the same format as SaveSelectedContoursToStream, with all elements of the layer instead
// of the selected ones, so one reader serves both.
void TClipboardCommands::SaveGlyphContoursToStream(TStream& aStream, TBaseGlyphLayer* aLayer) {
  WriteInt32(aStream, kClipboardContourVersion);
  TOutlineElements& elements = aLayer->Outline().Elements();
  TExceptionHandler::StoreInfo(QStringLiteral("TTrueTypeFontManager.SaveGlyphContoursToStream"),
                               QString::number(elements.Count()));
  std::vector<int32_t> indexes;
  for (int i = 0; i < elements.Count(); ++i) indexes.push_back(i);
  WriteContourBlock(aStream, aLayer, indexes);
}

// False means nothing was copied, and CutSelectedContours then deletes nothing. A single selected
// glyph is required even when the auxiliary layer supplies the contours.
bool TClipboardCommands::CopySelectedContours() {
  TGlyphContainer* glyph = GetSelectedGlyph();
  if (!glyph) return false;
  // Owns the layer instance that the raw pointer below refers to, so it has to live until the last
  // write to the clipboard.
  std::unique_ptr<TLayerInstance> instance;
  TBaseGlyphLayer* layer = fManager.AuxiliaryLayer();
  if (!layer) {
    instance = glyph->Layers().InstanceNeededEx(fManager.SelectedLayerInstance().Layer());
    if (!instance) return false;
    layer = &instance->Layer();
  }
  TOpenClipboard open(fManager.UI());
  fManager.UI().CopyTextToClipboard(QStringLiteral("Font Data"));
  PutIdentification();
  TMemoryStream contours;
  SaveSelectedContoursToStream(contours, layer);
  fManager.UI().PutStreamOnClipboard(contours, kClipboardContourData);
  PutOutlineTexts(layer, false);
  return true;
}

void TClipboardCommands::CutSelectedContours() {
  if (!CopySelectedContours()) return;
  fManager.PerformActionByType(TActionType::atOutlineDeleteElements, TSelectionTarget::stActiveLayer,
                               QStringLiteral("Cut Contours"));
}

void TClipboardCommands::PasteSelectedContours() { PasteSelectedContoursToGlyphLayer(TSelectionTarget::stGlyphs); }

void TClipboardCommands::PasteSelectedContoursToGlyphLayer(TSelectionTarget aTarget) {
  TOpenClipboard open(fManager.UI());
  TMemoryStream stream;
  fManager.UI().GetStreamFromClipboard(stream, kClipboardContourData);
  stream.SetPosition(0);
  LoadSelectedContoursFromStream(stream, aTarget);
}

void TClipboardCommands::LoadSelectedContoursFromStream(TStream& aStream, TSelectionTarget aTarget) {
  TFontContainer& font = fManager.FontContainer();
  // This also catches a clipboard without contour data, which arrives here as an empty stream.
  if (aStream.Remaining() < 4) return ShowError(kInvalidData);
  if (ReadInt32(aStream) != kClipboardContourVersion) return ShowError(kUnsupportedVersion);
  // Declared outside the try block because the action after it still reads the elements and
  // decorations they own.
  std::unique_ptr<TGlyphContainer> temp;
  std::unique_ptr<TPathDecorations> decorations;
  // The glyphs refused a component for each bound, and how many.
  QStringList pastBound[2];
  // Counts refusals per component and target glyph, while the lists hold a name once: two
  // components refused for the same three glyphs give 6 refusals and three names. The index is the
  // TComponentBound value.
  int32_t pastBoundCount[2] = {0, 0};
  try {
    // Eight of the ten bytes are the size and the decomposed count that follow the element in
    // every record.
    const int32_t count = ReadCount(aStream, 10, "contour records");
    if (count == 0) return;
    TExceptionHandler::StoreInfo(QStringLiteral("TTrueTypeFontManager.LoadSelectedContoursFromStream Main"),
                                 QStringLiteral("Stream size: %1 NumberOfContours: %2").arg(aStream.Size()).arg(count));
    temp = font.CreateTempGlyph();
    TGlyphLayerMaster* layer = temp->Layers().AddMaster(font.FontMasters().DefaultMaster());
    TOutlineElements& elements = layer->Outline().Elements();
    // The glyphs pasted into: a component of one of them, or of a glyph
    // that uses one, would make a glyph use itself.
    std::vector<TGlyphContainer*> targets;
    for (int32_t i = 0; i < fManager.SelectedGlyphList().Count(); ++i) {
      const int32_t index = fManager.SelectedGlyphList().GetItems(i);
      if (font.ValidGlyphId(index)) targets.push_back(font.Items(index));
    }
    // A component that would let some glyph nest past the depth arrives
    // decomposed too, and is told; one that would let some glyph draw out
    // past the points is left out, and is told: its outline would pass the
    // points as well.
    TComponentBoundCheck bound(font);
    enum class TArrival { aComponent, aDecomposed, aNothing };
    // Decides how a loaded element is kept: as it is, replaced by its decomposed copy, or dropped.
    // One temporary outline serves all targets, so a problem with one of them decides for all.
    auto arrival = [&](TOutlineElement* aElement) {
      const TOutlineComponent* component = aElement->AsComponent();
      if (!component || !component->Component().Glyph()) return TArrival::aComponent;
      const int32_t base = component->Component().Glyph()->GlyphIndex();
      // If Aacute uses A, a component of Aacute pasted into A is decomposed, and so is a component
      // of A itself. This returns before the bounds are tested, so it adds nothing to the
      // warnings.
      for (TGlyphContainer* target : targets)
        if (target->GlyphIndex() == base || (font.ValidGlyphId(base) && font.Items(base)->UsesGlyph(target->GlyphIndex())))
          return TArrival::aDecomposed;
      if (!font.ValidGlyphId(base)) return TArrival::aComponent;
      TArrival result = TArrival::aComponent;
      // The loop goes on after a refusal so that the warning covers all targets. Dropping
      // outweighs decomposing: a points refusal replaces an earlier depth refusal, but not the
      // other way round.
      for (TGlyphContainer* target : targets)
        if (!bound.Fits(*target, *font.Items(base))) {
          const TComponentBound passed = bound.LastRefusal();
          ++pastBoundCount[size_t(passed)];
          if (!pastBound[size_t(passed)].contains(target->Name())) pastBound[size_t(passed)] << target->Name();
          if (passed == TComponentBound::cbPoints)
            result = TArrival::aNothing;
          else if (result == TArrival::aComponent)
            result = TArrival::aDecomposed;
        }
      return result;
    };
    // For each record, the index of its first element in the temporary outline, or -1 if it left
    // none. With a contour, a component decomposed into two elements and another contour, it holds
    // 0, 1, 3.
    std::vector<int32_t> recordElement(size_t(count), -1);
    std::vector<bool> recordDecomposed(size_t(count), false);
    for (int32_t i = 0; i < count; ++i) {
      TExceptionHandler::StoreInfo(QStringLiteral("TTrueTypeFontManager.LoadSelectedContoursFromStream Element"),
                                   QString::number(i));
      const int before = elements.Count();
      elements.LoadElementFromStreamUniversal(aStream);
      // Loading may add no element; comparing the counts detects that, and the record is then
      // taken from its decomposed copy.
      bool created = elements.Count() > before;
      const TArrival arrives = created ? arrival(elements[before]) : TArrival::aDecomposed;
      if (created && arrives != TArrival::aComponent) {
        // The element was appended last, so deleting it shifts no index already noted in
        // recordElement.
        elements.Delete(before);
        created = false;
      }
      const int32_t size = ReadCount(aStream, 1, "contour record");
      const int64_t start = aStream.Position();
      if (created) {
        recordElement[size_t(i)] = before;
      } else if (arrives == TArrival::aNothing) {
        // The index stays -1 and the decomposed copy is not read; the jump at the end of the loop
        // passes over it.
        recordDecomposed[size_t(i)] = true;
      } else {
        recordDecomposed[size_t(i)] = true;
        const int32_t decomposedCount = ReadCount(aStream, 2, "decomposed elements");
        recordElement[size_t(i)] = decomposedCount > 0 ? elements.Count() : -1;
        for (int32_t j = 0; j < decomposedCount; ++j) {
          const int at = elements.Count();
          elements.LoadElementFromStreamUniversal(aStream);
          // The flag is read even if no element was added, to keep the stream in step.
          const bool mask = ReadBoolean(aStream);
          if (elements.Count() > at) elements[at]->SetMask(mask);
        }
        // Reading past the stated size means the record contradicts itself, and the next one would
        // start in the wrong place. Reading less is fine, as the position is then moved forward.
        if (aStream.Position() > start + size)
          throw EReadError(QStringLiteral("Contour record %1 is longer than its size").arg(i));
      }
      // Brings every kind of record to the same end, in particular a kept element, whose
      // decomposed copy has not been read.
      aStream.SetPosition(start + size);
    }
    aStream.RequireRemaining(count, "mask flags");
    for (int32_t i = 0; i < count; ++i) {
      // One flag per record is read whether used or not. Decomposed elements already got their own
      // masks above, and the component's flag must not replace them.
      const bool mask = ReadBoolean(aStream);
      const int32_t element = recordElement[size_t(i)];
      if (!recordDecomposed[size_t(i)] && elements.ValidIndex(element)) elements[element]->SetMask(mask);
    }
    decorations = std::make_unique<TPathDecorations>();
    // Decorations refer to elements by their place in the block, so recordElement is passed to
    // lead them to the elements as they were loaded here.
    decorations->LoadFromStream(aStream, &font, &elements, recordElement, TPathDecoration::kTargetVersion);
  } catch (const EReadError& e) {
    return ShowReadError(e);
  }
  TGlyphLayerNew* tempLayer = temp->Layers().DefaultMaster();
  // Reached only after the whole stream was read without a read error. An empty set of decorations
  // is passed as null.
  TOutlineCommands(fManager).ActionOutlineAddElements(
      QStringLiteral("Paste Glyph Contours"), tempLayer->Outline().Elements(),
      decorations->IsEmpty() ? nullptr : decorations.get(), false, aTarget);
  // At most ten glyph names are listed per warning: for twelve glyphs the first ten are passed,
  // with true to say that there are more. The refusal count still covers them all.
  constexpr int kListed = 10;
  for (const TComponentBound passed : {TComponentBound::cbDepth, TComponentBound::cbPoints}) {
    const QStringList& glyphs = pastBound[size_t(passed)];
    if (pastBoundCount[size_t(passed)] > 0)
      fManager.UI().ShowMessage(ComponentBoundMessage(passed, pastBoundCount[size_t(passed)], glyphs.mid(0, kListed),
                                                      glyphs.size() > kListed),
                                TMsgDlgType::mtWarning);
  }
}

}  // namespace qm
