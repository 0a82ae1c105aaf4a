/*
 * Finds and removes points that add nothing to a contour, and repairs coincident control points of
 * quadratic contours. The redundancy check goes from one on-curve point to the next, stretches
 * each straight run as far as it holds in exact or in rounded coordinates, and reports what lies
 * inside; a second walk over the segments reports control points and lines that fold back. The
 * deleting functions collect such a report in a local selection and then delete by index. The
 * duplicate knot functions share one case test, but one only reports while the other rewrites
 * points.
 */
#include "geometry/outlinecontours.redundant.h"

#include <algorithm>

#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.pointselection.h"
#include "geometry/outlinecontours.visitors.h"

namespace qm {

namespace {

struct TStraightRun {
  bool Found = false;
  bool SameEnds = false;     // first and last on-curve point coincide
  bool ReachedStop = false;  // the run reached the index where the walk stops
  int StartIndex = 0;        // on-curve; the redundant points lie strictly between
  // Also set when nothing is found: it is then the next on-curve point, so the walk still
  // advances. Without on-curve points it is the index the search began at.
  int EndIndex = 0;
};

// Searches one contour without changing it. It keeps a reference, so the contour must outlive it,
// and run indexes hold only as long as no point is added or deleted.
class TStraightRuns {
 public:
  TStraightRuns(const TContour& aContour, bool aAllowOn, bool aAllowOff, double aMaxOn, double aMaxOff)
      : fContour(aContour), fAllowOn(aAllowOn), fAllowOff(aAllowOff), fMaxOn(aMaxOn), fMaxOff(aMaxOff) {}

  // The straight run that ends where the exact and the rounded coordinates
  // agree best.
  TStraightRun Best(int a, int aStop) const {
    // Exact coordinates can miss a line that appears only after rounding, and rounding can bend a
    // line that is exact, so both are tried. The longer run wins, and the exact one wins a tie.
    const TStraightRun x = Find(a, aStop, false);
    const TStraightRun r = Find(a, aStop, true);
    if (x.Found != r.Found) return x.Found ? x : r;
    if (!x.Found || x.SameEnds) return x;
    if (r.SameEnds) return r;
    if (x.EndIndex == r.EndIndex) return x;
    return Length(x) > Length(r) ? x : r;
  }

  int Next(int i) const { return fContour.NextIndex(i); }

 private:
  int Count() const { return fContour.Count(); }

  int Length(const TStraightRun& r) const {
    // A run may pass the end of the contour: with 10 points, start 8 and end 2 the length is 10 -
    // 8 + 2 = 4.
    return r.EndIndex >= r.StartIndex ? r.EndIndex - r.StartIndex : Count() - r.StartIndex + r.EndIndex;
  }

  // The first on-curve index at or after k, wrapping; -1 when there is none.
  int NextOnCurveIndex(int k) const {
    // k may be one past the last index, because callers pass an index plus 1. When the contour has
    // a single on-curve point, every k leads to it.
    const int start = fContour.RealIndex(k);
    for (int j = 0; j < Count(); ++j) {
      const int i = (start + j) % Count();
      if (fContour.Items(i)->OnCurve) return i;
    }
    return -1;
  }

  TCoordinatePoint Coordinate(int i, bool aRounded) const {
    const TCoordinatePoint& c = fContour.Items(i)->Coordinate;
    return aRounded ? c.Round() : c;
  }

  bool IsStraight(int s, int e, const TLineDouble& aLine, bool aRounded) const {
    // Neighbours have nothing between them and count as straight, so a found run can be free of
    // redundant points.
    if (s == e || e == Next(s)) return true;
    for (int c = Next(s); c != e; c = Next(c)) {
      const double d = TIntersecting::DistancePointToLine(Coordinate(c, aRounded), aLine);
      if (d < 0.01) continue;
      const bool onCurve = fContour.Items(c)->OnCurve;
      // A point 0.3 off the line passes when its kind is allowed with a maximum of 0.5; with a
      // maximum of 0.2, or with its kind not allowed, it ends the run.
      if (onCurve ? (!fAllowOn || d > fMaxOn) : (!fAllowOff || d > fMaxOff)) return false;
    }
    return true;
  }

