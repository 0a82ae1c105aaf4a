// The font window over a real font manager: the refresh after the
// manager's edits, the selection commands, the glyph edit windows, the
// splitter, the context menu, drops and closing.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QSplitter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "fontdata/tagsettings.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontmanager/truetypefontmanager.clipboard.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "foundation/classes.streams.h"
#include "foundation/gui.applicationprogress.h"
#include "foundation/utils.initializer.h"
#include "document/missingmember.h"
#include "overview/categories/categories.framework.h"
#include "support/documentedit.h"
#include "support/systemclipboardui.h"
#include "foundation/utils.clipboardformats.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "overview/categories/category.search.h"
#include "glyphedit/frames.glyph.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categorytree/categorytree.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontoverviewfrm.windowmgr.h"
#include "overview/fontwindow.h"
#include "overview/missingglyphsfrm.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/mainwindow.calls.h"
#include "platform/widgets/messagedialog.h"
#include "support/fontfiles.h"
#include "support/messagerecorder.h"
#include "support/recordingui.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// A glyph edit window without an editor: its panel is a plain widget.
class TFakeGlyphWindow : public IGlyphEditWindow {
 public:
  TFakeGlyphWindow(QWidget* aOwner, IGlyphEditWindowHost& aHost, std::vector<TFakeGlyphWindow*>& aAlive)
      : fHost(aHost), fAlive(aAlive) {
    // aOwner becomes the panel's Qt parent, so the panel, and with it this window, is freed with
    // the owner at the latest.
    fPanel = new TPanel(aOwner, this);
    // The list belongs to the fixture and is in order of opening: Windows[8] is the ninth window
    // as long as none before it has gone.
    fAlive.push_back(this);
  }
  QWidget* Panel() override { return fPanel; }
  TGlyphContainer* GlyphContainer() const override { return Glyph; }
  void SetGlyphContainer(TGlyphContainer* aGlyph) override { Glyph = aGlyph; }
  void UpdateLayer(TBaseLayer*) override {}
  void Initialize(QWidget*, int aIndex) override { Index = aIndex; }
  void UpdateCaption() override { ++Captions; }
  void PublicInvalidateGlyph() override { ++Repaints; }
  bool GlyphsChangePending() const override { return Pending; }
  // Only notes the request. The window lives on until its panel is deleted, so a test can still
  // read the flag afterwards.
  void CloseDockPanel() override { CloseAsked = true; }

  TGlyphContainer* Glyph = nullptr;
  int Index = -1, Captions = 0, Repaints = 0;
  bool Pending = false, CloseAsked = false;

 private:
  // Freeing the panel destroys the window, which tells its font window.
  class TPanel : public QWidget {
   public:
    TPanel(QWidget* aOwner, TFakeGlyphWindow* aWindow) : QWidget(aOwner), fWindow(aWindow) {}
    ~TPanel() override { delete fWindow; }

   private:
    TFakeGlyphWindow* fWindow;
  };
  friend class TPanel;
  // Private, so a test holding a TFakeGlyphWindow cannot delete it by mistake; the nested panel
  // can. The list entry is erased before the host is told, so the fixture never holds a pointer to
  // a window the host has already dropped.
  ~TFakeGlyphWindow() override {
    std::erase(fAlive, this);
    fHost.GlyphWindowDestroyed(this);
  }
  QWidget* fPanel;
  IGlyphEditWindowHost& fHost;
  std::vector<TFakeGlyphWindow*>& fAlive;
};

// The system clipboard, everything else recorded, and a "Used By" dialog
// that picks one row.
class TRecordingDialogs : public qmtest::TSystemClipboardUI {
 public:
  explicit TRecordingDialogs(qmtest::TRecordingUIService& aInner) : TSystemClipboardUI(aInner) {}
  bool RegisterTemporaryFont(const QString&, bool) override { return false; }
  void ShowTestForm(const QString&, const QString&, bool) override {}
  void InstallFont(TQuillmarkProject&, IUIService&) override {}
  // The answer is an index into aUsers, or -1 for a cancelled dialog. Names are appended and never
  // cleared, so after a second call the first list still stands at the front of UsedBy.
  int32_t ShowUsedBy(const std::vector<TGlyphContainer*>& aUsers, const TBaseLayer*) override {
    for (TGlyphContainer* glyph : aUsers) UsedBy << glyph->Name();
    return UsedByAnswer;
  }
  QStringList UsedBy;
  int32_t UsedByAnswer = -1;
  // Plays a dialog that is always confirmed: it notes the code point it was opened at and hands
  // back the characters the test prepared, whether or not the font has them already.
  bool ShowAddCharacters(TTrueTypeFontManager&, int32_t aCodepoint, std::vector<int32_t>& aChosen) override {
    AddCharactersStarts << aCodepoint;
    aChosen = AddCharactersAnswer;
    return true;
  }
  QList<int32_t> AddCharactersStarts;
  std::vector<int32_t> AddCharactersAnswer;
};

class TFakeMainWindow : public IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override { ++Docked; }
  void QueueDockPanelClose(QWidget*) override {}
  void ModelChanged(TModelChanges) override {}
  // The request is noted before the result is decided, so a save that is set to fail still shows
  // up in Saves, with its "save as" flag.
  bool SaveToProject(TFrameFont*, bool aForceSaveAs) override {
    Saves << aForceSaveAs;
    return SaveSucceeds;
  }
  bool FrameFontImportFromFiles(TFrameFont*, const std::vector<int32_t>& aGlyphIndexes,
                                const QStringList& aFiles) override {
    Imports.push_back({aGlyphIndexes, aFiles});
    return true;
  }
  // The paste into the active font window.
  void FrameFontPaste() override {
    // Active is null until the fixture sets it; until then a paste that comes by way of the main
    // window does nothing.
    if (Active) Active->Selection().Paste();
  }
  TFrameFont* Active = nullptr;
  void FontWindowActivated(TFrameFont* aFrame) override { Activated << aFrame; }
  void ShowCommandStatus(const QString& aText) override { Statuses << aText; }
  QString CommandStatus() const override { return Statuses.isEmpty() ? QString() : Statuses.last(); }
  QStringList Statuses;
  QList<TFrameFont*> Activated;
  void SearchQueryChanged(const QString& aQuery, bool aCaseSensitive) override {
    // The case flag is folded into the text, so one string list checks both: a case-sensitive
    // search for "acute" is logged as "acute (case)".
    Queries << aQuery + (aCaseSensitive ? QStringLiteral(" (case)") : QString());
  }
  int Docked = 0;
  QStringList Queries;
  QList<bool> Saves;
  bool SaveSucceeds = true;
  std::vector<std::pair<std::vector<int32_t>, QStringList>> Imports;
};

// Every box without a queued answer is answered OK.
struct TMessages : qmtest::TMessages {
  TMessages() { AlwaysOk = true; }
};

class FontWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(QString::fromLatin1(kDejaVu))) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // The settings are shared by the whole process, so values an earlier test left behind are
    // overwritten before the window reads them.
    AppSettings().OverviewCategoryWidth = 260;
    AppSettings().GlyphCaptionAuto = false;
    // Kept for TearDown to put back, and for the one test that opens the real glyph editor instead
    // of the fake.
    Installed = GlyphEditWindowFactory();
    SetGlyphEditWindowFactory([this](QWidget* aOwner, TTrueTypeFontManager&, IGlyphEditWindowHost& aHost) {
      return new TFakeGlyphWindow(aOwner, aHost, Windows);
    });
    auto manager = std::make_unique<TTrueTypeFontManager>();
    manager->SetUIService(&Clipboard);
    TOpenTypeImporter(manager->FontContainer()).ImportFromFile(QString::fromLatin1(kDejaVu));
    // The import is no step of the test: the undo count starts at 0, which the test expecting
    // Undos() to be exactly 1 relies on.
    manager->UndoRedoRepeat().Clear();
    Panel = std::make_unique<TDockPanelFont>();
    Panel->resize(900, 600);
    // The frame gets its main window before its font manager and Initialize, so calls it makes on
    // the main window during the set-up already reach the recorder.
    Frame().SetMainWindow(&Main);
    Main.Active = &Frame();
    Frame().SetFontManager(std::move(manager));
    Frame().Initialize();
    // Cell rectangles, scroll ranges, focus and the splitter's sizes need a window that is shown
    // and laid out, hence the show and one round of events before any test body runs.
    Panel->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The panel goes first, while Windows and the other members its glyph windows write to still
    // exist. Then the factory is put back, as the lambda set above holds a pointer to this fixture
    // and must not be called once it is gone.
    Panel.reset();
    SetGlyphEditWindowFactory(Installed);
  }
  TFrameFont& Frame() { return Panel->Frame(); }
  TGlyphListView& Grid() { return Frame().Grid(); }
  TTrueTypeFontManager& Manager() { return *Frame().FontManager(); }
  TFontContainer& Font() { return Manager().FontContainer(); }
  // Selects exactly these grid items.
  void SelectItems(std::initializer_list<int> aItems) {
    // Clearing and selecting are grouped into one update. An empty list is allowed and leaves
    // nothing selected, which several tests use as their starting state.
    Grid().BeginUpdate();
    Grid().ClearSelection();
    for (int i : aItems) Grid().SetSelected(i, true);
    Grid().EndUpdate();
  }
  std::vector<TGlyphContainer*> SelectedGlyphs() {
    std::vector<TGlyphContainer*> glyphs;
    // One entry for each selected row: a glyph with two selected cells, one as glyph and one as
    // character, would be listed twice.
    for (TRow* row : Grid().SelectedRows()) glyphs.push_back(row->RowData()->GlyphContainer());
    return glyphs;
  }
  int Undos() { return Manager().UndoRedoRepeat().UndoCount(); }

  // The order of the members matters, since they are destroyed in reverse: Clipboard wraps UI and
  // so follows it, and Panel comes after Main, Clipboard and Windows, all of which its frame or
  // its glyph windows refer to.
  qmtest::TRecordingUIService UI;
  TRecordingDialogs Clipboard{UI};
  TFakeMainWindow Main;
  std::vector<TFakeGlyphWindow*> Windows;
  std::unique_ptr<TDockPanelFont> Panel;
  TGlyphEditWindowFactory Installed;
};

}  // namespace

// ---- the refresh after the manager's edits

TEST_F(FontWindow, DeleteIsOneStepAndUndoBringsTheGlyphsAndTheirSelectionBack) {
  ASSERT_GT(Grid().ItemCount(), 20);
  const int count = Font().Count();
  SelectItems({5, 6});
  const std::vector<TGlyphContainer*> before = SelectedGlyphs();
  // The names are read now, because the pointers in before need not be valid once the glyphs are
  // deleted. After the undo the names are compared again, not the addresses.
  const QString names = before[0]->Name() + before[1]->Name();
  const int undos = Undos();
  Frame().WindowAction(QStringLiteral("acDelete"))->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(Manager().UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Delete Glyphs"));
  EXPECT_EQ(Font().Count(), count - 2);
  EXPECT_EQ(Grid().SelectedCount(), 0) << "after a deletion nothing is selected";
  Frame().PerformUndo(1);
  EXPECT_EQ(Font().Count(), count);
  const std::vector<TGlyphContainer*> after = SelectedGlyphs();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]->Name() + after[1]->Name(), names);
}

TEST_F(FontWindow, InsertedGlyphsAreTheSelectionAfterTheRefresh) {
  SelectItems({3});
  Frame().SyncNeeded();
  const int count = Font().Count();
  TGlyphListCommands(Manager()).ActionFontGlyphNew(TInsertGlyphTarget::igtLast, 2);
  ASSERT_EQ(Font().Count(), count + 2);
  const std::vector<TGlyphContainer*> selected = SelectedGlyphs();
  ASSERT_EQ(selected.size(), 2u);
  // igtLast appends, so with count glyphs before the command the two new ones stand at count and
  // count + 1, and the refresh has to select them in place of item 3.
  EXPECT_EQ(selected[0], Font().Items(count));
  EXPECT_EQ(selected[1], Font().Items(count + 1));
}

TEST_F(FontWindow, AnEditKeepsTheSelectionAndTheGridsScrollOffset) {
  // Half-way down, so that a refresh which jumps to the top or to the end is noticed; the
  // assertion on offset makes sure the grid can scroll at all.
  Grid().SetScrollOffset(Grid().verticalScrollBar()->maximum() / 2);
  const int offset = Grid().ScrollOffset();
  ASSERT_GT(offset, 0);
  const int item = Grid().GetItemNear(QPoint(5, 5)) + 1;
  SelectItems({item});
  // The pointer is used again after the edit, so tagging has to change the glyph in place and the
  // refreshed rows have to lead to the same object.
  TGlyphContainer* glyph = SelectedGlyphs().front();
  Frame().Selection().Tag(1, false, TSelectionTarget::stGlyphs);
  EXPECT_EQ(glyph->TagObject().TagIndex(), 1);
  EXPECT_EQ(SelectedGlyphs(), std::vector<TGlyphContainer*>{glyph});
  EXPECT_EQ(Grid().ScrollOffset(), offset);
}

TEST_F(FontWindow, DeletingTheGlyphAtTheTopKeepsTheNextOneAtItsHeight) {
  Grid().SetScrollOffset(Grid().verticalScrollBar()->maximum() / 3);
  const int top = Grid().GetItemNear(QPoint(0, 0));
  ASSERT_GE(top, 0);
  TGlyphContainer* next = Grid().Item(top + 1)->RowData()->GlyphContainer();
  // ItemRect counts from the top of the whole content, so the scroll offset is taken off to get
  // the height in the view. An item whose top is at 1200 stands at 20 when the grid is scrolled to
  // 1180.
  const int height = Grid().ItemRect(top + 1).top() - Grid().ScrollOffset();
  SelectItems({top});
  Frame().Selection().Delete();
  // The deletion shifts the item numbers, so the glyph is looked up again by its pointer; -1
  // remains if it is no longer shown.
  int now = -1;
  for (int i = 0; i < Grid().ItemCount(); ++i)
    if (Grid().Item(i)->RowData()->GlyphContainer() == next) now = i;
  ASSERT_GE(now, 0);
  EXPECT_EQ(Grid().ItemRect(now).top() - Grid().ScrollOffset(), height)
      << "the first unselected glyph in view stays where it was";
}

// ---- selection commands

TEST_F(FontWindow, SelectTaggedGlyphsWithMinusOneSelectsExactlyTheUntagged) {
  // Index 0 is a real tag like index 2; a glyph without a tag has -1. Both glyphs must therefore
  // be left out when -1 is asked for.
  qmtest::Edit(Font(), [&] {
    Font().Items(3)->TagObject().SetTagIndex(0);
    Font().Items(4)->TagObject().SetTagIndex(2);
  });
  Frame().Selection().SelectTaggedGlyphs(-1);
  int untagged = 0;
  for (int i = 0; i < Grid().ItemCount(); ++i) {
    // The expected result is worked out from each row's own tag type, so the test holds whatever
    // tags the other glyphs have. Counting the untagged rows also checks SelectedCount against the
    // selection item by item.
    const bool tagged = Grid().Item(i)->RowData()->GlyphTagType() != TTagType::ttNone;
    EXPECT_EQ(Grid().IsSelected(i), !tagged) << i;
    untagged += tagged ? 0 : 1;
  }
  EXPECT_EQ(Grid().SelectedCount(), untagged);
  Frame().Selection().SelectTaggedGlyphs(2);
  EXPECT_EQ(SelectedGlyphs(), std::vector<TGlyphContainer*>{Font().Items(4)});
}

TEST_F(FontWindow, StoringTwiceKeepsTheFirstSelection) {
  TFontOverViewFrmSelectionHelper& selection = Frame().Selection();
  SelectItems({2});
  // The second Store below finds a selection already kept and leaves it alone, so Restore brings
  // back item 2 and not items 7 and 8.
  selection.Store(true);
  SelectItems({7, 8});
  selection.Store(true);
  SelectItems({});
  selection.Restore();
  ASSERT_EQ(Grid().SelectedCount(), 1);
  EXPECT_TRUE(Grid().IsSelected(2));
  EXPECT_EQ(Grid().FocusedItem(), 2) << "the first selected item is focused";
  // A stored empty selection is still a selection: restoring it clears item 2 and takes the focus
  // away, giving -1, instead of leaving the grid as it is.
  selection.StoreEmpty();
  selection.Restore();
  EXPECT_EQ(Grid().SelectedCount(), 0);
  EXPECT_EQ(Grid().FocusedItem(), -1);
}

TEST_F(FontWindow, SelectGlyphSelectsAndFocusesEveryCellOfTheGlyphOnly) {
  SelectItems({1, 2, 3});
  Frame().SelectGlyph(40);
  ASSERT_EQ(Grid().SelectedCount(), 1);
  // The focused item is a position in the grid, while 40 is a glyph index, so the check goes
  // through the row and does not compare the two numbers.
  EXPECT_EQ(Grid().Item(Grid().FocusedItem())->GlyphIndex(), 40);
  EXPECT_TRUE(Grid().IsItemInView(Grid().FocusedItem(), true));
}

