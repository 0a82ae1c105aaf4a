// The palette panel over the COLR font of the colour import tests (palette 0:
// 0x80302010, opaque red, opaque blue; palette 1 other colours; glyph A's
// three colour layers use entries 0, 2 and the foreground), the colour grid
// drawn against a picture made from the cell rules, and the colour button.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "panels/colorgrid.h"
#include "panels/frames.palette.h"
#include "support/actionharness.h"
#include "support/imagecompare.h"
#include "support/testsupport.h"
#include "uicommon/colorbutton.h"
#include "uicommon/colordialog.h"

using namespace qm;
using namespace qmtest;

namespace {

// Each test gets a fresh document and panel. The two are joined only by SetState, so a test that
// changes the document directly calls Refresh before it reads the panel. What the panel reports
// through its handlers is collected in Warnings and Picks.
class PalettePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString colr = TestOutputPath(QStringLiteral("colr.ttf"));
    const QString svg = TestOutputPath(QStringLiteral("svg.ttf"));
    QString skip;
    // The script is given both output paths, but only the COLR font is opened here. If that font
    // cannot be opened, the test is skipped with the text in skip as its reason, not failed.
    RunFixtureScript(QStringLiteral("make_color_fonts.py"), {colr, svg}, skip);
    if (!h.OpenFont(colr, skip)) GTEST_SKIP() << skip.toStdString();
    A = h.Glyph(QStringLiteral("A"));
    // A fatal assertion in SetUp keeps the test body from running, so the tests may use A and the
    // second palette without checking them again.
    ASSERT_NE(A, nullptr);
    ASSERT_EQ(h.Doc().Palettes().Count(), 2);
    Panel.reset(TBVBaseFrame::Make<TFramePalette>());
    Panel->resize(260, 420);
    // The handlers are attached before the first Refresh, so anything reported while the panel is
    // filled is recorded too. Tests that expect empty Warnings, or exactly one pick, depend on
    // this.
    Panel->OnWarning = [this](const QString& aText) { Warnings << aText; };
    Panel->OnPaletteColorIndexChanged = [this](int32_t aIndex) { Picks << aIndex; };
    // The chosen palette and entry belong to the document, not to the panel. Setting both to 0
    // makes 0x80302010 the starting colour of each test.
    h.Doc().SetColorPaletteIndex(0);
    h.Doc().SetColorPaletteEntryIndex(0);
    Refresh();
  }
  // What the main window does after every change of the document.
  void Refresh(TGlyphContainer* aHighlight = nullptr) { Panel->SetState(&h.Manager, aHighlight); }
  int Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }
  // Reads the stored colour from the document, whereas WorkingColor is what the panel's editor
  // holds. Comparing the two shows whether an edit has been applied yet.
  TAlphaColor Entry(int aPalette, int aIndex) { return h.Doc().Palettes()[aPalette]->Items(aIndex); }
  // The button's click, the document bytes before and after, undo restoring them.
  void ExpectOneStep(const std::function<void()>& aEdit) {
    // The whole font is compared as bytes, so an undo that leaves some other part of the document
    // changed is noticed as well.
    const QByteArray before = h.FontBytes();
    const int undos = Undos();
    aEdit();
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_NE(h.FontBytes(), before);
    h.Manager.PerformUndo();
    EXPECT_EQ(h.FontBytes(), before) << "undo restores the document";
    // The redo leaves the edit in place, because callers go on to check its result. The panel gets
    // no Refresh here, so what it shows afterwards comes from the click itself or from a later
    // Refresh by the caller.
    h.Manager.PerformRedo();
  }

  // Members are destroyed in reverse order, so Panel goes before h, whose Manager it was given in
  // SetState. Keep h declared above Panel.
  TActionHarness h;
  TGlyphContainer* A = nullptr;
  std::unique_ptr<TFramePalette> Panel;
  QStringList Warnings;
  QList<int32_t> Picks;
};

}  // namespace

