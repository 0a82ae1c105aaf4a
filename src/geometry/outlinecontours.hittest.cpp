/*
 * Answers whether a point lies inside a contour or on its outline, and splits or drags the segment
 * found at a point. The inside test works on a copy cut at its extremes and counts the crossings
 * of a horizontal line through the point. The outline queries and both edits share one segment
 * walk, which stops at the first segment within the margin, not at the nearest of all. The visitor
 * carries the request into that walk and the result out of it: Process asks for a split,
 * ProcessMove for a drag, and neither for a plain query.
 */
#include "geometry/outlinecontours.hittest.h"

#include <algorithm>
#include <cmath>

#include "foundation/lists.integerlist.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.extremes.h"

namespace qm {

namespace {

// A drag grabbed at a segment end has no finite handles (the factors grow
// like 1/t): the parameter is kept this far inside the segment.
constexpr double kDragMinT = 0.01;

// For example 0.002 becomes 0.01, which limits a handle factor of 0.6 / t to 60. A parameter that
// is not finite falls back to the middle.
double DragParameter(double t) { return std::isfinite(t) ? std::clamp(t, kDragMinT, 1 - kDragMinT) : 0.5; }

TCoordinatePoint Scaled(const TCoordinatePoint& p, double f) { return {p.X * f, p.Y * f}; }

// The quadratic through aStart and aEnd that passes through aTarget at t:
// its control point.
TCoordinatePoint QuadraticControlThrough(const TCoordinatePoint& aStart, const TCoordinatePoint& aEnd,
                                         const TCoordinatePoint& aTarget, double t) {
  // C is the point of the chord that belongs to t, and the control lies on the line from C through
  // the target. Example: ends (0, 0) and (100, 0), target (50, 30), t = 0.5 give w = 0.5, u = 0.5,
  // r = 1, C = (50, 0) and the control (50, 60); the curve then has height 0.5 * 60 = 30 at its
  // middle. At t = 0 or 1 r would be 0, so t must lie strictly between.
  const double w = t * t + (1 - t) * (1 - t);
  const double u = (1 - t) * (1 - t) / w;
  const double r = std::abs((w - 1) / w);
  const TCoordinatePoint C{u * aStart.X + (1 - u) * aEnd.X, u * aStart.Y + (1 - u) * aEnd.Y};
  return {aTarget.X - (C.X - aTarget.X) / r, aTarget.Y - (C.Y - aTarget.Y) / r};
}

// Finds the side on which the contour leaves the test line after aIndex: segment starts at the
// height of the point are passed over until one lies above or below. The second range continues
// the search from the beginning of the contour.
TPointLocation LocationNext(const TContour& aContour, const TCoordinatePoint& aPoint, int aIndex) {
  TContourIterationLocationNext visitor;
  visitor.Point = aPoint;
  const auto step = [&](const TContourSegment& s, void*, bool& Abort) {
    visitor.PointLocation = RayLocation(visitor.Point, s.Point1());
    if (visitor.PointLocation == TPointLocation::plAbove || visitor.PointLocation == TPointLocation::plBelow)
      Abort = true;
  };
  aContour.IterateSegmentsRange(aIndex, aContour.Count() - 1, step, &visitor);
  if (visitor.PointLocation != TPointLocation::plAbove && visitor.PointLocation != TPointLocation::plBelow)
    aContour.IterateSegmentsRange(0, aIndex, step, &visitor);
  return visitor.PointLocation;
}

// Counts crossings to the left of the point; an odd number means inside. The contour should
// already be cut at its extremes, as the caller does.
bool PointInContourByRay(const TContour& aContour, const TCoordinatePoint& aPoint) {
  TContourIterationPointInContour visitor;
  visitor.Point = aPoint;
  // The test line is horizontal despite its name: it runs at the height of the point.
  visitor.VertLineDouble = {TCoordinatePoint{-5000000, aPoint.Y}, TCoordinatePoint{5000000, aPoint.Y}};
  aContour.IterateSegments(
      [&](const TContourSegment& s, void*, bool&) {
        if (s.SameLocation()) return;
        const TPointLocation a = RayLocation(visitor.Point, s.Point1());
        // Compares the side this segment comes from with the side the contour goes to. With the
        // line at 100, a segment from 50 up to 100 followed by one to 150 crosses; followed by one
        // down to 60 it only touches. Along a horizontal run on the line the start is plSame, so
        // the run itself adds no crossing at its end.
        const bool crossing = a != LocationNext(aContour, visitor.Point, s.LastIndex);
        TCoordinateList excludes;
        // The start node is excluded because the segment that ends there decides about it.
        // Otherwise one passage through a node would count twice and flip the result.
        excludes.Add(s.Point1());
        // A crossing at the end node counts only when the contour passes
        // through the line there, not when it only touches it.
        const auto countsAtEnd = [&](const TCoordinatePoint& X) {
          return !TIntersecting::SamePoint(X, s.LastPoint(), 1e-7) || (a != TPointLocation::plSame && crossing);
        };
        const auto count = [&](const TCoordinatePoint& X) {
          // A crossing exactly at the point counts as left.
          if (visitor.Point.X >= X.X) ++visitor.LeftCount;
          if (X.X > visitor.Point.X) ++visitor.RightCount;
        };
        const auto countCurve = [&](const TIntersectingLineBezier& aResult) {
          for (const TIntersectingMatchLineBezier& m : aResult.Match)
            if (aResult.Match.size() >= 2 || countsAtEnd(m.CrossPoint)) count(m.CrossPoint);
        };
        switch (s.SegmentType) {
          case TSegmentType::stLine: {
            TCoordinatePoint X;
            if (TIntersecting::IntersectingLines(s.ToLine(), visitor.VertLineDouble, &excludes, X) && countsAtEnd(X))
              count(X);
            break;
          }
          case TSegmentType::stQuadratic: {
            TIntersectingLineBezier result;
            TIntersecting::IntersectingBezierWithDoubleLine(s.ToBezierRecQuadratic(), visitor.VertLineDouble,
                                                            &excludes, nullptr, result);
            countCurve(result);
            break;
          }
          case TSegmentType::stCubic: {
            TIntersectingLineBezier result;
            TIntersecting::IntersectingBezierCubicWithDoubleLine(s.ToBezierRecCubic(), visitor.VertLineDouble,
                                                                 &excludes, nullptr, result);
            countCurve(result);
            break;
          }
          default: break;
        }
      },
      &visitor);
  return visitor.LeftCount % 2 == 1;
}

// The segment walk behind the outline queries and the two edits; aEditable
// is the same contour when the visitor is to split or drag, else null.
void RunOnOutline(const TContour& aContour, TContour* aEditable, TContourIterationPointOnOutline& v) {
  const bool cubicContour = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
  aContour.IterateSegments(
      [&](const TContourSegment& s, void*, bool& Abort) {
        // A segment without extent has no direction or parameter to work with.
        if (s.SameLocation()) return;
        v.SegmentFirstIndex = s.FirstIndex;
        v.SegmentLastIndex = s.LastIndex;
        // The ends are taken before any edit. An implied end is the midpoint of two controls and
        // would move together with the control that a drag changes.
        const TCoordinatePoint P1 = s.Point1(), E = s.LastPoint();
        const TCoordinatePoint D = v.PointEnd.Subtract(v.Point);
        TContour* c = aEditable;
        switch (s.SegmentType) {
          case TSegmentType::stLine: {
            const TNearestPointOnLineResult hit = TIntersecting::FindNearestPointOnLine(s.ToLine(), v.Point, v.Margin, {});
            if (!hit.Found) return;
            v.Found = true;
            // The walk must end here, since an edit below changes the indexes it runs on.
            Abort = true;
            if (c == nullptr) return;
            if (v.Process) {
              // On the closing segment FirstIndex + 1 equals Count, so the point is appended,
              // which is its right place in the ring.
              c->InsertNewCoordinatePoint(s.FirstIndex + 1, hit.PointOnCurve, true);
              v.PointIndex = s.FirstIndex + 1;
            } else if (v.ProcessMove) {
              // The foot may lie past either end within the margin.
              const double t = DragParameter(CoordinateDistance(P1, hit.PointOnCurve) / CoordinateDistance(P1, E));
              // For a line from (0, 0) to (100, 0) and a foot at (104, 0), t is limited from 1.04
              // to 0.99 and N is (99, 0).
              const TCoordinatePoint N{P1.X + t * (E.X - P1.X), P1.Y + t * (E.Y - P1.Y)};
              if (cubicContour) {
                // The straight line becomes a curve with two handles, each halfway between N and
                // an end and then shifted by the drag. With t = 0.5, a line from (0, 0) to (100,
                // 0) and a drag of (0, 10) they are (25, 12) and (75, 12), and the middle of the
                // curve rises by 9.
                const TCoordinatePoint H1 = ClampCoordinateToInt16(CoordinateMidPoint(P1, N).Add(Scaled(D, 0.6 / t)));
                const TCoordinatePoint H2 =
                    ClampCoordinateToInt16(CoordinateMidPoint(N, E).Add(Scaled(D, 0.6 / (1 - t))));
                c->InsertNewCoordinatePoint(s.FirstIndex + 1, H1, false);
                c->InsertNewCoordinatePoint(s.FirstIndex + 2, H2, false);
              } else {
                // A quadratic contour needs a single control, placed so that the curve passes
                // through the drag's end point at t.
                c->InsertNewCoordinatePoint(s.FirstIndex + 1,
                                            ClampCoordinateToInt16(QuadraticControlThrough(P1, E, v.PointEnd, t)),
                                            false);
              }
            }
            return;
          }
          case TSegmentType::stQuadratic: {
            const TBezierQuadratic curve = s.ToBezierRecQuadratic();
            const TNearestPointOnBezierQuadraticResult hit =
                TIntersecting::FindNearestPointOnBezierMargin(curve, v.Point, 0, 1, v.Margin, {});
            if (!hit.Found) return;
            v.Found = true;
            Abort = true;
            if (c == nullptr) return;
            // An implied end has no point of its own. FirstIndex then refers to the control of the
            // neighbouring curve, which must not be removed with this segment, so the pointer
            // stays null.
            TTrueTypePoint* start = s.FirstPointVirtual() ? nullptr : c->RealPoint(s.FirstIndex);
            TTrueTypePoint* control = c->RealPoint(int64_t(s.FirstIndex) + 1);
            TTrueTypePoint* end = s.LastPointVirtual() ? nullptr : c->RealPoint(s.LastIndex);
            if (v.Process) {
              const TQuadraticSplitPoints q = QuadraticSplit(curve, hit.TPossible);
              const int at = s.FirstIndex + 1;
              // The five split points go in from last to first at one index and so end up in
              // order. Both ends become real nodes, because an implied one would shift with the
              // new controls; a half that is straight gets no control.
              c->InsertNewCoordinatePoint(at, ClampCoordinateToInt16(q[4]), true);
              if (!TIntersecting::QuadraticRightHalfIsLine(q))
                c->InsertNewCoordinatePoint(at, ClampCoordinateToInt16(q[3]), false);
              TTrueTypePoint* node = c->InsertNewCoordinatePoint(at, q[2], true);
              if (!TIntersecting::QuadraticLeftHalfIsLine(q))
                c->InsertNewCoordinatePoint(at, ClampCoordinateToInt16(q[1]), false);
              c->InsertNewCoordinatePoint(at, ClampCoordinateToInt16(q[0]), true);
              for (TTrueTypePoint* old : {start, control, end})
                if (old != nullptr) c->Remove(old);
              // Looked up after the removal, which may have shifted the node.
              v.PointIndex = c->IndexOf(node);
            } else if (v.ProcessMove) {
              const double t = DragParameter(hit.TPossible);
              control->Coordinate = ClampCoordinateToInt16(QuadraticControlThrough(P1, E, v.PointEnd, t));
              // Implied ends become real so that the neighbouring curves keep
              // their shape.
              if (s.FirstPointVirtual())
                c->InsertNewCoordinatePointBefore(control, ClampCoordinateToInt16(P1), true);
              // Placed relative to the control by identity, because an insertion before it has
              // already moved the indexes.
              if (s.LastPointVirtual()) c->InsertNewCoordinatePointAfter(control, ClampCoordinateToInt16(E), true);
            }
            return;
          }
          case TSegmentType::stCubic: {
            const TBezierCubic curve = s.ToBezierRecCubic();
            const TNearestPointOnBezierCubicResult hit =
                TIntersecting::FindNearestPointOnBezierCubicMargin(curve, v.Point, 0, 1, v.Margin, {});
            if (!hit.Found) return;
            v.Found = true;
            Abort = true;
            if (c == nullptr) return;
            TTrueTypePoint* p[4];
            // RealPoint wraps the index: on the closing segment p[3] is the first point of the
            // contour.
            for (int k = 0; k < 4; ++k) p[k] = c->RealPoint(int64_t(s.FirstIndex) + k);
            if (v.Process) {
              const TCubicSplitPoints q = CubicSplit(curve, hit.T);
              const int at = s.FirstIndex + 1;
              const bool rightLine = TIntersecting::CubicRightHalfIsLine(q);
              const bool leftLine = TIntersecting::CubicLeftHalfIsLine(q);
              TTrueTypePoint* node = nullptr;
              for (int k = 6; k >= 0; --k) {
                // A straight half keeps its two nodes and loses both handles, so the contour holds
                // a line there instead of a cubic with collinear handles.
                if ((k == 4 || k == 5) && rightLine) continue;
                if ((k == 1 || k == 2) && leftLine) continue;
                TTrueTypePoint* added =
                    c->InsertNewCoordinatePoint(at, ClampCoordinateToInt16(q[static_cast<size_t>(k)]), k % 3 == 0);
                if (k == 3) node = added;
              }
              // Removal goes by identity, since the insertions have moved the old points.
              for (TTrueTypePoint* old : p) c->Remove(old);
              v.PointIndex = c->IndexOf(node);
            } else if (v.ProcessMove) {
              const double t = DragParameter(hit.T);
              // The ends stay in place and the handle nearer to the grabbed spot moves more: at t
              // = 0.2 the factors are 3 for the first and 0.75 for the second.
              p[1]->Coordinate = ClampCoordinateToInt16(p[1]->Coordinate.Add(Scaled(D, 0.6 / t)));
              p[2]->Coordinate = ClampCoordinateToInt16(p[2]->Coordinate.Add(Scaled(D, 0.6 / (1 - t))));
            }
            return;
          }
          default: return;
        }
      },
      &v);
}

// Quick rejection before the segment walk. A curve stays within the hull of its control points, so
// a point outside the grown full box cannot be within the margin of the outline.
bool OutsideGrownBox(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin) {
  return !TIntersecting::PointInRect(TIntersecting::BoundingBoxAddMargin(aContour.CalculateFullBoundingBox(), aMargin),
                                     aPoint);
}

}  // namespace

// Tells where Q lies as seen from P: plAbove when Q has the larger Y. Equal heights get their own
// value, so that nodes on the test line can be treated apart.
TPointLocation RayLocation(const TCoordinatePoint& P, const TCoordinatePoint& Q) {
  if (SameValueStrict(Q.Y, P.Y)) return TPointLocation::plSame;
  return P.Y < Q.Y ? TPointLocation::plAbove : TPointLocation::plBelow;
}

bool PointInContour(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin) {
  return PointInContourInternally(aContour, aPoint, aMargin) || PointOnOutline(aContour, aPoint, aMargin);
}

// The margin has no influence here; PointInContour adds the tolerance through the outline test.
bool PointInContourInternally(const TContour& aContour, const TCoordinatePoint& aPoint, double /*aMargin*/) {
  if (aContour.Count() <= 2) return false;
  if (!TIntersecting::PointInRect(aContour.CalculateFullBoundingBox(), aPoint)) return false;
  // Curves cut at their extremes cross the test line at most once each.
  TContour monotonic(aContour.BezierCurve());
  // The cuts go into a copy, so the caller's contour keeps its points.
  monotonic.Assign(aContour);
  // Local is set, so the empty box passed here is not consulted. The result can be ignored:
  // without extremes the copy is already usable as it is.
  InsertOnCurveExtremePoints(monotonic, true, nullptr, true, false, {});
  return PointInContourByRay(monotonic, aPoint);
}

bool PointOnOutline(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin) {
  if (aContour.Count() < 2 || OutsideGrownBox(aContour, aPoint, aMargin)) return false;
  TContourIterationPointOnOutline visitor;
  visitor.Point = aPoint;
  visitor.Margin = aMargin;
  RunOnOutline(aContour, nullptr, visitor);
  return visitor.Found;
}

// On failure both indexes are -1. On success they are wrapped into the contour, so on the closing
// segment the last index can be smaller than the first.
bool SegmentAtPos(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin, int& aFirstIndex,
                  int& aLastIndex) {
  aFirstIndex = -1;
  aLastIndex = -1;
  if (aContour.Count() < 2) return false;
  TContourIterationPointOnOutline visitor;
  visitor.Point = aPoint;
  visitor.Margin = aMargin;
  RunOnOutline(aContour, nullptr, visitor);
  if (!visitor.Found) return false;
  aFirstIndex = aContour.RealIndex(visitor.SegmentFirstIndex);
  aLastIndex = aContour.RealIndex(visitor.SegmentLastIndex);
  return true;
}

bool SplitContourSegmentAtPos(TContour& aContour, const TCoordinatePoint& aPos, double aMargin, int& aPointIndex) {
  if (aContour.Count() < 2) return false;
  // A negative margin skips the box test and reaches the nearest-point search unchanged.
  if (aMargin >= 0 && OutsideGrownBox(aContour, aPos, aMargin)) return false;
  TContourIterationPointOnOutline visitor;
  visitor.Point = aPos;
  visitor.Margin = aMargin;
  visitor.Process = true;
  // The contour is both walked and edited, which works because the walk ends with the segment that
  // was changed. On failure aPointIndex keeps the caller's value.
  RunOnOutline(aContour, &aContour, visitor);
  if (!visitor.Found) return false;
  aPointIndex = visitor.PointIndex;
  return true;
}

bool PerformSegmentMove(TContour& aContour, const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd,
                        double aMargin) {
  if (aContour.Count() < 2) return false;
  if (aMargin >= 0 && OutsideGrownBox(aContour, aPosStart, aMargin)) return false;
  TContourIterationPointOnOutline visitor;
  visitor.Point = aPosStart;
  visitor.PointEnd = aPosEnd;
  visitor.Margin = aMargin;
  visitor.OnlyHorizontalOrVertical = true;
  visitor.ProcessMove = true;
  RunOnOutline(aContour, &aContour, visitor);
  return visitor.Found;
}

bool PointsInRectangle(const TContour& aContour, TDoubleRect aRect, TIntegerList& aSelection) {
  // Normalizes its own copy, so the rectangle may be given from any corner.
  aRect.NormalizeRect();
  bool found = false;
  for (int i = 0; i < aContour.Count(); ++i)
    if (aRect.Contains(aContour.Items(i)->Coordinate)) {
      // Indexes are appended without clearing the list, and off-curve points are selected like
      // nodes. The result tells whether this contour added something, whatever the list held
      // before.
      aSelection.Add(i);
      found = true;
    }
  return found;
}

}  // namespace qm
