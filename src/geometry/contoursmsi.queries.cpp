// Where a point or a span of one engine contour lies against another: inside,
// outside or on it; overlap and nesting of two contours; direction, turning
// and length through a temporary editor contour.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/contoursmsi.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.hittest.h"

namespace qm {

namespace {

// The polygon of the inside test: a point within 1e-4 of the last or the first
// point is not added.
class TProbePolygon {
 public:
  void Add(const TCoordinatePoint& p) {
    if (!fPoints.empty() &&
        (TIntersecting::SamePoint(p, fPoints.back(), 1e-4) || TIntersecting::SamePoint(p, fPoints.front(), 1e-4)))
      return;
    fPoints.push_back(p);
  }
  const std::vector<TCoordinatePoint>& Points() const { return fPoints; }

 private:
  std::vector<TCoordinatePoint> fPoints;
};

// The control polygons and operations of the two curve kinds.
std::array<TCoordinatePoint, 3> ControlPoints(const TBezierQuadratic& c) { return {c.PointA, c.PointB, c.PointC}; }
std::array<TCoordinatePoint, 4> ControlPoints(const TBezierCubic& c) {
  return {c.PointA, c.PointB, c.PointC, c.PointD};
}
bool IsFlat(const TBezierQuadratic& c, double aTDiff) { return TIntersecting::Flat(c, aTDiff); }
bool IsFlat(const TBezierCubic& c, double aTDiff) { return TIntersecting::FlatCubic(c, aTDiff); }
void Split(const TBezierQuadratic& c, TBezierQuadratic& l, TBezierQuadratic& r) {
  TIntersecting::SubDivideBezier(c, l, r);
}
void Split(const TBezierCubic& c, TBezierCubic& l, TBezierCubic& r) { TIntersecting::SubDivideBezierCubic(c, l, r); }

// Real outlines test flat within 14 halvings and a few dozen pieces per
// curve. A curve whose coordinates are not finite, or so large that its
// pieces never straighten, is taken as chords once it reaches either bound,
// instead of being split for ever.
constexpr int kMaxFlattenDepth = 32;
constexpr int kMaxFlattenPieces = 1 << 12;

// Only the parts of a curve near the test height are subdivided finely.
template <class Curve>
void Flatten(TProbePolygon& P, const Curve& c, double t0, double t1, double Y, int& aPieces, int aDepth = 0) {
  const auto points = ControlPoints(c);
  const bool below = std::all_of(points.begin(), points.end(), [Y](const auto& p) { return LessValue(p.Y, Y); });
  const bool above = std::all_of(points.begin(), points.end(), [Y](const auto& p) { return GreaterValue(p.Y, Y); });
  const bool finite = std::all_of(points.begin(), points.end(),
                                  [](const auto& p) { return std::isfinite(p.X) && std::isfinite(p.Y); });
  P.Add(points.front());
  if (below || above || !finite || aDepth >= kMaxFlattenDepth || ++aPieces > kMaxFlattenPieces ||
      IsFlat(c, t1 - t0)) {
    P.Add(points.back());
    return;
  }
  Curve left, right;
  Split(c, left, right);
  const double tm = (t0 + t1) / 2;
  Flatten(P, left, t0, tm, Y, aPieces, aDepth + 1);
  Flatten(P, right, tm, t1, Y, aPieces, aDepth + 1);
}

template <class Curve>
void FlattenCurve(TProbePolygon& P, const Curve& c, double Y) {
  int pieces = 0;
  Flatten(P, c, 0, 1, Y, pieces);
}

bool IsCubic(const TContourMSI& c) { return c.BezierCurve() == TBezierCurve::bcCubicCFF; }

// One span of a contour starting at point k: a line to the next point, or the
// curve that the off-curve point after k begins. Length is the number of
// points it advances; Probe a point of the span (for a curve, its middle).
struct TSpan {
  int Length = 1;
  bool Curve = false;
  TCoordinatePoint Probe;
};

TSpan SpanAt(const TContourMSI& c, int k) {
  const TTrueTypePointMSI* a = c.RealPoint(k);
  const TTrueTypePointMSI* b = c.RealPoint(int64_t(k) + 1);
  TSpan span;
  if (b->OnCurve) {
    span.Probe = CoordinateMidPoint(a->Coordinate, b->Coordinate);
    return span;
  }
  const TTrueTypePointMSI* p2 = c.RealPoint(int64_t(k) + 2);
  if (IsCubic(c)) {
    const TTrueTypePointMSI* p3 = c.RealPoint(int64_t(k) + 3);
    if (a->OnCurve && !p2->OnCurve && p3->OnCurve) {
      span.Length = 3;
      span.Curve = true;
      span.Probe = CubicBezierPoint(a->Coordinate, b->Coordinate, p2->Coordinate, p3->Coordinate, 0.5);
      return span;
    }
    // Not a cubic run: probed as the straight line it starts with.
    span.Probe = CoordinateMidPoint(a->Coordinate, b->Coordinate);
    return span;
  }
  span.Length = 2;
  span.Curve = true;
  span.Probe = QuadraticBezierPoint(a->Coordinate, b->Coordinate, p2->Coordinate, 0.5);
  return span;
}

// Where the span walks of a contour start: at its first on-curve point.
int FirstOnCurveIndex(const TContourMSI& c) {
  for (int i = 0; i < c.Count(); ++i)
    if (c.Items(i)->OnCurve) return i;
  return 0;
}

// A point of the piece of a cubic contour between point i and point i + 1:
// the curve at t = 1/6, 1/2 or 5/6 for the three pieces of a cubic run.
TCoordinatePoint CubicHalfWay(const TContourMSI& c, int i) {
  auto at = [&](int64_t k) { return c.RealPoint(k); };
  const TTrueTypePointMSI* p = at(i);
  const TTrueTypePointMSI* q = at(int64_t(i) + 1);
  const TCoordinatePoint middle = CoordinateMidPoint(p->Coordinate, q->Coordinate);
  if (p->OnCurve && q->OnCurve) return middle;
  auto curve = [&](int64_t s, double t, TCoordinatePoint& aResult) {
    const TTrueTypePointMSI* a = at(s);
    const TTrueTypePointMSI* b = at(s + 1);
    const TTrueTypePointMSI* cc = at(s + 2);
    const TTrueTypePointMSI* d = at(s + 3);
    if (!a->OnCurve || b->OnCurve || cc->OnCurve || !d->OnCurve) return false;
    aResult = CubicBezierPoint(a->Coordinate, b->Coordinate, cc->Coordinate, d->Coordinate, t);
    return true;
  };
  TCoordinatePoint result;
  if (p->OnCurve && curve(i, 1.0 / 6, result)) return result;
  if (!p->OnCurve && !q->OnCurve && curve(int64_t(i) - 1, 0.5, result)) return result;
  if (!p->OnCurve && q->OnCurve && curve(int64_t(i) - 2, 5.0 / 6, result)) return result;
  return middle;
}

}  // namespace

bool TContourMSI::PointInContour(double X, double Y) const {
  const int n = Count();
  if (n == 0) return false;
  TProbePolygon P;
  int i = 0;
  do {
    const TCoordinatePoint a = RealPoint(i)->Coordinate;
    const TTrueTypePointMSI* b = RealPoint(int64_t(i) + 1);
    const TTrueTypePointMSI* c = RealPoint(int64_t(i) + 2);
    if (IsCubic(*this)) {
      if (b->OnCurve || c->OnCurve) {
        P.Add(a);
        P.Add(b->Coordinate);
        i += 1;
      } else {
        const TCoordinatePoint d = RealPoint(int64_t(i) + 3)->Coordinate;
        FlattenCurve(P, TBezierCubic{a, b->Coordinate, c->Coordinate, d}, Y);
        i += 3;
      }
    } else if (b->OnCurve) {
      P.Add(a);
      P.Add(b->Coordinate);
      i += 1;
    } else {
      FlattenCurve(P, TBezierQuadratic{a, b->Coordinate, c->Coordinate}, Y);
      i += 2;
    }
  } while (i < n);

  const std::vector<TCoordinatePoint>& pts = P.Points();
  const size_t m = pts.size();
  bool r = false;
  for (size_t k = 0; k < m; ++k) {
    const TCoordinatePoint& p = pts[k];
    const TCoordinatePoint& q = pts[(k + 1) % m];
    const bool counted = (LessOrSameValue(p.Y, Y) && LessValue(Y, q.Y)) || (LessOrSameValue(q.Y, Y) && LessValue(Y, p.Y));
    if (!counted) continue;
    const double x = (q.X - p.X) * (Y - p.Y) / (q.Y - p.Y);
    if (LessValue(X - p.X, x)) r = !r;
  }
  return r;
}

bool TContourMSI::PointOnContour(const TCoordinatePoint& aPoint, double aMargin) const {
  TContour contour(BezierCurve());
  AssignTo(contour);
  return PointOnOutline(contour, aPoint, aMargin);
}

TContourDirection TContourMSI::ContourDirection() {
  if (FContourDirection == TContourDirection::cdNotCalculated) {
    TContour contour(BezierCurve());
    AssignTo(contour);
    FContourDirection = qm::ContourDirection(contour);
  }
  return FContourDirection;
}

double TContourMSI::CalcContourAngle() const {
  TContour contour(BezierCurve());
  AssignTo(contour);
  return CalcContourAngleInternal(contour);
}

double TContourMSI::CalcContourLength() const {
  TContour contour(BezierCurve());
  AssignTo(contour);
  return qm::CalcContourLength(contour);
}

TCoordinatePoint TContourMSI::HalfWayAfterPoint(int Index) const {
  if (IsEmpty()) return {};
  if (IsCubic(*this)) return CubicHalfWay(*this, Index);
  // A point on the quadratic curve, not on a chord next to it: a span that
  // runs along another contour must be found on that contour.
  const int n = Count();
  auto at = [&](int64_t k) { return RealPoint(int64_t(n) + k); };
  const TTrueTypePointMSI* prev = at(int64_t(Index) - 1);
  const TTrueTypePointMSI* p = at(Index);
  const TTrueTypePointMSI* q = at(int64_t(Index) + 1);
  const TTrueTypePointMSI* next = at(int64_t(Index) + 2);
  if (p->OnCurve && q->OnCurve) return CoordinateMidPoint(p->Coordinate, q->Coordinate);
  if (p->OnCurve) {
    const TCoordinatePoint end = next->OnCurve ? next->Coordinate : CoordinateMidPoint(q->Coordinate, next->Coordinate);
    return QuadraticBezierPoint(p->Coordinate, q->Coordinate, end, 0.25);
  }
  if (q->OnCurve) {
    const TCoordinatePoint start =
        prev->OnCurve ? prev->Coordinate : CoordinateMidPoint(prev->Coordinate, p->Coordinate);
    return QuadraticBezierPoint(start, p->Coordinate, q->Coordinate, 0.75);
  }
  // Two off-curve points: the implied on-curve point between them.
  return CoordinateMidPoint(p->Coordinate, q->Coordinate);
}

TPointLocationMSI TContourMSI::PointLocationHalfWayAfterPoint(const TContourMSI& aOtherContour,
                                                             int aPointIndex) const {
  const TCoordinatePoint h = aOtherContour.HalfWayAfterPoint(aPointIndex);
  if (PointOnContour(h, 1e-4)) return TPointLocationMSI::plOnContour;
  return PointInContour(h) ? TPointLocationMSI::plInside : TPointLocationMSI::plOutside;
}

bool TContourMSI::SpanIsShared(const TContourMSI& aOther, int aIndex, int& aLength) const {
  aLength = SpanAt(*this, aIndex).Length;
  const int m = aOther.Count();
  for (int j = 0; j < m; ++j) {
    bool forward = true, backward = true;
    for (int k = 0; k <= aLength && (forward || backward); ++k) {
      const TTrueTypePointMSI* mine = RealPoint(int64_t(aIndex) + k);
      if (forward && !aOther.RealPoint(int64_t(j) + k)->IsEqual(*mine)) forward = false;
      if (backward && !aOther.RealPoint(int64_t(j) + aLength - k)->IsEqual(*mine)) backward = false;
    }
    if (forward || backward) return true;
  }
  return false;
}

TOverlapStatus TContourMSI::RelativeLocation(const TContourMSI& aOther) const {
  TOverlapStatus r = TOverlapStatus::osNotOverlapping;
  const int n = Count();
  if (n == 0) return r;
  const int first = FirstOnCurveIndex(*this);
  int k = 0;
  while (k < n) {
    const int index = first + k;
    int length = 1;
    if (SpanIsShared(aOther, index, length)) {
      k += 1;
      continue;
    }
    const TSpan span = SpanAt(*this, index);
    k += span.Length;
    if (aOther.PointOnContour(span.Probe, 1e-4)) continue;
    if (aOther.PointInContour(span.Probe)) {
      if (r == TOverlapStatus::osNotOverlapping)
        r = TOverlapStatus::osInside;
      else if (r == TOverlapStatus::osOutside)
        r = TOverlapStatus::osOverlapping;
    } else {
      if (r == TOverlapStatus::osNotOverlapping)
        r = TOverlapStatus::osOutside;
      else if (r == TOverlapStatus::osInside)
        r = TOverlapStatus::osOverlapping;
    }
  }
  return r;
}

TOverlapStatus TContourMSI::OverlapStatus(const TContourMSI& TheOtherContour) const {
  if (IsEmpty() || TheOtherContour.IsEmpty()) return TOverlapStatus::osNotOverlapping;
  if (IsEqual(TheOtherContour)) return TOverlapStatus::osEqual;
  const TOverlapStatus a = RelativeLocation(TheOtherContour);
  if (a == TOverlapStatus::osOverlapping || a == TOverlapStatus::osInside) return a;
  const TOverlapStatus b = TheOtherContour.RelativeLocation(*this);
  if (b == TOverlapStatus::osInside) return TOverlapStatus::osOutside;
  if (b == TOverlapStatus::osOutside) return TOverlapStatus::osNotOverlapping;
  return a;
}

bool TContourMSI::AllEdgesInside(const TContourMSI& aOther) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const TTrueTypePointMSI* p = Items(i);
    const TTrueTypePointMSI* q = RealPoint(int64_t(i) + 1);
    bool shared = false;
    for (int j = 0; j < aOther.Count() && !shared; ++j) {
      const TTrueTypePointMSI* a = aOther.Items(j);
      const TTrueTypePointMSI* b = aOther.RealPoint(int64_t(j) + 1);
      shared = (a->IsEqual(*p) && b->IsEqual(*q)) || (a->IsEqual(*q) && b->IsEqual(*p));
    }
    if (shared) continue;
    TCoordinatePoint probe;
    if (IsCubic(*this))
      probe = CubicHalfWay(*this, i);
    else if (q->OnCurve)
      probe = CoordinateMidPoint(p->Coordinate, q->Coordinate);
    else
      probe = QuadraticBezierPoint(p->Coordinate, q->Coordinate, RealPoint(int64_t(i) + 2)->Coordinate, 0.5);
    if (!aOther.PointInContour(probe)) return false;
  }
  return true;
}

