/*
 * Checks the tolerance, rounding, point, rectangle, matrix and tag functions of the font code
 * against numbers worked out by hand. The tests are independent and share only a constant and a
 * point comparison. Matrix builders change a matrix in place, so most of those tests build one
 * step by step and then send a point through it instead of reading its entries. Many expected
 * values depend on halves rounding to even and on which differences count as equal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fontdata/fontdata.geometry.h"

using namespace qm;

namespace {
constexpr double kPi = std::numbers::pi;

// Compares both coordinates with an absolute tolerance of 1e-9, tighter than the 1e-7 of
// SameValueStrict. A failure is reported at these lines and not at the caller; in a loop,
// SCOPED_TRACE tells which case it was.
void ExpectPoint(const TCoordinatePoint& p, double x, double y) {
  EXPECT_NEAR(p.X, x, 1e-9);
  EXPECT_NEAR(p.Y, y, 1e-9);
}
}  // namespace

TEST(Tolerances, InclusiveAtTheTolerance) {
  EXPECT_TRUE(SameValueStrict(1, 1 + 5e-8));
  EXPECT_FALSE(SameValueStrict(1, 1 + 2e-7));
  EXPECT_TRUE(SameValueLoose(0, 0.0001));
  EXPECT_FALSE(SameValueLoose(0, 0.0002));
  // Measured from 0, the difference is exactly the tolerance. From 1 the sum would be rounded and
  // the edge could not be tested reliably.
  EXPECT_TRUE(SameValueStrict(0, 1e-7));

  // Within the tolerance a value is neither less nor greater.
  EXPECT_TRUE(LessOrSameValue(1 + 5e-8, 1));
  EXPECT_FALSE(LessValue(1 - 5e-8, 1));
  EXPECT_TRUE(LessValue(1 - 2e-7, 1));
  EXPECT_FALSE(GreaterValue(1 + 5e-8, 1));
  EXPECT_TRUE(GreaterOrSameValue(1 - 5e-8, 1));
}

TEST(Tolerances, ThreeWayComparisons) {
  EXPECT_EQ(CompareDouble(1, 1 + 1e-12), -1);  // no tolerance
  EXPECT_EQ(CompareDouble(2, 2), 0);
  // The value is 2 to the power of 40, whose low 32 bits are all zero. Narrowing it to 32 bits
  // would make the two sides equal.
  EXPECT_EQ(CompareInt(int64_t(1) << 40, 0), 1);
  EXPECT_EQ(CompareBooleans(false, true), -1);
  EXPECT_EQ(CompareBooleans(true, false), 1);
  EXPECT_EQ(CompareBooleans(true, true), 0);
  // Values on the same 2.14 step compare equal.
  EXPECT_EQ(CompareF2Dot14(0.5, 0.5 + 1e-6), 0);
  // One step is 1/16384, so the values fall on steps 8192 and 8193. The difference of 1e-6 in the
  // check before is only about 0.016 of a step.
  EXPECT_EQ(CompareF2Dot14(0.5, 0.5 + 1.0 / 16384), -1);
  EXPECT_TRUE(GreaterOrSameF2Dot14(0.5 + 1e-6, 0.5));
  EXPECT_TRUE(LessOrSameF2Dot14(0.5 + 1e-6, 0.5));
}

TEST(Rounding, HalvesToEvenButMulDivAwayFromZero) {
  const struct {
    double x;
    int32_t expected;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {-1.5, -2}, {0.49999, 0}, {1e12, INT32_MAX},
               {-1e12, INT32_MIN}, {NAN, 0}};
  // Halves go to the even neighbour, so 1.5 and 2.5 both give 2. Values outside the 32-bit range
  // stop at its limits, and NaN gives 0.
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;

  EXPECT_EQ(MulDivRound(1, 1, 2), 1);
  EXPECT_EQ(MulDivRound(-1, 1, 2), -1);
  // A zero divisor gives -1 instead of a division error. The result looks the same as a genuine
  // -1, so callers that need to know must test the divisor.
  EXPECT_EQ(MulDivRound(5, 7, 0), -1);
  EXPECT_EQ(MulDivRound(3, 1, 2), 2);
  // The product is taken in 64 bits.
  EXPECT_EQ(MulDivRound(100000, 100000, 1000), 10000000);

  // With a zero in the second place the third argument is returned unchanged. Otherwise the result
  // is first * third / second, here 3 * 4 / 2 = 6.
  EXPECT_DOUBLE_EQ(ScaleProportional(3, 0, 7), 7);
  EXPECT_DOUBLE_EQ(ScaleProportional(3, 2, 4), 6);
}

TEST(Rounding, RangesAndBits) {
  EXPECT_EQ(ClampToWord(70000), 65535);
  EXPECT_EQ(ClampToWord(-1), 0);
  EXPECT_EQ(ClampToSmallInt(-40000), -32768);
  EXPECT_EQ(ClampToSmallInt(40000), 32767);
  // The To functions keep the low 16 bits, whereas the Clamp functions stop at the limits: -1
  // becomes 65535 here but 0 in ClampToWord().
  EXPECT_EQ(ToWord(-1), 0xFFFF);
  EXPECT_EQ(ToSmallInt(0x18000), -32768);
  EXPECT_TRUE(FitsInt8(-128));
  EXPECT_FALSE(FitsInt8(128));
  EXPECT_TRUE(FitsInt16(-32768));
  EXPECT_FALSE(FitsUInt16(-1));
  EXPECT_TRUE(FitsUInt32(4294967295LL));
  EXPECT_FALSE(FitsUInt32(4294967296LL));
  EXPECT_TRUE(FitsF2Dot14(1.99993));
  EXPECT_FALSE(FitsF2Dot14(2.0));
  EXPECT_TRUE(FitsF2Dot14(-2.0));
  // The first argument becomes the high word. The second loses everything above its low 16 bits,
  // so 0xABCDEF contributes 0xCDEF.
  EXPECT_EQ(PackWords(0x1234, 0xABCDEF), 0x1234CDEFu);
  EXPECT_TRUE(IsBitSet(0x80000000u, 31));
  EXPECT_TRUE(IsBitSet(0x2u, 33));  // modulo 32
  // Bit 35 wraps to bit 3, which gives 8.
  EXPECT_EQ(SetBit(0, 35), 0x8u);
  EXPECT_EQ(ClearBit(0xFF, 0), 0xFEu);
  EXPECT_EQ(ChangeBit(0, 4, true), 0x10u);
  EXPECT_EQ(ChangeBit(0x10, 4, false), 0u);
}

TEST(Points, AnglesFromPlusYTowardsPlusX) {
  const TCoordinatePoint o{0, 0};
  EXPECT_DOUBLE_EQ(CoordinateAngleTo(o, {0, 10}), 0);
  EXPECT_DOUBLE_EQ(CoordinateAngleTo(o, {10, 0}), 90);
  // A height of 1e-13 counts as zero, so the direction is exactly left.
  EXPECT_DOUBLE_EQ(CoordinateAngleTo(o, {-10, 1e-13}), -90);
  EXPECT_DOUBLE_EQ(CoordinateAngleTo(o, {0, -10}), 180);
  EXPECT_NEAR(CoordinateAngleTo(o, {10, 10}), 45, 1e-12);

  // The first leg points along +Y at 0 degrees and the second along +X at 90, so the turn is +90.
  EXPECT_DOUBLE_EQ(CoordinateTurnAngle(o, {0, 10}, {10, 10}), 90);
  EXPECT_DOUBLE_EQ(CoordinateTurnAngle(o, {0, 10}, {-10, 10}), -90);
  // A reversal is +180, never -180.
  EXPECT_DOUBLE_EQ(CoordinateTurnAngle(o, {0, 10}, {0, 0}), 180);
  // Vertical test is strict below 1e-8 here: dy of 5e-9 counts as horizontal.
  EXPECT_DOUBLE_EQ(CoordinateTurnAngle(o, {0, 10}, {-10, 10 + 5e-9}), -90);

  EXPECT_DOUBLE_EQ(CoordinateAngleRadians(o, o), 0);
  EXPECT_DOUBLE_EQ(CoordinateAngleRadians(o, {1, 0}), kPi / 2);
  EXPECT_DOUBLE_EQ(CoordinateAngleRadians(o, {-1, 0}), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(CoordinateAngleRadians(o, {0, -1}), kPi);
  // Exactly left gives 3 pi / 2, yet up and left gives a negative angle. Callers can't assume a
  // result between 0 and 2 pi.
  EXPECT_NEAR(CoordinateAngleRadians(o, {-1, 1}), -kPi / 4, 1e-12);
  EXPECT_DOUBLE_EQ(PointAngleTo({0, 0}, {1, 0}), kPi / 2);
}

TEST(Points, RecordOperations) {
  const TCoordinatePoint p{2.5, -3.5};
  ExpectPoint(p.Round(), 2, -4);
  EXPECT_EQ(p.AsPoint(), (TPoint{2, -4}));
  EXPECT_TRUE(p.IsEqual({2.5 + 5e-8, -3.5}));
  ExpectPoint(p.Add({1, 1}), 3.5, -2.5);
  ExpectPoint(p.Subtract({1, 1}), 1.5, -4.5);
  ExpectPoint(CoordinateMidPoint({0, 0}, {4, 2}), 2, 1);
  EXPECT_DOUBLE_EQ(CoordinateDistance({0, 0}, {3, 4}), 5);
  // The limits are -16384 and 16383, half the range of a 16-bit integer.
  ExpectPoint(ClampCoordinateToInt16({20000, -20000}), 16383, -16384);
}

TEST(Rectangles, ContainsAndIntersectIncludeEdges) {
  const TDoubleRect r = MakeDoubleRect(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains(TCoordinatePoint{10, 5}));
  EXPECT_TRUE(r.Contains(TPoint{0, 0}));
  EXPECT_FALSE(r.Contains(TCoordinatePoint{10.0001, 5}));
  EXPECT_TRUE(r.Contains(TRect{0, 0, 10, 5}));
  EXPECT_FALSE(r.Contains(MakeDoubleRect(-1, 0, 10, 5)));

  EXPECT_TRUE(DoubleRectsIntersect(MakeDoubleRect(0, 0, 1, 1), MakeDoubleRect(1, 0, 2, 1)));
  // The gap of 5e-8 is below the strict tolerance, so the rectangles count as touching.
  EXPECT_TRUE(DoubleRectsIntersect(MakeDoubleRect(0, 0, 1, 1), MakeDoubleRect(1 + 5e-8, 0, 2, 1)));
  EXPECT_FALSE(DoubleRectsIntersect(MakeDoubleRect(0, 0, 1, 1), MakeDoubleRect(1.001, 0, 2, 1)));
}

TEST(Rectangles, BuildingAndMeasuring) {
  // The last argument asks for ordered corners, so the smaller coordinates become Left and Top.
  // Without it the corners are kept as given, as the next check shows.
  TDoubleRect r = TDoubleRect::Create({5, 7}, {1, 2}, true);
  EXPECT_EQ(r, MakeDoubleRect(1, 2, 5, 7));
  EXPECT_EQ(TDoubleRect::Create({5, 7}, {1, 2}), MakeDoubleRect(5, 7, 1, 2));

  EXPECT_EQ(UnionDoubleRect(MakeDoubleRect(0, 0, 1, 1), MakeDoubleRect(-1, 2, 0, 3)), MakeDoubleRect(-1, 0, 1, 3));
  EXPECT_EQ(IncludeCoordinateInRect(MakeDoubleRect(0, 0, 1, 1), {3, -2}), MakeDoubleRect(0, -2, 3, 1));
  EXPECT_EQ(BoundsOfFourCoordinates({1, 1}, {-2, 3}, {4, 0}, {0, -5}), MakeDoubleRect(-2, -5, 4, 3));

  EXPECT_EQ(RoundDoubleRect(MakeDoubleRect(0.5, 1.5, 2.5, -0.5)), (TRect{0, 2, 2, 0}));
  // Left and Top are rounded down, Right and Bottom up, so the result encloses the original: -1.5
  // becomes -2 and 2.1 becomes 3.
  EXPECT_EQ(OuterIntRect(MakeDoubleRect(0.5, -1.5, 2.1, 3.0)), (TRect{0, -2, 3, 3}));
  EXPECT_DOUBLE_EQ(DoubleRectWidth(r), 4);
  EXPECT_DOUBLE_EQ(DoubleRectHeight(r), 5);
  ExpectPoint(DoubleRectCenter(r), 3, 4.5);

  double slope = -1, intercept = -1;
  bool vertical = true;
  LineSlopeIntercept(MakeDoubleRect(0, 1, 2, 5), slope, intercept, vertical);
  EXPECT_FALSE(vertical);
  EXPECT_DOUBLE_EQ(slope, 2);
  EXPECT_DOUBLE_EQ(intercept, 1);
  // Marker values show whether the outputs are written. For a vertical line they are not, so the
  // flag has to be tested before slope and intercept are used.
  slope = intercept = 42;
  LineSlopeIntercept(MakeDoubleRect(3, 1, 3, 5), slope, intercept, vertical);
  EXPECT_TRUE(vertical);
  EXPECT_EQ(slope, 42);  // left alone
}

TEST(Rectangles, WorkingPointsDifferInWhichEdgeIsTop) {
  const TRect ir{0, 0, 10, 20};
  const TDoubleRect dr = MakeDoubleRect(0, 0, 10, 20);
  const struct {
    TWorkingPoint wp;
    TCornerKind ck;
    TPoint screen;  // integer and corner-kind form: Bottom is the top
    TCoordinatePoint font;
  } cases[] = {
      {TWorkingPoint::wpLeftTop, TCornerKind::ckLeftTop, {0, 20}, {0, 0}},
      {TWorkingPoint::wpTop, TCornerKind::ckTop, {5, 20}, {5, 0}},
      {TWorkingPoint::wpRightTop, TCornerKind::ckRightTop, {10, 20}, {10, 0}},
      {TWorkingPoint::wpRight, TCornerKind::ckRight, {10, 10}, {10, 10}},
      {TWorkingPoint::wpRightBottom, TCornerKind::ckRightBottom, {10, 0}, {10, 20}},
      {TWorkingPoint::wpBottom, TCornerKind::ckBottom, {5, 0}, {5, 20}},
      {TWorkingPoint::wpLeftBottom, TCornerKind::ckLeftBottom, {0, 0}, {0, 20}},
      {TWorkingPoint::wpLeft, TCornerKind::ckLeft, {0, 10}, {0, 10}},
      {TWorkingPoint::wpCenter, TCornerKind::ckMiddle, {5, 10}, {5, 10}},
  };
  // The same point name leads to different edges: for wpLeftTop the integer form gives y = 20, the
  // double form y = 0. Code that switches between the forms can't carry the names over unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.wp));
    EXPECT_EQ(RectWorkingPoint(ir, c.wp), c.screen);
    ExpectPoint(DoubleRectCornerKindPoint(dr, c.ck), c.screen.X, c.screen.Y);
    ExpectPoint(DoubleRectWorkingPoint(dr, c.wp), c.font.X, c.font.Y);
  }
  EXPECT_EQ(RectWorkingPoint(ir, TWorkingPoint::wpNone), (TPoint{0, 0}));
  ExpectPoint(DoubleRectWorkingPoint(dr, TWorkingPoint::wpControlPoint), 0, 0);
  // Integer midpoints divide the sums, truncating.
  EXPECT_EQ(RectWorkingPoint(TRect{0, 0, 5, -5}, TWorkingPoint::wpCenter), (TPoint{2, -2}));

  EXPECT_EQ(OppositeWorkingPoint(TWorkingPoint::wpLeftTop), TWorkingPoint::wpRightBottom);
  EXPECT_EQ(OppositeWorkingPoint(TWorkingPoint::wpBottom), TWorkingPoint::wpTop);
  EXPECT_EQ(OppositeWorkingPoint(TWorkingPoint::wpLeftBottom), TWorkingPoint::wpRightTop);
  EXPECT_EQ(OppositeWorkingPoint(TWorkingPoint::wpLeft), TWorkingPoint::wpRight);
  // The centre has no opposite, so the answer is wpNone and callers must be ready for it.
  EXPECT_EQ(OppositeWorkingPoint(TWorkingPoint::wpCenter), TWorkingPoint::wpNone);
}

TEST(Matrices, OperationAddedLastActsFirst) {
  TCM m = MatrixIdentity();
  MatrixTranslate(m, 10, 0);
  MatrixScale(m, 2, 3);
  // Scale first, then translate.
  ExpectPoint(TransformCoordinateAffine(m, {1, 1}), 12, 3);

  TCM n = MatrixIdentity();
  MatrixScale(n, 2, 3);
  MatrixTranslate(n, 10, 0);
  // The point is moved first and then scaled: (1 + 10) * 2 = 22. The other order above gave 1 * 2
  // + 10 = 12.
  ExpectPoint(TransformCoordinateAffine(n, {1, 1}), 22, 3);

  // In a product the right-hand matrix acts first, which matches translating and then scaling in
  // place.
  EXPECT_TRUE(MatrixEquals(MatrixMultiply(MakeMatrix(10, 0, 1, 1, 0, 0), MakeMatrix(0, 0, 2, 3, 0, 0)), m));
}

TEST(Matrices, BuildersAndRecords) {
  // Composite-glyph convention.
  const TCM c = MakeMatrix(5, 6, 2, 3, 0.5, 0.25);
  // The fifth argument carries x into the new y and the sixth carries y into the new x. The point
  // becomes (7.5, 12.5).
  ExpectPoint(TransformCoordinateAffine(c, {1, 2}), 2 * 1 + 0.25 * 2 + 5, 0.5 * 1 + 3 * 2 + 6);

  TCM r = MatrixIdentity();
  MatrixRotate(r, kPi / 2);
  // A positive matrix angle turns from +X towards +Y, the opposite sense to the point angles
  // above.
  ExpectPoint(TransformCoordinateAffine(r, {1, 0}), 0, 1);

  TCM s = MatrixIdentity();
  MatrixSkew(s, kPi / 4, 0);
  ExpectPoint(TransformCoordinateAffine(s, {0, 2}), 2, 2);

  TCM a = MatrixIdentity();
  MatrixScaleAbout(a, {10, 10}, 2, 2);
  ExpectPoint(TransformCoordinateAffine(a, {10, 10}), 10, 10);
  ExpectPoint(TransformCoordinateAffine(a, {11, 10}), 12, 10);

  const TRotateRecord rot{{10, 10}, kPi / 2};
  ExpectPoint(TransformCoordinateAffine(rot.Matrix(), {10, 10}), 10, 10);
  ExpectPoint(TransformCoordinateAffine(rot.Matrix(), {11, 10}), 10, 11);

  TSkewRecord skew{{0, 10}, kPi / 4, 0};
  ExpectPoint(TransformCoordinateAffine(skew.Matrix(), {0, 10}), 0, 10);
  // The point is 1 above the fixed point, and tan 45 degrees is 1, so x moves by 1.
  ExpectPoint(TransformCoordinateAffine(skew.Matrix(), {0, 11}), 1, 11);
  skew.AngleX = 45.4 * kPi / 180;
  skew.AngleY = -10.6 * kPi / 180;
  skew.RoundToDegrees();
  EXPECT_NEAR(skew.AngleX, kPi / 4, 1e-12);
  EXPECT_NEAR(skew.AngleY, -11 * kPi / 180, 1e-12);

  TResizeRecord resize;
  resize.ScaleX = 2;
  resize.ScaleY = 0.5;
  resize.V2PointOrgFrom = {10, 0};
  // Scaling is relative to the origin point: (12 - 10) * 2 + 10 = 14 and 4 * 0.5 = 2.
  ExpectPoint(TransformCoordinateAffine(resize.Matrix(), {12, 4}), 14, 2);

  EXPECT_EQ(TransformPointAffine(MakeMatrix(0, 0, 0.5, 0.5, 0, 0), TPoint{5, 3}), (TPoint{2, 2}));  // 2.5, 1.5
}

TEST(Matrices, VisibleBoundingRectKeepsTheUndraggedAxis) {
  TResizeRecord r;
  r.V2BoundingRectOrg = MakeDoubleRect(0, 0, 100, 50);
  r.V2PointOrgFrom = {0, 0};
  r.V2PointNewTo = {80, 70};
  r.V2ActiveWorkingPoint = TWorkingPoint::wpTop;
  // Dragging the top point moves the Bottom field, from 50 to 70, and ignores the new x of 80.
  EXPECT_EQ(r.VisibleBoundingRect(), MakeDoubleRect(0, 0, 100, 70));
  r.V2ActiveWorkingPoint = TWorkingPoint::wpRight;
  EXPECT_EQ(r.VisibleBoundingRect(), MakeDoubleRect(0, 0, 80, 50));
  r.V2ActiveWorkingPoint = TWorkingPoint::wpRightTop;
  r.V2PointNewTo = {-5, -5};
  EXPECT_EQ(r.VisibleBoundingRect(), MakeDoubleRect(0, 0, -5, -5));  // not normalised
}

TEST(Matrices, InvertDeterminantAndPredicates) {
  TCM singular = {1e-13, 0, 0, 0, 1, 0, 0, 0, 1};
  // A determinant of 1e-13 counts as zero. The call reports failure and also replaces the matrix
  // with the identity, so keep a copy if the original is still needed.
  EXPECT_FALSE(MatrixInvert(singular));
  EXPECT_TRUE(MatrixIsIdentity(singular));

  TCM m = MatrixIdentity();
  MatrixTranslate(m, 3, -4);
  MatrixRotate(m, 0.3);
  MatrixScale(m, 2, 5);
  TCM inverse = m;
  ASSERT_TRUE(MatrixInvert(inverse));
  EXPECT_TRUE(MatrixEquals(MatrixMultiply(m, inverse), MatrixIdentity()));
  // Rotation and translation leave the determinant alone, so only the scales count: 2 * 5 = 10.
  EXPECT_NEAR(MatrixDeterminant(m), 10, 1e-12);
  EXPECT_DOUBLE_EQ(Determinant2x2(1, 2, 3, 4), -2);

  EXPECT_TRUE(MatrixIsDefaultFontMatrix({0.001, 0, 0, 0, 0.001, 0, 0, 0, 1}));
  EXPECT_FALSE(MatrixIsDefaultFontMatrix({0.001, 0, 0, 0, 0.0010000001, 0, 0, 0, 1}));
  EXPECT_FALSE(MatrixIsIdentity({1, 1e-15, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_TRUE(MatrixIsMirrored(MakeMatrix(0, 0, -1, 1, 0, 0)));
  // Two negative scales cancel out to a half turn; a single one mirrors.
  EXPECT_FALSE(MatrixIsMirrored(MakeMatrix(0, 0, -1, -1, 0, 0)));

  TCM round = {0.212, 0.1234567, 30000.123456, -0.000005, 1, 0, 0, 0, 1};
  // Entries are rounded to five decimals, with halves going to even.
  MatrixRoundEntries(round);
  EXPECT_DOUBLE_EQ(round[0], 0.212);
  EXPECT_DOUBLE_EQ(round[1], 0.12346);
  EXPECT_DOUBLE_EQ(round[2], 30000.12346);  // large offsets survive
  EXPECT_DOUBLE_EQ(round[3], 0);             // -0.5 rounds to even
}

TEST(Matrices, DecomposeRecoversTheParts) {
  TCM m = MatrixIdentity();
  MatrixTranslate(m, 7, 8);
  MatrixRotate(m, 0.5);
  MatrixScale(m, 2, 3);
  double tx, ty, sx, sy, rotation, skew;
  DecomposeMatrix(m, tx, ty, sx, sy, rotation, skew);
  EXPECT_DOUBLE_EQ(tx, 7);
  EXPECT_DOUBLE_EQ(ty, 8);
  EXPECT_NEAR(sx, 2, 1e-12);
  EXPECT_NEAR(sy, 3, 1e-12);
  EXPECT_NEAR(rotation, 0.5, 1e-12);
  EXPECT_NEAR(skew, 0, 1e-12);

  // Both axes flipped: a half turn with positive scales.
  DecomposeMatrix(MakeMatrix(0, 0, -2, -3, 0, 0), tx, ty, sx, sy, rotation, skew);
  // The determinant is +6, so no mirroring is involved and the signs can be explained by rotation
  // alone. In the next case it is -6, and the sign has to stay in a scale.
  EXPECT_NEAR(rotation, kPi, 1e-12);
  EXPECT_NEAR(sx, 2, 1e-12);
  EXPECT_NEAR(sy, 3, 1e-12);
  // X mirrored: not a half turn but a negative horizontal scale.
  DecomposeMatrix(MakeMatrix(0, 0, -2, 3, 0, 0), tx, ty, sx, sy, rotation, skew);
  EXPECT_DOUBLE_EQ(rotation, 0);
  EXPECT_NEAR(sx, -2, 1e-12);
  EXPECT_NEAR(sy, 3, 1e-12);

  DecomposeMatrix({0, 0, 0, 0, 4, 0, 0, 0, 1}, tx, ty, sx, sy, rotation, skew);
  // A zero horizontal scale must still give finite results, with the skew reported as 0.
  EXPECT_DOUBLE_EQ(sx, 0);
  EXPECT_DOUBLE_EQ(sy, 4);
  EXPECT_DOUBLE_EQ(skew, 0);
}

TEST(Tags, PaddedFormIsCompared) {
  EXPECT_EQ(NormalizeTag("ab"), TTag("ab  "));
  // The plain comparison does not pad. Use SameTag() or NormalizeTag() when tags may be shorter
  // than four characters.
  EXPECT_NE(TTag("ab"), TTag("ab  "));  // as given
  EXPECT_TRUE(SameTag("ab", "ab  "));
  EXPECT_EQ(MakeTag(QStringLiteral("kern1")), TTag("kern"));
  EXPECT_EQ(TagLastTwoChars("cv1"), QStringLiteral("1 "));
  EXPECT_EQ(TagLastTwoChars("ss05"), QStringLiteral("05"));
  EXPECT_EQ(TagToString("OS/2"), QStringLiteral("OS/2"));
  EXPECT_EQ(TagToString("cv"), QStringLiteral("cv  "));
  EXPECT_EQ(TagToUInt32("head"), 0x68656164u);
  EXPECT_EQ(TagToUInt32(""), 0x20202020u);
  EXPECT_EQ(UInt32BytesToTag(0x64616568u), TTag("head"));  // low byte first

  QString text = QStringLiteral("ab");
  EXPECT_EQ(StringToTag(text), TTag("ab  "));
  // StringToTag() also changes its argument: short text is padded in place, but text that is too
  // long keeps its full length and only the tag is cut.
  EXPECT_EQ(text, QStringLiteral("ab  "));
  QString longText = QStringLiteral("abcdef");
  EXPECT_EQ(StringToTag(longText), TTag("abcd"));
  EXPECT_EQ(longText, QStringLiteral("abcdef"));

  // Unsigned order: a byte above 127 sorts after ASCII.
  TTag high;
  // The characters are appended singly because a literal such as "\x80aaa" would read the letters
  // as further hex digits.
  for (char c : {'\x80', 'a', 'a', 'a'}) high.Append(c);
  EXPECT_EQ(CompareTags("zzzz", high), -1);
  EXPECT_EQ(CompareTags("GSUB", "GPOS"), 1);
  EXPECT_EQ(CompareTags("ab", "ab  "), 0);
  // Text characters go through the single-byte code page.
  EXPECT_EQ(uint8_t(MakeTag(QStringLiteral("\u20AC"))[0]), 0x80);
  // The reverse direction uses the same code page, so byte 0x80 comes back as the euro sign.
  EXPECT_EQ(TagToString(high), QStringLiteral("\u20ACaaa"));
}