// ---- glyph edit windows

TEST_F(FontWindow, OpeningTheSelectionStopsAtTenWindows) {
  for (int i = 0; i < 8; ++i) Frame().OpenGlyphEditWindow(Font().Items(10 + i), Panel.get(), 0);
  ASSERT_EQ(Frame().WindowManager().Count(), 8);
  // Eight windows are open, so only two of these five glyphs still fit: items 20 and 21 get
  // windows 9 and 10, and items 22 to 24 are left out without an error.
  SelectItems({20, 21, 22, 23, 24});
  Frame().WindowAction(QStringLiteral("acEdit"))->trigger();
  ASSERT_EQ(Frame().WindowManager().Count(), 10);
  EXPECT_EQ(Windows[8]->Glyph, Grid().Item(20)->RowData()->GlyphContainer());
  EXPECT_EQ(Windows[9]->Glyph, Grid().Item(21)->RowData()->GlyphContainer());
  EXPECT_EQ(Windows[9]->Index, 1) << "its place in the selection";
  // At the limit a further call opens nothing and docks nothing: Docked stays at 10, one for each
  // window opened, whether singly or from the selection.
  Frame().OpenEditWindowsForSelection();
  EXPECT_EQ(Frame().WindowManager().Count(), 10);
  EXPECT_EQ(Main.Docked, 10);
}

TEST_F(FontWindow, ADoubleClickOpensAWindowForTheCell) {
  const QRect cell = Grid().ItemRect(4);
  const double dpr = Grid().DevicePixelRatio();
  // ItemRect is in device pixels of the whole content, while mouse events take logical pixels of
  // the viewport. The scroll offset is taken off the height first and the ratio divided out
  // afterwards: at a ratio of 1.5, a centre at x = 150 is clicked at 100.
  const QPoint at(int((cell.center().x()) / dpr), int((cell.center().y() - Grid().ScrollOffset()) / dpr));
  QTest::mousePress(Grid().viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(Grid().viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, at);
  // A window count of 1 also shows that the single click before the double click opens nothing.
  ASSERT_EQ(Windows.size(), 1u);
  EXPECT_EQ(Windows[0]->Glyph, Grid().Item(4)->RowData()->GlyphContainer());
}

TEST_F(FontWindow, CloseAllClosesEveryWindowAndTheWindowsOfDeletedGlyphsClose) {
  for (int i = 0; i < 3; ++i) Frame().OpenGlyphEditWindow(Font().Items(30 + i), Panel.get(), 0);
  Frame().WindowManager().InvalidateAll();
  for (TFakeGlyphWindow* w : Windows) EXPECT_EQ(w->Repaints, 1);
  // The window of a deleted glyph is asked to close at the end of the dispatch.
  int item = -1;
  // A window knows its glyph but not its cell, so the grid is searched for the row that shows the
  // second window's glyph.
  for (int i = 0; i < Grid().ItemCount(); ++i)
    if (Grid().Item(i)->RowData()->GlyphContainer() == Windows[1]->Glyph) item = i;
  SelectItems({item});
  Frame().Selection().Delete();
  // Only the window of the deleted glyph is asked to close. The fake merely notes that, so all
  // three windows are still in the list when CloseAllGlyphWindows is called.
  EXPECT_FALSE(Windows[0]->CloseAsked);
  EXPECT_TRUE(Windows[1]->CloseAsked);
  Frame().CloseAllGlyphWindows();
  // No events are processed in between, and the list shrinks only in the windows' destructors, so
  // CloseAllGlyphWindows has to free the panels at once and not by a deferred delete.
  EXPECT_TRUE(Windows.empty());
  EXPECT_EQ(Frame().WindowManager().Count(), 0);
  Frame().CloseAllGlyphWindows();  // an empty list
}

TEST_F(FontWindow, TheWindowsCloseBeforeTheFontManagerGoes) {
  Frame().OpenGlyphEditWindow(Font().Items(3), Panel.get(), 0);
  Frame().OpenGlyphEditWindow(Font().Items(4), Panel.get(), 0);
  // The glyph windows hold pointers to glyphs of the manager's font, so freeing the panel must
  // take them down too; none may be left in the list.
  Panel.reset();
  EXPECT_TRUE(Windows.empty());
}

TEST_F(FontWindow, NextAndPreviousGlyphFollowTheGridAndSkipASecondCellOfTheSameGlyph) {
  // A grid of glyphs 3, 4 (as glyph and as character), 5.
  TGlyphContainer* four = Font().Items(4);
  // The same glyph can only be shown a second time, as a character, if it has a code point.
  ASSERT_TRUE(four->IsMapped());
  auto set = std::make_unique<TResultSet>();
  TRow::Create(*set, Font().Items(3));
  TRow::Create(*set, four);
  TRow::Create(*set, Font().CharacterByCodepoint(four->FirstCodePoint()));
  TRow::Create(*set, Font().Items(5));
  Grid().SetResultSet(std::move(set));
  ASSERT_EQ(Grid().ItemCount(), 4);
  // Glyph 4 fills cells 1 and 2. Going on from 4 must skip its second cell and reach 5, and going
  // back from 4 must reach 3. At either end the glyph itself comes back with one beep. Glyph 200
  // is not in the grid, so its neighbours are taken by glyph index: 201 and 199.
  const struct {
    int32_t From;
    bool Next;
    int32_t Answer;
    int Beeps;
  } cases[] = {{3, true, 4, 0}, {4, true, 5, 0}, {5, false, 4, 0}, {4, false, 3, 0},
               {5, true, 5, 1}, {3, false, 3, 1}, {200, true, 201, 0}, {200, false, 199, 0}};
  for (const auto& c : cases) {
    // The beep counter runs on through all the cases, so each case compares the difference and not
    // the total.
    const int beeps = UI.Beeps;
    EXPECT_EQ(Frame().GetPrevNextGlyph(c.From, c.Next), c.Answer) << c.From << (c.Next ? " next" : " previous");
    EXPECT_EQ(UI.Beeps - beeps, c.Beeps) << c.From;
  }
}

TEST_F(FontWindow, TheGlyphEditorsWindowsOpenAndCloseWithTheirGlyphs) {
  // Puts the factory saved in SetUp back, so this test opens real glyph editors and the fixture's
  // Windows list stays empty.
  SetGlyphEditWindowFactory(Installed);
  TGlyphContainer* o = nullptr;
  ASSERT_TRUE(Font().GlyphByName(QStringLiteral("o"), o));
  IGlyphEditWindow* window = Frame().OpenGlyphEditWindow(o, Panel.get(), 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GlyphContainer(), o);
  // A QPointer turns null when the widget is destroyed, so the test can ask about a panel that may
  // be gone; a plain pointer would dangle.
  QPointer<QWidget> panel = window->Panel();
  EXPECT_TRUE(panel->isVisible());
  Frame().SelectGlyph(o->GlyphIndex());
  Frame().Selection().Delete();
  // The window of a deleted glyph goes by a deferred delete, which needs the event loop. No loop
  // runs here, so these events are delivered by hand. CloseAllGlyphWindows further down needs no
  // such help, as it frees the panels directly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(panel.isNull()) << "the window of a deleted glyph closes";
  EXPECT_EQ(Frame().WindowManager().Count(), 0);
  Frame().OpenGlyphEditWindow(Font().Items(3), Panel.get(), 0);
  panel = Frame().WindowManager().Items(0)->Panel();
  Frame().CloseAllGlyphWindows();
  EXPECT_TRUE(panel.isNull());
}

// ---- the clipboard, the used-by list and the search

TEST_F(FontWindow, CutCopyAndPasteGoThroughTheSystemClipboard) {
  // The clipboard outlives a single test, so it is emptied first; otherwise data copied earlier
  // would allow the paste that has to be refused here.
  QGuiApplication::clipboard()->clear();
  SelectItems({5, 6});
  EXPECT_FALSE(Frame().AllowPasteFromClipboard());
  int undos = Undos();
  Frame().Selection().Paste();
  EXPECT_EQ(Undos(), undos) << "nothing on the clipboard: nothing pasted";
  EXPECT_TRUE(UI.Requests(QStringLiteral("message")).isEmpty());
  // Glyphs: copied from 5 and 6, pasted over 20 and 21.
  Frame().MenuItem(QStringLiteral("miGlyphCopy"))->trigger();
  ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kClipboardGlyphData));
  // The number of outline elements stands in for the whole outline: after the paste, the glyph at
  // item 20 must have as many as the one copied from item 5.
  const int elements5 = Grid().Item(5)->RowData()->GlyphContainer()->Layers().DefaultMaster()->Outline().Elements().Count();
  SelectItems({20, 21});
  EXPECT_TRUE(Frame().AllowPasteFromClipboard());
  EXPECT_TRUE(Frame().AllowPasteSpecialFromClipboard());
  undos = Undos();
  // The popup handler updates which items are enabled. Triggering a disabled QAction does nothing,
  // so the paste item has to be brought up to date after the copy.
  Frame().GlyphMenuPopup();
  ASSERT_TRUE(Frame().MenuItem(QStringLiteral("miGlyphPaste"))->isEnabled());
  TMessages messages;
  Frame().MenuItem(QStringLiteral("miGlyphPaste"))->trigger();
  EXPECT_EQ(messages.Seen, QStringList());
  EXPECT_EQ(UI.Requests(QStringLiteral("message")), QStringList());
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(Manager().UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Paste Glyphs"));
  // The glyph is fetched again through its index, since the paste refreshes the grid and may
  // replace what the cell refers to.
  EXPECT_EQ(Font().Items(Grid().Item(20)->GlyphIndex())->Layers().DefaultMaster()->Outline().Elements().Count(), elements5);
  // Cut: one step, the glyph gone, its data on the clipboard.
  const int count = Font().Count();
  SelectItems({7});
  Frame().MenuItem(QStringLiteral("miGlyphCut"))->trigger();
  EXPECT_EQ(Manager().UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Cut Glyphs"));
  EXPECT_EQ(Font().Count(), count - 1);
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kClipboardGlyphData));
  // Contours: the outline of "o" as contour data, pasted into "x".
  TGlyphContainer* o = nullptr;
  TGlyphContainer* x = nullptr;
  ASSERT_TRUE(Font().GlyphByName(QStringLiteral("o"), o) && Font().GlyphByName(QStringLiteral("x"), x));
  TMemoryStream contours;
  // Contour data is written straight into a stream, without going through a menu item or the
  // grid's selection.
  TClipboardCommands(Manager()).SaveGlyphContoursToStream(contours, o->Layers().DefaultMaster());
  Clipboard.OpenClipboardWithRetry();
  // The cut above left glyph data on the clipboard. It has to go before the contours are put
  // there, or the paste could choose the glyphs and the last check, that Paste Special is refused,
  // would fail.
  QGuiApplication::clipboard()->clear();
  Clipboard.PutStreamOnClipboard(contours, kClipboardContourData);
  Clipboard.CloseClipboardQuietly();
  const int before = x->Layers().DefaultMaster()->Outline().Elements().Count();
  Frame().SelectGlyph(x->GlyphIndex());
  undos = Undos();
  Frame().Selection().Paste();
  EXPECT_EQ(Undos(), undos + 1);
  // Contours are added to the outline of "x", not put in its place, so the expected count is the
  // sum of both glyphs' elements.
  EXPECT_EQ(x->Layers().DefaultMaster()->Outline().Elements().Count(),
            before + o->Layers().DefaultMaster()->Outline().Elements().Count());
  EXPECT_FALSE(Frame().AllowPasteSpecialFromClipboard()) << "contours are no glyphs";
  // Artwork: with two glyphs selected nothing, with one its outline.
  auto* svg = new QMimeData;
  svg->setData(kClipboardSVG, QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                                                "<path d=\"M 0 0 L 100 0 L 100 100 L 0 100 Z\"/></svg>"));
  // The clipboard takes ownership of the mime data, so svg must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(svg);
  // Artwork needs exactly one glyph to go into. With two selected the paste is refused without an
  // undo step; with one it adds its single closed path as one more element.
  SelectItems({30, 31});
  undos = Undos();
  Frame().Selection().Paste();
  EXPECT_EQ(Undos(), undos);
  SelectItems({30});
  TGlyphContainer* target = Grid().Item(30)->RowData()->GlyphContainer();
  const int targetBefore = target->Layers().DefaultMaster()->Outline().Elements().Count();
  EXPECT_TRUE(Frame().AllowPasteFromClipboard());
  Frame().Selection().Paste();
  EXPECT_EQ(UI.Requests(QStringLiteral("message")), QStringList());
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(target->Layers().DefaultMaster()->Outline().Elements().Count(), targetBefore + 1);
}

