#pragma once
// The small routines that stroke expansion shares: line intersection, vectors
// and the curve kind of a merge contour; the stroke attributes themselves are
// the path's (outline/strokeattrs.h).
#include <cmath>
#include <cstdint>

#include "outline/strokeattrs.h"
#include "overlap/merge.model.h"

namespace qm {

// Where the line through A along DirA meets the line through B along DirB
// (directions of any length); false for parallel or coincident lines.
bool IntersectLines(const merge::TMergePoint& A, const merge::TMergePoint& DirA, const merge::TMergePoint& B,
                    const merge::TMergePoint& DirB, merge::TMergePoint& X);

// A point taken as a vector: its length, the dot product, and the unit vector
// along it ((0, 0) for one shorter than 1e-12).
inline double VectorLength(const merge::TMergePoint& V) { return std::hypot(V.X, V.Y); }
inline double VectorDot(const merge::TMergePoint& A, const merge::TMergePoint& B) { return A.X * B.X + A.Y * B.Y; }
inline merge::TMergePoint UnitVector(const merge::TMergePoint& V) {
  const double l = VectorLength(V);
  return l > 1e-12 ? V * (1.0 / l) : merge::TMergePoint{0, 0};
}

// 2 when any segment is cubic, else 1 when any is quadratic, else 0 (also
// for a null contour).
int ContourCurveKind(const merge::TContour* Contour);

}  // namespace qm
