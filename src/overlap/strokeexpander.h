#pragma once
// Turns a stroked path into the filled outline contours the pen covers.
#include <memory>

#include "fontdata/fontdata.types.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "overlap/merge.model.h"
#include "overlap/strokeexpand.types.h"

namespace qm {

class TStrokeExpander {
 public:
  // Appends the contours of the stroked path to aResult, of curve kind
  // aBezierCurve, in that kind's direction (outer boundaries clockwise for
  // quadratic contours, counter-clockwise for cubic ones). Nothing for a null contour or result, fewer than two
  // points, or a Width under 0.1. Errors of the merge engine pass on.
  static void Expand(const TContour* aContour, const TStrokeAttrs& aAttrs, TBezierCurve aBezierCurve,
                     TOutlineContours* aResult);
  // A round pen of aWidth with round caps.
  static void Expand(const TContour* aContour, double aWidth, TBezierCurve aBezierCurve, TOutlineContours* aResult);
};

// The path as a merge contour (Id 0, the path's closed flag); null when it
// gives no segment.
std::unique_ptr<merge::TContour> PathToMergeContour(const TContour& aContour);
// Null for a contour without segments. Quadratic results run the other way
// round than the merge contour (the TrueType direction).
std::unique_ptr<TContour> MergeContourToPath(const merge::TContour* aContour, TBezierCurve aBezierCurve);

}  // namespace qm
