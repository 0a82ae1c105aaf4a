// The export settings dialog on a static and a variable font.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/exportsettingsfrm.h"
#include "app/filesystem.selectfolder.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "platform/widgets/messagedialog.h"
#include "support/documentedit.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "variations/variations.vfdefinitions.h"

namespace qm {
namespace {

using namespace qmtest;
using TForm = TExportSettingsForm;
using TStyle = TExportSettingsFormStyle;

const QString kStatic = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

using qmtest::ScaleName;

class ExportSettingsTest : public ::testing::Test {
 protected:
  // Hooks and AppSettings() belong to the whole process, so each test starts by setting them to
  // known values. The message hook holds this fixture's address and must be replaced before the
  // fixture goes, which TearDown does even after a failed ASSERT.
  void SetUp() override {
    manager.SetUIService(&ui);
    SetMessageDialogHook([this](const TMessageDialogRequest& aRequest) {
      Messages << aRequest.Message;
      return TModalResult::mrOk;
    });
    AppSettings().SaveDialogInitialDirNew = QString();
    AppSettings().ExportSettingsPage = 0;
  }
  void TearDown() override {
    // Back to the test program's answer: every other box is answered OK.
    SetMessageDialogHook([](const TMessageDialogRequest&) { return TModalResult::mrOk; });
    // The hooks set by tests refer to local variables of those tests, so they must not outlive
    // them.
    TForm::SetSubsetsDialog(nullptr);
    TForm::SetSaveDialogHook(nullptr);
  }
  void Open(const QString& aPath) {
    const TActionStatus status = manager.LoadFontFromFileEx(aPath);
    ASSERT_TRUE(status.IsSuccess()) << status.fInfo.toStdString();
  }
  TMemIniFileEx& Ini() { return manager.Project().ExportSettings(); }
  // A missing key reads as -99, which no test expects, so a setting that was never written cannot
  // pass for a stored 0.
  int Stored(const QString& aSection, const char* aKey) {
    return Ini().ReadInteger(aSection, QString::fromLatin1(aKey), -99);
  }
  // "-" marks a missing key, which keeps it apart from a path stored as empty text.
  QString StoredText(const QString& aSection, const char* aKey) {
    return Ini().ReadString(aSection, QString::fromLatin1(aKey), QStringLiteral("-"));
  }

