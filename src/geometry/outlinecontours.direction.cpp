#include "geometry/outlinecontours.direction.h"

#include <cmath>

#include "geometry/contoursmsi.h"
#include "geometry/geometry.curves.h"
#include "geometry/outlinecontours.extremes.h"
#include "geometry/outlinecontours.visitors.h"

namespace qm {

namespace {

void ContourAngleSegment(const TContourSegment& s, void* aData, bool& /*Abort*/) {
  auto* visitor = static_cast<TContourIterationContourDirection*>(aData);
  const TContourSegment n = s.GetNextSegment();
  if (n.SegmentType == TSegmentType::stUndefined) return;
  // The turn of the tangent inside a curve, then the turn at the node after it.
  if (s.SegmentType == TSegmentType::stQuadratic || s.SegmentType == TSegmentType::stCubic)
    visitor->AddAngleComplete(ReverseAngleDelta(s.AngleAtStart(), s.AngleAtEnd()));
  visitor->AddAngleComplete(ReverseAngleDelta(s.AngleAtEnd(), n.AngleAtStart()));
}

void ContourLengthSegment(const TContourSegment& s, void* aData, bool& /*Abort*/) {
  auto* visitor = static_cast<TContourIterationContourLength*>(aData);
  switch (s.SegmentType) {
    case TSegmentType::stLine: visitor->ContourLength += CoordinateDistance(s.Point1(), s.Point2()); break;
    case TSegmentType::stQuadratic: visitor->ContourLength += QuadraticArcLength(s.ToBezierRecQuadratic()); break;
    case TSegmentType::stCubic: visitor->ContourLength += CubicArcLength(s.ToBezierRecCubic()); break;
    default: break;
  }
}

TContourDirection DirectionOfAngle(double aAngle) {
  if (aAngle >= 180) return TContourDirection::cdClockwise;
  if (aAngle <= -180) return TContourDirection::cdCounterClockwise;
  return TContourDirection::cdUnknown;
}

// The turning angle of a copy whose curves were cut at their extremes, where
// no single curve turns by more than 90 degrees.
double AngleWithExtremes(const TContour& aContour) {
  TContour copy(aContour.BezierCurve());
  copy.Assign(aContour);
  InsertOnCurveExtremePoints(copy, true, nullptr, true, false, TDoubleRect{});
  return CalcContourAngleInternal(copy);
}

// The two directions that meet at the node where the segment at aIndex
// starts: the incoming one, and the outgoing one reversed. False at no segment.
bool DirectionsAtIndex(const TContour& aContour, int aIndex, double& aIncoming, double& aOutgoingReversed) {
  if (aContour.IsEmpty()) return false;
  const TContourSegment s = aContour.SegmentAtIndex(aIndex);
  if (s.SegmentType == TSegmentType::stUndefined || s.SegmentType == TSegmentType::stPoint) return false;
  const TContourSegment p = s.GetPrevSegment();
  aOutgoingReversed = CoordinateAngleTo(s.Point2(), s.Point1());
  aIncoming = CoordinateAngleTo(p.PointBeforeLast(), p.LastPoint());
  return true;
}

double NormalizedAbove(double aAngle) {
  if (aAngle < -45) aAngle += 360;
  if (aAngle > 315) aAngle -= 360;
  return aAngle;
}

bool Near(double aAngle, double aTarget) { return std::abs(aAngle - aTarget) < 10; }

}  // namespace

double CalcContourAngleInternal(const TContour& aContour) {
  if (aContour.Count() < 3) return 0;
  TContourIterationContourDirection visitor;
  visitor.Init();
  aContour.IterateSegments(ContourAngleSegment, &visitor);
  return visitor.ContourAngle;
}

TContourDirection ContourDirection(const TContour& aContour) {
  TContour copy(aContour.BezierCurve());
  copy.Assign(aContour);
  InsertOnCurveExtremePoints(copy, true, nullptr, true, false, TDoubleRect{});
  // Through the engine, as the direction of engine contours is measured: a
  // quadratic contour loses coincident neighbouring points on the way.
  TContourMSIList list;
  TContourMSI* engineContour = list.Add(copy);
  return DirectionOfAngle(engineContour->CalcContourAngle());
}

TContourDirection ContourDirectionSure(const TContour& aContour) {
  TContourMSIList list;
  list.Add(aContour);
  if (!list.SplitSelfIntersectingContours()) return TContourDirection::cdNotCalculated;
  if (list.Count() != 1) return TContourDirection::cdNotCalculated;
  TContour loop(aContour.BezierCurve());
  list.Get(0)->AssignTo(loop);
  // Cut at the extremes first: a curve turning by more than 180 degrees (a
  // circle of two nodes) would otherwise be counted the wrong way round.
  const double angle = AngleWithExtremes(loop);
  if (std::abs(angle) <= 30) return TContourDirection::cdNotCalculated;
  return angle >= 0 ? TContourDirection::cdClockwise : TContourDirection::cdCounterClockwise;
}

bool CommonDirection(const TContour& aContour) {
  const TContourDirection direction = ContourDirection(aContour);
  return aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF ? direction == TContourDirection::cdClockwise
                                                                 : direction == TContourDirection::cdCounterClockwise;
}

double AngleAtIndex(const TContour& aContour, int aIndex) {
  double incoming = 0, outgoingReversed = 0;
  if (!DirectionsAtIndex(aContour, aIndex, incoming, outgoingReversed)) return 0;
  double result = incoming - outgoingReversed;
  if (result < 0) result += 360;
  return result;
}

bool AlmostHorizontalOrVerticalAtIndex(const TContour& aContour, int aIndex) {
  double c = 0, a = 0;
  if (!DirectionsAtIndex(aContour, aIndex, c, a)) return false;
  a = NormalizedAbove(a);
  c = NormalizedAbove(c);
  const bool horizontal = (Near(a, 90) || Near(a, 270)) && (Near(c, 90) || Near(c, 270));
  const bool vertical = (Near(a, 0) || Near(a, 180)) && (Near(c, 0) || Near(c, 180));
  return horizontal || vertical;
}

double CalcContourLength(const TContour& aContour) {
  TContourIterationContourLength visitor;
  aContour.IterateSegments(ContourLengthSegment, &visitor);
  return visitor.ContourLength;
}

TCoordinatePoint CalcCenter(const TContour& aContour) {
  if (aContour.IsEmpty()) return {};
  double x = 0, y = 0;
  for (const TTrueTypePoint* p : aContour) {
    x += p->Coordinate.X;
    y += p->Coordinate.Y;
  }
  return {x / aContour.Count(), y / aContour.Count()};
}

int DiverseCount(const TContour& aContour) {
  const int n = aContour.Count();
  if (n == 0) return 0;
  int result = 0;
  for (int i = 0; i < n; ++i)
    if (!aContour.Items(i)->Coordinate.IsEqual(aContour.RealPoint(int64_t(i) - 1)->Coordinate)) ++result;
  return result < 1 ? 1 : result;
}

}  // namespace qm
