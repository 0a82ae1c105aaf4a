/*
 * Exports the project's font into a temporary folder and puts the result into the fonts folder,
 * guided by four pages. Initialize opens the start page, which works out the font's names and
 * target path; the ready page waits for Finish; StartInstallation then exports and installs in one
 * call and ends on the last page, in Failed, or by closing the wizard after a cancelled export.
 * The target path is shared by the page text, the replace question, the exported file's name and
 * the installation, so it has to be settled before any of them. The step field is updated along
 * the way to record how far the installation got.
 */
#include "dialogs/fontinstallwizardfrm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "export/exportthreads.h"
#include "export/ttfautohintrunner.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/fontoptions.h"
#include "foundation/gui/forms.help.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"
#include "foundation/utils.uiservice.h"
#include "platform/launcher.h"
#include "platform/widgets/textboxes.h"
#include "variations/variations.instances.h"

namespace qm {

namespace {

// Builds the base of a file name: "My Font" and "Bold" give "MyFont-Bold", and an empty style
// gives "MyFont" with no trailing hyphen. Spaces are removed last, so those inside the style go
// too.
QString JoinNames(const QString& aFamily, const QString& aStyle) {
  QString name = aFamily;
  if (!aStyle.isEmpty()) name += QLatin1Char('-') + aStyle;
  name.remove(QLatin1Char(' '));
  return name;
}

}  // namespace

TFontInstallWizardForm::TFontInstallWizardForm(QWidget* aOwner, TQuillmarkProject& aProject, IUIService& aUI)
    : TBVBaseForm(aOwner), fProject(aProject), fUI(aUI) {
  setWindowTitle(QStringLiteral("Install Font"));
  PageControl1 = new QStackedWidget(this);
  lblMainStep1 = new QLabel(this);
  lblMainStep1->setWordWrap(true);
  lblReady = new QLabel(this);
  lblReady->setWordWrap(true);
  auto* progress = new QWidget(this);
  lblProgress3 = new QLabel(progress);
  ProgressBar1 = new QProgressBar(progress);
  mmoError = new TPlainTextBox(progress);
  mmoError->setReadOnly(true);
  auto* progressLayout = new QVBoxLayout(progress);
  progressLayout->addWidget(lblProgress3);
  progressLayout->addWidget(new QLabel(QStringLiteral("Please wait while the font is being installed."), progress));
  progressLayout->addWidget(ProgressBar1);
  progressLayout->addWidget(mmoError);
  auto* finished = new QWidget(this);
  mmoFinished = new TPlainTextBox(finished);
  mmoFinished->setReadOnly(true);
  lblEnjoy = new QLabel(QStringLiteral("Enjoy!"), finished);
  auto* finishedLayout = new QVBoxLayout(finished);
  finishedLayout->addWidget(mmoFinished);
  finishedLayout->addWidget(lblEnjoy);
  // The order of these four calls sets the page numbers: 0 start, 1 ready, 2 progress, 3 finished.
  // The button handlers and the setCurrentIndex calls use the bare numbers, so a page put in
  // between means changing them all.
  PageControl1->addWidget(lblMainStep1);
  PageControl1->addWidget(lblReady);
  PageControl1->addWidget(progress);
  PageControl1->addWidget(finished);
  btnBack = new QPushButton(QStringLiteral("&Back"), this);
  btnNext = new QPushButton(QStringLiteral("&Next"), this);
  btnNext->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  // Push buttons in a QDialog are auto-default, so a focused Help button would otherwise take the
  // Enter key over from Next.
  btnHelp->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl1, 1);
  main->addLayout(buttons);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [] { OpenHelpTopic(HelpContext); });
  connect(btnBack, &QPushButton::clicked, this, [this] {
    // Set before the page changes, because ShowReadyPage puts its own "Finish" text on the button.
    // Done afterwards, going back from the progress page would leave the ready page with the wrong
    // caption.
    btnNext->setText(QStringLiteral("&Next"));
    if (PageControl1->currentIndex() == 1)
      ShowStartPage();
    else if (PageControl1->currentIndex() == 2)
      ShowReadyPage();
  });
  connect(btnNext, &QPushButton::clicked, this, [this] {
    // The progress page, 2, falls to the default case: Next does nothing while an installation
    // runs or after it has failed.
    switch (PageControl1->currentIndex()) {
      case 0: ShowReadyPage(); break;
      case 1: StartInstallation(); break;
      case 3: accept(); break;
      default: break;
    }
  });
}

const QString& TFontInstallWizardForm::ErrorText() const { return fError; }

// Has to run before the wizard is shown, since the constructor leaves the start page without text
// and the names and target path undetermined.
void TFontInstallWizardForm::Initialize() {
  fStep = TInstallStep::isPreparing;
  ShowStartPage();
}

