#pragma once
// The state objects of the contour's segment walks, one per operation: each
// is created by its operation, handed to TContour::IterateSegments as the
// walk's data, read back and freed.
#include <QString>

#include <cstdint>
#include <memory>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.h"

namespace qm {

class TCoordinateList;
class TIntegerList;
class TPointSelection;

// Where a point lies relative to the horizontal line through a tested
// position (the contour's own location type; the older engine has
// TPointLocationMSI).
enum class TPointLocation : uint8_t { plUndefined, plSame, plAbove, plBelow };

class TContourIterationPath {
 public:
  QString Path;
  bool RoundFloats = false;
  bool Closed = false;
  TSegmentType PreviousSegmentType = TSegmentType::stUndefined;
};

class TContourIterationBounding {
 public:
  TDoubleRect BoundingBox;
  int SegmentCount = 0;
};

class TContourIterationBoundingSkewed {
 public:
  explicit TContourIterationBoundingSkewed(const TSkewRecord& aSkewRecord) : fMatrix(aSkewRecord.Matrix()) {}
  TCM fMatrix;
  TDoubleRect BoundingBox;
  int SegmentCount = 0;
};

class TContourFixCorners {
 public:
  TContour* Contour = nullptr;
  int SkipCount = 0;
};

class TContourIterationIntersecting {
 public:
  TCoordinateList* TheIntersectingPoints = nullptr;
  TCoordinateList* TouchingPoints = nullptr;
  bool FindAllIntersections = false;
  TContourSegment Segment;
  const TContour* Contour = nullptr;
  bool Intersecting = false;
  bool SimilarCurve = false;

  void Init() {
    Intersecting = false;
    SimilarCurve = false;
  }
  // One crossing aCrossPoint between aSegment1 of one contour and aSegment2
  // of the other: a touch where neither path passes to the other side goes
  // to TouchingPoints, anything else makes the contours intersect.
  void ProcessMatch(const TCoordinatePoint& aCrossPoint, const TContourSegment& aSegment1,
                    const TContourSegment& aSegment2);
};

class TContourIterationCheckRedundantPointsCubic {
 public:
  int ContourIndex = 0;
  bool ValidCheckLine = false;
  TLineDouble CheckLine{};
  TCoordinatePoint CheckPoint;
  TPointSelection* SuspiciousPoints = nullptr;
  bool PointsRounded = false;
  bool AllowOnCurveDiagonals = false;
  bool AllowOffCurveDiagonals = false;
  double TheMaximumRedundantOnCurvePointDistance = 0;
  double TheMaximumRedundantOffCurvePointDistance = 0;
  int SuspiciousPointCount = 0;

  void SetSuspiciousPoint(int aIndex);
};

class TContourIterationPointInContour {
 public:
  TCoordinatePoint Point;
  TLineDouble VertLineDouble{};
  int LeftCount = 0;
  int RightCount = 0;
  TCoordinateList* TheIntersectingPoints = nullptr;
  bool Local = false;
  TDoubleRect TheVisualGlyphBoundingBox;
  bool aPointsRounded = false;
  int ExtremesCount = 0;
};

class TContourIterationPointOnOutline {
 public:
  TCoordinatePoint Point;
  TCoordinatePoint PointEnd;
  double Margin = 0;
  bool OnlyHorizontalOrVertical = false;
  bool Found = false;
  bool Process = false;
  bool ProcessMove = false;
  int PointIndex = 0;
  int SegmentFirstIndex = 0;
  int SegmentLastIndex = 0;
};

class TContourIterationContourDirection {
 public:
  double ContourAngle = 0;
  double PreviousAngle = 0;
  TContourDirection ContourDirection = TContourDirection::cdClockwise;
  bool FirstAngle = false;
  bool LastAngle = false;
  bool Done = false;

  // Leaves ContourAngle and PreviousAngle as they are.
  void Init() {
    Done = false;
    FirstAngle = true;
    LastAngle = false;
  }
  // Adds the turn from the previous bearing, brought into (-180, 180];
  // turns of 179.95 degrees or more are taken as reversals and skipped.
  void AddAngle(double aAngle);
  void AddAngleComplete(double aAngle) { ContourAngle += aAngle; }
};

class TContourIterationContourLength {
 public:
  double ContourLength = 0;
};

class TContourIterationLocationNext {
 public:
  TCoordinatePoint Point;
  TPointLocation PointLocation = TPointLocation::plUndefined;
};

// Base of the visitors that build a new contour.
class TContourIterationContourBase {
 public:
  explicit TContourIterationContourBase(TBezierCurve aBezierCurve)
      : Contour(std::make_unique<TContour>(aBezierCurve)) {}
  virtual ~TContourIterationContourBase() = default;
  std::unique_ptr<TContour> Contour;
};

class TContourIterationExtremes : public TContourIterationContourBase {
 public:
  using TContourIterationContourBase::TContourIterationContourBase;
  bool PerformMethod = false;
  TCoordinateList* ExtremePoints = nullptr;
  bool Local = false;
  bool Round = false;
  TDoubleRect BoundingBox;
  int ExtremesCount = 0;

  void AddToExtremeList(const TCoordinatePoint& aPoint);
  void PerformAddToContour(const TCoordinatePoint& aPoint, bool OnCurve);
};

class TContourIterationFirstInflection {
 public:
  TInflectionItem Inflection;
};

class TContourIterationConvertBezier : public TContourIterationContourBase {
 public:
  using TContourIterationContourBase::TContourIterationContourBase;
  double Tolerance = 0;
};

class TContourIterationCompatConvertInit {
 public:
  double Tolerance = 0;
  TIntegerList* MaxSegments = nullptr;  // not owned
  int Index = 0;
};

class TContourIterationCompatConvertApply : public TContourIterationConvertBezier {
 public:
  using TContourIterationConvertBezier::TContourIterationConvertBezier;
  TIntegerList* MaxSegments = nullptr;  // not owned
  int Index = 0;
};

}  // namespace qm
