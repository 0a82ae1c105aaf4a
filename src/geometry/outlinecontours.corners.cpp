#include "geometry/outlinecontours.corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/geometry.bezier.h"
#include "geometry/geometry.curves.h"
#include "geometry/geometry.intersecting.h"

namespace qm {

namespace {

constexpr TTrueTypePointFlag kExtendCorners = TTrueTypePointFlag::ttpfExtendCorners;
constexpr double kStraightExtension = 40;
constexpr int kSamples = 64;
constexpr int kMaxLoopPasses = 64;

// The point k places from aBase, found by identity (indices shift while
// points are inserted).
TTrueTypePoint* PointFrom(const TContour& aContour, const TTrueTypePoint* aBase, int k) {
  return aContour.RealPoint(int64_t(aContour.IndexOf(aBase)) + k);
}

// One run between two consecutive on-curve points of a cubic contour.
struct TCornerSpan {
  int StartIndex = 0;
  int EndIndex = 0;
  bool IsLine = false;
  std::array<TCoordinatePoint, 4> Points{};  // start, handles, end

  TBezierCubic Cubic() const { return {Points[0], Points[1], Points[2], Points[3]}; }
};

TCoordinatePoint SpanPointAt(const TCornerSpan& aSpan, double t) {
  if (aSpan.IsLine) return TIntersecting::PointBetweenEx(aSpan.Points[0], aSpan.Points[3], t);
  return CubicBezierPoint(aSpan.Points[0], aSpan.Points[1], aSpan.Points[2], aSpan.Points[3], t);
}

double Cross(const TCoordinatePoint& a, const TCoordinatePoint& b) { return a.X * b.Y - a.Y * b.X; }

// Shoelace sum of a closed polygon (the last point joins the first).
double SignedArea(const std::vector<TCoordinatePoint>& aPolygon) {
  double sum = 0;
  const size_t n = aPolygon.size();
  for (size_t i = 0; i < n; ++i) sum += Cross(aPolygon[i], aPolygon[(i + 1) % n]);
  return sum / 2;
}

// The parameters on both segments of their crossing, each within 0..1.
bool SegmentsCross(const TCoordinatePoint& a0, const TCoordinatePoint& a1, const TCoordinatePoint& b0,
                   const TCoordinatePoint& b1, double& r, double& s) {
  const TCoordinatePoint da = a1.Subtract(a0);
  const TCoordinatePoint db = b1.Subtract(b0);
  const double d = Cross(da, db);
  if (std::abs(d) < 1e-12) return false;
  const TCoordinatePoint w = b0.Subtract(a0);
  r = Cross(w, db) / d;
  s = Cross(w, da) / d;
  return r >= 0 && r <= 1 && s >= 0 && s <= 1;
}

// Whether the boxes of two runs of sample points meet (touching counts).
bool SampleBoxesMeet(const TCoordinatePoint* aA, int aCountA, const TCoordinatePoint* aB, int aCountB) {
  const auto box = [](const TCoordinatePoint* aPoints, int aCount) {
    std::array<double, 4> b{aPoints[0].X, aPoints[0].Y, aPoints[0].X, aPoints[0].Y};
    for (int i = 1; i < aCount; ++i) {
      b[0] = std::min(b[0], aPoints[i].X);
      b[1] = std::min(b[1], aPoints[i].Y);
      b[2] = std::max(b[2], aPoints[i].X);
      b[3] = std::max(b[3], aPoints[i].Y);
    }
    return b;
  };
  const std::array<double, 4> a = box(aA, aCountA), b = box(aB, aCountB);
  constexpr double kSlack = 1e-6;
  return a[0] <= b[2] + kSlack && b[0] <= a[2] + kSlack && a[1] <= b[3] + kSlack && b[1] <= a[3] + kSlack;
}

// The box of a span's control points (a Bezier stays inside them) cut to
// aReach around aNear: where the span can come within aReach of aNear along
// its length. Whether those boxes of two spans meet (touching counts).
bool SpanEndBoxesMeet(const TCornerSpan& aA, const TCoordinatePoint& aNearA, const TCornerSpan& aB,
                      const TCoordinatePoint& aNearB, double aReach) {
  const auto box = [aReach](const TCornerSpan& aSpan, const TCoordinatePoint& aNear) {
    std::array<double, 4> b{aSpan.Points[0].X, aSpan.Points[0].Y, aSpan.Points[0].X, aSpan.Points[0].Y};
    for (int i = 1; i < 4; ++i) {
      b[0] = std::min(b[0], aSpan.Points[i].X);
      b[1] = std::min(b[1], aSpan.Points[i].Y);
      b[2] = std::max(b[2], aSpan.Points[i].X);
      b[3] = std::max(b[3], aSpan.Points[i].Y);
    }
    b[0] = std::max(b[0], aNear.X - aReach);
    b[1] = std::max(b[1], aNear.Y - aReach);
    b[2] = std::min(b[2], aNear.X + aReach);
    b[3] = std::min(b[3], aNear.Y + aReach);
    return b;
  };
  const std::array<double, 4> a = box(aA, aNearA), b = box(aB, aNearB);
  constexpr double kSlack = 1e-6;
  return a[0] <= b[2] + kSlack && b[0] <= a[2] + kSlack && a[1] <= b[3] + kSlack && b[1] <= a[3] + kSlack;
}

bool BuildSpans(const TContour& aContour, std::vector<TCornerSpan>& aSpans) {
  std::vector<int> onCurve;
  for (int i = 0; i < aContour.Count(); ++i)
    if (aContour.Items(i)->OnCurve) onCurve.push_back(i);
  if (onCurve.size() < 4) return false;
  const int n = aContour.Count();
  for (size_t k = 0; k < onCurve.size(); ++k) {
    TCornerSpan span;
    span.StartIndex = onCurve[k];
    span.EndIndex = onCurve[(k + 1) % onCurve.size()];
    const int between = (span.EndIndex - span.StartIndex - 1 + n) % n;
    span.Points[0] = aContour.Items(span.StartIndex)->Coordinate;
    span.Points[3] = aContour.Items(span.EndIndex)->Coordinate;
    if (between == 0) {
      span.IsLine = true;
      span.Points[1] = span.Points[0];
      span.Points[2] = span.Points[3];
    } else if (between == 2) {
      span.Points[1] = aContour.RealPoint(int64_t(span.StartIndex) + 1)->Coordinate;
      span.Points[2] = aContour.RealPoint(int64_t(span.StartIndex) + 2)->Coordinate;
    } else {
      return false;  // not a clean cubic outline
    }
    aSpans.push_back(span);
  }
  return true;
}

}  // namespace

bool IsCornerNode(const TContour& aContour, int aIndex) {
  if (aContour.Count() < 3 || !aContour.ValidIndex(aIndex)) return false;
  const TTrueTypePoint* node = aContour.Items(aIndex);
  if (!node->OnCurve) return false;
  const TCoordinatePoint n = node->Coordinate;
  auto neighbour = [&](int aStep) {
    TCoordinatePoint p = aContour.PointNear(aIndex, aStep)->Coordinate;
    if (TIntersecting::SamePoint(p, n, 0.5)) p = aContour.PointNear(aIndex, 2 * aStep)->Coordinate;
    return p;
  };
  const TCoordinatePoint prev = neighbour(-1);
  const TCoordinatePoint next = neighbour(1);
  if (TIntersecting::SamePoint(prev, n, 0.5) || TIntersecting::SamePoint(next, n, 0.5)) return true;
  return SmoothNodeKind(prev, n, next) == 0;
}

void ExtendCornerAt(TContour& aContour, int aIndex) {
  TTrueTypePoint* node = aContour.Items(aIndex);
  node->Flags.Exclude(kExtendCorners);
  if (!node->OnCurve) return;
  // The ends of an open path have only one edge: there is no corner to open.
  if (!aContour.Closed() && (aIndex == 0 || aIndex == aContour.Count() - 1)) return;
  if (aContour.Count() < 2) return;
  const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;

  auto* start = new TTrueTypePoint();
  start->AssignAsCopy(*node);
  start->Flags.Include(TTrueTypePointFlag::ttpfCornerStart);
  aContour.Insert(aIndex, start);
  TTrueTypePoint* end = node;
  end->Flags.Include(TTrueTypePointFlag::ttpfCornerEnd);

  // The arriving side moves the start copy on along its edge.
  TTrueTypePoint* a1 = PointFrom(aContour, start, -1);
  TTrueTypePoint* a2 = PointFrom(aContour, start, -2);
  if (a1->OnCurve) {
    start->Coordinate = PointBeyond(a1->Coordinate, start->Coordinate, kStraightExtension);
  } else if (cubic) {
    TTrueTypePoint* a3 = PointFrom(aContour, start, -3);
    if (!a2->OnCurve && a3->OnCurve) {
      const TBezierCubic cut = CubicCutAtCircle(a3->Coordinate, a2->Coordinate, a1->Coordinate, start->Coordinate);
      a2->Coordinate = cut.PointB;
      a1->Coordinate = cut.PointC;
      start->Coordinate = cut.PointD;
    } else {  // a lone handle: follow its direction
      start->Coordinate = PointBeyond(a1->Coordinate, start->Coordinate, kStraightExtension);
    }
  } else {
    TCoordinatePoint from = a2->Coordinate;
    if (!a2->OnCurve) {
      from = CoordinateMidPoint(a2->Coordinate, a1->Coordinate);
      aContour.InsertNewCoordinatePoint(aContour.IndexOf(a1), from, true);
    }
    const TBezierQuadratic cut = QuadraticCutAtCircle(from, a1->Coordinate, start->Coordinate);
    a1->Coordinate = cut.PointB;
    start->Coordinate = cut.PointC;
  }

  // The leaving side moves the end copy back along its edge, seen from the
  // far end of that edge.
  TTrueTypePoint* b1 = PointFrom(aContour, end, 1);
  TTrueTypePoint* b2 = PointFrom(aContour, end, 2);
  if (b1->OnCurve) {
    end->Coordinate = PointBeyond(b1->Coordinate, end->Coordinate, kStraightExtension);
  } else if (cubic) {
    TTrueTypePoint* b3 = PointFrom(aContour, end, 3);
    if (!b2->OnCurve && b3->OnCurve) {
      const TBezierCubic cut = CubicCutAtCircle(b3->Coordinate, b2->Coordinate, b1->Coordinate, end->Coordinate);
      b2->Coordinate = cut.PointB;
      b1->Coordinate = cut.PointC;
      end->Coordinate = cut.PointD;
    } else {
      end->Coordinate = PointBeyond(b1->Coordinate, end->Coordinate, kStraightExtension);
    }
  } else {
    TCoordinatePoint from = b2->Coordinate;
    if (!b2->OnCurve) {
      from = CoordinateMidPoint(b1->Coordinate, b2->Coordinate);
      aContour.InsertNewCoordinatePoint(aContour.IndexOf(b2), from, true);
    }
    const TBezierQuadratic cut = QuadraticCutAtCircle(from, b1->Coordinate, end->Coordinate);
    b1->Coordinate = cut.PointB;
    end->Coordinate = cut.PointC;
  }
}

void ExtendCorners(TContour& aContour) {
  // Collected first by identity: opening a corner inserts points, possibly
  // on the far side of the ring's wrap.
  std::vector<TTrueTypePoint*> flagged;
  for (int i = aContour.Count() - 1; i >= 0; --i)
    if (aContour.Items(i)->Flags.Contains(kExtendCorners)) flagged.push_back(aContour.Items(i));
  for (TTrueTypePoint* p : flagged) ExtendCornerAt(aContour, aContour.IndexOf(p));
}

namespace {

// The first open-corner loop of aContour; with aRebuilt, the contour
// without it goes there.
bool FindOpenCornerLoop(const TContour& aContour, double aMaxLeg, TContour* aRebuilt) {
  std::vector<TCornerSpan> spans;
  if (!BuildSpans(aContour, spans)) return false;
  const int spanCount = static_cast<int>(spans.size());

  // The contour's turn, asked only once a crossing is found.
  double area = 0;
  bool areaKnown = false;
  const auto contourArea = [&] {
    if (!areaKnown) {
      std::vector<TCoordinatePoint> ring{spans[0].Points[0]};
      for (const TCornerSpan& span : spans)
        for (int k = 1; k <= 8; ++k) ring.push_back(SpanPointAt(span, k / 8.0));
      ring.pop_back();  // the last sample is the first point again
      area = SignedArea(ring);
      areaKnown = true;
    }
    return area;
  };

  for (int j = 0; j < spanCount; ++j) {
    if (!spans[(j + 1) % spanCount].IsLine) continue;
    const TCornerSpan& A = spans[j];
    const TCornerSpan& B = spans[(j + 2) % spanCount];
    // A crossing lies on A within aMaxLeg of its end and on B within aMaxLeg
    // of its start, inside each span's control polygon: where those boxes
    // stay apart, as at nearly every corner of a real font, nothing is
    // sampled.
    if (!SpanEndBoxesMeet(A, A.Points[3], B, B.Points[0], aMaxLeg)) continue;

    std::array<TCoordinatePoint, kSamples + 1> sa, sb;
    for (int k = 0; k <= kSamples; ++k) {
      sa[k] = SpanPointAt(A, double(k) / kSamples);
      sb[k] = SpanPointAt(B, double(k) / kSamples);
    }
    std::array<double, kSamples + 1> restA{}, lengthB{};
    for (int k = kSamples - 1; k >= 0; --k) restA[k] = restA[k + 1] + CoordinateDistance(sa[k], sa[k + 1]);
    for (int k = 1; k <= kSamples; ++k) lengthB[k] = lengthB[k - 1] + CoordinateDistance(sb[k - 1], sb[k]);

    // Only A's last and B's first aMaxLeg can cross: when the boxes of those
    // samples stay apart, no pair of samples is tried.
    int firstA = kSamples;
    while (firstA > 0 && restA[firstA] < aMaxLeg) --firstA;
    int lastB = 0;
    while (lastB < kSamples && lengthB[lastB] < aMaxLeg) ++lastB;
    if (firstA == kSamples || lastB == 0 || !SampleBoxesMeet(sa.data() + firstA, kSamples - firstA + 1, sb.data(), lastB + 1))
      continue;

    bool found = false;
    double e = 0, f = 0;
    for (int i = kSamples - 1; i >= 0 && !found && restA[i + 1] < aMaxLeg; --i)
      for (int k = 0; k < kSamples && lengthB[k] < aMaxLeg; ++k) {
        double r = 0, s = 0;
        if (!SegmentsCross(sa[i], sa[i + 1], sb[k], sb[k + 1], r, s)) continue;
        const double legA = restA[i + 1] + (1 - r) * CoordinateDistance(sa[i], sa[i + 1]);
        const double legB = lengthB[k] + s * CoordinateDistance(sb[k], sb[k + 1]);
        if (legA > 0.5 && legB > 0.5 && legA <= aMaxLeg && legB <= aMaxLeg) {
          e = (i + r) / kSamples;
          f = (k + s) / kSamples;
          found = true;
          break;
        }
      }
    if (!found) continue;

    // An open-corner loop turns against the contour.
    std::vector<TCoordinatePoint> loop;
    for (int m = 0; m <= 8; ++m) loop.push_back(SpanPointAt(A, e + (1 - e) * m / 8.0));
    for (int m = 0; m <= 8; ++m) loop.push_back(SpanPointAt(B, f * m / 8.0));
    const double loopArea = SignedArea(loop);
    if (std::abs(contourArea()) < 1e-6) return false;
    if (std::abs(loopArea) < 1e-6 || (loopArea > 0) == (contourArea() > 0)) continue;
    if (!aRebuilt) return true;

    const TCoordinatePoint mid = CoordinateMidPoint(SpanPointAt(A, e), SpanPointAt(B, f));
    TContour& rebuilt = *aRebuilt;
    rebuilt.SetClosed(aContour.Closed());
    int firstOld = -1;
    const int n = aContour.Count();
    for (int k = B.EndIndex;; k = (k + 1) % n) {
      if (k == 0) firstOld = rebuilt.Count();
      rebuilt.AddCopy(*aContour.Items(k));
      if (k == A.StartIndex) break;
    }
    if (!A.IsLine) {
      const TCubicSplitPoints split = CubicSplit(A.Cubic(), e);
      rebuilt.AddNewCoordinatePoint(split[1], false);
      rebuilt.AddNewCoordinatePoint(split[2], false);
    }
    rebuilt.AddNewCoordinatePoint(mid, true);
    if (!B.IsLine) {
      const TCubicSplitPoints split = CubicSplit(B.Cubic(), f);
      rebuilt.AddNewCoordinatePoint(split[4], false);
      rebuilt.AddNewCoordinatePoint(split[5], false);
    }
    if (firstOld > 0) rebuilt.SetFirstPoint(firstOld);
    return true;
  }
  return false;
}

bool MayHaveOpenCornerLoops(const TContour& aContour, double aMaxLeg) {
  return aContour.BezierCurve() == TBezierCurve::bcCubicCFF && aContour.Closed() && aContour.Count() >= 4 &&
         aMaxLeg > 0.5;
}

}  // namespace

bool RemoveOneOpenCornerLoop(TContour& aContour, double aMaxLeg) {
  TContour rebuilt(aContour.BezierCurve());
  if (!FindOpenCornerLoop(aContour, aMaxLeg, &rebuilt)) return false;
  aContour.Clear();
  aContour.AddFromContour(rebuilt);
  return true;
}

bool HasOpenCornerLoops(const TContour& aContour, double aMaxLeg) {
  return MayHaveOpenCornerLoops(aContour, aMaxLeg) && FindOpenCornerLoop(aContour, aMaxLeg, nullptr);
}

bool RemoveOpenCornerLoops(TContour& aContour, double aMaxLeg) {
  if (!MayHaveOpenCornerLoops(aContour, aMaxLeg)) return false;
  bool removed = false;
  for (int pass = 0; pass < kMaxLoopPasses && RemoveOneOpenCornerLoop(aContour, aMaxLeg); ++pass) removed = true;
  return removed;
}

}  // namespace qm
