/*
 * Supplies the arithmetic that the font model's points, rectangles, matrices and table tags rest
 * on. Conversions from Double to integer end in one of two saturating helpers, so out-of-range
 * input is pinned to a limit instead of overflowing. Matrix builders funnel through one
 * right-multiplication, and the skew, resize and rotation records chain those builders around a
 * fixed point, so the order of calls decides the result. Tag routines first pad to four characters
 * and then work on the bytes. Nothing is shared between calls: results come back by value or
 * through reference parameters.
 */
#include "fontdata/fontdata.geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "foundation/utils.ansi.h"

namespace qm {

namespace {

constexpr double kPi = std::numbers::pi;

// A whole-valued Double to int32, saturating instead of overflowing.
int32_t SaturateToInt32(double v) {
  // NaN has to be caught first: both range comparisons are false for it, and casting it to an
  // integer is undefined.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int64_t SaturateToInt64(double v) {
  if (std::isnan(v)) return 0;
  // The literal has no exact Double and becomes 2^63, one above the largest int64. With >= that
  // value saturates too, so the cast below only sees values that fit.
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// The angle is measured from +Y, hence atan2(dx, dy) rather than the usual (dy, dx): a step of (1,
// 1) gives 45, (0, -1) gives 180. A nearly level step is answered directly as 90 or -90, and two
// coincident points therefore give 90. The flag only selects the tolerance on dy: below 1e-8 when
// set, up to 1e-12 when clear.
double DirectionDegrees(const TCoordinatePoint& P, const TCoordinatePoint& Q, bool aStrictVertical) {
  const double dx = Q.X - P.X;
  const double dy = Q.Y - P.Y;
  const bool vertical = aStrictVertical ? std::abs(dy) < 1e-8 : std::abs(dy) <= 1e-12;
  if (vertical) return dx >= 0 ? 90.0 : -90.0;
  return std::atan2(dx, dy) * (180.0 / kPi);
}

// Works from atan of the quotient, so dy == 0 is handled before the division. atan alone covers
// only half a turn; adding pi for negative dy supplies the other half. The result is not
// symmetric: (-1, 1) gives -pi/4, (-1, 0) gives 3pi/2 and (-1, -1) gives 5pi/4. Coincident points
// give 0, unlike DirectionDegrees.
double AngleRadians(double dx, double dy) {
  if (dx == 0 && dy == 0) return 0;
  if (dy == 0) return dx > 0 ? kPi / 2 : 3 * kPi / 2;
  double result = std::atan(dx / dy);
  if (dy < 0) result += kPi;
  return result;
}

// N lands on the right, so it acts on a point before everything already in M. Translating by 10
// and then scaling by 2 sends x = 1 to 2 * 1 + 10 = 12, not 22. MatrixMultiply returns a separate
// result, which is what allows M to be both operand and target.
void ComposeRight(TCM& M, const TCM& N) { M = MatrixMultiply(M, N); }

}  // namespace

// ---------------------------------------------------------------------------
// Tolerances and comparisons

int CompareDouble(double a, double b) {
  // When either value is NaN both tests below fail and the answer is 0.
  const double d = a - b;
  if (d < 0) return -1;
  if (d > 0) return 1;
  return 0;
}

// Compares instead of subtracting, since a - b could overflow for operands of opposite sign.
int CompareInt(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareBooleans(bool a, bool b) {
  if (!a && b) return -1;
  if (a && !b) return 1;
  return 0;
}

// Both values are brought to whole 1/16384 steps first, so differences that the grid cannot hold
// vanish: 0.5 gives 8192 and 0.50001 gives 8192.16, which rounds to 8192 as well, so they compare
// equal.
int CompareF2Dot14(double a, double b) { return CompareInt(RoundToInt(a * 16384), RoundToInt(b * 16384)); }
bool GreaterOrSameF2Dot14(double a, double b) { return CompareF2Dot14(a, b) >= 0; }
bool LessOrSameF2Dot14(double a, double b) { return CompareF2Dot14(a, b) <= 0; }

// ---------------------------------------------------------------------------
// Rounding, ranges and bits

int32_t RoundToInt(double x) { return SaturateToInt32(std::nearbyint(x)); }
// nearbyint follows the current floating-point rounding mode; half to even is the default mode, so
// changing the mode changes this result and RoundToInt's.
int64_t RoundToInt64(double x) { return SaturateToInt64(std::nearbyint(x)); }
double RoundToSingle(double x) { return static_cast<double>(static_cast<float>(x)); }

namespace {
constexpr double kPostScriptExtremeSlack = 0.125;
}  // namespace

// Adding the slack before the floor pulls up values just short of a whole number: 9.9 becomes
// 10.025 and gives 10, while 9.8 becomes 9.925 and gives 9.
int32_t PostScriptLeast(double x) { return SaturateToInt32(std::floor(x + kPostScriptExtremeSlack)); }
// Mirror image of PostScriptLeast: 10.1 becomes 9.975 and gives 10, while 10.2 becomes 10.075 and
// gives 11.
int32_t PostScriptGreatest(double x) { return SaturateToInt32(std::ceil(x - kPostScriptExtremeSlack)); }

int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  // Widening a before the multiplication keeps the product from overflowing 32 bits; the quotient
  // is then taken in floating point so that its fraction survives for the rounding.
  const double q = static_cast<double>(static_cast<int64_t>(a) * b) / c;
  // Shifting by half away from zero and truncating makes the rounding symmetric: 7 * 1 / 2 gives 4
  // and -7 * 1 / 2 gives -4. RoundToInt would differ on halves, taking 2.5 to 2 where this gives
  // 3.
  return SaturateToInt32(q >= 0 ? std::trunc(q + 0.5) : std::trunc(q - 0.5));
}

double ScaleProportional(double a, double b, double c) {
  // The test has the strict tolerance of 1e-7, so a tiny divisor leaves c unscaled rather than
  // blowing it up.
  if (SameValueStrict(b, 0)) return c;
  return c * a / b;
}

// The Clamp pair pins to the nearest limit while ToWord and ToSmallInt wrap: 70000 becomes 65535
// here but 4464 in ToWord, and 40000 becomes 32767 in ClampToSmallInt but -25536 in ToSmallInt.
uint16_t ClampToWord(int64_t n) { return static_cast<uint16_t>(std::clamp<int64_t>(n, 0, 65535)); }
int16_t ClampToSmallInt(int64_t n) { return static_cast<int16_t>(std::clamp<int64_t>(n, -32768, 32767)); }
uint16_t ToWord(int64_t n) { return static_cast<uint16_t>(n & 0xFFFF); }
int16_t ToSmallInt(int64_t n) { return static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF)); }
bool FitsInt8(int64_t n) { return n >= -128 && n <= 127; }
bool FitsInt16(int64_t n) { return n >= -32768 && n <= 32767; }
bool FitsUInt16(int64_t n) { return n >= 0 && n <= 65535; }
bool FitsUInt32(int64_t n) { return n >= 0 && n <= 4294967295LL; }

