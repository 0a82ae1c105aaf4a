#pragma once
// "Configure Externals": the three programs or files of the user's own choice
// that the Tools menu starts, each with the caption of its entry.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qm {

class TExternalsForm : public QDialog {
 public:
  explicit TExternalsForm(QWidget* aParent = nullptr);

  // The three stored pairs into the fields.
  void Initialize();
  // The three trimmed pairs back into the settings.
  void Finalize();

  QLineEdit* edTitle[3] = {};
  QLineEdit* edLocation[3] = {};
  QPushButton* btnBrowse[3] = {};
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

}  // namespace qm
