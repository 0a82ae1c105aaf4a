// The main window's Find panel, conversions, glyph-name buttons, Set Anchors
// with its report, snap and view toggles, external tools and the developer
// menu, over real fonts in the offscreen window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/mainform.h"
#include "app/mainform.search.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.text.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/frames.glyph.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.numbers.h"
#include "overview/fontwindow.h"
#include "panels/externalsfrm.h"
#include "platform/folders.h"
#include "platform/widgets/messagedialog.h"
#include "support/messagerecorder.h"
#include "support/recordingui.h"

namespace qm {
namespace {

using qmtest::TRecordingUIService;

using qmtest::TMessages;

// Fixture for all the tests here. A test calls Make first and NewFont after it, because NewFont
// works on the form that Make leaves in fForm. The form and fUI are new for each test, but
// AppSettings() outlives them, so a value changed there carries over into later tests unless it is
// put back.
struct MainFormCommands : ::testing::Test {
  void SetUp() override {
    // Set before the test body runs, so it is in force when Make constructs the form.
    AppSettings().FactoryDefaults = true;
    AppSettings().OnStartupShowWelcome = false;
  }
  void TearDown() override {
    // Members are destroyed in reverse order of declaration, so without this reset fUI would go
    // before fForm. The font managers were handed a pointer to fUI, so the form has to go first.
    // It also goes while FactoryDefaults is still true.
    fForm.reset();
    AppSettings().FactoryDefaults = false;
  }
  // A second call in one test builds the new form while the old one still exists, then destroys
  // the old one. A reference from an earlier call is invalid from then on.
  TMainFormQuillmark& Make(const QStringList& aArguments = {}) {
    fForm = std::make_unique<TMainFormQuillmark>(aArguments);
    return *fForm;
  }
  // A new project from the Regular template, with the recording service.
  TFrameFont& NewFont() {
    // The frame is taken from the active font panel, so this relies on the new project becoming
    // the active one. A second call therefore returns another frame, as the snap test checks.
    fForm->NewProject(QStringLiteral("Probe"), TFontSubfamilyStyle::fsfsRegular, false, true);
    TFrameFont& frame = fForm->ActiveFontPanel()->Frame();
    // Sends the manager's questions and messages to fUI. Tests put replies in fUI.Answers and read
    // what was asked with fUI.Requests.
    frame.FontManager()->SetUIService(&fUI);
    return frame;
  }
  static TGlyphContainer* Glyph(TFrameFont& aFrame, const char* aName) {
    // Starts as null, so a lookup that leaves it untouched gives null and not a stray pointer.
    // Callers that go on to GlyphIndex need a name the template font has.
    TGlyphContainer* glyph = nullptr;
    aFrame.FontManager()->FontContainer().GlyphByName(QString::fromLatin1(aName), glyph);
    return glyph;
  }
  std::unique_ptr<TMainFormQuillmark> fForm;
  TRecordingUIService fUI;
};

// A command has one handler: a second install stops the start, naming it,
// and the one installed stays.
TEST_F(MainFormCommands, ASecondHandlerForACommandFails) {
  TMainFormQuillmark& form = Make();
  bool replaced = false;
  try {
    // The handler writes to a flag, so the trigger further down can show which handler runs: if
    // this one had replaced the first, replaced would turn true.
    form.InstallHandler(QStringLiteral("acSearch"), [&] { replaced = true; });
    // Records a failure without leaving the test, so the checks on the installed handler still
    // run.
    ADD_FAILURE() << "a second handler was taken";
  } catch (const EMainFormException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The command acSearch has two handlers"));
  }
  // Find, as it was installed: the panel shown, its query box focused and
  // selected (Find needs a font).
  form.show();
  // Keyboard focus is checked below, and a window has to be on screen before one of its widgets
  // can get it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  NewFont();
  form.Search().cbSearchText->setEditText(QStringLiteral("query"));
  form.Action(QStringLiteral("acSearch"))->trigger();
  EXPECT_FALSE(replaced);
  EXPECT_TRUE(form.Search().isVisible());
  // The query box is an editable combo box, so focus may be reported on the box or on the line
  // edit inside it. Either one counts.
  const auto inTheQuery = [&] {
    QWidget* focused = QApplication::focusWidget();
    return focused == form.Search().cbSearchText || focused == form.Search().cbSearchText->lineEdit();
  };
  // Focus can arrive through the event loop after trigger returns, so this polls for it instead of
  // looking once.
  EXPECT_TRUE(qmtest::WaitUntil(inTheQuery));
  EXPECT_EQ(form.Search().cbSearchText->lineEdit()->selectedText(), QStringLiteral("query"));
}

TEST_F(MainFormCommands, TheSearchHistoryKeepsARepeatedQueryOnceAtTheFront) {
  TMainFormQuillmark& form = Make();
  TFrameFont& frame = NewFont();
  TSearchPanel& search = form.Search();
  // Traced: A gives {A}, B gives {B, A}, the second A moves to the front for {A, B}, and the two
  // blanks go in front untrimmed for {"  ", A, B}.
  for (const char* query : {"A", "B", "A", "  "}) {
    search.cbSearchText->setEditText(QString::fromLatin1(query));
    form.PerformSearch(TSearchPerformAction::spaFindNext);
  }
  // Blanks only go into the history and search nothing.
  EXPECT_EQ(search.History(), (QStringList{"  ", "A", "B"}));
  search.cbSearchText->setEditText(QStringLiteral("B"));
  form.PerformSearch(TSearchPerformAction::spaFindNext);
  // B was last in the list. Searching for it again moves it to the front and leaves the other two
  // in their order, so the list still has three entries.
  EXPECT_EQ(search.History(), (QStringList{"B", "  ", "A"}));
  EXPECT_EQ(frame.SingleSelectedGlyph(), Glyph(frame, "B")) << frame.SingleSelectedGlyph();
  // Only the two flags the panel has, each as its box says.
  struct Case {
    // A data member may share the name of its struct only while the struct declares no
    // constructor. Adding one to Case would stop this from compiling.
    bool Case, Exact;
    TSearchFlags Flags;
  } cases[] = {{false, false, {}},
               {false, true, {TSearchFlag::sflWholeWords}},
               {true, false, {TSearchFlag::sflCaseSensitive}},
               {true, true, {TSearchFlag::sflCaseSensitive, TSearchFlag::sflWholeWords}}};
  for (const Case& c : cases) {
    search.cbFindCaseSens->setChecked(c.Case);
    search.cbFindWholeWords->setChecked(c.Exact);
    EXPECT_EQ(search.Flags(), c.Flags) << c.Case << c.Exact;
  }
  // No scope button has been touched up to here, so this is the scope the panel starts with.
  EXPECT_EQ(search.Scope(), TSearchScope::sscGlobal);
  search.rbScopeCategory->setChecked(true);
  EXPECT_EQ(search.Scope(), TSearchScope::sscCategory);
}

TEST_F(MainFormCommands, EnterInTheQueryBoxSearchesAndDoesNotReachTheBox) {
  TMainFormQuillmark& form = Make();
  TFrameFont& frame = NewFont();
  form.show();
  form.Action(QStringLiteral("acSearch"))->trigger();
  TSearchPanel& search = form.Search();
  EXPECT_FALSE(form.Panel(QStringLiteral("dpFind"))->isHidden());
  search.cbSearchText->setEditText(QStringLiteral("C"));
  int clicks = 0;
  // The counter is a local held by reference, while the connection lasts as long as the button. No
  // click may come after the test body ends.
  QObject::connect(search.btnSearch, &QPushButton::clicked, [&clicks] { ++clicks; });
  QTest::keyClick(search.cbSearchText->lineEdit(), Qt::Key_Return);
  // Exactly one: zero would mean that Enter goes past the button, two that a single key press
  // searches twice.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(search.cbSearchText->currentText(), QStringLiteral("C"));
  EXPECT_EQ(frame.SingleSelectedGlyph(), Glyph(frame, "C"));
  // Find Next and Find Previous go through the same search.
  search.cbSearchText->setEditText(QStringLiteral("D"));
  // The new text was set without pressing Enter, so the action has to read the query box itself
  // when it runs.
  form.Action(QStringLiteral("acSearchNext"))->trigger();
  EXPECT_EQ(frame.SingleSelectedGlyph(), Glyph(frame, "D"));
}

// A glyph window finds glyphs itself: it moves to the glyph found and the
// overview's selection stays; with nothing further it asks to start again.
TEST_F(MainFormCommands, AGlyphWindowGoesToTheGlyphFoundAndAsksAtTheEnd) {
  TMainFormQuillmark& form = Make();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TFrameFont& frame = NewFont();
  IGlyphEditWindow* opened = frame.OpenGlyphEditWindow(Glyph(frame, "A"), form.ActiveFontPanel(), 0);
  ASSERT_NE(opened, nullptr);
  // The search goes to the window in the current tab. With the overview in front, it would move
  // the overview's selection, as in the tests above.
  form.Tabs().setCurrentWidget(opened->Panel());
  QApplication::processEvents();
  // A cast to a reference throws std::bad_cast when the panel is of another type, so a wrong
  // window ends the test here and not at some later use.
  TFrameGlyph& window = dynamic_cast<TDockPanelGlyph&>(*opened->Panel()).FrameGlyph();
  // Copies the selected indexes out of the live list, so the state before the search can be
  // compared with the state after it.
  const auto selection = [&frame] {
    std::vector<int32_t> items;
    const TSelectedGlyphList& list = frame.FontManager()->SelectedGlyphList();
    for (int32_t i = 0; i < list.Count(); ++i) items.push_back(list.GetItems(i));
    return items;
  };
  const std::vector<int32_t> selected = selection();
  TSearchPanel& search = form.Search();
  // With whole words on, D should match that one name. The second search then finds nothing
  // further and has to ask.
  search.cbFindWholeWords->setChecked(true);
  search.cbSearchText->setEditText(QStringLiteral("D"));
  form.PerformSearch(TSearchPerformAction::spaFindNext);
  EXPECT_EQ(window.GlyphContainer(), Glyph(frame, "D"));
  EXPECT_EQ(selection(), selected) << "the overview keeps its selection";
  // Declines the restart, so the window has to stay on D.
  fUI.Answers = {false};
  form.PerformSearch(TSearchPerformAction::spaFindNext);
  // The whole list is compared, so the test also fails if the first search, which did find a
  // glyph, had asked a question.
  EXPECT_EQ(fUI.Requests(QStringLiteral("ask: ")),
            QStringList{QStringLiteral("ask: Could not find next occurrence of \"D\". Do you want to restart from the "
                                       "beginning?")});
  EXPECT_EQ(window.GlyphContainer(), Glyph(frame, "D"));
}

TEST_F(MainFormCommands, TheGlyphNameButtonsDeriveCodePointsAndNames) {
  TMainFormQuillmark& form = Make();
  TFrameFont& frame = NewFont();
  TTrueTypeFontManager& manager = *frame.FontManager();
  // Counts undo steps. A button that changes nothing must not leave an empty step behind, so the
  // count is checked along with the field.
  auto steps = [&] { return manager.UndoRedoRepeat().UndoCount(); };
  TGlyphContainer* b = Glyph(frame, "B");
  ASSERT_TRUE(b);
  frame.SelectGlyph(b->GlyphIndex());
  // The field is passed by reference and is both input and result. A marker text shows whether the
  // call wrote to it.
  QString field = QStringLiteral("unchanged");
  // A ligature's name encodes two code points: nothing.
  form.FramePropertiesGenerateCodePoint(QStringLiteral("f_i"), field);
  EXPECT_EQ(field, QStringLiteral("unchanged"));
  EXPECT_EQ(steps(), 0);
  // uni0041 reads as U+0041 in the program's notation.
  form.FramePropertiesGenerateCodePoint(QStringLiteral("uni0041"), field);
  EXPECT_EQ(field, FormatIntegerAsCodePoint(0x41));
  // The expected value above comes from the program's own formatter, so this checks separately
  // that the hexadecimal digits are in it.
  EXPECT_TRUE(field.contains(QStringLiteral("41"))) << field;
  // One not in the font goes to the glyph as one step.
  const int before = steps();
  form.FramePropertiesGenerateCodePoint(QStringLiteral("uniE000"), field);
  EXPECT_EQ(field, FormatIntegerAsCodePoint(0xE000));
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(b->PreferredCodePoint(), 0xE000);
  // Glyph 0 named ".notdef": the field empties, nothing is sent.
  frame.SelectGlyph(0);
  field = QStringLiteral("0041");
  form.FramePropertiesGenerateCodePoint(QStringLiteral(".notdef"), field);
  EXPECT_TRUE(field.isEmpty());
  EXPECT_EQ(steps(), before + 1);
  // The name from the first of two code points.
  frame.SelectGlyph(b->GlyphIndex());
  // The field holds two code points joined by a comma. The expected name is built from 0xE000
  // alone, so using 0xE001 or the whole text would fail.
  form.FramePropertiesGenerateName(QStringLiteral("B"),
                                   FormatIntegerAsCodePoint(0xE000) + QStringLiteral(", ") + FormatIntegerAsCodePoint(0xE001));
  EXPECT_EQ(b->GlyphName(), DefaultGlyphNameOfCodepointEx(0xE000, QStringLiteral("B")));
  // Code points that do not read keep the name.
  const QString kept = b->GlyphName();
  // The current name is passed in together with text that is not a code point, so there is nothing
  // to derive a new name from.
  form.FramePropertiesGenerateName(kept, QStringLiteral("zz-not-a-code-point"));
  EXPECT_EQ(b->GlyphName(), kept);
}

TEST_F(MainFormCommands, ASymbolFontRefusesTheNameButtonAndTheQuestionCanSayNo) {
  TMainFormQuillmark& form = Make();
  TFrameFont& frame = NewFont();
  TTrueTypeFontManager& manager = *frame.FontManager();
  TMessages messages;
  // One answer for one question: the first trigger uses up this No. The second trigger finds no
  // answer waiting and is expected to go ahead, so TMessages has to agree by default.
  messages.Answers = {TModalResult::mrNo};
  // Brings the enabled states up to date with the new font before they are read.
  form.UpdateMenuItems();
  ASSERT_TRUE(form.Action(QStringLiteral("acToolsConvertFontToSymbol"))->isEnabled());
  form.Action(QStringLiteral("acToolsConvertFontToSymbol"))->trigger();
  ASSERT_EQ(messages.Seen.size(), 1);
  // Only the start of the question is compared, so the rest of its wording can change without
  // breaking the test.
  EXPECT_TRUE(messages.Seen[0].startsWith(QStringLiteral("The symbol font format is legacy")));
  EXPECT_FALSE(manager.FontContainer().IsSymbol());
  // Refusing must leave the font as it was, with no undo step for a conversion that did not
  // happen.
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), 0);
  form.Action(QStringLiteral("acToolsConvertFontToSymbol"))->trigger();
  ASSERT_TRUE(manager.FontContainer().IsSymbol());
  EXPECT_TRUE(form.Action(QStringLiteral("acToolsConvertFontToUnicode"))->isEnabled());
  EXPECT_FALSE(form.Action(QStringLiteral("acToolsConvertFontToSymbol"))->isEnabled());
  frame.SelectGlyph(Glyph(frame, "B")->GlyphIndex());
  // Taken after the conversion, so that the comparison below covers just the two button calls.
  const int steps = manager.UndoRedoRepeat().UndoCount();
  form.FramePropertiesGenerateName(QStringLiteral("B"), QStringLiteral("0041"));
  EXPECT_EQ(messages.Seen.last(), QStringLiteral("Generate glyph name does not work with Symbol fonts"));
  QString field = QStringLiteral("kept");
  form.FramePropertiesGenerateCodePoint(QStringLiteral("uniE000"), field);
  // The two buttons differ on a symbol font: the name button explains itself with a message, while
  // this check asks only that the code point button leaves the field and the undo count alone.
  EXPECT_EQ(field, QStringLiteral("kept"));
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), steps);
  form.Action(QStringLiteral("acToolsConvertFontToUnicode"))->trigger();
  EXPECT_FALSE(manager.FontContainer().IsSymbol());
}

