#pragma once
// The older contour engine behind the knife, the splitting of
// self-intersecting contours and the engine's own union.
//
// It never edits the editor's contours in place: it copies them into engine
// contours whose point objects may stand in several contours at once and carry
// links to the points that lie at the same place in other contours (the
// crossings). The operations walk along these links from contour to contour,
// collect the walked points into new engine contours and convert those back.
//
// Lifetimes are counted: a point lives while an engine contour holds it, an
// engine contour lives while a contour list holds it. The engine runs on the
// calling thread and is bounded by a time limit read from a monotonic clock,
// which callers may replace (tests drive it without waiting).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/utils.exceptions.h"
#include "geometry/geometry.bezier.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.points.h"
#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.h"

namespace qm {

class TCoordinateList;
class TContourMSI;
class TContourMSIList;

QM_DECLARE_EXCEPTION(EContoursMSI, Exception)

// Where a probe lies against an engine contour. (The contour's own location
// type, relative to a horizontal test line, is TPointLocation.)
enum class TPointLocationMSI : uint8_t { plInside, plOutside, plOnContour };
QM_ENUM_LAST(TPointLocationMSI, plOnContour)

enum class TOverlapStatus : uint8_t { osNotOverlapping, osOverlapping, osEqual, osInside, osOutside };
QM_ENUM_LAST(TOverlapStatus, osOutside)

enum class TCutThroughResult : uint8_t {
  ccrNoIntersection,
  ccrCutPerformed,
  ccrOverlappingContours,
  ccrInternalFailure
};
QM_ENUM_LAST(TCutThroughResult, ccrInternalFailure)

// A segment end that is the implied midpoint of two off-curve points.
enum class TVirtualPoint : uint8_t { vpFirst, vpLast };
QM_ENUM_LAST(TVirtualPoint, vpLast)
using TVirtualPoints = TEnumSet<TVirtualPoint>;

// ---------------------------------------------------------------------------
// Time limit

// Milliseconds of a monotonic clock.
using TMonotonicClock = std::function<int64_t()>;
int64_t SteadyClockMilliseconds();

inline constexpr uint64_t kContoursMSIDefaultTimeout = 5000;
// A walk along the crossings that does not close within this many points is
// dropped (the knife and the union alike).
inline constexpr int kMaxWalkPoints = 20500;
// 0 and anything from the default up give the default.
uint64_t ContoursMSITimeout(uint64_t aTimeout);

class TMSIStopwatch {
 public:
  // An empty clock means the steady clock. Starts at once.
  explicit TMSIStopwatch(TMonotonicClock aClock = {});
  void Start();
  int64_t ElapsedMilliseconds() const;
  const TMonotonicClock& Clock() const { return fClock; }

 private:
  TMonotonicClock fClock;
  int64_t fStart = 0;
};

// ---------------------------------------------------------------------------
// Points and their links

class TTrueTypePointMSI;

// One link: the point at the same place in another contour (or elsewhere in
// the same one). Neither is owned.
struct TCrossContourPointItem {
  TContourMSI* Contour = nullptr;
  TTrueTypePointMSI* Point = nullptr;
};

class TCrossPointList {
 public:
  std::vector<TCrossContourPointItem> TheList;

  int Count() const { return static_cast<int>(TheList.size()); }
  void Add(const TCrossContourPointItem& TheCrossContourPointItem) { TheList.push_back(TheCrossContourPointItem); }
  // Index checked; raises EListError.
  const TCrossContourPointItem& Get(int Index) const;
  void Delete(int Index);
  void Clear() { TheList.clear(); }
};

class TTrueTypePointMSI : public TTrueTypePoint {
 public:
  // At (0, 0), off-curve, no links.
  TTrueTypePointMSI() = default;
  TTrueTypePointMSI(const TCoordinatePoint& aCoordinate, bool aOnCurve) : TTrueTypePoint(aCoordinate, aOnCurve) {}

  // Engine contours holding this point; the last one to let go frees it.
  int RefCount = 0;
  TCrossPointList CrossContourPointList;
  // How often a knife walk passed this point.
  int AlreadyWalked = 0;

  int LinkCount() const { return CrossContourPointList.Count(); }
  bool HasLinks() const { return !CrossContourPointList.TheList.empty(); }
  // Appends a link; no test for duplicates.
  void ConnectToOtherContour(TContourMSI* aContour, TTrueTypePointMSI* aPoint);
  bool IsConnectedWithPoint(const TTrueTypePointMSI* aPoint) const;
  // Removes every link to that very object.
  void Unconnect(const TTrueTypePointMSI* aPoint);
};

// ---------------------------------------------------------------------------
// Segments

// One segment of an engine contour as GetSegment forms it; the points that the
// type does not use are zero. Source is not const: the crossing search edits it.
struct TContourMSISegment : TSegmentRecord<TContourMSISegment, TContourMSI> {
  TVirtualPoints VirtualPoints;
  TTrueTypePointMSI* PointMSIFirst = nullptr;  // nil for an implied start
  TTrueTypePointMSI* PointMSILast = nullptr;   // nil for an implied end and for a point

