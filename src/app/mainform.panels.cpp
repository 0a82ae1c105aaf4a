// The main window's side of its tool panels: which window is active, the
// glyph properties, Transform and Variations panels, and the focus commit
// through which their fields change the font.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "app/mainform.transform.h"
#include "document/quillmarkproject.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.glyphcommands.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.layercommands.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "geometry/geometry.composites.h"
#include "outline/basicexpression.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "app/optionsfrm.h"
#include "uicommon/activeforminfo.h"
#include "platform/localization.h"
#include "uicommon/advancededitfrm.h"
#include "uicommon/variationaxis.h"
#include "panels/frames.anchormanager.h"
#include "panels/frames.fontproperties.h"
#include "panels/frames.layers.h"
#include "panels/frames.palette.h"
#include "panels/frames.validation.h"
#include "panels/glyphpropertiesframe.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// Fields whose text the focus commit sends.
bool IsTextField(const QObject* aObject) {
  // A null object is allowed and gives false, which ActiveControlChanged relies on when no widget
  // has the focus.
  return qobject_cast<const QLineEdit*>(aObject) != nullptr || qobject_cast<const QComboBox*>(aObject) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(aObject) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(aObject) != nullptr;
}

// ProcessControl compares this number with the one it remembered to learn whether the font has
// changed in between. No manager counts as 0.
int64_t SerialOf(const TTrueTypeFontManager* aManager) {
  return aManager != nullptr ? aManager->FontContainer().ChangeSerial() : 0;
}

// The glyph the panels show and its edited layer.
std::pair<TGlyphContainer*, TGlyphLayerNew*> ShownGlyph(const TMainFormQuillmark::TActiveWindow& aWindow) {
  // Both halves of the pair are null when there is no glyph to show, so callers test the layer
  // before they read it.
  if (aWindow.Glyph != nullptr) {
    TControllerGlyph& controller = aWindow.Glyph->ControllerGlyph();
    if (!controller.ValidGlyph()) return {nullptr, nullptr};
    TGlyphContainer* glyph = controller.GlyphContainer();
    auto* layer = dynamic_cast<TGlyphLayerNew*>(controller.ActiveLayer());
    // An instance between masters is no layer of the glyph: its master's then.
    if (layer == nullptr || layer->Owner() != &glyph->Layers()) layer = glyph->Layers().FindByLayer(controller.BaseLayerInstance().Layer());
    // Last resort, when neither the active layer nor the base layer instance leads to a layer of
    // this glyph.
    if (layer == nullptr) layer = glyph->Layers().DefaultMaster();
    return {glyph, layer};
  }
  if (aWindow.Font == nullptr || aWindow.Manager == nullptr) return {nullptr, nullptr};
  TGlyphContainer* glyph = aWindow.Font->BestSelectedGlyph();
  if (glyph == nullptr) return {nullptr, nullptr};
  // In the overview the manager's auxiliary layer wins, then the glyph's layer for the selected
  // instance, then the default master.
  TGlyphLayerNew* layer = aWindow.Manager->AuxiliaryLayer();
  if (layer == nullptr && aWindow.Manager->SelectedLayerInstance().Layer() != nullptr)
    layer = glyph->Layers().FindByLayer(aWindow.Manager->SelectedLayerInstance().Layer());
  if (layer == nullptr) layer = glyph->Layers().DefaultMaster();
  return {glyph, layer};
}

// The active window's glyph (or the overview's selection) becomes the font
// manager's selection.
void SyncSelection(const TMainFormQuillmark::TActiveWindow& aWindow) {
  // The commands built on the manager work on its selection list, so this has to run before
  // AllSelected or a command reads that list.
  if (aWindow.Glyph != nullptr)
    aWindow.Glyph->Selection().SyncNeeded();
  else if (aWindow.Font != nullptr)
    aWindow.Font->Selection().SyncNeeded();
}

// Whether every selected glyph already answers aHas: a commit of the same
// value would record an empty step.
bool AllSelected(TTrueTypeFontManager& aManager, const std::function<bool(TGlyphContainer&)>& aHas) {
  TSelectedGlyphList& list = aManager.SelectedGlyphList();
  // An empty selection answers false rather than true, so it does not pass for one that has the
  // value already.
  if (list.Count() == 0) return false;
  for (int32_t i = 0; i < list.Count(); ++i) {
    // The list holds glyph indexes into the font container; an index that yields no glyph counts
    // as not matching.
    TGlyphContainer* glyph = aManager.FontContainer().Items(list.GetItems(i));
    if (glyph == nullptr || !aHas(*glyph)) return false;
  }
  return true;
}

}  // namespace