  QTemporaryDir dir;
  // Declared before manager, which is given its address, so it is destroyed after it.
  TRecordingUIService ui;
  TTrueTypeFontManager manager;
  QStringList Messages;
};

TEST_F(ExportSettingsTest, AStaticFontHidesTheExportRowsAndTheSubsets) {
  Open(kStatic);
  ASSERT_FALSE(manager.FontContainer().IsVariable());
  TForm form(manager.Project());
  form.Initialize(TStyle::esfsSettings);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Font Export Settings"));
  // The form is not shown yet, so isVisible() would be false for every control. isHidden() tells
  // whether the control itself was hidden.
  EXPECT_TRUE(form.Desktop.lblInstances->isHidden());
  EXPECT_TRUE(form.Desktop.cbInstances->isHidden());
  // The web page uses this row for two things: with a static font it picks the version, with a
  // variable font what to export. The label stays and changes its text while the two lists change
  // places.
  EXPECT_EQ(form.Web.lblInstances->text(), QStringLiteral("Version"));
  EXPECT_FALSE(form.Web.lblInstances->isHidden());
  EXPECT_TRUE(form.Web.cbInstances->isHidden());
  EXPECT_FALSE(form.Web.cbVersion->isHidden());
  EXPECT_TRUE(form.btnSubsets->isHidden());
  // DejaVu has no open contours: their rows go.
  EXPECT_TRUE(form.Desktop.cbOpenContours->isHidden());
  EXPECT_TRUE(form.Web.lblOpenContours->isHidden());
  EXPECT_FALSE(form.pcTabs->tabBar()->isHidden());
  EXPECT_EQ(form.Desktop.lblOutputPath->text(), QStringLiteral("Output File")) << "a static font writes one file";
  EXPECT_EQ(form.Desktop.cbOutlineFormat->itemText(1), QStringLiteral("CFF (PostScript)"));
  form.PrepareScreenshot();
  const QString shot = SaveScreenshot(&form, QStringLiteral("exportsettings-") + ScaleName());
  ASSERT_FALSE(shot.isEmpty());
  // More than four colours rules out a blank or unpainted picture.
  EXPECT_GT(DistinctColors(QImage(shot)), 4);
}

TEST_F(ExportSettingsTest, TheOutlineFormatRulesTheDependentLists) {
  Open(kStatic);
  TForm form(manager.Project());
  form.Initialize(TStyle::esfsSettings);
  for (TForm::TPage* page : {&form.Desktop, &form.Web}) {
    // Set to something other than 0 first, so that the fall back to 0 under CFF can be seen.
    page->cbComponents->setCurrentIndex(3);
    EXPECT_TRUE(page->cbHinting->isEnabled());
    EXPECT_TRUE(page->cbPSName->isEnabled());
    page->cbOutlineFormat->setCurrentIndex(1);
    EXPECT_FALSE(page->cbComponents->isEnabled());
    EXPECT_EQ(page->cbComponents->currentIndex(), 0) << "CFF keeps no components";
    EXPECT_FALSE(page->cbHinting->isEnabled()) << "not a symbol font";
    EXPECT_FALSE(page->cbPSName->isEnabled());
    EXPECT_TRUE(page->cbContours->isEnabled());
    // Going back makes the lists usable again; whether the earlier choice of components returns is
    // left open here.
    page->cbOutlineFormat->setCurrentIndex(0);
    EXPECT_TRUE(page->cbComponents->isEnabled());
    EXPECT_TRUE(page->cbHinting->isEnabled());
  }
  // A symbol font keeps hinting with CFF.
  qmtest::Edit(manager.FontContainer(), [&] { manager.FontContainer().SetIsSymbol(true); });
  // A second form, built after the flag has changed. It works without Initialize(): the
  // constructor already connects the lists with their rules.
  TForm symbol(manager.Project());
  symbol.Desktop.cbOutlineFormat->setCurrentIndex(1);
  EXPECT_TRUE(symbol.Desktop.cbHinting->isEnabled());
}

TEST_F(ExportSettingsTest, AVariableFontsExportListAndItsOutputRow) {
  Open(FixturePath(QStringLiteral("variable/stataxes.ttf")));
  ASSERT_TRUE(manager.FontContainer().IsVariable());
  // Written before the form is built, since the constructor reads the stored settings into the
  // controls.
  Ini().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("instances"), 3);
  Ini().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("contours"), 1);
  TForm form(manager.Project());
  form.Initialize(TStyle::esfsSettings);
  EXPECT_FALSE(form.btnSubsets->isHidden());
  EXPECT_FALSE(form.Desktop.cbInstances->isHidden());
  EXPECT_EQ(form.Web.lblInstances->text(), QStringLiteral("Export"));
  EXPECT_EQ(form.Desktop.cbInstances->currentText(), QStringLiteral("Current layer")) << "stored 3";
  EXPECT_EQ(form.Desktop.cbContours->currentIndex(), 1);
  EXPECT_TRUE(form.Desktop.cbContours->isEnabled());

  // Variable font: CFF2, contours fixed at "No change", glyph names free even with CFF.
  form.Desktop.cbInstances->setCurrentIndex(0);
  // Row 0 exports the variable font itself, whose PostScript outlines are CFF2, so item 1 is
  // renamed. The rows for static fonts turn it back into CFF.
  EXPECT_EQ(form.Desktop.cbOutlineFormat->itemText(1), QStringLiteral("CFF2 (PostScript)"));
  EXPECT_EQ(form.Desktop.cbContours->currentIndex(), 0);
  EXPECT_FALSE(form.Desktop.cbContours->isEnabled());
  form.Desktop.cbOutlineFormat->setCurrentIndex(1);
  EXPECT_TRUE(form.Desktop.cbPSName->isEnabled());
  EXPECT_EQ(form.Desktop.cbOutlineFormat->currentIndex(), 1) << "renaming the item keeps the choice";
  // Statics write a folder: a typed file path is cut to its folder.
  form.Desktop.edOutputPath->setText(dir.filePath(QStringLiteral("out/font.otf")));
  // Changing the list recalculates the output row: "out/font.otf" loses its file name and becomes
  // "out/", with the slash kept.
  form.Desktop.cbInstances->setCurrentIndex(2);
  EXPECT_EQ(form.Desktop.cbOutlineFormat->itemText(1), QStringLiteral("CFF (PostScript)"));
  EXPECT_EQ(form.Desktop.lblOutputPath->text(), QStringLiteral("Output Folder"));
  EXPECT_EQ(form.Desktop.edOutputPath->text(), dir.filePath(QStringLiteral("out/")));
  EXPECT_TRUE(form.Desktop.cbContours->isEnabled());

