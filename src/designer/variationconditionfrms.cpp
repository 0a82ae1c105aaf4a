/*
 * Builds two small dialogs that pick objects of the open font by pointer: an axis with its value
 * range, and a pair of features. The caller sets the input fields, then calls Initialize to fill
 * the lists and preselect; on OK, done reads the widgets back into the same fields and checks
 * them. List items carry raw pointers as void*, so the axes and features must stay alive while a
 * list holds them. A rejected choice goes to DesignerError and does not reach the base class's
 * done.
 */
#include "designer/variationconditionfrms.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

#include "designer/designer.texts.h"
#include "fontdata/fontdata.geometry.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.scripts.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

// The row goes below whatever the layout already holds, so the constructors call this after adding
// their fields.
QPushButton* AddVariationButtons(QDialog* aForm, QVBoxLayout* aLayout) {
  const TDialogButtonRow row = AddDialogButtonRow(aForm);
  aLayout->addWidget(row.Box);
  return row.OK;
}

QDoubleSpinBox* NewValueBox(QWidget* aParent, const char* aName) {
  auto* box = new QDoubleSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  // Rounds whatever is set or typed: 0.123456 becomes 0.1235, and done reads back the rounded
  // number.
  box->setDecimals(4);
  // A spin box starts with the range 0 to 99.99 and clamps to it, which would turn a value of 400
  // into 99.99 and a negative one into 0.
  box->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
  box->setAlignment(Qt::AlignRight);
  return box;
}

QComboBox* NewVariationList(QWidget* aParent, const char* aName) {
  auto* box = new QComboBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  box->setMaxVisibleItems(16);
  return box;
}

}  // namespace

TAddVariationConditionForm::TAddVariationConditionForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TAddVariationConditionForm"));
  setWindowTitle(QStringLiteral("Add Variation Condition"));
  SetupFormFontAndColor(this);
  cmbAxis = NewVariationList(this, "cmbAxis");
  seMinValue = NewValueBox(this, "seMinValue");
  seMaxValue = NewValueBox(this, "seMaxValue");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Axis"), cmbAxis);
  form->addRow(QStringLiteral("Minimum Value"), seMinValue);
  form->addRow(QStringLiteral("Maximum Value"), seMaxValue);
  layout->addLayout(form);
  btnOK = AddVariationButtons(this, layout);
  AfterConstruction();
}

// Needs VariationAxes, Axis and the two values set beforehand. It starts from an empty list, so it
// can run again on the same form.
void TAddVariationConditionForm::Initialize() {
  cmbAxis->clear();
  if (VariationAxes)
    for (int i = 0; i < VariationAxes->Count(); ++i) {
      TVariationAxis* axis = VariationAxes->Items(i);
      // Skipped axes make list positions differ from positions in VariationAxes, which is why an
      // item is identified by its pointer and not by its index.
      if (!axis->axisUsed) continue;
      cmbAxis->addItem(Format(QStringLiteral("%s (%s) range [%s, %s]"),
                              {TagToString(axis->AxisTag), axis->Names.DefaultName(),
                               FloatToStrLocal(axis->minValue, true), FloatToStrLocal(axis->maxValue, true)}),
                       QVariant::fromValue(static_cast<void*>(axis)));
    }
  // A null Axis, or one that was left out as not in use, falls back to the first entry; an empty
  // list gets -1, which done turns into the invalid axis error.
  const int given = Axis ? cmbAxis->findData(QVariant::fromValue(static_cast<void*>(Axis))) : -1;
  cmbAxis->setCurrentIndex(given >= 0 ? given : (cmbAxis->count() > 0 ? 0 : -1));
  seMinValue->setValue(MinValue);
  seMaxValue->setValue(MaxValue);
}

void TAddVariationConditionForm::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    Axis = cmbAxis->currentIndex() >= 0 ? static_cast<TVariationAxis*>(cmbAxis->currentData().value<void*>())
                                        : nullptr;
    // Leaves before the base class's done, so this path does not close the dialog.
    if (!Axis) return DesignerError(DesignerText("VariationCondition.InvalidAxis"));
    MinValue = seMinValue->value();
    MaxValue = seMaxValue->value();
    // A reversed range is not refused but collapsed onto the maximum: 500 to 400 becomes 400 to
    // 400.
    if (MinValue > MaxValue) MinValue = MaxValue;
  }
  TBVBaseForm::done(aResult);
}

TAddVariationSubstitutionForm::TAddVariationSubstitutionForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TAddVariationSubstitutionForm"));
  setWindowTitle(QStringLiteral("Add Variation Substitution"));
  SetupFormFontAndColor(this);
  cmbFeatureFrom = NewVariationList(this, "cmbFeatureFrom");
  cmbFeatureTo = NewVariationList(this, "cmbFeatureTo");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Feature From"), cmbFeatureFrom);
  form->addRow(QStringLiteral("Feature To"), cmbFeatureTo);
  layout->addLayout(form);
  btnOK = AddVariationButtons(this, layout);
  AfterConstruction();
}

void TAddVariationSubstitutionForm::Initialize() {
  // Both lists get the same features in the same order; without Features both stay empty and OK
  // reports that there are none.
  for (QComboBox* box : {cmbFeatureFrom, cmbFeatureTo}) {
    box->clear();
    if (Features)
      for (TOpenTypeFeature* feature : Features->List())
        box->addItem(feature->DisplayName(), QVariant::fromValue(static_cast<void*>(feature)));
  }
  // With neither feature given, both lists select their first entry, so OK without a change ends
  // in the same feature error.
  const auto preselect = [](QComboBox* aBox, TOpenTypeFeature* aFeature) {
    const int given = aFeature ? aBox->findData(QVariant::fromValue(static_cast<void*>(aFeature))) : -1;
    aBox->setCurrentIndex(given >= 0 ? given : (aBox->count() > 0 ? 0 : -1));
  };
  preselect(cmbFeatureFrom, FeatureFrom);
  preselect(cmbFeatureTo, FeatureTo);
}

void TAddVariationSubstitutionForm::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    // Yields null for an empty list, where the current index is -1.
    const auto chosen = [](QComboBox* aBox) {
      return aBox->currentIndex() >= 0 ? static_cast<TOpenTypeFeature*>(aBox->currentData().value<void*>()) : nullptr;
    };
    FeatureFrom = chosen(cmbFeatureFrom);
    FeatureTo = chosen(cmbFeatureTo);
    if (!FeatureFrom || !FeatureTo) return DesignerError(DesignerText("VariationSubstitution.NoFeatures"));
    if (FeatureFrom == FeatureTo) return DesignerError(DesignerText("VariationSubstitution.SameFeature"));
  }
  TBVBaseForm::done(aResult);
}

}  // namespace qm
