// The font-wide controls of the font properties panel: the character and
// code-page ranges of the Coverage section, the gasp ranges of the Hinting
// section and the dialog that inserts or edits one range: what they show,
// when their buttons are enabled, and that each edit is one undoable step.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "document/fontcontainer.h"
#include "document/gaspranges.h"
#include "fontdata/fontdata.records.h"
#include "fontmanager/truetypefontmanager.h"
#include "overview/fontwindow.h"
#include "uicommon/activeforminfo.h"
#include "dialogs/codepagerangefrm.h"
#include "dialogs/unicoderangefrm.h"
#include "fontdata/fontglobalmetrics.h"
#include "foundation/applicationsettings.h"
#include "panels/addgaspfrm.h"
#include "panels/frames.fontproperties.h"
#include "uicommon/mainwindow.calls.h"
#include "support/actionharness.h"
#include "support/documentedit.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Puts the four boxes in the order of their gasp bits 1, 2, 4 and 8, so the leftmost character is
// the lowest bit. A behaviour of 10 is 2 + 8 and reads "0101"; 5 is 1 + 4 and reads "1010".
std::string Flags(const TAddGaspForm& aForm) {
  std::string s;
  for (const QCheckBox* box : {aForm.cbStandardGridfitting, aForm.cbStandardGrayscale, aForm.cbClearTypeGridfitting,
                               aForm.cbClearTypeSmoothing})
    s += box->isChecked() ? '1' : '0';
  return s;
}

}  // namespace

TEST(AddGaspForm, InsertingAndEditingFillTheBoxesFromTheRange) {
  TGaspRanges ranges;
  {
    TAddGaspForm form;
    form.GaspRanges = &ranges;
    // Set on purpose before Initialize(): the check for "0000" below shows that an insert starts
    // with clear boxes and doesn't take over a behaviour the caller left in the form.
    form.RangeGaspBehavior = 15;
    form.Initialize();
    EXPECT_EQ(form.edUpperLimit->text(), QStringLiteral("65535")) << "the first range covers every size";
    // With no range in the list yet, the limit is given as 65535 and locked, so the first range
    // can't leave larger sizes uncovered.
    EXPECT_FALSE(form.edUpperLimit->isEnabled());
    EXPECT_EQ(Flags(form), "0000");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Insert Range"));
  }
  // The ranges go in by ascending limit, so the indexes 0, 1 and 2 used further down match the
  // order of these calls.
  ranges.AddGaspRange(8, 10);
  ranges.AddGaspRange(17, 5);
  ranges.AddGaspRange(65535, 15);
  {
    TAddGaspForm form;
    form.GaspRanges = &ranges;
    form.Initialize();
    // Nothing set a limit on this form, so the box shows 0. Unlike the insert into an empty list,
    // the box is open for typing, because a range up to 65535 already exists.
    EXPECT_EQ(form.edUpperLimit->text(), QStringLiteral("0")) << "an insert keeps the limit the caller left";
    EXPECT_TRUE(form.edUpperLimit->isEnabled());
  }
  // For an edit, both the limit and the boxes come from the range at Index. The last row is the
  // 65535 range: its flags can be edited but its limit is locked, as lowering it would leave the
  // largest sizes without a range.
  const struct {
    int Index;
    const char* Limit;
    bool LimitEnabled;
    const char* Flags;
  } edits[] = {{0, "8", true, "0101"}, {1, "17", true, "1010"}, {2, "65535", false, "1111"}};
  for (const auto& e : edits) {
    SCOPED_TRACE(e.Index);
    TAddGaspForm form;
    form.GaspRanges = &ranges;
    form.GaspRangeIndex = e.Index;
    form.Initialize();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Range"));
    EXPECT_EQ(form.edUpperLimit->text(), QString::fromLatin1(e.Limit));
    EXPECT_EQ(form.edUpperLimit->isEnabled(), e.LimitEnabled);
    EXPECT_EQ(Flags(form), e.Flags);
  }
}

TEST(AddGaspForm, FinalizeBuildsTheBehaviourFromTheFourBoxes) {
  TGaspRanges ranges;
  // The list needs a range before the form opens. With an empty list the form would lock its limit
  // at 65535, and the 24 typed below would not be a normal entry.
  ranges.AddGaspRange(65535, 0);
  // The first four rows tick one box each and so pin down each box's bit; the last two check that
  // the bits add up to 15 and that no tick gives 0.
  const struct {
    bool Boxes[4];
    int Behavior;
  } cases[] = {{{true, false, false, false}, 1},
               {{false, true, false, false}, 2},
               {{false, false, true, false}, 4},
               {{false, false, false, true}, 8},
               {{true, true, true, true}, 15},
               {{false, false, false, false}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Behavior);
    TAddGaspForm form;
    form.GaspRanges = &ranges;
    form.Initialize();
    form.edUpperLimit->setText(QStringLiteral("24"));
    // Same order as Boxes in the table, so column i drives bit 1 << i. Swapping two entries here
    // would make the single-box rows fail.
    QCheckBox* boxes[] = {form.cbStandardGridfitting, form.cbStandardGrayscale, form.cbClearTypeGridfitting,
                          form.cbClearTypeSmoothing};
    for (int i = 0; i < 4; ++i) boxes[i]->setChecked(c.Boxes[i]);
    // Finalize() carries the typed text and the ticks over into RangeMaxPPEM and
    // RangeGaspBehavior, the two fields checked next.
    form.Finalize();
    EXPECT_EQ(form.RangeMaxPPEM, 24);
    EXPECT_EQ(form.RangeGaspBehavior, c.Behavior);
  }
  // The two texts split one behaviour value between them: the standard text reads bits 1 and 2,
  // the ClearType text bits 4 and 8. With 15 both name two features, with 0 both are empty, and 2
  // appears in the standard text alone.
  EXPECT_EQ(TFontPropertiesFrame::GaspStandardText(15), QStringLiteral("Gridfitting & Grayscale"));
  EXPECT_EQ(TFontPropertiesFrame::GaspClearTypeText(15), QStringLiteral("Gridfitting & Smoothing"));
  EXPECT_EQ(TFontPropertiesFrame::GaspStandardText(0), QString());
  EXPECT_EQ(TFontPropertiesFrame::GaspClearTypeText(0), QString());
  EXPECT_EQ(TFontPropertiesFrame::GaspStandardText(2), QStringLiteral("Grayscale"));
  EXPECT_EQ(TFontPropertiesFrame::GaspClearTypeText(4), QStringLiteral("Gridfitting"));
  EXPECT_EQ(TFontPropertiesFrame::GaspClearTypeText(8), QStringLiteral("Smoothing"));
}

