// The View menu's display options: per-font grid, guideline and metric
// switches kept in the project, program-wide drawing switches kept in the
// settings, the glyph draw mode, the outline fill and the overview's sort
// order. Each command flips or sets its option, repaints what shows it and
// refreshes the menus, whose checks follow the options.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "document/guidelinesettings.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "overview/categories/glyphlistview.sorting.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "uicommon/guidelinedialogs.h"

namespace qm {

namespace {

// The fill levels of the menu: caption and alpha.
const std::pair<const char*, int> kFillLevels[] = {
    {"5% Opacity", 13}, {"10% Opacity", 26}, {"20% Opacity", 51}, {"40% Opacity", 102}, {"Solid", 255}};

// The column's number becomes part of the item's object name, by which the menu finds its items
// again when it opens, so each column may appear only once.
const std::pair<const char*, TSortColumn> kSortItems[] = {
    {"Glyph Name", TSortColumn::scGlyphName},          {"Glyph Index", TSortColumn::scGlyphIndex},
    {"Code-point", TSortColumn::scCodePoint},          {"Advance Width", TSortColumn::scAdvanceWidth},
    {"Left Side Bearing", TSortColumn::scLeftSideBearing}, {"Right Side Bearing", TSortColumn::scRightSideBearing}};

}  // namespace

// The counter goes up once per request, even when no font panel is active and nothing is
// invalidated.
void TMainFormQuillmark::UpdateActiveGlyphForms() {
  ++fCmd->GlyphRepaints;
  if (TDockPanelFont* panel = ActiveWindow().Panel) panel->Frame().InvalidateGlyphWindows();
}

// Counts as one request however many panels are open.
void TMainFormQuillmark::UpdateAllGlyphForms() {
  ++fCmd->GlyphRepaints;
  for (TDockPanelFont* panel : fFontPanels) panel->Frame().InvalidateGlyphWindows();
}

void TMainFormQuillmark::UpdateAllOverviewForms() {
  for (TDockPanelFont* panel : fFontPanels) panel->Frame().UpdateTheOverview();
}

// The wide refresh, for options that show in the overviews as well as in the glyph windows. It
// reports mcAny where the plain switches report only mcMenu.
void TMainFormQuillmark::RefreshAllWindows() {
  UpdateAllOverviewForms();
  UpdateAllGlyphForms();
  UpdateMenuAndToolWindows({TModelChange::mcAny});
}

// The setting is flipped before the menus are refreshed, because their checks are taken from it.
void TMainFormQuillmark::ToggleShowBackground() {
  AppSettings().ShowBackground = !AppSettings().ShowBackground;
  UpdateActiveGlyphForms();
  UpdateMenuAndToolWindows({TModelChange::mcMenu});
}

void TMainFormQuillmark::ToggleShowBackgroundNodes() {
  AppSettings().ShowBackgroundNodes = !AppSettings().ShowBackgroundNodes;
  UpdateActiveGlyphForms();
  UpdateMenuAndToolWindows({TModelChange::mcMenu});
}

// The draw mode menu ends here for this mode, so this must keep doing what the other modes'
// handler does: store the mode, then refresh all windows.
void TMainFormQuillmark::SetDrawModeToColorIfAvailable() {
  AppSettings().GlyphDrawMode = TGlyphDrawMode::gdmColorIfAvailable;
  RefreshAllWindows();
}

QMenu* TMainFormQuillmark::FillMenu() const { return fCmd->FillMenu; }

// Meant to run once, as each call would add the submenus and the toolbar button again. The menu
// miView, the toolbar tbGrid and the named actions must exist by then. Handlers look up the active
// window when they run, so they follow the user from font to font.
void TMainFormQuillmark::InstallViewCommands() {
  // Registers the handler and makes the action checkable. The handlers flip the stored option and
  // do not read the action's own check mark, so the option stays the one source of truth.
  auto on = [this](const char* aName, std::function<void()> aRun) {
    InstallHandler(QString::fromLatin1(aName), std::move(aRun));
    Action(QString::fromLatin1(aName))->setCheckable(true);
  };
  // Asked anew on each run; gives null when the active window has no font manager.
  auto project = [this]() -> TQuillmarkProject* {
    TTrueTypeFontManager* m = ActiveWindow().Manager;
    return m != nullptr ? &m->Project() : nullptr;
  };
  // Per font: the option of the active font's project.
  struct TFontToggle {
    const char* Name;
    std::function<bool(TQuillmarkProject&)> Get;
    std::function<void(TQuillmarkProject&, bool)> Set;
    // Whether the active font's glyph windows are redrawn after the flip; the menus are refreshed
    // in either case.
    bool Repaint;
  };
  const TFontToggle fontToggles[] = {
      {"acViewShowGrid", [](TQuillmarkProject& p) { return p.Grid().Visible(); },
       [](TQuillmarkProject& p, bool v) { p.Grid().SetVisible(v); }, true},
      {"acViewSnapToGrid", [](TQuillmarkProject& p) { return p.Grid().SnapToGrid(); },
       [](TQuillmarkProject& p, bool v) { p.Grid().SetSnapToGrid(v); }, true},
      {"acViewShowGuidelines", [](TQuillmarkProject& p) { return p.GuideLines().ShowGuideLines(); },
       [](TQuillmarkProject& p, bool v) { p.GuideLines().SetShowGuideLines(v); }, true},
      // Snapping shows nothing: no repaint.
      {"acViewSnapToGuidelines", [](TQuillmarkProject& p) { return p.GuideLines().SnapGuideLines(); },
       [](TQuillmarkProject& p, bool v) { p.GuideLines().SetSnapGuideLines(v); }, false},
      {"acViewLockGuidelines", [](TQuillmarkProject& p) { return p.GuideLines().LockGuideLines(); },
       [](TQuillmarkProject& p, bool v) { p.GuideLines().SetLockGuideLines(v); }, true},
      {"acViewShowMetrics", [](TQuillmarkProject& p) { return p.Metrics().Visible(); },
       [](TQuillmarkProject& p, bool v) { p.Metrics().SetVisible(v); }, true},
      {"acViewLockMetrics", [](TQuillmarkProject& p) { return p.Metrics().Locked(); },
       [](TQuillmarkProject& p, bool v) { p.Metrics().SetLocked(v); }, true}};
  for (const TFontToggle& t : fontToggles) {
    // The entry and the lookup are captured by value, since both are locals that are gone by the
    // time the command runs.
    on(t.Name, [this, project, t] {
      TQuillmarkProject* p = project();
      // Without a font the command does nothing.
      if (p == nullptr) return;
      t.Set(*p, !t.Get(*p));
      if (t.Repaint) UpdateActiveGlyphForms();
      UpdateMenuAndToolWindows({TModelChange::mcMenu});
    });
  }
  InstallHandler(QStringLiteral("acToolsGuideLinesOptions"), [this, project] {
    TQuillmarkProject* p = project();
    // When the dialog returns false, the command ends without repainting.
    if (p == nullptr || !ExecuteGuideLinesForm(this, p->GuideLines())) return;
    UpdateActiveGlyphForms();
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });

  // Program-wide: the settings, every font's glyph windows.
  const std::pair<const char*, bool TAppSettings::*> appToggles[] = {
      {"acViewShowConnections", &TAppSettings::ShowConnectionsBetweenPoints},
      {"acViewShowContourDirection", &TAppSettings::ShowContourDirection},
      {"acViewShowCurvatureComb", &TAppSettings::ShowCurvatureComb},
      {"acViewShowAnchors", &TAppSettings::ShowAnchors},
      {"acViewLockAnchors", &TAppSettings::LockAnchors}};
  for (const auto& [name, member] : appToggles) {
    // The pointer names a member and not an object, so one body serves all the switches and
    // AppSettings() is asked again on each run. The capture copies it, which keeps it valid after
    // the loop.
    on(name, [this, member = member] {
      AppSettings().*member = !(AppSettings().*member);
      UpdateAllGlyphForms();
      UpdateMenuAndToolWindows({TModelChange::mcMenu});
    });
  }

  // The background layer's display: program-wide settings, shown with a font.
  on("acBackgroundShow", [this] { ToggleShowBackground(); });
  on("acBackgroundNodesShow", [this] { ToggleShowBackgroundNodes(); });

  // The draw mode, with its submenu.
  const std::pair<const char*, TGlyphDrawMode> modes[] = {
      {"acViewDrawModeColorAuto", TGlyphDrawMode::gdmColorIfAvailable},
      {"acViewDrawModeColorCOLR", TGlyphDrawMode::gdmColorCOLR},
      {"acViewDrawModeColorSVG", TGlyphDrawMode::gdmColorSVG},
      {"acViewDrawModeMono", TGlyphDrawMode::gdmMonochrome}};
  // The result is used at once without a test, so the View menu has to be built before this runs.
  QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("miView"));
  fCmd->DrawModeMenu = view->addMenu(QStringLiteral("Glyph &Display Mode"));
  fCmd->DrawModeMenu->setObjectName(QStringLiteral("miViewDrawMode"));
  // One mode at a time: choosing the one in force keeps it.
  auto* drawModes = new QActionGroup(this);
  // Choosing one mode clears the check of the mode chosen before.
  drawModes->setExclusive(true);
  for (const auto& [name, mode] : modes) {
    QAction* action = Action(QString::fromLatin1(name));
    action->setCheckable(true);
    drawModes->addAction(action);
    fCmd->DrawModeMenu->addAction(action);
    on(name, [this, mode = mode] {
      // Returns at once because the function called stores the mode and refreshes by itself; going
      // on would refresh everything twice.
      if (mode == TGlyphDrawMode::gdmColorIfAvailable) return SetDrawModeToColorIfAvailable();
      AppSettings().GlyphDrawMode = mode;
      RefreshAllWindows();
    });
  }

