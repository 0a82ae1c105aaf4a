#pragma once
// Offset curves of stroke sides: each quadratic or cubic is sampled at its
// offset and refitted with curves of its own kind, subdividing where the fit
// strays (or, under a forced schedule, cutting exactly where told).
#include <vector>

#include "overlap/merge.model.h"

namespace qm {

// Side +1 is the left of the direction of travel (y up). The unit normal is
// scaled by SW in x and SH in y; Pos puts the thickness in the centre (0),
// all on the left (1) or all on the right (-1).
merge::TMergePoint SideOffset(const merge::TMergePoint& aUnitTangent, int aSide, double SW, double SH, int Pos);

// The derivative's direction, falling back to the chord and then (1, 0).
merge::TMergePoint UnitTangentAt(const merge::TCurveSegment& aSegment, double t);

struct TOffsetSample {
  double T = 0.0;
  merge::TMergePoint Point;
};

class TStrokeElberCohen {
 public:
  static constexpr double kMaxFitError = 5.0;
  static constexpr int kMaxDepth = 6;
  static constexpr int kSamplesPerFit = 17;

  // The offset of one source segment on one side, as segments of its kind in
  // its direction. aSegmentIndex names the segment in the schedule.
  static merge::TCurveSegments OffsetCubic(const merge::TCurveSegment& aSegment, int aSide, double SW, double SH,
                                           int Pos, int aSegmentIndex);
  static merge::TCurveSegments OffsetQuadratic(const merge::TCurveSegment& aSegment, int aSide, double SW, double SH,
                                               int Pos, int aSegmentIndex);

  // Building blocks, exposed for their tests.
  static std::vector<TOffsetSample> Sample(const merge::TCurveSegment& aSegment, int aSide, double SW, double SH,
                                           int Pos, int aCount);
  static merge::TCurveSegment FitCubic(const merge::TCurveSegment& aSource, const std::vector<TOffsetSample>& aSamples,
                                       bool aSameThickness);
  static merge::TCurveSegment FitQuadratic(const merge::TCurveSegment& aSource,
                                           const std::vector<TOffsetSample>& aSamples, int aSide, double SW, double SH,
                                           int Pos);
  // The largest sample distance and the first sample that reaches it.
  static double FitError(const merge::TCurveSegment& aFit, const std::vector<TOffsetSample>& aSamples,
                         int& aWorstIndex);
};

}  // namespace qm
