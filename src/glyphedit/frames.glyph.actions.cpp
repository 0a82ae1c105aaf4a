/*
 * Carries out the commands of a glyph window and answers which of them have something to work on.
 * Most commands pass straight through the frame to its selection helper or its controller. Those
 * that use one of the font manager's command objects call SyncNeeded on the frame first, and that
 * order must be kept. The queries look either at all master layers of the glyph or at the
 * selection in the active layer. Searching, SVG editing and the used-by list hold their own logic
 * here, and optional callbacks on the frame lead out to other windows.
 */
#include "glyphedit/frames.glyph.actions.h"

#include <QColorDialog>
#include <QInputDialog>

#include <cmath>
#include <functional>

#include "actions/fontactions.outline.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "document/smarttext.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.colors.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "fontmanager/truetypefontmanager.usedby.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.clipboardformats.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.uiservice.h"
#include "geometry/geometry.composites.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "uicommon/advancededitfrm.h"
#include "uicommon/colordialog.h"
#include "platform/localization.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// GlyphMoveSelectedPoints takes a set of actions; this makes a set with a single member.
TPointActions PointAction(TPointAction aAction) {
  TPointActions actions;
  actions.Include(aAction);
  return actions;
}

}  // namespace

// ---- forwarding

void TGlyphFrameCommands::MakeEmpty() { fFrame.Selection().ActionGlyphMakeEmpty(); }
void TGlyphFrameCommands::Decompose() { fFrame.Selection().ActionGlyphDecompose(); }
void TGlyphFrameCommands::DecomposePathDecorations() { fFrame.Selection().ActionDecomposePathDecorations(); }
void TGlyphFrameCommands::FlattenOutlines() { fFrame.Selection().ActionFlattenOutlines(); }
void TGlyphFrameCommands::ClearBackground() { fFrame.Selection().ActionOutlineClearBackground(); }
void TGlyphFrameCommands::AddToBackground() { fFrame.Selection().ActionOutlineAddToBackground(); }
void TGlyphFrameCommands::SetAsBackground() { fFrame.Selection().ActionOutlineSetAsBackground(); }

// The command receives the font manager and a target but no glyph or layer of this frame, so it
// relies on SyncNeeded having run before.
void TGlyphFrameCommands::SwapWithBackground() {
  fFrame.SyncNeeded();
  TOutlineCommands(fFrame.FontManager()).ActionOutlineSwapWithBackground(TSelectionTarget::stActiveLayer);
}

// Zero selects quadratic curves and every other value cubic ones.
void TGlyphFrameCommands::ConvertGlyphOutlines(int32_t aConvertTo) {
  fFrame.Selection().ActionConvertCurves(aConvertTo == 0 ? TBezierCurve::bcQuadraticTTF : TBezierCurve::bcCubicCFF);
}

void TGlyphFrameCommands::ChangeSelectedContoursDirection() {
  fFrame.ControllerGlyph().ChangeSelectedContoursDirection();
}
void TGlyphFrameCommands::ImportImage() { fFrame.Selection().ImportImage(); }
void TGlyphFrameCommands::AddSelectedPoints() { fFrame.ControllerGlyph().AddSelectedPoints(); }
void TGlyphFrameCommands::AddCompositeGlyphMember() { fFrame.Selection().ShowAddCompositeGlyphMember(); }
void TGlyphFrameCommands::CustomFormula() { fFrame.Selection().CustomFormula(); }
void TGlyphFrameCommands::ReplaceComponent() { fFrame.Selection().ShowReplaceCompositeGlyphMember(); }
void TGlyphFrameCommands::AddColorGlyphMember() { fFrame.Selection().ShowAddColorGlyphMember(); }
void TGlyphFrameCommands::DecomposeComponents() { fFrame.Selection().ActionDecomposeComponents(); }
void TGlyphFrameCommands::AutoAttach(bool aOn) { fFrame.Selection().CompositesAutoAttach(aOn); }
void TGlyphFrameCommands::JoinPoints() { fFrame.Selection().JoinContours(); }
void TGlyphFrameCommands::SplitPoints() { fFrame.Selection().SplitContours(); }

