#pragma once
// The font installation wizard: it exports the font and installs it for
// the user, into the user's fonts folder (asking before it replaces a
// file there), then refreshes the font cache of that folder. Pages: start
// (where it goes), ready, progress, finished; Help on each.
#include <QString>

#include "foundation/gui/forms.bvbase.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace qm {

class IUIService;
class TQuillmarkProject;

enum class TInstallStep : uint8_t {
  isStart, isPreparing, isExporting, isAbortExport, isInstalling, isAborted, isFailed, isSuccess
};

class TFontInstallWizardForm : public TBVBaseForm {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 186;

  TFontInstallWizardForm(QWidget* aOwner, TQuillmarkProject& aProject, IUIService& aUI);

  void Initialize();
  void ShowStartPage();
  void ShowReadyPage();
  void StartInstallation();
  void DetermineFontNames();
  void DetermineLocations();

  TInstallStep Step() const { return fStep; }
  const QString& FontRegistryName() const { return fFontRegistryName; }
  const QString& FontFilename() const { return fFontFilename; }
  const QString& InstallFontLocation() const { return fInstallFontLocation; }
  bool AlreadyInstalled() const { return fAlreadyInstalled; }
  const QString& ErrorText() const;

  QStackedWidget* PageControl1 = nullptr;
  QLabel* lblMainStep1 = nullptr;
  QLabel* lblReady = nullptr;
  QLabel* lblProgress3 = nullptr;
  QPlainTextEdit* mmoError = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPlainTextEdit* mmoFinished = nullptr;
  QLabel* lblEnjoy = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  bool InstallExportedFont(const QString& aExported, QString& aError);
  void Failed(const QString& aText);

  TQuillmarkProject& fProject;
  IUIService& fUI;
  TInstallStep fStep = TInstallStep::isStart;
  bool fAlreadyInstalled = false;
  bool fIsCFFBased = false;
  QString fFontRegistryName;
  QString fFontFilename;
  QString fInstallFontLocation;
  QString fError;
};

}  // namespace qm
