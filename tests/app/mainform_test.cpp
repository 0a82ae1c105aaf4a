// The main window offscreen: the open-files queue, opening fonts and
// collections, tabs and closing, the action states, the undo menus, the
// placement and layout kept between runs.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QMenu>
#include <QProcess>
#include <QMap>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <csignal>

#include "actions/fontactions.h"
#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "app/newtruetypefontfrm.h"
#include "app/mainform.transform.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/ravl.recentfiles.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.numbers.h"
#include "overview/categorytree/categorytree.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "foundation/gui/widewarningfrm.h"
#include "panels/frames.fontproperties.h"
#include "platform/registry.h"
#include "platform/registryvalues.h"
#include "platform/widgets/messagedialog.h"
#include "support/fontfiles.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/forms.placement.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"
#include "uicommon/activeforminfo.h"

namespace qm {
namespace {

using namespace qmtest;

using qmtest::kNoto;
using qmtest::kDejaVu;
// Drives the main window from its command line to its shutdown: the queue of files, opening and
// closing fonts, menus and action states, undo, and what is kept between runs. The fixture resets
// the program-wide settings and the layout file, and its Make() builds and shows the window that a
// test works on. Files and switches enter through ProcessArguments() or QueueFile() and are acted
// on by ProcessQueue(), while OpenFontFile() opens a font directly. Message boxes and modal
// dialogs are answered by recorders and handlers, which have to be in place before the call that
// raises them. Tests that need another scale, other screens or the real program run it in a second
// process.
QString CollectionFixture() { return QStringLiteral(QM_TEST_FIXTURES_DIR "/collection/three.ttc"); }

using qmtest::TMessages;

// Owns the window and the state around it. Settings, recent files and the stored session belong to
// the whole process, so they are reset here and not in the tests.
struct MainForm : ::testing::Test {
  // These values must be in place before Make(), because the window reads its settings and layout
  // while it is made.
  void SetUp() override {
    AppSettings().FactoryDefaults = false;
    AppSettings().OnStartupOpenFonts = true;
    AppSettings().OnStartupShowWelcome = false;
    AppSettings().FilesFromLastTime2.clear();
    AppSettings().Recents().Clear();
    // Each test starts from the design layout.
    QFile::remove(TMainFormQuillmark::LayoutFileName());
  }
  // The panels are closed while the window still exists. The lists are cleared last, because
  // closing fonts stores a session, which would otherwise reach the next test.
  void TearDown() override {
    if (Form) Form->CloseAllFontPanels(false, true);
    Form.reset();
    AppSettings().Recents().Clear();
    AppSettings().FilesFromLastTime2.clear();
  }
  // The new window is made before the old one is destroyed, so tests that make several call
  // Form.reset() in between. The reference is good until the next Make() or reset. Events run
  // once, so that work posted during the start is done.
  TMainFormQuillmark& Make(const QStringList& aArguments = {}) {
    Form = std::make_unique<TMainFormQuillmark>(aArguments);
    Form->show();
    QApplication::processEvents();
    return *Form;
  }
  // Edits the active font aCount times (the master switched off and on
  // again, one undo step each); answers the steps' names, oldest first.
  QStringList Edit(int aCount, int aGlyph = 3) {
    // Works on the active font, so the right tab must be current. Each step takes the next glyph
    // and wraps at the end: in a font of four glyphs, three steps from glyph 3 touch 3, 0 and 1.
    TTrueTypeFontManager* m = Form->ActiveFontPanel()->Frame().FontManager();
    QStringList names;
    for (int i = 0; i < aCount; ++i) {
      TGlyphContainer* glyph = m->FontContainer().Items((aGlyph + i) % m->FontContainer().Count());
      m->LayerState(glyph->Layers().DefaultMaster(), i % 2 != 0);
      // Read straight after the change, while this step is still the newest on the undo list.
      names << m->UndoRedoRepeat().GetCurrentUndoName();
    }
    // The steps went straight to the font manager, so the frame has to be told before its tab,
    // menus and panels can show them.
    Form->ActiveFontPanel()->Frame().FontChanged();
    return names;
  }
  // The visible recent-file items of "Reopen".
  QStringList ReopenCaptions() const {
    // Recent-file items carry no object name, whereas a fixed item such as Clear does. That is
    // what tells them apart here.
    QStringList captions;
    for (QAction* action : Form->ReopenMenu()->actions())
      if (action->isVisible() && !action->isSeparator() && action->objectName().isEmpty()) captions << action->text();
    return captions;
  }
  QStringList TabTexts() const {
    QStringList texts;
    for (int i = 0; i < Form->Tabs().count(); ++i) texts << Form->Tabs().tabText(i);
    return texts;
  }
  std::unique_ptr<TMainFormQuillmark> Form;
};

// An index counts only when it is a run of digits after the last "?". So "/f/a?b.ttc?0" is member
// 0 of "/f/a?b.ttc", while "?-1" and "?.ttf" stay part of the path. An index of -1 stands for no
// particular member.
TEST(MainFormQueueTest, EntriesKeepPathAndIndexApart) {
  const struct {
    QString Text;
    TQueuedFile Expected;
  } cases[] = {
      {"/f/a.ttc?2", {"/f/a.ttc", 2, {}}},
      {"/f/a.ttc", {"/f/a.ttc", -1, {}}},
      {"/f/what?.ttf", {"/f/what?.ttf", -1, {}}},
      {"/f/a?b.ttc?0", {"/f/a?b.ttc", 0, {}}},
      {"/f/a.ttc?-1", {"/f/a.ttc?-1", -1, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseQueuedFile(c.Text), c.Expected) << c.Text;
  // The session list keeps a "?" in a path.
  const std::vector<TQueuedFile> session = {{"/f/why?.ttf", -1, {}}, {"/f/a b;\"c\".ttc", 1, {}}};
  // The path with a blank, a semicolon and quotes, and the one with a "?", have to come back
  // unchanged, so the text form may not rely on any of these as a bare separator.
  EXPECT_EQ(SessionListFromText(SessionListToText(session)), session);
  // A damaged setting gives an empty session and no error.
  EXPECT_TRUE(SessionListFromText(QStringLiteral("not json")).empty());
}

TEST_F(MainForm, ArgumentsAreQueuedAndSwitchesTaken) {
  // Here the switch comes with the window's own start, while the arguments below are handed over
  // by another instance.
  TMainFormQuillmark& form = Make({QStringLiteral("-devtools")});
  EXPECT_TRUE(form.DevToolsEnabled());
  EXPECT_TRUE(form.Queue().empty()) << "a recognised switch is not a file";
  // Handed over: two paths are two entries, "/newproject" with a file runs both, switches are dropped.
  form.ProcessArguments({QStringLiteral("/tmp/a.ttf"), QStringLiteral("/tmp/b c.otf"), QStringLiteral("/DEVTOOLS"),
                         QStringLiteral("/newproject"), QStringLiteral("-bogus")},
                        TCommandLineArgsSource::casOtherInstance);
  // The queue is read before any events run, as a timer would start to empty it. A command is an
  // entry with an empty path and the command's name, placed after the files that came before it.
  const std::vector<TQueuedFile> expected = {{"/tmp/a.ttf", -1, {}}, {"/tmp/b c.otf", -1, {}}, {{}, -1, "/newproject"}};
  EXPECT_EQ(form.Queue(), expected);
}

// "/newproject" is the New command: the new font's dialog comes first, and
// only its OK makes a font.
TEST_F(MainForm, TheNewProjectSwitchAsksForTheNewFontFirst) {
  TMainFormQuillmark& form = Make();
  // Cancel comes first and must leave no font, so that the count of 1 after OK belongs to the
  // second pass alone.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    bool asked = false;
    WhenModalShown([&asked, ok](QWidget* aModal) {
      auto* dialog = qobject_cast<TNewTrueTypeFontForm*>(aModal);
      asked = dialog != nullptr;
      if (dialog == nullptr) {
        // An unexpected dialog is closed, so the test fails on its wait and does not hang in a
        // modal loop.
        aModal->close();
      } else if (ok) {
        dialog->edFontFamilyName->setText(QStringLiteral("Handed Over"));
        dialog->btnOK->click();
      } else {
        dialog->btnCancel->click();
      }
    });
    form.ProcessArguments({QStringLiteral("/newproject")}, TCommandLineArgsSource::casOtherInstance);
    // The queue is worked off by a timer, so the test waits until the dialog has been asked and
    // the entry is gone before it counts panels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked && form.Queue().empty(); }));
    QApplication::processEvents();
    ASSERT_EQ(form.FontPanelCount(), ok ? 1 : 0);
  }
  // Only the start is compared, because the display name goes on with the style.
  EXPECT_TRUE(form.ActiveFontPanel()->Frame().FontManager()->FontContainer().GetDisplayName().startsWith(
      QStringLiteral("Handed Over")));
}

TEST_F(MainForm, TheDeveloperSwitchesShowTheMenuAndChooseItsTools) {
  // Either "-" or "/" may lead a switch, and case is ignored, but the whole word has to match:
  // "/l10nbenchx" shows no menu. Both switches bring the menu, and one of them also brings all its
  // tools.
  const struct {
    QStringList Arguments;
    bool Menu;
    bool AllTools;
  } cases[] = {
      {{}, false, false},
      {{"-devtools"}, true, true},
      {{"/L10NBENCH"}, true, false},
      {{"-l10nbench", "/DevTools"}, true, true},
      {{"/l10nbenchx"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    TMainFormQuillmark& form = Make(c.Arguments);
    EXPECT_EQ(form.DevToolsEnabled(), c.Menu);
    EXPECT_EQ(form.AllDeveloperToolsEnabled(), c.AllTools);
    // A window without the menu and one with the menu hidden both count as not showing it.
    EXPECT_EQ(form.DeveloperMenu() != nullptr && form.DeveloperMenu()->menuAction()->isVisible(), c.Menu);
    // The two items without work behind them are never shown.
    if (form.DeveloperMenu() != nullptr)
      for (const char* name : {"miDevToolsFontLog", "miDevToolsGenerateGlyphNames"}) {
        // The items do exist and are merely hidden, so the lookup must find them first.
        const QAction* item = form.DeveloperMenu()->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_FALSE(item->isVisible()) << name;
      }
    EXPECT_TRUE(form.Queue().empty());
    // A later instance's switches change nothing here.
    form.ProcessArguments({QStringLiteral("-devtools")}, TCommandLineArgsSource::casOtherInstance);
    // In the cases without all tools, the handed-over switch would turn them on if it were taken.
    EXPECT_EQ(form.AllDeveloperToolsEnabled(), c.AllTools);
    // Destroys this window before the next case makes its own, so that two never exist together.
    Form.reset();
  }
}

TEST_F(MainForm, ManyQueuedFilesAskOnceAndNoEmptiesTheQueue) {
  TMainFormQuillmark& form = Make();
  // The question depends on this setting, so it is switched on here and not left to whatever an
  // earlier test stored.
  AppSettings().WarnWhenOpening10OrMoreFonts = true;
  QStringList asked;
  // Set up before the queue is run, because the warning is modal and would otherwise wait for an
  // answer.
  WhenModalShown([&](QWidget* aModal) {
    auto* warning = qobject_cast<TWideWarningForm*>(aModal);
    ASSERT_NE(warning, nullptr);
    asked << warning->lblMessage->text();
    warning->btnNo->click();
  });
  // Twelve entries are past the limit of ten. The paths need not exist, because the answer No
  // comes before any of them is opened.
  for (int i = 0; i < 12; ++i) form.QueueFile({QStringLiteral("/tmp/f%1.ttf").arg(i), -1, {}});
  form.ProcessQueue();
  // A list of exactly one text shows both the wording and that the question came once for the
  // whole queue, not once per file.
  EXPECT_EQ(asked, QStringList{QStringLiteral("You are about to open 12 files. Do you want to continue?")});
  EXPECT_TRUE(form.Queue().empty());
  EXPECT_EQ(form.FontPanelCount(), 0);
}

TEST_F(MainForm, AFileThatIsNoFontIsReportedWithTheImageHint) {
  TMainFormQuillmark& form = Make({QStringLiteral("-devtools"), QStringLiteral("/tmp/x.txt")});
  // While it exists, the recorder keeps the texts of message boxes in Seen, so that none waits for
  // a user.
  TMessages messages;
  form.ProcessQueue();
  // The text file was given at the start together with a switch, so this also shows that the
  // switch was not taken for a file.
  EXPECT_EQ(messages.Seen,
            QStringList{QStringLiteral("The file could not be identified as a font file. To import an image, drag and "
                                       "drop it onto a cell in the font overview panel or in a glyph panel.")});
  // Emptied so that the count below covers the second run of the queue alone.
  messages.Seen.clear();
  form.QueueFile({QStringLiteral("/tmp/x.txt"), -1, {}});
  form.QueueFile({QStringLiteral("/tmp/y.png"), -1, {}});
  form.ProcessQueue();
  ASSERT_EQ(messages.Seen.size(), 1);
  // Two files of no use as fonts are gathered into one message with a wording for several.
  EXPECT_TRUE(messages.Seen[0].startsWith(QStringLiteral("Several files could not be identified as a font file. ")));
}

TEST_F(MainForm, NothingOpensWhileAModalDialogIsUp) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  TMainFormQuillmark& form = Make();
  QDialog dialog(&form);
  // Both start at -1, a value neither count can have, so a timer that never fired is noticed.
  int queuedDuringDialog = -1, panelsDuringDialog = -1;
  // A timer of 0 ms fires as soon as dialog.exec() runs its event loop, so the code inside runs
  // while the dialog is up.
  QTimer::singleShot(0, &dialog, [&] {
    form.QueueFile({kNoto, -1, {}});
    // Has to return without taking the entry: the queue still holds one file and no panel is open.
    form.ProcessQueue();
    queuedDuringDialog = static_cast<int>(form.Queue().size());
    panelsDuringDialog = form.FontPanelCount();
    dialog.reject();
  });
  dialog.exec();
  EXPECT_EQ(queuedDuringDialog, 1);
  EXPECT_EQ(panelsDuringDialog, 0);
  // After the dialog the queue's timer opens it.
  ASSERT_TRUE(WaitUntil([&] { return form.FontPanelCount() == 1; }));
  // The entry left waiting was used once and not kept after the font had opened.
  EXPECT_TRUE(form.Queue().empty());
}

TEST_F(MainForm, OpeningAFontAddsATabAndARecentEntryAMissingOneLeavesReopen) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  QTemporaryDir dir;
  // A copy, because the test deletes the file later and must not touch the installed font.
  const QString moved = dir.filePath(QStringLiteral("Moved.ttf"));
  ASSERT_TRUE(QFile::copy(kNoto, moved));
  TMainFormQuillmark& form = Make();
  TMessages messages;
  ASSERT_TRUE(form.OpenFontFile(kNoto, -1));
  ASSERT_TRUE(form.OpenFontFile(moved, -1));
  // A tab shows the file's name without its folder.
  EXPECT_EQ(TabTexts(), (QStringList{QStringLiteral("NotoSans-Regular.ttf"), QStringLiteral("Moved.ttf")}));
  // A reference to the live list, so the count read after the failed open shows the entry being
  // dropped.
  const TRecentFileList& fonts = AppSettings().Recents().Fonts();
  ASSERT_EQ(fonts.Count(), 2);
  // The font opened last comes first, both in the list and in the Reopen menu.
  EXPECT_EQ(fonts.Items(0).FileName, moved);
  EXPECT_EQ(fonts.Items(1).FileName, kNoto);
  EXPECT_EQ(ReopenCaptions(), (QStringList{moved, kNoto}));
  // The copy's own tab is still open at this point; what is tested is opening its path again once
  // the file is gone.
  ASSERT_TRUE(QFile::remove(moved));
  // The failed open has three effects: the path leaves the recent list, its menu item goes, and
  // one message names the file.
  EXPECT_FALSE(form.OpenFontFile(moved, -1));
  EXPECT_EQ(fonts.Count(), 1);
  EXPECT_EQ(ReopenCaptions(), QStringList{kNoto});
  EXPECT_EQ(messages.Seen, QStringList{QStringLiteral("File not found: %1").arg(moved)});
}

TEST_F(MainForm, ACollectionOpensEveryMemberOrTheOneAsked) {
  TMainFormQuillmark& form = Make();
  TMessages messages;
  // An index of -1 asks for the whole collection, which has three members.
  ASSERT_TRUE(form.OpenFontFile(CollectionFixture(), -1));
  EXPECT_EQ(form.FontPanelCount(), 3);
  ASSERT_EQ(AppSettings().Recents().Fonts().Count(), 1);
  // The collection is one recent entry with index -1, not three, so reopening it brings back all
  // its members.
  EXPECT_EQ(AppSettings().Recents().Fonts().Items(0).FontIndex, -1);
  EXPECT_TRUE(messages.Seen.isEmpty()) << messages.Seen.join('\n');
  form.CloseAllFontPanels(false, true);
  // "path?2" through the queue: only the third member.
  form.ProcessArguments({CollectionFixture() + QStringLiteral("?2")}, TCommandLineArgsSource::casShell);
  // The arguments only fill the queue; the member opens when the queue is processed.
  form.ProcessQueue();
  ASSERT_EQ(form.FontPanelCount(), 1);
  EXPECT_EQ(form.FontPanel(0)->Frame().FontManager()->FontIndex(), 2);
  EXPECT_EQ(form.FontPanel(0)->Frame().FontManager()->FontContainer().Count(),
            4) << "DejaVu Serif's subset: .notdef and A, B, C";
}

// Font files dropped on a font window's category tree join the queue.
TEST_F(MainForm, FontFilesDroppedOnTheCategoryTreeAreQueued) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TMainFormQuillmark& form = Make();
  // A font window has to be open first, because the category tree that takes the drop belongs to
  // it.
  ASSERT_TRUE(form.OpenFontFile(kNoto, -1));
  TFrameCategory& tree = form.ActiveFontPanel()->Frame().CategoryTree();
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(kDejaVu)});
  // The target is a category node, where other drops may have a meaning of their own; font files
  // must still go to the queue.
  const QModelIndex glyphs = tree.FindNodeByCategory(tree.GetGlyphsCategory());
  ASSERT_TRUE(tree.Drop(&files, nullptr, glyphs));
  // The drop itself opens nothing. It adds one entry, and the second panel appears only after
  // ProcessQueue().
  ASSERT_EQ(form.Queue().size(), 1u);
  EXPECT_EQ(form.Queue()[0].Path, kDejaVu);
  form.ProcessQueue();
  EXPECT_EQ(form.FontPanelCount(), 2);
}

