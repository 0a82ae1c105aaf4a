// The feature code editor offscreen on NotoSans-Regular: the syntax switch
// and its question, files by extension and byte-order mark, the output list
// and its positions, the search commands and histories, the text size, the
// caret status, OK's compile with its failure message, a cancelled compile,
// OK's edit of the set and the document values a source sets, applied by the
// manager as one undo step, the texts of empty
// sets and lookups, the whole set compiled back and through feaLib, and a
// lookup compile.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <QWheelEvent>

#include <memory>

#include "designer/codeeditorfrm.h"
#include "designer/codeeditorsettings.h"
#include "designer/textsearchfrms.h"
#include "designertestsupport.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontglobalmetrics.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/classes.streams.h"
#include "foundation/gui/dialogs.progress.h"
#include "foundation/utils.numbers.h"
#include "fontmanager/truetypefontmanager.dialogsteps.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.lookupclasses.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"

using namespace qm;

namespace {

// The set as the bytes of its project stream. Tests take it before and after a step and compare
// the two, so one check covers everything the stream writes: equal bytes mean that the set was
// left alone or came back exactly.
QByteArray SetStream(TOpenTypeFeatureSet& aSet) {
  TMemoryStream stream;
  aSet.SaveToProjectStreamEx(stream);
  return stream.Bytes();
}

// The same for the whole font. Tests that care about the layout compare SetStream of the font's
// set beside it.
QByteArray DocumentStream(TFontContainer& aFont) {
  TMemoryStream stream;
  aFont.SaveToProjectStreamEx(stream);
  return stream.Bytes();
}

// "name type rules" per lookup, in order.
QStringList LookupRows(TOpenTypeFeatureSet& aSet) {
  QStringList rows;
  for (int32_t i = 0; i < aSet.Lookups().Count(); ++i) {
    const TAbstractFeatureSetLookup* lookup = aSet.Lookups().Items(i);
    // The name stands first, so section(' ', 0, 0) takes it off a row and section(' ', 1) leaves
    // the type and the rule count. This relies on names without spaces.
    rows << QStringLiteral("%1 %2 %3").arg(lookup->Name()).arg(int(lookup->GetInternalLookupType())).arg(lookup->ItemCount());
  }
  return rows;
}

// The lookup names in the order the text defines them, in feature blocks too.
QStringList DefinedLookups(const QString& aText) {
  QStringList names;
  // MultilineOption lets ^ match at the start of every line and " *" admits the indent inside a
  // feature block. The brace is required, so a mere reference such as "lookup x;" is not counted
  // as a definition.
  static const QRegularExpression definition(QStringLiteral("^ *lookup (\\S+) \\{"), QRegularExpression::MultilineOption);
  for (auto match = definition.globalMatch(aText); match.hasNext();) names << match.next().captured(1);
  return names;
}

// A writer that writes nothing for the whole set.
class TSilentWriterEditor : public TCodeEditorForm {
 public:
  using TCodeEditorForm::TCodeEditorForm;

 protected:
  // The null string stands for a set with nothing to write, whatever the set holds, so Initialize
  // has to fall back on its starter text.
  QString WriteFeatureSetSource() override { return QString(); }
};

// The bytes go out unchanged, without text mode, so a test decides on line ends and byte-order
// mark itself. The file is closed when the QFile goes, before the editor opens it. A failed ASSERT
// leaves only this helper; the calling test runs on with the failure recorded.
void WriteFile(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

// Each test gets NotoSans opened in the harness and a separate working copy of its feature set,
// but no window: a test calls Open or builds its own form. Compiler type, editor settings, search
// state and settings runner are shared by the whole process, so SetUp and TearDown put them into a
// known state around each test.
class CodeEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything can skip: TearDown runs after a skipped SetUp too and would otherwise
    // write back values that were never read.
    fSavedEditor = AppSettings().OTLFEditorSettings;
    fSavedType = AppSettings().OpenTypeCompilerType;
    AppSettings().OTLFEditorSettings.clear();
    // 1 is FEA and 2 is VOLT in this setting, so a window opened without a file starts in FEA
    // unless a test changes it.
    AppSettings().OpenTypeCompilerType = 1;
    TCodeEditorForm::SearchState() = TCodeSearchState();
    QString skip;
    if (!H.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
    // The designer's working copy of the font's set.
    Copy = std::make_unique<TOpenTypeFeatureSet>(&H.Doc());
    // The lookup classes and the variation model, taken from the font's own set, are in place
    // before the content is assigned. The masters test below prepares its copy in the same order.
    RegisterDefaultLookupClasses(*Copy);
    TOpenTypeFeatureSet& own = H.Doc().FeatureSet();
    Copy->SetVariationModel(own.FontMasters(), own.ItemVariationStore());
    Copy->AssignQM14(own);
  }
  void TearDown() override {
    // The window goes first because it stores its syntax in OpenTypeCompilerType when destroyed.
    // Restoring the setting before that would let the window overwrite it.
    Form.reset();
    AppSettings().OTLFEditorSettings = fSavedEditor;
    AppSettings().OpenTypeCompilerType = fSavedType;
    TCodeEditorForm::SearchState() = TCodeSearchState();
    // The runner is static. Left in place, it would enable the settings command in the windows of
    // later tests, where it is expected to be off.
    TCodeEditorForm::SetSettingsDialogRunner(nullptr);
  }
  // File name and lookup are set before Initialize, which fills the editor from them: a file gives
  // its content, a lookup gives that lookup's source, and with neither the text is written from
  // the whole set.
  TCodeEditorForm& Open(const QString& aFile = QString(), TAbstractFeatureSetLookup* aLookup = nullptr) {
    // The window before stores its syntax when it goes.
    Form.reset();
    Form = std::make_unique<TCodeEditorForm>(nullptr, &H.Manager, Copy.get());
    Form->SetFilename(aFile);
    Form->SetActiveLookup(aLookup);
    Form->Initialize();
    return *Form;
  }
  QString Text() const { return Form->mmoSource->toPlainText(); }
  // Setting the text as a whole does not count as a user's change, so the modified flag is set by
  // hand. Without it a syntax switch would regenerate the text without asking.
  void SetText(const QString& aText) {
    Form->mmoSource->setPlainText(aText);
    Form->mmoSource->document()->setModified(true);
  }
  QStringList OutputLines() const {
    QStringList lines;
    for (int i = 0; i < Form->lbOutput->count(); ++i) lines << Form->lbOutput->item(i)->text();
    return lines;
  }
  int Undos() { return H.Manager.UndoRedoRepeat().UndoCount(); }
  // OK's edit handed to the manager, as the designer hands it.
  bool ApplyOutput(bool aReplace) {
    // The edit comes out of the open window, so this has to run after a successful OK and before
    // Form is reset.
    TFeatureCodeEdit edit = Form->TakeFeatureCodeEdit();
    return TDialogStepCommands(H.Manager).ApplyFeatureCodeEdit(edit, *Copy, aReplace);
  }
  // The toolbar holds the box through an action, and hiding that action is what hides the box. The
  // action is asked because the widget's own isVisible() also depends on the window being shown. A
  // box that is not on the toolbar counts as hidden.
  bool SyntaxBoxShown() const {
    for (QAction* a : Form->tbMain->actions())
      if (Form->tbMain->widgetForAction(a) == Form->cbCompilerSyntax) return a->isVisible();
    return false;
  }

  // The order of these members matters: they are destroyed from the last to the first, so the form
  // goes before the set and the manager it was given pointers to.
  qmtest::TActionHarness H;
  std::unique_ptr<TOpenTypeFeatureSet> Copy;
  std::unique_ptr<TCodeEditorForm> Form;
  QTemporaryDir Dir;

 private:
  QString fSavedEditor;
  int32_t fSavedType = 1;
};

}  // namespace

