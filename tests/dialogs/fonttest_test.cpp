// The font test window, the temporary registration of a test font, the
// desktop font test through a font manager, and the install wizard.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>

#include <optional>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/fontinstallwizardfrm.h"
#include "dialogs/fontregistration.h"
#include "dialogs/fonttestfrm.h"
#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/quillmarkproject.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

// Tests that need this file skip themselves when it is not installed.
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// Builds a font in memory, so the manager tests need no installed file to load. Each entry gives a
// name, a width, the contours and the code points; .notdef has neither contours nor code points.
QByteArray SmallFont() {
  return qmtest::MiniFont({{".notdef", 500, {}, {}},
                           {"A", 600, {{{10, 0, true}, {300, 700, true}, {590, 0, true}}}, {0x41}},
                           {"o", 500, {{{50, 0, true}, {50, 500, true}, {450, 500, true}, {450, 0, true}}}, {0x6F}}});
}

// Sends the event directly and waits for its handling, so the caller can check the result on the
// next line. A delta of 120 is one notch of a common wheel.
void Wheel(QWidget* aTarget, int aDelta, Qt::KeyboardModifiers aModifiers) {
  QWheelEvent event(QPointF(5, 5), aTarget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, aDelta), Qt::NoButton,
                    aModifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(aTarget, &event);
}

// The window's UI service: recording for the model's requests, the dialogs
// of this folder for the font test; the test window is checked while up.
class TDialogsUI : public qmtest::TRecordingUIService, public TFontDialogsRequests {
 public:
  // Called with the form at the moment it would be on screen. Left unset, the window counts as
  // closed at once.
  std::function<void(TFontTestForm&)> WhileShown;

 protected:
  // Returning from here means that the user has closed the window, so whatever must be seen while
  // the test font is registered has to be checked inside WhileShown.
  void RunTestForm(TFontTestForm& aForm) override {
    if (WhileShown) WhileShown(aForm);
  }
};

// This class and the next add nothing to FontDataSuite; they give the two groups of tests their
// own suite names.
class DesktopFontTest : public qmtest::FontDataSuite {};
class InstallWizard : public qmtest::FontDataSuite {};

}  // namespace