TEST_F(MainForm, ADamagedCollectionMemberIsReportedOnceTheOthersOpen) {
  QByteArray bytes = ReadFile(CollectionFixture());
  // A collection header is 12 bytes followed by one 4-byte offset per font, so three members take
  // 24. A shorter file could not be patched below.
  ASSERT_GT(bytes.size(), 24);
  // Member 1's offset points into the last bytes of the file.
  const uint32_t bad = static_cast<uint32_t>(bytes.size() - 8);
  // The offset of member 1 lies at 12 + 4 = 16 and is stored with the high byte first: a value of
  // 0x00012345 is written as 00 01 23 45.
  for (int b = 0; b < 4; ++b) bytes[16 + b] = char(bad >> (24 - 8 * b));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("damaged.ttc"));
  WriteFile(path, bytes);
  TMainFormQuillmark& form = Make();
  TMessages messages;
  // The call still answers true, because two of the three members opened.
  EXPECT_TRUE(form.OpenFontFile(path, -1));
  EXPECT_EQ(form.FontPanelCount(), 2);
  ASSERT_EQ(messages.Seen.size(), 1);
  // The message numbers the members from 0, so the damaged one is "Font 1" and the intact first
  // one must not be named.
  EXPECT_TRUE(messages.Seen[0].contains(QStringLiteral("Font 1: "))) << messages.Seen[0];
  EXPECT_FALSE(messages.Seen[0].contains(QStringLiteral("Font 0: "))) << messages.Seen[0];
}

