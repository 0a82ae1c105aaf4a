// The glyph window's commands on what is selected, the clipboard tests and
// commands, pasting and dropped files, and the commands forwarded to the
// selection helper or the font manager. Each tests its preconditions and does
// nothing when one fails.
#include <QStringList>
#include <QUrl>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/smarttext.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "fontmanager/truetypefontmanager.vectorimport.h"
#include "foundation/utils.clipboardformats.h"
#include "foundation/utils.uiservice.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"

namespace qm {

namespace {
using M = TGlyphMode;
using SM = TElementSelectionMode;

// What the text line pastes: plain text, which only the text tool takes.
const QString kPlainText = QStringLiteral("text/plain");
}  // namespace

// ---- selection commands

void TControllerGlyph::ActionAlign(TAlignAction aAlignAction) {
  // Only contours or points can be aligned; in the colour modes the command does nothing.
  switch (SelectionMode()) {
    case SM::smElement: fSelection.ActionOutlineElementsAlign(aAlignAction); break;
    case SM::smPoint: fSelection.ActionOutlinePointsAlign(aAlignAction); break;
    default: break;
  }
}

void TControllerGlyph::ActionDistribute(TDistributeAction aDistributeAction) {
  switch (SelectionMode()) {
    case SM::smElement: fSelection.ActionOutlineElementsDistribute(aDistributeAction); break;
    case SM::smPoint: fSelection.ActionOutlinePointsDistribute(aDistributeAction); break;
    default: break;
  }
}

void TControllerGlyph::ActionOrder(TOrderAction aOrderAction) {
  // Outside colour editing the order is that of the outline's elements. In colour editing it is
  // that of the colour glyph's layers, which only the COLR mode has.
  if (!InColorEditMode()) {
    fSelection.ActionOutlineElementsOrder(aOrderAction);
  } else if (SelectionMode() == SM::smColorCOLR) {
    TPaletteCommands(fFontManager).ColorGlyphOrder(GlyphIndex(), aOrderAction);
  }
}

bool TControllerGlyph::CanDelete() {
  if (!ValidGlyph()) return false;
  // Tests in the order in which DeleteSelection acts. Anchors and artwork come before the editable
  // test, so they can be deletable where the layer's outline is not.
  if (!fGlyphContainer->Layers().AnchorSelection().IsEmpty())
    if (auto* layer = dynamic_cast<TGlyphLayerNew*>(ActiveLayer()))
      if (TAnchorCommands(fFontManager).CanDeleteSelectedAnchorsEx(fGlyphContainer, layer)) return true;
  if (ArtworkContextActive()) return true;
  if (!ActiveLayerIsEditable()) return false;
  if (InColorEditMode()) return SelectionMode() == SM::smColorCOLR && NumberOfSelectedColorGlyphs() > 0;
  const SM mode = SelectionMode();
  return (mode == SM::smPoint && NumberOfSelectedPoints() > 0) ||
         (mode == SM::smElement && NumberOfSelectedElements() > 0);
}

void TControllerGlyph::DeleteSelection() {
  // The first case that applies takes the command and returns, so one call deletes one kind of
  // thing: text, then anchors, then the picture, then colour layers, and only then elements or
  // points.
  if (fGlyphMode == M::GM_TextToolStarted) {
    SmartText().ChangeCurrent(TCursorAction::caDelete, false);
    return;
  }
  if (ValidGlyph() && !fGlyphContainer->Layers().AnchorSelection().IsEmpty()) {
    DeleteSelectedAnchors();
    return;
  }
  if (ArtworkContextActive()) {
    DeleteSelectedArtwork();
    return;
  }
  if (InColorEditMode()) {
    if (SelectionMode() == SM::smColorCOLR) TGlyphListCommands(fFontManager).DeleteSelectedColorGlyphs(GlyphIndex());
    return;
  }
  switch (SelectionMode()) {
    case SM::smElement: fSelection.DeleteSelectedElements(); break;
    case SM::smPoint: fSelection.DeleteSelectedPoints(true); break;
    default: break;
  }
}

void TControllerGlyph::DeselectSelection() {
  // In the text tool the selection to drop is the one in the text line; the outline selections
  // below are touched only in normal mode.
  if (fGlyphMode == M::GM_TextToolStarted) SmartText().ChangeCurrent(TCursorAction::caSelectNone, false);
  if (!InNormalMode()) return;
  BeginFontUpdate();
  // The update opened above has to be closed on every way out, so an exception closes it and is
  // passed on.
  try {
    TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
    if (layer != nullptr) {
      if (InColorEditMode()) {
        layer->Selection().ClearColorGlyphSelection();
      } else if (layer->Outline().NumberOfContours() == 0) {
        // An outline without contours may still hold components, so their selection is cleared
        // whatever the selection mode says.
        layer->Selection().ClearElementSelection();
      } else if (layer->SelectionMode() == SM::smElement) {
        layer->Selection().ClearElementSelection();
      } else if (layer->SelectionMode() == SM::smPoint) {
        layer->Selection().ClearPointSelection();
      }
    }
  } catch (...) {
    EndFontUpdate();
    throw;
  }
  EndFontUpdate();
}

// Puts the component's glyph into the text line behind the edited character and steps onto it.
// Returns false, with the line unchanged, unless exactly one element is selected and it is a
// component whose glyph is a TGlyphContainer.
bool TControllerGlyph::EditSelectedComponent() {
  if (!ValidLayer()) return false;
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr || layer->Selection().ElementSelection().Count() != 1) return false;
  TOutlineComponent* component = nullptr;
  if (!layer->Outline().Elements().ElementAsComponent(layer->Selection().ElementSelection()[0].ElementIndex,
                                                       component) ||
      component == nullptr)
    return false;
  auto* glyph = dynamic_cast<TGlyphContainer*>(component->Component().Glyph());
  if (glyph == nullptr) return false;
  TSmartText& text = SmartText();
  // Kept because the edits below move the caret. With the line A B C and the caret on A, B and C
  // are deleted, the component's glyph X is appended, and the caret goes back to A and then steps
  // to X. If the edited character is already the last, the deletion is skipped, since there is
  // nothing to select.
  const int current = text.Current();
  // Everything after the edited character goes; the component's glyph
  // follows it, and the caret steps onto it as the "next character" key does.
  if (current + 1 < text.Count()) {
    text.SetSelStart(current + 1);
    text.SetSelEnd(text.Count());
    text.ChangeCurrent(TCursorAction::caDelete, false);
  }
  // AddCharacter works at the caret, so the caret goes to the end first.
  text.SetCurrent(text.Count());
  text.AddCharacter(glyph->PreferredCodePoint(), glyph->StableId(), false);
  // Back on the edited character, so that the step below lands on the glyph just added.
  text.SetCurrent(current);
  MoveTextCursor(true);
  return true;
}

