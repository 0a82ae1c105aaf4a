// The older contour engine's model, queries and crossing search.
#include "geometry/contoursmsi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/contourbuilder.h"
#include "geometry/coordinatelist.h"
#include "geometry/outlinecontours.h"

using namespace qm;
using qmtest::BuildContour;
using qmtest::Quadratic;
using qmtest::Reversed;
using qmtest::SamePoints;
using qmtest::SquarePoints;
using qmtest::TPt;

namespace {

std::vector<TPt> PointsOfMSI(const TContourMSI& c) {
  std::vector<TPt> result;
  for (const TTrueTypePointMSI* p : c) result.push_back({p->Coordinate.X, p->Coordinate.Y, p->OnCurve});
  return result;
}

// A list owning engine contours made from point lists.
struct TEngine {
  TContourMSIList List;
  TContourMSI* Add(const std::vector<TPt>& aPoints, TBezierCurve aKind = TBezierCurve::bcQuadraticTTF) {
    return List.Add(*BuildContour(aKind, aPoints));
  }
};

// The distance from p to the curve u -> aAt(u), 0 <= u <= 1: sampled, then
// narrowed down around the nearest sample.
template <class At>
double DistanceToCurve(At aAt, const TCoordinatePoint& p) {
  double nearest = 0, best = CoordinateDistance(aAt(0), p);
  for (int j = 1; j <= 2000; ++j)
    if (const double d = CoordinateDistance(aAt(j / 2000.0), p); d < best) {
      best = d;
      nearest = j / 2000.0;
    }
  double lo = std::max(0.0, nearest - 0.0005), hi = std::min(1.0, nearest + 0.0005);
  for (int k = 0; k < 100; ++k) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (CoordinateDistance(aAt(m1), p) < CoordinateDistance(aAt(m2), p))
      hi = m2;
    else
      lo = m1;
  }
  return std::min(best, CoordinateDistance(aAt((lo + hi) / 2), p));
}

