/*
 * Runs a modal edit of one reference picture: ExecuteArtworkPropertiesDialog loads the item with
 * Initialize, waits in exec and, on OK, stores the fields with Finalize. Name, opacity and the
 * check marks live in their widgets meanwhile, while the tint lives in fColor, which
 * SetSingleColor changes together with the button that shows it.
 */
#include "panels/artworkpropertiesdialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "document/referenceartwork.h"
#include "panels/colordialog.h"

namespace qm {

TArtworkPropertiesForm::TArtworkPropertiesForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("ArtworkPropertiesForm"));
  setWindowTitle(QStringLiteral("Artwork Properties"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  fName = new QLineEdit(this);
  fName->setObjectName(QStringLiteral("edName"));
  form->addRow(QStringLiteral("&Name"), fName);
  fOpacity = new QSpinBox(this);
  fOpacity->setObjectName(QStringLiteral("seOpacity"));
  fOpacity->setRange(0, 100);
  fOpacity->setSuffix(QStringLiteral(" %"));
  form->addRow(QStringLiteral("&Opacity"), fOpacity);
  layout->addLayout(form);
  fVisible = new QCheckBox(QStringLiteral("&Visible"), this);
  fVisible->setObjectName(QStringLiteral("cbVisible"));
  layout->addWidget(fVisible);
  fLocked = new QCheckBox(QStringLiteral("&Locked"), this);
  fLocked->setObjectName(QStringLiteral("cbLocked"));
  layout->addWidget(fLocked);
  auto* colorRow = new QHBoxLayout();
  fSingleColor = new QCheckBox(QStringLiteral("Draw in a &single color"), this);
  fSingleColor->setObjectName(QStringLiteral("cbSingleColor"));
  colorRow->addWidget(fSingleColor);
  fColorButton = new QPushButton(QStringLiteral("..."), this);
  fColorButton->setObjectName(QStringLiteral("btnSingleColor"));
  // The colour dialog starts from the current tint; a cancel leaves fColor and the button as they
  // were.
  connect(fColorButton, &QPushButton::clicked, this, [this] {
    QColor color = QColor::fromRgba(fColor);
    QColorDialog dialog(this);
    if (ExecuteColorDialog(dialog, color)) SetSingleColor(color.rgba());
  });
  connect(fSingleColor, &QCheckBox::toggled, fColorButton, &QWidget::setEnabled);
  colorRow->addWidget(fColorButton);
  layout->addLayout(colorRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// name() gives #RRGGBB, so the button shows the colour without its alpha, while fColor keeps all
// four channels.
void TArtworkPropertiesForm::SetSingleColor(TAlphaColor aColor) {
  fColor = aColor;
  fColorButton->setStyleSheet(QStringLiteral("background-color: %1").arg(QColor::fromRgba(aColor).name()));
}

void TArtworkPropertiesForm::Initialize(const TReferenceArtworkItem& aItem) {
  fName->setText(aItem.Name());
  // Clamping keeps the percentage in the box's 0 to 100, and rounding undoes binary error: 0.29 *
  // 100 comes out just below 29, which plain truncation would turn into 28.
  fOpacity->setValue(int(std::lround(std::clamp(aItem.Opacity(), 0.0, 1.0) * 100)));
  fVisible->setChecked(aItem.Visible());
  fLocked->setChecked(aItem.Locked());
  fSingleColor->setChecked(aItem.UseSingleColor());
  // Setting a check box to the state it already has emits no toggled signal, so an unticked box
  // would leave the button enabled without this line.
  fColorButton->setEnabled(aItem.UseSingleColor());
  SetSingleColor(aItem.SingleColor());
}

void TArtworkPropertiesForm::Finalize(TReferenceArtworkItem& aItem) const {
  aItem.SetName(fName->text());
  aItem.SetOpacity(fOpacity->value() / 100.0);
  aItem.SetVisible(fVisible->isChecked());
  aItem.SetLocked(fLocked->isChecked());
  aItem.SetUseSingleColor(fSingleColor->isChecked());
  // The colour is stored even with the single-colour box off, so the choice is not lost while the
  // tint is unused.
  aItem.SetSingleColor(fColor);
}

bool ExecuteArtworkPropertiesDialog(QWidget* aOwner, TReferenceArtworkItem& aItem) {
  TArtworkPropertiesForm* form = TBVBaseForm::Make<TArtworkPropertiesForm>(aOwner);
  form->Initialize(aItem);
  const bool ok = form->exec() == QDialog::Accepted;
  if (ok) form->Finalize(aItem);
  // Finalize reads the widgets, so the form may go only after it.
  delete form;
  return ok;
}

}  // namespace qm
