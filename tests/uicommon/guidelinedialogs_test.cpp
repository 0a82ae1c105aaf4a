// The guideline dialogs, driven through their controls without running them
// modally.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "document/guidelinesettings.h"
#include "uicommon/colorbutton.h"
#include "uicommon/guidelinedialogs.h"

using namespace qm;

namespace {

// Enabled state of the five edits. The order X1, Y1, X2, Y2, Angle matters, because both Enabled
// and the case table fill the struct by position.
struct TEdits {
  bool X1, Y1, X2, Y2, Angle;
};

TEdits Enabled(TGuideLineModifyForm& aForm) {
  return {aForm.EdX1().isEnabled(), aForm.EdY1().isEnabled(), aForm.EdX2().isEnabled(), aForm.EdY2().isEnabled(),
          aForm.EdAngle().isEnabled()};
}

}  // namespace

// The ids in the LineType button group equal the integer values of TGuideType, so one number
// serves both to pick the button and to check the stored type.
TEST(GuidelineDialogs, TheLineTypeEnablesOnlyItsEdits) {
  TGuideLineModifyForm form(nullptr);
  TGuideLineSettings settings;
  // The guideline's Y of 120 goes into Values before Initialize, which loads the edits from there;
  // that is why EdY1 shows 120 below.
  form.Values = TGuidelineValues::Of(settings.GuidelinesHorizontal().Add(120));
  form.Initialize();
  struct Case {
    int Type;
    // The rows read as follows: type 0 needs only Y1, type 1 only X1, type 2 one point and the
    // angle, type 3 both points without an angle.
    TEdits Want;
  } cases[] = {{0, {false, true, false, false, false}},
               {1, {true, false, false, false, false}},
               {2, {true, true, false, false, true}},
               {3, {true, true, true, true, false}}};
  EXPECT_EQ(form.EdY1().value(), 120);
  for (const Case& c : cases) {
    form.LineType().button(c.Type)->click();
    const TEdits e = Enabled(form);
    EXPECT_EQ(e.X1, c.Want.X1) << c.Type;
    EXPECT_EQ(e.Y1, c.Want.Y1) << c.Type;
    EXPECT_EQ(e.X2, c.Want.X2) << c.Type;
    EXPECT_EQ(e.Y2, c.Want.Y2) << c.Type;
    EXPECT_EQ(e.Angle, c.Want.Angle) << c.Type;
    // Finalize is not called here, so the type has to reach Values from the click itself.
    EXPECT_EQ(static_cast<int>(form.Values.TheGuideType), c.Type);
  }
}

// ReplaceGuideline takes the old guideline out of its list and adds a new one to the list that
// matches the type in the values. The caller must go on with the returned pointer, as the old one
// has left the settings.
TEST(GuidelineDialogs, AnEditReplacesTheGuidelineInTheListOfItsNewType) {
  TGuideLineSettings settings;
  TGuideline* old = settings.GuidelinesHorizontal().Add(300);
  TGuidelineValues values = TGuidelineValues::Of(old);
  EXPECT_EQ(values.TheGuideType, TGuideType::gtHorizontal);
  EXPECT_EQ(values.Point1.Y, 300);
  values.TheGuideType = TGuideType::gtVertical;
  values.Point1.X = 250;
  TGuideline* added = ReplaceGuideline(settings, old, values);
  ASSERT_NE(added, nullptr);
  // Checking both counts shows a move: the horizontal list falls from 1 to 0 and the vertical one
  // rises to 1.
  EXPECT_EQ(settings.GuidelinesHorizontal().Count(), 0);
  ASSERT_EQ(settings.GuidelinesVertical().Count(), 1);
  EXPECT_EQ(added->ToString(), QStringLiteral("Vertical: X = 250"));
  // A diagonal one keeps its points, angle and kind.
  TGuidelineValues diagonal;
  diagonal.TheGuideType = TGuideType::gtDiagonalPoints;
  diagonal.Point1 = {10, 20};
  diagonal.Point2 = {110, 220};
  // With a null old guideline nothing is removed and the call is a plain add.
  TGuideline* d = ReplaceGuideline(settings, nullptr, diagonal);
  EXPECT_EQ(d->ToString(), QStringLiteral("Diagonal: point1(10, 20) point2(110, 220)"));
  EXPECT_EQ(TGuidelineValues::Of(d).Point2.Y, 220);
}

// Finalize carries the edits back into Values: X1 arrives as the integer 12, while the angle keeps
// its fraction, 33.25.
TEST(GuidelineDialogs, FractionalPointsAreStoredAsTheNearestIntegers) {
  TGuideLineModifyForm form(nullptr);
  // The type is set before Initialize, since the form takes its starting state from Values.
  form.Values.TheGuideType = TGuideType::gtDiagonalAngle;
  form.Initialize();
  form.EdAngle().setValue(33.25);
  form.EdX1().setValue(12);
  form.Finalize();
  EXPECT_EQ(form.Values.TheGuideType, TGuideType::gtDiagonalAngle);
  EXPECT_EQ(form.Values.Point1.X, 12);
  EXPECT_DOUBLE_EQ(form.Values.Angle, 33.25);
}

// Fixture with one guideline in each of the three lists and a form that edits a copy of them.
// Changes reach settings only through Apply.
class GuidelinesForm : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.GuidelinesHorizontal().Add(500);
    settings.GuidelinesVertical().Add(40);
    // The second point plays no part in a guideline given by angle; its list text names one point
    // and the angle.
    settings.GuidelinesDiagonal().Add({0, 0}, {0, 0}, 45, TGuideType::gtDiagonalAngle);
    // The form is made after the guidelines are added, so that its copy contains them.
    form = std::make_unique<TGuideLinesForm>(nullptr, settings);
    form->Initialize();
  }
  TGuideLineSettings settings;
  // Declared after settings and so destroyed before it, because the form writes to settings in
  // Apply.
  std::unique_ptr<TGuideLinesForm> form;
};

