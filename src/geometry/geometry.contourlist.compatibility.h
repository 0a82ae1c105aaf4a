#pragma once
// Between two compatible outlines (the same glyph in two masters): contours
// whose start point or direction differs, and contours that would match
// another contour of the other outline better (swapped between masters).
#include "fontdata/fontdata.types.h"
#include "geometry/geometry.contourlist.h"

namespace qm {

// Writes RecommendedStartPoint, RecommendedChangeDirection and
// RecommendedSwap on every contour of aContours (all reset first) and
// answers the most serious kind found: swapped, else direction, else start,
// else the empty set. aOther must hold at least as many contours (EListError
// otherwise).
TInterpolationIssuesExtended CompatibleExtended(TOutlineContours& aContours, const TOutlineContours& aOther);

}  // namespace qm
