/*
 * Copies the grid's selection into the font manager as glyph indexes, then runs a font manager
 * command on that copy. Most commands go through Run, which makes the copy first and opens a
 * progress for large selections. The Selection-named variants at the end skip the copy and rely on
 * an earlier SyncNeeded. Around a refresh of the grid, one helper keeps the selected glyphs and
 * the other the scroll position. Both remember glyph containers instead of item numbers, so rows
 * may move between Store and Restore, and both forget what they kept once it is restored.
 */
#include "overview/fontoverviewfrm.selectionhelper.h"

#include <QLoggingCategory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/tagsettings.h"
#include "fontmanager/truetypefontmanager.clipboard.h"
#include "fontmanager/truetypefontmanager.glyphcommands.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "fontmanager/truetypefontmanager.transformer.h"
#include "fontmanager/truetypefontmanager.vectorimport.h"
#include "fontmanager/truetypefontmanager.vectorwriters.h"
#include "foundation/gui.applicationprogress.h"
#include "foundation/utils.clipboardformats.h"
#include "foundation/utils.uiservice.h"
#include "glyphtools/transform/roundcornersunit.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categorytree/categorytree.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// Null when the item has no row, the row has no data or the data has no glyph, so callers test the
// result before they use it as a glyph.
TGlyphContainer* GlyphOf(const TGlyphListView& aGrid, int aItem) {
  TRow* row = aGrid.Item(aItem);
  return row && row->RowData() ? row->RowData()->GlyphContainer() : nullptr;
}

// One selection notification for a whole walk over the grid, also on a raise.
class TGridBracket {
 public:
  explicit TGridBracket(TGlyphListView& aGrid) : fGrid(aGrid) { fGrid.BeginUpdate(); }
  ~TGridBracket() { fGrid.EndUpdate(); }
  // A copy would call EndUpdate a second time for a single BeginUpdate.
  TGridBracket(const TGridBracket&) = delete;
  TGridBracket& operator=(const TGridBracket&) = delete;

 private:
  TGlyphListView& fGrid;
};

}  // namespace

// aFrameCategory may be null; SelectGlyph tests it before use.
TFontOverViewFrmSelectionHelper::TFontOverViewFrmSelectionHelper(TFrameCategory* aFrameCategory,
                                                                 TTrueTypeFontManager& aFontManager,
                                                                 TGlyphListView& aListView)
    : fFrameCategory(aFrameCategory), fFontManager(aFontManager), fListView(aListView) {}

int TFontOverViewFrmSelectionHelper::Count() const { return fListView.SelectedCount(); }

// The manager's list is replaced, not added to. Rows whose glyph index is negative are skipped:
// selected rows with the indexes 3, -1 and 7 leave 3 and 7 in the list, so its count can be lower
// than Count(). The layer is taken from the font container as well, so a command does not run with
// the layer an earlier one left in the manager.
void TFontOverViewFrmSelectionHelper::SyncNeeded() {
  TSelectedGlyphList& list = fFontManager.SelectedGlyphList();
  list.Clear();
  for (int item : fListView.SelectedItems())
    if (TRow* row = fListView.Item(item); row && row->GlyphIndex() >= 0) list.SetSelected(row->GlyphIndex(), true);
  fFontManager.SelectedLayerInstance().Assign(fFontManager.FontContainer().LayerInstance());
}

// ---- selection commands

void TFontOverViewFrmSelectionHelper::SelectAll() { fListView.SelectAll(); }

void TFontOverViewFrmSelectionHelper::DeselectSelection() { fListView.ClearSelection(); }

void TFontOverViewFrmSelectionHelper::Invert() {
  TGridBracket bracket(fListView);
  for (int i = 0; i < fListView.ItemCount(); ++i) fListView.SetSelected(i, !fListView.IsSelected(i));
}

// Replaces the selection: every row that is not a composite is deselected.
void TFontOverViewFrmSelectionHelper::SelectComposites() {
  TGridBracket bracket(fListView);
  for (int i = 0; i < fListView.ItemCount(); ++i) {
    TRow* row = fListView.Item(i);
    fListView.SetSelected(i, row->RowData()->MasterOutlineType() == TGlyphType::gtComposite);
  }
}