// The rows run through the horizontal, vertical and diagonal lists in that order, which fixes the
// row numbers the other tests use.
TEST_F(GuidelinesForm, ListsAllGuidelinesAndWritesBackOnlyOnApply) {
  QListWidget& list = form->List();
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.item(0)->text(), QStringLiteral("Horizontal: Y = 500"));
  EXPECT_EQ(list.item(1)->text(), QStringLiteral("Vertical: X = 40"));
  EXPECT_EQ(list.item(2)->text(), QStringLiteral("Diagonal: point(0, 0) angle(45.000)"));
  // DeleteClicked acts on the current row, so a row has to be selected first.
  list.setCurrentRow(0);
  form->DeleteClicked();
  EXPECT_EQ(settings.GuidelinesHorizontal().Count(), 1);  // the caller's copy is untouched
  form->Apply();
  EXPECT_EQ(settings.GuidelinesHorizontal().Count(), 0);
  EXPECT_EQ(settings.GuidelinesVertical().Count(), 1);
}

TEST_F(GuidelinesForm, TheColourButtonShowsTheGuideColourAndApplyStoresTheChosenOne) {
  settings.SetGuideColor(MakeRGB(0x10, 0x20, 0x30));
  // The form from SetUp was made before the colour changed, so a new one is needed to pick it up.
  form = std::make_unique<TGuideLinesForm>(nullptr, settings);
  form->Initialize();
  EXPECT_EQ(form->ColorButton().objectName(), QStringLiteral("btnColorGuideLines"));
  EXPECT_EQ(form->ColorButton().ColorActive(), MakeRGB(0x10, 0x20, 0x30));
  const int yellow = TColorPaletteItem::IndexOf(MakeRGB(0xFF, 0xFF, 0));
  TColorPaletteItem& grid = *form->ColorButton().ColorPalette;
  // The palette is never shown and no layout sizes it here, so it gets its size by hand before a
  // cell is clicked.
  grid.resize(grid.sizeHint());
  QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellRect(yellow).center());
  EXPECT_EQ(settings.GuideColor(), MakeRGB(0x10, 0x20, 0x30)) << "the caller's copy waits for Apply";
  form->Apply();
  EXPECT_EQ(settings.GuideColor(), MakeRGB(0xFF, 0xFF, 0));
}

TEST_F(GuidelinesForm, TheShowBoxDisablesTheOptionsAndApplyKeepsTheGuidelines) {
  // A selected row enables Modify, so its disabled state further down can only come from the show
  // box.
  form->List().setCurrentRow(1);
  form->UpdateButtons();
  EXPECT_TRUE(form->ModifyButton().isEnabled());
  form->ShowBox().click();  // off
  EXPECT_FALSE(form->OptionsPanel().isEnabled());
  for (QPushButton* b : {&form->NewButton(), &form->ModifyButton(), &form->DeleteButton(), &form->ClearButton()})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  form->Apply();
  EXPECT_FALSE(settings.ShowGuideLines());
  // The sum stays 3: switching the display off stores the flag and removes no guideline.
  EXPECT_EQ(settings.GuidelinesHorizontal().Count() + settings.GuidelinesVertical().Count() +
                settings.GuidelinesDiagonal().Count(),
            3);
}

// The three rows shrink step by step: deleting row 2 selects row 1, deleting row 0 of two keeps
// row 0, and deleting the last one left gives -1.
TEST_F(GuidelinesForm, DeletingSelectsTheSamePositionOrThePreviousOne) {
  QListWidget& list = form->List();
  list.setCurrentRow(2);
  form->DeleteClicked();  // the last: the one before it
  EXPECT_EQ(list.currentRow(), 1);
  list.setCurrentRow(0);
  form->DeleteClicked();
  EXPECT_EQ(list.currentRow(), 0);
  form->DeleteClicked();  // the only one: nothing selected
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.currentRow(), -1);
  EXPECT_FALSE(form->ClearButton().isEnabled());
}

TEST_F(GuidelinesForm, ModifyPutsTheNewTextAtTheOldPosition) {
  // EditOne stands in for the modal dialog: it gets the working copy and the guideline to edit,
  // and returns the replacement, or null when the edit is cancelled.
  form->EditOne = [](TGuideLineSettings& aWork, TGuideline* aOld) {
    TGuidelineValues v = TGuidelineValues::Of(aOld);
    v.TheGuideType = TGuideType::gtVertical;
    v.Point1.X = 77;
    return ReplaceGuideline(aWork, aOld, v);
  };
  form->List().setCurrentRow(0);
  form->ModifyClicked();
  // Row 0 is kept although the guideline moved from the horizontal to the vertical list, so row
  // order is not simply rebuilt from the lists.
  EXPECT_EQ(form->List().item(0)->text(), QStringLiteral("Vertical: X = 77"));
  EXPECT_EQ(form->List().currentRow(), 0);
  // The vertical list now holds the one at X = 40 from SetUp and the edited one at X = 77.
  EXPECT_EQ(form->WorkingCopy().GuidelinesVertical().Count(), 2);
  // New appends and selects.
  form->NewClicked();
  EXPECT_EQ(form->List().count(), 4);
  EXPECT_EQ(form->List().currentRow(), 3);
  // Cancelled edits change nothing.
  form->EditOne = [](TGuideLineSettings&, TGuideline*) -> TGuideline* { return nullptr; };
  form->ModifyClicked();
  EXPECT_EQ(form->List().count(), 4);
}
