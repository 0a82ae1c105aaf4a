// Saving and exporting from the main window: the folder proposed, Save All,
// the export settings shown only when the export has no folder, the refusal
// of fonts folders, and a saved project that reopens as it was.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/exportsettingsfrm.h"
#include "app/mainform.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "variations/variations.layers.h"
#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "export/exportoptions.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/fontoptions.h"
#include "foundation/ravl.recentfiles.h"
#include "foundation/ravl.system.h"
#include "overview/fontwindow.h"
#include "platform/folders.h"
#include "support/fontfiles.h"
#include "support/recordingui.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

namespace qm {
namespace {

// Also writes down why a run failed.
struct TFailureRecordingUIService : qmtest::TRecordingUIService {
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override {
    TActionStatus status = qmtest::TRecordingUIService::RunWithProgress(aThread, aCaption);
    if (!status.IsSuccess()) Log << QStringLiteral("failed: ") + aThread.FinishedText();
    return status;
  }
};

using qmtest::kDejaVu;

// What DejaVu Sans's export says of the tables it leaves out or keeps to.
const char* const kDejaVuExportWarnings =
    "38 unused glyphs were kept: the kept table \"MATH\" names glyphs by their index.\n"
    "The table \"FFTM\" of the source font was left out: the program does not keep it.\n"
    "The table \"kern\" of the source font was left out: the font's GPOS kerning stands in its place.";

struct MainFormExport : ::testing::Test {
  void SetUp() override {
    AppSettings().Recents().Clear();
    AppSettings().FactoryDefaults = true;
    AppSettings().OnStartupShowWelcome = false;
    fOldInitialDir = AppSettings().SaveDialogInitialDirNew;
    AppSettings().SaveDialogInitialDirNew = fFolder.path();
  }
  void TearDown() override {
    AppSettings().SaveDialogInitialDirNew = fOldInitialDir;
    AppSettings().Recents().Clear();
    AppSettings().FactoryDefaults = false;
  }

  // Answers the next export settings dialog with aFolder as output path
  // (empty: Cancel) and counts the dialogs seen.
  void AnswerExportSettings(const QString& aFolder, bool aWeb = false) {
    QTimer::singleShot(0, [this, aFolder, aWeb] {
      auto* form = qobject_cast<TExportSettingsForm*>(QApplication::activeModalWidget());
      if (!form) return;
      ++fSettingsShown;
      fSettingsPage << form->pcTabs->currentIndex();
      if (aFolder.isEmpty()) {
        form->btnCancel->click();
        return;
      }
      (aWeb ? form->Web : form->Desktop).edOutputPath->setText(aFolder);
      form->btnOk->click();
    });
  }
  static QString StoredPath(TTrueTypeFontManager& aManager, const char* aSection) {
    return aManager.Project().ExportSettings().ReadString(QString::fromLatin1(aSection), QStringLiteral("path"), {});
  }

  QTemporaryDir fFolder;
  QString fOldInitialDir;
  int fSettingsShown = 0;
  QList<int> fSettingsPage;
};

TEST_F(MainFormExport, TheProposedFolderNeverLiesInAFontsFolder) {
  const QString existing = fFolder.filePath(QStringLiteral("a.ttf"));
  struct Case {
    QString File, InitialDir, Expected;
  } cases[] = {
      {existing, fFolder.path(), fFolder.path()},
      {fFolder.filePath(QStringLiteral("gone/b.ttf")), fFolder.path(), fFolder.path()},
      {QString(), fFolder.path(), fFolder.path()},
      // The file's folder is an installed-fonts folder: the documents.
      {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), fFolder.path(), platform::DocumentsDir()},
      {TSystemUtils::FontsFolderEx() + QStringLiteral("/x.ttf"), fFolder.path(), platform::DocumentsDir()},
      // The folder last saved into is one.
      {fFolder.filePath(QStringLiteral("gone/c.ttf")), QStringLiteral("/usr/share/fonts"), platform::DocumentsDir()},
  };
  QDir().mkpath(TSystemUtils::FontsFolderEx());
  for (const Case& c : cases) {
    AppSettings().SaveDialogInitialDirNew = c.InitialDir;
    EXPECT_EQ(ProposeSaveFolder(c.File), c.Expected) << c.File;
  }
}

// The .glyphs export asks for its file under its own title, not the project's.
TEST_F(MainFormExport, TheGlyphsExportDialogIsTitledForTheExport) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TMainFormQuillmark form({});
  TFailureRecordingUIService ui;
  ASSERT_TRUE(form.OpenFontFile(kDejaVu, -1));
  TFrameFont& frame = form.ActiveFontPanel()->Frame();
  frame.FontManager()->SetUIService(&ui);
  ui.Choices = {QString()};
  EXPECT_FALSE(form.ExportGlyphs(&frame)) << "cancelled";
  EXPECT_EQ(ui.Requests(QStringLiteral("file")), QStringList{"file: Export Glyphs Source File"});
}