TEST(HexColor, PrefixesAndCaseAreAcceptedAndOtherTextsRefused) {
  // Accepted text is exactly six hex digits after at most one prefix. "0F0" is too short,
  // "#00FF000" has seven digits and "$#00FF00" has two prefixes. "#-0FF00" has six characters
  // after the prefix, but a sign is no digit.
  const struct {
    const char* Text;
    bool Parses;
  } cases[] = {{"#00FF00", true}, {"$00ff00", true}, {"0x00FF00", true}, {"0X00ff00", true}, {"00ff00", true},
               {"0F0", false},    {"#0F0", false},   {"", false},         {"#00FF0G", false}, {"#00FF000", false},
               {"$#00FF00", false}, {"0x", false},   {"#-0FF00", false},  {" 00ff00", false}};
  for (const auto& c : cases) {
    // The components start at 1, which is neither 0 nor 0xFF, so a parser that answers true
    // without writing all three fails the check below. For refused text their values are left
    // unchecked.
    uint8_t r = 1, g = 1, b = 1;
    EXPECT_EQ(ParseHexColor(QString::fromLatin1(c.Text), r, g, b), c.Parses) << c.Text;
    if (c.Parses) {
      EXPECT_TRUE(r == 0 && g == 0xFF && b == 0) << c.Text;
    }
  }
}

TEST_F(PalettePanelTest, HexEntriesSetTheWorkingColourKeepingAlphaAndApplyStoresIt) {
  // Colours are written as 0xAARRGGBB: 0x80302010 has alpha 0x80, red 0x30, green 0x20 and blue
  // 0x10. The hex field shows the last three, and alpha has its own box.
  ASSERT_EQ(Entry(0, 0), 0x80302010u);
  EXPECT_EQ(Panel->WorkingColor(), 0x80302010u);
  EXPECT_EQ(Panel->edHexColor->text(), QStringLiteral("#302010"));
  EXPECT_EQ(Panel->seAlpha->value(), 0x80);
  for (const char* text : {"#00FF00", "$00ff00", "0x00FF00", "00ff00"}) {
    // Going back to the old colour first makes each round prove its own text. Without it the
    // working colour would still be green from the round before, and a refused text would pass
    // unnoticed.
    Panel->edHexColor->setText(QStringLiteral("#302010"));
    Panel->edHexColor->setText(QString::fromLatin1(text));
    // The text carries no alpha, so the 0x80 of the entry stays and only the lower three bytes
    // change: 0x80302010 becomes 0x8000FF00.
    EXPECT_EQ(Panel->WorkingColor(), 0x8000FF00u) << text;
    EXPECT_EQ(Panel->trbGreen->value(), 255) << text;
    EXPECT_EQ(Panel->seRed->value(), 0) << text;
    EXPECT_EQ(Panel->Shape1->Brush, QColor(0, 255, 0)) << text;
  }
  Panel->edHexColor->setText(QStringLiteral("0F0"));
  EXPECT_EQ(Panel->WorkingColor(), 0x8000FF00u) << "three digits change nothing";
  EXPECT_EQ(Entry(0, 0), 0x80302010u) << "the document changes only with Apply";
  ExpectOneStep([&] { QTest::mouseClick(Panel->btnApply, Qt::LeftButton); });
  EXPECT_EQ(Entry(0, 0), 0x8000FF00u);
  // Palette 1 has the same green at this entry but with alpha 0xFF, so a store that reached both
  // palettes would show as 0x8000FF00 here.
  EXPECT_EQ(Entry(1, 0), 0xFF00FF00u) << "the other palette keeps its colour";
}

TEST_F(PalettePanelTest, SlidersAndNumberBoxesEditOneComponentEach) {
  // Each step builds on the one before: red 0x30 becomes 0x40, then blue 0x10 becomes 0xEE, then
  // alpha 0x80 becomes 0xFF. The full value is compared each time, so a control that disturbs
  // another component is caught.
  Panel->trbRed->setValue(0x40);
  EXPECT_EQ(Panel->WorkingColor(), 0x80402010u);
  EXPECT_EQ(Panel->seRed->value(), 0x40) << "the number box follows the slider";
  Panel->seBlue->setValue(0xEE);
  EXPECT_EQ(Panel->WorkingColor(), 0x804020EEu);
  EXPECT_EQ(Panel->trbBlue->value(), 0xEE);
  Panel->trbAlpha->setValue(0xFF);
  EXPECT_EQ(Panel->WorkingColor(), 0xFF4020EEu);
  // The field writes lower-case digits after "#", although upper case is accepted when typed. The
  // alpha of 0xFF does not appear in it.
  EXPECT_EQ(Panel->edHexColor->text(), QStringLiteral("#4020ee"));
  EXPECT_EQ(Entry(0, 0), 0x80302010u);
  // The edited 0xFF4020EE was never applied, and switching the palette drops it: the editor now
  // shows entry 0 of palette 1.
  Panel->cmbPalettes->setCurrentIndex(1);
  EXPECT_EQ(h.Doc().ColorPaletteIndex(), 1) << "the combo chooses the document's palette";
  EXPECT_EQ(Panel->WorkingColor(), 0xFF00FF00u) << "another palette reloads the entry";
  EXPECT_EQ(Undos(), 0) << "choosing a palette or entry is no undo step";
}

