/*
 * Drives the category tree frame against small in-memory documents, grown ones and a real font. A
 * frame is initialized first; RecalculateCategories then counts the categories, hides or shows
 * nodes, settles the focus and announces it through OnCategoryChange, which in the
 * application-like test fills the grid. Helper classes record drops and dialogs as strings, cancel
 * a pass or make a count raise. The tests of long passes replace the frame's Clock, so whether a
 * pass moves behind the progress dialog does not depend on the speed of the machine. Collapsed
 * nodes are kept in the application settings, which the frames share.
 */
#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QMenu>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QThread>
#include <QSplitter>
#include <QUrl>

#include "document/fontcontainer.h"
#include "foundation/utils.exceptions.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categories/category.chars.h"
#include "overview/categories/category.glyphs.h"
#include "overview/categorytree/categorytree.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "support/documentedit.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

class CategoryTree : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    // The setting outlives a test, so a node collapsed by one test would otherwise start collapsed
    // in the next.
    AppSettings().OverviewColCat.clear();
    doc.FontMasters().AddDefault();
    doc.BeginUpdate();
    for (int i = 0; i < 4; ++i) {
      TGlyphContainer* glyph = doc.AddGlyph();
      glyph->SetName(QStringLiteral("g%1").arg(i));
      // Maps the glyphs to 0x41 through 0x44. The focus test later deletes exactly these four to
      // empty the document of characters.
      doc.AddCharacter(0x41 + i, glyph->GlyphIndex());
    }
    doc.EndUpdate();
  }
  TAbstractCategory* Find(TFrameCategory& aFrame, const QString& aName) {
    TAbstractCategory* category = aFrame.CategoryManager().RootItem()->FindByName(aName);
    // A missing name is recorded as a failure without ending the test, and the caller gets null.
    EXPECT_NE(category, nullptr) << aName.toStdString();
    return category;
  }
  TFontContainer doc;
};

// Records what the drops ask for.
class TRecordingDrops : public ICategoryDropCommands {
 public:
  // Logged like the commands, so the lists also prove that the sync comes before the command.
  void SyncNeeded() override { Calls << QStringLiteral("sync"); }
  void TagSelection(int aTagIndex, bool aToggle, TSelectionTarget aTarget) override {
    // The flag and the target are written as numbers: "tag -1 0 2" is index -1, no toggle, target
    // value 2.
    Calls << QStringLiteral("tag %1 %2 %3").arg(aTagIndex).arg(aToggle).arg(int(aTarget));
  }
  void SetSelectionType(TGlyphOpenTypeType aType) override { Calls << QStringLiteral("type %1").arg(int(aType)); }
  void IncludeSelectionInExports(int aExportTag) override { Calls << QStringLiteral("export %1").arg(aExportTag); }
  QStringList Calls;
};

// Every category's name and counter text, depth first.
QStringList CounterTexts(const TAbstractCategory* aCategory) {
  // Two such lists are equal only if the trees have the same shape, names and counter texts, so
  // one comparison covers a whole pass.
  QStringList texts{aCategory->Name() + QLatin1Char('=') + aCategory->DisplayProgress()};
  for (const auto& child : aCategory->SubCategories()) texts += CounterTexts(child.get());
  return texts;
}

// Cancels the pass at its first report, as the dialog's cancel button does.
class TCancellingUI : public qmtest::TRecordingUIService {
 public:
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override {
    Log << QStringLiteral("progress: ") + aCaption;
    aThread.Init();
    // Set before Start, because the worker may report as soon as it runs.
    aThread.OnProgress = [](TProgressThreadEx* aSender, const QString&, int32_t) {
      aSender->Abort();
      aSender->Terminate();
    };
    aThread.Start();
    // Blocks until the worker has ended, so the status below is read from a finished thread.
    aThread.WaitFor();
    return ActionStatusFromThreadState(aThread);
  }
};

// A category whose count raises while Raise is set.
class TRaisingCategory : public TExecutableCategory {
 public:
  using TExecutableCategory::TExecutableCategory;
  QString Name() const override { return QStringLiteral("Raising"); }
  void Calculate(TFontContainer& aFont) override {
    // Raises before the base class counts, so the previous count is left untouched.
    if (Raise) throw EListError(QStringLiteral("cannot count"));
    TExecutableCategory::Calculate(aFont);
  }
  bool Raise = true;
};

}  // namespace

