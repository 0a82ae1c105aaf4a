// The wizard that splits a collection, on a three-member collection made by fontTools.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/extractfromttcfrm.h"
#include "app/filesystem.selectfolder.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/ravl.system.h"
#include "foundation/gui/dialogs.progress.h"
#include "platform/folders.h"
#include "platform/widgets/messagedialog.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using namespace qmtest;

using qmtest::ScaleName;

// Runs the worker behind the progress dialog and counts the runs and captions.
struct TCountingRun {
  // Notes the caption, then hands over to the real progress dialog, so the worker truly runs and
  // its files can be examined afterwards. The caption goes in first, so a run that fails is
  // counted too.
  TActionStatus operator()(QWidget* aOwner, TProgressThreadEx* aThread, const QString& aCaption) {
    Captions << aCaption;
    return ExecuteProgressDialog(aOwner, aThread, aCaption);
  }
  // One entry for each run: the list's length is the number of runs, and an empty list means that
  // no worker was started.
  QStringList Captions;
};

// Each test works on its own copy of the collection in a temporary folder, so the folder the
// wizard proposes is dir itself and what is written there goes away with it. Message boxes are
// answered by a hook and never wait for a user.
class ExtractFromTTCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    collection = dir.filePath(QStringLiteral("three.ttc"));
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("collection/three.ttc")), collection));
    // The hook holds this fixture's pointer and outlives the test unless it is replaced, which is
    // why TearDown must set another one.
    SetMessageDialogHook([this](const TMessageDialogRequest& aRequest) {
      Messages << aRequest.Message;
      return TModalResult::mrOk;
    });
  }
  void TearDown() override {
    // Back to the test program's answer: every other box is answered OK.
    SetMessageDialogHook([](const TMessageDialogRequest&) { return TModalResult::mrOk; });
    // The open dialog hook may refer to a test's local variables. Resetting it here also covers a
    // test that an ASSERT ended early.
    TExtractFromTTCForm::SetOpenDialogHook(nullptr);
  }
  QTemporaryDir dir;
  QString collection;
  // Texts of the boxes shown so far, in order. A test that checks a second message clears the list
  // first.
  QStringList Messages;
};