// The number must be the value of a TMSIOperation, since the cast passes it on as it stands.
void TGlyphFrameCommands::ContoursOperation(int32_t aOperation) {
  fFrame.Selection().ContoursOperation(static_cast<TMSIOperation>(aOperation));
}

void TGlyphFrameCommands::SplitSelfIntersecting() { fFrame.Selection().SplitSelfIntersectingContours(); }
void TGlyphFrameCommands::ToggleOpenContours() { fFrame.Selection().ToggleOpenContours(); }
void TGlyphFrameCommands::ToggleMask() { fFrame.Selection().ActionOutlineToggleMask(); }
void TGlyphFrameCommands::ToggleStroke() { fFrame.Selection().ActionOutlineToggleStroke(); }
void TGlyphFrameCommands::DecomposeMask() { fFrame.Selection().ActionDecomposeMask(); }
void TGlyphFrameCommands::DecomposeStroke() { fFrame.Selection().ActionDecomposeStroke(); }
void TGlyphFrameCommands::ExtendCorner() { fFrame.Selection().ExtendCorner(); }
void TGlyphFrameCommands::AddOverlap() { fFrame.Selection().AddOverlap(); }
void TGlyphFrameCommands::SetFirstPoint() { fFrame.Selection().SetFirstPoint(); }

// The value 1 is passed on as true, and all others as false.
void TGlyphFrameCommands::ChangeSelectedPointsCurveKind(int32_t aCurveKind) {
  fFrame.Selection().GlyphSelectedPointsChangeCurveKind(aCurveKind == 1);
}

// The action rides on a move by (0, 0), so the move itself displaces nothing and only the point
// action has an effect. The next three methods work in the same way with another action.
void TGlyphFrameCommands::SelectedPointsForceG1() {
  fFrame.Selection().GlyphMoveSelectedPoints(0, 0, PointAction(TPointAction::paSetForceG1));
}
void TGlyphFrameCommands::SelectedPointsForceAlign() {
  fFrame.Selection().GlyphMoveSelectedPoints(0, 0, PointAction(TPointAction::paForceAlign));
}
void TGlyphFrameCommands::SelectedPointsHarmonize() {
  fFrame.Selection().GlyphMoveSelectedPoints(0, 0, PointAction(TPointAction::paSetForceHarmonize));
}
void TGlyphFrameCommands::SelectedPointsRound() {
  fFrame.Selection().GlyphMoveSelectedPoints(0, 0, PointAction(TPointAction::paSetForceRound));
}

void TGlyphFrameCommands::MemberPlacement(TMemberPlacement aPlacement) {
  fFrame.SyncNeeded();
  TGlyphListCommands(fFrame.FontManager()).ActionMemberPlacement(aPlacement);
}

void TGlyphFrameCommands::LoadSVGFromFile() {
  // The glyph index below is meaningful only while the frame shows a valid glyph; without one the
  // command does nothing.
  if (!fFrame.ValidGlyph()) return;
  fFrame.SyncNeeded();
  TPaletteCommands(fFrame.FontManager()).ColorSVGLoadFromFile(fFrame.GlyphIndex());
}

void TGlyphFrameCommands::SaveSVGToFile() {
  if (!fFrame.ValidGlyph()) return;
  fFrame.SyncNeeded();
  TPaletteCommands(fFrame.FontManager()).ColorSVGSaveToFile(fFrame.GlyphIndex());
}

void TGlyphFrameCommands::DecomposeCorner() {
  if (fFrame.ValidGlyph()) fFrame.ControllerGlyph().DecomposeSelectedCornerDecoration();
}

// ---- what the commands find to work on

