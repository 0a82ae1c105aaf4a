/*
 * Builds the dialogs that collect naming texts for font feature parameters, and a one-field dialog
 * that edits an existing text. The adding dialogs share a language box that turns the chosen or
 * typed language into a number, with a negative result meaning unusable. Pressing OK leads to each
 * dialog's done override, which checks the input and returns without calling the base when
 * something is wrong, so the dialog stays open with what was typed. Cancelling goes straight to
 * the base. Initialize reads fields the caller sets on the form, so those have to be set before it
 * is called.
 */
#include "designer/featureparamnamefrms.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

#include "designer/designer.texts.h"
#include "fontdata/fontdata.languages.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/otspec.features.h"
#include "foundation/gui/forms.buttonrow.h"
#include "layout/featureset.scripts.h"

namespace qm {

namespace {

// Adds the button row as the last item of the layout and hands back only its OK button, which the
// forms keep in btnOK.
QPushButton* AddFPButtons(QDialog* aForm, QVBoxLayout* aLayout) {
  const TDialogButtonRow row = AddDialogButtonRow(aForm);
  aLayout->addWidget(row.Box);
  return row.OK;
}

// The parent owns the new edit. The object name must be plain Latin-1 and lets the widget be found
// by name.
QLineEdit* NewFPEdit(QWidget* aParent, const char* aName) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(QString::fromLatin1(aName));
  return edit;
}

}  // namespace

TFPLanguageBox::TFPLanguageBox(QWidget* aParent) : fBox(new QComboBox(aParent)) {
  fBox->setObjectName(QStringLiteral("cmbLanguage"));
  fBox->setEditable(true);
  // Typed text must not become a list item: an item added that way carries no LCID, and LanguageID
  // would then read its empty data as 0, a valid-looking language.
  fBox->setInsertPolicy(QComboBox::NoInsert);
  fBox->setMaxVisibleItems(16);
  for (const TLocaleLanguageRecord& record : LocaleLanguageTable)
    fBox->addItem(QString::fromLatin1(record.LCStr), record.LCID);
  // Preselects the entry with LCID 1033. Were the table to lack it, findData would give -1 and
  // nothing would be selected.
  fBox->setCurrentIndex(fBox->findData(1033));
}

// The text is looked up rather than the current index, because in an editable box the index can
// still point at an earlier choice while something else is typed. Text that matches no entry is
// read as a decimal number: " 1031 " gives 1031, while "0x407", an empty text or a value beyond 32
// bits gives -1. A typed "-5" comes back as -5, so callers test for below zero, not for -1.
int32_t TFPLanguageBox::LanguageID() const {
  const int index = fBox->findText(fBox->currentText(), Qt::MatchExactly);
  if (index >= 0) return fBox->itemData(index).toInt();
  bool ok = false;
  const int32_t value = fBox->currentText().trimmed().toInt(&ok);
  return ok ? value : -1;
}

// ---- size

TAddFPSizeNameForm::TAddFPSizeNameForm(QWidget* aOwner) : TBVBaseForm(aOwner), fLanguage(this) {
  setObjectName(QStringLiteral("TAddFPSizeNameForm"));
  setWindowTitle(QStringLiteral("Add Subfamily Name"));
  SetupFormFontAndColor(this);
  cmbLanguage = fLanguage.Box();
  edContent = NewFPEdit(this, "edContent");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Language ID"), cmbLanguage);
  form->addRow(QStringLiteral("Content"), edContent);
  layout->addLayout(form);
  btnOK = AddFPButtons(this, layout);
  AfterConstruction();
}

QString TAddFPSizeNameForm::Content() const { return edContent->text(); }

void TAddFPSizeNameForm::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    const int32_t language = LanguageID();
    if (language < 0) return DesignerError(DesignerText("FPSizeName.InvalidLanguageId"));
    // Size names are all looked up under key 0, so the language alone decides what is a duplicate.
    // Without a Names list this test is skipped.
    if (Names && Names->Exists(language, 0)) return DesignerError(DesignerText("FPSizeName.DuplicateField"));
  }
  TBVBaseForm::done(aResult);
}

// ---- stylistic set and character variant descriptions

TAddFPStylisticSetNameForm::TAddFPStylisticSetNameForm(QWidget* aOwner) : TBVBaseForm(aOwner), fLanguage(this) {
  setObjectName(QStringLiteral("TAddFPStylisticSetNameForm"));
  setWindowTitle(QStringLiteral("Add Stylistic Set Description"));
  SetupFormFontAndColor(this);
  cmbLanguage = fLanguage.Box();
  lblSet = new QLabel(QStringLiteral("Stylistic Set"), this);
  cmbSet = new QComboBox(this);
  cmbSet->setObjectName(QStringLiteral("cmbSet"));
  cmbSet->setMaxVisibleItems(16);
  edContent = NewFPEdit(this, "edContent");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Language ID"), cmbLanguage);
  form->addRow(lblSet, cmbSet);
  form->addRow(QStringLiteral("Content"), edContent);
  layout->addLayout(form);
  btnOK = AddFPButtons(this, layout);
  AfterConstruction();
}

