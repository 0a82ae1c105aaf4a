#pragma once
// The envelope of a stroked path: both offset sides, joined at corners by
// miters or bevels and, for an open path, closed by caps.
#include "overlap/merge.model.h"
#include "overlap/strokeexpand.types.h"

namespace qm {

struct TCapResult {
  // Where the cap begins on the arriving side and ends on the leaving side.
  merge::TMergePoint EntryUpper;
  merge::TMergePoint ExitLower;
  merge::TCurveSegments Segments;
};

// Attributes with Height and MiterLimit resolved (0 or less: Width and 4).
TStrokeAttrs ResolvedStrokeAttrs(const TStrokeAttrs& aAttrs);

// The first and last directions of a segment that are not zero, normalised.
merge::TMergePoint SegmentStartTangent(const merge::TCurveSegment& aSegment);
merge::TMergePoint SegmentEndTangent(const merge::TCurveSegment& aSegment);

// One side (+1 left, -1 right) of the whole contour, joined at its corners;
// a closed contour's side is joined back to its start. aAttrs resolved.
merge::TCurveSegments OffsetSide(const merge::TContour& aContour, int aSide, const TStrokeAttrs& aAttrs);

// Arc length of a segment over [a, b] (four-point Gauss-Legendre).
double SegmentArcLength(const merge::TCurveSegment& aSegment, double a, double b);
// The parameter at arc length aLength from the start (or from the end).
double ParameterAtLength(const merge::TCurveSegment& aSegment, double aLength, bool aFromEnd);

// A half circle from E to F bulging away from D: quadratics when
// aCurveKind is 1, cubics otherwise; a line for a vanishing radius.
merge::TCurveSegments HalfCircle(const merge::TMergePoint& E, const merge::TMergePoint& F,
                                 const merge::TMergePoint& D, int aCurveKind);

// aAttrs resolved. Open contours give one closed contour (Id 0); closed
// ones a ring of two (Ids 0 and 1) or, with Fill, the outer side alone.
merge::TContourList BuildStrokeEnvelope(const merge::TContour& aContour, const TStrokeAttrs& aAttrs);

}  // namespace qm