TEST_F(MainFormExport, AFontOpenedFromAFontFileProposesItsNameAsAProjectInItsFolder) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  // A copy outside the fonts folder, and the installed one.
  const QString copy = fFolder.filePath(QStringLiteral("DejaVuSans.ttf"));
  ASSERT_TRUE(QFile::copy(kDejaVu, copy));
  TMainFormQuillmark form({});
  TFailureRecordingUIService ui;
  std::vector<TFileChoice> choices;
  for (const QString& file : {copy, kDejaVu}) {
    ASSERT_TRUE(form.OpenFontFile(file, -1));
    TFrameFont& frame = form.ActiveFontPanel()->Frame();
    frame.FontManager()->SetUIService(&ui);
    ui.Choices = {QString()};
    EXPECT_FALSE(form.SaveToProject(&frame, false));
  }
  // The recording service keeps only the caption; the proposal is checked
  // through the same routine the dialog gets its folder from.
  EXPECT_EQ(ui.Requests(QStringLiteral("file")), (QStringList{"file: Save project", "file: Save project"}));
  EXPECT_EQ(ProposeSaveFolder(copy), fFolder.path());
  EXPECT_EQ(ProposeSaveFolder(kDejaVu), platform::DocumentsDir());
}

TEST_F(MainFormExport, SaveAllAsksForEveryNewProjectInTurn) {
  TMainFormQuillmark form({});
  form.NewProject();
  form.NewProject();
  ASSERT_EQ(form.FontPanelCount(), 2);
  TFailureRecordingUIService ui;
  for (int i = 0; i < 2; ++i) form.FontPanel(i)->Frame().FontManager()->SetUIService(&ui);
  const QString first = fFolder.filePath(QStringLiteral("one"));
  ui.Choices = {first, QString()};
  EXPECT_FALSE(form.SaveAllProjects());
  EXPECT_EQ(ui.Requests(QStringLiteral("file")).size(), 2);
  EXPECT_TRUE(QFileInfo::exists(first + QStringLiteral(".qmp")));
  EXPECT_FALSE(form.FontPanel(0)->Frame().Modified());
  // The first has its name now; only the second asks again.
  ui.Choices = {fFolder.filePath(QStringLiteral("two.qmp"))};
  EXPECT_TRUE(form.SaveAllProjects());
  EXPECT_EQ(ui.Requests(QStringLiteral("file")).size(), 3);
  EXPECT_TRUE(QFileInfo::exists(fFolder.filePath(QStringLiteral("two.qmp"))));
}

