#pragma once
// Matching a contour with its counterpart in another master: whether their
// steps turn alike, which start point and direction of the other contour
// best fit this one (and how well), and the summed point distance of a
// given pairing. The contour list's compatibility check builds its start,
// direction and swap recommendations on these.
#include "fontdata/fontdata.geometry.h"
#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.h"

namespace qm {

// The same point count, and fewer than a sixth of the steps (from each point
// to the next) turned by about a right angle (within 15 degrees) between the
// two contours.
bool CompatibleAngles(const TContour& aContour, const TContour& aOther);

// The start index and direction of aOther under which its points best match
// this contour's (both centred on the mean of their points), with the score
// of that pairing (lower is better). Not Valid for different or zero point
// counts, a visual box narrower or lower than 1.5, or when no pairing
// matches the on/off-curve pattern. On equal scores the same direction and
// the earlier start win.
TComparedContours CompareEx(const TContour& aContour, const TContour& aOther);

// The summed distance of the points of A and B, paired by aCompared's start
// and direction, after moving A by -aOffsetA and B by -aOffsetB; -1 when A
// is empty or the counts differ.
double CompareContoursWithOffset(const TComparedContours& aCompared, const TContour& aContourA,
                                 const TContour& aContourB, const TCoordinatePoint& aOffsetA,
                                 const TCoordinatePoint& aOffsetB);

}  // namespace qm
