/*
 * Converts font style values between their numeric, textual and fractional forms. Slope text goes
 * through the vector angle function, and caret slopes come from a tangent handed to a general
 * fraction search. Width and weight conversions are fixed tables and thresholds, in which unknown
 * names and unlisted classes fall back to the normal style: 100 percent, weight 400 or "Regular".
 */
#include "fontdata/fontdata.conversions.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fontdata/fontdata.geometry.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

// 190 becomes -170, and -180 becomes 180 because the lower end is excluded.
double NormalizeAngleDegrees(double aAngle) {
  if (aAngle <= -180) return aAngle + 360;
  if (aAngle > 180) return aAngle - 360;
  return aAngle;
}

double RadiansToNormalizedDegrees(double aRadians) { return NormalizeAngleDegrees(aRadians * 180 / std::numbers::pi); }

double VectorAngleDegrees(int32_t x, int32_t y) {
  // Testing y first makes the zero vector give 0 instead of 90.
  if (y == 0) return 0;
  if (x == 0) return 90;
  return -std::atan(static_cast<double>(y) / x) * 180 / std::numbers::pi;
}

bool TryParseSlopeAngle(const QString& aText, double& aAngle) {
  aAngle = 0;
  const QStringList parts = aText.split(QLatin1Char('/'));
  if (parts.size() != 2) return false;
  int32_t a = 0;
  int32_t b = 0;
  // The first number is passed as y and the second as x, so "1/5" gives -atan(1/5), about -11.3
  // degrees.
  if (!TryParseIntegerLiteral(Trim(parts[0]), a) || !TryParseIntegerLiteral(Trim(parts[1]), b)) return false;
  aAngle = VectorAngleDegrees(b, a);
  return true;
}

// Narrows an interval that starts at the two integers around |x|; the mediant of its ends replaces
// one end per step. For 0.2 the steps are 1/2, 1/3, 1/4 and 1/5. The denominator grows each time,
// which ends the loop.
void BestRationalApproximation(double x, int64_t aMaxDenominator, int64_t aMaxNumerator, int64_t& p, int64_t& q) {
  const double v = std::abs(x);
  // No fraction stands for a value that is no number or beyond 64-bit integers.
  if (!(v < 9.2e18)) {
    p = 0;
    q = 1;
    return;
  }
  int64_t lowN = static_cast<int64_t>(std::trunc(v));
  int64_t lowD = 1;
  int64_t highN = lowN + 1;
  int64_t highD = 1;
  p = RoundToInt64(v);
  q = 1;
  double error = std::abs(v - static_cast<double>(p) / static_cast<double>(q));
  while (true) {
    const int64_t d = lowD + highD;
    if (d > aMaxDenominator) break;
    const int64_t n = lowN + highN;
    if (n > aMaxNumerator) break;
    const double mediant = static_cast<double>(n) / static_cast<double>(d);
    const double e = std::abs(v - mediant);
    // Strictly less, so of equally close fractions the one with the smaller denominator stays.
    if (e < error) {
      p = n;
      q = d;
      error = e;
    }
    if (v > mediant) {
      lowN = n;
      lowD = d;
    } else {
      highN = n;
      highD = d;
    }
  }
  if (x < 0) p = -p;
}

void ItalicAngleToCaretSlope(double aAngle, int32_t aLimit, int32_t& aRise, int32_t& aRun) {
  if (SameValueLoose(aAngle, 0) || !(std::abs(aAngle) <= 60)) {  // a NaN angle too
    aRise = 1;
    aRun = 0;
    return;
  }
  // The lower bound keeps precision for a small em size; the upper one fits the signed 16-bit
  // caret fields of 'hhea'.
  const int64_t limit = std::clamp<int64_t>(aLimit, 1000, 32767);
  // The sign flips because a negative italic angle leans right: -45 gives rise 1 and run 1.
  const double t = std::tan(-aAngle * std::numbers::pi / 180);
  int64_t p = 0;
  int64_t q = 1;
  BestRationalApproximation(t, limit, limit, p, q);
  aRun = static_cast<int32_t>(p);
  aRise = static_cast<int32_t>(q);
}