TEST_F(MainForm, TabsCloseOnceAndClosingAllStopsAtARefusal) {
  TMainFormQuillmark& form = Make();
  TMessages messages;
  ASSERT_TRUE(form.OpenFontFile(CollectionFixture(), -1));
  ASSERT_EQ(form.Tabs().count(), 3);
  // Next Tab wraps from the last to the first; Previous from the first to the last.
  form.Tabs().setCurrentIndex(2);
  form.Action(QStringLiteral("acTabNext"))->trigger();
  EXPECT_EQ(form.Tabs().currentIndex(), 0);
  form.Action(QStringLiteral("acTabPrevious"))->trigger();
  EXPECT_EQ(form.Tabs().currentIndex(), 2);

  // Pressing a tab's close twice before the close runs closes it once.
  TDockPanelFont* first = form.FontPanel(0);
  // The first signal only marks the panel as closing, and the close itself runs with the next
  // events. The second signal finds the mark and must not close the panel that would then be at
  // this index.
  emit form.Tabs().tabCloseRequested(0);
  emit form.Tabs().tabCloseRequested(0);
  EXPECT_TRUE(form.IsPendingClose(first));
  QApplication::processEvents();
  // Three panels less one, although the close was asked for twice.
  EXPECT_EQ(form.FontPanelCount(), 2);

  // Three modified fonts, the last (rightmost) one cancelled: it and every one to its left stay.
  ASSERT_TRUE(form.OpenFontFile(CollectionFixture(), 0));
  for (int i = 0; i < 3; ++i) {
    // Edit() works on the active font, so each tab is made current before its font is changed.
    form.Tabs().setCurrentIndex(i);
    Edit(1, 1);
  }
  EXPECT_TRUE(form.Tabs().tabText(0).endsWith(QLatin1Char('*')));
  // Answers are used up in the order of the questions, and closing goes from the right, so this
  // Cancel is for the rightmost font.
  messages.Answers = {TModalResult::mrCancel};
  EXPECT_FALSE(form.CloseAllFontPanels(true, false));
  EXPECT_EQ(form.FontPanelCount(), 3);
  // Nothing was closed, so the stored session is empty.
  EXPECT_EQ(SessionListFromText(AppSettings().FilesFromLastTime2), std::vector<TQueuedFile>{});
  // The middle one cancelled: the last one closes and is the stored session.
  messages.Answers = {TModalResult::mrNo, TModalResult::mrCancel};
  // No lets the rightmost font close without saving, and Cancel then stops at the middle one, so
  // the two on the left stay.
  EXPECT_FALSE(form.CloseAllFontPanels(true, false));
  EXPECT_EQ(form.FontPanelCount(), 2);
  // The rightmost tab was the collection's first member, opened again above, so the entry has
  // index 0.
  const std::vector<TQueuedFile> closed = {{CollectionFixture(), 0, {}}};
  EXPECT_EQ(SessionListFromText(AppSettings().FilesFromLastTime2), closed);
  // One question from the first attempt and two from the second.
  EXPECT_EQ(messages.Seen.size(), 3);
}

TEST_F(MainForm, ActionsHaveOneNameCaptionAndShortcutEach) {
  TMainFormQuillmark& form = Make();
  // A new action in the window changes this number and also the sum of own actions further down.
  ASSERT_EQ(form.Actions().size(), 193u);
  // A sample from most parts of the window. An empty caption means that it is not checked here,
  // whereas an empty shortcut text means that the action must have none.
  const struct {
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* Shortcuts;
  } samples[] = {
      {"acFileNewProject", "File", "&New\u2026", "Ctrl+N"},
      {"acFileOpenFont", "File", "&Open\u2026", "Ctrl+O"},
      {"acFileCloseAll", "File", "C&lose All", ""},
      {"acFileExportAllFormats", "File", "&All Formats", "Ctrl+Shift+A"},
      {"acEditCopy", "Edit", "&Copy", "Ctrl+C, Ctrl+Ins"},
      {"acEditDelete", "Edit", "&Delete", "Del"},
      {"acEditUndo", "Edit", "&Undo", "Ctrl+Z"},
      {"acViewZoomIn", "View", "", "Ctrl+="},
      {"acViewZoomOut", "View", "", "Ctrl+-"},
      {"acGlyphClearGlyph", "Glyph", "", "Ctrl+Del"},
      {"acViewNavigationPrevious", "View", "&Previous Glyph", ""},
      {"acGlyphInsertContour", "Glyph", "Insert C&ontour", ""},
      {"acGlyphInsertFreeDraw", "Glyph", "&Free Draw Contours\u2026", ""},
      {"acFontProperties", "Font", "&Properties\u2026", "Alt+Return, Alt+Enter"},
      {"acFontTestTTFOTF", "Font", "Test &Desktop Font (ttf/otf)", "F5"},
      {"acBackgroundSwap", "Background", "", "Ctrl+M"},
      {"acPanelsPreview", "Panels", "Previe&w", "F8"},
      {"acToolbarsTabbar", "Toolbars", "Ta&b bar", ""},
      {"acTabPrevious", "Windows", "Previous Tab", "Ctrl+Shift+Tab"},
      {"acWindowClose", "Window", "&Close", ""},
      {"acLayerNext", "Hidden", "Next Layer", "Alt+."},
      {"acLayerPrevious", "Hidden", "Previous Layer", "Alt+,"},
      {"acDrawingTextTool", "Drawing", "Text Tool", ""},
      {"acHelpContents", "Help", "&Contents and Index", "F1"},
      {"acSearchPrevious", "Help", "", "Shift+F3"},
  };
  for (const auto& sample : samples) {
    const QAction* action = form.Action(QString::fromLatin1(sample.Name));
    ASSERT_NE(action, nullptr) << sample.Name;
    if (*sample.Caption) {
      EXPECT_EQ(action->text(), QString::fromUtf8(sample.Caption)) << sample.Name;
    }
    QStringList keys;
    // The portable text is the same on all platforms, so the expected strings do not depend on the
    // desktop's language.
    for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::PortableText);
    EXPECT_EQ(keys.join(QStringLiteral(", ")), QString::fromLatin1(sample.Shortcuts)) << sample.Name;
  }
  // Names are unique; no key does two things, the hidden items' keys included.
  QSet<QString> names;
  // Maps a key to the action that has it, so a clash can name both actions in its message.
  QMap<QString, QString> owner;
  int ownActions = 0;  // the font properties panel's toolbars have their own
  const QObject* panel = form.CommandState().FontProperties;
  // Walks up the parents until it meets the panel or runs out, since an action may sit several
  // objects below the panel.
  auto inPanel = [panel](const QObject* aObject) {
    for (const QObject* o = aObject; o != nullptr; o = o->parent())
      if (o == panel) return true;
    return false;
  };
  // Searches the whole tree of objects, so shortcuts in docked panels are compared with those of
  // the window.
  for (const QAction* action : form.findChildren<QAction*>()) {
    if (action->objectName().startsWith(QLatin1String("ac"))) {
      EXPECT_FALSE(names.contains(action->objectName())) << action->objectName();
      names.insert(action->objectName());
      // The expected total is 193 + 11 + 6 + 25 = 235. Actions of the font properties panel are
      // left out of it but still take part in the uniqueness checks.
      if (!inPanel(action)) ++ownActions;
    }
    for (const QKeySequence& key : action->shortcuts()) {
      const QString text = key.toString(QKeySequence::PortableText);
      // Two enabled actions with the same key would make it ambiguous in Qt, and neither would
      // run.
      EXPECT_FALSE(owner.contains(text)) << text << " " << owner.value(text) << " and " << action->objectName();
      owner[text] = action->objectName();
    }
  }
  // The window's own, the validation panel's eleven, the anchors panel's six
  // and the layers panel's twenty-five.
  EXPECT_EQ(ownActions, 193 + 11 + 6 + 25);
  // The tool panels and toolbars by their names; Find floats.
  for (const char* name : {"dpFontProperties", "dpMasters", "dpVariations", "dpGlyphProperties", "dpAnchors",
                           "dpValidation", "dpPalette", "dpPreview", "dpTransform", "dpFind"})
    EXPECT_NE(form.Panel(QString::fromLatin1(name)), nullptr) << name;
  for (const char* name :
       {"tbMenuBar", "tbStandard", "tbDrawing", "tbGrid", "tbAlignment", "tbGlyph", "tbOverview", "tbTools"})
    EXPECT_NE(form.ToolBar(QString::fromLatin1(name)), nullptr) << name;
}