TGlyphFrameCommands::TDecorationAtSelection TGlyphFrameCommands::DecorationAtSelection() {
  // Filled in step by step and returned as far as it got, so a caller must expect defaults in the
  // later fields.
  TDecorationAtSelection result;
  TControllerGlyph& c = fFrame.ControllerGlyph();
  TBaseGlyphLayer* layer = c.ValidGlyph() ? c.ActiveLayer() : nullptr;
  if (layer == nullptr) return result;
  // Set before the point count is checked, so that it is also correct when no point or several
  // points are selected.
  result.Master = c.ActiveLayerIsMaster();
  // A decoration is looked up by one node's element and point index, which needs exactly one
  // selected point.
  if (layer->Selection().PointSelection().Count() != 1) return result;
  const TPointSelectionItem item = layer->Selection().PointSelection()[0];
  TTrueTypePoint* p = nullptr;
  if (layer->Outline().Elements().GetNode(item, p)) result.OnCurve = p->OnCurve;
  if (TPathDecorations* decorations = layer->GetPathDecorations())
    result.Decoration = decorations->FindAt(&layer->Outline().Elements(), item.ElementIndex, item.PointIndex);
  return result;
}

namespace {

// Tests the elements of every master layer, not just the active one, and stops at the first match.
// Without a valid glyph the answer is false.
bool AnyMasterElement(TFrameGlyph& aFrame, const std::function<bool(const TOutlineElement&)>& aTest) {
  TGlyphContainer* glyph = aFrame.ValidGlyph() ? aFrame.GlyphContainer() : nullptr;
  if (glyph == nullptr) return false;
  for (TGlyphLayerNew* layer : GlyphMasterLayers(glyph))
    for (const TOutlineElement* element : layer->Outline().Elements())
      if (aTest(*element)) return true;
  return false;
}

}  // namespace

bool TGlyphFrameCommands::HasMasks() {
  return AnyMasterElement(fFrame, [](const TOutlineElement& e) { return e.Mask(); });
}

bool TGlyphFrameCommands::HasContours() {
  return AnyMasterElement(fFrame, [](const TOutlineElement& e) { return e.AsPath() != nullptr; });
}

// True as soon as one contour has a curve kind other than aKind. A glyph that mixes a quadratic
// and a cubic contour therefore answers true for either kind.
bool TGlyphFrameCommands::HasContoursToConvert(TBezierCurve aKind) {
  return AnyMasterElement(fFrame, [aKind](const TOutlineElement& e) {
    // The path test must come first, because elements that are not paths have no contour to ask.
    return e.AsPath() != nullptr && e.AsPath()->Contour().BezierCurve() != aKind;
  });
}

// Looks for anything flattening would resolve: components, masks, stroked paths and path
// decorations. A mask counts on any kind of element, a stroke only on a path.
bool TGlyphFrameCommands::HasFlattenables() {
  if (AnyMasterElement(fFrame, [](const TOutlineElement& e) {
        return e.AsComponent() != nullptr || e.Mask() || (e.AsPath() != nullptr && e.IsStroked());
      }))
    return true;
  TGlyphContainer* glyph = fFrame.ValidGlyph() ? fFrame.GlyphContainer() : nullptr;
  if (glyph == nullptr) return false;
  // Decorations belong to the layer and not to its elements, so the element test above cannot see
  // them and the layers are walked a second time.
  for (TGlyphLayerNew* layer : GlyphMasterLayers(glyph))
    if (!layer->PathDecorations().IsEmpty()) return true;
  return false;
}

bool TGlyphFrameCommands::HasStrokes() {
  return AnyMasterElement(fFrame, [](const TOutlineElement& e) { return e.AsPath() != nullptr && e.IsStroked(); });
}

// ---- clipboard and files: the controller decides

bool TGlyphFrameCommands::CanCopy() { return fFrame.ControllerGlyph().AllowCopyToClipboard(); }
bool TGlyphFrameCommands::CanCut() { return fFrame.ControllerGlyph().AllowCutToClipboard(); }

