// The about and welcome dialogs, grabbed at scale 1 and, in a child process, at 1.5.
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "app/dialogs.about.h"
#include "app/dialogs.welcome.h"
#include "app/sysinfo.memory.h"
#include "apptest.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.common.h"
#include "foundation/gui/forms.help.h"
#include "foundation/utils.exceptionhandler.h"
#include "support/makerlinks.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using namespace qmtest;

// "1.5" in the child that runs at QT_SCALE_FACTOR=1.5, else "1".
using qmtest::ScaleName;

// A welcome dialog that records where its links went instead of opening them.
class TRecordingWelcome : public TWelcomeForm {
 public:
  using TWelcomeForm::TWelcomeForm;
  void OpenURL(const QString& aTarget) override { Opened << aTarget; }
  QStringList Opened;
};

TEST(AboutDialogTest, ShowsTheVersionTheMachineAndTheCrashButton) {
  auto* dialog = TBVBaseForm::Make<TAboutDialog>();
  dialog->SetCredits(QStringLiteral("Qt 6 - qt.io\nzlib - zlib.net\nClipper - angusj.com"));
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->windowTitle().left(15), QStringLiteral("About Quillmark"));
  EXPECT_EQ(dialog->lblVersion->text(), QStringLiteral("Version 16.0.0.0 (64-bit)"));
  EXPECT_EQ(dialog->lblAppName->text(), QStringLiteral("Quillmark"));
  EXPECT_EQ(dialog->lblMemory->text(), FormatByteSize(static_cast<int64_t>(TSysInfoMemory().Physical().Total)));
  EXPECT_TRUE(dialog->lblWinVersion->text().contains(QSysInfo::kernelVersion()));
  EXPECT_GT(dialog->imgCredits->height(), 0);
  // Centred: the same space left and right.
  for (QWidget* control : {static_cast<QWidget*>(dialog->lblVersion), static_cast<QWidget*>(dialog->btnClose)})
    EXPECT_LE(std::abs(control->x() - (dialog->width() - control->x() - control->width())), 1);
  const QString shot = SaveScreenshot(dialog, QStringLiteral("about-") + ScaleName());
  ASSERT_FALSE(shot.isEmpty());
  EXPECT_EQ(QImage(shot).width(), qRound(dialog->width() * dialog->devicePixelRatioF()));

  // The two digits one right after the other show the button; a key between them does not.
  QTest::keyClicks(dialog, QStringLiteral("4x2"));
  EXPECT_FALSE(dialog->sbCrash->isVisible());
  QTest::keyClicks(dialog, QStringLiteral("42"));
  EXPECT_TRUE(dialog->sbCrash->isVisible());
  const bool guard = TExceptionHandler::DateGuardEnabled();
  TExceptionHandler::SetDateGuardEnabled(false);
  const int reports = TExceptionHandler::ErrorCount();
  // The error box the crash shows is recorded, not run: a test before this
  // one in the same process may have installed the real, modal one.
  static QStringList shown;
  shown.clear();
  const TExceptionHandler::TErrorBoxHook box = TExceptionHandler::ErrorBoxHook();
  TExceptionHandler::SetErrorBoxHook([](const QString& aMessage) { shown << aMessage; });
  dialog->sbCrash->click();
  TExceptionHandler::SetErrorBoxHook(box);
  TExceptionHandler::SetDateGuardEnabled(guard);
  EXPECT_EQ(TExceptionHandler::ErrorCount(), reports + 1);
  EXPECT_EQ(shown.size(), 1);
  EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
  dialog->SetCredits(QString());
  EXPECT_EQ(dialog->imgCredits->height(), 0);
  delete dialog;
}

