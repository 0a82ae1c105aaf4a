/*
 * Fills in a message dialog request and shows it, with the error form as a shorthand for one OK
 * button and help context 0. Button captions are fetched for each request, so a dialog uses the
 * language current when it is asked for.
 */
#include "foundation/gui/utils.dialogs.h"

namespace qm {

TMsgDlgBtn DefaultDialogButton(TMsgDlgButtons aButtons) {
  if (HasButton(aButtons, TMsgDlgBtn::mbOK)) return TMsgDlgBtn::mbOK;
  if (HasButton(aButtons, TMsgDlgBtn::mbYes)) return TMsgDlgBtn::mbYes;
  // Reached without a test for Retry, so the set must hold OK, Yes or Retry for the default to be
  // one of its buttons.
  return TMsgDlgBtn::mbRetry;
}

TModalResult LocalizedMessageDlg(const QString& aMessage, TMsgDlgType aType, TMsgDlgButtons aButtons,
                                 int aHelpContext) {
  TMessageDialogRequest request;
  request.Message = aMessage;
  request.Type = aType;
  request.ButtonSet = aButtons;
  request.DefaultButton = DefaultDialogButton(aButtons);
  request.Captions = TLocalizationManager::Instance().GetMsgDlgButtonCaptions(aButtons);
  request.HelpContext = aHelpContext;
  return ShowMessageDialog(request);
}

TModalResult LocalizedErrorDlg(const QString& aMessage) {
  return LocalizedMessageDlg(aMessage, TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
}

}  // namespace qm