// The steps build on each other: unchanged text, changed text answered No, then Yes, then a new
// window. Each starts from the syntax and text that the one before left.
TEST_F(CodeEditor, TheSyntaxSwitchAsksOnlyForAChangedText) {
  qmtest::TMessages messages;
  Open();
  EXPECT_EQ(Form->windowTitle(), "OpenType Layout Feature Code Editor - FEA");
  EXPECT_TRUE(Text().contains("languagesystem DFLT dflt;")) << Text().left(300).toStdString();
  EXPECT_TRUE(SyntaxBoxShown());

  // Unchanged text: regenerated in VOLT without a question.
  Form->cbCompilerSyntax->setCurrentIndex(1);
  EXPECT_EQ(messages.Seen, QStringList());
  // The box counts from 0 and the stored setting from 1: index 1 is VOLT here and is stored as 2
  // when the window goes.
  EXPECT_EQ(Form->CompilerType(), TOpenTypeCompilerType::dcVOLT);
  EXPECT_EQ(Form->windowTitle(), "OpenType Layout Feature Code Editor - VOLT");
  EXPECT_TRUE(Text().contains("DEF_GLYPH")) << Text().left(300).toStdString();
  // The regenerated text starts a fresh undo history. Otherwise Undo could bring the FEA text back
  // while the window compiles as VOLT.
  EXPECT_FALSE(Form->mmoSource->document()->isUndoAvailable());

  // A changed text and No: the box goes back, the text stays.
  SetText(Text() + QStringLiteral("\nmy edit"));
  const QString edited = Text();
  messages.Answers = {TModalResult::mrNo};
  Form->cbCompilerSyntax->setCurrentIndex(0);
  // Exactly one question: putting the box back to index 1 after No changes the index again and
  // must not ask a second time.
  ASSERT_EQ(messages.Seen.size(), 1);
  EXPECT_TRUE(messages.Seen[0].startsWith("When you switch to another syntax, that code will be regenerated"));
  EXPECT_EQ(Form->cbCompilerSyntax->currentIndex(), 1);
  EXPECT_EQ(Form->CompilerType(), TOpenTypeCompilerType::dcVOLT);
  EXPECT_EQ(Text(), edited);

  // Yes regenerates.
  messages.Answers = {TModalResult::mrYes};
  Form->cbCompilerSyntax->setCurrentIndex(0);
  EXPECT_EQ(Form->CompilerType(), TOpenTypeCompilerType::dcFEA);
  EXPECT_FALSE(Text().contains("my edit"));

  // The syntax last used is kept for the next window.
  Form->cbCompilerSyntax->setCurrentIndex(1);
  Form.reset();
  EXPECT_EQ(AppSettings().OpenTypeCompilerType, 2);
  Open();
  EXPECT_EQ(Form->CompilerType(), TOpenTypeCompilerType::dcVOLT);
  EXPECT_EQ(Form->cbCompilerSyntax->currentIndex(), 1);
}

TEST_F(CodeEditor, AFileOpensByItsExtensionWithTheSyntaxBoxHidden) {
  // Two lines ended by CR LF, with the é as its two UTF-8 bytes. The text expected below has LF, a
  // decoded é and no line break at the end, so reading has to decode, convert the line ends and
  // drop the last one.
  const QByteArray source = "languagesystem DFLT dflt;\r\n# caf\xC3\xA9\r\n";
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    // The setting in force before the window opens; it should count only when the extension
    // decides nothing.
    int32_t Stored;
    TOpenTypeCompilerType Expected;
  };
  // The first three cases store the opposite of what the extension asks for, so passing shows that
  // the extension wins: plain.fea opens as FEA although 2 is stored. The upper-case .VTP shows
  // that case is ignored. A .txt leaves the choice to the setting, 2 giving VOLT and 1 giving FEA.
  // The mark in marked.fea must not show up in the text.
  const TCase cases[] = {
      {"plain.fea", source, 2, TOpenTypeCompilerType::dcFEA},
      {"marked.fea", "\xEF\xBB\xBF" + source, 2, TOpenTypeCompilerType::dcFEA},
      {"PROJECT.VTP", source, 1, TOpenTypeCompilerType::dcVOLT},
      {"other.txt", source, 2, TOpenTypeCompilerType::dcVOLT},
      {"other2.txt", source, 1, TOpenTypeCompilerType::dcFEA},
  };
  for (const TCase& c : cases) {
    const QString path = Dir.filePath(QString::fromLatin1(c.Name));
    WriteFile(path, c.Bytes);
    Form.reset();  // it stores its syntax when it goes
    AppSettings().OpenTypeCompilerType = c.Stored;
    Open(path);
    EXPECT_EQ(Form->CompilerType(), c.Expected) << c.Name;
    EXPECT_EQ(Text(), QStringLiteral("languagesystem DFLT dflt;\n# caf\u00E9")) << c.Name;
    EXPECT_FALSE(SyntaxBoxShown()) << c.Name;
    // A text just loaded is not an edit, although its line ends were converted on the way in.
    EXPECT_FALSE(Form->mmoSource->document()->isModified()) << c.Name;
  }
}

TEST_F(CodeEditor, AFileThatCannotBeReadIsNamedAndTheEditorStaysEmpty) {
  qmtest::TMessages messages;
  const QString path = Dir.filePath(QStringLiteral("missing.fea"));
  Open(path);
  // The message carries the system's reason after the file name, and it is the only one: the
  // failed read is reported once.
  EXPECT_EQ(messages.Seen, QStringList({QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path)}));
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Form->CompilerType(), TOpenTypeCompilerType::dcFEA);
}

