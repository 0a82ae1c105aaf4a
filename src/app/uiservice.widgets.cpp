/*
 * Answers the model's user interface requests with modal dialogs, the desktop's opener and the
 * clipboard helpers. Questions come back as plain values, and a cancelled file or folder choice
 * leaves the caller's string as it was. The dialogs opened with fOwner as parent still work after
 * that widget is gone, because the QPointer then yields null and they open without a parent.
 */
#include "app/uiservice.widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>

#include "foundation/gui/dialogs.progress.h"
#include "foundation/gui/utils.clipboard.h"
#include "foundation/gui/utils.dialogs.h"
#include "platform/launcher.h"

namespace qm {

void TWidgetUIService::ShowMessage(const QString& aText, TMsgDlgType aType) {
  LocalizedMessageDlg(aText, aType, Buttons({TMsgDlgBtn::mbOK}), 0);
}

bool TWidgetUIService::AskYesNo(const QString& aText, TMsgDlgType aType) {
  // Anything other than Yes, such as closing the dialog, counts as no.
  return LocalizedMessageDlg(aText, aType, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), 0) == TModalResult::mrYes;
}

bool TWidgetUIService::ConfirmWithDontShowAgain(const QString& aCaption, const QString& aText, bool& aShowAgain) {
  QMessageBox box(QMessageBox::Question, aCaption, aText, QMessageBox::Yes | QMessageBox::No, fOwner);
  auto* check = new QCheckBox(QStringLiteral("Do not show this again"));
  // The box takes ownership of the check box, so it must be read before the box leaves scope.
  box.setCheckBox(check);
  const bool yes = box.exec() == QMessageBox::Yes;
  // Set whichever button was pressed, so a No with the box ticked also asks for silence. The
  // caller has to store the flag.
  aShowAgain = !check->isChecked();
  return yes;
}

void TWidgetUIService::Beep() { QApplication::beep(); }

TActionStatus TWidgetUIService::RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) {
  return ExecuteProgressDialog(fOwner, &aThread, aCaption);
}

bool TWidgetUIService::ChooseFile(const TFileChoice& aChoice, QString& aFileName) {
  // With a default name the dialog starts at folder plus name: "/fonts" and "a.ttf" give
  // "/fonts/a.ttf". An absolute default name replaces the folder, as QDir::filePath returns it
  // unchanged.
  const QString start = aChoice.DefaultName.isEmpty() ? aChoice.InitialFolder
                                                      : QDir(aChoice.InitialFolder).filePath(aChoice.DefaultName);
  const QString name = aChoice.Save ? QFileDialog::getSaveFileName(fOwner, aChoice.Caption, start, aChoice.Filter)
                                    : QFileDialog::getOpenFileName(fOwner, aChoice.Caption, start, aChoice.Filter);
  if (name.isEmpty()) return false;
  aFileName = name;
  return true;
}

bool TWidgetUIService::ChooseFolder(const QString& aCaption, QString& aFolder) {
  // aFolder is both the starting folder and the result.
  const QString folder = QFileDialog::getExistingDirectory(fOwner, aCaption, aFolder);
  if (folder.isEmpty()) return false;
  aFolder = folder;
  return true;
}

void TWidgetUIService::OpenUrl(const QString& aUrl) { platform::OpenWithDesktop(aUrl); }

// The qm:: prefix is needed here and in the forwarders below: without it the name would find the
// member itself, and the call would recurse or fail to compile.
void TWidgetUIService::OpenClipboardWithRetry() { qm::OpenClipboardWithRetry(); }
void TWidgetUIService::CloseClipboardQuietly() { qm::CloseClipboardQuietly(); }
void TWidgetUIService::PutStreamOnClipboard(TMemoryStream& aStream, const QString& aFormatName) {
  qm::PutStreamOnClipboard(aStream, aFormatName);
}
void TWidgetUIService::GetStreamFromClipboard(TMemoryStream& aStream, const QString& aFormatName) {
  qm::GetStreamFromClipboard(aStream, aFormatName);
}
void TWidgetUIService::CopyTextToClipboard(const QString& aText) { qm::CopyTextToClipboard(aText); }
bool TWidgetUIService::ClipboardHasFormat(const QString& aFormatName) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // The name must match a MIME type the clipboard offers; missing clipboard data counts as not
  // having it.
  return data && data->hasFormat(aFormatName);
}
bool TWidgetUIService::ClipboardHasBitmap() { return qm::ClipboardHasBitmap(); }
bool TWidgetUIService::ClipboardHasSVG() { return qm::ClipboardHasSVG(); }
bool TWidgetUIService::ClipboardHasPDF() { return qm::ClipboardHasPDF(); }
bool TWidgetUIService::ClipboardHasEPS() { return qm::ClipboardHasEPS(); }

}  // namespace qm