TEST_F(PalettePanelTest, NoActiveFontDisablesEveryArea) {
  // The harness keeps its font open; only the panel is told that there is none. Undos() can
  // therefore still count an edit that slips through the click on Apply below.
  Panel->SetState(nullptr, nullptr);
  // A braced list in a range-for needs one element type, hence the casts of the group boxes to
  // QWidget*.
  for (QWidget* area : {Panel->pnlPreviewTop, static_cast<QWidget*>(Panel->gbColor),
                        static_cast<QWidget*>(Panel->gbEntries)})
    EXPECT_FALSE(area->isEnabled()) << area->objectName().toStdString();
  EXPECT_FALSE(Panel->cmbPalettes->isEnabled());
  EXPECT_FALSE(Panel->btnApply->isEnabled());
  EXPECT_EQ(Panel->SelectedIndex(), -1);
  EXPECT_EQ(Panel->Shape1->Brush, QApplication::palette(Panel.get()).color(QPalette::Button));
  for (QSlider* slider : {Panel->trbRed, Panel->trbGreen, Panel->trbBlue, Panel->trbAlpha}) EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(Panel->seAlpha->value(), 0);
  EXPECT_TRUE(Panel->edHexColor->text().isEmpty());
  EXPECT_EQ(Panel->cmbPalettes->count(), 0);
  EXPECT_EQ(Panel->fColorGrid->model()->rowCount(), 0);
  QTest::mouseClick(Panel->btnApply, Qt::LeftButton);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(PalettePanelTest, AStyleChangeGivesTheGridTheButtonFace) {
  // Called before Refresh on purpose: the colour has to be set by the style change and must then
  // survive SetState, which is checked next.
  Panel->StyleChanged();
  const QColor face = QApplication::palette(Panel.get()).color(QPalette::Button);
  EXPECT_EQ(Panel->fColorGrid->palette().color(QPalette::Base), face);
  Refresh();
  EXPECT_EQ(Panel->fColorGrid->palette().color(QPalette::Base), face) << "switching the areas on keeps it";
  // The panel has to be shown and its events processed before the grab, so that the layout has
  // given the viewport its real size.
  Panel->show();
  QApplication::processEvents();
  // Below the three cells of the palette the grid shows its background.
  const QImage shot = Panel->fColorGrid->viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(5, shot.height() - 3), face);
}

TEST_F(PalettePanelTest, TheForegroundShowsItsNoteInPlaceOfTheSliders) {
  // isVisible is true only when the parents are visible too, so the checks of Panel1 and Panel2
  // need a shown panel.
  Panel->show();
  QApplication::processEvents();
  EXPECT_TRUE(Panel->Panel1->isVisible());
  EXPECT_FALSE(Panel->Panel2->isVisible());
  EXPECT_TRUE(Panel->btnDeleteColor->isEnabled());
  EXPECT_EQ(Panel->shpForegroundInner->Pen, QColor(0, 0, 0)) << "the pen is the foreground colour itself";
  // A press without a release is enough, so the foreground is chosen on mouse down.
  QTest::mousePress(Panel->pnlForeground, Qt::LeftButton);
  EXPECT_EQ(Panel->SelectedIndex(), kForegroundPaletteEntry);
  EXPECT_EQ(Picks, QList<int32_t>{kForegroundPaletteEntry});
  // The grid has no cell for the foreground, so its own selection becomes -1 while the panel's
  // SelectedIndex holds the special value.
  EXPECT_EQ(Panel->fColorGrid->SelectedEntry(), -1) << "the grid's selection is cleared";
  EXPECT_FALSE(Panel->Panel1->isVisible());
  EXPECT_TRUE(Panel->Panel2->isVisible());
  EXPECT_EQ(Panel->lblForegroundInfo->text(),
            QStringLiteral("The foreground color is a special color that is determined by the host application."));
  EXPECT_FALSE(Panel->btnDeleteColor->isEnabled());
  EXPECT_EQ(Panel->shpForegroundInner->Pen, QColor(255, 255, 255)) << "the contrast of black";
  // The editor takes the foreground of the shown palette, which in this font equals the default.
  EXPECT_EQ(Panel->WorkingColor(), TFontPalette::kDefaultForeground);
  QTest::mouseClick(Panel->btnApply, Qt::LeftButton);
  QTest::mouseClick(Panel->btnDeleteColor, Qt::LeftButton);
  EXPECT_EQ(Undos(), 0) << "the foreground is no entry to store or delete";
  Refresh();
  EXPECT_EQ(Panel->SelectedIndex(), kForegroundPaletteEntry) << "a refresh keeps the foreground";
}

