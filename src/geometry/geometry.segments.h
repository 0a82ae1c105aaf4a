#pragma once
// The segment record of every segment walk, the small records that contour
// operations return, and the contour pairs with which an outline relates its
// contours by nesting and overlap.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "geometry/geometry.bezier.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.points.h"

namespace qm {

class TContour;

enum class TSegmentType : uint8_t { stUndefined, stPoint, stLine, stQuadratic, stCubic };

// How the points from index aIndex on form one segment, by the rules both
// contour kinds share: a line between two on-curve points; on a quadratic
// list a curve per off-curve point, with an implied end at the midpoint of
// two off-curve points; on a cubic list a curve per run on-off-off-on. Other
// runs form no segment (stUndefined, all else zero but FirstIndex, one point
// used). A list of one point forms a point segment.
template <class T>
struct TSegmentShape {
  TSegmentType Type = TSegmentType::stUndefined;
  TCoordinatePoint Points[4];
  bool FirstImplied = false;
  bool LastImplied = false;
  int FirstIndex = 0;  // for an implied start: the off-curve point before the control
  int LastIndex = 0;   // for an implied end: the control point
  T* First = nullptr;  // the point at the start; null when implied
  T* Last = nullptr;   // the point at the end; null when implied and for a point
  int Advance = 1;     // the points used: where the next segment starts
};

// Requires a non-empty list; aIndex wraps.
template <class T>
TSegmentShape<T> FormSegment(const TPointObjectList<T>& aList, int aIndex) {
  TSegmentShape<T> s;
  if (aList.Count() == 1) {
    s.Type = TSegmentType::stPoint;
    s.First = aList.Items(0);
    s.Points[0] = s.First->Coordinate;
    return s;
  }
  const int i0 = aList.RealIndex(aIndex), i1 = aList.RealIndex(int64_t(aIndex) + 1),
            i2 = aList.RealIndex(int64_t(aIndex) + 2), i3 = aList.RealIndex(int64_t(aIndex) + 3);
  T* const p0 = aList.Items(i0);
  T* const p1 = aList.Items(i1);
  T* const p2 = aList.Items(i2);
  T* const p3 = aList.Items(i3);
  const bool quadratic = aList.BezierCurve() == TBezierCurve::bcQuadraticTTF;
  s.FirstIndex = i0;
  auto curve = [&](TSegmentType aType, std::initializer_list<TCoordinatePoint> aPoints, int aLastIndex, T* aLast,
                   int aAdvance) {
    s.Type = aType;
    std::copy(aPoints.begin(), aPoints.end(), s.Points);
    s.LastIndex = aLastIndex;
    s.Last = aLast;
    s.LastImplied = aLast == nullptr;
    s.Advance = aAdvance;
  };
  const TCoordinatePoint c0 = p0->Coordinate, c1 = p1->Coordinate, c2 = p2->Coordinate;
  if (p0->OnCurve) {
    s.First = p0;
    if (p1->OnCurve)
      curve(TSegmentType::stLine, {c0, c1}, i1, p1, 1);
    else if (p2->OnCurve && quadratic)
      curve(TSegmentType::stQuadratic, {c0, c1, c2}, i2, p2, 2);
    else if (!p2->OnCurve && quadratic)
      curve(TSegmentType::stQuadratic, {c0, c1, CoordinateMidPoint(c1, c2)}, i1, nullptr, 1);
    else if (!p2->OnCurve && p3->OnCurve)
      curve(TSegmentType::stCubic, {c0, c1, c2, p3->Coordinate}, i3, p3, 3);
  } else if (quadratic && !p1->OnCurve) {
    s.FirstImplied = true;
    const TCoordinatePoint start = CoordinateMidPoint(c0, c1);
    if (p2->OnCurve)
      curve(TSegmentType::stQuadratic, {start, c1, c2}, i2, p2, 2);
    else
      curve(TSegmentType::stQuadratic, {start, c1, CoordinateMidPoint(c1, c2)}, i1, nullptr, 1);
  }
  if (s.Type == TSegmentType::stUndefined) {
    s = TSegmentShape<T>();
    s.FirstIndex = i0;
  }
  return s;
}

// The part of a segment record that the contour's TContourSegment and the
// engine's TContourMSISegment share: the points, type and place of the
// segment and what follows from them alone. The two stay separate types
// because their end-point tolerances and start angles differ; TSegment's own
// PointIsFirst and PointIsLast decide the ends here.
template <class TSegment, class TSource>
struct TSegmentRecord {
  TCoordinatePoint fPoint1;
  TCoordinatePoint fPoint2;
  TCoordinatePoint fPoint3;
  TCoordinatePoint fPoint4;
  TSource* Source = nullptr;  // not owned
  TSegmentType SegmentType = TSegmentType::stUndefined;
  int FirstIndex = 0;  // for an implied start: the off-curve point before the control
  int LastIndex = 0;   // for an implied end: the control point