TEST_F(CategoryTree, PicturesAndTheCounterBeyond150Pixels) {
  EXPECT_EQ(TFrameCategory::ImageIndexOf(TCategoryImageIndex::ciiWarning), 162);
  EXPECT_EQ(TFrameCategory::ImageIndexOf(TCategoryImageIndex::ciiNone), 199);
  EXPECT_EQ(TFrameCategory::ImageIndexOf(TCategoryImageIndex::ciiDefault), 160);
  EXPECT_EQ(TFrameCategory::ImageIndexOf(TCategoryImageIndex::ciiColorMember), 178);
  // The limit concerns the right edge, not the width: 40 + 100 = 140 stays below 150 and the
  // caption keeps the whole rectangle, while 40 + 120 = 160 lies beyond it.
  const TCategoryNodeLayout narrow = TFrameCategory::LayoutNode(QRect(40, 0, 100, 19), 30);
  EXPECT_FALSE(narrow.ShowCounter) << "the right edge at 140";
  EXPECT_EQ(narrow.Caption, QRect(40, 0, 100, 19));
  const TCategoryNodeLayout wide = TFrameCategory::LayoutNode(QRect(40, 0, 120, 19), 30);
  ASSERT_TRUE(wide.ShowCounter) << "the right edge at 160";
  // For a text 30 wide the counter starts at 160 - 30 - 8 = 122 and ends 2 before the edge. The
  // caption gives up 30 + 8 = 38 and covers 40 to 121, so the two meet without overlapping.
  EXPECT_EQ(wide.Counter.left(), 160 - 30 - 8);
  // QRect::right() is the last pixel inside the rectangle, hence the + 1.
  EXPECT_EQ(wide.Counter.right() + 1, 160 - 2);
  EXPECT_EQ(wide.Caption, QRect(40, 0, 120 - 38, 19));
}

TEST_F(CategoryTree, CollapsedStateRoundTripsThroughTheSetting) {
  // A blank, a quote and the delimiter itself each force quoting, and an inner quote is doubled.
  // Without the quotes "pipe|d" would be read back as two names.
  const QStringList names = {QStringLiteral("plain"), QStringLiteral("with blank"), QStringLiteral("a\"quote"),
                             QStringLiteral("pipe|d")};
  EXPECT_EQ(TFrameCategory::DelimitedText(names), QStringLiteral("plain|\"with blank\"|\"a\"\"quote\"|\"pipe|d\""));
  EXPECT_EQ(TFrameCategory::FromDelimitedText(TFrameCategory::DelimitedText(names)), names);

  TFrameCategory frame;
  frame.Initialize();
  // A category that starts collapsed: a glyph-set folder.
  TAbstractCategory* collapsedOne = nullptr;
  // A lambda cannot call itself by name through auto, hence the std::function. The walk keeps the
  // first match, depth first, that has children and a node of its own.
  std::function<void(TAbstractCategory*)> walk = [&](TAbstractCategory* c) {
    for (const auto& sub : c->SubCategories()) {
      if (!collapsedOne && sub->Has(TCategoryFlag::cfInitiallyCollapsed) && sub->SubCategories().Count() > 0 &&
          frame.FindNodeByCategory(sub.get()).isValid())
        collapsedOne = sub.get();
      walk(sub.get());
    }
  };
  walk(frame.CategoryManager().RootItem());
  if (!collapsedOne) GTEST_SKIP() << "no glyph-set folder with children";
  EXPECT_FALSE(frame.IsExpanded(collapsedOne));
  // The stored list holds departures from the initial state, not simply the collapsed nodes:
  // expanding a category that starts collapsed adds its name, and collapsing it again removes it.
  frame.SetExpanded(collapsedOne, true);
  EXPECT_TRUE(frame.Collapsed().contains(collapsedOne->DisplayName()));
  EXPECT_TRUE(AppSettings().OverviewColCat.contains(collapsedOne->DisplayName()));
  frame.SetExpanded(collapsedOne, false);
  EXPECT_FALSE(frame.Collapsed().contains(collapsedOne->DisplayName()));

  // An expanded one the user collapsed stays collapsed in the next window.
  TAbstractCategory* glyphs = frame.GetGlyphsCategory();
  ASSERT_TRUE(frame.IsExpanded(glyphs));
  // Glyphs starts expanded, so here collapsing is the departure. Together with the next line the
  // setting now holds one name of each kind.
  frame.SetExpanded(glyphs, false);
  frame.SetExpanded(collapsedOne, true);
  TFrameCategory next;
  // Initialize reads the shared setting, so the second frame starts with both departures applied.
  next.Initialize();
  EXPECT_FALSE(next.IsExpanded(next.GetGlyphsCategory()));
  // Looked up by name, because each frame's manager has its own category objects and the pointer
  // from the first frame is not in this tree.
  EXPECT_TRUE(next.IsExpanded(next.CategoryManager().RootItem()->FindByName(collapsedOne->Name())));
}

