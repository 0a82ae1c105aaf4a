#pragma once
// Corner rounding: sharp corners of closed contours become circular arcs of
// a given radius, as quadratic or cubic segments of the contour's own kind.
// Planning and applying are apart, so that a glyph planned once on one
// master gets the same number of arc segments at the same corners on every
// master (their point structures stay compatible), while each master fits
// the radius to its own segment lengths. Absorbing first removes nearly
// straight points on segments shorter than the radius, which gives the
// corners beside them room for the arc.
//
// Font units, y upward; angles in radians except MaxAngle (degrees).
// Nothing is raised: open, short or degenerate contours stay as they are,
// plan items outside a contour are skipped, and a corner that cannot be
// rounded on a contour gets points stacked on it.
#include <vector>

#include "fontdata/fontdata.geometry.h"

namespace qm {

class TContour;
class TOutlineContours;

enum class TRoundCornerScope : uint8_t { rcsOuter, rcsInner, rcsBoth };

struct TRoundCornerOptions {
  double Radius = 0;
  TRoundCornerScope Scope = TRoundCornerScope::rcsOuter;
  // Corners of this many degrees or more are not rounded (and may be absorbed).
  double MaxAngle = 170;
  // An arc's tangent length uses at most this part of the shorter segment.
  double MaxTangentFraction = 0.45;
  // Largest distance of a quadratic arc segment from the true circle.
  double ArcTolerance = 1.0;
  bool Absorb = false;
};

struct TCornerPlanItem {
  int32_t PointIndex = 0;
  int32_t NSeg = 0;
  double Radius = 0;
};
using TContourCornerPlan = std::vector<TCornerPlanItem>;
using TOutlineCornerPlans = std::vector<TContourCornerPlan>;
// Per contour, ascending point indexes to remove.
using TAbsorbSet = std::vector<int32_t>;
using TAbsorbSets = std::vector<TAbsorbSet>;

struct TArcPoint {
  TCoordinatePoint Point;
  bool OnCurve = false;
};

struct TCornerFillet {
  bool Valid = false;
  TCoordinatePoint DirPrev, DirNext;
  double Angle = 0;
  double TangentLength = 0;
  TCoordinatePoint TangentPrev, TangentNext;
  TCoordinatePoint Center;
  double Sweep = 0;
  double Radius = 0;
};

TRoundCornerOptions InitRoundCornerOptions(double aRadius);

TContourCornerPlan PlanContourCorners(const TContour& aContour, const TRoundCornerOptions& aOptions);
// aPlan on another contour of the same point structure: the radii refitted
// to its geometry where the corner can be rounded there.
TContourCornerPlan PlanContourCornersAt(const TContour& aContour, const TContourCornerPlan& aPlan,
                                        const TRoundCornerOptions& aOptions);
void ApplyContourCornerPlan(TContour& aContour, const TContourCornerPlan& aPlan);
void RoundContourCorners(TContour& aContour, const TRoundCornerOptions& aOptions);

void RoundOutlineCorners(TOutlineContours& aContours, const TRoundCornerOptions& aOptions);
TOutlineCornerPlans PlanOutlineCorners(const TOutlineContours& aContours, const TRoundCornerOptions& aOptions);
TOutlineCornerPlans PlanOutlineCornersAt(const TOutlineContours& aContours, const TOutlineCornerPlans& aPlans,
                                         const TRoundCornerOptions& aOptions);
void ApplyOutlineCornerPlans(TOutlineContours& aContours, const TOutlineCornerPlans& aPlans);

TAbsorbSet FindContourAbsorbPoints(const TContour& aContour, const TRoundCornerOptions& aOptions);
void RemoveContourPoints(TContour& aContour, const TAbsorbSet& aIndices);
TAbsorbSets FindOutlineAbsorbPoints(const TOutlineContours& aContours, const TRoundCornerOptions& aOptions);
void RemoveOutlineAbsorbPoints(TOutlineContours& aContours, const TAbsorbSets& aSets);
// Plans and absorb sets together, the contours unchanged: the plans name the
// point indexes the contours have once their absorb sets are removed.
TOutlineCornerPlans PlanOutlineCornersWithIndices(const TOutlineContours& aContours,
                                                  const TRoundCornerOptions& aOptions, TAbsorbSets& aSets);

// The names the edit actions know these by.
inline TAbsorbSet FindContourCorners(const TContour& aContour, const TRoundCornerOptions& aOptions) {
  return FindContourAbsorbPoints(aContour, aOptions);
}
inline void MarkContourPoints(TContour& aContour, const TAbsorbSet& aIndices) { RemoveContourPoints(aContour, aIndices); }

// ---- geometry
TCornerFillet ComputeCornerFillet(const TCoordinatePoint& aPoint, const TCoordinatePoint& aToPrev,
                                  const TCoordinatePoint& aToNext, double aRadius);
double OnCurveSignedArea(const TContour& aContour);
int32_t CornerSegmentCount(double aSweep, double aRadius, bool aCubic, double aTolerance, double aStepAngle);
double ArcSweepBetween(const TCoordinatePoint& aCenter, const TCoordinatePoint& aFrom, const TCoordinatePoint& aTo);
std::vector<TArcPoint> BuildArcPoints(const TCornerFillet& aFillet, int32_t aSegmentCount, bool aCubic);
std::vector<TArcPoint> BuildStackedArcPoints(int32_t aSegmentCount, bool aCubic, const TCoordinatePoint& aPoint);
void ApplyCornerPlanItem(TContour& aContour, const TCornerPlanItem& aItem);

}  // namespace qm
