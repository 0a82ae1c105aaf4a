// The theme commands: each stores its mode and applies the theme at once;
// the bars' and tabs' colours follow the theme, also when the desktop's
// colours change while the program runs.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>

#include "app/dm.media.h"
#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "panels/frames.anchormanager.h"
#include "panels/frames.fontproperties.h"
#include "panels/frames.layers.h"
#include "panels/frames.palette.h"
#include "panels/frames.validation.h"
#include "foundation/applicationsettings.h"
#include "platform/widgets/desktoptheme.h"
#include "platform/widgets/stylecolors.h"

namespace qm {

namespace {

constexpr const char* cThemeActions[] = {"acThemeAuto", "acThemeLight", "acThemeDark", "acThemeWindows"};

}  // namespace

void TMainFormQuillmark::InstallThemeCommands() {
  // One theme at a time: choosing the one in force keeps it.
  auto* themes = new QActionGroup(this);
  themes->setExclusive(true);
  for (int mode = 0; mode < 4; ++mode) {
    const QString name = QString::fromLatin1(cThemeActions[mode]);
    Action(name)->setCheckable(true);
    themes->addAction(Action(name));
    InstallHandler(name, [this, mode] {
      AppSettings().ThemeMode = mode;
      ReapplyTheme(false);
    });
  }
  fThemeWatcher = new TDesktopThemeWatcher([this] {
    // Reset settings keep the desktop's own look, which follows by itself.
    if (!AppSettings().FactoryDefaults) ReapplyTheme(true);
  }, this);
}

void TMainFormQuillmark::ReapplyTheme(bool aDesktopChanged) {
  // A focused editor would keep the old look half drawn.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  fThemeWatcher->ApplyOwnChange([aDesktopChanged] {
    if (aDesktopChanged) TdmMedia::RefreshDesktopLook();
    QString style, dockStyle;
    bool dark = false;
    TdmMedia::ApplyTheme(style, dark, dockStyle);
  });
  ApplyStyleColors();
  UpdateMenuItems();
}

int TMainFormQuillmark::ThemeReapplyCount() const { return fThemeWatcher->ReapplyCount(); }

void TMainFormQuillmark::ApplyStyleColors() {
  const TStyleColors colors = StyleColorsFromPalette(QApplication::palette(), AppSettings().ThemeMode == 3);
  SetBarColor(*menuBar(), colors.MenuBar);
  for (const char* name : {"tbStandard", "tbGrid", "tbGlyph", "tbDrawing", "tbAlignment", "tbOverview", "tbTools"})
    if (QToolBar* bar = ToolBar(QString::fromLatin1(name))) SetBarColor(*bar, colors.ToolBars);
  fTabs->tabBar()->setStyleSheet(TabBarStyleSheet(colors));
  if (fCmd && fCmd->FontProperties) fCmd->FontProperties->StyleChanged();
  if (fCmd && fCmd->Validation) fCmd->Validation->StyleChanged();
  if (fCmd && fCmd->Palette) fCmd->Palette->StyleChanged();
  if (fCmd && fCmd->Anchors) fCmd->Anchors->StyleChanged();
  if (fCmd && fCmd->Layers) fCmd->Layers->StyleChanged();
  UpdateAllOverviewForms();
}

void TMainFormQuillmark::MarkThemeActions() {
  const int mode = AppSettings().ThemeMode;
  for (int i = 0; i < 4; ++i) {
    QAction* action = Action(QString::fromLatin1(cThemeActions[i]));
    action->setEnabled(true);
    action->setChecked(i == mode);
  }
}

}  // namespace qm