TEST_F(CategoryTree, AVirtualCategorysChildrenStandUnderItsParent) {
  TFrameCategory frame;
  frame.Initialize();
  TAbstractCategory* glyphs = frame.GetGlyphsCategory();
  ASSERT_NE(glyphs, nullptr);
  // The list the tree should show: a virtual category is replaced, in its place, by its children,
  // and the others stand as they are.
  std::vector<TAbstractCategory*> expected;
  for (const auto& sub : glyphs->SubCategories()) {
    if (sub->Has(TCategoryFlag::cfVirtual)) {
      // A virtual category without children would add nothing to the list and prove nothing.
      ASSERT_GT(sub->SubCategories().Count(), 0);
      for (const auto& child : sub->SubCategories()) expected.push_back(child.get());
    } else {
      expected.push_back(sub.get());
    }
  }
  const QModelIndex node = frame.FindNodeByCategory(glyphs);
  std::vector<TAbstractCategory*> shown;
  for (int row = 0; row < frame.Model().rowCount(node); ++row)
    shown.push_back(TCategoryTreeModel::CategoryOf(frame.Model().index(row, 0, node)));
  EXPECT_EQ(shown, expected);
  // The category still exists in the manager, so code that looks up a node must handle an invalid
  // index for it.
  EXPECT_FALSE(frame.FindNodeByCategory(glyphs->SubCategories().Items(0)).isValid()) << "the virtual one has no node";
}

TEST_F(CategoryTree, FocusFallsBackToTheNextThePreviousThenGlyphs) {
  TFrameCategory frame;
  frame.Initialize();
  std::vector<TAbstractCategory*> announced;
  frame.OnCategoryChange = [&](TFrameCategory*, TAbstractCategory* c) { announced.push_back(c); };
  frame.RecalculateCategories(doc, true);
  // The first run: the first visible category after "Troubleshooting".
  const TCategoryTreeModel& model = frame.Model();
  // Computed from the model instead of by name, so the check follows whatever categories are
  // visible. Row 0 is passed over.
  TAbstractCategory* expected = nullptr;
  for (int row = 1; row < model.rowCount() && !expected; ++row)
    if (!frame.Tree()->isRowHidden(row, {})) expected = TCategoryTreeModel::CategoryOf(model.index(row, 0));
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(frame.GetFocusedCategory(), expected);
  ASSERT_FALSE(announced.empty());
  EXPECT_EQ(announced.back(), expected);

  // Scripts hides in a symbol font: the next visible sibling takes the focus.
  TAbstractCategory* scripts = frame.CategoryManager().RootItem()->SubCategories().Items(4);
  TAbstractCategory* symbol = frame.CategoryManager().RootItem()->SubCategories().Items(5);
  TAbstractCategory* unicode = frame.CategoryManager().RootItem()->SubCategories().Items(6);
  frame.FocusCategory(scripts);
  ASSERT_EQ(frame.GetFocusedCategory(), scripts);
  // The edit alone does not move the focus; the nodes are hidden and the focus is settled by the
  // pass that follows.
  qmtest::Edit(doc, [&] { doc.SetIsSymbol(true); });
  frame.RecalculateCategories(doc, true);
  ASSERT_FALSE(frame.IsNodeVisible(scripts));
  ASSERT_TRUE(frame.IsNodeVisible(symbol));
  EXPECT_EQ(frame.GetFocusedCategory(), symbol);
  EXPECT_EQ(announced.back(), symbol);

  // Unicode hides with everything after it: the previous visible sibling.
  qmtest::Edit(doc, [&] { doc.SetIsSymbol(false); });
  // Shows the hidden nodes again, so that Unicode can take the focus before it is hidden in turn.
  frame.RecalculateCategories(doc, true);
  frame.FocusCategory(unicode);
  qmtest::Edit(doc, [&] { doc.SetIsSymbol(true); });
  frame.RecalculateCategories(doc, true);
  ASSERT_FALSE(frame.IsNodeVisible(unicode));
  EXPECT_EQ(frame.GetFocusedCategory(), symbol);

  // A block whose siblings all hide once its characters are gone: "Glyphs".
  qmtest::Edit(doc, [&] { doc.SetIsSymbol(false); });
  frame.RecalculateCategories(doc, true);
  TAbstractCategory* block = Find(frame, QStringLiteral("Basic Latin"));
  ASSERT_TRUE(frame.IsNodeVisible(block));
  frame.SetExpanded(unicode, true);
  frame.FocusCategory(block);
  ASSERT_EQ(frame.GetFocusedCategory(), block);
  doc.BeginUpdate();
  // These are the document's only characters, so no block has anything left to show.
  doc.DeleteCharactersByCodepoint({0x41, 0x42, 0x43, 0x44});
  doc.EndUpdate();
  frame.RecalculateCategories(doc, true);
  // Checks the premise of the last step: with any sibling still visible, the focus would go there
  // and the fallback would not be tested.
  for (const auto& sibling : block->Parent()->SubCategories())
    ASSERT_FALSE(frame.IsNodeVisible(sibling.get())) << sibling->Name().toStdString();
  EXPECT_EQ(frame.GetFocusedCategory(), frame.GetGlyphsCategory());
  EXPECT_EQ(frame.GetFocusedCategory()->Name(), QStringLiteral("Glyphs"));
}

