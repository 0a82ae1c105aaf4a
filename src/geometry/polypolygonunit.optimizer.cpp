/*
 * Lowers the number of points of a closed contour by merging neighbouring curves within a
 * tolerance. The contour is first given explicit nodes and handles, then walked once and copied
 * into runs that end at nodes worth keeping, such as extremes. CloseOptimizeAndRefill joins the
 * last run to the first where the start point cut one in two, reduces each run on its own and
 * rebuilds the contour. Neighbouring runs both hold the node they share, and the refill writes it
 * once. A mark on the first point lets RestoreStart put it first again.
 */
#include "geometry/polypolygonunit.optimizer.h"

#include <algorithm>
#include <cmath>

#include "foundation/utils.performancemanager.h"
#include "geometry/geometry.bezier.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.joincurves.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.extremes.h"
#include "geometry/outlinecontours.redundant.h"

namespace qm {

namespace {

// Marks the contour's first point while the optimizer works, so that it can
// be put first again.
constexpr TTrueTypePointFlag kStartMark = TTrueTypePointFlag::ttpfCustom;

bool SameValue(double a, double b) { return SameValueStrict(a, b); }

bool LocalExtreme(const TCoordinatePoint& a, const TCoordinatePoint& n, const TCoordinatePoint& b) {
  // The comparisons are strict, so a node level with a neighbour is no extreme on that axis.
  return (n.X > a.X && n.X > b.X) || (n.X < a.X && n.X < b.X) || (n.Y > a.Y && n.Y > b.Y) ||
         (n.Y < a.Y && n.Y < b.Y);
}

// A node between two quadratics (a0 - a2 - a4) that ends a run.
bool QuadraticBreak(const TCoordinatePoint& a0, const TCoordinatePoint& a2, const TCoordinatePoint& a4) {
  if (LocalExtreme(a0, a2, a4)) return true;
  if (TIntersecting::SamePoint(a2, a0, 0.1) || TIntersecting::SamePoint(a2, a4, 0.1)) return true;
  // The node stays when just one of its two chords is exactly vertical, or in the next test
  // horizontal, because it marks where that direction ends.
  if (SameValue(a2.X, a0.X) != SameValue(a2.X, a4.X)) return true;
  if (SameValue(a2.Y, a0.Y) != SameValue(a2.Y, a4.Y)) return true;
  const double before = CoordinateDistance(a0, a2), after = CoordinateDistance(a2, a4);
  // Chords of 60 and 5 end the run, 50 and 5 do not.
  return before > 0 && after > 0 && (before > 10 * after || after > 10 * before);
}

// Removes the quadratic run's removable straight piece p2-p3 between two
// curves when both curves pass it within aTolerance.
void RemoveShortLines(TContour& c, double aTolerance) {
  if (c.Count() <= 4) return;
  for (int i = 0; i < c.Count(); ++i) {
    TTrueTypePoint* p[6];
    for (int k = 0; k < 6; ++k) p[k] = c.PointNear(i, k);
    if (!(p[0]->OnCurve && !p[1]->OnCurve && p[2]->OnCurve && p[3]->OnCurve && !p[4]->OnCurve && p[5]->OnCurve))
      continue;
    const TCoordinatePoint a0 = p[0]->Coordinate, a1 = p[1]->Coordinate, a2 = p[2]->Coordinate,
                           a3 = p[3]->Coordinate, a4 = p[4]->Coordinate, a5 = p[5]->Coordinate;
    // Each curve is tried with its end moved to the far end of the line. The node it had must then
    // lie close to the line between that new end and the middle of the tried curve.
    const double cdist =
        TIntersecting::DistancePointToLine(a2, TLineDouble{a3, QuadraticBezierPoint(a0, a1, a3, 0.5)});
    const double edist =
        TIntersecting::DistancePointToLine(a3, TLineDouble{a2, QuadraticBezierPoint(a5, a4, a2, 0.5)});
    if (!(cdist < aTolerance && edist < aTolerance)) continue;
    // A vertical or horizontal line is kept unless both outer nodes lie on it too, and so is a
    // line more than ten times as long as the chord of a neighbouring curve.
    const bool verticalRun = SameValue(a2.X, a3.X) && !(SameValue(a0.X, a2.X) && SameValue(a5.X, a2.X));
    const bool horizontalRun = SameValue(a2.Y, a3.Y) && !(SameValue(a0.Y, a2.Y) && SameValue(a5.Y, a2.Y));
    const double run = CoordinateDistance(a2, a3);
    const double before = CoordinateDistance(a0, a2), after = CoordinateDistance(a3, a5);
    const bool longRun = (before > 0 && run > 10 * before) || (after > 0 && run > 10 * after);
    if (verticalRun || horizontalRun || longRun) continue;
    // The line shrinks to its midpoint, and p[2] stays as the node where the two curves now meet.
    p[2]->Coordinate = CoordinateMidPoint(a2, a3);
    c.Remove(p[3]);
  }
}

int ReduceQuadratic(TContour& s, double aTolerance) {
  int reduced = 0;
  if (s.Count() < 5) return 0;
  // A merge leaves p[0], p[1] and p[4], and the loop moves on to p[4], so a merged curve is not
  // extended further from the same start in this pass. With fewer than five points the window
  // would hold a point twice.
  for (int i = 0; i < s.Count() && s.Count() >= 5; ++i) {
    TTrueTypePoint* p[5];
    for (int k = 0; k < 5; ++k) p[k] = s.PointNear(i, k);
    if (!(p[0]->OnCurve && !p[1]->OnCurve && p[2]->OnCurve && !p[3]->OnCurve && p[4]->OnCurve)) continue;
    const TCoordinatePoint a0 = p[0]->Coordinate, a1 = p[1]->Coordinate, a2 = p[2]->Coordinate,
                           a3 = p[3]->Coordinate, a4 = p[4]->Coordinate;
    if (QuadraticBreak(a0, a2, a4) || TIntersecting::IsInflection(a0, a1, a2, a3, a4)) continue;
    const TJoinBezierQuadraticResult join = MergeQuadratics(a0, a1, a2, a3, a4, true);
    if (!join.Ok || !(aTolerance > join.Error)) continue;
    p[1]->Coordinate = join.Control;
    s.Remove(p[2]);
    s.Remove(p[3]);
    ++reduced;
  }
  return reduced;
}

int ReduceCubic(TContour& s, double aTolerance) {
  int reduced = 0;
  int i = 0;
  // Unlike in the quadratic pass, a merge keeps i in place, so the merged curve is tried against
  // the next one and can grow along the run. Seven points become four. Each round either removes
  // three points or advances i, so the loop ends.
  while (i < s.Count() && s.Count() >= 7) {
    TTrueTypePoint* p[7];
    for (int k = 0; k < 7; ++k) p[k] = s.PointNear(i, k);
    const bool pattern = p[0]->OnCurve && !p[1]->OnCurve && !p[2]->OnCurve && p[3]->OnCurve && !p[4]->OnCurve &&
                         !p[5]->OnCurve && p[6]->OnCurve;
    if (pattern && !LocalExtreme(p[0]->Coordinate, p[3]->Coordinate, p[6]->Coordinate)) {
      const TJoinBezierCubicResult join =
          JoinCubics(p[0]->Coordinate, p[1]->Coordinate, p[2]->Coordinate, p[3]->Coordinate, p[4]->Coordinate,
                     p[5]->Coordinate, p[6]->Coordinate, false, aTolerance);
      if (join.Ok && aTolerance >= join.Error) {
        p[1]->Coordinate = join.Control1;
        p[2]->Coordinate = join.Control2;
        p[1]->MarkReal();
        p[2]->MarkReal();
        for (int k = 3; k <= 5; ++k) s.Remove(p[k]);
        ++reduced;
        continue;
      }
    }
    ++i;
  }
  return reduced;
}

// Off-curve points that sit on the midpoint of a line, then on-curve points
// that the quadratics around them imply anyway.
void CleanQuadraticRun(TContour& s) {
  // Both loops run backwards, so a deletion shifts only points already visited. They spare the two
  // ends of the run, which the neighbouring runs share.
  for (int i = s.Count() - 2; i >= 1 && i < s.Count(); --i) {
    const TTrueTypePoint* p = s.Items(i);
    const TTrueTypePoint* a = s.PointBefore(i);
    const TTrueTypePoint* b = s.PointAfter(i);
    if (!p->OnCurve && a->OnCurve && b->OnCurve &&
        CoordinateDistance(p->Coordinate, CoordinateMidPoint(a->Coordinate, b->Coordinate)) <= 0.75)
      s.Delete(i);
  }
  for (int i = s.Count() - 2; i >= 1; --i) {
    if (i >= s.Count() || s.Count() < 3) continue;
    if (TIntersecting::IsRedundantOnBetweenOffs(*s.PointNear(i, -2), *s.PointNear(i, -1), *s.Items(i),
                                                *s.PointNear(i, 1), *s.PointNear(i, 2)))
      s.Delete(i);
  }
}

void ReverseRun(TContour& s) { s.Reverse(); }

// Puts the marked start point first again and clears the mark.
void RestoreStart(TContour& c) {
  // If a merge has removed the marked point, nothing matches and the order left by the refill
  // stands.
  for (int i = 0; i < c.Count(); ++i)
    if (c.Items(i)->Flags.Contains(kStartMark)) {
      c.Items(i)->Flags.Exclude(kStartMark);
      c.SetFirstPoint(i);
      break;
    }
  for (TTrueTypePoint* p : c) p->Flags.Exclude(kStartMark);
}

}  // namespace

// ---------------------------------------------------------------------------
// TOutlineSegment

TOutlineSegment::TOutlineSegment(TBezierCurve aBezierCurve) : fBezierCurve(aBezierCurve), fPoints(aBezierCurve) {
  fPoints.SetClosed(false);
}

void TOutlineSegment::Assign(const TOutlineSegment& aOutlineSegment) {
  if (&aOutlineSegment == this) return;
  fFast = aOutlineSegment.fFast;
  fBezierCurve = aOutlineSegment.fBezierCurve;
  fPoints.Assign(aOutlineSegment.fPoints);
}

void TOutlineSegment::AddPoint(const TTrueTypePoint& aPoint) { fPoints.AddCopy(aPoint); }

void TOutlineSegment::AddFirst() {
  if (!fPoints.IsEmpty()) fPoints.AddCopy(*fPoints.First());
}

void TOutlineSegment::AddSegment(const TOutlineSegment& aSegment) {
  const int n = aSegment.fPoints.Count();  // the same segment may be added to itself
  for (int i = 0; i < n; ++i) fPoints.AddCopy(*aSegment.fPoints.Items(i));
}

void TOutlineSegment::AddToContour(TContour& aContour) const {
  // The last point is left out because the following run, or this run itself when it is the only
  // one, starts with a copy of it. An empty run adds nothing.
  for (int i = 0; i + 1 < fPoints.Count(); ++i) aContour.AddCopy(*fPoints.Items(i));
}

void TOutlineSegment::OptimizeSegment(double aTolerance) {
  // So few points hold no two curves that could be merged.
  if (fPoints.Count() < 5) return;
  TPerformanceManager::StartTimer(QStringLiteral("OptimizeSegment"));
  const double tolerance = std::clamp(aTolerance, 0.25, 500.0);
  const bool quadratic = fBezierCurve == TBezierCurve::bcQuadraticTTF;
  auto reduce = [&](TContour& s, double t) { return quadratic ? ReduceQuadratic(s, t) : ReduceCubic(s, t); };

  TContour copy(fBezierCurve);
  copy.Assign(fPoints);
  copy.SetClosed(false);
  // The first pass works from the far end of the run, the second from its start with half the
  // tolerance. If the joins fit, four quadratics with nine points go to five points and then to
  // three.
  ReverseRun(copy);
  const int reduced = reduce(copy, tolerance);
  ReverseRun(copy);
  if (reduced > 0) reduce(copy, tolerance / 2);
  // The midpoint and implied-point tests hold for quadratics only: a cubic
  // node between two handles is never implied.
  if (quadratic) {
    CleanQuadraticRun(copy);
    CleanQuadraticRun(fPoints);
  }
  // A quadratic run has been cleaned in both versions, so points that cleaning alone removes do
  // not decide the choice.
  if (copy.Count() < fPoints.Count()) fPoints.Assign(copy);
  fPoints.SetClosed(false);
  TPerformanceManager::PauseTimer(QStringLiteral("OptimizeSegment"));
}

// ---------------------------------------------------------------------------
// TOutlineOptimizer

TOutlineSegment& TOutlineOptimizer::NewSegment(TBezierCurve aBezierCurve) {
  Segments.push_back(std::make_unique<TOutlineSegment>(aBezierCurve));
  return *Segments.back();
}

void TOutlineOptimizer::CloseOptimizeAndRefill(TContour& aContour) {
  if (Segments.size() == 1) {
    // A contour without any break forms a single run, which the copied first point closes.
    Segments.front()->AddFirst();
  } else if (Segments.size() > 1 && !Segments.back()->IsEmpty() && aContour.Closed()) {
    // The run through the start point: the last run goes on into the first.
    Segments.back()->AddSegment(*Segments.front());
    // With runs A B C, where C is unfinished, C now continues into A, the separate A is dropped
    // and the order becomes CA, B. C did not yet hold the node it stopped at, so A supplies it
    // just once. An empty last run means that the walk ended on a break, and nothing is joined.
    Segments.erase(Segments.begin());
    std::rotate(Segments.begin(), Segments.end() - 1, Segments.end());
  }
  for (const auto& segment : Segments) segment->OptimizeSegment(Tolerance);
  aContour.Clear();
  for (const auto& segment : Segments) segment->AddToContour(aContour);
  Segments.clear();
  RestoreStart(aContour);
}

void TOutlineOptimizer::OptimizeQuadratic(TContour& aContour) {
  const TDoubleRect none;
  aContour.MarkAllOrg();
  InsertOnCurveExtremePoints(aContour, true, nullptr, true, true, none);
  aContour.AddOnCurvesBetweenOffCurves();
  // The pattern is matched on the on-curve flags, so implied nodes must be explicit by now. Moving
  // nodes to midpoints can change the extremes, which is why they are inserted again afterwards.
  RemoveShortLines(aContour, Tolerance);
  InsertOnCurveExtremePoints(aContour, true, nullptr, true, true, none);
  aContour.AddOnCurvesBetweenOffCurves();  // the walk needs on and off points in turn
  aContour.AddOffCurvesBetweenOnCurves();

  const int n = aContour.Count();
  if (n >= 5) {
    // The mark has to be set before the walk, since the runs take copies of the points.
    aContour.First()->Flags.Include(kStartMark);
    TOutlineSegment* current = &NewSegment(aContour.BezierCurve());
    int i = aContour.First()->OnCurve ? 0 : 1;
    while (i < n) {
      const TTrueTypePoint* a[5];
      for (int k = 0; k < 5; ++k) a[k] = aContour.PointNear(i, k);
      // Two on-curve points in a row are a line, which ends the current run. Only one point has
      // been passed, so i moves by one.
      if (a[1]->OnCurve) {
        current->AddPoint(*a[0]);
        current->AddPoint(*a[1]);
        current = &NewSegment(aContour.BezierCurve());
        i += 1;
        continue;
      }
      i += 2;
      current->AddPoint(*a[0]);
      current->AddPoint(*a[1]);
      // The node a[2] is added here only when the run ends; otherwise the next step adds it as its
      // a[0].
      if (a[3]->OnCurve || QuadraticBreak(a[0]->Coordinate, a[2]->Coordinate, a[4]->Coordinate)) {
        current->AddPoint(*a[2]);
        current = &NewSegment(aContour.BezierCurve());
      }
    }
    CloseOptimizeAndRefill(aContour);
  }
  // This also runs for contours too short for the walk, which may have gained points above.
  DeleteRedundantPoints(aContour, 0.25, 0.25);
  FixDuplicateKnots(aContour);
}

void TOutlineOptimizer::OptimizeCubic(TContour& aContour) {
  if (ForceOnCurveExtremePoints) InsertOnCurveExtremePoints(aContour, true, nullptr, true, true, TDoubleRect());
  aContour.AddOffCurvesBetweenOnCurves();

  const int n = aContour.Count();
  if (n >= 7) {
    aContour.First()->Flags.Include(kStartMark);
    TOutlineSegment* current = &NewSegment(aContour.BezierCurve());
    // The walk has to start on a node, which may come after one or two leading handles.
    int i = aContour.Items(0)->OnCurve ? 0 : aContour.Items(1)->OnCurve ? 1 : 2;
    while (i < n) {
      const TTrueTypePoint* a[7];
      for (int k = 0; k < 7; ++k) a[k] = aContour.PointNear(i, k);
      if (a[1]->OnCurve) {
        current->AddPoint(*a[0]);
        current->AddPoint(*a[1]);
        current = &NewSegment(aContour.BezierCurve());
        i += 1;
        continue;
      }
      // On the last step around the contour the node can lie past the final point, so its index is
      // wrapped before AngleAtIndex uses it.
      const int node = aContour.RealIndex(int64_t(i) + 3);
      i += 3;
      for (int k = 0; k < 3; ++k) current->AddPoint(*a[k]);
      // Besides extremes, a run ends before a line, at nodes that nearly coincide and at corners:
      // an angle of 165 is 15 off straight and ends it, 175 does not.
      const bool ends = a[4]->OnCurve || LocalExtreme(a[0]->Coordinate, a[3]->Coordinate, a[6]->Coordinate) ||
                        TIntersecting::SamePoint(a[3]->Coordinate, a[0]->Coordinate, 0.1) ||
                        TIntersecting::SamePoint(a[3]->Coordinate, a[6]->Coordinate, 0.1) ||
                        std::abs(AngleAtIndex(aContour, node) - 180) > 10;
      if (ends) {
        current->AddPoint(*a[3]);
        current = &NewSegment(aContour.BezierCurve());
      }
    }
    CloseOptimizeAndRefill(aContour);
  }
  DeleteRedundantPoints(aContour, 0.25, 0.25);
}

void TOutlineOptimizer::OptimizeOutline(TContour& aContour) {
  // Open paths stay as they are: the walk wraps past the last point and the refill joins the runs
  // into a ring.
  if (aContour.Count() < 2 || !aContour.Closed()) return;
  Segments.clear();
  if (aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF)
    OptimizeQuadratic(aContour);
  else
    OptimizeCubic(aContour);
}

void OptimizeContour(TContour& aContour, double aTolerance, bool aForceOnCurveExtremePoints) {
  if (aContour.Count() < 2) return;
  TOutlineOptimizer optimizer;
  optimizer.Tolerance = aTolerance;
  optimizer.ForceOnCurveExtremePoints = aForceOnCurveExtremePoints;
  optimizer.OptimizeOutline(aContour);
}

}  // namespace qm