// Worked out anew from the current tab on each call, with nothing cached. The result is a
// snapshot: a caller that switches tabs or closes a window has to ask again.
TMainFormQuillmark::TActiveWindow TMainFormQuillmark::ActiveWindow() const {
  TActiveWindow window;
  QWidget* page = fTabs->currentWidget();
  if (auto* font = dynamic_cast<TDockPanelFont*>(page)) {
    window.Panel = font;
    window.Font = &font->Frame();
    window.Manager = font->Frame().FontManager();
  } else if (auto* glyph = dynamic_cast<TDockPanelGlyph*>(page)) {
    window.Glyph = &glyph->FrameGlyph();
    window.Manager = &window.Glyph->FontManager();
    // A glyph tab is matched to its font's panel through the manager they share; without a match
    // Panel keeps its initial value.
    for (TDockPanelFont* panel : fFontPanels)
      if (panel->Frame().FontManager() == window.Manager) window.Panel = panel;
  }
  return window;
}

// This accessor and the four after it dereference fCmd and the frame in it, so they may be called
// only once CreatePanelFrames has run.
TGlyphPropertiesFrame& TMainFormQuillmark::GlyphPropertiesFrame1() const { return *fCmd->GlyphProperties; }
TTransformPanel& TMainFormQuillmark::TransformPanel() const { return *fCmd->Transform; }
TFrameValidation& TMainFormQuillmark::ValidationFrame() const { return *fCmd->Validation; }
TFrameLayers& TMainFormQuillmark::LayersFrame() const { return *fCmd->Layers; }
TVariationBox& TMainFormQuillmark::VariationBox() const { return *fCmd->Variations; }

// The command state comes first because the frames are stored in it, and the frames come before
// the commands are installed.
void TMainFormQuillmark::InstallCommandUnits() {
  fCmd = std::make_unique<TCommandState>();
  CreatePanelFrames();
  InstallEditCommands();
  InstallViewCommands();
  InstallMasterCommands();
  InstallZoomCommands();
  InstallToolCommands();
  // The signal's old and new widgets are ignored: ProcessControl keeps its own record of the field
  // that had the focus and compares it with the current one.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { ActiveControlChanged(); });
  TOptionsForm::SetNamingEditor(&TAdvancedEditForm::EditLongText);
  // A command under the busy bracket first commits the field being edited.
  fForceProcessControl = [this] { ForceProcessControl(); };
}