// The dump with every action disabled and unchecked but the given lines.
QString ExpectedDump(const TMainFormQuillmark& aForm, const std::map<QString, QString>& aLines) {
  // A line reads name, enabled, checked and caption, divided by bars. The map's values hold the
  // last three, so "1|0|&New" means enabled and not checked.
  QStringList lines;
  for (const QAction* action : aForm.Actions()) {
    auto it = aLines.find(action->objectName());
    lines << (it != aLines.end() ? action->objectName() + QLatin1Char('|') + it->second
                                 : QStringLiteral("%1|0|0|%2").arg(action->objectName(), action->text()));
  }
  // Both dumps are compared as one text, so the lines are put in sorted order here whatever order
  // the actions have in the window.
  lines.sort();
  return lines.join(QLatin1Char('\n'));
}

// The expectations are built in layers: what holds with no font, what an open font adds, and what
// a selection or a second font adds to that. An action not named in any layer is expected to be
// disabled and unchecked, so a new action that is enabled must be added to the right layer.
TEST_F(MainForm, TheStateDumpFollowsTheFontAndItsSelection) {
  TMainFormQuillmark& form = Make();
  // Panels shown by default and toolbars shown: checked; the five hidden panels are not.
  std::map<QString, QString> always = {
      {"acFileNewProject", "1|0|&New\u2026"}, {"acFileOpenFont", "1|0|&Open\u2026"},
      {"acFileOpenInstalledFont", "1|0|Open &Installed Font\u2026"}, {"acFileExit", "1|0|E&xit"},
      {"acToolsOptions", "1|0|&Options\u2026"}, {"acToolsExtractFromTTC", "1|0|&Extract from Collection\u2026"},
      {"acPanelsFontProperties", "1|0|&Font Properties"}, {"acPanelsMasters", "1|0|&Masters and Layers"},
      {"acPanelsVariations", "1|0|Va&riations"}, {"acPanelsGlyphProperties", "1|1|&Glyph Properties"},
      {"acPanelsTransformation", "1|1|&Transform"}, {"acPanelsValidation", "1|0|&Validation"},
      {"acPanelsPreview", "1|1|Previe&w"}, {"acPanelsAnchors", "1|1|&Anchors"}, {"acPanelsPalette", "1|0|&Palette"},
      {"acToolbarsStandard", "1|1|&Standard"}, {"acToolbarsTools", "1|1|&Tools"}, {"acToolbarsDrawing", "1|1|&Drawing"},
      {"acToolbarsOverview", "1|1|&Overview"}, {"acToolbarsGlyph", "1|1|&Glyph"}, {"acToolbarsGrid", "1|1|G&rid"},
      {"acToolbarsAlignment", "1|1|&Align or Distribute"}, {"acToolbarsStatusbar", "1|1|Stat&us bar"},
      {"acToolbarsTabbar", "1|1|Ta&b bar"}, {"acToolbarsLock", "1|0|&Lock Docked Toolbars"}};
  // Help, the external programs and the program-wide view settings need no font; the web pages
  // stay disabled while no address is configured.
  for (const char* name : {"acHelpAbout", "acHelpContents", "acHelpUserManual", "acToolsConfigureExternals",
                           "acToolsLaunchFontsFolder"})
    always[name] = "1|0|" + form.Action(name)->text();
  // Lettercase is there only where its program is (a hidden action is disabled).
  always["acToolsLaunchLettercase"] =
      (QFileInfo::exists(TSystemUtils::GetLettercaseExeFileName()) ? "1|0|" : "0|0|") +
      form.Action("acToolsLaunchLettercase")->text();
  // The themes need no font; the stored one is marked.
  for (const auto& [name, mode] : {std::pair{"acThemeAuto", 0}, std::pair{"acThemeLight", 1},
                                   std::pair{"acThemeDark", 2}, std::pair{"acThemeWindows", 3}})
    always[name] = QStringLiteral("1|%1|").arg(AppSettings().ThemeMode == mode ? 1 : 0) + form.Action(name)->text();
  // Display options such as this one are stored settings, so the expected mark is taken from the
  // setting and not written down as a fixed value.
  always["acViewRulers"] = QStringLiteral("1|%1|Show Rulers").arg(AppSettings().ShowRulers ? 1 : 0);
  always["acViewScrollbars"] = QStringLiteral("1|%1|Show Scrollbars").arg(AppSettings().ShowScrollbars ? 1 : 0);
  // The program-wide display options show their settings with no font too.
  for (const char* name : {"acViewDrawModeColorAuto", "acViewFillOutline", "acViewShowAnchors", "acViewShowConnections",
                           "acViewShowContourDirection"})
    always[name] = "0|1|" + form.Action(name)->text();
  EXPECT_EQ(form.DumpActionStates(), ExpectedDump(form, always)) << "no font: every document command disabled";
  // Without a step to name, the captions are the bare words.
  EXPECT_EQ(form.Action("acEditUndo")->text(), QStringLiteral("&Undo"));
  EXPECT_EQ(form.Action("acEditRedo")->text(), QStringLiteral("&Redo"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form.StatusText(i).trimmed(), QString()) << i;
  ASSERT_TRUE(form.OpenFontFile(CollectionFixture(), 0));
  // Any window of a font: its dialogs, exports and tools; the overview's own
  // commands; the glyph window's display options keep their marks, disabled.
  std::map<QString, QString> withFont = always;
  // Commands that an open font enables and that carry no mark. Their captions are read from the
  // actions, so this list checks their states alone.
  for (const char* name : {"acFileSaveProject", "acFileClose", "acFileCloseAll", "acWindowClose", "acFontTestTTFOTF",
                           "acFontTestWOFF", "acFontInstall", "acFileReopenClear", "acToolsGridOptions",
                           "acToolsMetricsOptions", "acToolsGuideLinesOptions", "acFileExportSettings",
                           "acFileSaveProjectAs", "acFileExportTTF", "acFileExportTTFAs", "acFileExportWoff",
                           "acFileExportWoffAs", "acFileExportAllFormats", "acFileExportAllFontsTTF",
                           "acFileExportAllFontsWoff", "acFileExportAllFontsAllFormats", "acFileExportAsUFO",
                           "acFileExportDesignspace", "acFileExportAsGlyphs", "acBackgroundSnapTo", "acSearch",
                           "acSearchNext", "acSearchPrevious", "acToolsConvertFontToSymbol", "acToolsGlyphNamesClear",
                           "acToolsGlyphNamesGenerate", "acToolsGlyphNamesEdit", "acToolsGlyphNamesSearchReplace",
                           "acToolsTags", "acToolsGlyphTransformer", "acToolsSortAlpha", "acToolsSortFromFile",
                           "acToolsSortGlyphType", "acToolsSortName", "acToolsSortRecommended", "acToolsSortUnicode",
                           "acViewPointsSnapTo", "acToolsExportGlyphProperties", "acFontAnchorManager",
                           "acFontOpenTypeDesigner", "acFontUVS", "acFontValidate", "acFontInformation",
                           "acFontProperties", "acFilePrint", "acToolsAutoMetrics", "acToolsAutoKern",
                           "acViewDrawModeColorCOLR", "acViewDrawModeColorSVG", "acViewDrawModeMono",
                           "acEditSelectAll", "acEditClearSelection", "acEditInvertSelection",
                           "acEditSelectComposites", "acEditSelectTaggedGlyphs0", "acEditSelectTaggedGlyphs1",
                           "acEditSelectTaggedGlyphs2", "acEditSelectTaggedGlyphs3", "acEditSelectTaggedGlyphs4",
                           "acEditSelectTaggedGlyphs5", "acFontInsertGlyphs", "acFontInsertCharacter", "acViewZoomIn",
                           "acViewZoomOut", "acViewZoomReset"})
    withFont[name] = "1|0|" + form.Action(name)->text();
  // These are marked as well as enabled, and the first two were marked but disabled before a font
  // was open.
  for (const char* name : {"acViewDrawModeColorAuto", "acViewFillOutline", "acToolsAutoUpdateMetrics"})
    withFont[name] = "1|1|" + form.Action(name)->text();
  for (const char* name : {"acViewShowGuidelines", "acViewShowMetrics"}) withFont[name] = "0|1|" + form.Action(name)->text();
  withFont["acBackgroundShow"] = QStringLiteral("1|%1|Show Background").arg(AppSettings().ShowBackground ? 1 : 0);
  withFont["acBackgroundNodesShow"] =
      QStringLiteral("1|%1|Show Background Nodes").arg(AppSettings().ShowBackgroundNodes ? 1 : 0);
  // With glyphs selected: the commands on them; Import Image with exactly one.
  std::map<QString, QString> withSelection = withFont;
  // Commands that work on selected glyphs. Import Image is not among them, as it wants exactly one
  // glyph and is added in the loop.
  for (const char* name : {"acEditCopy", "acEditCut", "acEditDelete", "acBackgroundSetAs", "acBackgroundSwap",
                           "acBackgroundClear", "acGlyphClearGlyph", "acGlyphCompositesAnchorEx",
                           "acGlyphCompositesAnchor", "acGlyphCompositesAuto", "acGlyphCompositesCC",
                           "acGlyphCustomFormula", "acGlyphConvertContoursCubic", "acGlyphConvertContoursQuadratic",
                           "acGlyphDecomposeComponents", "acGlyphDecomposePathDecorations", "acGlyphFlattenOutlines",
                           "acGlyphMSIContoursExclusion", "acGlyphMSIContoursIntersect", "acGlyphMSIContoursMerge",
                           "acGlyphOptimizeContours", "acGlyphRoundCorners", "acGlyphSetAnchors",
                           "acGlyphRecalculateAnchors", "acToolsSaveSVG", "acGlyphInsertComponent"})
    withSelection[name] = "1|0|" + form.Action(name)->text();
  TTrueTypeFontManager* m = form.ActiveFontPanel()->Frame().FontManager();
  TFrameFont& frame = form.ActiveFontPanel()->Frame();
  // None, one and two glyphs cover the three wordings of the status text: empty, singular and
  // plural.
  const struct {
    std::vector<int> Selected;
    const char* Items;
  } selections[] = {{{}, ""}, {{1}, "1 item selected"}, {{1, 2}, "2 items selected"}};
  for (const auto& s : selections) {
    m->SelectedGlyphList().Clear();
    for (int i : s.Selected) m->SelectedGlyphList().SetSelected(i, true);
    // The selection was set in the font manager, so the frame is told to show it before the
    // actions and the status line are brought up to date.
    frame.ShowManagerSelection();
    form.UpdateMenuItems();
    // The overview: the glyph count in the third field, the selection in the second.
    EXPECT_EQ(form.StatusText(0), QString());
    EXPECT_EQ(form.StatusText(1), QString::fromLatin1(s.Items));
    EXPECT_EQ(form.StatusText(2), QStringLiteral("4 glyphs"));
    std::map<QString, QString> expected = s.Selected.empty() ? withFont : withSelection;
    // With two glyphs selected this command has to be disabled again.
    if (s.Selected.size() == 1) expected["acToolsImportImage"] = "1|0|" + form.Action("acToolsImportImage")->text();
    EXPECT_EQ(form.DumpActionStates(), ExpectedDump(form, expected)) << s.Selected.size() << " selected";
  }
  // Two fonts: the tab commands; an edit: undo with its step's name, Save All.
  m->SelectedGlyphList().Clear();
  frame.ShowManagerSelection();
  // Opening the second member makes it the active font, so the edit below belongs to its tab.
  ASSERT_TRUE(form.OpenFontFile(CollectionFixture(), 1));
  const QStringList steps = Edit(1, 1);
  ASSERT_EQ(steps.size(), 1);
  EXPECT_TRUE(steps[0].endsWith(QStringLiteral("Layer State Change"))) << steps[0];
  // The expectation is based on the state without a selection, so whatever the grid has selected
  // is cleared first.
  form.ActiveFontPanel()->Frame().Grid().ClearSelection();
  form.UpdateMenuItems();
  std::map<QString, QString> twoFonts = withFont;
  twoFonts["acTabNext"] = "1|0|Next Tab";
  twoFonts["acTabPrevious"] = "1|0|Previous Tab";
  // The caption ends in the name that Edit() read from the undo list, so menu and list must agree.
  twoFonts["acEditUndo"] = "1|0|&Undo " + steps[0];
  twoFonts["acFileSaveAll"] = "1|0|Sa&ve All";
  EXPECT_EQ(form.DumpActionStates(), ExpectedDump(form, twoFonts));
  // The star marks the edited font, which is the second tab.
  EXPECT_EQ(form.Tabs().tabText(1), QStringLiteral("three.ttc*"));
}

// The menus' items in order: "-" for a separator, else the caption.
QStringList MenuItems(const TMainFormQuillmark& aForm, const char* aMenu) {
  QStringList items;
  const auto* menu = aForm.findChild<QMenu*>(QString::fromLatin1(aMenu));
  // A wrong menu name gives a list that says so, and the comparison then fails with a readable
  // text and not with a crash.
  if (menu == nullptr) return {QStringLiteral("no menu ") + QString::fromLatin1(aMenu)};
  for (const QAction* action : menu->actions()) items << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return items;
}

// Captions are compared with their "&" marks, so a moved access key shows up here as well as a
// moved item or separator.
TEST_F(MainForm, FileAndEditMenusAreInTheOrderDesktopProgramsUse) {
  TMainFormQuillmark& form = Make();
  EXPECT_EQ(MenuItems(form, "miFile"),
            (QStringList{"&New\u2026", "&Open\u2026", "&Reopen", "Open &Installed Font\u2026", "-", "&Save Project",
                         "Save Pro&ject As\u2026", "Sa&ve All", "-", "&Export", "Export &Settings\u2026", "-", "&Print\u2026",
                         "-", "&Close", "C&lose All", "-", "E&xit"}));
  // This font's exports, then every open font's in a submenu that says so.
  EXPECT_EQ(MenuItems(form, "miFileExport"),
            (QStringList{"&Desktop Font (ttf/otf)", "Desktop Font As (ttf/otf)\u2026", "&Web Font (woff/woff2)",
                         "Web Font As (woff/woff2)\u2026", "&All Formats", "-", "&UFO\u2026", "Designspace and UFOs\u2026",
                         "&Glyphs Source File\u2026", "-", "All Open &Fonts"}));
  // The submenu repeats three captions of the menu above it; there they act on this font and here
  // on every open one.
  EXPECT_EQ(MenuItems(form, "miFileExportAllFonts"),
            (QStringList{"&Desktop Font (ttf/otf)", "&Web Font (woff/woff2)", "&All Formats"}));
  EXPECT_EQ(MenuItems(form, "miEdit"),
            (QStringList{"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "Paste &Special\u2026", "&Delete", "-",
                         "Select &All", "C&lear Selection", "I&nvert Selection", "Select C&omposites", "Select &Tagged",
                         "-", "&Find\u2026", "Find Ne&xt", "Find Previous"}));
  // Bare words sit in submenus that name what they act on.
  EXPECT_EQ(MenuItems(form, "miToolsGlyphNames"),
            (QStringList{"&Generate", "&Clear", "&Edit\u2026", "&Find and Replace\u2026"}));
  EXPECT_EQ(form.findChild<QMenu*>(QStringLiteral("miToolsGlyphNames"))->title(), QStringLiteral("Glyph &Names"));
  EXPECT_EQ(form.findChild<QMenu*>(QStringLiteral("miToolsSort"))->title(), QStringLiteral("&Sort Glyphs by"));
  EXPECT_EQ(MenuItems(form, "miGlyphCombine"), (QStringList{"&Union", "&Intersection", "&Exclusion"}));
  // The edit modes and the display modes each once, in menus of their own.
  EXPECT_EQ(MenuItems(form, "miViewEditMode"),
            (QStringList{"&Contour", "&Point", "-", "Monochrome", "Color COLR", "Color SVG"}));
  EXPECT_EQ(MenuItems(form, "miViewDrawMode"), (QStringList{"&Auto", "&Color COLR", "Color &SVG", "&Monochrome"}));
  // Every action is in exactly one menu (the hidden one keeps those with no place yet).
  for (const QAction* action : form.Actions()) {
    int menus = 0;
    // An action is associated with the toolbars that show it too, so only the menus among its
    // owners are counted.
    for (QObject* owner : action->associatedObjects()) menus += qobject_cast<QMenu*>(owner) != nullptr ? 1 : 0;
    EXPECT_EQ(menus, 1) << action->objectName().toStdString();
  }
}

TEST_F(MainForm, ToolbarsShowIconsAndTheUndoButtonKeepsItsWidth) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TMainFormQuillmark& form = Make();
  QToolBar* standard = form.ToolBar(QStringLiteral("tbStandard"));
  QStringList first;
  // Only the first three are compared, so items may be added further to the right without changing
  // this test.
  for (QAction* action : standard->actions().mid(0, 3)) first << action->objectName();
  EXPECT_EQ(first, (QStringList{"acFileNewProject", "acFileOpenFont", "acFileSaveProject"}));
  for (const char* name : {"tbStandard", "tbDrawing", "tbGrid", "tbAlignment", "tbGlyph"})
    for (QToolButton* button : form.ToolBar(QString::fromLatin1(name))->findChildren<QToolButton*>()) {
      // Qt adds this button itself for items that do not fit, so it is not one of the program's
      // own.
      if (button->objectName() == QLatin1String("qt_toolbar_ext_button")) continue;
      const QString id = QString::fromLatin1(name) + QLatin1Char('/') + button->objectName();
      EXPECT_FALSE(button->icon().isNull()) << id.toStdString();
      EXPECT_FALSE(button->toolTip().isEmpty()) << id.toStdString();
      // One button shows its caption beside the icon; the others must show the icon alone.
      EXPECT_EQ(button->toolButtonStyle(), button->objectName() == QLatin1String("btnCompleteComposites")
                                               ? Qt::ToolButtonTextBesideIcon
                                               : Qt::ToolButtonIconOnly)
          << id.toStdString();
    }
  auto* undo = standard->findChild<QToolButton*>(QStringLiteral("btnUndo"));
  ASSERT_NE(undo, nullptr);
  ASSERT_TRUE(form.OpenFontFile(kDejaVu, -1));
  // Measured before there is a step to undo. The name of a step would widen the button if it were
  // shown on it.
  const int width = undo->width();
  const QStringList steps = Edit(1);
  // A changed caption takes effect on the toolbar's layout only when events run, so the width is
  // read after this.
  QApplication::processEvents();
  EXPECT_EQ(form.Action(QStringLiteral("acEditUndo"))->text(), "&Undo " + steps[0]) << "the menu names the step";
  EXPECT_EQ(undo->toolTip(), "Undo " + steps[0]) << "so does the button's tooltip";
  EXPECT_EQ(undo->width(), width) << "the button keeps its width";
}