TEST_F(MainFormCommands, SetAnchorsWritesItsReportOnlyWhenTheDeveloperItemIsMarked) {
  const QString state = platform::StateHome();
  auto reports = [&] {
    return QDir(state).entryList({QStringLiteral("Quillmark-SetAnchors-*")}, QDir::Files);
  };
  // Reports left by an earlier run would spoil both the check for none and the count of two below.
  for (const QString& old : reports()) QFile::remove(QDir(state).filePath(old));
  TMainFormQuillmark& form = Make({QStringLiteral("-devtools")});
  TFrameFont& frame = NewFont();
  TTrueTypeFontManager& manager = *frame.FontManager();
  ASSERT_NE(form.DeveloperMenu(), nullptr);
  frame.SelectGlyph(Glyph(frame, "A")->GlyphIndex());
  AppSettings().EditAcrossLayers = true;
  form.Action(QStringLiteral("acGlyphSetAnchors"))->trigger();
  // Editing across layers is on, and the command must still form a single undo step. If it does
  // not, the recorded requests are printed.
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), 1) << fUI.Log.join("\n");
  EXPECT_TRUE(reports().isEmpty());
  EXPECT_TRUE(fUI.Requests(QStringLiteral("message")).isEmpty()) << "silent without the developer item";
  QAction* item = form.DeveloperMenu()->findChild<QAction*>(QStringLiteral("miDevToolsSetAnchorsReport"));
  ASSERT_TRUE(item);
  // Triggering a checkable action flips its mark, so this relies on the item starting out
  // unmarked. The next line confirms it.
  item->trigger();
  ASSERT_TRUE(item->isChecked());
  form.Action(QStringLiteral("acGlyphRecalculateAnchors"))->trigger();
  // One run with the item marked leaves two files with this prefix. LastSetAnchorsReport gives the
  // path of one of them, the one read below.
  ASSERT_EQ(reports().size(), 2) << reports().join(",");
  const QString report = form.LastSetAnchorsReport();
  EXPECT_TRUE(report.startsWith(state));
  // None of these three bits may be set on the state folder: mode 0700 passes, while 0755 fails
  // because it lets group and others read.
  EXPECT_EQ(QFileInfo(state).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  // Guards the indexing below, which reaches lines[6]. split keeps empty parts, so the blank line
  // after the warnings counts as an entry.
  ASSERT_GE(lines.size(), 7);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Set Anchors report -- ")));
  EXPECT_EQ(lines[1], QStringLiteral("mode      Recalculate Anchors (reset the listed anchors; anything else untouched)"));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("data      ")));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("          written "))) << lines[3];
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("          version "))) << lines[4];
  EXPECT_TRUE(lines[5].startsWith(QStringLiteral("warnings  ")));
  EXPECT_TRUE(lines[6].isEmpty());
  // The run before the item was marked logged no message, so the one expected here belongs to the
  // second run.
  const QStringList shown = fUI.Requests(QStringLiteral("message"));
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("Recalculate Anchors (reset the listed anchors; anything else "
                                               "untouched) complete.\nData: ")));
  EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Undo (Ctrl+Z) reverts all anchors in one step.")));
  for (const QString& old : reports()) QFile::remove(QDir(state).filePath(old));
  AppSettings().EditAcrossLayers = false;
}

