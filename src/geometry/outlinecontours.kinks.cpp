/*
 * Measures how a contour bends at a node and how long its two arms are, and computes a node
 * position with a wanted arm ratio. The public functions share one gate, which checks that the
 * node is a candidate and that neither arm is collapsed before the arms are used. Nothing here
 * changes the contour.
 */
#include "geometry/outlinecontours.kinks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/outlinecontours.conversion.h"

namespace qm {

namespace {

// Stands for a ratio whose divisor is practically zero.
constexpr double kMaxDouble = std::numeric_limits<double>::max();
constexpr double kRadToDeg = 57.29577951308232;

bool ArmCollapsed(const TCoordinatePoint& A, const TCoordinatePoint& B) { return CoordinateDistance(A, B) <= 0.01; }

double ArmRatio(const TCoordinatePoint& P, const TCoordinatePoint& N, const TCoordinatePoint& Q) {
  const double after = CoordinateDistance(N, Q);
  return after <= 1e-6 ? kMaxDouble : CoordinateDistance(P, N) / after;
}

// Unlike ArmRatio this ignores direction: arms of 10 and 30 give 3 either way round, where
// ArmRatio gives 1/3 or 3.
double ArmRatioMaxMin(const TCoordinatePoint& P, const TCoordinatePoint& N, const TCoordinatePoint& Q) {
  const double a = CoordinateDistance(P, N);
  const double b = CoordinateDistance(N, Q);
  const double lo = std::min(a, b);
  return lo <= 1e-6 ? kMaxDouble : std::max(a, b) / lo;
}

struct TArms {
  TCoordinatePoint P, N, Q;
};

// The index must be valid, as the points are dereferenced unchecked; callers test that first.
TArms ArmsAt(const TContour& aContour, int aIndex) {
  return {aContour.PointBefore(aIndex)->Coordinate, aContour.Items(aIndex)->Coordinate,
          aContour.PointAfter(aIndex)->Coordinate};
}

bool CandidateWithArms(const TContour& aContour, int aIndex, TArms& aArms) {
  if (!KinkIsSmoothOnCurveCandidate(aContour, aIndex)) return false;
  aArms = ArmsAt(aContour, aIndex);
  return !ArmCollapsed(aArms.P, aArms.N) && !ArmCollapsed(aArms.N, aArms.Q);
}

}  // namespace

double AngleBetweenSegments(const TCoordinatePoint& p1, const TCoordinatePoint& p2, const TCoordinatePoint& p3) {
  const TCoordinatePoint a = p2.Subtract(p1);
  const TCoordinatePoint b = p3.Subtract(p2);
  const double la = std::hypot(a.X, a.Y);
  const double lb = std::hypot(b.X, b.Y);
  if (la <= 1e-6 || lb <= 1e-6) return 0;
  // Rounding can push the cosine just past 1, where acos gives NaN; hence the clamp.
  return std::acos(std::clamp((a.X * b.X + a.Y * b.Y) / (la * lb), -1.0, 1.0));
}

bool KinkIsEndpoint(const TContour& aContour, int aIndex) {
  return !aContour.Closed() && (aIndex == 0 || aIndex == aContour.Count() - 1);
}

bool KinkIsSmoothOnCurveCandidate(const TContour& aContour, int aIndex) {
  if (!aContour.ValidIndex(aIndex) || aContour.Count() < 3 || KinkIsEndpoint(aContour, aIndex)) return false;
  const TPointInfo info = GetPointInfo(aContour, aIndex);
  if (!info.OnCurve) return false;
  if (info.IsSmooth) return true;
  const TArms arms = ArmsAt(aContour, aIndex);
  // A collapsed arm gives angle 0 and so passes here; CandidateWithArms rejects it afterwards.
  return AngleBetweenSegments(arms.P, arms.N, arms.Q) * kRadToDeg < kKinkSmoothBendLimit;
}

bool KinkHasCollapsedImmediateArm(const TContour& aContour, int aIndex) {
  TArms arms;
  return !CandidateWithArms(aContour, aIndex, arms);
}

bool KinkLocalCandidateAt(const TContour& aContour, int aIndex) {
  TArms arms;
  if (!CandidateWithArms(aContour, aIndex, arms)) return false;
  if (std::max(CoordinateDistance(arms.P, arms.N), CoordinateDistance(arms.N, arms.Q)) <= 1) return false;
  const double bend = AngleBetweenSegments(arms.P, arms.N, arms.Q) * kRadToDeg;
  const double ratio = ArmRatioMaxMin(arms.P, arms.N, arms.Q);
  // A bend of 5 degrees counts with arms of 80 and 10 (ratio 8), but not with 40 and 10.
  return bend >= 10 || (bend >= 4 && ratio >= 8) || (bend >= 2 && ratio >= 16);
}

bool KinkTryGetDirectionalRatioAt(const TContour& aContour, int aIndex, double& aRatio) {
  aRatio = 0;
  TArms arms;
  if (!CandidateWithArms(aContour, aIndex, arms)) return false;
  aRatio = ArmRatio(arms.P, arms.N, arms.Q);
  return aRatio > 1e-6 && aRatio < kMaxDouble / 2;
}

bool KinkTryGetAdjustedNodeCoordinate(const TContour& aContour, int aIndex, double aTargetRatio, double aStrength,
                                      TCoordinatePoint& aNewCoordinate) {
  TArms arms;
  // Written as a negated comparison so that a NaN ratio is refused too.
  if (!CandidateWithArms(aContour, aIndex, arms) || !(aTargetRatio > 1e-6)) return false;
  // Ratio 3 gives u = 0.75: with P (0,0) and Q (100,0) the target is (75,0), arms 75 and 25. From
  // N (50,10), strength 0.5 then leads to (62.5,5).
  const double u = std::clamp(aTargetRatio / (aTargetRatio + 1), 1e-6, 0.999999);
  const TCoordinatePoint target{arms.P.X + (arms.Q.X - arms.P.X) * u, arms.P.Y + (arms.Q.Y - arms.P.Y) * u};
  const double s = std::clamp(aStrength, 0.0, 1.0);
  aNewCoordinate = {arms.N.X + (target.X - arms.N.X) * s, arms.N.Y + (target.Y - arms.N.Y) * s};
  // aNewCoordinate is already written when this test fails, so use it only on true.
  return !ArmCollapsed(aNewCoordinate, arms.P) && !ArmCollapsed(aNewCoordinate, arms.Q);
}

}  // namespace qm