// Puts each tool frame into its dock and connects its callbacks. The docks must be in fPanels
// already, as they are dereferenced here. Once placed, a frame belongs to its dock's widget tree,
// which deletes it.
void TMainFormQuillmark::CreatePanelFrames() {
  // Scrolled, so the stacked panels ask little of the window's height.
  auto place = [this](const char* aDock, QWidget* aFrame) {
    QDockWidget* dock = fPanels[QString::fromLatin1(aDock)];
    auto* scroll = new QScrollArea(dock);
    scroll->setObjectName(QString::fromLatin1(aDock) + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(1, 1);
    scroll->setWidget(aFrame);
    // QDockWidget::setWidget does not delete the widget it replaces, which would stay behind as a
    // hidden child of the dock. Deleting null is harmless for a dock that is still empty.
    delete dock->widget();
    dock->setWidget(scroll);
    // Comes after the frame is built, because only the fields that exist by then get the event
    // filter.
    SetAllGenericKeyPress(aFrame);
  };
  fCmd->GlyphProperties = new TGlyphPropertiesFrame;
  place("dpGlyphProperties", fCmd->GlyphProperties);
  fCmd->Transform = new TTransformPanel;
  place("dpTransform", fCmd->Transform);
  // Its pages scroll on their own.
  QDockWidget* properties = fPanels[QStringLiteral("dpFontProperties")];
  fCmd->FontProperties = new TFontPropertiesFrame(properties);
  // Like the scrolled panels, it asks little of the window's height.
  fCmd->FontProperties->setMinimumSize(1, 1);
  delete properties->widget();
  properties->setWidget(fCmd->FontProperties);
  SetAllGenericKeyPress(fCmd->FontProperties);
  // The callbacks are assigned before Initialize, so that whatever it sets off finds them in
  // place.
  fCmd->FontProperties->ForceProcessControl = [this] { ForceProcessControl(); };
  fCmd->FontProperties->FillAddMasterPopup = [this](QMenu& aMenu) { FillAddMasterPopup(aMenu); };
  fCmd->FontProperties->SetMaster = [this](TFontMaster* aMaster) { SetMaster(aMaster); };
  fCmd->FontProperties->SetVarInstance = [this](TVarInstance* aInstance) { SetVarInstance(aInstance); };
  fCmd->FontProperties->SaveDetectionReport = [this](const QString& aPrefix, const QStringList& aReport) {
    SaveDetectionReport(aPrefix, aReport);
  };
  fCmd->FontProperties->InvalidateActiveFont = [this] {
    // What the tracker has cached for the font is dropped before the refresh, or the panels would
    // be filled from the old values.
    TActiveFormInfo::Instance().InvalidateFontPanels();
    UpdateMenuAndToolWindows({TModelChange::mcAny});
  };
  fCmd->FontProperties->Initialize();
  fCmd->Transform->OnWorkingPointChanged = [this] { UpdateTransformPanel(); };
  // The report tree scrolls on its own.
  QDockWidget* validation = fPanels[QStringLiteral("dpValidation")];
  fCmd->Validation = TBVBaseFrame::Make<TFrameValidation>(validation);
  fCmd->Validation->setMinimumSize(1, 1);
  delete validation->widget();
  validation->setWidget(fCmd->Validation);
  // Captures the dock directly, since the title to change is that of the frame's own parent.
  fCmd->Validation->OnCaptionChanged = [validation](const QString& aCaption) { validation->setWindowTitle(aCaption); };
  fCmd->Validation->OnUpdateAllGlyphForms = [this] { UpdateAllGlyphForms(); };
  fCmd->Validation->OnError = [this](const QString& aMessage) { ShowError(aMessage); };
  fCmd->Palette = TBVBaseFrame::Make<TFramePalette>();
  place("dpPalette", fCmd->Palette);
  // A pick in a glyph window's colour mode takes up the paint bucket.
  fCmd->Palette->OnPaletteColorIndexChanged = [this](int32_t) {
    TFrameGlyph* glyph = ActiveWindow().Glyph;
    if (glyph == nullptr || !glyph->ValidGlyph() || !glyph->ControllerGlyph().InColorEditMode()) return;
    // The button is clicked instead of the tool being set here, so a disabled bucket stays
    // untouched and the tool changes the same way as by hand.
    if (QToolButton* bucket = ToolButton(QStringLiteral("btnPaintBucket")); bucket != nullptr && bucket->isEnabled())
      bucket->click();
  };
  // The anchor list scrolls on its own.
  QDockWidget* anchors = fPanels[QStringLiteral("dpAnchors")];
  fCmd->Anchors = TBVBaseFrame::Make<TAnchorManagerFrame>(anchors);
  fCmd->Anchors->setMinimumSize(1, 1);
  delete anchors->widget();
  anchors->setWidget(fCmd->Anchors);
  // Its two display buttons are the View menu's, with their marks.
  fCmd->Anchors->acAnchorsShow->setCheckable(true);
  fCmd->Anchors->acAnchorsLock->setCheckable(true);
  // The button triggers the menu's action instead of changing the setting itself, so both share
  // one handler. The action is looked up on each press.
  fCmd->Anchors->OnShowAnchors = [this] { Action(QStringLiteral("acViewShowAnchors"))->trigger(); };
  fCmd->Anchors->OnLockAnchors = [this] { Action(QStringLiteral("acViewLockAnchors"))->trigger(); };
  // The layers tree scrolls on its own.
  QDockWidget* masters = fPanels[QStringLiteral("dpMasters")];
  fCmd->Layers = TBVBaseFrame::Make<TFrameLayers>(masters);
  fCmd->Layers->setMinimumSize(1, 1);
  delete masters->widget();
  masters->setWidget(fCmd->Layers);
  fCmd->Layers->OnModelChanged = [this](TModelChanges aChanges) { UpdateMenuAndToolWindows(aChanges); };
  fCmd->Layers->OnUpdateActiveGlyphForms = [this] { UpdateActiveGlyphForms(); };
  fCmd->Layers->OnMoveToLayer = [this](TBaseLayer* aLayer) { MoveActiveWindowToLayer(aLayer); };
  fCmd->Layers->OnToggleCompatibility = [this](TCompatibilityOption aOption) { ToggleCompatibility(aOption); };
  fCmd->Layers->OnUpdateAllGlyphForms = [this] { UpdateAllGlyphForms(); };
  // The slider box scrolls on its own.
  QDockWidget* variations = fPanels[QStringLiteral("dpVariations")];
  fCmd->Variations = new TVariationBox(variations);
  fCmd->Variations->setMinimumSize(1, 1);
  delete variations->widget();
  variations->setWidget(fCmd->Variations);
  fCmd->Variations->OnCoordinatesChanged = [this](TVariationBox&, const TVarCoordinates& aCoordinates) {
    SetVarCoordinates(aCoordinates);
  };
  fCmd->Variations->OnSmartCoordinatesChanged = [this](TVariationBox&, const TVarCoordinates& aCoordinates) {
    SetSmartCoordinates(aCoordinates);
  };
}

// Reaches the fields below aOwner at any depth, but not aOwner itself and not fields added later.
// A repeated call does no harm, since Qt keeps a filter object only once for each watched object.
void TMainFormQuillmark::SetAllGenericKeyPress(QWidget* aOwner) {
  if (aOwner == nullptr) return;
  for (QWidget* child : aOwner->findChildren<QWidget*>())
    if (IsTextField(child)) child->installEventFilter(this);
}

// Returning true consumes the key. The zoom box has to be tested first: its editor is a line edit
// too, and Enter there would otherwise commit a panel field instead of reaching ZoomBoxKeyPress.
bool TMainFormQuillmark::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (fCmd && fCmd->ZoomBox != nullptr && aWatched == fCmd->ZoomBox->lineEdit()) {
    if (aEvent->type() == QEvent::KeyPress && ZoomBoxKeyPress(*static_cast<QKeyEvent*>(aEvent))) return true;
    return QMainWindow::eventFilter(aWatched, aEvent);
  }
  if (aEvent->type() != QEvent::KeyPress || !IsTextField(aWatched)) return QMainWindow::eventFilter(aWatched, aEvent);
  auto* key = static_cast<QKeyEvent*>(aEvent);
  // A note takes Enter as a new line.
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QPlainTextEdit*>(aWatched) == nullptr) {
    // Enter commits while the focus stays in the field, which is why the commit has to be forced:
    // without a change of focus ProcessControl would do nothing.
    ForceProcessControl();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    if (ActiveWindow().Manager != nullptr) {
      // The typed value goes: the field shows the stored one and commits nothing.
      fCmd->ActiveControlInfo.Control = nullptr;
      ModelChanged({TModelChange::mcFontProperties, TModelChange::mcGlyph});
      // Clearing the focus raises focusChanged, which leads to ProcessControl; as no control is
      // remembered any more, it returns before sending the text.
      if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    }
    // Escape is consumed even without an active font, so the field does not see it.
    return true;
  }
  return QMainWindow::eventFilter(aWatched, aEvent);
}

