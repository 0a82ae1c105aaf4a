#pragma once
// The merge engine's one entry: boolean operations on contours of lines and
// curves that keep curves as curves. Curves are cut at their crossings,
// flattened with provenance, clipped as integer polygons and refitted onto
// the source curves.
#include <QString>

#include <cstdint>
#include <memory>
#include <set>

#include "overlap/merge.clipper.h"
#include "overlap/merge.curveprepare.h"
#include "overlap/merge.model.h"
#include "overlap/merge.provenance.h"

namespace qm::merge {

enum class TMergeFillRule : uint8_t { mfrNonZero, mfrEvenOdd };
enum class TMergeOperation : uint8_t { moUnion, moIntersection, moDifference, moXor };

clipper::FillRule ToClipperFillRule(TMergeFillRule Rule);
clipper::ClipType ToClipperClipType(TMergeOperation Operation);

struct TMergeOptions {
  // Font units to the clipper's integer units.
  double Scale = 1000.0;
  double FlattenTolerance = 0.25;
  TMergeFillRule FillRule = TMergeFillRule::mfrNonZero;
  TMergeOperation Operation = TMergeOperation::moUnion;
  bool SplitCurves = true;
  TCurveSplitOptions SplitOptions = TCurveSplitOptions::Default();
  static TMergeOptions Default() { return {}; }
};

struct TPipelineTiming {
  int64_t FilterMs = 0;
  int64_t SplitCurvesMs = 0;
  int64_t BuildPreparedMs = 0;
  int64_t ClipperMs = 0;
  int64_t RebuildMs = 0;
  int64_t ReorderMs = 0;
  int64_t TotalMs = 0;
  QString Summary() const;
};

// Every stage of one run; the caller owns it.
class TMergeDebugSnapshot {
 public:
  TContourList OriginalSubjectContours;
  TContourList OriginalClipContours;
  // Subjects then clips: the rebuild's source contours.
  TContourList OriginalContours;
  TContourList PreparedContours;
  TContourList RawClipperContours;
  // The result, grouped by the original each starts nearest to.
  TContourList RebuiltContours;
  TPreparedMetaStore PreparedMeta;
  TPipelineTiming Timing;
};

// Contour Ids must be unique across both lists. Clip may be null. Open and
// empty contours take no part. Errors raise EMergeError (or the list error).
std::unique_ptr<TMergeDebugSnapshot> RunMergePipeline(const TContourRefs& Subject, const TContourRefs* Clip,
                                                      const TMergeOptions& Options);

// Clears and fills Snapshot.PreparedContours and Snapshot.PreparedMeta.
void BuildPreparedContours(const TContourRefs& Contours, const TMergeOptions& Options, TMergeDebugSnapshot& Snapshot);
// Non-finite points are dropped; a finite coordinate beyond the clipper's
// range raises EMergeError. Rounding takes halves to even.
clipper::Path64 ContourToPath64(const TLineContour& Contour, double Scale);
std::unique_ptr<TLineContour> Path64ToContour(const clipper::Path64& Path, double Scale, int Id);

TContourRefs FilterClosedContours(const TContourRefs* List);
TContourList CloneContours(const TContourRefs& List);
bool HasCurves(const TContourRefs* List);
// Index of the source whose start is nearest to any segment start of Contour.
int FindNearestSourceContour(const TContour& Contour, const TContourRefs& Sources);
std::unique_ptr<TContour> RotateToNearestStart(const TContour& Contour, const TMergePoint& Anchor);

}  // namespace qm::merge