TEST_F(FontWindow, UsedByListsTheUsersAndSelectsTheOneChosen) {
  TGlyphContainer* acute = nullptr;
  ASSERT_TRUE(Font().GlyphByName(QStringLiteral("acute"), acute));
  Frame().SelectGlyph(acute->GlyphIndex());
  Frame().GlyphMenuPopup();
  ASSERT_TRUE(Frame().MenuItem(QStringLiteral("miGlyphUsedBy"))->isEnabled());
  // Picks the second row of the list, so a command that simply took the first user would be
  // noticed.
  Clipboard.UsedByAnswer = 1;
  TMessages messages;
  Frame().MenuItem(QStringLiteral("miGlyphUsedBy"))->trigger();
  EXPECT_EQ(messages.Seen, QStringList());
  ASSERT_GT(Clipboard.UsedBy.size(), 5);
  EXPECT_TRUE(Clipboard.UsedBy.contains(QStringLiteral("eacute")));
  ASSERT_EQ(Grid().SelectedCount(), 1);
  EXPECT_EQ(SelectedGlyphs().front()->Name(), Clipboard.UsedBy[1]);
  // Cancelled: the selection stays.
  Clipboard.UsedByAnswer = -1;
  Frame().MenuItem(QStringLiteral("miGlyphUsedBy"))->trigger();
  EXPECT_EQ(SelectedGlyphs().front()->Name(), Clipboard.UsedBy[1]);
}

TEST_F(FontWindow, AListingShowsTheSearchCategoryAndTellsTheMainWindow) {
  TSearchCategory* search = Frame().SearchHelper().SearchCategory();
  ASSERT_NE(search, nullptr);
  // The search category is there from the start but hidden; a listing is what makes it visible and
  // moves the tree's focus to it.
  EXPECT_FALSE(search->Visible());
  Frame().Find(QStringLiteral("acute"), TSearchFields{TSearchField::sfiGlyphName},
               TSearchFlags{TSearchFlag::sflCaseSensitive, TSearchFlag::sflQueryChanged}, TSearchScope::sscGlobal,
               TSearchPerformAction::spaList);
  EXPECT_TRUE(search->Visible());
  EXPECT_EQ(Frame().CategoryTree().GetFocusedCategory(), search);
  EXPECT_EQ(Main.Queries, QStringList{"acute (case)"});
  // The loop that follows would pass on an empty grid, so a minimum number of matches is demanded
  // first.
  ASSERT_GT(Grid().ItemCount(), 5);
  for (int i = 0; i < Grid().ItemCount(); ++i)
    EXPECT_TRUE(Grid().Item(i)->RowData()->GlyphContainer()->Name().contains(QStringLiteral("acute")));
  // A find in the glyphs moves the selection to the next match.
  Frame().SelectGlyph(0);
  EXPECT_TRUE(Frame().Find(QStringLiteral("acute"), TSearchFields{TSearchField::sfiGlyphName}, {},
                           TSearchScope::sscGlobal, TSearchPerformAction::spaFindNext));
  EXPECT_TRUE(SelectedGlyphs().front()->Name().contains(QStringLiteral("acute")));
}

// ---- sorting, grouping and long commands

TEST_F(FontWindow, SortingAndGroupingKeepTheSelectionAndBringItIntoView) {
  TGlyphContainer* z = nullptr;
  ASSERT_TRUE(Font().GlyphByName(QStringLiteral("z"), z));
  Frame().SelectGlyph(z->GlyphIndex());
  Frame().SetSortColumn(TSortColumn::scGlyphName);
  // Neighbouring names are compared without regard to case, and equal names are allowed, as two
  // cells can show the same glyph.
  for (int i = 1; i < Grid().ItemCount(); ++i)
    ASSERT_LE(Grid().Item(i - 1)->Name().compare(Grid().Item(i)->Name(), Qt::CaseInsensitive), 0) << i;
  EXPECT_EQ(SelectedGlyphs(), std::vector<TGlyphContainer*>{z});
  EXPECT_TRUE(Grid().IsItemInView(Grid().FocusedItem(), true));
  Frame().ReverseSorting();
  // Comparing the first two cells is enough to tell the direction; "greater or equal" allows for
  // two equal names at the top.
  EXPECT_GE(Grid().Item(0)->Name().compare(Grid().Item(1)->Name(), Qt::CaseInsensitive), 0);
  // Grouping builds the grid's rows anew, so the glyph has to be found again in its new cell,
  // selected and scrolled into view.
  Frame().SetGroupColumn(TGroupColumn::gcAdvanceWidth);
  EXPECT_GT(Grid().GroupCount(), 5);
  EXPECT_EQ(SelectedGlyphs(), std::vector<TGlyphContainer*>{z}) << "the selection survives the new groups";
  EXPECT_TRUE(Grid().IsItemInView(Grid().FocusedItem(), true));
}

