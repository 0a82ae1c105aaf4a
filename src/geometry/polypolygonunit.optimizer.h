#pragma once
// The outline optimizer: simplifies a contour (one made by tracing or by a
// conversion, say) by cutting it at its structural points (extremes,
// corners, sudden changes of segment length) into runs of curves, joining
// neighbouring curves of each run where one curve follows both within the
// tolerance, and writing the runs back.
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "geometry/outlinecontours.h"

namespace qm {

// One run of a contour between two structural points; holds copies of the
// contour's points (same coordinates, flags and node ids).
class TOutlineSegment {
 public:
  explicit TOutlineSegment(TBezierCurve aBezierCurve);

  bool fFast = true;  // the only mode the optimizer uses
  TBezierCurve BezierCurve() const { return fBezierCurve; }
  const TContour& Points() const { return fPoints; }
  TContour& Points() { return fPoints; }

  void Assign(const TOutlineSegment& aOutlineSegment);
  bool IsEmpty() const { return fPoints.IsEmpty(); }
  void AddPoint(const TTrueTypePoint& aPoint);
  // Appends a copy of its own first point (closes a single run).
  void AddFirst();
  void AddSegment(const TOutlineSegment& aSegment);
  // Copies of every point but the last (the next run starts there); nothing
  // for fewer than two points.
  void AddToContour(TContour& aContour) const;
  // Joins neighbouring curves that one curve follows within aTolerance
  // (clamped to 0.25 .. 500); nothing for fewer than five points.
  void OptimizeSegment(double aTolerance);

 private:
  TBezierCurve fBezierCurve;
  TContour fPoints;  // an open run
};

class TOutlineOptimizer {
 public:
  std::vector<std::unique_ptr<TOutlineSegment>> Segments;
  double Tolerance = 0;
  bool ForceOnCurveExtremePoints = false;

  // By the contour's curve kind. Nothing for fewer than two points or an
  // open contour (a run has no ring to close). The point that was first stays
  // first while it survives.
  void OptimizeOutline(TContour& aContour);

 private:
  void OptimizeQuadratic(TContour& aContour);
  void OptimizeCubic(TContour& aContour);
  TOutlineSegment& NewSegment(TBezierCurve aBezierCurve);
  void CloseOptimizeAndRefill(TContour& aContour);
};

// The optimizer on one contour, for contours of at least two points.
void OptimizeContour(TContour& aContour, double aTolerance, bool aForceOnCurveExtremePoints);

}  // namespace qm
