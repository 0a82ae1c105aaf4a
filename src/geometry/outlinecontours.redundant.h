#pragma once
// Points that do not change a contour's shape: points on a straight run
// between two on-curve points (redundant), control points that overshoot
// their line or lines that run back into a curve's tangent (suspicious), and
// coincident points that make a TrueType curve degenerate (duplicate knots).
// Found points are reported as (contour index, point index) pairs.
#include "geometry/outlinecontours.h"

namespace qm {

class TPointSelection;

// Adds the redundant points to aRedundantPoints and the suspicious ones to
// aSuspiciousPoints (either may be null). True when a redundant point was
// found; false for fewer than three points. A point off the straight line by
// less than 0.01 is always redundant; farther off only when the diagonal of
// its kind is allowed and it lies within that kind's maximum distance.
bool CheckRedundantPoints(const TContour& aContour, int TheContourIndex, TPointSelection* aRedundantPoints,
                          TPointSelection* aSuspiciousPoints, bool AllowOnCurveDiagonals,
                          bool AllowOffCurveDiagonals, double TheMaximumRedundantOnCurvePointDistance,
                          double TheMaximumRedundantOffCurvePointDistance);

// Deletes what CheckRedundantPoints finds (never the last point): both
// diagonals allowed within the given distances.
bool DeleteRedundantPoints(TContour& aContour, double aMaximumRedundantOnCurvePointDistance,
                           double aMaximumRedundantOffCurvePointDistance);
// The same with the two diagonal switches given.
bool RemoveRedundantPoints(TContour& aContour, bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                           double TheMaximumRedundantOnCurvePointDistance,
                           double TheMaximumRedundantOffCurvePointDistance);

// Adds (aElementIndex, index) of every point that forms a duplicate knot;
// quadratic contours of more than two points only.
void CheckDuplicateKnots(const TContour& aContour, int aElementIndex, TPointSelection* aDuplicateKnots);
// Repairs the duplicate knots of a quadratic contour of more than two points
// without changing its shape; true when something changed.
bool FixDuplicateKnots(TContour& aContour);

}  // namespace qm
