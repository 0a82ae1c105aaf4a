/*
 * Takes one formula from the user and closes with OK only when the edit holds text, by overriding
 * done, which both OK and Cancel pass through; the caller reads edFormula afterwards.
 */
#include "dialogs/formulafrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/gui/forms.help.h"
#include "foundation/gui/utils.dialogs.h"

namespace qm {

TFormulaForm::TFormulaForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("FormulaForm"));
  setWindowTitle(QStringLiteral("Formula for Constructing Composite Glyph (anchor based)"));
  SetupFormFontAndColor(this);
  auto* layout = new QVBoxLayout(this);
  lblFormula = new QLabel(QStringLiteral("Formula"), this);
  lblFormula->setObjectName(QStringLiteral("lblFormula"));
  edFormula = new QLineEdit(this);
  edFormula->setObjectName(QStringLiteral("edFormula"));
  edFormula->setMinimumWidth(360);
  lblFormula->setBuddy(edFormula);
  layout->addWidget(lblFormula);
  layout->addWidget(edFormula);
  auto* buttons = new QHBoxLayout;
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Enter in the edit presses this button, so it meets the same check in done.
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnHelp);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    if (OnHelp)
      OnHelp(HelpContext);
    else
      OpenHelpTopic(HelpContext);
  });
}

void TFormulaForm::done(int aResult) {
  // accept arrives here with Accepted and reject with Rejected, so Cancel closes the form even
  // when the edit is empty.
  if (aResult != QDialog::Rejected && edFormula->text().isEmpty()) {
    LocalizedMessageDlg(QStringLiteral("Please provide a valid formula."), TMsgDlgType::mtInformation,
                        Buttons({TMsgDlgBtn::mbOK}), 0);
    // Returning before the base class's done keeps the dialog open, so the user can type a formula
    // or cancel.
    return;
  }
  TBVBaseForm::done(aResult);
}

}  // namespace qm
