/*
 * A dialog that renames the feature or lookup its caller has put into the public fields. The
 * caller sets these and fFeatureSet before Initialize, which remembers the old name and shows it.
 * On OK, done lets Apply try the new name and closes only if that succeeds.
 */
#include "designer/otlfrenamefrm.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "designer/designer.texts.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"

namespace qm {

TOTLFRenameForm::TOTLFRenameForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TOTLFRenameForm"));
  setWindowTitle(QStringLiteral("Change Name"));
  SetupFormFontAndColor(this);
  auto* group = new QGroupBox(QStringLiteral(" &Change Name"), this);
  edCustom = new QLineEdit(group);
  edCustom->setObjectName(QStringLiteral("edCustom"));
  (new QVBoxLayout(group))->addWidget(edCustom);
  const TDialogButtonRow row = AddDialogButtonRow(this);
  btnOK = row.OK;
  btnCancel = row.Cancel;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(row.Box);
  AfterConstruction();
}

void TOTLFRenameForm::Initialize() {
  // With both items set the feature wins, here and in Apply.
  if (fFeature)
    fOriginalName = fFeature->Name();
  else if (fLookup)
    fOriginalName = fLookup->Name();
  edCustom->setText(fOriginalName);
}

void TOTLFRenameForm::done(int aResult) {
  // Other results, such as Cancel, skip Apply and leave the name untouched.
  if (aResult == QDialog::Accepted && !Apply()) return;
  TBVBaseForm::done(aResult);
}

bool TOTLFRenameForm::Apply() {
  const QString name = Trim(edCustom->text());
  bool unique = false;
  if (fFeature) {
    // The name is set before the test because HasUniqueName is given the item, not a text; a clash
    // therefore has to be undone.
    fFeature->SetName(name);
    unique = fFeatureSet->Features().HasUniqueName(fFeature);
    if (unique) fFeatureSet->Features().SortByNaturalName();
    else fFeature->SetName(fOriginalName);
  } else if (fLookup) {
    fLookup->SetName(name);
    unique = fFeatureSet->Lookups().HasUniqueName(fLookup);
    if (!unique) fLookup->SetName(fOriginalName);
  }
  if (!unique) DesignerError(DesignerText("OTLFRename.NotUnique"));
  return unique;
}

}  // namespace qm
