#pragma once
// "Formula for Constructing Composite Glyph (anchor based)": the formula a
// composite glyph is built from. The caller fills the edit, and on OK
// applies the edited text; it checks the syntax itself.
#include <functional>

#include "foundation/gui/forms.bvbase.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class TFormulaForm : public TBVBaseForm {
 public:
  static constexpr int HelpContext = 173;

  explicit TFormulaForm(QWidget* aOwner = nullptr);

  void Initialize() {}
  void Finalize() {}

  // Help topics go here when set, else to the help pages.
  std::function<void(int aHelpContext)> OnHelp;

  QLabel* lblFormula = nullptr;
  QLineEdit* edFormula = nullptr;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // Any result but Cancel needs a formula: else the form says so and stays.
  void done(int aResult) override;
};

}  // namespace qm