// Replaces the selection by tag. With aTagId 2, rows tagged by index 2 are selected; with -1, the
// rows without a tag.
void TFontOverViewFrmSelectionHelper::SelectTaggedGlyphs(int aTagId) {
  TGridBracket bracket(fListView);
  for (int i = 0; i < fListView.ItemCount(); ++i) {
    const TAbstractRowData& data = *fListView.Item(i)->RowData();
    bool select = false;
    switch (data.GlyphTagType()) {
      case TTagType::ttIndex: select = data.GlyphTagData() == aTagId; break;
      case TTagType::ttNone: select = aTagId == -1; break;
      // The tag data is compared for index tags only, so a custom tag is not selected even if its
      // data happens to equal aTagId.
      case TTagType::ttCustom: select = false; break;
    }
    fListView.SetSelected(i, select);
  }
}

// Selects the rows of one glyph and deselects all others. A null glyph matches no row, so it
// clears the selection and leaves the focus and the scroll position to the grid.
void TFontOverViewFrmSelectionHelper::SelectGlyph(TGlyphContainer* aGlyph) {
  if (fFrameCategory) {
    TAbstractCategory* glyphs = fFrameCategory->GetGlyphsCategory();
    // This has to come before the walk below, which searches the grid's rows as they stand at that
    // moment.
    if (glyphs && fFrameCategory->GetSelectedCategory() != glyphs) glyphs->NeedExecute();
  }
  TGridBracket bracket(fListView);
  int focus = -1;
  for (int i = 0; i < fListView.ItemCount(); ++i) {
    const bool mine = aGlyph && GlyphOf(fListView, i) == aGlyph;
    fListView.SetSelected(i, mine);
    // Several rows can show the same glyph; all of them are selected, and the first gets the
    // focus.
    if (mine && focus < 0) focus = i;
  }
  if (focus >= 0) {
    fListView.SetFocusedItem(focus);
    fListView.SetAnchorItem(focus);
    fListView.ScrollNodeIntoView(focus);
  }
}

// ---- the selection kept across a refresh

void TFontOverViewFrmSelectionHelper::Store(bool aStoreFocused) {
  if (fIsStored) return;  // the first store stands until it is restored
  fIsStored = true;
  for (int item : fListView.SelectedItems())
    if (TGlyphContainer* glyph = GlyphOf(fListView, item)) fSelectStore.Add(glyph);
  const int focused = fListView.FocusedItem();
  // The focused glyph is kept only if its row is also selected; otherwise Restore picks a focus
  // from the restored selection.
  fFocusedStore = aStoreFocused && focused >= 0 && fListView.IsSelected(focused) ? GlyphOf(fListView, focused) : nullptr;
}

// Has no test of fIsStored, unlike the other Store: the glyphs are added to those already kept,
// and the focused glyph stays as it was.
void TFontOverViewFrmSelectionHelper::Store(const TGlyphListEx& aGlyphs) {
  fIsStored = true;
  for (TGlyphContainer* glyph : aGlyphs) fSelectStore.Add(glyph);
}

// Marks an empty selection as stored. A later Store(bool) then returns at once instead of picking
// up the grid's selection, and Restore deselects every row if nothing else was added.
void TFontOverViewFrmSelectionHelper::StoreEmpty() { fIsStored = true; }

// The opposite direction of SyncNeeded: the manager's list becomes the stored selection, replacing
// what was kept before. The grid itself changes only when Restore runs.
void TFontOverViewFrmSelectionHelper::ReverseSync() {
  fSelectStore.Clear();
  fFocusedStore = nullptr;
  fIsStored = true;
  TSelectedGlyphList& list = fFontManager.SelectedGlyphList();
  TFontContainer& font = fFontManager.FontContainer();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const int32_t index = list.GetItems(i);
    // Indexes outside the font are dropped: in a font of 100 glyphs, 99 is kept and 100 is not.
    if (index >= 0 && index < font.Count()) fSelectStore.Add(font.Items(index));
  }
}

