#pragma once
// Whether two contours (the same contour in two masters) have the same point
// structure, as interpolation needs.
#include "geometry/outlinecontours.h"

namespace qm {

// The same point count and, index by index, the same on-curve flag.
bool CompatibleNodes(const TContour& aContour, const TContour& aOther);
// The same curve kind; the points are not looked at.
bool CompatibleFlavour(const TContour& aContour, const TContour& aOther);

}  // namespace qm