  bool FirstPointVirtual() const { return VirtualPoints.Contains(TVirtualPoint::vpFirst); }
  bool LastPointVirtual() const { return VirtualPoints.Contains(TVirtualPoint::vpLast); }
  // Within 1e-7 on both axes.
  bool PointIsFirst(const TCoordinatePoint& aPoint) const { return Point1().IsEqual(aPoint); }
  bool PointIsLast(const TCoordinatePoint& aPoint) const { return LastPoint().IsEqual(aPoint); }
  // Raise "Wrong bezier curver type" for another segment type.
  TBezierQuadratic ToBezierRecQuadratic() const;
  TBezierCubic ToBezierRecCubic() const;
  // The bearing from inside the segment back to its start (from Point2 unless
  // it lies on the start); 0 when undefined.
  double AngleAtStart() const;
  // The bearing of travel arriving at the end; 0 when undefined.
  double AngleAtEnd() const;
};

using TContourMSIGetSegmentProc =
    std::function<void(const TContourMSISegment& aSegment, void* aData, bool& Abort)>;

// ---------------------------------------------------------------------------
// Engine contours

class TContourMSI : public TPointObjectList<TTrueTypePointMSI> {
 public:
  explicit TContourMSI(TBezierCurve aBezierCurve);
  ~TContourMSI() override;

  // Contour lists holding this contour; the last one to let go frees it.
  int RefCount = 0;
  // The contours a union walk already paired with this one.
  std::unique_ptr<TContourMSIList> TheProcessedContours;
  bool IsWanted = true;
  bool IsValidElementaryContour = false;
  int ElementDepth = 0;
  int ElementDepth2 = 0;  // -1 marks a region to drop
  int UnitedDirection = 0;

  // Copying. Assign makes new point objects from the contour (its curve kind
  // wins; a quadratic one gets explicit virtual midpoints and loses
  // coincident neighbours); AssignTo writes the non-virtual points back as new
  // points. BasicCopy and ListCopy share the very point objects of Source.
  void Assign(const TContour& Source);
  void AssignTo(TContour& aContour) const;
  void BasicCopy(const TContourMSI& Source);
  void ListCopy(const TContourMSI& Source);
  void SetBezierCurve(TBezierCurve aBezierCurve) { fBezierCurve = aBezierCurve; }

  // Appends a new point; the contour holds it.
  TTrueTypePointMSI* AddNewPoint(const TCoordinatePoint& aCoordinate, bool aOnCurve) {
    return AddNewItem(aCoordinate, aOnCurve);
  }
  TTrueTypePointMSI* InsertNewPoint(int aIndex, const TCoordinatePoint& aCoordinate, bool aOnCurve) {
    return InsertNewItem(aIndex, aCoordinate, aOnCurve);
  }

  void InsertVirtualMidPoints();
  void RemoveAdjacentPoints();
  void StartAtOnCurve();
  // Reverses the points; a known direction flips with them.
  void Reverse();
  void ClearConnections();

  // Rotation allowed; IsEqual also allows the reverse order.
  bool IsEqual(const TContourMSI& OtherContour) const;
  bool IsEqualSameDirection(const TContourMSI& OtherContour) const;
  bool SameFromOffset(const TContourMSI& OtherContour, int aOffset) const;
  bool SameFromOffsetReversed(const TContourMSI& OtherContour, int aOffset) const;
  int GetIndexOfEqualPointByPoint(const TTrueTypePointMSI& aPoint) const;
  // The first index of this contour whose point equals aContour's point at
  // aIndex; on this very contour aIndex itself is skipped.
  int GetIndexOfEqualPoint(const TContourMSI& aContour, int aIndex, bool aOnlyOncurve) const;
  int NumberOfConnectionsWithContour(const TContourMSI* aContour) const;

  // Segments. GetSegment needs a non-empty contour and moves aIndex past the
  // points it used; a negative index of SegmentAtIndex counts from the end.
  TContourMSISegment GetSegment(int& aIndex);
  TContourMSISegment SegmentAtIndex(int aIndex);
  // Every segment, the closing one included, once; undefined ones skipped.
  void IterateSegments(const TContourMSIGetSegmentProc& aCallback, void* Data);
  void IterateSegmentsRange(int aFrom, int aTo, const TContourMSIGetSegmentProc& aCallback, void* Data);