// Also reached through Back from the ready page, so names, path and text are worked out afresh on
// each visit.
void TFontInstallWizardForm::ShowStartPage() {
  PageControl1->setCurrentIndex(0);
  btnBack->setVisible(false);
  // Must come before DetermineFontNames, which picks the file extension from this flag. Any
  // setting other than the CFF one leads to ".ttf".
  fIsCFFBased = fProject.ExportSettings().ReadInteger(exportsettings::DesktopSection(), exportsettings::OutlineFormat(),
                                                      exportsettings::kOutlineTrueType) == exportsettings::kOutlineCFF;
  DetermineFontNames();
  DetermineLocations();
  QString text = QStringLiteral(
      "In order to use your font, you need to install it. Installing a font makes the font available to all "
      "applications on your computer.\n\n");
  if (fAlreadyInstalled)
    text += QStringLiteral("A font named '%1' is already installed and will be replaced with this font. After "
                           "completing this wizard, the font file will be installed and located at:")
                .arg(fFontRegistryName);
  else
    text += QStringLiteral("After completing this wizard, the font named '%1' will be installed and located at:")
                .arg(fFontRegistryName);
  lblMainStep1->setText(text + QLatin1Char('\n') + fInstallFontLocation);
  btnNext->setEnabled(true);
}

// Sets the name shown to the user and the file name. With automatic names, family "My Font" and
// style "Bold" give "My Font Bold" and "MyFont-Bold.ttf"; if the font is variable, the style is
// left out and the result is "My Font" and "MyFont-VF.ttf".
void TFontInstallWizardForm::DetermineFontNames() {
  TFontContainer& font = *fProject.FontContainer();
  TVarInstance& instance = font.GetDefaultVarInstance();
  const bool variable = font.IsVariable();
  if (fProject.ExportSettings().ReadBool(exportsettings::SharedSection(), exportsettings::AutoExtendedNames(), true)) {
    const QString family = Trim(font.GlobalMetrics().fFontName.DefaultName());
    if (variable) {
      fFontRegistryName = family;
      fFontFilename = JoinNames(family, QString());
    } else {
      const QString style = Trim(instance.StyleName.DefaultName());
      // The outer Trim drops the joining space when the family or the style is empty.
      fFontRegistryName = Trim(family + QLatin1Char(' ') + style);
      fFontFilename = JoinNames(family, style);
    }
  } else {
    // Without automatic names, the names stored in the default instance are used as they are, for
    // variable fonts too.
    fFontRegistryName = instance.NameFullFontName.DefaultName();
    fFontFilename = instance.NamePostScript.DefaultName();
  }
  // Both names are checked on their own, and before the suffixes are added; afterwards the file
  // name could no longer be empty. A font without any names is thus installed as "Undefined.ttf",
  // or "Undefined-VF.ttf" when variable.
  if (Trim(fFontRegistryName).isEmpty()) fFontRegistryName = QStringLiteral("Undefined");
  if (Trim(fFontFilename).isEmpty()) fFontFilename = QStringLiteral("Undefined");
  if (variable) fFontFilename += QStringLiteral("-VF");
  fFontFilename += fIsCFFBased ? QStringLiteral(".otf") : QStringLiteral(".ttf");
}

// Needs fFontFilename from DetermineFontNames. The name passes through GetValidFileName first, so
// the file on disk may be called something else than fFontFilename.
void TFontInstallWizardForm::DetermineLocations() {
  fInstallFontLocation = TSystemUtils::FontsFolderPath(TSystemUtils::GetValidFileName(fFontFilename));
  fAlreadyInstalled = QFileInfo::exists(fInstallFontLocation);
}

// Reached from the start page and, after a failure, back from the progress page. StartInstallation
// has disabled both buttons by then, so they are enabled again here.
void TFontInstallWizardForm::ShowReadyPage() {
  PageControl1->setCurrentIndex(1);
  btnBack->setVisible(true);
  btnBack->setEnabled(true);
  btnNext->setText(QStringLiteral("&Finish"));
  btnNext->setEnabled(true);
  lblReady->setText(QStringLiteral(
      "The wizard is ready to install the font.\n\nIf you encounter problems related to installing a font, close "
      "all applications that use the specific font file, or change the font name (see the user manual)."));
}

// Stays on the progress page, where the message is shown, and enables only Back. The user can
// return to the ready page and try again from there.
void TFontInstallWizardForm::Failed(const QString& aText) {
  fStep = TInstallStep::isFailed;
  fError = aText;
  lblProgress3->setText(QStringLiteral("Operation failed."));
  mmoError->setPlainText(QStringLiteral("Could not complete font installation:\n") + aText);
  btnBack->setEnabled(true);
}

