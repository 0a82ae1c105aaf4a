/*
 * Checks the kink helpers on small hand-built contours whose arm lengths and bend angle are known
 * exactly. Most cases build a four-point contour with the node under test at index 1, then ask
 * whether it counts as smooth, whether an arm has collapsed, or whether it is a local kink. The
 * last tests cover the ratio of the two arms and the point computed from such a ratio, including
 * the failing inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/outlinecontours.kinks.h"

using namespace qm;

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180;

// Node N at index 1 between P (arm aBefore, arriving along +X) and Q (arm
// aAfter, turned by aBendDegrees), closed by a far point.
std::unique_ptr<TContour> NodeContour(double aBefore, double aAfter, double aBendDegrees, bool aClosed = true) {
  // The contour belongs to the returned pointer. Tests dereference the temporary inside one
  // expression, which keeps it alive just until that expression ends, so no reference to it may be
  // kept.
  auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  c->AddNewPointDouble(-aBefore, 0, false);
  c->AddNewPointDouble(0, 0, true);
  // Cosine and sine scale by the same length, so the bend changes without altering the arm: 100 at
  // 90 degrees gives about (0, 100).
  c->AddNewPointDouble(aAfter * std::cos(aBendDegrees * kDegToRad), aAfter * std::sin(aBendDegrees * kDegToRad), false);
  c->AddNewPointDouble(0, -500, true);
  c->SetClosed(aClosed);
  return c;
}

}  // namespace

// The angle is the turn in direction at the middle point, not the inside angle: straight on gives
// 0, doubling back gives 180 degrees. A zero-length arm has no direction and yields 0.
TEST(Kinks, AngleBetweenSegments) {
  EXPECT_EQ(AngleBetweenSegments({0, 0}, {1, 0}, {2, 0}), 0);
  EXPECT_NEAR(AngleBetweenSegments({0, 0}, {1, 0}, {1, 1}), 90 * kDegToRad, 1e-12);
  EXPECT_NEAR(AngleBetweenSegments({0, 0}, {1, 0}, {0, 0}), 180 * kDegToRad, 1e-12);
  EXPECT_EQ(AngleBetweenSegments({0, 0}, {0, 0}, {1, 1}), 0);
}

TEST(Kinks, Candidates) {
  // A slightly bent node is meant to be smooth; a clear corner is not.
  EXPECT_TRUE(KinkIsSmoothOnCurveCandidate(*NodeContour(100, 100, 0), 1));
  EXPECT_TRUE(KinkIsSmoothOnCurveCandidate(*NodeContour(100, 100, 25), 1));
  EXPECT_FALSE(KinkIsSmoothOnCurveCandidate(*NodeContour(100, 100, 35), 1));
  EXPECT_FALSE(KinkIsSmoothOnCurveCandidate(*NodeContour(100, 100, 0), 0));  // off-curve
  // Valid indices run from 0 to 3, so 4 and -1 must be refused rather than wrapped round.
  EXPECT_FALSE(KinkIsSmoothOnCurveCandidate(*NodeContour(100, 100, 0), 4));
  EXPECT_FALSE(KinkIsSmoothOnCurveCandidate(*NodeContour(100, 100, 0), -1));

  // The ends of an open contour never are, whatever their neighbours.
  TContour open(TBezierCurve::bcQuadraticTTF);
  for (double x : {0.0, 100.0, 200.0}) open.AddNewPointDouble(x, 0, true);
  open.SetClosed(false);
  EXPECT_TRUE(KinkIsEndpoint(open, 0));
  EXPECT_TRUE(KinkIsEndpoint(open, 2));
  EXPECT_FALSE(KinkIsEndpoint(open, 1));
  EXPECT_FALSE(KinkIsSmoothOnCurveCandidate(open, 0));
  EXPECT_FALSE(KinkIsSmoothOnCurveCandidate(open, 2));
  EXPECT_TRUE(KinkIsSmoothOnCurveCandidate(open, 1));
  open.SetClosed(true);
  EXPECT_FALSE(KinkIsEndpoint(open, 0));

  // With two points a node has no two distinct neighbours to form arms with.
  TContour two(TBezierCurve::bcQuadraticTTF);
  two.AddNewPointDouble(0, 0, true);
  two.AddNewPointDouble(10, 0, true);
  EXPECT_FALSE(KinkIsSmoothOnCurveCandidate(two, 0));
}

TEST(Kinks, CollapsedArms) {
  EXPECT_FALSE(KinkHasCollapsedImmediateArm(*NodeContour(100, 100, 5), 1));
  EXPECT_TRUE(KinkHasCollapsedImmediateArm(*NodeContour(0.01, 100, 0), 1));
  EXPECT_TRUE(KinkHasCollapsedImmediateArm(*NodeContour(100, 0.005, 0), 1));
  EXPECT_FALSE(KinkHasCollapsedImmediateArm(*NodeContour(0.02, 100, 0), 1));
  EXPECT_TRUE(KinkHasCollapsedImmediateArm(*NodeContour(100, 100, 90), 1));  // a corner is no candidate
}

TEST(Kinks, LocalKinks) {
  struct Case {
    double before, after, bend;
    bool kink;
  };
  // The arm ratio needed depends on the bend: at 5 degrees 100/10 = 10 suffices, at 3 degrees it
  // does not but 100/6.2 = 16.1 does. At 12 degrees even equal arms count.
  for (const Case& c : {Case{100, 100, 5, false}, Case{100, 10, 5, true}, Case{10, 100, 5, true},
                        Case{100, 12.6, 5, false},  // ratio below 8
                        Case{100, 100, 3, false}, Case{100, 10, 3, false}, Case{100, 6.2, 3, true},
                        Case{100, 6.2, 1.9, false}, Case{100, 100, 12, true}, Case{0.5, 0.8, 20, false},
                        Case{100, 1, 0, false}, Case{100, 100, 40, false}}) {
    EXPECT_EQ(KinkLocalCandidateAt(*NodeContour(c.before, c.after, c.bend), 1), c.kink)
        << c.before << " " << c.after << " " << c.bend;
  }
}

TEST(Kinks, DirectionalRatio) {
  // The ratio is the arriving arm over the leaving one. Starting from -1 shows that a failed call
  // writes 0 instead of leaving the old value.
  double ratio = -1;
  EXPECT_TRUE(KinkTryGetDirectionalRatioAt(*NodeContour(100, 50, 3), 1, ratio));
  EXPECT_DOUBLE_EQ(ratio, 2);
  EXPECT_TRUE(KinkTryGetDirectionalRatioAt(*NodeContour(50, 100, 3), 1, ratio));
  EXPECT_DOUBLE_EQ(ratio, 0.5);
  EXPECT_FALSE(KinkTryGetDirectionalRatioAt(*NodeContour(100, 0.005, 0), 1, ratio));
  EXPECT_EQ(ratio, 0);
  ratio = -1;
  EXPECT_FALSE(KinkTryGetDirectionalRatioAt(*NodeContour(100, 50, 0), 0, ratio));
  EXPECT_EQ(ratio, 0);
}

TEST(Kinks, AdjustedNodeCoordinate) {
  // N (50, 10) between P (0, 0) and Q (100, 0): a bend of about 23 degrees.
  TContour c(TBezierCurve::bcQuadraticTTF);
  c.AddNewPointDouble(0, 0, false);
  c.AddNewPointDouble(50, 10, true);
  c.AddNewPointDouble(100, 0, false);
  c.AddNewPointDouble(50, -300, true);
  TCoordinatePoint p;
  ASSERT_TRUE(KinkTryGetAdjustedNodeCoordinate(c, 1, 1, 1, p));
  EXPECT_NEAR(p.X, 50, 1e-9);
  EXPECT_NEAR(p.Y, 0, 1e-9);
  ASSERT_TRUE(KinkTryGetAdjustedNodeCoordinate(c, 1, 1, 0.5, p));
  EXPECT_NEAR(p.X, 50, 1e-9);
  EXPECT_NEAR(p.Y, 5, 1e-9);
  // Ratio 3 divides P to Q as 3:1, hence X = 100 * 3/4 = 75.
  ASSERT_TRUE(KinkTryGetAdjustedNodeCoordinate(c, 1, 3, 7, p));  // strength clamped to 1
  EXPECT_NEAR(p.X, 75, 1e-9);
  EXPECT_NEAR(p.Y, 0, 1e-9);
  EXPECT_FALSE(KinkTryGetAdjustedNodeCoordinate(c, 1, 0, 1, p));
  EXPECT_FALSE(KinkTryGetAdjustedNodeCoordinate(c, 1, 1e-5, 1, p));  // lands on P
  EXPECT_FALSE(KinkTryGetAdjustedNodeCoordinate(c, 0, 1, 1, p));
  EXPECT_EQ(c.Items(1)->Coordinate, (TCoordinatePoint{50, 10}));  // the contour is not changed
}