// Makes the grid's selection equal to the stored glyphs. It does not test fIsStored, so a call
// with nothing stored deselects every row and removes the focus. Stored glyphs that have no row
// any more are simply not selected.
void TFontOverViewFrmSelectionHelper::Restore() {
  {
    TGridBracket bracket(fListView);
    int focus = -1;
    for (int i = 0; i < fListView.ItemCount(); ++i) {
      TGlyphContainer* glyph = GlyphOf(fListView, i);
      // Rows without a glyph cannot be in the store and are deselected.
      fListView.SetSelected(i, glyph && fSelectStore.ExistsEx(glyph));
      if (focus < 0 && glyph && glyph == fFocusedStore) focus = i;
    }
    // The stored focus may be missing or its glyph may have no row now; then the first selected
    // item takes over.
    if (focus < 0) {
      const std::vector<int> selected = fListView.SelectedItems();
      if (!selected.empty()) focus = selected.front();
    }
    // No glyph to focus and nothing selected: no focus at all.
    fListView.SetFocusedItem(focus);
    fListView.SetAnchorItem(focus);
  }
  // Cleared only after the bracket has closed. While the grid ends its update, fIsStored is still
  // true, so a Store(bool) reached from the selection notification changes nothing.
  fSelectStore.Clear();
  fFocusedStore = nullptr;
  fIsStored = false;
}

// ---- font-manager commands

void TFontOverViewFrmSelectionHelper::Run(const QString& aCaption, const std::function<void()>& aCommand) {
  // Comes first because the test below counts the glyphs in the manager's list, and because the
  // command reads that list.
  SyncNeeded();
  TApplicationProgress* progress = TApplicationProgressManager::Instance();
  // A progress is opened only if none is running, so a command started inside another operation
  // does not begin or end that operation's progress. The selection must also exceed
  // kProgressGlyphCount; a count equal to it still runs without one.
  const bool show = progress && !progress->InProgress() &&
                    fFontManager.SelectedGlyphList().Count() > kProgressGlyphCount;
  if (!show) {
    aCommand();
    return;
  }
  progress->BeginProgress();
  try {
    progress->SetProgress(aCaption, 0);
    aCommand();
  } catch (...) {
    // The progress must end on a raise too, or InProgress would stay true and later commands would
    // show none. The exception goes on to the caller.
    progress->EndProgress();
    throw;
  }
  progress->SetProgress(aCaption, 100);
  progress->EndProgress();
}

void TFontOverViewFrmSelectionHelper::Copy() {
  Run(QStringLiteral("Copy"), [this] { TClipboardCommands(fFontManager).CopySelectedGlyphs(); });
}

void TFontOverViewFrmSelectionHelper::Cut() {
  Run(QStringLiteral("Cut Glyphs"), [this] { TClipboardCommands(fFontManager).CutSelectedGlyphs(); });
}

// The order decides when the clipboard holds several formats: glyph data wins over contour data.
// The outline import is tried last and only with exactly one row selected; in other cases nothing
// happens.
void TFontOverViewFrmSelectionHelper::Paste() {
  IUIService& ui = fFontManager.UI();
  if (ui.ClipboardHasFormat(kClipboardGlyphData))
    Run(QStringLiteral("Paste Glyphs"), [this] { TClipboardCommands(fFontManager).PasteSelectedGlyphs(false); });
  else if (ui.ClipboardHasFormat(kClipboardContourData))
    Run(QStringLiteral("Paste Contours"), [this] {
      TClipboardCommands(fFontManager).PasteSelectedContoursToGlyphLayer(TSelectionTarget::stGlyphs);
    });
  else if (Count() == 1)
    Run(QStringLiteral("Import"), [this] { TVectorImportCommands(fFontManager).ImportGlyphOutlineFromClipBoard(); });
}

void TFontOverViewFrmSelectionHelper::ImportImage() {
  if (Count() != 1) return;
  Run(QStringLiteral("Import Image"), [this] { TVectorImportCommands(fFontManager).ImportImage(); });
}

void TFontOverViewFrmSelectionHelper::AddCompositeGlyphMember() {
  if (Count() == 0) return;
  // Called directly and not through Run, so no progress is opened around the call that follows.
  SyncNeeded();
  fFontManager.ShowAddCompositeGlyphMember();
}

void TFontOverViewFrmSelectionHelper::SaveSVG() {
  if (Count() == 0) return;
  SyncNeeded();
  TOutlineWriters(fFontManager).SaveSVG();
}