bool TGlyphFrameCommands::CanPaste() {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  // Either kind of clipboard content is enough; the image is asked about only when there is no
  // outline to paste.
  return c.AllowPasteOutlineFromClipboard() || c.AllowPasteImageFromClipboard();
}

void TGlyphFrameCommands::CutSelection() { fFrame.ControllerGlyph().CutSelection(); }
void TGlyphFrameCommands::CopySelection() { fFrame.ControllerGlyph().CopySelection(); }
void TGlyphFrameCommands::PasteSelection() { fFrame.ControllerGlyph().PasteSelection(); }

// Returns false without touching focus or font when there are no files or no valid glyph.
// DropFiles relies on the result to decide whether font files still need handling.
bool TGlyphFrameCommands::ImportFiles(const QStringList& aFiles) {
  if (aFiles.isEmpty() || !fFrame.ValidGlyph()) return false;
  // The files may come from outside the canvas, so keyboard input is directed to it before the
  // import.
  fFrame.PaintBox().setFocus(Qt::OtherFocusReason);
  fFrame.SyncNeeded();
  return fFrame.ControllerGlyph().ProcessDropImages(aFiles);
}

// Files other than fonts are tried first as imports into this glyph. Font files go to the frame's
// callback only if nothing was imported: with an image and a font dropped together, a successful
// image import leaves the font file unopened.
void TGlyphFrameCommands::DropFiles(const QStringList& aFiles) {
  // Exceptions from the import or the callback end here and go to the program's handler, so they
  // do not travel on into the code that delivered the drop.
  try {
    QStringList fonts, others;
    for (const QString& f : aFiles) (IsFontFileName(f) ? fonts : others) << f;
    bool imported = false;
    if (!others.isEmpty()) imported = ImportFiles(others);
    if (!imported && !fonts.isEmpty() && fFrame.DragFontFiles) fFrame.DragFontFiles(fFrame, fonts);
  } catch (...) {
    TExceptionHandler::HandleCurrentException();
  }
}

// ---- undo and selection

void TGlyphFrameCommands::PerformUndo(int32_t aCount) {
  // Outside normal mode the request is dropped, so the font is not changed underneath a tool that
  // is still at work. Redo follows the same rule.
  if (fFrame.ControllerGlyph().InNormalMode()) fFrame.FontManager().PerformUndo(aCount);
}

void TGlyphFrameCommands::PerformRedo(int32_t aCount) {
  if (fFrame.ControllerGlyph().InNormalMode()) fFrame.FontManager().PerformRedo(aCount);
}

bool TGlyphFrameCommands::HasSelection() { return fFrame.ControllerGlyph().HasSelection(); }
void TGlyphFrameCommands::InvertSelection() { fFrame.ControllerGlyph().InvertSelection(); }

void TGlyphFrameCommands::ActionAlign(TAlignAction aAction) { fFrame.ControllerGlyph().ActionAlign(aAction); }

void TGlyphFrameCommands::ActionDistribute(TDistributeAction aAction) {
  fFrame.ControllerGlyph().ActionDistribute(aAction);
}

// ---- colour

void TGlyphFrameCommands::Colorize() {
  // The colour data is created first, and only then does the editor switch to the mode that
  // selects it. Decolorize goes the other way and returns to element selection.
  fFrame.Selection().Colorize();
  fFrame.ControllerGlyph().SetSelectionMode(TElementSelectionMode::smColorCOLR);
}

void TGlyphFrameCommands::Decolorize() {
  fFrame.Selection().Decolorize();
  fFrame.ControllerGlyph().SetSelectionMode(TElementSelectionMode::smElement);
}

void TGlyphFrameCommands::ConvertCOLRToSVG() { fFrame.Selection().ColrToSvg(); }

