// Saving, exporting and the web test page through a font manager.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <map>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "export/ttfautohintrunner.h"
#include "export/webfontdemo.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/fontoptions.h"
#include "platform/folders.h"
#include "support/fontdatasuite.h"
#include "support/makerlinks.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "platform/localization.h"

using namespace qm;

namespace {

// Builds the font most tests save: an empty .notdef, a triangular A at U+0041 and a square o at
// U+006F. In each entry the width follows the name, then the outline points with their on-curve
// flags, then the code points.
QByteArray SmallFont() {
  return qmtest::MiniFont({{".notdef", 500, {}, {}},
                           {"A", 600, {{{10, 0, true}, {300, 700, true}, {590, 0, true}}}, {0x41}},
                           {"o", 500, {{{50, 0, true}, {50, 500, true}, {450, 500, true}, {450, 0, true}}}, {0x6F}}});
}

// A UI service whose progress dialog is cancelled before the work starts.
class TCancellingUI : public qmtest::TRecordingUIService {
 public:
  // The caption is logged with the same prefix the tests query on the recording service, but
  // aThread is never started, so whatever work it carries does not happen. The aborted status is
  // all the caller gets back.
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override {
    Log << QStringLiteral("progress: ") + aCaption;
    TActionStatus status;
    status.Abort();
    (void)aThread;
    return status;
  }
};

// googletest builds a new fixture for each test, so every test starts with its own empty folder,
// an empty log and a manager holding a freshly loaded SmallFont.
class FontSave : public qmtest::FontDataSuite {
 protected:
  // The UI service is set before the font is loaded, so the manager has it from its first action.
  // A failed assertion here makes googletest skip the test body, and no test runs on a manager
  // without a font.
  void SetUp() override {
    manager.SetUIService(&ui);
    TMemoryStream stream(SmallFont());
    ASSERT_TRUE(manager.LoadFontFromStreamEx(stream).IsSuccess());
  }
  // The autohint configuration and the WOFFTest folder lie in the settings folder, not in dir, so
  // they would outlive the test that wrote them and change later ones. Removing them when they do
  // not exist does nothing.
  void TearDown() override {
    QFile::remove(TTTFAutoHintRunner::ConfigFileName());
    QDir(platform::SettingsFolder() + QStringLiteral("/WOFFTest")).removeRecursively();
  }
  // A reference into the project of this fixture's manager: what a test writes here steers the
  // next export of that manager only. A test that creates a second manager has to write to that
  // one's own project.
  TMemIniFileEx& Settings() { return manager.Project().ExportSettings(); }

  QTemporaryDir dir;
  // Declared before manager and therefore destroyed after it, so the pointer handed over in SetUp
  // stays valid while the manager is torn down.
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;
};

}  // namespace

TEST_F(FontSave, ProjectSaveKeepsTheOldFileAsBackupAndClearsTheModifiedMark) {
  const QString path = dir.filePath(QStringLiteral("Mini.qmp"));
  const QString backup = dir.filePath(QStringLiteral("Mini.bck"));
  manager.Project().SetFileName(path);
  // Never saved: nothing to back up.
  ASSERT_TRUE(manager.SaveFontToProject(true));
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_FALSE(QFileInfo::exists(backup));
  const QByteArray first = qmtest::ReadFile(path);

  // The new name makes the second save differ from the first. Without it the comparison of the
  // project file with the first bytes could not tell a new file from an untouched one.
  manager.FontContainer().GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Renamed"));
  manager.UndoBeginUpdate(QStringLiteral("Rename"));
  // The step needs an item to count as a change, but nothing is undone here, so its restore action
  // is left empty. The assertion after the step makes sure the mark was set before the save is
  // expected to clear it.
  manager.UndoRedoRepeat().Add([](TUndoRedoRepeatItem*, TMemoryStream&) {});
  manager.EndUndoStep();
  ASSERT_TRUE(manager.UndoRedoRepeat().Modified());
  ASSERT_TRUE(manager.SaveFontToProject(true));
  EXPECT_FALSE(manager.UndoRedoRepeat().Modified());
  // The backup has to match the first save byte for byte: it is the former project file, not a
  // second copy of the new one.
  EXPECT_EQ(qmtest::ReadFile(backup), first);
  EXPECT_NE(qmtest::ReadFile(path), first);
  EXPECT_EQ(ui.Requests(QStringLiteral("progress: ")).last(), QStringLiteral("progress: Saving font project"));
}

