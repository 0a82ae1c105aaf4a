/*
 * Records what a contour walk finds: crossings, suspicious points, the summed turn of the path and
 * its extremes. Flags and counters are kept even when no result list is given, so a walk can serve
 * just to test or count.
 */
#include "geometry/outlinecontours.visitors.h"

#include <cmath>

#include "geometry/coordinatelist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.pointselection.h"

namespace qm {

void TContourIterationIntersecting::ProcessMatch(const TCoordinatePoint& aCrossPoint,
                                                 const TContourSegment& aSegment1,
                                                 const TContourSegment& aSegment2) {
  if (aSegment1.OnlyTouches(aCrossPoint, aSegment2)) {
    if (TouchingPoints != nullptr) TouchingPoints->AddCoordinateUnique(aCrossPoint);
    return;
  }
  Intersecting = true;
  if (TheIntersectingPoints != nullptr) TheIntersectingPoints->AddCoordinateUnique(aCrossPoint);
}

void TContourIterationCheckRedundantPointsCubic::SetSuspiciousPoint(int aIndex) {
  ++SuspiciousPointCount;
  if (SuspiciousPoints != nullptr) SuspiciousPoints->AddSelection(ContourIndex, aIndex);
}

void TContourIterationContourDirection::AddAngle(double aAngle) {
  if (Done) return;
  if (!FirstAngle) {
    double d = aAngle - PreviousAngle;
    // From 170 to -170 the raw difference is -340, which becomes a turn of 20.
    if (d <= -180)
      d += 360;
    else if (d > 180)
      d -= 360;
    if (std::abs(d) < 179.95) ContourAngle += d;
  }
  // A skipped reversal still becomes the new reference. The call made with LastAngle set is
  // counted before Done shuts out later ones.
  FirstAngle = false;
  PreviousAngle = aAngle;
  if (LastAngle) Done = true;
}

void TContourIterationExtremes::AddToExtremeList(const TCoordinatePoint& aPoint) {
  ++ExtremesCount;
  if (ExtremePoints != nullptr) ExtremePoints->AddCoordinateUnique(aPoint);
}

void TContourIterationExtremes::PerformAddToContour(const TCoordinatePoint& aPoint, bool OnCurve) {
  if (PerformMethod) Contour->AddNewCoordinatePoint(aPoint, OnCurve, {});
}

}  // namespace qm