TEST(FontTestWindow, SizeSamplesAndStatusLine) {
  // The settings go in before Initialize, which takes the size and the underline from them. The
  // samples file is removed too, as a saved one would replace the six built-in samples.
  AppSettings().PreviewFontSize = 30;
  AppSettings().FontTestUnderline = true;
  QFile::remove(TFontTestForm::TextSamplesFileName());
  TFontTestForm form;
  form.TheFontName = QStringLiteral("Test Family10001");
  form.Initialize();
  EXPECT_EQ(form.lblFontColorWarning->text(),
            QStringLiteral("While this Test Font dialog is open, you can also use your font in other software. The "
                           "font has a temporary name: Test Family10001"));
  EXPECT_EQ(form.mmFontTest->font().families().value(0), QStringLiteral("Test Family10001"));
  EXPECT_EQ(form.mmFontTest->font().pointSize(), 30);
  EXPECT_TRUE(form.mmFontTest->font().underline());
  // The built-in samples, "Default" shown.
  EXPECT_EQ(form.cbTextSamples->count(), 6);
  EXPECT_EQ(form.cbTextSamples->currentText(), QStringLiteral("Default"));
  EXPECT_TRUE(form.mmFontTest->toPlainText().startsWith(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ\n")));

  // Sizes out of range are refused and not moved to the nearest limit: after 600 and 3 the font is
  // still at 30.
  form.ApplyFontSize(600);
  form.ApplyFontSize(3);
  EXPECT_EQ(form.mmFontTest->font().pointSize(), 30);
  Wheel(form.mmFontTest->viewport(), 120, Qt::ControlModifier);
  EXPECT_EQ(form.seFontSize->value(), 31);
  // With Ctrl held, each event moves the size by one point whatever its delta: 120 gives 31, and
  // -240, two notches in one event, gives 30 and not 29.
  Wheel(form.mmFontTest->viewport(), -240, Qt::ControlModifier);
  EXPECT_EQ(form.seFontSize->value(), 30);
  EXPECT_EQ(form.mmFontTest->font().pointSize(), 30);

  // Typing over a sample drops the selection; the sample stays as it was.
  const QStringList original = form.TextSamples().GetTextSample(0).Text;
  // Replacing the text stands for typing. The list and the samples must agree on -1, and
  // CurrentText then gives the free text instead of a stored sample.
  form.mmFontTest->setPlainText(QStringLiteral("typed"));
  EXPECT_EQ(form.cbTextSamples->currentIndex(), -1);
  EXPECT_EQ(form.TextSamples().ItemIndex(), -1);
  EXPECT_EQ(form.TextSamples().CurrentText(), QStringList{"typed"});
  EXPECT_EQ(form.TextSamples().GetTextSample(0).Text, original);
  form.cbTextSamples->setCurrentIndex(0);
  // Called by hand after the index is set, as a pick by the user would do; it brings the sample's
  // text back into the memo.
  form.SelectTextSample();
  EXPECT_EQ(form.TextSamples().ItemIndex(), 0);
  EXPECT_EQ(TTextSamples::SplitLines(form.mmFontTest->toPlainText()), original);

  // The title is taken from the text with its outer blanks removed. The built-in samples hold the
  // indexes 0 to 5, so the new one gets 6 and the count becomes 7.
  form.mmFontTest->setPlainText(QStringLiteral("  Short one  "));
  form.AddToTextSamples();
  EXPECT_EQ(form.TextSamples().Count(), 7);
  EXPECT_EQ(form.TextSamples().GetTextSample(6).Title, QStringLiteral("Short one"));
  form.mmFontTest->setPlainText(QStringLiteral("A sample that is longer than twenty"));
  form.AddToTextSamples();
  // A title is cut to 20 characters, here in the middle of "longer". The new sample is also
  // selected in the list, which the saved index relies on below.
  EXPECT_EQ(form.TextSamples().GetTextSample(7).Title, QStringLiteral("A sample that is lon"));
  EXPECT_EQ(form.cbTextSamples->currentText(), QStringLiteral("A sample that is lon"));

  form.mmFontTest->selectAll();
  // No menu is opened here, so the update is called directly. Cut and Delete depend on a
  // selection, which moving the cursor to the end clears.
  form.UpdatePopup();
  EXPECT_TRUE(form.miCut->isEnabled());
  form.mmFontTest->moveCursor(QTextCursor::End);
  form.UpdatePopup();
  EXPECT_FALSE(form.miCut->isEnabled());
  EXPECT_FALSE(form.miDelete->isEnabled());

  form.seFontSize->setValue(44);
  // Finalize stores both the font size and the samples. The file is read back into a new object,
  // so the check covers what was written: 6 + 2 samples, with the last one, index 7, selected.
  form.Finalize();
  EXPECT_EQ(AppSettings().PreviewFontSize, 44);
  TTextSamples saved;
  saved.LoadFromFile(TFontTestForm::TextSamplesFileName());
  EXPECT_EQ(saved.Count(), 8);
  EXPECT_EQ(saved.ItemIndex(), 7);
  // Removed again, along with the underline setting, so that other tests start from the built-in
  // samples and a plain font.
  QFile::remove(TFontTestForm::TextSamplesFileName());
  AppSettings().FontTestUnderline = false;
}

// The window opens where it was left.
TEST(FontTestWindow, ThePlacementIsStoredUnderTestWindow) {
  const QString key = QStringLiteral("Software\\Brightvale\\Quillmark\\16.0\\Position\\Test Window");
  QString kept;
  // A placement already stored by an earlier run is remembered, since the test writes its own over
  // it.
  const bool had = ReadRegistryString(key, QStringLiteral("Position"), kept);
  {
    // The placement must be stored by the time this form is destroyed, so it lives in a block that
    // ends before the value is read.
    TFontTestForm form;
    form.TheFontName = QStringLiteral("Test Family10001");
    form.Initialize();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The size is set once the window is exposed, so that showing it cannot replace the new size
    // with the initial one.
    form.setGeometry(QRect(30, 40, 520, 360));
  }
  QString stored;
  ASSERT_TRUE(ReadRegistryString(key, QStringLiteral("Position"), stored));
  TFontTestForm next;
  next.TheFontName = QStringLiteral("Test Family10001");
  next.Initialize();
  next.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
  // Only the size is compared, because the place of a window on screen is up to the window
  // manager.
  EXPECT_EQ(next.size(), QSize(520, 360)) << stored.toStdString();
  if (had) WriteRegistryString(key, QStringLiteral("Position"), kept);
}

TEST(FontTestWindow, ColourWarning) {
  TFontTestForm form;
  // Has to be set before Initialize, which picks the text of the label: this warning takes the
  // place of the one with the temporary name.
  form.ShowColorWarning = true;
  form.Initialize();
  EXPECT_TRUE(form.lblFontColorWarning->text().startsWith(
      QStringLiteral("Unfortunately this test dialog does not support color fonts yet.")));
}

// The font files another program's fontconfig lists (fc-list runs with this
// test's home and XDG folders).
static QStringList FontconfigFiles() {
  // A new process reads the font folders afresh, as another program would, while the list that Qt
  // keeps in this process may lag behind.
  QProcess list;
  list.start(QStringLiteral("fc-list"), {QStringLiteral("--format=%{file}\n")});
  // If the command fails, the list holds a sentence that matches no file path, and the check that
  // prints the list shows the reason.
  if (!list.waitForFinished(60000)) return {QStringLiteral("fc-list did not run")};
  return QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(TemporaryFontRegistration, AddAndWithdraw) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  QTemporaryDir dir;
  // The copy gets a name of its own, as the name of the installed copy and its path are derived
  // from it.
  const QString copy = dir.filePath(QStringLiteral("QM10042.ttf"));
  ASSERT_TRUE(QFile::copy(kDejaVu, copy));
  // A file that does not exist and a withdrawal without an earlier registration both give false,
  // and neither may get in the way of the real registration that follows.
  EXPECT_FALSE(RegisterTemporaryFont(dir.filePath(QStringLiteral("none.ttf")), true));
  EXPECT_FALSE(RegisterTemporaryFont(copy, false));  // never added
  ASSERT_TRUE(RegisterTemporaryFont(copy, true));
  EXPECT_FALSE(RegisterTemporaryFont(copy, true)) << "once";
  EXPECT_EQ(TemporaryFontFamilies(copy), QStringList{"DejaVu Sans"});
  // Other programs see it: a copy in the user's fonts folder that a fresh
  // fontconfig lists.
  const QString installed = TemporaryFontCopy(copy);
  // The path contains the process id, so two running programs do not overwrite each other's
  // copies, and the copies of an ended process can be told from those of a living one.
  EXPECT_EQ(installed, platform::UserFontsFolder() + QStringLiteral("/Quillmark test fonts/") +
                           QString::number(QCoreApplication::applicationPid()) + QStringLiteral("/QM10042.ttf"));
  EXPECT_TRUE(QFileInfo::exists(installed));
  EXPECT_TRUE(FontconfigFiles().contains(installed)) << FontconfigFiles().join(QLatin1Char('\n')).toStdString();

  // Withdrawing undoes each part of the registration: the families, the copy, and the common
  // folder, which goes here because nothing else is left in it. A second withdrawal gives false,
  // as before the first registration.
  EXPECT_TRUE(RegisterTemporaryFont(copy, false));
  EXPECT_TRUE(TemporaryFontFamilies(copy).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(installed));
  EXPECT_FALSE(QFileInfo::exists(platform::UserFontsFolder() + QStringLiteral("/Quillmark test fonts")));
  EXPECT_FALSE(FontconfigFiles().contains(installed));
  EXPECT_FALSE(RegisterTemporaryFont(copy, false));
  EXPECT_TRUE(QFileInfo::exists(copy)) << "the file itself stays";
}

// A process that ended with its test window open left its copy behind; the
// next registration removes it, and leaves a living process's alone.
TEST(TemporaryFontRegistration, CopiesOfEndedProcessesGo) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  // The id of a process that has ended (QProcess forgets it once it ends).
  QProcess ended;
  // A real process is started and ended, because its id is then known to have belonged to a
  // process that is gone. The 60 seconds leave ample time to read the id before the kill.
  ended.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(ended.waitForStarted(10000));
  const qint64 endedPid = ended.processId();
  // Process 1 stands for the living process below, so the ended one must have a different id.
  ASSERT_GT(endedPid, 1);
  ended.kill();
  // A killed child keeps its id until its parent has waited for it, so without this the process
  // could still seem to exist.
  ASSERT_TRUE(ended.waitForFinished(10000));
  const QString root = platform::UserFontsFolder() + QStringLiteral("/Quillmark test fonts/");
  const QString stale = root + QString::number(endedPid) + QStringLiteral("/QM10001.ttf");
  const QString living = root + QStringLiteral("1/QM10002.ttf");  // init lives
  for (const QString& file : {stale, living}) {
    // QFile::copy does not create folders, so the folder of each process is made first.
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(QFile::copy(kDejaVu, file));
  }
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("QM10003.ttf"));
  ASSERT_TRUE(QFile::copy(kDejaVu, copy));
  // The registration of an unrelated font is what triggers the cleanup. The folder of the ended
  // process goes with its file, and the copy under process 1 stays.
  ASSERT_TRUE(RegisterTemporaryFont(copy, true));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(stale).absolutePath()));
  EXPECT_TRUE(QFileInfo::exists(living));
  EXPECT_TRUE(RegisterTemporaryFont(copy, false));
  // The withdrawal leaves the folder of process 1 and with it the common folder, so both are
  // removed by hand. The test above expects the common folder to disappear and would fail
  // otherwise.
  QDir(root).removeRecursively();
}

