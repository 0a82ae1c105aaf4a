/*
 * Builds and runs the grid dialog, and supplies the building blocks it shares with the metrics
 * dialog. ExecuteGridForm keeps a fixed order: the constructor takes the caller's settings into
 * fGuiSettings and creates the controls, Initialize fills the controls from that copy, and exec
 * shows the form. OK runs OKButtonClick before accept, so the caller's settings are up to date
 * when exec returns; without OK nothing here writes to them. The settings are held by reference
 * and must outlive the form.
 */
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

// The range doubles as the input check: QSpinBox keeps typed and assigned values inside it, so
// OKButtonClick can read them without testing.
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
  // With ids 0 and 1, a style of 1 checks the second button and a style of 5 leaves both
  // unchecked.
  for (QAbstractButton* button : aGroup->buttons()) button->setChecked(aGroup->id(button) == aStyle);
  // Exclusivity must come back, or the user could check several styles at once.
  aGroup->setExclusive(true);
}

QFrame* NewLineOptionsPanel(QWidget* aForm, const char* aName) {
  auto* panel = new QFrame(aForm);
  panel->setObjectName(QString::fromLatin1(aName));
  panel->setFrameShape(QFrame::StyledPanel);
  return panel;
}

// The form's member receives the button through aButton, while the group box owns it as its Qt
// parent. The metrics dialog casts this box's layout to QVBoxLayout, so the layout class here must
// not change alone.
QGroupBox* NewLineColorGroup(QWidget* aPanel, TGlyphEditColorButton*& aButton, const char* aButtonName,
                             TColor aDefault) {
  auto* color = new QGroupBox(QStringLiteral(" &Color "), aPanel);
  color->setObjectName(QStringLiteral("gbColor"));
  auto* layout = new QVBoxLayout(color);
  aButton = new TGlyphEditColorButton(color);
  aButton->setObjectName(QString::fromLatin1(aButtonName));
  aButton->DefaultColor = aDefault;
  layout->addWidget(aButton);
  return color;
}

QGroupBox* NewLineStyleGroup(QWidget* aPanel, QButtonGroup*& aGroup,
                             std::initializer_list<std::pair<QRadioButton**, const char*>> aButtons) {
  auto* style = new QGroupBox(QStringLiteral(" &Line style "), aPanel);
  style->setObjectName(QStringLiteral("gbLineStyle"));
  auto* layout = new QVBoxLayout(style);
  // Owned by the form, which is the panel's window, and deleted with it. The group only ties the
  // buttons together; they belong to the box.
  aGroup = new QButtonGroup(aPanel->window());
  int id = 0;
  for (const auto& [button, text] : aButtons) {
    *button = new QRadioButton(QString::fromLatin1(text), style);
    // "Dash Dot Dot" is rbDashDotDot.
    (*button)->setObjectName(QStringLiteral("rb") + QString::fromLatin1(text).remove(QLatin1Char(' ')));
    // Ids count up from 0 and are the very values stored as line style: Solid 0, Dots 1 and, for
    // metrics, Dash Dot Dot 2. Reordering a caller's list would therefore change what a stored
    // style means.
    aGroup->addButton(*button, id++);
    layout->addWidget(*button);
  }
  return style;
}

