// The anchors panel over a real font and glyph window: the anchors it lists
// beside fontTools, its columns, the in-place edit committed once queued,
// the shared anchor selection, the actions' states, and the add and edit
// dialogs, which a double-click in the glyph window opens too.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <memory>
#include <tuple>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.tuples.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "overview/fontwindow.h"
#include "panels/frames.anchormanager.h"
#include "platform/widgets/messagedialog.h"
#include "support/actionharness.h"
#include "support/quietmainwindow.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/anchordialogs.h"
#include "uicommon/glypheditwindow.h"
#include "uicommon/mainwindow.calls.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// What a glyph window opened by the program has: its host.
class TQuietHost : public IGlyphEditWindowHost {
 public:
  // The callbacks do nothing, and stepping to a neighbour gives back the index it was asked about,
  // so a glyph window under test stays on its glyph.
  void GlyphWindowDestroyed(IGlyphEditWindow*) override {}
  void GlyphWindowSelectionChanged() override {}
  int32_t GetPrevNextGlyph(int32_t aIndex, bool) override { return aIndex; }
  void EditGlyph(IGlyphEditWindow*, TGlyphContainer*) override {}
  void UpdateAllGlyphForms() override {}
  void DragFontFiles(const QStringList&) override {}
  void SetPreviewText(const QString&, bool) override {}
};