bool TControllerGlyph::HasEditableElements() {
  if (!ValidGlyph() || !ActiveLayerIsEditable()) return false;
  TBaseGlyphLayer* layer = ActiveLayer();
  return layer != nullptr && layer->Outline().Elements().Count() > 0;
}

void TControllerGlyph::AddCompositeGlyphMember() { fSelection.ShowAddCompositeGlyphMember(); }
void TControllerGlyph::AddSelectedPoints() {
  // Only between selected points: with none, every segment would get one.
  if (NumberOfSelectedPoints() > 0) fSelection.AddSelectedPoints();
}
void TControllerGlyph::ChangeSelectedContoursDirection() {
  // The contours selected in contour mode: in point mode the element
  // selection is not what the window shows as selected.
  if (NumberOfSelectedElements() > 0) fSelection.ChangeDirectionSelectedContours();
}
void TControllerGlyph::ChangeSelectedPointsCurveKind(bool aCurveKind) {
  fSelection.GlyphSelectedPointsChangeCurveKind(aCurveKind);
}
void TControllerGlyph::ClearElements() { fSelection.ActionGlyphMakeEmpty(); }
void TControllerGlyph::Colorize() { fSelection.Colorize(); }
void TControllerGlyph::Decolorize() { fSelection.Decolorize(); }
void TControllerGlyph::ColrToSvg() { fSelection.ColrToSvg(); }
void TControllerGlyph::CompleteComposites(TCompleteCompositesAction aAction) { fSelection.CompleteComposites(aAction); }
void TControllerGlyph::ContoursOperation(TMSIOperation aOperation) { fSelection.ContoursOperation(aOperation); }
void TControllerGlyph::ConvertGlyphOutlines(TBezierCurve aConvertTo) { fSelection.ActionConvertCurves(aConvertTo); }
void TControllerGlyph::CustomFormula() { fSelection.CustomFormula(); }
void TControllerGlyph::Decompose() { fSelection.ActionGlyphDecompose(); }