void LayOutLineOptionsForm(TBVBaseForm* aForm, QCheckBox* aShow, QFrame* aPanel, int aHelpContext,
                           const std::function<void()>& aOK, QPushButton*& aBtnOK, QPushButton*& aBtnCancel,
                           QPushButton*& aBtnHelp) {
  const TDialogButtonRow buttonRow = AddDialogButtonRow(aForm, [aHelpContext] { return aHelpContext; });
  aBtnOK = buttonRow.OK;
  aBtnCancel = buttonRow.Cancel;
  aBtnHelp = buttonRow.Help;
  // Captures aOK by copy: callers pass a lambda, so the function object is a temporary that is
  // gone long before the first click. It runs ahead of accept so that the settings are written
  // before exec returns.
  QObject::connect(aBtnOK, &QPushButton::clicked, aForm, [aForm, aOK] {
    aOK();
    aForm->accept();
  });
  auto* layout = new QVBoxLayout(aForm);
  layout->addWidget(aShow);
  layout->addWidget(aPanel);
  layout->addWidget(buttonRow.Box);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TGridForm::TGridForm(QWidget* aOwner, TGridSettings& aSettings) : TBVBaseForm(aOwner), fSettings(aSettings) {
  fGuiSettings.Assign(aSettings);
  setObjectName(QStringLiteral("TGridForm"));
  setWindowTitle(QStringLiteral("Grid Options"));
  setModal(true);
  SetupFormFontAndColor(this);

  cbShowGrid = new QCheckBox(QStringLiteral("&Show grid"), this);
  cbShowGrid->setObjectName(QStringLiteral("cbShowGrid"));
  pnlGridOptions = NewLineOptionsPanel(this, "pnlGridOptions");

  auto* distance = new QGroupBox(QStringLiteral(" Minimum &distance between grid points  "), pnlGridOptions);
  distance->setObjectName(QStringLiteral("gbDistance"));
  auto* distanceForm = new QFormLayout(distance);
  // Initialize's setValue is clamped to these ranges: a stored spacing of 3 units shows as 4, and
  // OK then writes 4 back.
  edDistanceInUnits = NewSpin(distance, "edDistanceInUnits", 4, 2500);
  edDistanceInPixels = NewSpin(distance, "edDistanceInPixels", 4, 50);
  distanceForm->addRow(QStringLiteral("Between grid points in units"), edDistanceInUnits);
  distanceForm->addRow(QStringLiteral("Between grid points in pixels"), edDistanceInPixels);

  QGroupBox* style = NewLineStyleGroup(pnlGridOptions, fStyleGroup, {{&rbSolid, "Solid"}, {&rbDots, "Dots"}});
  QGroupBox* color = NewLineColorGroup(pnlGridOptions, btnColorGridLines, "btnColorGridLines", DefaultLineColor);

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

  LayOutLineOptionsForm(this, cbShowGrid, pnlGridOptions, HelpContext, [this] { OKButtonClick(); }, btnOK, btnCancel,
                        btnHelp);
  connect(cbShowGrid, &QCheckBox::clicked, this, [this] { cbShowGridClick(); });
  connect(cbSlanted, &QCheckBox::clicked, this, [this] { cbShowGridClick(); });
  AfterConstruction();
}

TGridForm::~TGridForm() = default;

// setChecked emits no clicked signal, so the closing call to cbShowGridClick is what brings the
// panel in line with the check box.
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
  // The numbers match the button ids given by NewLineStyleGroup, where Dots is second and has id
  // 1.
  fGuiSettings.SetLineStyle(rbDots->isChecked() ? 1 : 0);
  fGuiSettings.SetMinGridUnits(edDistanceInUnits->value());
  fGuiSettings.SetMinGridPixel(edDistanceInPixels->value());
  fGuiSettings.SetSlanted(cbSlanted->isChecked());
  fSettings.Assign(fGuiSettings);
}

// The check box sits outside the panel, so it stays usable while the options are greyed. Disabled
// controls keep their values, and OK stores them too.
void TGridForm::cbShowGridClick() { pnlGridOptions->setEnabled(cbShowGrid->isChecked()); }

bool ExecuteGridForm(QWidget* aOwner, TGridSettings& aSettings) {
  // The form is deleted on return even though aOwner is its parent, so repeated calls do not pile
  // up hidden dialogs under the owner.
  std::unique_ptr<TGridForm> form(TBVBaseForm::Make<TGridForm>(aOwner, aSettings));
  form->Initialize();
  return form->exec() == QDialog::Accepted;
}

}  // namespace qm
