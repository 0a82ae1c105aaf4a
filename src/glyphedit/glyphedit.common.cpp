/*
 * Turns raw mouse positions into the end point of a drag, snapped to nearby points and lines. A
 * gesture begins with StartFrom; for each move the caller passes the position to MoveTo, which
 * drops the old candidates, then offers new ones through SnapPoint and SnapLine, and
 * CalculateBestEndPoint picks among them, applies the one-direction constraint and refreshes the
 * whole-unit offset. StartFrom also clears the shift state, the pressed point and the guideline,
 * so these have to be set after it.
 */
#include "glyphedit/glyphedit.common.h"

#include <cmath>
#include <numbers>

#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.points.h"

namespace qm {

namespace {

// The ratio of the legs at 22.5 degrees, half way between an axis and the diagonal; Constrain uses
// it to split the plane into eight equal sectors.
constexpr double kTan22_5 = 0.414213562373095;

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-4; }

double Degrees(double aRadians) { return aRadians * 180.0 / std::numbers::pi; }

// Of two candidates the second wins ties: horizontal over vertical, diagonal over both.
const TSnapData* Better(const TSnapData* a, const TSnapData* b) {
  if (a != nullptr && a->Available()) {
    if (b == nullptr || !b->Available() || b->Dist() > a->Dist()) return a;
    return b;
  }
  return b != nullptr && b->Available() ? b : nullptr;
}

}  // namespace

bool TSnapDataBase::IsBetter(double aDist, double aDistSecondary) const {
  // Clear leaves the old distances in place, so they may be compared only while a candidate is
  // available.
  if (!fAvailable) return true;
  // With 3 and 50 stored, an offer of 3.00005 and 20 replaces them, as the first distances count
  // as equal and 20 is less than 50. On a full tie the earlier candidate stays.
  if (std::fabs(aDist - fDist) <= 1e-4) return aDistSecondary < fDistSecondary;
  return aDist < fDist;
}

void TSnapDataBase::Store(const TCoordinatePoint& aPoint, double aDist, double aDistSecondary) {
  fAvailable = true;
  fPointUnits = aPoint;
  fDist = aDist;
  fDistSecondary = aDistSecondary;
}

void TSnapData::OfferLine(const TCoordinatePoint& aSnapPoint, double aDist, double aDistSecondary,
                          const TCoordinatePoint& aLinePoint1, const TCoordinatePoint& aLinePoint2,
                          const TTrueTypePoint* aSourcePoint) {
  if (!IsBetter(aDist, aDistSecondary)) return;
  Store(aSnapPoint, aDist, aDistSecondary);
  SnapSource().SnapElement = TSnapElement::seLine;
  SnapSource().Point1 = aLinePoint1;
  SnapSource().Point2 = aLinePoint2;
  SnapSource().TTPoint = aSourcePoint;
}

void TSnapDataPoint::OfferPoint(const TCoordinatePoint& aSnapPoint, double aDist, double aDistSecondary,
                                const TCoordinatePoint& aElementPoint) {
  if (!IsBetter(aDist, aDistSecondary)) return;
  Store(aSnapPoint, aDist, aDistSecondary);
  SnapSource().SnapElement = TSnapElement::sePoint;
  SnapSource().Point1 = aElementPoint;
  SnapSource().TTPoint = nullptr;
}

// Width, height and length use the unrounded coordinates, unlike the angles and DiffUnits, which
// round each end first.
double TDragData::WidthUnits() const { return std::fabs(fPointEndUnits.X - fPointStartUnits.X); }
double TDragData::HeightUnits() const { return std::fabs(fPointEndUnits.Y - fPointStartUnits.Y); }
double TDragData::LenghtUnits() const { return std::hypot(WidthUnits(), HeightUnits()); }

double TDragData::AngleDegrees() const {
  const double dx = RoundToInt(fPointEndUnits.X) - RoundToInt(fPointStartUnits.X);
  const double dy = RoundToInt(fPointEndUnits.Y) - RoundToInt(fPointStartUnits.Y);
  if (dx == 0 && dy == 0) return 0;
  double angle = Degrees(std::atan2(dy, dx));
  // atan2 answers -180 to 180, so a drag by (10, -10) gives -45 and becomes 315. The last line
  // turns a sum that rounds up to 360 into 0.
  if (angle < 0) angle += 360;
  return angle >= 360 ? 0 : angle;
}

double TDragData::GuidelineAngle() const {
  const double dx = RoundToInt(fPointEndUnits.X) - RoundToInt(fGuidelinePos.X);
  const double dy = RoundToInt(fPointEndUnits.Y) - RoundToInt(fGuidelinePos.Y);
  if (dx == 0 && dy == 0) return 90;  // bearing 0
  double bearing = Degrees(std::atan2(dx, dy));  // clockwise from up
  if (bearing < 0) bearing += 360;
  // Turns the clockwise bearing into a counter-clockwise angle: right is 90 - 90 = 0, down is 90 -
  // 180 = -90, left is 90 - 270 = -180. Results therefore lie above -270 and up to 90.
  return 90 - bearing;
}

void TDragData::InitSnapDistance(double aSnapDistance) {
  fSnapDistance = aSnapDistance;
  ClearSnaps();
}

void TDragData::ClearSnaps() {
  fSnapDataPoint.Clear();
  fSnapHorizontal.Clear();
  fSnapVertical.Clear();
  fSnapDiagonal.Clear();
  fSnapSources.clear();
}

void TDragData::ResetAll() {
  ClearSnaps();
  fShift.Clear();
  fSlantActive = false;
  fSlantWidth = 0;
  fSelectedPoint = nullptr;
  fGuideline = nullptr;
}