void TFontInstallWizardForm::StartInstallation() {
  // The path is worked out again because the file may have appeared or gone since the start page
  // was shown. Answering No to the question leaves the ready page as it is, with nothing changed.
  DetermineLocations();
  if (fAlreadyInstalled &&
      !fUI.AskYesNo(QStringLiteral("The file %1 exists. Do you want to replace it?").arg(fInstallFontLocation),
                    TMsgDlgType::mtConfirmation))
    return;
  PageControl1->setCurrentIndex(2);
  btnNext->setEnabled(false);
  btnBack->setEnabled(false);
  mmoError->clear();
  lblProgress3->setText(QStringLiteral("Preparing font for installation..."));
  fStep = TInstallStep::isExporting;
  // The export goes to a folder of this process, then into the fonts folder.
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillmark-install-XXXXXX"));
  if (!folder.isValid()) return Failed(QStringLiteral("No temporary folder for the export"));
  const QString exported = folder.filePath(QFileInfo(fInstallFontLocation).fileName());
  TTrueTypeFontExportThread thread(*fProject.FontContainer(), &fProject.ExportSettings());
  thread.Exporter().SetHinter(&DefaultFontHinter());
  // Matches the file name: a variable font is exported as one variable file, the case that got
  // "-VF", and any other as a single instance.
  thread.Options().ExportVar =
      fProject.FontContainer()->IsVariable() ? TExportVar::evVariable : TExportVar::evSingleInstance;
  thread.Options().FileName = exported;
  thread.Options().ExistingFiles = TExistingFileAction::efaOverwrite;
  const TActionStatus status = fUI.RunWithProgress(thread, QStringLiteral("Exporting font"));
  // Checked before the general success test, so that a cancel closes the wizard quietly instead of
  // being reported as a failed operation.
  if (status.fResult == TActionResult::arCancelled) {
    fStep = TInstallStep::isAborted;
    reject();
    return;
  }
  if (!status.IsSuccess()) return Failed(status.fInfo);
  fStep = TInstallStep::isInstalling;
  lblProgress3->setText(QStringLiteral("Installing Font..."));
  QString error;
  if (!InstallExportedFont(exported, error)) return Failed(error.isEmpty() ? QStringLiteral("Font installation failed.") : error);
  thread.CheckStatus(fUI);
  // The warnings get the installed path, because the exported file's folder is about to disappear.
  TTrueTypeFontManager::ShowExportWarnings(fUI, thread, fInstallFontLocation);
  fStep = TInstallStep::isSuccess;
  PageControl1->setCurrentIndex(3);
  // The font is in place, so there is nothing left to go back to or cancel; Next, now captioned
  // "Close", accepts the dialog on this page.
  btnBack->setEnabled(false);
  btnCancel->setEnabled(false);
  btnHelp->setEnabled(true);
  btnNext->setEnabled(true);
  btnNext->setText(QStringLiteral("&Close"));
  mmoFinished->setPlainText(QStringLiteral(
      "Your font is now ready for use! Please note that some applications might need to be restarted before they "
      "can \"see\" your font."));
  QFont enjoy = lblEnjoy->font();
  enjoy.setFamilies({fFontRegistryName});
  enjoy.setPointSize(32);
  lblEnjoy->setFont(enjoy);
}

// Returns false with the reason in aError when the folder cannot be made or the file cannot be
// replaced. Exceptions are turned into text here, so the caller handles both failures through
// Failed.
bool TFontInstallWizardForm::InstallExportedFont(const QString& aExported, QString& aError) {
  try {
    const QString folder = QFileInfo(fInstallFontLocation).absolutePath();
    // mkpath also succeeds when the folder already exists, so this fails only if the folder is
    // missing and cannot be created.
    if (!QDir().mkpath(folder)) {
      aError = QStringLiteral("Cannot create the fonts folder %1").arg(folder);
      return false;
    }
    TSystemUtils::ReplaceFile(aExported, fInstallFontLocation);
  } catch (const Exception& e) {
    aError = e.Message();
    return false;
  }
  // The font cache of the folder learns of the new file; without fc-cache
  // the desktop finds it at its next scan.
  const QString cache = platform::FindProgram(QStringLiteral("fc-cache"));
  if (!cache.isEmpty()) {
    QProcess process;
    process.start(cache, {QFileInfo(fInstallFontLocation).absolutePath()});
    // Waits up to 60 seconds. The outcome is not looked at: the font file is already in place, so
    // the installation counts as done whatever fc-cache reports.
    process.waitForFinished(60000);
  }
  return true;
}

}  // namespace qm