TEST_F(CodeEditor, OnlyTheFirstPositionedErrorMovesTheCaret) {
  Open();
  SetText(QStringLiteral("line one\nline two\nline three\nline four"));
  Form->ClearOutput();
  Form->AddMessage(TCompilerMessageLevel::cmlStatus, QStringLiteral("Compile script"), 0, 0);
  Form->AddMessage(TCompilerMessageLevel::cmlWarning, QStringLiteral("no place"), 0, 7);
  Form->AddMessage(TCompilerMessageLevel::cmlWarning, QStringLiteral("a warning"), 4, 2);
  Form->AddMessage(TCompilerMessageLevel::cmlError, QStringLiteral("first"), 2, 6);
  Form->AddMessage(TCompilerMessageLevel::cmlError, QStringLiteral("second"), 3, 3);
  EXPECT_EQ(OutputLines(), QStringList({"Compile script", "[Warning] : no place", "[Warning] (4: 2): a warning",
                                        "[Error] (2: 6): first", "[Error] (3: 3): second"}));
  // The warning before it moved nothing; the second error neither.
  EXPECT_EQ(Form->mmoSource->textCursor().blockNumber(), 1);
  // Messages count lines and columns from 1, the document counts from 0: (2: 6) is block 1,
  // position 5.
  EXPECT_EQ(Form->mmoSource->textCursor().positionInBlock(), 5);

  // Double-clicks: a line with a place moves the caret, one without does nothing.
  const auto doubleClick = [&](int aRow) {
    // The list's signal is emitted directly, so no mouse event and no shown window are needed.
    QListWidgetItem* item = Form->lbOutput->item(aRow);
    emit Form->lbOutput->itemDoubleClicked(item);
  };
  // Row 4 is the second error at (3: 3), so the caret goes to block 2, position 2. Only the
  // automatic jump is limited to the first error.
  doubleClick(4);
  EXPECT_EQ(Form->mmoSource->textCursor().blockNumber(), 2);
  EXPECT_EQ(Form->mmoSource->textCursor().positionInBlock(), 2);
  // Rows 1 and 0 have no place, so the caret must stay where row 4 put it.
  doubleClick(1);
  doubleClick(0);
  EXPECT_EQ(Form->mmoSource->textCursor().blockNumber(), 2);
  EXPECT_EQ(Form->mmoSource->textCursor().positionInBlock(), 2);
  // A column past the line's end stops at it.
  Form->AddMessage(TCompilerMessageLevel::cmlHint, QStringLiteral("far"), 1, 99);
  doubleClick(5);
  EXPECT_EQ(Form->mmoSource->textCursor().blockNumber(), 0);
  // "line one" has eight characters, so column 99 ends at position 8 and does not run on into the
  // next line.
  EXPECT_EQ(Form->mmoSource->textCursor().positionInBlock(), 8);

  // A new run arms the jump again.
  Form->ClearOutput();
  EXPECT_EQ(Form->lbOutput->count(), 0);
  Form->AddMessage(TCompilerMessageLevel::cmlError, QStringLiteral("again"), 4, 1);
  // The error at (4: 1) is the first since ClearOutput, so it moves the caret again, now to block
  // 3.
  EXPECT_EQ(Form->mmoSource->textCursor().blockNumber(), 3);
}

TEST_F(CodeEditor, FindCommandsWaitForASearchTextAndHistoriesKeepTen) {
  qmtest::TMessages messages;
  Open();
  SetText(QStringLiteral("sub a by b;\nsub aa by c;\npos a 10;"));
  // SetUp emptied the search state, so there is nothing to repeat yet. Find itself stays enabled
  // because its dialog is where the text comes from.
  EXPECT_FALSE(Form->acCodeSearchNext->isEnabled());
  EXPECT_FALSE(Form->acCodeSearchPrev->isEnabled());
  EXPECT_TRUE(Form->acCodeSearch->isEnabled());

  // Twelve earlier searches in the shared history; the dialog proposes the
  // word at the caret, and OK puts the text on top.
  QStringList history;
  for (int i = 1; i <= 12; ++i) history << QStringLiteral("old%1").arg(i);
  // A history is one string with CR LF between its entries, the newest first.
  TCodeEditorForm::SearchState().SearchTextHistory = history.join(QStringLiteral("\r\n"));
  QTextCursor caret(Form->mmoSource->document()->findBlockByNumber(1));
  // Position 5 of "sub aa by c;" lies between the two letters of "aa"; the proposal is the whole
  // word around the caret, not the part before it.
  caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
  Form->mmoSource->setTextCursor(caret);
  QString proposed;
  // The answer is armed before Search is called, because Search shows the dialog and goes on only
  // once it is closed. The whole-words option set here stays in the search state and governs the
  // Find Next calls below.
  designertest::AnswerNextDialog<TTextSearchDialog>([&](TTextSearchDialog& aDialog) {
    proposed = aDialog.SearchText();
    aDialog.SetSearchText(QStringLiteral("old3"));
    aDialog.SetSearchWholeWords(true);
    aDialog.accept();
  });
  Form->Search();
  EXPECT_EQ(proposed, "aa");
  // old3 was in the history already, so it moves to the top and is not listed twice. That leaves
  // twelve entries, and the cut to ten drops old11 and old12.
  EXPECT_EQ(TCodeEditorForm::SearchState().SearchTextHistory,
            "old3\r\nold1\r\nold2\r\nold4\r\nold5\r\nold6\r\nold7\r\nold8\r\nold9\r\nold10");
  EXPECT_EQ(messages.Seen, QStringList({"Search string 'old3' not found."}));
  EXPECT_TRUE(Form->acCodeSearchNext->isEnabled());
  EXPECT_TRUE(Form->acCodeSearchPrev->isEnabled());

  // Whole words: "a" skips "aa"; Find Next goes on from the match.
  TCodeEditorForm::SearchState().SearchText = QStringLiteral("a");
  Form->mmoSource->moveCursor(QTextCursor::Start);
  Form->SearchNext();
  // Offsets count through the whole text: the first line with its break takes 12 characters and
  // the second 13, so the third starts at 25 and its "a" is at 29. The letters of "aa" at 16 and
  // 17 are no whole words.
  EXPECT_EQ(Form->mmoSource->textCursor().selectionStart(), 4);
  Form->SearchNext();
  EXPECT_EQ(Form->mmoSource->textCursor().selectionStart(), 29);
  Form->SearchPrevious();
  EXPECT_EQ(Form->mmoSource->textCursor().selectionStart(), 4);
  // Past the last match: the message, and the caret at the selection's end.
  Form->SearchNext();
  Form->SearchNext();
  EXPECT_EQ(messages.Seen.last(), "Search string 'a' not found.");
  EXPECT_FALSE(Form->mmoSource->textCursor().hasSelection());
  EXPECT_EQ(Form->mmoSource->textCursor().position(), 30);

  // A selection over two lines proposes the word at the caret.
  QTextCursor twoLines(Form->mmoSource->document());
  // Offset 9 is the "b" at the end of line one and 14 lies inside the "sub" that starts line two
  // at 12. The selected text crosses a line break and cannot be a search text, so the word at the
  // caret end, 14, is proposed.
  twoLines.setPosition(9);
  twoLines.setPosition(14, QTextCursor::KeepAnchor);
  Form->mmoSource->setTextCursor(twoLines);
  designertest::AnswerNextDialog<TTextSearchDialog>([&](TTextSearchDialog& aDialog) {
    proposed = aDialog.SearchText();
    aDialog.reject();
  });
  Form->Search();
  EXPECT_EQ(proposed, "sub");
}

