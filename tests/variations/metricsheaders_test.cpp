/*
 * Tests how metrics at a place in the design space are computed from a default plus a list of
 * headers, each holding one region (start, peak, end) and one delta per field.
 * InterpolateFromDeltas weights each header's deltas by where the target lies in its region, adds
 * them to the default and writes the result into the target. The two helpers build headers with
 * known deltas so that the sums can be worked out by hand. The tests cover rounding, regions
 * without effect and places beyond the end of an axis.
 */
#include <gtest/gtest.h>

#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.metricsheaders.h"

using namespace qm;

namespace {

// Deltas are found by position, so all kFieldCount entries are added, with zero everywhere except
// at aField. Without aAxes the header is built with a null axes pointer.
std::unique_ptr<TFontMetricsHeader> MetricsHeader(const TVarTuple& aStart, const TVarTuple& aPeak,
                                                  const TVarTuple& aEnd, int aField, int32_t aDelta,
                                                  const TVariationAxes* aAxes = nullptr) {
  auto header = std::make_unique<TFontMetricsHeader>(aStart, aPeak, aEnd, aAxes);
  for (int i = 0; i < TVariationMetrics::kFieldCount; ++i) header->fDeltas.Add(i == aField ? aDelta : 0);
  return header;
}

// The deltas stand in the order ascender, descender, line gap, italic angle, and callers must give
// all four.
std::unique_ptr<TFontMetricsExHeader> ExHeader(const TVarTuple& aStart, const TVarTuple& aPeak, const TVarTuple& aEnd,
                                               std::initializer_list<float> aDeltas) {
  auto header = std::make_unique<TFontMetricsExHeader>(aStart, aPeak, aEnd);
  for (float d : aDeltas) header->fDeltas.Add(d);
  return header;
}

}  // namespace

TEST(MetricsHeaders, AnEmptyListRebuildsTheDefault) {
  TVariationMetricsInterpolated defaults(TVarTuple{0});
  defaults.TypoAscender = 800;
  defaults.gsp3 = 9;
  TFontMetricsHeaders headers(&defaults);
  TVariationMetricsInterpolated target(TVarTuple{0.7});
  // With no headers there is nothing to add, so the target becomes a copy of the default even
  // though it lies at 0.7.
  headers.InterpolateFromDeltas(target, true);
  EXPECT_EQ(target.TypoAscender, 800);
  EXPECT_EQ(target.gsp3, 9);
  EXPECT_TRUE(headers.Useless());
}

// The target at 0.5 is halfway to the peak at 1, so each delta counts half. Exact halves go to the
// even neighbour: 502.5 becomes 502, and 3.5 becomes 4.
TEST(MetricsHeaders, SumsRoundOnceHalvesToEven) {
  TVariationMetricsInterpolated defaults(TVarTuple{0});
  defaults.xHeight = 500;
  TFontMetricsHeaders headers(&defaults);
  headers.Add(MetricsHeader({0}, {1}, {1}, 14, 5));   // xhgt: 2.5 at 0.5
  headers.Add(MetricsHeader({0}, {1}, {1}, 15, 7));   // cpht: 3.5 at 0.5
  headers.Add(MetricsHeader({0}, {1}, {1}, 0, 1));    // hasc: 0.5 + 0.5 + 0.5 from three headers
  headers.Add(MetricsHeader({0}, {1}, {1}, 0, 1));
  headers.Add(MetricsHeader({0}, {1}, {1}, 0, 1));
  EXPECT_EQ(headers[0].Delta(14), 5);
  TVariationMetricsInterpolated target(TVarTuple{0.5});
  headers.InterpolateFromDeltas(target, false);
  EXPECT_EQ(target.xHeight, 502);
  EXPECT_EQ(target.CapHeight, 4);
  // Rounding each header's 0.5 on its own would lose the whole change, so the sum must be kept as
  // a fraction until the end.
  EXPECT_EQ(target.TypoAscender, 2);  // 1.5 rounded once, not 0 + 0 + 0
  EXPECT_EQ(target.CaretSlopeRise, 1);  // the default's upright caret
  EXPECT_FALSE(headers.Useless());
}

TEST(MetricsHeaders, ExtendedMetricsKeepTheItalicAngleFractional) {
  TVariationMetricsExInterpolated defaults(TVarTuple{0});
  defaults.Ascender = 700;
  defaults.ItalicAngle = -2;
  TFontMetricsExHeaders headers(&defaults);
  headers.Add(ExHeader({0}, {1}, {1}, {5, -3, 1, -9}));
  // This region covers -1 to 0. Its large deltas would be obvious in the results if it were
  // wrongly applied at +0.5.
  headers.Add(ExHeader({-1}, {-1}, {0}, {100, 100, 100, 100}));  // no effect at +0.5
  TVariationMetricsExInterpolated target(TVarTuple{0.5});
  headers.InterpolateFromDeltas(target, false);
  EXPECT_EQ(target.Ascender, 702);    // 2.5 to 2
  EXPECT_EQ(target.Descender, -2);    // -1.5 to -2
  EXPECT_EQ(target.LineGap, 0);       // 0.5 to 0
  // The angle is not rounded: -2 + 0.5 * -9 = -6.5.
  EXPECT_DOUBLE_EQ(target.ItalicAngle, -6.5);
  TFontMetricsExHeader small({0}, {1}, {1});
  TVariationMetricsExInterpolated master(TVarTuple{1}), interpolated(TVarTuple{1});
  master.Ascender = 10;
  interpolated.Ascender = 10;
  // The ascenders are equal, so the angle difference alone decides. A difference of 0.4 is too
  // small to make the header worth keeping, while 0.6 is enough.
  master.ItalicAngle = 0.4;
  small.BuildDeltas(master, interpolated);
  EXPECT_TRUE(small.Useless());
  master.ItalicAngle = 0.6;
  small.BuildDeltas(master, interpolated);
  EXPECT_FALSE(small.Useless());
}

TEST(MetricsHeaders, ExtrapolationContinuesBeyondTheAxisEnd) {
  TVariationAxes axes;
  TVariationAxis* axis = axes.AddVariationAxis();
  axis->minValue = 100;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  axes.RebuildIds();
  TVariationMetricsInterpolated defaults(TVarTuple{0});
  TFontMetricsHeaders headers(&defaults);
  // The header receives the axes here, unlike in the other tests, for use when the target lies
  // beyond the axis end.
  headers.Add(MetricsHeader({0}, {1}, {1}, 26, 20, &axes));  // unds
  TVariationMetricsInterpolated beyond(TVarTuple{1.5});
  headers.InterpolateFromDeltas(beyond, true);
  // The slope from 0 to the peak is continued: 1.5 * 20 = 30.
  EXPECT_EQ(beyond.UnderlineThickness, 30);
  TVariationMetricsInterpolated plain(TVarTuple{1.5});
  headers.InterpolateFromDeltas(plain, false);
  // Without extrapolation 1.5 lies outside the region, which ends at 1, so the delta has no effect
  // and the default of 0 remains.
  EXPECT_EQ(plain.UnderlineThickness, 0);
}
