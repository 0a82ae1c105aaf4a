#pragma once
// Segments and contours of the merge engine. A segment remembers which
// source segment and parameter interval it was cut from, so that clipped
// polygons can be refitted onto the original curves.
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "overlap/merge.types.h"

namespace qm::merge {

QM_DECLARE_EXCEPTION(EMergeError, Exception)

enum class TSegmentKind : uint8_t { skLine, skQuadratic, skCubic };

struct TCurveSamplePoint {
  TMergePoint Point;
  double T = 0.0;
  static TCurveSamplePoint Create(const TMergePoint& APoint, double AT) { return {APoint, AT}; }
};

struct TCurveSegment {
  TSegmentKind Kind = TSegmentKind::skLine;
  TMergePoint P0;
  // Line: end point. Quadratic: control. Cubic: first control.
  TMergePoint P1;
  // Quadratic: end point. Cubic: second control. Line: the end again.
  TMergePoint P2;
  // Cubic: end point. Otherwise the end again.
  TMergePoint P3;
  // -1 when this segment is itself a source segment.
  int OriginalSegmentIndex = -1;
  double OriginalT0 = 0.0;
  double OriginalT1 = 1.0;

  static TCurveSegment Line(const TMergePoint& A, const TMergePoint& B);
  static TCurveSegment Quadratic(const TMergePoint& A, const TMergePoint& C, const TMergePoint& B);
  static TCurveSegment Cubic(const TMergePoint& A, const TMergePoint& C1, const TMergePoint& C2,
                             const TMergePoint& B);

  const TMergePoint& StartPoint() const { return P0; }
  const TMergePoint& EndPoint() const;
  // Sets the end point the kind uses (P1, P2 or P3) and nothing else.
  void SetEndPoint(const TMergePoint& P);
  // T is not clamped.
  TMergePoint Eval(double T) const;
  // The first derivative at T.
  TMergePoint Derivative(double T) const;
  // T clamped to [0, 1]; both halves come from the constructors.
  void SplitAt(double T, TCurveSegment& LeftSeg, TCurveSegment& RightSeg) const;
  // The piece between T0 and T1 (clamped, ordered); the whole range keeps
  // the Original fields.
  TCurveSegment ExtractFragment(double T0, double T1) const;
  // Runs backwards; the Original fields are kept as they are.
  TCurveSegment Reversed() const;
  // Of the control points, not the tight curve bounds.
  TMergeRect Bounds() const;
  double Flatness() const;
  std::vector<TCurveSamplePoint> FlattenSamples(double Tolerance) const;
  std::vector<TMergePoint> Flatten(double Tolerance) const;
};

using TCurveSegments = std::vector<TCurveSegment>;

// Segment i runs from node i to node i + 1; a closed contour's last segment
// ends at node 0.
class TContour {
 public:
  TContour(int AId, TCurveSegments ASegments, bool AClosed)
      : FId(AId), FClosed(AClosed), FSegments(std::move(ASegments)) {}
  virtual ~TContour() = default;
  TContour(const TContour&) = delete;
  TContour& operator=(const TContour&) = delete;

  int Id() const { return FId; }
  bool Closed() const { return FClosed; }
  const TCurveSegments& Segments() const { return FSegments; }
  TMergeRect Bounds() const;

  virtual std::unique_ptr<TContour> Clone() const;
  virtual std::vector<TMergePoint> FlattenToPoints(double Tolerance) const;

  int SegmentCount() const { return static_cast<int>(FSegments.size()); }
  int PointCount() const;
  bool IsLineOnly() const;

 private:
  int FId;
  bool FClosed;
  TCurveSegments FSegments;
};

// A contour of lines only, made from its points.
class TLineContour : public TContour {
 public:
  TLineContour(int AId, const std::vector<TMergePoint>& APoints, bool AClosed);
  std::unique_ptr<TContour> Clone() const override;
  std::vector<TMergePoint> Points() const;
};

using TContourList = std::vector<std::unique_ptr<TContour>>;  // owning
using TContourRefs = std::vector<const TContour*>;            // not owning

TContourRefs Refs(const TContourList& List);

}  // namespace qm::merge