TEST_F(CodeEditor, ReplaceChangesEveryOccurrenceOfTheScope) {
  Open();
  struct TCase {
    const char* Text;
    int Anchor;  // with Caret: the selection
    int Caret;
    bool FromCaret;
    bool SelectedOnly;
    bool RegularExpression;
    const char* Find;
    const char* With;
    const char* Result;
  };
  // In "a b a\nc a d" the letter a is at 0, 4 and 8. From the caret at 3 the first one stays. In
  // the selection 2 to 9 the first replacement makes the text one character longer and moves the
  // last a to 9, so the end of the scope has to move along or that a would be missed. The last
  // case shows a search that ignores case, A3 matching too, and \1 standing for the captured
  // digits.
  const TCase cases[] = {
      {"a b a\nc a d", 3, 3, false, false, false, "a", "xy", "xy b xy\nc xy d"},
      {"a b a\nc a d", 3, 3, true, false, false, "a", "xy", "a b xy\nc xy d"},
      {"a b a\nc a d", 2, 9, false, true, false, "a", "xy", "a b xy\nc xy d"},
      {"a1 b a22 A3", 0, 0, false, false, true, "a(\\d+)", "<\\1>", "<1> b <22> <3>"},
  };
  for (const TCase& c : cases) {
    SetText(QString::fromLatin1(c.Text));
    QTextCursor caret(Form->mmoSource->document());
    caret.setPosition(c.Anchor);
    caret.setPosition(c.Caret, QTextCursor::KeepAnchor);
    Form->mmoSource->setTextCursor(caret);
    // One answer serves one dialog, so it is armed anew for each case before Replace opens it.
    designertest::AnswerNextDialog<TTextReplaceDialog>([&](TTextReplaceDialog& aDialog) {
      aDialog.SetSearchText(QString::fromLatin1(c.Find));
      aDialog.SetReplaceText(QString::fromLatin1(c.With));
      aDialog.SetSearchFromCursor(c.FromCaret);
      aDialog.SetSearchInSelectionOnly(c.SelectedOnly);
      aDialog.SetSearchRegularExpression(c.RegularExpression);
      aDialog.accept();
    });
    Form->Replace();
    EXPECT_EQ(Text(), QString::fromLatin1(c.Result)) << c.Text << " / " << c.Find;
  }
  // Three of the four runs used the same "a" and "xy". Each is kept once, with the texts of the
  // last run above them.
  EXPECT_EQ(TCodeEditorForm::SearchState().ReplaceTextHistory, "<\\1>\r\nxy");
  EXPECT_EQ(TCodeEditorForm::SearchState().SearchTextHistory, "a(\\d+)\r\na");
  // One undo step takes the whole replacement back.
  Form->mmoSource->undo();
  EXPECT_EQ(Text(), "a1 b a22 A3");
}

TEST_F(CodeEditor, CtrlWheelSizesStayFrom5To63) {
  // The settings are written before Open because the window takes its font from them when it
  // starts.
  AppSettings().OTLFEditorSettings = QStringLiteral("[options]\r\neditorfont=Courier New, 6\r\n");
  Open();
  ASSERT_EQ(Form->TextSize(), 6);
  // One wheel notch, 120 or -120, sent straight to the viewport, where a real wheel event would
  // arrive. Only the vertical angle and the modifiers matter here.
  const auto wheel = [&](int aDelta, Qt::KeyboardModifiers aModifiers) {
    QWidget* viewport = Form->mmoSource->viewport();
    QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, aDelta),
                      Qt::NoButton, aModifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  };
  wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(Form->TextSize(), 5);
  EXPECT_EQ(Form->mmoSource->font().pointSize(), 5);
  // The new size is in the settings while the window is still open, not only after it closes.
  EXPECT_TRUE(AppSettings().OTLFEditorSettings.contains("editorfont=Courier New, 5"));
  wheel(-120, Qt::ControlModifier);
  // 5 is the lower end, so another notch down leaves the size as it is.
  EXPECT_EQ(Form->TextSize(), 5);
  wheel(-120, Qt::NoModifier);
  EXPECT_EQ(Form->TextSize(), 5);
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(Form->TextSize(), 6);
  AppSettings().OTLFEditorSettings = QStringLiteral("[options]\r\neditorfont=Courier New, 62\r\n");
  Open();
  wheel(120, Qt::ControlModifier);
  // From 62 one notch reaches the upper end, 63, and the next one changes nothing.
  EXPECT_EQ(Form->TextSize(), 63);
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(Form->TextSize(), 63);
  EXPECT_TRUE(AppSettings().OTLFEditorSettings.contains("editorfont=Courier New, 63"));
}

TEST_F(CodeEditor, TheStatusShowsLineAndColumn) {
  Open();
  SetText(QStringLiteral("one\ntwo\nthree four"));
  QTextCursor caret(Form->mmoSource->document()->findBlockByNumber(2));
  caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
  Form->mmoSource->setTextCursor(caret);
  Form->UpdateCaretPosition();
  // The caret is at block 2, position 4, and is shown counted from 1. The line is padded to seven
  // places and the column to three, which keeps the label's width steady.
  EXPECT_EQ(Form->lblCaretPosition->text(), "      3:  5 ");
  // The timer writes it too.
  Form->mmoSource->moveCursor(QTextCursor::Start);
  // UpdateCaretPosition is not called this time. qWaitFor keeps the event loop running so that the
  // timer can fire, and gives up after two seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->lblCaretPosition->text() == "      1:  1 "; }, 2000));
}

TEST_F(CodeEditor, AFailingOKKeepsTheWindowOpenWithTheMessages) {
  qmtest::TMessages messages;
  Open();
  SetText(QStringLiteral("languagesystem DFLT dflt;\nfeature liga {\n  sub f i by nosuchglyph;\n} liga;\n"));
  // The caret starts away from the error, so finding it in block 2 below proves that the compile
  // moved it.
  Form->mmoSource->moveCursor(QTextCursor::Start);
  // done is the way that OK takes: it compiles first and closes the window only when the compile
  // succeeds. After a failure the result stays 0 and no output is kept.
  Form->done(QDialog::Accepted);
  EXPECT_EQ(Form->result(), 0);
  ASSERT_EQ(messages.Seen, QStringList({"Failed to compile the code. See the output for more information."}));
  EXPECT_EQ(Form->FeatureSetOutput(), nullptr);
  // Each line in the compiler's form; the error names its place and the caret went there.
  bool error = false;
  // Only the line number is checked, not the column: the unknown glyph stands in the third line of
  // the source.
  for (const QString& line : OutputLines())
    if (line.startsWith("[Error] (3: ")) error = true;
  EXPECT_TRUE(error) << OutputLines().join('\n').toStdString();
  EXPECT_EQ(Form->mmoSource->textCursor().blockNumber(), 2);
  EXPECT_EQ(Undos(), 0);

  // Fixed, OK closes with the output.
  SetText(QStringLiteral("languagesystem DFLT dflt;\nfeature liga {\n  sub f i by fi;\n} liga;\n"));
  Form->done(QDialog::Accepted);
  EXPECT_EQ(Form->result(), int(QDialog::Accepted));
  ASSERT_NE(Form->FeatureSetOutput(), nullptr);
  EXPECT_EQ(Form->FeatureSetOutput()->Lookups().Count(), 1);
  // Still the one message from the failed try: a successful OK shows none.
  EXPECT_EQ(messages.Seen.size(), 1);
  // Nothing of the document changed: no step.
  EXPECT_EQ(Undos(), 0);
}

