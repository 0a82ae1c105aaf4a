// The main window's command states: the state gathered once from the active
// window, then every menu item, action and toolbar button set from it in one
// pass, step by step; a step that fails shows its message in the status bar
// and ends the pass. While a glyph window drags, only the first steps run.
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <exception>
#include <optional>

#include "actions/fontactions.setanchors.h"
#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "app/mainform.preview.h"
#include "app/mainform.search.h"
#include "app/mainform.states.h"

#include "app/mainform.actions.h"
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/tagsettings.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/ravl.recentfiles.h"
#include "foundation/texts.global.h"
#include "foundation/texts.glyphstatus.h"
#include "foundation/utils.format.h"
#include "foundation/utils.performancemanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.actions.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/glyphedit.paintermodes.h"
#include "glyphtools/anchors/anchordatastore.h"
#include "outline/glyphlayers.h"
#include "outline/pathdecorations.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"
#include "panels/frames.anchormanager.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

bool IsDragMode(TGlyphMode aMode) {
  return aMode == TGlyphMode::GM_MovePointsStarted || aMode == TGlyphMode::GM_MoveElementsStarted ||
         aMode == TGlyphMode::GM_FreeDrawStarted;
}

// The line edit of the focused control (an editable combo box's or a
// number box's own), or null.
QLineEdit* FocusedText(QWidget* aFocused) {
  if (auto* edit = qobject_cast<QLineEdit*>(aFocused)) return edit;
  if (auto* combo = qobject_cast<QComboBox*>(aFocused)) return combo->isEditable() ? combo->lineEdit() : nullptr;
  return nullptr;
}

}  // namespace

TMenuState TMainFormQuillmark::MenuState() const {
  TMenuState s;
  const TActiveWindow w = ActiveWindow();
  TFrameFont* font = w.Panel != nullptr ? &w.Panel->Frame() : nullptr;
  s.F = font != nullptr && font->Available() && font->FontManager() != nullptr;
  s.Font = s.F ? font : nullptr;
  s.Ov = s.F && w.Font != nullptr;
  s.Gl = w.Glyph != nullptr && w.Glyph->DocumentAvailable();
  s.Glyph = s.Gl ? w.Glyph : nullptr;
  if (s.Gl && s.F) {
    s.Glyphs = GlyphWindowStates(w.Glyph->ControllerGlyph());
    s.T = s.Glyphs.TextTool;
    s.VG = s.Glyphs.ValidGlyph;
    s.VL = s.VG && s.Glyphs.ValidLayer;
    s.CE = s.VL && s.Glyphs.ColorEdit;
    s.M = s.VL && s.Glyphs.Master;
    s.NE = s.M && s.Glyphs.NonEmpty;
    s.E = s.M && s.Glyphs.Empty;
  }
  s.Status[2] = QStringLiteral(" ");
  if (s.Ov) {
    s.n = font->Selection().Count();
    s.S = s.n > 0;
    const int32_t glyphs = font->FontManager()->FontContainer().Count();
    s.Status[2] = Format(GlobalCountText(GlobalTexts::GlyphsNumber, glyphs), {glyphs});
    if (s.S) s.Status[1] = Format(GlobalCountText(GlobalTexts::ItemsSelected, s.n), {s.n});
  }
  // The glyph window's status texts, in the colour modes too: the window
  // sends them on every move of the mouse anyway.
  if (s.VL) {
    QString hint, info;
    w.Glyph->ControllerGlyph().GetStatus(hint, info);
    s.Status[0] = CleanStatusText(hint);
    s.Status[1] = CleanStatusText(info);
  }
  if (s.CE) {
    if (s.Glyphs.Mode == TElementSelectionMode::smColorCOLR)
      s.Status[2] = GlyphStatusText(QStringLiteral("GlyphStatus.ColorModeCOLR"));
    else if (s.Glyphs.Mode == TElementSelectionMode::smColorSVG)
      s.Status[2] = GlyphStatusText(QStringLiteral("GlyphStatus.ColorModeSVG"));
  } else if (s.VL) {
    if (s.Glyphs.Mode == TElementSelectionMode::smElement)
      s.Status[2] = GlyphStatusText(QStringLiteral("GlyphStatus.ContourMode"));
    else if (s.Glyphs.Mode == TElementSelectionMode::smPoint)
      s.Status[2] = GlyphStatusText(QStringLiteral("GlyphStatus.PointMode"));
  }
  return s;
}