// Noto Sans in a font window, a glyph window on "A" (as the program opens
// it), the panel on a tracker of that window.
class AnchorsPanel : public ::testing::Test {
 protected:
  // A skip returns before Open, so the window pointers are still null then. The test body is left
  // out but TearDown still runs, and its resets must cope with null.
  void SetUp() override {
    if (!QFileInfo::exists(QString::fromLatin1(qmtest::kNotoSans))) GTEST_SKIP() << "fonts-noto-core is missing";
    Open(QString::fromLatin1(qmtest::kNotoSans), "A");
  }
  // Builds the whole stage in dependency order: the font manager, the font window that takes it
  // over, the tabs, the glyph window, and last the tracker and the panel that reads it.
  // AnchorsPanelMasters calls it too, with another font and glyph.
  void Open(const QString& aPath, const char* aGlyph) {
    auto manager = std::make_unique<TTrueTypeFontManager>();
    manager->SetUIService(&UI);
    // A fixed clock keeps the edit time the same in each run, so it brings no difference into the
    // byte comparisons of the font before and after an undo.
    manager->SetClock([] { return qmtest::kFixedEditTime; });
    TOpenTypeImporter(manager->FontContainer()).ImportFromFile(aPath);
    // The history starts empty after the import, which is why some tests can compare Undos() with
    // plain 0, 1 or 2.
    manager->UndoRedoRepeat().Clear();
    Font = std::make_unique<TDockPanelFont>();
    Font->Frame().SetMainWindow(&Main);
    // Ownership passes to the font window here. The local pointer is null from now on, and M() is
    // the way to the manager.
    Font->Frame().SetFontManager(std::move(manager));
    Font->Frame().Initialize();
    Tabs = std::make_unique<QTabWidget>();
    // OpenGlyph hands widget 0 of the tabs to the glyph window, so this page has to exist before
    // it is called.
    Tabs->addTab(new QWidget(), QStringLiteral("font"));
    Glyph = OpenGlyph(aGlyph);
    Tabs->resize(900, 700);
    Tabs->show();
    // The tracker must know the glyph window before the first Refresh, which fills the panel from
    // it.
    Tracker.Activate(&G());
    Frame.reset(TBVBaseFrame::Make<TAnchorManagerFrame>());
    Frame->resize(300, 300);
    Frame->show();
    Refresh(false);
    // Messages are collected and answered with OK at once, so no modal box can hold up a run. The
    // hook captures this fixture and has to be taken out before it dies.
    SetMessageDialogHook([this](const TMessageDialogRequest& aRequest) {
      Messages << aRequest.Message;
      return TModalResult::mrOk;
    });
  }
  // The message hook and the dialogs' Run outlive a single test, while what they capture does not,
  // so they are cleared first. The windows then go in reverse order of building: the glyph window
  // holds references to the font window and its manager and was set up in the tabs, so Font goes
  // last.
  void TearDown() override {
    SetMessageDialogHook(nullptr);
    TAnchorDialogs::Instance().Run = nullptr;
    Frame.reset();
    Glyph.reset();
    Tabs.reset();
    Font.reset();
  }
  // Needs Font and Tabs in place. The layer is set to the default master and the glyph is given
  // before Initialize puts the window into the tabs. The caller owns the result.
  std::unique_ptr<TDockPanelGlyph> OpenGlyph(const char* aName) {
    TTrueTypeFontManager& manager = M();
    TGlyphContainer* glyph = nullptr;
    manager.FontContainer().GlyphByName(QString::fromLatin1(aName), glyph);
    auto panel = std::make_unique<TDockPanelGlyph>(&Font->Frame(), manager, nullptr, nullptr, &Host);
    panel->FrameGlyph().UpdateLayer(manager.FontContainer().FontMasters().DefaultMaster());
    panel->FrameGlyph().SetGlyphContainer(glyph);
    panel->FrameGlyph().Initialize(Tabs.get(), Tabs->widget(0), 0);
    return panel;
  }
  // What the main window does after a change of the document.
  void Refresh(bool aSelectionOnly) {
    // With false the tracker's data is declared stale and the list is filled anew. With true the
    // tracker is left alone and the rows are merely reselected, which the selection test checks
    // through ViewCounter.
    if (!aSelectionOnly) Tracker.Invalidate();
    Frame->SetData(&Tracker, aSelectionOnly);
  }
  // These shortcuts look their object up anew on each call and dereference without a check, so
  // they are valid between Open and TearDown.
  TTrueTypeFontManager& M() { return *Font->Frame().FontManager(); }
  TFrameGlyph& G() { return Glyph->FrameGlyph(); }
  TGlyphContainer& A() { return *G().GlyphContainer(); }
  QAbstractItemModel& Model() { return *Frame->vstAnchors->model(); }
  QString Cell(int aRow, int aColumn) { return Model().index(aRow, aColumn).data().toString(); }
  // "Type X Y" of every row, sorted.
  QStringList Rows() {
    // The name column is left out and the type put in lower case to match the script's lines, for
    // example "base 250 700". Sorting takes the panel's own row order out of the comparison.
    QStringList rows;
    for (int r = 0; r < Model().rowCount(); ++r)
      rows << QStringLiteral("%1 %2 %3").arg(Cell(r, 1).toLower(), Cell(r, 2), Cell(r, 3));
    rows.sort();
    return rows;
  }
  int Undos() { return M().UndoRedoRepeat().UndoCount(); }
  // Goes from a row to the anchor stored in the document on the default master, past the model, so
  // a test can tell a committed value from a displayed one. The row is not range-checked and must
  // be below the size of the view, which also has to be current.
  const TOTGPOSAnchor* Authored(int aRow) {
    const TAnchorViewEntry& e = Frame->View()[size_t(aRow)];
    return M().FontContainer().FeatureSet().Anchors().AuthoredAnchor(&A(), A().Layers().DefaultMaster(),
                                                                     e.AnchorClassIndex, e.Mark, e.ComponentIndex);
  }

  // These three are handed out by address to the manager and the windows. Standing before the
  // owning pointers, they are destroyed after them.
  qmtest::TRecordingUIService UI;
  qmtest::TQuietMainWindow Main;
  TQuietHost Host;
  std::unique_ptr<TDockPanelFont> Font;
  std::unique_ptr<QTabWidget> Tabs;
  std::unique_ptr<TDockPanelGlyph> Glyph;
  TActiveFormInfo Tracker;
  std::unique_ptr<TAnchorManagerFrame> Frame;
  QStringList Messages;
};

