#pragma once
// Changing the stroke weight of a contour by moving every edge sideways, with
// separate amounts across vertical and horizontal edges, and retracing a
// contour so that the path runs forward and back over itself.
#include "geometry/outlinecontours.h"

namespace qm {

// Moves the edges outward by SizeX across vertical and SizeY across
// horizontal edges (inward for negative sizes). Nodes move to the crossing of
// their two offset edges; a miter that gets too long is cut into two bevel
// points, and a bevel whose neighbouring edges cross is replaced by that
// crossing. A quadratic contour keeps its implied on-curve points implied.
// The points are new (fresh node ids, no flags); the start point stays first.
void ChangeThickness(TContour& aContour, int SizeX, int SizeY);

// Contours of more than two points. An open path gets copies of its inner
// points in reverse (A B C D becomes A B C D C B); a closed ring a copy of
// its first point and then of the others in reverse (A B C becomes
// A B C A C B). A cubic path that starts (or, open, ends) off-curve is left
// alone. The copies keep their node ids and flags.
void PerformDoubleStroke(TContour& aContour);

}  // namespace qm