TEST_F(DesktopFontTest, TheTestFontLivesWhileTheWindowIsUp) {
  TDialogsUI ui;
  TTrueTypeFontManager manager;
  manager.SetUIService(&ui);
  TMemoryStream stream(SmallFont());
  ASSERT_TRUE(manager.LoadFontFromStreamEx(stream).IsSuccess());
  const QString family = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123");  // 30 characters
  manager.FontContainer().GlobalMetrics().fFontName.SetDefaultName(family);
  // The next test font takes the next number: 7 becomes 8, which gives the suffix 10008 and the
  // file QM10008.ttf.
  AppSettings().FontTestID = 7;
  // The family is cut to 26 characters before the five digits are added, 31 in all. Here the
  // letters a to z stay and the ending 0123 is dropped.
  const QString expectedFamily = family.left(26) + QStringLiteral("10008");
  bool shown = false;
  QString installed;
  // These checks have to run inside TestFontDesktop, as the font, its file and its copy are gone
  // once that returns. The lambda refers to locals of the test, which outlive the call.
  ui.WhileShown = [&](TFontTestForm& aForm) {
    shown = true;
    EXPECT_TRUE(QFontDatabase::families().contains(expectedFamily));
    EXPECT_TRUE(QFileInfo::exists(manager.LastTestFontFile()));
    EXPECT_EQ(aForm.TheFontName, manager.LastTestFontName());
    EXPECT_EQ(aForm.windowTitle(), manager.LastTestFontName());
    // Only the start is compared, so the name may carry more text after the family.
    EXPECT_TRUE(aForm.TheFontName.startsWith(expectedFamily)) << aForm.TheFontName.toStdString();
    // Usable in other programs meanwhile, as the window says.
    installed = TemporaryFontCopy(manager.LastTestFontFile());
    EXPECT_TRUE(FontconfigFiles().contains(installed)) << installed.toStdString();
  };
  const TActionStatus status = manager.TestFontDesktop();
  ASSERT_TRUE(status.IsSuccess()) << status.fInfo.toStdString();
  // Without this flag the test could pass with the window never shown and none of the checks above
  // carried out.
  EXPECT_TRUE(shown);
  // The raised number stays in the settings, so the next test font gets another name.
  EXPECT_EQ(AppSettings().FontTestID, 8);
  EXPECT_EQ(QFileInfo(manager.LastTestFontFile()).fileName(), QStringLiteral("QM10008.ttf"));
  // LastTestFontFile still names the file after the test, but the file itself has been deleted.
  EXPECT_FALSE(QFileInfo::exists(manager.LastTestFontFile()));
  // Gone for other programs too. (Qt's own font list may keep the family
  // until it next reads fontconfig; the program does not read it back.)
  EXPECT_FALSE(installed.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(installed));
  EXPECT_FALSE(FontconfigFiles().contains(installed)) << installed.toStdString();
  EXPECT_EQ(ui.Requests(QStringLiteral("progress: ")).last(), QStringLiteral("progress: Preparing font for testing"));
  QFile::remove(TFontTestForm::TextSamplesFileName());
}

