// The Axes and Masters pages of the font properties panel over a variable
// font: the axis list and its commands, the Add Axis menu, the axis
// properties and values, and the masters with their metrics; the selection
// is kept in the model's own flags.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QAbstractItemDelegate>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

#include "document/fontcontainer.h"
#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/fontdata.records.h"
#include "fontmanager/truetypefontmanager.h"
#include "overview/fontwindow.h"
#include "uicommon/activeforminfo.h"
#include "panels/frames.fontproperties.h"
#include "uicommon/mainwindow.calls.h"
#include "support/actionharness.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "panels/axisvaluemultifrm.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"
#include "dialogs/alignmentmetricfrm.h"
#include "dialogs/stemfrm.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"

using namespace qm;

namespace {

// Drives the font properties panel over an imported two-master font and checks widgets, model and
// undo count against each other. SetUp passes the font manager to a font window, activates the
// window's frame in a tracker and gives the tracker to the panel. Tests trigger the panel's
// actions or write to the model directly; after a model change, Refresh brings the widgets up to
// date. Selection is shared through the Selected flags of the model's objects. Later fixtures add
// masters, instances, zones and stems on the same font.
class TAxesMainWindow : public IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override {}
  void QueueDockPanelClose(QWidget*) override {}
  // Model changes are dropped here, so nothing reaches the panel by way of the main window; the
  // tests refresh it themselves.
  void ModelChanged(TModelChanges) override {}
};

// The two-master fixture: one axis, wght 400 to 700, default 400.
class AxesPage : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object, so a font changed or a selection made in one
  // test does not carry over to the next.
  void SetUp() override {
    QString skip;
    const QString path = qmtest::TestOutputPath(QStringLiteral("axes_masters.ttf"));
    qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), {path}, skip);
    // The existence of the file decides whether to go on; the text in skip is only added to the
    // message. Skipping leaves SetUp at once, with Window and Panel still null, and gtest then
    // does not run the test body.
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "the two-master fixture is missing " << skip.toStdString();
    auto manager = std::make_unique<TTrueTypeFontManager>();
    // Messages raised through the manager end up in UI.Log, which the stem detection test compares
    // as a whole list.
    manager->SetUIService(&UI);
    TOpenTypeImporter(manager->FontContainer()).ImportFromFile(path);
    // Drops whatever the import left in the history, so that an undo in a test cannot reach back
    // past the freshly imported font.
    manager->UndoRedoRepeat().Clear();
    Window = std::make_unique<TDockPanelFont>();
    Window->Frame().SetMainWindow(&Main);
    // The frame takes the manager over here; from now on the tests reach it through Manager().
    Window->Frame().SetFontManager(std::move(manager));
    Window->Frame().Initialize();
    Tracker.Activate(&Window->Frame());
    Panel = std::make_unique<TFontPropertiesFrame>();
    Panel->Initialize();
    Panel->SetData(&Tracker);
  }
  // Dereferences without a null check, so it holds only after SetUp has handed the manager to the
  // frame.
  TTrueTypeFontManager& Manager() { return *Window->Frame().FontManager(); }
  TVariationAxes& Axes() { return Manager().FontContainer().VariationAxes(); }
  // Tests take this count first and then expect it to grow by a given number, so the steps
  // recorded earlier do not matter.
  int Undos() { return Manager().UndoRedoRepeat().UndoCount(); }
  // Invalidates the tracker before passing it to the panel again, so that the panel reads the
  // model's present state. Call it after a command or a direct write to the model and before
  // reading widgets. Widget pointers taken before the call are used after it in several tests, so
  // a refresh has to refill the widgets, not replace them.
  void Refresh() {
    Tracker.Invalidate();
    Panel->SetData(&Tracker);
  }
  // Joins the display text of all columns with a bar, so that one comparison covers the whole row.
  // An empty last cell leaves a bar at the end: "0|wght|Weight|Yes|400|400|700|" is eight cells,
  // the eighth of them empty.
  std::string Row(int aRow) {
    const QAbstractItemModel* model = Panel->vstAxes->model();
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c) cells << model->index(aRow, c).data().toString();
    return cells.join(QLatin1Char('|')).toStdString();
  }
  // Selects through the view's selection model, so that the panel reacts as it does to a user and
  // writes the axes' flags. The selection is cleared first because Select adds to what is there;
  // an empty list therefore just clears it.
  void SelectRows(std::initializer_list<int> aRows) {
    Panel->vstAxes->clearSelection();
    for (int row : aRows)
      Panel->vstAxes->selectionModel()->select(Panel->vstAxes->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Tab 1 counts the axes; the counts of masters and instances are read from tabs 2 and 3.
  QString AxesTab() { return Panel->pcFontProperties->tabText(1); }

  // The order of these members matters. They are destroyed from the last to the first, so the
  // panel goes before the tracker it was given, the tracker before the window whose frame it
  // holds, and the window before the two objects its frame and manager point to.
  qmtest::TRecordingUIService UI;
  TAxesMainWindow Main;
  std::unique_ptr<TDockPanelFont> Window;
  TActiveFormInfo Tracker;
  std::unique_ptr<TFontPropertiesFrame> Panel;
};

}  // namespace

// Follows the selection both ways: choosing a row sets the axis's flag, and a flag found in the
// model selects its row at the next refill.
TEST_F(AxesPage, TheListShowsEachAxisAndTheSelectionComesFromTheAxesFlags) {
  ASSERT_EQ(Axes().Count(), 1);
  EXPECT_EQ(AxesTab(), QStringLiteral("1 Axis"));
  ASSERT_EQ(Panel->vstAxes->model()->rowCount(), 1);
  // The three numbers come from the fixture's axis, which runs from 400 to 700 with its default at
  // 400. The fourth cell is the one that turns from "Yes" into "D" once the axis is made discrete.
  EXPECT_EQ(Row(0), "0|wght|Weight|Yes|400|400|700|");
  EXPECT_TRUE(Panel->vstAxes->model()->index(0, 2).data(Qt::FontRole).value<QFont>().bold()) << "a used axis";
  // Selecting in the list marks the axis and shows its properties.
  for (int i = 0; i < Axes().Count(); ++i) Axes().Items(i)->SetSelected(false);
  // The flags were cleared directly in the model, so the panel has to be refreshed before its
  // commands can show that nothing is selected.
  Refresh();
  EXPECT_FALSE(Panel->acAxesDelete->isEnabled());
  EXPECT_FALSE(Panel->cbAxisTag->isEnabled());
  SelectRows({0});
  EXPECT_TRUE(Axes().Items(0)->Selected());
  EXPECT_EQ(Panel->cbAxisTag->currentText(), QStringLiteral("wght"));
  EXPECT_EQ(Panel->edAxisName->text(), QStringLiteral("Weight"));
  EXPECT_TRUE(Panel->btnAxisName->isEnabled());
  EXPECT_TRUE(Panel->acAxesDelete->isEnabled());
  EXPECT_FALSE(Panel->acAxisMoveUp->isEnabled());
  EXPECT_FALSE(Panel->acAxisMoveDown->isEnabled()) << "the only axis";
  // A refill selects again what the flags say.
  Refresh();
  EXPECT_TRUE(Panel->vstAxes->selectionModel()->isRowSelected(0, QModelIndex()));
  // The discrete flag commits at once; the list shows "D".
  const int undos = Undos();
  // click() emits clicked as a press by the user does, while setChecked would emit only toggled.
  Panel->cbAxisDiscrete->click();
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_TRUE(Axes().Items(0)->axisDiscrete);
  Refresh();
  EXPECT_EQ(Row(0), "0|wght|Weight|D|400|400|700|");
  EXPECT_TRUE(Panel->cbAxisDiscrete->isChecked());
  // Fields go through the focus commit.
  Panel->cbAxisTag->setEditText(QStringLiteral("WGHT"));
  TChangedFontData data;
  // Reports the edit as a property and a value. Applying it is a separate call to
  // ActionFontPropertyChange, which this test leaves out, so the axis keeps its tag. For this
  // editable combo box the inner line edit is the widget passed.
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->cbAxisTag->lineEdit(), data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpAxisTag);
  EXPECT_EQ(data.ValueText, QStringLiteral("WGHT"));
  Panel->edAxisOrdering->setText(QStringLiteral("3"));
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->edAxisOrdering, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpAxisOrdering);
  // The property decides which member of the record holds the value: the tag arrived in ValueText,
  // the ordering arrives in ValueInteger.
  EXPECT_EQ(data.ValueInteger, 3);
}