  // Each point only for the types that have it, else (0, 0).
  TCoordinatePoint Point1() const { return HasPoint(TSegmentType::stPoint) ? fPoint1 : TCoordinatePoint{}; }
  TCoordinatePoint Point2() const { return HasPoint(TSegmentType::stLine) ? fPoint2 : TCoordinatePoint{}; }
  TCoordinatePoint Point3() const { return HasPoint(TSegmentType::stQuadratic) ? fPoint3 : TCoordinatePoint{}; }
  TCoordinatePoint Point4() const { return SegmentType == TSegmentType::stCubic ? fPoint4 : TCoordinatePoint{}; }

  TCoordinatePoint LastPoint() const {
    switch (SegmentType) {
      case TSegmentType::stPoint: return fPoint1;
      case TSegmentType::stLine: return fPoint2;
      case TSegmentType::stQuadratic: return fPoint3;
      case TSegmentType::stCubic: return fPoint4;
      default: return {};
    }
  }

  TCoordinatePoint PointBeforeLast() const {
    switch (SegmentType) {
      case TSegmentType::stPoint:
      case TSegmentType::stLine: return fPoint1;
      case TSegmentType::stQuadratic: return fPoint2;
      case TSegmentType::stCubic: return fPoint3;
      default: return {};
    }
  }

  // A point on the curve close to its start (end), for tangent directions;
  // for a line Point2 (Point1).
  // The points, type and place of aShape, formed in aSource.
  template <class T>
  void SetShape(TSource* aSource, const TSegmentShape<T>& aShape) {
    Source = aSource;
    SegmentType = aShape.Type;
    fPoint1 = aShape.Points[0];
    fPoint2 = aShape.Points[1];
    fPoint3 = aShape.Points[2];
    fPoint4 = aShape.Points[3];
    FirstIndex = aShape.FirstIndex;
    LastIndex = aShape.LastIndex;
  }

  TCoordinatePoint PointCloseToStart() const {
    switch (SegmentType) {
      case TSegmentType::stQuadratic: return QuadraticPointNearStart({fPoint1, fPoint2, fPoint3});
      case TSegmentType::stCubic: return CubicPointNearStart({fPoint1, fPoint2, fPoint3, fPoint4});
      default: return Point2();
    }
  }

  TCoordinatePoint PointCloseToEnd() const {
    switch (SegmentType) {
      case TSegmentType::stQuadratic: return QuadraticPointNearEnd({fPoint1, fPoint2, fPoint3});
      case TSegmentType::stCubic: return CubicPointNearEnd({fPoint1, fPoint2, fPoint3, fPoint4});
      default: return Point1();
    }
  }

  bool PointIsFirstOrLast(const TCoordinatePoint& aPoint) const {
    return Self().PointIsFirst(aPoint) || Self().PointIsLast(aPoint);
  }
  // Whether the segment wraps round to the start of the list.
  bool IsLastIndex() const { return LastIndex <= FirstIndex; }
  // (FirstIndex + aOffset) mod the source's count, with the sign of the dividend.
  int OffsetFromFirstIndex(int aOffset) const {
    const int count = Source != nullptr ? Source->Count() : 0;
    if (count == 0) RaisePointIndexError(aOffset, 0);
    return static_cast<int>((int64_t(aOffset) + FirstIndex) % count);
  }
  TLineDouble ToLine() const { return {Point1(), Point2()}; }

  bool SameLocation() const {
    switch (SegmentType) {
      case TSegmentType::stLine: return fPoint1.IsEqual(fPoint2);
      case TSegmentType::stQuadratic:
        return fPoint1.IsEqual(fPoint2) && fPoint2.IsEqual(fPoint3) && fPoint1.IsEqual(fPoint3);
      case TSegmentType::stCubic:
        return fPoint1.IsEqual(fPoint2) && fPoint1.IsEqual(fPoint3) && fPoint1.IsEqual(fPoint4) &&
               fPoint2.IsEqual(fPoint3) && fPoint2.IsEqual(fPoint4) && fPoint3.IsEqual(fPoint4);
      default: return false;
    }
  }