// The web pages are enabled only with an address configured.
TEST_F(MainForm, HelpWebPagesFollowTheConfiguredAddresses) {
  const QString folder = TSystemUtils::GetSettingsFolder() + QStringLiteral("/Help");
  const QString links = folder + QStringLiteral("/links.json");
  // A file left by an earlier run would enable the pages in the first window.
  QFile::remove(links);
  const char* pages[] = {"acHelpBrightvaleWebSite", "acHelpCheckForUpdates", "acHelpOnlineSupport"};
  {
    TMainFormQuillmark& form = Make();
    for (const char* name : pages) EXPECT_FALSE(form.Action(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char* name : {"acHelpContents", "acHelpUserManual", "acHelpAbout"})
      EXPECT_TRUE(form.Action(QString::fromLatin1(name))->isEnabled()) << name;
    // The first window is gone before the addresses are written, so the second one alone is tested
    // with them.
    Form.reset();
  }
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile file(links);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Only one address is given. It is enough for the home page and the update check, while the
  // support page stays disabled.
  file.write(R"({"home": "https://fonts.test/"})");
  file.close();
  TMainFormQuillmark& form = Make();
  EXPECT_TRUE(form.Action(QStringLiteral("acHelpBrightvaleWebSite"))->isEnabled());
  EXPECT_TRUE(form.Action(QStringLiteral("acHelpCheckForUpdates"))->isEnabled());
  EXPECT_FALSE(form.Action(QStringLiteral("acHelpOnlineSupport"))->isEnabled()) << "no support address";
  // The file lies in the settings folder that other tests share, so it is removed again.
  QFile::remove(links);
}

// F1 opens the help's contents, not a message that the help is missing.
TEST_F(MainForm, F1OpensTheHelpContents) {
  TMainFormQuillmark& form = Make();
  form.activateWindow();
  // A shortcut is matched only in the active window, so the key is not pressed before the window
  // has become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QList<int> opened;
  // The hook takes the request in place of the real help, and is removed right after the key
  // because it refers to a local list.
  SetHelpHook([&opened](int aTopic) { opened << aTopic; });
  TMessages messages;
  QTest::keyClick(&form, Qt::Key_F1);
  SetHelpHook(nullptr);
  // Topic 0 stands for the contents, and a single entry shows that the key was not handled twice.
  EXPECT_EQ(opened, QList<int>{0});
  EXPECT_EQ(messages.Seen, QStringList());
}

TEST_F(MainForm, TheUndoMenusListTwentyAndRunTheHoveredCount) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TMainFormQuillmark& form = Make();
  ASSERT_TRUE(form.OpenFontFile(kDejaVu, -1));
  TTrueTypeFontManager* m = form.ActiveFontPanel()->Frame().FontManager();
  // The font's bytes before any edit, to be compared once all the steps are undone.
  const QByteArray before = FontBlockBytes(m->FontContainer());
  const QStringList steps = Edit(3);
  // Edit() answers the names oldest first and the menu lists them newest first, hence the reversed
  // order.
  EXPECT_EQ(form.UndoMenuItems(false), (QStringList{steps[2], steps[1], steps[0]})) << "newest first";
  // The second argument is the item's position from 0, so position 2 stands for three actions, and
  // position 0 needs the singular.
  EXPECT_EQ(TMainFormQuillmark::UndoHoverCaption(false, 2), QStringLiteral("Undo 3 actions"));
  EXPECT_EQ(TMainFormQuillmark::UndoHoverCaption(false, 0), QStringLiteral("Undo 1 action"));
  EXPECT_EQ(TMainFormQuillmark::UndoHoverCaption(true, 1), QStringLiteral("Redo 2 actions"));
  // The menu as it opens: three items; clicking the third runs three undos.
  emit form.UndoMenu()->aboutToShow();
  // The items are made when the menu is about to show, so that signal has to come before they are
  // counted or used.
  ASSERT_EQ(form.UndoMenu()->actions().size(), 3);
  emit form.UndoMenu()->actions()[2]->hovered();
  EXPECT_EQ(form.StatusText(2), QStringLiteral("Undo 3 actions"));
  // Triggering an item undoes everything down to it: the third item runs three undos and leaves
  // none.
  form.UndoMenu()->actions()[2]->trigger();
  EXPECT_EQ(m->UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(m->UndoRedoRepeat().RedoCount(), 3);
  // Equal bytes show that the undos restored the font itself and did not merely move the counters.
  EXPECT_EQ(FontBlockBytes(m->FontContainer()), before);
  EXPECT_EQ(form.UndoMenuItems(true).size(), 3);
  Edit(25);
  // There are 25 steps to undo and the menu stops at 20.
  EXPECT_EQ(form.UndoMenuItems(false).size(), 20);
}

TEST_F(MainForm, FactoryDefaultsGiveTheDefaultPlacementAndTheDesignLayout) {
  AppSettings().FactoryDefaults = true;
  // A recent file is there on purpose, to show further down that Reopen does not list it in this
  // mode.
  AppSettings().Recents().Fonts().Force(kNoto, -1);
  TMainFormQuillmark& form = Make();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The default leaves a margin of one twentieth on each side: a free area of 1280 x 800 gives a
  // window of 1152 x 720 at 64, 40.
  EXPECT_EQ(form.geometry(), QRect(area.x() + area.width() / 20, area.y() + area.height() / 20,
                                   area.width() * 9 / 10, area.height() * 9 / 10));
  for (const char* name : {"dpMasters", "dpVariations", "dpValidation", "dpPalette", "dpFontProperties"})
    EXPECT_FALSE(form.Panel(QString::fromLatin1(name))->isVisible()) << name;
  EXPECT_TRUE(form.Panel(QStringLiteral("dpFontProperties"))->isFloating());
  QDockWidget* find = form.Panel(QStringLiteral("dpFind"));
  EXPECT_TRUE(find->isFloating());
  EXPECT_FALSE(find->isVisible());
  // Find needs a font.
  ASSERT_TRUE(form.OpenFontFile(kDejaVu, -1));
  form.Action(QStringLiteral("acSearch"))->trigger();
  EXPECT_TRUE(find->isVisible());
  // The place Find floats at when it is opened for the first time, with no stored layout to change
  // it.
  EXPECT_EQ(find->geometry().topLeft(), QPoint(100, 200));
  // No slots for the recent files: only the two separators and the Clear item.
  QStringList reopen;
  for (QAction* action : form.ReopenMenu()->actions()) reopen << (action->isSeparator() ? "-" : action->objectName());
  EXPECT_EQ(reopen, (QStringList{"-", "-", "acFileReopenClear"}));
  EXPECT_TRUE(ReopenCaptions().isEmpty());
  // The setting belongs to the whole process, so it is switched off again here.
  AppSettings().FactoryDefaults = false;
}

TEST_F(MainForm, ThePlacementAndLayoutReturnADamagedLayoutFallsBack) {
  {
    TMainFormQuillmark& form = Make();
    // One panel is hidden and another shown, both against the design layout, so a window that
    // ignored the stored layout would differ in both.
    form.Panel(QStringLiteral("dpAnchors"))->hide();
    form.Panel(QStringLiteral("dpPalette"))->show();
    form.setGeometry(120, 90, 700, 500);
    QApplication::processEvents();
    // Closing the window is what writes the placement and the layout; destroying it alone is not
    // relied on here.
    EXPECT_TRUE(form.close());
    Form.reset();
  }
  ASSERT_TRUE(QFileInfo::exists(TMainFormQuillmark::LayoutFileName()));
  {
    TMainFormQuillmark& form = Make();
    EXPECT_EQ(form.geometry().size(), QSize(700, 500));
    EXPECT_FALSE(form.Panel(QStringLiteral("dpAnchors"))->isVisible());
    EXPECT_TRUE(form.Panel(QStringLiteral("dpPalette"))->isVisible());
    Form.reset();
  }
  // A layout file with a version that does not fit has to be dropped as a whole, so both panels go
  // back to their design state.
  WriteFile(TMainFormQuillmark::LayoutFileName(), "<layout version=\"0\"><state>AAAA</state></layout>");
  TMainFormQuillmark& form = Make();
  EXPECT_FALSE(form.Panel(QStringLiteral("dpPalette"))->isVisible()) << "an older layout gives the design layout";
  EXPECT_TRUE(form.Panel(QStringLiteral("dpAnchors"))->isVisible());
}

// What the last run left: the Transform panel's working point and lock, and
// the code-point notation the options chose, which the window puts in force
// as it is made (a stored number that is no notation leaves the one in force).
TEST_F(MainForm, TheTransformPanelAndTheCodePointNotationComeBackFromTheLastRun) {
  // The notation in force is a variable of the whole process and not of the window, so it and the
  // stored setting are put back at the end.
  const uint8_t inForce = CurrentCodePointNotation.load();
  const int32_t stored = AppSettings().CodePointNotation;
  // The order of the rows matters: 7 and -1 are no notations, so the last two windows must keep
  // the one that the third row put in force.
  const struct {
    TWorkingPoint Point;
    bool Lock;
    int32_t Notation;
    uint8_t Expected;
  } cases[] = {
      {TWorkingPoint::wpRightTop, false, cpnHexadecimal0x, cpnHexadecimal0x},
      {TWorkingPoint::wpLeftBottom, true, cpnDecimal, cpnDecimal},
      {TWorkingPoint::wpCenter, true, cpnHexadecimalNoPrefix, cpnHexadecimalNoPrefix},
      {TWorkingPoint::wpLeft, false, 7, cpnHexadecimalNoPrefix},
      {TWorkingPoint::wpTop, true, -1, cpnHexadecimalNoPrefix},
  };
  for (const auto& c : cases) {
    AppSettings().TransformWorkingPoint = c.Point;
    AppSettings().TransformLockAspectRatio = c.Lock;
    AppSettings().CodePointNotation = c.Notation;
    // The three settings are read while the window is made, so they have to be stored before this.
    TMainFormQuillmark& form = Make();
    EXPECT_EQ(form.TransformPanel().GetWorkingPoint(), c.Point) << c.Notation;
    EXPECT_EQ(form.TransformPanel().cbTransformLockAspectRatio->isChecked(), c.Lock) << c.Notation;
    EXPECT_EQ(CurrentCodePointNotation.load(), c.Expected) << c.Notation;
    Form.reset();
  }
  // The panel as the user left it is stored when the window closes.
  TMainFormQuillmark& form = Make();
  // The third button of the panel's grid of positions stands for the right bottom point, as the
  // check after closing shows.
  form.TransformPanel().rbPosition[2]->setChecked(true);
  form.TransformPanel().cbTransformLockAspectRatio->setChecked(true);
  // The settings are written on closing, so they are read only after this call.
  ASSERT_TRUE(form.close());
  EXPECT_EQ(static_cast<TWorkingPoint>(AppSettings().TransformWorkingPoint), TWorkingPoint::wpRightBottom);
  EXPECT_TRUE(AppSettings().TransformLockAspectRatio);
  Form.reset();
  CurrentCodePointNotation.store(inForce);
  AppSettings().CodePointNotation = stored;
}

// The Tools menu offers Lettercase only where its program is installed.
TEST_F(MainForm, LettercaseIsOfferedOnlyWhereItsProgramIs) {
  QTemporaryDir folder;
  // The machine-wide registry is kept in an INI file, which the test edits directly in the same
  // place where the program looks.
  QSettings machine(platform::RegistryFileName(platform::TRegistryRoot::rrLocalMachine), QSettings::IniFormat);
  const QString key = QStringLiteral("SOFTWARE/Brightvale/Lettercase/Path");
  // The case without the program goes first and removes the key, so a value left from earlier
  // cannot count.
  for (const bool installed : {false, true}) {
    if (installed) {
      machine.setValue(key, folder.path());
      // The stored path alone is not enough to make the program count as installed, so a file with
      // its name is put into that folder.
      WriteFile(folder.filePath(QStringLiteral("Lettercase")), "#!/bin/sh\n");
    } else {
      machine.remove(key);
    }
    // Writes the change to disk, so that the window made next finds it when it reads the file.
    machine.sync();
    EXPECT_EQ(Make().Action(QStringLiteral("acToolsLaunchLettercase"))->isVisible(), installed);
    // The action's visibility is settled when the window is made, so each case gets a window of
    // its own.
    Form.reset();
  }
  machine.remove(key);
  machine.sync();
}

// The stored "Position" as the window reads it while it is made: a good
// value is restored; any field that is missing or no number gives the
// default placement, not a rectangle made of the good fields and the rest.
TEST_F(MainForm, AStoredPlacementWithAFailedFieldGivesTheDefault) {
  const QString key = PositionKeyPath(QStringLiteral("Main Window"));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Worked out from the screen in use, as the default placement itself is, so the test does not
  // depend on the screen's size.
  const QRect fallback(area.x() + area.width() / 20, area.y() + area.height() / 20, area.width() * 9 / 10,
                       area.height() * 9 / 10);
  // The last four fields are left, top, width and height. A letter, an empty field or a letter
  // inside a number such as "7o0" must each bring the whole default, even when the other fields
  // are good.
  const struct {
    const char* Value;
    QRect Expected;
  } cases[] = {
      {"1,0,120,90,700,500", QRect(120, 90, 700, 500)},
      {"1,0,120,90,700,x", fallback},
      {"1,0,120,90,700,", fallback},
      {"1,0,,90,700,500", fallback},
      {"1,y,120,90,700,500", fallback},
      {"1,0,120,90,7o0,500", fallback},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteRegistryString(key, QStringLiteral("Position"), QString::fromLatin1(c.Value)));
    EXPECT_EQ(Make().geometry(), c.Expected) << c.Value;
    // A refused value must not leave the window maximised either.
    EXPECT_FALSE(Form->isMaximized()) << c.Value;
    Form.reset();
  }
  // The stored value would otherwise place the windows of the tests that follow.
  DeleteRegistryValue(key, QStringLiteral("Position"));
}

// Run in children on offscreen screens from a configuration file: the
// placement stored on the second of two screens returns while that screen
// is there and falls back to the default once it is gone.
TEST_F(MainForm, APlacementOnARemovedScreenFallsBackToTheDefault) {
  // The variable tells a child which part to play. Without it the process is the parent, which
  // writes the screen files and starts the children.
  const QByteArray step = qgetenv("QM_PLACEMENT_STEP");
  // Lies wholly to the right of the 1280 pixels of the first screen, so it can be seen only on the
  // second.
  const QRect stored(1400, 50, 900, 700);
  // The stored placement has to outlive this process, so the window is closed here in the normal
  // way and the next child reads what it wrote.
  if (step == "store") {
    TMainFormQuillmark& form = Make();
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    form.setGeometry(stored);
    QApplication::processEvents();
    EXPECT_TRUE(form.close());
    return;
  }
  if (step == "restore") {
    EXPECT_EQ(Make().geometry(), stored);
    return;
  }
  if (step == "fallback") {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    // 1280 / 20 = 64 and 800 / 20 = 40 give the corner, and nine tenths give 1152 x 720.
    EXPECT_EQ(Make().geometry(), QRect(64, 40, 1152, 720)) << "90 % of 1280 x 800 with 5 % margins";
    return;
  }
  QTemporaryDir dir;
  // Two files, so that the same stored placement can be tried with the second screen and without
  // it.
  qmtest::WriteOffscreenScreens(dir.filePath("two.json"), 2);
  qmtest::WriteOffscreenScreens(dir.filePath("one.json"), 1);
  // The steps depend on each other and must run in this order: the first writes the placement that
  // the other two read.
  for (const auto& [name, config] : {std::pair{"store", "two.json"}, {"restore", "two.json"}, {"fallback", "one.json"}})
    EXPECT_TRUE(qmtest::PassesOnScreens(QStringLiteral("MainForm.APlacementOnARemovedScreenFallsBackToTheDefault"),
                                        dir.filePath(QString::fromLatin1(config)), QStringLiteral("QM_PLACEMENT_STEP"),
                                        QString::fromLatin1(name)));
}

TEST_F(MainForm, TheWindowWithAFontIsGrabbed) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  TMainFormQuillmark& form = Make();
  ASSERT_TRUE(form.OpenFontFile(kNoto, -1));
  form.resize(1000, 700);
  QApplication::processEvents();
  // The scale goes into the picture's name, so the scaled run does not overwrite the plain one.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString shot = SaveScreenshot(&form, QStringLiteral("main-") + (scale.isEmpty() ? "1" : scale.constData()));
  EXPECT_FALSE(shot.isEmpty());
  // A glyph cell holds ink: the renderer drew into it.
  TGlyphListView& grid = form.ActiveFontPanel()->Frame().Grid();
  // Cell 36 is looked at below, so the font needs at least 37 glyphs.
  ASSERT_GT(grid.ItemCount(), 36);
  const QImage cell = grid.CellImage(36);
  // More than two colours means that something beyond the background and one flat colour was
  // drawn.
  EXPECT_GT(DistinctColors(cell), 2);
  // QImage::width() counts device pixels, so CellWidth() has to do the same, while the ratio on
  // the image tells how large it is drawn.
  EXPECT_EQ(cell.width(), grid.CellWidth());
  EXPECT_DOUBLE_EQ(cell.devicePixelRatio(), form.devicePixelRatioF());
}