TEST_F(AxesPage, AxisRowsAreOneHeightAndARightClickSelectsTheRow) {
  Panel->acAxisAdd[1]->trigger();
  Refresh();
  ASSERT_EQ(Panel->vstAxes->model()->rowCount(), 2);
  // Row rectangles and mouse clicks depend on real layout, so the panel gets a size, the axes page
  // is made current and the window is waited for before anything is measured.
  Panel->resize(600, 900);
  Panel->pcFontProperties->setCurrentIndex(1);
  Panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get()));
  QTreeView* list = Panel->vstAxes;
  for (int row = 0; row < 2; ++row)
    EXPECT_EQ(list->visualRect(list->model()->index(row, 1)).height(), TFontPropertiesFrame::kAxisRowHeight) << row;
  EXPECT_EQ(TFontPropertiesFrame::kAxisRowHeight, 23);
  // These two lists are not filled by this test, so there may be no row to measure; the height is
  // asked of the delegate with an invalid index instead.
  for (QTreeView* tree : {Panel->vstAxisValues, Panel->vstAxisValuesMulti})
    EXPECT_EQ(tree->itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()).height(), 23)
        << tree->objectName().toStdString();
  // A right click on an unselected row selects it alone, before its menu opens.
  SelectRows({0});
  // Row 0 is selected and row 1 is clicked, so the expectations below can tell a replaced
  // selection from an extended one. The event goes to the viewport because visualRect gives
  // viewport coordinates.
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(list->model()->index(1, 1)).center());
  EXPECT_FALSE(list->selectionModel()->isRowSelected(0, QModelIndex()));
  EXPECT_TRUE(list->selectionModel()->isRowSelected(1, QModelIndex()));
  EXPECT_FALSE(Axes().Items(0)->Selected());
  EXPECT_TRUE(Axes().Items(1)->Selected());
}

TEST_F(AxesPage, AddAxisOffersWhatTheFontLacksAndEachCommandIsOneStep) {
  // Opening the menu: only "Weight (wght)" is off.
  emit Panel->mnuAxisAdd->aboutToShow();
  // The entries are brought up to date when the menu is about to open. Emitting that signal by
  // hand does the same work without a popup on the screen.
  EXPECT_FALSE(Panel->acAxisAdd[0]->isEnabled());
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(Panel->acAxisAdd[i]->isEnabled()) << i;
  const QList<QAction*> unofficial = Panel->mnuAxisAddUnofficial->actions();
  ASSERT_EQ(unofficial.size(), 34);
  // The order follows the display name and not the tag: by tag, BNCE would come before YTAS, but
  // "Ascender Height" stands ahead of "Bounce".
  EXPECT_EQ(unofficial.front()->text(), QStringLiteral("Ascender Height (YTAS)"));
  EXPECT_EQ(unofficial[1]->text(), QStringLiteral("Bounce (BNCE)"));
  EXPECT_EQ(unofficial.back()->text(), QStringLiteral("Year (YEAR)"));
  // Width: one step, two rows.
  const QByteArray before = qmtest::FontBlockBytes(Manager().FontContainer());
  const int undos = Undos();
  Panel->acAxisAdd[1]->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  Refresh();
  ASSERT_EQ(Axes().Count(), 2);
  EXPECT_EQ(AxesTab(), QStringLiteral("2 Axes"));
  EXPECT_EQ(TagToString(Axes().Items(1)->AxisTag), QStringLiteral("wdth"));
  // The signal is needed again: the enabled state dates from the last opening, when the font still
  // had no wdth axis.
  emit Panel->mnuAxisAdd->aboutToShow();
  EXPECT_FALSE(Panel->acAxisAdd[1]->isEnabled());
  // The move commands follow the one selected row.
  SelectRows({0});
  EXPECT_FALSE(Panel->acAxisMoveUp->isEnabled());
  EXPECT_TRUE(Panel->acAxisMoveDown->isEnabled());
  SelectRows({1});
  EXPECT_TRUE(Panel->acAxisMoveUp->isEnabled());
  EXPECT_FALSE(Panel->acAxisMoveDown->isEnabled());
  // Moving needs exactly one selected row with a neighbor on that side, while deleting takes any
  // number of rows from one up. With both rows selected, both moves are off and delete stays on.
  SelectRows({0, 1});
  EXPECT_FALSE(Panel->acAxisMoveUp->isEnabled());
  EXPECT_FALSE(Panel->acAxisMoveDown->isEnabled());
  EXPECT_TRUE(Panel->acAxesDelete->isEnabled());
  Manager().PerformUndo();
  // Comparing the bytes also catches leftovers that the axis count would not show. The comparison
  // sits inside EXPECT_TRUE, so a failure prints the message and not two whole byte arrays.
  EXPECT_TRUE(qmtest::FontBlockBytes(Manager().FontContainer()) == before) << "undo gives the document back";
  Refresh();
  EXPECT_EQ(Panel->vstAxes->model()->rowCount(), 1);
  // Without a font nothing is offered.
  Panel->SetData(nullptr);
  // A null tracker has to leave the panel empty and usable. Zero takes the plural caption; only a
  // count of one gives "1 Axis".
  EXPECT_EQ(AxesTab(), QStringLiteral("0 Axes"));
  EXPECT_FALSE(Panel->btnAxisAdd->isEnabled());
  EXPECT_FALSE(Panel->acAxesDelete->isEnabled());
}

