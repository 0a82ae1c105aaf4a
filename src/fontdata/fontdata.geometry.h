#pragma once
// Small value types of the font model: points and rectangles of Doubles, the
// 3x3 transformation matrix and its builders, the records of a skew, resize
// and rotation, tolerances and comparisons, rounding, range and bit routines,
// and the four-character table tag. No state, safe on any thread.
//
// Coordinates are font units with Y up. A bounding box keeps the smallest Y
// in Top, so in font space Top is the lowest edge.
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qm {

// ---------------------------------------------------------------------------
// Tolerances and comparisons

inline constexpr double StrictEpsilon = 1e-7;
inline constexpr double LooseEpsilon = 1e-4;

// Both tolerances are inclusive: a difference equal to the tolerance is equal.
// Inline: the variation model compares values in its innermost loops.
inline bool SameValueStrict(double a, double b) { return std::abs(a - b) <= StrictEpsilon; }
inline bool SameValueLoose(double a, double b) { return std::abs(a - b) <= LooseEpsilon; }
// Equality as a floating-point library answers it without a given tolerance:
// relative 1e-12, never tighter than 1e-12.
inline bool SameValueDefault(double a, double b) {
  const double epsilon = std::max(std::min(std::abs(a), std::abs(b)) * 1e-12, 1e-12);
  return std::abs(a - b) <= epsilon;
}
inline bool LessOrSameValue(double a, double b) { return a < b || SameValueStrict(a, b); }
inline bool GreaterOrSameValue(double a, double b) { return a > b || SameValueStrict(a, b); }
inline bool LessValue(double a, double b) { return a < b && !SameValueStrict(a, b); }
inline bool GreaterValue(double a, double b) { return a > b && !SameValueStrict(a, b); }

// Three-way comparisons answering -1, 0 or 1.
int CompareDouble(double a, double b);  // no tolerance
int CompareInt(int64_t a, int64_t b);
int CompareBooleans(bool a, bool b);    // false before true
int CompareF2Dot14(double a, double b);  // on the 2.14 grid
bool GreaterOrSameF2Dot14(double a, double b);
bool LessOrSameF2Dot14(double a, double b);

// ---------------------------------------------------------------------------
// Rounding, ranges and bits

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4). Values
// beyond the 32-bit range saturate; NaN gives 0.
int32_t RoundToInt(double x);
int64_t RoundToInt64(double x);
// The nearest single-precision value, as a stream's single field keeps it.
// Out of line: inlined beside other stores, GCC 12 at -O3 drops the
// conversion of neighbouring (double)(float) pairs.
double RoundToSingle(double x);
// The least and greatest whole units of a PostScript outline's extremes, as
// its side bearings and box give them: outward, but an extreme within an
// eighth of a unit of a whole number is that number, as font tools that
// measure curves that closely write them.
int32_t PostScriptLeast(double x);
int32_t PostScriptGreatest(double x);
// a*b/c with a 64-bit product, halves away from zero; -1 when c is 0.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);
// c*a/b, or c when b is (nearly) zero.
double ScaleProportional(double a, double b, double c);

uint16_t ClampToWord(int64_t n);
int16_t ClampToSmallInt(int64_t n);
uint16_t ToWord(int64_t n);     // low 16 bits, unsigned
int16_t ToSmallInt(int64_t n);  // low 16 bits, signed
bool FitsInt8(int64_t n);
bool FitsInt16(int64_t n);
bool FitsUInt16(int64_t n);
bool FitsUInt32(int64_t n);
bool FitsF2Dot14(double x);
uint32_t PackWords(uint32_t aHigh, uint32_t aLow);

// Bit n of a 32-bit value; n is taken modulo 32.
bool IsBitSet(uint32_t aFlags, int aBit);
uint32_t SetBit(uint32_t aFlags, int aBit);
uint32_t ClearBit(uint32_t aFlags, int aBit);
uint32_t ChangeBit(uint32_t aFlags, int aBit, bool aOn);