TMainFormQuillmark::TEditStates TMainFormQuillmark::EditStates(const TMenuState& aState) const {
  TEditStates e;
  QWidget* focused = QApplication::focusWidget();
  // A focused text field takes the edit commands first.
  if (QLineEdit* edit = FocusedText(focused)) {
    const bool writable = !edit->isReadOnly();
    e.Copy = edit->hasSelectedText() && edit->echoMode() == QLineEdit::Normal;
    e.Cut = e.Copy && writable;
    e.Paste = writable && QApplication::clipboard()->mimeData() != nullptr &&
              QApplication::clipboard()->mimeData()->hasText();
    e.Delete = writable && !edit->text().isEmpty();
    e.SelectAll = !edit->text().isEmpty();
    e.Field = true;
    return e;
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) {
    const bool writable = !memo->isReadOnly();
    e.Copy = memo->textCursor().hasSelection();
    e.Cut = e.Copy && writable;
    e.Paste = writable && QApplication::clipboard()->mimeData() != nullptr &&
              QApplication::clipboard()->mimeData()->hasText();
    e.Delete = writable && !memo->document()->isEmpty();
    e.SelectAll = !memo->document()->isEmpty();
    e.Field = true;
    return e;
  }
  if (aState.Ov) {
    TFrameFont& font = *aState.Font;
    e.Cut = e.Copy = font.AllowCutAndCopyToClipboard();
    e.Paste = font.AllowPasteFromClipboard();
    e.PasteSpecial = font.AllowPasteSpecialFromClipboard();
    e.Delete = aState.n > 0;
    e.SelectAll = true;
  } else if (aState.VG) {
    // The clipboard waits while a tool is at work (the pen drawing, a drag):
    // the window takes it only in its normal mode or while typing.
    TControllerGlyph& controller = aState.Glyph->ControllerGlyph();
    const bool free = aState.T || controller.InNormalMode();
    e.Cut = free && controller.AllowCutToClipboard();
    e.Copy = free && controller.AllowCopyToClipboard();
    e.Paste = free && (controller.AllowPasteOutlineFromClipboard() || controller.AllowPasteImageFromClipboard());
    e.Delete = controller.CanDelete();
    e.SelectAll = true;
  }
  // A tree or list of a panel with the focus selects its rows.
  if (auto* view = qobject_cast<QAbstractItemView*>(focused); view != nullptr && view->model() != nullptr)
    e.SelectAll = e.SelectAll || view->model()->rowCount() > 0;
  return e;
}

void TMainFormQuillmark::ApplyEditStates(const TEditStates& aStates) {
  Action(QStringLiteral("acEditCut"))->setEnabled(aStates.Cut);
  Action(QStringLiteral("acEditCopy"))->setEnabled(aStates.Copy);
  Action(QStringLiteral("acEditPaste"))->setEnabled(aStates.Paste);
  Action(QStringLiteral("acEditPasteSpecial"))->setEnabled(aStates.PasteSpecial);
  Action(QStringLiteral("acEditDelete"))->setEnabled(aStates.Delete);
  Action(QStringLiteral("acEditSelectAll"))->setEnabled(aStates.SelectAll);
}

void TMainFormQuillmark::CheckPasteFromClipboard() {
  if (!fCheckPasteFromClipboard) return;
  fCheckPasteFromClipboard = false;
  // Only the paste commands: the clipboard decides nothing else.
  try {
    if (!fAvailable || fInUpdateMenuItems) return;
    const TEditStates states = EditStates(MenuState());
    Action(QStringLiteral("acEditPaste"))->setEnabled(states.Paste);
    Action(QStringLiteral("acEditPasteSpecial"))->setEnabled(states.PasteSpecial);
  } catch (...) {
  }
}

