// "Configure Externals": the stored pairs in and trimmed out, the browse
// dialog's start folder and filter, and what a chosen program fills in.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "foundation/applicationsettings.h"
#include "panels/externalsfrm.h"
#include "support/layoutfacts.h"
#include "support/testsupport.h"

namespace qm {
namespace {

// Gives the six settings back as they were.
class Externals : public ::testing::Test {
 protected:
  // The six settings are copied before each test, title before location for each of the three
  // externals. The tests write straight into the settings that AppSettings() hands out, so without
  // this copy the values of one test would still stand when the next one runs.
  void SetUp() override {
    TAppSettings& s = AppSettings();
    fSaved = {s.ExternalsTitle1,    s.ExternalsLocation1, s.ExternalsTitle2,
              s.ExternalsLocation2, s.ExternalsTitle3,    s.ExternalsLocation3};
  }
  // GoogleTest calls this after a failed assertion too, so the settings come back even from a test
  // that stopped early. The indexes follow the order of the list in SetUp: even ones are titles,
  // odd ones are locations.
  void TearDown() override {
    TAppSettings& s = AppSettings();
    s.ExternalsTitle1 = fSaved[0];
    s.ExternalsLocation1 = fSaved[1];
    s.ExternalsTitle2 = fSaved[2];
    s.ExternalsLocation2 = fSaved[3];
    s.ExternalsTitle3 = fSaved[4];
    s.ExternalsLocation3 = fSaved[5];
  }
  QStringList fSaved;
};

TEST_F(Externals, FieldsShowTheSettingsAndOkStoresThemTrimmed) {
  TAppSettings& s = AppSettings();
  s.ExternalsTitle1 = QStringLiteral("Viewer");
  s.ExternalsLocation1 = QStringLiteral("/opt/tools/viewer");
  s.ExternalsTitle2.clear();
  s.ExternalsLocation2.clear();
  s.ExternalsTitle3 = QStringLiteral("Kept title");
  s.ExternalsLocation3 = QStringLiteral("/usr/bin/env");
  TExternalsForm form;
  form.Initialize();
  EXPECT_EQ(form.edTitle[0]->text(), QStringLiteral("Viewer"));
  EXPECT_EQ(form.edLocation[0]->text(), QStringLiteral("/opt/tools/viewer"));
  EXPECT_EQ(form.edLocation[2]->text(), QStringLiteral("/usr/bin/env"));
  EXPECT_EQ(form.gbExternal[1]->title(), QStringLiteral(" External 2 "));
  // QString::trimmed would also take the no-break space behind "Second", so this input tells a
  // trim up to U+0020 from Qt's own. The location below adds a line feed at the end.
  form.edTitle[1]->setText(QStringLiteral(" \t Second\u00a0 "));
  form.edLocation[1]->setText(QStringLiteral("  /usr/bin/true\n"));
  form.edLocation[2]->clear();
  form.Finalize();
  // Everything up to U+0020 goes; a no-break space is not a blank.
  EXPECT_EQ(s.ExternalsTitle2, QStringLiteral("Second\u00a0"));
  EXPECT_EQ(s.ExternalsLocation2, QStringLiteral("/usr/bin/true"));
  EXPECT_EQ(s.ExternalsLocation3, QString()) << "a cleared location is stored empty";
  EXPECT_EQ(s.ExternalsTitle3, QStringLiteral("Kept title")) << "its title stays";
  EXPECT_EQ(s.ExternalsLocation1, QStringLiteral("/opt/tools/viewer"));
}

TEST_F(Externals, BrowseStartsInTheLocationsFolderAndShowsProgramsOnly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFileDialog dialog;
  const QString start = dialog.directory().absolutePath();
  // Both calls work on the same dialog. The blank location has to go first, while the dialog still
  // stands in the folder noted in start.
  TExternalsForm::PrepareBrowseDialog(dialog, QStringLiteral("  "));
  EXPECT_EQ(dialog.directory().absolutePath(), start) << "an empty location keeps the dialog's own folder";
  // Viewer.sh is never created. The folder part of the location is enough for the dialog to start
  // there.
  TExternalsForm::PrepareBrowseDialog(dialog, folder.path() + QStringLiteral("/Viewer.sh"));
  EXPECT_EQ(dialog.directory().absolutePath(), QDir(folder.path()).absolutePath());
  EXPECT_TRUE(dialog.filter().testFlag(QDir::Executable));
  EXPECT_TRUE(dialog.filter().testFlag(QDir::AllDirs)) << "folders stay walkable";
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
}

TEST_F(Externals, AChosenProgramReplacesLocationAndTitle) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  TExternalsForm form;
  form.Initialize();
  form.edTitle[1]->setText(QStringLiteral("Typed before"));
  form.edLocation[1]->setText(folder.path() + QStringLiteral("/old"));
  QString startedIn;
  QString answer = folder.path() + QStringLiteral("/Viewer.tool.sh");
  // Stands in for running the dialog, which would wait for a user. It sees the dialog as the form
  // prepared it, and its return value is the chosen path, with an empty one for Cancel. The answer
  // is captured by reference, so clearing it further down changes what the second click gets.
  form.RunBrowseDialog = [&](QFileDialog& aDialog) {
    startedIn = aDialog.directory().absolutePath();
    return answer;
  };
  form.sbLoad[1]->click();
  EXPECT_EQ(startedIn, QDir(folder.path()).absolutePath());
  EXPECT_EQ(form.edLocation[1]->text(), QDir::toNativeSeparators(folder.path() + QStringLiteral("/Viewer.tool.sh")));
  EXPECT_EQ(form.edTitle[1]->text(), QStringLiteral("Viewer.tool")) << "only the last extension goes";
  // Cancel in the open dialog leaves both fields.
  answer.clear();
  form.sbLoad[1]->click();
  EXPECT_EQ(form.edTitle[1]->text(), QStringLiteral("Viewer.tool"));
}

TEST_F(Externals, HelpOpensItsTopic) {
  TExternalsForm form;
  int topic = 0;
  // The form asks for help through this callback with a topic number. The topic starts at 0, so a
  // button that is not connected fails the comparison.
  form.OnHelp = [&topic](int aTopic) { topic = aTopic; };
  form.btnHelp->click();
  EXPECT_EQ(topic, 236);
}

// The picture, and what it shows: three groups of a title and a location,
// the first filled from the settings, in the room the layout gives them.
TEST_F(Externals, Screenshot) {
  // The scale factor becomes part of the picture's name, so runs at different scales don't
  // overwrite each other's file. Without the variable the name ends in 1.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  TAppSettings& s = AppSettings();
  s.ExternalsTitle1 = QStringLiteral("Viewer");
  s.ExternalsLocation1 = QStringLiteral("/opt/tools/viewer");
  TExternalsForm form;
  form.Initialize();
  const QString path = qmtest::SaveScreenshot(
      &form, QStringLiteral("externals-") + (scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale)));
  ASSERT_FALSE(path.isEmpty());
  // QWidget sizes are in logical pixels, so the same numbers hold at every scale factor.
  EXPECT_EQ(form.size(), QSize(458, 365));
  // The first pair is the one set above. The expected list has no text for the second and third
  // pair, so it holds as long as those four settings are empty when the test starts.
  EXPECT_EQ(qmtest::ShownTexts(&form),
            (QStringList{QStringLiteral(" External 1 "), QStringLiteral("Viewer"), QStringLiteral("/opt/tools/viewer"),
                         QStringLiteral("Title:"), QStringLiteral("Location:"), QStringLiteral(" External 2 "),
                         QStringLiteral("Title:"), QStringLiteral("Location:"), QStringLiteral(" External 3 "),
                         QStringLiteral("Title:"), QStringLiteral("Location:"), QStringLiteral("OK"),
                         QStringLiteral("Cancel"), QStringLiteral("&Help")}));
  EXPECT_EQ(qmtest::LayoutFaults(&form), QStringList());
}

}  // namespace
}  // namespace qm