// ---------------------------------------------------------------------------
// Integer points and rectangles of the platform

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TPointF {
  float X = 0;
  float Y = 0;
  bool operator==(const TPointF&) const = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TRect&) const = default;
};

int32_t RectWidth(const TRect& r);
int32_t RectHeight(const TRect& r);

// ---------------------------------------------------------------------------
// Double points

struct TCoordinatePoint {
  double X = 0;
  double Y = 0;

  void Init() { X = 0; Y = 0; }
  static TCoordinatePoint Zero() { return {}; }
  TCoordinatePoint Add(const TCoordinatePoint& p) const { return {X + p.X, Y + p.Y}; }
  TCoordinatePoint Subtract(const TCoordinatePoint& p) const { return {X - p.X, Y - p.Y}; }
  // Equal within the strict tolerance on both coordinates.
  bool IsEqual(const TCoordinatePoint& p) const;
  // Both coordinates rounded half to even, kept as Doubles.
  TCoordinatePoint Round() const;
  TPoint AsPoint() const;
  TPointF AsPointF() const;

  // Exact comparison; use IsEqual for the tolerant one.
  bool operator==(const TCoordinatePoint&) const = default;
};

using TCoordinatePointList = std::vector<TCoordinatePoint>;
using TLineDouble = std::array<TCoordinatePoint, 2>;

struct TCrossArea {
  TCoordinatePoint Point1;
  TCoordinatePoint Point2;
  TCoordinatePoint Point3;
};

TCoordinatePoint MakeCoordinate(double x, double y);
TCoordinatePoint PointToCoordinate(const TPoint& p);
TCoordinatePoint CoordinateMidPoint(const TCoordinatePoint& a, const TCoordinatePoint& b);
double CoordinateDistance(const TCoordinatePoint& a, const TCoordinatePoint& b);
TCoordinatePoint ScaleCoordinate(const TCoordinatePoint& p, double aFactor);
// Each coordinate limited to -16384 .. 16383.
TCoordinatePoint ClampCoordinateToInt16(const TCoordinatePoint& p);

// Direction from P to Q in degrees, from +Y towards +X: up 0, right 90,
// left -90, down 180 (or -180).
double CoordinateAngleTo(const TCoordinatePoint& P, const TCoordinatePoint& Q);
// Turn from direction P->A to direction A->B in degrees, in (-180, 180].
double CoordinateTurnAngle(const TCoordinatePoint& P, const TCoordinatePoint& A, const TCoordinatePoint& B);
// Direction from P to Q in radians from +Y towards +X, in (-pi/2, 3pi/2).
double CoordinateAngleRadians(const TCoordinatePoint& P, const TCoordinatePoint& Q);
double PointAngleTo(const TPoint& a, const TPoint& b);

// ---------------------------------------------------------------------------
// Double rectangles

struct TDoubleRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  static TDoubleRect Create(const TCoordinatePoint& aTopLeft, const TCoordinatePoint& aBottomRight,
                            bool aNormalize = false);

  TCoordinatePoint TopLeft() const { return {Left, Top}; }
  TCoordinatePoint BottomRight() const { return {Right, Bottom}; }
  void SetTopLeft(const TCoordinatePoint& p) { Left = p.X; Top = p.Y; }
  void SetBottomRight(const TCoordinatePoint& p) { Right = p.X; Bottom = p.Y; }

  // Puts Left <= Right and Top <= Bottom.
  void NormalizeRect();

  // All inclusive of the edges.
  bool Contains(const TPoint& p) const;
  bool Contains(const TCoordinatePoint& p) const;
  bool Contains(const TRect& r) const;
  bool Contains(const TDoubleRect& r) const;

  TCoordinatePoint CenterPoint() const;
  // The four edges rounded half to even, kept as Doubles.
  TDoubleRect Rounded() const;

  bool operator==(const TDoubleRect&) const = default;
};