TEST_F(AnchorsPanel, ListsTheGlyphsAnchorsAsFontToolsReadsThem) {
  QString skip;
  const QStringList oracle = qmtest::RunFixtureScript(
      QStringLiteral("glyph_anchors_oracle.py"), {QString::fromLatin1(qmtest::kNotoSans), QStringLiteral("A")}, skip);
  // An empty result means the script gave nothing to compare with, and the reason is in skip.
  // Without this the test would fail where the tool is not installed.
  if (oracle.isEmpty()) GTEST_SKIP() << skip.toStdString();
  EXPECT_EQ(Rows(), oracle);
  // Listed by class, then side, then component.
  for (size_t i = 1; i < Frame->View().size(); ++i) {
    const TAnchorViewEntry &a = Frame->View()[i - 1], &b = Frame->View()[i];
    // The tuples compare field by field, and false sorts before true. So (2, false, 0) comes
    // before (2, true, 0): within a class the base side is listed ahead of the mark side.
    EXPECT_LE(std::tie(a.AnchorClassIndex, a.Mark, a.ComponentIndex),
              std::tie(b.AnchorClassIndex, b.Mark, b.ComponentIndex));
  }
  // The columns at 96 dots per inch, X and Y right-aligned.
  const QStringList captions = {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("X"),
                                QStringLiteral("Y")};
  const int widths[] = {125, 45, 55, 55};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Model().headerData(c, Qt::Horizontal).toString(), captions[c]);
    EXPECT_EQ(Frame->vstAnchors->header()->sectionSize(c), widths[c]) << c;
  }
  EXPECT_EQ(Model().index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  ASSERT_GT(Model().rowCount(), 0);
  const TAnchorViewEntry& first = Frame->View()[0];
  EXPECT_EQ(Cell(0, 0),
            M().FontContainer().FeatureSet().AnchorClasses().FindClassByIndex(first.AnchorClassIndex)->Name());
  // A stale view shows nothing until it is filled again.
  Tracker.Invalidate();
  // Just the tracker was invalidated, with no SetData call, so the model has to ask for itself
  // whether its view still holds before it answers or allows an edit.
  EXPECT_EQ(Cell(0, 0), QString());
  EXPECT_FALSE(Model().flags(Model().index(0, 2)).testFlag(Qt::ItemIsEditable));
  Refresh(false);
  EXPECT_EQ(Rows(), oracle);
}

TEST_F(AnchorsPanel, AnInPlaceEditIsOneStepCommittedAfterTheEdit) {
  ASSERT_GT(Model().rowCount(), 0);
  // The bytes of the font before any edit. Comparing them at the end shows that undo restores
  // everything, not just the coordinates looked at in between.
  const QByteArray before = qmtest::FontBlockBytes(M().FontContainer());
  const int undos = Undos();
  // Copied as plain numbers, because the anchor in the document changes during the test.
  const int x = Authored(0)->XCoord, y = Authored(0)->YCoord;
  // Text that is no number keeps X and commits nothing.
  EXPECT_FALSE(Model().setData(Model().index(0, 2), QStringLiteral("abc")));
  EXPECT_FALSE(Model().setData(Model().index(0, 2), QString::number(x))) << "the same value";
  // A wrongly queued commit would not show until the event loop runs, so the loop gets its turn
  // before the undo count is compared.
  QApplication::processEvents();
  EXPECT_EQ(Undos(), undos);
  // A new value is committed once the tree's edit has ended: queued.
  EXPECT_TRUE(Model().setData(Model().index(0, 2), QStringLiteral(" %1 ").arg(x + 37)));
  // setData has accepted the value but the document is untouched. The step appears after
  // processEvents below, when the tree is no longer in the middle of its edit.
  EXPECT_EQ(Undos(), undos);
  QApplication::processEvents();
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(Authored(0)->XCoord, x + 37);
  EXPECT_EQ(Authored(0)->YCoord, y);
  // The panel does not refill itself after a commit here; the test plays the main window's part
  // before reading the cell.
  Refresh(false);
  EXPECT_EQ(Cell(0, 2), QString::number(x + 37));
  // Through the tree's own editor: Y typed, Enter, one more step.
  const QModelIndex cell = Model().index(0, 3);
  ASSERT_TRUE(Model().flags(cell).testFlag(Qt::ItemIsEditable));
  Frame->vstAnchors->setCurrentIndex(cell);
  Frame->vstAnchors->edit(cell);
  // The item view creates its editor as a child of the viewport, so it can be found there once
  // edit() has opened it.
  auto* editor = Frame->vstAnchors->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QString::number(y));
  // With the old text selected, the typed digits replace it. Otherwise they could be added to it,
  // 700 and 695 becoming 700695.
  editor->selectAll();
  QTest::keyClicks(editor, QString::number(y - 5));
  QTest::keyClick(editor, Qt::Key_Return);
  // Enter is handled in stages: the delegate queues handing over the text, and the panel then
  // queues its commit. Several rounds leave room for both.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(Undos(), undos + 2);
  EXPECT_EQ(Authored(0)->YCoord, y - 5);
  M().PerformUndo();
  M().PerformUndo();
  EXPECT_EQ(qmtest::FontBlockBytes(M().FontContainer()), before);
}

