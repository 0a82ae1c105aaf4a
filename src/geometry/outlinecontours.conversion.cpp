/*
 * Turns the curves of a contour from quadratic to cubic or back, segment by segment, and fits
 * quadratics to cubics. ConvertBy walks the source, collects the new points in the visitor's
 * contour and assigns them back at the end, so the source stays readable during the walk. A
 * segment appends its points without its end point, because the next segment starts there. The
 * plain conversion picks the number of parts for a cubic on its own, while the compatible one
 * reads it from a list that Init must have filled before Apply runs.
 */
#include "geometry/outlinecontours.conversion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/lists.integerlist.h"
#include "geometry/geometry.curves.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.visitors.h"

namespace qm {

namespace {

// Every finite cubic fits once its parts are small enough; the limit only
// stops the search on input that never fits (non-finite coordinates, a
// tolerance too small for Doubles).
constexpr int kMaxQuadraticParts = 64;
// The compatible conversion's own limit: its answer for "never fits" is 21.
constexpr int kMaxCompatibleParts = 20;

// The two pieces meet at s[3], the curve point at the split parameter, so they are true halves
// only for a split at 0.5.
TBezierCubic LeftHalf(const TCubicSplitPoints& s) { return {s[0], s[1], s[2], s[3]}; }
TBezierCubic RightHalf(const TCubicSplitPoints& s) { return {s[3], s[4], s[5], s[6]}; }

// The cubic cut into aCount equal parameter parts: split at 1/n, the
// remainder at 1/(n-1), and so on; the last part is what remains.
std::vector<TBezierCubic> EqualParts(const TBezierCubic& aCubic, int aCount) {
  // aCount must be at least 1, since a negative value would turn into a huge reserve. For aCount =
  // 3 the cubic is split at 1/3 and the remainder at 1/2, which is 2/3 of the original.
  std::vector<TBezierCubic> parts;
  parts.reserve(static_cast<size_t>(aCount));
  TBezierCubic rest = aCubic;
  for (int k = aCount; k > 1; --k) {
    const TCubicSplitPoints s = CubicSplit(rest, 1.0 / k);
    parts.push_back(LeftHalf(s));
    rest = RightHalf(s);
  }
  parts.push_back(rest);
  return parts;
}

// Cuts exactly as EqualParts does, so the parts judged here are the ones AppendFittedParts writes;
// the two must change together. The first part that does not fit ends the test.
bool PartsFit(const TBezierCubic& aCubic, int aCount, double aTolerance) {
  TBezierCubic rest = aCubic;
  for (int k = aCount; k >= 1; --k) {
    TBezierCubic part = rest;
    if (k > 1) {
      const TCubicSplitPoints s = CubicSplit(rest, 1.0 / k);
      part = LeftHalf(s);
      rest = RightHalf(s);
    }
    if (!CubicToSingleQuadratic(part, aTolerance).Ok) return false;
  }
  return true;
}

void AppendFittedParts(TContour& aContour, const TBezierCubic& aCubic, double aTolerance, int aCount) {
  for (const TBezierCubic& part : EqualParts(aCubic, aCount)) {
    // Ok is not looked at: a control is set even for a poor fit, so the result has 2 * aCount
    // points whatever the shape.
    aContour.AddNewCoordinatePoint(part.PointA, true);
    aContour.AddNewCoordinatePoint(CubicToSingleQuadratic(part, aTolerance).Control, false);
  }
}

void CubicToQuadraticRecursive(TContour& aContour, const TBezierCubic& aCubic, double t0, double t1, int aDepth,
                               double aTolerance) {
  ++aDepth;
  // Each of these cases appends the start point alone, which makes the piece a straight line to
  // the next point. The depth limit ends the recursion if the pieces keep reporting inflections.
  if (!IsFinite(aCubic) || TIntersecting::FlatCubic(aCubic, t1 - t0) || aDepth > 20) {
    aContour.AddNewCoordinatePoint(aCubic.PointA, true);
    return;
  }
  std::vector<double> inflections;
  if (CubicInflections(aCubic, inflections)) {
    // Only the first inflection is cut here; a later one is found when the right piece is
    // examined. tm places the cut on the scale of the whole cubic: t0 = 0.5, t1 = 1 and t = 0.4
    // give 0.7. The left piece goes first to keep the points in path order.
    const double t = inflections.front();
    const TCubicSplitPoints s = CubicSplit(aCubic, t);
    const double tm = t0 + (t1 - t0) * t;
    CubicToQuadraticRecursive(aContour, LeftHalf(s), t0, tm, aDepth, aTolerance);
    CubicToQuadraticRecursive(aContour, RightHalf(s), tm, t1, aDepth, aTolerance);
    return;
  }
  // Takes the smallest count that fits. If 63 parts are not enough, 64 are written without a test.
  int count = 1;
  while (count < kMaxQuadraticParts && !PartsFit(aCubic, count, aTolerance)) ++count;
  AppendFittedParts(aContour, aCubic, aTolerance, count);
}

// The walk shared by the plain and the compatible conversion: aCubicHandler
// appends the points that stand for a cubic segment, aSegmentDone is called
// after every segment.
template <class CubicHandler, class SegmentDone>
void ConvertBy(TContour& aContour, TContourIterationConvertBezier& visitor, CubicHandler aCubicHandler,
               SegmentDone aSegmentDone) {
  // IterateSegments leaves out the closing segment of an open contour. As a segment appends only
  // its start, the open path A, B, C would then lose C.
  const bool closed = aContour.Closed();
  // The closing segment must be visited too, also for an open contour.
  aContour.SetClosed(true);
  try {
    aContour.IterateSegments(
        [&](const TContourSegment& s, void*, bool&) {
          TContour& target = *visitor.Contour;
          const int before = target.Count();
          switch (s.SegmentType) {
            case TSegmentType::stPoint:
            case TSegmentType::stLine: target.AddNewCoordinatePoint(s.Point1(), true); break;
            case TSegmentType::stQuadratic: AddCubicABC(target, QuadraticToCubic(s.Point1(), s.Point2(), s.Point3())); break;
            case TSegmentType::stCubic: aCubicHandler(target, s.ToBezierRecCubic()); break;
            default: break;
          }
          // The first point appended is the start of the segment and takes over that node's id. An
          // implied on-curve point has no node in the source, so it keeps its own.
          if (target.Count() > before && !s.FirstPointVirtual() && aContour.ValidIndex(s.FirstIndex))
            target.Items(before)->SetNodeId(aContour.Items(s.FirstIndex)->NodeId());
          aSegmentDone();
        },
        &visitor);
  } catch (...) {
    // The walk wrote only to the visitor's contour, so restoring the flag leaves the source as it
    // was.
    aContour.SetClosed(closed);
    throw;
  }
  // Assign also copies the closed flag of the visitor's contour, so the real one is set after it,
  // and before ChangeDirection, which treats open and closed contours differently.
  aContour.Assign(*visitor.Contour);
  aContour.SetClosed(closed);
  aContour.ChangeDirection();
}

}  // namespace

TPointInfo GetPointInfo(const TContour& aContour, int aIndex) {
  const TTrueTypePoint* p = aContour.RealPoint(aIndex);
  TPointInfo info;
  info.Coordinate = p->Coordinate;
  info.OnCurve = p->OnCurve;
  info.IsSmooth = aContour.Count() > 2 && p->OnCurve &&
                  SmoothNodeKind(aContour.RealPoint(int64_t(aIndex) - 1)->Coordinate, p->Coordinate,
                                 aContour.RealPoint(int64_t(aIndex) + 1)->Coordinate) != 0;
  return info;
}

void AddCubic(TContour& aContour, const TBezierCubic& aCubic) {
  aContour.AddNewCoordinatePoint(aCubic.PointB, false);
  aContour.AddNewCoordinatePoint(aCubic.PointC, false);
  aContour.AddNewCoordinatePoint(aCubic.PointD, true);
}

void AddCubicABC(TContour& aContour, const TBezierCubic& aCubic) {
  aContour.AddNewCoordinatePoint(aCubic.PointA, true);
  aContour.AddNewCoordinatePoint(aCubic.PointB, false);
  aContour.AddNewCoordinatePoint(aCubic.PointC, false);
}

void SetBezierCurve(TContour& aContour, TBezierCurve aBezierCurve, double aTolerance) {
  // The walk goes by the type of each segment, not by the wanted kind: without this check a cubic
  // contour asked to be cubic would get quadratic curves and a reversed direction.
  if (aContour.BezierCurve() == aBezierCurve) return;
  ConvertBezierCurve(aContour, aBezierCurve, aTolerance);
}

void ConvertBezierCurve(TContour& aContour, TBezierCurve aBezierCurve, double aTolerance) {
  TContourIterationConvertBezier visitor(aBezierCurve);
  visitor.Tolerance = aTolerance;
  ConvertBy(
      aContour, visitor,
      [&](TContour& aTarget, const TBezierCubic& aCubic) { CubicToQuadraticPoints(aTarget, aCubic, visitor.Tolerance); },
      [] {});
}

void CompatConvertToQuadraticInit(TContour& aContour, TIntegerList& aMaxSegments, double aTolerance) {
  TContourIterationCompatConvertInit visitor;
  visitor.Tolerance = aTolerance;
  visitor.MaxSegments = &aMaxSegments;
  visitor.Index = 0;
  const bool closed = aContour.Closed();
  aContour.SetClosed(true);
  try {
    aContour.IterateSegments(
        [&](const TContourSegment& s, void*, bool&) {
          // Entry i belongs to segment i. If one master needs 2 quadratics there and another 3,
          // the entry ends as 3. Lines count as 1, which keeps the numbering in step with Apply.
          const int k = s.SegmentType == TSegmentType::stCubic
                            ? CountQuadraticsForCubic(s.ToBezierRecCubic(), visitor.Tolerance)
                            : 1;
          TIntegerList& list = *visitor.MaxSegments;
          if (visitor.Index < list.Count())
            list.SetItems(visitor.Index, std::max(list.Items(visitor.Index), k));
          else
            list.Add(k);
          ++visitor.Index;
        },
        &visitor);
  } catch (...) {
    aContour.SetClosed(closed);
    throw;
  }
  aContour.SetClosed(closed);
}

void CompatConvertToQuadraticApply(TContour& aContour, TIntegerList& aMaxSegments, double aTolerance) {
  // Raising a quadratic contour's curves into a quadratic contour would
  // change its shape; it already has the structure Init counted for it.
  if (aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF) return;
  TContourIterationCompatConvertApply visitor(TBezierCurve::bcQuadraticTTF);
  visitor.Tolerance = aTolerance;
  visitor.MaxSegments = &aMaxSegments;
  visitor.Index = 0;
  ConvertBy(
      aContour, visitor,
      [&](TContour& aTarget, const TBezierCubic& aCubic) {
        AddQuadraticsForCubic(aTarget, aCubic, visitor.Tolerance, visitor.MaxSegments->Items(visitor.Index));
      },
      [&] { ++visitor.Index; });
}

double QuadraticFitError(const TBezierQuadratic& aQuadratic, const TBezierCubic& aCubic, double aTolerance) {
  // The middle of the curve first: that is where a bad fit shows soonest.
  static constexpr double kIntervals[7][2] = {{0.2, 0.3}, {0.7, 0.8}, {0.45, 0.55}, {0, 0.2},
                                              {0.3, 0.45}, {0.55, 0.7}, {0.8, 1}};
  double error = 0;
  for (const auto& interval : kIntervals) {
    for (double t = interval[0]; t <= interval[1]; t += 0.02) {
      // The search stops once the tolerance is reached, so such a result is only a lower bound of
      // the largest distance.
      if (error >= aTolerance) return error;
      const TNearestPointOnBezierQuadraticResult nearest = TIntersecting::FindNearestPointOnBezierMargin(
          aQuadratic, CubicPointAt(aCubic, t), 0, 1, aTolerance, {});
      error = nearest.Found ? std::max(error, nearest.Distance) : 9999;
    }
  }
  return error;
}

TCubicToQuadraticFit CubicToSingleQuadratic(const TBezierCubic& c, double aTolerance) {
  TCubicToQuadraticFit fit;
  const double polygon = CoordinateDistance(c.PointA, c.PointB) + CoordinateDistance(c.PointB, c.PointC) +
                         CoordinateDistance(c.PointC, c.PointD);
  TCoordinatePoint crossing;
  if (CubicTangentCrossing(c, crossing)) {
    const double error = QuadraticFitError({c.PointA, crossing, c.PointD}, c, aTolerance);
    // The 10 is not the tolerance, which QuadraticFitError has already applied: it tells real
    // distances from the 9999 of a sample without a near point. It also caps larger tolerances.
    if (error < 10) return {true, crossing, error};
  }
  const TCoordinatePoint startEstimate = CubicStartControlAsQuadratic(c);
  const TCoordinatePoint endEstimate = CubicEndControlAsQuadratic(c);
  TCoordinatePoint control = CoordinateMidPoint(startEstimate, endEstimate);
  if (polygon < 0.1) return {true, control, 0};
  // A handle along an axis keeps its direction in the quadratic.
  if (TIntersecting::SameValueEx(c.PointA.X, c.PointB.X) || TIntersecting::SameValueEx(c.PointA.Y, c.PointB.Y))
    control = startEstimate;
  // When both handles lie along an axis, the end estimate wins because it is assigned last.
  if (TIntersecting::SameValueEx(c.PointC.X, c.PointD.X) || TIntersecting::SameValueEx(c.PointC.Y, c.PointD.Y))
    control = endEstimate;
  fit.Control = control;
  fit.Error = QuadraticFitError({c.PointA, control, c.PointD}, c, aTolerance);
  fit.Ok = fit.Error < 10;
  return fit;
}

int CountQuadraticsForCubic(const TBezierCubic& aCubic, double aTolerance) {
  if (!IsFinite(aCubic)) return kMaxCompatibleParts + 1;
  // Unlike CubicToQuadraticPoints, this does not split at inflections: equal parts let a single
  // number describe the structure for all masters.
  for (int n = 1; n <= kMaxCompatibleParts; ++n)
    if (PartsFit(aCubic, n, aTolerance)) return n;
  return kMaxCompatibleParts + 1;
}

void AddQuadraticsForCubic(TContour& aContour, const TBezierCubic& aCubic, double aTolerance, int aCount) {
  AppendFittedParts(aContour, aCubic, aTolerance, std::max(aCount, 1));
}

void CubicToQuadraticPoints(TContour& aContour, const TBezierCubic& aCubic, double aTolerance) {
  CubicToQuadraticRecursive(aContour, aCubic, 0, 1, 0, aTolerance);
}

}  // namespace qm
