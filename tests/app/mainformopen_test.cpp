// Opening fonts on the real main window offscreen: the recent lists and the
// "Reopen" menu, the warning before ten files or more, the Open dialog, a
// second load while one runs, and new fonts from templates.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "app/mainform.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui.applicationprogress.h"
#include "foundation/gui/widewarningfrm.h"
#include "foundation/ravl.recentfiles.h"
#include "overview/fontwindow.h"
#include "platform/widgets/messagedialog.h"
#include "support/messagerecorder.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using qmtest::TMessages;

using qmtest::kNoto;
using qmtest::kDejaVu;
QString CollectionFixture() { return QStringLiteral(QM_TEST_FIXTURES_DIR "/collection/three.ttc"); }

struct MainFormOpen : ::testing::Test {
  void SetUp() override {
    if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    AppSettings().FactoryDefaults = false;
    AppSettings().OnStartupOpenFonts = false;
    AppSettings().OnStartupShowWelcome = false;
    AppSettings().WarnWhenOpening10OrMoreFonts = true;
    AppSettings().Recents().Clear();
    Form = std::make_unique<TMainFormQuillmark>(QStringList{});
    Form->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    if (Form) Form->CloseAllFontPanels(false, true);
    Form.reset();
    AppSettings().Recents().Clear();
    AppSettings().WarnWhenOpening10OrMoreFonts = true;
  }
  // DejaVu Sans opened and saved as a project of our own at aPath, its window closed again.
  bool SaveDejaVuProject(const QString& aPath) {
    if (!Form->LoadFontFile(kDejaVu, -1)) return false;
    TFrameFont& frame = Form->ActiveFontPanel()->Frame();
    qmtest::TRecordingUIService ui;
    frame.FontManager()->SetUIService(&ui);
    ui.Choices = {aPath};
    const bool saved = Form->SaveToProject(&frame, false);
    Form->CloseAllFontPanels(false, true);
    return saved;
  }
  // The menu as the user sees it: visible items, "-" for a separator.
  QStringList ReopenItems() const {
    QStringList items;
    for (QAction* action : Form->ReopenMenu()->actions())
      if (action->isVisible()) items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
  }
  QAction* ReopenItem(const QString& aText) const {
    for (QAction* action : Form->ReopenMenu()->actions())
      if (action->isVisible() && action->text() == aText) return action;
    return nullptr;
  }
  // Answers the warning before many files: its caption and text, then Yes
  // or No, with or without the box ticked.
  void AnswerWarning(bool aYes, bool aTick, QString* aCaption = nullptr, QString* aText = nullptr) {
    qmtest::WhenModalShown([=](QWidget* aModal) {
      auto* warning = qobject_cast<TWideWarningForm*>(aModal);
      if (!warning) {
        ADD_FAILURE() << "not the warning: " << aModal->metaObject()->className();
        aModal->close();
        return;
      }
      if (aCaption) *aCaption = warning->windowTitle();
      if (aText) *aText = warning->lblMessage->text();
      warning->cbDontShowAgain->setChecked(aTick);
      (aYes ? warning->btnYes : warning->btnNo)->click();
    });
  }
  std::unique_ptr<TMainFormQuillmark> Form;
};

