#pragma once
// The message dialog of the platform layer: a QMessageBox with the given
// captions. Tests (and scripted runs) can answer it through a hook instead of
// showing it.
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/localization.h"

class QWidget;

namespace qm {

enum class TModalResult : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrClose = 8,
  mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

TModalResult ModalResultOf(TMsgDlgBtn aButton);

struct TMessageDialogRequest {
  QString Message;
  TMsgDlgType Type = TMsgDlgType::mtInformation;
  TMsgDlgButtons ButtonSet = 0;
  TMsgDlgBtn DefaultButton = TMsgDlgBtn::mbOK;
  QStringList Captions;  // one per button of the set, in button order
  int HelpContext = 0;
};

using TMessageDialogHook = std::function<TModalResult(const TMessageDialogRequest&)>;
// While a hook is set, dialogs are answered by it and not shown.
void SetMessageDialogHook(TMessageDialogHook aHook);

TModalResult ShowMessageDialog(const TMessageDialogRequest& aRequest, QWidget* aParent = nullptr);
// An error box with one OK button.
void ShowErrorMessage(const QString& aText, QWidget* aParent = nullptr);

}  // namespace qm