TEST_F(CodeEditor, ACancelledCompileTakesNoOutput) {
  Open();
  // A first complete compile leaves an output, so the null after the cancelled one shows that the
  // old output was dropped and not merely never made.
  ASSERT_TRUE(Form->Compile());
  ASSERT_NE(Form->FeatureSetOutput(), nullptr);
  // The first message holds the worker; Cancel is pressed meanwhile.
  bool cancelled = false;
  // The compile's first output line is the signal that it is under way, with its progress dialog
  // up. The form is the context object, so the connection ends with it.
  QObject::connect(Form->lbOutput->model(), &QAbstractItemModel::rowsInserted, Form.get(), [&] {
    if (cancelled) return;
    // The cast gives null when no progress dialog is the active modal window; the next inserted
    // row then tries again. Once Cancel has been clicked, the flag keeps later rows from clicking
    // it again.
    if (auto* dialog = qobject_cast<TProgressDialog*>(QApplication::activeModalWidget())) {
      cancelled = true;
      dialog->btnCancel->click();
    }
  });
  EXPECT_FALSE(Form->Compile());
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(Form->FeatureSetOutput(), nullptr);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(CodeEditor, OKsCompileIsOneEditOfTheSetAndTheDocumentValuesAndOneUndoStep) {
  qmtest::TMessages messages;
  const QString path = Dir.filePath(QStringLiteral("values.fea"));
  // The source sets values in three tables and defines no feature: designer name, embedding and
  // x-height, and the mark class of acutecomb. Applied in place of the font's set, it must
  // therefore leave no lookup at all.
  WriteFile(path,
            "languagesystem DFLT dflt;\n"
            "table name {\n  nameid 9 \"A. Designer\";\n} name;\n"
            "table OS/2 {\n  FSType 4;\n  XHeight 600;\n} OS/2;\n"
            "table GDEF {\n  GlyphClassDef [A], , [acutecomb], ;\n} GDEF;\n");
  const QByteArray before = DocumentStream(H.Doc());
  const QByteArray setBefore = SetStream(*Copy);
  const QByteArray layoutBefore = SetStream(H.Doc().FeatureSet());
  const QString designerBefore = H.Doc().GlobalMetrics().fNameDesigner.DefaultName();
  // The font must start with another designer and with some lookups; otherwise the checks after
  // applying would pass without any change.
  ASSERT_NE(designerBefore, "A. Designer");
  ASSERT_GT(H.Doc().FeatureSet().Lookups().Count(), 0);
  Open(path);

  // A check and a compile change nothing and record nothing.
  Form->SyntaxCheck();
  EXPECT_TRUE(Form->Compile()) << OutputLines().join('\n').toStdString();
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(DocumentStream(H.Doc()), before);

  // OK hands its edit over and changes nothing itself: the given set is as it was.
  Form->done(QDialog::Accepted);
  ASSERT_EQ(Form->result(), int(QDialog::Accepted)) << OutputLines().join('\n').toStdString();
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(DocumentStream(H.Doc()), before);
  EXPECT_EQ(SetStream(*Copy), setBefore);
  // true puts the source's set in place of the font's. The window is still open because
  // ApplyOutput takes the edit from it.
  ASSERT_TRUE(ApplyOutput(true));
  Form.reset();
  // The source's set, no lookup, in place of the font's, and its values.
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(H.Doc().FeatureSet().Lookups().Count(), 0);
  EXPECT_TRUE(H.Doc().FeatureSet().EqualContent(*Copy));
  EXPECT_EQ(H.Doc().GlobalMetrics().fNameDesigner.DefaultName(), "A. Designer");
  EXPECT_EQ(H.Doc().GlobalMetrics().fFontEmbedding, 4);
  // The values end in different places: name and embedding in the global metrics, the x-height in
  // the default master's metrics, and the GDEF class as the glyph's own type.
  EXPECT_EQ(H.Doc().FontMasters().DefaultMaster()->Metrics().xHeight, 600);
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(H.Doc().GlyphByName(QStringLiteral("acutecomb"), glyph));
  EXPECT_EQ(glyph->OTType(), TGlyphOpenTypeType::gotMark);
  const QByteArray after = DocumentStream(H.Doc());
  const QByteArray layoutAfter = SetStream(H.Doc().FeatureSet());
  EXPECT_NE(after, before);
  EXPECT_NE(layoutAfter, layoutBefore);

  // One undo gives back the layout and the values, one redo both again.
  H.Manager.PerformUndo();
  EXPECT_EQ(Undos(), 0);
  // Layout and document are compared apart, so that an undo which restores only one of them is
  // noticed.
  EXPECT_EQ(SetStream(H.Doc().FeatureSet()), layoutBefore);
  EXPECT_EQ(DocumentStream(H.Doc()), before);
  EXPECT_EQ(H.Doc().GlobalMetrics().fNameDesigner.DefaultName(), designerBefore);
  H.Manager.PerformRedo();
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(SetStream(H.Doc().FeatureSet()), layoutAfter);
  EXPECT_EQ(DocumentStream(H.Doc()), after);
  EXPECT_EQ(H.Doc().GlobalMetrics().fNameDesigner.DefaultName(), "A. Designer");
  EXPECT_EQ(messages.Seen, QStringList());
}

TEST_F(CodeEditor, EmptySetsAndLookupsGiveTheirTexts) {
  // Built by hand because Open makes the plain form. Copy still holds the font's lookups; only the
  // writer is silent.
  Form = std::make_unique<TSilentWriterEditor>(nullptr, &H.Manager, Copy.get());
  Form->Initialize();
  EXPECT_EQ(Text(), "script latn {\n}");
  EXPECT_EQ(Form->mmoSource->document()->blockCount(), 2);
  Form.reset();

  // A lookup without rules. Unlike the empty set it gets no starter text, so the editor opens
  // blank.
  TAbstractFeatureSetLookup* lookup = Copy->AddLookup(1);
  lookup->SetName(QStringLiteral("nothing"));
  Open(QString(), lookup);
  EXPECT_EQ(Text(), "");
}

TEST_F(CodeEditor, TheWholeSetComesBackAndFeaLibCompilesItsText) {
  QStringList rows = LookupRows(*Copy);
  // Guards against a font with hardly any lookups, for which the comparisons below would show
  // little.
  ASSERT_GT(rows.size(), 10);
  const QByteArray setBefore = SetStream(*Copy);
  Open();
  const QString text = Text();
  Form->done(QDialog::Accepted);
  ASSERT_EQ(Form->result(), int(QDialog::Accepted)) << OutputLines().join('\n').toStdString();
  ASSERT_NE(Form->FeatureSetOutput(), nullptr);
  // The text defines a lookup before the chain that calls it; the compiled
  // set has the text's order after the lookups the aalt rules make, and
  // every lookup with its type and rules.
  TOpenTypeFeatureSet& output = *Form->FeatureSetOutput();
  QStringList aaltLookups;
  const TOpenTypeFeature* aalt = output.Features().FindByTag(FeatureTag("aalt"));
  ASSERT_NE(aalt, nullptr);
  for (int32_t i = 0; i < aalt->Lookups().Count(); ++i) aaltLookups << aalt->Lookups().Items(i)->Name();
  QStringList compiled = LookupRows(output);
  QStringList order;
  for (const QString& row : compiled) order << row.section(' ', 0, 0);
  // Only membership counts for the lookups at the front, so both lists are sorted before they are
  // compared. The rest must match the text's definitions one by one, in order.
  QStringList first = order.mid(0, aaltLookups.size());
  first.sort();
  aaltLookups.sort();
  EXPECT_EQ(first, aaltLookups);
  EXPECT_EQ(order.mid(aaltLookups.size()), DefinedLookups(text));
  // The compile orders the lookups by the text, not as the font has them, so the rows are compared
  // sorted. Name, type and rule count still have to agree for every lookup.
  rows.sort();
  compiled.sort();
  EXPECT_EQ(compiled, rows);
  Form.reset();
  // The compile of a whole set builds a set of its own; without applying the edit, the given one
  // is unchanged even after OK.
  EXPECT_EQ(SetStream(*Copy), setBefore);

  // The same text as a file, compiled by feaLib into the font.
  const QString fea = Dir.filePath(QStringLiteral("noto.fea"));
  WriteFile(fea, text.toUtf8());
  QProcess python;
  // With -c the script's own arguments start at argv[1]: the font, then the feature file. It
  // builds the tables from the text in memory, saves nothing and prints the lookup counts of GSUB
  // and GPOS.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                               "from fontTools.feaLib.builder import addOpenTypeFeatures\n"
                               "f = TTFont(sys.argv[1])\naddOpenTypeFeatures(f, sys.argv[2])\n"
                               "print(len(f['GSUB'].table.LookupList.Lookup), len(f['GPOS'].table.LookupList.Lookup))"),
                QString::fromLatin1(qmtest::kNotoSans), fea});
  // False on a timeout of two minutes and also when the interpreter could not be started, so
  // either one fails the test here.
  ASSERT_TRUE(python.waitForFinished(120000));
  if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named"))
    GTEST_SKIP() << "fontTools is not installed";
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QStringList counts = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(' ');
  ASSERT_EQ(counts.size(), 2);
  // The set keeps substitution and positioning lookups in one list, while the font file splits
  // them over two tables. Their sum must therefore equal the number of rows.
  EXPECT_EQ(counts[0].toInt() + counts[1].toInt(), int(rows.size()));
}