TEST(OpenDialogFilter, EachEntryShowsItsOwnPatternsBlankSeparated) {
  const struct {
    const char* Filter;
    QStringList Expected;
  } cases[] = {
      {"All Files (*.*)|*.*", {"All Files (*)"}},
      {"All Font Files (*.qmp;*.ttf;*.otf)|*.qmp;*.ttf;*.otf|Glyphs (*.glyphs)|*.glyphs",
       {"All Font Files (*.qmp *.ttf *.otf)", "Glyphs (*.glyphs)"}},
      {"TrueType/OpenType Fonts (*.ttf)|*.ttf|dangling", {"TrueType/OpenType Fonts (*.ttf)"}},
      {"Plain|*.a;*.b", {"Plain (*.a *.b)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenDialogNameFilters(QString::fromLatin1(c.Filter)), c.Expected) << c.Filter;
}

// A project of a newer format asks first: a newer minor version opens on No (and not on Cancel), a newer major
// version says it cannot be opened.
TEST_F(MainFormOpen, AProjectOfANewerFormatAsksBeforeItOpens) {
  QTemporaryDir dir;
  const QString project = dir.filePath(QStringLiteral("dejavu.qmp"));
  ASSERT_TRUE(SaveDejaVuProject(project));
  QFile file(project);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  file.close();
  ASSERT_GT(saved.size(), 20);
  ASSERT_EQ(uint8_t(saved[12]), 21) << "the format's major version";
  const struct {
    uint8_t Major, Minor;
    TModalResult Answer;
    bool Opens;
    TMsgDlgType Type;
    int ButtonCount;
  } cases[] = {{21, 1, TModalResult::mrNo, true, TMsgDlgType::mtWarning, 3},
               {21, 1, TModalResult::mrCancel, false, TMsgDlgType::mtWarning, 3},
               {22, 0, TModalResult::mrNo, false, TMsgDlgType::mtError, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Major) << "." << int(c.Minor));
    QByteArray bytes = saved;
    bytes[12] = char(c.Major);
    bytes[14] = char(c.Minor);
    const QString newer = dir.filePath(QStringLiteral("newer-%1-%2.qmp").arg(c.Major).arg(c.Minor));
    QFile out(newer);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    QStringList asked;
    TMsgDlgType type = TMsgDlgType::mtInformation;
    int buttons = 0;
    SetMessageDialogHook([&](const TMessageDialogRequest& aRequest) {
      if (!aRequest.Message.startsWith(QStringLiteral("This project was created with a newer version")))
        return TModalResult::mrOk;
      asked << aRequest.Message;
      type = aRequest.Type;
      buttons = int(aRequest.Captions.size());
      return c.Answer;
    });
    // A refused project ends its load with the failure shown in the progress window; close it as the user would.
    QString failure;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* error = top->findChild<QPlainTextEdit*>(QStringLiteral("memError"));
        auto* close = top->findChild<QPushButton*>(QStringLiteral("btnCancel"));
        if (error == nullptr || close == nullptr || !error->isVisible() || !close->isEnabled()) continue;
        failure = error->toPlainText();
        close->click();
      }
    });
    closer.start(20);
    const bool opened = Form->LoadFontFile(newer, -1);
    closer.stop();
    EXPECT_EQ(failure.startsWith(QStringLiteral("Could not open font project")), !c.Opens) << failure.toStdString();
    SetMessageDialogHook([](const TMessageDialogRequest&) { return TModalResult::mrOk; });
    EXPECT_EQ(opened, c.Opens);
    EXPECT_EQ(Form->FontPanelCount(), c.Opens ? 1 : 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(type, c.Type);
    EXPECT_EQ(buttons, c.ButtonCount);
    Form->CloseAllFontPanels(false, true);
  }
}

TEST_F(MainFormOpen, EveryOutcomeKeepsTheRecentListsAndTheReopenMenuInStep) {
  TMessages messages;
  // A project of our own, saved from an opened font.
  QTemporaryDir dir;
  const QString project = dir.filePath(QStringLiteral("dejavu.qmp"));
  ASSERT_TRUE(SaveDejaVuProject(project));
  Form->ClearRecent();
  EXPECT_EQ(ReopenItems(), QStringList{QStringLiteral("Clear recent file lists")});

  const QString moved = dir.filePath(QStringLiteral("Moved & Kept.ttf"));
  ASSERT_TRUE(QFile::copy(kDejaVu, moved));
  ASSERT_TRUE(Form->LoadFontFile(moved, -1));
  ASSERT_TRUE(Form->LoadFontFile(CollectionFixture(), 2));
  ASSERT_TRUE(Form->LoadFontFile(CollectionFixture(), -1));
  ASSERT_TRUE(Form->LoadFontFile(project, -1));
  // A file that is no collection ignores the index it was given.
  ASSERT_TRUE(Form->LoadFontFile(kDejaVu, 3));
  EXPECT_EQ(Form->FontPanelCount(), 6) << "member 2 of the collection was open already";
  EXPECT_TRUE(messages.Seen.isEmpty()) << messages.Seen.join('\n');
  const QString ttc = CollectionFixture();
  // A "&" in a path is doubled so that it shows.
  const QString movedCaption = QString(moved).replace(QStringLiteral("&"), QStringLiteral("&&"));
  EXPECT_EQ(ReopenItems(),
            (QStringList{"-", project, "-", kDejaVu, ttc, ttc + " 2", movedCaption, "Clear recent file lists"}));
  EXPECT_EQ(AppSettings().Recents().Projects().Items(0).FontIndex, -1);

  // The whole collection reopens every member.
  Form->CloseAllFontPanels(false, true);
  QAction* whole = ReopenItem(ttc);
  ASSERT_NE(whole, nullptr);
  whole->trigger();
  EXPECT_EQ(Form->FontPanelCount(), 3);

  // A file moved away: its error names it, and it leaves "Reopen".
  ASSERT_TRUE(QFile::remove(moved));
  QAction* gone = ReopenItem(movedCaption);
  ASSERT_NE(gone, nullptr);
  gone->trigger();
  EXPECT_EQ(Form->FontPanelCount(), 3);
  EXPECT_EQ(messages.Seen, QStringList{QStringLiteral("File not found: %1").arg(moved)});
  EXPECT_EQ(ReopenItems(), (QStringList{"-", project, "-", ttc, kDejaVu, ttc + " 2", "Clear recent file lists"}));

  // A member that is not there: reported, and only that entry goes.
  messages.Seen.clear();
  EXPECT_FALSE(Form->LoadFontFile(ttc, 7));
  EXPECT_EQ(messages.Seen, QStringList{QStringLiteral("Font collection index out of bounds 7")});
  EXPECT_EQ(AppSettings().Recents().Fonts().Count(), 3);
}