  // Rounds the points the type uses to whole units; a quadratic keeps its
  // implied ends.
  void RoundAll() { RoundPoints(Self().FirstPointVirtual(), Self().LastPointVirtual()); }
  void RoundAllIncludingVirtual() { RoundPoints(false, false); }

  // Pulls the control points halfway toward the chord's midpoint.
  void Pull() {
    const TCoordinatePoint middle = CoordinateMidPoint(fPoint1, LastPoint());
    switch (SegmentType) {
      case TSegmentType::stQuadratic: fPoint2 = CoordinateMidPoint(fPoint2, middle); break;
      case TSegmentType::stCubic:
        fPoint2 = CoordinateMidPoint(fPoint2, middle);
        fPoint3 = CoordinateMidPoint(fPoint3, middle);
        break;
      default: break;
    }
  }

  // The neighbouring segments in Source: the one FirstIndex + 3 on for a
  // cubic, + 1 for the others (one index further when that is undefined);
  // the first defined one at FirstIndex - 1, - 2 or - 3.
  TSegment GetNextSegment() const {
    const int step = SegmentType == TSegmentType::stCubic ? 3 : 1;
    TSegment next = Source->SegmentAtIndex(Source->RealIndex(int64_t(FirstIndex) + step));
    if (next.SegmentType == TSegmentType::stUndefined)
      next = Source->SegmentAtIndex(Source->RealIndex(int64_t(FirstIndex) + step + 1));
    return next;
  }
  TSegment GetPrevSegment() const {
    TSegment prev;
    for (int back = 1; back <= 3; ++back) {
      prev = Source->SegmentAtIndex(Source->RealIndex(int64_t(FirstIndex) - back));
      if (prev.SegmentType != TSegmentType::stUndefined) break;
    }
    return prev;
  }

  // The point before the crossing aCross, the crossing and the point after it
  // along the segment's path (through the neighbouring segment when aCross is
  // an end); false for a crossing inside a curve.
  bool CrossArea(const TCoordinatePoint& aCross, TCrossArea& aArea) const {
    const TSegment& s = Self();
    switch (SegmentType) {
      case TSegmentType::stLine:
        if (s.PointIsFirst(aCross))
          aArea = {GetPrevSegment().PointCloseToEnd(), aCross, Point2()};
        else if (s.PointIsLast(aCross))
          aArea = {PointCloseToEnd(), aCross, GetNextSegment().PointCloseToStart()};
        else
          aArea = {Point1(), aCross, Point2()};
        return true;
      case TSegmentType::stQuadratic:
      case TSegmentType::stCubic:
        if (s.PointIsFirst(aCross)) {
          aArea = {GetPrevSegment().PointCloseToEnd(), aCross, PointCloseToStart()};
          return true;
        }
        if (s.PointIsLast(aCross)) {
          aArea = {PointCloseToEnd(), aCross, GetNextSegment().PointCloseToStart()};
          return true;
        }
        return false;
      default: return false;
    }
  }

  // Whether this path and aOther's only touch at their crossing aCross: both
  // areas are built and neither passes to the other's side. A crossing inside
  // a curve always counts as a crossing.
  bool OnlyTouches(const TCoordinatePoint& aCross, const TSegment& aOther) const {
    TCrossArea mine, theirs;
    if (!CrossArea(aCross, mine) || !aOther.CrossArea(aCross, theirs)) return false;
    return TIntersecting::TouchingCrossAreas(mine, theirs);
  }

 private:
  const TSegment& Self() const { return static_cast<const TSegment&>(*this); }
  bool HasPoint(TSegmentType aLowest) const {
    return SegmentType != TSegmentType::stUndefined &&
           static_cast<uint8_t>(SegmentType) >= static_cast<uint8_t>(aLowest);
  }
  void RoundPoints(bool aKeepImpliedFirst, bool aKeepImpliedLast) {
    switch (SegmentType) {
      case TSegmentType::stPoint: fPoint1 = fPoint1.Round(); break;
      case TSegmentType::stLine:
        fPoint1 = fPoint1.Round();
        fPoint2 = fPoint2.Round();
        break;
      case TSegmentType::stQuadratic:
        if (!aKeepImpliedFirst) fPoint1 = fPoint1.Round();
        fPoint2 = fPoint2.Round();
        if (!aKeepImpliedLast) fPoint3 = fPoint3.Round();
        break;
      case TSegmentType::stCubic:
        fPoint1 = fPoint1.Round();
        fPoint2 = fPoint2.Round();
        fPoint3 = fPoint3.Round();
        fPoint4 = fPoint4.Round();
        break;
      default: break;
    }
  }
};

// One segment of a contour: a point, a line or a curve between two on-curve
// points, stored or implied (virtual).
struct TContourSegment : TSegmentRecord<TContourSegment, const TContour> {
  bool fIsFirst = false;           // the first segment of a walk that started at index 0
  bool fIsLast = false;            // the segment reaches back to the start of the list
  TTrueTypePointFlags FlagsFirst;  // ttpfVirtual: an implied start
  TTrueTypePointFlags FlagsLast;   // ttpfVirtual: an implied end

