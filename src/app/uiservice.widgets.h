#pragma once
// The widget answers to what the model asks of the user interface: message
// boxes, the progress dialog, file dialogs, the desktop's opener and the
// clipboard; the font manager's typed dialog requests are answered by the
// font and designer dialogs, reached from here by a cross-cast.
#include <QPointer>
#include <QWidget>

#include "designer/designer.requests.h"
#include "foundation/utils.uiservice.h"

namespace qm {

class TWidgetUIService : public IUIService, public TDesignerDialogsRequests {
 public:
  explicit TWidgetUIService(QWidget* aOwner) : fOwner(aOwner) {}

  void ShowMessage(const QString& aText, TMsgDlgType aType) override;
  bool AskYesNo(const QString& aText, TMsgDlgType aType) override;
  bool ConfirmWithDontShowAgain(const QString& aCaption, const QString& aText, bool& aShowAgain) override;
  void Beep() override;
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override;
  bool ChooseFile(const TFileChoice& aChoice, QString& aFileName) override;
  bool ChooseFolder(const QString& aCaption, QString& aFolder) override;
  void OpenUrl(const QString& aUrl) override;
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
  QPointer<QWidget> fOwner;
};

}  // namespace qm