TEST_F(CategoryTree, GlyphDropsOnTagClassAndExportNodesRunTheirCommands) {
  TTagEntry* entry = doc.Tags().AddTag();
  entry->SetTagColor(0xFFE02020u);
  TFrameCategory frame;
  frame.resize(400, 2000);
  frame.Initialize();
  TGlyphListView grid;
  auto set = std::make_unique<TResultSet>();
  for (int i = 0; i < doc.Count(); ++i) TRow::Create(*set, doc.Items(i));
  grid.AssignFont(&doc);
  // The grid takes ownership of the set, so set is empty from here on.
  grid.SetResultSet(std::move(set));
  TRecordingDrops drops;
  frame.SetGrid(&grid);
  frame.SetDropCommands(&drops);
  frame.RecalculateCategories(doc, true);
  // A node under a collapsed parent has no rectangle on screen, so the tree is opened and shown
  // before points are taken from it.
  frame.Tree()->expandAll();
  frame.show();

  QWidget* viewport = frame.Tree()->viewport();
  // The rectangle is relative to the viewport and moves with scrolling, so the scroll comes first
  // and a point is computed anew for each use.
  auto pointOf = [&](TAbstractCategory* aCategory) {
    const QModelIndex index = frame.FindNodeByCategory(aCategory);
    frame.Tree()->scrollTo(index);
    return frame.Tree()->visualRect(index).center();
  };
  QMimeData glyphs;
  glyphs.setData(QString::fromLatin1(kGlyphDragMimeType), "0 1");
  // Qt routes moves and drops to the widget that accepted the enter.
  auto dragOver = [&](const QPoint& at, const QMimeData& mime) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the accepted state can be read right after it.
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    return move.isAccepted();
  };
  auto drop = [&](const QPoint& at, const QMimeData& mime) {
    // A refused move ends the attempt without a drop event, as in a real drag.
    if (!dragOver(at, mime)) return false;
    QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
  };

  TAbstractCategory* noTag = Find(frame, QStringLiteral("No Tag"));
  TAbstractCategory* base = nullptr;
  // Finds the first class category for base glyphs. The test on base keeps a later match from
  // replacing it.
  std::function<void(TAbstractCategory*)> findBase = [&](TAbstractCategory* c) {
    for (const auto& sub : c->SubCategories()) {
      if (auto* type = dynamic_cast<TGlyphTypeCategory*>(sub.get());
          type && type->GetGlyphType() == TGlyphOpenTypeType::gotBase && !base)
        base = type;
      findBase(sub.get());
    }
  };
  findBase(frame.CategoryManager().RootItem());
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(frame.IsNodeVisible(noTag));

  // The data is the same as in the accepted drag below. What differs is the grid's own drag state,
  // so the MIME type alone is not enough.
  EXPECT_FALSE(dragOver(pointOf(noTag), glyphs)) << "not while the grid drags nothing";
  grid.BeginGlyphDrag();
  EXPECT_TRUE(dragOver(pointOf(noTag), glyphs));
  EXPECT_FALSE(dragOver(pointOf(frame.GetGlyphsCategory()), glyphs)) << "no command for Glyphs";
  EXPECT_TRUE(drop(pointOf(noTag), glyphs));
  // Dropping on "No Tag" sends tag index -1 without toggling.
  EXPECT_EQ(drops.Calls, (QStringList{QStringLiteral("sync"), QStringLiteral("tag -1 0 2")}));
  drops.Calls.clear();
  // A hidden node has no point to drop on, so this part runs only when the category is visible.
  if (frame.IsNodeVisible(base)) {
    EXPECT_TRUE(drop(pointOf(base), glyphs));
    EXPECT_EQ(drops.Calls, (QStringList{QStringLiteral("sync"), QStringLiteral("type 1")}));
    drops.Calls.clear();
  }
  for (const auto& sub : Find(frame, QStringLiteral("Export"))->SubCategories())
    if (auto* exports = dynamic_cast<TExportCategory*>(sub.get()); exports && frame.IsNodeVisible(exports)) {
      EXPECT_TRUE(drop(pointOf(exports), glyphs));
      // Entry 0 is the sync, so the command is entry 1. QStringList::value gives an empty string
      // past the end, so a missing command fails the comparison and does not crash.
      EXPECT_EQ(drops.Calls.value(1), QStringLiteral("export %1").arg(exports->GetExportTag()));
      drops.Calls.clear();
      break;
    }
  // Ends the glyph drag, so the file drops below are accepted without it.
  grid.EndGlyphDrag();

  // Font files from outside: opened through DragFontFiles, on any node.
  QStringList opened;
  frame.DragFontFiles = [&](QObject*, const QStringList& aFiles) { opened = aFiles; };
  QMimeData files;
  // The files need not exist: the handler receives paths and here just stores them, in the order
  // of the URLs.
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.ttf")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.otf"))});
  EXPECT_TRUE(dragOver(pointOf(frame.GetGlyphsCategory()), files));
  EXPECT_TRUE(drop(pointOf(frame.GetGlyphsCategory()), files));
  EXPECT_EQ(opened, (QStringList{QStringLiteral("/tmp/a.ttf"), QStringLiteral("/tmp/b.otf")}));
  QMimeData text;
  text.setText(QStringLiteral("x"));
  // The same node took glyphs before, so it is the data that is refused here and not the place.
  EXPECT_FALSE(dragOver(pointOf(noTag), text));
}

