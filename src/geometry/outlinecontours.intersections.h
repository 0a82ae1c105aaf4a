#pragma once
// Whether two contours cross, whether a contour crosses itself, how close two
// contours come, and whether two contours are the same ring of points.
#include "fontdata/fontdata.geometry.h"
#include "geometry/outlinecontours.h"

namespace qm {

class TCoordinateList;

// True when the contours cross. Crossings go to aIntersectingPoints, places
// where they only touch to aTouchingPoints (each once; either may be null).
// Without aFindAllIntersections the walk stops after the first segment of
// this contour that crosses the other.
bool OverlapsWithContourInternaly(const TContour& aContour, const TContour& aOther, bool aFindAllIntersections,
                                  TCoordinateList* aIntersectingPoints, TCoordinateList* aTouchingPoints);
bool SelfIntersecting(const TContour& aContour, TCoordinateList* aIntersectingPoints);

// The smallest distance between the vertices of the two contours flattened to
// integer polygons; -1 unless each flattens to exactly one polygon.
double DistanceBetweenContours(const TContour& aContour, const TContour& TheContour);

// The same curve kind and the same ring of points (rounded coordinates and
// on-curve flags), from any start and in either direction.
bool Equals(const TContour& aContour, const TContour& OtherContour);
// Two on-curve points that are not neighbours share a rounded coordinate;
// each such coordinate goes to TheIntersectingPoints once.
bool EqualCoordinates(const TContour& aContour, TCoordinateList* TheIntersectingPoints);
// More than one point, first and last on-curve at the same coordinate.
bool EqualFirstLastOn(const TContour& aContour);
// Some point has the coordinate after rounding both (and is on-curve when
// OnCurveOnly).
bool CoordinateExists(const TContour& aContour, const TCoordinatePoint& TheCoordinate, bool OnCurveOnly);

}  // namespace qm