void TDragData::StartFrom(const TCoordinatePoint& aPointUnits) {
  fPointStartUnits = aPointUnits;
  fPointEndUnits = aPointUnits;
  // A new gesture has moved nothing yet, whatever the last one moved.
  UpdateDiff();
  ResetAll();
}

void TDragData::SnapSelectedPoint(const TTrueTypePoint* aPoint) {
  fSelectedPoint = aPoint;
  if (aPoint != nullptr) fPointStartUnits = aPoint->Coordinate;
}

void TDragData::MoveTo(const TCoordinatePoint& aPointUnits) {
  if (IncludesCtrl(fShift)) {
    // The first move with Ctrl fixes the slant at the distance from the start, and further moves
    // with Ctrl keep it. Once Ctrl is released, the slant follows the mouse: from start 0, Ctrl to
    // 30 gives 30, Ctrl to 80 still 30, then 90 without Ctrl gives 40.
    if (!fSlantActive) {
      fSlantActive = true;
      fSlantWidth = aPointUnits.X - fPointStartUnits.X;
    }
  } else if (fSlantActive) {
    // Needs the previous end point, so it has to run before fPointEndUnits is overwritten below.
    fSlantWidth += aPointUnits.X - fPointEndUnits.X;
  }
  fPointEndUnits = aPointUnits;
  ClearSnaps();
}

void TDragData::SetEndPoint(const TCoordinatePoint& aPointUnits) {
  fPointEndUnits = aPointUnits;
  UpdateDiff();
}

void TDragData::UpdateDiff() {
  // Each end is rounded by itself, so the offset joins whole-unit positions: from 0.4 to 1.6 it is
  // 2 - 0 = 2, not the rounded 1.2.
  fDiffUnits = {RoundToInt(fPointEndUnits.X) - RoundToInt(fPointStartUnits.X),
                RoundToInt(fPointEndUnits.Y) - RoundToInt(fPointStartUnits.Y)};
}

void TDragData::SnapPoint(const TCoordinatePoint& aSnapPoint, double aSnapDistance,
                          const TCoordinatePoint& aElementPoint) {
  if (aSnapDistance > fSnapDistance) return;
  fSnapDataPoint.OfferPoint(aSnapPoint, aSnapDistance, TIntersecting::DistanceBetweenPoints(fPointEndUnits, aSnapPoint),
                            aElementPoint);
}

void TDragData::SnapLine(const TCoordinatePoint& aSnapPoint, double aSnapDistance, const TLineDouble& aLine,
                         const TTrueTypePoint* aSourcePoint) {
  if (fSnapDataPoint.Available() || aSnapDistance > fSnapDistance) return;
  const double secondary =
      aSourcePoint != nullptr ? TIntersecting::DistanceBetweenPoints(fPointEndUnits, aSourcePoint->Coordinate) : 0;
  TSnapData* target = &fSnapDiagonal;
  // The kind is the direction in which the snap moves the end point: an unchanged X means a
  // vertical move. A snap point equal to the end in both coordinates counts as vertical, because X
  // is tested first.
  if (Near(aSnapPoint.X, fPointEndUnits.X))
    target = &fSnapVertical;
  else if (Near(aSnapPoint.Y, fPointEndUnits.Y))
    target = &fSnapHorizontal;
  target->OfferLine(aSnapPoint, aSnapDistance, secondary, aLine[0], aLine[1], aSourcePoint);
}

void TDragData::CalculateBestEndPoint(bool aOneDirection, bool aAllowDiagonal) {
  if (fSnapDataPoint.Available()) {
    fPointEndUnits = fSnapDataPoint.PointUnits();
    // The list holds pointers into this object's own snap members and is not emptied here, so
    // ClearSnaps, which MoveTo calls, has to come before the next calculation.
    fSnapSources.push_back(&fSnapDataPoint.SnapSource());
  } else if (fSnapHorizontal.Available() && fSnapVertical.Available()) {
    // The horizontal candidate moved only X and the vertical one only Y, so both can hold at once:
    // for an end at (100, 200), candidates (103, 200) and (100, 196) give (103, 196).
    fPointEndUnits = {fSnapHorizontal.PointUnits().X, fSnapVertical.PointUnits().Y};
    fSnapSources.push_back(&fSnapHorizontal.SnapSource());
    fSnapSources.push_back(&fSnapVertical.SnapSource());
  } else if (const TSnapData* best = Better(Better(&fSnapVertical, &fSnapHorizontal), &fSnapDiagonal)) {
    fPointEndUnits = best->PointUnits();
    fSnapSources.push_back(&best->SnapSource());
  }
  if (aOneDirection) Constrain(aAllowDiagonal);
  UpdateDiff();
}

void TDragData::Constrain(bool aAllowDiagonal) {
  const double ex = fPointEndUnits.X - fPointStartUnits.X;
  const double ey = fPointEndUnits.Y - fPointStartUnits.Y;
  const double dx = std::fabs(ex);
  const double dy = std::fabs(ey);
  if (dx == 0 && dy == 0) return;
  if (aAllowDiagonal) {
    if (dy <= dx * kTan22_5) {
      fPointEndUnits.Y = fPointStartUnits.Y;
    } else if (dx <= dy * kTan22_5) {
      fPointEndUnits.X = fPointStartUnits.X;
    } else {
      // The mean of both legs becomes the length along each axis, with the signs kept: (10, -6)
      // turns into (8, -8).
      const double d = (dx + dy) / 2;
      fPointEndUnits.X = fPointStartUnits.X + (ex < 0 ? -d : d);
      fPointEndUnits.Y = fPointStartUnits.Y + (ey < 0 ? -d : d);
    }
  } else if (dx >= dy) {
    fPointEndUnits.Y = fPointStartUnits.Y;
  } else {
    fPointEndUnits.X = fPointStartUnits.X;
  }
}

}  // namespace qm
