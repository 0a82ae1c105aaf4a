/*
 * Wraps another UI service behind the same interface. Message, question, progress, file, folder
 * and link requests are handed on with their arguments as given, and the wrapped service's answer
 * comes back unchanged. Values returned through reference parameters are therefore filled in by
 * the wrapped service alone. The clipboard methods are overridden separately and have no
 * forwarding body here.
 */
#pragma once
// The UI service's clipboard calls on the system clipboard, through the
// clipboard routines (retries, counted opens, formats arriving together);
// every other request goes to the service it wraps.
#include "foundation/utils.uiservice.h"

namespace qm {

class TClipboardUIService : public IUIService {
 public:
  // Keeps a reference and takes no ownership: the wrapped service must outlive this object,
  // because each forwarded call goes through it.
  explicit TClipboardUIService(IUIService& aInner) : fInner(aInner) {}

  void ShowMessage(const QString& aText, TMsgDlgType aType) override { fInner.ShowMessage(aText, aType); }
  bool AskYesNo(const QString& aText, TMsgDlgType aType) override { return fInner.AskYesNo(aText, aType); }
  bool ConfirmWithDontShowAgain(const QString& aCaption, const QString& aText, bool& aShowAgain) override {
    return fInner.ConfirmWithDontShowAgain(aCaption, aText, aShowAgain);
  }
  void Beep() override { fInner.Beep(); }
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override {
    return fInner.RunWithProgress(aThread, aCaption);
  }
  bool ChooseFile(const TFileChoice& aChoice, QString& aFileName) override {
    return fInner.ChooseFile(aChoice, aFileName);
  }
  bool ChooseFolder(const QString& aCaption, QString& aFolder) override {
    return fInner.ChooseFolder(aCaption, aFolder);
  }
  void OpenUrl(const QString& aUrl) override { fInner.OpenUrl(aUrl); }

  void OpenClipboardWithRetry() override;
  void CloseClipboardQuietly() override;
  void PutStreamOnClipboard(TMemoryStream& aStream, const QString& aFormatName) override;
  void GetStreamFromClipboard(TMemoryStream& aStream, const QString& aFormatName) override;
  void CopyTextToClipboard(const QString& aText) override;
  bool ClipboardHasFormat(const QString& aFormatName) override;
  bool ClipboardHasBitmap() override;
  bool ClipboardHasSVG() override;
  bool ClipboardHasPDF() override;
  bool ClipboardHasEPS() override;

 private:
  // A reference cannot be reseated, so one object stays with one wrapped service for life.
  IUIService& fInner;
};

}  // namespace qm