// A file open already is shown in its tab, however it is named again
// (another spelling of the path, a link, the "Reopen" menu, the command
// line, a source's ".plist"); its document stays. Of a whole collection only
// the members not open yet open, and the first member that was open is
// shown; a member asked by index is found by path and index.
TEST_F(MainFormOpen, AFileOpenAlreadyIsShownInItsTabNotOpenedAgain) {
  TMessages messages;
  QTemporaryDir dir;
  const QString font = dir.filePath(QStringLiteral("Sans.ttf"));
  ASSERT_TRUE(QFile::copy(kDejaVu, font));
  const QString link = dir.filePath(QStringLiteral("Link.ttf"));
  ASSERT_TRUE(QFile::link(font, link));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  const QString ufo = QStringLiteral(QM_TEST_FIXTURES_DIR "/plainlink/plain.ufo");

  ASSERT_TRUE(Form->LoadFontFile(font, -1));
  TDockPanelFont* sans = Form->ActiveFontPanel();
  const TTrueTypeFontManager* manager = sans->Frame().FontManager();
  ASSERT_TRUE(Form->LoadFontFile(ufo, -1));
  TDockPanelFont* source = Form->ActiveFontPanel();
  ASSERT_EQ(Form->FontPanelCount(), 2);

  auto shows = [&](TDockPanelFont* aPanel) {
    return Form->FontPanelCount() == 2 && Form->Tabs().currentWidget() == aPanel;
  };
  for (const QString& again : {font, dir.path() + QStringLiteral("/sub/../Sans.ttf"), link}) {
    ASSERT_TRUE(Form->LoadFontFile(again, -1)) << again;
    EXPECT_TRUE(shows(sans)) << again;
    Form->Tabs().setCurrentWidget(source);
  }
  ASSERT_TRUE(Form->LoadFontFile(font, 2)) << "an index means nothing for a single font";
  EXPECT_TRUE(shows(sans));
  ASSERT_TRUE(Form->LoadFontFile(ufo + QStringLiteral("/fontinfo.plist"), -1));
  EXPECT_TRUE(shows(source));
  QAction* reopen = ReopenItem(font);
  ASSERT_NE(reopen, nullptr);
  reopen->trigger();
  EXPECT_TRUE(shows(sans));
  Form->Tabs().setCurrentWidget(source);
  Form->ProcessArguments({font}, TCommandLineArgsSource::casOtherInstance);
  Form->ProcessQueue();
  EXPECT_TRUE(shows(sans));
  EXPECT_EQ(sans->Frame().FontManager(), manager) << "the same document, with whatever edits it has";
  EXPECT_TRUE(messages.Seen.isEmpty()) << messages.Seen.join('\n');

  // The collection: member 1 first, then the whole file.
  const QString ttc = CollectionFixture();
  ASSERT_TRUE(Form->LoadFontFile(ttc, 1));
  TDockPanelFont* member1 = Form->ActiveFontPanel();
  ASSERT_TRUE(Form->LoadFontFile(ttc, -1));
  ASSERT_EQ(Form->FontPanelCount(), 5);
  EXPECT_EQ(Form->Tabs().currentWidget(), member1);
  QList<int32_t> indexes;
  for (int i = 2; i < 5; ++i) indexes << Form->FontPanel(i)->Frame().FontManager()->FontIndex();
  EXPECT_EQ(indexes, (QList<int32_t>{1, 0, 2}));
  TDockPanelFont* member2 = Form->FontPanel(4);
  ASSERT_TRUE(Form->LoadFontFile(ttc, 2));
  EXPECT_EQ(Form->Tabs().currentWidget(), member2);
  Form->Tabs().setCurrentWidget(sans);
  ASSERT_TRUE(Form->LoadFontFile(ttc, -1));
  EXPECT_EQ(Form->FontPanelCount(), 5);
  EXPECT_EQ(Form->Tabs().currentWidget(), Form->FontPanel(3)) << "member 0 comes first";
  EXPECT_TRUE(messages.Seen.isEmpty()) << messages.Seen.join('\n');

  // Closed, it opens again.
  Form->CloseAllFontPanels(false, true);
  ASSERT_TRUE(Form->LoadFontFile(link, -1));
  EXPECT_EQ(Form->FontPanelCount(), 1);
}

