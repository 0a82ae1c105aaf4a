/*
 * Asks how a feature or lookup is to be deleted and turns the chosen radio button into a fixed
 * answer code. The constructor builds an empty option box, and Initialize fills it for the item
 * type and options, so it must run before the dialog is shown. RunDeleteFeatureLookupForm does
 * both and shifts the answer when the first option is left out. The script, language and variation
 * questions are plain yes/no messages.
 */
#include "designer/deletefeaturelookupfrm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "designer/designer.texts.h"
#include "foundation/gui/forms.buttonrow.h"

namespace qm {

TDeleteFeatureLookupForm::TDeleteFeatureLookupForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TDeleteFeatureLookupForm"));
  setWindowTitle(QStringLiteral("Delete Feature/Lookup"));
  SetupFormFontAndColor(this);
  rgOptions = new QGroupBox(this);
  rgOptions->setObjectName(QStringLiteral("rgOptions"));
  fOptionsLayout = new QVBoxLayout(rgOptions);
  fGroup = new QButtonGroup(this);
  const TDialogButtonRow row = AddDialogButtonRow(this);
  btnOK = row.OK;
  btnCancel = row.Cancel;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rgOptions);
  layout->addWidget(row.Box);
  AfterConstruction();
}

void TDeleteFeatureLookupForm::Initialize(TDeleteConfirmationType aType, const TDeleteConfirmationOpts& aOpts) {
  // Deleting a button also takes it out of the layout and the button group, so Initialize can run
  // again on the same form.
  for (QRadioButton* option : fOptions) delete option;
  fOptions.clear();
  const bool noSingle = aOpts.contains(dcoNoSingleRefDelete);
  QStringList texts;
  if (aType == TDeleteConfirmationType::dctLookup) {
    setWindowTitle(QStringLiteral("How to delete lookup?"));
    if (!noSingle) texts << QStringLiteral("Delete reference from feature");
    texts << QStringLiteral(
                 "Delete reference from all features and lookups (Note: this will also remove all Chained Context "
                 "subtables referencing this lookup!)")
          << QStringLiteral(
                 "Delete lookup (Note: this will also remove all Chained Context subtables referencing this lookup!)");
  } else {
    setWindowTitle(QStringLiteral("How to delete feature?"));
    if (!noSingle) texts << QStringLiteral("Delete reference from language");
    texts << QStringLiteral("Delete reference from all languages") << QStringLiteral("Delete feature");
  }
  rgOptions->setTitle(windowTitle());
  for (const QString& text : texts) {
    auto* option = new QRadioButton(text, rgOptions);
    // The id is the button's position in the shown list, not the answer code; the two differ by
    // one when the single-reference option is missing.
    fGroup->addButton(option, int(fOptions.size()));
    fOptionsLayout->addWidget(option);
    fOptions << option;
  }
  // With all three options the mildest one is preselected. Without the single-reference option two
  // remain, and index 1 is the full delete, which becomes answer 2.
  SetItemIndex(noSingle ? 1 : 0);
}

// Gives -1 when no button is checked.
int TDeleteFeatureLookupForm::ItemIndex() const { return fGroup->checkedId(); }

// An index outside the list is ignored and keeps the current choice, so -1 does not clear it.
void TDeleteFeatureLookupForm::SetItemIndex(int aIndex) {
  if (aIndex >= 0 && aIndex < fOptions.size()) fOptions[aIndex]->setChecked(true);
}

int TDeleteFeatureLookupForm::OptionCount() const { return int(fOptions.size()); }

// aIndex must lie between 0 and OptionCount() - 1.
QString TDeleteFeatureLookupForm::OptionText(int aIndex) const { return fOptions.value(aIndex)->text(); }

namespace {

int RunDeleteFeatureLookupForm(TDeleteConfirmationType aType, const TDeleteConfirmationOpts& aOpts) {
  TDeleteFeatureLookupForm form(QApplication::activeWindow());
  form.Initialize(aType, aOpts);
  // The check for a negative index must come before the shift below, since -1 + 1 would read as
  // answer 0.
  if (form.exec() != QDialog::Accepted || form.ItemIndex() < 0) return -1;
  // Example: with dcoNoSingleRefDelete, the first button has index 0 and gives 1, remove every
  // reference.
  return form.ItemIndex() + (aOpts.contains(dcoNoSingleRefDelete) ? 1 : 0);
}

}  // namespace

int ConfirmDeleteLookup(const TDeleteConfirmationOpts& aOpts) {
  return RunDeleteFeatureLookupForm(TDeleteConfirmationType::dctLookup, aOpts);
}

int ConfirmDeleteFeature(const TDeleteConfirmationOpts& aOpts) {
  return RunDeleteFeatureLookupForm(TDeleteConfirmationType::dctFeature, aOpts);
}

bool ConfirmDeleteScript() { return DesignerConfirm(DesignerText("DeleteFeatureLookup.Script")); }
bool ConfirmDeleteLanguage() { return DesignerConfirm(DesignerText("DeleteFeatureLookup.Language")); }
bool ConfirmDeleteVariation() { return DesignerConfirm(DesignerText("DeleteFeatureLookup.Variation")); }

}  // namespace qm