TEST_F(MainFormCommands, SnapFlagsAreTheActiveProjectsAndRulersTheProgramsSetting) {
  TMainFormQuillmark& form = Make();
  TFrameFont& first = NewFont();
  TFrameFont& second = NewFont();
  // Confirms two separate projects. If both references were the same frame, the checks that one
  // changes and the other does not would contradict each other.
  ASSERT_NE(&first, &second);
  form.Action(QStringLiteral("acViewPointsSnapTo"))->trigger();
  // The second project was made last and is the active one, so the toggle belongs to it and the
  // first must stay unchanged.
  EXPECT_TRUE(second.FontManager()->Project().ElementsSnapTo());
  EXPECT_FALSE(first.FontManager()->Project().ElementsSnapTo());
  EXPECT_TRUE(form.Action(QStringLiteral("acViewPointsSnapTo"))->isChecked());
  form.Action(QStringLiteral("acBackgroundSnapTo"))->trigger();
  EXPECT_TRUE(second.FontManager()->Project().BackgroundSnapTo());
  EXPECT_FALSE(first.FontManager()->Project().BackgroundSnapTo());
  // Tab 0 holds the first project, whose snap flag was not touched. The mark on the action has to
  // follow the project in front.
  form.Tabs().setCurrentIndex(0);
  form.UpdateMenuItems();
  EXPECT_FALSE(form.Action(QStringLiteral("acViewPointsSnapTo"))->isChecked());
  // The setting is compared with its starting value and toggled twice, so the test works from
  // either state and leaves the setting as it found it.
  const bool rulers = AppSettings().ShowRulers;
  form.Action(QStringLiteral("acViewRulers"))->trigger();
  EXPECT_EQ(AppSettings().ShowRulers, !rulers);
  EXPECT_EQ(form.Action(QStringLiteral("acViewRulers"))->isChecked(), !rulers);
  form.Action(QStringLiteral("acViewRulers"))->trigger();
  EXPECT_EQ(AppSettings().ShowRulers, rulers);
}

