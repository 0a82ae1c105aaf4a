#pragma once
// The prompt of the "Round Corners" command: radius, which corners, the
// largest angle that is still rounded and whether short segments are absorbed.
// One form serves the whole run of the program.
#include "foundation/gui/forms.bvbase.h"
#include "glyphtools/transform/roundcornersunit.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace qm {

class TRoundCornersForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TRoundCornersForm(QWidget* aOwner = nullptr);

  QSpinBox* seRadius = nullptr;
  QComboBox* cbScope = nullptr;
  QSpinBox* seMaxAngle = nullptr;
  QCheckBox* chkAbsorb = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

// Shows the form filled from the four values; on OK they take the form's
// values (the scope only when an entry is chosen) and the answer is true.
// Cancel leaves them as passed.
bool ExecuteRoundCornersDialog(int32_t& aRadius, TRoundCornerScope& aScope, int32_t& aMaxAngle, bool& aAbsorb);
// The same on the four round-corners values of the application settings,
// which take the new values on OK only.
bool ExecuteRoundCornersDialogOnSettings();
// The form the calls share, nullptr before the first call.
TRoundCornersForm* RoundCornersForm();

}  // namespace qm