namespace {

// Does for any list what Row does for the axis list. ZonesAndStems has a static Cells of its own
// that takes a pointer and hides this one inside that fixture.
std::string Cells(const QTreeView& aTree, int aRow) {
  const QAbstractItemModel* model = aTree.model();
  QStringList cells;
  for (int c = 0; c < model->columnCount(); ++c) cells << model->index(aRow, c).data().toString();
  return cells.join(QLatin1Char('|')).toStdString();
}

// Leaves exactly the given rows selected. The clearing is needed because the Select flag adds rows
// to the current selection.
void Select(QTreeView& aTree, std::initializer_list<int> aRows) {
  aTree.clearSelection();
  for (int row : aRows)
    aTree.selectionModel()->select(aTree.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

TEST_F(AxesPage, AxisValuesListTheirFormatsValuesAndOpenRangesAndEachEditIsOneStep) {
  // This refers to the live collection and is read again after the undos at the end, so undo has
  // to keep the collection object in place. Emptying it happens directly in the model and before
  // the snapshot, so the undos need not bring those values back.
  TStatAxisValues& values = Manager().FontContainer().StyleAttributes().StatAxisValues;
  while (values.Count() > 0) values.Delete(0);
  Refresh();
  EXPECT_EQ(Panel->Section(QStringLiteral("AxesValues")).Caption->text(), QStringLiteral("Axis Values (0)"));
  EXPECT_TRUE(Panel->btnAxisValuesAdd->isEnabled()) << "the font has an axis";
  EXPECT_TRUE(Panel->btnAxisValuesGenerate->isEnabled());
  EXPECT_FALSE(Panel->acAxisValuesDelete->isEnabled());
  // Add a range value: one step.
  const QByteArray before = qmtest::FontBlockBytes(Manager().FontContainer());
  const int undos = Undos();
  Panel->acAxisValuesAdd[1]->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  ASSERT_EQ(values.Count(), 1);
  // The reference is used across the format change and the dialog step, so both edits have to
  // alter this object and not put another in its place.
  TStatAxisValue& range = *values.Items(0);
  // Formats count from 1 while the add actions and the format box count from 0: action 1 makes
  // format 2, and entry 3 of the box makes format 4.
  EXPECT_EQ(range.format, 2);
  // Open ends.
  range.rangeMinValue.SetIsMin();
  range.rangeMaxValue.SetIsMax();
  range.ValueNames.SetDefaultName(QStringLiteral("Any"));
  range.SetElidable(true);
  for (int i = 0; i < values.Count(); ++i) values.Items(i)->SetSelected(i == 0);
  Refresh();
  EXPECT_EQ(Panel->Section(QStringLiteral("AxesValues")).Caption->text(), QStringLiteral("Axis Values (1)"));
  const std::string row = Cells(*Panel->vstAxisValues, 0);
  // Only the beginning and the end of the row are compared; how the axis and its default are
  // written between "wght " and the bracket is left open.
  EXPECT_EQ(row.substr(0, 15), "Range|Any|wght ");
  EXPECT_TRUE(QString::fromStdString(row).endsWith(QStringLiteral(" [-INF - INF]||Elided"))) << row;
  EXPECT_EQ(Panel->edAxisValueMin->text(), QStringLiteral("-INF"));
  EXPECT_EQ(Panel->edAxisValueMax->text(), QStringLiteral("INF"));
  EXPECT_FALSE(Panel->edAxisValueLinked->isEnabled());
  EXPECT_EQ(Panel->cbAxisValueAxis->currentText(), QStringLiteral("Weight"));
  EXPECT_EQ(Panel->cbAxisValueFormat->currentIndex(), 1);
  EXPECT_TRUE(Panel->cbAxisValueElided->isChecked());
  EXPECT_TRUE(Panel->acAxisValuesDelete->isEnabled());
  // "Multi-axis value combination" sends format 4; the combinations card follows.
  emit Panel->cbAxisValueFormat->activated(3);
  // The test emits activated itself because setting the current index from code does not; Qt sends
  // that signal when a user picks an entry.
  EXPECT_EQ(range.format, 4);
  EXPECT_EQ(Undos(), undos + 2);
  Refresh();
  EXPECT_FALSE(Panel->cdAxisValuesMulti->isHidden());
  EXPECT_TRUE(Panel->cdAxisValuesCommon->isHidden());
  EXPECT_EQ(Cells(*Panel->vstAxisValues, 0).substr(0, 9), "Multiple|");
  // A second combination through the dialog: one step.
  const int combinations = range.axisCombinations.Count();
  // This hook stands in for running the modal dialog. It receives the prepared form, fills it in
  // as a user would and returns true for OK or false for Cancel. The alignment metric and stem
  // tests use hooks of the same shape.
  Panel->ExecuteAxisValueMultiForm = [](TAxisValueMultiForm& aForm) {
    EXPECT_EQ(aForm.VariationAxis, aForm.VariationAxes->Items(0)) << "a new entry starts on the first axis";
    aForm.edAxisValueDefault->setValue(650);
    return true;
  };
  ASSERT_TRUE(Panel->btnAxisValuesMultiAdd->isEnabled());
  Panel->btnAxisValuesMultiAdd->click();
  EXPECT_EQ(Undos(), undos + 3);
  EXPECT_EQ(range.axisCombinations.Count(), combinations + 1);
  Refresh();
  ASSERT_EQ(Panel->vstAxisValuesMulti->model()->rowCount(), combinations + 1);
  EXPECT_EQ(Cells(*Panel->vstAxisValuesMulti, combinations), "Weight|650");
  // The old count is also the row of the new, last entry. With one entry before it, rows 0 and 1
  // are selected; two different rows are needed to show that Modify goes off while Delete stays
  // on.
  Select(*Panel->vstAxisValuesMulti, {0, combinations});
  EXPECT_FALSE(Panel->btnAxisValuesMultiModify->isEnabled()) << "two rows";
  EXPECT_TRUE(Panel->btnAxisValuesMultiDelete->isEnabled());
  Select(*Panel->vstAxisValuesMulti, {combinations});
  EXPECT_TRUE(Panel->btnAxisValuesMultiModify->isEnabled());
  // Every step undone: the document as it was.
  for (int i = 0; i < 3; ++i) Manager().PerformUndo();
  // Three undos match the three recorded steps: adding the value, changing its format and adding
  // the combination.
  EXPECT_EQ(values.Count(), 0);
  EXPECT_TRUE(qmtest::FontBlockBytes(Manager().FontContainer()) == before);
}

namespace {

// Selects masters by writing their flags, so the tests check how the panel reads the model and not
// how the list handles clicks.
class MastersPage : public AxesPage {
 protected:
  TFontMasters& Masters() { return Manager().FontContainer().FontMasters(); }
  // Selects exactly the masters at the given indexes and refreshes the panel. An empty list leaves
  // none selected, and the alignment list then shows the default master's values.
  void SelectMasters(const std::vector<int>& aRows) {
    for (int i = 0; i < Masters().Count(); ++i) Masters().Items(i)->SetSelected(false);
    for (int row : aRows) Masters().Items(row)->SetSelected(true);
    Refresh();
  }
};

}  // namespace

TEST_F(MastersPage, TheListMarksTheDefaultAndTheCommandsFollowTheSelection) {
  ASSERT_EQ(Masters().Count(), 2);
  EXPECT_EQ(Panel->pcFontProperties->tabText(2), QStringLiteral("2 Masters"));
  ASSERT_NE(Panel->acMastersAdd_NoMore, nullptr);
  EXPECT_EQ(Panel->acMastersAdd_NoMore->text(), QStringLiteral("Add Master"));
  EXPECT_FALSE(Panel->acMastersAdd_NoMore->isVisible());
  EXPECT_FALSE(Panel->acMastersAdd_NoMore->isEnabled()) << "adding goes through the Add Master menu";
  const QAbstractItemModel* model = Panel->vstMasters->model();
  ASSERT_EQ(model->columnCount(), 3) << "mark, name and the wght axis";
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("wght"));
  // If the master returned is not marked as the default, -1 stops the test at the assertion below
  // before a wrong row is used.
  const int def = Masters().DefaultMaster()->IsDefault() ? Masters().IndexOf(Masters().DefaultMaster()) : -1;
  ASSERT_GE(def, 0);
  // Works because the count was asserted to be two: the rows are 0 and 1, so this gives the one
  // that def is not.
  const int other = 1 - def;
  EXPECT_EQ(model->index(def, 0).data().toString(), QStringLiteral("D"));
  EXPECT_EQ(model->index(def, 2).data().toString(), QStringLiteral("400"));
  EXPECT_EQ(model->index(other, 2).data().toString(), QStringLiteral("700"));
  EXPECT_TRUE(Panel->btnMastersAdd->isEnabled()) << "a variable font";
  // The default master alone: neither delete nor set as default.
  SelectMasters({def});
  EXPECT_FALSE(Panel->acMastersDelete->isEnabled());
  EXPECT_FALSE(Panel->acMastersSetAsDefault->isEnabled());
  EXPECT_FALSE(Panel->cbMasterIncludeMetrics->isEnabled());
  EXPECT_TRUE(Panel->cbMasterIncludeMetrics->isChecked());
  // The other master: both.
  SelectMasters({other});
  EXPECT_TRUE(Panel->acMastersDelete->isEnabled());
  EXPECT_TRUE(Panel->acMastersSetAsDefault->isEnabled());
  // Both, with different ascenders: "Multiple"; a typed value commits for both.
  Masters().Items(def)->Metrics().TypoAscender = 800;
  // The values are written straight to the model, so they show only after the refresh inside
  // SelectMasters.
  Masters().Items(other)->Metrics().TypoAscender = 900;
  SelectMasters({0, 1});
  QLineEdit* ascender = Panel->MasterMetricBox(TUniversalFontProperty::ufpMasterTypoAscender);
  ASSERT_NE(ascender, nullptr);
  // "Multiple" is only a placeholder and the box's text stays empty. That is how an untouched box
  // can be told from a typed value: DetermineChangedFontData returns false for it, so passing
  // through the field does not overwrite either ascender.
  EXPECT_EQ(ascender->text(), QString());
  EXPECT_EQ(ascender->placeholderText(), QStringLiteral("Multiple"));
  EXPECT_TRUE(ascender->isEnabled());
  TChangedFontData data;
  EXPECT_FALSE(Panel->DetermineChangedFontData(ascender, data)) << "left untouched";
  ascender->setText(QStringLiteral("850"));
  ASSERT_TRUE(Panel->DetermineChangedFontData(ascender, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpMasterTypoAscender);
  const int undos = Undos();
  // One step writes the value to both selected masters: 800 and 900 each become 850.
  TFontCommands(Manager()).ActionFontPropertyChange(data);
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(Masters().Items(def)->Metrics().TypoAscender, 850);
  EXPECT_EQ(Masters().Items(other)->Metrics().TypoAscender, 850);
  // A selection holding the default master deletes the others and keeps it.
  EXPECT_TRUE(Panel->acMastersDelete->isEnabled());
  Panel->acMastersDelete->trigger();
  // Counted from before the ascender change: one step for the metric and one for the deletion.
  EXPECT_EQ(Undos(), undos + 2);
  ASSERT_EQ(Masters().Count(), 1);
  EXPECT_TRUE(Masters().Items(0)->IsDefault());
  Refresh();
  EXPECT_EQ(Panel->pcFontProperties->tabText(2), QStringLiteral("1 Master"));
}

TEST_F(MastersPage, TheAngleBoxesTakeASlopeAndShowTheirPair) {
  SelectMasters({0});
  QLineEdit* italic = Panel->edMasterItalicAngle;
  italic->setText(QStringLiteral("213/1000"));
  // setText does not emit textEdited, so the signal is sent by hand to let the label follow the
  // typing.
  emit italic->textEdited(italic->text());
  // The fraction is taken as a slope and turned into degrees with the sign reversed: 213/1000 is
  // 0.213, its arc tangent is about 12.0243 degrees, and the label shows -12.02431.
  EXPECT_EQ(Panel->lblRiseRunItalic->text(), QStringLiteral("-12.02431"));
  TChangedFontData data;
  ASSERT_TRUE(Panel->DetermineChangedFontData(italic, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpMasterItalicAngle);
  // The record carries the full angle and not the five decimals shown. The rounded -12.02431 is
  // about 0.0000033 away, far outside the tolerance of 1e-9.
  EXPECT_NEAR(data.ValueDouble, -12.0243066698, 1e-9);
  emit italic->editingFinished();
  // The box itself shows the angle once editing has finished. The value was determined before
  // that, so the commit has to accept the fraction as typed.
  EXPECT_EQ(italic->text(), QStringLiteral("-12.02431"));
}

TEST_F(MastersPage, IntermediateMastersShowInterpolatedMetricsThatCannotBeEdited) {
  // A master halfway between the two, intermediate: its metrics come from the others.
  for (int i = 0; i < Masters().Count(); ++i)
    Masters().Items(i)->Metrics().TypoAscender = Masters().Items(i)->IsDefault() ? 800 : 900;
  // On the normalized axis the default master lies at 0 and the other at 1, so 0.5 is halfway and
  // the ascender comes out as 800 + 0.5 * (900 - 800) = 850.
  TFontMaster* middle = Masters().AddMaster(TVarTuple{0.5});
  middle->SetLayerType(TLayerType::ltIntermediateMaster);
  // The row is looked up because the test does not rely on where AddMaster puts the new master.
  const int row = Masters().IndexOf(middle);
  SelectMasters({row});
  QLineEdit* ascender = Panel->MasterMetricBox(TUniversalFontProperty::ufpMasterTypoAscender);
  EXPECT_FALSE(ascender->isEnabled());
  EXPECT_EQ(ascender->text(), QStringLiteral("850")) << "halfway between 800 and 900";
  EXPECT_FALSE(Panel->mmMasterNote->isEnabled());
  EXPECT_FALSE(Panel->acMastersSetAsDefault->isEnabled()) << "only a primary master can be the default";
  EXPECT_EQ(Panel->vstMasters->model()->index(row, 1).data(Qt::FontRole).value<QFont>().bold(), false);
  // With a primary master beside it the boxes are editable again; values the
  // two do not share show as "Multiple".
  const int def = Masters().IndexOf(Masters().DefaultMaster());
  SelectMasters({def, row});
  EXPECT_TRUE(ascender->isEnabled());
  EXPECT_TRUE(Panel->mmMasterNote->isEnabled());
  const TCombinedMasterProperties both = Masters().CalcCombinedProperties();
  // One of the two masters is interpolated and the other is not, so the combined flag has no
  // single value. The check box shows this as partially checked.
  ASSERT_EQ(both.fInterpolated.fCombined, TCombinedProperty::cpMultiple);
  EXPECT_EQ(Panel->cbMasterIncludeMetrics->checkState(), Qt::PartiallyChecked);
  QLineEdit* subscript = Panel->MasterMetricBox(TUniversalFontProperty::ufpMasterSubscriptXSize);
  // The test does not set the subscript sizes, so it asks the model whether they agree and expects
  // the box to follow: empty with a placeholder if they differ, the number if they match.
  if (both.fSubscriptXSize.fCombined == TCombinedProperty::cpMultiple) {
    EXPECT_EQ(subscript->text(), QString());
    EXPECT_EQ(subscript->placeholderText(), QStringLiteral("Multiple"));
  } else {
    EXPECT_EQ(subscript->text(), QString::number(both.fSubscriptXSize.fValue));
  }
}

namespace {

class InstancesPage : public AxesPage {
 protected:
  TVarInstances& Instances() { return Manager().FontContainer().VarInstances(); }
  // Writes to the model without refreshing the panel. The coordinates are cleared first so that
  // the instance ends up with exactly one, matching the fixture's single axis.
  TVarInstance* Add(const char* aName, double aWeight) {
    TVarInstance* instance = Instances().AddInstance();
    instance->StyleName.SetDefaultName(QString::fromUtf8(aName));
    instance->Coordinates.Clear();
    instance->Coordinates.Add(float(aWeight));
    return instance;
  }
  // Gives the style names in the order shown, which after a sort need not be the order in the
  // model. They stand in column 1; column 0 holds the default mark.
  QStringList Names() {
    QStringList names;
    for (int row = 0; row < Panel->vstInstances->model()->rowCount(); ++row)
      names << Panel->vstInstances->model()->index(row, 1).data().toString();
    return names;
  }
};

}  // namespace

TEST_F(InstancesPage, StyleNamesSortNumbersByValueInEveryLocaleThenByCase) {
  while (Instances().Count() > 0) Instances().Delete(0);
  // The names are chosen to separate the rules. Compared as plain text, "Bold 10" would come
  // before "Bold 2" because 1 is less than 2, and two of the names differ only in case.
  Add("Bold 10", 700);
  Add("bold 2", 650);
  Add("Bold 2", 600);
  Add("Regular", 400);
  // A default-constructed QLocale is the current default. It is put back after the loop so that
  // later tests in this process do not run in Turkish; the loop uses only EXPECT checks, which do
  // not return early past that line.
  const QLocale saved;
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German), QLocale(QLocale::Turkish)}) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    Panel->SortInstances(1, true);
    // Both names with 2 precede 10, and the capital letter breaks the tie. "bold 2" was added
    // before "Bold 2", so keeping the order of insertion would not pass here.
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Bold 2"), QStringLiteral("bold 2"), QStringLiteral("Bold 10"),
                                    QStringLiteral("Regular")}));
  }
  QLocale::setDefault(saved);
  Panel->SortInstances(1, false);
  EXPECT_EQ(Names().front(), QStringLiteral("Regular"));
  // By the axis: the coordinates; the default instance is marked.
  Panel->SortInstances(2, true);
  // By coordinate the order is 400, 600, 650, 700, which differs from both name orders: "Regular"
  // leads and the other three keep rising.
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("Regular"), QStringLiteral("Bold 2"), QStringLiteral("bold 2"),
                                  QStringLiteral("Bold 10")}));
  EXPECT_EQ(Panel->vstInstances->model()->index(0, 0).data().toString(), QStringLiteral("D"));
  EXPECT_EQ(Panel->vstInstances->model()->index(0, 2).data().toString(), QStringLiteral("400"));
  // Rows stand for their instances whatever the order.
  EXPECT_EQ(Instances().Items(Panel->InstanceOfRow(0))->StyleName.DefaultName(), QStringLiteral("Regular"));
  EXPECT_EQ(Panel->pcFontProperties->tabText(3), QStringLiteral("4 Instances"));
}