TEST_F(MainFormExport, TheFirstExportShowsTheSettingsAndTheSecondExportsAtOnce) {
  TMainFormQuillmark form({});
  form.NewProject();
  TFrameFont& frame = form.ActiveFontPanel()->Frame();
  TTrueTypeFontManager& manager = *frame.FontManager();
  TFailureRecordingUIService ui;
  manager.SetUIService(&ui);
  const QString out = fFolder.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  const QString fileName = manager.FontContainer().CalcFileName();

  // Cancelled settings: nothing exported, nothing stored.
  ASSERT_EQ(StoredPath(manager, "options.ttf"), QString()) << "a new project knows no export folder";
  AnswerExportSettings(QString());
  EXPECT_FALSE(form.ExportDesktopFont(&frame, false));
  QApplication::processEvents();
  EXPECT_EQ(fSettingsShown, 1);
  EXPECT_EQ(StoredPath(manager, "options.ttf"), QString());
  EXPECT_TRUE(QDir(out).isEmpty());

  AnswerExportSettings(out);
  ASSERT_TRUE(form.ExportDesktopFont(&frame, false)) << ui.Log.join("\n");
  QApplication::processEvents();
  EXPECT_EQ(fSettingsShown, 2);
  const QString exported = QDir(out).filePath(fileName + QStringLiteral(".otf"));
  const QString exportedTtf = QDir(out).filePath(fileName + QStringLiteral(".ttf"));
  ASSERT_TRUE(QFileInfo::exists(exported) || QFileInfo::exists(exportedTtf)) << QDir(out).entryList().join(",");
  const QString target = QFileInfo::exists(exported) ? exported : exportedTtf;
  QFile::remove(target);

  // The folder is known now: no dialog.
  AnswerExportSettings(fFolder.filePath(QStringLiteral("elsewhere")));
  ASSERT_TRUE(form.ExportDesktopFont(&frame, false));
  QApplication::processEvents();
  EXPECT_EQ(fSettingsShown, 2);
  EXPECT_TRUE(QFileInfo::exists(target));
  // "As" always shows the dialog, on the desktop page.
  AnswerExportSettings(out);
  ASSERT_TRUE(form.ExportDesktopFont(&frame, true));
  QApplication::processEvents();
  EXPECT_EQ(fSettingsShown, 3);
  EXPECT_EQ(fSettingsPage, (QList<int>{0, 0, 0}));
}

// An export writes a file and changes nothing in the project: no "*".
TEST_F(MainFormExport, APlainExportLeavesTheProjectUnmodified) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TMainFormQuillmark form({});
  ASSERT_TRUE(form.OpenFontFile(kDejaVu, -1));
  TFrameFont& frame = form.ActiveFontPanel()->Frame();
  TTrueTypeFontManager& manager = *frame.FontManager();
  TFailureRecordingUIService ui;
  manager.SetUIService(&ui);
  const QString out = fFolder.filePath(QStringLiteral("plain"));
  QDir().mkpath(out);
  for (const char* section : {"options.ttf", "options.woff"})
    manager.Project().ExportSettings().WriteString(QString::fromLatin1(section), QStringLiteral("path"), out);
  // As a project saved with its export folder.
  manager.Project().ClearDirtyAfterLoad();
  manager.UndoRedoRepeat().ClearModifiedProperty();
  ASSERT_FALSE(frame.Modified());
  const QString caption = frame.TabCaption();
  for (bool web : {false, true}) {
    ASSERT_TRUE(web ? form.ExportWebFont(&frame, false) : form.ExportDesktopFont(&frame, false)) << ui.Log.join("\n");
    QApplication::processEvents();
    EXPECT_FALSE(QDir(out).isEmpty()) << "written";
    EXPECT_FALSE(frame.Modified()) << (web ? "web" : "desktop");
    EXPECT_EQ(frame.TabCaption(), caption);
    EXPECT_FALSE(form.windowTitle().contains(QLatin1Char('*'))) << form.windowTitle();
  }
}