TEST_F(CodeEditor, ALookupCompileGivesOneLookup) {
  // The first lookup that has rules; an empty one would open with an empty text and leave nothing
  // to compare.
  TAbstractFeatureSetLookup* lookup = nullptr;
  for (int32_t i = 0; i < Copy->Lookups().Count() && !lookup; ++i)
    if (Copy->Lookups().Items(i)->FullItemCount() > 0) lookup = Copy->Lookups().Items(i);
  ASSERT_NE(lookup, nullptr);
  const int32_t count = Copy->Lookups().Count();
  const QByteArray setBefore = SetStream(*Copy);
  const QString row = LookupRows(*Copy).at(Copy->Lookups().IndexOf(lookup));

  // Compiled and left by Cancel: the set is as it was.
  Open(QString(), lookup);
  ASSERT_TRUE(Form->Compile()) << OutputLines().join('\n').toStdString();
  ASSERT_NE(Form->LookupOutput(), nullptr);
  // Unlike the compile of a whole set, this one puts its result straight into the given set,
  // beside the edited lookup. That is why leaving by Cancel has to remove it again.
  EXPECT_EQ(Copy->Lookups().Count(), count + 1);
  Form->reject();
  Form.reset();
  EXPECT_EQ(SetStream(*Copy), setBefore);

  // OK: one new lookup with the same rules, the opener's to place.
  Open(QString(), lookup);
  Form->done(QDialog::Accepted);
  ASSERT_EQ(Form->result(), int(QDialog::Accepted)) << OutputLines().join('\n').toStdString();
  TAbstractFeatureSetLookup* output = Form->LookupOutput();
  ASSERT_NE(output, nullptr);
  EXPECT_NE(output, lookup);
  EXPECT_EQ(Copy->Lookups().Count(), count + 1);
  EXPECT_EQ(output->FullItemCount(), lookup->FullItemCount());
  EXPECT_EQ(output->GetInternalLookupType(), lookup->GetInternalLookupType());
  Form.reset();
  // After OK the new lookup stays in the set although its window is gone.
  EXPECT_EQ(Copy->Lookups().Count(), count + 1);
  // The new lookup stands last and may have another name than the edited one, so only the type and
  // the rule count are compared.
  EXPECT_EQ(row.section(' ', 1), LookupRows(*Copy).last().section(' ', 1));
}