TEST_F(InstancesPage, TheClassesShowTheirItemsAndTheCommandsFollowTheFont) {
  ASSERT_GT(Instances().Count(), 0);
  for (int i = 0; i < Instances().Count(); ++i) Instances().Items(i)->SetSelected(i == 0);
  TVarInstance& first = *Instances().Items(0);
  first.WidthClass = 5;
  first.WeightClass = 450;
  Refresh();
  EXPECT_EQ(Panel->cbInstanceWidthClass->currentText(), QStringLiteral("Medium (normal)"));
  // 450 matches none of the listed classes, so no entry is current and the bare number stands in
  // the edit field. 700 has an entry and shows its label.
  EXPECT_EQ(Panel->cbInstanceWeightClass->currentIndex(), -1);
  EXPECT_EQ(Panel->cbInstanceWeightClass->currentText(), QStringLiteral("450"));
  first.WeightClass = 700;
  Refresh();
  EXPECT_EQ(Panel->cbInstanceWeightClass->currentText(), QStringLiteral("700 - Bold"));
  // The width class through the field commit: one step.
  Panel->cbInstanceWidthClass->setCurrentIndex(2);
  TChangedFontData data;
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->cbInstanceWidthClass, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpInstanceWidthClass);
  // The entries start at class 1, so index 2 stands for class 3.
  EXPECT_EQ(data.ValueInteger, 3);
  const int undos = Undos();
  TFontCommands(Manager()).ActionFontPropertyChange(data);
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(first.WidthClass, 3);
  Panel->cbInstanceWeightClass->setEditText(QStringLiteral("Heavy"));
  // The weight is read from the number the text begins with, as in "700 - Bold". Text without one
  // reports no change, so nothing is committed.
  EXPECT_FALSE(Panel->DetermineChangedFontData(Panel->cbInstanceWeightClass, data)) << "no leading number";
  // A variable font: add and generate always, delete with a selection.
  EXPECT_TRUE(Panel->acInstancesAdd->isEnabled());
  EXPECT_TRUE(Panel->acInstancesGenerate->isEnabled());
  EXPECT_TRUE(Panel->acInstancesDelete->isEnabled());
  for (int i = 0; i < Instances().Count(); ++i) Instances().Items(i)->SetSelected(false);
  Refresh();
  EXPECT_FALSE(Panel->acInstancesDelete->isEnabled());
}