// The progress captions are the manager's translatable texts: a translation
// reaches the dialog.
TEST_F(FontSave, ProgressCaptionsFollowTheTranslation) {
  manager.Project().SetFileName(dir.filePath(QStringLiteral("Mini.qmp")));
  TLocalizationManager::Instance().SetTranslations(
      QStringLiteral("de"), {{QStringLiteral("Dialogs.SaveFontProject"), QStringLiteral("Schriftprojekt speichern")}},
      {});
  // The result is kept instead of asserted at once. The translations belong to a shared instance,
  // and an assertion that left the test here would leave German texts active for the tests after
  // it.
  const bool saved = manager.SaveFontToProject(false);
  TLocalizationManager::Instance().SetTranslations(QStringLiteral("en"), {}, {});
  ASSERT_TRUE(saved);
  EXPECT_EQ(ui.Requests(QStringLiteral("progress: ")).last(), QStringLiteral("progress: Schriftprojekt speichern"));
}

// The three saves share one folder and one log. The last progress entry therefore belongs to the
// save just made, and the folder listing at the end covers all of them together.
TEST_F(FontSave, UfoDesignspaceAndGlyphsSavesRunTheirThreads) {
  const QString ufo = dir.filePath("Mini.ufo");
  EXPECT_TRUE(manager.SaveFontToUFO(ufo));
  EXPECT_EQ(ui.Requests(QStringLiteral("progress: ")).last(), QStringLiteral("progress: Exporting font as UFO"));
  for (const char* file : {"metainfo.plist", "fontinfo.plist", "glyphs/contents.plist", "lib.plist",
                           "layercontents.plist", "features.fea"})
    EXPECT_TRUE(QFileInfo::exists(ufo + QLatin1Char('/') + QLatin1String(file))) << file;
  EXPECT_TRUE(manager.SaveFontToDesignspace(dir.filePath("Mini.designspace")));
  EXPECT_EQ(ui.Requests(QStringLiteral("progress: ")).last(), QStringLiteral("progress: Exporting font as designspace"));
  // The name of the master's UFO is not fixed by the test, so it is read from the folder. A font
  // without axes has to give exactly one.
  const QStringList masters = QDir(dir.filePath("masters")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(masters.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("masters/" + masters[0] + "/fontinfo.plist"))) << masters[0].toStdString();
  EXPECT_TRUE(manager.SaveFontToGlyphs(dir.filePath("a.glyphs")));
  EXPECT_EQ(ui.Requests(QStringLiteral("progress: ")).last(), QStringLiteral("progress: Exporting font as Glyphs"));
  // SmallFont gives none of the three exports anything to warn about, so no message box may
  // appear.
  EXPECT_TRUE(ui.Requests(QStringLiteral("message: ")).isEmpty());
  EXPECT_TRUE(qmtest::ReadFile(dir.filePath("a.glyphs")).startsWith("{\r\n.formatVersion = 3;\r\n"));
  // The full listing also catches temporary or backup files left beside the results. Sorting by
  // name is case-sensitive, which puts the capital M before the small a.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name),
            (QStringList{"Mini.designspace", "Mini.ufo", "a.glyphs", "masters"}));
}

// The UFO and designspace exports run on a worker thread: what they changed
// is told once they end, naming the target.
TEST_F(FontSave, UfoAndDesignspaceWarningsAreShown) {
  // 12 lies above the range of 1 to 9, so the exports have to write 9 and say so.
  manager.FontContainer().GetDefaultVarInstance().WidthClass = 12;
  const QString ufo = dir.filePath("Wide.ufo");
  ASSERT_TRUE(manager.SaveFontToUFO(ufo));
  const QString warning = QStringLiteral("openTypeOS2WidthClass 12 is outside 1 to 9; written as 9");
  EXPECT_EQ(ui.Requests(QStringLiteral("message: ")),
            QStringList{QStringLiteral("message: %1 was exported with warnings:\n%2").arg(QDir::toNativeSeparators(ufo), warning)});
  // Emptied so that the one message counted below can only come from the designspace export.
  ui.Log.clear();
  const QString designspace = dir.filePath("Wide.designspace");
  ASSERT_TRUE(manager.SaveFontToDesignspace(designspace));
  const QStringList messages = ui.Requests(QStringLiteral("message: "));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(
      QStringLiteral("message: %1 was exported with warnings:\n").arg(QDir::toNativeSeparators(designspace))))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(warning)) << messages[0].toStdString();
}

