#pragma once
// Whole-outline operations on a contour list: converting every contour to one
// curve kind, removing redundant points, the gap between one contour and the
// others, and whether two outlines (two masters) can be interpolated.
#include "fontdata/fontdata.types.h"
#include "geometry/geometry.contourlist.h"

namespace qm {

// Converts every contour of another curve kind; the others stay untouched.
void SetAllBezierCurves(TOutlineContours& aContours, TBezierCurve aBezierCurve, double aTolerance);
// Runs over every contour; true when at least one changed.
bool RemoveRedundantPoints(TOutlineContours& aContours, bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                           double TheMaximumRedundantOnCurvePointDistance,
                           double TheMaximumRedundantOffCurvePointDistance);
// The smallest distance from contour aIndex to any other contour; -1 when
// there is no other or none could be measured. An index outside the list
// raises EListError when another contour exists.
double CalculateMinDistanceBetweenContours(const TOutlineContours& aContours, int aIndex);
// The first kind of difference found, pass by pass: contour count, point
// counts, on/off pattern, curve kinds, closed flags; empty when compatible.
TInterpolationIssues Compatible(const TOutlineContours& aContours, const TOutlineContours& aOther);

}  // namespace qm