// A custom tool whose program is gone says so, by its title or its file name.
TEST_F(MainFormCommands, ACustomToolThatIsGoneSaysSoWhenChosen) {
  TAppSettings& s = AppSettings();
  s.ExternalsLocation1 = QStringLiteral("/nonexistent/hinter");
  s.ExternalsTitle1 = QStringLiteral("My Hinter");
  s.ExternalsLocation2 = QStringLiteral("/nonexistent/proofer");
  // With no title, the message has to fall back on the last part of the location:
  // /nonexistent/proofer gives "proofer".
  s.ExternalsTitle2.clear();
  TMainFormQuillmark& form = Make();
  // Being static, the list can be used in the hook without a capture. It also survives a repeated
  // run in the same process, which is why it is cleared first.
  static QStringList told;
  told.clear();
  TSystemUtils::SetMessageHook([](const QString& aText) { told << aText; });
  form.Action(QStringLiteral("acToolsLaunchCustom1"))->trigger();
  form.Action(QStringLiteral("acToolsLaunchCustom2"))->trigger();
  // Taken out before the checks, so that messages from later tests do not end up in this list.
  TSystemUtils::SetMessageHook(nullptr);
  EXPECT_EQ(told, (QStringList{"Can not open My Hinter. File not found. /nonexistent/hinter",
                               "Can not open proofer. File not found. /nonexistent/proofer"}));
  s.ExternalsLocation1.clear();
  s.ExternalsTitle1.clear();
  s.ExternalsLocation2.clear();
}