namespace {

// Writes the progress calls down as one list of words, so a single comparison checks their number,
// their order and their texts. State changes are left out of the log on purpose of keeping that
// list to begin, steps and end.
struct TProgressLog : IApplicationProcessListener {
  QStringList Log;
  void ProgressBegin(TApplicationProgress*) override { Log << "begin"; }
  void ProgressEnd(TApplicationProgress*) override { Log << "end"; }
  void ProgressChanged(TApplicationProgress*, const QString& aAction, int32_t aProgress) override {
    Log << QStringLiteral("%1 %2").arg(aAction).arg(aProgress);
  }
  void ProgressStateChanged(TApplicationProgress*, TApplicationProgressState) override {}
};

}  // namespace

TEST_F(FontWindow, ACommandOverManyGlyphsShowsTheApplicationsProgress) {
  // The progress manager is set up just for this test and taken down at its end. The listener
  // lives on the stack, so it is removed before that and before the function returns.
  ApplicationProgressInitializer(TInitializerEvent::ieInitialize);
  TProgressLog progress;
  TApplicationProgressManager::AddListener(&progress);
  SelectItems({4, 5});
  Frame().Selection().Delete();
  EXPECT_TRUE(progress.Log.isEmpty()) << "two glyphs go at once";
  Grid().BeginUpdate();
  // Selects kProgressGlyphCount + 1 glyphs, just over the limit. The two glyphs deleted before
  // were below it and therefore logged nothing.
  for (int i = 10; i < 10 + TFontOverViewFrmSelectionHelper::kProgressGlyphCount + 1; ++i) Grid().SetSelected(i, true);
  Grid().EndUpdate();
  const int count = Font().Count();
  Frame().Selection().Delete();
  EXPECT_EQ(Font().Count(), count - TFontOverViewFrmSelectionHelper::kProgressGlyphCount - 1);
  // The whole log is compared: one begin, the command's name at 0 and at 100, and one end. An
  // extra or missing step would fail.
  EXPECT_EQ(progress.Log, (QStringList{"begin", "Delete Glyphs 0", "Delete Glyphs 100", "end"}));
  TApplicationProgressManager::RemoveListener(&progress);
  ApplicationProgressInitializer(TInitializerEvent::ieFinalize);
}

// ---- category commands

namespace {

// A category whose answers the test sets itself: whether it can be completed and where its
// characters start. It always reports the same two missing code points, so completing it has to
// add exactly two glyphs.
class TBlockCategory : public TAbstractCategory {
 public:
  TBlockCategory(TAbstractCategory* aParent, TCategoryManager* aManager) : TAbstractCategory(aParent, aManager) {}
  bool CanComplete() const override { return Complete; }
  int32_t AddCharactersStartCodepoint() const override { return Start; }
  // -1 means the category has no start code point, and Add Characters is then disabled.
  int32_t Start = -1;
  void GetMissingMembers(TFontContainer&, TMissingMembers& aMembers) const override {
    aMembers = {TMissingMember::FromCodepoint(0x1F600), TMissingMember::FromCodepoint(0x1F601)};
  }
  bool Complete = true;
};

}  // namespace

TEST_F(FontWindow, TheTreesCategoryCommandsCompleteAsOneNamedStep) {
  TCategoryManager manager;
  TBlockCategory block(manager.RootItem(), &manager);
  const struct {
    TCategoryPopupAction Action;
    bool Complete, Enabled;
  } enabling[] = {{TCategoryPopupAction::cpaCompleteCategory, true, true},
                  {TCategoryPopupAction::cpaMissingGlyphs, true, true},
                  {TCategoryPopupAction::cpaCompleteCategory, false, false},
                  {TCategoryPopupAction::cpaMissingGlyphs, false, false}};
  for (const auto& e : enabling) {
    block.Complete = e.Complete;
    // Starts as the opposite of the expected value, so a CategoryPopupInit that never writes its
    // result would fail.
    bool enabled = !e.Enabled;
    Frame().CategoryPopupInit(&block, e.Action, enabled);
    EXPECT_EQ(enabled, e.Enabled) << int(e.Action) << e.Complete;
  }
  const int count = Font().Count();
  Frame().CategoryPopupClick(&block, TCategoryPopupAction::cpaCompleteCategory);
  EXPECT_EQ(Font().Count(), count + 2);
  EXPECT_EQ(Manager().UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Complete Category"));
  EXPECT_EQ(SelectedGlyphs().size(), 2u) << "the added glyphs are the selection";
  // Takes the completion back, so that the dialog below starts from the same number of glyphs and
  // can be expected to add the same two.
  Frame().PerformUndo(1);
  EXPECT_EQ(Font().Count(), count);
  // The dialog, confirmed with every row picked.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = dynamic_cast<TFormMissingGlyphs*>(w); form && form->isVisible()) {
        form->SelectAllButton()->click();
        form->AddButton()->click();
      }
  });
  Frame().CategoryPopupClick(&block, TCategoryPopupAction::cpaMissingGlyphs);
  EXPECT_EQ(Font().Count(), count + 2);
  EXPECT_EQ(Manager().UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Add Missing Glyphs"));
}

TEST_F(FontWindow, ABlocksAddCharactersOpensTheDialogAtItsStart) {
  TCategoryManager manager;
  TBlockCategory block(manager.RootItem(), &manager);
  bool enabled = true;
  Frame().CategoryPopupInit(&block, TCategoryPopupAction::cpaAddCharacters, enabled);
  EXPECT_FALSE(enabled) << "a category without a start code point";
  block.Start = 0x4E00;
  // With a start code point set, the same call must turn the flag from the false it was just given
  // back to true.
  Frame().CategoryPopupInit(&block, TCategoryPopupAction::cpaAddCharacters, enabled);
  EXPECT_TRUE(enabled);
  // The dialog needs the blocks of the Unicode data.
  TUnicodeBlocks blocks;
  blocks.Add(0x4E00, 0x9FFF, QStringLiteral("CJK Unified Ideographs"));
  TUnicodeBlocks* saved = UnicodeBlocks;
  // The global pointer is aimed at a local object and is put back straight after the click, so it
  // cannot outlive the blocks it points to.
  UnicodeBlocks = &blocks;
  // 0x41 is the letter A, which the font already has. Of the two characters chosen only 0x4E00 is
  // new, so the font grows by one glyph and not by two.
  Clipboard.AddCharactersAnswer = {0x4E00, 0x41};
  const int count = Font().Count();
  Frame().CategoryPopupClick(&block, TCategoryPopupAction::cpaAddCharacters);
  UnicodeBlocks = saved;
  EXPECT_EQ(Clipboard.AddCharactersStarts, QList<int32_t>{0x4E00});
  EXPECT_EQ(Font().Count(), count + 1) << "only the character the font lacks";
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Manager().UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Insert Characters"));
}

TEST_F(FontWindow, TheFocusEnteringTheGridOrTheTreeActivatesTheWindow) {
  Panel->activateWindow();
  // Showing and activating the window may already have been reported, so the list is emptied to
  // leave only the two focus changes that follow.
  Main.Activated.clear();
  Frame().CategoryTree().Tree()->setFocus();
  QApplication::processEvents();
  Grid().setFocus();
  QApplication::processEvents();
  // Moving from the tree to the grid inside one window reports it again, so the same frame is
  // expected twice.
  EXPECT_EQ(Main.Activated, (QList<TFrameFont*>{&Frame(), &Frame()}));
  // The activation has two stages: the focus only marks the frame as pending, and EndActivate
  // makes it the active one and returns it. Only after that does ActiveKind answer tafFont.
  EXPECT_EQ(TActiveFormInfo::Instance().PendingFrame(), &Frame());
  EXPECT_EQ(TActiveFormInfo::Instance().EndActivate(), &Frame());
  EXPECT_EQ(TActiveFormInfo::Instance().ActiveKind(), TActiveForm::tafFont);
  Panel.reset();
  EXPECT_EQ(TActiveFormInfo::Instance().ActiveFrame(), nullptr) << "a window that goes is forgotten";
}

