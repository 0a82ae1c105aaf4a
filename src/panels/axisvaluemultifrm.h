#pragma once
// "Edit Axis Value Combination": one axis and its value for a multi-axis STAT
// value. The caller sets the axes (and the axis and value to edit), runs the
// dialog and on OK reads them back. OK waits for a chosen axis.
#include "foundation/gui/forms.bvbase.h"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace qm {

class TVariationAxes;
class TVariationAxis;

class TAxisValueMultiForm : public TBVBaseForm {
 public:
  explicit TAxisValueMultiForm(QWidget* aOwner = nullptr);

  const TVariationAxes* VariationAxes = nullptr;
  // In: the axis edited, or null for a new entry (the first axis at its
  // default then); out: the chosen axis.
  TVariationAxis* VariationAxis = nullptr;
  double Value = 0;

  void Initialize();
  // After OK: the chosen axis and the value.
  void Finalize();

  QComboBox* cbAxisValueAxis = nullptr;
  QDoubleSpinBox* edAxisValueDefault = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

  static constexpr int HelpContext = 287;

 private:
  void UpdateOK();
};

}  // namespace qm