namespace {

// Satisfies the interface the font window needs and ignores every call. Since ModelChanged() does
// nothing here, no main window refills the panel after a change; the tests do that through
// Refresh().
class TFontWideMainWindow : public IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override {}
  void QueueDockPanelClose(QWidget*) override {}
  void ModelChanged(TModelChanges) override {}
};

// DejaVu Sans (gasp 8: grey-scale, 65535: grid-fitting and grey-scale) in a
// font window, the panel following it.
class FontWidePanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping inside SetUp() also keeps the test body from running, so no test touches the Window
    // and Panel pointers that are still null at this point.
    if (!QFileInfo::exists(QString::fromLatin1(qmtest::kDejaVuSans))) GTEST_SKIP() << "fonts-dejavu-core is missing";
    auto manager = std::make_unique<TTrueTypeFontManager>();
    manager->SetUIService(&UI);
    TOpenTypeImporter(manager->FontContainer()).ImportFromFile(QString::fromLatin1(qmtest::kDejaVuSans));
    // Clears the history after the import, so the tests start with no recorded steps and an undo
    // can't reach back into the import.
    manager->UndoRedoRepeat().Clear();
    Window = std::make_unique<TDockPanelFont>();
    Window->Frame().SetMainWindow(&Main);
    // Ownership of the manager passes to the window's frame here. The local pointer is empty
    // afterwards, and Manager() has to go through the frame.
    Window->Frame().SetFontManager(std::move(manager));
    Window->Frame().Initialize();
    // The panel is never handed the document itself. It gets the tracker, which must point at the
    // frame before SetData() fills the panel from it.
    Tracker.Activate(&Window->Frame());
    Panel = std::make_unique<TFontPropertiesFrame>();
    Panel->Initialize();
    Panel->SetData(&Tracker);
  }
  TTrueTypeFontManager& Manager() { return *Window->Frame().FontManager(); }
  TFontContainer& Doc() { return Manager().FontContainer(); }
  int Undos() { return Manager().UndoRedoRepeat().UndoCount(); }
  // The document changed: the main window refills the panel.
  void Refresh() {
    // Needed after each change made directly to the document before looking at the panel's
    // widgets. SetData() gets the same tracker as before, so this is a refill and not a change of
    // document.
    Tracker.Invalidate();
    Panel->SetData(&Tracker);
  }
  // Joins the three columns as limit|standard|ClearType. Limits are padded to five places, so 8
  // appears as "    8", and an empty column still leaves its bar, as in "    8|Grayscale|".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    QTreeWidget& list = *Panel->lvGaspRanges;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = list.topLevelItem(i);
      rows.push_back((item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2)).toStdString());
    }
    return rows;
  }
  // Gives the row only when exactly one is selected; no selection and a multiple selection both
  // come back as -1.
  int SelectedRow() {
    const QList<QTreeWidgetItem*> items = Panel->lvGaspRanges->selectedItems();
    return items.size() == 1 ? Panel->lvGaspRanges->indexOfTopLevelItem(items.front()) : -1;
  }
  void SelectRow(int aRow) {
    // Clearing first leaves exactly one row selected, which SelectedRow() and the modify and
    // delete actions' tests count on.
    Panel->lvGaspRanges->clearSelection();
    Panel->lvGaspRanges->topLevelItem(aRow)->setSelected(true);
  }
  // The action as one step whose undo gives the document's bytes back.
  void ExpectOneStep(QAction* aAction) { ExpectOneStep([aAction] { aAction->trigger(); }); }
  // Compares the document's bytes around the action, so a step that records too little for undo or
  // redo fails even if the panel looks right. The action must really change something: equal bytes
  // before and after are a failure as well.
  void ExpectOneStep(const std::function<void()>& aRun) {
    const QByteArray before = qmtest::FontBlockBytes(Doc());
    const int undos = Undos();
    aRun();
    EXPECT_EQ(Undos(), undos + 1);
    const QByteArray after = qmtest::FontBlockBytes(Doc());
    EXPECT_NE(after, before);
    Manager().PerformUndo();
    EXPECT_TRUE(qmtest::FontBlockBytes(Doc()) == before) << "undo restores the document";
    // Redo checks the other direction and also leaves the document in its changed state, so
    // callers can go on to examine the result of the action.
    Manager().PerformRedo();
    EXPECT_TRUE(qmtest::FontBlockBytes(Doc()) == after);
    // The undo and redo went past the panel, so it is refilled here. Callers can read Rows() or a
    // check box right after this method without a Refresh() of their own.
    Refresh();
  }

  // The order of these members matters. They are destroyed from the last to the first: the panel
  // goes before the tracker it reads, and the window with its manager goes before the main window
  // and the UI service they were given pointers to.
  qmtest::TRecordingUIService UI;
  TFontWideMainWindow Main;
  std::unique_ptr<TDockPanelFont> Window;
  TActiveFormInfo Tracker;
  std::unique_ptr<TFontPropertiesFrame> Panel;
};

}  // namespace