// The maker's site is linked only when its address is configured.
TEST(AboutDialogTest, LinksTheConfiguredWebSiteOnly) {
  {
    qmtest::TMakerLinks none;
    std::unique_ptr<TAboutDialog> dialog(TBVBaseForm::Make<TAboutDialog>());
    EXPECT_TRUE(dialog->llblDomainName->isHidden());
    EXPECT_EQ(dialog->llblDomainName->text(), QString());
  }
  qmtest::TMakerLinks links(R"({"home": "https://fonts.test/quillmark/"})");
  std::unique_ptr<TAboutDialog> dialog(TBVBaseForm::Make<TAboutDialog>());
  EXPECT_FALSE(dialog->llblDomainName->isHidden());
  EXPECT_EQ(dialog->llblDomainName->text(), QStringLiteral("<a href=\"https://fonts.test/quillmark/\">fonts.test</a>"));
}

TEST(WelcomeDialogTest, ShowsItsLinksAndStoresTheCheckBox) {
  qmtest::TMakerLinks none;
  AppSettings().OnStartupShowWelcome = true;
  auto* dialog = TBVBaseForm::Make<TRecordingWelcome>();
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->windowTitle().left(20), QStringLiteral("Welcome to Quillmark"));
  EXPECT_EQ(dialog->cbShowStartup->text(), QStringLiteral("&Show this Welcome dialog next time you start Quillmark"));
  EXPECT_TRUE(dialog->cbShowStartup->isChecked());
  // Its links are the program's own help and manual; no forum section while
  // no forum address is configured.
  EXPECT_EQ(dialog->URLs(), (QStringList{"$help", "$pdf"}));
  const QStringList lines = dialog->Content().PlainLines();
  EXPECT_TRUE(lines.contains(QStringLiteral("Help and User Manual")));
  EXPECT_FALSE(lines.contains(QStringLiteral("Forum")));
  EXPECT_GE(dialog->height(), 300) << "never below its minimum height";
  const QString shot = SaveScreenshot(dialog, QStringLiteral("welcome-") + ScaleName());
  ASSERT_FALSE(shot.isEmpty());
  EXPECT_GT(DistinctColors(QImage(shot)), 4);

  int help = -1;
  SetHelpHook([&help](int aTopic) { help = aTopic; });
  dialog->LinkUsed(0);
  dialog->LinkUsed(99);  // no such link: nothing
  SetHelpHook(nullptr);
  EXPECT_EQ(help, 0) << "the help's contents";
  EXPECT_EQ(dialog->LastJump(), QStringLiteral("help"));
  EXPECT_TRUE(dialog->Opened.isEmpty());
  QTest::mouseClick(dialog->cbShowStartup, Qt::LeftButton);
  EXPECT_FALSE(dialog->cbShowStartup->isChecked());
  QPointer<QWidget> guard(dialog);
  dialog->btnClose->click();
  ASSERT_TRUE(WaitUntil([&] { return guard.isNull(); })) << "a closed welcome dialog frees itself";
  EXPECT_FALSE(AppSettings().OnStartupShowWelcome);
  AppSettings().OnStartupShowWelcome = true;
}

// The help link with no program to show the page: the page is there, so the
// message says what failed and where the page lies, not that it is missing.
TEST(WelcomeDialogTest, TheHelpLinkSaysWhenNoProgramCouldOpenThePage) {
  qmtest::TMakerLinks none;
  std::unique_ptr<TRecordingWelcome> dialog(TBVBaseForm::Make<TRecordingWelcome>());
  qmtest::TMessages messages;
  const QString page = HelpTopicPath(0);
  ASSERT_TRUE(page.endsWith(QStringLiteral("/Help/index.html"))) << page;
  {
    qmtest::ScopedEnv opener("QUILLMARK_OPENER", QStringLiteral("/nonexistent/opener"));
    dialog->LinkUsed(0);
  }
  {
    qmtest::ScopedEnv opener("QUILLMARK_OPENER", QStringLiteral("/bin/true"));
    dialog->LinkUsed(0);
  }
  EXPECT_EQ(messages.Seen, QStringList{"No program could open the help page " + page + ". Open it in a web browser."});
}

// With a forum address configured, the forum section links it.
TEST(WelcomeDialogTest, LinksTheConfiguredForum) {
  qmtest::TMakerLinks links(R"({"support": "https://forum.fonts.test/"})");
  std::unique_ptr<TRecordingWelcome> dialog(TBVBaseForm::Make<TRecordingWelcome>());
  const QString forum = QStringLiteral("https://forum.fonts.test/?plt=other&prod=qm&ver=16.0.0.0");
  EXPECT_EQ(dialog->URLs(), (QStringList{"$help", "$pdf", forum}));
  EXPECT_TRUE(dialog->Content().PlainLines().contains(QStringLiteral("Forum")));
  // Clicking the link in the view follows it.
  dialog->View()->anchorClicked(QUrl(QStringLiteral("qmlink:2")));
  EXPECT_EQ(dialog->Opened, QStringList{forum});
}

TEST(DialogScaleTest, TheDialogsAreGrabbedAtScaleOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("AboutDialogTest.*:WelcomeDialogTest.*")));
  const QImage about(OutputPath(QStringLiteral("AboutDialogTest.ShowsTheVersionTheMachineAndTheCrashButton.about-1.5.png")));
  ASSERT_FALSE(about.isNull());
  EXPECT_EQ(about.width(), 834) << "556 pixels at 96 dpi, one and a half times";
}

}  // namespace
}  // namespace qm
