#pragma once
// Folder selection through the desktop's folder dialog, and the one check
// that the chosen folder still exists.
#include <QString>

#include <functional>

class QTabWidget;
class QWidget;

namespace qm {

class TSelectFolderEx {
 public:
  // Shows the folder dialog (with the title and starting folder when given);
  // true with Folder set on OK.
  bool SelectSingleDirectory(const QString& aPath, const QString& aTitle);
  const QString& Folder() const { return fFolder; }

  // Answers the folder the user chose, empty for Cancel (tests replace it).
  using TDialogHook = std::function<QString(const QString& aPath, const QString& aTitle)>;
  static void SetDialogHook(TDialogHook aHook);

 private:
  QString fFolder;
};

// On OK aPath becomes the chosen folder; true when it exists, otherwise the
// error "The selected folder is not valid. Please try again." and false.
// Cancel answers false and leaves aPath.
bool SelectFolder(QString& aPath, const QString& aTitle);

// Shows or hides every page's tab (and the tab bar with them), keeping the
// page shown.
void SetAllTabsVisible(QTabWidget* aPageControl, bool aVisible);

}  // namespace qm