  // The outline fill: the submenu and the toolbar's drop-down share the items.
  fCmd->FillMenu = view->addMenu(QStringLiteral("&Outline Fill"));
  fCmd->FillMenu->setObjectName(QStringLiteral("miViewOutlineFill"));
  // A fill confined to the Glyph panel needs only the menus refreshed. aApplyAll forces the wide
  // refresh for the "Apply Everywhere" switch: when that is turned off, the setting is already
  // false here, yet the windows still show the fill and must be redrawn.
  auto fillChanged = [this](bool aApplyAll) {
    if (aApplyAll || AppSettings().GlyphFillApplyAll)
      RefreshAllWindows();
    else
      UpdateMenuAndToolWindows({TModelChange::mcMenu});
  };
  QAction* noFill = fCmd->FillMenu->addAction(QStringLiteral("No Fill"));
  noFill->setObjectName(QStringLiteral("miFillNone"));
  noFill->setCheckable(true);
  // Leaves the alpha alone, so the fill comes back at its last level: after "20% Opacity" and "No
  // Fill", acViewFillOutline fills with alpha 51 again.
  connect(noFill, &QAction::triggered, this, [fillChanged] {
    AppSettings().FilledOutline = false;
    fillChanged(false);
  });
  for (const auto& [caption, alpha] : kFillLevels) {
    QAction* level = fCmd->FillMenu->addAction(QString::fromLatin1(caption));
    // The alpha makes the object name, for example miFill51, which the opening handler searches
    // for; the levels therefore need distinct alphas.
    level->setObjectName(QStringLiteral("miFill%1").arg(alpha));
    level->setCheckable(true);
    connect(level, &QAction::triggered, this, [fillChanged, alpha = alpha] {
      // Picking a level also switches the fill on, so it works from "No Fill" in one step.
      AppSettings().FilledOutline = true;
      AppSettings().GlyphFillAlpha = alpha;
      fillChanged(false);
    });
  }
  fCmd->FillMenu->addSeparator();
  QAction* everywhere = fCmd->FillMenu->addAction(QStringLiteral("Apply Everywhere"));
  everywhere->setObjectName(QStringLiteral("miFillApplyAll"));
  everywhere->setStatusTip(QStringLiteral("Use fill everywhere or solely Glyph panel"));
  everywhere->setCheckable(true);
  connect(everywhere, &QAction::triggered, this, [fillChanged] {
    // Flipped before fillChanged, so the windows redraw under the new rule.
    AppSettings().GlyphFillApplyAll = !AppSettings().GlyphFillApplyAll;
    fillChanged(true);
  });
  on("acViewFillOutline", [fillChanged] {
    AppSettings().FilledOutline = !AppSettings().FilledOutline;
    fillChanged(false);
  });
  // Menu and toolbar button share this one action, so both have the same check mark and the same
  // handler.
  fCmd->FillMenu->addAction(Action(QStringLiteral("acViewFillOutline")));
  auto* fillButton = new QToolButton(fToolBars[QStringLiteral("tbGrid")]);
  fillButton->setObjectName(QStringLiteral("btnFillOutline"));
  fillButton->setDefaultAction(Action(QStringLiteral("acViewFillOutline")));
  // Must follow setDefaultAction, which gives the button the action's own text.
  fillButton->setText(QStringLiteral("Fill Outline"));
  fillButton->setMenu(fCmd->FillMenu);
  // The main part of the button toggles the fill; only the arrow beside it opens the menu.
  fillButton->setPopupMode(QToolButton::MenuButtonPopup);
  fToolBars[QStringLiteral("tbGrid")]->addWidget(fillButton);
  // Opening the menu checks the level that matches exactly.
  connect(fCmd->FillMenu, &QMenu::aboutToShow, this, [this] {
    // The fill items form no action group, so this is what leaves the right ones checked. An alpha
    // of 60 matches no level and checks none; with the fill off, "No Fill" is the one marked.
    // setChecked does not emit triggered, so setting the marks does not run the handlers.
    const TAppSettings& s = AppSettings();
    fCmd->FillMenu->findChild<QAction*>(QStringLiteral("miFillNone"))->setChecked(!s.FilledOutline);
    for (const auto& [caption, alpha] : kFillLevels)
      fCmd->FillMenu->findChild<QAction*>(QStringLiteral("miFill%1").arg(alpha))
          ->setChecked(s.FilledOutline && s.GlyphFillAlpha == alpha);
    fCmd->FillMenu->findChild<QAction*>(QStringLiteral("miFillApplyAll"))->setChecked(s.GlyphFillApplyAll);
  });