void TFontOverViewFrmSelectionHelper::CustomFormula() {
  if (Count() == 0) return;
  Run(QStringLiteral("Custom Formula"), [this] { fFontManager.CustomFormula(); });
}

void TFontOverViewFrmSelectionHelper::Transform() {
  // The dialog and its run read the manager's selection and layer: the grid's,
  // not what a glyph window or an earlier command left there. The run shows
  // its own progress.
  SyncNeeded();
  TTransformerCommands(fFontManager).Transform();
}

// Takes glyph data only; contours or other outlines on the clipboard are ignored here, while Paste
// accepts them.
void TFontOverViewFrmSelectionHelper::PasteSpecial() {
  if (fFontManager.UI().ClipboardHasFormat(kClipboardGlyphData))
    Run(QStringLiteral("Paste Special"), [this] { TClipboardCommands(fFontManager).PasteSelectedGlyphs(true); });
}

void TFontOverViewFrmSelectionHelper::ClearBackground() {
  Run(QStringLiteral("Clear Background"),
      [this] { TOutlineCommands(fFontManager).ActionOutlineClearBackground(TSelectionTarget::stGlyphs); });
}

void TFontOverViewFrmSelectionHelper::Colorize() {
  Run(QStringLiteral("Colorize"), [this] { TGlyphCommands(fFontManager).ActionGlyphColorize(); });
}

void TFontOverViewFrmSelectionHelper::ColrToMono() {
  Run(QStringLiteral("Convert COLR to Monochrome"), [this] { TGlyphListCommands(fFontManager).ActionGlyphCOLRtoMono(); });
}

void TFontOverViewFrmSelectionHelper::ColrToSvg() {
  Run(QStringLiteral("Convert COLR to SVG"), [this] { TGlyphCommands(fFontManager).ActionGlyphCOLRtoSVG(); });
}

// Only picks the text for an action. It does not check whether anything was built, so the caller
// must know that before showing it. Actions without a text of their own get the general one.
QString CompleteCompositesWhy(TCompleteCompositesAction aAction) {
  switch (aAction) {
    case TCompleteCompositesAction::ccAnchorBased:
      return QStringLiteral("Anchor Based: nothing to build; no selected glyph is a composite whose parts' anchors can "
                            "place them.");
    case TCompleteCompositesAction::ccAnchorBasedReposition:
      return QStringLiteral("Anchor Based Reposition: nothing to build; no selected glyph is a composite whose parts' "
                            "anchors can place them.");
    case TCompleteCompositesAction::ccCompositeData:
      return QStringLiteral("Composite Data: nothing to build; the composite data defines no selected glyph that "
                            "needs building.");
    default:
      return QStringLiteral("Complete Composites: nothing to build; no selected glyph is a composite that the anchors "
                            "or the composite data can make.");
  }
}

void TFontOverViewFrmSelectionHelper::CompleteComposites(TCompleteCompositesAction aAction) {
  Run(QStringLiteral("Complete Composites"), [this, aAction] { TGlyphCommands(fFontManager).CompleteComposites(aAction); });
}

void TFontOverViewFrmSelectionHelper::CompositesAutoAttach(bool aActivate) {
  Run(QStringLiteral("Auto Attach"), [this, aActivate] { TGlyphCommands(fFontManager).CompositesAutoAttach(aActivate); });
}

// Works on all layers, as do the decompose, flatten and curve commands below, while the background
// commands and MakeGlyphsEmpty pass stGlyphs.
void TFontOverViewFrmSelectionHelper::ContoursOperation(TMSIOperation aOperation) {
  Run(QStringLiteral("Contours"), [this, aOperation] {
    TOutlineCommands(fFontManager).ContoursOperation(aOperation, TSelectionTarget::stAllLayers);
  });
}

void TFontOverViewFrmSelectionHelper::CustomTagColor(TAlphaColor aTagColor, TSelectionTarget aTarget) {
  Run(QStringLiteral("Tag"), [this, aTagColor, aTarget] {
    TGlyphListCommands(fFontManager).ActionGlyphTagCustom(aTagColor, aTarget);
  });
}