TEST_F(CategoryTree, AFailingCategoryRunStaysInsideTheTree) {
  TFrameCategory frame;
  frame.Initialize();
  int runs = 0;
  frame.OnCategoryChange = [&](TFrameCategory*, TAbstractCategory*) {
    ++runs;
    throw Exception(QStringLiteral("cannot run"));
  };
  // The pass announces the focused category, whose handler throws. The exception must not leave
  // the frame, since the callers include Qt's event handling.
  EXPECT_NO_THROW(frame.RecalculateCategories(doc, true));
  EXPECT_NO_THROW(frame.FocusCategory(frame.CategoryManager().RootItem()->SubCategories().Items(3)));
  // One run from the pass and one from the focus change: the first failure did not stop later
  // announcements.
  EXPECT_EQ(runs, 2);
}

TEST_F(CategoryTree, ThePopupAsksItsOwnerAndRunsTheCommand) {
  TFrameCategory frame;
  frame.Initialize();
  frame.RecalculateCategories(doc, true);
  std::vector<TCategoryPopupAction> asked;
  // The owner answers through the reference. Refusing one action leaves the others as they were.
  frame.OnCategoryPopupInit = [&](TFrameCategory*, TAbstractCategory*, TCategoryPopupAction a, bool& aEnabled) {
    asked.push_back(a);
    aEnabled = a != TCategoryPopupAction::cpaCompleteCategory;
  };
  TAbstractCategory* clicked = nullptr;
  frame.OnCategoryPopupClick = [&](TFrameCategory*, TAbstractCategory* c, TCategoryPopupAction a) {
    if (a == TCategoryPopupAction::cpaMissingGlyphs) clicked = c;
  };
  // Raises the signal directly, so the owner is asked without a menu opening and blocking the
  // test.
  emit frame.PopupMenu()->aboutToShow();
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_TRUE(frame.PopupAction(TCategoryPopupAction::cpaAddCharacters)->isVisible());
  EXPECT_FALSE(frame.PopupAction(TCategoryPopupAction::cpaCompleteCategory)->isEnabled());
  frame.PopupAction(TCategoryPopupAction::cpaMissingGlyphs)->trigger();
  EXPECT_EQ(clicked, frame.GetSelectedCategory());
  // 144 dpi is one and a half times the usual 96.
  frame.ReinitDPIAwareness(144);
  EXPECT_EQ(frame.DefaultNodeHeight(), 26);
}