double WidthClassToPercent(int32_t aWidthClass) {
  switch (aWidthClass) {
    case 1: return 50;
    case 2: return 62.5;
    case 3: return 75;
    case 4: return 87.5;
    case 6: return 112.5;
    case 7: return 125;
    case 8: return 150;
    case 9: return 200;
    default: return 100;
  }
}

// Undoes WidthClassToPercent for classes 1 to 9: class 4 is 87.5, which lies above 81.25 and
// returns 4.
int32_t WidthPercentToWidthClass(float aPercent) {
  if (aPercent > 175) return 9;
  if (aPercent > 137.5f) return 8;
  if (aPercent > 118.75f) return 7;
  if (aPercent > 106.25f) return 6;
  if (aPercent > 93.75f) return 5;
  if (aPercent > 81.25f) return 4;
  if (aPercent > 68.75f) return 3;
  if (aPercent > 56.25f) return 2;
  return 1;
}

double WidthPercentFromName(const QString& aName) {
  QString name = aName;
  // "Semi-Condensed" and "Semi Condensed" both match, but case still counts and the whole name
  // must fit: "Condensed Bold" gives 100.
  name.remove(QLatin1Char(' '));
  name.remove(QLatin1Char('-'));
  static const struct {
    const char* name;
    double percent;
  } kWidths[] = {{"UltraCondensed", 50},  {"ExtraCondensed", 62.5}, {"Condensed", 75},      {"SemiCondensed", 87.5},
                 {"SemiExpanded", 112.5}, {"Expanded", 125},       {"ExtraExpanded", 150}, {"UltraExpanded", 200}};
  for (const auto& w : kWidths)
    if (name == QLatin1String(w.name)) return w.percent;
  return 100;
}

QString WeightClassName(int32_t aWeightClass) {
  switch (aWeightClass) {
    case 100: return QStringLiteral("Thin");
    case 200: return QStringLiteral("ExtraLight");
    case 300: return QStringLiteral("Light");
    case 500: return QStringLiteral("Medium");
    case 600: return QStringLiteral("Semibold");
    case 700: return QStringLiteral("Bold");
    case 800: return QStringLiteral("ExtraBold");
    case 900: return QStringLiteral("Black");
    case 950: return QStringLiteral("ExtraBlack");
    case 1000: return QStringLiteral("Heavy");
    default: return QStringLiteral("Regular");
  }
}

// Three spellings give 600, and WeightClassName returns "Semibold" for it. Blanks are not removed,
// so "Extra Light" gives 400.
int32_t WeightClassFromName(const QString& aName) {
  static const struct {
    const char* name;
    int32_t weight;
  } kWeights[] = {{"Thin", 100},     {"ExtraLight", 200}, {"Light", 300},     {"Regular", 400},
                  {"Medium", 500},   {"Semibold", 600},   {"SemiBold", 600},  {"DemiBold", 600},
                  {"Bold", 700},     {"ExtraBold", 800},  {"Black", 900},     {"ExtraBlack", 950},
                  {"Heavy", 1000}};
  for (const auto& w : kWeights)
    if (aName == QLatin1String(w.name)) return w.weight;
  return 400;
}

// Bounds lie midway between the hundreds and belong to the upper digit: 150 gives 3. Weight 700
// gives 8, which PanoseValueName calls "Bold" for Latin Text.
int32_t WeightClassToPanoseWeight(int32_t aWeightClass) {
  if (aWeightClass < 150) return 2;
  if (aWeightClass < 250) return 3;
  if (aWeightClass < 350) return 4;
  if (aWeightClass < 450) return 5;
  if (aWeightClass < 550) return 6;
  if (aWeightClass < 650) return 7;
  if (aWeightClass < 750) return 8;
  if (aWeightClass < 850) return 9;
  if (aWeightClass < 950) return 10;
  return 11;
}

}  // namespace qm
