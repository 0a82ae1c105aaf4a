#pragma once
// "Configure Externals": the three programs of the user's own choice that
// the Tools menu starts, each with the caption of its entry.
#include <functional>

#include "foundation/gui/forms.bvbase.h"

class QFileDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qm {

class TExternalsForm : public TBVBaseForm {
 public:
  static constexpr int HelpContext = 236;

  explicit TExternalsForm(QWidget* aParent = nullptr);

  // The three stored pairs into the fields.
  void Initialize();
  // The three trimmed pairs back into the settings.
  void Finalize();

  // Browses for the program of group aIndex (0 to 2): the location takes the
  // chosen file's path and the title its name without the extension.
  void Browse(int aIndex);
  // The open dialog of a browse: executable files, starting in the folder
  // of the location (the dialog's own folder when it is empty).
  static void PrepareBrowseDialog(QFileDialog& aDialog, const QString& aLocation);
  // Shows the prepared open dialog; the chosen file, empty on Cancel (tests
  // replace it).
  std::function<QString(QFileDialog& aDialog)> RunBrowseDialog;
  // Help topics go here when set, else to the help pages.
  std::function<void(int aHelpContext)> OnHelp;

  QGroupBox* gbExternal[3] = {};
  QLineEdit* edTitle[3] = {};
  QLineEdit* edLocation[3] = {};
  QPushButton* sbLoad[3] = {};
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  // The browse buttons' icons at the form's scale.
  void AssignIcons();
};

}  // namespace qm
