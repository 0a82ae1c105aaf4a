/*
 * Applies single-contour routines to a whole outline, or to a pair of outlines, and condenses the
 * answers into one result. The two modifying functions visit every contour in list order, while
 * Compatible returns at the first difference it meets.
 */
#include "geometry/geometry.contourlist.ops.h"

#include "geometry/outlinecontours.compare.h"
#include "geometry/outlinecontours.conversion.h"
#include "geometry/outlinecontours.intersections.h"
#include "geometry/outlinecontours.redundant.h"

namespace qm {

void SetAllBezierCurves(TOutlineContours& aContours, TBezierCurve aBezierCurve, double aTolerance) {
  for (int i = 0; i < aContours.Count(); ++i) SetBezierCurve(aContours[i], aBezierCurve, aTolerance);
}

bool RemoveRedundantPoints(TOutlineContours& aContours, bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                           double TheMaximumRedundantOnCurvePointDistance,
                           double TheMaximumRedundantOffCurvePointDistance) {
  bool changed = false;
  // The call is made for each contour even after one has changed; the flag only records that it
  // happened.
  for (int i = 0; i < aContours.Count(); ++i)
    if (RemoveRedundantPoints(aContours[i], AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                              TheMaximumRedundantOnCurvePointDistance, TheMaximumRedundantOffCurvePointDistance))
      changed = true;
  return changed;
}

double CalculateMinDistanceBetweenContours(const TOutlineContours& aContours, int aIndex) {
  // A negative value means no distance yet, and negative answers from the measurement are skipped.
  // Answers of -1, 12 and 7 thus give 7.
  double best = -1;
  for (int j = 0; j < aContours.Count(); ++j) {
    if (j == aIndex) continue;
    const double d = DistanceBetweenContours(aContours[aIndex], aContours[j]);
    if (d >= 0 && (best < 0 || d < best)) best = d;
  }
  return best;
}

TInterpolationIssues Compatible(const TOutlineContours& aContours, const TOutlineContours& aOther) {
  using enum TLayerCompatibilityIssue;
  const int n = aContours.Count();
  // Equal counts are settled first because the later passes index both lists with the same i.
  if (n != aOther.Count()) return {lciOutlines};
  // Each pass covers all contours before the next begins, so a point count difference in the last
  // contour is reported ahead of a node type difference in the first.
  for (int i = 0; i < n; ++i)
    if (aContours[i].Count() != aOther[i].Count()) return {lciOutlines, lciOutlineContourMismatch};
  for (int i = 0; i < n; ++i)
    if (!CompatibleNodes(aContours[i], aOther[i])) return {lciOutlineNodeType};
  for (int i = 0; i < n; ++i)
    if (!CompatibleFlavour(aContours[i], aOther[i])) return {lciOutlines, lciOutlineContourFlavour};
  for (int i = 0; i < n; ++i)
    if (aContours[i].Closed() != aOther[i].Closed()) return {lciOutlines};
  return {};
}

}  // namespace qm