TEST_F(CodeEditor, SettingsOpenOnlyWithTheDialogAndApply) {
  Open();
  EXPECT_FALSE(Form->acSettings->isEnabled());
  // Stands in for the settings dialog: it changes the settings it is given and returns true, as a
  // dialog closed with OK would. Being static, it serves the window opened next.
  TCodeEditorForm::SetSettingsDialogRunner([](QWidget*, TOpenTypeFeatureEditorSettings& aSettings) {
    aSettings.SetQuickPick(TQuickPickSetting::qpsDark);
    aSettings.SetShowLineNumbers(false);
    return true;
  });
  Open();
  ASSERT_TRUE(Form->acSettings->isEnabled());
  EXPECT_TRUE(Form->mmoSource->GutterVisible());
  Form->acSettings->trigger();
  EXPECT_EQ(Form->CodeSettings().QuickPick(), TQuickPickSetting::qpsDark);
  EXPECT_FALSE(Form->mmoSource->GutterVisible());
  // The dark choice means light grey on black, and the output list follows the editor's
  // background.
  EXPECT_EQ(Form->mmoSource->palette().color(QPalette::Base), QColor(0, 0, 0));
  EXPECT_EQ(Form->mmoSource->palette().color(QPalette::Text), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(Form->lbOutput->palette().color(QPalette::Base), QColor(0, 0, 0));
}

// Glyphs with their code points in the user's notation, then the classes
// that are no single-glyph classes with their counting runs shortened;
// choosing an entry inserts the name.
TEST(CodeEditorCompletion, GlyphsThenClassesWithTheirRuns) {
  // The notation is global to the process, so it is kept here and set back on the last line. The
  // dollar form is what makes a show as "a ($61)" in the entries.
  const uint8_t notation = CurrentCodePointNotation.load();
  CurrentCodePointNotation = cpnHexadecimalDollar;
  qmtest::TActionHarness h;
  TFontContainer& doc = h.Doc();
  doc.Init(false, 0);
  doc.BeginUpdate();
  std::vector<TGlyphContainer*> glyphs;
  for (const auto& [name, codePoint] : std::initializer_list<std::pair<const char*, int32_t>>{
           {"a", 0x61}, {"b", 0x62}, {"c", 0x63}, {"d", 0x64}, {"e.alt", -1}, {"Aacute", 0xC1}}) {
    TGlyphContainer* glyph = doc.AddGlyph();
    glyph->SetName(QString::fromLatin1(name));
    // -1 marks a glyph without a code point; e.alt is therefore listed by its bare name.
    if (codePoint >= 0) doc.AddCharacter(codePoint, glyph->GlyphIndex());
    glyphs.push_back(glyph);
  }
  doc.EndUpdate();
  TOpenTypeFeatureSet& set = doc.FeatureSet();
  TGlyphClass* run = set.GlyphClasses().AddGlyphClass(TGlyphClassSource::gcsUser, QStringLiteral("lc"));
  // The indexes point into glyphs: 0 to 3 are a, b, c and d, whose names count up without a gap,
  // so the entry is shortened to [a-d]. The class below takes a, e.alt and c, which form no run
  // and are written out.
  for (int i : {0, 1, 2, 3}) run->AddGlyph(glyphs[size_t(i)]);
  set.GlyphClasses().Add(run);
  TGlyphClass* mixed = set.GlyphClasses().AddGlyphClass(TGlyphClassSource::gcsUser, QStringLiteral("mixed"));
  for (int i : {0, 4, 2}) mixed->AddGlyph(glyphs[size_t(i)]);
  set.GlyphClasses().Add(mixed);
  // Makes the class that holds only b. It must not appear among the entries, where b is already
  // listed as a glyph.
  set.GlyphClasses().ForceByGlyph(glyphs[1]);

  TCodeEditorForm form(nullptr, &h.Manager, &set);
  form.Initialize();
  EXPECT_EQ(form.CompletionEntries(),
            QStringList({".notdef", "space ($20)", "a ($61)", "b ($62)", "c ($63)", "d ($64)", "e.alt",
                         "Aacute ($C1)", "@lc [a-d]", "@mixed [a e.alt c]"}));

  form.mmoSource->setPlainText(QStringLiteral("sub @m"));
  form.mmoSource->moveCursor(QTextCursor::End);
  // Ctrl+Space opens the completion for the token before the caret, with the @ as part of it. That
  // leaves @mixed as the only match.
  QTest::keyClick(form.mmoSource, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(form.fCompletion->completionPrefix(), "@m");
  EXPECT_EQ(form.fCompletion->completionCount(), 1);
  // Emitted as if the entry had been picked from the list. The name replaces the typed "@m", and
  // the glyphs shown after it in brackets are not inserted.
  emit form.fCompletion->activated(form.fCompletion->completionModel()->index(0, 0));
  EXPECT_EQ(form.mmoSource->toPlainText(), "sub @mixed");

  // An end-of-token character takes the chosen entry, then stands after it.
  form.mmoSource->setPlainText(QStringLiteral("sub Aac"));
  form.mmoSource->moveCursor(QTextCursor::End);
  QTest::keyClick(form.mmoSource, Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(form.fCompletion->popup()->isVisible());
  // The entry has to be made current first, because the character typed next takes over only an
  // entry that is chosen.
  form.fCompletion->popup()->setCurrentIndex(form.fCompletion->completionModel()->index(0, 0));
  QTest::keyClick(form.mmoSource, '(');
  EXPECT_EQ(form.mmoSource->toPlainText(), "sub Aacute(");
  EXPECT_FALSE(form.fCompletion->popup()->isVisible());
  CurrentCodePointNotation = notation;
}

TEST_F(CodeEditor, EditCommandsFollowTheSelectionAndTheOutputCopies) {
  Open();
  SetText(QStringLiteral("sub a by b;"));
  EXPECT_FALSE(Form->acCodeCut->isEnabled());
  EXPECT_FALSE(Form->acCodeCopy->isEnabled());
  EXPECT_FALSE(Form->acCodeDelete->isEnabled());
  QTextCursor selection(Form->mmoSource->document());
  selection.setPosition(4);
  // Selects the single "a" at offset 4. Deleting it leaves the spaces on both sides, hence the two
  // in a row below.
  selection.setPosition(5, QTextCursor::KeepAnchor);
  Form->mmoSource->setTextCursor(selection);
  EXPECT_TRUE(Form->acCodeCut->isEnabled());
  Form->acCodeDelete->trigger();
  EXPECT_EQ(Text(), "sub  by b;");
  EXPECT_TRUE(Form->acCodeUndo->isEnabled());
  Form->acCodeUndo->trigger();
  EXPECT_EQ(Text(), "sub a by b;");

  Form->ClearOutput();
  Form->AddMessage(TCompilerMessageLevel::cmlStatus, QStringLiteral("Compile script"), 0, 0);
  Form->AddMessage(TCompilerMessageLevel::cmlError, QStringLiteral("bad"), 1, 2);
  Form->acCopyOutput->trigger();
  // The rows are copied as shown, level and place included, joined by CR LF with none after the
  // last.
  EXPECT_EQ(QApplication::clipboard()->text(), "Compile script\r\n[Error] (1: 2): bad");
}

// A value at a location between the two masters: OK's compile adds the
// master it needs; undo removes it and gives the document back, redo adds
// it again.
TEST(CodeEditorMasters, AMasterTheSourceNeedsIsUndone) {
  qmtest::TMessages messages;
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  // This test runs without the fixture, so it keeps the setting itself: the form stores its syntax
  // when it goes.
  const int32_t savedType = AppSettings().OpenTypeCompilerType;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("middle.fea"));
  // -80 is the value in general and -100 the one at weight 550. No master sits at that weight, so
  // the value needs a third one.
  WriteFile(path, "languagesystem DFLT dflt;\nfeature kern { pos square (-80 wght=550:-100); } kern;\n");
  TOpenTypeFeatureSet copy(&h.Doc());
  RegisterDefaultLookupClasses(copy);
  copy.SetVariationModel(h.Doc().FeatureSet().FontMasters(), h.Doc().FeatureSet().ItemVariationStore());
  copy.AssignQM14(h.Doc().FeatureSet());
  ASSERT_EQ(h.Doc().FontMasters().Count(), 2);
  const QByteArray before = DocumentStream(h.Doc());
  {
    // The form lives only in this block, so the undo and redo below run with the window and its
    // edit gone.
    TCodeEditorForm form(nullptr, &h.Manager, &copy);
    form.SetFilename(path);
    form.Initialize();
    form.done(QDialog::Accepted);
    QStringList output;
    for (int i = 0; i < form.lbOutput->count(); ++i) output << form.lbOutput->item(i)->text();
    ASSERT_EQ(form.result(), int(QDialog::Accepted)) << output.join('\n').toStdString();
    ASSERT_NE(form.FeatureSetOutput(), nullptr);
    // Still two masters after OK: the new one is only part of the edit until the edit is applied.
    EXPECT_EQ(h.Doc().FontMasters().Count(), 2);
    TFeatureCodeEdit edit = form.TakeFeatureCodeEdit();
    ASSERT_TRUE(TDialogStepCommands(h.Manager).ApplyFeatureCodeEdit(edit, copy, false));
  }
  EXPECT_EQ(messages.Seen, QStringList());
  ASSERT_EQ(h.Doc().FontMasters().Count(), 3);
  // The added master and the layout share one step, so a single undo takes back both.
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 1);
  const QByteArray after = DocumentStream(h.Doc());
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Doc().FontMasters().Count(), 2);
  EXPECT_EQ(DocumentStream(h.Doc()), before);
  h.Manager.PerformRedo();
  EXPECT_EQ(h.Doc().FontMasters().Count(), 3);
  EXPECT_EQ(DocumentStream(h.Doc()), after);
  AppSettings().OpenTypeCompilerType = savedType;
}

