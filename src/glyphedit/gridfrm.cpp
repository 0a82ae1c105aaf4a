#include "glyphedit/gridfrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

#include "foundation/gui/forms.buttonrow.h"
#include "glyphedit/glyphedit.colorbutton.h"

namespace qm {

namespace {

QSpinBox* NewSpin(QWidget* aParent, const char* aName, int aMin, int aMax) {
  auto* box = new QSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  box->setRange(aMin, aMax);
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace

void CheckStyleButton(QButtonGroup* aGroup, int aStyle) {
  // A stored style of no button's value checks none: the group lets go of
  // its one checked button only while it is not exclusive.
  aGroup->setExclusive(false);
  for (QAbstractButton* button : aGroup->buttons()) button->setChecked(aGroup->id(button) == aStyle);
  aGroup->setExclusive(true);
}

TGridForm::TGridForm(QWidget* aOwner, TGridSettings& aSettings) : TBVBaseForm(aOwner), fSettings(aSettings) {
  fGuiSettings.Assign(aSettings);
  setObjectName(QStringLiteral("TGridForm"));
  setWindowTitle(QStringLiteral("Grid Options"));
  setModal(true);
  SetupFormFontAndColor(this);

  cbShowGrid = new QCheckBox(QStringLiteral("&Show grid"), this);
  cbShowGrid->setObjectName(QStringLiteral("cbShowGrid"));
  pnlGridOptions = new QFrame(this);
  pnlGridOptions->setObjectName(QStringLiteral("pnlGridOptions"));
  pnlGridOptions->setFrameShape(QFrame::StyledPanel);

  auto* distance = new QGroupBox(QStringLiteral(" Minimum &distance between grid points  "), pnlGridOptions);
  distance->setObjectName(QStringLiteral("gbDistance"));
  auto* distanceForm = new QFormLayout(distance);
  edDistanceInUnits = NewSpin(distance, "edDistanceInUnits", 4, 2500);
  edDistanceInPixels = NewSpin(distance, "edDistanceInPixels", 4, 50);
  distanceForm->addRow(QStringLiteral("Between grid points in units"), edDistanceInUnits);
  distanceForm->addRow(QStringLiteral("Between grid points in pixels"), edDistanceInPixels);

  auto* style = new QGroupBox(QStringLiteral(" &Line style "), pnlGridOptions);
  style->setObjectName(QStringLiteral("gbLineStyle"));
  auto* styleLayout = new QVBoxLayout(style);
  rbSolid = new QRadioButton(QStringLiteral("Solid"), style);
  rbSolid->setObjectName(QStringLiteral("rbSolid"));
  rbDots = new QRadioButton(QStringLiteral("Dots"), style);
  rbDots->setObjectName(QStringLiteral("rbDots"));
  fStyleGroup = new QButtonGroup(this);
  fStyleGroup->addButton(rbSolid, 0);
  fStyleGroup->addButton(rbDots, 1);
  styleLayout->addWidget(rbSolid);
  styleLayout->addWidget(rbDots);

  auto* color = new QGroupBox(QStringLiteral(" &Color "), pnlGridOptions);
  color->setObjectName(QStringLiteral("gbColor"));
  auto* colorLayout = new QVBoxLayout(color);
  btnColorGridLines = new TGlyphEditColorButton(color);
  btnColorGridLines->setObjectName(QStringLiteral("btnColorGridLines"));
  btnColorGridLines->DefaultColor = DefaultLineColor;
  colorLayout->addWidget(btnColorGridLines);

  auto* vertical = new QGroupBox(QStringLiteral(" &Vertical Lines"), pnlGridOptions);
  vertical->setObjectName(QStringLiteral("gbVerticalLines"));
  auto* verticalLayout = new QVBoxLayout(vertical);
  cbSlanted = new QCheckBox(QStringLiteral("Slanted (equal to italic angle)"), vertical);
  cbSlanted->setObjectName(QStringLiteral("cbSlanted"));
  verticalLayout->addWidget(cbSlanted);

  auto* panelLayout = new QVBoxLayout(pnlGridOptions);
  panelLayout->addWidget(distance);
  auto* row = new QHBoxLayout();
  row->addWidget(style);
  row->addWidget(color);
  panelLayout->addLayout(row);
  panelLayout->addWidget(vertical);

  const TDialogButtonRow buttonRow = AddDialogButtonRow(this, [] { return HelpContext; });
  auto* buttons = buttonRow.Box;
  btnOK = buttonRow.OK;
  btnCancel = buttonRow.Cancel;
  btnHelp = buttonRow.Help;
  connect(btnOK, &QPushButton::clicked, this, [this] {
    OKButtonClick();
    accept();
  });
  connect(cbShowGrid, &QCheckBox::clicked, this, [this] { cbShowGridClick(); });
  connect(cbSlanted, &QCheckBox::clicked, this, [this] { cbShowGridClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cbShowGrid);
  layout->addWidget(pnlGridOptions);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  AfterConstruction();
}

TGridForm::~TGridForm() = default;

void TGridForm::Initialize() {
  cbShowGrid->setChecked(fGuiSettings.Visible());
  btnColorGridLines->SetColor(fGuiSettings.LineColor());
  CheckStyleButton(fStyleGroup, fGuiSettings.LineStyle());
  edDistanceInUnits->setValue(fGuiSettings.MinGridUnits());
  edDistanceInPixels->setValue(fGuiSettings.MinGridPixel());
  cbSlanted->setChecked(fGuiSettings.Slanted());
  cbShowGridClick();
}

void TGridForm::OKButtonClick() {
  fGuiSettings.SetVisible(cbShowGrid->isChecked());
  fGuiSettings.SetLineColor(btnColorGridLines->Color());
  fGuiSettings.SetLineStyle(rbDots->isChecked() ? 1 : 0);
  fGuiSettings.SetMinGridUnits(edDistanceInUnits->value());
  fGuiSettings.SetMinGridPixel(edDistanceInPixels->value());
  fGuiSettings.SetSlanted(cbSlanted->isChecked());
  fSettings.Assign(fGuiSettings);
}

void TGridForm::cbShowGridClick() { pnlGridOptions->setEnabled(cbShowGrid->isChecked()); }

bool ExecuteGridForm(QWidget* aOwner, TGridSettings& aSettings) {
  std::unique_ptr<TGridForm> form(TBVBaseForm::Make<TGridForm>(aOwner, aSettings));
  form->Initialize();
  return form->exec() == QDialog::Accepted;
}

}  // namespace qm