// A fake monotonic clock that the test moves by hand.
struct TFakeClock {
  std::shared_ptr<int64_t> Now = std::make_shared<int64_t>(1000);
  TMonotonicClock Clock() const {
    auto now = Now;
    return [now] { return *now; };
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Copying into and out of the engine

TEST(ContoursMSIModel, AssignMakesVirtualMidpointsAndStartsOnCurve) {
  // A circle of four off-curve points: eight points, each off-curve point
  // followed by its virtual midpoint, starting with the first midpoint.
  TContourMSI c(TBezierCurve::bcCubicCFF);
  c.Assign(*Quadratic({{0, 50, false}, {50, 100, false}, {100, 50, false}, {50, 0, false}}));
  EXPECT_EQ(c.BezierCurve(), TBezierCurve::bcQuadraticTTF);
  ASSERT_EQ(c.Count(), 8);
  EXPECT_TRUE(SamePoints(PointsOfMSI(c), {{25, 75, true},
                                       {50, 100, false},
                                       {75, 75, true},
                                       {100, 50, false},
                                       {75, 25, true},
                                       {50, 0, false},
                                       {25, 25, true},
                                       {0, 50, false}}));
  for (int i = 0; i < 8; i += 2) EXPECT_TRUE(c[i]->IsVirtual());
  // Back out the virtual points are dropped: the source starting one later.
  TContour back(TBezierCurve::bcQuadraticTTF);
  c.AssignTo(back);
  ASSERT_EQ(back.Count(), 4);
  EXPECT_EQ(back[0]->Coordinate, (TCoordinatePoint{50, 100}));
  EXPECT_FALSE(back[0]->OnCurve);
}

TEST(ContoursMSIModel, AssignKeepsCubicsAndDropsCoincidentQuadraticNeighbours) {
  // A cubic contour starting with two off-curve points is not rotated.
  TContourMSI cubic(TBezierCurve::bcQuadraticTTF);
  const std::vector<TPt> cubicPoints = {{0, 50, false},  {50, 100, false}, {100, 100, true},
                                        {100, 0, false}, {0, 0, false},    {0, 25, true}};
  cubic.Assign(*BuildContour(TBezierCurve::bcCubicCFF, cubicPoints));
  EXPECT_EQ(cubic.BezierCurve(), TBezierCurve::bcCubicCFF);
  EXPECT_TRUE(SamePoints(PointsOfMSI(cubic), cubicPoints));

  // A quadratic point equal to its successor is gone, also in the way back.
  TContourMSI quad(TBezierCurve::bcQuadraticTTF);
  quad.Assign(*Quadratic({{0, 0, true}, {0, 100, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}));
  EXPECT_EQ(quad.Count(), 4);
  TContour back(TBezierCurve::bcCubicCFF);
  quad.AssignTo(back);
  EXPECT_EQ(back.BezierCurve(), TBezierCurve::bcQuadraticTTF);
  EXPECT_EQ(back.Count(), 4);
}

TEST(ContoursMSIModel, SharedPointsLiveWhileAContourHoldsThem) {
  TContourMSIList list;
  auto* a = new TContourMSI(TBezierCurve::bcQuadraticTTF);
  list.Add(a);
  a->AddNewPoint({0, 0}, true);
  a->AddNewPoint({10, 0}, true);
  auto* b = new TContourMSI(TBezierCurve::bcQuadraticTTF);
  list.Add(b);
  b->BasicCopy(*a);
  TTrueTypePointMSI* shared = a->First();
  EXPECT_EQ(shared->RefCount, 2);
  // The same contour in a second list: deleting it from one list keeps it.
  {
    TContourMSIList other;
    other.Add(a);
    EXPECT_EQ(a->RefCount, 2);
  }
  EXPECT_EQ(a->RefCount, 1);
  list.Delete(0);  // frees a, not its points
  EXPECT_EQ(shared->RefCount, 1);
  EXPECT_EQ(b->First(), shared);
  EXPECT_TRUE(list.Contains(shared));
  list.Clear();  // frees b and with it the points (checked by the sanitizer build)
  EXPECT_EQ(list.Count(), 0);
}

TEST(ContoursMSIModel, EqualityAllowsRotationAndReversal) {
  TEngine e;
  TContourMSI* a = e.Add(SquarePoints(0, 0, 100, 100));
  TContourMSI* reversed = e.Add(Reversed(SquarePoints(0, 0, 100, 100)));
  TContourMSI* rotated = e.Add({{100, 100, true}, {100, 0, true}, {0, 0, true}, {0, 100, true}});
  TContourMSI* moved = e.Add(SquarePoints(0, 0, 100, 101));
  EXPECT_TRUE(a->IsEqual(*reversed));
  EXPECT_FALSE(a->IsEqualSameDirection(*reversed));
  EXPECT_TRUE(a->IsEqualSameDirection(*rotated));
  EXPECT_FALSE(a->IsEqual(*moved));
  TContourMSI empty(TBezierCurve::bcQuadraticTTF);
  EXPECT_FALSE(empty.IsEqual(empty));

  // Another occurrence of a location, on this contour: -1 for a single one.
  TContourMSI* eight = e.Add({{0, 0, true}, {50, 50, true}, {100, 0, true}, {100, 100, true}, {50, 50, true},
                              {0, 100, true}});
  EXPECT_EQ(eight->GetIndexOfEqualPoint(*eight, 1, true), 4);
  EXPECT_EQ(eight->GetIndexOfEqualPoint(*eight, 4, true), 1);
  EXPECT_EQ(eight->GetIndexOfEqualPoint(*eight, 0, true), -1);
  EXPECT_EQ(eight->GetIndexOfEqualPoint(*eight, 9, true), -1);
}

TEST(ContoursMSIModel, SegmentsOfQuadraticAndCubicContours) {
  TContourMSI q(TBezierCurve::bcQuadraticTTF);
  // No virtual midpoints here: the implied ones of the raw list show.
  for (const TPt& p : std::vector<TPt>{{0, 0, true}, {10, 10, false}, {20, 10, false}, {30, 0, true}})
    q.AddNewPoint({p.X, p.Y}, p.On);
  std::vector<TContourMSISegment> s;
  q.IterateSegments([&](const TContourMSISegment& seg, void*, bool&) { s.push_back(seg); }, nullptr);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].SegmentType, TSegmentType::stQuadratic);
  EXPECT_EQ(s[0].VirtualPoints, TVirtualPoints{TVirtualPoint::vpLast});
  EXPECT_EQ(s[0].PointMSILast, nullptr);
  EXPECT_EQ(s[0].LastPoint(), (TCoordinatePoint{15, 10}));
  EXPECT_EQ(s[1].VirtualPoints, TVirtualPoints{TVirtualPoint::vpFirst});
  EXPECT_EQ(s[1].PointMSIFirst, nullptr);
  EXPECT_EQ(s[1].PointMSILast, q[3]);
  EXPECT_EQ(s[2].SegmentType, TSegmentType::stLine);  // the closing line
  EXPECT_EQ(s[2].PointMSILast, q[0]);
  EXPECT_THROW(s[2].ToBezierRecQuadratic(), EContoursMSI);

  TContourMSI c(TBezierCurve::bcCubicCFF);
  for (const TPt& p : std::vector<TPt>{{0, 0, true}, {0, 50, false}, {50, 100, false}, {100, 100, true}})
    c.AddNewPoint({p.X, p.Y}, p.On);
  int i = 0;
  const TContourMSISegment cubic = c.GetSegment(i);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(cubic.SegmentType, TSegmentType::stCubic);
  EXPECT_EQ(cubic.LastIndex, 3);
  EXPECT_EQ(cubic.AngleAtStart(), 180);  // from the handle back down to the start
  EXPECT_EQ(cubic.AngleAtEnd(), 90);     // arriving to the right
  EXPECT_EQ(cubic.GetNextSegment().SegmentType, TSegmentType::stLine);
  EXPECT_EQ(cubic.GetNextSegment().GetPrevSegment().FirstIndex, 0);
  EXPECT_THROW(cubic.ToBezierRecQuadratic(), EContoursMSI);
  // Off-curve starts are no segments of a cubic contour.
  i = 1;
  EXPECT_EQ(c.GetSegment(i).SegmentType, TSegmentType::stUndefined);
  EXPECT_EQ(i, 2);
}

// ---------------------------------------------------------------------------
// Time limit

TEST(ContoursMSIModel, TimeLimitIsClampedAndRaisedFromTheInjectedClock) {
  struct {
    uint64_t asked, limit;
  } const cases[] = {{0, 5000}, {7000, 5000}, {5000, 5000}, {1200, 1200}, {1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(TContourMSIList(c.asked).Timeout(), c.limit) << c.asked;
    EXPECT_EQ(TContourMSIManager(TBezierCurve::bcQuadraticTTF, c.asked).Timeout(), c.limit) << c.asked;
  }
  TFakeClock clock;
  TContourMSIList list(1200, clock.Clock());
  TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 1200, clock.Clock());
  *clock.Now += 1200;  // at the limit: still fine
  EXPECT_NO_THROW(list.CheckTimeout());
  EXPECT_NO_THROW(manager.CheckTimeout());
  *clock.Now += 1;
  try {
    list.CheckTimeout();
    FAIL() << "no time-out";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Operation failed: too many or too complex contours. [Error E8140]"));
  }
  EXPECT_THROW(manager.CheckTimeout(), EContoursMSI);
  // A clock running backwards is no time-out.
  *clock.Now -= 100000;
  EXPECT_NO_THROW(list.CheckTimeout());
}

TEST(ContoursMSIModel, TimeOutAbandonsTheCrossingSearch) {
  TFakeClock clock;
  TContourMSIList list(0, clock.Clock());
  TContourMSI* square = list.Add(*Quadratic(SquarePoints(0, 0, 100, 100)));
  TContourMSI line(TBezierCurve::bcQuadraticTTF);
  line.AddNewPoint({-50, 50}, true);
  line.AddNewPoint({150, 50}, true);
  *clock.Now += 5001;
  EXPECT_THROW(list.PrepairConnectionsBetweenTwoContours(&line, square, 100, true), EContoursMSI);
}

// ---------------------------------------------------------------------------
// Queries

TEST(ContoursMSIQueries, PointInContourUsesTheHalfOpenRule) {
  TEngine e;
  TContourMSI* square = e.Add(SquarePoints(0, 0, 100, 100));
  struct {
    double x, y;
    bool inside;
  } const cases[] = {{50, 50, true}, {-1, 50, false}, {101, 50, false}, {50, 101, false},
                     {50, -1, false}, {50, 0, true},  {50, 100, false}};
  for (const auto& c : cases) EXPECT_EQ(square->PointInContour(c.x, c.y), c.inside) << c.x << "," << c.y;

  // A quadratic circle: its centre, and a point between the curve and the
  // chord of two neighbouring on-curve points.
  TContourMSI* circle = e.Add({{0, 50, false}, {50, 100, false}, {100, 50, false}, {50, 0, false}});
  EXPECT_TRUE(circle->PointInContour(50, 50));
  EXPECT_TRUE(circle->PointInContour(55, 81));   // beyond the chord (25,75)-(75,75)
  EXPECT_FALSE(circle->PointInContour(50, 90));  // beyond the curve, which peaks at 87.5
  EXPECT_TRUE(circle->PointOnContour({50, 87.5}, 1e-3));
  EXPECT_FALSE(circle->PointOnContour({50, 50}, 1e-3));
}

TEST(ContoursMSIQueries, InsideTestEndsOnBrokenCoordinates) {
  // The test line through a curve that never tests flat: a coordinate that
  // is not a number, infinite, or so large that its pieces never straighten.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const TBezierCurve kind : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF})
    for (const double wild : {nan, inf, 1e300}) {
      TEngine e;
      TContourMSI* c = e.Add({{0, 0, true}, {wild, 100, false}, {100, 100, false}, {100, 0, true}}, kind);
      c->PointInContour(50, 50);
      c->PointInContour(50, 100);
      TContourMSI* other = e.Add(SquarePoints(20, -10, 80, 110), kind);
      c->OverlapStatus(*other);
      other->OverlapStatus(*c);
    }
}

TEST(ContoursMSIQueries, OverlapStatusInEveryCase) {
  TEngine e;
  TContourMSI* square = e.Add(SquarePoints(0, 0, 100, 100));
  TContourMSI* small = e.Add(SquarePoints(20, 20, 80, 80));
  TContourMSI* crossing = e.Add(SquarePoints(50, -10, 150, 110));
  TContourMSI* reversed = e.Add(Reversed(SquarePoints(0, 0, 100, 100)));
  TContourMSI* far = e.Add(SquarePoints(500, 0, 600, 100));
  TContourMSI* sharingEdge = e.Add(SquarePoints(100, 0, 200, 100));
  EXPECT_EQ(square->OverlapStatus(*small), TOverlapStatus::osOutside);
  EXPECT_EQ(small->OverlapStatus(*square), TOverlapStatus::osInside);
  EXPECT_EQ(square->OverlapStatus(*crossing), TOverlapStatus::osOverlapping);
  EXPECT_EQ(square->OverlapStatus(*reversed), TOverlapStatus::osEqual);
  EXPECT_EQ(square->OverlapStatus(*far), TOverlapStatus::osNotOverlapping);
  // The shared edge decides nothing.
  EXPECT_EQ(square->OverlapStatus(*sharingEdge), TOverlapStatus::osNotOverlapping);
  TContourMSI empty(TBezierCurve::bcQuadraticTTF);
  EXPECT_EQ(square->OverlapStatus(empty), TOverlapStatus::osNotOverlapping);
}

TEST(ContoursMSIQueries, CubicSpansAreProbedOnTheCubic) {
  // Two circles of two cubic nodes each, 90 and 105 in radius: the ring
  // between them is only 15 wide. Probing the inner circle's spans as
  // quadratics puts some probes beyond the outer circle and makes the two
  // look as if they crossed.
  auto circle = [](double r) {
    const double h = r * 4 / 3;
    return std::vector<TPt>{{0, -r, true}, {h, -r, false}, {h, r, false},
                            {0, r, true},  {-h, r, false}, {-h, -r, false}};
  };
  TEngine e;
  TContourMSI* outer = e.Add(circle(105), TBezierCurve::bcCubicCFF);
  TContourMSI* inner = e.Add(circle(90), TBezierCurve::bcCubicCFF);
  EXPECT_EQ(outer->OverlapStatus(*inner), TOverlapStatus::osOutside);
  EXPECT_EQ(inner->OverlapStatus(*outer), TOverlapStatus::osInside);
  // The half-way probes lie on the curve: the first span at t = 1/6.
  const TCoordinatePoint h = inner->HalfWayAfterPoint(0);
  EXPECT_NEAR(std::hypot(h.X, h.Y), 90, 3);
  EXPECT_TRUE(outer->PointInContour(h));
}

TEST(ContoursMSIQueries, HalfWayPointsAndDirectionCache) {
  TEngine e;
  TContourMSI* square = e.Add(SquarePoints(0, 0, 100, 100));
  EXPECT_EQ(square->HalfWayAfterPoint(0), (TCoordinatePoint{0, 50}));
  EXPECT_EQ(square->HalfWayAfterPoint(3), (TCoordinatePoint{50, 0}));
  EXPECT_EQ(square->PointLocationHalfWayAfterPoint(*e.Add(SquarePoints(20, 20, 80, 80)), 0),
            TPointLocationMSI::plInside);
  EXPECT_EQ(square->PointLocationHalfWayAfterPoint(*square, 0), TPointLocationMSI::plOnContour);

  EXPECT_EQ(square->CachedContourDirection(), TContourDirection::cdNotCalculated);
  EXPECT_EQ(square->ContourDirection(), TContourDirection::cdClockwise);
  EXPECT_NEAR(square->CalcContourAngle(), 360, 1e-9);
  EXPECT_NEAR(square->CalcContourLength(), 400, 1e-9);
  square->Reverse();
  EXPECT_EQ(square->CachedContourDirection(), TContourDirection::cdCounterClockwise);
  EXPECT_NEAR(square->CalcContourAngle(), -360, 1e-9);
}

// ---------------------------------------------------------------------------
// Crossing search

TEST(ContoursMSICrossings, CutLineThroughSquareInsertsAndLinksTwoCrossings) {
  TEngine e;
  TContourMSI* square = e.Add(SquarePoints(0, 0, 100, 100));
  TContourMSI line(TBezierCurve::bcQuadraticTTF);
  line.AddNewPoint({-50, 50}, true);
  line.AddNewPoint({150, 50}, true);
  ASSERT_TRUE(e.List.PrepairConnectionsBetweenTwoContours(&line, square, 2 * square->Count(), true));
  ASSERT_EQ(line.Count(), 4);
  ASSERT_EQ(square->Count(), 6);
  EXPECT_TRUE(SamePoints(PointsOfMSI(line), {{-50, 50, true}, {0, 50, true}, {100, 50, true}, {150, 50, true}}));
  for (int i : {1, 2}) {
    const TTrueTypePointMSI* p = line[i];
    ASSERT_EQ(p->LinkCount(), 1);
    const TCrossContourPointItem& link = p->CrossContourPointList.Get(0);
    EXPECT_EQ(link.Contour, square);
    EXPECT_EQ(link.Point->Coordinate, p->Coordinate);
    ASSERT_EQ(link.Point->LinkCount(), 1);
    EXPECT_EQ(link.Point->CrossContourPointList.Get(0).Point, p);
  }
  EXPECT_EQ(square->NumberOfConnectionsWithContour(&line), 2);
  EXPECT_EQ(line.NumberOfConnectionsWithContour(square), 2);
  // A search that lets the contour grow too much gives up after one segment.
  TContourMSI* other = e.Add(SquarePoints(0, 0, 100, 100));
  TContourMSI line2(TBezierCurve::bcQuadraticTTF);
  line2.AddNewPoint({-50, 50}, true);
  line2.AddNewPoint({150, 50}, true);
  EXPECT_FALSE(e.List.PrepairConnectionsBetweenTwoContours(&line2, other, 4, true));
}

TEST(ContoursMSICrossings, ExistingCornerIsReusedAndTouchesAreTold) {
  TEngine e;
  // A line through the corner (100, 100) of the square reuses that point.
  TContourMSI* square = e.Add(SquarePoints(0, 0, 100, 100));
  TContourMSI line(TBezierCurve::bcQuadraticTTF);
  line.AddNewPoint({50, 150}, true);
  line.AddNewPoint({150, 50}, true);
  ASSERT_TRUE(e.List.PrepairConnectionsBetweenTwoContours(&line, square, 100, true));
  EXPECT_EQ(square->Count(), 4);
  EXPECT_EQ(line.Count(), 3);
  EXPECT_EQ(square->Items(2)->LinkCount(), 1);
  EXPECT_EQ(square->Items(2)->CrossContourPointList.Get(0).Point, line[1]);

  // The classification: a V touching a line from one side is a touch.
  TContourMSIIterationIntersecting s;
  TContourMSI v(TBezierCurve::bcQuadraticTTF);
  v.AddNewPoint({-10, 10}, true);
  v.AddNewPoint({0, 0}, true);
  v.AddNewPoint({10, 10}, true);
  TContourMSI flat(TBezierCurve::bcQuadraticTTF);
  flat.AddNewPoint({-20, 0}, true);
  flat.AddNewPoint({20, 0}, true);
  flat.AddNewPoint({20, -20}, true);
  s.Init();
  s.ProcessMatch({0, 0}, v.SegmentAtIndex(0), flat.SegmentAtIndex(0));
  EXPECT_FALSE(s.Intersecting);
  EXPECT_EQ(s.TouchingPoints->Count(), 1);
  // A line crossing through the same vertex is a crossing.
  TContourMSI through(TBezierCurve::bcQuadraticTTF);
  through.AddNewPoint({-10, 10}, true);
  through.AddNewPoint({0, 0}, true);
  through.AddNewPoint({10, -10}, true);
  s.Init();
  s.ProcessMatch({0, 0}, through.SegmentAtIndex(0), flat.SegmentAtIndex(0));
  EXPECT_TRUE(s.Intersecting);
  EXPECT_EQ(s.TheIntersectingPoints->Count(), 1);
}

TEST(ContoursMSICrossings, FigureEightAgainstItselfGetsOneLinkedPair) {
  TEngine e;
  TContourMSI* eight = e.Add({{0, 0, true}, {100, 100, true}, {100, 0, true}, {0, 100, true}});
  ASSERT_TRUE(e.List.PrepairConnectionsBetweenTwoContours(eight, eight, 2 * eight->Count(), false));
  ASSERT_EQ(eight->Count(), 6);
  std::vector<int> atCrossing;
  for (int i = 0; i < eight->Count(); ++i)
    if (eight->Items(i)->Coordinate.IsEqual({50, 50})) atCrossing.push_back(i);
  ASSERT_EQ(atCrossing.size(), 2u);
  TTrueTypePointMSI* a = eight->Items(atCrossing[0]);
  TTrueTypePointMSI* b = eight->Items(atCrossing[1]);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->IsConnectedWithPoint(b));
  EXPECT_TRUE(b->IsConnectedWithPoint(a));
  EXPECT_EQ(a->LinkCount(), 1);
  // Neighbouring segments never cross at their common point: a plain square
  // searched against itself stays as it is.
  TContourMSI* square = e.Add(SquarePoints(0, 0, 100, 100));
  ASSERT_TRUE(e.List.PrepairConnectionsBetweenTwoContours(square, square, 8, false));
  EXPECT_EQ(square->Count(), 4);
  EXPECT_EQ(square->NumberOfConnectionsWithContour(square), 0);
}