TEST_F(FontWidePanel, TheListShowsEachRangeWithTheSelectedMastersLimits) {
  using Rows = std::vector<std::string>;
  EXPECT_EQ(this->Rows(), (Rows{"    8|Grayscale|", "65535|Gridfitting & Grayscale|"})) << "the default master's";
  EXPECT_EQ(SelectedRow(), 0) << "the first row when none was selected";
  // Picks row 1 because row 0 is what the panel selects by itself; only another row can show that
  // a refill keeps the selection.
  SelectRow(1);
  Doc().FontMasters().DefaultMaster()->SetSelected(false);
  Refresh();
  // The limits belong to the masters while the flags belong to the range, so deselecting the
  // master blanks the first column and leaves the other two.
  EXPECT_EQ(this->Rows(), (Rows{"|Grayscale|", "|Gridfitting & Grayscale|"})) << "no master selected: no limits";
  EXPECT_EQ(SelectedRow(), 1) << "the selection survives a refill";
  Doc().FontMasters().DefaultMaster()->SetSelected(true);
  Refresh();
  for (QAction* a : {Panel->acGaspAdd, Panel->acGaspModify, Panel->acGaspDelete, Panel->acGaspDefault})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  // A null tracker stands for no open document. The list must be emptied and all four actions
  // disabled, so that none can run without a document.
  Panel->SetData(nullptr);
  EXPECT_TRUE(this->Rows().empty());
  for (QAction* a : {Panel->acGaspAdd, Panel->acGaspModify, Panel->acGaspDelete, Panel->acGaspDefault})
    EXPECT_FALSE(a->isEnabled()) << "no document: " << a->objectName().toStdString();
}

TEST_F(FontWidePanel, AddModifyDeleteAndDefaultAreOneStepEach) {
  using Rows = std::vector<std::string>;
  Doc().FontMasters().DefaultMaster()->SetSelected(true);
  Refresh();
  // Cancel: nothing.
  Panel->ExecuteGaspForm = [](TAddGaspForm&) { return false; };
  const int undos = Undos();
  Panel->acGaspAdd->trigger();
  EXPECT_EQ(Undos(), undos);
  // Add: the dialog inserts (-1); all four boxes give 15.
  Panel->ExecuteGaspForm = [](TAddGaspForm& aForm) {
    EXPECT_EQ(aForm.GaspRangeIndex, -1);
    aForm.edUpperLimit->setText(QStringLiteral("20"));
    for (QCheckBox* box : {aForm.cbStandardGridfitting, aForm.cbStandardGrayscale, aForm.cbClearTypeGridfitting,
                           aForm.cbClearTypeSmoothing})
      box->setChecked(true);
    return true;
  };
  ExpectOneStep(Panel->acGaspAdd);
  ASSERT_EQ(Doc().GaspRanges().Count(), 3);
  // The new range lands in row 1 although it was added last, because the list runs by limit: 8,
  // 20, 65535.
  EXPECT_EQ(this->Rows()[1], "   20|Gridfitting & Grayscale|Gridfitting & Smoothing");
  // Modify the middle range in place: no flags.
  SelectRow(1);
  Panel->ExecuteGaspForm = [](TAddGaspForm& aForm) {
    // The index shows that the dialog opened for the selected row, and the text "20" that it was
    // filled from that range before the lambda changed it.
    EXPECT_EQ(aForm.GaspRangeIndex, 1);
    EXPECT_EQ(aForm.edUpperLimit->text(), QStringLiteral("20"));
    aForm.edUpperLimit->setText(QStringLiteral("21"));
    for (QCheckBox* box : {aForm.cbStandardGridfitting, aForm.cbStandardGrayscale, aForm.cbClearTypeGridfitting,
                           aForm.cbClearTypeSmoothing})
      box->setChecked(false);
    return true;
  };
  ExpectOneStep(Panel->acGaspModify);
  EXPECT_EQ(this->Rows(), (Rows{"    8|Grayscale|", "   21||", "65535|Gridfitting & Grayscale|"}));
  // The deletion below acts on this selection. It has to survive the refill at the end of
  // ExpectOneStep(), or another range would be deleted.
  EXPECT_EQ(SelectedRow(), 1);
  // Delete the selected range.
  ExpectOneStep(Panel->acGaspDelete);
  EXPECT_EQ(this->Rows(), (Rows{"    8|Grayscale|", "65535|Gridfitting & Grayscale|"}));
  // Default: the set for weight class 400.
  ExpectOneStep(Panel->acGaspDefault);
  // These rows are the behaviours 10, 5 and 15 for the limits 8, 17 and 65535. The old ranges are
  // replaced and not added to, so three rows remain.
  EXPECT_EQ(this->Rows(),
            (Rows{"    8|Grayscale|Smoothing", "   17|Gridfitting|Gridfitting",
                  "65535|Gridfitting & Grayscale|Gridfitting & Smoothing"}));
}

TEST_F(FontWidePanel, AddIsDisabledAtTenRangesAndEnabledAfterADelete) {
  // Each add types the same limit, 30, and touches no box. The count must still grow each time,
  // since the loop below ends only when it reaches 10; from the two ranges of the font that takes
  // eight adds.
  Panel->ExecuteGaspForm = [](TAddGaspForm& aForm) {
    aForm.edUpperLimit->setText(QStringLiteral("30"));
    return true;
  };
  while (Doc().GaspRanges().Count() < 10) {
    ASSERT_TRUE(Panel->acGaspAdd->isEnabled()) << Doc().GaspRanges().Count();
    Panel->acGaspAdd->trigger();
    // The enabled state that the loop tests is brought up to date by the refill, so it has to
    // happen after each add.
    Refresh();
  }
  EXPECT_FALSE(Panel->acGaspAdd->isEnabled());
  const int undos = Undos();
  // trigger() on a disabled QAction does nothing, so the limit of ten holds for a call from code
  // as well as for a click.
  Panel->acGaspAdd->trigger();
  EXPECT_EQ(Undos(), undos) << "a disabled action does nothing";
  // An inner row, not the closing 65535 range at the end of the list. Nine ranges are then below
  // the limit and adding opens up again.
  SelectRow(3);
  Panel->acGaspDelete->trigger();
  Refresh();
  EXPECT_EQ(Doc().GaspRanges().Count(), 9);
  EXPECT_TRUE(Panel->acGaspAdd->isEnabled());
}

