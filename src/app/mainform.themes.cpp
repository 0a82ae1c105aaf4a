// The theme commands: each stores its mode and applies the theme at once.
#include <QAction>
#include <QApplication>
#include <QWidget>

#include "app/dm.media.h"
#include "app/mainform.h"
#include "foundation/applicationsettings.h"

namespace qm {

namespace {

constexpr const char* cThemeActions[] = {"acThemeAuto", "acThemeLight", "acThemeDark", "acThemeWindows"};

}  // namespace

void TMainFormQuillmark::InstallThemeCommands() {
  for (int mode = 0; mode < 4; ++mode) {
    const QString name = QString::fromLatin1(cThemeActions[mode]);
    Action(name)->setCheckable(true);
    fHandlers[name] = [this, mode] {
      AppSettings().ThemeMode = mode;
      // A focused editor would keep the old look half drawn.
      if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
      QString style, dockStyle;
      bool dark = false;
      TdmMedia::ApplyTheme(style, dark, dockStyle);
      UpdateMenuItems();
    };
  }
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