void TFontOverViewFrmSelectionHelper::Decolorize() {
  Run(QStringLiteral("Decolorize"), [this] { TGlyphCommands(fFontManager).ActionGlyphDecolorize(); });
}

void TFontOverViewFrmSelectionHelper::Decompose() {
  Run(QStringLiteral("Decompose"),
      [this] { TOutlineCommands(fFontManager).ActionGlyphDecompose(TSelectionTarget::stAllLayers); });
}

void TFontOverViewFrmSelectionHelper::DecomposePathDecorations() {
  Run(QStringLiteral("Decompose Path Decorations"),
      [this] { TOutlineCommands(fFontManager).ActionDecomposePathDecorations(TSelectionTarget::stAllLayers); });
}

void TFontOverViewFrmSelectionHelper::Delete() {
  Run(QStringLiteral("Delete Glyphs"), [this] { TGlyphListCommands(fFontManager).DeleteSelectedGlyphs(); });
}

void TFontOverViewFrmSelectionHelper::FlattenOutlines() {
  Run(QStringLiteral("Flatten Outlines"),
      [this] { TOutlineCommands(fFontManager).ActionFlattenOutlines(TSelectionTarget::stAllLayers); });
}

void TFontOverViewFrmSelectionHelper::IncludeExports(int aTag) {
  Run(QStringLiteral("Include in Exports"), [this, aTag] { TGlyphListCommands(fFontManager).ActionGlyphExportChange(aTag); });
}

void TFontOverViewFrmSelectionHelper::MakeGlyphsEmpty() {
  Run(QStringLiteral("Make Empty"),
      [this] { TOutlineCommands(fFontManager).ActionGlyphMakeEmpty(TSelectionTarget::stGlyphs); });
}

void TFontOverViewFrmSelectionHelper::OptimizeContours() {
  Run(QStringLiteral("Optimize Contours"), [this] { TOutlineCommands(fFontManager).OptimizeContours(); });
}

void TFontOverViewFrmSelectionHelper::RoundCorners(int32_t aRadius, TRoundCornerScope aScope, int32_t aMaxAngle,
                                                   bool aAbsorb) {
  Run(QStringLiteral("Round Corners"), [=, this] {
    TOutlineCommands(fFontManager).RoundCorners(aRadius, aScope, aMaxAngle, aAbsorb);
  });
}

void TFontOverViewFrmSelectionHelper::SelectedGlyphsConvertGlyphOutlines(TBezierCurve aConvertTo) {
  Run(QStringLiteral("Convert Curves"), [this, aConvertTo] {
    TOutlineCommands(fFontManager).ActionConvertCurves(aConvertTo, TSelectionTarget::stAllLayers);
  });
}

void TFontOverViewFrmSelectionHelper::SetAsBackground() {
  Run(QStringLiteral("Set as Background"),
      [this] { TOutlineCommands(fFontManager).ActionOutlineSetAsBackground(TSelectionTarget::stGlyphs); });
}

void TFontOverViewFrmSelectionHelper::SetType(TGlyphOpenTypeType aType) {
  Run(QStringLiteral("OT Class"), [this, aType] { TGlyphListCommands(fFontManager).ActionGlyphType(aType); });
}

void TFontOverViewFrmSelectionHelper::SwapWithBackground() {
  Run(QStringLiteral("Swap with Background"),
      [this] { TOutlineCommands(fFontManager).ActionOutlineSwapWithBackground(TSelectionTarget::stGlyphs); });
}

void TFontOverViewFrmSelectionHelper::Tag(int aTag, bool aToggle, TSelectionTarget aTarget) {
  Run(QStringLiteral("Tag"), [=, this] { TGlyphListCommands(fFontManager).ActionGlyphTagIndex(aTag, aToggle, aTarget); });
}

// Fills the manager's character list, not its glyph list, so neither Run nor SyncNeeded is used. A
// row with a character contributes just that one, even if its glyph has others; a row with only a
// glyph lets the glyph add its characters.
void TFontOverViewFrmSelectionHelper::CharacterDelete() {
  TCharacterRange& characters = fFontManager.SelectedCharacterList();
  characters.clear();
  for (int item : fListView.SelectedItems()) {
    TRow* row = fListView.Item(item);
    if (!row) continue;
    if (TCharacterContainer* character = row->RowData()->CharacterContainer())
      characters.push_back(character);
    else if (TGlyphContainer* glyph = row->RowData()->GlyphContainer())
      glyph->AddCharactersToRange(characters);
  }
  TGlyphListCommands(fFontManager).DeleteSelectedCharacters();
}