TEST_F(FontSave, WebExportWritesBothFormsThatTheCheckersAccept) {
  Settings().WriteString(QStringLiteral("options.woff"), QStringLiteral("filename"), dir.filePath("Mini.woff"));
  // With 0 the export writes both forms. The second takes its name from the first: Mini.woff gives
  // Mini.woff2 in the same folder.
  Settings().WriteInteger(QStringLiteral("options.woff"), QStringLiteral("versions"), 0);
  ASSERT_TRUE(manager.ExportFontWoff());
  EXPECT_FALSE(manager.LastExportHintingFailed());
  const QString woff = dir.filePath("Mini.woff"), woff2 = dir.filePath("Mini.woff2");
  ASSERT_TRUE(QFileInfo::exists(woff));
  ASSERT_TRUE(QFileInfo::exists(woff2));
  const QString ots = qmtest::InstalledTool(QStringLiteral("ots-sanitize"));
  const QString decompress = qmtest::InstalledTool(QStringLiteral("woff2_decompress"));
  // The skip comes after the checks that both files exist, so those still count on a machine
  // without the tools.
  if (ots.isEmpty() || decompress.isEmpty()) GTEST_SKIP() << "opentype-sanitizer or woff2 is not installed";
  for (const QString& file : {woff, woff2}) {
    QString output;
    EXPECT_EQ(qmtest::RunProgram(ots, {file}, &output), 0) << file.toStdString() << output.toStdString();
  }
  QString output;
  EXPECT_EQ(qmtest::RunProgram(decompress, {woff2}, &output), 0) << output.toStdString();
}

// The font exports run on a worker thread too: what they left out is told
// once they end, in one box naming the file, or the folder of the WOFF and
// WOFF2 forms; the .glyphs export tells its own. Nothing to tell, no box.
TEST_F(FontSave, TheFontExportsWarningsAreShownNamingWhatTheyWrote) {
  Settings().WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), dir.filePath("Mini.ttf"));
  Settings().WriteString(QStringLiteral("options.woff"), QStringLiteral("filename"), dir.filePath("Mini.woff"));
  Settings().WriteInteger(QStringLiteral("options.woff"), QStringLiteral("versions"), 0);
  ASSERT_TRUE(manager.ExportFontDesktop());
  // The baseline: with nothing dropped the export succeeds without a box, so the boxes below are
  // due to the entry added next.
  EXPECT_EQ(ui.Requests(QStringLiteral("message: ")), QStringList());
  // The entry is added by hand, as SmallFont has no such table. It stays in the container, so both
  // exports in the loop have to report it.
  manager.FontContainer().DroppedTables() << QStringLiteral("FFTM");
  const QString line = QStringLiteral("The table \"FFTM\" of the source font was left out: the program does not keep it.");
  // Web selects the export and Named is the path its box has to show: the file for the desktop
  // font, the folder for the web forms, which are two files.
  const struct {
    bool Web;
    QString Named;
  } cases[] = {{false, dir.filePath("Mini.ttf")}, {true, dir.path()}};
  for (const auto& c : cases) {
    ui.Log.clear();
    ASSERT_TRUE(c.Web ? manager.ExportFontWoff() : manager.ExportFontDesktop());
    EXPECT_EQ(ui.Requests(QStringLiteral("message: ")),
              QStringList{QStringLiteral("message: %1 was exported with warnings:\n%2").arg(QDir::toNativeSeparators(c.Named), line)});
  }

  // A second manager with a font of its own, so the table dropped above plays no part in this
  // export. It shares the UI service, which is why the log is cleared before saving.
  TTrueTypeFontManager glyphs;
  glyphs.SetUIService(&ui);
  ASSERT_TRUE(glyphs.LoadFontFromFile(qmtest::FixturePath(QStringLiteral("glyphs/marks3.glyphs"))).IsSuccess());
  TGlyphContainer* v = nullptr;
  ASSERT_TRUE(glyphs.FontContainer().GlyphByName(QStringLiteral("V"), v));
  glyphs.FontContainer().BeginUpdate();
  // A feature file does not allow # in a glyph name, so this rename provokes the warning expected
  // below.
  v->SetName(QStringLiteral("V#1"));
  glyphs.FontContainer().EndUpdate(true);
  ui.Log.clear();
  const QString file = dir.filePath("marks.glyphs");
  ASSERT_TRUE(glyphs.SaveFontToGlyphs(file));
  const QStringList told = ui.Requests(QStringLiteral("message: "));
  // Exactly one box: the .glyphs export shows its warnings itself, and they must not be shown a
  // second time when the save ends.
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("message: %1 was exported with warnings:\n").arg(QDir::toNativeSeparators(file))))
      << told[0].toStdString();
  EXPECT_TRUE(told[0].contains(QStringLiteral("Glyph \"V#1\" has a name a feature file cannot spell"))) << told[0].toStdString();
}