// What the export of the installed font left out is told in one box naming
// the installed file.
TEST_F(InstallWizard, TheExportsWarningsNameTheInstalledFile) {
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;
  manager.SetUIService(&ui);
  TMemoryStream stream(SmallFont());
  ASSERT_TRUE(manager.LoadFontFromStreamEx(stream).IsSuccess());
  manager.FontContainer().GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Quill Told"));
  // The entry is put in by hand, so the small font needs no such table in its data for the export
  // to report it.
  manager.FontContainer().DroppedTables() << QStringLiteral("FFTM");
  TFontInstallWizardForm wizard(nullptr, manager.Project(), ui);
  wizard.Initialize();
  // The first click leads from the start page to the ready page, the second exports and installs.
  // The work is done when the click returns, so the step can be read right away.
  wizard.btnNext->click();
  wizard.btnNext->click();
  ASSERT_EQ(wizard.Step(), TInstallStep::isSuccess) << wizard.ErrorText().toStdString();
  // The whole list is compared, which also shows that there was exactly one message. The path is
  // shown with the separators of the platform.
  EXPECT_EQ(ui.Requests(QStringLiteral("message: ")),
            QStringList{QStringLiteral("message: %1 was exported with warnings:\nThe table \"FFTM\" of the source font "
                                       "was left out: the program does not keep it.")
                            .arg(QDir::toNativeSeparators(wizard.InstallFontLocation()))});
  // The wizard installs into the user's real fonts folder, so the test has to remove its font
  // again.
  QFile::remove(wizard.InstallFontLocation());
}

