// The grid and metric-line dialogs and the glyph draw grid control.
#include <QCheckBox>
#include <QFrame>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "foundation/gui/forms.help.h"
#include "glyphedit/bvcadvancedglyphdrawgrid.h"
#include "glyphedit/glyphedit.colorbutton.h"
#include "glyphedit/gridfrm.h"
#include "glyphedit/metricsfrm.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using namespace qmtest;
using L = TMetricReferenceLine;

// Exercises two dialogs and a grid control through their real widgets. A dialog test fills a
// settings object, builds a form on it, calls Initialize to load the controls, operates them and
// compares the settings after OK or Cancel, so the settings object is the state that both sides
// share. The control test paints into an image and reads back single pixels. The last test runs
// three of the others again at scale 1.5 and opens the screenshots they save, whose names end in
// the scale factor, or in 1 when QT_SCALE_FACTOR is unset or empty.
QString ScaleName() {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

TEST(GridDialogTest, ShowsTheSettingsAndStoresThemOnOkOnly) {
  TGridSettings project;
  project.SetVisible(true);
  project.SetLineColor(MakeRGB(10, 20, 30));
  project.SetLineStyle(1);
  project.SetMinGridUnits(250);
  project.SetMinGridPixel(12);
  project.SetSlanted(true);
  project.SetSnapToGrid(true);
  int changes = 0;
  // Attached after the setters above, so filling the project is not counted and the count stays at
  // 0 until the dialog writes to it.
  project.OnChange = [&](TGridSettings*) { ++changes; };

  TGridForm form(nullptr, project);
  form.Initialize();
  EXPECT_TRUE(form.cbShowGrid->isChecked());
  EXPECT_EQ(form.btnColorGridLines->Color(), MakeRGB(10, 20, 30));
  // Line style 1 belongs to the dots button and 0 to the solid one, as the value stored after OK
  // shows further down.
  EXPECT_FALSE(form.rbSolid->isChecked());
  EXPECT_TRUE(form.rbDots->isChecked());
  EXPECT_EQ(form.edDistanceInUnits->value(), 250);
  EXPECT_EQ(form.edDistanceInPixels->value(), 12);
  EXPECT_TRUE(form.cbSlanted->isChecked());
  EXPECT_TRUE(form.pnlGridOptions->isEnabled());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Grid Options"));
  // The name becomes grid-1 in a plain run and grid-1.5 in the scaled one. The scale test opens
  // the second by its full file name, so a change to this prefix or to the test's name has to be
  // made there too.
  const QString shot = SaveScreenshot(&form, QStringLiteral("grid-") + ScaleName());
  ASSERT_FALSE(shot.isEmpty());
  // A blank or flat grab would hold very few colours; more than four shows that the controls were
  // painted.
  EXPECT_GT(DistinctColors(QImage(shot)), 4);

  // Unchecking "Show grid" disables the panel's controls but keeps their values.
  form.cbShowGrid->click();
  EXPECT_FALSE(form.cbShowGrid->isChecked());
  for (QWidget* control : std::initializer_list<QWidget*>{form.edDistanceInUnits, form.edDistanceInPixels, form.rbSolid,
                                                          form.rbDots, form.btnColorGridLines, form.cbSlanted})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  // A disabled control still holds its value, and OK writes it back: the 250 and 12 below come
  // from disabled boxes.
  EXPECT_EQ(form.edDistanceInUnits->value(), 250);
  // Qt's disabled state blocks user input but not setChecked, so the style can still be switched
  // here, and the exclusive buttons drop the dots.
  form.rbSolid->setChecked(true);
  EXPECT_FALSE(form.rbDots->isChecked());
  EXPECT_EQ(changes, 0) << "nothing reaches the project before OK";

  form.OKButtonClick();
  EXPECT_EQ(changes, 1) << "one change event for the whole copy";
  EXPECT_FALSE(project.Visible());
  EXPECT_EQ(project.LineStyle(), 0);
  EXPECT_EQ(project.MinGridUnits(), 250);
  EXPECT_EQ(project.MinGridPixel(), 12);
  EXPECT_EQ(project.LineColor(), MakeRGB(10, 20, 30));
  EXPECT_TRUE(project.Slanted());
  EXPECT_TRUE(project.SnapToGrid()) << "not edited here, kept";
}

// Covers the limits of the two spin boxes, and a stored style that neither radio button stands
// for.
TEST(GridDialogTest, SpinRangesAndAStyleOfNoButton) {
  TGridSettings project;
  project.SetLineStyle(2);
  TGridForm form(nullptr, project);
  form.Initialize();
  EXPECT_FALSE(form.rbSolid->isChecked());
  EXPECT_FALSE(form.rbDots->isChecked());
  EXPECT_FALSE(form.pnlGridOptions->isEnabled()) << "a hidden grid by default";
  struct Case {
    QSpinBox* box;
    int typed;
    int kept;
  };
  // Units run from 4 to 2500 and pixels from 4 to 50: 3 becomes 4, 9999 becomes 2500 and 51
  // becomes 50, while the upper limits themselves are kept.
  for (const Case& c : {Case{form.edDistanceInUnits, 3, 4}, Case{form.edDistanceInUnits, 2500, 2500},
                        Case{form.edDistanceInUnits, 9999, 2500}, Case{form.edDistanceInPixels, 1, 4},
                        Case{form.edDistanceInPixels, 50, 50}, Case{form.edDistanceInPixels, 51, 50}}) {
    // QSpinBox clamps in setValue, so the bounded value can be read back at once.
    c.box->setValue(c.typed);
    EXPECT_EQ(c.box->value(), c.kept) << c.box->objectName().toStdString() << " " << c.typed;
  }
  form.OKButtonClick();
  // The stored 2 is overwritten with 0 here. The metrics dialog differs: with no button checked it
  // keeps the old style.
  EXPECT_EQ(project.LineStyle(), 0) << "no button checked stores Solid";
  // The boxes hold what the last case of each left behind, 50 pixels and 2500 units, and they are
  // stored although the panel is disabled.
  EXPECT_EQ(project.MinGridPixel(), 50);
  EXPECT_EQ(project.MinGridUnits(), 2500);
}

TEST(GridDialogTest, CancelAndTheColourDialogThroughExecute) {
  TGridSettings project;
  project.SetVisible(true);
  // Stands in for the colour dialog in both runs below: it returns true as if a colour had been
  // accepted and hands back a fixed one.
  TGlyphEditColorButton::SetColorDialogHook([](QWidget*, TColor aDefault, TColor& aColor) {
    EXPECT_EQ(aDefault, MakeRGB(166, 165, 255));
    aColor = MakeRGB(1, 2, 3);
    return true;
  });
  int help = 0;
  SetHelpHook([&](int aTopic) { help = aTopic; });
  // Cancel after changes: the project keeps its values.
  WhenModalShown([](QWidget* aModal) {
    // This runs while ExecuteGridForm is blocked in its modal dialog, so it has to be registered
    // before that call and has to end by closing the form.
    auto* form = qobject_cast<TGridForm*>(aModal);
    ASSERT_NE(form, nullptr);
    form->btnColorGridLines->click();
    EXPECT_EQ(form->btnColorGridLines->Color(), MakeRGB(1, 2, 3));
    form->edDistanceInUnits->setValue(40);
    form->btnHelp->click();
    form->btnCancel->click();
  });
  EXPECT_FALSE(ExecuteGridForm(nullptr, project));
  EXPECT_EQ(help, 189);
  // The 40 typed before Cancel is gone and the project still has its default of 100.
  EXPECT_EQ(project.MinGridUnits(), 100);
  EXPECT_EQ(project.LineColor(), TGridSettings().LineColor());
  // OK stores what was changed.
  WhenModalShown([](QWidget* aModal) {
    auto* form = qobject_cast<TGridForm*>(aModal);
    ASSERT_NE(form, nullptr);
    form->btnColorGridLines->click();
    form->edDistanceInUnits->setValue(40);
    form->btnOK->click();
  });
  EXPECT_TRUE(ExecuteGridForm(nullptr, project));
  EXPECT_EQ(project.MinGridUnits(), 40);
  EXPECT_EQ(project.LineColor(), MakeRGB(1, 2, 3));
  // The hooks outlive this test, and the help hook holds a reference to the local variable help,
  // so both are removed before that variable goes out of scope.
  TGlyphEditColorButton::SetColorDialogHook(nullptr);
  SetHelpHook(nullptr);
}

TEST(MetricsDialogTest, RowsShowTheirLinesInTheirOwnOrder) {
  const QStringList texts = {"Left side bearing", "Right side bearing", "Top side bearing", "Bottom side bearing",
                             "Y-Axis",            "Win Ascent",         "Typo Ascender",    "CapHeight",
                             "x-Height",          "Baseline",           "Typo Descender",   "Win Descent"};
  // Paired with the texts by index. The rows do not follow the enum, whose bottom side bearing
  // comes after the others but sits in row 3, so a row number must not be cast to a line.
  const std::vector<L> lines = {L::mrlLeftSideBearing, L::mrlRightSideBearing, L::mrlTopSideBearing,
                                L::mrlBottomSideBearing, L::mrlYAxis, L::mrlWinAscent, L::mrlTypoAscender,
                                L::mrlCapHeight, L::mrlXHeight, L::mrlBaseLine, L::mrlTypoDescender,
                                L::mrlWinDescent};
  // Each row alone: the dialog shows that row checked and stores that line alone.
  for (int row = 0; row < 12; ++row) {
    TMetricsSettings project;
    // Starting from a set of one line shows a swapped pair of rows at once; with several lines
    // set, a swap could go unnoticed.
    project.SetLines(TMetricReferenceLines{lines[size_t(row)]});
    TMetricsForm form(nullptr, project);
    form.Initialize();
    ASSERT_EQ(form.clbInclude->count(), 12);
    EXPECT_EQ(form.clbInclude->item(row)->text(), texts[row]);
    for (int other = 0; other < 12; ++other)
      EXPECT_EQ(form.clbInclude->item(other)->checkState() == Qt::Checked, other == row) << row << " " << other;
    // Moving the check to the next row moves the stored line with it.
    const int next = (row + 1) % 12;
    // The next row wraps around, so row 11 hands its check to row 0 and the last row is tested
    // like the others.
    form.clbInclude->item(row)->setCheckState(Qt::Unchecked);
    form.clbInclude->item(next)->setCheckState(Qt::Checked);
    form.OKButtonClick();
    EXPECT_EQ(project.Lines(), TMetricReferenceLines{lines[size_t(next)]}) << row;
  }
}

TEST(MetricsDialogTest, TheWholeSetAndTheOtherControlsRoundTrip) {
  TMetricsSettings project;
  EXPECT_EQ(project.LineStyle(), 1);
  TMetricsForm form(nullptr, project);
  form.Initialize();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Metrics Options"));
  EXPECT_TRUE(form.cbShowFixedGridLines->isChecked());
  EXPECT_TRUE(form.rbDots->isChecked());
  // Rows 6 and 10 are the two typo lines in the dialog's own order.
  EXPECT_EQ(form.clbInclude->item(6)->checkState(), Qt::Unchecked) << "typo ascender is off by default";
  EXPECT_EQ(form.clbInclude->item(10)->checkState(), Qt::Unchecked) << "typo descender is off by default";
  const QString shot = SaveScreenshot(&form, QStringLiteral("metrics-") + ScaleName());
  ASSERT_FALSE(shot.isEmpty());
  EXPECT_GT(DistinctColors(QImage(shot)), 4);

  for (int row = 0; row < 12; ++row) form.clbInclude->item(row)->setCheckState(Qt::Checked);
  form.rbDashDotDot->setChecked(true);
  form.cbLockMetrics->click();
  form.OKButtonClick();
  TMetricReferenceLines all;
  // Builds the full set by walking the enum from 0 up to mrlBottomSideBearing. The comparison with
  // the twelve checked rows holds as long as that value stays the last one.
  for (int v = 0; v <= int(L::mrlBottomSideBearing); ++v) all.Include(L(v));
  EXPECT_EQ(project.Lines(), all);
  EXPECT_EQ(project.LineStyle(), 2);
  EXPECT_TRUE(project.Locked());

  // Reopened, the dialog shows what was stored; hiding the lines disables the panel.
  TMetricsForm again(nullptr, project);
  // A second form on the same project proves that the values went through the settings and were
  // not just left over in the first form's widgets.
  again.Initialize();
  EXPECT_TRUE(again.rbDashDotDot->isChecked());
  EXPECT_TRUE(again.cbLockMetrics->isChecked());
  again.cbShowFixedGridLines->click();
  EXPECT_FALSE(again.clbInclude->isEnabled());
  EXPECT_FALSE(again.cbLockMetrics->isEnabled());
  // A style of no button leaves the stored style alone.
  TMetricsSettings odd;
  // Style 7 has no button, so the sum of the three checked flags below is 0 and OK has nothing to
  // store.
  odd.SetLineStyle(7);
  TMetricsForm oddForm(nullptr, odd);
  oddForm.Initialize();
  EXPECT_EQ(oddForm.rbSolid->isChecked() + oddForm.rbDots->isChecked() + oddForm.rbDashDotDot->isChecked(), 0);
  oddForm.OKButtonClick();
  EXPECT_EQ(odd.LineStyle(), 7);
}

TEST(GlyphDrawGridTest, DrawsItsCellsAndReportsTheClickedOne) {
  TAdvancedGlyphDrawGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(3);
  grid.SetDefaultColWidth(40);
  grid.SetDefaultRowHeight(30);
  grid.SetFlickerFree(true);
  EXPECT_FALSE(grid.DefaultDrawing);
  // Four columns of 40 and three rows of 30 need 160 by 90, so the whole grid fits and each
  // sampled cell is visible without scrolling.
  grid.resize(200, 120);
  QStringList order;
  grid.OnBeforePaint = [&] { order << QStringLiteral("before"); };
  grid.OnAfterPaint = [&] { order << QStringLiteral("after"); };
  // Each cell in its own shade, the current one red.
  grid.OnDrawCell = [&](QPainter* aPainter, int aCol, int aRow, const QRect& aRect, bool aSelected) {
    order << QStringLiteral("cell");
    // The fill encodes the cell's position: column 3, row 2 gives (120, 120, 200). A cell drawn in
    // the wrong place would show another colour.
    aPainter->fillRect(aRect, aSelected ? QColor(Qt::red) : QColor(aCol * 40, aRow * 60, 200));
  };
  std::vector<std::pair<int, int>> clicks;
  grid.OnCellClick = [&](int aCol, int aRow) { clicks.emplace_back(aCol, aRow); };
  // Set before the window is shown, so that the first grab already has a current cell to draw in
  // red.
  grid.doFocusCell(3, 0);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

  const QImage image = GrabWidget(grid.viewport());
  ASSERT_FALSE(image.isNull());
  // Cell rectangles are in logical pixels but the image is in device pixels. At scale 1.5 a centre
  // at x 20 is read at x 30.
  const double ratio = image.devicePixelRatio();
  const auto pixel = [&](int aCol, int aRow) {
    const QPoint centre = grid.visualRect(grid.model()->index(aRow, aCol)).center();
    return QColor(image.pixel(int(centre.x() * ratio), int(centre.y() * ratio)));
  };
  EXPECT_EQ(pixel(0, 0), QColor(0, 0, 200));
  EXPECT_EQ(pixel(3, 0), QColor(Qt::red)) << "the current cell";
  EXPECT_EQ(pixel(3, 2), QColor(120, 120, 200));
  EXPECT_EQ(pixel(1, 1), QColor(40, 60, 200));
  // At least one before, one cell and one after. The list grows over repeated paints, so just its
  // two ends are compared.
  ASSERT_GE(order.size(), 3);
  EXPECT_EQ(order.first(), QStringLiteral("before"));
  EXPECT_EQ(order.last(), QStringLiteral("after"));

  // The model's index takes the row first, so index(2, 1) is row 2, column 1, while OnCellClick
  // reports column then row: (1, 2).
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 1)).center());
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], std::make_pair(1, 2));
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(QColor(GrabWidget(grid.viewport()).pixel(int(grid.visualRect(grid.model()->index(2, 1)).center().x() * ratio),
                                                     int(grid.visualRect(grid.model()->index(2, 1)).center().y() * ratio))),
            QColor(Qt::red));
  SaveScreenshot(&grid, QStringLiteral("drawgrid-") + ScaleName());
}