  // Queries.
  // Even-odd inside test; positions on the outline fall either way.
  bool PointInContour(double X, double Y) const;
  bool PointInContour(const TCoordinatePoint& aPoint) const { return PointInContour(aPoint.X, aPoint.Y); }
  bool PointOnContour(const TCoordinatePoint& aPoint, double aMargin) const;
  // Cached; Reverse flips a known value.
  TContourDirection ContourDirection();
  TContourDirection CachedContourDirection() const { return FContourDirection; }
  double CalcContourAngle() const;
  double CalcContourLength() const;
  // A point of the span that follows point Index (on a cubic contour a point
  // of the cubic), used to probe on which side of another contour it lies.
  TCoordinatePoint HalfWayAfterPoint(int Index) const;
  TPointLocationMSI PointLocationHalfWayAfterPoint(const TContourMSI& aOtherContour, int aPointIndex) const;
  TOverlapStatus RelativeLocation(const TContourMSI& aOther) const;
  TOverlapStatus OverlapStatus(const TContourMSI& TheOtherContour) const;
  bool AllEdgesInside(const TContourMSI& aOther) const;
  double TotalTurnAngle() const;

 protected:
  void Notify(TTrueTypePointMSI* aItem, TListNotification aAction) override;

 private:
  // Whether the span that starts at point aIndex (a line, or the curve that
  // the off-curve point after it begins) also runs between the same points of
  // aOther, in either direction; aLength receives the span's point count - 1.
  bool SpanIsShared(const TContourMSI& aOther, int aIndex, int& aLength) const;

  TContourDirection FContourDirection = TContourDirection::cdNotCalculated;
};

// ---------------------------------------------------------------------------
// The state of the crossing search for one segment of the first contour

class TContourMSIIterationIntersecting {
 public:
  TContourMSIIterationIntersecting();
  ~TContourMSIIterationIntersecting();
  TContourMSIIterationIntersecting(const TContourMSIIterationIntersecting&) = delete;
  TContourMSIIterationIntersecting& operator=(const TContourMSIIterationIntersecting&) = delete;

  std::unique_ptr<TCoordinateList> TheIntersectingPoints;  // true crossings
  std::unique_ptr<TCoordinateList> TouchingPoints;
  TContourMSISegment Segment;
  bool Intersecting = false;
  bool SimilarCurve = false;  // reserved

  void Init();
  // Links the coinciding, not yet linked end points of Segment and aSegment.
  bool EqualUnconnected(const TContourMSISegment& aSegment);
  // A touch goes to TouchingPoints, anything else makes the segment intersect.
  void ProcessMatch(const TCoordinatePoint& aCrossPoint, const TContourMSISegment& aSegment1,
                    const TContourMSISegment& aSegment2);
};

// ---------------------------------------------------------------------------
// Contour lists

class TContourMSIList {
 public:
  // The limit is 0 < aTimeout < 5000, else 5000 ms; the stopwatch starts now.
  explicit TContourMSIList(uint64_t aTimeout = 0, TMonotonicClock aClock = {});
  ~TContourMSIList();
  TContourMSIList(const TContourMSIList&) = delete;
  TContourMSIList& operator=(const TContourMSIList&) = delete;

  int Count() const { return static_cast<int>(ContourList.size()); }
  // Index checked; raises EListError.
  TContourMSI* Get(int Index) const;
  TContourMSI* operator[](int Index) const { return Get(Index); }
  uint64_t Timeout() const { return fTimeout; }
  const TMonotonicClock& Clock() const { return fStopwatch.Clock(); }
  // A new empty list with this list's limit and clock.
  std::unique_ptr<TContourMSIList> NewList() const;

  // The list holds the contour from now on.
  void Add(TContourMSI* Value);
  // A new engine contour assigned from aContour.
  TContourMSI* Add(const TContour& aContour);
  void Append(const TContourMSIList& Source);
  void ListCopy(const TContourMSIList& Source);
  int IndexOf(const TContourMSI* Value) const;
  bool ContainsContour(const TContourMSI* Value) const { return IndexOf(Value) >= 0; }
  // Releases the contour and removes the entry.
  void Delete(int Index);
  void Clear();
  // Takes the entry out and hands over its hold: the caller releases it.
  TContourMSI* Extract(int Index);
  // Some contour holds that very point object.
  bool Contains(const TTrueTypePointMSI* Value) const;
  // New contours of the engine contours' kinds, virtual points left out.
  void AddToContours(TOutlineContours& TheOutlineContours) const;
  // Raises "Operation failed: too many or too complex contours. [Error E8140]".
  void CheckTimeout() const;

