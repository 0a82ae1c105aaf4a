#pragma once
// The contour: an ordered ring (or open run) of outline points, on and off
// the curve, walked segment by segment. Whole-contour operations are visitors
// over its segments; point flags carry state between editing steps.
//
// A quadratic contour may hold any run of off-curve points: between two of
// them lies an implied on-curve point at their midpoint. A cubic contour has
// exactly two off-curve points on each curved segment.
#include <QString>

#include <cstdint>
#include <functional>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.slotstore.h"
#include "geometry/geometry.points.h"
#include "geometry/geometry.segments.h"

namespace qm {

enum class TContourDirection : uint8_t { cdClockwise, cdCounterClockwise, cdUnknown, cdNotCalculated };

// Called for each segment of a walk with the walk's data object; setting
// Abort stops the walk after this segment.
using TContourGetSegmentProc = std::function<void(const TContourSegment& aSegment, void* aData, bool& Abort)>;

class TContour : public TPointObjectList<TTrueTypePoint> {
 public:
  QM_SLOT_STORE_ALLOCATED(TContour)
  // Empty, closed, owning its points.
  explicit TContour(TBezierCurve aBezierCurve);
  ~TContour() override;

  bool OwnsObjects() const { return fOwnsObjects; }
  void SetOwnsObjects(bool aValue) { fOwnsObjects = aValue; }
  bool Closed() const { return fClosed; }
  void SetClosed(bool Value) { fClosed = Value; }
  void ToggleOpenContour() { fClosed = !fClosed; }
  TContourDirection ContourDirectionTmp() const { return fContourDirectionTmp; }
  // The object that holds the contour; never freed by the contour.
  void* Parent() const { return fParent; }
  void SetParent(void* aParent) { fParent = aParent; }

  // Copying. The copies keep the node ids of their source points.
  void Assign(const TContour& Source);
  TTrueTypePoint* AddCopy(const TTrueTypePoint& Value);
  // Moves the points of aContour (the same objects) to the end of this one;
  // aContour is left empty and no longer owning.
  void AddFromContour(TContour& aContour);
  // Appends new points (fresh node ids, no flags) where aSource's stand, on
  // or off the curve as they are: the points of a clone, which every export
  // makes of every contour.
  void AddNewPointsOf(const TContour& aSource);

  // Appending and inserting new points (fresh node ids, no flags).
  TTrueTypePoint* AddNewPoint(int X, int Y, bool OnCurve);
  TTrueTypePoint* AddNewPointDouble(double X, double Y, bool OnCurve);
  TTrueTypePoint* AddNewCoordinatePoint(const TCoordinatePoint& aPoint, bool OnCurve,
                                        TTrueTypePointFlags aFlags = {});
  // Before the point at Index; Index = Count appends.
  TTrueTypePoint* InsertNewCoordinatePoint(int Index, const TCoordinatePoint& aPoint, bool OnCurve);
  // After / before aCurrentPoint (found by identity). A point that is not in
  // the contour raises EListError.
  TTrueTypePoint* InsertNewCoordinatePointAfter(const TTrueTypePoint* aCurrentPoint, const TCoordinatePoint& aPoint,
                                                bool OnCurve);
  TTrueTypePoint* InsertNewCoordinatePointBefore(const TTrueTypePoint* aCurrentPoint, const TCoordinatePoint& aPoint,
                                                 bool OnCurve);
  void InsertNewOnCurveCoordinatePoint(int Index, const TCoordinatePoint& aPoint);
  void InsertNewPointDouble(int Index, double X, double Y, bool OnCurve);

  // Neighbours and walks; all require a non-empty contour.
  TTrueTypePoint* PointBefore(int aIndex) const;
  TTrueTypePoint* PointAfter(int aIndex) const;
  TTrueTypePoint* PointNear(int aIndex, int aOffset) const;
  // aIndex is left unwrapped (it may reach Count or beyond, or below 0).
  bool NextNotMarkedForDeletion(int aIndexCur, int& aIndex) const;
  bool PreviousNotMarkedForDeletion(int aIndexCur, int& aIndex) const;
  // Points from aIndex1 forward to aIndex2, both included, wrapping.
  int NumberOfPointsInRange(int aIndex1, int aIndex2) const;

  // Whole-contour edits.
  void StartWithON();
  void StartWithOnAtBottomLeft();
  void ChangeDirection();
  void InitFlags();
  void MarkAllOrg();
  void RoundCoordinates();
  void RoundCoordinatesEx(int aDecimals);
  void MovePoints(double DiffX, double DiffY);
  // Moves the points aStart up to but excluding aEnd to the end of aContour.
  void MoveRangeTo(TContour& aContour, int aStart, int aEnd);
  void AddOffCurvesBetweenOnCurves();
  void AddOnCurvesBetweenOffCurves();
  void FixOffOff();
  void ForceValidCurve();
  void AsEllipse(double aCX, double aCY, double aRX, double aRY);
  bool OutOfBounds() const;
  void TransMatrix(const TCM& aTransformationMatrix);
  void TransMatrixComplete(TCM aTransformationMatrix);

  // Segments. GetSegment forms the segment that starts at aIndex and moves
  // aIndex past the points it used.
  TContourSegment GetSegment(int& aIndex) const;
  // A negative index counts from the end.
  TContourSegment SegmentAtIndex(int aIndex) const;
  void IterateSegments(const TContourGetSegmentProc& aCallback, void* Data) const;
  void IterateSegmentsRange(int aFrom, int aTo, const TContourGetSegmentProc& aCallback, void* Data) const;

  // Boxes; (0, 0, 0, 0) for an empty contour.
  TDoubleRect CalculateFullBoundingBox() const;
  TDoubleRect CalculateBoundingBoxOn() const;
  TDoubleRect CalculateVisualBoundingBox() const;
  TDoubleRect VisualBoundingBoxSkewed(const TSkewRecord& aSkewRecord) const;

  // The plain stream: UInt16BE curve kind, closed byte, UInt16BE point count,
  // 17 bytes per point. More than 65535 points raise EWriteError.
  void SaveToStream(TStream& StreamData) const;
  void LoadFromStream(TStream& StreamData);
  // The project stream: UInt16BE curve kind, closed byte (versions above 2),
  // Int32BE point count, 18 bytes per point.
  void SaveToProjectStream(TStream& StreamData) const;
  void LoadFromProjectStream(TStream& StreamData, uint32_t aVersion);

  // SVG path data: "M" and the first point, then relative "l", "q" and "c"
  // commands in whole numbers, " z" for a closed contour.
  QString ToPath(bool aSingleLine) const;

 protected:
  void Notify(TTrueTypePoint* aItem, TListNotification aAction) override;

 private:
  TBezierCurve ReadCurveKind(TStream& StreamData) const;

  // Laid out to fill the list's padding: a contour takes 48 bytes.
  bool fOwnsObjects = true;
  bool fClosed = true;
  TContourDirection fContourDirectionTmp = TContourDirection::cdClockwise;

 public:
  // Written by the compatibility check of a contour list.
  int RecommendedStartPoint = 0;
  bool RecommendedChangeDirection = false;
  bool RecommendedSwap = false;

 private:
  void* fParent = nullptr;

 public:
  // Written by UpdateDirection (contour editing), which computes the direction.
  void SetContourDirectionTmp(TContourDirection aValue) { fContourDirectionTmp = aValue; }
};
static_assert(sizeof(TContour) <= 48, "a contour fills one 48-byte slot");

}  // namespace qm