  TStraightRun Find(int a, int aStop, bool aRounded) const {
    TStraightRun run;
    run.StartIndex = run.EndIndex = a;
    const int s = NextOnCurveIndex(a);
    // Without on-curve points there can be no run; reporting the stop as reached ends the caller's
    // walk at once.
    if (s < 0) {
      run.ReachedStop = true;
      return run;
    }
    run.StartIndex = s;
    // When a itself is off-curve, both searches land on the same point and the run stays empty.
    // Its end is on-curve all the same and gives the walk a valid place to start.
    int e = NextOnCurveIndex(a + 1);
    run.EndIndex = e;
    run.ReachedStop = e == aStop;
    if (e == s) return run;
    const TCoordinatePoint S = Coordinate(s, aRounded);
    if (IsStraight(s, e, {S, Coordinate(e, aRounded)}, aRounded)) {
      run.Found = true;
      // Every extension tests all inner points again, because a new end turns the line they are
      // measured against. ReachedStop stays set even if the run continues past the stop, and
      // arriving at s again means a full lap and ends the search.
      for (;;) {
        run.EndIndex = e;
        if (e == aStop) run.ReachedStop = true;
        e = NextOnCurveIndex(e + 1);
        if (e == s || !IsStraight(s, e, {S, Coordinate(e, aRounded)}, aRounded)) break;
      }
    }
    run.SameEnds = Coordinate(run.StartIndex, aRounded).IsEqual(Coordinate(run.EndIndex, aRounded));
    return run;
  }