// ---- the splitter

TEST_F(FontWindow, TheTreeOpensAtLeast250WideAndTheSplitterSnaps) {
  // A stored 120 is raised to 250, and a negative width gives 250 as well; 300 is above the
  // minimum and kept. Initialize is run again for each row, as that is where the setting is read.
  const struct {
    int Stored, Width;
  } opened[] = {{120, 250}, {-250, 250}, {300, 300}};
  for (const auto& o : opened) {
    AppSettings().OverviewCategoryWidth = o.Stored;
    Frame().Initialize();
    EXPECT_EQ(Frame().Splitter().sizes().first(), o.Width) << o.Stored;
    EXPECT_EQ(Frame().CategoryTree().width(), o.Width);
  }
  // For a window 900 wide: below 50 the tree collapses to 0, from 50 up to 99 it snaps to 100,
  // between 100 and 300 it follows the drag, and above that it stays at 300. The pairs 49 and 50
  // pin down the edge between collapsing and snapping.
  const struct {
    int Drag, Width;
  } drags[] = {{40, 0}, {49, 0}, {50, 100}, {60, 100}, {100, 100}, {250, 250}, {300, 300}, {400, 300}};
  for (const auto& d : drags) EXPECT_EQ(TFrameFont::SnapCategoryWidth(900, d.Drag), d.Width) << d.Drag;
}

// ---- the context menu

TEST_F(FontWindow, TheContextMenuHasItsCaptionsAndEnablesBySelection) {
  // The two flags are the enabled state with nothing selected and with "A" selected. Paste is
  // false in both, as the clipboard is empty. Entries inside a submenu, such as miTagCustom, stay
  // enabled even when the submenu's own item, here miGlyphTag, is disabled.
  const struct {
    const char* Name;
    const char* Caption;
    bool NoneSelected, OneSelected;
  } items[] = {
      {"miGlyphEdit", "&Edit", false, true},
      {"miGlyphCut", "Cu&t", false, true},
      {"miGlyphCopy", "&Copy", false, true},
      {"miGlyphPaste", "&Paste", false, false},
      {"miGlyphDelete", "&Delete", false, true},
      {"miCharacterDelete", "&Remove Code-point(s)", false, true},
      {"miGlyphColor", "C&olor", false, true},
      {"miGlyphCompleteComposites", "Co&mplete Composites", false, true},
      {"miGlyphAutoAttach", "A&uto Attach", false, true},
      {"miGlyphUsedBy", "Used B&y...", false, true},
      {"miGlyphCaption", "Captio&ns", true, true},
      {"miIncludeInExports", "Include in E&xports", false, true},
      {"miGlyphTag", "Ta&g", false, true},
      {"miGlyphSelectAll", "&Select All", true, true},
      {"miGlyphClearSelection", "C&lear Selection", false, true},
      {"miGlyphImportImage", "&Import Image...", false, true},
      {"miGlyphType", "OT Class", false, true},
      {"miGlyphProperties", "Glyp&h Properties", true, true},
      {"miEditCompositesNewAnchorEx", "Anchor Based &Reposition", true, true},
      {"miIncludeInExportsOpenType", "&Desktop", true, true},
      {"miTypeComponent", "&Component", true, true},
      {"miTagCustom", "Custom...", true, true},
  };
  QGuiApplication::clipboard()->clear();
  // "A" is a component of "Aacute": something uses it.
  TGlyphContainer* a = nullptr;
  ASSERT_TRUE(Font().GlyphByName(QStringLiteral("A"), a));
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0)
      SelectItems({});
    else
      Frame().SelectGlyph(a->GlyphIndex());
    // The enabled states are worked out when the menu pops up, so the handler has to run again
    // after each change of the selection.
    Frame().GlyphMenuPopup();
    for (const auto& item : items) {
      QAction* action = Frame().MenuItem(QString::fromLatin1(item.Name));
      ASSERT_NE(action, nullptr) << item.Name;
      EXPECT_EQ(action->text(), QString::fromUtf8(item.Caption)) << item.Name;
      EXPECT_EQ(action->isEnabled(), pass == 0 ? item.NoneSelected : item.OneSelected) << item.Name << " pass " << pass;
    }
  }
  // Nothing uses the at sign.
  TGlyphContainer* period = nullptr;
  ASSERT_TRUE(Font().GlyphByName(QStringLiteral("at"), period));
  Frame().SelectGlyph(period->GlyphIndex());
  Frame().GlyphMenuPopup();
  EXPECT_FALSE(Frame().MenuItem(QStringLiteral("miGlyphUsedBy"))->isEnabled());
}

// An item with nothing to act on in the selected glyph takes no step and
// says why in the main window's status bar; the same item that changes the
// glyph takes one step and says nothing. In order, on one font.
TEST_F(FontWindow, ContextMenuItemsWithNothingToActOnSayWhyAndTakeNoStep) {
  const QString colourLayers = QStringLiteral("nothing to convert; the selected glyphs have no colour layers.");
  // The rows depend on each other. The first miGlyphColorize gives "a" a colour, so the same item
  // then has nothing to change, and the miGlyphDecolorize after it acts again. In the same way
  // miTag0 provides the tag that the second miTagNone removes. Moving a row can change which ones
  // act.
  const struct {
    const char* Glyph;
    const char* Item;
    QString Why;  // empty: the item acts
  } cases[] = {
      {"a", "miGlyphColrToMonochrome", "Convert COLR to Monochrome: " + colourLayers},
      {"a", "miGlyphColrToSvg", "Convert COLR to SVG: " + colourLayers},
      {"a", "miGlyphDecolorize", "Decolorize: nothing to remove; the selected glyphs have no colour."},
      {"a", "miGlyphColorize", {}},
      {"a", "miGlyphColorize",
       "Colorize to Selected Color: nothing to change; the selected glyphs are in that colour already."},
      {"a", "miGlyphDecolorize", {}},
      {"a", "miGlyphAutoAttachDisable", "Auto Attach: nothing to change; the selected glyphs attach so already."},
      {"a", "miGlyphAutoAttachEnable", {}},
      {"a", "miIncludeInExportsAll",
       "Include in Exports: nothing to change; the selected glyphs are included so already."},
      {"a", "miIncludeInExportsWeb", {}},
      {"a", "miTagNone", "Tag: nothing to change; the selected glyphs have no tag."},
      {"a", "miTag0", {}},
      {"a", "miTagNone", {}},
      {"a", "miTypeBase", "OT Class: nothing to change; the selected glyphs are of that class already."},
      {"a", "miTypeMark", {}},
      {"a", "miEditCompositesNewAnchor",
       "Anchor Based: nothing to build; no selected glyph is a composite whose parts' anchors can place them."},
      {"a", "miEditCompositesNewCC",
       "Composite Data: nothing to build; the composite data defines no selected glyph that needs building."},
      // A glyph the character map does not reach.
      {"Dieresis", "miCharacterDelete",
       "Remove Code-point(s): nothing to remove; the selected glyphs have no code points."},
      {"a", "miCharacterDelete", {}},
  };
  for (const auto& c : cases) {
    TGlyphContainer* glyph = nullptr;
    ASSERT_TRUE(Font().GlyphByName(QString::fromLatin1(c.Glyph), glyph)) << c.Glyph;
    Frame().SelectGlyph(glyph->GlyphIndex());
    Frame().GlyphMenuPopup();
    QAction* item = Frame().MenuItem(QString::fromLatin1(c.Item));
    ASSERT_NE(item, nullptr) << c.Item;
    // These items stay enabled even with nothing to act on: the reason is given when they are
    // triggered, and not by greying them out.
    ASSERT_TRUE(item->isEnabled()) << c.Item;
    // Cleared after the selection and the popup, so only what the triggered item itself reports is
    // compared.
    Main.Statuses.clear();
    const int undos = Undos();
    item->trigger();
    EXPECT_EQ(Main.Statuses, c.Why.isEmpty() ? QStringList{} : QStringList{c.Why}) << c.Glyph << " " << c.Item;
    // An item that acts adds exactly one step; one that explains itself adds none.
    EXPECT_EQ(Undos(), undos + (c.Why.isEmpty() ? 1 : 0)) << c.Glyph << " " << c.Item;
  }
  // Select All with everything selected selects nothing more.
  Frame().Selection().SelectAll();
  const int selected = Grid().SelectedCount();
  ASSERT_EQ(selected, Grid().ItemCount());
  Main.Statuses.clear();
  Frame().GlyphMenuPopup();
  Frame().MenuItem(QStringLiteral("miGlyphSelectAll"))->trigger();
  EXPECT_EQ(Main.Statuses, QStringList{QStringLiteral("Select All: everything is selected already.")});
  // From a partial selection the same item does act: everything is selected again and the status
  // bar stays empty.
  SelectItems({3});
  Main.Statuses.clear();
  Frame().MenuItem(QStringLiteral("miGlyphSelectAll"))->trigger();
  EXPECT_EQ(Grid().SelectedCount(), selected);
  EXPECT_EQ(Main.Statuses, QStringList{});
}