// ---- clipboard

bool TControllerGlyph::AllowCopyToClipboard() {
  // In the text tool the clipboard commands concern the text line, so neither the glyph nor the
  // layer matters.
  if (fGlyphMode == M::GM_TextToolStarted) return SmartText().HasSelection();
  if (!ValidGlyph()) return false;
  // Outline points cannot be copied on their own: only selected elements count.
  if (!InColorEditMode()) return SelectionMode() == SM::smElement && NumberOfSelectedElements() > 0;
  // The SVG mode copies the glyph's whole SVG document, so it needs one that is not empty. The
  // other colour modes have nothing to copy.
  return SelectionMode() == SM::smColorSVG && fGlyphContainer->ColorSVGDocument().Size() > 0;
}

bool TControllerGlyph::AllowCutToClipboard() {
  // A cut is a copy and a deletion: it needs all a copy needs, so it never
  // deletes what could not be copied.
  if (fGlyphMode == M::GM_TextToolStarted) return SmartText().HasSelection();
  // In the glyph the layer must also accept changes; the text line, answered before this, does not
  // depend on it.
  return AllowCopyToClipboard() && ActiveLayerIsEditable();
}

bool TControllerGlyph::AllowPasteImageFromClipboard() {
  if (!ValidGlyph() || !ActiveLayerIsEditable()) return false;
  IUIService& ui = fFontManager.UI();
  // Outline editing takes pictures and vector formats from other programs, whereas SVG colour
  // editing is answered here by the program's own glyph and contour data.
  if (!InColorEditMode())
    return ui.ClipboardHasBitmap() || ui.ClipboardHasSVG() || ui.ClipboardHasPDF() || ui.ClipboardHasEPS();
  return SelectionMode() == SM::smColorSVG &&
         (ui.ClipboardHasFormat(kClipboardGlyphData) || ui.ClipboardHasFormat(kClipboardContourData));
}

bool TControllerGlyph::AllowPasteOutlineFromClipboard() {
  IUIService& ui = fFontManager.UI();
  // While typing, contour and glyph data on the clipboard do not count.
  if (fGlyphMode == M::GM_TextToolStarted) return ui.ClipboardHasFormat(kPlainText);
  if (!ValidGlyph() || !ActiveLayerIsEditable()) return false;
  return ui.ClipboardHasFormat(kClipboardContourData) || ui.ClipboardHasFormat(kClipboardGlyphData);
}

void TControllerGlyph::CopySelection() {
  if (fGlyphMode == M::GM_TextToolStarted) {
    SmartText().ChangeCurrent(TCursorAction::caCopy, false);
    return;
  }
  // During a drag or in another tool nothing is copied. In colour editing only the SVG mode
  // copies; COLR layers are left out.
  if (!InNormalMode()) return;
  if (!InColorEditMode())
    fSelection.CopySelectedContours();
  else if (SelectionMode() == SM::smColorSVG)
    TPaletteCommands(fFontManager).CopyGlyphAsColor(GlyphIndex());
}