// The VOLT text of the whole set compiles too: the lookups keep their order,
// types and rules; a lookup that chains call is written inside each chain
// that calls it, and comes back as that chain's "<chain>\<n>_ref".
TEST_F(CodeEditor, TheWholeSetComesBackThroughVOLT) {
  qmtest::TMessages messages;
  AppSettings().OpenTypeCompilerType = 2;
  const QByteArray before = DocumentStream(H.Doc());
  Open();
  ASSERT_EQ(Form->CompilerType(), TOpenTypeCompilerType::dcVOLT);
  Form->done(QDialog::Accepted);
  ASSERT_EQ(Form->result(), int(QDialog::Accepted)) << OutputLines().mid(0, 20).join('\n').toStdString();
  const QStringList compiled = LookupRows(*Form->FeatureSetOutput());
  const QStringList original = LookupRows(*Copy);
  QStringList top, nestedKinds;
  QSet<QString> topNames;
  for (const QString& row : compiled) {
    const QString name = row.section(' ', 0, 0);
    // A backslash marks a lookup that was written inside a chain. Its name is new, so only its
    // type and rule count can be matched with the original; the others keep their names and are
    // compared by whole rows.
    if (name.contains(QLatin1Char('\\'))) {
      EXPECT_TRUE(name.endsWith("_ref")) << name.toStdString();
      nestedKinds << row.section(' ', 1);
    } else {
      top << row;
      topNames.insert(name);
    }
  }
  QStringList kept;
  int called = 0;
  // Splits the font's own lookups in the same way: those whose name came back at the top level go
  // to kept, in the font's order, and each of the rest must have a nested copy of its type and
  // rule count.
  for (const QString& row : original) {
    if (topNames.contains(row.section(' ', 0, 0))) {
      kept << row;
    } else {
      ++called;
      EXPECT_TRUE(nestedKinds.contains(row.section(' ', 1))) << row.toStdString();
    }
  }
  // Compared unsorted, so this checks the order as well as names, types and rules.
  EXPECT_EQ(top, kept);
  // NotoSans: nine lookups only chains call, written 13 times over four chains.
  EXPECT_EQ(called, 9);
  EXPECT_EQ(nestedKinds.size(), 13);
  EXPECT_EQ(messages.Seen, QStringList());
  // The project's glyph data goes with the set: the imported glyphs'
  // ligature component count of 2 becomes the project's 0, one step that
  // undo takes back exactly.
  EXPECT_EQ(Undos(), 0);
  // false here: the edit goes in without the replacement that the test of document values asks
  // for.
  ASSERT_TRUE(ApplyOutput(false));
  EXPECT_EQ(Undos(), 1);
  TGlyphContainer* space = nullptr;
  ASSERT_TRUE(H.Doc().GlyphByName(QStringLiteral("space"), space));
  EXPECT_EQ(space->LigaCompCount(), 0);
  H.Manager.PerformUndo();
  EXPECT_EQ(space->LigaCompCount(), 2);
  EXPECT_EQ(DocumentStream(H.Doc()), before);
}

// A lookup recompiled with what its compile adds besides it: the lookup of
// an in-line replacement, classes, a mark class's anchors and anchor class.
// Compiled twice and left by Cancel, the set is as it was; OK leaves the
// compiled lookup with what it made.
TEST_F(CodeEditor, WhatALookupsCompileAddsGoesWithIt) {
  // Each source takes the edited lookup's name and is compiled in its place. Added tells how many
  // lookups must appear beyond the compiled one: the replacement written in-line needs one of its
  // own, while the mark class brings anchors and an anchor class but no lookup.
  const struct {
    int32_t Kind;  // of the lookup edited
    const char* Source;
    int32_t Added;  // lookups besides the compiled one
  } cases[] = {
      {15, "lookup %1 { sub [a b]' c by d; } %1;", 1},
      {3, "lookup %1 { markClass acutecomb <anchor 0 999> @HIGH; pos base a <anchor 1 2> mark @HIGH; } %1;", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source);
    TAbstractFeatureSetLookup* lookup = nullptr;
    for (int32_t i = 0; i < Copy->Lookups().Count() && !lookup; ++i)
      if (Copy->Lookups().Items(i)->GetInternalLookupType() == c.Kind) lookup = Copy->Lookups().Items(i);
    ASSERT_NE(lookup, nullptr) << "Noto Sans has lookups of that kind";
    const int32_t count = Copy->Lookups().Count();
    const QByteArray setBefore = SetStream(*Copy);
    // arg fills both %1 marks, so the name that opens the block and the one that closes it are the
    // same.
    const QString source = QString::fromLatin1(c.Source).arg(lookup->Name());

    Open(QString(), lookup);
    SetText(source);
    ASSERT_TRUE(Form->Compile()) << OutputLines().join('\n').toStdString();
    ASSERT_TRUE(Form->Compile()) << OutputLines().join('\n').toStdString();
    // The second compile must clear what the first one added. With one extra lookup the set grows
    // by two, not by four.
    EXPECT_EQ(Copy->Lookups().Count(), count + 1 + c.Added);
    Form->reject();
    Form.reset();
    // Equal bytes also cover what the count cannot show, such as classes and anchors left behind.
    EXPECT_EQ(SetStream(*Copy), setBefore);

    Open(QString(), lookup);
    SetText(source);
    Form->done(QDialog::Accepted);
    ASSERT_EQ(Form->result(), int(QDialog::Accepted)) << OutputLines().join('\n').toStdString();
    // The lookup is taken from the window before the window goes; it stays in the set and is
    // deleted by hand below.
    TAbstractFeatureSetLookup* output = Form->TakeLookupOutput();
    Form.reset();
    ASSERT_EQ(Copy->Lookups().Count(), count + 1 + c.Added);
    if (c.Added) {
      // The compiled lookup is at index count, the first after the old ones, and the one made for
      // the in-line replacement follows it.
      EXPECT_EQ(Copy->Lookups().Items(count + 1)->GetInternalLookupType(), 11) << "a single substitution";
    }
    // Put back as it was for the next case.
    Copy->DeleteLookup(output);
    // Runs from the end down to the old count, so that deleting one does not shift those still to
    // come. When nothing is left beyond the compiled lookup the loop does not run.
    for (int32_t i = Copy->Lookups().Count() - 1; i >= count; --i) Copy->DeleteLookup(Copy->Lookups().Items(i));
  }
}
