#pragma once
// The about dialog: name, version, copyright, the maker's website, a
// scrollable credits text and two facts about the machine (the system and
// its physical memory). Modal and read-only. Typing the two digits of the
// crash sequence shows a button that raises an exception, to try the error
// reports.
#include <QString>

#include "foundation/gui/forms.bvbase.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace qm {

class TAbstractAboutDialog : public TBVBaseForm {
  Q_OBJECT

 public:
  explicit TAbstractAboutDialog(QWidget* aOwner = nullptr);

  // Makes the dialog of class T, shows it modally and frees it.
  template <class T>
  static void ShowModalEx(const QString& aCredits, QWidget* aOwner = nullptr) {
    T* dialog = TBVBaseForm::Make<T>(aOwner);
    dialog->SetCredits(aCredits);
    dialog->exec();
    delete dialog;
  }

  void SetCredits(const QString& aCredits);
  const QString& Credits() const { return fCredits; }

  // Fonts, centring and the credits picture.
  void ApplyFonts();

  static constexpr char cCrashFirstDigit = '4';
  static constexpr char cCrashSecondDigit = '2';

  QWidget* pnlBackground = nullptr;
  QLabel* imgHeader = nullptr;
  QLabel* lblAppName = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblCopyright = nullptr;
  QLabel* llblDomainName = nullptr;
  QScrollArea* pnlCredits = nullptr;
  QLabel* imgCredits = nullptr;
  QLabel* lblWinVersion = nullptr;
  QLabel* lblMemAvailable = nullptr;
  QLabel* lblMemory = nullptr;
  QPushButton* sbCrash = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void showEvent(QShowEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  bool event(QEvent* aEvent) override;

 private:
  void DrawCredits();
  void PlaceControls();

  int fCrashCount = 0;
  QString fCredits;
  QFont fBaseFont;
};

class TAboutDialog : public TAbstractAboutDialog {
  Q_OBJECT

 public:
  using TAbstractAboutDialog::TAbstractAboutDialog;
};

}  // namespace qm
