// Zoom commands, the zoom box and the drawing toolbar. The toolbar works as
// a radio group: the button of the glyph window's current tool is pressed,
// and the window's own mode changes press the buttons again.
#include <QAction>
#include <QActionGroup>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "app/mainform.transform.h"
#include "app/mainform.states.h"
#include "app/mainform.zoom.h"
#include "foundation/utils.format.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/glyphedit.paintermodes.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"

namespace qm {

namespace {

// Percentage texts that ParseZoomText reads back when one is picked: "75%" gives 0.75.
const QStringList kGlyphZooms = QStringLiteral("1%;5%;10%;25%;50%;75%;100%;200%;300%;400%;500%;1000%;2500%;5000%")
                                    .split(QLatin1Char(';'));
// Plain cell sizes without a percent sign: ZoomFactorSelect reads them with toInt, which would
// refuse "16%".
const QStringList kOverviewZooms = QStringLiteral("12;14;16;18;20;22;24;26;28;36;48;72;128").split(QLatin1Char(';'));

// The buttons of the radio group, in the order they release.
const char* const kToolButtons[] = {"btnFreehand", "btnZoomIn",  "btnPaintBucket", "btnMeasure", "btnSelection",
                                    "btnHand",     "btnMSIKnife", "btnFreeDraw",   "btnNewRectangle",
                                    "btnNewEllipse"};

}  // namespace

// A factor of 1.25 reads "125.00%" and one of 10 reads "1000%". At the threshold, 9.9899997 *
// 10000 is 99899.997, which rounds to 99900, so the window's 9.99 still reads "999%".
QString ZoomFactorText(double aZoom, const TFormatSettings& aSettings) {
  // Judged on the percentage as two decimals show it: a window holds its
  // zoom in single precision, and 9.99 there is 9.9899997.
  const bool whole = std::nearbyint(aZoom * 10000) >= 99900;
  // QString::number writes a dot in every locale, so the dot can be swapped for the user's
  // separator afterwards.
  QString text = QString::number(aZoom * 100, 'f', whole ? 0 : 2);
  text.replace(QLatin1Char('.'), aSettings.DecimalSeparator);
  return text + QLatin1Char('%');
}

// "12,5 %" loses its sign, then the space before it, and becomes "12.5", which gives 0.125.
// Callers test for a negative result, as no valid text can give one.
double ParseZoomText(const QString& aText) {
  QString text = aText.trimmed();
  if (text.endsWith(QLatin1Char('%'))) text.chop(1);
  text = text.trimmed();
  // Either separator, whatever the locale says.
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  // With commas already turned into dots, a text with thousands separators such as "1,000.5" has
  // two dots and is refused rather than misread.
  if (text.isEmpty() || text.count(QLatin1Char('.')) > 1) return -1;
  for (QChar c : text)
    if (!c.isDigit() && c != QLatin1Char('.')) return -1;
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok && value > 0 ? value / 100 : -1;
}

// Valid only once InstallZoomCommands has created the box.
QComboBox& TMainFormQuillmark::ZoomBox() const { return *fCmd->ZoomBox; }

// Buttons are found by the object name InstallZoomCommands gave them. An unknown name gives null,
// which callers that dereference the result at once must rule out.
QToolButton* TMainFormQuillmark::ToolButton(const QString& aName) const {
  auto it = fCmd->Buttons.find(aName);
  return it == fCmd->Buttons.end() ? nullptr : it->second;
}

// Replaces the text even while the user is in the box, unlike UpdateZoomBox. ZoomFactorSelect
// relies on that to overwrite a refused or finished entry.
void TMainFormQuillmark::ShowZoomFactor(double aZoom) {
  if (fCmd->ZoomBox->lineEdit() != nullptr) fCmd->ZoomBox->lineEdit()->setText(ZoomFactorText(aZoom, UserFormatSettings()));
  UpdateMenuAndToolWindows({TModelChange::mcMenu});
}

double TMainFormQuillmark::ParseZoomFactor() const { return ParseZoomText(fCmd->ZoomBox->currentText()); }

// A font window zooms its grid at once. In a glyph window the first call with aImmediate false
// only arms the zoom tool, and another call while it is armed in the same direction zooms by one
// step. With aImmediate true it zooms without touching the mode.
void TMainFormQuillmark::ZoomIn(bool aImmediate) {
  const TActiveWindow w = ActiveWindow();
  if (w.Font != nullptr) return w.Font->Grid().ZoomGrid(TZoomAction::zaZoomIn);
  if (w.Glyph == nullptr) return;
  for (const char* name : {"btnFreehand", "btnMeasure", "btnSelection", "btnHand"}) ToolButton(QString::fromLatin1(name))->setChecked(false);
  ToolButton(QStringLiteral("btnZoomIn"))->setChecked(true);
  TControllerGlyph& controller = w.Glyph->ControllerGlyph();
  // Both directions are armed with GM_ZoomInStart, so the mode alone can't tell them apart. The
  // zoom kind must match as well, or a click on Zoom In while Zoom Out is armed would zoom instead
  // of switching direction.
  if (aImmediate || (controller.GlyphMode() == TGlyphMode::GM_ZoomInStart &&
                     controller.InitialZoomMode() == TInitialZoomMode::IZM_ZoomIn)) {
    // The step undoes ZoomOut's: 1.25 * 0.8 is 1, so 100 % goes to 125 % and back to 100 %.
    w.Glyph->ZoomByFactor(1.25);
  } else {
    // The zoom kind first: the window reports the mode change at once.
    controller.SetInitialZoomMode(TInitialZoomMode::IZM_ZoomIn);
    controller.SetGlyphMode(TGlyphMode::GM_ZoomInStart);
  }
}

// The mirror of ZoomIn, with the same order of cases: font grid first, then either one step or
// arming the tool.
void TMainFormQuillmark::ZoomOut(bool aImmediate) {
  const TActiveWindow w = ActiveWindow();
  if (w.Font != nullptr) return w.Font->Grid().ZoomGrid(TZoomAction::zaZoomOut);
  if (w.Glyph == nullptr) return;
  for (const char* name : {"btnFreehand", "btnMeasure", "btnSelection", "btnHand"}) ToolButton(QString::fromLatin1(name))->setChecked(false);
  ToolButton(QStringLiteral("btnZoomOut"))->setChecked(true);
  TControllerGlyph& controller = w.Glyph->ControllerGlyph();
  // GM_ZoomInStart is the armed mode for zooming out too; IZM_ZoomOut is what marks the direction.
  if (aImmediate || (controller.GlyphMode() == TGlyphMode::GM_ZoomInStart &&
                     controller.InitialZoomMode() == TInitialZoomMode::IZM_ZoomOut)) {
    w.Glyph->ZoomByFactor(0.8);
  } else {
    // The zoom kind first: the window reports the mode change at once.
    controller.SetInitialZoomMode(TInitialZoomMode::IZM_ZoomOut);
    controller.SetGlyphMode(TGlyphMode::GM_ZoomInStart);
  }
}

void TMainFormQuillmark::MarkToolButtons(const TMenuState& aState) {
  // Each tool's button is pressed exactly while the active glyph window is
  // in that tool, whoever started it; no button without one.
  TControllerGlyph* c = aState.VL ? &aState.Glyph->ControllerGlyph() : nullptr;
  // GM_DUMMY appears in none of the mode lists below, so every entry comes out false without a
  // glyph window. GM_None would not do as the fallback, because it stands for the selection tool
  // and would press btnSelection.
  const TGlyphMode mode = c != nullptr ? c->GlyphMode() : TGlyphMode::GM_DUMMY;
  auto in = [mode](std::initializer_list<TGlyphMode> aModes) { return std::find(aModes.begin(), aModes.end(), mode) != aModes.end(); };
  using M = TGlyphMode;
  // True only when there is a controller, so the entries that test it first can go on to use c,
  // which is null otherwise. The same holds for newObject.
  const bool zooming = in({M::GM_ZoomInStart, M::GM_ZoomInStarted, M::GM_ZoomOutStarted});
  const bool newObject = in({M::GM_NewObjectStart, M::GM_NewObjectStarted});
  const std::pair<const char*, bool> pressed[] = {
      {"btnZoomIn", zooming && c->InitialZoomMode() == TInitialZoomMode::IZM_ZoomIn},
      {"btnZoomOut", zooming && c->InitialZoomMode() == TInitialZoomMode::IZM_ZoomOut},
      {"btnFreehand", in({M::GM_FreehandStart, M::GM_FreehandStarted})},
      {"btnHand", in({M::GM_HandStart, M::GM_HandStarted})},
      {"btnFreeDraw", in({M::GM_FreeDrawStart, M::GM_FreeDrawStarted, M::GM_FreeDrawRestart})},
      {"btnNewRectangle", newObject && c->ObjectType() == TNewObjectType::Rectangle},
      {"btnNewEllipse", newObject && c->ObjectType() == TNewObjectType::Ellipse},
      {"btnMeasure", in({M::GM_MeasureStart, M::GM_MeasureStarted})},
      {"btnSelection", mode == M::GM_None},
      {"btnMSIKnife", in({M::GM_KnifeStart, M::GM_KnifeStarted})},
      {"btnPaintBucket", mode == M::GM_PaintBucket}};
  // setChecked doesn't emit clicked, so marking a button never runs the tool's click handler and
  // can't change the mode it reflects.
  for (const auto& [name, down] : pressed) NamedButton(name).setChecked(down);
}

// HookGlyphWindow installs this as the window's ResetToolBar, and the text tool command calls it
// as well. Which window reported is not looked at, only whether a glyph window is active.
void TMainFormQuillmark::ResetToolButtons() {
  // The window reports every change of its mode: the buttons follow.
  if (ActiveWindow().Glyph == nullptr) return;
  UpdateMenuAndToolWindows({TModelChange::mcMenu});
}

// Works in a fixed order: enable the box, give it the right list, then set the text. The text
// comes last because refilling the list changes it.
void TMainFormQuillmark::UpdateZoomBox(const TMenuState& aState) {
  QComboBox& zoom = *fCmd->ZoomBox;
  zoom.setEnabled(aState.Ov || aState.VL);
  // The list is the window's kind's.
  const bool forGlyph = aState.Gl;
  // Refilled only when the kind of list changes. The count test forces the first fill, whatever
  // ZoomBoxForGlyph holds at that time.
  if (zoom.count() == 0 || forGlyph != fCmd->ZoomBoxForGlyph) {
    // Clearing and filling move the current index; blocked, the box doesn't announce that as a
    // change.
    const QSignalBlocker block(&zoom);
    zoom.clear();
    zoom.addItems(forGlyph ? kGlyphZooms : kOverviewZooms);
    fCmd->ZoomBoxForGlyph = forGlyph;
  }
  // The window's zoom, unless the user is typing one; nothing without one.
  if (zoom.lineEdit()->hasFocus() && zoom.isEnabled()) return;
  // The line edit still sends its own signals, but those the combo box passes on, such as
  // editTextChanged, stay silent.
  const QSignalBlocker block(&zoom);
  // A glyph window's zoom is shown as a percentage, the overview's as a bare number, matching the
  // two lists and the two ways ZoomFactorSelect reads the text.
  if (aState.VL)
    zoom.lineEdit()->setText(ZoomFactorText(aState.Glyph->ActualZoomFactor(), UserFormatSettings()));
  else if (aState.Ov)
    zoom.lineEdit()->setText(QString::number(aState.Font->Grid().FontZoomFactor()));
  else
    zoom.lineEdit()->clear();
}

// Fills only callbacks that are still empty, so hooking the same window again adds nothing and
// leaves a callback set elsewhere in force.
void TMainFormQuillmark::HookGlyphWindow(TFrameGlyph& aWindow) {
  // Another glyph in the window (its navigation, its text line): the menus
  // and panels follow once the change is done.
  TControllerGlyph& controller = aWindow.ControllerGlyph();
  if (!controller.GlyphChanged)
    controller.GlyphChanged = [this, window = QPointer<TFrameGlyph>(&aWindow)] {
      // One refresh serves a burst: the first change sets the flag and queues the timer, and
      // further changes return here until it has run.
      if (fCmd->GlyphRefreshPending) return;
      fCmd->GlyphRefreshPending = true;
      // A zero timer runs from the event loop, after the code that made the change has returned.
      // The window may be gone by then, hence the QPointer; with this as context, the call is
      // dropped if the form itself is destroyed.
      QTimer::singleShot(0, this, [this, window] {
        // Cleared before the refresh, so that a change made during ModelChanged can queue another
        // one.
        fCmd->GlyphRefreshPending = false;
        // The state is tested again because the user may have moved to another window between the
        // change and this call.
        if (window && fAvailable && ActiveWindow().Glyph == window) ModelChanged({TModelChange::mcGlyph});
      });
    };
  if (!aWindow.OnTextToolChange) aWindow.OnTextToolChange = [this](TFrameGlyph&) { TextToolChanged(); };
  if (!aWindow.ResetToolBar) aWindow.ResetToolBar = [this](TFrameGlyph&) { ResetToolButtons(); };
  if (!aWindow.OnCommandStatus)
    aWindow.OnCommandStatus = [this](TFrameGlyph&, const QString& aWhy) { ShowCommandStatus(aWhy); };
  // The two callbacks are installed as a pair, and the first stands for both in the test.
  if (!aWindow.GlyphPropertiesVisible) {
    aWindow.GlyphPropertiesVisible = [this](TFrameGlyph&) { return GlyphPropertiesVisible(); };
    aWindow.OnToggleGlyphProperties = [this](TFrameGlyph&) { ShowGlyphProperties(); };
  }
  // The window tells each change of its selection through its status texts:
  // the Transform panel measures again once the burst is over.
  if (!aWindow.UpdateStatusBar)
    aWindow.UpdateStatusBar = [this](TFrameGlyph& aSender, const QString& aHint, const QString& aInfo, int32_t) {
      // Only the active window may write the status texts. The panel refresh below is queued
      // whichever window reports, since UpdateTransformPanel runs later.
      if (ActiveWindow().Glyph == &aSender) ShowGlyphStatus(aHint, aInfo);
      if (fCmd->TransformRefreshPending) return;
      fCmd->TransformRefreshPending = true;
      QTimer::singleShot(0, this, [this] {
        // Reset even if the panel is then skipped; otherwise no later status change could queue a
        // refresh.
        fCmd->TransformRefreshPending = false;
        // Never under the user's typing.
        if (!fCmd->Transform->IsTransformBox(QApplication::focusWidget())) UpdateTransformPanel();
      });
    };
}

// Builds the drawing toolbar and binds the commands. The toolbar tbDrawing and the actions fetched
// by name must exist beforehand. Order matters inside as well: widgets appear in the toolbar as
// they are added, and the Glyph menu commands look up buttons made earlier here.
void TMainFormQuillmark::InstallZoomCommands() {
  auto scoped = [this](const char* aName, std::function<void()> aRun) {
    InstallHandler(QString::fromLatin1(aName), std::move(aRun));
  };
  QToolBar* drawing = fToolBars[QStringLiteral("tbDrawing")];
  // Creates a button, appends it to the toolbar and registers it for ToolButton. The toolbar is
  // its parent and so owns it; the map holds a plain pointer.
  auto button = [this, drawing](const char* aName, const QString& aCaption, std::function<void(QToolButton*)> aClick) {
    auto* b = new QToolButton(drawing);
    b->setObjectName(QString::fromLatin1(aName));
    b->setText(aCaption);
    b->setToolTip(aCaption);
    drawing->addWidget(b);
    fCmd->Buttons[b->objectName()] = b;
    // An empty aClick connects nothing. The tool buttons use that, as they attach handlers of
    // their own further down.
    if (aClick)
      connect(b, &QToolButton::clicked, this, [this, b, aClick] {
        // Tested at each click, not when the button is made, because availability can change in
        // between.
        if (fAvailable) aClick(b);
      });
    return b;
  };
  // The commands pass true and zoom at once, while the toolbar buttons pass false and arm the tool
  // first.
  scoped("acViewZoomIn", [this] { ZoomIn(true); });
  scoped("acViewZoomOut", [this] { ZoomOut(true); });
  scoped("acViewZoomReset", [this] {
    const TActiveWindow w = ActiveWindow();
    if (w.Font != nullptr) {
      TGlyphListView& grid = w.Font->Grid();
      // The pair holds copies of both factors from before the reset, so comparing afterwards shows
      // whether anything changed. If not, the user gets a message instead of a command that seems
      // dead.
      const auto zoom = std::pair(grid.GridZoomFactor(), grid.FontZoomFactor());
      grid.ZoomGrid(TZoomAction::zaZoomReset);
      if (std::pair(grid.GridZoomFactor(), grid.FontZoomFactor()) == zoom)
        ShowCommandStatus(QStringLiteral("Zoom Reset: the glyphs are shown at their first size already."));
      return;
    }
    if (w.Glyph == nullptr) return;
    // The button shows the window's own centring: pressed, it ends it.
    if (w.Glyph->ControllerGlyph().AutoCenterAndZoomGlyph()) {
      w.Glyph->SetAutoCenterAndZoomGlyph(false);
    } else {
      // Zoom and both scroll positions are compared, because centring can move the view without
      // changing its zoom.
      const auto view = std::tuple(w.Glyph->ActualZoomFactor(), w.Glyph->ScrollBarWidthPosition(),
                                   w.Glyph->ScrollBarHeightPosition());
      w.Glyph->ControllerGlyph().CenterAndZoomGlyph();
      if (std::tuple(w.Glyph->ActualZoomFactor(), w.Glyph->ScrollBarWidthPosition(),
                     w.Glyph->ScrollBarHeightPosition()) == view)
        ShowCommandStatus(QStringLiteral("Zoom Reset: the glyph fills the window already."));
    }
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  scoped("acViewZoomToSelection", [this] {
    if (TFrameGlyph* glyph = ActiveWindow().Glyph) glyph->ControllerGlyph().ZoomToSelection(0.75);
  });

  struct TModeButton {
    const char* Name;
    const char* Caption;
    std::function<void(TFrameGlyph&)> Effect;
  };
  // Each row becomes one button in the loop below. Effect receives the glyph window that is active
  // at the click, not one fixed at start-up.
  const TModeButton modes[] = {
      {"btnFreehand", "Freehand", [](TFrameGlyph& g) { g.ControllerGlyph().SetGlyphMode(TGlyphMode::GM_FreehandStart); }},
      {"btnMeasure", "Measure", [](TFrameGlyph& g) { g.ControllerGlyph().SetGlyphMode(TGlyphMode::GM_MeasureStart); }},
      {"btnMSIKnife", "Knife", [](TFrameGlyph& g) { g.ControllerGlyph().SetGlyphMode(TGlyphMode::GM_KnifeStart); }},
      {"btnPaintBucket", "Paint Bucket",
       [this](TFrameGlyph& g) {
         g.ControllerGlyph().SetGlyphMode(TGlyphMode::GM_PaintBucket);
         // A missing panel gives null and is skipped. show alone may leave a dock hidden behind
         // others in its tab group, so raise brings it to the front.
         if (QDockWidget* palette = fPanels[QStringLiteral("dpPalette")]) {
           palette->show();
           palette->raise();
         }
       }},
      {"btnNewContour", "Insert Contour", [](TFrameGlyph& g) { g.ControllerGlyph().NewUserDefinedContour(); }},
      {"btnFreeDraw", "Free Draw", [](TFrameGlyph& g) { g.ControllerGlyph().NewFreeDraw(); }},
      {"btnNewRectangle", "Rectangle", [](TFrameGlyph& g) { g.ControllerGlyph().StartNewRectangle(); }},
      {"btnNewEllipse", "Ellipse", [](TFrameGlyph& g) { g.ControllerGlyph().StartNewEllipse(); }}};
  // Made ahead of the other tools so that they come first in the toolbar. Their click handlers are
  // connected further down.
  QToolButton* selection = button("btnSelection", QStringLiteral("Selection"), {});
  QToolButton* hand = button("btnHand", QStringLiteral("Hand"), {});
  for (QToolButton* b : {selection, hand}) b->setCheckable(true);
  for (const TModeButton& m : modes) {
    QToolButton* b = button(m.Name, QString::fromLatin1(m.Caption), {});
    // The pen tool too: marked while it draws a contour.
    b->setCheckable(true);
    // The table is local to this function, so the handler needs its own copy of the effect to use
    // after it returns.
    auto effect = m.Effect;
    // Clicking the pressed tool again changes nothing.
    connect(b, &QToolButton::clicked, this, [this, b, effect](bool) {
      if (!fAvailable) return;
      TFrameGlyph* glyph = ActiveWindow().Glyph;
      if (glyph == nullptr) return;
      // Qt flips a checkable button before it emits clicked. Finding it released here means it was
      // pressed before the click, so it is pressed again and the tool is not restarted.
      if (b->isCheckable() && !b->isChecked()) {
        b->setChecked(true);
        return;
      }
      // The mode changes first and the buttons are set afterwards, so the clicked tool ends up
      // pressed whatever the window's mode report did to the buttons meanwhile.
      effect(*glyph);
      for (const char* name : kToolButtons)
        if (QToolButton* other = ToolButton(QString::fromLatin1(name))) other->setChecked(other == b);
    });
  }
  for (bool in : {true, false}) {
    QToolButton* b = button(in ? "btnZoomIn" : "btnZoomOut", in ? QStringLiteral("Zoom In") : QStringLiteral("Zoom Out"),
                            [this, in](QToolButton*) { in ? ZoomIn(false) : ZoomOut(false); });
    b->setCheckable(true);
  }
  // Goes through the command's action, so button and menu share one path. A disabled action
  // ignores trigger, and the click then does nothing.
  QToolButton* center = button("btnCenter", QStringLiteral("Zoom Reset"), [this](QToolButton*) {
    Action(QStringLiteral("acViewZoomReset"))->trigger();
  });
  center->setCheckable(true);
  // Selection and Hand press themselves only when not pressed already.
  for (QToolButton* b : {selection, hand}) {
    const bool isHand = b == hand;
    connect(b, &QToolButton::clicked, this, [this, b, isHand] {
      TFrameGlyph* glyph = ActiveWindow().Glyph;
      if (!fAvailable || glyph == nullptr) return;
      if (!b->isChecked()) {
        b->setChecked(true);
        return;
      }
      // Selection has no mode of its own: it is GM_None, the state with no other tool at work.
      glyph->ControllerGlyph().SetGlyphMode(isHand ? TGlyphMode::GM_HandStart : TGlyphMode::GM_None);
      for (const char* name : kToolButtons)
        if (QToolButton* other = ToolButton(QString::fromLatin1(name))) other->setChecked(other == b);
    });
  }

  // Contour and point mode, the colour modes, previous and next glyph.
  auto selectionMode = [this](TElementSelectionMode aMode, bool aMenu) {
    return [this, aMode, aMenu] {
      TFrameGlyph* glyph = ActiveWindow().Glyph;
      if (glyph == nullptr) return;
      glyph->ControllerGlyph().SetSelectionMode(aMode);
      glyph->RefreshGlyph();
      if (aMenu) UpdateMenuAndToolWindows({TModelChange::mcMenu});
    };
  };
  scoped("acViewModeContour", selectionMode(TElementSelectionMode::smElement, true));
  scoped("acViewModePoint", selectionMode(TElementSelectionMode::smPoint, true));
  // Mono asks for the same smElement as Contour Mode, so choosing it from point mode also leaves
  // point mode.
  scoped("acViewColorModeMono", selectionMode(TElementSelectionMode::smElement, true));
  scoped("acViewColorModeCOLR", selectionMode(TElementSelectionMode::smColorCOLR, true));
  scoped("acViewColorModeSVG", selectionMode(TElementSelectionMode::smColorSVG, true));
  // The edit modes and the colour modes are each one choice: the one in
  // force is marked, and choosing it again keeps it.
  for (const std::vector<const char*>& choices :
       {std::vector<const char*>{"acViewModeContour", "acViewModePoint"},
        std::vector<const char*>{"acViewColorModeMono", "acViewColorModeCOLR", "acViewColorModeSVG"}}) {
    auto* group = new QActionGroup(this);
    // At most one action of a group is marked, and none is allowed too. A click on the marked
    // action therefore unmarks it in Qt before the handler runs; the handler's closing menu update
    // comes after that.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const char* name : choices) {
      QAction* action = Action(QString::fromLatin1(name));
      action->setCheckable(true);
      group->addAction(action);
    }
  }
  // Each is marked while its mode is in force: a click on the marked one keeps it.
  for (const auto& [name, caption, mode] :
       {std::tuple("btnContour", "Contour Mode", TElementSelectionMode::smElement),
        std::tuple("btnPoint", "Point Mode", TElementSelectionMode::smPoint)}) {
    QToolButton* b = button(name, QString::fromLatin1(caption), [this, f = selectionMode(mode, false)](QToolButton*) {
      {
        // The inner block ends the bracket before UpdateMenuItems runs.
        TBusyBracket busy(*this);
        f();
      }
      UpdateMenuItems();
    });
    b->setCheckable(true);
  }
  // Previous and Next Glyph: the buttons and their View menu items.
  auto neighbour = [this](bool aNext) {
    TFrameGlyph* glyph = ActiveWindow().Glyph;
    if (glyph == nullptr) return;
    TBusyBracket busy(*this);
    aNext ? glyph->ControllerGlyph().GlyphNext() : glyph->ControllerGlyph().GlyphPrevious();
  };
  // Previous is made first and so stands left of Next. Each pass binds the button and its menu
  // command to the same function.
  for (bool next : {false, true}) {
    button(next ? "btnNextGlyph" : "btnPreviousGlyph", next ? QStringLiteral("Next Glyph") : QStringLiteral("Previous Glyph"),
           [neighbour, next](QToolButton*) { neighbour(next); });
    scoped(next ? "acViewNavigationNext" : "acViewNavigationPrevious", [neighbour, next] { neighbour(next); });
  }
  // The Glyph menu's pen and free drawing start what their buttons start.
  // Chosen while that tool is at work, they leave what it holds (a
  // contour half drawn, strokes not yet turned into contours) and say so.
  const struct {
    const char* Action;
    const char* Button;
    bool (*AtWork)(TGlyphMode);
    const char* Why;
  } menuTools[] = {
      {"acGlyphInsertContour", "btnNewContour", IsPenToolMode, "Insert Contour: a contour is being drawn already."},
      {"acGlyphInsertFreeDraw", "btnFreeDraw", IsFreeDrawMode, "Free Draw Contours: free drawing is under way already."}};
  for (const auto& tool : menuTools) {
    // Looked up once, at installation, so the loop over the modes must already have created both
    // buttons.
    QToolButton* b = ToolButton(QString::fromLatin1(tool.Button));
    scoped(tool.Action, [this, b, tool] {
      TFrameGlyph* glyph = ActiveWindow().Glyph;
      if (glyph == nullptr) return;
      if (tool.AtWork(glyph->ControllerGlyph().GlyphMode())) {
        ShowCommandStatus(QString::fromLatin1(tool.Why));
        // Choosing a checkable action has already flipped its mark although the tool goes on, so
        // the marks need updating here too.
        UpdateMenuAndToolWindows({TModelChange::mcMenu});
        return;
      }
      // click flips the button before its handler runs. Starting from released, it arrives pressed
      // and the tool starts; from pressed, the handler would only press it again and return.
      b->setChecked(false);
      b->click();
    });
  }
  Action(QStringLiteral("acGlyphInsertContour"))->setCheckable(true);
  Action(QStringLiteral("acDrawingTextTool"))->setCheckable(true);
  scoped("acDrawingTextTool", [this] {
    TFrameGlyph* glyph = ActiveWindow().Glyph;
    if (glyph == nullptr) return;
    // Typing at once: the key T's press only arms the tool until its release.
    TControllerGlyph& c = glyph->ControllerGlyph();
    // Works as a switch: a second use while the text tool is on goes back to selection.
    c.SetGlyphMode(c.GlyphMode() == TGlyphMode::GM_TextToolStarted ? TGlyphMode::GM_None : TGlyphMode::GM_TextToolStarted);
    ResetToolButtons();
  });

  // The zoom box.
  auto* box = new QComboBox(drawing);
  box->setObjectName(QStringLiteral("edZoomFactor"));
  box->setEditable(true);
  // A typed zoom such as "130%" is applied but not added to the list.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setToolTip(QStringLiteral("Current zooming factor"));
  box->setMinimumContentsLength(6);
  drawing->addWidget(box);
  fCmd->ZoomBox = box;
  // Lets the form see the edit's events, key presses included, before the edit handles them.
  box->lineEdit()->installEventFilter(this);
  // activated is sent for the user's choice, not for index or text changes made by the program, so
  // UpdateZoomBox doesn't set off a zoom.
  connect(box, &QComboBox::activated, this, [this](int) { ZoomFactorSelect(); });
}

// Applies the box's text to the active window, for a picked entry as well as for Enter. Without a
// font or glyph window it does nothing.
void TMainFormQuillmark::ZoomFactorSelect() {
  const TActiveWindow w = ActiveWindow();
  QComboBox& box = *fCmd->ZoomBox;
  if (w.Font != nullptr) {
    bool ok = false;
    const int zoom = box.currentText().trimmed().toInt(&ok);
    // A text that is no whole number, such as "16x", puts back the present size, and the zoom
    // notice below is sent all the same.
    w.Font->Grid().SetFontZoomFactor(ok ? zoom : w.Font->Grid().FontZoomFactor());
    w.Font->GlyphListZoomChanged();
    return;
  }
  if (w.Glyph == nullptr) return;
  const double zoom = ParseZoomFactor();
  // Only -1 is negative here. The box returns to the zoom in force and the user hears a beep; the
  // window is left alone.
  if (zoom < 0) {
    ShowZoomFactor(w.Glyph->ActualZoomFactor());
    ++fCmd->Beeps;
    QApplication::beep();
    return;
  }
  w.Glyph->SetActualZoomFactor(zoom, true);
  // The factor is read back from the window, so the box shows the zoom it really has, in the box's
  // own format: "50" typed and taken as it is becomes "50.00%".
  ShowZoomFactor(w.Glyph->ActualZoomFactor());
}

// Returns true when the key is used up and must not reach the edit. For a glyph window only Return
// and Enter are, and bad text is refused later by ParseZoomText.
bool TMainFormQuillmark::ZoomBoxKeyPress(QKeyEvent& aEvent) {
  if (aEvent.key() == Qt::Key_Return || aEvent.key() == Qt::Key_Enter) {
    ZoomFactorSelect();
    return true;
  }
  if (ActiveWindow().Font == nullptr) return false;
  // The overview takes cell sizes: digits only.
  const int key = aEvent.key();
  // Some of these keys carry a control character as text, Backspace for one, and the last test
  // would swallow them.
  if (key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Delete || key == Qt::Key_Left ||
      key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End)
    return false;
  if (!aEvent.text().isEmpty() && aEvent.text().at(0).isDigit()) return false;
  // Keys without text, such as Shift, pass; "a" or "%" is swallowed.
  return !aEvent.text().isEmpty();
}

}  // namespace qm
