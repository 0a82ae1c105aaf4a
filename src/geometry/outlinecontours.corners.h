#pragma once
// Open corners: the two edges that meet at a node run a little past each
// other, so the outline crosses itself in a small loop outside the corner.
// Telling corner nodes from smooth ones, opening marked corners, and closing
// small open-corner loops of cubic contours again (the crossing becomes the
// node).
#include "geometry/outlinecontours.h"

namespace qm {

// An on-curve node whose neighbours (a neighbour within 0.5 of it skipped
// once) do not make it smooth; also a node that still coincides with a
// neighbour. False for an off-curve point, an index outside the contour and
// contours of fewer than three points.
bool IsCornerNode(const TContour& aContour, int aIndex);

// Opens every node flagged ttpfExtendCorners: the node is doubled, the first
// copy (ttpfCornerStart) pushed on along the arriving edge, the second
// (ttpfCornerEnd) back along the leaving edge, 40 units for straight edges
// and about 50 for curves. The flag is cleared on every point. The two end
// points of an open contour have no corner and are only unflagged.
void ExtendCorners(TContour& aContour);
// One node; aIndex must name a point of the contour.
void ExtendCornerAt(TContour& aContour, int aIndex);

// Cuts out the loops where a short straight leg joins two curves or lines
// that cross within aMaxLeg of it; true when at least one was removed. Only
// closed cubic contours of at least four points with aMaxLeg > 0.5 are
// processed; at most 64 loops are removed in one call.
bool RemoveOpenCornerLoops(TContour& aContour, double aMaxLeg);
bool RemoveOneOpenCornerLoop(TContour& aContour, double aMaxLeg);
// Whether RemoveOpenCornerLoops would remove one, without changing the contour.
bool HasOpenCornerLoops(const TContour& aContour, double aMaxLeg);

}  // namespace qm
