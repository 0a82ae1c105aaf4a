#include "geometry/outlinecontours.visitors.h"

#include <cmath>

#include "geometry/coordinatelist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.pointselection.h"

namespace qm {

namespace {
// The point before the crossing, the crossing and the point after it along
// the segment's path; false for a crossing inside a curve.
bool CrossArea(const TCoordinatePoint& aCross, const TContourSegment& aSegment, TCrossArea& aArea) {
  switch (aSegment.SegmentType) {
    case TSegmentType::stLine:
      if (aSegment.PointIsFirst(aCross))
        aArea = {aSegment.GetPrevSegment().PointCloseToEnd(), aCross, aSegment.Point2()};
      else if (aSegment.PointIsLast(aCross))
        aArea = {aSegment.PointCloseToEnd(), aCross, aSegment.GetNextSegment().PointCloseToStart()};
      else
        aArea = {aSegment.Point1(), aCross, aSegment.Point2()};
      return true;
    case TSegmentType::stQuadratic:
    case TSegmentType::stCubic:
      if (aSegment.PointIsFirst(aCross)) {
        aArea = {aSegment.GetPrevSegment().PointCloseToEnd(), aCross, aSegment.PointCloseToStart()};
        return true;
      }
      if (aSegment.PointIsLast(aCross)) {
        aArea = {aSegment.PointCloseToEnd(), aCross, aSegment.GetNextSegment().PointCloseToStart()};
        return true;
      }
      return false;
    default:
      return false;
  }
}
}  // namespace

void TContourIterationIntersecting::ProcessMatch(const TCoordinatePoint& aCrossPoint,
                                                 const TContourSegment& aSegment1,
                                                 const TContourSegment& aSegment2) {
  TCrossArea area1, area2;
  const bool built1 = CrossArea(aCrossPoint, aSegment1, area1);
  const bool built2 = CrossArea(aCrossPoint, aSegment2, area2);
  if (built1 && built2 && TIntersecting::TouchingCrossAreas(area1, area2)) {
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
    if (d <= -180)
      d += 360;
    else if (d > 180)
      d -= 360;
    if (std::abs(d) < 179.95) ContourAngle += d;
  }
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