TEST_F(PalettePanelTest, PickingAndClearingGridEntries) {
  Panel->show();
  QApplication::processEvents();
  TColorGrid& grid = *Panel->fColorGrid;
  // The rectangle is used again for the third click. That works because picking an entry neither
  // moves nor removes cells.
  const QRect cell = grid.visualRect(grid.model()->index(2, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Panel->SelectedIndex(), 2);
  EXPECT_EQ(h.Doc().ColorPaletteEntryIndex(), 2);
  EXPECT_EQ(Panel->WorkingColor(), 0xFF0000FFu);
  EXPECT_EQ(Picks, QList<int32_t>{2});
  // Entry 1 lies between two picks of entry 2, so the right click has a selection to change and
  // the left click after it changes it back.
  QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, grid.visualRect(grid.model()->index(1, 0)).center());
  EXPECT_EQ(Panel->SelectedIndex(), 1) << "the right button picks too";
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  // Earlier clicks have filled the list. Emptying it lets the last check see just the one report
  // made by clearing.
  Picks.clear();
  grid.ClearEntrySelection();
  EXPECT_EQ(Panel->SelectedIndex(), 0) << "the document keeps no -1: entry 0";
  EXPECT_TRUE(Panel->btnApply->isEnabled()) << "the editor stays on";
  // Index and colour part here: SelectedIndex is 0, whose stored colour is 0x80302010, while the
  // editor still holds the blue of entry 2. Clearing the selection does not reload the editor.
  EXPECT_EQ(Panel->WorkingColor(), 0xFF0000FFu) << "with the colour it had";
  EXPECT_EQ(Picks, QList<int32_t>{0});
}

TEST_F(PalettePanelTest, AddingAndDeletingEntriesAndPalettes) {
  // The font starts with three colours, so the new one gets index 3 and the count becomes 4.
  ExpectOneStep([&] { QTest::mouseClick(Panel->btnAddColor, Qt::LeftButton); });
  Refresh();
  EXPECT_EQ(h.Doc().PaletteColorsCount(), 4);
  // The index is changed in the document and reaches the grid through Refresh. The new entry is
  // used by no layer of glyph A, so unlike entry 0 further down it can be deleted.
  h.Doc().SetColorPaletteEntryIndex(3);
  Refresh();
  EXPECT_EQ(Panel->fColorGrid->SelectedEntry(), 3);
  ExpectOneStep([&] { QTest::mouseClick(Panel->btnDeleteColor, Qt::LeftButton); });
  EXPECT_EQ(h.Doc().PaletteColorsCount(), 3);
  // With entries 0 to 2 left, index 3 would lie past the end and is brought back to 2. No Refresh
  // comes before these checks, so the delete click itself must update the panel.
  EXPECT_EQ(Panel->SelectedIndex(), 2) << "deleting the last entry selects the new last";
  EXPECT_EQ(Panel->fColorGrid->SelectedEntry(), 2);
  EXPECT_EQ(Panel->WorkingColor(), 0xFF0000FFu);
  // Entry 0 is used by glyph A: the font manager refuses, nothing changes.
  h.Doc().SetColorPaletteEntryIndex(0);
  Refresh();
  const int undos = Undos();
  QTest::mouseClick(Panel->btnDeleteColor, Qt::LeftButton);
  EXPECT_EQ(Undos(), undos);
  EXPECT_EQ(h.Doc().PaletteColorsCount(), 3);

  ExpectOneStep([&] { QTest::mouseClick(Panel->btnAddPalette, Qt::LeftButton); });
  Refresh();
  EXPECT_EQ(Panel->cmbPalettes->count(), 3);
  // The names count from one, the combo's items from zero: item 2 is "Palette 3".
  EXPECT_EQ(Panel->cmbPalettes->itemText(2), QStringLiteral("Palette 3"));
  EXPECT_TRUE(Panel->btnDeletePalette->isEnabled());
  // Without the main window's refresh between them: the panel reads the list again itself.
  QTest::mouseClick(Panel->btnDeletePalette, Qt::LeftButton);
  EXPECT_EQ(Panel->cmbPalettes->count(), 2);
  // The pointers are compared, not the contents. After a deletion the panel must hold the
  // document's current palette and not the one just removed.
  EXPECT_EQ(Panel->Palette(), h.Doc().Palettes()[h.Doc().ColorPaletteIndex()]);
  QTest::mouseClick(Panel->btnDeletePalette, Qt::LeftButton);
  EXPECT_EQ(h.Doc().Palettes().Count(), 1);
  EXPECT_FALSE(Panel->btnDeletePalette->isEnabled()) << "the only palette stays";
  // The count is taken after the deletions, so the click on the disabled button can be compared
  // with it.
  const int kept = Undos();
  QTest::mouseClick(Panel->btnDeletePalette, Qt::LeftButton);
  EXPECT_EQ(h.Doc().Palettes().Count(), 1);
  EXPECT_EQ(Undos(), kept);
}