void TControllerGlyph::CutSelection() {
  if (fGlyphMode == M::GM_TextToolStarted) {
    SmartText().ChangeCurrent(TCursorAction::caCut, false);
    return;
  }
  // Tests the permission itself, because a cut changes the glyph even if the caller did not ask
  // AllowCutToClipboard first.
  if (!InNormalMode() || !AllowCutToClipboard()) return;
  if (!InColorEditMode())
    fSelection.CutSelectedContours();
  else if (SelectionMode() == SM::smColorSVG)
    TPaletteCommands(fFontManager).CutGlyphAsColor(GlyphIndex());
}

// ---- paste and dropped files

void TControllerGlyph::PasteSelection() {
  if (fGlyphMode == M::GM_TextToolStarted) {
    SmartText().ChangeCurrent(TCursorAction::caPaste, false);
    return;
  }
  if (!InNormalMode()) return;
  fSelection.SyncNeeded();
  IUIService& ui = fFontManager.UI();
  // The clipboard may offer several formats at once. The first match wins: whole glyphs, then
  // contours, then a list of files, and the import of foreign images only when none of these is
  // there.
  if (ui.ClipboardHasFormat(kClipboardGlyphData)) {
    PasteSelectedGlyphsToGlyph();
  } else if (ui.ClipboardHasFormat(kClipboardContourData)) {
    fSelection.PasteContours();
  } else if (ui.ClipboardHasFormat(QStringLiteral("text/uri-list"))) {
    TMemoryStream stream;
    {
      // The clipboard stays open only while the stream is read. Both ways out close it, as it is a
      // shared resource that other programs may wait for.
      ui.OpenClipboardWithRetry();
      try {
        ui.GetStreamFromClipboard(stream, QStringLiteral("text/uri-list"));
      } catch (...) {
        ui.CloseClipboardQuietly();
        throw;
      }
      ui.CloseClipboardQuietly();
    }
    QStringList files;
    // Lines of a URI list end in CR LF: the split takes the LF and trimmed() the CR. Lines
    // starting with # are comments, and entries that are no local file are passed over.
    for (const QString& line : QString::fromUtf8(stream.Bytes()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const QString entry = line.trimmed();
      if (entry.startsWith(QLatin1Char('#'))) continue;
      const QUrl url(entry);
      if (url.isLocalFile()) files.append(url.toLocalFile());
    }
    // If no local file is left, nothing is pasted; the image import below is not tried.
    if (!files.isEmpty()) ProcessDropImages(files);
  } else if (!InColorEditMode()) {
    fSelection.ImportGlyphOutlineFromClipBoard();
  } else if (SelectionMode() == SM::smColorSVG) {
    TPaletteCommands(fFontManager).ImportGlyphColorFromClipBoard(GlyphIndex());
  }
}

void TControllerGlyph::PasteSelectedGlyphsToGlyph() {
  // The flag tells the helper whether the glyphs are pasted while COLR layers are being edited.
  fSelection.PasteSelectedGlyphsToGlyph(SelectionMode() == SM::smColorCOLR);
}

bool TControllerGlyph::ProcessDropImages(const QStringList& aFiles) {
  if (aFiles.isEmpty()) return false;
  // A glyph has one SVG document here, so only the first file is used. True then means that the
  // file was handed over, not that it was loaded; for outlines the result comes from the import.
  if (SelectionMode() == SM::smColorSVG) {
    TPaletteCommands(fFontManager).ColorSVGLoadFromFilePerform(GlyphIndex(), aFiles.first());
    return true;
  }
  return fSelection.ImportFromFiles(aFiles);
}

// ---- forwarded commands

void TControllerGlyph::ImportImage() {
  fSelection.SyncNeeded();
  fSelection.ImportImage();
}
void TControllerGlyph::SaveSVG() {
  fSelection.SyncNeeded();
  fSelection.SaveSVG();
}
void TControllerGlyph::OptimizeContours() { fSelection.OptimizeContours(); }
void TControllerGlyph::RoundCorners(int32_t aRadius, TRoundCornerScope aScope, int32_t aMaxAngle, bool aAbsorb) {
  fSelection.RoundCorners(aRadius, aScope, aMaxAngle, aAbsorb);
}
void TControllerGlyph::FlattenOutlines() { fSelection.ActionFlattenOutlines(); }
void TControllerGlyph::DecomposePathDecorations() { fSelection.ActionDecomposePathDecorations(); }
void TControllerGlyph::AddToBackground() { fSelection.ActionOutlineAddToBackground(); }
void TControllerGlyph::SetAsBackground() { fSelection.ActionOutlineSetAsBackground(); }
void TControllerGlyph::ClearBackground() { fSelection.ActionOutlineClearBackground(); }
void TControllerGlyph::SwapWithBackground() { fSelection.ActionOutlineSwapWithBackground(); }
void TControllerGlyph::Union() { fSelection.ContoursOperation(TMSIOperation::opUnion); }
void TControllerGlyph::SetFirstPoint() { fSelection.SetFirstPoint(); }
void TControllerGlyph::SyncNeeded() { fSelection.SyncNeeded(); }

void TControllerGlyph::DecomposeSelectedCornerDecoration() {
  auto* layer = dynamic_cast<TGlyphLayerNew*>(ActiveLayer());
  // A single selected point leaves no doubt which corner is meant; with none or several the
  // command does nothing.
  if (layer == nullptr || layer->Selection().PointSelection().Count() != 1) return;
  // A copy, so the indices stay usable while the action changes the outline and its selection.
  const TPointSelectionItem item = layer->Selection().PointSelection()[0];
  const TPathDecoration* decoration =
      layer->PathDecorations().FindAt(&layer->Outline().Elements(), item.ElementIndex, item.PointIndex);
  // The point may carry no decoration, or one of another type; only a corner decoration is
  // decomposed.
  if (decoration == nullptr || decoration->DecorationType != TPathDecorationType::pdCorner) return;
  fSelection.ActionDecomposeCorner(item.ElementIndex, item.PointIndex);
}

void TControllerGlyph::TextToolAddGlyphs() {
  if (!OnSelectGlyphs) return;
  std::vector<int32_t> glyphs;
  // A false result leaves the text line as it was.
  if (!OnSelectGlyphs(TGlyphMemberFormStyle::gmfsTextTool, QString(), glyphs)) return;
  TSmartText& text = SmartText();
  TFontContainer& font = Font();
  // Appended after the line; the caret stays on the edited glyph. The line
  // tells its listeners once, when the caret is back: in between it stands
  // after the last character, which no listener should act on.
  const int current = text.Current();
  TSmartTextNotify notify = std::move(text.OnChange);
  // A moved-from function object is in an unspecified state, so it is emptied explicitly;
  // otherwise the edits below might still call it.
  text.OnChange = nullptr;
  for (int32_t index : glyphs) {
    // Indices that the font does not have are skipped and the rest are still added.
    if (!font.ValidGlyphId(index)) continue;
    // Set to the end again for each glyph, which keeps the chosen order: glyphs 5 and 9 added to A
    // B give A B 5 9.
    text.SetCurrent(text.Count());
    text.AddCharacter(0, font.Items(index)->StableId(), false);
  }
  // The caret goes back before the listener is restored, so the single notification below finds it
  // on the edited glyph. That notification comes even if no index was valid.
  text.SetCurrent(current);
  text.OnChange = std::move(notify);
  if (text.OnChange) text.OnChange(&text);
}

}  // namespace qm
