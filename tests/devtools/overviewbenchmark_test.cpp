/*
 * Tests the overview's rendering benchmark, first its arithmetic on hand-made numbers and then
 * whole runs on a real glyph grid. A run writes env.txt, quality_cells.csv, percell_timing.csv,
 * scroll_timing.csv and summary.txt, and changes the supersample method and the scroll position
 * while it works. The tests therefore check the files and also that these settings come back,
 * whether the run ends normally or by an exception. CheckAbort is the hook through which they stop
 * a run, and the existence of percell_timing.csv tells them that the scroll test has been reached.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

#include "devtools/devtools.overviewbenchmark.h"
#include "devtoolstest.h"
#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "outline/drawitdirect.h"
#include "overview/categories/categories.resultset.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "overview/glyphlistview/glyphlistview.painter.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qm::devtools;

namespace {

const char* const kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

TEST(OverviewBenchmarkMath, ReferenceFactorSamplesAndPercentiles) {
  EXPECT_EQ(ReferenceFactorFor(600, 3), 6);
  // The reference must be finer than the factor under test: 6 is above 3, but not above 6, and
  // then 0 says that there is none.
  EXPECT_EQ(ReferenceFactorFor(600, 6), 0) << "no reference at or above the factor";
  EXPECT_EQ(ReferenceFactorFor(100, 3), 8) << "capped at 8";
  EXPECT_EQ(ReferenceFactorFor(0, 3), 8);
  const std::vector<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(SampleEvenly(ten, 20), ten);
  // The picks are i x 10 / 4 rounded down: 0, 2, 5 and 7. Asking for more than there is gives the
  // list unchanged, without repeats.
  EXPECT_EQ(SampleEvenly(ten, 4), (std::vector<int>{0, 2, 5, 7}));
  // An empty list gives 0 instead of reading an element. The others are given unsorted, so the
  // function has to sort: of 1, 2, 3, 4 the half is 2.
  EXPECT_EQ(ListPercentile({}, 0.5), 0);
  EXPECT_EQ(ListPercentile({4, 1, 3, 2}, 0.5), 2) << "the lower middle element";
  EXPECT_EQ(ListPercentile({4, 1, 3, 2}, 0.95), 4);
  // The index is the difference and the entry is how often it occurs, here 100 samples. The
  // running totals are 90 at 0, 99 at 3 and 100 at 200, which gives the three percentiles below;
  // the mean is (9 x 3 + 200) / 100 = 2.27.
  THistogram h{};
  h[0] = 90;
  h[3] = 9;
  h[200] = 1;
  EXPECT_DOUBLE_EQ(HistogramMean(h), (27.0 + 200.0) / 100.0);
  EXPECT_EQ(HistogramPercentile(h, 0.9), 0);
  EXPECT_EQ(HistogramPercentile(h, 0.99), 3);
  EXPECT_EQ(HistogramPercentile(h, 0.999), 200);
  // Without samples no total is ever reached, and the result is the top value 255 and not 0,
  // unlike ListPercentile.
  EXPECT_EQ(HistogramPercentile(THistogram{}, 0.5), 255);
  // A new QImage has undefined contents, so both pixels are set in both images. The first pair is
  // equal; the second differs by 9 in blue and by 0xFF - 0x80 = 127 in alpha.
  QImage a(2, 1, QImage::Format_ARGB32), b(2, 1, QImage::Format_ARGB32);
  a.setPixel(0, 0, 0xFF102030u);
  b.setPixel(0, 0, 0xFF102030u);
  a.setPixel(1, 0, 0xFF000000u);
  b.setPixel(1, 0, 0x80000009u);
  THistogram d{};
  TCellDiff diff;
  CompareBitmaps(a, b, true, d, diff);
  EXPECT_EQ(diff.MaxDiff, 127);
  EXPECT_EQ(diff.PixelsOver1, 1);
  // Pixels are counted, not channels: the second pixel differs in two channels and still counts
  // once.
  EXPECT_EQ(diff.PixelsOver8, 1);
  EXPECT_EQ(diff.AlphaDiffs, 1);
  EXPECT_EQ(diff.Sum, 9 + 127);
  // Two pixels x four channels; without alpha it is 2 x 3 = 6. The second call gets the same diff
  // and must give 6, not 14, so each call starts the cell's figures afresh.
  EXPECT_EQ(diff.Samples, 8);
  CompareBitmaps(a, b, false, d, diff);
  EXPECT_EQ(diff.MaxDiff, 9) << "alpha left out";
  EXPECT_EQ(diff.Samples, 6);
  EXPECT_EQ(DiffImage(a, b).pixel(1, 0), 0xFF000090u) << "9 x 16 in blue";
}

// The grid is handed the address of the font inside fManager. It is a local of the test body and
// so is destroyed before the fixture's members; a grid kept longer would point to a font that is
// gone.
class OverviewBenchmark : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works on an empty
    // font.
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(kNotoSans)));
    ASSERT_TRUE(fManager.LoadFontFromFileEx(QString::fromLatin1(kNotoSans)).IsSuccess());
  }
  // A grid of the font's first aCount glyphs in a window of aSize.
  std::unique_ptr<TGlyphListView> Grid(int aCount, QSize aSize) {
    auto grid = std::make_unique<TGlyphListView>();
    grid->resize(aSize);
    TFontContainer& font = fManager.FontContainer();
    grid->AssignFont(&font);
    auto set = std::make_unique<TResultSet>();
    // Stops at the font's own glyph count, so a large aCount gives a shorter grid and no access
    // past the end.
    for (int i = 0; i < aCount && i < font.Count(); ++i) TRow::Create(*set, font.Items(i));
    grid->SetResultSet(std::move(set));
    grid->show();
    return grid;
  }
  TTrueTypeFontManager fManager;
  QTemporaryDir fFolder;
};

// Method 1 and offset 40 are set beforehand because a run changes both; with values of 0, a run
// that merely reset them would pass as well.
TEST_F(OverviewBenchmark, ARunWritesEveryFileAndPutsTheSettingsBack) {
  auto grid = Grid(120, QSize(500, 300));
  SetSuperSampleMethod(1);
  grid->SetScrollOffset(40);
  TOverviewBenchmark bench(*grid, fFolder.path(), TOverviewEnvironment{QStringLiteral("16.0.1.2"), QStringLiteral("Test CPU")});
  bench.Execute();
  EXPECT_EQ(SuperSampleMethod(), 1);
  EXPECT_EQ(SuperSampleFactor(), 3);
  EXPECT_EQ(grid->ScrollOffset(), 40);
  EXPECT_EQ(bench.QualityCellCount(), 120) << "fewer than 300 cells: every one";
  EXPECT_EQ(bench.StyleCellCount(), 100);
  for (const char* file : {"env.txt", "quality_cells.csv", "percell_timing.csv", "scroll_timing.csv", "summary.txt"})
    EXPECT_TRUE(QFileInfo::exists(QDir(fFolder.path()).filePath(QString::fromLatin1(file)))) << file;
  const QStringList env = qmtest::ReadToolLines(QDir(fFolder.path()).filePath(QStringLiteral("env.txt")));
  ASSERT_GE(env.size(), 10);
  EXPECT_EQ(env[0], QStringLiteral("Quillmark 16.0.1.2 Release"));
  EXPECT_TRUE(env[2].startsWith(QStringLiteral("CPU: Test CPU (")));
  // The reference factor depends on the resolution of the screen, so it is taken from the
  // benchmark and not written out here.
  EXPECT_TRUE(env.contains(QStringLiteral("Supersample factor: 3, reference factor: %1 (0 = no reference)")
                               .arg(bench.ReferenceFactor())));
  EXPECT_TRUE(env.contains(QStringLiteral("Live method at start: V1")));
  const QStringList quality = qmtest::ReadToolLines(QDir(fFolder.path()).filePath(QStringLiteral("quality_cells.csv")));
  EXPECT_EQ(quality[0], QStringLiteral("style,glyph_index,glyph_name,width,height,max_v1_v2,pixels_over1,pixels_over8,"
                                       "alpha_diffs,mean_v0_ref,mean_v1_ref,mean_v2_ref"));
  // One heading, all 120 cells in the normal style, and 100 sampled cells for each of two further
  // styles.
  EXPECT_EQ(quality.size(), 1 + 120 + 100 + 100);
  EXPECT_TRUE(quality[1].startsWith(QStringLiteral("normal,0,.notdef,")));
  const QStringList timing = qmtest::ReadToolLines(QDir(fFolder.path()).filePath(QStringLiteral("percell_timing.csv")));
  // One heading and three rows for each of the 120 cells.
  EXPECT_EQ(timing.size(), 1 + 3 * 120);
  const QStringList summary = qmtest::ReadToolLines(QDir(fFolder.path()).filePath(QStringLiteral("summary.txt")));
  const int verdict = summary.indexOf(QStringLiteral("== Verdict =="));
  ASSERT_GT(verdict, 0);
  EXPECT_EQ(summary.mid(verdict + 1), bench.Verdict());
  // The same method drawn twice has to give equal pictures; otherwise a difference between two
  // methods could just as well be noise.
  EXPECT_TRUE(summary.contains(QStringLiteral("[normal] noise floor: V1 rendered twice differs in 0 cells (must be 0)")));
}

TEST_F(OverviewBenchmark, AFontThatFitsTheWindowDoesNotScroll) {
  auto grid = Grid(6, QSize(900, 900));
  // The zoom has more digits than the report shows, so the expected 0.667 tests the rounding to
  // three decimals.
  grid->SetGridZoomFactor(0.6666666);
  TOverviewBenchmark bench(*grid, fFolder.path(), {});
  bench.Execute();
  const QStringList env = qmtest::ReadToolLines(QDir(fFolder.path()).filePath(QStringLiteral("env.txt")));
  EXPECT_TRUE(env.contains(QStringLiteral("Grid zoom: 0.667, font zoom: %1").arg(grid->FontZoomFactor())))
      << env.join(QLatin1Char('\n')).toStdString();
  // With nothing to scroll the run still ends normally, and the verdict says why there is no
  // result instead of giving figures of zero.
  EXPECT_EQ(bench.Verdict().last(),
            QStringLiteral("Scroll: the overview did not scroll (everything fits in the window); no scroll result."));
}

TEST_F(OverviewBenchmark, EscapeDuringTheScrollTestKeepsWhatWasWritten) {
  auto grid = Grid(60, QSize(400, 200));
  TOverviewBenchmark bench(*grid, fFolder.path(), {});
  const QString timing = QDir(fFolder.path()).filePath(QStringLiteral("percell_timing.csv"));
  // The hook lets everything pass until the per-cell timings are on disk, so the abort falls in
  // the scroll test, whose own file must then not exist.
  bench.CheckAbort = [&] {
    if (QFileInfo::exists(timing)) throw EDevToolAbort(QStringLiteral("Aborted"));
  };
  EXPECT_THROW(bench.Execute(), EDevToolAbort);
  for (const char* file : {"env.txt", "quality_cells.csv", "percell_timing.csv"})
    EXPECT_TRUE(QFileInfo::exists(QDir(fFolder.path()).filePath(QString::fromLatin1(file)))) << file;
  EXPECT_FALSE(QFileInfo::exists(QDir(fFolder.path()).filePath(QStringLiteral("scroll_timing.csv"))));
  const QStringList summary = qmtest::ReadToolLines(QDir(fFolder.path()).filePath(QStringLiteral("summary.txt")));
  // The abort mark comes directly before the verdict, and the summary is complete by the time the
  // exception reaches the caller.
  const int aborted = summary.indexOf(QStringLiteral("ABORTED (Esc)"));
  ASSERT_GT(aborted, 0);
  EXPECT_EQ(summary.value(aborted + 1), QStringLiteral("== Verdict =="));
  EXPECT_EQ(summary.mid(aborted + 2), bench.Verdict());
  EXPECT_FALSE(bench.Verdict().isEmpty()) << "the quality verdict came before the abort";
}

// A failure other than Esc in the middle of the scroll test: the overview
// gets its scroll position and settings back, and the summary still holds
// the verdicts gathered so far.
TEST_F(OverviewBenchmark, AFailureDuringTheScrollTestPutsTheOverviewBack) {
  auto grid = Grid(60, QSize(400, 200));
  SetSuperSampleMethod(1);
  grid->SetScrollOffset(0);
  TOverviewBenchmark bench(*grid, fFolder.path(), {});
  const QString timing = QDir(fFolder.path()).filePath(QStringLiteral("percell_timing.csv"));
  int scrollChecks = 0;
  bench.CheckAbort = [&] {
    // The counter moves only once the timing file exists, as && skips the increment before that.
    // Three checks pass and the fourth throws, so the failure comes after the scroll test has
    // started and not at its entrance.
    if (QFileInfo::exists(timing) && ++scrollChecks == 4) throw std::runtime_error("the disk is full");
  };
  EXPECT_THROW(bench.Execute(), std::runtime_error);
  EXPECT_EQ(grid->ScrollOffset(), 0);
  EXPECT_EQ(SuperSampleMethod(), 1);
  EXPECT_EQ(SuperSampleFactor(), 3);
  const QStringList summary = qmtest::ReadToolLines(QDir(fFolder.path()).filePath(QStringLiteral("summary.txt")));
  const int verdict = summary.indexOf(QStringLiteral("== Verdict =="));
  ASSERT_GT(verdict, 0);
  EXPECT_EQ(summary.mid(verdict + 1), bench.Verdict());
  // The mark is kept for EDevToolAbort; any other exception passes through without being reported
  // as the user's choice.
  EXPECT_FALSE(summary.contains(QStringLiteral("ABORTED (Esc)")));
}

// At 144 ppi and above the supersample gate is shut: the three methods draw alike.
TEST_F(OverviewBenchmark, AtHighResolutionTheGateCheckComesFirst) {
  // Without the variable this is only the outer half: it hands on its own name and returns. The
  // string must be changed together with the suite or test name. A factor of 1.5 on a 96 ppi
  // screen gives 144, the limit asserted below.
  if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
    EXPECT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("OverviewBenchmark.AtHighResolutionTheGateCheckComesFirst")));
    return;
  }
  auto grid = Grid(20, QSize(400, 300));
  ASSERT_GE(grid->CurrentPPI(), 144);
  TOverviewBenchmark bench(*grid, fFolder.path(), {});
  // The same cell, style and factor with methods 0, 1 and 2. Equal images prove that the gate is
  // shut before the run is asked to say so.
  const QImage v0 = bench.RenderCellAs(3, TThemeItemStyle::lviNormal, 0, 3);
  EXPECT_EQ(bench.RenderCellAs(3, TThemeItemStyle::lviNormal, 1, 3), v0);
  EXPECT_EQ(bench.RenderCellAs(3, TThemeItemStyle::lviNormal, 2, 3), v0);
  bench.Execute();
  ASSERT_FALSE(bench.Verdict().isEmpty());
  EXPECT_EQ(bench.Verdict().first(),
            QStringLiteral("Overview PPI %1: supersample is not active, so V0, V1 and V2 are the same path (gate check).")
                .arg(grid->CurrentPPI()));
}

}  // namespace