bool FitsF2Dot14(double x) {
  // The range is tested after rounding to the grid, on the integer that would be stored: -2.0
  // gives -32768 and fits, 2.0 gives 32768 and does not. The 64-bit rounding keeps large inputs
  // distinct from the limits.
  const int64_t v = RoundToInt64(x * 16384);
  return v >= -32768 && v <= 32767;
}

// Only the low word needs a mask; excess high bits of aHigh are shifted out. Words 1 and 2 give
// 0x00010002.
uint32_t PackWords(uint32_t aHigh, uint32_t aLow) { return (aHigh << 16) | (aLow & 0xFFFF); }

// Masking the index with 31 keeps the shift defined, as shifting a 32-bit value by 32 or more, or
// by a negative count, is not. Index 32 thus addresses bit 0 and -1 addresses bit 31.
bool IsBitSet(uint32_t aFlags, int aBit) { return (aFlags >> (aBit & 31)) & 1u; }
uint32_t SetBit(uint32_t aFlags, int aBit) { return aFlags | (1u << (aBit & 31)); }
uint32_t ClearBit(uint32_t aFlags, int aBit) { return aFlags & ~(1u << (aBit & 31)); }
uint32_t ChangeBit(uint32_t aFlags, int aBit, bool aOn) { return aOn ? SetBit(aFlags, aBit) : ClearBit(aFlags, aBit); }

int32_t RectWidth(const TRect& r) { return r.Right - r.Left; }
int32_t RectHeight(const TRect& r) { return r.Bottom - r.Top; }

// ---------------------------------------------------------------------------
// Points