TEST_F(MainFormOpen, TheWarningAsksFromTenFilesAndItsBoxEndsTheAsking) {
  EXPECT_TRUE(Form->ConfirmOpenFiles(9));
  QString caption, text;
  AnswerWarning(false, false, &caption, &text);
  EXPECT_FALSE(Form->ConfirmOpenFiles(10));
  EXPECT_EQ(caption, QStringLiteral("Confirm open fonts"));
  EXPECT_EQ(text, QStringLiteral("You are about to open 10 files. Do you want to continue?"));
  EXPECT_TRUE(AppSettings().WarnWhenOpening10OrMoreFonts);
  // Yes with the box left empty: asked again next time.
  AnswerWarning(true, false);
  EXPECT_TRUE(Form->ConfirmOpenFiles(11));
  EXPECT_TRUE(AppSettings().WarnWhenOpening10OrMoreFonts);
  AnswerWarning(true, true);
  EXPECT_TRUE(Form->ConfirmOpenFiles(11));
  EXPECT_FALSE(AppSettings().WarnWhenOpening10OrMoreFonts);
  // No dialog any more: a modal would make this wait and fail the answer check.
  EXPECT_TRUE(Form->ConfirmOpenFiles(40));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainFormOpen, TheOpenDialogStartsInTheLastFolderAndOpensWhatIsChosen) {
  QTemporaryDir dir;
  QStringList names;
  for (int i = 0; i < 10; ++i) {
    names << QStringLiteral("F%1.ttf").arg(i);
    ASSERT_TRUE(QFile::copy(kDejaVu, dir.filePath(names.last())));
  }
  AppSettings().OpenDialogInitialDir = dir.path();
  // Chooses aFiles by typing them, as the user may.
  const QString folder = dir.path();
  auto choose = [&](const QStringList& aFiles, std::function<void()> aAfter) {
    qmtest::WhenModalShown([=](QWidget* aModal) {
      auto* dialog = qobject_cast<QFileDialog*>(aModal);
      if (!dialog) {
        ADD_FAILURE() << "not the Open dialog";
        aModal->close();
        return;
      }
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open file"));
      EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
      EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder).canonicalPath());
      EXPECT_EQ(dialog->nameFilters().size(), 13);
      EXPECT_EQ(dialog->selectedNameFilter(),
                QStringLiteral("All Font Files (*.qmp *.ttf *.otf *.woff *.woff2 *.ttc *.otc *.plist *.designspace "
                               "*.glyphs)"));
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      QStringList quoted;
      for (const QString& name : aFiles) quoted << QLatin1Char('"') + name + QLatin1Char('"');
      edit->setText(quoted.join(QLatin1Char(' ')));
      // QFileDialog's own accept: it checks the typed files exist.
      static_cast<QDialog*>(dialog)->accept();
      if (aAfter) aAfter();
    });
  };
  choose({names[0], names[1]}, {});
  Form->OpenFontsDialog();
  EXPECT_EQ(Form->FontPanelCount(), 2);
  EXPECT_EQ(AppSettings().Recents().Fonts().Count(), 2);

  // Ten at once ask first; No opens none of them.
  choose(names, [&] { AnswerWarning(false, false); });
  Form->OpenFontsDialog();
  EXPECT_EQ(Form->FontPanelCount(), 2);
  EXPECT_EQ(QDir(AppSettings().OpenDialogInitialDir).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST_F(MainFormOpen, ASecondLoadWhileOneRunsOnlyBeepsAndOpensNothing) {
  bool wasOpening = false, nested = true;
  // The load's progress dialog runs the event loop: the timer fires inside it.
  QTimer::singleShot(0, Form.get(), [&] {
    wasOpening = Form->WeAreOpeningAFontFile();
    nested = Form->LoadFontFile(kDejaVu, -1);
  });
  ASSERT_TRUE(Form->LoadFontFile(CollectionFixture(), 0));
  EXPECT_TRUE(wasOpening);
  EXPECT_FALSE(nested);
  EXPECT_EQ(Form->FontPanelCount(), 1);
  EXPECT_FALSE(Form->WeAreOpeningAFontFile());
  EXPECT_FALSE(Form->IsBusy());
  ASSERT_EQ(AppSettings().Recents().Fonts().Count(), 1);
  EXPECT_EQ(AppSettings().Recents().Fonts().Items(0).FileName, CollectionFixture());
}

TEST_F(MainFormOpen, FontsFromTemplatesAreNumberedAndAreTemplates) {
  TTrueTypeFontManager* first = Form->NewFontFromTemplate(QStringLiteral("UnicodeRegular.ttf"),
                                                          TBezierCurve::bcCubicCFF, true);
  TTrueTypeFontManager* second = Form->NewFontFromTemplate(QStringLiteral("UnicodeBold.ttf"),
                                                           TBezierCurve::bcQuadraticTTF, false);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Filename(), QStringLiteral("Font1.ttf"));
  EXPECT_EQ(second->Filename(), QStringLiteral("Font2.ttf"));
  ASSERT_EQ(Form->FontPanelCount(), 2);
  EXPECT_TRUE(Form->FontPanel(0)->Frame().IsTemplate());
  EXPECT_TRUE(Form->FontPanel(1)->Frame().IsTemplate());
  EXPECT_TRUE(AppSettings().Recents().Fonts().Count() == 0) << "a template is no recent file";

  // A template that is no font: the message, no window, and the count
  // does not move.
  TMessages messages;
  EXPECT_EQ(Form->NewFontFromTemplate(QStringLiteral("../Unicode/Blocks.txt"), TBezierCurve::bcCubicCFF, true),
            nullptr);
  EXPECT_EQ(messages.Seen, QStringList{QStringLiteral("The specified file cannot be identified as a font file.")});
  EXPECT_EQ(Form->FontPanelCount(), 2);
  TTrueTypeFontManager* third = Form->NewFontFromTemplate(QStringLiteral("UnicodeRegular.ttf"),
                                                          TBezierCurve::bcCubicCFF, true);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Filename(), QStringLiteral("Font3.ttf"));
}