  // Crossings. False when aContourB grew beyond aMaxCount points.
  bool PrepairConnectionsBetweenTwoContours(TContourMSI* aContourA, TContourMSI* aContourB, int aMaxCount,
                                            bool aOpen);

  // Knife and self-intersections.
  TCutThroughResult PerformCutThroughContours(const TLineDouble& TheCutLine, TContourMSIList& TheNewContourMSIList);
  bool CutThroughContour(int Index, TContourMSI* TheCutContour, TContourMSIList& TheNewContourMSIList);
  // Winding sum of the contours containing the location: +1 per clockwise,
  // -1 per counter-clockwise one.
  int GetLocationUnitedDirection(const TCoordinatePoint& TheLocation) const;
  bool SplitSelfIntersectingContours();
  bool SplitAtSelfIntersections(int Index);

  // Union steps.
  void RemoveEqualContours();
  void AssignWinding(const TContourMSIList& TheInitialContours);
  void SelectForOperation(const TContourMSIList& TheInitialContours, TMSIOperation TheOperation);
  void JoinContours();
  bool JoinTwoContours(TContourMSI* aContourA, TContourMSI* aContourB, TContourMSIList& aResult);
  void CalculateElementDepth2();
  TContourMSI* GetParentContour(const TContourMSI* aContour) const;

  // Further list operations of the engine.
  void Split(int aContourIndex, int aPointIndex1, int aPointIndex2);
  void MarkUnwantedContours();
  void RemoveDuplicates();
  void RemoveOverlappingContours();
  void RemoveUnwantedOriginals(const TContourMSIList& TheInitialContourMSIList);
  // Accepts, round by round, the regions that overlap no initial contour,
  // have a known direction and hold only initial contours equal to regions
  // accepted before; deletes the rest.
  void PerformActualOperation(const TContourMSIList& TheInitialContourMSIList, TMSIOperation TheOperation);

  // Releases a hold on a contour: frees it when it was the last one.
  static void Release(TContourMSI* aContour);

 private:
  bool JoinAlongSharedEdges(TContourMSI* aContourA, TContourMSI* aContourB, TContourMSIList& aResult);
  std::unique_ptr<TContourMSI> JoinWalk(TContourMSI* aContourA, TContourMSI* aContourB, int aStart, bool& aSwitched);
  void SplitAtRepeatedPoints(TContourMSI* aContour, TContourMSI& aTemplate, TContourMSIList& aResult);

  std::vector<TContourMSI*> ContourList;
  uint64_t fTimeout;
  TMSIStopwatch fStopwatch;
};

// ---------------------------------------------------------------------------
// The entry object of the operations

class TContourMSIManager {
 public:
  // The limit is 0 < aTimeout < 5000, else 5000 ms; the stopwatch starts now.
  TContourMSIManager(TBezierCurve aBezierCurve, uint64_t aTimeout, TMonotonicClock aClock = {});
  TContourMSIManager(const TContourMSIManager&) = delete;
  TContourMSIManager& operator=(const TContourMSIManager&) = delete;

  // The result contours of every operation.
  TOutlineContours OutlineContours;

  TBezierCurve BezierCurve() const { return fBezierCurve; }
  uint64_t Timeout() const { return fTimeout; }
  // A new empty list with the manager's limit and clock.
  std::unique_ptr<TContourMSIList> NewList() const;
  void CheckTimeout() const;

  // Cuts every contour of aSource along the line. Cleans up aSource's
  // redundant points first.
  TCutThroughResult CutThroughContours(TOutlineContours& aSource, const TLineDouble& aCutLine);
  // Cuts one contour; true means processed (an uncut contour comes back as a copy).
  bool CutThroughContour(TContour& aSource, const TLineDouble& aCutLine);
  // The engine's own boolean operation on the contours of aSource.
  bool OverlapAdd(TOutlineContours& aSource, TMSIOperation aOperation);

 private:
  void FinishResults(const TContourMSIList& aResults);
  void CollectWalks(TContourMSIList& L, TContourMSIList& R);
  bool WalkElementaryContour(TContourMSI* C, TContourMSI* D, std::unique_ptr<TContourMSI> W, int a, bool first,
                             TContourMSIList& P);

  uint64_t fTimeout;
  TMSIStopwatch fStopwatch;
  TBezierCurve fBezierCurve;
};

// The messages of the engine's failures.
extern const char* const kContoursMSITimeoutMessage;

}  // namespace qm
