#pragma once
// Conversions between the style values of a font: italic angle and caret
// slope (rise and run), slopes typed as fractions, OS/2 width class and the
// width percentage of the 'wdth' axis, OS/2 weight class, its PANOSE weight
// digit and its style name. No state.
#include <QString>

#include <cstdint>

namespace qm {

// One step into (-180, 180]: angles between -540 and 540 end inside it.
double NormalizeAngleDegrees(double aAngle);
double RadiansToNormalizedDegrees(double aRadians);
// 0 when y = 0, 90 when x = 0, else -atan(y / x) in degrees.
double VectorAngleDegrees(int32_t x, int32_t y);
// "run/rise" (two integers) to the italic angle; false and 0 for any other text.
bool TryParseSlopeAngle(const QString& aText, double& aAngle);

// Upright (rise 1, run 0) for a zero angle or one steeper than 60 degrees;
// else the best fraction of tan(-angle) with terms up to the limit, which is
// brought into 1000 .. 32767 (callers pass the em size).
void ItalicAngleToCaretSlope(double aAngle, int32_t aLimit, int32_t& aRise, int32_t& aRun);
// Mediant search for p/q close to x with q <= aMaxDenominator and
// |p| <= aMaxNumerator; q is always positive.
void BestRationalApproximation(double x, int64_t aMaxDenominator, int64_t aMaxNumerator, int64_t& p, int64_t& q);

double WidthClassToPercent(int32_t aWidthClass);
// Each bound is the midpoint between two class percentages; a value equal
// to a bound falls into the lower class.
int32_t WidthPercentToWidthClass(float aPercent);
double WidthPercentFromName(const QString& aName);
QString WeightClassName(int32_t aWeightClass);
int32_t WeightClassFromName(const QString& aName);
int32_t WeightClassToPanoseWeight(int32_t aWeightClass);

}  // namespace qm
