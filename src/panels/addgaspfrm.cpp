/*
 * Moves one range between the caller's public fields and the dialog's controls. The caller sets
 * GaspRanges and GaspRangeIndex, calls Initialize, runs the dialog and, after OK, calls Finalize
 * and reads RangeMaxPPEM and RangeGaspBehavior. The four check boxes stand for flags in
 * RangeGaspBehavior: Initialize takes the mask apart and Finalize builds it again.
 */
#include "panels/addgaspfrm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/gaspranges.h"
#include "fontdata/fontdata.records.h"
#include "foundation/gui/forms.buttonrow.h"
#include "platform/localization.h"

namespace qm {

namespace {

// Initializing this constant registers the caption as a side effect; its key must match the one
// Initialize looks up.
const bool cAddGaspTexts = RegisterSnippets({{QStringLiteral("Gasp.EditRange"), QStringLiteral("Edit Range")}});

QCheckBox* FlagBox(QWidget* aParent, const char* aName, const char* aText) {
  auto* box = new QCheckBox(QString::fromUtf8(aText), aParent);
  box->setObjectName(QString::fromLatin1(aName));
  return box;
}

}  // namespace

TAddGaspForm::TAddGaspForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  (void)cAddGaspTexts;
  setObjectName(QStringLiteral("AddGaspForm"));
  setWindowTitle(QStringLiteral("Insert Range"));
  auto* layout = new QVBoxLayout(this);
  auto* limitRow = new QHBoxLayout();
  auto* label = new QLabel(QStringLiteral("&Upper limit:"), this);
  edUpperLimit = new QLineEdit(this);
  edUpperLimit->setObjectName(QStringLiteral("edUpperLimit"));
  edUpperLimit->setAlignment(Qt::AlignRight);
  // Limits typing to the values of an unsigned 16-bit number. A blank box is still possible, as OK
  // accepts without asking the validator; Finalize deals with that.
  edUpperLimit->setValidator(new QIntValidator(0, 65535, edUpperLimit));
  edUpperLimit->setMaximumWidth(90);
  label->setBuddy(edUpperLimit);
  limitRow->addWidget(label);
  limitRow->addWidget(edUpperLimit);
  limitRow->addStretch(1);
  layout->addLayout(limitRow);
  auto* standard = new QGroupBox(QStringLiteral(" Standard "), this);
  auto* standardLayout = new QVBoxLayout(standard);
  // The ampersand letters of the input controls are U, R, S, F and M. If two shared one, Alt with
  // that letter would only move the focus between them.
  cbStandardGridfitting = FlagBox(standard, "cbStandardGridfitting", "G&ridfitting");
  cbStandardGrayscale = FlagBox(standard, "cbStandardGrayscale", "Gray&scale rendering");
  standardLayout->addWidget(cbStandardGridfitting);
  standardLayout->addWidget(cbStandardGrayscale);
  auto* clearType = new QGroupBox(QStringLiteral(" ClearType "), this);
  auto* clearTypeLayout = new QVBoxLayout(clearType);
  cbClearTypeGridfitting = FlagBox(clearType, "cbClearTypeGridfitting", "Grid&fitting");
  cbClearTypeSmoothing = FlagBox(clearType, "cbClearTypeSmoothing", "S&moothing");
  clearTypeLayout->addWidget(cbClearTypeGridfitting);
  clearTypeLayout->addWidget(cbClearTypeSmoothing);
  auto* groups = new QHBoxLayout();
  groups->addWidget(standard);
  groups->addWidget(clearType);
  layout->addLayout(groups);
  const TDialogButtonRow row = AddDialogButtonRow(this, [] { return HelpContext; });
  btnOK = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(row.Box);
}

// A negative GaspRangeIndex prepares an insert with all flags off. Any other value edits that
// range, which needs GaspRanges set and a position below its Count().
void TAddGaspForm::Initialize() {
  const int count = GaspRanges != nullptr ? GaspRanges->Count() : 0;
  if (GaspRangeIndex < 0) {
    RangeGaspBehavior = 0;
    // The first range covers every size.
    if (count == 0) RangeMaxPPEM = 65535;
    edUpperLimit->setEnabled(count > 0);
  } else {
    SetCaption(TLocalizationManager::Instance().Text(QStringLiteral("Gasp.EditRange"), QStringLiteral("Edit Range")));
    // The range's values replace whatever the caller left in the two fields. Of 3 ranges,
    // positions 0 and 1 get an editable limit, while position 2 does not, as 2 < 2 fails.
    const TGaspRange* range = GaspRanges->Get(GaspRangeIndex);
    RangeMaxPPEM = range->RangeMaxPPEM;
    RangeGaspBehavior = range->RangeGaspBehavior;
    // The last range always ends at the largest size.
    edUpperLimit->setEnabled(GaspRangeIndex < count - 1);
  }
  edUpperLimit->setText(QString::number(RangeMaxPPEM));
  cbStandardGridfitting->setChecked((RangeGaspBehavior & TGaspRanges::cGridFit) != 0);
  cbStandardGrayscale->setChecked((RangeGaspBehavior & TGaspRanges::cGrayscale) != 0);
  cbClearTypeGridfitting->setChecked((RangeGaspBehavior & TGaspRanges::cSymmetricGridFit) != 0);
  cbClearTypeSmoothing->setChecked((RangeGaspBehavior & TGaspRanges::cSymmetricSmoothing) != 0);
}

void TAddGaspForm::Finalize() {
  bool ok = false;
  const int limit = edUpperLimit->text().trimmed().toInt(&ok);
  // A blank or unreadable limit keeps the value Initialize left.
  if (ok) RangeMaxPPEM = limit;
  // The mask is built from nothing, so only flags with a box can be in it. Ticking just the two
  // grid-fitting boxes gives cGridFit | cSymmetricGridFit.
  RangeGaspBehavior = (cbStandardGridfitting->isChecked() ? TGaspRanges::cGridFit : 0) |
                      (cbStandardGrayscale->isChecked() ? TGaspRanges::cGrayscale : 0) |
                      (cbClearTypeGridfitting->isChecked() ? TGaspRanges::cSymmetricGridFit : 0) |
                      (cbClearTypeSmoothing->isChecked() ? TGaspRanges::cSymmetricSmoothing : 0);
}

// The two other boxes keep the state they have, so Initialize decides how they look in the
// picture.
void TAddGaspForm::PrepareScreenshot() {
  edUpperLimit->setText(QStringLiteral("14"));
  cbStandardGridfitting->setChecked(true);
  cbClearTypeGridfitting->setChecked(true);
  btnOK->setFocus();
}

}  // namespace qm
