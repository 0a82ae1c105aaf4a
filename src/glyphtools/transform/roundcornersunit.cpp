/*
 * Replaces corners of closed contours with arcs in two phases: planning picks point indexes,
 * segment counts and radii without touching the contour, and applying moves each planned point to
 * the arc's start and inserts the rest behind it. Both phases take their geometry from
 * ComputeCornerFillet through CornerAt. Plans and absorb sets hold ascending indexes into the
 * contour as it was when measured, so they are worked off from the back. When points are absorbed,
 * the removal has to come before the plan made for the reduced contour is applied.
 */
#include "glyphtools/transform/roundcornersunit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"

namespace qm {

namespace {

constexpr double kPi = std::numbers::pi;

TCoordinatePoint Sub(const TCoordinatePoint& a, const TCoordinatePoint& b) { return {a.X - b.X, a.Y - b.Y}; }
TCoordinatePoint AddScaled(const TCoordinatePoint& a, const TCoordinatePoint& d, double s) {
  return {a.X + d.X * s, a.Y + d.Y * s};
}
double Length(const TCoordinatePoint& v) { return std::hypot(v.X, v.Y); }

// Vectors too short to have a reliable direction become exactly (0, 0), which IsZero then
// recognises.
TCoordinatePoint Normalized(const TCoordinatePoint& v) {
  const double len = Length(v);
  if (len <= 1e-12) return {0, 0};
  return {v.X / len, v.Y / len};
}

bool IsZero(const TCoordinatePoint& v) { return v.X == 0 && v.Y == 0; }

// Wraps in both directions, so -1 is the last point and Count() the first. The contour must not be
// empty, as the index is taken modulo its count.
const TCoordinatePoint& PointAt(const TContour& aContour, int aIndex) {
  const int n = aContour.Count();
  return aContour[((aIndex % n) + n) % n]->Coordinate;
}

bool IsCubic(const TContour& aContour) { return aContour.BezierCurve() == TBezierCurve::bcCubicCFF; }

// The radius whose tangent length stays within the fraction of the shorter
// segment (step e of the planning).
double FittedRadius(const TCornerFillet& aFillet, const TCoordinatePoint& aP, const TCoordinatePoint& aPrev,
                    const TCoordinatePoint& aNext, const TRoundCornerOptions& aOptions) {
  // With segments of 60 and 100 and a fraction of 0.45 the limit is 27. A right angle with radius
  // 50 needs a tangent length of 50, so the radius falls to 27 * tan(45 degrees) = 27.
  const double limit = aOptions.MaxTangentFraction * std::min(Length(Sub(aP, aPrev)), Length(Sub(aP, aNext)));
  if (aFillet.TangentLength > limit) return limit * std::tan(aFillet.Angle / 2);
  return aOptions.Radius;
}

// A point of a contour with its two neighbours and the fillet of radius
// aRadius there.
struct TCorner {
  TCoordinatePoint P, Prev, Next;
  TCornerFillet Fillet;
};

// The neighbours wrap around the contour but aIndex itself does not, so it must be a valid index.
// Neighbours may be off-curve points, whose direction is the curve's tangent at the corner.
TCorner CornerAt(const TContour& aContour, int aIndex, double aRadius) {
  TCorner c{aContour[aIndex]->Coordinate, PointAt(aContour, aIndex - 1), PointAt(aContour, aIndex + 1), {}};
  c.Fillet = ComputeCornerFillet(c.P, Sub(c.Prev, c.P), Sub(c.Next, c.P), aRadius);
  return c;
}

}  // namespace

TRoundCornerOptions InitRoundCornerOptions(double aRadius) {
  TRoundCornerOptions options;
  options.Radius = aRadius;
  return options;
}

// Measures the angle between the directions to both neighbours and places a circle touching both.
// A right angle with radius 10 gives tangent length 10, a centre 14.14 from the corner and a sweep
// of 90 degrees. The result stays invalid when the radius is not positive or a neighbour coincides
// with the point.
TCornerFillet ComputeCornerFillet(const TCoordinatePoint& aPoint, const TCoordinatePoint& aToPrev,
                                  const TCoordinatePoint& aToNext, double aRadius) {
  TCornerFillet f;
  if (aRadius <= 0) return f;
  const TCoordinatePoint u1 = Normalized(aToPrev);
  const TCoordinatePoint u2 = Normalized(aToNext);
  if (IsZero(u1) || IsZero(u2)) return f;
  // Rounding can push the dot product slightly past 1, where acos would give NaN.
  const double c = std::clamp(u1.X * u2.X + u1.Y * u2.Y, -1.0, 1.0);
  const double theta = std::acos(c);
  // A path folding back on itself would divide by a tangent near zero, and a straight one has no
  // bisector to put the centre on.
  if (theta < 1e-6 || std::fabs(theta - kPi) < 1e-6) return f;
  f.DirPrev = u1;
  f.DirNext = u2;
  f.Angle = theta;
  f.Radius = aRadius;
  f.TangentLength = aRadius / std::tan(theta / 2);
  f.TangentPrev = AddScaled(aPoint, u1, f.TangentLength);
  f.TangentNext = AddScaled(aPoint, u2, f.TangentLength);
  const TCoordinatePoint bisector = Normalized({u1.X + u2.X, u1.Y + u2.Y});
  f.Center = AddScaled(aPoint, bisector, aRadius / std::sin(theta / 2));
  f.Sweep = kPi - theta;
  f.Valid = true;
  return f;
}

// Shoelace formula over the on-curve points, positive for counter-clockwise with y up. Off-curve
// points are left out, so the size is approximate for curved contours; the planning uses only the
// sign.
double OnCurveSignedArea(const TContour& aContour) {
  std::vector<TCoordinatePoint> on;
  for (const TTrueTypePoint* p : aContour)
    if (p->OnCurve) on.push_back(p->Coordinate);
  double sum = 0;
  for (size_t k = 0; k < on.size(); ++k) {
    const TCoordinatePoint& a = on[k];
    const TCoordinatePoint& b = on[(k + 1) % on.size()];
    sum += a.X * b.Y - b.X * a.Y;
  }
  return sum / 2;
}

// Starts from the count the step angle demands and, for quadratic arcs, adds segments until the
// midpoint error fits the tolerance. Cubic arcs skip that refinement.
int32_t CornerSegmentCount(double aSweep, double aRadius, bool aCubic, double aTolerance, double aStepAngle) {
  if (aSweep <= 0) return 1;
  int32_t n = std::max<int32_t>(1, int32_t(std::ceil(aSweep / aStepAngle)));
  if (aCubic || aRadius <= 0 || aTolerance <= 0) return n;
  while (n < 64) {
    const double c = std::cos(aSweep / n / 2);
    // The middle of a quadratic segment lies halfway between the chord at r * c and the control
    // point at r / c. For radius 100 and a sweep of 90 degrees, one segment is off by 6.07 and two
    // by 0.31, so a tolerance of 1 gives 2.
    if (c > 1e-6 && aTolerance >= aRadius * ((c + 1 / c) * 0.5 - 1)) break;
    ++n;
  }
  return std::min<int32_t>(n, 64);
}

TContourCornerPlan PlanContourCorners(const TContour& aContour, const TRoundCornerOptions& aOptions) {
  TContourCornerPlan plan;
  const int n = aContour.Count();
  if (n < 3 || !aContour.Closed()) return plan;
  const double area = OnCurveSignedArea(aContour);
  const bool cubic = IsCubic(aContour);
  // Outer contours run clockwise in TrueType outlines, counter-clockwise in
  // PostScript ones; a convex corner of a hole is an inner corner.
  const bool outerDirection = cubic ? area > 0 : area < 0;
  // Walking upwards keeps the plan in ascending index order, which ApplyContourCornerPlan depends
  // on.
  for (int i = 0; i < n; ++i) {
    if (!aContour[i]->OnCurve) continue;
    const TCorner corner = CornerAt(aContour, i, aOptions.Radius);
    const TCoordinatePoint &p = corner.P, &prev = corner.Prev, &next = corner.Next;
    const TCornerFillet& f = corner.Fillet;
    if (!f.Valid) continue;
    if (f.Angle * 180 / kPi >= aOptions.MaxAngle) continue;
    // The sign tells which way the path turns at the point. A turn matching the sign of the area
    // is convex for this contour; in a hole that makes it an inner corner, while a turn against a
    // hole's direction is an outer one.
    const double cross = (p.X - prev.X) * (next.Y - p.Y) - (p.Y - prev.Y) * (next.X - p.X);
    const bool withContour = (cross > 0) == (area > 0);
    const bool outer = withContour == outerDirection;
    if (aOptions.Scope == TRoundCornerScope::rcsOuter && !outer) continue;
    if (aOptions.Scope == TRoundCornerScope::rcsInner && outer) continue;
    const double radius = FittedRadius(f, p, prev, next, aOptions);
    // The sweep depends on the angle alone, so it still holds for the reduced radius.
    const int32_t segments = CornerSegmentCount(f.Sweep, radius, cubic, aOptions.ArcTolerance, kPi / 2);
    plan.push_back({i, segments, radius});
  }
  return plan;
}

// NSeg is copied unchanged and only the radius is refitted, so applying the result inserts as many
// points here as on the contour planned first. An item whose corner has no valid fillet here is
// kept too, because dropping it would change the point count.
TContourCornerPlan PlanContourCornersAt(const TContour& aContour, const TContourCornerPlan& aPlan,
                                        const TRoundCornerOptions& aOptions) {
  TContourCornerPlan plan;
  plan.reserve(aPlan.size());
  const int n = aContour.Count();
  for (const TCornerPlanItem& item : aPlan) {
    TCornerPlanItem adapted = item;
    if (n >= 3 && item.PointIndex >= 0 && item.PointIndex < n) {
      const TCorner c = CornerAt(aContour, item.PointIndex, aOptions.Radius);
      if (c.Fillet.Valid) adapted.Radius = FittedRadius(c.Fillet, c.P, c.Prev, c.Next, aOptions);
    }
    plan.push_back(adapted);
  }
  return plan;
}

// Brings the difference into the range above -pi up to pi, the shorter way round. From 170 to -170
// degrees the raw -340 becomes 20.
double ArcSweepBetween(const TCoordinatePoint& aCenter, const TCoordinatePoint& aFrom, const TCoordinatePoint& aTo) {
  double d = std::atan2(aTo.Y - aCenter.Y, aTo.X - aCenter.X) - std::atan2(aFrom.Y - aCenter.Y, aFrom.X - aCenter.X);
  while (d <= -kPi) d += 2 * kPi;
  while (d > kPi) d -= 2 * kPi;
  return d;
}

// Leaves out the arc's start, because the caller moves the corner point there. Each segment adds
// one off-curve point, or two for cubics, followed by its on-curve end.
std::vector<TArcPoint> BuildArcPoints(const TCornerFillet& aFillet, int32_t aSegmentCount, bool aCubic) {
  std::vector<TArcPoint> points;
  if (aSegmentCount < 1) return points;
  const TCoordinatePoint& c = aFillet.Center;
  const double r = aFillet.Radius;
  const double a0 = std::atan2(aFillet.TangentPrev.Y - c.Y, aFillet.TangentPrev.X - c.X);
  const double delta = ArcSweepBetween(c, aFillet.TangentPrev, aFillet.TangentNext);
  for (int32_t k = 0; k < aSegmentCount; ++k) {
    const double alpha = a0 + delta * k / aSegmentCount;
    const double beta = a0 + delta * (k + 1) / aSegmentCount;
    const double d = beta - alpha;
    const TCoordinatePoint q0{c.X + r * std::cos(alpha), c.Y + r * std::sin(alpha)};
    const TCoordinatePoint q1{c.X + r * std::cos(beta), c.Y + r * std::sin(beta)};
    if (aCubic) {
      // Handle length for a cubic arc, with the sign of d carrying the direction. Radius 100 over
      // 90 degrees gives 55.23.
      const double g = r * std::tan(d / 4) * 4 / 3;
      points.push_back({{q0.X - g * std::sin(alpha), q0.Y + g * std::cos(alpha)}, false});
      points.push_back({{q1.X + g * std::sin(beta), q1.Y - g * std::cos(beta)}, false});
    } else {
      const double m = (alpha + beta) / 2;
      // The control point is where the tangents at both segment ends meet. With a single segment
      // that is the original corner.
      const double reach = r / std::cos(d / 2);
      points.push_back({{c.X + reach * std::cos(m), c.Y + reach * std::sin(m)}, false});
    }
    // The last point takes the stored tangent point rather than the computed one, so no rounding
    // error shifts it off the segment.
    points.push_back({k == aSegmentCount - 1 ? aFillet.TangentNext : q1, true});
  }
  return points;
}

// Produces the same number and kinds of points as BuildArcPoints, all in one place, so the
// outline's shape stays while the structure matches other masters.
std::vector<TArcPoint> BuildStackedArcPoints(int32_t aSegmentCount, bool aCubic, const TCoordinatePoint& aPoint) {
  std::vector<TArcPoint> points;
  for (int32_t k = 0; k < aSegmentCount; ++k) {
    points.push_back({aPoint, false});
    if (aCubic) points.push_back({aPoint, false});
    points.push_back({aPoint, true});
  }
  return points;
}

void ApplyCornerPlanItem(TContour& aContour, const TCornerPlanItem& aItem) {
  const int n = aContour.Count();
  if (aItem.PointIndex < 0 || aItem.PointIndex >= n || !aContour.Closed()) return;
  TTrueTypePoint* point = aContour[aItem.PointIndex];
  // The corner is measured before the point moves below; measured afterwards, it would have lost
  // its original position.
  const TCorner corner = CornerAt(aContour, aItem.PointIndex, aItem.Radius);
  const TCoordinatePoint p = corner.P;
  const TCornerFillet& f = corner.Fillet;
  const bool cubic = IsCubic(aContour);
  std::vector<TArcPoint> arc;
  if (f.Valid) {
    point->Coordinate = f.TangentPrev;
    point->OnCurve = true;
    arc = BuildArcPoints(f, aItem.NSeg, cubic);
  } else {
    arc = BuildStackedArcPoints(aItem.NSeg, cubic, p);
  }
  int at = aItem.PointIndex + 1;
  for (const TArcPoint& a : arc) aContour.InsertNewCoordinatePoint(at++, a.Point, a.OnCurve);
}

void ApplyContourCornerPlan(TContour& aContour, const TContourCornerPlan& aPlan) {
  // Inserting behind an index shifts all later ones, so the highest goes first. A corner already
  // rounded has moved only along the segment it shares with its neighbour, so with tangent lengths
  // below half of it the directions measured here remain the same.
  for (auto item = aPlan.rbegin(); item != aPlan.rend(); ++item) ApplyCornerPlanItem(aContour, *item);
}

void RoundContourCorners(TContour& aContour, const TRoundCornerOptions& aOptions) {
  ApplyContourCornerPlan(aContour, PlanContourCorners(aContour, aOptions));
}

void RoundOutlineCorners(TOutlineContours& aContours, const TRoundCornerOptions& aOptions) {
  for (int i = 0; i < aContours.Count(); ++i) RoundContourCorners(aContours[i], aOptions);
}

TOutlineCornerPlans PlanOutlineCorners(const TOutlineContours& aContours, const TRoundCornerOptions& aOptions) {
  TOutlineCornerPlans plans;
  for (int i = 0; i < aContours.Count(); ++i) plans.push_back(PlanContourCorners(aContours[i], aOptions));
  return plans;
}

TOutlineCornerPlans PlanOutlineCornersAt(const TOutlineContours& aContours, const TOutlineCornerPlans& aPlans,
                                         const TRoundCornerOptions& aOptions) {
  TOutlineCornerPlans plans;
  // The result has as many entries as aPlans; plans without a matching contour are copied as they
  // are.
  for (size_t i = 0; i < aPlans.size(); ++i)
    plans.push_back(int(i) < aContours.Count() ? PlanContourCornersAt(aContours[int(i)], aPlans[i], aOptions)
                                               : aPlans[i]);
  return plans;
}

void ApplyOutlineCornerPlans(TOutlineContours& aContours, const TOutlineCornerPlans& aPlans) {
  for (int i = 0; i < aContours.Count() && size_t(i) < aPlans.size(); ++i)
    ApplyContourCornerPlan(aContours[i], aPlans[size_t(i)]);
}

TAbsorbSet FindContourAbsorbPoints(const TContour& aContour, const TRoundCornerOptions& aOptions) {
  TAbsorbSet set;
  const int n = aContour.Count();
  if (n < 4 || !aContour.Closed()) return set;
  int onCurve = 0;
  for (const TTrueTypePoint* p : aContour)
    if (p->OnCurve) ++onCurve;
  for (int i = 0; i < n; ++i) {
    // At least three on-curve points must remain. With five of them, no more than two can be
    // collected.
    if (onCurve - int(set.size()) <= 3) break;
    if (!aContour[i]->OnCurve) continue;
    // Distances come from the untouched contour, so a point chosen earlier still counts as a
    // neighbour here.
    const TCorner c = CornerAt(aContour, i, aOptions.Radius);
    if (c.Fillet.Valid && c.Fillet.Angle * 180 / kPi >= aOptions.MaxAngle &&
        std::min(Length(Sub(c.P, c.Prev)), Length(Sub(c.P, c.Next))) < aOptions.Radius)
      set.push_back(i);
  }
  return set;
}

void RemoveContourPoints(TContour& aContour, const TAbsorbSet& aIndices) {
  // Deleting from the back keeps the smaller indexes valid.
  for (auto index = aIndices.rbegin(); index != aIndices.rend(); ++index)
    if (*index >= 0 && *index < aContour.Count()) aContour.Delete(*index);
}

TAbsorbSets FindOutlineAbsorbPoints(const TOutlineContours& aContours, const TRoundCornerOptions& aOptions) {
  // One set per contour even when absorbing is off, so callers can index the result by contour.
  TAbsorbSets sets(size_t(aContours.Count()));
  if (!aOptions.Absorb) return sets;
  for (int i = 0; i < aContours.Count(); ++i) sets[size_t(i)] = FindContourAbsorbPoints(aContours[i], aOptions);
  return sets;
}

void RemoveOutlineAbsorbPoints(TOutlineContours& aContours, const TAbsorbSets& aSets) {
  for (int i = 0; i < aContours.Count() && size_t(i) < aSets.size(); ++i)
    if (!aSets[size_t(i)].empty()) RemoveContourPoints(aContours[i], aSets[size_t(i)]);
}

TOutlineCornerPlans PlanOutlineCornersWithIndices(const TOutlineContours& aContours,
                                                  const TRoundCornerOptions& aOptions, TAbsorbSets& aSets) {
  TOutlineCornerPlans plans(size_t(aContours.Count()));
  aSets.assign(size_t(aContours.Count()), {});
  for (int i = 0; i < aContours.Count(); ++i) {
    const TContour& contour = aContours[i];
    if (aOptions.Absorb) aSets[size_t(i)] = FindContourAbsorbPoints(contour, aOptions);
    if (!aSets[size_t(i)].empty()) {
      // Planning on a reduced copy gives indexes that are valid after the removal while the
      // caller's contour stays whole. If point 2 is absorbed, a corner at index 5 is planned as 4.
      TContour copy(contour.BezierCurve());
      copy.Assign(contour);
      RemoveContourPoints(copy, aSets[size_t(i)]);
      plans[size_t(i)] = PlanContourCorners(copy, aOptions);
    } else {
      plans[size_t(i)] = PlanContourCorners(contour, aOptions);
    }
  }
  return plans;
}

}  // namespace qm
