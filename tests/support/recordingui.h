#pragma once
// The UI service of tests: every request is written down, questions get the
// answers queued for them (then the default answer), choices the names
// queued for them, and the clipboard is a map of format names to bytes.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <deque>

#include "foundation/threading.progressthread.h"
#include "foundation/utils.uiservice.h"

namespace qmtest {

class TRecordingUIService : public qm::IUIService {
 public:
  // One line per request: "message: <text>", "ask: <text>", "confirm: <text>",
  // "beep", "progress: <caption>", "file: <caption>", "folder: <caption>",
  // "url: <address>", "clipboard open", "clipboard close", "put: <format>",
  // "get: <format>", "text: <text>".
  QStringList Log;
  int Beeps = 0;
  bool DefaultAnswer = false;
  // What the "Don't show this warning again" box answers: left unticked.
  bool ShowAgainAnswer = true;
  std::deque<bool> Answers;
  std::deque<QString> Choices;  // an empty entry cancels
  QMap<QString, QByteArray> Clipboard;
  int ClipboardOpens = 0;

  QStringList Requests(const QString& aPrefix) const {
    QStringList out;
    for (const QString& line : Log)
      if (line.startsWith(aPrefix)) out << line;
    return out;
  }

  void ShowMessage(const QString& aText, qm::TMsgDlgType) override { Log << QStringLiteral("message: ") + aText; }
  bool AskYesNo(const QString& aText, qm::TMsgDlgType) override {
    Log << QStringLiteral("ask: ") + aText;
    return NextAnswer();
  }
  bool ConfirmWithDontShowAgain(const QString&, const QString& aText, bool& aShowAgain) override {
    Log << QStringLiteral("confirm: ") + aText;
    aShowAgain = ShowAgainAnswer;
    return NextAnswer();
  }
  void Beep() override {
    ++Beeps;
    Log << QStringLiteral("beep");
  }
  qm::TActionStatus RunWithProgress(qm::TProgressThreadEx& aThread, const QString& aCaption) override {
    Log << QStringLiteral("progress: ") + aCaption;
    aThread.Init();
    aThread.Start();
    aThread.WaitFor();
    return qm::ActionStatusFromThreadState(aThread);
  }
  bool ChooseFile(const qm::TFileChoice& aChoice, QString& aFileName) override {
    Log << QStringLiteral("file: ") + aChoice.Caption;
    return NextChoice(aFileName);
  }
  bool ChooseFolder(const QString& aCaption, QString& aFolder) override {
    Log << QStringLiteral("folder: ") + aCaption;
    return NextChoice(aFolder);
  }
  void OpenUrl(const QString& aUrl) override { Log << QStringLiteral("url: ") + aUrl; }
  void OpenClipboardWithRetry() override {
    ++ClipboardOpens;
    Log << QStringLiteral("clipboard open");
  }
  void CloseClipboardQuietly() override {
    if (ClipboardOpens > 0) --ClipboardOpens;
    Log << QStringLiteral("clipboard close");
  }
  void PutStreamOnClipboard(qm::TMemoryStream& aStream, const QString& aFormatName) override {
    Log << QStringLiteral("put: ") + aFormatName;
    if (aStream.Size() > 0) Clipboard[aFormatName] = aStream.Bytes();
  }
  void GetStreamFromClipboard(qm::TMemoryStream& aStream, const QString& aFormatName) override {
    Log << QStringLiteral("get: ") + aFormatName;
    const auto found = Clipboard.constFind(aFormatName);
    if (found == Clipboard.constEnd()) return;
    aStream.Clear();
    aStream.WriteBuffer(found->constData(), found->size());
    aStream.SetPosition(0);
  }
  void CopyTextToClipboard(const QString& aText) override {
    Log << QStringLiteral("text: ") + aText;
    Clipboard[QStringLiteral("text/plain")] = aText.toUtf8();
  }
  bool ClipboardHasFormat(const QString& aFormatName) override { return Clipboard.contains(aFormatName); }
  bool ClipboardHasBitmap() override { return Clipboard.contains(QStringLiteral("image/png")); }
  bool ClipboardHasSVG() override { return Clipboard.contains(QStringLiteral("image/svg+xml")); }
  bool ClipboardHasPDF() override { return Clipboard.contains(QStringLiteral("application/pdf")); }
  bool ClipboardHasEPS() override { return Clipboard.contains(QStringLiteral("Encapsulated PostScript")); }

 private:
  bool NextAnswer() {
    if (Answers.empty()) return DefaultAnswer;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  bool NextChoice(QString& aValue) {
    if (Choices.empty() || Choices.front().isEmpty()) {
      if (!Choices.empty()) Choices.pop_front();
      return false;
    }
    aValue = Choices.front();
    Choices.pop_front();
    return true;
  }
};

}  // namespace qmtest