TEST_F(MainFormCommands, OnlyTheCustomToolsWithALocationAreShownWithTheirTitles) {
  TAppSettings& s = AppSettings();
  s.ExternalsLocation1.clear();
  // A title without a location: the tool must stay hidden. The second tool is the reverse case, a
  // location without a title, and is shown with an empty text.
  s.ExternalsTitle1 = QStringLiteral("Unused");
  s.ExternalsLocation2 = QStringLiteral("/usr/bin/true");
  s.ExternalsTitle2 = QString();
  s.ExternalsLocation3.clear();
  TMainFormQuillmark& form = Make();
  EXPECT_FALSE(form.Action(QStringLiteral("acToolsLaunchCustom1"))->isVisible());
  EXPECT_TRUE(form.Action(QStringLiteral("acToolsLaunchCustom2"))->isVisible());
  EXPECT_EQ(form.Action(QStringLiteral("acToolsLaunchCustom2"))->text(), QString());
  EXPECT_FALSE(form.Action(QStringLiteral("acToolsLaunchCustom3"))->isVisible());
  EXPECT_TRUE(form.Action(QStringLiteral("acToolsLaunchCustom2"))->isEnabled()) << "no font needed";
  // The dialog: Cancel changes nothing, OK stores the trimmed pairs.
  auto answer = [](bool aOk) {
    // The dialog is modal, so trigger does not return until it closes. The timer is started first
    // and fires inside the dialog's own event loop, where it fills in the fields and clicks the
    // button.
    QTimer::singleShot(0, [aOk] {
      auto* dialog = dynamic_cast<TExternalsForm*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Index 2 is the third tool. The blanks around both texts show that OK trims them before
      // they are stored.
      dialog->edTitle[2]->setText(QStringLiteral("  Third "));
      dialog->edLocation[2]->setText(QStringLiteral(" /usr/bin/env "));
      (aOk ? dialog->btnOK : dialog->btnCancel)->click();
    });
  };
  answer(false);
  form.Action(QStringLiteral("acToolsConfigureExternals"))->trigger();
  // The fields were filled in before Cancel was clicked, so this shows that the dialog does not
  // write to the settings while it is being edited.
  EXPECT_TRUE(s.ExternalsLocation3.isEmpty());
  EXPECT_FALSE(form.Action(QStringLiteral("acToolsLaunchCustom3"))->isVisible());
  answer(true);
  form.Action(QStringLiteral("acToolsConfigureExternals"))->trigger();
  EXPECT_EQ(s.ExternalsLocation3, QStringLiteral("/usr/bin/env"));
  EXPECT_EQ(s.ExternalsTitle3, QStringLiteral("Third"));
  EXPECT_TRUE(form.Action(QStringLiteral("acToolsLaunchCustom3"))->isVisible());
  EXPECT_EQ(form.Action(QStringLiteral("acToolsLaunchCustom3"))->text(), QStringLiteral("Third"));
  s.ExternalsLocation2.clear();
  s.ExternalsLocation3.clear();
  s.ExternalsTitle3.clear();
  s.ExternalsTitle1.clear();
}