TEST_F(InstancesPage, TheAdditionalNamingFieldsShowAndEditTheSelectedInstancesNames) {
  ASSERT_GT(Instances().Count(), 0);
  for (int i = 0; i < Instances().Count(); ++i) Instances().Items(i)->SetSelected(i == 0);
  TVarInstance& first = *Instances().Items(0);
  first.NameFullFontName.SetDefaultName(QStringLiteral("Probe Bold"));
  first.NameFontSubfamily.SetDefaultName(QStringLiteral("Bold"));
  Refresh();
  auto* full = qobject_cast<QLineEdit*>(Panel->InstanceNameField(TUniversalFontProperty::ufpInstanceFullFontName));
  auto* styleMap = qobject_cast<QComboBox*>(Panel->InstanceNameField(TUniversalFontProperty::ufpInstanceFontSubfamily));
  // qobject_cast gives null when the field is of another widget class, so both pointers are
  // asserted before use: the full name is a plain line edit, the subfamily an editable combo box.
  ASSERT_NE(full, nullptr);
  ASSERT_NE(styleMap, nullptr);
  EXPECT_EQ(full->text(), QStringLiteral("Probe Bold"));
  EXPECT_EQ(styleMap->currentText(), QStringLiteral("Bold"));
  full->setText(QStringLiteral("Probe Heavy"));
  TChangedFontData data;
  ASSERT_TRUE(Panel->DetermineChangedFontData(full, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpInstanceFullFontName);
  EXPECT_EQ(data.ValueText, QStringLiteral("Probe Heavy"));
  ASSERT_TRUE(Panel->DetermineChangedFontData(styleMap->lineEdit(), data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpInstanceFontSubfamily);
  // The "..." editor of a naming field: one step on the selected instance.
  Panel->ExecuteNameEditor = [](TUniversalFontProperty aProperty, TSingleNameList& aNames) {
    EXPECT_EQ(aProperty, TUniversalFontProperty::ufpInstanceWWSFamily);
    aNames.ForceName(1031, QStringLiteral("Sonde"));
    return true;
  };
  const int undos = Undos();
  Panel->findChild<QPushButton*>(QStringLiteral("btnInstanceNameWWSFamily"))->click();
  EXPECT_EQ(Undos(), undos + 1);
  // The name added in the hook is found in the selected instance itself, so the edit has reached
  // the model and did not stay in the editor's list.
  EXPECT_EQ(first.NameWWSFamily.Count(), 1);
  // Two instances selected: the editors are off.
  if (Instances().Count() < 2) Instances().AddInstance();
  // An instance was added only if the font had fewer than two, so more than one is selected here
  // whatever the fixture holds.
  for (int i = 0; i < Instances().Count(); ++i) Instances().Items(i)->SetSelected(true);
  Refresh();
  EXPECT_FALSE(Panel->findChild<QPushButton*>(QStringLiteral("btnInstanceNameWWSFamily"))->isEnabled());
}

namespace {

// The Masters page's Alignment Metrics and Stems sections over the same font.
class ZonesAndStems : public MastersPage {
 protected:
  TAlignmentMetricsFont& Zones() { return Manager().FontContainer().AlignmentMetrics(); }
  TStemsFont& Stems() { return Manager().FontContainer().Stems(); }
  // Takes the list by pointer and hides the free function Cells within this fixture.
  static std::string Cells(QTreeView* aList, int aRow) {
    const QAbstractItemModel* model = aList->model();
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c) cells << model->index(aRow, c).data().toString();
    return cells.join(QLatin1Char('|')).toStdString();
  }
  // ClearAndSelect leaves just this row selected, so no separate clearing is needed.
  static void Select(QTreeView* aList, int aRow) {
    aList->selectionModel()->select(aList->model()->index(aRow, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Relies on the font having exactly two masters, at indexes 0 and 1; Default() is then the
  // remaining index.
  int Other() { return Masters().Items(0)->IsDefault() ? 1 : 0; }
  int Default() { return 1 - Other(); }
};

}  // namespace

TEST_F(ZonesAndStems, ZoneCellsShowTheValueMultipleOrNothing) {
  TAlignmentMetricDef* same = Zones().Defs().AddNew(TAlignmentMetricKind::amkCustom, QStringLiteral("Same"));
  // Defined without a name, so its name cell falls back to the text of its kind, "Ascender".
  TAlignmentMetricDef* differ = Zones().Defs().AddNew(TAlignmentMetricKind::amkAscender, QString());
  TAlignmentMetricDef* lonely = Zones().Defs().AddNew(TAlignmentMetricKind::amkCustom, QStringLiteral("Lonely"));
  same->Scope.ScriptTag = QStringLiteral("latn");
  same->Scope.CaseFilter = TGlyphCaseFilter::gcfUpper;
  TFontMaster* a = Masters().Items(Default());
  TFontMaster* b = Masters().Items(Other());
  Zones().SetValue(same, a, TAlignmentMetricValue::Make(700, 0));
  Zones().SetValue(same, b, TAlignmentMetricValue::Make(700, 0));
  Zones().SetValue(differ, a, TAlignmentMetricValue::Make(750, 12));
  Zones().SetValue(differ, b, TAlignmentMetricValue::Make(760, 12));
  Zones().SetValue(lonely, a, TAlignmentMetricValue::Make(300, 5));
  SelectMasters({0, 1});
  QTreeView* list = Panel->lvAlignmentMetrics;
  // The font already has built-in zones, and the three new ones follow them in the order of
  // adding, so rows are counted from the first new one.
  const int first = Zones().Defs().IndexOf(same);
  ASSERT_EQ(list->model()->rowCount(), first + 3);
  EXPECT_EQ(Cells(list, first), "Same|Custom|latn + upper|700||Design line|") << "an overshoot of 0 is empty";
  // Position and overshoot are combined separately: 750 and 760 differ and give "Multiple", while
  // 12 is the same in both masters and is shown.
  EXPECT_EQ(Cells(list, first + 1), "Ascender|Ascender||Multiple|12|Design line|");
  EXPECT_EQ(Cells(list, first + 2), "Lonely|Custom||Multiple|Multiple|Design line|") << "one master has no value";
  // The default master alone shows its own values.
  SelectMasters({});
  EXPECT_EQ(Cells(list, first + 1), "Ascender|Ascender||750|12|Design line|");
  EXPECT_EQ(Cells(list, first + 2), "Lonely|Custom||300|5|Design line|");
}

TEST_F(ZonesAndStems, ZoneCommandsFollowTheRowAndEachEditIsOneStep) {
  QTreeView* list = Panel->lvAlignmentMetrics;
  Refresh();
  // The number of rows before the addition is also the index of the row added next, and it is used
  // that way below.
  const int builtIns = list->model()->rowCount();
  ASSERT_GE(builtIns, 3);
  EXPECT_TRUE(Panel->acAlignmentAdd->isEnabled());
  EXPECT_FALSE(Panel->acAlignmentModify->isEnabled());
  EXPECT_TRUE(Panel->miAlignmentDetect->isEnabled());
  Select(list, 0);
  EXPECT_FALSE(Panel->acAlignmentDelete->isEnabled()) << "the baseline is built in";
  EXPECT_FALSE(Panel->acAlignmentMoveUp->isEnabled());
  EXPECT_TRUE(Panel->acAlignmentMoveDown->isEnabled());

  // Add: the dialog's position and overshoot reach the default master.
  const QByteArray before = qmtest::FontBlockBytes(Manager().FontContainer());
  const int undos = Undos();
  // With no master selected, what is typed here goes to the default master, whose values the list
  // then shows.
  Panel->ExecuteAlignmentMetricForm = [](TAlignmentMetricForm& aForm) {
    EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Add Alignment Metric"));
    aForm.edName->setText(QStringLiteral("Tall"));
    aForm.sePosition->setText(QStringLiteral("810"));
    aForm.seOvershoot->setText(QStringLiteral("-9"));
    return true;
  };
  Panel->acAlignmentAdd->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  Refresh();
  ASSERT_EQ(list->model()->rowCount(), builtIns + 1);
  EXPECT_EQ(Cells(list, builtIns), "Tall|Custom||810|-9|Design line|");
  // Cancel changes nothing.
  Panel->ExecuteAlignmentMetricForm = [](TAlignmentMetricForm&) { return false; };
  Panel->acAlignmentAdd->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  // Modify only the overshoot: the position stays.
  Select(list, builtIns);
  EXPECT_TRUE(Panel->acAlignmentDelete->isEnabled());
  EXPECT_FALSE(Panel->acAlignmentMoveDown->isEnabled()) << "the last row";
  Panel->ExecuteAlignmentMetricForm = [](TAlignmentMetricForm& aForm) {
    EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Modify Alignment Metric"));
    // The form opens with the stored values and only the overshoot is typed over, so 810 in the
    // row below shows that the untouched position was kept.
    EXPECT_EQ(aForm.Value.Position, 810);
    aForm.seOvershoot->setText(QStringLiteral("-11"));
    return true;
  };
  Panel->acAlignmentModify->trigger();
  EXPECT_EQ(Undos(), undos + 2);
  Refresh();
  EXPECT_EQ(Cells(list, builtIns), "Tall|Custom||810|-11|Design line|");
  // Move up: one step, the row follows.
  Select(list, builtIns);
  Panel->acAlignmentMoveUp->trigger();
  EXPECT_EQ(Undos(), undos + 3);
  Refresh();
  // The zone has passed the last built-in one, so from here its row is one less.
  EXPECT_EQ(Cells(list, builtIns - 1), "Tall|Custom||810|-11|Design line|");
  Select(list, builtIns - 1);
  Panel->acAlignmentDelete->trigger();
  EXPECT_EQ(Undos(), undos + 4);
  Refresh();
  EXPECT_EQ(list->model()->rowCount(), builtIns);
  // Four undos for add, modify, move and delete; the cancelled dialog recorded nothing to take
  // back.
  for (int i = 0; i < 4; ++i) Manager().PerformUndo();
  EXPECT_TRUE(qmtest::FontBlockBytes(Manager().FontContainer()) == before) << "undo gives the document back";
}

TEST_F(ZonesAndStems, StemWidthsAgreeWithinFiveThousandthsAndTheFirstOfAnOrientationIsStandard) {
  TFontMaster* a = Masters().Items(Default());
  TFontMaster* b = Masters().Items(Other());
  struct Case {
    double A, B;
    const char* Shown;
  };
  // 80 and 80.004 are 0.004 apart, inside the limit of 0.005, and show as 80. 80.01 is 0.01 away
  // and gives "Multiple". The last case checks that a fraction is kept in the text.
  for (const Case& c : {Case{80, 80.004, "80"}, Case{80, 80.01, "Multiple"}, Case{80.5, 80.5, "80.5"}}) {
    // Clearing the definitions in each round keeps the new stem in row 0 and makes it the only one
    // of its orientation, on which the check mark depends.
    Stems().Defs().Clear();
    TStemDef* stem = Stems().Defs().AddNew(TStemOrientation::soVertical, QStringLiteral("Stem"));
    Stems().SetValue(stem, a, c.A);
    Stems().SetValue(stem, b, c.B);
    SelectMasters({0, 1});
    // The only vertical stem is the standard one.
    EXPECT_EQ(Cells(Panel->lvStems, 0), std::string("Stem|Vertical||") + c.Shown + "|\u2713") << c.A << " " << c.B;
  }
  // One master without a width.
  Stems().RemoveValue(Stems().Defs().Item(0), b);
  // Goes on with the stem from the last round, which is 80.5 in the default master. A missing
  // width counts as a difference, so the cell turns to "Multiple".
  SelectMasters({0, 1});
  EXPECT_EQ(Cells(Panel->lvStems, 0), "Stem|Vertical||Multiple|\u2713");
  EXPECT_TRUE(Panel->acStemsAdd->isEnabled());
  EXPECT_TRUE(Panel->acStemsDetectMissing->isEnabled());

  // Add a horizontal stem of 30 to both masters: it becomes the standard horizontal stem.
  const QByteArray before = qmtest::FontBlockBytes(Manager().FontContainer());
  const int undos = Undos();
  Panel->ExecuteStemForm = [](TStemForm& aForm) {
    EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Add Stem"));
    aForm.cbOrientation->setCurrentIndex(1);
    aForm.seWidth->setText(QStringLiteral("30"));
    return true;
  };
  Panel->acStemsAdd->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  Refresh();
  ASSERT_EQ(Panel->lvStems->model()->rowCount(), 2);
  // Named when made, before the dialog turned it horizontal.
  EXPECT_EQ(Cells(Panel->lvStems, 1), "vStem1|Horizontal||30|\u2713");
  // The standard is kept per orientation as a stem's ID, so this horizontal stem takes the mark
  // without taking it from the vertical one.
  EXPECT_EQ(Stems().GetStandardID(TStemOrientation::soHorizontal), Stems().Defs().Item(1)->ID());
  Select(Panel->lvStems, 1);
  EXPECT_FALSE(Panel->acStemsSetStandard->isEnabled()) << "already standard";
  EXPECT_FALSE(Panel->acStemsMoveDown->isEnabled());
  EXPECT_TRUE(Panel->acStemsMoveUp->isEnabled());
  Manager().PerformUndo();
  EXPECT_TRUE(qmtest::FontBlockBytes(Manager().FontContainer()) == before) << "undo gives the document back";
}

TEST_F(ZonesAndStems, TurningTheStandardVerticalStemHorizontalKeepsTheStandardHorizontalOne) {
  TStemDef* v = Stems().Defs().AddNew(TStemOrientation::soVertical, QStringLiteral("V"));
  TStemDef* h = Stems().Defs().AddNew(TStemOrientation::soHorizontal, QStringLiteral("H"));
  Stems().SetStandard(v);
  Stems().SetStandard(h);
  // The IDs are copied as strings because the checks go on after the stem h has been deleted, when
  // its pointer can no longer be used.
  const QString vID = v->ID(), hID = h->ID();
  Refresh();
  // Neither stem has a width in any master, so the width cell is empty and not "Multiple".
  EXPECT_EQ(Cells(Panel->lvStems, 0), "V|Vertical|||\u2713");
  Select(Panel->lvStems, 0);
  const int undos = Undos();
  Panel->ExecuteStemForm = [](TStemForm& aForm) {
    EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Modify Stem"));
    aForm.cbOrientation->setCurrentIndex(1);
    return true;
  };
  Panel->acStemsModify->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  // No vertical stem is left, so that standard becomes empty. The horizontal place was already
  // taken by H, and the turned stem does not push it out; its row therefore loses the check mark.
  EXPECT_EQ(Stems().GetStandardID(TStemOrientation::soVertical), QString());
  EXPECT_EQ(Stems().GetStandardID(TStemOrientation::soHorizontal), hID);
  Refresh();
  EXPECT_EQ(Cells(Panel->lvStems, 0), "V|Horizontal|||");
  // Set as Standard, then delete: one step each.
  Select(Panel->lvStems, 0);
  EXPECT_TRUE(Panel->acStemsSetStandard->isEnabled());
  Panel->acStemsSetStandard->trigger();
  EXPECT_EQ(Stems().GetStandardID(TStemOrientation::soHorizontal), vID);
  Refresh();
  Select(Panel->lvStems, 1);
  Panel->acStemsDelete->trigger();
  // Three steps in all: the change of orientation, setting the standard and the deletion.
  EXPECT_EQ(Undos(), undos + 3);
  EXPECT_EQ(Stems().Defs().Count(), 1);
}

TEST_F(ZonesAndStems, DetectMissingValuesIsOfferedOnlyWhenAValueIsMissing) {
  TStemDef* stem = Stems().Defs().AddNew(TStemOrientation::soVertical, QStringLiteral("Stem"));
  // Only the first of the two masters gets a width, so one value is missing; giving the second its
  // width turns the command off again.
  Stems().SetValue(stem, Masters().Items(0), 80);
  Refresh();
  EXPECT_TRUE(Panel->acStemsDetect->isEnabled());
  EXPECT_TRUE(Panel->acStemsDetectMissing->isEnabled()) << "the second master has no width";
  Stems().SetValue(stem, Masters().Items(1), 90);
  Refresh();
  EXPECT_FALSE(Panel->acStemsDetectMissing->isEnabled());
}

// The fixture's glyphs hold no stems to measure.
TEST_F(ZonesAndStems, StemDetectionThatFindsNothingSaysSoAndRecordsNoStep) {
  Refresh();
  const int undos = Undos();
  QStringList saved;
  Panel->SaveDetectionReport = [&](const QString& aPrefix, const QStringList& aReport) {
    // Collects three strings for each saved report, so a size of 3 also proves that just one was
    // saved. "Detect Stems - " is exactly 15 characters long, which cuts off the changing part of
    // the first line.
    saved << aPrefix << aReport.first().left(15) << aReport.last();
  };
  Panel->acStemsDetect->trigger();
  ASSERT_EQ(saved.size(), 3);
  EXPECT_EQ(saved[0], QStringLiteral("Quillmark-DetectStems-"));
  EXPECT_EQ(saved[1], QStringLiteral("Detect Stems - "));
  EXPECT_EQ(saved[2], QStringLiteral("0 value(s) written"));
  // The whole log is compared, so this has to be the only message recorded since the fixture was
  // set up.
  EXPECT_EQ(UI.Log, QStringList{QStringLiteral(
                        "message: Nothing detected: no stems were found in the letters and figures of the chosen "
                        "master(s).")});
  EXPECT_EQ(Undos(), undos);
}

TEST_F(ZonesAndStems, TheDetectSubmenuNamesEachScriptWithItsTag) {
  Refresh();
  emit Panel->miAlignmentDetect->aboutToShow();
  const QList<QAction*> items = Panel->miAlignmentDetect->actions();
  // Stops the test here if the submenu is empty, because items[0] is read next.
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items[0]->text(), QStringLiteral("Latin (latn)"));
  EXPECT_EQ(items[0]->toolTip(), QStringLiteral("latn"));
  EXPECT_TRUE(items[0]->isEnabled());
  // Reopening lists the items once.
  emit Panel->miAlignmentDetect->aboutToShow();
  // Only the size of the first list is used, since filling the submenu again may have replaced its
  // actions.
  EXPECT_EQ(Panel->miAlignmentDetect->actions().size(), items.size());
}

TEST_F(ZonesAndStems, AFontWithoutReferenceGlyphsOffersNoScriptToDetect) {
  TFontContainer& font = Manager().FontContainer();
  font.BeginUpdate();
  // Without code points no glyph can be matched to a character of a script, so no script has
  // reference glyphs left.
  for (int i = 0; i < font.Count(); ++i) font.Items(i)->ClearCodePoints();
  font.EndUpdate(false);
  Refresh();
  emit Panel->miAlignmentDetect->aboutToShow();
  const QList<QAction*> items = Panel->miAlignmentDetect->actions();
  // The submenu keeps one disabled entry that gives the reason, so it does not open empty.
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->text(), QStringLiteral("No script with enough reference glyphs in this font"));
  EXPECT_FALSE(items[0]->isEnabled());
}

// The x-height zone's position lives in the master's metrics: the zone copy
// and the metric change are two steps.
TEST_F(ZonesAndStems, ModifyingTheXHeightZoneMakesTwoSteps) {
  // With no master selected the edit aims at the default master; its x-height step must not come out empty.
  for (const bool selected : {true, false}) {
    SCOPED_TRACE(selected ? "default master selected" : "no master selected");
    // Both rounds aim at the same master: the first selects the default master, the second selects
    // none and relies on the fallback to it.
    SelectMasters(selected ? std::vector<int>{Default()} : std::vector<int>{});
    // The zone is found by its proxy and not by a fixed row, so the place of the built-in zones
    // may change.
    const int row = Zones().Defs().IndexOf(Zones().Defs().FindProxy(TAlignmentProxy::apXHeight));
    ASSERT_GE(row, 0);
    TFontMaster* master = Masters().DefaultMaster();
    const QByteArray before = qmtest::FontBlockBytes(Manager().FontContainer());
    const int undos = Undos();
    Select(Panel->lvAlignmentMetrics, row);
    Panel->ExecuteAlignmentMetricForm = [](TAlignmentMetricForm& aForm) {
      aForm.sePosition->setText(QStringLiteral("523"));
      aForm.seOvershoot->setText(QStringLiteral("11"));
      return true;
    };
    Panel->acAlignmentModify->trigger();
    EXPECT_EQ(Undos(), undos + 2);
    EXPECT_EQ(Zones().ProxyPosition(TAlignmentProxy::apXHeight, master), 523);
    EXPECT_EQ(Zones().GetValue(Zones().Defs().Item(row), master).Overshoot, 11);
    // The edit must leave the flags as they were. In the second round this means that the default
    // master was edited without ending up selected.
    for (int i = 0; i < Masters().Count(); ++i)
      EXPECT_EQ(Masters().Items(i)->Selected(), selected && Masters().Items(i) == master) << "master " << i;
    Manager().PerformUndo();
    // Undo takes back the latest step first. The position has left 523 after one undo, and only
    // the second brings back all the bytes, which also lets the next round start from the same
    // font.
    EXPECT_NE(Zones().ProxyPosition(TAlignmentProxy::apXHeight, master), 523);
    Manager().PerformUndo();
    EXPECT_TRUE(qmtest::FontBlockBytes(Manager().FontContainer()) == before);
  }
}