// The target glyphs are the given indexes, not the grid's selection. Afterwards the manager's list
// can differ from the grid until the next SyncNeeded.
bool TFontOverViewFrmSelectionHelper::ImportFromFiles(const std::vector<int32_t>& aGlyphIndexes,
                                                      const QStringList& aFileNames) {
  TSelectedGlyphList& list = fFontManager.SelectedGlyphList();
  list.Clear();
  for (int32_t index : aGlyphIndexes) list.SetSelected(index, true);
  fFontManager.SelectedLayerInstance().Assign(fFontManager.FontContainer().LayerInstance());
  return TOutlineCommands(fFontManager).ActionOutlineImportFromFiles(aFileNames, true, false);
}

// Unlike Tag, this does not copy the grid's selection: SyncNeeded must have run before, or the
// command works on whatever the manager's list last held.
void TFontOverViewFrmSelectionHelper::TagSelection(int aTagIndex, bool aToggle, TSelectionTarget aTarget) {
  TGlyphListCommands(fFontManager).ActionGlyphTagIndex(aTagIndex, aToggle, aTarget);
}

// SetType without the copy, under the same condition as TagSelection.
void TFontOverViewFrmSelectionHelper::SetSelectionType(TGlyphOpenTypeType aType) {
  TGlyphListCommands(fFontManager).ActionGlyphType(aType);
}

void TFontOverViewFrmSelectionHelper::IncludeSelectionInExports(int aExportTag) {
  TGlyphListCommands(fFontManager).ActionGlyphExportChange(aExportTag);
}

// ---- the scroll position

void TFontOverViewFrmPositionHelper::Store(bool aStoreFocus) {
  // A request for the focus is only ever added here; a second Store with false does not cancel it,
  // Restore does.
  if (aStoreFocus) fFocusStore = true;
  // Reset before the early returns below, so a Store that finds no row leaves nothing from an
  // earlier one.
  fOffset = 0;
  fStored = nullptr;
  const int start = fListView.GetItemNear(QPoint(0, 0));
  if (start < 0) return;
  int found = -1;
  // Looks for an unselected row, which is still there after a command that removes the selected
  // glyphs. If the top item is 10 and 10 to 12 are selected, 13 is taken; if all from 10 on are
  // selected, the second loop goes back to 9 or lower. With every row selected, no position is
  // stored.
  for (int i = start; i < fListView.ItemCount() && found < 0; ++i)
    if (!fListView.IsSelected(i)) found = i;
  for (int i = start; i >= 0 && found < 0; --i)
    if (!fListView.IsSelected(i)) found = i;
  if (found < 0) return;
  // The row's distance from the scroll offset, handed back on Restore: an offset of 500 and a top
  // of 480 give 20.
  fOffset = fListView.ScrollOffset() - fListView.ItemRect(found).top();
  fStored = GlyphOf(fListView, found);
}

// Does nothing but reset if no glyph was stored, even when the focus was asked for.
void TFontOverViewFrmPositionHelper::Restore() {
  if (fStored) {
    for (int i = 0; i < fListView.ItemCount(); ++i)
      if (GlyphOf(fListView, i) == fStored) {
        fListView.ForceNodeIntoViewByPosition(i, TEasyMakeVisiblePos::emvTop, fOffset);
        break;
      }
    // Reads the grid's current selection, so that must be restored before this runs. It scrolls
    // after the position is set and may therefore move it. An existing focus is left alone.
    const std::vector<int> selected = fListView.SelectedItems();
    if (fFocusStore && !selected.empty()) {
      fListView.ScrollNodeIntoView(selected.front());
      if (fListView.FocusedItem() < 0) {
        fListView.SetFocusedItem(selected.front());
        fListView.SetAnchorItem(selected.front());
      }
    }
  }
  fStored = nullptr;
  fFocusStore = false;
}

}  // namespace qm