TDoubleRect MakeDoubleRect(double aLeft, double aTop, double aRight, double aBottom);
TDoubleRect DoubleRectFromCoordinate(const TCoordinatePoint& p);
TDoubleRect UnionDoubleRect(const TDoubleRect& a, const TDoubleRect& b);
TDoubleRect IncludeCoordinateInRect(const TDoubleRect& r, const TCoordinatePoint& p);
void ExtendRectToCoordinate(TDoubleRect& r, const TCoordinatePoint& p);
TDoubleRect BoundsOfFourCoordinates(const TCoordinatePoint& p1, const TCoordinatePoint& p2,
                                    const TCoordinatePoint& p3, const TCoordinatePoint& p4);
// Rectangles that only touch (within the strict tolerance) intersect.
bool DoubleRectsIntersect(const TDoubleRect& a, const TDoubleRect& b);
TCoordinatePoint DoubleRectCenter(const TDoubleRect& r);
double DoubleRectCenterX(const TDoubleRect& r);
double DoubleRectCenterY(const TDoubleRect& r);
double DoubleRectWidth(const TDoubleRect& r);
double DoubleRectHeight(const TDoubleRect& r);
TRect RoundDoubleRect(const TDoubleRect& r);
// Floor of Left and Top, ceiling of Right and Bottom.
TRect OuterIntRect(const TDoubleRect& r);
// The line through (Left, Top) and (Right, Bottom). When it is vertical,
// aVertical is set and the slope and intercept are left as they were.
void LineSlopeIntercept(const TDoubleRect& r, double& aSlope, double& aIntercept, bool& aVertical);

// ---------------------------------------------------------------------------
// Handles of a selection box and points of a rectangle

enum class TCornerKind : uint8_t {
  ckLeftTop, ckTop, ckRightTop, ckLeft, ckMiddle, ckRight, ckLeftBottom, ckBottom, ckRightBottom
};

enum class TWorkingPoint : uint8_t {
  wpLeftTop, wpTop, wpRightTop, wpRight, wpRightBottom, wpBottom, wpLeftBottom, wpLeft, wpCenter, wpNone,
  wpControlPoint
};

// The integer form and the corner-kind form take Bottom as the top edge (the
// screen convention); the Double working-point form takes Top.
TPoint RectWorkingPoint(const TRect& r, TWorkingPoint aPoint);
TCoordinatePoint DoubleRectCornerKindPoint(const TDoubleRect& r, TCornerKind aKind);
TCoordinatePoint DoubleRectWorkingPoint(const TDoubleRect& r, TWorkingPoint aPoint);
TWorkingPoint OppositeWorkingPoint(TWorkingPoint aPoint);

// ---------------------------------------------------------------------------
// Matrices

// Nine entries row by row: X' = m0*X + m1*Y + m2, Y' = m3*X + m4*Y + m5.
using TCM = std::array<double, 9>;

// Every composing routine replaces M by M*N: the operation added last is the
// first applied to a point.
void MatrixIdentity(TCM& M);
TCM MatrixIdentity();
// The composite-glyph convention: X' = xScale*X + scale10*Y + offsetX,
// Y' = scale01*X + yScale*Y + offsetY.
TCM MakeMatrix(double aOffsetX, double aOffsetY, double aXScale, double aYScale, double aScale01, double aScale10);
TCM MatrixMultiply(const TCM& A, const TCM& B);
void MatrixTranslate(TCM& M, double dx, double dy);
void MatrixTranslateCoordinate(TCM& M, const TCoordinatePoint& aOffset);
void MatrixTranslatePoint(TCM& M, const TPoint& aOffset);
void MatrixInitTranslation(TCM& M, double dx, double dy);
void MatrixScale(TCM& M, double sx, double sy);
void MatrixScaleUniform(TCM& M, double s);
void MatrixScaleAbout(TCM& M, const TCoordinatePoint& aCentre, double sx, double sy);
void MatrixRotate(TCM& M, double aRadians);
void MatrixSkew(TCM& M, double aAngleX, double aAngleY);
// False (and M the identity) when M is singular.
bool MatrixInvert(TCM& M);
double Determinant2x2(double a, double b, double c, double d);
double Determinant3x3(const TCM& M);
double MatrixDeterminant(const TCM& M);
TCM MatrixAdjugate(const TCM& M);
void MatrixMultiplyScalar(TCM& M, double s);
bool MatrixEquals(const TCM& A, const TCM& B);
bool MatrixIsIdentity(const TCM& M);
bool MatrixIsDefaultFontMatrix(const TCM& M);
bool MatrixIsMirrored(const TCM& M);
// Each entry to five decimal places.
void MatrixRoundEntries(TCM& M);
TCoordinatePoint TransformCoordinateAffine(const TCM& M, const TCoordinatePoint& p);
TPoint TransformPointAffine(const TCM& M, const TPoint& p);
void DecomposeMatrix(const TCM& M, double& tx, double& ty, double& sx, double& sy, double& aRotation,
                     double& aSkew);