// The font window's two halves over a real font, kept as pictures.
TEST_F(CategoryTree, TheGridAndTreeOverNotoSansAreGrabbed) {
  if (!QFileInfo::exists(QString::fromLatin1(kNoto))) GTEST_SKIP() << "fonts-noto-core is not installed";
  // Set by the parent run below. It tells this process that it is the scaled copy.
  const bool child = qgetenv("QM_TREE_SCALE_CHILD") == "1";
  TFontContainer font;
  TOpenTypeImporter(font).ImportFromFile(QString::fromLatin1(kNoto));
  QSplitter window;
  // The splitter owns both widgets as their parent, so they are not deleted here. The font is
  // declared before it and so outlives the grid that shows it.
  auto* frame = new TFrameCategory(&window);
  auto* grid = new TGlyphListView(&window);
  window.addWidget(frame);
  window.addWidget(grid);
  window.resize(900, 600);
  window.setSizes({250, 650});
  frame->Initialize();
  frame->SetGrid(grid);
  grid->AssignFont(&font);
  grid->SetSampleFont(QStringLiteral("DejaVu Sans"));
  // Set before the pass, because the pass announces the first focused category and that call is
  // what fills the grid.
  frame->OnCategoryChange = [&](TFrameCategory*, TAbstractCategory* aCategory) {
    auto set = std::make_unique<TResultSet>();
    aCategory->Execute(*set, font);
    grid->SetResultSet(std::move(set));
  };
  frame->RecalculateCategories(font, true);
  window.show();
  // Proves that the announcement reached the grid, as nothing else here gives it rows.
  ASSERT_GT(grid->ItemCount(), 1000);
  grid->SelectFirst();
  const QString name = child ? QStringLiteral("scale150") : QStringLiteral("scale100");
  const QString path = qmtest::SaveScreenshot(&window, name);
  EXPECT_FALSE(path.isEmpty());
  // A blank or unpainted window would have just a few colours.
  EXPECT_GT(qmtest::DistinctColors(qmtest::GrabWidget(&window)), 8);
  // The copy stops here; otherwise it would start a further copy of itself, and so on.
  if (child) {
    EXPECT_DOUBLE_EQ(grid->DevicePixelRatio(), 1.5);
    return;
  }
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QM_TREE_SCALE_CHILD"), QStringLiteral("1"));
  // Qt reads the scale factor when the application object is created, so the second scale needs a
  // new process.
  environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CategoryTree.TheGridAndTreeOverNotoSansAreGrabbed")});
  // Five minutes at most, given in milliseconds.
  ASSERT_TRUE(process.waitForFinished(300000));
  const QByteArray output = process.readAll();
  EXPECT_EQ(process.exitCode(), 0) << output.right(3000).constData();
  // A run in which the test was skipped or no test matched the filter also exits with 0, so the
  // output must say that one test passed.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.right(3000).constData();
}

