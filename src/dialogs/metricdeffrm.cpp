/*
 * Builds a dialog's form in steps that a derived class calls, and carries one definition's name
 * and scope to and from the controls. AddNameKindAndScope creates the scope controls and copies
 * their pointers into the form's own members, so it has to run before FillScripts,
 * ShowNameScopeAndMaster, WriteNameAndScope, UpdateScopeControls and FinishLayout.
 * ShowNameScopeAndMaster also needs the label made by AddMasterRow. The definition stays with the
 * derived class and is reached through EditedScope.
 */
#include "dialogs/metricdeffrm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/utils.format.h"

namespace qm {

TMetricDefForm::TMetricDefForm(QWidget* aOwner, const QString& aObjectName, const QString& aCaption)
    : TBVBaseForm(aOwner) {
  setObjectName(aObjectName);
  setWindowTitle(aCaption);
  setModal(true);
  fForm = new QFormLayout();
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
}

TMetricDefForm::~TMetricDefForm() = default;

void TMetricDefForm::AddRow(const QString& aLabel, QWidget* aField) { fForm->addRow(aLabel, aField); }

void TMetricDefForm::AddNameKindAndScope(const QString& aKindLabel, QComboBox* aKindBox) {
  fForm->addRow(QStringLiteral("&Name:"), edName);
  fForm->addRow(aKindLabel, aKindBox);
  fScope = std::make_unique<TGlyphScopeControls>(this, fForm);
  cbScript = fScope->cbScript;
  cbCase = fScope->cbCase;
  cbCategory = fScope->cbCategory;
  edSuffix = fScope->edSuffix;
  edGlyphNames = fScope->edGlyphNames;
  lblPredicate = fScope->lblPredicate;
  btnReplaceFilter = fScope->btnReplaceFilter;
}

void TMetricDefForm::AddMasterRow() {
  lblMasterName = new QLabel(this);
  lblMasterName->setObjectName(QStringLiteral("lblMasterName"));
  fForm->addRow(QStringLiteral("Master:"), lblMasterName);
}

// Comes after the rows: it connects the scope's replace button, which must exist by then, and
// AfterConstruction runs once the bottom buttons are in place too.
void TMetricDefForm::FinishLayout(int aHeight) {
  const TScopeDialogButtons buttons = LayOutScopeDialog(this, fForm, 400, aHeight, HelpContext, &OnHelp);
  btnOK = buttons.OK;
  btnCancel = buttons.Cancel;
  btnHelp = buttons.Help;
  connect(btnReplaceFilter, &QPushButton::clicked, this, [this] { btnReplaceFilterClick(); });
  AfterConstruction();
}

void TMetricDefForm::FillScripts(const QString& aAnyText) { fScope->FillScriptCombo(aAnyText); }

void TMetricDefForm::ShowNameScopeAndMaster(const QString& aName, const TGlyphScope& aScope,
                                            const QString& aInterpolatedFormat) {
  edName->setText(aName);
  fScope->Show(aScope);
  lblMasterName->setText(ValuesReadOnly ? SafeFormat(aInterpolatedFormat, {MasterName}) : MasterName);
}

void TMetricDefForm::WriteNameAndScope(QString& aName, TGlyphScope& aScope) const {
  aName = Trim(edName->text());
  fScope->WriteTo(aScope);
}

void TMetricDefForm::UpdateScopeControls() {
  // Without an edited definition the controls stay as they are.
  if (const TGlyphScope* scope = EditedScope()) fScope->UpdateState(*scope, ScopeEditable(), ExternalScopeText());
}

void TMetricDefForm::btnReplaceFilterClick() {
  TGlyphScope* scope = EditedScope();
  if (!scope) return;
  scope->MakeEditable();
  // Refreshed before the focus test, so that isEnabled() is asked after the scope has changed; a
  // disabled box could not take the focus.
  UpdateScopeControls();
  if (cbScript->isEnabled()) cbScript->setFocus();
}

}  // namespace qm