bool TCoordinatePoint::IsEqual(const TCoordinatePoint& p) const {
  return SameValueStrict(X, p.X) && SameValueStrict(Y, p.Y);
}

TCoordinatePoint TCoordinatePoint::Round() const { return {double(RoundToInt(X)), double(RoundToInt(Y))}; }
TPoint TCoordinatePoint::AsPoint() const { return {RoundToInt(X), RoundToInt(Y)}; }
TPointF TCoordinatePoint::AsPointF() const { return {float(X), float(Y)}; }

TCoordinatePoint MakeCoordinate(double x, double y) { return {x, y}; }
TCoordinatePoint PointToCoordinate(const TPoint& p) { return {double(p.X), double(p.Y)}; }

TCoordinatePoint CoordinateMidPoint(const TCoordinatePoint& a, const TCoordinatePoint& b) {
  return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

double CoordinateDistance(const TCoordinatePoint& a, const TCoordinatePoint& b) {
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  return std::sqrt(dx * dx + dy * dy);
}

TCoordinatePoint ScaleCoordinate(const TCoordinatePoint& p, double aFactor) { return {p.X * aFactor, p.Y * aFactor}; }

// With these limits the difference of two clamped coordinates stays within -32767 .. 32767, so it
// fits a signed 16-bit value.
TCoordinatePoint ClampCoordinateToInt16(const TCoordinatePoint& p) {
  return {std::clamp(p.X, -16384.0, 16383.0), std::clamp(p.Y, -16384.0, 16383.0)};
}

double CoordinateAngleTo(const TCoordinatePoint& P, const TCoordinatePoint& Q) {
  return DirectionDegrees(P, Q, false);
}

double CoordinateTurnAngle(const TCoordinatePoint& P, const TCoordinatePoint& A, const TCoordinatePoint& B) {
  // Each direction lies in -180 .. 180, so their difference can reach 360 either way and one
  // correction of 360 is enough. Going from 170 to -170 degrees gives -340, which becomes a turn
  // of 20. A full reversal is reported as 180, never -180, because the lower bound is the
  // inclusive one.
  double result = DirectionDegrees(A, B, true) - DirectionDegrees(P, A, true);
  if (result <= -180) result += 360;
  else if (result > 180) result -= 360;
  return result;
}

double CoordinateAngleRadians(const TCoordinatePoint& P, const TCoordinatePoint& Q) {
  return AngleRadians(Q.X - P.X, Q.Y - P.Y);
}

double PointAngleTo(const TPoint& a, const TPoint& b) {
  // One operand is converted before each subtraction, so points far apart do not overflow 32-bit
  // arithmetic.
  return AngleRadians(double(b.X) - a.X, double(b.Y) - a.Y);
}

// ---------------------------------------------------------------------------
// Rectangles

TDoubleRect TDoubleRect::Create(const TCoordinatePoint& aTopLeft, const TCoordinatePoint& aBottomRight,
                                bool aNormalize) {
  // Without aNormalize the corners are stored as given, possibly inverted. The Contains tests
  // expect ordered edges: with Left above Right no point can satisfy both X conditions.
  TDoubleRect r{aTopLeft.X, aTopLeft.Y, aBottomRight.X, aBottomRight.Y};
  if (aNormalize) r.NormalizeRect();
  return r;
}

void TDoubleRect::NormalizeRect() {
  if (Left > Right) std::swap(Left, Right);
  if (Top > Bottom) std::swap(Top, Bottom);
}

bool TDoubleRect::Contains(const TPoint& p) const {
  return Left <= p.X && p.X <= Right && Top <= p.Y && p.Y <= Bottom;
}

bool TDoubleRect::Contains(const TCoordinatePoint& p) const {
  return Left <= p.X && p.X <= Right && Top <= p.Y && p.Y <= Bottom;
}

bool TDoubleRect::Contains(const TRect& r) const {
  return Left <= r.Left && Right >= r.Right && Top <= r.Top && Bottom >= r.Bottom;
}

bool TDoubleRect::Contains(const TDoubleRect& r) const {
  return Left <= r.Left && Right >= r.Right && Top <= r.Top && Bottom >= r.Bottom;
}

TCoordinatePoint TDoubleRect::CenterPoint() const { return {(Left + Right) / 2, (Top + Bottom) / 2}; }

TDoubleRect TDoubleRect::Rounded() const {
  return {double(RoundToInt(Left)), double(RoundToInt(Top)), double(RoundToInt(Right)), double(RoundToInt(Bottom))};
}

TDoubleRect MakeDoubleRect(double aLeft, double aTop, double aRight, double aBottom) {
  return {aLeft, aTop, aRight, aBottom};
}

TDoubleRect DoubleRectFromCoordinate(const TCoordinatePoint& p) { return {p.X, p.Y, p.X, p.Y}; }

TDoubleRect UnionDoubleRect(const TDoubleRect& a, const TDoubleRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// Returns an enlarged copy; ExtendRectToCoordinate does the same in place.
TDoubleRect IncludeCoordinateInRect(const TDoubleRect& r, const TCoordinatePoint& p) {
  return {std::min(r.Left, p.X), std::min(r.Top, p.Y), std::max(r.Right, p.X), std::max(r.Bottom, p.Y)};
}

// The rectangle must already hold something meaningful. Starting from a default one keeps the
// origin inside the bounds, which is why BoundsOfFourCoordinates seeds with its first point.
void ExtendRectToCoordinate(TDoubleRect& r, const TCoordinatePoint& p) {
  if (p.X < r.Left) r.Left = p.X;
  if (p.X > r.Right) r.Right = p.X;
  if (p.Y < r.Top) r.Top = p.Y;
  if (p.Y > r.Bottom) r.Bottom = p.Y;
}

TDoubleRect BoundsOfFourCoordinates(const TCoordinatePoint& p1, const TCoordinatePoint& p2,
                                    const TCoordinatePoint& p3, const TCoordinatePoint& p4) {
  TDoubleRect r = DoubleRectFromCoordinate(p1);
  ExtendRectToCoordinate(r, p2);
  ExtendRectToCoordinate(r, p3);
  ExtendRectToCoordinate(r, p4);
  return r;
}

// Builds the overlap's edges and checks that they are in order. Edges at 10 and 10.00000005 still
// count as touching, because the comparison allows 1e-7.
bool DoubleRectsIntersect(const TDoubleRect& a, const TDoubleRect& b) {
  const double L = std::max(a.Left, b.Left);
  const double T = std::max(a.Top, b.Top);
  const double R = std::min(a.Right, b.Right);
  const double B = std::min(a.Bottom, b.Bottom);
  return LessOrSameValue(L, R) && LessOrSameValue(T, B);
}

TCoordinatePoint DoubleRectCenter(const TDoubleRect& r) { return r.CenterPoint(); }
double DoubleRectCenterX(const TDoubleRect& r) { return (r.Left + r.Right) / 2; }
double DoubleRectCenterY(const TDoubleRect& r) { return (r.Top + r.Bottom) / 2; }
double DoubleRectWidth(const TDoubleRect& r) { return r.Right - r.Left; }
double DoubleRectHeight(const TDoubleRect& r) { return r.Bottom - r.Top; }

TRect RoundDoubleRect(const TDoubleRect& r) {
  return {RoundToInt(r.Left), RoundToInt(r.Top), RoundToInt(r.Right), RoundToInt(r.Bottom)};
}

// Rounds outward so that the result covers r: edges -0.5 and 10.2 become -1 and 11, where
// RoundDoubleRect would give 0 and 10. This relies on Left <= Right and Top <= Bottom.
TRect OuterIntRect(const TDoubleRect& r) {
  return {SaturateToInt32(std::floor(r.Left)), SaturateToInt32(std::floor(r.Top)), SaturateToInt32(std::ceil(r.Right)),
          SaturateToInt32(std::ceil(r.Bottom))};
}

void LineSlopeIntercept(const TDoubleRect& r, double& aSlope, double& aIntercept, bool& aVertical) {
  // The check precedes the division and guards it. Callers must test aVertical before reading the
  // other two outputs.
  if (std::abs(r.Left - r.Right) > 1e-8) {
    aSlope = (r.Bottom - r.Top) / (r.Right - r.Left);
    aIntercept = r.Top - aSlope * r.Left;
    aVertical = false;
  } else {
    aVertical = true;
  }
}

// ---------------------------------------------------------------------------
// Working points

TPoint RectWorkingPoint(const TRect& r, TWorkingPoint aPoint) {
  // The sum is formed in 64 bits because two large edges can exceed int32. Integer division
  // truncates toward zero, so edges -3 and 0 have their middle at -1.
  const int32_t midX = static_cast<int32_t>((int64_t(r.Left) + r.Right) / 2);
  const int32_t midY = static_cast<int32_t>((int64_t(r.Top) + r.Bottom) / 2);
  switch (aPoint) {
    case TWorkingPoint::wpLeftTop: return {r.Left, r.Bottom};
    case TWorkingPoint::wpTop: return {midX, r.Bottom};
    case TWorkingPoint::wpRightTop: return {r.Right, r.Bottom};
    case TWorkingPoint::wpRight: return {r.Right, midY};
    case TWorkingPoint::wpRightBottom: return {r.Right, r.Top};
    case TWorkingPoint::wpBottom: return {midX, r.Top};
    case TWorkingPoint::wpLeftBottom: return {r.Left, r.Top};
    case TWorkingPoint::wpLeft: return {r.Left, midY};
    case TWorkingPoint::wpCenter: return {midX, midY};
    // wpNone and wpControlPoint name no place on the rectangle and give (0, 0), which a caller
    // cannot tell from a real point there.
    default: return {};
  }
}

TCoordinatePoint DoubleRectCornerKindPoint(const TDoubleRect& r, TCornerKind aKind) {
  const double midX = (r.Left + r.Right) / 2;
  const double midY = (r.Top + r.Bottom) / 2;
  switch (aKind) {
    case TCornerKind::ckLeftTop: return {r.Left, r.Bottom};
    case TCornerKind::ckTop: return {midX, r.Bottom};
    case TCornerKind::ckRightTop: return {r.Right, r.Bottom};
    case TCornerKind::ckRight: return {r.Right, midY};
    case TCornerKind::ckRightBottom: return {r.Right, r.Top};
    case TCornerKind::ckBottom: return {midX, r.Top};
    case TCornerKind::ckLeftBottom: return {r.Left, r.Top};
    case TCornerKind::ckLeft: return {r.Left, midY};
    case TCornerKind::ckMiddle: return {midX, midY};
    default: return {};
  }
}

// Not interchangeable with RectWorkingPoint: for Top 0 and Bottom 10, wpTop has Y 0 here and Y 10
// there.
TCoordinatePoint DoubleRectWorkingPoint(const TDoubleRect& r, TWorkingPoint aPoint) {
  const double midX = (r.Left + r.Right) / 2;
  const double midY = (r.Top + r.Bottom) / 2;
  switch (aPoint) {
    case TWorkingPoint::wpLeftTop: return {r.Left, r.Top};
    case TWorkingPoint::wpTop: return {midX, r.Top};
    case TWorkingPoint::wpRightTop: return {r.Right, r.Top};
    case TWorkingPoint::wpRight: return {r.Right, midY};
    case TWorkingPoint::wpRightBottom: return {r.Right, r.Bottom};
    case TWorkingPoint::wpBottom: return {midX, r.Bottom};
    case TWorkingPoint::wpLeftBottom: return {r.Left, r.Bottom};
    case TWorkingPoint::wpLeft: return {r.Left, midY};
    case TWorkingPoint::wpCenter: return {midX, midY};
    default: return {};
  }
}

// Pairs each handle with the one across the centre, so applying it twice returns the original
// handle. The centre has no opposite and gives wpNone, like the remaining values.
TWorkingPoint OppositeWorkingPoint(TWorkingPoint aPoint) {
  switch (aPoint) {
    case TWorkingPoint::wpLeftTop: return TWorkingPoint::wpRightBottom;
    case TWorkingPoint::wpRightBottom: return TWorkingPoint::wpLeftTop;
    case TWorkingPoint::wpTop: return TWorkingPoint::wpBottom;
    case TWorkingPoint::wpBottom: return TWorkingPoint::wpTop;
    case TWorkingPoint::wpRightTop: return TWorkingPoint::wpLeftBottom;
    case TWorkingPoint::wpLeftBottom: return TWorkingPoint::wpRightTop;
    case TWorkingPoint::wpRight: return TWorkingPoint::wpLeft;
    case TWorkingPoint::wpLeft: return TWorkingPoint::wpRight;
    default: return TWorkingPoint::wpNone;
  }
}

// ---------------------------------------------------------------------------
// Matrices

void MatrixIdentity(TCM& M) { M = {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

TCM MatrixIdentity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

TCM MakeMatrix(double aOffsetX, double aOffsetY, double aXScale, double aYScale, double aScale01, double aScale10) {
  // Mind the crossing of the off-diagonal terms: aScale10 goes into the X row and aScale01 into
  // the Y row, although the parameters come in the other order.
  return {aXScale, aScale10, aOffsetX, aScale01, aYScale, aOffsetY, 0, 0, 1};
}

TCM MatrixMultiply(const TCM& A, const TCM& B) {
  TCM C{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) C[i * 3 + j] = A[i * 3] * B[j] + A[i * 3 + 1] * B[3 + j] + A[i * 3 + 2] * B[6 + j];
  return C;
}

void MatrixTranslate(TCM& M, double dx, double dy) { ComposeRight(M, {1, 0, dx, 0, 1, dy, 0, 0, 1}); }
void MatrixTranslateCoordinate(TCM& M, const TCoordinatePoint& aOffset) { MatrixTranslate(M, aOffset.X, aOffset.Y); }
void MatrixTranslatePoint(TCM& M, const TPoint& aOffset) { MatrixTranslate(M, aOffset.X, aOffset.Y); }

// Discards whatever M held, unlike MatrixTranslate, which builds on it.
void MatrixInitTranslation(TCM& M, double dx, double dy) {
  MatrixIdentity(M);
  MatrixTranslate(M, dx, dy);
}

void MatrixScale(TCM& M, double sx, double sy) { ComposeRight(M, {sx, 0, 0, 0, sy, 0, 0, 0, 1}); }
void MatrixScaleUniform(TCM& M, double s) { MatrixScale(M, s, s); }

// Read from the bottom up, as a point experiences it: move the centre to the origin, scale, move
// back. With centre 100 and factor 2, x = 110 becomes 10, 20 and finally 120, and the centre
// itself stays put. Swapping the two translations would break that.
void MatrixScaleAbout(TCM& M, const TCoordinatePoint& aCentre, double sx, double sy) {
  MatrixTranslate(M, aCentre.X, aCentre.Y);
  MatrixScale(M, sx, sy);
  MatrixTranslate(M, -aCentre.X, -aCentre.Y);
}

// With Y up a positive angle turns counterclockwise: a quarter turn takes (1, 0) to (0, 1).
void MatrixRotate(TCM& M, double aRadians) {
  const double c = std::cos(aRadians);
  const double s = std::sin(aRadians);
  ComposeRight(M, {c, -s, 0, s, c, 0, 0, 0, 1});
}

// aAngleX shifts X in proportion to Y, and aAngleY shifts Y in proportion to X. With aAngleX at
// pi/4 and aAngleY at 0, (0, 10) goes to (10, 10). The tangent grows without bound as an angle
// nears pi/2.
void MatrixSkew(TCM& M, double aAngleX, double aAngleY) {
  ComposeRight(M, {1, std::tan(aAngleX), 0, std::tan(aAngleY), 1, 0, 0, 0, 1});
}

double Determinant2x2(double a, double b, double c, double d) { return a * d - b * c; }

double Determinant3x3(const TCM& M) {
  return M[0] * (M[4] * M[8] - M[7] * M[5]) - M[1] * (M[3] * M[8] - M[6] * M[5]) +
         M[2] * (M[3] * M[7] - M[6] * M[4]);
}

double MatrixDeterminant(const TCM& M) { return Determinant3x3(M); }

// The transposed cofactors, listed row by row; M times this matrix is the determinant times the
// identity, which MatrixInvert relies on.
TCM MatrixAdjugate(const TCM& M) {
  return {Determinant2x2(M[4], M[5], M[7], M[8]),  -Determinant2x2(M[1], M[2], M[7], M[8]),
          Determinant2x2(M[1], M[2], M[4], M[5]),  -Determinant2x2(M[3], M[5], M[6], M[8]),
          Determinant2x2(M[0], M[2], M[6], M[8]),  -Determinant2x2(M[0], M[2], M[3], M[5]),
          Determinant2x2(M[3], M[4], M[6], M[7]),  -Determinant2x2(M[0], M[1], M[6], M[7]),
          Determinant2x2(M[0], M[1], M[3], M[4])};
}

void MatrixMultiplyScalar(TCM& M, double s) {
  for (double& v : M) v *= s;
}

bool MatrixInvert(TCM& M) {
  const double d = MatrixDeterminant(M);
  // The threshold is absolute, not relative to the entries: a uniform scale of 0.001 has
  // determinant 1e-6 and inverts, while one of 1e-7 has 1e-14 and counts as singular.
  if (std::abs(d) <= 1e-12) {
    MatrixIdentity(M);
    return false;
  }
  // The determinant was taken above because this assignment overwrites the entries it is computed
  // from.
  M = MatrixAdjugate(M);
  MatrixMultiplyScalar(M, 1.0 / d);
  return true;
}

bool MatrixEquals(const TCM& A, const TCM& B) {
  for (int i = 0; i < 9; ++i)
    if (!SameValueStrict(A[i], B[i])) return false;
  return true;
}

// Exact comparison, as in MatrixIsDefaultFontMatrix: a matrix that came back to the identity with
// rounding residue fails here but can pass MatrixEquals, which allows 1e-7 per entry.
bool MatrixIsIdentity(const TCM& M) { return M == MatrixIdentity(); }

bool MatrixIsDefaultFontMatrix(const TCM& M) { return M == TCM{0.001, 0, 0, 0, 0.001, 0, 0, 0, 1}; }

// A negative determinant of the 2x2 part means the orientation is flipped. The tolerance demands a
// value below -1e-7, so a nearly collapsed matrix is not reported as mirrored.
bool MatrixIsMirrored(const TCM& M) { return LessValue(M[0] * M[4] - M[1] * M[3], 0); }

void MatrixRoundEntries(TCM& M) {
  // 64-bit so that large offsets keep their value.
  for (double& v : M) v = double(RoundToInt64(v * 100000)) / 100000;
}

// Reads only the first two rows and does no perspective division, so it assumes a bottom row of 0
// 0 1.
TCoordinatePoint TransformCoordinateAffine(const TCM& M, const TCoordinatePoint& p) {
  return {M[0] * p.X + M[1] * p.Y + M[2], M[3] * p.X + M[4] * p.Y + M[5]};
}

TPoint TransformPointAffine(const TCM& M, const TPoint& p) {
  const TCoordinatePoint q = TransformCoordinateAffine(M, PointToCoordinate(p));
  return {RoundToInt(q.X), RoundToInt(q.Y)};
}

// Rotation and sx come from the image of the X axis, the first column. sy is the 2x2 determinant
// over sx, so a mirroring shows up as a negative sy. The skew's tangent is the dot product of the
// two columns over sx squared: a pure X skew by angle a gives sx 1, sy 1 and skew a.
void DecomposeMatrix(const TCM& M, double& tx, double& ty, double& sx, double& sy, double& aRotation,
                     double& aSkew) {
  tx = M[2];
  ty = M[5];
  aRotation = std::atan2(M[3], M[0]);
  sx = std::sqrt(M[0] * M[0] + M[3] * M[3]);
  // The X axis has collapsed, so dividing by sx is impossible; sy falls back to the length of the
  // second column and loses its sign.
  if (SameValueStrict(sx, 0)) {
    sy = std::sqrt(M[1] * M[1] + M[4] * M[4]);
    aSkew = 0;
  } else {
    sy = (M[0] * M[4] - M[1] * M[3]) / sx;
    aSkew = std::atan2(M[0] * M[1] + M[3] * M[4], sx * sx);
  }
  // A horizontal flip first comes out as a half turn with sy negative: entries -1 and 1 on the
  // diagonal give rotation pi, sx 1, sy -1. Negating both scales replaces the half turn, leaving
  // rotation 0, sx -1, sy 1. A true half turn has sy positive and is kept.
  if (SameValueStrict(aRotation, kPi) && (sx < 0 || sy < 0)) {
    aRotation = 0;
    sx = -sx;
    sy = -sy;
  }
}

// ---------------------------------------------------------------------------
// Transform records

TCM TSkewRecord::Matrix() const {
  TCM M = MatrixIdentity();
  // The same sandwich as MatrixScaleAbout: PerformPoint goes to the origin, the skew is applied,
  // and it goes back, so that point stays fixed.
  MatrixTranslateCoordinate(M, PerformPoint);
  MatrixSkew(M, AngleX, AngleY);
  MatrixTranslate(M, -PerformPoint.X, -PerformPoint.Y);
  return M;
}

void TSkewRecord::RoundToDegrees() {
  // Converts to degrees, rounds and converts back: 0.5 radians is 28.65 degrees, becomes 29 and is
  // stored as about 0.506.
  AngleX = RoundToInt(AngleX * 180 / kPi) * kPi / 180;
  AngleY = RoundToInt(AngleY * 180 / kPi) * kPi / 180;
}

TCM TResizeRecord::Matrix() const {
  TCM M = MatrixIdentity();
  MatrixScaleAbout(M, V2PointOrgFrom, ScaleX, ScaleY);
  return M;
}

TDoubleRect TResizeRecord::VisibleBoundingRect() const {
  // Spans the fixed point and the current handle, so dragging the handle past the fixed point
  // leaves the edges inverted.
  TDoubleRect r{V2PointOrgFrom.X, V2PointOrgFrom.Y, V2PointNewTo.X, V2PointNewTo.Y};
  switch (V2ActiveWorkingPoint) {
    // A side handle resizes one axis only. The two points say nothing useful about the other axis,
    // so its extent is taken from the original box; corner handles need no such repair.
    case TWorkingPoint::wpTop:
    case TWorkingPoint::wpBottom:
      r.Left = V2BoundingRectOrg.Left;
      r.Right = V2BoundingRectOrg.Right;
      break;
    case TWorkingPoint::wpRight:
    case TWorkingPoint::wpLeft:
      r.Top = V2BoundingRectOrg.Top;
      r.Bottom = V2BoundingRectOrg.Bottom;
      break;
    default: break;
  }
  return r;
}

TCM TRotateRecord::Matrix() const {
  TCM M = MatrixIdentity();
  MatrixTranslateCoordinate(M, PerformPoint);
  MatrixRotate(M, TheAngle);
  MatrixTranslate(M, -PerformPoint.X, -PerformPoint.Y);
  return M;
}

// ---------------------------------------------------------------------------
// Tags

TTag NormalizeTag(const TTag& t) {
  TTag result;
  // The length test also keeps the read inside the tag's characters. A three-letter tag such as
  // cvt gains one trailing blank.
  for (int i = 0; i < 4; ++i) result.Append(i < t.Length() ? t[i] : ' ');
  return result;
}

QString TagToString(const TTag& t) {
  const TTag n = NormalizeTag(t);
  return AnsiToString(n.Data(), 4);
}

QString TagLastTwoChars(const TTag& t) {
  const TTag n = NormalizeTag(t);
  return AnsiToString(n.Data() + 2, 2);
}

TTag StringToTag(QString& aText) {
  while (aText.size() < 4) aText.append(QLatin1Char(' '));
  // At least four characters are present by now, so the indexing below is in range. Longer text
  // contributes its first four and is itself left uncut.
  TTag result;
  for (int i = 0; i < 4; ++i) result.Append(char(UnicodeToAnsiChar(aText[i])));
  return result;
}

TTag MakeTag(const QString& aText) {
  // StringToTag pads its argument in place; the copy keeps the caller's text unchanged.
  QString text = aText;
  return StringToTag(text);
}

uint32_t TagToUInt32(const TTag& t) {
  const TTag n = NormalizeTag(t);
  // The detour through uint8_t matters where char is signed: a character of 0x80 or above would
  // otherwise be sign-extended and spill ones into the higher bytes.
  return (uint32_t(uint8_t(n[0])) << 24) | (uint32_t(uint8_t(n[1])) << 16) | (uint32_t(uint8_t(n[2])) << 8) |
         uint32_t(uint8_t(n[3]));
}

// The byte order is the reverse of TagToUInt32, so the two do not undo each other: 0x64636261
// gives abcd, which TagToUInt32 turns into 0x61626364. Zero bytes are appended like any others, so
// the length is always four.
TTag UInt32BytesToTag(uint32_t n) {
  TTag result;
  for (int i = 0; i < 4; ++i) result.Append(char((n >> (8 * i)) & 0xFF));
  return result;
}

// Ignores trailing blanks that padding would add: cvt with and without its blank are the same tag
// here, while operator== tells them apart by length.
bool SameTag(const TTag& a, const TTag& b) { return TagToUInt32(a) == TagToUInt32(b); }

// The unsigned values widen to int64 without changing sign, so tags order by their bytes as
// unsigned numbers, first character first.
int CompareTags(const TTag& a, const TTag& b) { return CompareInt(TagToUInt32(a), TagToUInt32(b)); }

}  // namespace qm
