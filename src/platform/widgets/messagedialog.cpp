/*
 * Answers a dialog request with a modal result, either from the hook or from a QMessageBox built
 * for it. Buttons are added in enum order and remembered in a map, through which the clicked one
 * leads back to its result. The hook is one for the whole process and stays until another is set;
 * an empty one brings the boxes back.
 */
#include "platform/widgets/messagedialog.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace qm {

namespace {
// Built at its first use, so a hook may be set even while other static objects are being
// initialised.
TMessageDialogHook& Hook() {
  static TMessageDialogHook hook;
  return hook;
}

// The role decides the button's place in the platform's layout; the result comes from
// ModalResultOf alone.
QMessageBox::ButtonRole RoleOf(TMsgDlgBtn aButton) {
  switch (aButton) {
    case TMsgDlgBtn::mbYes: case TMsgDlgBtn::mbYesToAll: case TMsgDlgBtn::mbAll: return QMessageBox::YesRole;
    case TMsgDlgBtn::mbNo: case TMsgDlgBtn::mbNoToAll: return QMessageBox::NoRole;
    case TMsgDlgBtn::mbOK: return QMessageBox::AcceptRole;
    case TMsgDlgBtn::mbCancel: case TMsgDlgBtn::mbClose: case TMsgDlgBtn::mbAbort: return QMessageBox::RejectRole;
    case TMsgDlgBtn::mbHelp: return QMessageBox::HelpRole;
    default: return QMessageBox::ActionRole;
  }
}
}  // namespace

TModalResult ModalResultOf(TMsgDlgBtn aButton) {
  switch (aButton) {
    case TMsgDlgBtn::mbYes: return TModalResult::mrYes;
    case TMsgDlgBtn::mbNo: return TModalResult::mrNo;
    case TMsgDlgBtn::mbOK: return TModalResult::mrOk;
    case TMsgDlgBtn::mbCancel: return TModalResult::mrCancel;
    case TMsgDlgBtn::mbAbort: return TModalResult::mrAbort;
    case TMsgDlgBtn::mbRetry: return TModalResult::mrRetry;
    case TMsgDlgBtn::mbIgnore: return TModalResult::mrIgnore;
    case TMsgDlgBtn::mbAll: return TModalResult::mrAll;
    case TMsgDlgBtn::mbNoToAll: return TModalResult::mrNoToAll;
    case TMsgDlgBtn::mbYesToAll: return TModalResult::mrYesToAll;
    case TMsgDlgBtn::mbHelp: return TModalResult::mrHelp;
    case TMsgDlgBtn::mbClose: return TModalResult::mrClose;
  }
  return TModalResult::mrNone;
}

void SetMessageDialogHook(TMessageDialogHook aHook) { Hook() = std::move(aHook); }

TModalResult ShowMessageDialog(const TMessageDialogRequest& aRequest, QWidget* aParent) {
  // Asked before any widget is made, so a hooked run shows no window.
  if (Hook()) return Hook()(aRequest);
  QMessageBox box(aParent);
  switch (aRequest.Type) {
    case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case TMsgDlgType::mtCustom: box.setIcon(QMessageBox::NoIcon); break;
  }
  box.setText(aRequest.Message);
  std::map<QAbstractButton*, TMsgDlgBtn> buttons;
  // Counts the buttons added, not the enum values: of a set of two, the first takes caption 0 and
  // the second caption 1, wherever they stand in the enum. A missing caption gives an empty text.
  int caption = 0;
  for (int b = 0; b <= static_cast<int>(TMsgDlgBtn::mbClose); ++b) {
    const auto button = static_cast<TMsgDlgBtn>(b);
    if (!HasButton(aRequest.ButtonSet, button)) continue;
    const QString text = caption < aRequest.Captions.size() ? aRequest.Captions.at(caption) : QString();
    ++caption;
    QPushButton* pb = box.addButton(text, RoleOf(button));
    buttons[pb] = button;
    if (button == aRequest.DefaultButton) box.setDefaultButton(pb);
  }
  box.exec();
  // For an empty set QMessageBox adds an OK button of its own, which the map does not know: the
  // answer is then mrCancel.
  auto it = buttons.find(box.clickedButton());
  return it == buttons.end() ? TModalResult::mrCancel : ModalResultOf(it->second);
}

void ShowErrorMessage(const QString& aText, QWidget* aParent) {
  TMessageDialogRequest request;
  request.Message = aText;
  request.Type = TMsgDlgType::mtError;
  request.ButtonSet = Buttons({TMsgDlgBtn::mbOK});
  ShowMessageDialog(request, aParent);
}

}  // namespace qm