TEST_F(FontSave, AFailedAutohintIsShownAndTold) {
  QDir().mkpath(platform::SettingsFolder());
  // The configured path lies in a folder that does not exist, so the hinter fails in the same way
  // whether or not the machine has ttfautohint installed.
  qmtest::WriteFile(TTTFAutoHintRunner::ConfigFileName(),
                    ("[autohinting]\nprogram=" + dir.filePath("none/ttfautohint") + "\n").toUtf8());
  Settings().WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), dir.filePath("Mini.ttf"));
  Settings().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("hinting"), 1);
  // With no forum configured the failure is told; with one, the forum is offered.
  for (const bool forum : {false, true}) {
    // The links hold for one pass of the loop. An empty byte array is the case without a forum,
    // and the JSON text supplies one under "support".
    qmtest::TMakerLinks links(forum ? QByteArray(R"({"support": "https://forum.fonts.test/"})") : QByteArray());
    ui.Log.clear();
    // A failed autohint does not fail the export: the font is still written, and only
    // LastExportHintingFailed and the box tell of it.
    ASSERT_TRUE(manager.ExportFontDesktop());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Mini.ttf")));
    EXPECT_TRUE(manager.LastExportHintingFailed());
    const QString asked = QStringLiteral("ask: "), message = QStringLiteral("message: ");
    // The same text arrives either as a question or as a message. The check after it makes sure
    // that the other kind was not shown as well.
    const QStringList told = ui.Requests(forum ? asked : message);
    ASSERT_EQ(told.size(), 1) << forum;
    EXPECT_TRUE(told[0].endsWith(QStringLiteral("(FFFFFFFF) ttfautohint not found"))) << forum;
    EXPECT_EQ(ui.Requests(forum ? message : asked).size(), 0) << forum;
  }
}

TEST_F(FontSave, ACancelledTestExportLeavesNoFile) {
  TCancellingUI cancelling;
  manager.SetUIService(&cancelling);
  // The export raises the counter before it builds the name: 41 becomes 42, and 10000 + 42 gives
  // QM10042. The number stays used after the cancel, as the last check shows.
  AppSettings().FontTestID = 41;
  const TActionStatus status = manager.TestFontDesktop();
  EXPECT_EQ(status.fResult, TActionResult::arCancelled);
  EXPECT_TRUE(manager.LastTestFontFile().endsWith(QStringLiteral("/QM10042.ttf")));
  EXPECT_FALSE(QFileInfo::exists(manager.LastTestFontFile()));
  // The folder made for the test font has to go too, not just the file. The path is still reported
  // after the cancel, while the font name stays empty.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(manager.LastTestFontFile()).absolutePath()));
  EXPECT_TRUE(manager.LastTestFontName().isEmpty());
  EXPECT_EQ(AppSettings().FontTestID, 42);
}

TEST_F(FontSave, WebTestPageFromATemplate) {
  const QString data = platform::SettingsFolder() + QStringLiteral("/WOFFTest");
  QDir().mkpath(data);
  // Each placeholder between percent signs is filled in by the export. %FONTNAME% stands both in
  // the title and inside a script string, so the font name has to be harmless in both places.
  qmtest::WriteFile(data + "/wofftest.html",
                    "<html><head><title>%FONTNAME%</title>\n<style>@font-face {\n%FONTSOURCE%\n}</style>\n"
                    "<script>var name = '%FONTNAME%'; var axes = %AXES%; var instances = %INSTANCES%;\n"
                    "var symbol = %SYMBOLFONT%, color = %COLORFONT%, dir = %INITIALDIR%;\n"
                    "var preview = [%PREVIEWTEXT%]; var features = [%OTFEATURES%];</script></head></html>\n");
  // Lines starting with a semicolon and empty lines are dropped, which leaves one preview line.
  // Its quotes and its script end tag have to be escaped.
  qmtest::WriteFile(data + "/preview.txt", "; a comment\nSay \"hi\" </script>\n\n; the end\n");
  qmtest::WriteFile(data + "/wofftest.js", "// js");
  qmtest::WriteFile(data + "/wofftest.css", "/* css */");
  // The name holds a double quote, a script end tag and an apostrophe, each of which could end the
  // string or the script it is put into.
  manager.FontContainer().GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Evil\"</script>'"));
  Settings().WriteInteger(QStringLiteral("options.woff"), QStringLiteral("versions"), 0);
  ASSERT_TRUE(manager.TestFontWOFF().IsSuccess());
  const QString page = manager.LastTestPage();
  ASSERT_FALSE(page.isEmpty());
  const QFileInfo info(page);
  const QString base = info.completeBaseName();
  EXPECT_TRUE(base.startsWith(QStringLiteral("QM")));
  for (const QString& beside : {base + ".woff", base + ".woff2", QStringLiteral("wofftest.js"), QStringLiteral("wofftest.css")})
    EXPECT_TRUE(QFileInfo::exists(info.absolutePath() + "/" + beside)) << beside.toStdString();
  EXPECT_EQ(ui.Requests(QStringLiteral("url: ")), QStringList{"url: " + QUrl::fromLocalFile(page).toString()});

  const QByteArray bytes = qmtest::ReadFile(page);
  // The page starts with the three bytes of the UTF-8 byte order mark, which are cut off below
  // before the text is decoded.
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(bytes.endsWith("</html>\r\n"));
  // Equal counts mean that no line feed stands without a carriage return, although the template
  // was written with bare line feeds.
  EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
  const QString text = QString::fromUtf8(bytes.mid(3));
  const QString name = QStringLiteral("'Evil\\\"\\x3C/script>\\''");
  // Once in the title and once in the script. With the surrounding apostrophes, as in name, it
  // occurs in the script alone.
  EXPECT_EQ(text.count(QStringLiteral("Evil\\\"\\x3C/script>\\'")), 2) << text.toStdString();
  EXPECT_EQ(text.count(name), 1);
  // The font name and the preview line each brought in an end tag. Both now begin with \x3C, which
  // a script string reads as the less-than sign but the HTML parser does not take for a tag.
  EXPECT_EQ(text.count(QStringLiteral("</script>")), 1);  // the template's own
  EXPECT_TRUE(text.contains(QStringLiteral("var axes = {}; var instances = {};")));
  // WOFF2 comes first because a browser takes the first source whose format it supports.
  EXPECT_TRUE(text.contains("        src: url('" + base + ".woff2') format('woff2'),\r\n             url('" + base +
                            ".woff') format('woff');"));
  EXPECT_TRUE(text.contains(QStringLiteral("var preview = [\r\n        \"Say \\\"hi\\\" \\x3C/script>\"\r\n];")));
  EXPECT_TRUE(text.contains(QStringLiteral("var symbol = false, color = false, dir = \"LTR\";")));
}

