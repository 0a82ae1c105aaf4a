#pragma once
// What the glyph editor asks a contour about a mouse position: inside it, on
// its outline within a margin, on which segment; and the edits made there:
// splitting the segment under the mouse and dragging a segment by a point on
// it. The inside test is an even-odd ray test on a copy whose curves were cut
// at their extremes.
#include "fontdata/fontdata.geometry.h"
#include "geometry/outlinecontours.h"
#include "geometry/outlinecontours.visitors.h"

namespace qm {

class TIntegerList;

// Where Q lies relative to the horizontal line through the tested position P.
TPointLocation RayLocation(const TCoordinatePoint& P, const TCoordinatePoint& Q);

// Inside, or on the outline within aMargin.
bool PointInContour(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin);
// Inside by the even-odd rule; aMargin is not used. False for two points or
// fewer and outside the full box.
bool PointInContourInternally(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin);
// On the outline within aMargin.
bool PointOnOutline(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin);
// The first segment within aMargin, by the wrapped indices of its first and
// last point; both -1 on a miss.
bool SegmentAtPos(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin, int& aFirstIndex,
                  int& aLastIndex);
// Inserts an on-curve point where the segment under aPos is split, and gives
// its index; a miss leaves aPointIndex as it was.
bool SplitContourSegmentAtPos(TContour& aContour, const TCoordinatePoint& aPos, double aMargin, int& aPointIndex);
// Drags the segment under aPosStart so that it passes through aPosEnd; a
// straight segment becomes a curve. A hit right at a segment end is treated
// as one a little inside it, so the handles stay finite.
bool PerformSegmentMove(TContour& aContour, const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd,
                        double aMargin);
// Appends the index of every point in aRect (normalised, edges included).
bool PointsInRectangle(const TContour& aContour, TDoubleRect aRect, TIntegerList& aSelection);

}  // namespace qm