TEST(GlyphDrawGridTest, TheCurrentCellStaysInsideAShrinkingItemCount) {
  TAdvancedGlyphDrawGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(3);
  struct Case {
    int col, row, count, wantCol, wantRow;
  };
  // Item index = 4 x row + col; at count - 1 or beyond it moves to the last item.
  for (const Case& c : {Case{3, 2, 12, 3, 2}, Case{3, 2, 11, 2, 2}, Case{3, 2, 6, 1, 1}, Case{1, 0, 9, 1, 0},
                        Case{0, 2, 9, 0, 2}, Case{2, 1, 1, 0, 0}}) {
    grid.doFocusCell(c.col, c.row);
    grid.SetItemCount(c.count);
    EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(c.wantCol, c.wantRow))
        << c.col << "," << c.row << " count " << c.count;
  }
  grid.doFocusCell(9, 9);  // outside: nothing
  // The last case left the current cell at (0, 0), and a column and row of 9 in a grid of 4 by 3
  // do not move it.
  EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(0, 0));
}

TEST(GridDialogScaleTest, TheDialogsAreGrabbedAtScaleOneAndAHalf) {
  // With the variable already set, the grab below would not be at scale 1 and the comparison would
  // mean nothing.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // Has to come first, since the scaled run writes the two image files that are opened below.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("GridDialogTest.ShowsThe*:MetricsDialogTest.TheWhole*:GlyphDrawGridTest.Draws*")));
  TGridSettings settings;
  TGridForm form(nullptr, settings);
  form.Initialize();
  const QImage one = GrabWidget(&form);
  const QImage scaled(OutputPath(QStringLiteral("GridDialogTest.ShowsTheSettingsAndStoresThemOnOkOnly.grid-1.5.png")));
  ASSERT_FALSE(one.isNull());
  ASSERT_FALSE(scaled.isNull());
  // The allowance of 3 pixels covers rounding: a width of 301 would scale to 451.5.
  EXPECT_NEAR(scaled.width(), one.width() * 1.5, 3);
  EXPECT_FALSE(QImage(OutputPath(QStringLiteral("MetricsDialogTest.TheWholeSetAndTheOtherControlsRoundTrip.metrics-1.5.png")))
                   .isNull());
}

}  // namespace
}  // namespace qm