  // The bearing from inside the segment back to its start; 0 when undefined.
  double AngleAtStart() const;
  // The bearing of travel arriving at the end; 0 when undefined.
  double AngleAtEnd() const;

  bool FirstPointVirtual() const { return FlagsFirst.Contains(TTrueTypePointFlag::ttpfVirtual); }
  bool LastPointVirtual() const { return FlagsLast.Contains(TTrueTypePointFlag::ttpfVirtual); }
  // Within 0.001 on both axes.
  bool PointIsFirst(const TCoordinatePoint& aPoint) const;
  bool PointIsLast(const TCoordinatePoint& aPoint) const;

  // Raise Exception "Wrong bezier curver type" for another segment type.
  TBezierQuadratic ToBezierRecQuadratic() const;
  TBezierCubic ToBezierRecCubic() const;
};

// How CompareEx matched two contours.
struct TComparedContours {
  bool Valid = true;
  bool SameDirection = true;
  int StartIndex = 0;  // index of the other contour that matches this one's first point
  double Score = 0;    // summed point distances; lower is better

  void Init() { *this = TComparedContours(); }
};

// The four boxes of an outline.
struct TBoundingRects {
  TDoubleRect BoundingBoxPoint;       // every point, control points included
  TDoubleRect BoundingBoxInk;         // the drawn curves
  TDoubleRect BoundingBoxOn;          // the on-curve points
  TDoubleRect BoundingBoxRevSlanted;  // the drawn curves after the reverse slant

  void Init() { *this = TBoundingRects(); }
};

struct TInflectionItem {
  bool Found = false;
  int Index = 0;  // where in the contour the inflection lies
  double T = 0;   // curve parameter

  void Init() { Found = false; }
};

enum class TContourMatch : uint8_t { cmInside, cmThroughDir, cmThroughMaybe, cmThroughFine };

class TContourPair {
 public:
  TContourPair(const TContour* aContour1, const TContour* aContour2, TContourMatch aContourMatch)
      : fContour1(aContour1), fContour2(aContour2), fContourMatch(aContourMatch) {}

  const TContour* Contour1() const { return fContour1; }
  const TContour* Contour2() const { return fContour2; }
  TContourMatch ContourMatch() const { return fContourMatch; }
  void SetContourMatch(TContourMatch aValue) { fContourMatch = aValue; }
  bool MarkedForRemoval() const { return fMarkedForRemoval; }
  void MarkForRemoval() { fMarkedForRemoval = true; }

 private:
  const TContour* fContour1;  // not owned
  const TContour* fContour2;  // not owned
  TContourMatch fContourMatch;
  bool fMarkedForRemoval = false;
};

struct TContourPairCount {
  int CountSure = 0;
  int CountMaybe = 0;
};

// The pairs of an outline's contours; owns the pairs.
class TContourPairs {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  // Index checked; raises EListError.
  TContourPair& Items(int aIndex) const;
  TContourPair& operator[](int aIndex) const { return Items(aIndex); }
  void Delete(int aIndex);
  void Clear() { fItems.clear(); }

  TContourPair& AddPair(const TContour* aContour1, const TContour* aContour2, TContourMatch aContourMatch);
  // Over the pairs with Contour1 = aContour: cmThroughMaybe ones are
  // counted as maybe, all others as sure.
  TContourPairCount CountAsContour1(const TContour* aContour) const;
  bool SecondContains(const TContour* aContour) const;
  void MarkForRemovalFirstContains(const TContour* aContour);
  void RemoveMarked();
  void FixCertains();

 private:
  std::vector<std::unique_ptr<TContourPair>> fItems;
};

}  // namespace qm