TEST_F(ExtractFromTTCTest, TheFirstPageProposesAndChecksTheFiles) {
  TExtractFromTTCForm wizard;
  wizard.SetFilename(collection);
  wizard.Initialize();
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Extract Fonts from OpenType Font Collection Wizard"));
  EXPECT_EQ(wizard.edSourceFile->text(), collection);
  EXPECT_EQ(wizard.DestinationFolder(), dir.path());
  EXPECT_EQ(wizard.DestinationFilePrefix(), QStringLiteral("three_"));
  EXPECT_TRUE(wizard.NextEnabled());
  wizard.show();
  // A child of a hidden window is never visible, so the check on the Back button would pass
  // without meaning before the window is up.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
  EXPECT_FALSE(wizard.button(QWizard::BackButton)->isVisible());
  EXPECT_TRUE(wizard.button(QWizard::NextButton)->isEnabled());
  // The scale test at the end of the file looks for this picture by name, "extract-" plus the
  // scale, so both places must change together.
  const QString shot = SaveScreenshot(&wizard, QStringLiteral("extract-") + ScaleName());
  ASSERT_FALSE(shot.isEmpty());
  // A blank or flat grab has only a few colours and fails here.
  EXPECT_GT(DistinctColors(QImage(shot)), 4);

  const QString notCollection = dir.filePath(QStringLiteral("plain.ttf"));
  WriteFile(notCollection, ReadFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
  struct Case {
    QString source;
    QString destination;
    bool next;
  };
  // The first row meets every condition. Each later row breaks one: no destination, a single font
  // instead of a collection, a missing file, no source.
  for (const Case& c : {Case{collection, dir.path(), true}, Case{collection, QString(), false},
                        Case{notCollection, dir.path(), false}, Case{dir.filePath(QStringLiteral("none.ttc")), dir.path(), false},
                        Case{QString(), dir.path(), false}}) {
    wizard.edSourceFile->setText(c.source);
    wizard.edDestinationFolder->setText(c.destination);
    EXPECT_EQ(wizard.NextEnabled(), c.next) << c.source.toStdString() << " | " << c.destination.toStdString();
    EXPECT_EQ(wizard.button(QWizard::NextButton)->isEnabled(), c.next);
  }
  // Typing the source alone asks only whether it is a collection.
  wizard.edDestinationFolder->clear();
  wizard.edSourceFile->clear();
  // Both fields now hold the same texts as in the second row above, yet Next is expected to be
  // enabled: here the source was edited last, there the destination.
  QTest::keyClicks(wizard.edSourceFile, collection);
  EXPECT_TRUE(wizard.NextEnabled());
}

TEST_F(ExtractFromTTCTest, ACollectionInTheFontsFolderProposesDocuments) {
  const QString fonts = TSystemUtils::FontsFolderEx();
  ASSERT_TRUE(QDir().mkpath(fonts));
  const QString installed = fonts + QStringLiteral("/three-installed.ttc");
  // QFile::copy refuses to overwrite, so a file left by an earlier run would make the next line
  // fail.
  QFile::remove(installed);
  ASSERT_TRUE(QFile::copy(collection, installed));
  TExtractFromTTCForm wizard;
  wizard.SetFilename(installed);
  // For any other collection the wizard proposes the folder it lies in; for an installed one it
  // must not propose the fonts folder. The prefix still comes from the file name.
  EXPECT_EQ(wizard.DestinationFolder(), platform::DocumentsDir());
  EXPECT_EQ(wizard.DestinationFilePrefix(), QStringLiteral("three-installed_"));
  QFile::remove(installed);
  // The "..." button starts in the remembered folder and remembers the new one.
  AppSettings().OpenDialogInitialDirExtractFromTTC = QStringLiteral("/somewhere");
  QString started;
  // Stands in for the file dialog: it keeps the start folder it was given and returns the test's
  // collection as the user's choice.
  TExtractFromTTCForm::SetOpenDialogHook([&](const QString& aStart, const QString&) {
    started = aStart;
    return collection;
  });
  wizard.btnSourceFile->click();
  EXPECT_EQ(started, QStringLiteral("/somewhere"));
  EXPECT_EQ(wizard.Filename(), collection);
  // What is remembered is the folder of the chosen file: choosing three.ttc in dir stores dir.
  EXPECT_EQ(AppSettings().OpenDialogInitialDirExtractFromTTC, dir.path());
  // The settings are shared by the whole program, so the value is emptied again for the tests that
  // follow.
  AppSettings().OpenDialogInitialDirExtractFromTTC = QString();
}

TEST_F(ExtractFromTTCTest, TheSecondPageListsTheMembersAndChecksTheChoice) {
  int help = 0;
  SetHelpHook([&](int aTopic) { help = aTopic; });
  TExtractFromTTCForm wizard;
  wizard.SetFilename(collection);
  wizard.Initialize();
  wizard.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
  wizard.next();
  ASSERT_EQ(wizard.currentId(), TExtractFromTTCForm::FontsPage);
  EXPECT_TRUE(wizard.button(QWizard::BackButton)->isVisible());
  EXPECT_TRUE(wizard.button(QWizard::FinishButton)->isVisible());
  EXPECT_EQ(wizard.button(QWizard::FinishButton)->text(), QStringLiteral("&Finish"));
  ASSERT_EQ(wizard.lvTrueTypeFonts->topLevelItemCount(), 3);
  const QStringList names = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Bold"), QStringLiteral("DejaVu Serif")};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(wizard.lvTrueTypeFonts->topLevelItem(i)->text(0), names[i]);
    // A proposed name is the prefix, the member's index from zero and ".ttf", so the last of three
    // members becomes three_2.ttf.
    EXPECT_EQ(wizard.lvTrueTypeFonts->topLevelItem(i)->text(1), QStringLiteral("three_%1.ttf").arg(i));
    EXPECT_EQ(wizard.lvTrueTypeFonts->topLevelItem(i)->checkState(0), Qt::Checked);
  }
  wizard.button(QWizard::HelpButton)->click();
  EXPECT_EQ(help, 222);
  SetHelpHook(nullptr);

  // Nothing checked: a message, and the wizard stays.
  for (int i = 0; i < 3; ++i) wizard.lvTrueTypeFonts->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  // Calling AcceptFonts directly, not through Finish, keeps the wizard open so that several
  // choices can be tried on it in turn.
  EXPECT_FALSE(wizard.AcceptFonts());
  EXPECT_EQ(Messages, QStringList{QStringLiteral("No fonts selected.")});
  // A folder that cannot be made (below a file).
  wizard.lvTrueTypeFonts->topLevelItem(1)->setCheckState(0, Qt::Checked);
  // One member is checked again by now, which leaves the folder as the only reason to refuse. A
  // path below a regular file cannot be created whatever rights the user has.
  const QString file = dir.filePath(QStringLiteral("afile"));
  WriteFile(file, "x");
  wizard.edDestinationFolder->setText(file + QStringLiteral("/sub"));
  Messages.clear();
  EXPECT_FALSE(wizard.AcceptFonts());
  EXPECT_EQ(Messages, QStringList{QStringLiteral("The destination folder is invalid.")});
  // A missing folder is made with its parents.
  const QString deep = dir.filePath(QStringLiteral("a/b/c"));
  wizard.edDestinationFolder->setText(deep);
  EXPECT_TRUE(wizard.AcceptFonts());
  EXPECT_TRUE(QFileInfo(deep).isDir());
  // Accepting carries the check marks over to the Selected flags of the collection's members; only
  // member 1 was checked.
  const TGeneralFontInfoList& members = wizard.Collection().TheGeneralFontInfoList;
  EXPECT_FALSE(members.GetGeneralFontInfo(0)->Selected);
  EXPECT_TRUE(members.GetGeneralFontInfo(1)->Selected);
  EXPECT_FALSE(members.GetGeneralFontInfo(2)->Selected);

  // Back, another prefix, Next: the list is made again.
  wizard.back();
  EXPECT_EQ(wizard.currentId(), TExtractFromTTCForm::CollectionPage);
  wizard.edDestinationFilePrefix->setText(QStringLiteral("x-"));
  wizard.next();
  EXPECT_EQ(wizard.lvTrueTypeFonts->topLevelItem(2)->text(1), QStringLiteral("x-2.ttf"));
  // Member 0 was unchecked before going back, so this shows that check marks do not survive the
  // rebuilding of the list.
  EXPECT_EQ(wizard.lvTrueTypeFonts->topLevelItem(0)->checkState(0), Qt::Checked);
}