// A fresh profile: the settings as their first load leaves them, the
// proposed folder the personal fonts folder. Ctrl+Shift+E and OK export
// there, with no refusal, and the project stays unmodified.
TEST_F(MainFormExport, AFreshProfilesFirstExportGoesIntoTheProposedFolder) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  qmtest::TSavedAppSettings saved;
  const QString personal = TSystemUtils::PersonalFontsFolder();
  QDir(personal).removeRecursively();
  QFile::remove(TSystemUtils::GetSettingsFolder() + QStringLiteral("/settings.json"));
  AppSettings().SaveDialogInitialDirNew.clear();
  AppSettings().OpenDialogInitialDir.clear();
  AppSettings().LoadFromFile();
  ASSERT_EQ(AppSettings().SaveDialogInitialDirNew, personal);
  ASSERT_TRUE(QFileInfo(personal).isDir());

  TMainFormQuillmark form({});
  form.resize(1000, 700);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(form.OpenFontFile(kDejaVu, -1));
  QApplication::processEvents();
  TFrameFont& frame = form.ActiveFontPanel()->Frame();
  ASSERT_FALSE(frame.Modified());

  // Messages are written down and answered; only the export's warnings are
  // expected. The settings are answered with OK the first time and cancelled
  // after, so a refusal that asks again ends the command.
  qmtest::TMessages messages;
  QString proposed;
  int shown = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* settings = qobject_cast<TExportSettingsForm*>(QApplication::activeModalWidget());
    if (!settings || !settings->isVisible()) return;
    if (++shown == 1) {
      proposed = settings->Desktop.edOutputPath->text();
      QTest::mouseClick(settings->btnOk, Qt::LeftButton);
    } else {
      settings->btnCancel->click();
    }
  });
  answer.start(20);
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.UpdateMenuItems();
  ASSERT_TRUE(form.Action(QStringLiteral("acFileExportTTF"))->isEnabled());
  // Where the keys go: the widget with the focus, as for the user.
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &form, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  // The file named after the family and style, in the proposed folder.
  const QString target = personal + QStringLiteral("/DejaVu Sans-Book.ttf");
  EXPECT_TRUE(qmtest::WaitUntil([&] { return QFileInfo::exists(target) || shown > 1; }, 60000));
  answer.stop();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(proposed, target);
  EXPECT_EQ(messages.Seen, QStringList{QDir::toNativeSeparators(target) + QStringLiteral(" was exported with warnings:\n") +
                                       QString::fromUtf8(kDejaVuExportWarnings)});
  EXPECT_EQ(QDir(personal).entryList(QDir::Files), QStringList{"DejaVu Sans-Book.ttf"});
  EXPECT_FALSE(frame.Modified());
  EXPECT_FALSE(frame.TabCaption().endsWith(QLatin1Char('*'))) << frame.TabCaption();

  QProcess ots;
  ots.start(QStringLiteral("ots-sanitize"), {target});
  if (!ots.waitForFinished(60000)) GTEST_SKIP() << "ots-sanitize is not installed";
  EXPECT_EQ(ots.exitCode(), 0) << ots.readAllStandardError().toStdString();
  form.CloseAllFontPanels(false, true);
}

