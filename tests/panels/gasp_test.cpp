// The gasp ranges of the font properties panel's Hinting section and the
// dialog that inserts or edits one range: what the list shows, when its
// actions are enabled, and that each edit is one undoable step.
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "document/fontcontainer.h"
#include "document/gaspranges.h"
#include "fontdata/fontdata.records.h"
#include "fontmanager/truetypefontmanager.h"
#include "overview/fontwindow.h"
#include "panels/activeforminfo.h"
#include "panels/addgaspfrm.h"
#include "panels/frames.fontproperties.h"
#include "panels/mainwindow.calls.h"
#include "support/actionharness.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Writes the boxes as four digits, lowest behaviour bit first: standard grid-fitting (1), standard
// grey-scale (2), ClearType grid-fitting (4), ClearType smoothing (8). Behaviour 10 is 2 + 8 and
// reads "0101", so the string is the binary number reversed.
std::string Flags(const TAddGaspForm& aForm) {
  std::string s;
  for (const QCheckBox* box : {aForm.cbStandardGridfitting, aForm.cbStandardGrayscale, aForm.cbClearTypeGridfitting,
                               aForm.cbClearTypeSmoothing})
    s += box->isChecked() ? '1' : '0';
  return s;
}

}  // namespace

TEST(AddGaspForm, InsertingAndEditingFillTheBoxesFromTheRange) {
  // Declared outside the blocks because the forms keep a pointer to it; it has to outlive them.
  TGaspRanges ranges;
  {
    TAddGaspForm form;
    form.GaspRanges = &ranges;
    // A non-zero behaviour is set on purpose: the "0000" below shows that an insert starts with
    // clear boxes instead of taking this value over.
    form.RangeGaspBehavior = 15;
    form.Initialize();
    EXPECT_EQ(form.edUpperLimit->text(), QStringLiteral("65535")) << "the first range covers every size";
    EXPECT_FALSE(form.edUpperLimit->isEnabled());
    EXPECT_EQ(Flags(form), "0000");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Insert Range"));
  }
  // Added in ascending order of limit, ending with 65535, so the indexes 0 to 2 in the table below
  // match the order of these calls.
  ranges.AddGaspRange(8, 10);
  ranges.AddGaspRange(17, 5);
  ranges.AddGaspRange(65535, 15);
  {
    TAddGaspForm form;
    form.GaspRanges = &ranges;
    // GaspRangeIndex is left alone, which means insert. With ranges already present the limit is
    // neither forced to 65535 nor locked, unlike in the empty case above.
    form.Initialize();
    EXPECT_EQ(form.edUpperLimit->text(), QStringLiteral("0")) << "an insert keeps the limit the caller left";
    EXPECT_TRUE(form.edUpperLimit->isEnabled());
  }
  // The index 1 row, for example, was added with behaviour 5 = 1 + 4, hence "1010". The last range
  // stays locked at 65535, so the list keeps covering all sizes.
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
  // With a range present the form opens as an ordinary insert whose limit can be edited; an empty
  // list would lock it at 65535.
  ranges.AddGaspRange(65535, 0);
  const struct {
    // Same order as the boxes array below. The first four cases tick one box at a time to pin its
    // bit; the last two check the sum 1 + 2 + 4 + 8 = 15 and the empty value.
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
    QCheckBox* boxes[] = {form.cbStandardGridfitting, form.cbStandardGrayscale, form.cbClearTypeGridfitting,
                          form.cbClearTypeSmoothing};
    for (int i = 0; i < 4; ++i) boxes[i]->setChecked(c.Boxes[i]);
    // Finalize carries the widgets' state back into RangeMaxPPEM and RangeGaspBehavior, so it has
    // to run after the text and boxes are set.
    form.Finalize();
    EXPECT_EQ(form.RangeMaxPPEM, 24);
    EXPECT_EQ(form.RangeGaspBehavior, c.Behavior);
  }
  // Behaviour 15 splits into two columns: bits 1 and 2 make the standard text, bits 4 and 8 the
  // ClearType text. The ampersand appears when both bits of a pair are set, and a pair with
  // neither gives an empty string.
  EXPECT_EQ(TFontPropertiesFrame::GaspStandardText(15), QStringLiteral("Gridfitting & Grayscale"));
  EXPECT_EQ(TFontPropertiesFrame::GaspClearTypeText(15), QStringLiteral("Gridfitting & Smoothing"));
  EXPECT_EQ(TFontPropertiesFrame::GaspStandardText(0), QString());
  EXPECT_EQ(TFontPropertiesFrame::GaspClearTypeText(0), QString());
  EXPECT_EQ(TFontPropertiesFrame::GaspStandardText(2), QStringLiteral("Grayscale"));
  EXPECT_EQ(TFontPropertiesFrame::GaspClearTypeText(4), QStringLiteral("Gridfitting"));
  EXPECT_EQ(TFontPropertiesFrame::GaspClearTypeText(8), QStringLiteral("Smoothing"));
}