  // "Statics from Axis Values" is list row 3 and stored as 4.
  form.Desktop.cbInstances->setCurrentIndex(3);
  EXPECT_EQ(form.Desktop.cbInstances->currentText(), QStringLiteral("Statics from Axis Values"));
  // Rows 3 and 4 are stored crosswise: row 3 as 4, and this row 4 as 3. That is why the stored 3
  // above showed "Current layer".
  form.Web.cbInstances->setCurrentIndex(4);
  // The folder "out" is never created, yet the settings style accepts it; the export styles refuse
  // a path whose folder is missing.
  form.btnOkClick();
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  EXPECT_EQ(Stored(QStringLiteral("options.ttf"), "instances"), 4);
  EXPECT_EQ(Stored(QStringLiteral("options.woff"), "instances"), 3);
  EXPECT_EQ(Stored(QString(), "version"), 2);
  EXPECT_EQ(StoredText(QStringLiteral("options.ttf"), "path"), dir.filePath(QStringLiteral("out/")));
  // For folder output the file name is written as empty text, not left out: a missing key would
  // read as "-".
  EXPECT_EQ(StoredText(QStringLiteral("options.ttf"), "filename"), QString());
  // Every stored value must survive the way to its row and back, for example 3 to row 4 to 3. A
  // mapping changed in one direction only would alter settings on each opening and saving.
  for (int stored = 0; stored <= 4; ++stored)
    EXPECT_EQ(TForm::IndexToInstances(TForm::InstancesToIndex(stored)), stored);
}

TEST_F(ExportSettingsTest, AFolderInSingleFileOutputGetsTheSuggestedFileName) {
  Open(kStatic);
  const QString folder = dir.path();
  const QString name = manager.FontContainer().CalcFileName();
  // With an empty name the comparisons below would still hold for a file called just ".ttf".
  ASSERT_FALSE(name.isEmpty());
  struct Case {
    bool web;
    int outline;
    const char* ext;
  };
  // On the desktop page the extension follows the outline format, while on the web page both
  // formats give .woff2.
  for (const Case& c : {Case{false, 0, ".ttf"}, Case{false, 1, ".otf"}, Case{true, 0, ".woff2"}, Case{true, 1, ".woff2"}}) {
    TForm form(manager.Project());
    TForm::TPage& page = c.web ? form.Web : form.Desktop;
    page.cbOutlineFormat->setCurrentIndex(c.outline);
    // The slash at the end marks the text as a folder, to which the suggested name is added.
    page.edOutputPath->setText(folder + QLatin1Char('/'));
    // The text is set after the format here, so no list change follows that would recalculate the
    // row; it is done by hand.
    form.UpdateGui();
    EXPECT_EQ(page.edOutputPath->text(), folder + QLatin1Char('/') + name + QString::fromLatin1(c.ext)) << c.ext;
  }
  // A desktop file follows the outline format; the web file keeps its extension.
  TForm form(manager.Project());
  // The path goes in before the format, because it is the change of format that rewrites the
  // extension, here .ttf to .otf.
  form.Desktop.edOutputPath->setText(folder + QStringLiteral("/x.ttf"));
  form.Desktop.cbOutlineFormat->setCurrentIndex(1);
  EXPECT_EQ(form.Desktop.edOutputPath->text(), folder + QStringLiteral("/x.otf"));
  form.Web.edOutputPath->setText(folder + QStringLiteral("/x.woff"));
  form.Web.cbOutlineFormat->setCurrentIndex(1);
  EXPECT_EQ(form.Web.edOutputPath->text(), folder + QStringLiteral("/x.woff"));

  // Stored: "path" the folder part, "filename" the whole.
  form.Initialize(TStyle::esfsSettings);
  form.btnOkClick();
  EXPECT_EQ(StoredText(QStringLiteral("options.ttf"), "path"), folder + QLatin1Char('/'));
  EXPECT_EQ(StoredText(QStringLiteral("options.ttf"), "filename"), folder + QStringLiteral("/x.otf"));
  EXPECT_EQ(Stored(QStringLiteral("options.ttf"), "outlinefmt"), 1);
  EXPECT_EQ(Stored(QStringLiteral("options.woff"), "versions"), 0);
  // Reopened, the edit shows the file again.
  TForm again(manager.Project());
  EXPECT_EQ(again.Desktop.edOutputPath->text(), folder + QStringLiteral("/x.otf"));
}

