/*
 * Undoes a de Casteljau split: the lengths of the two handles at the joint tell where one curve
 * would have been cut, and from that its control points follow. For quadratics that estimate is
 * checked against the given curves at one point, with the crossing of the outer handle lines as an
 * optional second way. For cubics it is the start of a pattern search in which every candidate is
 * scored at three points and the best result so far is passed from call to call. Failure is
 * reported as a result whose Ok is false.
 */
#include "geometry/geometry.joincurves.h"

#include <algorithm>
#include <limits>

#include "foundation/utils.performancemanager.h"
#include "geometry/geometry.curves.h"
#include "geometry/geometry.intersecting.h"

namespace qm {

namespace {

// If the joint lies on one curve at parameter s, the inner handles stand in
// the ratio r = (1 - s) / s; from it each segment gives the whole curve's
// control: X1 seen from the first, X2 from the second.
struct TRatioEstimate {
  // X1 and X2 carry an estimate only while this is true.
  bool Valid = false;
  TCoordinatePoint X1;
  TCoordinatePoint X2;
};

// Example: A (0,0), X (0,16), E (16,16) cut at s = 0.25 gives B (0,4), C (1,7), D (4,16). The
// handles at C stand as 3 to 1, so r = 3; X1 = 4B - 3A = (0,16) and X2 = (4D - E) / 3 = (0,16).
// When the two differ, the segments are not parts of one quadratic.
TRatioEstimate RatioEstimate(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                             const TCoordinatePoint& D, const TCoordinatePoint& E) {
  const double before = CoordinateDistance(B, C);
  const double after = CoordinateDistance(C, D);
  // r is a divisor below, so both handles need a length; written as a negation, the test turns
  // away NaN as well.
  if (!(before > 0 && after > 0)) return {};
  const double r = after / before;
  return {true,
          {(1 + r) * B.X - r * A.X, (1 + r) * B.Y - r * A.Y},
          {((1 + r) * D.X - E.X) / r, ((1 + r) * D.Y - E.Y) / r}};
}

// Measures the joined quadratic A, X, E at its middle against the two curves
// it replaces.
void MeasureQuadraticJoin(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                          const TCoordinatePoint& D, const TCoordinatePoint& E, const TCoordinatePoint& X,
                          TJoinBezierQuadraticResult& aResult) {
  // The curve point at t = 0.5, which is A/4 + X/2 + E/4.
  const TCoordinatePoint T = CoordinateMidPoint(CoordinateMidPoint(A, E), X);
  for (const TBezierQuadratic& curve : {TBezierQuadratic{A, B, C}, TBezierQuadratic{C, D, E}}) {
    const TNearestPointOnBezierQuadraticResult nearest = TIntersecting::FindNearestPointOnBezier(curve, T, 0, 1, {});
    if (!nearest.Found) continue;
    // The first hit sets the whole result and the second can only lower Error, so aResult must
    // come in with Ok false. With no hit on either curve it stays that way.
    if (!aResult.Ok)
      aResult = {true, nearest.Distance, X};
    else
      aResult.Error = std::min(aResult.Error, nearest.Distance);
  }
}

// A quadratic whose control lies in the box of its end points runs monotonically in x and y; a
// control beyond the margin would let the join bulge past them.
bool InJoinBox(const TCoordinatePoint& A, const TCoordinatePoint& E, const TCoordinatePoint& X) {
  return TIntersecting::PointInRectMargin(TIntersecting::MakeBoundingBox(A, E), X, 0.1);
}

void MergeByCrossing(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C,
                     const TCoordinatePoint& D, const TCoordinatePoint& E, TJoinBezierQuadraticResult& aResult) {
  // Only a smooth joint: the two handles nearly opposite and nearly in line.
  if (std::abs(ReverseAngleDelta(CoordinateAngleTo(C, B), CoordinateAngleTo(C, D))) > 20) return;
  // Needed beside the angle test: a right-angled corner with handles 1 unit long has C only 0.7
  // from the line, while with long handles a small bend already puts C far off it.
  if (TIntersecting::DistancePointToLine(C, {B, D}) >= 2) return;
  TCoordinatePoint X;
  // The lines are unbounded and may cross far away or behind the handles, hence the box test. It
  // must come second, as X is filled by the intersection.
  if (!TIntersecting::IntersectingFullLines({A, B}, {E, D}, X) || !InJoinBox(A, E, X)) return;
  MeasureQuadraticJoin(A, B, C, D, E, X, aResult);
}

// Pauses the timer in the destructor, so every early return of the timed function is covered.
struct TTimer {
  explicit TTimer(const QString& aName) : fName(aName) { TPerformanceManager::StartTimer(fName); }
  ~TTimer() { TPerformanceManager::PauseTimer(fName); }
  QString fName;
};

}  // namespace

TJoinBezierQuadraticResult MergeQuadraticsSimple(const TCoordinatePoint& A, const TCoordinatePoint& B,
                                                 const TCoordinatePoint& C, const TCoordinatePoint& D,
                                                 const TCoordinatePoint& E) {
  const TRatioEstimate estimate = RatioEstimate(A, B, C, D, E);
  if (!estimate.Valid) return {};
  // The estimates are averaged however far apart they lie.
  return {true, 100, CoordinateMidPoint(estimate.X1, estimate.X2)};
}

TJoinBezierQuadraticResult MergeQuadratics(const TCoordinatePoint& A, const TCoordinatePoint& B,
                                           const TCoordinatePoint& C, const TCoordinatePoint& D,
                                           const TCoordinatePoint& E, bool aTryCrossing) {
  TJoinBezierQuadraticResult result;
  const TRatioEstimate estimate = RatioEstimate(A, B, C, D, E);
  if (estimate.Valid && CoordinateDistance(estimate.X1, estimate.X2) < 1) {
    const TCoordinatePoint X = CoordinateMidPoint(estimate.X1, estimate.X2);
    if (InJoinBox(A, E, X)) MeasureQuadraticJoin(A, B, C, D, E, X, result);
  }
  // Reached after any failure above: a handle without length, estimates 1 or more apart, a control
  // outside the box, or no nearest point.
  if (aTryCrossing && !result.Ok) MergeByCrossing(A, B, C, D, E, result);
  return result;
}

TJoinBezierQuadraticResult MergeQuadraticsByCrossing(const TCoordinatePoint& A, const TCoordinatePoint& B,
                                                     const TCoordinatePoint& C, const TCoordinatePoint& D,
                                                     const TCoordinatePoint& E) {
  TJoinBezierQuadraticResult result;
  MergeByCrossing(A, B, C, D, E, result);
  return result;
}

TJoinBezierCubicResult GetJoinBezierCubicErrorInfo(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                                   const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                                   const TCoordinatePoint& P4, const TCoordinatePoint& P5,
                                                   const TCoordinatePoint& P6, const TCoordinatePoint& aControl1,
                                                   const TCoordinatePoint& aControl2, bool aAllowExtremes,
                                                   double aMargin, const TJoinBezierCubicResult& aBest) {
  const TTimer timer(QStringLiteral("GetJoinBezierCubicErrorInfo"));
  const TBezierCubic candidate{P0, aControl1, aControl2, P6};
  if (!aAllowExtremes) {
    TExtremes extremes;
    TIntersecting::CalcExtremesCubic(extremes, P0, aControl1, aControl2, P6);
    if (!extremes.empty()) return aBest;
  }
  const TNearestPointOnBezierCubicResult joint =
      TIntersecting::FindNearestPointOnBezierCubicMargin(candidate, P3, 0, 1, aMargin, {});
  if (!joint.Found) return aBest;
  // Cannot win: spare the two further searches.
  if (aBest.Ok && joint.Distance > aBest.Error) return aBest;
  const TBezierCubic first{P0, P1, P2, P3};
  const TBezierCubic second{P3, P4, P5, P6};
  // The first curve's result is handed to the second search, so one result answers for both.
  auto toGiven = [&](double t) {
    const TCoordinatePoint p = CubicPointAt(candidate, t);
    const TNearestPointOnBezierCubicResult r = TIntersecting::FindNearestPointOnBezierCubicMargin(first, p, 0, 1, aMargin, {});
    return TIntersecting::FindNearestPointOnBezierCubicMargin(second, p, 0, 1, aMargin, r);
  };
  const TNearestPointOnBezierCubicResult quarter = toGiven(0.25);
  const TNearestPointOnBezierCubicResult threeQuarters = toGiven(0.75);
  if (!quarter.Found || !threeQuarters.Found) return aBest;
  // The worst of the three samples counts, so a good fit at the joint cannot hide a bulge beside
  // it.
  const double error = std::max({joint.Distance, quarter.Distance, threeQuarters.Distance});
  if (aBest.Ok && error > aBest.Error) return aBest;
  return {true, error, aControl1, aControl2};
}

TJoinBezierCubicResult JoinCubics(const TCoordinatePoint& P0, const TCoordinatePoint& P1, const TCoordinatePoint& P2,
                                  const TCoordinatePoint& P3, const TCoordinatePoint& P4, const TCoordinatePoint& P5,
                                  const TCoordinatePoint& P6, bool aAllowExtremes, double aMargin) {
  const double before = CoordinateDistance(P2, P3);
  const double after = CoordinateDistance(P3, P4);
  if (!(before > 0 && after > 0)) return {};
  const double r = after / before;
  TCoordinatePoint c1{(1 + r) * P1.X - r * P0.X, (1 + r) * P1.Y - r * P0.Y};
  TCoordinatePoint c2{((1 + r) * P5.X - P6.X) / r, ((1 + r) * P5.Y - P6.Y) / r};
  // The controls move only along these outer handles, which keeps the end tangents. A handle
  // without length leaves its control where it is.
  const TCoordinatePoint d1 = P1.Subtract(P0);
  const TCoordinatePoint d2 = P5.Subtract(P6);
  const double margin = 2 * aMargin;
  auto score = [&](const TCoordinatePoint& a, const TCoordinatePoint& b, const TJoinBezierCubicResult& best) {
    return GetJoinBezierCubicErrorInfo(P0, P1, P2, P3, P4, P5, P6, a, b, aAllowExtremes, margin, best);
  };
  auto errorOf = [](const TJoinBezierCubicResult& res) {
    // Infinity makes the first accepted candidate count as a full gain: finite / infinity is 0, so
    // the step is kept.
    return res.Ok ? res.Error : std::numeric_limits<double>::infinity();
  };
  // The estimate itself is the first candidate: for two halves of one curve
  // it is already exact.
  TJoinBezierCubicResult best = score(c1, c2, {});
  // The step is a fraction of the outer handle: 0.1 of a 50-unit handle moves a control by 5.
  // Seven halvings bring it to 0.00078 and end the search, so if nothing is ever accepted, 57
  // candidates are scored.
  double u = 0.1;
  do {
    const double errorBefore = errorOf(best);
    const TCoordinatePoint s1{u * d1.X, u * d1.Y};
    const TCoordinatePoint s2{u * d2.X, u * d2.Y};
    // The eight neighbours of the present pair, all built before scoring, so a better one found
    // midway does not shift the rest.
    const TCoordinatePoint candidates[8][2] = {
        {c1.Add(s1), c2},          {c1.Subtract(s1), c2},          {c1, c2.Add(s2)},
        {c1, c2.Subtract(s2)},     {c1.Add(s1), c2.Add(s2)},       {c1.Subtract(s1), c2.Add(s2)},
        {c1.Add(s1), c2.Subtract(s2)}, {c1.Subtract(s1), c2.Subtract(s2)}};
    for (const auto& candidate : candidates) best = score(candidate[0], candidate[1], best);
    if (best.Ok) {
      c1 = best.Control1;
      c2 = best.Control2;
    }
    // No gain, or nothing accepted yet: search closer.
    const double errorAfter = errorOf(best);
    // A gain under 1% also halves the step: 4.0 to 3.98 does, 4.0 to 3.0 does not. The negation
    // catches 0 / 0 too.
    if (!best.Ok || !(errorAfter / errorBefore <= 0.99)) u /= 2;
  } while (!(u < 0.001 || errorOf(best) < 0.1));
  return best;
}

}  // namespace qm