void TGlyphFrameCommands::EditSVG() {
  if (!fFrame.ValidGlyph()) return;
  TGlyphContainer* glyph = fFrame.GlyphContainer();
  // The decoded text is kept to find out later whether the user changed anything.
  const QString before = TAdvancedEditForm::DecodeText(glyph->ColorSVGDocument().Bytes());
  TAdvancedEditForm form(fFrame.window());
  form.setWindowTitle(TLocalizationManager::Instance().Text(QStringLiteral("AdvancedEdit.SvgCaption"),
                                                            QStringLiteral("Edit SVG")));
  const QString filter = QStringLiteral("SVG Files (*.svg)|*.svg|All Files (*.*)|*.*");
  form.SetOpenFilter(filter);
  form.SetSaveFilter(filter);
  form.SetText(before);
  // Cancelling, or accepting unchanged text, leaves the font untouched.
  if (form.exec() == QDialog::Accepted && form.Text() != before) {
    // The editor's text goes back as UTF-8 bytes, whatever form the stored document was decoded
    // from.
    const QByteArray bytes = form.Text().toUtf8();
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end of the stream; without the rewind the loader would
    // start reading there.
    stream.SetPosition(0);
    fFrame.SyncNeeded();
    TPaletteCommands(fFrame.FontManager()).ColorSVGLoadFromStream(fFrame.GlyphIndex(), stream);
  }
  fFrame.InvalidatePaintBox();
}

// ---- find

bool TGlyphFrameCommands::FindGlyph(const QString& aText, TSearchFields aFields, TSearchFlags aFlags,
                                    TSearchPerformAction aAction) {
  TFontContainer& font = fFrame.FontManager().FontContainer();
  TPreparedQuery query;
  query.PrepareQuery(&font, aText, aFields, aFlags);
  // The value -1 marks that there is no current glyph to search from.
  const int32_t current = fFrame.ValidGlyph() ? fFrame.GlyphIndex() : -1;
  int32_t index = 0;
  switch (aAction) {
    case TSearchPerformAction::spaFindLast: index = font.Count() - 1; break;
    // Starts beside the current glyph so that the search does not find it again. At the last of 5
    // glyphs the start is 5, which is past the end: the loop below does not run and the result is
    // false.
    case TSearchPerformAction::spaFindNext: index = current >= 0 ? current + 1 : 0; break;
    case TSearchPerformAction::spaFindPrevious: index = current >= 0 ? current - 1 : 0; break;
    default: index = 0; break;
  }
  // First and next search upwards through the glyph indices, the other actions downwards.
  const int32_t step =
      aAction == TSearchPerformAction::spaFindFirst || aAction == TSearchPerformAction::spaFindNext ? 1 : -1;
  // Stops at the end of the font in either direction and does not wrap around; Find asks the user
  // before it starts again from the other end. An empty font never enters the loop.
  for (; index >= 0 && index < font.Count(); index += step) {
    if (query.IncludeGlyph(*font.Items(index))) {
      fFrame.ControllerGlyph().JumpToGlyph(index);
      return true;
    }
  }
  return false;
}

void TGlyphFrameCommands::Find(const QString& aText, TSearchFields aFields, TSearchFlags aFlags,
                               TSearchPerformAction aAction) {
  // FindGlyph has already jumped to the match when it returns true, so nothing is left to do.
  if (FindGlyph(aText, aFields, aFlags, aAction)) return;
  IUIService& ui = fFrame.FontManager().UI();
  // A failed search for the next match may be repeated from the first glyph. That pass covers the
  // whole font, so it can end on the glyph already shown if this is the only match.
  if (aAction == TSearchPerformAction::spaFindNext) {
    if (!ui.AskYesNo(QStringLiteral("Could not find next occurrence of \"%1\". Do you want to restart from the "
                                    "beginning?")
                         .arg(aText),
                     TMsgDlgType::mtConfirmation))
      return;
    if (FindGlyph(aText, aFields, aFlags, TSearchPerformAction::spaFindFirst)) return;
  } else if (aAction == TSearchPerformAction::spaFindPrevious) {
    if (!ui.AskYesNo(
            QStringLiteral("Could not find previous occurrence of \"%1\". Do you want to restart from the end?")
                .arg(aText),
            TMsgDlgType::mtConfirmation))
      return;
    if (FindGlyph(aText, aFields, aFlags, TSearchPerformAction::spaFindLast)) return;
  }
  // Reached when a first or last search fails, or when the agreed restart finds nothing either. A
  // user who declines the restart has returned above and sees no further message.
  ui.ShowMessage(QStringLiteral("Could not find \"%1\".").arg(aText), TMsgDlgType::mtInformation);
}