TEST_F(FontWindow, TagItemsShowTheDescriptionsLiterallyAndCheckTheSingleGlyphsTag) {
  TTagSettings& tags = Font().Tags();
  while (tags.Count() < 2) tags.AddTag();
  tags.Items(1)->SetTagDescription(QStringLiteral("Black & White"));
  qmtest::Edit(Font(), [&] { Font().Items(6)->TagObject().SetTagIndex(1); });
  SelectItems({6});
  // The handler brings the tag texts and check marks up to date, so it runs after the description
  // and the glyph's tag have been set.
  Frame().TagMenuPopup();
  QAction* second = Frame().MenuItem(QStringLiteral("miTag1"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text(), QStringLiteral("Black && White")) << "shown as one ampersand, no access key";
  EXPECT_TRUE(second->isChecked());
  EXPECT_FALSE(Frame().MenuItem(QStringLiteral("miTag0"))->isChecked());
  EXPECT_EQ(Frame().MenuItem(QStringLiteral("miTagNone"))->text(), QStringLiteral("(None)"));
  // The digit is one more than the tag's index: Ctrl+2 belongs to index 1.
  EXPECT_EQ(second->shortcut(), QKeySequence(QStringLiteral("Ctrl+2")));
  // The order after "(None)" and the separator: the five tags, then Custom.
  QStringList names;
  for (QAction* a : Frame().TagMenu()->actions()) names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  EXPECT_EQ(names, (QStringList{"miTagNone", "-", "miTag0", "miTag1", "miTag2", "miTag3", "miTag4", "-", "miTagCustom"}));
}

TEST_F(FontWindow, CtrlDigitTagsTheSelectionInOneStep) {
  SelectItems({8});
  const int undos = Undos();
  // Ctrl+3 stands for the third tag, so the cell has to report tag index 2 afterwards.
  QTest::keyClick(&Grid(), Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(Grid().Item(8)->RowData()->GlyphTagData(), 2);
}

// Tag > (None) clears the tag: the glyph is one Select Tagged > No Tag finds.
TEST_F(FontWindow, TagNoneClearsTheTagSoNoTagSelectsTheGlyph) {
  SelectItems({8});
  QTest::keyClick(&Grid(), Qt::Key_3, Qt::ControlModifier);
  // Makes sure the glyph really is tagged; otherwise clearing the tag would take no step and the
  // test would say nothing.
  ASSERT_EQ(Grid().Item(8)->RowData()->GlyphTagType(), TTagType::ttIndex);
  const int undos = Undos();
  Frame().MenuItem(QStringLiteral("miTagNone"))->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(Grid().Item(8)->RowData()->GlyphTagType(), TTagType::ttNone);
  // Ties the two commands together: the glyph cleared by (None) must be one that a search for
  // untagged glyphs, index -1, selects.
  Frame().Selection().SelectTaggedGlyphs(-1);
  EXPECT_TRUE(Grid().IsSelected(8));
}

TEST_F(FontWindow, TheWindowsKeysOpenDeleteAndSendThePreviewText) {
  QStringList previews;
  // The callback stands in for the preview. P alone replaces its text and is logged as "A"; with
  // Shift the text is added, logged as "A+".
  Frame().fSetPreviewText = [&](const QString& aText, bool aAdd) { previews << aText + (aAdd ? "+" : ""); };
  TGlyphContainer* a = nullptr;
  ASSERT_TRUE(Font().GlyphByName(QStringLiteral("A"), a));
  Frame().SelectGlyph(a->GlyphIndex());
  Grid().setFocus();
  QTest::keyClick(&Grid(), Qt::Key_P);
  QTest::keyClick(&Grid(), Qt::Key_P, Qt::ShiftModifier);
  EXPECT_EQ(previews, (QStringList{"A", "A+"}));
  QTest::keyClick(&Grid(), Qt::Key_Return);
  EXPECT_EQ(Windows.size(), 1u);
  const int count = Font().Count();
  // Return has just opened an edit window for this glyph, and the grid must still hold the
  // selection for Delete to remove exactly one glyph.
  QTest::keyClick(&Grid(), Qt::Key_Delete);
  EXPECT_EQ(Font().Count(), count - 1);
}

TEST_F(FontWindow, TheCaptionsSubmenuChecksAutomaticOrTheOneKind) {
  AppSettings().GlyphCaptionAuto = true;
  Frame().CaptionMenuPopup();
  QStringList checked;
  for (QAction* a : Frame().CaptionMenu()->actions())
    if (a->isChecked()) checked << a->objectName();
  EXPECT_EQ(checked, QStringList{"miGlyphCaptionAuto"});
  // Choosing a single kind of caption also switches the automatic mode off, and it reaches both
  // the stored setting and the grid. The check marks are only brought up to date when the menu
  // pops up again.
  Frame().MenuItem(QStringLiteral("miGlyphCaptionGlyphIndex"))->trigger();
  EXPECT_FALSE(AppSettings().GlyphCaptionAuto);
  EXPECT_EQ(TGlyphCaptionType(AppSettings().GlyphCaptionType), TGlyphCaptionType::gctGlyphIndex);
  EXPECT_EQ(Grid().CaptionType(), TGlyphCaptionType::gctGlyphIndex);
  Frame().CaptionMenuPopup();
  checked.clear();
  for (QAction* a : Frame().CaptionMenu()->actions())
    if (a->isChecked()) checked << a->objectName();
  EXPECT_EQ(checked, QStringList{"miGlyphCaptionGlyphIndex"});
  // The settings outlive the test and SetUp resets only the automatic flag, so the kind of caption
  // is put back by hand.
  AppSettings().GlyphCaptionType = TGlyphCaptionType::gctGlyphName;
}

// ---- drops

namespace {

// Sends a drop of files to the grid's viewport at the centre of a cell.
void DropOnGrid(TGlyphListView& aGrid, const QStringList& aFiles, const QPoint& aAt) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& file : aFiles) urls << QUrl::fromLocalFile(file);
  mime.setUrls(urls);
  // The enter event comes first, as in a real drag, so the grid can look at the files before the
  // drop. sendEvent delivers at once, so the mime data may live on the stack.
  QDragEnterEvent enter(aAt, Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(aGrid.viewport(), &enter);
  QDropEvent drop(QPointF(aAt), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(aGrid.viewport(), &drop);
}

// Gives a logical viewport point for the drop events. It takes the current scroll offset into
// account, so it has to be asked for after any scrolling, and the cell must be in view for the
// point to lie inside the viewport.
QPoint CellCentre(TGlyphListView& aGrid, int aItem) {
  const QRect cell = aGrid.ItemRect(aItem);
  const double dpr = aGrid.DevicePixelRatio();
  return QPoint(int(cell.center().x() / dpr), int((cell.center().y() - aGrid.ScrollOffset()) / dpr));
}

}  // namespace

TEST_F(FontWindow, DropsImportIntoCellsOrOpenFonts) {
  TMessages messages;
  QStringList opened;
  // Receives the font files of a drop, which go to this callback, while images go to the main
  // window's import.
  Frame().fOpenFontFiles = [&](const QStringList& aFiles) { opened << aFiles; };
  const QString font = QStringLiteral("/tmp/x/a.ttf"), image = QStringLiteral("/tmp/x/b.png"),
                image2 = QStringLiteral("/tmp/x/c.svg");
  // A font and an image on a cell: the image only.
  DropOnGrid(Grid(), {font, image}, CellCentre(Grid(), 5));
  ASSERT_EQ(Main.Imports.size(), 1u);
  EXPECT_EQ(Main.Imports[0].first, std::vector<int32_t>{Grid().Item(5)->GlyphIndex()});
  EXPECT_EQ(Main.Imports[0].second, QStringList{image});
  // On a cell the image wins and the font next to it is ignored. The same two files dropped
  // outside a cell, further down, have the opposite effect.
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(messages.Seen.isEmpty());
  // Outside a cell: the message, and the font opens.
  Grid().SetScrollOffset(Grid().verticalScrollBar()->maximum());
  const QRect last = Grid().ItemRect(Grid().ItemCount() - 1);
  // With the grid scrolled to its end, a point 10 device pixels below the last row lies on empty
  // ground; the check after it confirms that no cell is there.
  const QPoint below(5, int((last.bottom() + 10 - Grid().ScrollOffset()) / Grid().DevicePixelRatio()));
  ASSERT_LT(Grid().GetItemAt(below), 0);
  DropOnGrid(Grid(), {font, image}, below);
  EXPECT_EQ(messages.Seen, QStringList{"You have to drop the image into a cell in order to import it."});
  EXPECT_EQ(opened, QStringList{font});
  EXPECT_EQ(Main.Imports.size(), 1u);
  // Two images on the last cell: too few cells, nothing imported.
  messages.Seen.clear();
  // Images fill consecutive cells from the one dropped on. Two images need two cells, so the last
  // cell is one short and the last but one just fits. The grid is still scrolled to its end, which
  // keeps both in view.
  const int lastItem = Grid().ItemCount() - 1;
  DropOnGrid(Grid(), {image, image2}, CellCentre(Grid(), lastItem));
  EXPECT_EQ(messages.Seen, QStringList{"The number of images exceeds the number of available cells."});
  EXPECT_EQ(Main.Imports.size(), 1u);
  EXPECT_TRUE(Grid().IsSelected(lastItem)) << "the cells taken stay selected";
  // On the second-to-last: both.
  DropOnGrid(Grid(), {image, image2}, CellCentre(Grid(), lastItem - 1));
  ASSERT_EQ(Main.Imports.size(), 2u);
  // The cells are passed on in grid order, so the first image goes to the cell dropped on and the
  // second to the one after it.
  EXPECT_EQ(Main.Imports[1].first,
            (std::vector<int32_t>{Grid().Item(lastItem - 1)->GlyphIndex(), Grid().Item(lastItem)->GlyphIndex()}));
}

// ---- closing

TEST_F(FontWindow, ClosingAModifiedProjectAsksAndAFailedSaveKeepsTheWindowUnlessForced) {
  EXPECT_TRUE(Frame().CheckFormClose(false)) << "unmodified: no question";
  Frame().Selection().SyncNeeded();
  // Tagging one glyph is enough to make the project count as modified, which all the following
  // closing attempts rely on.
  SelectItems({3});
  Frame().Selection().Tag(0, false, TSelectionTarget::stGlyphs);
  ASSERT_TRUE(Frame().Modified());
  const QString question =
      QString::fromUtf8("Do you want to save the changes you made to project \u201C%1\u201D?").arg(Manager().Project().Name());
  {
    TMessages messages;
    // The queued answers are used up in order, and any box after them is answered OK. Each block
    // has its own recorder, so Seen starts empty every time.
    messages.Answers = {TModalResult::mrCancel};
    EXPECT_FALSE(Frame().CheckFormClose(false));
    EXPECT_EQ(messages.Seen, QStringList{question});
    EXPECT_EQ(messages.Buttons.first(), Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
    EXPECT_TRUE(Frame().Available());
  }
  {
    TMessages messages;
    messages.Answers = {TModalResult::mrYes};
    Main.SaveSucceeds = false;
    EXPECT_FALSE(Frame().CheckFormClose(false)) << "the failed save keeps the window";
    // One save was tried, and with false: closing saves to the project's own place and does not
    // force a "save as".
    EXPECT_EQ(Main.Saves, QList<bool>{false});
    EXPECT_EQ(messages.Seen.size(), 1);
  }
  {
    TMessages messages;
    messages.Answers = {TModalResult::mrYes};
    // With force the question has no Cancel, and the save still fails as set above. The window
    // closes all the same, but a second box, answered OK by default, reports the failure.
    EXPECT_TRUE(Frame().CheckFormClose(true));
    EXPECT_EQ(messages.Buttons.first(), Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    ASSERT_EQ(messages.Seen.size(), 2) << "under force the failure is shown";
    EXPECT_TRUE(messages.Seen[1].contains(QStringLiteral("could not be saved"))) << messages.Seen[1].toStdString();
    EXPECT_FALSE(Frame().Available());
  }
  {
    TMessages messages;
    // The failed saves left the changes unsaved. No gives them up, and the window may close
    // without another attempt to save.
    messages.Answers = {TModalResult::mrNo};
    EXPECT_TRUE(Frame().CheckFormClose(false));
  }
  {
    TMessages messages;
    messages.Answers = {TModalResult::mrYes};
    Main.SaveSucceeds = true;
    EXPECT_TRUE(Frame().CheckFormClose(false));
    // The fake main window just returns true and does not touch the project, so it is the closing
    // itself that has to clear the modified state after a successful save.
    EXPECT_FALSE(Frame().Modified());
  }
}

// ---- pictures

TEST(FontWindowPicture, TheWholeWindowOverNotoSans) {
  if (!QFileInfo::exists(QString::fromLatin1(kNoto))) GTEST_SKIP() << "fonts-noto-core is not installed";
  // Below the minimum, so the tree has to open at 250 and not at the stored width.
  AppSettings().OverviewCategoryWidth = 120;
  // Declared before the panel and so destroyed after it, as the panel's font manager keeps using
  // this service until it goes.
  qmtest::TRecordingUIService ui;
  auto manager = std::make_unique<TTrueTypeFontManager>();
  manager->SetUIService(&ui);
  TOpenTypeImporter(manager->FontContainer()).ImportFromFile(QString::fromLatin1(kNoto));
  TDockPanelFont panel;
  panel.resize(1000, 700);
  panel.Frame().SetFontManager(std::move(manager));
  panel.Frame().Initialize();
  panel.show();
  QApplication::processEvents();
  const double dpr = panel.devicePixelRatioF();
  // Logical pixels stay 250 at every scale; the device pixels follow it.
  EXPECT_EQ(panel.Frame().CategoryTree().width(), 250);
  // Two scales are expected: at 1 the tree is 250 device pixels wide, at 1.5 it is 250 * 1.5 =
  // 375.
  EXPECT_EQ(int(std::lround(panel.Frame().CategoryTree().width() * dpr)), dpr > 1.25 ? 375 : 250);
  // The scale becomes part of the picture's name, so the plain run and the scaled run do not
  // overwrite each other's file.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  EXPECT_FALSE(qmtest::SaveScreenshot(&panel, QStringLiteral("fontwindow-") + (scale.isEmpty() ? "1" : scale.constData())).isEmpty());
  TGlyphListView& grid = panel.Frame().Grid();
  ASSERT_GT(grid.ItemCount(), 36);
  // The cell's picture has to be drawn at the grid's own cell width, or it would be stretched on
  // the screen at a scale other than 1.
  EXPECT_EQ(grid.CellImage(36).width(), grid.CellWidth());
}

TEST(FontWindowPicture, AtOneAndAHalf) {
  // Qt reads the scale factor when the application starts, so the scaled picture needs a run of
  // its own. If the variable is set already, this is such a run, and starting another would only
  // repeat it.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("FontWindowPicture.TheWholeWindowOverNotoSans")));
}

// A category whose count raises is told in an error box, once however many
// passes meet it.
TEST_F(FontWindow, ACategoryWhoseCountRaisesIsToldOnce) {
  class TRaising : public TExecutableCategory {
   public:
    using TExecutableCategory::TExecutableCategory;
    QString Name() const override { return QStringLiteral("Raising"); }
    // The exception has to be caught by the recalculation, which must go on and collect the text
    // for the message instead of letting it escape.
    void Calculate(TFontContainer&) override { throw EListError(QStringLiteral("cannot count")); }
  };
  TCategoryManager& manager = Frame().CategoryTree().CategoryManager();
  // Added to the tree's own manager, so the frame's normal recalculation meets this category among
  // the real ones.
  TAbstractCategory::CreateChild<TRaising>(manager.RootItem());
  TMessages messages;
  Frame().RecalculateCategories(true);
  // The second pass meets the same failure again, yet only one box may have been shown in the end.
  Frame().RecalculateCategories(true);
  ASSERT_EQ(messages.Seen.size(), 1);
  EXPECT_EQ(messages.Seen[0],
            QStringLiteral("These categories could not be updated and show their earlier counts:\n\nRaising: cannot count"));
}