TEST_F(AnchorsPanel, TheSelectionIsTheGlyphsAnchorSelection) {
  ASSERT_GE(Model().rowCount(), 2);
  TAnchorSelection& selection = A().Layers().AnchorSelection();
  // The glyph window's way of changing the selection.
  auto change = [this](const std::function<void()>& aChange) {
    M().FontContainer().BeginUpdate();
    aChange();
    A().AnchorSelectionChanged();
    M().FontContainer().EndUpdate();
  };
  change([&] { selection.Clear(); });
  Refresh(true);
  EXPECT_TRUE(Frame->vstAnchors->selectionModel()->selectedRows().isEmpty());
  EXPECT_FALSE(Frame->acEdit->isEnabled());
  EXPECT_FALSE(Frame->acDeleteAnchor->isEnabled());
  // Picking a row selects its anchor.
  Frame->vstAnchors->selectionModel()->select(Model().index(1, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // A copy rather than a reference, since it is used again after later calls to Refresh.
  const TAnchorViewEntry second = Frame->View()[1];
  // No Refresh or event loop comes between picking the row and this check: the panel writes the
  // glyph's selection at once.
  ASSERT_EQ(selection.Count(), 1);
  EXPECT_TRUE(selection.AnchorSelectionExists(second.AnchorClassIndex, second.Mark, second.ComponentIndex));
  EXPECT_TRUE(Frame->acEdit->isEnabled());
  EXPECT_TRUE(Frame->acDeleteAnchor->isEnabled());
  // The same rows once more change nothing in the document.
  const int64_t serial = M().FontContainer().ChangeSerial();
  Frame->vstAnchors->selectionModel()->select(Model().index(1, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(M().FontContainer().ChangeSerial(), serial);
  // An element-selection change from elsewhere reselects the rows in place.
  const TAnchorViewEntry first = Frame->View()[0];
  change([&] {
    selection.Clear();
    selection.AddSelection(first.AnchorClassIndex, first.Mark, first.ComponentIndex);
  });
  const int counter = Frame->ViewCounter();
  Refresh(true);
  EXPECT_EQ(Frame->ViewCounter(), counter) << "not rebuilt";
  const QModelIndexList rows = Frame->vstAnchors->selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].row(), 0);
  // Two anchors: no single one to edit.
  change([&] { selection.AddSelection(second.AnchorClassIndex, second.Mark, second.ComponentIndex); });
  Refresh(true);
  EXPECT_FALSE(Frame->acEdit->isEnabled());
  EXPECT_TRUE(Frame->acDeleteAnchor->isEnabled());
}

TEST_F(AnchorsPanel, EditAndDeleteWorkOnTheSelectedAnchorAsOneStepEach) {
  ASSERT_GE(Model().rowCount(), 2);
  const QByteArray before = qmtest::FontBlockBytes(M().FontContainer());
  Frame->vstAnchors->setCurrentIndex(Model().index(1, 0));
  Frame->vstAnchors->selectionModel()->select(Model().index(1, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const int x = Authored(1)->XCoord, y = Authored(1)->YCoord;
  int shown = 0;
  // Run stands in for the modal loop: it gets the filled dialog, and returning true counts as OK.
  // The cast to a reference throws if another kind of dialog arrives.
  TAnchorDialogs::Instance().Run = [&](QDialog& aDialog) {
    auto& form = dynamic_cast<TFormEditAnchor&>(aDialog);
    ++shown;
    EXPECT_EQ(form.ValueX(), x);
    EXPECT_EQ(form.ValueY(), y);
    // Y alone is changed, so the one undo step expected below comes from a single coordinate.
    form.seYValue->setValue(y + 100);
    return true;
  };
  ASSERT_TRUE(Frame->acEdit->isEnabled());
  Frame->acEdit->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Authored(1)->YCoord, y + 100);
  Refresh(false);
  EXPECT_EQ(Cell(1, 3), QString::number(y + 100));
  // Delete, confirmed: the anchor goes, the other rows stay.
  const int rows = Model().rowCount();
  // The answer kept ready for the question the delete action asks.
  UI.Answers = {true};
  ASSERT_TRUE(Frame->acDeleteAnchor->isEnabled());
  Frame->acDeleteAnchor->trigger();
  EXPECT_EQ(Undos(), 2);
  Refresh(false);
  EXPECT_EQ(Model().rowCount(), rows - 1);
  // Takes back the edit and the delete in one call, so the font must equal its state before both.
  M().PerformUndo(2);
  EXPECT_EQ(qmtest::FontBlockBytes(M().FontContainer()), before);
}

TEST_F(AnchorsPanel, ActionsNeedAGlyphAndTheirWork) {
  EXPECT_TRUE(Frame->isEnabled());
  EXPECT_TRUE(Frame->acAddAnchor->isEnabled()) << "at a master";
  EXPECT_TRUE(Frame->acAnchorManager->isEnabled());
  EXPECT_FALSE(Frame->acAnchorsShow->isEnabled()) << "without the main window's item";
  int shown = 0;
  Frame->OnShowAnchors = [&shown] { ++shown; };
  Frame->OnLockAnchors = [] {};
  // Setting the callbacks does not by itself change the actions; their states are worked out anew
  // here. For locking, an empty callback is enough, since what counts is that one is set.
  Frame->UpdateActions();
  EXPECT_TRUE(Frame->acAnchorsShow->isEnabled());
  EXPECT_TRUE(Frame->acAnchorsLock->isEnabled());
  Frame->acAnchorsShow->trigger();
  EXPECT_EQ(shown, 1);
  // No window: an empty list, everything off.
  TActiveFormInfo none;
  Frame->SetData(&none, false);
  EXPECT_EQ(Model().rowCount(), 0);
  EXPECT_FALSE(Frame->isEnabled());
  for (QAction* action : {Frame->acAddAnchor, Frame->acDeleteAnchor, Frame->acEdit, Frame->acAnchorManager,
                          Frame->acAnchorsShow, Frame->acAnchorsLock})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
}

TEST_F(AnchorsPanel, AddRefusesAnAnchorThatExists) {
  ASSERT_GT(Model().rowCount(), 0);
  const TAnchorViewEntry base = Frame->View()[0];
  // The rest relies on the first row being a base anchor, so that adding a base anchor of this
  // class must be refused and a mark anchor can still be added.
  ASSERT_FALSE(base.Mark);
  TAnchorClass* cls = M().FontContainer().FeatureSet().AnchorClasses().FindClassByIndex(base.AnchorClassIndex);
  int shown = 0;
  TAnchorDialogs::Instance().Run = [&](QDialog& aDialog) {
    auto& form = dynamic_cast<TFormAddAnchor&>(aDialog);
    ++shown;
    EXPECT_EQ(form.lbClasses->item(0)->text(),
              M().FontContainer().FeatureSet().AnchorClasses().EntryExitClass().Name());
    EXPECT_TRUE(form.lblInfo->isHidden()) << "the font has classes";
    // The entry/exit class names its two sides so.
    form.lbClasses->setCurrentRow(0);
    EXPECT_EQ(form.rbTypeFirst->text(), QStringLiteral("Exit"));
    EXPECT_EQ(form.rbTypeSecond->text(), QStringLiteral("Entry"));
    // Rows are found by name, because a row number in the list is not the class index: row 0 is
    // the entry/exit class.
    for (int i = 0; i < form.lbClasses->count(); ++i)
      if (form.lbClasses->item(i)->text() == cls->Name()) form.lbClasses->setCurrentRow(i);
    EXPECT_EQ(form.rbTypeFirst->text(), QStringLiteral("Base"));
    EXPECT_TRUE(form.gbLigature->isHidden()) << "A is no ligature";
    form.rbTypeFirst->setChecked(true);
    form.seXValue->setValue(11);
    form.seYValue->setValue(22);
    // The dialog is shown without a modal loop, so that its visibility tells whether OK closed it
    // or was refused.
    form.show();
    form.btnOK->click();
    EXPECT_TRUE(form.isVisible()) << "the base anchor exists";
    EXPECT_EQ(Messages, QStringList{QStringLiteral("This anchor already exists. Please provide another anchor.")});
    // A's mark anchor of that class does not.
    form.rbTypeSecond->setChecked(true);
    form.btnOK->click();
    EXPECT_FALSE(form.isVisible());
    return form.result() == QDialog::Accepted;
  };
  const int undos = Undos();
  const QByteArray before = qmtest::FontBlockBytes(M().FontContainer());
  Frame->acAddAnchor->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Undos(), undos + 1);
  // Looks up the mark side, component 0, on the default master: the slot the dialog was asked to
  // fill, with the values typed before the refusal.
  const TOTGPOSAnchor* added = M().FontContainer().FeatureSet().Anchors().FindAnchor(
      &A(), cls, true, 0, M().FontContainer().FontMasters().DefaultMaster());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->XCoord, 11);
  EXPECT_EQ(added->YCoord, 22);
  M().PerformUndo();
  EXPECT_EQ(qmtest::FontBlockBytes(M().FontContainer()), before);
}

TEST_F(AnchorsPanel, OnASmartLayerAddAsksItsOwnAnchors) {
  TOpenTypeFeatureSet& set = M().FontContainer().FeatureSet();
  ASSERT_GT(Model().rowCount(), 0);
  ASSERT_FALSE(Frame->View()[0].Mark);
  // A class A has a base anchor of on its master.
  TAnchorClass* cls = set.AnchorClasses().FindClassByIndex(Frame->View()[0].AnchorClassIndex);
  // A smart layer's anchor list made just for this test, holding one mark anchor of the class. The
  // glyph has a base anchor of the same class, so the two sources give opposite answers for each
  // side.
  TVarAnchorSetList smart(&set, &set.AnchorClasses());
  TOTGPOSAnchor* own = smart.ForceAnchorSet(cls, true)
                           ->AnchorsLayers()
                           .ForceMaster(M().FontContainer().FontMasters().DefaultMaster())
                           ->Anchors()
                           .ForceAnchor(0);
  // The forced anchor must not be null to count as an existing one in the check below.
  own->IsNULL = false;
  TFormAddAnchor form;
  // Passing the list as the last argument makes the dialog look for existing anchors there instead
  // of on the glyph. The other tests pass nullptr or go through the panel's action.
  form.Initialize(set, &A(), M().FontContainer().FontMasters().DefaultMaster(), {0, 0}, &smart);
  for (int i = 0; i < form.lbClasses->count(); ++i)
    if (form.lbClasses->item(i)->text() == cls->Name()) form.lbClasses->setCurrentRow(i);
  // If the class were not found in the list, the checks below would run on another class and prove
  // nothing.
  ASSERT_EQ(form.SelectedClass(), cls);
  form.show();
  // The glyph's own base anchor of the class does not count there; the smart
  // layer's mark anchor does.
  form.rbTypeFirst->setChecked(true);
  form.btnOK->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(Messages.isEmpty());
  // The accepted OK has hidden the dialog, so it has to be shown again before its visibility can
  // mean anything.
  form.show();
  form.rbTypeSecond->setChecked(true);
  form.btnOK->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(
      Messages,
      QStringList{QStringLiteral("This anchor already exists on the smart layer. Please provide another anchor.")});
}

TEST_F(AnchorsPanel, AMarkOnALigatureHasNoComponent) {
  TGlyphContainer* ligature = nullptr;
  TFontContainer& font = M().FontContainer();
  // Stops at the first ligature with at least two components; with a single one the component box
  // would have no choice to offer.
  for (int32_t i = 0; i < font.Count() && ligature == nullptr; ++i)
    if (font.Items(i)->OTTypeUsed() == TGlyphOpenTypeType::gotLigature && font.Items(i)->LigaCompCountUsed() > 1)
      ligature = font.Items(i);
  if (ligature == nullptr) GTEST_SKIP() << "no ligature with components in the font";
  TFormAddAnchor form;
  form.Initialize(font.FeatureSet(), ligature, font.FontMasters().DefaultMaster(), {5, 6}, nullptr);
  EXPECT_EQ(form.seXValue->value(), 5);
  EXPECT_EQ(form.seYValue->value(), 6);
  form.lbClasses->setCurrentRow(1);
  form.rbTypeFirst->setChecked(true);
  EXPECT_FALSE(form.gbLigature->isHidden());
  // Components count from 0, so a ligature of three allows 0 to 2.
  EXPECT_EQ(form.seLigatureComponentIndex->maximum(), ligature->LigaCompCountUsed() - 1);
  form.rbTypeSecond->setChecked(true);
  EXPECT_TRUE(form.gbLigature->isHidden());
  form.lbClasses->setCurrentRow(0);
  form.rbTypeFirst->setChecked(true);
  EXPECT_TRUE(form.gbLigature->isHidden()) << "nor an exit anchor";
}

TEST_F(AnchorsPanel, ADoubleClickOnAnAnchorInTheGlyphWindowEditsIt) {
  ASSERT_GT(Model().rowCount(), 0);
  const TOTGPOSAnchor* anchor = Authored(0);
  // Taken before the dialog changes the anchor: they serve as the click position and as the base
  // of the expected values.
  const int x = anchor->XCoord, y = anchor->YCoord;
  // The glyph window and the panel must share one dialogs object, or the Run set below would not
  // be reached by the double-click.
  ASSERT_EQ(G().ControllerGlyph().AnchorDialogs, &TAnchorDialogs::Instance());
  // The glyph window added the last tab. It has to be the current one, as its paint box must be
  // visible to take part in the mouse events.
  Tabs->setCurrentIndex(Tabs->count() - 1);
  QApplication::processEvents();
  ASSERT_TRUE(G().PaintBox().isVisible());
  // The real dialog, answered in place of its modal run.
  int shown = 0;
  TAnchorDialogs::Instance().Run = [&](QDialog& aDialog) {
    auto* form = dynamic_cast<TFormEditAnchor*>(&aDialog);
    // Any other dialog is turned down without being counted, so the check of shown fails plainly
    // instead of an exception passing through Qt's event handling.
    if (form == nullptr) return false;
    ++shown;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Anchor"));
    EXPECT_EQ(form->seXValue->value(), x);
    EXPECT_EQ(form->seYValue->value(), y);
    form->seXValue->setValue(x - 10);
    form->seYValue->setValue(y + 4);
    form->show();
    form->btnOK->click();
    return form->result() == QDialog::Accepted;
  };
  const int undos = Undos();
  const QByteArray before = qmtest::FontBlockBytes(M().FontContainer());
  // The anchor's font units are turned into paint box pixels with the window's present zoom and
  // scroll, rounded to the nearest pixel.
  const QPoint at(qRound(G().FontToScreenX(float(x))), qRound(G().FontToScreenY(float(y))));
  // The pointer comes to the anchor; a click, then the second press.
  QTest::mouseMove(&G().PaintBox(), at);
  QTest::mouseClick(&G().PaintBox(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(&G().PaintBox(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  // The plain click before must select without opening the dialog, and the double-click must open
  // it once.
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(Authored(0)->XCoord, x - 10);
  EXPECT_EQ(Authored(0)->YCoord, y + 4);
  M().PerformUndo();
  EXPECT_EQ(qmtest::FontBlockBytes(M().FontContainer()), before);
}

TEST_F(AnchorsPanel, TheEditDialogGivesBackItsValues) {
  TFormEditAnchor form;
  form.Initialize(-40, 1200);
  EXPECT_EQ(form.ValueX(), -40);
  EXPECT_EQ(form.ValueY(), 1200);
  EXPECT_EQ(form.btnOK->text(), QStringLiteral("&OK"));
  // The spin box cuts the value to its maximum, so an overflowing entry never reaches the 16-bit
  // coordinate, where it would wrap.
  form.seXValue->setValue(99999);
  EXPECT_EQ(form.ValueX(), 32767) << "an anchor holds 16 bits";
}

// The panel and both dialogs as pictures, named by the scale the run uses
// (QT_SCALE_FACTOR).
TEST_F(AnchorsPanel, Screenshots) {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString name = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  ASSERT_GE(Model().rowCount(), 2);
  Frame->vstAnchors->selectionModel()->select(Model().index(1, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  TFormAddAnchor add;
  add.Initialize(M().FontContainer().FeatureSet(), &A(), M().FontContainer().FontMasters().DefaultMaster(), {120, 640},
                 nullptr);
  add.lbClasses->setCurrentRow(1);
  TFormEditAnchor edit;
  edit.Initialize(324, 714);
  const std::pair<QWidget*, const char*> shots[] = {
      {Frame.get(), "anchors-panel-"}, {&add, "add-anchor-"}, {&edit, "edit-anchor-"}};
  for (const auto& [widget, prefix] : shots) {
    // With a scale of 1.5 the second picture is named "add-anchor-1.5"; with the variable unset it
    // ends in "-1".
    const QString path = qmtest::SaveScreenshot(widget, QString::fromLatin1(prefix) + name);
    ASSERT_FALSE(path.isEmpty()) << prefix;
    const QImage image(path);
    // A blank or nearly blank picture has very few colours, so this catches a widget that did not
    // paint.
    EXPECT_GT(qmtest::DistinctColors(image), 4) << prefix;
    // The picture is in device pixels: the panel's 300 by 300 becomes 450 by 450 at a ratio of
    // 1.5.
    EXPECT_EQ(image.size(), widget->size() * widget->devicePixelRatioF()) << prefix;
  }
}

// The two-master font with a "top" base anchor on "square" at both masters
// (x 200 and 300): in between it is interpolated.
class AnchorsPanelMasters : public AnchorsPanel {
 protected:
  // Replaces the base set-up rather than extending it. If the font is not there, Open is not
  // reached and the test is skipped.
  void SetUp() override {
    QString skip;
    const QString path = qmtest::TestOutputPath(QStringLiteral("anchors_two_masters.ttf"));
    qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), {path}, skip);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "make_two_master_font.py made no font " << skip.toStdString();
    Open(path, "square");
    TFontContainer& font = M().FontContainer();
    Top = font.FeatureSet().AnchorClasses().CreateClass(QStringLiteral("top"));
    font.BeginUpdate();
    for (int i = 0; i < font.FontMasters().Count(); ++i) {
      // The anchors go straight into the feature set, not through an undoable edit, which is why
      // the test can expect an undo count of 0.
      TOTGPOSAnchor* anchor = font.FeatureSet().Anchors().ForceAnchor(&A(), Top, false, 0, font.FontMasters().Items(i));
      anchor->IsNULL = false;
      anchor->XCoord = int16_t(200 + 100 * i);
      anchor->YCoord = 700;
    }
    font.EndUpdate();
    // Open filled the panel before these anchors existed, so the list has to be read again.
    Refresh(false);
  }
  TAnchorClass* Top = nullptr;
};

TEST_F(AnchorsPanelMasters, AnInterpolatedAnchorIsMarkedAndStaysAsItIs) {
  ASSERT_EQ(Model().rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), QStringLiteral("top"));
  EXPECT_EQ(Cell(0, 2), QStringLiteral("200"));
  EXPECT_TRUE(Model().flags(Model().index(0, 2)).testFlag(Qt::ItemIsEditable)) << "authored on the master";
  EXPECT_TRUE(Frame->acAddAnchor->isEnabled());
  const QImage authored = Model().index(0, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
  // Halfway between the masters X is 200 + 0.5 * (300 - 200) = 250, while Y is 700 at both and
  // stays 700.
  G().ControllerGlyph().BaseLayerInstance().SetInstance(TVarTuple{0.5});
  // The tracker still describes the default master. It is made stale and activated again so that
  // the panel is filled for the new instance.
  Tracker.Invalidate();
  Tracker.Activate(&G());
  Refresh(false);
  ASSERT_EQ(Model().rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), QStringLiteral("top (+)"));
  const QImage interpolated = Model().index(0, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
  EXPECT_FALSE(authored.isNull());
  EXPECT_NE(interpolated, authored) << "an anchor from elsewhere has an image of its own";
  EXPECT_EQ(Cell(0, 1), QStringLiteral("Base"));
  EXPECT_EQ(Cell(0, 2), QStringLiteral("250"));
  EXPECT_EQ(Cell(0, 3), QStringLiteral("700"));
  for (int c : {2, 3}) EXPECT_FALSE(Model().flags(Model().index(0, c)).testFlag(Qt::ItemIsEditable)) << c;
  // The model must refuse the value itself, as setData can be called without regard to the flags.
  // The event loop then runs to show that nothing was queued.
  EXPECT_FALSE(Model().setData(Model().index(0, 2), QStringLiteral("260")));
  QApplication::processEvents();
  EXPECT_EQ(Undos(), 0);
  EXPECT_FALSE(Frame->acAddAnchor->isEnabled()) << "no master to add to";
  EXPECT_FALSE(Frame->acEdit->isEnabled());
}

}  // namespace