TEST_F(FontSave, AxesAndInstancesAsScriptObjects) {
  TFontContainer& doc = manager.FontContainer();
  EXPECT_EQ(TWebFontDemo::AxesText(doc), QStringLiteral("{}"));
  EXPECT_EQ(TWebFontDemo::InstancesText(doc), QStringLiteral("{}"));
  doc.VarInstances().Reset();
  TVariationAxis* axis = doc.AddVariationAxis(-1, false);
  axis->AxisTag = TTag("wght");
  axis->Names.SetDefaultName(QStringLiteral("Wei'ght"));
  axis->minValue = 100;
  axis->defaultValue = 400;
  // The fraction checks that 900.5 keeps its decimals while whole values such as 400 are written
  // without any.
  axis->maxValue = 900.5;
  TVarInstance* bold = doc.AddVarInstance();
  bold->StyleName.SetDefaultName(QStringLiteral("Bold</script>"));
  bold->SetInclude(true);
  // Coordinates are held by slot, not by tag. With one axis, slot 0 is the weight.
  bold->Coordinates.SetItems(0, 700);
  TVarInstance* hidden = doc.AddVarInstance();
  hidden->StyleName.SetDefaultName(QStringLiteral("Hidden"));
  // An instance that is not included must be missing from the text, so only Bold is expected
  // below.
  hidden->SetInclude(false);
  EXPECT_EQ(TWebFontDemo::AxesText(doc),
            QStringLiteral("{\r\n        'wght': {name: 'Wei\\'ght', value: 400, min: 100, max: 900.5}\r\n      }"));
  EXPECT_EQ(TWebFontDemo::InstancesText(doc),
            QStringLiteral("{\r\n        'Bold\\x3C/script>': {\r\n          'wght': 700\r\n        }\r\n      }"));
  // An axis the export left unused (a pinned discrete one) holds no slot:
  // the weight after it still reads its own.
  TVariationAxis* ital = doc.AddVariationAxis(0, false);
  ital->AxisTag = TTag("ital");
  ital->maxValue = 1;
  // The new axis was added at index 0, so Bold now reads 1 for ital in slot 0 and 700 for wght in
  // slot 1.
  bold->Coordinates.SetItems(0, 1);
  doc.VarInstances().DeleteVariationAxis(ital->LocationIndex());
  // Deleting ital's slot brings 700 back to slot 0, while the axis itself stays in the list,
  // marked unused. InstancesText has to pass over it without counting a slot, or it would look for
  // the weight in slot 1.
  ital->axisUsed = false;
  EXPECT_EQ(TWebFontDemo::InstancesText(doc),
            QStringLiteral("{\r\n        'Bold\\x3C/script>': {\r\n          'wght': 700\r\n        }\r\n      }"));
}

