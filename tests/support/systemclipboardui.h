#pragma once
// The program's own UI service for the clipboard calls, so what one manager
// copies another reads through the system clipboard as in the program; every
// other request goes to the service it wraps (a recording one in the tests).
#include "app/uiservice.widgets.h"

namespace qmtest {

class TSystemClipboardUI : public qm::TWidgetUIService {
 public:
  explicit TSystemClipboardUI(qm::IUIService& aInner) : TWidgetUIService(nullptr), fInner(aInner) {}

  void ShowMessage(const QString& aText, qm::TMsgDlgType aType) override { fInner.ShowMessage(aText, aType); }
  bool AskYesNo(const QString& aText, qm::TMsgDlgType aType) override { return fInner.AskYesNo(aText, aType); }
  bool ConfirmWithDontShowAgain(const QString& aCaption, const QString& aText, bool& aShowAgain) override {
    return fInner.ConfirmWithDontShowAgain(aCaption, aText, aShowAgain);
  }
  void Beep() override { fInner.Beep(); }
  qm::TActionStatus RunWithProgress(qm::TProgressThreadEx& aThread, const QString& aCaption) override {
    return fInner.RunWithProgress(aThread, aCaption);
  }
  bool ChooseFile(const qm::TFileChoice& aChoice, QString& aFileName) override {
    return fInner.ChooseFile(aChoice, aFileName);
  }
  bool ChooseFolder(const QString& aCaption, QString& aFolder) override { return fInner.ChooseFolder(aCaption, aFolder); }
  void OpenUrl(const QString& aUrl) override { fInner.OpenUrl(aUrl); }

 private:
  qm::IUIService& fInner;
};

}  // namespace qmtest
