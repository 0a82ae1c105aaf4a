/*
 * Answers the anchor placer's measuring questions by passing Measure a pointer to the matching
 * TOutlineBase query, the line to look along and the axis to read back.
 */
#include "glyphtools/anchors/placeinput.h"

#include "outline/outlinebase.h"

namespace qm {

namespace {

using TProbeCall = bool (TOutlineBase::*)(double, TCoordinatePoint&) const;

// aAt is a y when aTakeY is false and an x when it is true; the answer is the other coordinate of
// the point found.
bool Measure(const TOutlineBase* aOutline, TProbeCall aCall, double aAt, bool aTakeY, double& aValue) {
  aValue = 0;
  if (aOutline == nullptr) return false;
  TCoordinatePoint point;
  if (!(aOutline->*aCall)(aAt, point)) return false;
  aValue = aTakeY ? point.Y : point.X;
  return true;
}

}  // namespace

bool TSAOutlineProbe::MostLeftX(double aY, double& aX) const {
  return Measure(fOutline, &TOutlineBase::HasPointOnOutlineMostLeft, aY, false, aX);
}

bool TSAOutlineProbe::MostRightX(double aY, double& aX) const {
  return Measure(fOutline, &TOutlineBase::HasPointOnOutlineMostRight, aY, false, aX);
}

bool TSAOutlineProbe::CenterLeftX(double aY, double& aX) const {
  return Measure(fOutline, &TOutlineBase::HasPointOnCenterLeftStem, aY, false, aX);
}

bool TSAOutlineProbe::VertTopY(double aX, double& aY) const {
  return Measure(fOutline, &TOutlineBase::HasPointOnOutlineMostTop, aX, true, aY);
}

}  // namespace qm