// Refills the set box for the current FeatureParamType; clearing first lets it run again without
// doubling the items.
void TAddFPStylisticSetNameForm::Initialize() {
  cmbSet->clear();
  if (FeatureParamType == TFeatureParamNameType::fptCharacterVariant) {
    SetCaption(QStringLiteral("Add Variant Description"));
    setWindowTitle(Caption());
    lblSet->setText(QStringLiteral("Variant"));
    // The item data is the key, not the shown number: Variant 1 carries 100 and Variant 1000
    // carries 1099.
    for (int n = 1; n <= 1000; ++n) cmbSet->addItem(QStringLiteral("Variant %1").arg(n), 99 + n);
  } else if (Features) {
    // The set sorts the numbers and drops repeats, so features with tag indexes 3, 1, 3 give the
    // two items 1 and 3.
    std::set<int> numbers;
    for (const TOpenTypeFeature* feature : Features->List())
      if (FeatureParamGroup(feature->Tag()) == TFeatureParamGroup::fpgStylisticSet)
        numbers.insert(feature->Tag().TagIndex());
    for (int n : numbers) cmbSet->addItem(QStringLiteral("Stylistic Set %1").arg(n), n);
  }
  // With no matching feature, or no Features at all, the box stays empty, NameID returns -1 and OK
  // is refused.
  cmbSet->setCurrentIndex(cmbSet->count() > 0 ? 0 : -1);
}

int32_t TAddFPStylisticSetNameForm::NameID() const {
  return cmbSet->currentIndex() >= 0 ? cmbSet->currentData().toInt() : -1;
}

QString TAddFPStylisticSetNameForm::Content() const { return edContent->text(); }

void TAddFPStylisticSetNameForm::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    const bool variant = FeatureParamType == TFeatureParamNameType::fptCharacterVariant;
    const int32_t language = LanguageID();
    if (language < 0) return DesignerError(DesignerText("FPStylisticSetName.InvalidLanguageId"));
    const int32_t key = NameID();
    if (key < 0)
      return DesignerError(DesignerText(variant ? "FPStylisticSetName.InvalidVariant" : "FPStylisticSetName.InvalidSet"));
    // The same language may appear under several keys; only the pair must be new. For Variant 3
    // the pair is the language and 102.
    if (Names && Names->Exists(language, key))
      return DesignerError(
          DesignerText(variant ? "FPStylisticSetName.DuplicateVariant" : "FPStylisticSetName.DuplicateSet"));
  }
  TBVBaseForm::done(aResult);
}

// ---- label, tooltip and sample

TAddFPCVLTSForm::TAddFPCVLTSForm(QWidget* aOwner) : TBVBaseForm(aOwner), fLanguage(this) {
  setObjectName(QStringLiteral("TAddFPCVLTSForm"));
  setWindowTitle(QStringLiteral("Add Label, Tooltip, and Sample"));
  SetupFormFontAndColor(this);
  cmbLanguage = fLanguage.Box();
  lblLanguage = new QLabel(QStringLiteral("Language ID"), this);
  edLabel = NewFPEdit(this, "edLabel");
  edTooltip = NewFPEdit(this, "edTooltip");
  edSample = NewFPEdit(this, "edSample");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(lblLanguage, cmbLanguage);
  form->addRow(QStringLiteral("Label"), edLabel);
  form->addRow(QStringLiteral("Tooltip"), edTooltip);
  form->addRow(QStringLiteral("Sample Text"), edSample);
  layout->addLayout(form);
  btnOK = AddFPButtons(this, layout);
  AfterConstruction();
}

// The label is a member so that it can be hidden together with its box when existing texts are
// edited.
void TAddFPCVLTSForm::Initialize() {
  lblLanguage->setVisible(!EditMode);
  cmbLanguage->setVisible(!EditMode);
}

void TAddFPCVLTSForm::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    // In edit mode the language box is hidden, so its value is neither checked nor tested for
    // duplicates.
    if (!EditMode) {
      const int32_t language = LanguageID();
      if (language < 0) return DesignerError(DesignerText("FPCVLTS.InvalidLanguageId"));
      if (Names && Names->Exists(language, 1)) return DesignerError(DesignerText("FPCVLTS.DuplicateFields"));
    }
    // Applies to adding and editing alike: one filled box is enough, and spaces count as content.
    if (edLabel->text().isEmpty() && edTooltip->text().isEmpty() && edSample->text().isEmpty())
      return DesignerError(DesignerText("FPCVLTS.NoContent"));
  }
  TBVBaseForm::done(aResult);
}

// ---- one naming field

TBasicEditForm::TBasicEditForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TBasicEditForm"));
  setWindowTitle(QStringLiteral("Edit Naming Field"));
  SetupFormFontAndColor(this);
  edContent = NewFPEdit(this, "edContent");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Content"), edContent);
  layout->addLayout(form);
  btnOK = AddFPButtons(this, layout);
  AfterConstruction();
}

// Runs the dialog modally over the active window. aText is written only on OK, so after a cancel
// the caller still has its old text; an emptied box gives an empty string and true.
bool EditNamingField(const QString& aCaption, QString& aText) {
  TBasicEditForm form(QApplication::activeWindow());
  form.SetCaption(aCaption);
  form.setWindowTitle(aCaption);
  form.edContent->setText(aText);
  if (form.exec() != QDialog::Accepted) return false;
  aText = form.edContent->text();
  return true;
}

}  // namespace qm
