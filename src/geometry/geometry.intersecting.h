#pragma once
// The plane-geometry toolbox of the outline code: tolerant comparisons,
// distances, boxes, flatness and subdivision of curves, curve extremes,
// nearest points, crossings of lines, and the recursive searches for the
// crossings of lines and curves with curves and of curves with circles.
//
// Everything is a pure function of its arguments; the curve searches append
// their answers to a collector that merges and filters them.
#include <array>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "geometry/geometry.bezier.h"

namespace qm {

class TCoordinateList;
class TTrueTypePoint;

// Curve parameters and equation roots.
using TExtremes = std::vector<double>;
using TSolutions = std::vector<double>;

struct TNearestPointOnLineResult {
  bool Found = false;
  TCoordinatePoint PointOnCurve;
  double Distance = 0;
};

struct TNearestPointOnBezierQuadraticResult {
  bool Found = false;
  TCoordinatePoint PointOnCurve;
  double TPossible = 0;  // curve parameter
  double Distance = 0;
};

struct TNearestPointOnBezierCubicResult {
  bool Found = false;
  TCoordinatePoint PointOnCurve;
  double T = 0;
  double Distance = 0;
};

struct TIntersectingMatchLineBezier {
  TCoordinatePoint CrossPoint;
  double CrossT = 0;  // on the curve

  // Parameters within 0.01 and points within 0.01 on each axis.
  bool IsEqual(const TIntersectingMatchLineBezier& aOther) const;
};

struct TIntersectingMatchBeziers {
  TCoordinatePoint CrossPoint;
  double CrossT1 = 0;
  double CrossT2 = 0;
  double Score = 0;  // CrossT1 * CrossT2, the order of the consolidation

  bool IsEqual(const TIntersectingMatchBeziers& aOther) const;
};

// Crossings of a line segment with a curve: at most three, ascending by
// parameter while they are gathered.
class TIntersectingLineBezier {
 public:
  std::vector<TIntersectingMatchLineBezier> Match;

  void AddMatch(double aCrossT, const TCoordinatePoint& aCrossPoint);
  // A match with the parameter within 0.01 and the point within 0.001.
  bool Exists(double aCrossT, const TCoordinatePoint& aCrossPoint) const;
  // Removes every match within 0.001 of an excluded point.
  void Exclude(const TCoordinateList* aExcludes);
  void Consolidate(bool aOnlyHeadOrTail);
  bool FoundIt() const { return !Match.empty(); }
};

// Crossings of two curves, in the order found until consolidated.
class TIntersectingBeziers {
 public:
  std::vector<TIntersectingMatchBeziers> Match;

  void AddMatch(double aCrossT1, double aCrossT2, const TCoordinatePoint& aCrossPoint);
  bool Exists(double aCrossT1, double aCrossT2, const TCoordinatePoint& aCrossPoint) const;
  void Exclude(const TCoordinateList* aExcludes);
  void Consolidate(bool aOnlyHeadOrTail);
  bool FoundIt() const { return !Match.empty(); }
};

// The answer of the circle searches.
struct TIntersectingCircleMatch {
  double T = 0;
  double Deviation = 0;  // | distance to the centre - radius |
  TCoordinatePoint Point;
};

struct TIntersectingData {
  int NumberOfMatches = 0;
  std::array<TIntersectingCircleMatch, 4> Match{};
};

class TIntersecting {
 public:
  TIntersecting() = delete;

