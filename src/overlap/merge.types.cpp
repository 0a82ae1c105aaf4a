/*
 * Computes the axis-aligned boxes and the point and line distances for the merge engine; Include
 * and Inflate change the rectangle they are called on, the rest only return a value.
 */
#include "overlap/merge.types.h"

#include <algorithm>

namespace qm::merge {

TMergeRect TMergeRect::FromPoints(const TMergePoint& P1, const TMergePoint& P2) {
  return TMergeRect{std::min(P1.X, P2.X), std::min(P1.Y, P2.Y), std::max(P1.X, P2.X), std::max(P1.Y, P2.Y)};
}

void TMergeRect::Include(const TMergePoint& P) {
  // One point gives a rectangle of zero size that no longer counts as empty, since IsEmpty
  // compares with a strict greater-than.
  if (IsEmpty()) {
    Left = Right = P.X;
    Top = Bottom = P.Y;
    return;
  }
  Left = std::min(Left, P.X);
  Top = std::min(Top, P.Y);
  Right = std::max(Right, P.X);
  Bottom = std::max(Bottom, P.Y);
}

void TMergeRect::Inflate(double Delta) {
  // A negative Delta can turn a rectangle empty: width 4 with Delta -3 leaves Left 2 beyond Right.
  if (IsEmpty()) return;
  Left -= Delta;
  Top -= Delta;
  Right += Delta;
  Bottom += Delta;
}

bool TMergeRect::Intersects(const TMergeRect& R) const {
  if (IsEmpty() || R.IsEmpty()) return false;
  return !(R.Left > Right || R.Right < Left || R.Top > Bottom || R.Bottom < Top);
}

double DistanceSqr(const TMergePoint& A, const TMergePoint& B) {
  const double dx = A.X - B.X;
  const double dy = A.Y - B.Y;
  return dx * dx + dy * dy;
}

double Distance(const TMergePoint& A, const TMergePoint& B) { return std::sqrt(DistanceSqr(A, B)); }

bool SamePoint(const TMergePoint& A, const TMergePoint& B, double Epsilon) {
  return SameValueEps(A.X, B.X, Epsilon) && SameValueEps(A.Y, B.Y, Epsilon);
}

double DistanceToLine(const TMergePoint& P, const TMergePoint& A, const TMergePoint& B) {
  const TMergePoint d = B - A;
  const double lenSqr = d.X * d.X + d.Y * d.Y;
  if (lenSqr <= 1e-30) return Distance(P, A);
  const TMergePoint w = P - A;
  // The cross product is the parallelogram's area; divided by its base it gives the height.
  return std::fabs(d.X * w.Y - d.Y * w.X) / std::sqrt(lenSqr);
}

TMergePoint LerpPoint(const TMergePoint& A, const TMergePoint& B, double T) { return A * (1.0 - T) + B * T; }

}  // namespace qm::merge