TEST(MainFormScaleTest, TheWindowIsGrabbedAtOneAndAHalf) {
  // The scaled run has this variable set, so the test skips itself there and starts no further
  // run.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("MainForm.TheWindowWithAFontIsGrabbed")));
}

TEST_F(MainForm, SelectionRequestsWaitForIdleAndMenuRequestsRefreshNoPanel) {
  TMainFormQuillmark& form = Make();
  // Lets refreshes left over from showing the window run first, so that the numbers taken next
  // stand still.
  QApplication::processEvents();
  const int refreshes = form.RefreshCount(), panels = form.PanelRefreshCount();
  TActiveFormInfo& tracker = TActiveFormInfo::Instance();
  const int counter = tracker.Counter();
  // Asked for twice, to show that requests waiting for idle are merged into one refresh.
  form.ModelChanged({TModelChange::mcGlyphSelection});
  form.ModelChanged({TModelChange::mcGlyphSelection});
  EXPECT_EQ(form.RefreshCount(), refreshes) << "nothing before idle";
  // The counter tells what the panels hold from what is current, so it must move at once although
  // the refresh itself waits.
  EXPECT_GT(tracker.Counter(), counter) << "what the panels show is out of date at once";
  QApplication::processEvents();
  EXPECT_EQ(form.RefreshCount(), refreshes + 1);
  EXPECT_EQ(form.PanelRefreshCount(), panels + 1);
  // The element selection alone leaves what the panels hold valid.
  const int held = tracker.Counter();
  form.ModelChanged({TModelChange::mcElementSelection});
  EXPECT_EQ(tracker.Counter(), held);
  EXPECT_EQ(form.PanelRefreshCount(), panels + 2) << "at once";
  form.ModelChanged({TModelChange::mcMenu});
  EXPECT_GT(tracker.Counter(), held);
  // One refresh came at idle, one from the element selection and one from the menu request, which
  // makes three.
  EXPECT_EQ(form.RefreshCount(), refreshes + 3);
  // A menu request raises the counter and refreshes the actions but leaves the panels alone, so
  // this number stays at 2.
  EXPECT_EQ(form.PanelRefreshCount(), panels + 2);
  form.ModelChanged({TModelChange::mcGlyph, TModelChange::mcMaster});
  // Two changes given in one call refresh the panels once, not twice.
  EXPECT_EQ(form.PanelRefreshCount(), panels + 3);
  EXPECT_EQ(ModelChangesText({TModelChange::mcGlyph, TModelChange::mcMaster}), QStringLiteral("{mcGlyph, mcMaster}"));
  // A line break becomes one blank, even when it is made of two characters, and the ends are
  // trimmed. Blanks inside are not reduced to one: the four between "b" and "c" leave two.
  const struct {
    QString In, Out;
  } texts[] = {{"  a\r\nb    c  ", "a b  c"}, {"one\nline", "one line"}, {"\t x \r", "x"}, {"", ""}};
  for (const auto& t : texts) EXPECT_EQ(CleanStatusText(t.In), t.Out) << t.In;
}