TEST_F(MainFormCommands, BoinkAsksFirstWhenAFontIsModified) {
  TMainFormQuillmark& plain = Make();
  EXPECT_EQ(plain.DeveloperMenu(), nullptr) << "only with the developer switch";
  // Replaces the form made above, so plain must not be used after this line.
  TMainFormQuillmark& form = Make({QStringLiteral("-devtools")});
  int ended = 0;
  // The test puts its own function here, so that Boink raises a counter and the test can carry on.
  form.fTerminate = [&ended] { ++ended; };
  QAction* boink = form.DeveloperMenu()->findChild<QAction*>(QStringLiteral("miDevToolsBoink"));
  ASSERT_TRUE(boink);
  TMessages messages;
  TFrameFont& frame = NewFont();
  // Unmodified: at once, no question.
  boink->trigger();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(messages.Seen.isEmpty());
  frame.SelectGlyph(Glyph(frame, "B")->GlyphIndex());
  QString field;
  // Gives glyph B a new code point, a quick way to make the font count as modified.
  form.FramePropertiesGenerateCodePoint(QStringLiteral("uniE000"), field);
  ASSERT_TRUE(frame.Modified());
  messages.Answers = {TModalResult::mrNo};
  boink->trigger();
  EXPECT_EQ(ended, 1);
  ASSERT_EQ(messages.Seen.size(), 1);
  // The single No has been used up, so this question gets the default answer and the count goes
  // from 1 to 2.
  boink->trigger();
  EXPECT_EQ(ended, 2);
  // A missing corpus list is named.
  QFile::remove(TMainFormQuillmark::StemsCorpusListFile());
  form.DeveloperMenu()->findChild<QAction*>(QStringLiteral("miDevToolsStemsCorpusReport"))->trigger();
  EXPECT_EQ(messages.Seen.last(), QStringLiteral("Corpus list not found: ") + TMainFormQuillmark::StemsCorpusListFile());
}

}  // namespace
}  // namespace qm

