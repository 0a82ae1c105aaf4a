#pragma once
// On-curve points at curve extremes, inflections of cubic curves and the
// splitting of a curve at a parameter. Fonts need nodes at the horizontal and
// vertical extremes (rasterizers and hinting rely on them); the direction and
// inside tests need curves that are monotonic in X and Y.
#include "fontdata/fontdata.geometry.h"
#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.h"

namespace qm {

class TCoordinateList;

// Rebuilds the contour with on-curve points at its curve extremes: all of them
// when Local is set, else only those outside TheVisualGlyphBoundingBox. False
// when none was found (the contour is unchanged). With PerformMethod the
// contour takes the rebuilt points (fresh node ids, no flags); otherwise it
// is left as it is. TheIntersectingPoints, when given, receives each extreme
// once. aRound compares implied points with the neighbouring segment rounded.
bool InsertOnCurveExtremePoints(TContour& aContour, bool PerformMethod, TCoordinateList* TheIntersectingPoints,
                                bool Local, bool aRound, const TDoubleRect& TheVisualGlyphBoundingBox);

// The first cubic segment with an inflection: its first point's index and
// the parameter; Found is false when there is none.
TInflectionItem FindFirstInflection(const TContour& aContour);
// Splits the cubic segment that starts at Index at T into two cubics, the end
// nodes keeping their node ids. Does nothing unless the item was found, T
// lies inside the curve and the points there form a cubic segment.
void SplitCubicCurve(TContour& aContour, const TInflectionItem& aInflectionItem);

// Splits the first segment (points 0, 1, 2) at TheT when it is a quadratic
// on, off, on and 0.001 <= TheT <= 0.999. Fewer than three points raise
// EListError.
void AddPoint(TContour& aContour, double TheT);

}  // namespace qm