TEST_F(InstallWizard, NamesPlacesAndInstalls) {
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;
  manager.SetUIService(&ui);
  TMemoryStream stream(SmallFont());
  ASSERT_TRUE(manager.LoadFontFromStreamEx(stream).IsSuccess());
  TQuillmarkProject& project = manager.Project();
  manager.FontContainer().GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Quill Test"));
  {
    TFontInstallWizardForm wizard(nullptr, project, ui);
    wizard.Initialize();
    EXPECT_EQ(wizard.FontRegistryName(), QStringLiteral("Quill Test"));
    // The file name leaves out the blank of the font name: "Quill Test" becomes "QuillTest.ttf".
    EXPECT_EQ(wizard.FontFilename(), QStringLiteral("QuillTest.ttf"));
    EXPECT_EQ(wizard.InstallFontLocation(), platform::UserFontsFolder() + QStringLiteral("/QuillTest.ttf"));
    EXPECT_FALSE(wizard.AlreadyInstalled());
    EXPECT_TRUE(wizard.lblMainStep1->text().contains(QStringLiteral("the font named 'Quill Test' will be installed")));
    wizard.btnNext->click();
    // The pages are numbered 0 for the start, 1 for ready, 2 for progress and 3 for the finished
    // page.
    EXPECT_EQ(wizard.PageControl1->currentIndex(), 1);
    EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Finish"));
    wizard.btnNext->click();
    ASSERT_EQ(wizard.Step(), TInstallStep::isSuccess) << wizard.ErrorText().toStdString();
    EXPECT_EQ(wizard.PageControl1->currentIndex(), 3);
    // More than 100 bytes means that a font was written and not just an empty file.
    EXPECT_TRUE(QFileInfo(wizard.InstallFontLocation()).size() > 100);
  }
  {
    // Installed already: the start page says so, and a "No" to replacing
    // leaves the file and the ready page.
    qmtest::WriteFile(platform::UserFontsFolder() + QStringLiteral("/QuillTest.ttf"), "old");
    // A new wizard is made because Initialize looks for an installed font, and the file from the
    // first block is there by now, with "old" as its content.
    TFontInstallWizardForm wizard(nullptr, project, ui);
    wizard.Initialize();
    EXPECT_TRUE(wizard.AlreadyInstalled());
    EXPECT_TRUE(wizard.lblMainStep1->text().contains(QStringLiteral("A font named 'Quill Test' is already installed")));
    wizard.ShowReadyPage();
    // The one queued answer is the "No" to the question about replacing. The wizard must then stay
    // on page 1, and the bytes "old" show that nothing was written over the file.
    ui.Answers = {false};
    wizard.btnNext->click();
    EXPECT_EQ(wizard.PageControl1->currentIndex(), 1);
    EXPECT_EQ(qmtest::ReadFile(wizard.InstallFontLocation()), QByteArray("old"));
    ASSERT_FALSE(ui.Requests(QStringLiteral("ask: ")).isEmpty());
    EXPECT_TRUE(ui.Requests(QStringLiteral("ask: ")).last().contains(QStringLiteral("Do you want to replace it?")));
  }
  // Empty names, CFF outlines.
  manager.FontContainer().GlobalMetrics().fFontName.SetDefaultName(QString());
  // The settings and the empty name go in before Initialize, which derives the names from them: no
  // family name gives "Undefined", and outline format 1 changes the ending from .ttf to .otf.
  project.ExportSettings().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("outlinefmt"), 1);
  project.ExportSettings().WriteBool(QStringLiteral("options"), QStringLiteral("autocalcnaming"), false);
  TFontInstallWizardForm wizard(nullptr, project, ui);
  wizard.Initialize();
  EXPECT_EQ(wizard.FontRegistryName(), QStringLiteral("Undefined"));
  EXPECT_EQ(wizard.FontFilename(), QStringLiteral("Undefined.otf"));
  // No wizard installed anything after the "No", so the one file to remove is the "old" one.
  QFile::remove(platform::UserFontsFolder() + QStringLiteral("/QuillTest.ttf"));
}