#include "overview/categories/glyphlistview.sorting.h"
#include "overview/glyphlistview/glyphlistview.h"

namespace qm {
namespace {

TEST_F(MainFormCommands, TheCaptionAndGroupingMenusFollowTheSettingsAndTheOverview) {
  TMainFormQuillmark& form = Make();
  TFrameFont& frame = NewFont();
  AppSettings().GlyphCaptionAuto = true;
  QMenu* captions = form.CaptionMenu();
  ASSERT_TRUE(captions);
  auto marked = [](QMenu* aMenu) {
    QStringList names;
    // Emitting the signal stands in for opening the menu, so the marks are read after the form has
    // had its chance to refresh them.
    emit aMenu->aboutToShow();
    for (QAction* a : aMenu->actions())
      if (a->isChecked()) names << a->objectName();
    return names;
  };
  EXPECT_EQ(marked(captions), QStringList{"miGlyphOverviewCaptionAuto"});
  captions->findChild<QAction*>(QStringLiteral("miGlyphOverviewCaptionCodepoints"))->trigger();
  EXPECT_FALSE(AppSettings().GlyphCaptionAuto) << "a caption of its own turns Automatic off";
  EXPECT_EQ(TGlyphCaptionType(AppSettings().GlyphCaptionType), TGlyphCaptionType::gctCodePoint);
  // The open overview has to take on the new caption at once, not just the setting.
  EXPECT_EQ(frame.Grid().CaptionType(), TGlyphCaptionType::gctCodePoint);
  EXPECT_EQ(marked(captions), QStringList{"miGlyphOverviewCaptionCodepoints"});
  captions->findChild<QAction*>(QStringLiteral("miGlyphOverviewCaptionAuto"))->trigger();
  EXPECT_TRUE(AppSettings().GlyphCaptionAuto);
  // Leaves fixed values for later tests, since the settings outlive this form.
  AppSettings().GlyphCaptionAuto = false;
  AppSettings().GlyphCaptionType = 0;

  QMenu* grouping = form.GroupingMenu();
  grouping->findChild<QAction*>(QStringLiteral("miGroupWidth"))->trigger();
  EXPECT_EQ(frame.Grid().Sorter().GroupColumn(), TGroupColumn::gcAdvanceWidth);
  EXPECT_EQ(marked(grouping), QStringList{"miGroupWidth"});
  grouping->findChild<QAction*>(QStringLiteral("miGroupNone"))->trigger();
  EXPECT_EQ(frame.Grid().Sorter().GroupColumn(), TGroupColumn::gcNone);
}

TEST_F(MainFormCommands, BackgroundCommandsActOnTheOverviewsSelection) {
  TMainFormQuillmark& form = Make();
  TFrameFont& frame = NewFont();
  TTrueTypeFontManager& manager = *frame.FontManager();
  frame.SelectGlyph(Glyph(frame, "A")->GlyphIndex());
  form.UpdateMenuItems();
  EXPECT_FALSE(form.Action(QStringLiteral("acBackgroundAddTo"))->isEnabled()) << "a glyph window's command";
  form.Action(QStringLiteral("acBackgroundSetAs"))->trigger();
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), 1);
  // Runs after Set As, so there is a background to clear. Each of the two commands adds one undo
  // step.
  form.Action(QStringLiteral("acBackgroundClear"))->trigger();
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), 2);
}

}  // namespace
}  // namespace qm

