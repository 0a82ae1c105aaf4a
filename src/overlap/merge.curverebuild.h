#pragma once
// Turns clipped integer polygons back into lines and curves: each clipped
// vertex is traced to the source segments it lies on, runs of clipped edges
// on one source curve become the exact fragment of that curve, and
// everything else stays straight.
#include <vector>

#include "overlap/merge.clipper.h"
#include "overlap/merge.model.h"
#include "overlap/merge.provenance.h"

namespace qm::merge {

struct TSegRef {
  bool Valid = false;
  int ContourId = -1;
  int SegmentIndex = -1;
  double T = -1.0;
};
TSegRef MakeSegRef(int ContourId, int SegmentIndex, double T);
TSegRef InvalidSegRef();

struct TPointAttribution {
  TMergePoint Point;
  bool Matched = false;
  int RefCount = 0;
  std::vector<TSegRef> Refs;
  // Ignores invalid references and repeats (same segment, T within 1e-9).
  void AddRef(const TSegRef& Ref);
};

struct TVertexXEntry {
  double X = 0.0;
  int VIdx = 0;
};

struct TEdgeInfo {
  bool IsCurve = false;
  bool IsReversedCurve = false;
  int ContourId = -1;
  int SegmentIndex = -1;
  double T0 = -1.0;
  double T1 = -1.0;
};

class TCurveRebuilder {
 public:
  // Ids 1, 2, ... by path position; paths of two points or fewer are dropped.
  static TContourList RebuildContours(const clipper::Paths64& Paths, const TPreparedMetaStore* Store,
                                      const TContourRefs& SourceContours, double Scale);
  static TPointAttribution BuildPointAttribution(const TMergePoint& Point, int64_t ZValue,
                                                 const TPreparedMetaStore* Store,
                                                 const std::vector<TVertexXEntry>& SortedX, double Tolerance);
  // A reference at a segment end also names the neighbouring segment's end.
  static void ExpandCornerRefs(std::vector<TPointAttribution>& Attributions, const TContourRefs& SourceContours);
  static TEdgeInfo ResolveEdge(const TPointAttribution& A, const TPointAttribution& B,
                               const TContourRefs& SourceContours);
};

const TContour* FindContourById(const TContourRefs& List, int Id);
bool TryGetSourceSegment(const TContourRefs& List, int ContourId, int SegmentIndex, TCurveSegment& Segment);

}  // namespace qm::merge
