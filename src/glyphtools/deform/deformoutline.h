#pragma once
// Carrying a layer outline into the deformation model and back. Virtual
// points are left out and contours of fewer than two points are skipped;
// each node keeps the index of its source point, so writing back touches
// only the points that were copied.
#include <memory>
#include <vector>

#include "glyphtools/deform/deformgeometry.h"

namespace qm {
class TContour;
class TOutlineBase;
}  // namespace qm

namespace qm::deform {

// Null, with aContours empty, when no contour qualifies. aContours receives
// the source contour of each deform contour, in order.
std::unique_ptr<TDeformGlyph> DeformGlyphFromOutlineWithContours(TOutlineBase& aOutline,
                                                                 std::vector<TContour*>& aContours);
std::unique_ptr<TDeformGlyph> DeformGlyphFromOutline(TOutlineBase& aOutline);
// Writes node positions into the points they came from; flags stay.
void ApplyDeformGlyphToContours(const TDeformGlyph& aGlyph, const std::vector<TContour*>& aContours);

}  // namespace qm::deform