// ---------------------------------------------------------------------------
// Transform records of a selection

struct TSkewRecord {
  TCoordinatePoint PerformPoint;
  double AngleX = 0;  // radians
  double AngleY = 0;

  TCM Matrix() const;
  void RoundToDegrees();
};

struct TResizeRecord {
  double ScaleX = 1;
  double ScaleY = 1;
  TWorkingPoint V2ActiveWorkingPoint = TWorkingPoint::wpNone;
  TDoubleRect V2BoundingRectOrg;
  TCoordinatePoint V2PointOrgFrom;  // the fixed point
  TCoordinatePoint V2PointOrgTo;    // the handle when the drag began
  TCoordinatePoint V2PointNewTo;    // the handle now

  TCM Matrix() const;
  // Not normalised.
  TDoubleRect VisibleBoundingRect() const;
};

struct TRotateRecord {
  TCoordinatePoint PerformPoint;
  double TheAngle = 0;  // radians

  TCM Matrix() const;
};

struct TSelectionMetrics {
  bool Valid = false;
  TCoordinatePoint WorkingPoint;
  double Width = 0;
  double Height = 0;
  double ScaleX = 1;
  double ScaleY = 1;
  double Angle = 0;
  double SkewX = 0;

  void Init() { *this = TSelectionMetrics(); }
};

// For sorting integers stably: equal values keep their index order.
struct TStableInteger {
  int32_t Value = 0;
  int32_t Index = 0;
  static TStableInteger Create(int32_t aValue, int32_t aIndex) { return {aValue, aIndex}; }
};
using TStableIntegerList = std::vector<TStableInteger>;

// ---------------------------------------------------------------------------
// Tags

// A short string of at most four single-byte characters. Kept as given; the
// tag routines below work on the form padded with blanks to four.
class TTag {
 public:
  constexpr TTag() = default;
  // At most the first four characters are kept.
  constexpr TTag(const char* aText) {
    if (aText)
      while (fLength < 4 && aText[fLength] != 0) {
        fChars[fLength] = aText[fLength];
        ++fLength;
      }
  }

  constexpr int Length() const { return fLength; }
  constexpr char operator[](int aIndex) const { return fChars[aIndex]; }
  constexpr const char* Data() const { return fChars; }
  // Ignored once the tag holds four characters.
  constexpr void Append(char aChar) {
    if (fLength < 4) fChars[fLength++] = aChar;
  }

  // Compares the tag as given, without padding (see SameTag).
  constexpr bool operator==(const TTag&) const = default;

 private:
  uint8_t fLength = 0;
  char fChars[4] = {0, 0, 0, 0};  // unused characters stay 0, so == is exact
};

TTag NormalizeTag(const TTag& t);
QString TagToString(const TTag& t);
QString TagLastTwoChars(const TTag& t);
// Pads the text itself with blanks to at least four characters.
TTag StringToTag(QString& aText);
TTag MakeTag(const QString& aText);
// First character in the high byte.
uint32_t TagToUInt32(const TTag& t);
// Characters from the bytes of n in memory order (low byte first).
TTag UInt32BytesToTag(uint32_t n);
bool SameTag(const TTag& a, const TTag& b);
int CompareTags(const TTag& a, const TTag& b);

}  // namespace qm