  // Comparisons
  static bool SameValueEx(double aValue1, double aValue2);
  static bool SameAngle(double aDeg1, double aDeg2);
  // |dx| < aMargin and |dy| < aMargin (strict).
  static bool SamePoint(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2, double aMargin);
  static bool SamePointEx(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
  static bool SamePointIntersecting(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
  static bool SameRoundedValue(double aValue1, double aValue2);
  static bool SameRoundedPoint(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
  static bool ValueBetween(double aValue, double aMin, double aMax, bool aIncludeMinAndMax);

  // Distances and lines
  static double DistanceBetweenPoints(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
  static double DistanceBetweenPoints(const TPoint& aPoint1, const TPoint& aPoint2);
  static double MaxHorVerDistanceBetweenPoints(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
  static double LineLength(const TLineDouble& TheLine);
  // To the segment: to its nearer end when the foot lies outside it.
  static double DistancePointToLineEx(const TCoordinatePoint& aPoint, const TLineDouble& aLine);
  // To the infinite line through the two points.
  static double DistancePointToLine(const TCoordinatePoint& ThePoint, const TLineDouble& TheLine);
  static double DistancePointToLine(const TCoordinatePoint& aLinePoint, double aLineAngle,
                                    const TCoordinatePoint& aPoint);
  static TCoordinatePoint ClosestPointOnLine(const TLineDouble& aLine, const TCoordinatePoint& aPoint);
  // The line through aLinePoint with the direction aLineAngle (degrees).
  static TCoordinatePoint ClosestPointOnLine(const TCoordinatePoint& aLinePoint, double aLineAngle,
                                             const TCoordinatePoint& aPoint);
  // Crossing of two infinite lines. Parallel distinct lines: false with line
  // 2's second point; collinear lines (SameLine): true with line 2's first.
  static bool IntersectingFullLines(const TLineDouble& line1, const TLineDouble& line2,
                                    TCoordinatePoint& TheCrossPoint, bool& SameLine);
  static bool IntersectingFullLines(const TLineDouble& line1, const TLineDouble& line2,
                                    TCoordinatePoint& TheCrossPoint);
  // Crossing of two segments; excluded points are never the answer.
  static bool IntersectingLines(const TLineDouble& aLine1, const TLineDouble& aLine2,
                                const TCoordinateList* aExcludes, TCoordinatePoint& aCrossPoint);
  static TCoordinatePoint PointBetween(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
  static TCoordinatePoint PointBetweenEx(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2, double aT);
  // aPoint1 mirrored through aPoint2.
  static TCoordinatePoint PointExtended(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
  static TCoordinatePoint RoundPoint(const TCoordinatePoint& aPoint);

  // Boxes and point tests
  static TDoubleRect MakeBoundingBox(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
  static TDoubleRect MakeBoundingBoxFromSinglePoint(const TCoordinatePoint& aPoint);
  static TDoubleRect MergeBoundingBoxes(const TDoubleRect& aBB1, const TDoubleRect& aBB2);
  static TDoubleRect MergeBoundingBoxAndPoint(const TDoubleRect& aBB, const TCoordinatePoint& aPoint);
  static TDoubleRect BoundingBoxAddMargin(const TDoubleRect& aRect, double aMargin);
  static TDoubleRect BezierGlyfBoundingBox(const TBezierQuadratic& TheBezier);
  static TDoubleRect BezierCubicGlyfBoundingBox(const TBezierCubic& TheBezier);
  // Tight boxes of the drawn curves.
  static TDoubleRect MakeBoundingBoxFromQuadratic(const TBezierQuadratic& aBezier);
  static TDoubleRect MakeBoundingBoxFromCubic(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2,
                                              const TCoordinatePoint& aPoint3, const TCoordinatePoint& aPoint4);
  // Touching boxes overlap.
  static bool OverlappingBoundingBoxesReal(const TDoubleRect& aBB1, const TDoubleRect& aBB2);
  static bool OverlappingBoundingBoxes(const TBezierQuadratic& TheBezier1, const TBezierQuadratic& TheBezier2);
  static bool OverlappingBoundingBoxesCubic(const TBezierCubic& TheBezier1, const TBezierCubic& TheBezier2);
  static bool OverlappingBoundingBoxesQuadraticCubic(const TBezierQuadratic& TheBezier1,
                                                     const TBezierCubic& TheBezier2);
  static bool OverlappingBoundingBoxAndLine(const TBezierQuadratic& TheBezier, const TLineDouble& TheLineDouble);
  static bool OverlappingBoundingBoxBezierCubicAndLine(const TBezierCubic& TheBezier,
                                                       const TLineDouble& TheLineDouble);
  static bool PointInRect(const TDoubleRect& TheRect, const TCoordinatePoint& ThePoint);
  static bool PointInRectMargin(const TDoubleRect& TheRect, const TCoordinatePoint& ThePoint, double Margin);
  static bool PointOnBoundingRect(const TDoubleRect& aRect, const TCoordinatePoint& aPoint, double aMargin);
  static TCoordinatePoint ForcePointInBoundingBox(const TDoubleRect& aBB, const TCoordinatePoint& aPoint);

  // Curves
  static void SubDivideBezier(const TBezierQuadratic& TheBezier, TBezierQuadratic& TheBezierLeft,
                              TBezierQuadratic& TheBezierRight);
  static void SubDivideBezierCubic(const TBezierCubic& TheBezier, TBezierCubic& TheBezierLeft,
                                   TBezierCubic& TheBezierRight);
  // Whether a half of a split is a straight line because its control points
  // sit on its ends (each test within 0.001).
  static bool QuadraticLeftHalfIsLine(const TQuadraticSplitPoints& aSplit);
  static bool QuadraticRightHalfIsLine(const TQuadraticSplitPoints& aSplit);
  static bool CubicLeftHalfIsLine(const TCubicSplitPoints& aSplit);
  static bool CubicRightHalfIsLine(const TCubicSplitPoints& aSplit);
  // aTDiff: the parameter span that the sub-curve stands for.
  static bool Flat(const TBezierQuadratic& TheBezier, double aTDiff);
  static bool FlatCubic(const TBezierCubic& TheBezierCubic, double aTDiff);
  static void CalcExtremesQuadratic(TExtremes& vExtremes, const TBezierQuadratic& aBezier);
  static void CalcExtremesCubic(TExtremes& vExtremes, const TCoordinatePoint& aPoint1,
                                const TCoordinatePoint& aPoint2, const TCoordinatePoint& aPoint3,
                                const TCoordinatePoint& aPoint4);
  // Real roots of a t^2 + b t + c and of a t^3 + b t^2 + c t + d; the list
  // is cleared first; the answer tells whether any root was found.
  static bool SolveQuadraticEquation(double a, double b, double c, TSolutions& aSolutions);
  static bool SolveCubicEquation(double a, double b, double c, double d, TSolutions& aSolutions);

  static TNearestPointOnLineResult FindNearestPointOnLine(const TLineDouble& TheLineDouble,
                                                          const TCoordinatePoint& aPoint, double aMargin,
                                                          const TNearestPointOnLineResult& aNearestPointOnLineResult);
  static TNearestPointOnBezierQuadraticResult FindNearestPointOnBezierMargin(
      const TBezierQuadratic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd, double aMargin,
      const TNearestPointOnBezierQuadraticResult& aNearestPointOnBezierQuadraticResult);
  static TNearestPointOnBezierQuadraticResult FindNearestPointOnBezier(
      const TBezierQuadratic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
      const TNearestPointOnBezierQuadraticResult& aNearestPointOnBezierQuadraticResult);
  static TNearestPointOnBezierCubicResult FindNearestPointOnBezierCubicMargin(
      const TBezierCubic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd, double aMargin,
      const TNearestPointOnBezierCubicResult& aNearestPointOnBezierCubicResult);
  static TNearestPointOnBezierCubicResult FindNearestPointOnBezierCubic(
      const TBezierCubic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
      const TNearestPointOnBezierCubicResult& aNearestPointOnBezierCubicResult);

  // Guidelines and outline tests
  // The guideline through the two points, clipped to the view rectangle.
  static TLineDouble GetDiagonalGuidelineSegment(const TDoubleRect& vRect, const TLineDouble& TheLineD);
  static bool SegmentInRect(const TLineDouble& aLine, const TDoubleRect& aRect, TLineDouble& aSegment);
  static bool IsInflection(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2,
                           const TCoordinatePoint& aPoint3, const TCoordinatePoint& aPoint4,
                           const TCoordinatePoint& aPoint5);
  static bool IsLocalTopOrBottomLL(const TLineDouble& line1, const TLineDouble& line2,
                                   const TCoordinatePoint& TheCrossPoint);
  static bool IsRedundantOnBetweenOffs(const TTrueTypePoint& aPoint1, const TTrueTypePoint& aPoint2,
                                       const TTrueTypePoint& aPoint3, const TTrueTypePoint& aPoint4,
                                       const TTrueTypePoint& aPoint5);
  // True when the two paths only touch at the shared crossing.
  static bool TouchingCrossAreas(const TCrossArea& aArea1, const TCrossArea& aArea2);

  // Crossing searches. aExcludes (may be null) holds points never reported;
  // aIntersectingPoints is handed through untouched. Results are appended to
  // the collector, which is not cleared first.
  static void IntersectingBezierWithDoubleLine(const TBezierQuadratic& aBezier, const TLineDouble& aLine,
                                               const TCoordinateList* aExcludes,
                                               TCoordinateList* aIntersectingPoints,
                                               TIntersectingLineBezier& aIntersectingLineBezier);
  static void IntersectingBezierCubicWithDoubleLine(const TBezierCubic& aBezier, const TLineDouble& aLine,
                                                    const TCoordinateList* aExcludes,
                                                    TCoordinateList* aIntersectingPoints,
                                                    TIntersectingLineBezier& aIntersectingLineBezier);
  static void IntersectingBeziers(const TBezierQuadratic& aBezier1, const TBezierQuadratic& aBezier2,
                                  const TCoordinateList* aExcludes, TCoordinateList* aIntersectingPoints,
                                  TIntersectingBeziers& aIntersectingBeziers);
  static void IntersectingBeziersCubic(const TBezierCubic& aBezier1, const TBezierCubic& aBezier2,
                                       const TCoordinateList* aExcludes, TCoordinateList* aIntersectingPoints,
                                       TIntersectingBeziers& aIntersectingBeziers);
  static void IntersectingBezierQuadraticCubic(const TBezierQuadratic& aBezier1, const TBezierCubic& aBezier2,
                                               const TCoordinateList* aExcludes,
                                               TCoordinateList* aIntersectingPoints,
                                               TIntersectingBeziers& aIntersectingBeziers);
  static TIntersectingData IntersectingBezierWithCircle(const TBezierQuadratic& TheBezier,
                                                        const TCoordinatePoint& aCircleMid, double aCircleRadius);
  static TIntersectingData IntersectingBezierCubicWithCircle(const TBezierCubic& TheBezier,
                                                             const TCoordinatePoint& aCircleMid,
                                                             double aCircleRadius);
};

}  // namespace qm
