#pragma once
// What the model asks of the user interface: messages and questions, a beep,
// a worker run behind the modal progress dialog, the choice of a file or a
// folder, opening an address, and the clipboard. The model folders hold no
// widgets, so they reach all of these through this one interface; the main
// window gives the widget implementation (its clipboard calls forward to
// foundation/gui/utils.clipboard), tests give one that records.
//
// Requests that name model types (the anchor dialogs, paste special and the
// like) extend this interface in the folder that knows those types.
#include <QString>
#include <QStringList>

#include "foundation/classes.streams.h"
#include "foundation/threading.progress.types.h"
#include "platform/localization.h"

namespace qm {

class TProgressThreadEx;

// What a file dialog shows and starts with.
struct TFileChoice {
  QString Caption;
  // "SVG files (*.svg);;All files (*)".
  QString Filter;
  QString InitialFolder;
  QString DefaultName;
  // A save dialog (true) or an open dialog.
  bool Save = false;
};

class IUIService {
 public:
  virtual ~IUIService() = default;

  // ---- messages and questions
  virtual void ShowMessage(const QString& aText, TMsgDlgType aType) = 0;
  // Yes answers true.
  virtual bool AskYesNo(const QString& aText, TMsgDlgType aType) = 0;
  bool AskWarningYesNo(const QString& aText) { return AskYesNo(aText, TMsgDlgType::mtWarning); }
  // The warning with a "Don't show this warning again" box; Yes answers
  // true, and aShowAgain tells whether the box was left unticked.
  virtual bool ConfirmWithDontShowAgain(const QString& aCaption, const QString& aText, bool& aShowAgain) = 0;
  // The system's default beep: a refused edit.
  virtual void Beep() = 0;

  // ---- long work: starts the thread behind the modal progress dialog and
  // answers how it ended; the caller keeps the thread.
  virtual TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) = 0;

  // ---- files, folders, addresses. False when the user cancelled.
  virtual bool ChooseFile(const TFileChoice& aChoice, QString& aFileName) = 0;
  virtual bool ChooseFolder(const QString& aCaption, QString& aFolder) = 0;
  virtual void OpenUrl(const QString& aUrl) = 0;

  // ---- the clipboard: open and close are counted, and what is put while
  // it is open arrives together at the last close.
  virtual void OpenClipboardWithRetry() = 0;
  virtual void CloseClipboardQuietly() = 0;
  // The whole stream under the format name; an empty stream changes nothing.
  virtual void PutStreamOnClipboard(TMemoryStream& aStream, const QString& aFormatName) = 0;
  // The data of the format into the stream (rewound); left as it is when
  // the clipboard has none.
  virtual void GetStreamFromClipboard(TMemoryStream& aStream, const QString& aFormatName) = 0;
  virtual void CopyTextToClipboard(const QString& aText) = 0;
  virtual bool ClipboardHasFormat(const QString& aFormatName) = 0;
  virtual bool ClipboardHasBitmap() = 0;
  virtual bool ClipboardHasSVG() = 0;
  virtual bool ClipboardHasPDF() = 0;
  virtual bool ClipboardHasEPS() = 0;
};

// Holds the clipboard open for a scope: opened with retries, closed quietly.
class TOpenClipboard {
 public:
  explicit TOpenClipboard(IUIService& aUI) : fUI(aUI) { fUI.OpenClipboardWithRetry(); }
  ~TOpenClipboard() { fUI.CloseClipboardQuietly(); }
  TOpenClipboard(const TOpenClipboard&) = delete;
  TOpenClipboard& operator=(const TOpenClipboard&) = delete;

 private:
  IUIService& fUI;
};

// Answers no to every question, chooses nothing and keeps no clipboard: what
// a model object without a window uses (a developer tool's manager, a
// command run from a script).
class TSilentUIService : public IUIService {
 public:
  void ShowMessage(const QString&, TMsgDlgType) override {}
  bool AskYesNo(const QString&, TMsgDlgType) override { return false; }
  bool ConfirmWithDontShowAgain(const QString&, const QString&, bool&) override { return false; }
  void Beep() override {}
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override;
  bool ChooseFile(const TFileChoice&, QString&) override { return false; }
  bool ChooseFolder(const QString&, QString&) override { return false; }
  void OpenUrl(const QString&) override {}
  void OpenClipboardWithRetry() override {}
  void CloseClipboardQuietly() override {}
  void PutStreamOnClipboard(TMemoryStream&, const QString&) override {}
  void GetStreamFromClipboard(TMemoryStream&, const QString&) override {}
  void CopyTextToClipboard(const QString&) override {}
  bool ClipboardHasFormat(const QString&) override { return false; }
  bool ClipboardHasBitmap() override { return false; }
  bool ClipboardHasSVG() override { return false; }
  bool ClipboardHasPDF() override { return false; }
  bool ClipboardHasEPS() override { return false; }
};

}  // namespace qm
