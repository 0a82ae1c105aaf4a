/*
 * Lets the user pick one axis and a value for it. Initialize fills the combo box from
 * VariationAxes in the same order, so a combo index is also the axis's position, and Finalize
 * relies on that to find the chosen axis. VariationAxis is a borrowed pointer that the form never
 * deletes.
 */
#include "panels/axisvaluemultifrm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

#include "foundation/gui/forms.buttonrow.h"
#include "foundation/utils.numbers.h"
#include "variations/variations.axes.h"

namespace qm {

TAxisValueMultiForm::TAxisValueMultiForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("AxisValueMultiForm"));
  setWindowTitle(QStringLiteral("Edit Axis Value Combination"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  cbAxisValueAxis = new QComboBox(this);
  cbAxisValueAxis->setObjectName(QStringLiteral("cbAxisValueAxis"));
  cbAxisValueAxis->setMaxVisibleItems(16);
  edAxisValueDefault = new QDoubleSpinBox(this);
  edAxisValueDefault->setObjectName(QStringLiteral("edAxisValueDefault"));
  edAxisValueDefault->setDecimals(4);
  // A QDoubleSpinBox starts with a range of 0 to 99.99, which would cut an axis value of 400 down
  // to 99.99.
  edAxisValueDefault->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
  edAxisValueDefault->setAlignment(Qt::AlignRight);
  form->addRow(QStringLiteral("Axis"), cbAxisValueAxis);
  form->addRow(QStringLiteral("Value"), edAxisValueDefault);
  layout->addLayout(form);
  SetupFormFontAndColor(this);
  const TDialogButtonRow row = AddDialogButtonRow(this, [] { return HelpContext; });
  btnOK = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  connect(btnOK, &QPushButton::clicked, this, [this] {
    if (cbAxisValueAxis->currentIndex() >= 0) accept();
  });
  connect(cbAxisValueAxis, &QComboBox::currentIndexChanged, this, [this] { UpdateOK(); });
  layout->addWidget(row.Box);
}

void TAxisValueMultiForm::Initialize() {
  const int count = VariationAxes != nullptr ? VariationAxes->Count() : 0;
  // A new entry starts on the first axis at its default.
  if (VariationAxis == nullptr && count > 0) {
    // The axis default replaces the Value the caller left; with an axis already set, the caller's
    // Value stays.
    VariationAxis = VariationAxes->Items(0);
    Value = VariationAxis->defaultValue;
  }
  cbAxisValueAxis->clear();
  int selected = -1;
  for (int i = 0; i < count; ++i) {
    const TVariationAxis* axis = VariationAxes->Items(i);
    cbAxisValueAxis->addItem(QStringLiteral("%1 (%2 - %3)")
                                 .arg(axis->Names.DefaultName(), FloatToStrLocal(axis->minValue, true),
                                      FloatToStrLocal(axis->maxValue, true)));
    if (axis == VariationAxis) selected = i;
  }
  // Adding to an empty combo box selects the first item by itself, so the choice is set after the
  // loop. It is still -1 when VariationAxis is not in the list, which clears the selection.
  cbAxisValueAxis->setCurrentIndex(selected);
  edAxisValueDefault->setValue(Value);
  // currentIndexChanged stays silent when the index does not change, as with no axes at all, so
  // the button is set here too.
  UpdateOK();
}

void TAxisValueMultiForm::Finalize() {
  const int index = cbAxisValueAxis->currentIndex();
  // Without a chosen axis the caller's axis stays (OK is disabled then).
  if (VariationAxes != nullptr && index >= 0 && index < VariationAxes->Count())
    VariationAxis = VariationAxes->Items(index);
  // The box rounds to its 4 decimals, so 0.123456 comes back as 0.1235.
  Value = edAxisValueDefault->value();
}

void TAxisValueMultiForm::UpdateOK() { btnOK->setEnabled(cbAxisValueAxis->currentIndex() >= 0); }

}  // namespace qm