// Counts the application-wide progress's brackets.
struct TProgressBrackets : IApplicationProcessListener {
  int Begins = 0;
  int Ends = 0;
  void ProgressBegin(TApplicationProgress*) override { ++Begins; }
  void ProgressEnd(TApplicationProgress*) override { ++Ends; }
  void ProgressChanged(TApplicationProgress*, const QString&, int32_t) override {}
  void ProgressStateChanged(TApplicationProgress*, TApplicationProgressState) override {}
};

TEST_F(MainFormOpen, TheQueueWaitsForAnApplicationWideProgressAndATemplateRunsOne) {
  struct TInitialized {
    TProgressBrackets Brackets;
    TInitialized() {
      ApplicationProgressInitializer(TInitializerEvent::ieInitialize);
      TApplicationProgressManager::AddListener(&Brackets);
    }
    ~TInitialized() {
      if (TApplicationProgressManager::InProgress()) TApplicationProgressManager::EndProgress();
      TApplicationProgressManager::RemoveListener(&Brackets);
      ApplicationProgressInitializer(TInitializerEvent::ieFinalize);
    }
  } initialized;
  TApplicationProgressManager::BeginProgress();
  Form->QueueFile({kDejaVu, -1, {}});
  Form->ProcessQueue();
  EXPECT_EQ(Form->FontPanelCount(), 0);
  EXPECT_EQ(Form->Queue().size(), 1u);
  EXPECT_FALSE(Form->CanOpenQueuedFiles());
  TApplicationProgressManager::EndProgress();
  Form->ProcessQueue();
  EXPECT_EQ(Form->FontPanelCount(), 1);
  EXPECT_TRUE(Form->Queue().empty());

  initialized.Brackets = {};
  ASSERT_NE(Form->NewFontFromTemplate(QStringLiteral("UnicodeRegular.ttf"), TBezierCurve::bcCubicCFF, true), nullptr);
  EXPECT_EQ(initialized.Brackets.Begins, 1);
  EXPECT_EQ(initialized.Brackets.Ends, 1);
  EXPECT_FALSE(TApplicationProgressManager::InProgress());
}

}  // namespace
}  // namespace qm