// On a large font the dialog comes only for a pass still going after a
// moment: a quick pass (an edit's) stays on this thread without it, and a
// slow one goes on behind it from where it was, counting what a pass on
// this thread counts.
TEST_F(CategoryTree, OnlyAPassLongerThanAMomentShowsTheProgressDialog) {
  doc.BeginUpdate();
  while (doc.Count() < TFrameCategory::kLongPassGlyphs) doc.AddGlyph()->SetName(QStringLiteral("x%1").arg(doc.Count()));
  doc.EndUpdate();
  // Runs without a UI service and so gives the counts the other frame must match.
  TFrameCategory direct;
  direct.Initialize();
  direct.RecalculateCategories(doc, true);
  const QStringList expected = CounterTexts(direct.CategoryManager().RootItem());

  TFrameCategory frame;
  frame.Initialize();
  int64_t now = 0;
  // With a step of 0 the clock stands still, so however slow the machine is, no pass outlasts the
  // moment. The lambda holds it by reference, so a later change takes effect.
  int64_t step = 0;
  frame.Clock = [&] { return now += step; };
  qmtest::TRecordingUIService quick;
  frame.RecalculateCategories(doc, true, &quick);
  EXPECT_TRUE(quick.Log.isEmpty()) << quick.Log.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(CounterTexts(frame.CategoryManager().RootItem()), expected);

  // An edit on the large font: still quick, still no dialog.
  doc.BeginUpdate();
  doc.AddGlyph()->SetName(QStringLiteral("y"));
  doc.EndUpdate();
  frame.RecalculateCategories(doc, false, &quick);
  frame.RecalculateCategories(doc, true, &quick);
  EXPECT_TRUE(quick.Log.isEmpty());
  EXPECT_EQ(Find(frame, QStringLiteral("Glyphs"))->DisplayProgress(), QStringLiteral("16385"));

  // Each category a tenth of the moment: the pass outlasts it part way.
  doc.BeginUpdate();
  doc.AddGlyph()->SetName(QStringLiteral("z"));
  doc.EndUpdate();
  // The reference is counted again, since the document has grown by two glyphs since its last
  // pass.
  direct.RecalculateCategories(doc, true);
  // Each reading of the clock now adds a tenth of the moment, so the limit is crossed after about
  // ten readings. Some categories are then already counted here, and the rest must continue from
  // there without a gap or a repeat.
  step = TFrameCategory::kMomentMs / 10;
  qmtest::TRecordingUIService slow;
  frame.RecalculateCategories(doc, true, &slow);
  // A single entry: the dialog opens once for the whole pass.
  EXPECT_EQ(slow.Log, QStringList{"progress: Updating categories"});
  EXPECT_EQ(CounterTexts(frame.CategoryManager().RootItem()), CounterTexts(direct.CategoryManager().RootItem()));
  EXPECT_EQ(Find(frame, QStringLiteral("Glyphs"))->DisplayProgress(), QStringLiteral("16386"));
  // A check that stayed set could stop a later pass that has no dialog.
  EXPECT_FALSE(frame.CategoryManager().StopRequested) << "no stop check is left behind";
}

// A pass over a large font runs behind the progress dialog and counts what
// a pass on the main thread counts; a cancelled pass leaves every count as
// it was, and the next pass counts the font as it is.
TEST_F(CategoryTree, ALongPassRunsBehindTheProgressDialogAndACancelKeepsTheCounts) {
  doc.BeginUpdate();
  while (doc.Count() < TFrameCategory::kLongPassGlyphs) doc.AddGlyph()->SetName(QStringLiteral("x%1").arg(doc.Count()));
  doc.EndUpdate();
  TFrameCategory direct;
  direct.Initialize();
  direct.RecalculateCategories(doc, true);
  const QStringList expected = CounterTexts(direct.CategoryManager().RootItem());

  TFrameCategory frame;
  frame.Initialize();
  // Every pass takes longer than a moment from its first category on.
  frame.Clock = [t = int64_t(0)]() mutable { return t += TFrameCategory::kMomentMs + 1; };
  std::vector<TAbstractCategory*> announced;
  frame.OnCategoryChange = [&](TFrameCategory*, TAbstractCategory* c) { announced.push_back(c); };
  qmtest::TRecordingUIService ui;
  frame.RecalculateCategories(doc, true, &ui);
  EXPECT_EQ(ui.Log, QStringList{"progress: Updating categories"});
  EXPECT_EQ(CounterTexts(frame.CategoryManager().RootItem()), expected);
  EXPECT_EQ(Find(frame, QStringLiteral("Glyphs"))->DisplayProgress(), QStringLiteral("16384"));
  // The focus lands where the direct pass put it, announced on this thread.
  ASSERT_NE(frame.GetFocusedCategory(), nullptr);
  // Compared by name, as the two frames hold different category objects.
  EXPECT_EQ(frame.GetFocusedCategory()->Name(), direct.GetFocusedCategory()->Name());
  ASSERT_FALSE(announced.empty());
  EXPECT_EQ(announced.back(), frame.GetFocusedCategory());

  doc.BeginUpdate();
  // Makes the old and the new count differ, 16384 against 16389, so the checks below can tell a
  // kept count from a finished one.
  for (int i = 0; i < 5; ++i) doc.AddGlyph()->SetName(QStringLiteral("y%1").arg(i));
  doc.EndUpdate();
  TCancellingUI cancelling;
  frame.RecalculateCategories(doc, true, &cancelling);
  EXPECT_EQ(cancelling.Log, QStringList{"progress: Updating categories"});
  EXPECT_EQ(Find(frame, QStringLiteral("Glyphs"))->DisplayProgress(), QStringLiteral("16384"));
  EXPECT_TRUE(frame.CategoryManager().LastPassStopped());
  // The whole tree is compared, because the pass may have counted some categories before the
  // cancel and those must show their old values too.
  EXPECT_EQ(CounterTexts(frame.CategoryManager().RootItem()), expected);
  EXPECT_FALSE(frame.CategoryManager().StopRequested) << "the worker's stop check goes with it";

  // The cancelled pass must not mark the categories as up to date, or this one would leave the
  // count at 16384.
  frame.RecalculateCategories(doc, true, &ui);
  EXPECT_FALSE(frame.CategoryManager().LastPassStopped());
  EXPECT_EQ(Find(frame, QStringLiteral("Glyphs"))->DisplayProgress(), QStringLiteral("16389"));
  // A small font's pass stays on the main thread, without the dialog.
  TFontContainer small;
  small.FontMasters().AddDefault();
  qmtest::Edit(small, [&] { small.AddGlyph()->SetName(QStringLiteral("a")); });
  qmtest::TRecordingUIService quiet;
  // The frame still has the fast clock, so it is the number of glyphs and not the time that keeps
  // the dialog away.
  frame.RecalculateCategories(small, true, &quiet);
  EXPECT_TRUE(quiet.Log.isEmpty());
  EXPECT_EQ(Find(frame, QStringLiteral("Glyphs"))->DisplayProgress(), QStringLiteral("1"));
}