// ---- components

int32_t TGlyphFrameCommands::SingleSelectedComponentGlyph() {
  // Gives the index of the glyph behind the selected component, or -1 when there is no layer, when
  // the selection is not exactly one element, when that element is no component, or when its glyph
  // is not a TGlyphContainer.
  TControllerGlyph& c = fFrame.ControllerGlyph();
  TBaseGlyphLayer* layer = c.ValidGlyph() ? c.ActiveLayer() : nullptr;
  if (layer == nullptr) return -1;
  const TElementSelection& selection = layer->Selection().ElementSelection();
  if (selection.Count() != 1) return -1;
  TOutlineComponent* component = nullptr;
  if (!layer->Outline().Elements().ElementAsComponent(selection[0].ElementIndex, component)) return -1;
  auto* glyph = dynamic_cast<TGlyphContainer*>(component->Component().Glyph());
  return glyph != nullptr ? glyph->GlyphIndex() : -1;
}

namespace {

// The selected components' glyphs, or the window's glyph when none is selected.
void FillUsedBySelection(TFrameGlyph& aFrame, TSelectedGlyphList& aSelection) {
  TControllerGlyph& c = aFrame.ControllerGlyph();
  TBaseGlyphLayer* layer = c.ValidGlyph() ? c.ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  TOutlineElements& elements = layer->Outline().Elements();
  for (const TElementSelectionItem& item : layer->Selection().ElementSelection()) {
    TOutlineComponent* component = nullptr;
    // Paths and other elements in a mixed selection are passed over.
    if (!elements.ElementAsComponent(item.ElementIndex, component)) continue;
    if (auto* glyph = dynamic_cast<TGlyphContainer*>(component->Component().Glyph()))
      aSelection.SetSelected(glyph->GlyphIndex(), true);
  }
  // Also applies when elements are selected but none of them leads to a glyph: the question is
  // then who uses the glyph in this window.
  if (aSelection.Count() == 0) aSelection.SetSelected(aFrame.GlyphIndex(), true);
}

}  // namespace

void TGlyphFrameCommands::UsedBy() {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  // The active layer is checked here as well, because without one the selection would stay empty
  // and the list would have no glyph to report on.
  if (!c.ValidGlyph() || c.ActiveLayer() == nullptr) return;
  TSelectedGlyphList selection;
  FillUsedBySelection(fFrame, selection);
  const int32_t chosen = ShowUsedBy(fFrame.FontManager(), selection);
  // A negative result means that no glyph was chosen, and the window stays where it is.
  if (chosen >= 0) c.JumpToGlyph(chosen);
}

// Builds its selection with the same helper as UsedBy, so it answers for just those glyphs whose
// users that command would list. Keep the two in step when either changes.
bool TGlyphFrameCommands::HasUsers() {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  if (!c.ValidGlyph() || c.ActiveLayer() == nullptr) return false;
  TSelectedGlyphList selection;
  FillUsedBySelection(fFrame, selection);
  return !UsingGlyphs(fFrame.FontManager(), selection).empty();
}

void TGlyphFrameCommands::TurnIntoComponent() {
  bool ok = false;
  const QString name = QInputDialog::getText(&fFrame, QStringLiteral("Enter new glyph name"),
                                             QStringLiteral("Glyph name"), QLineEdit::Normal,
                                             QStringLiteral("Component"), &ok);
  // The ok flag tells a cancelled dialog apart from a name that was entered; a cancelled dialog
  // changes nothing.
  if (ok) fFrame.Selection().ActionTurnIntoComponent(name);
}

