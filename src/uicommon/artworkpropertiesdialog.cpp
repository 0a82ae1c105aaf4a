/*
 * Shows one reference artwork item's properties in a form and writes them back on OK.
 * ExecuteArtworkPropertiesDialog makes the form, LoadFromItem copies the item into the controls,
 * and SaveToItem runs only when exec returns Accepted, so Cancel leaves the item untouched. The
 * controls are the only working copy; the chosen colour lives in the colour panel itself.
 */
#include "uicommon/artworkpropertiesdialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <memory>

#include "document/referenceartwork.h"
#include "fontdata/fontdata.geometry.h"
#include "uicommon/colordialog.h"
#include "uicommon/layerpropertiesdialogs.h"

namespace qm {

TFormArtworkProperties::TFormArtworkProperties(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("FormArtworkProperties"));
  setWindowTitle(QStringLiteral("Artwork Properties"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  lblName = new QLabel(QStringLiteral("Name:"), this);
  lblName->setObjectName(QStringLiteral("lblName"));
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  lblName->setBuddy(edName);
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(edName, 0, 1, 1, 2);
  lblOpacity = new QLabel(QStringLiteral("Opacity:"), this);
  lblOpacity->setObjectName(QStringLiteral("lblOpacity"));
  lblOpacityValue = new QLabel(this);
  lblOpacityValue->setObjectName(QStringLiteral("lblOpacityValue"));
  trbOpacity = NewOpacityTrackBar(this, lblOpacityValue);
  grid->addWidget(lblOpacity, 1, 0);
  grid->addWidget(trbOpacity, 1, 1);
  grid->addWidget(lblOpacityValue, 1, 2);
  cbUseSingleColor = new QCheckBox(QStringLiteral("Use single color"), this);
  cbUseSingleColor->setObjectName(QStringLiteral("cbUseSingleColor"));
  grid->addWidget(cbUseSingleColor, 2, 0, 1, 3);
  pnlColor = NewColorPanel(this);
  btnChooseColor = new QPushButton(QStringLiteral("Choose..."), this);
  btnChooseColor->setObjectName(QStringLiteral("btnChooseColor"));
  grid->addWidget(pnlColor, 3, 1);
  grid->addWidget(btnChooseColor, 3, 2);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addWidget(NewOKCancelRow(this, btnOK, btnCancel));
  // One dialog, owned by the form, serves every click on "Choose...".
  fColorDialog = new QColorDialog(this);
  connect(btnChooseColor, &QPushButton::clicked, this, &TFormArtworkProperties::ChooseColorClick);
  const int ppi = FormPPI(this);
  resize(ScaleByPPI(330, ppi), ScaleByPPI(185, ppi));
}

QColor TFormArtworkProperties::PanelColor() const { return ColorPanelColor(pnlColor); }

void TFormArtworkProperties::SetPanelColor(const QColor& aColor) { SetColorPanel(pnlColor, aColor); }

void TFormArtworkProperties::ChooseColorClick() {
  QColor color = PanelColor();
  if (ExecuteColorDialog(*fColorDialog, color)) SetPanelColor(color);
}

void TFormArtworkProperties::LoadFromItem(const TReferenceArtworkItem& aItem) {
  edName->setText(aItem.Name());
  // The slider counts whole percent. Rounding matters because 0.29 * 100 is slightly below 29 in
  // floating point and would be cut to 28. An opacity of 0.333 becomes 33 and is saved as 0.33 on
  // OK.
  trbOpacity->setValue(RoundToInt(aItem.Opacity() * 100));
  // setValue signals nothing when the slider already stands at that value, so the label is written
  // here as well.
  lblOpacityValue->setText(QString::number(trbOpacity->value()) + QLatin1Char('%'));
  cbUseSingleColor->setChecked(aItem.UseSingleColor());
  SetPanelColor(QColor::fromRgb(aItem.SingleColor() & 0x00FFFFFFu));
}

void TFormArtworkProperties::SaveToItem(TReferenceArtworkItem& aItem) const {
  aItem.SetName(edName->text());
  aItem.SetOpacity(trbOpacity->value() / 100.0);
  aItem.SetUseSingleColor(cbUseSingleColor->isChecked());
  // The stored value is 0xAARRGGBB with alpha forced to full: a panel colour of #3366CC gives
  // 0xFF3366CC. Another alpha the item may have had is not kept, as loading masks it off; opacity
  // is held separately.
  aItem.SetSingleColor(0xFF000000u | (PanelColor().rgb() & 0x00FFFFFFu));
}

bool ExecuteArtworkPropertiesDialog(QWidget* aOwner, TReferenceArtworkItem& aItem) {
  std::unique_ptr<TFormArtworkProperties> form(TBVBaseForm::Make<TFormArtworkProperties>(aOwner));
  form->LoadFromItem(aItem);
  if (form->exec() != QDialog::Accepted) return false;
  form->SaveToItem(aItem);
  return true;
}

}  // namespace qm
