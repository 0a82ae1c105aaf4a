/*
 * Checks two operations on the corners of a contour, the second taking back what the first does:
 * extending flagged corners into two crossing legs, and cutting such loops off again. The tests
 * set ttpfExtendCorners on nodes of a small contour, call ExtendCorners and compare points, counts
 * and node ids. The loop tests mostly hand that result on to RemoveOpenCornerLoops, so they rest
 * on the first step. Both calls change the contour in place, so ids, copies and the answer of
 * HasOpenCornerLoops are taken before them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geometry.curves.h"
#include "geometry/outlinecontours.corners.h"

using namespace qm;

namespace {

struct TCornerPt {
  double x, y;
  bool on;
};

std::unique_ptr<TContour> MakeCorners(TBezierCurve aKind, const std::vector<TCornerPt>& aPoints, bool aClosed = true) {
  auto c = std::make_unique<TContour>(aKind);
  for (const TCornerPt& p : aPoints) c->AddNewPointDouble(p.x, p.y, p.on);
  c->SetClosed(aClosed);
  return c;
}

// Counter-clockwise, as cubic contours run.
std::unique_ptr<TContour> CubicSquare() {
  return MakeCorners(TBezierCurve::bcCubicCFF, {{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
}

// Compares per axis and includes the limit, so a tolerance of 0 demands identical coordinates.
bool NearCorner(const TCoordinatePoint& a, const TCoordinatePoint& b, double tol = 1e-6) {
  return std::abs(a.X - b.X) <= tol && std::abs(a.Y - b.Y) <= tol;
}

}  // namespace

TEST(CornerNodes, IsCornerNode) {
  // A line arriving at (0, 0), a smooth symmetric node at (100, 100).
  auto c = MakeCorners(TBezierCurve::bcCubicCFF, {{0, 0, true},
                                           {0, 50, false},
                                           {50, 100, false},
                                           {100, 100, true},
                                           {150, 100, false},
                                           {200, 50, false},
                                           {200, 0, true}});
  // The closing line arrives at (0, 0) along X and the first handle leaves along Y, hence a
  // corner. Node 3 has (50, 100) and (150, 100) on one line with it.
  EXPECT_TRUE(IsCornerNode(*c, 0));
  EXPECT_FALSE(IsCornerNode(*c, 3));
  EXPECT_FALSE(IsCornerNode(*c, 1));   // off-curve
  EXPECT_FALSE(IsCornerNode(*c, 7));   // outside
  EXPECT_FALSE(IsCornerNode(*c, -1));
  EXPECT_TRUE(IsCornerNode(*CubicSquare(), 2));
  auto two = MakeCorners(TBezierCurve::bcCubicCFF, {{0, 0, true}, {10, 0, true}});
  EXPECT_FALSE(IsCornerNode(*two, 0));

  // A handle retracted into the node is skipped: the point beyond it decides.
  auto retracted = MakeCorners(TBezierCurve::bcCubicCFF,
                        {{-100, 0, true}, {-50, 0, false}, {0.2, 0.3, false}, {0, 0, true}, {50, 0, false},
                         {100, 0, false}, {100, -50, true}});
  // (0.2, 0.3) is only about 0.36 from the node, so its direction means little; (-50, 0) beyond it
  // is in line with (50, 0).
  EXPECT_FALSE(IsCornerNode(*retracted, 3));
  // Both previous points on the node: a corner.
  auto collapsed = MakeCorners(TBezierCurve::bcCubicCFF,
                        {{-100, 0, true}, {0, 0.4, false}, {0.2, 0.3, false}, {0, 0, true}, {50, 0, false},
                         {100, 0, false}, {100, -50, true}});
  // Here (0, 0.4) is too close as well. The search goes no further back, although (-100, 0) would
  // be in line.
  EXPECT_TRUE(IsCornerNode(*collapsed, 3));
}

TEST(CornerNodes, ExtendOneCornerOfASquare) {
  auto c = CubicSquare();
  c->Items(1)->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
  // Read before the call: the corner becomes two nodes, and the end node is the one that keeps the
  // old id.
  const int64_t nodeId = c->Items(1)->NodeId();
  ExtendCorners(*c);
  ASSERT_EQ(c->Count(), 5);
  const TTrueTypePoint* s = c->Items(1);
  const TTrueTypePoint* e = c->Items(2);
  EXPECT_TRUE(NearCorner(s->Coordinate, {140, 0}));   // on along the arriving edge
  EXPECT_TRUE(NearCorner(e->Coordinate, {100, -40}));  // back along the leaving edge
  EXPECT_TRUE(s->OnCurve && e->OnCurve);
  EXPECT_TRUE(s->Flags.Contains(TTrueTypePointFlag::ttpfCornerStart));
  EXPECT_TRUE(e->Flags.Contains(TTrueTypePointFlag::ttpfCornerEnd));
  EXPECT_EQ(e->NodeId(), nodeId);
  EXPECT_NE(s->NodeId(), nodeId);
  for (const TTrueTypePoint* p : *c) EXPECT_FALSE(p->Flags.Contains(TTrueTypePointFlag::ttpfExtendCorners));
}

TEST(CornerNodes, ExtendFollowsCurvesPastTheCorner) {
  // A quadratic arrives at the corner (100, 0) through two off-curve points;
  // its implied start becomes explicit so that only the last piece is cut.
  auto q = MakeCorners(TBezierCurve::bcQuadraticTTF,
                {{0, 0, true}, {20, 80, false}, {80, 80, false}, {100, 0, true}, {50, -100, true}});
  q->Items(3)->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
  ExtendCorners(*q);
  // Five points, one made explicit at (50, 80), midway between the off-curve points, and one more
  // for the split corner.
  ASSERT_EQ(q->Count(), 7);
  EXPECT_TRUE(q->Items(2)->OnCurve);
  EXPECT_TRUE(NearCorner(q->Items(2)->Coordinate, {50, 80}));
  const TCoordinatePoint s = q->Items(4)->Coordinate;
  EXPECT_NEAR(CoordinateDistance(s, {100, 0}), 50, 0.5);
  EXPECT_LT(s.Y, 0);  // past the corner, on the curve's way down
  // Back along the line from (50, -100) through (100, 0) and 40 beyond it, at about (117.9, 35.8).
  EXPECT_TRUE(NearCorner(q->Items(5)->Coordinate, PointBeyond({50, -100}, {100, 0}, 40)));

  // The cubic of the same kind: the arriving handles are recomputed, and the
  // extended curve keeps the old curve as its first part.
  auto c = MakeCorners(TBezierCurve::bcCubicCFF,
                {{0, 0, true}, {0, 60, false}, {60, 100, false}, {100, 100, true}, {100, -100, true}});
  c->Items(3)->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
  ExtendCorners(*c);
  ASSERT_EQ(c->Count(), 6);
  const TBezierCubic cut{c->Items(0)->Coordinate, c->Items(1)->Coordinate, c->Items(2)->Coordinate,
                         c->Items(3)->Coordinate};
  EXPECT_NEAR(CoordinateDistance(cut.PointD, {100, 100}), 50, 0.5);
  bool passes = false;
  // Samples the extended curve at 201 parameters. The check of the end point alone would also
  // accept a curve that misses the old corner.
  for (int k = 0; k <= 200; ++k)
    passes = passes || CoordinateDistance(CubicPointAt(cut, k / 200.0), {100, 100}) < 0.5;
  EXPECT_TRUE(passes);
}

TEST(CornerNodes, OpenPathEndsAreNotCorners) {
  auto c = MakeCorners(TBezierCurve::bcCubicCFF, {{0, 0, true}, {100, 0, true}, {100, 100, true}}, false);
  // All three nodes are flagged, but only the middle one is split, which gives 3 + 1 = 4 points.
  for (TTrueTypePoint* p : *c) p->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
  ExtendCorners(*c);
  EXPECT_EQ(c->Count(), 4);
  EXPECT_TRUE(NearCorner(c->Items(0)->Coordinate, {0, 0}));
  EXPECT_TRUE(NearCorner(c->Items(3)->Coordinate, {100, 100}));
}

TEST(OpenCornerLoops, ExtendedSquareClosesAgain) {
  auto c = CubicSquare();
  for (TTrueTypePoint* p : *c) p->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
  ExtendCorners(*c);
  ASSERT_EQ(c->Count(), 8);
  EXPECT_TRUE(RemoveOpenCornerLoops(*c, OpenCornerMaxLeg(1000)));
  ASSERT_EQ(c->Count(), 4);
  const std::vector<TCoordinatePoint> corners{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  // The corners are 100 apart, so a point can match at most one of them, and a sum of 4 means that
  // each point lies on a corner.
  int matched = 0;
  for (const TTrueTypePoint* p : *c)
    for (const TCoordinatePoint& k : corners) matched += NearCorner(p->Coordinate, k, 1e-6) ? 1 : 0;
  EXPECT_EQ(matched, 4);
  EXPECT_FALSE(RemoveOpenCornerLoops(*c, 80));
}

TEST(OpenCornerLoops, CurvedCornerClosesNearTheOldCorner) {
  auto c = MakeCorners(TBezierCurve::bcCubicCFF,
                {{0, 0, true}, {100, 0, true}, {100, 55, false}, {55, 100, false}, {0, 100, true}});
  c->Items(1)->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
  ExtendCorners(*c);
  ASSERT_EQ(c->Count(), 6);
  EXPECT_TRUE(RemoveOpenCornerLoops(*c, 80));
  ASSERT_EQ(c->Count(), 5);
  EXPECT_TRUE(c->Items(0)->OnCurve);
  EXPECT_TRUE(NearCorner(c->Items(0)->Coordinate, {0, 0}));  // the old first point stays first
  // The leaving side is a curve, so its crossing with the straight leg may fall slightly off the
  // old corner: half a unit is allowed here instead of the default 1e-6.
  EXPECT_TRUE(NearCorner(c->Items(1)->Coordinate, {100, 0}, 0.5));
  EXPECT_FALSE(c->Items(2)->OnCurve);
  EXPECT_FALSE(c->Items(3)->OnCurve);
}

TEST(OpenCornerLoops, LegsOutsideTheLimitsStay) {
  auto wide = CubicSquare();
  wide->Items(1)->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
  ExtendCorners(*wide);
  EXPECT_FALSE(RemoveOpenCornerLoops(*wide, 30));  // legs of 40
  EXPECT_EQ(wide->Count(), 5);

  // The two legs cross at (100, 0) as those of an extended corner would, but reach only 0.3 past
  // it.
  auto tiny = MakeCorners(TBezierCurve::bcCubicCFF,
                   {{0, 0, true}, {100.3, 0, true}, {100, -0.3, true}, {100, 100, true}, {0, 100, true}});
  EXPECT_FALSE(RemoveOpenCornerLoops(*tiny, 80));  // legs of 0.3

  // One contour serves the remaining refusals. A refusal must leave it as it is, and the last call
  // shows this: with the path closed again and a limit just above the legs of 40, the same loop is
  // cut.
  auto opened = CubicSquare();
  opened->Items(1)->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
  ExtendCorners(*opened);
  TContour asQuadratic(TBezierCurve::bcQuadraticTTF);
  for (const TTrueTypePoint* p : *opened) asQuadratic.AddNewCoordinatePoint(p->Coordinate, p->OnCurve);
  EXPECT_FALSE(RemoveOpenCornerLoops(asQuadratic, 80));
  opened->SetClosed(false);
  EXPECT_FALSE(RemoveOpenCornerLoops(*opened, 80));
  opened->SetClosed(true);
  EXPECT_FALSE(RemoveOpenCornerLoops(*opened, 0.5));
  EXPECT_TRUE(RemoveOpenCornerLoops(*opened, 40.5));
}

// The look the export takes before it cuts (so that a contour shared with
// the document is copied only where a loop goes) answers as the cut does
// and leaves the contour as it is.
TEST(OpenCornerLoops, TheLookAnswersAsTheCutAndChangesNothing) {
  const auto extended = [](std::unique_ptr<TContour> aContour, std::vector<int> aCorners) {
    // Flags go on first, for the whole list: ExtendCorners adds points, so the indices would no
    // longer fit after it.
    for (int i : aCorners) aContour->Items(i)->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
    ExtendCorners(*aContour);
    return aContour;
  };
  const auto asQuadratic = [](const TContour& aContour) {
    auto q = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (const TTrueTypePoint* p : aContour) q->AddNewCoordinatePoint(p->Coordinate, p->OnCurve);
    return q;
  };
  // No expected answer is stored, since the test asks only that look and cut agree. The unique_ptr
  // makes a case movable but not copyable, hence the loop by reference.
  struct Case {
    const char* Name;
    std::unique_ptr<TContour> Contour;
    double MaxLeg;
  };
  // Extended while still closed and opened afterwards, so that the loop is present and the open
  // path is the reason for a refusal.
  auto opened = extended(CubicSquare(), {1});
  opened->SetClosed(false);
  Case cases[] = {
      {"an extended square", extended(CubicSquare(), {0, 1, 2, 3}), 80},
      {"a curved corner",
       extended(MakeCorners(TBezierCurve::bcCubicCFF,
                            {{0, 0, true}, {100, 0, true}, {100, 55, false}, {55, 100, false}, {0, 100, true}}),
                {1}),
       80},
      {"legs longer than the limit", extended(CubicSquare(), {1}), 30},
      {"legs shorter than half a unit",
       MakeCorners(TBezierCurve::bcCubicCFF,
                   {{0, 0, true}, {100.3, 0, true}, {100, -0.3, true}, {100, 100, true}, {0, 100, true}}),
       80},
      {"a quadratic contour", asQuadratic(*extended(CubicSquare(), {1})), 80},
      {"an open contour", std::move(opened), 80},
      {"a limit of half a unit", extended(CubicSquare(), {1}), 0.5},
      {"a plain square", CubicSquare(), 80},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TContour before(c.Contour->BezierCurve());
    before.Assign(*c.Contour);
    // The look has to come before the cut, which removes the loop it reports. Between them the
    // points are compared with the copy at tolerance 0.
    const bool has = HasOpenCornerLoops(*c.Contour, c.MaxLeg);
    ASSERT_EQ(c.Contour->Count(), before.Count());
    for (int i = 0; i < before.Count(); ++i)
      EXPECT_TRUE(NearCorner(c.Contour->Items(i)->Coordinate, before.Items(i)->Coordinate, 0));
    EXPECT_EQ(has, RemoveOpenCornerLoops(*c.Contour, c.MaxLeg));
  }
}