TEST_F(PalettePanelTest, EqualForegroundAndBackgroundAreStoredWithAWarning) {
  EXPECT_EQ(Panel->btnColorForeground->ColorActive(), clBlack);
  EXPECT_EQ(Panel->btnColorBackground->ColorActive(), clWhite);
  EXPECT_TRUE(Warnings.isEmpty()) << "filling the buttons stores nothing";
  EXPECT_EQ(Undos(), 0);
  // The foreground is still black, so this background differs from it and gives no warning. The
  // button's colour has no alpha, and the palette stores it as opaque: 0xFF102030.
  ExpectOneStep([&] { Panel->btnColorBackground->SetColorActive(MakeRGB(0x10, 0x20, 0x30)); });
  EXPECT_EQ(h.Doc().Palettes()[0]->BackgroundColor(), 0xFF102030u);
  EXPECT_TRUE(Warnings.isEmpty());
  Panel->btnColorForeground->SetColorActive(MakeRGB(0x10, 0x20, 0x30));
  EXPECT_EQ(h.Doc().Palettes()[0]->ForegroundColor(), 0xFF102030u) << "stored all the same";
  // The whole list is compared, so the message must come exactly once for one change.
  EXPECT_EQ(Warnings, QStringList{QStringLiteral("Background and foreground color should not be the same.")});
  EXPECT_EQ(h.Doc().Palettes()[1]->ForegroundColor(), TFontPalette::kDefaultForeground) << "the shown palette only";
}

