/*
 * Intersects lines for the miter joins and finds the highest curve kind in a contour.
 */
#include "overlap/strokeexpand.types.h"

#include <cmath>

namespace qm {

bool IntersectLines(const merge::TMergePoint& A, const merge::TMergePoint& DirA, const merge::TMergePoint& B,
                    const merge::TMergePoint& DirB, merge::TMergePoint& X) {
  const double c = DirA.X * DirB.Y - DirA.Y * DirB.X;
  if (std::fabs(c) < 1e-12) return false;
  const merge::TMergePoint w = B - A;
  // Through (0, 0) along (1, 0) and (10, 5) along (0, 1), c is 1 and s is 10, giving X = (10, 0).
  // On a false return X is left untouched.
  const double s = (w.X * DirB.Y - w.Y * DirB.X) / c;
  X = A + DirA * s;
  return true;
}

int ContourCurveKind(const merge::TContour* Contour) {
  if (Contour == nullptr) return 0;
  int kind = 0;
  for (const merge::TCurveSegment& s : Contour->Segments()) {
    if (s.Kind == merge::TSegmentKind::skCubic) return 2;
    if (s.Kind == merge::TSegmentKind::skQuadratic) kind = 1;
  }
  return kind;
}

}  // namespace qm
