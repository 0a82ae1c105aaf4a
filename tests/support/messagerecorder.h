#pragma once
// While one lives, every message box is written down and answered from a
// list; then OK where the box has an OK button, else Yes (always OK when
// AlwaysOk is set).
#include <QList>
#include <QStringList>

#include <vector>

#include "platform/widgets/messagedialog.h"

namespace qmtest {

struct TMessages {
  QStringList Seen;
  QList<qm::TMsgDlgButtons> Buttons;
  std::vector<qm::TModalResult> Answers;
  bool AlwaysOk = false;

  TMessages() {
    qm::SetMessageDialogHook([this](const qm::TMessageDialogRequest& aRequest) {
      Seen << aRequest.Message;
      Buttons << aRequest.ButtonSet;
      if (!Answers.empty()) {
        const qm::TModalResult answer = Answers.front();
        Answers.erase(Answers.begin());
        return answer;
      }
      if (AlwaysOk || qm::HasButton(aRequest.ButtonSet, qm::TMsgDlgBtn::mbOK)) return qm::TModalResult::mrOk;
      return qm::TModalResult::mrYes;
    });
  }
  ~TMessages() {
    qm::SetMessageDialogHook([](const qm::TMessageDialogRequest&) { return qm::TModalResult::mrOk; });
  }
  TMessages(const TMessages&) = delete;
  TMessages& operator=(const TMessages&) = delete;
};

}  // namespace qmtest