namespace {

std::vector<std::string> Items(const QListWidget& aList) {
  std::vector<std::string> items;
  for (int i = 0; i < aList.count(); ++i) items.push_back(aList.item(i)->text().toStdString());
  return items;
}

// The two sort settings as they were before a test.
struct TSavedSorts {
  // Both values are read when the object is created, so it must be declared before a test changes
  // either setting. The destructor writes them back even when a failed ASSERT leaves the test
  // early.
  bool Unicode = AppSettings().UnicodeRangesSort, CodePages = AppSettings().CodePageRangesSort;
  ~TSavedSorts() {
    AppSettings().UnicodeRangesSort = Unicode;
    AppSettings().CodePageRangesSort = CodePages;
  }
};

}  // namespace

TEST_F(FontWidePanel, TheRangeListsNameTheSetBitsAndTheSortIsKeptForTheNextStart) {
  using Names = std::vector<std::string>;
  const TSavedSorts saved;
  // A reference into the document: the writes below change it directly, record no undo step and
  // show in the lists only after Refresh().
  TGlobalMetrics& m = Doc().GlobalMetrics();
  m.fUnicodeRange1 = m.fUnicodeRange2 = m.fUnicodeRange3 = m.fUnicodeRange4 = 0;
  m.fCodePageRange1 = m.fCodePageRange2 = 0;
  Refresh();
  EXPECT_EQ(Panel->lbUnicodeRanges->count(), 0);
  EXPECT_EQ(Panel->lbCodePageRanges->count(), 0);
  m.fUnicodeRange1 = 0x00000007u;   // Basic Latin, Latin-1 Supplement, Latin Extended-A
  // The words continue each other's bit numbers: 0x02000000 is bit 25 of the second word, and 32 +
  // 25 gives 57. In the same way 0x80000000 in the second code-page word is 32 + 31 = 63.
  m.fUnicodeRange2 = 0x02000000u;   // bit 57
  m.fCodePageRange1 = 0x00000003u;  // Latin 1, Latin 2
  m.fCodePageRange2 = 0x80000000u;  // bit 63
  Refresh();
  EXPECT_EQ(Items(*Panel->lbUnicodeRanges),
            (Names{"Basic Latin", "Latin-1 Supplement", "Latin Extended-A",
                   "Non-Plane 0 - implies that there is at least one codepoint beyond the Basic Multilingual Plane "
                   "that is supported by this font."}));
  // For these three names the bit order and the alphabetical order are the same, so this set alone
  // can't tell whether sorting works. The set with JIS/Japan further down can.
  const Names bitOrder{"Latin 1 (1252)", "Latin 2: Eastern Europe (1250)", "US (437)"};
  EXPECT_EQ(Items(*Panel->lbCodePageRanges), bitOrder);
  // Sorted: alphabetical, and so at the next start.
  AppSettings().CodePageRangesSort = false;
  Panel->btnCodePageCRToggleSort->click();
  EXPECT_TRUE(AppSettings().CodePageRangesSort);
  const Names sorted{"Latin 1 (1252)", "Latin 2: Eastern Europe (1250)", "US (437)"};
  EXPECT_EQ(Items(*Panel->lbCodePageRanges), sorted);
  // Bits 0 and 17; the second word still holds bit 63, so US (437) stays in the list. By bit the
  // order is Latin 1, JIS/Japan, US, and by name JIS/Japan comes first.
  m.fCodePageRange1 = 0x00020001u;  // Latin 1, JIS/Japan
  Refresh();
  EXPECT_EQ(Items(*Panel->lbCodePageRanges), (Names{"JIS/Japan (932)", "Latin 1 (1252)", "US (437)"}));
  // A fresh panel plays the next program start: it has seen no click, so its checked button and
  // its sorted list can come only from the stored setting.
  Panel = std::make_unique<TFontPropertiesFrame>();
  Panel->Initialize();
  Panel->SetData(&Tracker);
  EXPECT_TRUE(Panel->btnCodePageCRToggleSort->isChecked());
  EXPECT_FALSE(Panel->btnUnicodeCRToggleSort->isChecked());
  EXPECT_EQ(Items(*Panel->lbCodePageRanges), (Names{"JIS/Japan (932)", "Latin 1 (1252)", "US (437)"}));
  Panel->btnCodePageCRToggleSort->click();
  EXPECT_FALSE(AppSettings().CodePageRangesSort);
  // Same bits as before the click, now with JIS/Japan back in second place, so switching the sort
  // off reorders the list at once without a refill.
  EXPECT_EQ(Items(*Panel->lbCodePageRanges), (Names{"Latin 1 (1252)", "JIS/Japan (932)", "US (437)"}));
  Panel->SetData(nullptr);
  EXPECT_EQ(Panel->lbUnicodeRanges->count(), 0);
  EXPECT_FALSE(Panel->btnCalculateUnicodeCharacterRanges->isEnabled());
  EXPECT_FALSE(Panel->btnEditCodePageCharacterRanges->isEnabled());
  EXPECT_FALSE(Panel->cbFontLastResort->isEnabled());
}

