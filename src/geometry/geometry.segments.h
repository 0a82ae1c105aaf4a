#pragma once
// The segment record of every segment walk, the small records that contour
// operations return, and the contour pairs with which an outline relates its
// contours by nesting and overlap.
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "geometry/geometry.bezier.h"
#include "geometry/geometry.points.h"

namespace qm {

class TContour;

enum class TSegmentType : uint8_t { stUndefined, stPoint, stLine, stQuadratic, stCubic };

// One segment of a contour: a point, a line or a curve between two on-curve
// points, stored or implied (virtual).
struct TContourSegment {
  bool fIsFirst = false;  // the first segment of a walk that started at index 0
  bool fIsLast = false;   // the segment reaches back to the start of the list
  TCoordinatePoint fPoint1;
  TCoordinatePoint fPoint2;
  TCoordinatePoint fPoint3;
  TCoordinatePoint fPoint4;
  const TContour* Source = nullptr;  // not owned
  TSegmentType SegmentType = TSegmentType::stUndefined;
  TTrueTypePointFlags FlagsFirst;  // ttpfVirtual: an implied start
  TTrueTypePointFlags FlagsLast;   // ttpfVirtual: an implied end
  int FirstIndex = 0;
  int LastIndex = 0;

  // Each point only for the types that have it, else (0, 0).
  TCoordinatePoint Point1() const;
  TCoordinatePoint Point2() const;
  TCoordinatePoint Point3() const;
  TCoordinatePoint Point4() const;
  TCoordinatePoint LastPoint() const;
  TCoordinatePoint PointBeforeLast() const;
  // A point on the segment close to its start (end), for tangent directions.
  TCoordinatePoint PointCloseToStart() const;
  TCoordinatePoint PointCloseToEnd() const;
  // The bearing from inside the segment back to its start; 0 when undefined.
  double AngleAtStart() const;
  // The bearing of travel arriving at the end; 0 when undefined.
  double AngleAtEnd() const;

  bool FirstPointVirtual() const { return FlagsFirst.Contains(TTrueTypePointFlag::ttpfVirtual); }
  bool LastPointVirtual() const { return FlagsLast.Contains(TTrueTypePointFlag::ttpfVirtual); }
  bool IsLastIndex() const { return LastIndex <= FirstIndex; }
  int OffsetFromFirstIndex(int aIndex) const;
  bool PointIsFirst(const TCoordinatePoint& aPoint) const;
  bool PointIsLast(const TCoordinatePoint& aPoint) const;
  bool PointIsFirstOrLast(const TCoordinatePoint& aPoint) const { return PointIsFirst(aPoint) || PointIsLast(aPoint); }
  TContourSegment GetNextSegment() const;
  TContourSegment GetPrevSegment() const;

  TLineDouble ToLine() const { return {Point1(), Point2()}; }
  // Raise Exception "Wrong bezier curver type" for another segment type.
  TBezierQuadratic ToBezierRecQuadratic() const;
  TBezierCubic ToBezierRecCubic() const;

  bool SameLocation() const;
  // Rounds the stored points; a quadratic keeps its virtual ends.
  void RoundAll();
  void RoundAllIncludingVirtual();
  // Pulls the control points halfway toward the chord's midpoint.
  void Pull();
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