#include <QToolButton>

#include "panels/glyphpropertiesframe.h"

namespace qm {
namespace {

TEST_F(MainFormCommands, ThePanelsButtonsFillTheCodePointFieldAndRenameTheGlyph) {
  TMainFormQuillmark& form = Make();
  TFrameFont& frame = NewFont();
  TGlyphContainer* b = Glyph(frame, "B");
  frame.SelectGlyph(b->GlyphIndex());
  // Has the form pass the new selection on to its tool windows. The panel must show glyph B before
  // its buttons are clicked, which the assertion below checks.
  form.UpdateMenuAndToolWindows({TModelChange::mcAny});
  QApplication::processEvents();
  TGlyphPropertiesFrame& panel = form.GlyphPropertiesFrame1();
  ASSERT_EQ(panel.Glyph(), b);
  // The button works from the name in this box: uniE000 has to fill the code point field and also
  // reach the glyph.
  panel.edName->setText(QStringLiteral("uniE000"));
  panel.btnGenerateCodePoint->click();
  EXPECT_EQ(panel.edCodePoints->text(), FormatIntegerAsCodePoint(0xE000));
  EXPECT_EQ(b->PreferredCodePoint(), 0xE000);
  panel.edName->setText(QStringLiteral("B"));
  // Depends on the first half of the test: the code point field still holds 0xE000, so the new
  // name is derived from that and not from the code point B had at the start.
  panel.btnGenerateName->click();
  EXPECT_EQ(b->GlyphName(), DefaultGlyphNameOfCodepointEx(0xE000, QStringLiteral("B")));
}

}  // namespace
}  // namespace qm