TEST_F(MainFormExport, AStoredFolderInsideAFontsFolderIsRefusedAndAskedAgain) {
  TMainFormQuillmark form({});
  form.NewProject();
  TFrameFont& frame = form.ActiveFontPanel()->Frame();
  TTrueTypeFontManager& manager = *frame.FontManager();
  TFailureRecordingUIService ui;
  manager.SetUIService(&ui);
  // As an older project may hold it.
  manager.Project().ExportSettings().WriteString(QStringLiteral("options.ttf"), QStringLiteral("path"),
                                                 QStringLiteral("/usr/share/fonts"));
  const QString out = fFolder.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  AnswerExportSettings(out);
  ASSERT_TRUE(form.ExportDesktopFont(&frame, false)) << ui.Log.join("\n") << fSettingsShown;
  QApplication::processEvents();
  EXPECT_EQ(fSettingsShown, 1);
  EXPECT_EQ(ui.Requests(QStringLiteral("message")),
            QStringList{"message: Cannot export fonts into the fonts folder. If you want to install your font, please "
                        "select Install Font from the Font menu"});
  EXPECT_FALSE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST_F(MainFormExport, TheDesignspaceTargetRefusesAFontsFolderUntilAnotherIsChosen) {
  TMainFormQuillmark form({});
  form.NewProject();
  TTrueTypeFontManager& manager = *form.ActiveFontPanel()->Frame().FontManager();
  TFailureRecordingUIService ui;
  manager.SetUIService(&ui);
  QString folder, name = QStringLiteral("x.designspace");
  ui.Choices = {QStringLiteral("/usr/share/fonts/x.designspace"), fFolder.filePath(QStringLiteral("y.designspace"))};
  ASSERT_TRUE(form.ChooseExportTarget(manager, folder, name, 7, true));
  EXPECT_EQ(folder, fFolder.path());
  EXPECT_EQ(name, QStringLiteral("y.designspace"));
  EXPECT_EQ(ui.Requests(QStringLiteral("file")).size(), 2);
  EXPECT_EQ(ui.Requests(QStringLiteral("message")).size(), 1);
  // Cancelled after a refusal: false.
  ui.Choices = {QStringLiteral("/usr/share/fonts/x.designspace"), QString()};
  EXPECT_FALSE(form.ChooseExportTarget(manager, folder, name, 7, true));
}

TEST_F(MainFormExport, AProjectSavedFromTheWindowReopensWithTheSameDocument) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TMainFormQuillmark form({});
  ASSERT_TRUE(form.OpenFontFile(kDejaVu, -1));
  TFrameFont& frame = form.ActiveFontPanel()->Frame();
  TFailureRecordingUIService ui;
  frame.FontManager()->SetUIService(&ui);
  const QString project = fFolder.filePath(QStringLiteral("dejavu.qmp"));
  ui.Choices = {project};
  ASSERT_TRUE(form.SaveToProject(&frame, false));
  const QByteArray saved = qmtest::FontBlockBytes(frame.FontManager()->FontContainer());
  // Closed first: a project open already would only be shown again.
  ASSERT_TRUE(form.CloseAllFontPanels(false, true));
  ASSERT_TRUE(form.OpenFontFile(project, -1));
  ASSERT_EQ(form.FontPanelCount(), 1);
  TFrameFont& reopened = form.ActiveFontPanel()->Frame();
  EXPECT_EQ(qmtest::FontBlockBytes(reopened.FontManager()->FontContainer()), saved);
  EXPECT_FALSE(reopened.Modified());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST_F(MainFormExport, ANewProjectStartsFromTheTemplateOfItsStyle) {
  const std::pair<TFontSubfamilyStyle, const char*> names[] = {
      {TFontSubfamilyStyle::fsfsRegular, "UnicodeRegular.ttf"}, {TFontSubfamilyStyle::fsfsItalic, "UnicodeItalic.ttf"},
      {TFontSubfamilyStyle::fsfsBold, "UnicodeBold.ttf"}, {TFontSubfamilyStyle::fsfsBoldItalic, "UnicodeBoldItalic.ttf"}};
  for (const auto& [style, name] : names) EXPECT_EQ(NewProjectTemplateName(style), QString::fromLatin1(name));
  TMainFormQuillmark form({});
  // Bold Italic: the template's slanted glyphs, its 96 glyphs.
  form.NewProject(QStringLiteral("Mine"), TFontSubfamilyStyle::fsfsBoldItalic, false, true);
  form.NewProject(QStringLiteral("Mine"), TFontSubfamilyStyle::fsfsRegular, false, true);
  form.NewProject(QStringLiteral("Mine"), TFontSubfamilyStyle::fsfsRegular, true, false);
  ASSERT_EQ(form.FontPanelCount(), 3);
  auto glyph = [&](int aPanel, const char* aName) {
    TFontContainer& font = form.FontPanel(aPanel)->Frame().FontManager()->FontContainer();
    TGlyphContainer* g = nullptr;
    font.GlyphByName(QString::fromLatin1(aName), g);
    return g;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form.FontPanel(i)->Frame().FontManager()->FontContainer().Count(), 96) << i;
  ASSERT_TRUE(glyph(0, "l") && glyph(1, "l") && glyph(2, "l"));
  auto inkWidth = [&](int aPanel) {
    TFontContainer& font = form.FontPanel(aPanel)->Frame().FontManager()->FontContainer();
    const TDoubleRect box = glyph(aPanel, "l")->BoundingBoxInk(font.LayerInstance().Layer());
    return box.Right - box.Left;
  };
  // The slanted "l" leans: its ink is wider than the upright one's stroke.
  EXPECT_GT(inkWidth(0), inkWidth(1) + 100);
  EXPECT_GT(inkWidth(1), 50);
  // Without outlines the glyphs stay, empty.
  EXPECT_EQ(inkWidth(2), 0);
}

// File > Export tells what the export changed or left out, in one box naming
// the file it wrote: the glyph of incompatible masters written without
// variations, the palette types and labels of a CPAL version 1, the tables
// of DejaVu Sans it leaves out or keeps to. A font it writes as it is
// exports without a box. TrueType outlines, the cubic designspace's too.
TEST_F(MainFormExport, TheExportsWarningsAreShownInOneBoxNamingTheFile) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  QString skip;
  const QString peers = qmtest::OutputPath(QStringLiteral("dspeercases"));
  qmtest::MakeSharedFixtures(QStringLiteral("ufo/make_designspace_peer_cases.py"), peers, skip);
  ASSERT_TRUE(skip.isEmpty()) << skip;
  const struct {
    QString Path;
    const char* Line;
  } cases[] = {
      {peers + QStringLiteral("/Incompatible/Incompatible.designspace"),
       "The masters of glyph \"S.closed\" are not compatible (Bold: 2 contours, the default master 1); it is written "
       "without variations."},
      {qmtest::FixturePath(QStringLiteral("cpal/cpal_v1.ttf")),
       "The palette types and labels of CPAL version 1 are not written."},
      {kDejaVu, kDejaVuExportWarnings},
      {qmtest::FixturePath(QStringLiteral("notdef/box.ttf")), nullptr},
  };
  TMainFormQuillmark form({});
  qmtest::TMessages messages;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    ASSERT_TRUE(QFileInfo::exists(c.Path));
    ASSERT_TRUE(form.OpenFontFile(c.Path, -1));
    TTrueTypeFontManager& manager = *form.ActiveFontPanel()->Frame().FontManager();
    const QString out = fFolder.filePath(QFileInfo(c.Path).completeBaseName());
    QDir().mkpath(out);
    TMemIniFileEx& settings = manager.Project().ExportSettings();
    settings.WriteString(exportsettings::DesktopSection(), exportsettings::Folder(), out);
    settings.WriteInteger(exportsettings::DesktopSection(), exportsettings::OutlineFormat(),
                          exportsettings::kOutlineTrueType);
    // The glyphs' own names, whatever reference data the process holds.
    settings.WriteInteger(exportsettings::DesktopSection(), exportsettings::GlyphNames(),
                          int32_t(TGlyphNameStyle::gnsProduction));
    // As a project saved with its export folder: closing asks nothing.
    manager.Project().ClearDirtyAfterLoad();
    manager.UndoRedoRepeat().ClearModifiedProperty();
    messages.Seen.clear();
    form.Action(QStringLiteral("acFileExportTTF"))->trigger();
    const QStringList written = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1) << messages.Seen.join(QLatin1Char('\n'));
    const QString file = QDir::toNativeSeparators(QDir(out).filePath(written.front()));
    EXPECT_EQ(messages.Seen, c.Line ? QStringList{file + QStringLiteral(" was exported with warnings:\n") +
                                                  QString::fromUtf8(c.Line)}
                                    : QStringList());
  }
  form.CloseAllFontPanels(false, true);
}

}  // namespace
}  // namespace qm
