#pragma once
// Which way a contour runs, how much it turns, the angle at a node, its
// length along the curves, the centre of its points and how many of its
// consecutive points differ.
//
// Angles are degrees; directions come from CoordinateAngleTo, which grows
// clockwise in the Y-up plane, so a clockwise contour turns by about +360.
// Quadratic contours run clockwise by convention, cubic ones counter-clockwise.
#include "fontdata/fontdata.geometry.h"
#include "geometry/outlinecontours.h"

namespace qm {

// The total turning angle over the segments; 0 for fewer than 3 points. A
// single curve that turns by more than 180 degrees is counted with the wrong
// sign, so callers measure contours whose curves were cut at their extremes.
double CalcContourAngleInternal(const TContour& aContour);
// From the turning angle of a copy cut at its curve extremes: clockwise for
// 180 or more, counter-clockwise for -180 or less, else cdUnknown.
TContourDirection ContourDirection(const TContour& aContour);
// Declines doubtful cases: cdNotCalculated unless the contour forms exactly one
// loop that turns by more than 30 degrees either way.
TContourDirection ContourDirectionSure(const TContour& aContour);
// The direction matches the convention of the contour's curve kind.
bool CommonDirection(const TContour& aContour);
// In [0, 360): 180 where the outline passes straight or smoothly, 90 for a
// right-angled turn to the right, 270 for one to the left; 0 at no segment.
double AngleAtIndex(const TContour& aContour, int aIndex);
// Both directions at the node within 10 degrees of horizontal, or both
// within 10 degrees of vertical.
bool AlmostHorizontalOrVerticalAtIndex(const TContour& aContour, int aIndex);
// Along the lines and curves, each segment once.
double CalcContourLength(const TContour& aContour);
// The mean of all points, on- and off-curve; (0, 0) when empty.
TCoordinatePoint CalcCenter(const TContour& aContour);
// Points whose coordinate differs from the point before (the first compared
// with the last); at least 1 for a non-empty contour.
int DiverseCount(const TContour& aContour);

}  // namespace qm
