/*
 * Checks the numeric conversions between slopes, angles, widths and weights against fixed expected
 * values. Each test calls free functions directly and shares no state with the others. Several of
 * the functions return through reference arguments, so one variable is reused across calls and
 * each check must follow its own call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fontdata/fontdata.conversions.h"

using namespace qm;

TEST(StyleConversions, CaretSlopeFromItalicAngle) {
  struct Case {
    double angle;
    int32_t limit, rise, run;
  };
  // A NaN angle (from a damaged source file) gives the upright caret; it
  // used to reach an integer conversion of NaN.
  const Case cases[] = {{-12, 1000, 908, 193}, {-12, 500, 908, 193}, {0.00005, 1000, 1, 0},
                        {-61, 1000, 1, 0},     {-60, 1000, 571, 989}, {12, 2048, 1322, -281},
                        {std::nan(""), 1000, 1, 0}};
  // A negative angle leans right and gives a positive run: tan(12°) is about 0.21256, and 193/908
  // matches it within the limit of 1000. Just past -60 degrees the caret falls back to upright,
  // 1/0.
  for (const Case& c : cases) {
    int32_t rise = 0, run = 0;
    ItalicAngleToCaretSlope(c.angle, c.limit, rise, run);
    EXPECT_EQ(rise, c.rise) << c.angle << " " << c.limit;
    EXPECT_EQ(run, c.run) << c.angle << " " << c.limit;
  }
  int64_t p = 0, q = 0;
  // The numerator carries the sign, and the denominator stays positive.
  BestRationalApproximation(-0.5, 100, 100, p, q);
  EXPECT_EQ(p, -1);
  EXPECT_EQ(q, 2);
  BestRationalApproximation(3.0, 10, 10, p, q);
  EXPECT_EQ(p, 3);
  EXPECT_EQ(q, 1);
  for (double x : {std::nan(""), double(INFINITY), -1e300}) {
    BestRationalApproximation(x, 10, 10, p, q);
    EXPECT_EQ(p, 0) << x;
    EXPECT_EQ(q, 1) << x;
  }
}

TEST(StyleConversions, Angles) {
  EXPECT_EQ(NormalizeAngleDegrees(-180), 180);
  EXPECT_EQ(NormalizeAngleDegrees(540), 180);
  // One turn comes off, 600 - 360 = 240; the result is not folded on to -120.
  EXPECT_EQ(NormalizeAngleDegrees(600), 240);
  EXPECT_EQ(NormalizeAngleDegrees(180), 180);
  EXPECT_NEAR(RadiansToNormalizedDegrees(-M_PI), 180, 1e-9);
  EXPECT_EQ(VectorAngleDegrees(5, 0), 0);
  EXPECT_EQ(VectorAngleDegrees(0, 5), 90);
  EXPECT_NEAR(VectorAngleDegrees(1, 1), -45, 1e-9);

  double angle = 1;
  EXPECT_TRUE(TryParseSlopeAngle("193/908", angle));
  EXPECT_NEAR(angle, -12.0, 0.01);
  // Blanks around the numbers are accepted, and a zero denominator means a vertical line instead
  // of a failure.
  EXPECT_TRUE(TryParseSlopeAngle(" 1 / 0 ", angle));
  EXPECT_EQ(angle, 90);
  EXPECT_TRUE(TryParseSlopeAngle("0/5", angle));
  EXPECT_EQ(angle, 0);
  EXPECT_FALSE(TryParseSlopeAngle("1/2/3", angle));
  EXPECT_EQ(angle, 0);
  EXPECT_FALSE(TryParseSlopeAngle("a/2", angle));
}

TEST(StyleConversions, WidthAndWeight) {
  EXPECT_EQ(WidthClassToPercent(2), 62.5);
  EXPECT_EQ(WidthClassToPercent(5), 100);
  EXPECT_EQ(WidthClassToPercent(0), 100);
  // 175 lies midway between 150 (class 8) and 200 (class 9), and a tie takes the lower class. In
  // the same way 56.25, between 50 and 62.5, gives 1.
  EXPECT_EQ(WidthPercentToWidthClass(175), 8);
  EXPECT_EQ(WidthPercentToWidthClass(175.01f), 9);
  EXPECT_EQ(WidthPercentToWidthClass(56.25), 1);
  EXPECT_EQ(WidthPercentToWidthClass(100), 5);
  // Every class comes back from its own percentage.
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(WidthPercentToWidthClass(float(WidthClassToPercent(c))), c);
  EXPECT_EQ(WidthPercentFromName("Semi-Condensed"), 87.5);
  EXPECT_EQ(WidthPercentFromName("Semi Condensed"), 87.5);
  // An unrecognised spelling gives the normal width, just as the lowercase "semibold" below gives
  // weight 400.
  EXPECT_EQ(WidthPercentFromName("semicondensed"), 100);

  EXPECT_EQ(WeightClassFromName("semibold"), 400);
  EXPECT_EQ(WeightClassFromName("DemiBold"), 600);
  EXPECT_EQ(WeightClassFromName("Heavy"), 1000);
  EXPECT_EQ(WeightClassName(400), "Regular");
  EXPECT_EQ(WeightClassName(450), "Regular");
  EXPECT_EQ(WeightClassName(950), "ExtraBlack");
  for (int w : {100, 200, 300, 500, 600, 700, 800, 900, 950, 1000})
    EXPECT_EQ(WeightClassFromName(WeightClassName(w)), w);
  EXPECT_EQ(WeightClassToPanoseWeight(100), 2);
  EXPECT_EQ(WeightClassToPanoseWeight(150), 3);
  EXPECT_EQ(WeightClassToPanoseWeight(400), 5);
  // The step to 11 falls exactly at 950, so 949 still belongs to the step below.
  EXPECT_EQ(WeightClassToPanoseWeight(949), 10);
  EXPECT_EQ(WeightClassToPanoseWeight(950), 11);
}
