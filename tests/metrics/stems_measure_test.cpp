#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "metrics/stems.measure.h"

namespace qm {
namespace {

TStemPolygon Rect(double x0, double y0, double x1, double y1, bool aClockwise = false) {
  TStemPolygon p{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (aClockwise) std::reverse(p.begin(), p.end());
  return p;
}

TStemMeasureSettings Default1000() { return TStemMeasureSettings::ForUnitsPerEm(1000); }

TEST(StemMeasure, SettingsScaleWithTheEm) {
  const auto s = TStemMeasureSettings::ForUnitsPerEm(2048);
  EXPECT_EQ(s.UnitsPerEm, 2048);
  EXPECT_DOUBLE_EQ(s.MinEdgeLength, 8 * 2.048);
  EXPECT_DOUBLE_EQ(s.MaxWidth, 0.4 * 2048);
  EXPECT_DOUBLE_EQ(s.BinSize, 2.048);
  EXPECT_DOUBLE_EQ(s.PeakSeparation, 4 * 2.048);
  EXPECT_EQ(TStemMeasureSettings::ForUnitsPerEm(0).UnitsPerEm, 1000);
  EXPECT_DOUBLE_EQ(TStemMeasureSettings::ForUnitsPerEm(100).BinSize, 0.25);
}

TEST(StemMeasure, BarGivesOneVerticalPairAndNoHorizontal) {
  const TStemPolygons bar{Rect(100, 0, 180, 700)};
  std::vector<double> widths, weights;
  EXPECT_EQ(TStemMeasure::FindPairs(bar, TStemAxis::saVertical, Default1000(), widths, weights), 1);
  ASSERT_EQ(widths.size(), 1u);
  EXPECT_DOUBLE_EQ(widths[0], 80);
  EXPECT_DOUBLE_EQ(weights[0], 700);
  widths.clear(), weights.clear();
  // 700 apart: more than MaxWidth.
  EXPECT_EQ(TStemMeasure::FindPairs(bar, TStemAxis::saHorizontal, Default1000(), widths, weights), 0);
  // The other winding direction finds the same pair.
  widths.clear(), weights.clear();
  EXPECT_EQ(TStemMeasure::FindPairs({Rect(100, 0, 180, 700, true)}, TStemAxis::saVertical, Default1000(), widths,
                                    weights),
            1);
}

TEST(StemMeasure, RingPairsOnlyAcrossTheInk) {
  // An "O" of squares: outer 0..400, counter 80..320, ink 80 thick.
  const TStemPolygons ring{Rect(0, 0, 400, 600), Rect(80, 80, 320, 520, true)};
  std::vector<double> widths, weights;
  const int pairs = TStemMeasure::FindPairs(ring, TStemAxis::saVertical, Default1000(), widths, weights);
  EXPECT_EQ(pairs, 2);
  for (double w : widths) EXPECT_DOUBLE_EQ(w, 80);
  EXPECT_TRUE(TStemMeasure::Inside(ring, {40, 300}));
  EXPECT_FALSE(TStemMeasure::Inside(ring, {200, 300}));
}

TEST(StemMeasure, OverlapAndWidthLimits) {
  // Two bars stacked with an offset: the left edge x=0 spans 0..1000, the
  // right edge x=80 starts at aStart and is 1000 long, so the overlap is
  // 1000 - aStart; ink fills the band between them at the overlap.
  auto stacked = [](double aStart) {
    return TStemPolygons{TStemPolygon{{0, 0}, {40, 0}, {40, aStart}, {80, aStart}, {80, aStart + 1000},
                                      {40, aStart + 1000}, {40, 1000}, {0, 1000}}};
  };
  auto has80 = [](const TStemPolygons& aPolygons) {
    std::vector<double> widths, weights;
    TStemMeasure::FindPairs(aPolygons, TStemAxis::saVertical, Default1000(), widths, weights);
    return std::find(widths.begin(), widths.end(), 80.0) != widths.end();
  };
  EXPECT_FALSE(has80(stacked(900)));  // 10 % of the shorter edge
  EXPECT_TRUE(has80(stacked(800)));   // 20 %
  // A width of 0.4 is below the probe distance max(0.5, 1).
  std::vector<double> widths, weights;
  EXPECT_EQ(TStemMeasure::FindPairs({Rect(0, 0, 0.4, 700)}, TStemAxis::saVertical, Default1000(), widths, weights), 0);
}

TEST(StemMeasure, HistogramBins) {
  TStemHistogram h(Default1000(), TStemAxis::saVertical);
  h.AddWidth(80, 1);
  h.AddWidth(80.6, 1);
  h.AddWidth(79.9, 1);
  h.AddWidth(50, 0);   // ignored
  h.AddWidth(50, -1);  // ignored
  EXPECT_EQ(h.PairCount(), 3);
  EXPECT_DOUBLE_EQ(h.TotalWeight(), 3);
  const TStemPeaks peaks = h.Peaks();
  ASSERT_EQ(peaks.size(), 1);
  // Bins 79 (1) and 80 (2): the centroid of their centres.
  EXPECT_NEAR(peaks[0].Width, (79.5 * 1 + 80.5 * 2) / 3, 1e-9);
  h.Clear();
  EXPECT_EQ(h.PairCount(), 0);
  EXPECT_TRUE(h.Peaks().isEmpty());
}

TEST(StemMeasure, PeakSelectionAndRoles) {
  struct TCase {
    double width;
    int expectedPeaks;
    TStemPeakRole role;
  };
  const TCase cases[] = {
      {82, 1, TStemPeakRole::sprStandard},   // within the separation: dropped
      {90, 2, TStemPeakRole::sprSecondary},  // kept
      {30, 2, TStemPeakRole::sprHairline},   // narrower than half of 80
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.width);
    TStemHistogram h(Default1000(), TStemAxis::saVertical);
    h.AddWidth(80.5, 100);
    h.AddWidth(c.width + 0.5, 60);
    const TStemPeaks peaks = h.Peaks();
    ASSERT_EQ(peaks.size(), c.expectedPeaks);
    // Within two bins the weaker samples pull the centroid towards them.
    EXPECT_DOUBLE_EQ(peaks[0].Width, c.width == 82 ? (80.5 * 100 + 82.5 * 60) / 160 : 80.5);
    EXPECT_EQ(peaks[0].Role, TStemPeakRole::sprStandard);
    EXPECT_EQ(peaks[0].Rank, 0);
    if (c.expectedPeaks == 2) {
      EXPECT_DOUBLE_EQ(peaks[1].Width, c.width + 0.5);
      EXPECT_EQ(peaks[1].Role, c.role);
      EXPECT_EQ(peaks[1].Rank, 1);
    }
  }
}

TEST(StemMeasure, OneBinIsOneStandardPeakAtItsCentre) {
  TStemHistogram h(Default1000(), TStemAxis::saHorizontal);
  h.AddWidth(70.2, 5);
  const TStemPeaks peaks = h.Peaks();
  ASSERT_EQ(peaks.size(), 1);
  EXPECT_DOUBLE_EQ(peaks[0].Width, 70.5);
  EXPECT_EQ(peaks[0].Role, TStemPeakRole::sprStandard);
  EXPECT_DOUBLE_EQ(peaks[0].Weight, 10);
}

TEST(StemMeasure, SlantMedian) {
  auto leaning = [](double aDegrees, double aLength, double aX) {
    const double dx = std::sin(aDegrees * M_PI / 180) * aLength;
    const double dy = std::cos(aDegrees * M_PI / 180) * aLength;
    // A thin sliver: the one long edge leans, the short ones do not count.
    return TStemPolygon{{aX, 0}, {aX + dx, dy}, {aX + dx + 1, dy}};
  };
  const auto settings = Default1000();
  // 12 degrees with weight 600 against upright edges of weight 400.
  TStemPolygons set{leaning(12, 600, 0), leaning(0, 400, 1000)};
  EXPECT_NEAR(TStemMeasure::EstimateSlantDegrees(set, settings), 12, 1e-9);
  // Each sliver votes twice (its long sides) at nearly the same angle.
  TStemPolygons small{leaning(2, 600, 0)};
  EXPECT_EQ(TStemMeasure::EstimateSlantDegrees(small, settings), 0);
  EXPECT_EQ(TStemMeasure::EstimateSlantDegrees({}, settings), 0);
}

TEST(StemMeasure, DeslantShearsBackToUpright) {
  const TStemPolygons bar{Rect(0, 0, 80, 700)};
  const TStemPolygons same = TStemMeasure::Deslant(bar, 0);
  ASSERT_EQ(same.size(), 1u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(same[0][i].X, bar[0][i].X);
    EXPECT_EQ(same[0][i].Y, bar[0][i].Y);
  }
  // A bar slanted by 12 degrees, 80 thick perpendicular to its stem.
  const double t = std::tan(12 * M_PI / 180);
  const double horizontal = 80 / std::cos(12 * M_PI / 180);
  const TStemPolygons slanted{
      TStemPolygon{{0, 0}, {horizontal, 0}, {horizontal + 700 * t, 700}, {700 * t, 700}}};
  std::vector<double> widths, weights;
  TStemMeasure::FindPairs(TStemMeasure::Deslant(slanted, 12), TStemAxis::saVertical, Default1000(), widths, weights);
  ASSERT_EQ(widths.size(), 1u);
  EXPECT_NEAR(widths[0], 80, 1e-9);
}

}  // namespace
}  // namespace qm