TEST_F(FontWidePanel, CalculateRecordsOneStepAndASecondClickNone) {
  TGlobalMetrics& m = Doc().GlobalMetrics();
  // Starting from no bits at all guarantees that the first click on either button has something to
  // change and so records a step.
  m.fUnicodeRange1 = m.fUnicodeRange2 = m.fUnicodeRange3 = m.fUnicodeRange4 = 0;
  m.fCodePageRange1 = m.fCodePageRange2 = 0;
  Refresh();
  for (QToolButton* calculate : {Panel->btnCalculateUnicodeCharacterRanges, Panel->btnCalculateCodePageCharacterRanges}) {
    SCOPED_TRACE(calculate->objectName().toStdString());
    const QByteArray before = qmtest::FontBlockBytes(Doc());
    const int undos = Undos();
    calculate->click();
    EXPECT_EQ(Undos(), undos + 1);
    Refresh();
    // The calculation gives the same bits again. A step here would be an undo that does nothing
    // visible.
    calculate->click();
    EXPECT_EQ(Undos(), undos + 1) << "the bits are already the calculated ones";
    Manager().PerformUndo();
    EXPECT_TRUE(qmtest::FontBlockBytes(Doc()) == before);
    // Puts the calculated bits back after the undo check, because the list entries read after the
    // loop need the results of both buttons.
    Manager().PerformRedo();
    Refresh();
  }
  // DejaVu Sans covers Basic Latin and code page 1252.
  EXPECT_EQ(Panel->lbUnicodeRanges->item(0)->text(), QStringLiteral("Basic Latin"));
  EXPECT_EQ(Panel->lbCodePageRanges->item(0)->text(), QStringLiteral("Latin 1 (1252)"));
}

TEST_F(FontWidePanel, TheRangeDialogsStartFromTheDocumentAndChangeItOnlyOnOK) {
  TGlobalMetrics& m = Doc().GlobalMetrics();
  m.fCodePageRange1 = 0x00000001u;
  m.fCodePageRange2 = 0;
  Refresh();
  int opened = 0;
  // The code-page dialog: bits 0 and 63 after OK, exactly.
  Panel->ExecuteRangeForm = [&opened](QDialog& aDialog) {
    ++opened;
    // The cast to a reference throws std::bad_cast if the button opened another kind of dialog, so
    // the test can't pass with the wrong one.
    auto& form = dynamic_cast<TCodePageRangeForm&>(aDialog);
    EXPECT_EQ(form.CodePageRanges.Range1, 0x00000001u);
    // Rows are matched through ItemBit() and not by their number, so the test doesn't assume that
    // row n stands for bit n. Unticking all others makes the result exact.
    for (int row = 0; row < form.clbRanges->count(); ++row)
      form.clbRanges->item(row)->setCheckState(form.ItemBit(row) == 0 || form.ItemBit(row) == 63 ? Qt::Checked
                                                                                                 : Qt::Unchecked);
    form.btnOK->click();
    return true;
  };
  const int undos = Undos();
  Panel->btnEditCodePageCharacterRanges->click();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Undos(), undos + 1);
  // Bit 0 was set before and must remain. Bit 63 belongs to the second word as its bit 31, which
  // gives 0x80000000.
  EXPECT_EQ(m.fCodePageRange1, 0x00000001u);
  EXPECT_EQ(m.fCodePageRange2, 0x80000000u);
  // Cancel: nothing.
  Panel->ExecuteRangeForm = [](QDialog& aDialog) {
    auto& form = dynamic_cast<TCodePageRangeForm&>(aDialog);
    // Ticks a row first, so that Cancel has a real change to throw away.
    form.clbRanges->item(3)->setCheckState(Qt::Checked);
    form.btnCancel->click();
    return false;
  };
  Panel->btnEditCodePageCharacterRanges->click();
  EXPECT_EQ(Undos(), undos + 1);
  // The Unicode dialog names its bits by OS/2 version 4, a symbol font's by version 1.
  int version = -1;
  Panel->ExecuteRangeForm = [&version](QDialog& aDialog) {
    version = dynamic_cast<TUnicodeRangeForm&>(aDialog).OS2Version;
    return false;
  };
  Panel->btnEditUnicodeCharacterRanges->click();
  EXPECT_EQ(version, 4);
  // The flag is changed without a Refresh() before the click, so the version has to be worked out
  // when the dialog opens and not when the panel was last filled.
  qmtest::Edit(Doc(), [&] { Doc().SetIsSymbol(true); });
  Panel->btnEditUnicodeCharacterRanges->click();
  EXPECT_EQ(version, 1);
  qmtest::Edit(Doc(), [&] { Doc().SetIsSymbol(false); });
  // Still the single step of the accepted code-page dialog: the cancelled dialogs and the two
  // direct edits of the symbol flag added none.
  EXPECT_EQ(Undos(), undos + 1);
}

TEST_F(FontWidePanel, LastResortCommitsAtOnceTheLanguagesThroughTheFieldCommit) {
  const int undos = Undos();
  // The click below toggles the box, so the test makes sense only if it starts unchecked.
  ASSERT_FALSE(Panel->cbFontLastResort->isChecked());
  Panel->cbFontLastResort->click();
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_TRUE(Doc().GlobalMetrics().LastResort());
  Refresh();
  EXPECT_TRUE(Panel->cbFontLastResort->isChecked());
  Panel->edDesignLanguages->setText(QStringLiteral("Latn,Cyrl"));
  TChangedFontData data;
  // DetermineChangedFontData() translates a widget into the property and value to commit; it
  // changes nothing in the document itself. The font commands carry out that data in a separate
  // call.
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->edDesignLanguages, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpFontDesignLanguages);
  EXPECT_EQ(data.ValueText, QStringLiteral("Latn,Cyrl"));
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->edSupportedLanguages, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpFontSupportedLanguages);
}

