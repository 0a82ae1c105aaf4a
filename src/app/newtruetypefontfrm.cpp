/*
 * Asks for the family name, style, predefined outlines and outline format of a new font. The
 * constructor builds the controls, Initialize loads the remembered outline choice and Finalize
 * stores it again. OK turns the input into the Generated_ texts, from which FontSubfamily derives
 * the style, so these count only after the dialog was accepted.
 */
#include "app/newtruetypefontfrm.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// Qt makes radio buttons with the same parent exclude one another, so aParent must be the group
// box; with the form as parent, all three groups would act as one.
QRadioButton* NewRadio(QWidget* aParent, QVBoxLayout* aLayout, const char* aName, const char* aText) {
  auto* button = new QRadioButton(QString::fromUtf8(aText), aParent);
  button->setObjectName(QString::fromLatin1(aName));
  aLayout->addWidget(button);
  return button;
}

// aLayout is an output: it receives the new box's layout, and the constructor points its one
// variable inner at each group in turn.
QGroupBox* NewGroup(QWidget* aParent, const char* aName, const char* aTitle, QVBoxLayout*& aLayout) {
  auto* group = new QGroupBox(QString::fromLatin1(aTitle), aParent);
  group->setObjectName(QString::fromLatin1(aName));
  aLayout = new QVBoxLayout(group);
  return group;
}

}  // namespace

TNewTrueTypeFontForm::TNewTrueTypeFontForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TNewTrueTypeFontForm"));
  setWindowTitle(QStringLiteral("New Font"));
  setModal(true);
  SetupFormFontAndColor(this);
  auto* layout = new QVBoxLayout(this);
  QVBoxLayout* inner = nullptr;

  layout->addWidget(NewGroup(this, "gbFontFamilyName", " Font family &name ", inner));
  edFontFamilyName = new QLineEdit(QStringLiteral("My Font"), this);
  edFontFamilyName->setObjectName(QStringLiteral("edFontFamilyName"));
  inner->addWidget(edFontFamilyName);

  QGroupBox* styles = NewGroup(this, "gbFontStyle", " &Font style ", inner);
  layout->addWidget(styles);
  rbFontStyle0 = NewRadio(styles, inner, "rbFontStyle0", "Regular");
  rbFontStyle1 = NewRadio(styles, inner, "rbFontStyle1", "Italic");
  rbFontStyle2 = NewRadio(styles, inner, "rbFontStyle2", "Bold");
  rbFontStyle3 = NewRadio(styles, inner, "rbFontStyle3", "Bold Italic");
  rbFontStyle0->setChecked(true);

  QGroupBox* outlines = NewGroup(this, "gbPredefinedOutlines", " &Predefined outlines ", inner);
  layout->addWidget(outlines);
  rbIncludeOutlines = NewRadio(outlines, inner, "rbIncludeOutlines", "Include outlines");
  rbDontIncludeOutlines = NewRadio(outlines, inner, "rbDontIncludeOutlines", "Don't include outlines");
  lblPredefinedHint = new QLabel(
      QStringLiteral("To speed up creating your new font it is recommended to include outlines for several common "
                     "characters."),
      outlines);
  lblPredefinedHint->setObjectName(QStringLiteral("lblPredefinedHint"));
  lblPredefinedHint->setWordWrap(true);
  inner->addWidget(lblPredefinedHint);

  QGroupBox* format = NewGroup(this, "gbOutlineFormat", " Preferred &outline format ", inner);
  layout->addWidget(format);
  rbOutlineFormatQuadratic = NewRadio(format, inner, "rbOutlineFormatQuadratic", "&TrueType (quadratic)");
  rbOutlineFormatCubic = NewRadio(format, inner, "rbOutlineFormatCubic", "&CFF / PostScript (cubic)");
  rbOutlineFormatQuadratic->setChecked(true);

  const TDialogButtonRow buttonRow = AddDialogButtonRow(this, [] { return HelpContext; });
  auto* buttons = buttonRow.Box;
  btnOK = buttonRow.OK;
  btnCancel = buttonRow.Cancel;
  btnHelp = buttonRow.Help;
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(ScaleByPPI(360, FormPPI(this)));

  // Connected only after the edit has its first text, so nothing has set the OK button's state
  // from it yet; Initialize makes that call.
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(edFontFamilyName, &QLineEdit::textChanged, this, [this] { edFontFamilyNameChange(); });
  edFontFamilyName->setFocus();
  AfterConstruction();
}

void TNewTrueTypeFontForm::Initialize() {
  // Called directly because textChanged comes only with a change of text.
  edFontFamilyNameChange();
  (AppSettings().NewFontIncludeOutlines ? rbIncludeOutlines : rbDontIncludeOutlines)->setChecked(true);
  edFontFamilyName->setFocus();
}

void TNewTrueTypeFontForm::Finalize() { AppSettings().NewFontIncludeOutlines = rbIncludeOutlines->isChecked(); }

void TNewTrueTypeFontForm::edFontFamilyNameChange() {
  // A name of blanks alone counts as empty.
  btnOK->setEnabled(!Trim(edFontFamilyName->text()).isEmpty());
}

void TNewTrueTypeFontForm::btnOKClick() {
  // The button is disabled for a blank name, but a default button can still be pressed by Enter.
  if (Trim(edFontFamilyName->text()).isEmpty()) return;
  // Setting a trimmed text that differs fires textChanged and runs edFontFamilyNameChange again,
  // which leaves OK enabled since the name is not empty.
  edFontFamilyName->setText(Trim(edFontFamilyName->text()));
  Generated_FontFamilyName = edFontFamilyName->text();
  if (rbFontStyle3->isChecked())
    Generated_FontSubfamilyName = QStringLiteral("Bold Italic");
  else if (rbFontStyle2->isChecked())
    Generated_FontSubfamilyName = QStringLiteral("Bold");
  else if (rbFontStyle1->isChecked())
    Generated_FontSubfamilyName = QStringLiteral("Italic");
  else
    Generated_FontSubfamilyName = QStringLiteral("Regular");
  done(QDialog::Accepted);
}

// Works from the text btnOKClick stored, not from the radio buttons, so the words must match there
// and here. Any other text gives Regular.
TFontSubfamilyStyle TNewTrueTypeFontForm::FontSubfamily() const {
  if (Generated_FontSubfamilyName == QLatin1String("Bold Italic")) return TFontSubfamilyStyle::fsfsBoldItalic;
  if (Generated_FontSubfamilyName == QLatin1String("Italic")) return TFontSubfamilyStyle::fsfsItalic;
  if (Generated_FontSubfamilyName == QLatin1String("Bold")) return TFontSubfamilyStyle::fsfsBold;
  return TFontSubfamilyStyle::fsfsRegular;
}

// Index 1 or 2 puts a sample name in the box; any other leaves the name as it is. The focus goes
// to OK in each case.
void TNewTrueTypeFontForm::PrepareScreenshot(int aIndex) {
  if (aIndex == 1) edFontFamilyName->setText(QStringLiteral("My Handwriting"));
  if (aIndex == 2) edFontFamilyName->setText(QStringLiteral("My New Font"));
  btnOK->setFocus();
}

}  // namespace qm
