/*
 * Turns contours into integer polygons in device space. AddOutlines picks the quadratic or cubic
 * walk, which feeds LineTo, CurveTo and CubicTo; each of these emits the start of its segment,
 * held in PreviousPoint, and leaves the end to the segment after it. Curve points are transformed
 * first and the curve is then halved by Subdivide, so inner vertices go straight to AddVertex. The
 * polygons share one vertex array, split up by the counts in PolyCountsArray.
 */
#include "geometry/polypolygonunit.h"

#include <cmath>
#include <numbers>

#include "geometry/geometry.bezier.h"
#include "geometry/outlinecontours.h"

namespace qm {

namespace {

constexpr int kBufferStep = 5000;
// Sixteen halvings reach below one unit for any chord a font can hold; the
// limit keeps huge or broken coordinates from subdividing without end.
constexpr int kMaxSubdivisionDepth = 16;

double Direction(const TCoordinatePoint& a, const TCoordinatePoint& b) { return std::atan2(a.Y - b.Y, a.X - b.X); }

double DirectionDifference(double a, double b) {
  double d = std::abs(a - b);
  // Angles from atan2 can lie up to two pi apart, so a gap above pi is measured the other way
  // round: 3.1 and -3.1 differ by about 0.08, not 6.2.
  if (d > std::numbers::pi) d = 2 * std::numbers::pi - d;
  return d;
}

}  // namespace

void TPolyPolyGon::Clear() {
  NumberOfPoints = 0;
  NumberOfContours = 0;
  PolysArray.clear();
  PolyCountsArray.clear();
  FBufferSize = 0;
}

TCoordinatePoint TPolyPolyGon::Transform(const TCoordinatePoint& aPoint) const {
  double x = aPoint.X, y = aPoint.Y;
  if (!CalculateExactBounding) {
    x = RoundToInt(x);
    y = RoundToInt(y);
  }
  // With both cross terms non-zero the axes are swapped, each with its own factor; both products
  // are taken before x is overwritten.
  if (scale01 != 0 && scale10 != 0) {
    const double sx = scale10 * y, sy = scale01 * x;
    x = sx;
    y = sy;
  }
  x = xscale * x + OffsetX;
  y = yscale * y + OffsetY;
  return {Origin.X + Scale * x, Origin.Y - Scale * y};
}

void TPolyPolyGon::AddVertex(const TCoordinatePoint& aDevicePoint) {
  ++NumberOfPoints;
  ++tmpNumberOfPoints;
  while (FBufferSize < NumberOfPoints) {
    FBufferSize += kBufferStep;
    PolysArray.resize(static_cast<size_t>(FBufferSize));
  }
  PolysArray[static_cast<size_t>(NumberOfPoints - 1)] = {RoundToInt(aDevicePoint.X), RoundToInt(aDevicePoint.Y)};
}

void TPolyPolyGon::LineTo(const TCoordinatePoint& aPoint) {
  AddVertex(Transform(PreviousPoint));
  PreviousPoint = aPoint;
}

template <class PointAt>
void TPolyPolyGon::Subdivide(const TCoordinatePoint& L, const TCoordinatePoint& R, double t, double aStep,
                             double aScale, int aDepth, const PointAt& aPointAt) {
  const TCoordinatePoint M = aPointAt(t);
  // A bend below 0.003 radians, about 0.17 degrees, counts as flat and M is not emitted. Otherwise
  // the left half, M and the right half follow in that order, which keeps the vertices in path
  // order. From t = 0.5 and step 0.25 the halves go on at 0.25 and 0.75 with step 0.125.
  if (DirectionDifference(Direction(L, M), Direction(M, R)) < 0.003) return;
  const bool deeper = aDepth < kMaxSubdivisionDepth;
  if (deeper && aScale * CoordinateDistance(L, M) > 1) Subdivide(L, M, t - aStep, aStep / 2, aScale, aDepth + 1, aPointAt);
  AddVertex(M);
  if (deeper && aScale * CoordinateDistance(M, R) > 1) Subdivide(M, R, t + aStep, aStep / 2, aScale, aDepth + 1, aPointAt);
}

void TPolyPolyGon::CurveTo(const TCoordinatePoint& aControl, const TCoordinatePoint& aEnd, double aScale) {
  const TCoordinatePoint A = Transform(PreviousPoint), C = Transform(aControl), E = Transform(aEnd);
  AddVertex(A);
  if (aScale * CoordinateDistance(A, E) > 1)
    Subdivide(A, E, 0.5, 0.25, aScale, 1, [&](double t) { return QuadraticBezierPoint(A, C, E, t); });
  PreviousPoint = aEnd;
}

void TPolyPolyGon::CubicTo(const TCoordinatePoint& aControl1, const TCoordinatePoint& aControl2,
                           const TCoordinatePoint& aEnd, double aScale) {
  const TCoordinatePoint A = Transform(PreviousPoint), B = Transform(aControl1), C = Transform(aControl2),
                         E = Transform(aEnd);
  AddVertex(A);
  if (aScale * CoordinateDistance(A, E) > 1)
    Subdivide(A, E, 0.5, 0.25, aScale, 1, [&](double t) { return CubicBezierPoint(A, B, C, E, t); });
  PreviousPoint = aEnd;
}

void TPolyPolyGon::AddQuadraticContour(const TContour& TheContour, double aScale) {
  const int n = TheContour.Count();
  auto point = [&](int i) -> const TTrueTypePoint& { return *TheContour.Items(i); };
  // The walk starts from the first point if it is on-curve, else from the last, else from the
  // midpoint implied between them. For on-curve points A B C, LineTo(B) emits A, LineTo(C) emits B
  // and the closing LineTo(A) emits C.
  int a = 0;
  if (point(0).OnCurve) {
    PreviousPoint = point(0).Coordinate;
    a = 1;
  } else if (point(n - 1).OnCurve) {
    PreviousPoint = point(n - 1).Coordinate;
  } else {
    PreviousPoint = CoordinateMidPoint(point(0).Coordinate, point(n - 1).Coordinate);
  }
  for (;;) {
    const TTrueTypePoint& r = point(a);
    int b = a + 1;
    if (r.OnCurve) {
      LineTo(r.Coordinate);
      if (a == n - 1) LineTo(point(0).Coordinate);
    } else {
      // The index wraps, so an off-curve last point curves back to the first point. Two off-curve
      // points in a row imply a node halfway, where this curve ends and the next begins.
      const TTrueTypePoint& next = point((a + 1) % n);
      if (next.OnCurve) {
        CurveTo(r.Coordinate, next.Coordinate, aScale);
        b = a + 2;
        if (a + 1 == n - 1) LineTo(point(0).Coordinate);
      } else {
        CurveTo(r.Coordinate, CoordinateMidPoint(r.Coordinate, next.Coordinate), aScale);
      }
    }
    if (b >= n) break;
    a = b;
  }
}

// A cubic contour's points mean other curves than a quadratic's: its
// segments are flattened as cubics, with the same vertex rules.
void TPolyPolyGon::AddCubicContour(const TContour& TheContour, double aScale) {
  TheContour.IterateSegments(
      [&](const TContourSegment& s, void*, bool&) {
        PreviousPoint = s.Point1();
        switch (s.SegmentType) {
          case TSegmentType::stCubic: CubicTo(s.Point2(), s.Point3(), s.Point4(), aScale); break;
          case TSegmentType::stPoint:
          case TSegmentType::stLine: LineTo(s.LastPoint()); break;
          default: break;
        }
      },
      nullptr);
}

void TPolyPolyGon::AddOutlines(const TContour& TheContour, double Scale) {
  if (TheContour.Count() < 2) return;
  tmpNumberOfPoints = 0;
  // The parameter hides the member of the same name: it governs only how finely curves are split,
  // while the member scales the coordinates in Transform.
  const double scale = std::max(Scale, MinScale);
  if (TheContour.BezierCurve() == TBezierCurve::bcCubicCFF)
    AddCubicContour(TheContour, scale);
  else
    AddQuadraticContour(TheContour, scale);
  if (tmpNumberOfPoints < 2) {
    // The dropped vertex stays in PolysArray beyond the used length and is overwritten by the next
    // polygon.
    NumberOfPoints -= tmpNumberOfPoints;
    return;
  }
  ++NumberOfContours;
  PolyCountsArray.push_back(tmpNumberOfPoints);
}

}  // namespace qm