// A count that raises is told once the pass is over, on the main thread,
// whether the pass ran here or behind the progress dialog; the category
// keeps its count and the others are counted.
TEST_F(CategoryTree, ACategoryWhoseCountRaisesIsToldAfterThePass) {
  // The document is shared by both rounds and grows in the second, so the round on this thread has
  // to come first.
  for (const bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "behind the dialog" : "on this thread");
    if (worker) {
      doc.BeginUpdate();
      while (doc.Count() < TFrameCategory::kLongPassGlyphs) doc.AddGlyph()->SetName(QStringLiteral("x%1").arg(doc.Count()));
      doc.EndUpdate();
    }
    TFrameCategory frame;
    frame.Initialize();
    TCategoryManager& manager = frame.CategoryManager();
    // Added after Initialize and before the first pass, so that pass already meets the raising
    // count.
    auto* raising = TAbstractCategory::CreateChild<TRaisingCategory>(manager.RootItem());
    if (worker) frame.Clock = [t = int64_t(0)]() mutable { return t += TFrameCategory::kMomentMs + 1; };
    std::vector<QStringList> told;
    bool onMainThread = true;
    frame.OnCategoryFailure = [&](TFrameCategory*, const QStringList& aFailures) {
      // Once false it stays false, so a single call from another thread is enough to fail the
      // check.
      onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
      told.push_back(aFailures);
    };
    qmtest::TRecordingUIService ui;
    frame.RecalculateCategories(doc, true, &ui);
    // Confirms that each round took the intended way: the dialog is logged for the worker and
    // nothing for the pass on this thread.
    EXPECT_EQ(ui.Log.isEmpty(), !worker);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], QStringList{QStringLiteral("Raising: cannot count")});
    EXPECT_TRUE(onMainThread);
    // The category had not been counted before, so the count it keeps is 0.
    EXPECT_EQ(raising->Count(), 0);
    // The other categories are complete despite the failure: 4 glyphs in the first round and 16384
    // in the second.
    EXPECT_EQ(Find(frame, QStringLiteral("Glyphs"))->DisplayProgress(), QString::number(doc.Count()));
    // The manager's handler is set for the length of a pass. One left in place would still be
    // called after the pass that collects the failures is over.
    EXPECT_FALSE(manager.OnFailure) << "no handler is left behind";

    raising->Raise = false;
    frame.RecalculateCategories(doc, true, &ui);
    // told is not cleared between the passes, so a size of 1 means that the second pass reported
    // nothing.
    EXPECT_EQ(told.size(), 1u) << "a count that succeeds tells nothing";
  }
}