// Runs on each change of focus in the application. While the window is busy it leaves the
// remembered field as it is, so a focus change caused by a running command commits nothing.
void TMainFormQuillmark::ActiveControlChanged() {
  if (!fAvailable || !fCmd || IsBusy()) return;
  ProcessControl(false);
  // No focus at all counts as no text field, so the menu is refreshed then too.
  if (!IsTextField(QApplication::focusWidget())) UpdateMenuAndToolWindows({TModelChange::mcMenu});
}

// Commits the field that had the focus at the previous call, not the one that has it now.
// ActiveControlInfo carries that field, its font manager and the font's change serial from one
// call to the next. An unforced call commits once the focus has left the field, a forced one also
// while it is still there.
void TMainFormQuillmark::ProcessControl(bool aForce) {
  if (!fCmd || IsBusy()) return;
  auto& info = fCmd->ActiveControlInfo;
  TTrueTypeFontManager* const m0 = info.FontManager;
  QWidget* const c0 = info.Control;
  const int64_t s0 = info.Serial;
  const TActiveWindow window = ActiveWindow();
  TTrueTypeFontManager* const m1 = window.Manager;
  QWidget* const c1 = QApplication::focusWidget();
  // The record moves on before any check, so an early return below still leaves the new field
  // remembered. It also keeps a nested call during the commit from sending the old field again;
  // the locals hold the old values for this call.
  if (c1 != c0 || m1 != m0) {
    info.FontManager = m1;
    info.Control = c1;
    info.Serial = SerialOf(m1);
  }
  // Nothing is sent without a font, after a switch to another font, without a remembered field,
  // without a change of focus unless forced, or when the font has changed since. Example: the
  // focus goes from edName to edCodePoints with the serial at 7 both times, so the name is sent;
  // had an undo moved the serial to 8, the text would be out of date and is dropped.
  if (m1 == nullptr || m1 != m0 || c0 == nullptr || (c1 == c0 && !aForce) || s0 != SerialOf(m0)) return;
  // UpdatePanels raises this flag while it fills the fields; a commit then could send a value that
  // the user never typed.
  if (fCmd->UpdatingPanels) return;
  TGlyphPropertiesFrame& panel = *fCmd->GlyphProperties;
  TTrueTypeFontManager& manager = *m1;
  // A command that throws ends in a message, and the serial is still brought up to date after the
  // block.
  try {
    TChangedFontData fontData;
    // The font panel decides whether the field holds a change and describes it in fontData; if it
    // reports none, the glyph branch is tried, which does not match a field from here.
    if (fCmd->FontProperties->isAncestorOf(c0) && fCmd->FontProperties->DetermineChangedFontData(c0, fontData)) {
      TFontCommands(manager).ActionFontPropertyChange(fontData);
    } else if (panel.Glyph() != nullptr && panel.isAncestorOf(c0)) {
      TGlyphListCommands list(manager);
      // The name, the code points and the component count are the shown
      // glyph's alone, whatever else is selected.
      TActiveFormInfo& tracker = TActiveFormInfo::Instance();
      if (c0 == panel.edName) {
        tracker.SyncSelectedGlyph();
        list.ActionGlyphPropertyChange(TGlyphProperty::gpName, panel.edName->text());
      } else if (c0 == panel.edCodePoints) {
        tracker.SyncSelectedGlyph();
        list.ActionGlyphCodepointsChange(panel.edCodePoints->text());
      } else if (c0 == panel.cbGlyphType) {
        SyncSelection(window);
        const TGlyphOpenTypeType type = panel.OTType();
        // A combo box with nothing chosen has index -1, and leaving it like that must not set a
        // type on the selected glyphs.
        if (panel.cbGlyphType->currentIndex() >= 0 &&
            !AllSelected(manager, [type](TGlyphContainer& g) { return g.OTType() == type; }))
          list.ActionGlyphType(type);
      } else if (c0 == panel.seLigaCompCount) {
        // Below the range: the selection's counts differ and none was chosen.
        if (panel.seLigaCompCount->value() >= 0) {
          tracker.SyncSelectedGlyph();
          list.ActionGlyphPropertyChange(TGlyphProperty::gpLigaCount, panel.seLigaCompCount->value());
        }
      } else if (const TGlyphProperty metric = panel.MetricOf(c0); metric != TGlyphProperty::gpUndefined) {
        // The selection is synchronised before the shown layer is looked up, because the kind of
        // that layer decides which command gets the text.
        SyncSelection(window);
        const QString text = panel.MetricField(metric)->text();
        const auto [glyph, layer] = ShownGlyph(window);
        if (layer != nullptr && layer->LayerKind() == TGlyphLayerKind::glkSmart) {
          // On a smart layer the text is compared with the stored value first, so merely passing
          // through the field changes nothing. Blanks around it are ignored for the comparison,
          // but the command gets the text as typed.
          if (text.trimmed() != MetricValueText(*layer, metric)) list.ActionSmartLayerMetricChange(metric, text);
        } else {
          TGlyphCommands(manager).ActionLayerPropertyChange(metric, text);
        }
      } else if (c0 == panel.cbTagGlyph || c0 == panel.cbTagLayer) {
        SyncSelection(window);
        const bool glyphTag = c0 == panel.cbTagGlyph;
        // The list is shifted by one against the tag index: entry 0 gives -1 and entry 3 gives 2.
        // With nothing chosen the index is -1 and tag becomes -2, which the range test below
        // rejects.
        const int tag = (glyphTag ? panel.cbTagGlyph : panel.cbTagLayer)->currentIndex() - 1;
        const auto [glyph, layer] = ShownGlyph(window);
        // A glyph tag is compared on every selected glyph, a layer tag only on the shown layer;
        // without a shown layer it counts as different.
        const bool same = glyphTag ? AllSelected(manager, [tag](TGlyphContainer& g) { return g.TagObject().TagIndex() == tag; })
                                   : layer != nullptr && layer->TagObject().TagIndex() == tag;
        if (tag >= -1 && (glyphTag ? panel.cbTagGlyph : panel.cbTagLayer)->currentIndex() >= 0 && !same)
          list.ActionGlyphTagIndex(tag, false, glyphTag ? TSelectionTarget::stGlyphs : TSelectionTarget::stAllLayers);
      } else if (c0 == panel.mmGlyphNote) {
        SyncSelection(window);
        // A blank note over differing ones changes none of them.
        if (!panel.Combined().fNote.IgnoreUpdate(panel.mmGlyphNote->toPlainText()))
          list.ActionGlyphPropertyChange(TGlyphProperty::gpNote, panel.mmGlyphNote->toPlainText());
      }
    }
    // Stands outside the branches above, as a transform box lies in neither of their panels. It
    // applies to a glyph window only, since the target is built from one.
    if (window.Glyph != nullptr && fCmd->Transform->IsTransformBox(c0)) {
      TGlyphWindowTransformTarget target(*window.Glyph);
      fCmd->Transform->ApplyBox(c0, target);
    }
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
  // The commit itself can raise the serial, so it is read again. If 7 became 8 and 7 were kept,
  // the next edit in the same field would look out of date and be dropped.
  info.Serial = SerialOf(m1);
}

// isHidden tells whether the panel itself was hidden, so a panel in a main window that is not on
// screen at the moment still counts as visible.
bool TMainFormQuillmark::GlyphPropertiesVisible() const {
  return !fPanels.at(QStringLiteral("dpGlyphProperties"))->isHidden();
}

void TMainFormQuillmark::ShowGlyphProperties() {
  ShowOrClosePanel(fPanels[QStringLiteral("dpGlyphProperties")], false);
}

// Refills only the panels that the given changes touch. The tracker has to follow the current tab
// first, because the frames below read their font and glyph from it.
void TMainFormQuillmark::UpdatePanels(TModelChanges aChanges) {
  if (!fCmd) return;
  // The panels' commits wait while they are filled, also when a fill fails.
  struct TUpdating {
    bool& Flag;
    explicit TUpdating(bool& aFlag) : Flag(aFlag) { Flag = true; }
    ~TUpdating() { Flag = false; }
  } updating(fCmd->UpdatingPanels);
  const TActiveWindow window = ActiveWindow();
  // The tracker follows the current tab; a set of exactly the element
  // selection leaves what the panels cached valid.
  TActiveFormInfo& tracker = TActiveFormInfo::Instance();
  if (window.Glyph != nullptr)
    tracker.Activate(window.Glyph);
  else if (window.Font != nullptr)
    tracker.Activate(window.Font);
  // The test is for equality: mcElementSelection alone keeps the cache, while the same change
  // together with mcGlyph drops it.
  if (aChanges != TModelChanges{TModelChange::mcElementSelection}) tracker.Invalidate();
  if (aChanges.Contains(TModelChange::mcAny) || aChanges.Contains(TModelChange::mcFontProperties))
    fCmd->FontProperties->SetData(&tracker);
  else
    fCmd->FontProperties->RefreshData();
  // The glyph panels follow the glyphs, their positions and the selection;
  // a font property or a point selected leaves them as they are.
  if (aChanges.Contains(TModelChange::mcAny) || aChanges.Contains(TModelChange::mcGlyph) ||
      aChanges.Contains(TModelChange::mcCoordinates) || aChanges.Contains(TModelChange::mcMaster) ||
      aChanges.Contains(TModelChange::mcGlyphSelection)) {
    fCmd->Validation->SetData(&tracker);
    fCmd->GlyphProperties->SetData(&tracker);
  }
  // Unlike the two panels above, the palette also follows the selected elements, but not mere
  // changes of position or master.
  if (aChanges.Contains(TModelChange::mcAny) || aChanges.Contains(TModelChange::mcGlyph) ||
      aChanges.Contains(TModelChange::mcGlyphSelection) || aChanges.Contains(TModelChange::mcElementSelection))
    fCmd->Palette->SetData(&tracker);
  if (aChanges.Contains(TModelChange::mcAny) || aChanges.Contains(TModelChange::mcGlyph) ||
      aChanges.Contains(TModelChange::mcCoordinates) || aChanges.Contains(TModelChange::mcGlyphSelection))
    fCmd->Layers->SetData(&tracker);
  else
    fCmd->Layers->RefreshData();
  // Comes after SetData, so the selection is applied to the layers frame as just filled. A change
  // of selected elements alone gets here through RefreshData.
  if (aChanges.Contains(TModelChange::mcGlyphSelection) || aChanges.Contains(TModelChange::mcElementSelection))
    fCmd->Layers->SyncSelection();
  if (aChanges.Contains(TModelChange::mcAny) || aChanges.Contains(TModelChange::mcGlyph) ||
      aChanges.Contains(TModelChange::mcCoordinates) || aChanges.Contains(TModelChange::mcMaster) ||
      aChanges.Contains(TModelChange::mcGlyphSelection) || aChanges.Contains(TModelChange::mcElementSelection))
    UpdateVariationsPanel();
  // After the fill: the caption names the glyph the panel now shows.
  UpdatePanelCaptions(window);
  // These two are called for every set of changes: the anchors method filters the set itself, and
  // the transform panel is always refilled.
  UpdateAnchorsPanel(aChanges);
  UpdateTransformPanel();
}

void TMainFormQuillmark::UpdatePanelCaptions(const TActiveWindow& aWindow) {
  QDockWidget* fontProperties = fPanels[QStringLiteral("dpFontProperties")];
  fontProperties->setWindowTitle(aWindow.Manager != nullptr
                                     ? QStringLiteral("Font Properties - %1").arg(aWindow.Manager->Project().Name())
                                     : QStringLiteral("Font Properties"));
  QDockWidget* glyphProperties = fPanels[QStringLiteral("dpGlyphProperties")];
  // Taken from the frame and not from aWindow: if this set of changes skipped the fill, the
  // caption must still name the glyph whose values the fields show.
  const TGlyphContainer* glyph = fCmd->GlyphProperties->Glyph();
  const QString caption =
      TLocalizationManager::Instance().Text(QStringLiteral("Panels.GlyphProperties"), QStringLiteral("Glyph Properties"));
  glyphProperties->setWindowTitle(glyph != nullptr ? caption + QStringLiteral(" (%1)").arg(glyph->DisplayName()) : caption);
}

// Menu changes and the like return before the anchor list is touched, so the list is not rebuilt
// for them.
void TMainFormQuillmark::UpdateAnchorsPanel(TModelChanges aChanges) {
  if (!fCmd || fCmd->Anchors == nullptr) return;
  using C = TModelChange;
  bool wanted = false;
  for (C change : {C::mcAny, C::mcFontProperties, C::mcGlyph, C::mcCoordinates, C::mcMaster, C::mcGlyphSelection,
                   C::mcElementSelection})
    wanted = wanted || aChanges.Contains(change);
  if (!wanted) return;
  TActiveFormInfo& tracker = TActiveFormInfo::Instance();
  const QString caption =
      TLocalizationManager::Instance().Text(QStringLiteral("Panels.Anchors"), QStringLiteral("Anchors"));
  const TGlyphContainer* glyph = tracker.SelectedGlyph();
  fPanels[QStringLiteral("dpAnchors")]->setWindowTitle(
      glyph != nullptr ? caption + QStringLiteral(" (%1)").arg(glyph->DisplayName()) : caption);
  // The second argument is true only if the selected elements are all that changed; together with
  // any other change it is false.
  fCmd->Anchors->SetData(&tracker, aChanges == TModelChanges{C::mcElementSelection});
}

// Shows the position of the tracker's base layer on the font's axes, or hides the axes when there
// is no font or no such layer.
void TMainFormQuillmark::UpdateVariationsPanel() {
  TActiveFormInfo& tracker = TActiveFormInfo::Instance();
  TTrueTypeFontManager* manager = tracker.FontManager();
  TBaseLayer* layer = manager != nullptr ? tracker.BaseLayer() : nullptr;
  if (layer != nullptr) {
    fCmd->Variations->SetData(layer->GetTuple(), &manager->FontContainer().VariationAxes());
    // The layers frame is told of the same layer, so both panels agree on the current position.
    fCmd->Layers->LayerChanged(layer);
  } else {
    fCmd->Variations->HideData();
  }
  // The glyph window's own panel shows a smart component's axes.
  fCmd->Variations->HideSmartData();
  // Has to be last, because the height it measures depends on the axes just shown or hidden.
  FitVariationsPanel();
}

// Enlarges the panel when its content has become taller than ever fitted before, and never makes
// it smaller.
void TMainFormQuillmark::FitVariationsPanel() {
  QDockWidget* panel = fPanels[QStringLiteral("dpVariations")];
  // This is a height in pixels, not a number of rows.
  const int rows = fCmd->Variations->MainPanel().height();
  // A hidden panel takes its size when shown (the box's size hint); a panel
  // the user made smaller for as many rows stays so.
  if (panel->isHidden() || rows <= fCmd->VariationRowsFitted) return;
  // Recorded before the room is checked, so the same height is not tried again, even where nothing
  // had to grow.
  fCmd->VariationRowsFitted = rows;
  const int missing = rows - fCmd->Variations->viewport()->height();
  if (missing <= 0) return;
  // Growth stops at half the column, but the panel keeps at least its present height. With a
  // height of 180, 50 missing and a column room of 400, min(230, 200) gives 200; with a room of
  // 300 the cap of 150 lies below 180, so it stays at 180.
  const int wanted = std::max(panel->height(), std::min(panel->height() + missing, ColumnRoom() / 2));
  // A floating panel is resized by itself. A docked one grows only if no other panel is tabbed
  // with it, since those would share the new height.
  if (panel->isFloating())
    panel->resize(panel->width(), wanted);
  else if (tabifiedDockWidgets(panel).isEmpty())
    GrowDockedPanel(panel, wanted);
}

// Works only if exactly one element is selected and it is a component whose glyph is a smart
// component; in every other case the call is ignored without a message.
void TMainFormQuillmark::SetSmartCoordinates(const TVarCoordinates& aCoordinates) {
  TFrameGlyph* window = ActiveWindow().Glyph;
  // ValidGlyph is tested before the controller is asked for its layer; a font tab or an invalid
  // glyph both end up as a null layer.
  TBaseGlyphLayer* layer = window != nullptr && window->ValidGlyph() ? window->ControllerGlyph().ActiveLayer() : nullptr;
  if (layer == nullptr || layer->Selection().ElementSelection().Count() != 1) return;
  // The element's index is kept next to the pointer because the command finds the component by
  // index; the pointer only serves the checks.
  const int32_t index = layer->Selection().ElementSelection()[0].ElementIndex;
  TOutlineComponent* component = nullptr;
  if (!layer->Outline().Elements().ElementAsComponent(index, component) || component == nullptr) return;
  // The cast also gives null when the component has no glyph, so the next test covers both cases.
  const auto* glyph = dynamic_cast<const TGlyphContainer*>(component->Component().Glyph());
  if (glyph == nullptr || !glyph->IsSmartComponent()) return;
  // The action works on the font manager's selection: this window's glyph and layer.
  if (!window->Selection().SyncNeeded()) return;
  TLayerCommands(window->FontManager()).ActionSmartCoordinates(index, aCoordinates);
}

void TMainFormQuillmark::UpdateTransformPanel() {
  if (!fCmd) return;
  const TActiveWindow window = ActiveWindow();
  if (window.Glyph != nullptr) {
    // The target is a local, so the panel may use it during the call only and must not keep the
    // pointer.
    TGlyphWindowTransformTarget target(*window.Glyph);
    fCmd->Transform->UpdateTransformPanel(&target);
  } else {
    // A null target stands for no glyph window, as on a font tab.
    fCmd->Transform->UpdateTransformPanel(nullptr);
  }
}

}  // namespace qm
