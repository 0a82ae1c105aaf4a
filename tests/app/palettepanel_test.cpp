// The palette panel in the main window over the COLR font of the colour
// import tests: it follows a glyph window in colour mode, and the entry
// picked there is the one the glyph window's paint bucket uses.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "app/apptest.h"
#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "app/panelwindowtest.h"
#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "overview/fontwindow.h"
#include "panels/colorgrid.h"
#include "panels/frames.palette.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

namespace qm {
namespace {

// Opens the main window on a generated colour font and follows palette picks out of the panel:
// first into the font container alone, then, once a glyph window is in colour mode, into that
// window's selected entry and mode. The test is one sequence in which later checks build on
// earlier picks. Manager() and P() look their objects up on each call, so they need the window
// that SetUp opens.
struct PalettePanelInMainWindow : qmtest::TPanelWindowTest {
  void SetUp() override {
    StartSettings();
    const QString colr = qmtest::TestOutputPath(QStringLiteral("colr.ttf"));
    const QString svg = qmtest::TestOutputPath(QStringLiteral("svg.ttf"));
    QString skip;
    qmtest::RunFixtureScript(QStringLiteral("make_color_fonts.py"), {colr, svg}, skip);
    // Skips when the script gives a reason or has left no font. GTEST_SKIP returns from SetUp, so
    // no window is opened on a missing file.
    if (!skip.isEmpty() || !QFileInfo::exists(colr))
      GTEST_SKIP() << "make_color_fonts.py made no font: " << skip.toStdString();
    OpenWindow(colr, 1200, 900, QStringLiteral("dpPalette"));
  }
  TTrueTypeFontManager& Manager() const { return *Form->ActiveFontPanel()->Frame().FontManager(); }
  TFramePalette& P() const { return *Form->CommandState().Palette; }
};

}  // namespace

TEST_F(PalettePanelInMainWindow, AnEntryPickedInAColourGlyphWindowIsThePaintBucketsEntry) {
  EXPECT_TRUE(Form->Panel(QStringLiteral("dpPalette"))->isAncestorOf(&P()));
  EXPECT_EQ(P().Manager(), &Manager()) << "the font window's font";
  EXPECT_EQ(P().cmbPalettes->count(), 2);
  TColorGrid& grid = *P().fColorGrid;
  // Row 2 of the grid is palette entry 2. visualRect is in viewport coordinates, so the click goes
  // to the viewport and not to the grid.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 0)).center());
  EXPECT_EQ(Manager().FontContainer().ColorPaletteEntryIndex(), 2) << "picked in the font window";
  EXPECT_FALSE(Form->ToolButton(QStringLiteral("btnPaintBucket"))->isChecked()) << "no glyph window: no bucket";
  EXPECT_TRUE(P().fColorGrid->Highlights().IsEmpty());
  TFontContainer& font = Manager().FontContainer();
  TFrameGlyph* opened = OpenGlyphWindow(font.Items(font.GlyphIndexByCodepoint(U'A')));
  ASSERT_NE(opened, nullptr);
  TFrameGlyph& glyph = *opened;
  glyph.ControllerGlyph().SetSelectionMode(TElementSelectionMode::smColorCOLR);
  ASSERT_TRUE(glyph.ControllerGlyph().InColorEditMode());
  // The mode was set on the controller directly, so the panel is refreshed explicitly before its
  // highlights are read.
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  // 0xFFFF is the text foreground colour and not a row of the palette, the same value that
  // pressing pnlForeground selects below.
  EXPECT_EQ(P().fColorGrid->Highlights().Values(), (std::vector<int32_t>{0, 2, 0xFFFF})) << "glyph A's colour layers";

  // Entry 1 differs from the 2 picked earlier, so the new selection can only come from this click.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(1, 0)).center());
  EXPECT_EQ(P().SelectedIndex(), 1);
  EXPECT_EQ(glyph.GetSelectedPaletteIndex(), 1);
  EXPECT_EQ(glyph.ControllerGlyph().GlyphMode(), TGlyphMode::GM_PaintBucket) << "the pick takes up the paint bucket";
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 0)).center());
  EXPECT_EQ(glyph.GetSelectedPaletteIndex(), 2);
  EXPECT_EQ(glyph.ControllerGlyph().GlyphMode(), TGlyphMode::GM_PaintBucket) << "a second pick keeps it";
  EXPECT_TRUE(Form->ToolButton(QStringLiteral("btnPaintBucket"))->isChecked());
  // Only a press is sent, without a release, and that alone has to select the foreground.
  QTest::mousePress(P().pnlForeground, Qt::LeftButton);
  EXPECT_EQ(glyph.GetSelectedPaletteIndex(), 0xFFFF);
  // The grid's last pick was entry 2, and a refresh must not bring it back over the foreground.
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  EXPECT_EQ(glyph.GetSelectedPaletteIndex(), 0xFFFF) << "a refresh keeps the foreground";
}

}  // namespace qm