void TMainFormQuillmark::UpdateMenuItems() {
  if (fInUpdateMenuItems || !fCmd) return;
  fInUpdateMenuItems = true;
  TPerformanceManager::StartTimer(QStringLiteral("TMainFormQuillmark.UpdateMenuItems"));
  try {
    RunMenuStates();
  } catch (const std::exception& e) {
    // A step that fails ends the pass; its message is where the user looks.
    fStatus[0]->setText(QString::fromUtf8(e.what()));
    QApplication::beep();
  }
  TPerformanceManager::PauseTimer(QStringLiteral("TMainFormQuillmark.UpdateMenuItems"));
  fInUpdateMenuItems = false;
}

QAction& TMainFormQuillmark::NamedAction(const char* aName) const {
  QAction* action = Action(QString::fromLatin1(aName));
  if (action == nullptr) throw EMainFormException(QStringLiteral("There is no command %1").arg(QString::fromLatin1(aName)));
  return *action;
}

QToolButton& TMainFormQuillmark::NamedButton(const char* aName) const {
  QToolButton* button = ToolButton(QString::fromLatin1(aName));
  if (button == nullptr) throw EMainFormException(QStringLiteral("There is no button %1").arg(QString::fromLatin1(aName)));
  return *button;
}

void TMainFormQuillmark::RunMenuStates() {
  if (fBeforeMenuStates) fBeforeMenuStates();
  const TMenuState s = MenuState();
  if (s.Glyph != nullptr) HookGlyphWindow(*s.Glyph);
  const TGlyphWindowStates& g = s.Glyphs;
  TTrueTypeFontManager* manager = s.F ? s.Font->FontManager() : nullptr;
  TQuillmarkProject* project = manager != nullptr ? &manager->Project() : nullptr;
  TControllerGlyph* controller = s.Glyph != nullptr ? &s.Glyph->ControllerGlyph() : nullptr;
  const TGlyphMode mode = controller != nullptr ? controller->GlyphMode() : TGlyphMode::GM_None;
  const TAppSettings& settings = AppSettings();
  auto on = [this](std::initializer_list<const char*> aNames, bool aEnabled) {
    for (const char* name : aNames) NamedAction(name).setEnabled(aEnabled);
  };
  auto mark = [this](const char* aName, bool aChecked) { NamedAction(aName).setChecked(aChecked); };
  auto button = [this](std::initializer_list<const char*> aNames, bool aEnabled) {
    for (const char* name : aNames) NamedButton(name).setEnabled(aEnabled);
  };

  // The themes.
  MarkThemeActions();
  // Complete Composites: the kind of the setting marked, its hint on the button.
  {
    const int32_t kind = settings.CompleteCompositesAction;
    const int32_t chosen = kind == 2 || kind == 3 || kind == 4 ? kind : 1;
    QToolButton& complete = NamedButton("btnCompleteComposites");
    for (QAction* item : complete.menu()->actions()) {
      const bool marked = item->objectName() == QStringLiteral("miCompleteComposites%1").arg(chosen);
      item->setChecked(marked);
      if (marked) complete.setToolTip(item->statusTip());
    }
  }
  // The overview's menus.
  fCaptionMenu->menuAction()->setEnabled(s.Ov);
  fGroupingMenu->menuAction()->setEnabled(s.Ov);
  fCmd->SortMenu->menuAction()->setEnabled(s.Ov);
  fCmd->SortMenu->findChild<QAction*>(QStringLiteral("miSortReverse"))->setEnabled(s.Ov);
  // The mode buttons.
  button({"btnContour", "btnPoint"}, s.VL);
  NamedButton("btnContour").setChecked(s.VL && !s.CE && g.Mode == TElementSelectionMode::smElement);
  NamedButton("btnPoint").setChecked(s.VL && !s.CE && g.Mode == TElementSelectionMode::smPoint);
  // The background; in a glyph window an outline or a background to
  // take or give.
  on({"acBackgroundSetAs", "acBackgroundSwap"}, s.S || (s.M && (s.NE || g.HasBackground)));
  on({"acBackgroundClear"}, s.S || s.M);
  on({"acBackgroundAddTo"}, s.NE);
  // What any window of a font offers.
  on({"acWindowClose", "acViewFillOutline", "acViewDrawModeColorAuto", "acViewDrawModeMono", "acViewDrawModeColorCOLR",
      "acViewDrawModeColorSVG", "acFileExportSettings", "acFileExportTTF", "acFileExportTTFAs", "acFileExportWoff",
      "acFileExportWoffAs", "acFileExportAllFormats", "acFileExportAllFontsTTF", "acFileExportAllFontsWoff",
      "acFileExportAllFontsAllFormats", "acToolsGuideLinesOptions", "acToolsGridOptions", "acToolsMetricsOptions",
      "acToolsTags", "acFileSaveProject", "acFileSaveProjectAs"},
     s.F);
  mark("acViewFillOutline", settings.FilledOutline);
  fCmd->FillMenu->menuAction()->setEnabled(s.F);
  fCmd->DrawModeMenu->menuAction()->setEnabled(s.F);
  if (!s.F)
    if (QDockWidget* find = Panel(QStringLiteral("dpFind")); find != nullptr && find->isVisible()) find->close();
  // A glyph window in the middle of a drag: the rest follows when it ends.
  if (s.Gl && IsDragMode(mode)) return;
  // The status bar.
  for (int i = 0; i < 3; ++i) fStatus[i]->setText(s.Status[i]);
  // More of any window of a font.
  if (fPreview != nullptr)
    for (QWidget* control : std::initializer_list<QWidget*>{fPreview->sePreviewSize, fPreview->cbFeatures,
                                                            fPreview->edPreviewText})
      control->setEnabled(s.F);
  on({"acBackgroundShow", "acBackgroundNodesShow", "acBackgroundSnapTo", "acViewPointsSnapTo",
      "acToolsAutoUpdateMetrics"},
     s.F);
  // The program's display settings.
  mark("acViewRulers", settings.ShowRulers);
  mark("acViewScrollbars", settings.ShowScrollbars);
  mark("acViewShowConnections", settings.ShowConnectionsBetweenPoints);
  mark("acViewShowContourDirection", settings.ShowContourDirection);
  mark("acViewShowCurvatureComb", settings.ShowCurvatureComb);
  // The active font's project and the settings it is shown with.
  mark("acViewSnapToGuidelines", project != nullptr && project->GuideLines().SnapGuideLines());
  mark("acViewShowGuidelines", project != nullptr && project->GuideLines().ShowGuideLines());
  mark("acViewLockGuidelines", project != nullptr && project->GuideLines().LockGuideLines());
  mark("acViewShowGrid", project != nullptr && project->Grid().Visible());
  mark("acViewSnapToGrid", project != nullptr && project->Grid().SnapToGrid());
  mark("acBackgroundShow", project != nullptr && settings.ShowBackground);
  mark("acBackgroundNodesShow", project != nullptr && settings.ShowBackgroundNodes);
  mark("acBackgroundSnapTo", project != nullptr && project->BackgroundSnapTo());
  mark("acViewPointsSnapTo", project != nullptr && project->ElementsSnapTo());
  mark("acToolsAutoUpdateMetrics", manager != nullptr && manager->FontContainer().AutoUpdateLinkedMetrics());
  mark("acViewShowAnchors", settings.ShowAnchors);
  mark("acViewLockAnchors", settings.LockAnchors);
  // The drawing and view tools, by window.
  MarkToolButtons(s);
  button({"btnZoomIn", "btnZoomOut", "btnCenter"}, s.Ov || s.VL);
  button({"btnSelection", "btnHand", "btnFreehand", "btnMeasure"}, s.VL);
  button({"btnPaintBucket"}, s.VL && g.Mode == TElementSelectionMode::smColorCOLR);
  on({"acDrawingTextTool"}, s.VL || (!s.Ov && s.Gl));
  mark("acDrawingTextTool", s.Gl && mode == TGlyphMode::GM_TextToolStarted);
  UpdateZoomBox(s);
  NamedButton("btnCenter").setChecked(s.VL && controller->AutoCenterAndZoomGlyph());
  on({"acViewZoomToSelection"}, s.VL && controller->HasSelection());
  on({"acViewShowGrid", "acViewShowGuidelines", "acViewLockGuidelines", "acViewShowAnchors", "acViewLockAnchors",
      "acViewShowMetrics", "acViewLockMetrics"},
     s.VL);
  if (fCmd->Anchors != nullptr) {
    fCmd->Anchors->acAnchorsShow->setEnabled(s.VL);
    fCmd->Anchors->acAnchorsLock->setEnabled(s.VL);
    fCmd->Anchors->acAnchorsShow->setChecked(settings.ShowAnchors);
    fCmd->Anchors->acAnchorsLock->setChecked(settings.LockAnchors);
  }
  on({"acViewSnapToGrid", "acViewSnapToGuidelines", "acViewShowConnections", "acViewShowCurvatureComb",
      "acViewShowContourDirection"},
     s.VL && !s.CE);
  mark("acViewShowMetrics", project != nullptr && project->Metrics().Visible());
  mark("acViewLockMetrics", project != nullptr && project->Metrics().Locked());
  {
    const TActiveWindow w = ActiveWindow();
    const int32_t index = s.VG ? s.Glyph->GlyphIndex() : -1;
    // The font window's order decides what is first and last.
    const bool first = s.VL && w.Panel != nullptr && w.Panel->Frame().IsFirstGlyph(index);
    const bool last = s.VL && w.Panel != nullptr && w.Panel->Frame().IsLastGlyph(index);
    NamedButton("btnPreviousGlyph").setEnabled(!s.Ov && s.VG && !first);
    NamedButton("btnNextGlyph").setEnabled(!s.Ov && s.VG && !last);
    on({"acViewNavigationPrevious"}, NamedButton("btnPreviousGlyph").isEnabled());
    on({"acViewNavigationNext"}, NamedButton("btnNextGlyph").isEnabled());
  }
  if (!s.Ov && !s.VL) on({"acViewFillOutline"}, false);
  fCmd->FillMenu->menuAction()->setEnabled(s.Ov || s.VL);
  // Save All: any open font changed since it was saved.
  {
    bool any = false;
    for (TDockPanelFont* panel : fFontPanels) any = any || (panel->Frame().Available() && panel->Frame().Modified());
    on({"acFileSaveAll"}, any);
  }
  // More of any window of a font.
  on({"acFileClose", "acFileCloseAll", "acFilePrint", "acSearch", "acSearchNext", "acSearchPrevious",
      "acFileExportAsUFO", "acFileExportDesignspace"},
     s.F);
  // The tag entries carry the font's tag names, else the default names;
  // they select in the overview only.
  {
    const TTagSettings* tags = manager != nullptr ? &manager->FontContainer().Tags() : nullptr;
    for (int tag = 0; tag < 5; ++tag) {
      QAction* item = Action(QStringLiteral("acEditSelectTaggedGlyphs%1").arg(tag + 1));
      const bool has = tags != nullptr && tags->ValidIndex(tag);
      item->setText(EscapeAmpersands(has ? tags->Items(tag)->TagDescription()
                                         : TTagSettings::DefaultTags().at(size_t(tag)).TagDescription));
      item->setEnabled(s.Ov);
    }
    on({"acEditSelectTaggedGlyphs0"}, s.Ov);
  }
  // The selection commands; the draw mode's marks.
  ApplyEditStates(EditStates(s));
  on({"acEditClearSelection", "acEditInvertSelection"}, s.Ov || s.VG);
  on({"acEditSelectComposites"}, s.Ov);
  if (QMenu* tagged = findChild<QMenu*>(QStringLiteral("miEditSelectTagged"))) tagged->menuAction()->setEnabled(s.Ov);
  mark("acViewDrawModeColorAuto", settings.GlyphDrawMode == TGlyphDrawMode::gdmColorIfAvailable);
  mark("acViewDrawModeColorCOLR", settings.GlyphDrawMode == TGlyphDrawMode::gdmColorCOLR);
  mark("acViewDrawModeColorSVG", settings.GlyphDrawMode == TGlyphDrawMode::gdmColorSVG);
  mark("acViewDrawModeMono", settings.GlyphDrawMode == TGlyphDrawMode::gdmMonochrome);
  // The edit and colour modes' marks.
  const bool outlineMode =
      s.VL && (g.Mode == TElementSelectionMode::smElement || g.Mode == TElementSelectionMode::smPoint);
  mark("acViewColorModeMono", outlineMode);
  mark("acViewColorModeCOLR", s.VL && g.Mode == TElementSelectionMode::smColorCOLR);
  mark("acViewColorModeSVG", s.VL && g.Mode == TElementSelectionMode::smColorSVG);
  mark("acViewModePoint", s.VL && g.Mode == TElementSelectionMode::smPoint);
  mark("acViewModeContour", s.VL && g.Mode == TElementSelectionMode::smElement);
  // The glyph commands.
  TGlyphFrameCommands* commands = nullptr;
  std::optional<TGlyphFrameCommands> glyphCommands;
  if (s.VL) commands = &glyphCommands.emplace(*s.Glyph);
  on({"acGlyphClearGlyph"}, s.S || s.CE || s.NE);
  // In a glyph window these need what they work on: a component, contours.
  on({"acGlyphDecomposeComponents"}, s.S || (s.NE && g.LayerHasComponent));
  on({"acGlyphDecomposePathDecorations"}, s.S || s.NE);
  on({"acGlyphFlattenOutlines"}, s.S || (s.NE && commands->HasFlattenables()));
  // ... contours of the other kind.
  on({"acGlyphConvertContoursCubic"}, s.S || (s.NE && commands->HasContoursToConvert(TBezierCurve::bcCubicCFF)));
  on({"acGlyphConvertContoursQuadratic"},
     s.S || (s.NE && commands->HasContoursToConvert(TBezierCurve::bcQuadraticTTF)));
  on({"acGlyphOptimizeContours", "acGlyphMSIContoursMerge", "acGlyphMSIContoursExclusion",
      "acGlyphMSIContoursIntersect"},
     s.S || s.NE);
  button({"btnPointsForceG1", "btnPointsForceAlign", "btnPointsForceHarmonize", "btnPointsForceRound"},
         s.NE && g.ForceButtons);
  // ... a selected point of the other kind.
  on({"acGlyphCurveOn"}, s.NE && g.CurvePoints && g.OffCurveSelected);
  on({"acGlyphCurveOff"}, s.NE && g.CurvePoints && g.OnCurveSelected);
  on({"acGlyphCompositesAuto", "acGlyphCompositesAnchor", "acGlyphCompositesAnchorEx", "acGlyphCompositesCC",
      "acGlyphCustomFormula"},
     s.S || s.M);
  // The overview's glyphs are written at the font's location.
  const bool anchorsOverview =
      s.S && TActionFontSetAnchors::HasLayerToWrite(s.Font->FontManager()->FontContainer().LayerInstance().Layer(),
                                                    AppSettings().EditAcrossLayers);
  on({"acGlyphSetAnchors", "acGlyphRecalculateAnchors"}, (anchorsOverview || s.M) && TSAAnchorDataStore::Loaded());
  on({"acToolsImportImage"}, (s.Ov && s.n == 1 && s.Font->AllowImportImage()) || s.M);
  on({"acToolsSaveSVG"}, s.S || s.VL);
  on({"acGlyphInsertComponent"}, (s.Ov && s.n > 0 && s.Font->AllowAddCompositeGlyphMember()) || s.M);
  if (fSearch != nullptr) fSearch->btnSearchList->setEnabled(s.Ov);
  on({"acFontInsertCharacter", "acFontInsertGlyphs"}, s.Ov);
  // The view menu's mirrors of the tools; the modes; what needs a master.
  on({"acViewZoomIn"}, NamedButton("btnZoomIn").isEnabled());
  on({"acViewZoomOut"}, NamedButton("btnZoomOut").isEnabled());
  on({"acViewZoomReset"}, NamedButton("btnCenter").isEnabled());
  on({"acViewModePoint", "acViewModeContour", "acViewColorModeMono", "acViewColorModeCOLR", "acViewColorModeSVG"},
     s.VG);
  button({"btnCompleteComposites"}, s.S || s.M);
  for (QAction* item : NamedButton("btnCompleteComposites").menu()->actions()) item->setEnabled(s.S || s.M);
  on({"acGlyphChangeDirection"}, s.NE && g.ChangeDirection);
  on({"acGlyphInsertFreeDraw", "acGlyphInsertContour"}, s.M);
  button({"btnFreeDraw", "btnNewContour", "btnNewRectangle", "btnNewEllipse"}, s.M);
  on({"acGlyphInsertPoints"}, s.NE && g.CurvePoints);
  // One selected point turns and flips about itself: nothing moves.
  button({"btnFlip", "btnMirror", "btnRotateLeft", "btnRotateRight"}, s.NE && !(g.PointMode && g.Points == 1));
  button({"btnMSIKnife"}, s.NE);
  // The font's dialogs and tools.
  on({"acFontOpenTypeDesigner", "acFontAnchorManager", "acFontUVS", "acFontTestTTFOTF", "acFontTestWOFF",
      "acFontInstall", "acToolsSortRecommended", "acToolsSortUnicode", "acToolsSortName", "acToolsSortGlyphType",
      "acToolsSortAlpha", "acToolsSortFromFile", "acFontValidate", "acFontProperties", "acToolsGlyphTransformer",
      "acToolsAutoMetrics", "acToolsAutoKern", "acToolsGlyphNamesClear", "acToolsGlyphNamesGenerate",
      "acToolsGlyphNamesEdit", "acToolsGlyphNamesSearchReplace", "acToolsExportGlyphProperties"},
     s.F);
  const bool symbol = manager != nullptr && manager->FontContainer().IsSymbol();
  on({"acToolsConvertFontToUnicode"}, s.F && symbol);
  on({"acToolsConvertFontToSymbol"}, s.F && !symbol);
  // (The standard toolbar's buttons are its actions'.) The pen tool and its
  // menu item are marked while it draws, its handles dragged and its points
  // picked too.
  NamedButton("btnNewContour").setChecked(s.Gl && IsPenToolMode(mode));
  mark("acGlyphInsertContour", s.Gl && IsPenToolMode(mode));
  // (Cut, copy and paste: the edit states above.)
  // Undo and redo, with the names of their steps.
  {
    QAction& undo = NamedAction("acEditUndo");
    QAction& redo = NamedAction("acEditRedo");
    const TbvcUndoRedoRepeatStreamer* store = manager != nullptr ? &manager->UndoRedoRepeat() : nullptr;
    // A contour being drawn and free drawing keep their own steps.
    const bool drawing = s.Gl && (mode == TGlyphMode::GM_UserDefinedContour ||
                                  mode == TGlyphMode::GM_UserDefinedContourDragging || IsFreeDrawMode(mode));
    const bool canUndo = store != nullptr && store->CanUndo() && !drawing;
    const bool canRedo = store != nullptr && store->CanRedo() && !drawing;
    undo.setEnabled(canUndo);
    redo.setEnabled(canRedo);
    const QString undoCaption = GlobalText(GlobalTexts::Undo), redoCaption = GlobalText(GlobalTexts::Redo);
    undo.setText(canUndo ? undoCaption + QLatin1Char(' ') + store->GetCurrentUndoName() : undoCaption);
    redo.setText(canRedo ? redoCaption + QLatin1Char(' ') + store->GetCurrentRedoName() : redoCaption);
    undo.setToolTip(undo.text().remove(QLatin1Char('&')));
    redo.setToolTip(redo.text().remove(QLatin1Char('&')));
  }
  // Order, alignment and distribution.
  NamedButton("btnBringToFront").setEnabled(g.Front && (s.NE || s.CE));
  NamedButton("btnSendToBack").setEnabled(g.Back && (s.NE || s.CE));
  NamedButton("btnBringForward").setEnabled(g.Forward && (s.NE || s.CE));
  NamedButton("btnSendBackward").setEnabled(g.Backward && (s.NE || s.CE));
  button({"btnAlignLeft", "btnAlignCenter", "btnAlignRight", "btnAlignTop", "btnAlignMiddle", "btnAlignBottom"},
         s.NE && g.Align);
  button({"btnDistributeHorizontally", "btnDistributeVertically"}, s.NE && g.Distribute);

  RunOtherStates(s, commands);
}