double TContourMSI::TotalTurnAngle() const {
  const int n = Count();
  if (n == 0) return 0;
  // Every point with an on-curve midpoint between two off-curve points of a
  // quadratic contour.
  struct TNode {
    TCoordinatePoint P;
    bool On;
  };
  std::vector<TNode> nodes;
  for (int i = 0; i < n; ++i) {
    const TTrueTypePointMSI* p = Items(i);
    const TTrueTypePointMSI* q = RealPoint(int64_t(i) + 1);
    nodes.push_back({p->Coordinate, p->OnCurve});
    if (!IsCubic(*this) && !p->OnCurve && !q->OnCurve)
      nodes.push_back({CoordinateMidPoint(p->Coordinate, q->Coordinate), true});
  }
  const int m = static_cast<int>(nodes.size());
  auto node = [&](int k) -> const TNode& { return nodes[static_cast<size_t>(((k % m) + m) % m)]; };
  int start = 0;
  while (start < m && !nodes[static_cast<size_t>(start)].On) ++start;
  if (start == m) start = 0;
  // The polyline: curves replaced by 39 points at t = 0.025 .. 0.975.
  std::vector<TCoordinatePoint> line;
  int k = 0;
  while (k < m) {
    const TNode& a = node(start + k);
    line.push_back(a.P);
    const TNode& b = node(start + k + 1);
    if (a.On && !b.On) {
      const TNode& c = node(start + k + 2);
      if (!IsCubic(*this) && c.On) {
        for (int j = 1; j <= 39; ++j) line.push_back(QuadraticBezierPoint(a.P, b.P, c.P, j * 0.025));
        k += 2;
        continue;
      }
      const TNode& d = node(start + k + 3);
      if (IsCubic(*this) && !c.On && d.On) {
        for (int j = 1; j <= 39; ++j) line.push_back(CubicBezierPoint(a.P, b.P, c.P, d.P, j * 0.025));
        k += 3;
        continue;
      }
    }
    k += 1;
  }
  std::vector<TCoordinatePoint> distinct;
  for (size_t i = 0; i < line.size(); ++i)
    if (!line[i].IsEqual(line[(i + 1) % line.size()])) distinct.push_back(line[i]);
  const size_t d = distinct.size();
  if (d < 3) return 0;
  double sum = 0;
  for (size_t i = 0; i < d; ++i)
    sum += CoordinateTurnAngle(distinct[(i + d - 1) % d], distinct[i], distinct[(i + 1) % d]);
  return sum;
}

}  // namespace qm