TEST_F(FontWidePanel, TheMetricsSwitchesAndCalculatorsAreOneStepEachTheVerticalSwitchNone) {
  // Typo metrics: a check box that commits at once.
  const bool typo = Doc().GlobalMetrics().fUseTypoMetrics;
  // Panel and document have to agree at the start; otherwise the toggled values checked below
  // would say nothing.
  ASSERT_EQ(Panel->cbUseTypoMetrics->isChecked(), typo);
  ExpectOneStep([&] { Panel->cbUseTypoMetrics->click(); });
  EXPECT_EQ(Doc().GlobalMetrics().fUseTypoMetrics, !typo);
  EXPECT_EQ(Panel->cbUseTypoMetrics->isChecked(), !typo);
  // The three calculators, each from a value no calculation gives.
  TVariationMetrics& metrics = Doc().FontMasters().DefaultMaster()->Metrics();
  // The fields are pointers into the master's metrics and are read again after ExpectOneStep() has
  // undone and redone the change, so they count on the metrics staying in the same place. One
  // field stands for each calculator.
  const struct {
    QPushButton* Button;
    int32_t* Field;
  } calculators[] = {{Panel->btnCalculateMetrics, &metrics.TypoAscender},
                     {Panel->btnCalculateAdditionalMetrics, &metrics.CapHeight},
                     {Panel->btnCalculateRecommendedSizes, &metrics.SubscriptXSize}};
  for (const auto& c : calculators) {
    SCOPED_TRACE(c.Button->objectName().toStdString());
    *c.Field = 3;
    // The 3 was written straight into the field before this call, so it belongs to the state that
    // undo must restore. After the redo the calculated value has to be in its place.
    ExpectOneStep([&] { c.Button->click(); });
    EXPECT_NE(*c.Field, 3);
  }
  // Vertical metrics: the document's switch, no step; the windows are told.
  int told = 0;
  // Replaces the panel's notice to the windows with a counter. As this switch records no undo
  // step, the call is the sign that others must redraw.
  Panel->InvalidateActiveFont = [&told] { ++told; };
  const bool vertical = Doc().IncludesVertical();
  ASSERT_EQ(Panel->cbIncludeVerticalMetrics->isChecked(), vertical);
  const int undos = Undos();
  Panel->cbIncludeVerticalMetrics->click();
  EXPECT_EQ(Doc().IncludesVertical(), !vertical);
  EXPECT_EQ(Undos(), undos);
  EXPECT_EQ(told, 1);
  Panel->SetData(nullptr);
  // The type is spelled out because the list mixes check boxes and push buttons, from which no
  // common pointer type can be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{Panel->cbUseTypoMetrics, Panel->cbIncludeVerticalMetrics,
                                                    Panel->btnCalculateMetrics, Panel->btnCalculateRecommendedSizes})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

namespace {

TCombinedPanose CombinedOf(std::initializer_list<TPanose> aPanoses) {
  // Init() comes before the first Add(). Adding several values merges them, and digits that differ
  // end up as undecided, which the panel shows as an empty choice.
  TCombinedPanose combined;
  combined.Init();
  for (const TPanose& panose : aPanoses) combined.Add(panose);
  return combined;
}

std::string Labels(const TFontPropertiesFrame& aPanel) {
  std::string s;
  for (QLabel* label : aPanel.lblP) s += label->text().toStdString() + ";";
  return s;
}

}  // namespace

