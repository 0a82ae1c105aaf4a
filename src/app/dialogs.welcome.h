#pragma once
// The welcome dialog: a formatted text with the program's help, manual and
// support links, a "show next time" check box stored in the settings, and a
// close button. It shows without blocking and frees itself when closed.
#include "app/dialogs.richview.h"

class QCheckBox;
class QPushButton;

namespace qm {

class TAbstractWelcomeDialog : public TRichViewDialog {
  Q_OBJECT

 public:
  explicit TAbstractWelcomeDialog(QWidget* aOwner = nullptr);
  void LanguageChanged(QObject* aSender) override;
  // A hook for the caller; nothing here.
  virtual void Initialize() {}

  QCheckBox* cbShowStartup = nullptr;
  QPushButton* btnClose = nullptr;

 private:
  void SetTexts();
};

class TWelcomeForm : public TAbstractWelcomeDialog {
  Q_OBJECT

 public:
  // The check box starts from the setting OnStartupShowWelcome.
  explicit TWelcomeForm(QWidget* aOwner = nullptr);
  // Stores the check box back into the setting.
  ~TWelcomeForm() override;

  void GetContent(QString& aMarkup) override;
  // "help": the help's contents; "pdf": the user manual; nothing else.
  void JumpTo(const QString& aName) override;

  // The default text of "Welcome.Text".
  static QString DefaultWelcomeText();

  // What a jump did last (tests): "help", "pdf" or empty.
  QString LastJump() const { return fLastJump; }

 private:
  QString fLastJump;
};

}  // namespace qm
