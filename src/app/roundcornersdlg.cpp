/*
 * Builds a fixed-size modal form for four round-corner values and runs it for its callers. The
 * first call creates the form and later calls refill the same one, so values left over from a
 * cancelled run never show up again. Data goes from the caller's variables into the controls, and
 * back out only after OK. The settings variant works on local copies, so the stored values change
 * only after acceptance.
 */
#include "app/roundcornersdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/applicationsettings.h"

namespace qm {

namespace {

// The QPointer turns null when the form is destroyed, so a later call sees that and builds a new
// form instead of using a dangling pointer.
QPointer<TRoundCornersForm>& SharedForm() {
  static QPointer<TRoundCornersForm> form;
  return form;
}

// Runs while the application object is being destroyed, since a widget must not outlive it. If the
// form is already gone the pointer is null and the delete does nothing.
void FreeSharedForm() { delete SharedForm().data(); }

QSpinBox* NewNumberBox(QWidget* aParent, const char* aName, int aMin, int aMax, int aValue) {
  auto* box = new QSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  // The range has to come before the value: a new spin box ends at 99, so a start value of 170
  // would be cut to 99.
  box->setRange(aMin, aMax);
  box->setValue(aValue);
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace

TRoundCornersForm::TRoundCornersForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TRoundCornersForm"));
  setWindowTitle(QStringLiteral("Round Corners"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);
  SetupFormFontAndColor(this);
  seRadius = NewNumberBox(this, "seRadius", 1, 10000, 20);
  cbScope = new QComboBox(this);
  cbScope->setObjectName(QStringLiteral("cbScope"));
  cbScope->addItems({QStringLiteral("Outer"), QStringLiteral("Inner"), QStringLiteral("Both")});
  seMaxAngle = NewNumberBox(this, "seMaxAngle", 0, 180, 170);
  chkAbsorb = new QCheckBox(QStringLiteral("A&bsorb short segments"), this);
  chkAbsorb->setObjectName(QStringLiteral("chkAbsorb"));

  auto* form = new QFormLayout();
  const auto addRow = [&](const char* aName, const char* aText, QWidget* aField) {
    auto* label = new QLabel(QString::fromLatin1(aText), this);
    label->setObjectName(QString::fromLatin1(aName));
    // The buddy link makes the label's mnemonic move the focus to the field, for example Alt+R to
    // the radius.
    label->setBuddy(aField);
    form->addRow(label, aField);
  };
  addRow("lblRadius", "&Radius", seRadius);
  addRow("lblScope", "&Corners", cbScope);
  addRow("lblMaxAngle", "&Max angle (deg)", seMaxAngle);
  form->addRow(chkAbsorb);

  auto* buttons = new QDialogButtonBox(this);
  btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setTabOrder(seRadius, cbScope);
  setTabOrder(cbScope, seMaxAngle);
  setTabOrder(seMaxAngle, chkAbsorb);
  setTabOrder(chkAbsorb, btnOK);
  setTabOrder(btnOK, btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  AfterConstruction();
}

TRoundCornersForm* RoundCornersForm() { return SharedForm().data(); }

bool ExecuteRoundCornersDialog(int32_t& aRadius, TRoundCornerScope& aScope, int32_t& aMaxAngle, bool& aAbsorb) {
  if (!SharedForm()) {
    SharedForm() = TBVBaseForm::Make<TRoundCornersForm>();
    // Lives until the program ends, like the application that owns it.
    qAddPostRoutine(FreeSharedForm);
  }
  TRoundCornersForm* form = SharedForm();
  form->seRadius->setValue(aRadius);
  // Relies on the entries standing in the order of the enum values. A value of 3 or more has no
  // entry and selects nothing, and the scope then stays as passed unless the user picks one.
  form->cbScope->setCurrentIndex(int(aScope) < form->cbScope->count() ? int(aScope) : -1);
  form->seMaxAngle->setValue(aMaxAngle);
  form->chkAbsorb->setChecked(aAbsorb);
  if (form->exec() != QDialog::Accepted) return false;
  aRadius = form->seRadius->value();
  if (form->cbScope->currentIndex() >= 0) aScope = TRoundCornerScope(form->cbScope->currentIndex());
  aMaxAngle = form->seMaxAngle->value();
  aAbsorb = form->chkAbsorb->isChecked();
  return true;
}

bool ExecuteRoundCornersDialogOnSettings() {
  TAppSettings& settings = AppSettings();
  int32_t radius = settings.RoundCornersRadius;
  // An out-of-range stored number is pulled to the nearest entry, so 7 becomes 2, "Both". The
  // stored number itself is replaced only after OK.
  auto scope = TRoundCornerScope(std::clamp(settings.RoundCornersScope, 0, 2));
  int32_t maxAngle = settings.RoundCornersMaxAngle;
  bool absorb = settings.RoundCornersAbsorb;
  if (!ExecuteRoundCornersDialog(radius, scope, maxAngle, absorb)) return false;
  settings.RoundCornersRadius = radius;
  settings.RoundCornersScope = int32_t(scope);
  settings.RoundCornersMaxAngle = maxAngle;
  settings.RoundCornersAbsorb = absorb;
  return true;
}

}  // namespace qm