#ifdef QM_QUILLMARK_EXE
TEST(QuillmarkProgramTest, StartsWithAFontAndEndsOnSigterm) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  QProcess program;
  // Both output channels come as one stream, so the order of the messages can be compared at the
  // end.
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QStringLiteral(QM_QUILLMARK_EXE), {kNoto});
  ASSERT_TRUE(program.waitForStarted());
  // Once the window shows the font's tab, end it as a session manager would.
  QByteArray output;
  // The loop also ends when the program stops running, so a failed start reaches the check below
  // and does not wait for ever. A read waits one second at most before the state is looked at
  // again.
  while (!output.contains("Opened " + kNoto.toUtf8()) && program.state() == QProcess::Running) {
    program.waitForReadyRead(1000);
    output += program.readAll();
  }
  ASSERT_TRUE(output.contains("Opened")) << output.right(3000).constData();
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  // The output is read once more after this, because the last messages are written while the
  // program shuts down.
  ASSERT_TRUE(program.waitForFinished(60000));
  output += program.readAll();
  // A process killed by the signal itself would count as crashed. A normal exit with code 0 shows
  // that the program handled the signal and shut itself down.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << output.right(3000).constData();
  // indexOf() gives -1 for a text that was not found, so demanding 0 or more for the first and
  // rising positions after it checks both presence and order.
  const qsizetype running = output.indexOf("Quillmark: Running"), stopping = output.indexOf("Quillmark: Stopping"),
                  stopped = output.indexOf("Quillmark: Stopped");
  EXPECT_TRUE(running >= 0 && stopping > running && stopped > stopping) << output.right(3000).constData();
}
#endif

}  // namespace
}  // namespace qm