namespace {

// Ignores the calls a frame makes to its main window. ModelChanged does nothing here, so the tests
// refill the panel themselves through Refresh.
class TGaspMainWindow : public IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override {}
  void QueueDockPanelClose(QWidget*) override {}
  void ModelChanged(TModelChanges) override {}
};

// DejaVu Sans (gasp 8: grey-scale, 65535: grid-fitting and grey-scale) in a
// font window, the panel following it.
class GaspPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also skips the test body, so Window and Panel may stay null without being
    // used.
    if (!QFileInfo::exists(QString::fromLatin1(qmtest::kDejaVuSans))) GTEST_SKIP() << "fonts-dejavu-core is missing";
    auto manager = std::make_unique<TTrueTypeFontManager>();
    manager->SetUIService(&UI);
    TOpenTypeImporter(manager->FontContainer()).ImportFromFile(QString::fromLatin1(qmtest::kDejaVuSans));
    // Starts the history empty after the import, so the font as loaded is the baseline for the
    // undo counts.
    manager->UndoRedoRepeat().Clear();
    Window = std::make_unique<TDockPanelFont>();
    Window->Frame().SetMainWindow(&Main);
    // Ownership moves to the frame and the local pointer is null from here on; later access goes
    // through Manager().
    Window->Frame().SetFontManager(std::move(manager));
    Window->Frame().Initialize();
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
    Tracker.Invalidate();
    Panel->SetData(&Tracker);
  }
  // Joins the three columns of a row with bars: limit, standard text, ClearType text. Limits are
  // padded to five characters, so 8 appears as four spaces and the digit.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    QTreeWidget& list = *Panel->lvGaspRanges;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = list.topLevelItem(i);
      rows.push_back((item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2)).toStdString());
    }
    return rows;
  }
  // Gives -1 both for no selection and for several selected rows.
  int SelectedRow() {
    const QList<QTreeWidgetItem*> items = Panel->lvGaspRanges->selectedItems();
    return items.size() == 1 ? Panel->lvGaspRanges->indexOfTopLevelItem(items.front()) : -1;
  }
  // Clears first so that exactly one row ends up selected. The row must exist, since the item is
  // used without a null check.
  void SelectRow(int aRow) {
    Panel->lvGaspRanges->clearSelection();
    Panel->lvGaspRanges->topLevelItem(aRow)->setSelected(true);
  }
  // The action as one step whose undo gives the document's bytes back.
  void ExpectOneStep(QAction* aAction) {
    const QByteArray before = qmtest::FontBlockBytes(Doc());
    const int undos = Undos();
    aAction->trigger();
    EXPECT_EQ(Undos(), undos + 1);
    const QByteArray after = qmtest::FontBlockBytes(Doc());
    // Without a real change the undo comparison below would pass trivially.
    EXPECT_NE(after, before);
    Manager().PerformUndo();
    EXPECT_TRUE(qmtest::FontBlockBytes(Doc()) == before) << "undo restores the document";
    // Ends in the redone state, so consecutive calls build on one another's result.
    Manager().PerformRedo();
    EXPECT_TRUE(qmtest::FontBlockBytes(Doc()) == after);
    Refresh();
  }

  // Members are destroyed in reverse order: the panel goes before the tracker it points to, and
  // the window before Main and UI, which it was given by address.
  qmtest::TRecordingUIService UI;
  TGaspMainWindow Main;
  std::unique_ptr<TDockPanelFont> Window;
  TActiveFormInfo Tracker;
  std::unique_ptr<TFontPropertiesFrame> Panel;
};

}  // namespace

