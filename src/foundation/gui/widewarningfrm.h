#pragma once
// A wide warning box with a "Don't show this warning again" check box; the
// caller keeps the answer and stops asking once the user ticked it.
#include <QString>

#include "foundation/gui/forms.bvbase.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace qm {

class TWideWarningForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TWideWarningForm(QWidget* aOwner);

  QString MessageString = QStringLiteral("Message");
  TMsgDlgType DlgType = TMsgDlgType::mtWarning;
  // Negative: no sound.
  int32_t MessageBeepType = 0;

  // Puts the message into the label and loads the icon.
  void Initialize();
  // The system icon of DlgType at 32 pixels scaled to the form's density; none for mtCustom.
  void LoadIcon();
  // Yes left and No right of the middle, 4 pixels from it; without Yes/No
  // the Yes button carries the OK caption, centred, and No is hidden.
  void PlaceButtons(bool aYesNo);
  void LanguageChanged(QObject* aSender) override;

  QLabel* lblMessage = nullptr;
  QLabel* imIcon = nullptr;
  QWidget* pnlBottom = nullptr;
  QCheckBox* cbDontShowAgain = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;

 public:
  // Escape and the close request go through the close rules.
  void reject() override;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  bool event(QEvent* aEvent) override;

 private:
  bool fYesNo = true;
};

struct TWideWarningAnswer {
  TModalResult Result = TModalResult::mrNone;
  // False once the user ticked "Don't show this warning again".
  bool ShowAgain = true;
};

TWideWarningAnswer ShowWideWarningDialog(QWidget* aOwner, const QString& aCaption, const QString& aMessage,
                                         bool aYesNo);

}  // namespace qm