// The wizard's buttons page by page, the progress page seen while the export
// runs; Help is there and opens the wizard's topic on every page.
TEST_F(InstallWizard, ButtonsOnEveryPageAndHelpOnEach) {
  class TWizardUI : public qmtest::TRecordingUIService {
   public:
    std::function<void()> WhileExporting;
    // The hook runs before the export is passed on to the base class, at a moment when the wizard
    // already shows its progress page. This is the one place where that page can be seen from the
    // test.
    TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override {
      if (WhileExporting) WhileExporting();
      return qmtest::TRecordingUIService::RunWithProgress(aThread, aCaption);
    }
  } ui;
  TTrueTypeFontManager manager;
  manager.SetUIService(&ui);
  TMemoryStream stream(SmallFont());
  ASSERT_TRUE(manager.LoadFontFromStreamEx(stream).IsSuccess());
  manager.FontContainer().GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Quill Help"));
  TFontInstallWizardForm wizard(nullptr, manager.Project(), ui);
  QList<int> topics;
  SetHelpHook([&](int aTopic) { topics << aTopic; });
  // A failed assertion must not leave the hook on this test's locals.
  struct TUnhook {
    // Declared after the list of topics and so destroyed before it: the hook is gone by the time
    // the list it writes to ends.
    ~TUnhook() { SetHelpHook(nullptr); }
  } unhook;
  struct TState {
    int Page;
    bool BackShown, Back, Next;
    QString NextCaption;
    bool Cancel;
    // The comparison covers every field, so each expected state below fixes the page and all the
    // buttons at once.
    bool operator==(const TState&) const = default;
  };
  const auto state = [&] {
    // The wizard is never shown, so isVisible would be false for each button. isHidden tells
    // whether the wizard itself has hidden it.
    return TState{wizard.PageControl1->currentIndex(), !wizard.btnBack->isHidden(), wizard.btnBack->isEnabled(),
                  wizard.btnNext->isEnabled(), wizard.btnNext->text(), wizard.btnCancel->isEnabled()};
  };
  const auto help = [&](const char* aPage) {
    // Adds the page name to any failure in here, as the same checks run for four pages. The ASSERT
    // below leaves only this lambda, not the test.
    SCOPED_TRACE(aPage);
    ASSERT_NE(wizard.btnHelp, nullptr);
    EXPECT_EQ(wizard.btnHelp->text(), QStringLiteral("&Help"));
    EXPECT_FALSE(wizard.btnHelp->isHidden());
    EXPECT_TRUE(wizard.btnHelp->isEnabled());
    wizard.btnHelp->click();
  };
  wizard.Initialize();
  EXPECT_EQ(state(), (TState{0, false, true, true, QStringLiteral("&Next"), true}));
  help("start");
  wizard.btnNext->click();
  EXPECT_EQ(state(), (TState{1, true, true, true, QStringLiteral("&Finish"), true}));
  help("ready");
  // Stays empty unless the hook runs, so the check after the click can tell a progress page that
  // was never reached from one with the wrong buttons.
  std::optional<TState> exporting;
  ui.WhileExporting = [&] {
    exporting = state();
    help("progress");
  };
  wizard.btnNext->click();
  ASSERT_TRUE(exporting.has_value());
  // During the export Back and Next are disabled, while Cancel stays enabled so the user can still
  // stop it.
  EXPECT_EQ(*exporting, (TState{2, true, false, false, QStringLiteral("&Finish"), true}));
  ASSERT_EQ(wizard.Step(), TInstallStep::isSuccess) << wizard.ErrorText().toStdString();
  // On the last page Back remains visible but disabled, Cancel is disabled too, and the Next
  // button, now "&Close", is the one way on.
  EXPECT_EQ(state(), (TState{3, true, false, true, QStringLiteral("&Close"), false}));
  help("finished");
  // Four equal entries, one for each call of help, show that every page opens the same topic and
  // that no click was lost.
  EXPECT_EQ(topics, QList<int>(4, TFontInstallWizardForm::HelpContext));
  QFile::remove(wizard.InstallFontLocation());
}