TEST_F(PalettePanelTest, TheColourLayersOfAGlyphAreHighlighted) {
  ASSERT_EQ(A->ColorGlyphs().Count(), 3);
  Refresh(A);
  EXPECT_EQ(Panel->fColorGrid->Highlights().Values(), (std::vector<int32_t>{0, 2, kForegroundPaletteEntry}))
      << "no layer selected: every layer's entry";
  // The selection lives in the glyph, and the panel learns of it only when Refresh passes the
  // glyph again.
  TElementSelection& selection = A->EditColorGlyphs().Selection();
  // Layer 1 uses entry 2 and layer 0 uses entry 0, so selecting 1 and then 0 gives {2, 0}. The
  // highlights follow the order of selection, not that of the layers.
  selection.AddSelection(1);
  selection.AddSelection(0);
  Refresh(A);
  EXPECT_EQ(Panel->fColorGrid->Highlights().Values(), (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(Panel->SelectedIndex(), 0) << "the entry of the layer selected last";
  EXPECT_EQ(Panel->fColorGrid->SelectedEntry(), 0);
  Refresh(nullptr);
  EXPECT_TRUE(Panel->fColorGrid->Highlights().IsEmpty());
}

TEST_F(PalettePanelTest, SelectColorKeepsTheAlphaAndApplies) {
  // The click on the button does not return until the dialog closes, so the answer must be queued
  // first. The timer fires inside the dialog's own event loop; queued after the click it would
  // come too late.
  QTimer::singleShot(0, Panel->ColorDialog1, [this] {
    Panel->ColorDialog1->setCurrentColor(QColor(0x11, 0x22, 0x33));
    Panel->ColorDialog1->accept();
  });
  ExpectOneStep([&] { QTest::mouseClick(Panel->btnSelectColor, Qt::LeftButton); });
  // The dialog supplies 0x112233 and the entry keeps its alpha of 0x80. No click on Apply is
  // needed.
  EXPECT_EQ(Entry(0, 0), 0x80112233u);
  const int undos = Undos();
  QTimer::singleShot(0, Panel->ColorDialog1, [this] { Panel->ColorDialog1->reject(); });
  QTest::mouseClick(Panel->btnSelectColor, Qt::LeftButton);
  EXPECT_EQ(Undos(), undos) << "Cancel stores nothing";
}

// The grid of 16 entries as tests/fixtures/make_color_grid_png.py draws it.
TEST(ColorGrid, SixteenEntriesMatchThePictureOfTheCellRules) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "the picture is at scale 1";
  TFontPalette palette;
  // The four components run differently over i, so a swapped component or a misplaced cell shows
  // in the picture. Entry 15, for example, gets 240, 15, 43 (555 mod 256) and 225. Changing a
  // formula calls for a new reference picture.
  for (int i = 0; i < 16; ++i)
    palette.Add(MakeAlphaColor(static_cast<uint8_t>((i * 16) % 256), static_cast<uint8_t>(255 - i * 16),
                               static_cast<uint8_t>((i * 37) % 256), static_cast<uint8_t>(i * 15)));
  TColorGrid grid;
  // A scroll bar would take width from the viewport, and fewer than eight cells of 20 pixels would
  // fit in a row.
  grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Icon mode wraps a row that would end on the viewport's edge: one more pixel.
  grid.resize(161, 41);
  grid.SetPalette(&palette);
  const TIntegerList highlights{2, 9};
  grid.SetHighlights(&highlights);
  grid.SelectEntry(5);
  grid.show();
  QApplication::processEvents();
  // Index 9 is the second cell of the second row: 9 = 1 x 8 + 1, so both x and y are 1 x 20.
  EXPECT_EQ(grid.visualRect(grid.model()->index(9, 0)), QRect(20, 20, 20, 20)) << "8 cells to a row";
  // The grab is 160 wide and leaves out the extra column, which is there only for the wrapping.
  const QImage shot = grid.viewport()->grab(QRect(0, 0, 160, 41)).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage expected = QImage(FixturePath(QStringLiteral("panels/colorgrid16.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull());
  // Saved before the comparison, so a failing run leaves its picture for inspection.
  shot.save(OutputPath(QStringLiteral("colorgrid16.png")));
  EXPECT_TRUE(SameWithin(shot, expected, 2));
  // Another palette replaces the cells; none empties the grid.
  grid.SetPalette(nullptr);
  EXPECT_EQ(grid.model()->rowCount(), 0);
  EXPECT_EQ(grid.SelectedEntry(), -1);
}

TEST(ColorButton, DefaultGridAndDialogSetTheActiveColour) {
  TSpTBXColorButton button;
  EXPECT_EQ(button.size(), QSize(43, 21));
  EXPECT_TRUE(button.text().isEmpty());
  const QList<QAction*> items = button.pmColor->actions();
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Default"));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2], button.btnColorPalette);
  EXPECT_TRUE(items[3]->isSeparator());
  EXPECT_EQ(items[4]->text(), QStringLiteral("More Colors..."));
  int changes = 0;
  button.OnChange = [&changes] { ++changes; };
  button.SetColorDefault(MakeRGB(0, 0, 0x80));
  // Setting the default does not change the active colour, so the two still differ and Default
  // stays unchecked.
  EXPECT_FALSE(button.btnColorDefault->isChecked());
  button.SetColorActive(MakeRGB(0, 0, 0x80));
  EXPECT_TRUE(button.btnColorDefault->isChecked()) << "the default colour checks Default";
  EXPECT_EQ(changes, 1);
  button.SetColorActive(MakeRGB(0, 0, 0x80));
  EXPECT_EQ(changes, 1) << "the same colour again tells nothing";
  // A click on the grid's yellow cell (row 4, column 3).
  const int yellow = TColorPaletteItem::IndexOf(MakeRGB(0xFF, 0xFF, 0));
  // Counted from one with eight cells to a row, row 4 and column 3 give 3 x 8 + 2 = 26.
  ASSERT_EQ(yellow, 26);
  // The menu is never opened here, so nothing has laid the grid out. It gets its preferred size
  // first, so that the click falls inside the widget.
  button.ColorPalette->resize(button.ColorPalette->sizeHint());
  QTest::mouseClick(button.ColorPalette, Qt::LeftButton, {}, button.ColorPalette->CellRect(yellow).center());
  EXPECT_EQ(button.ColorActive(), MakeRGB(0xFF, 0xFF, 0));
  EXPECT_FALSE(button.btnColorDefault->isChecked());
  EXPECT_EQ(changes, 2);
  button.btnColorDefault->trigger();
  EXPECT_EQ(button.ColorActive(), MakeRGB(0, 0, 0x80));
  EXPECT_EQ(changes, 3);
  // More Colors... runs the shared colour dialog.
  QTimer::singleShot(0, [] {
    // The test has no pointer to the shared dialog, so it looks through the top-level windows. The
    // visibility check passes over colour dialogs that exist but are not open.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QColorDialog*>(w); dialog != nullptr && dialog->isVisible()) {
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->accept();
      }
  });
  button.btnColorMore->trigger();
  EXPECT_EQ(button.ColorActive(), MakeRGB(0x12, 0x34, 0x56));
  EXPECT_EQ(changes, 4);
}

TEST(ColorButton, TheSwatchIsInsetAndBlendedWhileDisabled) {
  TSpTBXColorButton button;
  button.SetColorActive(MakeRGB(0xFF, 0, 0));
  // For the default size of 43 x 21 this is 21 wide and 11 high, starting at (6, 5).
  EXPECT_EQ(button.SwatchRect(), QRect(6, 5, 43 - 12 - 10, 21 - 10));
  button.show();
  QApplication::processEvents();
  QImage face = button.grab().toImage();
  const QRect swatch = button.SwatchRect();
  EXPECT_EQ(face.pixelColor(swatch.topLeft()), QColor(172, 168, 153)) << "the frame";
  EXPECT_EQ(face.pixelColor(swatch.center()), QColor(255, 0, 0));
  button.setEnabled(false);
  // The Active group is named because the button is disabled by now, and its palette would
  // otherwise answer with the Disabled colour.
  const QColor f = button.palette().color(QPalette::Active, QPalette::Button);
  // The weights 96 and 160 add up to 256. Pure red has no green or blue, so those terms hold the
  // face alone. A face of 240 in each channel would give red (24480 + 38400) / 256 = 245 and 150
  // for the other two.
  const QColor mixed((255 * 96 + f.red() * 160) / 256, (f.green() * 160) / 256, (f.blue() * 160) / 256);
  EXPECT_EQ(button.SwatchColor(), mixed);
  face = button.grab().toImage();
  EXPECT_EQ(face.pixelColor(swatch.center()), mixed);
}

TEST_F(PalettePanelTest, Screenshots) {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  // The scale becomes part of the file name, so a scaled run does not overwrite the pictures of
  // the plain one.
  const QString name = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  Refresh(A);
  Panel->show();
  QApplication::processEvents();
  const QString entries = SaveScreenshot(Panel.get(), QStringLiteral("palette-") + name);
  QTest::mousePress(Panel->pnlForeground, Qt::LeftButton);
  QApplication::processEvents();
  const QString foreground = SaveScreenshot(Panel.get(), QStringLiteral("palette-foreground-") + name);
  ASSERT_FALSE(entries.isEmpty());
  ASSERT_FALSE(foreground.isEmpty());
  // The saved picture is in device pixels and the widget's size in logical ones. At 1.5 the 260 x
  // 420 panel gives 390 x 630.
  EXPECT_EQ(QImage(entries).size(), Panel->size() * Panel->devicePixelRatioF());
  EXPECT_NE(QImage(entries), QImage(foreground)) << "the note replaces the sliders";
}

TEST_F(PalettePanelTest, ScreenshotsAtOneAndAHalf) {
  // The scaled run sets the variable, so this check keeps the test from starting another one from
  // within it.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // The test is named by text, so renaming Screenshots means changing this string too.
  EXPECT_TRUE(PassesAtOneAndAHalf(QStringLiteral("PalettePanelTest.Screenshots")));
}