// A folder export writes one whole font after another; when a later one
// fails, the fonts it finished stay, as they were written.
TEST_F(FontSave, AFolderExportThatFailsKeepsTheFontsItFinished) {
  TTrueTypeFontManager variable;
  variable.SetUIService(&ui);
  ASSERT_TRUE(variable.LoadFontFromFile(qmtest::FixturePath(QStringLiteral("variable/stataxes.ttf"))).IsSuccess());
  const QString folder = dir.filePath(QStringLiteral("masters"));
  ASSERT_TRUE(QDir().mkpath(folder));
  TMemIniFileEx& settings = variable.Project().ExportSettings();
  settings.WriteInteger(exportsettings::DesktopSection(), exportsettings::Instances(), 1);  // one font per master
  settings.WriteString(exportsettings::DesktopSection(), exportsettings::Folder(), folder);
  // The export runs again and again into the same folder, so files already there are to be
  // replaced.
  settings.WriteInteger(exportsettings::DesktopSection(), exportsettings::ExistingFiles(),
                        int32_t(TExistingFileAction::efaOverwrite));
  ASSERT_TRUE(variable.ExportFontDesktop()) << ui.Log.join('\n').toStdString();
  const QStringList files = QDir(folder).entryList(QDir::Files);
  // With a single file there would be no earlier font to keep when a later one fails.
  ASSERT_GE(files.size(), 2) << files.join(' ').toStdString();
  // A font's tables, its head without the time it was written and the
  // checksums that follow from it.
  const auto tables = [&](const QString& aFile) {
    std::map<QByteArray, QByteArray> result;
    for (qmtest::SfntTable& table : qmtest::ReadSfntTables(qmtest::ReadFile(QDir(folder).filePath(aFile)))) {
      // In the head table, bytes 8 to 11 hold the checksum adjustment, which depends on the whole
      // file, and bytes 28 to 35 the modification time. Both are zeroed so that two exports of the
      // same font compare equal. The size check covers the last byte touched, as 28 + 8 = 36.
      if (table.Tag == "head" && table.Data.size() >= 36) {
        table.Data.replace(8, 4, QByteArray(4, '\0'));
        table.Data.replace(28, 8, QByteArray(8, '\0'));
      }
      result[table.Tag] = table.Data;
    }
    return result;
  };
  // The tables of the complete export are read before the loop deletes the files. They are the
  // measure for whatever a failed export leaves.
  std::map<QString, std::map<QByteArray, QByteArray>> whole;
  for (const QString& file : files) whole[file] = tables(file);

  // Each output in turn is blocked by a folder in its place.
  bool keptAny = false;
  for (const QString& blocked : files) {
    // Everything is deleted first, so a file found after the failed export was written by that
    // export and not by an earlier one.
    for (const QString& file : files) QDir(folder).remove(file);
    // A folder with the output's name keeps a file from being created there, so the export fails
    // at just this font.
    ASSERT_TRUE(QDir(folder).mkdir(blocked));
    EXPECT_FALSE(variable.ExportFontDesktop()) << blocked.toStdString();
    for (const QString& kept : QDir(folder).entryList(QDir::Files)) {
      keptAny = true;
      // A file name the complete export did not produce would find an empty map here and fail the
      // comparison too.
      EXPECT_TRUE(tables(kept) == whole[kept]) << kept.toStdString();
    }
    // The name has to be free again before the next pass, which expects to fail at another file.
    QDir(folder).rmdir(blocked);
  }
  // Blocking the first font written may leave nothing to compare, so a pass without files is no
  // failure. Some pass has to keep one, though, or the comparison above would never have run.
  EXPECT_TRUE(keptAny) << "every failed export took its finished fonts with it";
}