  // The overview's sort order.
  fCmd->SortMenu = view->addMenu(QStringLiteral("Glyph Sorting"));
  fCmd->SortMenu->setObjectName(QStringLiteral("miViewSorting"));
  for (const auto& [caption, column] : kSortItems) {
    QAction* item = fCmd->SortMenu->addAction(QString::fromLatin1(caption));
    item->setObjectName(QStringLiteral("miSort%1").arg(static_cast<int>(column)));
    item->setCheckable(true);
    // A click flips the item's own check mark, but that does not last: the marks are set again
    // from the sorter when the menu next opens.
    connect(item, &QAction::triggered, this, [this, column = column] {
      if (TFrameFont* font = ActiveWindow().Font) font->SetSortColumn(column);
    });
  }
  fCmd->SortMenu->addSeparator();
  QAction* reverse = fCmd->SortMenu->addAction(QStringLiteral("Toggle Sorting Order"));
  reverse->setObjectName(QStringLiteral("miSortReverse"));
  // Not checkable, as it reverses whatever order is in force. Without a font it does nothing.
  connect(reverse, &QAction::triggered, this, [this] {
    if (TFrameFont* font = ActiveWindow().Font) {
      font->ReverseSorting();
      UpdateMenuAndToolWindows({TModelChange::mcMenu});
    }
  });
  connect(fCmd->SortMenu, &QMenu::aboutToShow, this, [this] {
    TFrameFont* font = ActiveWindow().Font;
    // With no font there is no order to show, and the marks stay as they were.
    if (font == nullptr) return;
    // Read from the sorter itself and not remembered from the last click, so the mark is right
    // however the column was chosen and changes with the active font.
    const TSortColumn current = font->Grid().Sorter().SortColumn();
    for (const auto& [caption, column] : kSortItems)
      fCmd->SortMenu->findChild<QAction*>(QStringLiteral("miSort%1").arg(static_cast<int>(column)))
          ->setChecked(column == current);
  });

}

}  // namespace qm