  const TContour& fContour;
  bool fAllowOn;
  bool fAllowOff;
  double fMaxOn;
  double fMaxOff;
};

double Distance(const TCoordinatePoint& a, const TCoordinatePoint& b) {
  return TIntersecting::DistanceBetweenPoints(a, b);
}

// The nearest point of the segment's curve to aPoint within the default margin.
bool NearestOnCurve(const TContourSegment& s, const TCoordinatePoint& aPoint, TCoordinatePoint& aNearest,
                    double& aDistance) {
  if (s.SegmentType == TSegmentType::stQuadratic) {
    const auto r = TIntersecting::FindNearestPointOnBezier(s.ToBezierRecQuadratic(), aPoint, 0, 1, {});
    aNearest = r.PointOnCurve;
    aDistance = r.Distance;
    return r.Found;
  }
  const auto r = TIntersecting::FindNearestPointOnBezierCubic(s.ToBezierRecCubic(), aPoint, 0, 1, {});
  aNearest = r.PointOnCurve;
  aDistance = r.Distance;
  return r.Found;
}

// A line whose far end lies on the curve's tangent inside the handle: it
// runs back into the curve. aNode is the node the line and the curve share.
bool LineRunsIntoCurve(const TContourSegment& aCurve, const TContourSegment& aLine, const TCoordinatePoint& aFar,
                       const TCoordinatePoint& aNode, const TCoordinatePoint& aHandle) {
  if (aLine.SegmentType != TSegmentType::stLine || TIntersecting::SamePointEx(aLine.Point1(), aLine.Point2()))
    return false;
  const TLineDouble tangent{aNode, aHandle};
  // The far end must lie within 0.2 of the tangent and inside the box around node and handle
  // widened by 0.5, which rules out a line that leaves the node in the opposite direction by more
  // than that margin.
  if (TIntersecting::DistancePointToLine(aFar, tangent) >= 0.2) return false;
  if (!TIntersecting::PointInRectMargin(TIntersecting::MakeBoundingBox(aNode, aHandle), aFar, 0.5)) return false;
  TCoordinatePoint nearest;
  double distance = 0;
  if (!NearestOnCurve(aCurve, aFar, nearest, distance) || distance >= 2) return false;
  // Where the curve itself follows the tangent, its nearest point lies on that line and nothing is
  // reported; the same holds when the nearest point is the shared node.
  return TIntersecting::DistancePointToLine(nearest, tangent) > 0.001 && Distance(nearest, aNode) > 0.001;
}

void CheckSuspiciousPointsSegment(const TContour& aContour, TContourSegment s,
                                  TContourIterationCheckRedundantPointsCubic& v) {
  if (s.SegmentType != TSegmentType::stQuadratic && s.SegmentType != TSegmentType::stCubic) return;
  const bool quadratic = s.SegmentType == TSegmentType::stQuadratic;
  // The segment was passed by value, so rounding it here leaves the caller's segment as it was.
  if (v.PointsRounded) s.RoundAll();
  const TCoordinatePoint P1 = s.Point1(), E = s.LastPoint();
  // Turns a position within the segment into a contour index, wrapping for the segment that closes
  // the contour.
  auto index = [&](int k) { return aContour.RealIndex(int64_t(s.FirstIndex) + k); };
  // 1. A control point on the chord's line but beyond its ends.
  bool overshoot = false;
  const TCoordinatePoint controls[2] = {s.Point2(), s.Point3()};
  for (int k = 0; k < (quadratic ? 1 : 2); ++k) {
    const TCoordinatePoint& H = controls[k];
    // With ends (0, 0) and (100, 0), a control point at (120, 0) is on the line and 120 from the
    // start, more than 100.5, so it overshoots; one at (60, 0) does not.
    if (TIntersecting::DistancePointToLine(H, {P1, E}) < 0.5 &&
        std::max(Distance(P1, H), Distance(H, E)) > Distance(P1, E) + 0.5) {
      v.SetSuspiciousPoint(index(k + 1));
      overshoot = true;
      if (quadratic) break;
    }
  }
  // An overshoot ends the check, so the line tests below add no further points for this segment.
  if (overshoot) return;
  // 2. The line before runs back into the start.
  TContourSegment previous = s.GetPrevSegment();
  if (v.PointsRounded) previous.RoundAll();
  if (LineRunsIntoCurve(s, previous, previous.Point1(), P1, s.Point2())) {
    v.SetSuspiciousPoint(index(0));
    if (quadratic) return;
  }
  if (quadratic) return;
  // 3. The line after runs back into the end.
  TContourSegment next = s.GetNextSegment();
  if (v.PointsRounded) next.RoundAll();
  if (LineRunsIntoCurve(s, next, next.LastPoint(), E, s.Point3())) v.SetSuspiciousPoint(index(3));
}

bool SameRounded(const TTrueTypePoint* a, const TTrueTypePoint* b) {
  return a->Coordinate.AsPoint() == b->Coordinate.AsPoint();
}

// Which of the four duplicate-knot cases A, B, C match (0 for none).
int DuplicateKnotCase(const TTrueTypePoint* A, const TTrueTypePoint* B, const TTrueTypePoint* C) {
  // The order matters: three equal off-curve points match case 1. Case 3 is reached only with an
  // on-curve A, since an off-curve one would have matched case 2, and case 4 likewise only with an
  // on-curve C.
  if (!B->OnCurve && !C->OnCurve && SameRounded(B, C)) return 1;
  if (!A->OnCurve && !B->OnCurve && SameRounded(A, B)) return 2;
  if (!B->OnCurve && !C->OnCurve && SameRounded(A, B)) return 3;
  if (!A->OnCurve && !B->OnCurve && SameRounded(B, C)) return 4;
  return 0;
}

bool DeleteFound(TContour& aContour, TPointSelection& aFound) {
  aFound.SortByIndex();
  // Deleting from the highest index down keeps the remaining indexes valid: with 2 and 5 found,
  // removing 2 first would shift the other point to 4.
  for (int k = aFound.Count() - 1; k >= 0; --k)
    if (aContour.Count() > 1) aContour.Delete(aFound[k].PointIndex);
  return aFound.Count() > 0;
}

}  // namespace

bool CheckRedundantPoints(const TContour& aContour, int TheContourIndex, TPointSelection* aRedundantPoints,
                          TPointSelection* aSuspiciousPoints, bool AllowOnCurveDiagonals,
                          bool AllowOffCurveDiagonals, double TheMaximumRedundantOnCurvePointDistance,
                          double TheMaximumRedundantOffCurvePointDistance) {
  if (aContour.Count() < 3) return false;
  const TStraightRuns runs(aContour, AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                           TheMaximumRedundantOnCurvePointDistance, TheMaximumRedundantOffCurvePointDistance);
  bool found = false;
  // Start where a run ends, so that no run is cut at point 0.
  const TStraightRun first = runs.Best(0, -1);
  // The search above passes -1, which equals no index. Its end becomes both the starting point and
  // the mark that tells when the lap is complete.
  const int stop = first.EndIndex;
  int from = first.EndIndex;
  // Every step moves on to the next on-curve point; the bound only guards.
  for (int guard = 0; guard <= 2 * aContour.Count() + 2; ++guard) {
    const TStraightRun r = runs.Best(from, stop);
    if (r.Found)
      for (int b = r.StartIndex; b != r.EndIndex; b = runs.Next(b)) {
        // When both ends coincide, the start duplicates the end and is reported too; otherwise the
        // start carries the outline and stays.
        if (b == r.StartIndex && !r.SameEnds) continue;
        found = true;
        if (aRedundantPoints != nullptr) aRedundantPoints->AddSelection(TheContourIndex, b);
      }
    if (r.ReachedStop) break;
    from = r.EndIndex;
  }
  TContourIterationCheckRedundantPointsCubic visitor;
  visitor.ContourIndex = TheContourIndex;
  visitor.SuspiciousPoints = aSuspiciousPoints;
  // Suspicious points are judged on rounded coordinates, whichever coordinates the runs used, and
  // have no influence on the return value.
  visitor.PointsRounded = true;
  aContour.IterateSegments(
      [&](const TContourSegment& s, void*, bool&) { CheckSuspiciousPointsSegment(aContour, s, visitor); }, &visitor);
  return found;
}

bool DeleteRedundantPoints(TContour& aContour, double aMaximumRedundantOnCurvePointDistance,
                           double aMaximumRedundantOffCurvePointDistance) {
  TPointSelection found;
  // The contour index is a mere label here, because DeleteFound reads nothing but the point
  // indexes.
  CheckRedundantPoints(aContour, -1, &found, nullptr, true, true, aMaximumRedundantOnCurvePointDistance,
                       aMaximumRedundantOffCurvePointDistance);
  return DeleteFound(aContour, found);
}

bool RemoveRedundantPoints(TContour& aContour, bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                           double TheMaximumRedundantOnCurvePointDistance,
                           double TheMaximumRedundantOffCurvePointDistance) {
  TPointSelection found;
  CheckRedundantPoints(aContour, 0, &found, nullptr, AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                       TheMaximumRedundantOnCurvePointDistance, TheMaximumRedundantOffCurvePointDistance);
  return DeleteFound(aContour, found);
}

void CheckDuplicateKnots(const TContour& aContour, int aElementIndex, TPointSelection* aDuplicateKnots) {
  const int n = aContour.Count();
  if (aContour.BezierCurve() != TBezierCurve::bcQuadraticTTF || n <= 2) return;
  const TTrueTypePoint* A = aContour.Last();
  const TTrueTypePoint* B = aContour.First();
  // The window begins across the seam, with the last point as A and the first as B. B is always
  // point i - 1, so each point is the middle one once.
  for (int i = 1; i <= n; ++i) {
    const TTrueTypePoint* C = aContour.Items(i % n);
    const bool matched = DuplicateKnotCase(A, B, C) != 0;
    if (matched && aDuplicateKnots != nullptr) aDuplicateKnots->AddSelection(aElementIndex, i - 1);
    // A matched B is passed over while A stays, so a pair that matched as B and C does not come up
    // again as A and B in the next window.
    if (!matched) A = B;
    B = C;
  }
}

bool FixDuplicateKnots(TContour& aContour) {
  if (aContour.BezierCurve() != TBezierCurve::bcQuadraticTTF || aContour.Count() <= 2) return false;
  bool changed = false;
  // Going backwards, an insertion does not shift the points at lower indexes that are still to be
  // visited. For i = 0, A and B are the last two points.
  for (int i = aContour.Count() - 1; i >= 0; --i) {
    TTrueTypePoint* A = aContour.RealPoint(int64_t(i) - 2);
    TTrueTypePoint* B = aContour.RealPoint(int64_t(i) - 1);
    TTrueTypePoint* C = aContour.RealPoint(i);
    const TCoordinatePoint middle = CoordinateMidPoint(A->Coordinate, C->Coordinate);
    switch (DuplicateKnotCase(A, B, C)) {
      case 1:
        if (A->OnCurve) {
          B->OnCurve = true;
        } else {
          // With A at (0, 0) and B and C at (10, 0), the implied node between A and B is (5, 0),
          // and from there the outline runs straight to (10, 0). B becomes the node (5, 0),
          // followed by a new node at (10, 0). The insertion comes first because it needs B's old
          // coordinate.
          aContour.InsertNewCoordinatePoint(i, B->Coordinate, true);
          B->Coordinate = middle;
          B->OnCurve = true;
        }
        break;
      case 2:
        if (C->OnCurve) {
          B->OnCurve = true;
        } else {
          // The mirror image of case 1: the new node goes in front of B, and B takes over the
          // implied node between itself and C.
          aContour.InsertNewCoordinatePoint(aContour.RealIndex(int64_t(i) - 1), B->Coordinate, true);
          B->Coordinate = middle;
          B->OnCurve = true;
        }
        break;
      case 3:
      case 4:
        // In case 3 the control point B sits on the curve's start A, so the curve is a straight
        // line to the implied node halfway to C, and B becomes that node. Case 4 is the same seen
        // from the other end.
        B->Coordinate = middle;
        B->OnCurve = true;
        break;
      default: continue;
    }
    changed = true;
  }
  return changed;
}

}  // namespace qm
