#pragma once
// Cuts every curve segment where it crosses another segment (of its own
// contour or of any other), so that every crossing of a clipped result lies
// on a segment boundary and each run between crossings maps back onto one
// piece of one source curve.
#include <vector>

#include "overlap/merge.model.h"

namespace qm::merge {

struct TCurveSplitOptions {
  double FlattenTolerance = 0.25;
  // Two parameters closer than this are one; this close to 0 or 1 is an end.
  double ParamEpsilon = 1e-6;
  double IntersectionEpsilon = 1e-5;
  // Test only chord pairs of which at least one comes from a curve.
  bool CurvesOnly = true;
  static TCurveSplitOptions Default() { return {}; }
};

// One chord of a flattened segment.
struct TPieceRef {
  int ContourIndex = 0;  // position in the input list, not the Id
  int SegmentIndex = 0;
  int PieceIndex = 0;
  TSegmentKind SegmentKind = TSegmentKind::skLine;
  TMergePoint A;
  TMergePoint B;
  double T0 = 0.0;
  double T1 = 0.0;
  TMergeRect Bounds() const { return TMergeRect::FromPoints(A, B); }
  bool CurveInvolved() const { return SegmentKind != TSegmentKind::skLine; }
};

// The cut parameters of every segment, indexed [contour position][segment]:
// direct indexing, so that no count of contours or segments can make two
// segments share one list.
using TSegmentSplitLists = std::vector<std::vector<std::vector<double>>>;

class TCurvePrepare {
 public:
  // One contour per input contour, same order, Id and closed flag, every
  // segment carrying its source segment and interval.
  static TContourList SplitCurves(const TContourRefs& Contours, const TCurveSplitOptions& Options);
  static void CollectCurveSplitParameters(const TContourRefs& Contours, const TCurveSplitOptions& Options,
                                          TSegmentSplitLists& Lists);
  // Sorts the segments' lists and cuts between consecutive values.
  static std::unique_ptr<TContour> BuildContourWithSplits(const TContour& Contour,
                                                          std::vector<std::vector<double>>& SegmentLists);
};

bool IsEndParam(double T, double Epsilon);
void AddUniqueParam(std::vector<double>& List, double T, double Epsilon);
double CrossProduct(const TMergePoint& U, const TMergePoint& V);
// S and T are the parameters on chord A and chord B, clamped to [0, 1].
bool IntersectChords(const TMergePoint& A1, const TMergePoint& A2, const TMergePoint& B1, const TMergePoint& B2,
                     double Epsilon, double& S, double& T, TMergePoint& P);

}  // namespace qm::merge