TEST_F(ExportSettingsTest, AFailedPathCheckAndCancelLeaveTheSettingsAsTheyWere) {
  Open(kStatic);
  // A copy of the whole settings text, so that a change to any key shows, not only to the path.
  const QStringList before = Ini().GetStrings();
  struct Case {
    TStyle style;
    const char* path;  // below the temporary folder, "" for empty
    const char* message;
  };
  // Two paths whose folder does not exist, one for each export style, and an empty one, which has
  // a message of its own.
  for (const Case& c : {Case{TStyle::esfsExportFont, "missing/font.ttf", "Please provide a valid output file path."},
                        Case{TStyle::esfsExportWebfont, "missing/font.woff2", "Please provide a valid output file path."},
                        Case{TStyle::esfsExportFont, "", "Please provide a valid output folder."}}) {
    Messages.clear();
    TForm form(manager.Project());
    form.Initialize(c.style);
    TForm::TPage& page = c.style == TStyle::esfsExportWebfont ? form.Web : form.Desktop;
    // Another setting is changed too: if OK stored the page before checking the path, the
    // comparison would find it.
    page.cbColor->setCurrentIndex(2);
    page.edOutputPath->setText(*c.path ? dir.filePath(QString::fromLatin1(c.path)) : QString());
    form.btnOkClick();
    EXPECT_EQ(Messages, QStringList{QString::fromLatin1(c.message)}) << c.path;
    // 0 is the result of a dialog that has not been accepted.
    EXPECT_EQ(form.result(), 0) << "the dialog stays open";
    EXPECT_EQ(Ini().GetStrings(), before) << c.path;
    form.btnCancel->click();
    EXPECT_EQ(Ini().GetStrings(), before);
  }
  // The export styles show their page alone, with their caption and button.
  TForm web(manager.Project());
  web.Initialize(TStyle::esfsExportWebfont);
  EXPECT_EQ(web.windowTitle(), QStringLiteral("Export as Web Font (woff/woff2)"));
  EXPECT_EQ(web.btnOk->text(), QStringLiteral("Export"));
  EXPECT_TRUE(web.pcTabs->tabBar()->isHidden());
  // Neither tab is offered, not even the one in use; the page shown is told by currentIndex().
  EXPECT_FALSE(web.pcTabs->isTabVisible(TForm::DesktopPage));
  EXPECT_FALSE(web.pcTabs->isTabVisible(TForm::WebPage));
  EXPECT_EQ(web.pcTabs->currentIndex(), TForm::WebPage);
  // A path in an existing folder passes; settings accept an empty path.
  web.Web.edOutputPath->setText(dir.filePath(QStringLiteral("font.woff2")));
  // The file itself does not exist, only its folder, and that is enough.
  web.btnOkClick();
  EXPECT_EQ(web.result(), int(QDialog::Accepted));
  EXPECT_EQ(StoredText(QStringLiteral("options.woff"), "filename"), dir.filePath(QStringLiteral("font.woff2")));
  TForm settings(manager.Project());
  settings.Initialize(TStyle::esfsSettings);
  // The empty path refused for an export above is accepted here and stored as empty.
  settings.Desktop.edOutputPath->clear();
  settings.btnOkClick();
  EXPECT_EQ(settings.result(), int(QDialog::Accepted));
  EXPECT_EQ(StoredText(QStringLiteral("options.ttf"), "path"), QString());
}

TEST_F(ExportSettingsTest, SubsetsReplaceTheDefinitionsAtOnce) {
  Open(FixturePath(QStringLiteral("variable/stataxes.ttf")));
  TFontContainer& font = manager.FontContainer();
  const int before = font.VariableFonts().Count();
  int runs = 0;
  // Stands in for the subsets dialog: it fills aResult and returns whether the user accepted. The
  // second run adds an entry as well but returns false, so taking over its result would make the
  // count before + 2.
  TForm::SetSubsetsDialog([&](QWidget*, TFontContainer& aFont, TVFVariableFonts& aResult) {
    ++runs;
    EXPECT_EQ(&aFont, &font);
    aResult.Assign(aFont.VariableFonts());
    aResult.Add(std::make_unique<TVFVariableFont>())->SetName(QStringLiteral("Narrow"));
    return runs == 1;  // the second run is cancelled
  });
  TForm form(manager.Project());
  ASSERT_TRUE(form.btnSubsets->isEnabled());
  form.btnSubsets->click();
  EXPECT_EQ(font.VariableFonts().Count(), before + 1);
  form.btnSubsets->click();
  EXPECT_EQ(font.VariableFonts().Count(), before + 1) << "a cancelled subsets dialog changes nothing";
  form.btnCancel->click();
  EXPECT_EQ(font.VariableFonts().Count(), before + 1) << "whatever this dialog's result";
  // The old definitions keep the indexes 0 to before - 1, so index before is the added one.
  EXPECT_EQ(font.VariableFonts()[before]->Name(), QStringLiteral("Narrow"));
}