void TMainFormQuillmark::RunOtherStates(const TMenuState& s, TGlyphFrameCommands* aCommands) {
  // The commands beyond the steps above, each enabled only where it can do
  // its work.
  auto on = [this](std::initializer_list<const char*> aNames, bool aEnabled) {
    for (const char* name : aNames) NamedAction(name).setEnabled(aEnabled);
  };
  TTrueTypeFontManager* manager = s.F ? s.Font->FontManager() : nullptr;
  on({"acFileNewProject", "acFileOpenFont", "acFileOpenInstalledFont", "acFileExit", "acToolsOptions",
      "acToolsExtractFromTTC", "acViewRulers", "acViewScrollbars"},
     true);
  on({"acFileReopenClear"}, AppSettings().Recents().Fonts().Count() + AppSettings().Recents().Projects().Count() > 0);
  on({"acFileExportAsGlyphs", "acFontInformation"}, s.F);
  // Round Corners works on outlines, as the glyph commands do.
  on({"acGlyphRoundCorners"}, s.S || s.NE);
  // A glyph window's masks, strokes and the decoration at its one selected point.
  {
    TGlyphFrameCommands::TDecorationAtSelection at;
    if (aCommands != nullptr) at = aCommands->DecorationAtSelection();
    const bool corner = at.Decoration != nullptr && at.Decoration->DecorationType == TPathDecorationType::pdCorner;
    on({"acGlyphDecomposeMask"}, aCommands != nullptr && aCommands->HasMasks());
    on({"acGlyphDecomposeStroke"}, aCommands != nullptr && aCommands->HasStrokes());
    on({"acGlyphPathDecorationAddCorner", "acGlyphPathDecorationAddCap"},
       at.OnCurve && at.Master && at.Decoration == nullptr);
    on({"acGlyphPathDecorationRemove"}, at.Master && at.Decoration != nullptr);
    on({"acGlyphPathDecorationDecompose"}, at.Master && corner);
    on({"acGlyphPathDecorationGoToSource"}, at.Decoration != nullptr);
  }
  // Another layer to go to: a second master, or the way back to one.
  {
    bool other = false;
    if (manager != nullptr) {
      const TFontMasters& masters = manager->FontContainer().FontMasters();
      const TBaseLayer* current = s.VG ? s.Glyph->ControllerGlyph().BaseLayerInstance().Layer()
                                       : manager->SelectedLayerInstance().Layer();
      other = masters.Count() > 1 || dynamic_cast<const TFontMaster*>(current) == nullptr;
      if (s.VG) other = other || s.Glyph->GlyphContainer()->Layers().Count() > 1;
    }
    on({"acLayerNext", "acLayerPrevious"}, other);
  }
  // Only with a font overview whose category tree is not at its first width.
  on({"acWindowRestoreOverviewSplitter"}, s.Ov && !s.Font->SplitterRestored());
  on({"acTabNext", "acTabPrevious"}, fTabs->count() > 1);
  // The panels, the toolbars and the bars beside them: always, checked while shown.
  for (const auto& [action, dock] : PanelToggles()) {
    NamedAction(action).setEnabled(true);
    NamedAction(action).setChecked(!fPanels[QString::fromLatin1(dock)]->isHidden());
  }
  for (const auto& [action, bar] : ToolbarToggles()) {
    NamedAction(action).setEnabled(true);
    NamedAction(action).setChecked(!fToolBars[QString::fromLatin1(bar)]->isHidden());
  }
  on({"acToolbarsStatusbar", "acToolbarsTabbar", "acToolbarsLock"}, true);
  NamedAction("acToolbarsStatusbar").setChecked(!statusBar()->isHidden());
  NamedAction("acToolbarsTabbar").setChecked(!fTabs->tabBar()->isHidden());
  NamedAction("acToolbarsLock").setChecked(AppSettings().LockToolbars);
  for (const std::function<void()>& states : fOnMenuStates) states();
  // A command without a handler does nothing: never enabled.
  for (QAction* action : fActions)
    if (fHandlers.count(action->objectName()) == 0) action->setEnabled(false);
  RefreshCaptions();
}

void TMainFormQuillmark::UpdateStatusBar() {
  if (fInUpdateMenuItems) return;
  const TMenuState s = MenuState();
  for (int i = 0; i < 3; ++i) fStatus[i]->setText(s.Status[i]);
}

void TMainFormQuillmark::TextToolChanged() {
  if (!fCmd || fInUpdateMenuItems) return;
  ApplyEditStates(EditStates(MenuState()));
}

}  // namespace qm