TEST_F(FontWidePanel, PanoseShowsItsDigitsInEitherNotationAndItsKindsNames) {
  const TSavedSorts saved;
  const bool hex = AppSettings().PanoseValueHexadecimal;
  AppSettings().PanoseValueHexadecimal = false;
  // The panel from SetUp() was built under whatever setting was in force, so a new one is made
  // after switching to decimal.
  Panel = std::make_unique<TFontPropertiesFrame>();
  Panel->Initialize();
  Panel->SetData(&Tracker);
  const TPanose text{2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
  Panel->ShowPanose(CombinedOf({text}));
  EXPECT_EQ(Panel->edInstancePanose->text(), QStringLiteral("2-11-6-4-2-2-2-2-2-4"));
  EXPECT_EQ(Labels(*Panel), "Family Kind;Serif Style;Weight;Proportion;Contrast;Stroke Variation;Arm Style;Letterform;"
                            "Midline;X-height;");
  EXPECT_EQ(Panel->cbPanose[0]->currentText(), QStringLiteral("2 - Latin Text"));
  EXPECT_EQ(Panel->cbPanose[1]->currentText(), QStringLiteral("11 - Normal Sans"));
  // The boxes list the values from 0 up, so an item's index is its digit: six family kinds are 0
  // to 5 and sixteen serif styles 0 to 15.
  EXPECT_EQ(Panel->cbPanose[0]->count(), 6);
  EXPECT_EQ(Panel->cbPanose[1]->count(), 16);
  // Hexadecimal display, kept for the next start.
  Panel->cbHex->click();
  EXPECT_TRUE(AppSettings().PanoseValueHexadecimal);
  // Shown again after the switch, the same digits change only in notation, in the text and in the
  // list entries alike: 11 becomes "b".
  Panel->ShowPanose(CombinedOf({text}));
  EXPECT_EQ(Panel->edInstancePanose->text(), QStringLiteral("2-b-6-4-2-2-2-2-2-4"));
  EXPECT_EQ(Panel->cbPanose[1]->currentText(), QStringLiteral("b - Normal Sans"));
  // Typed in hexadecimal: "b" is 11; a part of 300 and a part that is no number are 0.
  Panel->edInstancePanose->setText(QStringLiteral("2-b-6-4-2-2-2-2-2-4"));
  TChangedFontData data;
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->edInstancePanose, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpInstancePanose);
  EXPECT_TRUE(data.ValuePanose == text);
  // Four parts for ten digits: 12c is 300, too large for a digit's byte, and zz is no hexadecimal
  // number, so both become 0. The six missing parts are 0 too, and the text is still accepted.
  Panel->edInstancePanose->setText(QStringLiteral("12c-2-zz-4"));
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->edInstancePanose, data));
  EXPECT_TRUE((data.ValuePanose == TPanose{0, 2, 0, 4, 0, 0, 0, 0, 0, 0})) << "0x12c is 300";
  Panel->edInstancePanose->setText(QStringLiteral("  "));
  EXPECT_FALSE(Panel->DetermineChangedFontData(Panel->edInstancePanose, data)) << "an empty text commits nothing";
  // Another family kind relabels the nine boxes.
  Panel->ShowPanose(CombinedOf({TPanose{3, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(Labels(*Panel), "Family Kind;Tool Kind;Weight;Spacing;Aspect Ratio;Contrast;Topology;Form;Finials;X-ascent;");
  Panel->cbPanose[0]->setCurrentIndex(4);
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->cbPanose[0], data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpInstancePanoseField);
  // The index sent counts from 1, so box 0 sends 1; the value is the chosen digit.
  EXPECT_EQ(data.Index, 1);
  EXPECT_EQ(data.ValueInteger, 4);
  // Differing instances: the text empty with the hint, differing digits unselected.
  Panel->ShowPanose(CombinedOf({TPanose{2, 1, 0, 0, 0, 0, 0, 0, 0, 0}, TPanose{2, 3, 0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(Panel->edInstancePanose->text(), QString());
  EXPECT_EQ(Panel->edInstancePanose->placeholderText(), QStringLiteral("Multiple"));
  EXPECT_EQ(Panel->cbPanose[0]->currentIndex(), 2);
  EXPECT_EQ(Panel->cbPanose[1]->currentIndex(), -1);
  EXPECT_FALSE(Panel->DetermineChangedFontData(Panel->cbPanose[1], data)) << "nothing selected, nothing sent";
  AppSettings().PanoseValueHexadecimal = hex;
}

TEST_F(FontWidePanel, TheFamilyClassShowsItsSubclassesAndMiscellaneousStandsFor15) {
  auto pair = [](std::initializer_list<std::pair<int, int>> aValues) {
    TCombinedPair p;
    p.Init();
    for (auto [main, sub] : aValues) p.Add(main, sub);
    return p;
  };
  Panel->ShowFamilyClass(pair({{1, 15}}));
  EXPECT_EQ(Panel->cbFontFamilyClass->currentText(), QStringLiteral("OldStyle Serifs"));
  EXPECT_EQ(Panel->cbFontFamilySubclass->currentText(), QStringLiteral("Miscellaneous"));
  // With ten entries, 15 can't be a list index. The panel has to translate Miscellaneous to 15
  // when it commits and back when it shows, which the values below check.
  EXPECT_EQ(Panel->cbFontFamilySubclass->count(), 10);
  TChangedFontData data;
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->cbFontFamilySubclass, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpInstanceFamilyClassification);
  EXPECT_EQ(data.ValueRanges[0], 1);
  EXPECT_EQ(data.ValueRanges[1], 15);
  Panel->ShowFamilyClass(pair({{8, 5}}));
  EXPECT_EQ(Panel->cbFontFamilySubclass->currentText(), QStringLiteral("Neo-grotesque Gothic"));
  // Differing classes: "Multiple", the subclass box off.
  Panel->ShowFamilyClass(pair({{1, 2}, {8, 2}}));
  EXPECT_EQ(Panel->cbFontFamilyClass->currentIndex(), -1);
  EXPECT_EQ(Panel->cbFontFamilyClass->placeholderText(), QStringLiteral("Multiple"));
  EXPECT_TRUE(Panel->cbFontFamilyClass->isEnabled());
  EXPECT_FALSE(Panel->cbFontFamilySubclass->isEnabled());
  EXPECT_FALSE(Panel->DetermineChangedFontData(Panel->cbFontFamilyClass, data)) << "no class, nothing sent";
  // One class, differing subclasses.
  Panel->ShowFamilyClass(pair({{5, 1}, {5, 3}}));
  EXPECT_EQ(Panel->cbFontFamilyClass->currentText(), QStringLiteral("Slab Serifs"));
  EXPECT_TRUE(Panel->cbFontFamilySubclass->isEnabled());
  EXPECT_EQ(Panel->cbFontFamilySubclass->currentIndex(), -1);
  EXPECT_EQ(Panel->cbFontFamilySubclass->placeholderText(), QStringLiteral("Multiple"));
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->cbFontFamilyClass, data));
  // A commit from the class box leaves the subclass out, marked by -1, and so doesn't send the
  // undecided subclass as if it were chosen.
  EXPECT_EQ(data.ValueRanges[1], -1) << "the class alone";
  // A pair that got neither Init() nor Add() stands for no instances, unlike differing ones: here
  // the class box itself is disabled.
  Panel->ShowFamilyClass(TCombinedPair());
  EXPECT_FALSE(Panel->cbFontFamilyClass->isEnabled());
}

TEST_F(FontWidePanel, AClassificationCommitIsOneStepOnTheSelectedInstances) {
  TVarInstances& instances = Doc().VarInstances();
  if (instances.Count() == 0) instances.AddInstance();
  // Selects the first instance alone, since the commit applies to the selected instances.
  for (int i = 0; i < instances.Count(); ++i) instances.Items(i)->SetSelected(i == 0);
  Manager().UndoRedoRepeat().Clear();
  Refresh();
  ASSERT_TRUE(Panel->cbFontFamilyClass->isEnabled());
  Panel->cbFontFamilyClass->setCurrentIndex(1);
  Panel->cbFontFamilySubclass->clear();
  Panel->ShowFamilyClass([] {
    TCombinedPair p;
    p.Init();
    p.Add(1, 15);
    return p;
  }());
  TChangedFontData data;
  ASSERT_TRUE(Panel->DetermineChangedFontData(Panel->cbFontFamilySubclass, data));
  // Set after the data was taken and before the step starts, so the commit has a known value to
  // change and the undo has to bring back 0.
  instances.Items(0)->FamilyClass = 0;
  ExpectOneStep([&] { TFontCommands(Manager()).ActionFontPropertyChange(data); });
  // The class sits in the high byte and the subclass in the low byte: 1 * 256 + 15 = 271.
  EXPECT_EQ(instances.Items(0)->FamilyClass, 1 * 256 + 15);
  // The command went past the combo box, so this text comes from the refill at the end of
  // ExpectOneStep().
  EXPECT_EQ(Panel->cbFontFamilySubclass->currentText(), QStringLiteral("Miscellaneous")) << "shown back";
}

TEST_F(FontWidePanel, ASlopeTypedAsRunOverRiseStandsForItsAngle) {
  // The box and label belong to no panel; the methods below work on whatever pair they are given.
  QLineEdit box;
  QLabel label;
  // The units per em limit how large the two terms of a suggested slope may be, so the expected
  // pairs depend on this value.
  ASSERT_EQ(Doc().GlobalMetrics().fUnitsPerEm, 2048);
  const struct {
    const char* Typed;
    const char* Label;
  } cases[] = {
      {"213/1000", "-12.02431"},  // while typing: the slope's angle
      {"-12", "281 / 1322"},      // an angle: its best pair with terms up to 2048
      {"0", ""},                  // upright
      {"70", ""},                 // steeper than 60 degrees counts as upright
      {"abc", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    box.setText(QString::fromLatin1(c.Typed));
    Panel->ShowSlopeOfText(box, label);
    EXPECT_EQ(label.text(), QString::fromLatin1(c.Label));
  }
  // The same -12 gave a pair above, so the empty label can come only from the box being disabled.
  box.setEnabled(false);
  box.setText(QStringLiteral("-12"));
  Panel->ShowSlopeOfNumberBox(box, label);
  EXPECT_EQ(label.text(), QString()) << "a disabled box shows no pair";
  // At 1000 units per em.
  Doc().GlobalMetrics().fUnitsPerEm = 1000;
  Panel->ShowSlopePair(-12, label);
  EXPECT_EQ(label.text(), QStringLiteral("193 / 908"));
  // Evaluation turns the slope into its angle, five decimals.
  box.setEnabled(true);
  box.setText(QStringLiteral("1/5"));
  double value = 0;
  ASSERT_TRUE(TFontPropertiesFrame::SlopeBoxValue(box, value));
  EXPECT_NEAR(value, -11.309932474, 1e-9);
  // Rewrites the text in place. From here on the box holds a rounded angle and no slope, so the
  // next reading gives exactly -11.30993 and not the longer value from before.
  TFontPropertiesFrame::EvaluateSlopeText(box);
  EXPECT_EQ(box.text(), QStringLiteral("-11.30993"));
  ASSERT_TRUE(TFontPropertiesFrame::SlopeBoxValue(box, value));
  EXPECT_EQ(value, -11.30993);
  // A slope with an unreadable term is refused as a whole; the 5 isn't taken as a value on its
  // own.
  box.setText(QStringLiteral("x/5"));
  EXPECT_FALSE(TFontPropertiesFrame::SlopeBoxValue(box, value));
}

TEST_F(FontWidePanel, TheAxisNamesInAxisOrder) {
  // Starts with an entry so that the empty result proves the list is cleared first, even when
  // there is no axis to put in.
  QStringList names{QStringLiteral("stale")};
  Panel->FillAxisNames(names);
  EXPECT_TRUE(names.isEmpty()) << "a static font has no axes";
  EXPECT_FALSE(Panel->btnAxisValuesAdd->isEnabled()) << "no axis to give a value";
  EXPECT_FALSE(Panel->btnAxisValuesGenerate->isEnabled());
  EXPECT_EQ(Panel->pcFontProperties->tabText(1), QStringLiteral("0 Axes"));
  for (const char* name : {"Weight", "Width"})
    Doc().VariationAxes().AddVariationAxis()->Names.SetDefaultName(QString::fromLatin1(name));
  // Works without a Refresh() after the axes were added: the names are read from the document at
  // the time of the call.
  Panel->FillAxisNames(names);
  EXPECT_EQ(names, (QStringList{QStringLiteral("Weight"), QStringLiteral("Width")}));
  Panel->SetData(nullptr);
  // The list still holds Weight and Width here, so without a document the method must empty it too
  // and not just return.
  Panel->FillAxisNames(names);
  EXPECT_TRUE(names.isEmpty());
}

TEST_F(FontWidePanel, AStaticOneMasterFontOffersNoMasterToAdd) {
  EXPECT_EQ(Panel->pcFontProperties->tabText(2), QStringLiteral("1 Master"));
  EXPECT_FALSE(Panel->btnMastersAdd->isEnabled());
  Doc().FontMasters().DefaultMaster()->SetSelected(true);
  Refresh();
  // The delete action stays off even though a master is selected, because it is the default one;
  // making it the default again is pointless as well.
  EXPECT_FALSE(Panel->acMastersDelete->isEnabled()) << "the default master stays";
  EXPECT_FALSE(Panel->acMastersSetAsDefault->isEnabled());
  EXPECT_EQ(Panel->MasterMetricBox(TUniversalFontProperty::ufpMasterTypoAscender)->text(),
            QString::number(Doc().FontMasters().DefaultMaster()->Metrics().TypoAscender));
  // A global axis does not make the font variable.
  Doc().VariationAxes().AddVariationAxis()->axisUsed = false;
  Refresh();
  EXPECT_FALSE(Panel->btnMastersAdd->isEnabled());
}

TEST_F(FontWidePanel, AStaticFontKeepsItsOneInstance) {
  TVarInstances& instances = Doc().VarInstances();
  // The two disabled buttons below depend on exactly one instance: a static font can't get a
  // second through the panel, nor lose its only one.
  ASSERT_EQ(instances.Count(), 1);
  EXPECT_FALSE(Panel->acInstancesAdd->isEnabled()) << "it has its instance";
  EXPECT_FALSE(Panel->acInstancesDelete->isEnabled()) << "the only one";
  EXPECT_FALSE(Panel->acInstancesGenerate->isEnabled());
  // A global axis does not make the font variable.
  Doc().VariationAxes().AddVariationAxis()->axisUsed = false;
  Refresh();
  EXPECT_FALSE(Panel->acInstancesAdd->isEnabled());
  EXPECT_FALSE(Panel->acInstancesGenerate->isEnabled());
  // Added straight to the document, past the disabled action, to reach the state in which deleting
  // is allowed.
  instances.AddInstance();
  Refresh();
  EXPECT_TRUE(Panel->acInstancesDelete->isEnabled()) << "more than one";
  while (instances.Count() > 0) instances.Delete(0);
  Refresh();
  // With no instance left, the static font may get its one back. The unused axis is still present
  // and has no part in this.
  EXPECT_TRUE(Panel->acInstancesAdd->isEnabled()) << "none left";
}
