/*
 * Compares two contours by on-curve pattern or by curve kind, ignoring coordinates.
 */
#include "geometry/outlinecontours.compare.h"

namespace qm {

bool CompatibleNodes(const TContour& aContour, const TContour& aOther) {
  // Equal counts keep every index below valid in both contours.
  if (aContour.Count() != aOther.Count()) return false;
  for (int i = 0; i < aContour.Count(); ++i)
    if (aContour.Items(i)->OnCurve != aOther.Items(i)->OnCurve) return false;
  return true;
}

bool CompatibleFlavour(const TContour& aContour, const TContour& aOther) {
  return aContour.BezierCurve() == aOther.BezierCurve();
}

}  // namespace qm