TEST_F(ExtractFromTTCTest, UncheckingMemberZeroWritesTheOtherTwo) {
  const QString destination = dir.filePath(QStringLiteral("out/fonts"));
  TCountingRun runs;
  // Set up before the call below, because that call blocks in the modal wizard until it is closed;
  // this function then plays the user from inside it.
  WhenModalShown([&](QWidget* aModal) {
    auto* wizard = qobject_cast<TExtractFromTTCForm*>(aModal);
    ASSERT_NE(wizard, nullptr);
    wizard->edDestinationFolder->setText(destination);
    wizard->edDestinationFilePrefix->setText(QStringLiteral("member"));
    wizard->next();
    wizard->lvTrueTypeFonts->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    wizard->button(QWizard::FinishButton)->click();
  });
  // std::ref keeps the captions in this test's own object even if the callee copies the callable
  // it receives.
  const TActionStatus status = ExtractFontsFromCollection(nullptr, collection, std::ref(runs));
  ASSERT_TRUE(status.IsSuccess()) << status.fInfo.toStdString();
  EXPECT_EQ(runs.Captions, QStringList{QStringLiteral("Extracting fonts")});
  // Files keep the member's index in the collection and are not renumbered: without member 0 the
  // names start at member1.ttf. The prefix is used as typed, with no underscore added.
  EXPECT_EQ(QDir(destination).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("member1.ttf"), QStringLiteral("member2.ttf")}));
  const QStringList names = {QStringLiteral("DejaVu Sans Bold"), QStringLiteral("DejaVu Serif Book")};
  for (int i = 1; i <= 2; ++i) {
    const QString path = destination + QStringLiteral("/member%1.ttf").arg(i);
    TRecordingUIService ui;
    TTrueTypeFontManager manager;
    manager.SetUIService(&ui);
    const TActionStatus opened = manager.LoadFontFromFileEx(path);
    EXPECT_TRUE(opened.IsSuccess()) << path.toStdString() << ": " << opened.fInfo.toStdString();
    // The loop counts members from 1 and the names from 0, hence i - 1.
    EXPECT_EQ(manager.FontContainer().GetDisplayName(), names[i - 1]);
    QProcess ots;
    ots.start(QStringLiteral("ots-sanitize"), {path, dir.filePath(QStringLiteral("sanitized.ttf"))});
    // Also false when ots-sanitize cannot be started, so the tool has to be installed for this
    // test to pass.
    ASSERT_TRUE(ots.waitForFinished(60000));
    EXPECT_EQ(ots.exitCode(), 0) << path.toStdString() << ots.readAllStandardError().constData();
  }
}

TEST_F(ExtractFromTTCTest, CancelStartsNoThread) {
  const QString destination = dir.filePath(QStringLiteral("never"));
  TCountingRun runs;
  // Cancelling is tried on both pages with one shared counter, so the empty list at the end speaks
  // for both passes.
  for (const bool onSecondPage : {false, true}) {
    WhenModalShown([&](QWidget* aModal) {
      auto* wizard = qobject_cast<TExtractFromTTCForm*>(aModal);
      ASSERT_NE(wizard, nullptr);
      wizard->edDestinationFolder->setText(destination);
      if (onSecondPage) wizard->next();
      wizard->button(QWizard::CancelButton)->click();
    });
    const TActionStatus status = ExtractFontsFromCollection(nullptr, collection, std::ref(runs));
    EXPECT_EQ(status.fResult, TActionResult::arCancelled);
  }
  EXPECT_TRUE(runs.Captions.isEmpty()) << "no worker ran";
  // Moving on to the second page must not create the destination folder; only accepting the fonts
  // does.
  EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST(ExtractFromTTCScaleTest, TheWizardIsGrabbedAtScaleOneAndAHalf) {
  // When the whole program already runs scaled, starting another scaled run would prove nothing
  // new.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("ExtractFromTTCTest.TheFirstPage*")));
  // The file name is built from the suite, the test and the picture's own name, so renaming any of
  // them breaks this line. QImage is null when the file is missing or unreadable.
  EXPECT_FALSE(QImage(OutputPath(QStringLiteral("ExtractFromTTCTest.TheFirstPageProposesAndChecksTheFiles.extract-1.5.png")))
                   .isNull());
}

}  // namespace
}  // namespace qm