void TGlyphFrameCommands::AddAnchorAt(const TCoordinatePoint& aPosition) {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  if (!c.ValidGlyph()) return;
  fFrame.SyncNeeded();
  TAnchorCommands commands(fFrame.FontManager());
  // The dialogs have to be attached before ShowAddAnchor is called, since the command object is
  // new and is used for this call alone.
  commands.Dialogs = c.AnchorDialogs;
  // The anchor goes to the base layer instance's layer, not to whichever layer is active. Its
  // position is rounded to whole units, so (120.6, 300.2) becomes (121, 300).
  commands.ShowAddAnchor(c.GlyphContainer(), c.BaseLayerInstance().Layer(),
                         {RoundToInt(aPosition.X), RoundToInt(aPosition.Y)});
}

void TGlyphFrameCommands::AddComponentsToText() {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  TBaseGlyphLayer* layer = c.ValidGlyph() ? c.ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  TSmartText& text = c.SmartText();
  // The text position moves one character to the right before the components are added, and one
  // back to the left after the last of them. The two calls belong together.
  text.ChangeCurrent(TCursorAction::caRightChar, false);
  TOutlineElements& elements = layer->Outline().Elements();
  // Goes through all elements of the active layer in outline order, whether selected or not, and
  // skips those that are not components.
  for (int32_t i = 0; i < elements.Count(); ++i) {
    TOutlineComponent* component = nullptr;
    if (!elements.ElementAsComponent(i, component)) continue;
    if (auto* glyph = dynamic_cast<TGlyphContainer*>(component->Component().Glyph()))
      text.AddCharacter(glyph->PreferredCodePoint(), glyph->StableId(), false);
  }
  text.ChangeCurrent(TCursorAction::caLeftChar, false);
  fFrame.InvalidatePaintBox();
}

void TGlyphFrameCommands::OpenComponentInNewWindow() {
  const int32_t index = SingleSelectedComponentGlyph();
  // Does nothing without a single selected component or when the frame has no handler for opening
  // glyphs.
  if (index >= 0 && fFrame.EditGlyph) fFrame.EditGlyph(fFrame, index);
}

void TGlyphFrameCommands::AddBoundingGuidelines() {
  // The guidelines must exist before the views are refreshed: first the optional callback for all
  // glyph windows, then this frame, which is refreshed even if no callback is set.
  fFrame.ControllerGlyph().GuidelinesFromSelection();
  if (fFrame.UpdateAllGlyphs) fFrame.UpdateAllGlyphs(fFrame);
  fFrame.RefreshGlyph();
}

// ---- tags

void TGlyphFrameCommands::GlyphTag(int32_t aTag) {
  // The command is given no glyph, so the frame is synchronised first. The tag is applied with all
  // layers as the target, as the custom colour below is.
  fFrame.SyncNeeded();
  TGlyphListCommands(fFrame.FontManager()).ActionGlyphTagIndex(aTag, false, TSelectionTarget::stAllLayers);
}

void TGlyphFrameCommands::GlyphTagCustom() {
  QColorDialog dialog(&fFrame);
  // Uses Qt's own dialog instead of the platform's.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // The variable is both the colour the dialog starts from, a dark blue, and the place where the
  // chosen one is read afterwards.
  QColor color(0, 0, 128);
  // Cancelling returns before the frame is synchronised or any tag is changed.
  if (!ExecuteColorDialog(dialog, color)) return;
  fFrame.SyncNeeded();
  // Just red, green and blue are taken from the choice; the tag colour is made fully opaque.
  TGlyphListCommands(fFrame.FontManager())
      .ActionGlyphTagCustom(ColorToOpaqueAlphaColor(MakeRGB(color.red(), color.green(), color.blue())),
                            TSelectionTarget::stAllLayers);
}

}  // namespace qm