TEST(ContoursMSICrossings, CurvesAreSplitAtTheirCrossing) {
  TEngine e;
  // A quadratic arch crossed by a horizontal line: the arch is split into two
  // quadratics through the crossing, which lies on the old curve.
  TContourMSI* arch = e.Add({{0, 0, true}, {50, 100, false}, {100, 0, true}});
  TContourMSI line(TBezierCurve::bcQuadraticTTF);
  line.AddNewPoint({-10, 25}, true);
  line.AddNewPoint({40, 25}, true);
  ASSERT_TRUE(e.List.PrepairConnectionsBetweenTwoContours(&line, arch, 100, true));
  ASSERT_EQ(arch->Count(), 5);
  EXPECT_FALSE(arch->Items(1)->OnCurve);
  EXPECT_TRUE(arch->Items(2)->OnCurve);
  EXPECT_FALSE(arch->Items(3)->OnCurve);
  const TCoordinatePoint c = arch->Items(2)->Coordinate;
  EXPECT_NEAR(c.Y, 25, 1e-6);
  // On the old curve y = 2 x (100 - x) / 100 at y = 25.
  EXPECT_NEAR(c.X, 50 - std::sqrt(2500 - 1250), 0.05);
  EXPECT_TRUE(arch->Items(2)->IsConnectedWithPoint(line[1]));

  // Both halves are pieces of the old curve itself, whichever kind, also for
  // a crossing close to the end (the split parameter was the search's
  // estimate while the node went to the crossing point: the halves bent, and
  // the short one turned back past its start).
  const TBezierQuadratic oldArch{{0, 0}, {50, 100}, {100, 0}};
  const TBezierCubic oldHump{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  for (const double y : {25.0, 0.5, 0.05})
    for (const bool cubic : {false, true}) {
      TEngine f;
      TContourMSI* curve =
          cubic ? f.Add({{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}}, TBezierCurve::bcCubicCFF)
                : f.Add({{0, 0, true}, {50, 100, false}, {100, 0, true}});
      TContourMSI cut(TBezierCurve::bcQuadraticTTF);
      cut.AddNewPoint({-10, y}, true);
      cut.AddNewPoint({40, y}, true);
      ASSERT_TRUE(f.List.PrepairConnectionsBetweenTwoContours(&cut, curve, 100, true));
      int pieces = 0;
      curve->IterateSegments(
          [&](const TContourMSISegment& s, void*, bool&) {
            if (s.SegmentType == TSegmentType::stLine) return;
            ++pieces;
            for (const double t : {0.25, 0.5, 0.75}) {
              const TCoordinatePoint p =
                  cubic ? CubicPointAt(s.ToBezierRecCubic(), t) : QuadraticPointAt(s.ToBezierRecQuadratic(), t);
              // Within what the crossing point itself is off the curve
              // (2e-5 here); the bent halves were 7e-4 to 2e-2 off.
              const double off = DistanceToCurve(
                  [&](double u) { return cubic ? CubicPointAt(oldHump, u) : QuadraticPointAt(oldArch, u); }, p);
              EXPECT_LT(off, 1e-4) << "y " << y << (cubic ? " cubic" : " quadratic") << " t " << t;
            }
          },
          nullptr);
      EXPECT_EQ(pieces, 2) << y;
    }

  // Mixed curve kinds cannot be searched.
  TContourMSI* cubic = e.Add({{0, 0, true}, {0, 50, false}, {50, 50, false}, {50, 0, true}}, TBezierCurve::bcCubicCFF);
  TContourMSI* quadratic = e.Add({{0, 10, true}, {25, 80, false}, {50, 10, true}});
  try {
    e.List.PrepairConnectionsBetweenTwoContours(cubic, quadratic, 100, false);
    FAIL() << "no error";
  } catch (const EContoursMSI& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Cannot combine cubic with quadratic curves"));
  }
}

TEST(ContoursMSIQueries, WindingSumOfALocation) {
  // An "O": clockwise outside, counter-clockwise counter.
  TEngine e;
  e.Add(SquarePoints(0, 0, 100, 100));
  e.Add(Reversed(SquarePoints(20, 20, 80, 80)));
  EXPECT_EQ(e.List.GetLocationUnitedDirection({10, 50}), 1);
  EXPECT_EQ(e.List.GetLocationUnitedDirection({50, 50}), 0);
  EXPECT_EQ(e.List.GetLocationUnitedDirection({150, 50}), 0);
  e.Add(SquarePoints(40, 40, 60, 60));
  EXPECT_EQ(e.List.GetLocationUnitedDirection({50, 50}), 1);
}

TEST(ContoursMSIModel, ManagerListsShareItsClock) {
  // The operations time out from the manager's clock: one tick of 1001 ms
  // per reading passes the limit of 1000 ms at the first check.
  auto ticking = [] {
    auto now = std::make_shared<int64_t>(0);
    return TMonotonicClock([now] { return *now += 1001; });
  };
  TOutlineContours layer;
  layer.Add(Quadratic(SquarePoints(0, 0, 100, 100)));
  layer.Add(Quadratic(SquarePoints(50, 50, 150, 150)));
  TContourMSIManager knife(TBezierCurve::bcQuadraticTTF, 1000, ticking());
  try {
    knife.CutThroughContours(layer, {TCoordinatePoint{-50, 75}, TCoordinatePoint{200, 75}});
    FAIL() << "no time-out";
  } catch (const EContoursMSI& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Operation failed: too many or too complex contours. [Error E8140]"));
  }
  TContourMSIManager united(TBezierCurve::bcQuadraticTTF, 1000, ticking());
  EXPECT_THROW(united.OverlapAdd(layer, TMSIOperation::opUnion), EContoursMSI);
  EXPECT_EQ(united.OutlineContours.Count(), 0);
}

TEST(ContoursMSIModel, RegionStepsOfTheUnionKeepTheTimeLimit) {
  // Pairs of regions are compared in these steps; with a few hundred
  // regions they ran on for many seconds past the limit.
  TFakeClock clock;
  TContourMSIList regions(0, clock.Clock());
  for (int k = 0; k < 3; ++k) regions.Add(*Quadratic(SquarePoints(k * 10, 0, k * 10 + 100, 100)));
  *clock.Now += 5001;
  EXPECT_THROW(regions.CalculateElementDepth2(), EContoursMSI);
  EXPECT_THROW(regions.RemoveEqualContours(), EContoursMSI);
  EXPECT_THROW(regions.SelectForOperation(regions, TMSIOperation::opIntersection), EContoursMSI);
}

TEST(ContoursMSIModel, FurtherListOperations) {
  {
    // Split keeps both ends in both halves.
    TEngine e;
    e.Add(SquarePoints(0, 0, 100, 100));
    e.List.Split(0, 0, 2);
    ASSERT_EQ(e.List.Count(), 2);
    EXPECT_TRUE(SamePoints(PointsOfMSI(*e.List[0]), {{0, 0, true}, {0, 100, true}, {100, 100, true}}));
    EXPECT_TRUE(SamePoints(PointsOfMSI(*e.List[1]), {{100, 100, true}, {100, 0, true}, {0, 0, true}}));
  }
  {
    // Duplicates run the same way; equal contours either way.
    TEngine e;
    e.Add(SquarePoints(0, 0, 100, 100));
    e.Add({{100, 100, true}, {100, 0, true}, {0, 0, true}, {0, 100, true}});
    e.Add(Reversed(SquarePoints(0, 0, 100, 100)));
    e.List.RemoveDuplicates();
    EXPECT_EQ(e.List.Count(), 2);
    e.List.RemoveEqualContours();
    EXPECT_EQ(e.List.Count(), 1);
  }
  {
    // Overlapping contours of opposite directions both go.
    TEngine e;
    e.Add(SquarePoints(0, 0, 100, 100));
    e.Add(Reversed(SquarePoints(50, -10, 150, 110)));
    e.Add(SquarePoints(300, 0, 400, 100));
    e.Add(SquarePoints(350, -10, 450, 110));
    e.List.RemoveOverlappingContours();
    ASSERT_EQ(e.List.Count(), 2);
    EXPECT_EQ(e.List[0]->First()->Coordinate, (TCoordinatePoint{300, 0}));
  }
  {
    // Contours linked in more than one place are unwanted, and so are the
    // results equal to an unwanted original.
    TEngine e;
    TContourMSI* a = e.Add(SquarePoints(0, 0, 100, 100));
    TContourMSI* b = e.Add(SquarePoints(50, -10, 150, 110));
    TContourMSI* c = e.Add(SquarePoints(300, 0, 400, 100));
    ASSERT_TRUE(e.List.PrepairConnectionsBetweenTwoContours(a, b, 100, false));
    e.List.MarkUnwantedContours();
    EXPECT_FALSE(a->IsWanted);
    EXPECT_FALSE(b->IsWanted);
    EXPECT_TRUE(c->IsWanted);
    TEngine results;
    results.Add(PointsOfMSI(*a));
    results.Add(SquarePoints(300, 0, 400, 100));
    results.List.RemoveUnwantedOriginals(e.List);
    ASSERT_EQ(results.List.Count(), 1);
    EXPECT_EQ(results.List[0]->First()->Coordinate, (TCoordinatePoint{300, 0}));
  }
}