TEST_F(GaspPanelTest, TheListShowsEachRangeWithTheSelectedMastersLimits) {
  using Rows = std::vector<std::string>;
  // The local alias Rows hides the member function of that name, hence the explicit this.
  EXPECT_EQ(this->Rows(), (Rows{"    8|Grayscale|", "65535|Gridfitting & Grayscale|"})) << "the default master's";
  EXPECT_EQ(SelectedRow(), 0) << "the first row when none was selected";
  // Row 0 is the fallback selection, so row 1 is needed to show that a refill really keeps the
  // choice.
  SelectRow(1);
  Doc().FontMasters().DefaultMaster()->SetSelected(false);
  Refresh();
  // Limits belong to the masters while the behaviour is shared by them, so the texts remain when
  // the limits go blank.
  EXPECT_EQ(this->Rows(), (Rows{"|Grayscale|", "|Gridfitting & Grayscale|"})) << "no master selected: no limits";
  EXPECT_EQ(SelectedRow(), 1) << "the selection survives a refill";
  Doc().FontMasters().DefaultMaster()->SetSelected(true);
  Refresh();
  for (QAction* a : {Panel->acGaspAdd, Panel->acGaspModify, Panel->acGaspDelete, Panel->acGaspDefault})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  Panel->SetData(nullptr);
  EXPECT_TRUE(this->Rows().empty());
  for (QAction* a : {Panel->acGaspAdd, Panel->acGaspModify, Panel->acGaspDelete, Panel->acGaspDefault})
    EXPECT_FALSE(a->isEnabled()) << "no document: " << a->objectName().toStdString();
}

TEST_F(GaspPanelTest, AddModifyDeleteAndDefaultAreOneStepEach) {
  using Rows = std::vector<std::string>;
  Doc().FontMasters().DefaultMaster()->SetSelected(true);
  Refresh();
  // Cancel: nothing.
  Panel->ExecuteGaspForm = [](TAddGaspForm&) { return false; };
  // Read before the trigger, so a cancelled dialog must leave the count exactly here.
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
  // Asserted rather than expected because the next line indexes the rows. Limit 20 sorts between 8
  // and 65535, which puts the new range at row 1.
  ASSERT_EQ(Doc().GaspRanges().Count(), 3);
  EXPECT_EQ(this->Rows()[1], "   20|Gridfitting & Grayscale|Gridfitting & Smoothing");
  // Modify the middle range in place: no flags.
  SelectRow(1);
  Panel->ExecuteGaspForm = [](TAddGaspForm& aForm) {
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
  EXPECT_EQ(SelectedRow(), 1);
  // Delete the selected range.
  ExpectOneStep(Panel->acGaspDelete);
  EXPECT_EQ(this->Rows(), (Rows{"    8|Grayscale|", "65535|Gridfitting & Grayscale|"}));
  // Default: the set for weight class 400.
  ExpectOneStep(Panel->acGaspDefault);
  // The set replaces the font's own ranges: 8 now has behaviour 10 (2 + 8), 17 has 5 (1 + 4) and
  // 65535 has 15.
  EXPECT_EQ(this->Rows(),
            (Rows{"    8|Grayscale|Smoothing", "   17|Gridfitting|Gridfitting",
                  "65535|Gridfitting & Grayscale|Gridfitting & Smoothing"}));
}

TEST_F(GaspPanelTest, AddIsDisabledAtTenRangesAndEnabledAfterADelete) {
  Panel->ExecuteGaspForm = [](TAddGaspForm& aForm) {
    aForm.edUpperLimit->setText(QStringLiteral("30"));
    return true;
  };
  // The font starts with two ranges, so eight adds reach ten. Repeating the limit 30 still adds a
  // new range, and the loop relies on that to end.
  while (Doc().GaspRanges().Count() < 10) {
    ASSERT_TRUE(Panel->acGaspAdd->isEnabled()) << Doc().GaspRanges().Count();
    Panel->acGaspAdd->trigger();
    // Brings the action's enabled state up to date with the new count before the next check.
    Refresh();
  }
  EXPECT_FALSE(Panel->acGaspAdd->isEnabled());
  const int undos = Undos();
  Panel->acGaspAdd->trigger();
  EXPECT_EQ(Undos(), undos) << "a disabled action does nothing";
  // Row 3 is one of the added ranges at 30, so the closing 65535 range is untouched.
  SelectRow(3);
  Panel->acGaspDelete->trigger();
  Refresh();
  EXPECT_EQ(Doc().GaspRanges().Count(), 9);
  EXPECT_TRUE(Panel->acGaspAdd->isEnabled());
}
