/*
 * Builds and runs a modal warning box that answers Yes, No or cancel, or just OK. The bottom panel
 * has no layout, so PlaceButtons positions its children by hand and runs again on show, resize and
 * language change, with fYesNo remembering which button set is in use. ShowWideWarningDialog sets
 * the message first, then calls Initialize and PlaceButtons, and only then runs the form.
 */
#include "foundation/gui/widewarningfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qm {

TWideWarningForm::TWideWarningForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TWideWarningForm"));
  setWindowTitle(QStringLiteral("Warning"));
  setModal(true);
  const int ppi = FormPPI(this);

  imIcon = new QLabel(this);
  imIcon->setObjectName(QStringLiteral("imIcon"));
  imIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  lblMessage = new QLabel(QStringLiteral("Warning message"), this);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  lblMessage->setWordWrap(true);
  lblMessage->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);

  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  pnlBottom->setFixedHeight(ScaleByPPI(44, ppi));
  cbDontShowAgain = new QCheckBox(QStringLiteral("Don't show this warning again"), pnlBottom);
  cbDontShowAgain->setObjectName(QStringLiteral("cbDontShowAgain"));
  btnYes = new QPushButton(QStringLiteral("&Yes"), pnlBottom);
  btnYes->setObjectName(QStringLiteral("btnYes"));
  btnYes->setDefault(true);
  btnNo = new QPushButton(QStringLiteral("&No"), pnlBottom);
  btnNo->setObjectName(QStringLiteral("btnNo"));

  auto* top = new QHBoxLayout();
  top->addWidget(imIcon);
  top->addWidget(lblMessage, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(pnlBottom);

  SetupFormFontAndColor(this);
  resize(ScaleByPPI(640, ppi), ScaleByPPI(190, ppi));

  // The dialog result code is passed to done(), so exec() returns it and the caller can cast it
  // straight back.
  connect(btnYes, &QPushButton::clicked, this, [this] { done(static_cast<int>(TModalResult::mrYes)); });
  connect(btnNo, &QPushButton::clicked, this, [this] { done(static_cast<int>(TModalResult::mrNo)); });
  // While the box is ticked No is disabled, so a lasting choice cannot be stored together with a
  // No answer. Escape still works and gives mrCancel.
  connect(cbDontShowAgain, &QCheckBox::toggled, this, [this](bool aChecked) { btnNo->setEnabled(!aChecked); });
  AfterConstruction();
}

void TWideWarningForm::Initialize() {
  lblMessage->setText(MessageString);
  LoadIcon();
}

void TWideWarningForm::LoadIcon() {
  QStyle::StandardPixmap which;
  switch (DlgType) {
    case TMsgDlgType::mtWarning: which = QStyle::SP_MessageBoxWarning; break;
    case TMsgDlgType::mtError: which = QStyle::SP_MessageBoxCritical; break;
    case TMsgDlgType::mtInformation: which = QStyle::SP_MessageBoxInformation; break;
    case TMsgDlgType::mtConfirmation: which = QStyle::SP_MessageBoxQuestion; break;
    // Other types show no icon, and one loaded earlier is removed.
    default:
      imIcon->clear();
      return;
  }
  const int size = ScaleByPPI(32, FormPPI(this));
  imIcon->setPixmap(style()->standardIcon(which, nullptr, this).pixmap(size, size));
  // The label is wider than its centred icon, which leaves a gap before the text: 32 + 16 = 48
  // pixels at 96 PPI, 8 free on each side.
  imIcon->setFixedWidth(size + ScaleByPPI(16, FormPPI(this)));
}

void TWideWarningForm::PlaceButtons(bool aYesNo) {
  // Remembered so that the event handlers can repeat the placement without knowing the mode.
  fYesNo = aYesNo;
  const int middle = pnlBottom->width() / 2;
  const int top = (pnlBottom->height() - btnYes->height()) / 2;
  if (aYesNo) {
    btnNo->show();
    // In a panel 640 wide with a Yes button of 80, Yes starts at 320 - 4 - 80 = 236 and No at 324.
    btnYes->move(middle - 4 - btnYes->width(), top);
    btnNo->move(middle + 4, top);
  } else {
    // The caption is looked up on each call, which is how a language change reaches the OK text.
    btnYes->setText(TLocalizationManager::Instance().Text(TLocalizationManager::MsgDlgButtonKey(TMsgDlgBtn::mbOK)));
    btnNo->hide();
    CenterHorizontally(btnYes, pnlBottom->width());
    btnYes->move(btnYes->x(), top);
  }
  // The size must be settled first, since the vertical centring below uses the height.
  cbDontShowAgain->adjustSize();
  cbDontShowAgain->move(ScaleByPPI(8, FormPPI(this)), (pnlBottom->height() - cbDontShowAgain->height()) / 2);
}

void TWideWarningForm::LanguageChanged(QObject*) {
  lblMessage->setText(MessageString);
  PlaceButtons(fYesNo);
}

void TWideWarningForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  // Loaded again because the type may have been changed since Initialize, and the form may appear
  // at another density.
  LoadIcon();
  PlaceButtons(fYesNo);
  // Only the sign counts: zero and every positive value give the same application beep.
  if (MessageBeepType >= 0) QApplication::beep();
}

void TWideWarningForm::resizeEvent(QResizeEvent* aEvent) {
  TBVBaseForm::resizeEvent(aEvent);
  PlaceButtons(fYesNo);
}

bool TWideWarningForm::event(QEvent* aEvent) {
  // Moving to another screen can change the density, so the icon is made anew. The event still
  // goes on to the base class.
  if (aEvent->type() == QEvent::ScreenChangeInternal) LoadIcon();
  return TBVBaseForm::event(aEvent);
}

// QDialog calls this for Escape. Its own version would end with code 0, while this one gives
// callers mrCancel.
void TWideWarningForm::reject() { done(static_cast<int>(TModalResult::mrCancel)); }

TWideWarningAnswer ShowWideWarningDialog(QWidget* aOwner, const QString& aCaption, const QString& aMessage,
                                         bool aYesNo) {
  TWideWarningForm form(aOwner);
  form.SetCaption(aCaption);
  form.MessageString = aMessage;
  form.Initialize();
  form.PlaceButtons(aYesNo);
  TWideWarningAnswer answer;
  answer.Result = static_cast<TModalResult>(form.exec());
  // Read after exec() returns and while the form still exists, whichever way it was closed.
  answer.ShowAgain = !form.cbDontShowAgain->isChecked();
  return answer;
}

}  // namespace qm
