/*
 * Compares contours with each other and with themselves: crossings of their segments, distance
 * between their flattened outlines, equality of their points. The crossing search walks the
 * segments of one contour inside a walk over the other, picks a solver by the two segment types
 * and hands the matches to one shared visitor, whose flags decide when the walks stop and what is
 * returned. For each pair of segments a list of excluded coordinates is built first, so that a
 * shared node is not taken for a crossing. The point tests compare rounded coordinates, except the
 * one of first against last point, which uses IsEqual.
 */
#include "geometry/outlinecontours.intersections.h"

#include <cmath>
#include <limits>

#include "geometry/coordinatelist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.visitors.h"
#include "geometry/polypolygonunit.h"

namespace qm {

namespace {

using TSegmentType::stCubic;
using TSegmentType::stLine;
using TSegmentType::stQuadratic;

// The callers pass the straight segment as aFirst whichever contour it belongs to, so the order
// does not tell which contour a segment came from.
void ReportCurveMatches(TContourIterationIntersecting& v, const TIntersectingLineBezier& aResult,
                        const TContourSegment& aFirst, const TContourSegment& aSecond) {
  for (const TIntersectingMatchLineBezier& m : aResult.Match) v.ProcessMatch(m.CrossPoint, aFirst, aSecond);
}

// For a quadratic against a cubic aFirst is the quadratic; for two curves of one type it is the
// segment of the second contour.
void ReportCurveMatches(TContourIterationIntersecting& v, const TIntersectingBeziers& aResult,
                        const TContourSegment& aFirst, const TContourSegment& aSecond) {
  for (const TIntersectingMatchBeziers& m : aResult.Match) v.ProcessMatch(m.CrossPoint, aFirst, aSecond);
}

// The crossings of S (of the first contour) with T (of the second).
void IntersectSegments(TContourIterationIntersecting& v, const TContourSegment& S, const TContourSegment& T,
                       const TCoordinateList& aExcludes) {
  TCoordinateList* found = v.TheIntersectingPoints;
  const TSegmentType a = S.SegmentType, b = T.SegmentType;
  // A pair with a segment of some other type matches no branch and reports nothing.
  if (a == stLine && b == stLine) {
    TCoordinatePoint X;
    // This solver yields a single point through X, so there is no match list to loop over.
    if (TIntersecting::IntersectingLines(S.ToLine(), T.ToLine(), &aExcludes, X)) v.ProcessMatch(X, S, T);
  } else if (a == stLine && (b == stQuadratic || b == stCubic)) {
    TIntersectingLineBezier r;
    if (b == stQuadratic)
      TIntersecting::IntersectingBezierWithDoubleLine(T.ToBezierRecQuadratic(), S.ToLine(), &aExcludes, found, r);
    else
      TIntersecting::IntersectingBezierCubicWithDoubleLine(T.ToBezierRecCubic(), S.ToLine(), &aExcludes, found, r);
    ReportCurveMatches(v, r, S, T);
  } else if ((a == stQuadratic || a == stCubic) && b == stLine) {
    TIntersectingLineBezier r;
    if (a == stQuadratic)
      TIntersecting::IntersectingBezierWithDoubleLine(S.ToBezierRecQuadratic(), T.ToLine(), &aExcludes, found, r);
    else
      TIntersecting::IntersectingBezierCubicWithDoubleLine(S.ToBezierRecCubic(), T.ToLine(), &aExcludes, found, r);
    ReportCurveMatches(v, r, T, S);
  } else if (a == stQuadratic && b == stQuadratic) {
    TIntersectingBeziers r;
    TIntersecting::IntersectingBeziers(S.ToBezierRecQuadratic(), T.ToBezierRecQuadratic(), &aExcludes, found, r);
    ReportCurveMatches(v, r, T, S);
  } else if (a == stQuadratic && b == stCubic) {
    TIntersectingBeziers r;
    TIntersecting::IntersectingBezierQuadraticCubic(S.ToBezierRecQuadratic(), T.ToBezierRecCubic(), &aExcludes,
                                                    found, r);
    ReportCurveMatches(v, r, S, T);
  } else if (a == stCubic && b == stQuadratic) {
    TIntersectingBeziers r;
    // The solver takes the quadratic first, so S and T change places here and in the report below.
    TIntersecting::IntersectingBezierQuadraticCubic(T.ToBezierRecQuadratic(), S.ToBezierRecCubic(), &aExcludes,
                                                    found, r);
    ReportCurveMatches(v, r, T, S);
  } else if (a == stCubic && b == stCubic) {
    TIntersectingBeziers r;
    TIntersecting::IntersectingBeziersCubic(S.ToBezierRecCubic(), T.ToBezierRecCubic(), &aExcludes, found, r);
    ReportCurveMatches(v, r, T, S);
  }
}

}  // namespace

bool OverlapsWithContourInternaly(const TContour& aContour, const TContour& aOther, bool aFindAllIntersections,
                                  TCoordinateList* aIntersectingPoints, TCoordinateList* aTouchingPoints) {
  // Contours whose full boxes do not overlap cannot cross; the walk is skipped and both lists stay
  // as they came.
  if (!TIntersecting::OverlappingBoundingBoxesReal(aContour.CalculateFullBoundingBox(),
                                                   aOther.CalculateFullBoundingBox()))
    return false;
  TContourIterationIntersecting v;
  v.Init();
  v.Contour = &aOther;
  v.FindAllIntersections = aFindAllIntersections;
  v.TheIntersectingPoints = aIntersectingPoints;
  v.TouchingPoints = aTouchingPoints;
  // Identity, not equal content: a copy of the contour counts as a different one, and its segments
  // are then also tested against their doubles.
  const bool self = &aContour == &aOther;
  aContour.IterateSegments(
      [&](const TContourSegment& S, void*, bool& AbortOuter) {
        v.Segment = S;
        aOther.IterateSegments(
            [&](const TContourSegment& T, void*, bool& AbortInner) {
              // Built anew for each pair, because a node excluded for one pair may be a real
              // crossing for another.
              TCoordinateList excludes;
              if (self) {
                // A segment is not tested against itself, so a loop within a single curve is not
                // looked for.
                if (S.FirstIndex == T.FirstIndex) return;
                // Neighbours meet at their shared node: not a crossing.
                if (T.LastIndex == S.FirstIndex) excludes.AddCoordinateUnique(S.Point1());
                if (S.LastIndex == T.FirstIndex) excludes.AddCoordinateUnique(S.LastPoint());
              }
              // A crossing at a node is found once, as the end of the
              // segment before it.
              if (!S.FirstPointVirtual()) excludes.AddCoordinateUnique(S.Point1());
              // Example: S runs from (0,0) to (50,0), the next segment on to (100,0), and T passes
              // through (50,0) midway. The point is excluded for the second segment, as its first
              // point, but not for S, so it is reported once.
              if (!T.FirstPointVirtual()) excludes.AddCoordinateUnique(T.Point1());
              IntersectSegments(v, v.Segment, T, excludes);
              if (v.SimilarCurve) AbortInner = true;
            },
            &v);
        // A match alone does not stop the inner walk, so the crossings of S with the whole other
        // contour are gathered before this test. SimilarCurve ends both walks, even when all
        // crossings were asked for.
        if ((v.Intersecting && !v.FindAllIntersections) || v.SimilarCurve) AbortOuter = true;
      },
      &v);
  return v.Intersecting;
}

// Passing the same object twice is what turns on the handling of neighbouring segments.
bool SelfIntersecting(const TContour& aContour, TCoordinateList* aIntersectingPoints) {
  return OverlapsWithContourInternaly(aContour, aContour, true, aIntersectingPoints, nullptr);
}

double DistanceBetweenContours(const TContour& aContour, const TContour& TheContour) {
  // Scale 1, no offset and no skew keep the polygon in the units of the contour, so the distance
  // needs no converting back.
  auto flatten = [](TPolyPolyGon& aPolygons, const TContour& aSource) {
    aPolygons.Origin = {0, 0};
    aPolygons.Scale = 1;
    aPolygons.OffsetX = 0;
    aPolygons.OffsetY = 0;
    aPolygons.xscale = 1;
    aPolygons.yscale = 1;
    aPolygons.scale01 = 0;
    aPolygons.scale10 = 0;
    aPolygons.DestRect = {};
    aPolygons.MinScale = 0.1;
    aPolygons.AddOutlines(aSource, 0.1);
  };
  TPolyPolyGon first, second;
  flatten(first, aContour);
  flatten(second, TheContour);
  if (first.NumberOfPolygons() != 1 || second.NumberOfPolygons() != 1) return -1;
  // In Doubles: the squares of two 32-bit differences overflow 64-bit integers.
  double best = std::numeric_limits<double>::infinity();
  // Only vertices are measured, not edges: a vertex at (50,10) above an edge from (0,0) to (100,0)
  // counts as about 51 away, not 10.
  for (int i = 0; i < first.NumberOfPoints; ++i) {
    const TPoint& p = first.PolysArray[static_cast<size_t>(i)];
    for (int j = 0; j < second.NumberOfPoints; ++j) {
      const TPoint& q = second.PolysArray[static_cast<size_t>(j)];
      const double dx = double(p.X) - q.X, dy = double(p.Y) - q.Y;
      // Squares order the same way as distances, so one root at the end is enough.
      best = std::min(best, dx * dx + dy * dy);
    }
  }
  return std::sqrt(best);
}

// An empty contour equals nothing, not even another empty one.
bool Equals(const TContour& aContour, const TContour& OtherContour) {
  if (aContour.BezierCurve() != OtherContour.BezierCurve() || aContour.IsEmpty() || OtherContour.IsEmpty() ||
      aContour.Count() != OtherContour.Count())
    return false;
  const int n = aContour.Count();
  auto same = [&](int i, int k) {
    const TTrueTypePoint* a = aContour.Items(i);
    const TTrueTypePoint* b = OtherContour.Items(k);
    return a->OnCurve == b->OnCurve && RoundToInt(a->Coordinate.X) == RoundToInt(b->Coordinate.X) &&
           RoundToInt(a->Coordinate.Y) == RoundToInt(b->Coordinate.Y);
  };
  for (int backwards = 0; backwards < 2; ++backwards)
    for (int s = 0; s < n; ++s) {
      bool match = true;
      // With n = 4 and s = 1, k = 0..3 visits 1, 2, 3, 0 forwards and 1, 0, 3, 2 backwards. Adding
      // n before subtracting k keeps the left side of % positive.
      for (int k = 0; k < n && match; ++k) match = same(backwards ? (n + s - k) % n : (s + k) % n, k);
      if (match) return true;
    }
  return false;
}

bool EqualCoordinates(const TContour& aContour, TCoordinateList* TheIntersectingPoints) {
  const int n = aContour.Count();
  // In a ring of three points or fewer all points are neighbours.
  if (n <= 3) return false;
  bool found = false;
  for (int i = 0; i < n; ++i) {
    const TTrueTypePoint* a = aContour.Items(i);
    if (!a->OnCurve) continue;
    const TPoint ra = a->Coordinate.AsPoint();
    // Starting at i + 2 skips the next point and tests each pair once. Neighbours are counted in
    // the point list, so two on-curve points with one off-curve point between them are compared.
    for (int j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours across the wrap
      const TTrueTypePoint* b = aContour.Items(j);
      if (!b->OnCurve || b->Coordinate.AsPoint() != ra) continue;
      // The list receives the unrounded coordinate of the earlier point, although the match was
      // made on rounded ones.
      if (TheIntersectingPoints != nullptr) TheIntersectingPoints->AddCoordinateUnique(a->Coordinate);
      found = true;
    }
  }
  return found;
}

bool EqualFirstLastOn(const TContour& aContour) {
  // With a single point, first and last would be the same point and compare equal to itself.
  if (aContour.Count() <= 1) return false;
  const TTrueTypePoint* first = aContour.First();
  const TTrueTypePoint* last = aContour.Last();
  return first->OnCurve && last->OnCurve && first->Coordinate.IsEqual(last->Coordinate);
}

bool CoordinateExists(const TContour& aContour, const TCoordinatePoint& TheCoordinate, bool OnCurveOnly) {
  const TPoint wanted = TheCoordinate.AsPoint();
  for (const TTrueTypePoint* p : aContour)
    if ((!OnCurveOnly || p->OnCurve) && p->Coordinate.AsPoint() == wanted) return true;
  return false;
}

}  // namespace qm
