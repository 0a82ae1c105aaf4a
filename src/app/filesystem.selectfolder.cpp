/*
 * Wraps the desktop's folder dialog and checks that the chosen folder exists; a separate helper
 * shows or hides the tabs of a tab widget. SelectFolder asks through a TSelectFolderEx, which uses
 * the hook when one is set and Qt's dialog otherwise.
 */
#include "app/filesystem.selectfolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>

#include "foundation/gui/utils.dialogs.h"

namespace qm {

namespace {
TSelectFolderEx::TDialogHook& Hook() {
  static TSelectFolderEx::TDialogHook hook;
  return hook;
}
}  // namespace

void TSelectFolderEx::SetDialogHook(TDialogHook aHook) { Hook() = std::move(aHook); }

bool TSelectFolderEx::SelectSingleDirectory(const QString& aPath, const QString& aTitle) {
  // Both ways answer an empty string for Cancel, so the one test below covers them.
  const QString chosen = Hook() ? Hook()(aPath, aTitle)
                                : QFileDialog::getExistingDirectory(QApplication::activeWindow(), aTitle, aPath,
                                                                    QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return false;
  fFolder = chosen;
  return true;
}

bool SelectFolder(QString& aPath, const QString& aTitle) {
  TSelectFolderEx dialog;
  if (!dialog.SelectSingleDirectory(aPath, aTitle)) return false;
  // Overwritten before the check, so a caller that needs its old folder after false passes a copy.
  aPath = dialog.Folder();
  if (QFileInfo(aPath).isDir()) return true;
  LocalizedMessageDlg(QStringLiteral("The selected folder is not valid. Please try again."), TMsgDlgType::mtError,
                      Buttons({TMsgDlgBtn::mbOK}), 0);
  return false;
}

void SetAllTabsVisible(QTabWidget* aPageControl, bool aVisible) {
  if (!aPageControl) return;
  // The page shown stays, though the bar moves its current tab away from a
  // tab it hides; with no tab to show, the bar takes no room either.
  const int current = aPageControl->currentIndex();
  for (int i = 0; i < aPageControl->count(); ++i) aPageControl->setTabVisible(i, aVisible);
  aPageControl->tabBar()->setVisible(aVisible);
  // The index is -1 for a widget without pages.
  if (current >= 0) aPageControl->setCurrentIndex(current);
}

}  // namespace qm