TEST_F(ExportSettingsTest, BrowsingAndTheRememberedPage) {
  Open(kStatic);
  QStringList asked;
  const QString chosen = dir.filePath(QStringLiteral("sub/chosen.otf"));
  // Takes the place of the system's save dialog and records its five arguments in this order; the
  // list compared below depends on it.
  TForm::SetSaveDialogHook([&](const QString& aTitle, const QString& aFilter, const QString& aExt, const QString& aStart,
                               const QString& aFile) {
    asked << aTitle << aFilter << aExt << aStart << aFile;
    return chosen;
  });
  int help = 0;
  SetHelpHook([&](int aTopic) { help = aTopic; });
  AppSettings().ExportSettingsPage = 1;
  {
    TForm form(manager.Project());
    form.Initialize(TStyle::esfsSettings);
    EXPECT_EQ(form.pcTabs->currentIndex(), 1);
    form.Desktop.cbOutlineFormat->setCurrentIndex(1);
    form.Desktop.edOutputPath->setText(dir.filePath(QStringLiteral("mine.otf")));
    form.Desktop.btnOutputPath->click();
    // The path typed above is split for the dialog: the folder with its slash as the start, the
    // file name apart. The filter and extension match the CFF choice.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Export Font"), QStringLiteral("OpenType Font (*.otf)|*.otf"),
                                  QStringLiteral("otf"), dir.path() + QLatin1Char('/'), QStringLiteral("mine.otf")}));
    EXPECT_EQ(form.Desktop.edOutputPath->text(), chosen);
    // The chosen file's folder is remembered, without a slash at the end, for the next save
    // dialog.
    EXPECT_EQ(AppSettings().SaveDialogInitialDirNew, dir.filePath(QStringLiteral("sub")));
    form.btnHelp->click();
    // Neither OK nor Cancel follows, so the page is remembered when the form goes away, and is
    // checked after the block for that reason.
    form.pcTabs->setCurrentIndex(0);
  }
  EXPECT_EQ(help, 199);
  EXPECT_EQ(AppSettings().ExportSettingsPage, 0) << "the page shown is remembered";
  // The values next to the valid pages 0 and 1 on either side; both fall back to the first page.
  for (int stored : {2, -1}) {
    AppSettings().ExportSettingsPage = stored;
    TForm form(manager.Project());
    form.Initialize(TStyle::esfsSettings);
    EXPECT_EQ(form.pcTabs->currentIndex(), 0) << stored;
  }
  // An export style does not touch the remembered page.
  AppSettings().ExportSettingsPage = 1;
  {
    // The form must live and die before the check, since a form in the settings style stores its
    // page at the latest on destruction.
    TForm form(manager.Project());
    form.Initialize(TStyle::esfsExportFont);
  }
  EXPECT_EQ(AppSettings().ExportSettingsPage, 1);
  // The hook refers to the local variable help, so it has to go before the test returns.
  SetHelpHook(nullptr);
  AppSettings().ExportSettingsPage = 0;
  AppSettings().SaveDialogInitialDirNew = QString();
}

TEST(ExportSettingsScaleTest, TheDialogIsGrabbedAtScaleOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // The child process runs only the test matching this filter. The picture it saves carries that
  // test's name and the scale in its file name, which is how it is found below.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("ExportSettingsTest.AStaticFontHides*")));
  const QImage scaled(
      OutputPath(QStringLiteral("ExportSettingsTest.AStaticFontHidesTheExportRowsAndTheSubsets.exportsettings-1.5.png")));
  ASSERT_FALSE(scaled.isNull());
  EXPECT_GT(scaled.width(), 450);
}

}  // namespace
}  // namespace qm
