#pragma once
// One stroke expansion from a merge contour to its final contours: the
// envelope, then its union through the merge pipeline (unless overlaps are
// kept on this thread).
#include <QString>

#include <cstdint>
#include <memory>

#include "overlap/merge.pipeline.h"
#include "overlap/strokeexpand.types.h"

namespace qm {

struct TStrokeTiming {
  int64_t EnvelopeMs = 0;
  int64_t MergeMs = 0;
  int64_t TotalMs = 0;
  QString Summary() const;
};

class TStrokeDebugSnapshot {
 public:
  // The union's run; null when overlaps are kept.
  std::unique_ptr<merge::TMergeDebugSnapshot> FMergeSnapshot;
  // Copies of the envelope, only when overlaps are kept.
  merge::TContourList FBypassRebuilt;
  merge::TContourList Source;
  merge::TContourList Envelope;
  // Borrowed from the merge snapshot (null when overlaps are kept).
  const merge::TContourList* Prepared = nullptr;
  const merge::TContourList* Raw = nullptr;
  // The final contours: the union's result or FBypassRebuilt.
  const merge::TContourList* Rebuilt = nullptr;
  merge::TContourList Reference;
  TStrokeAttrs Attrs;
  TStrokeTiming Timing;
};

// aAttrs are used as given (resolve Height and MiterLimit first).
std::unique_ptr<TStrokeDebugSnapshot> RunStrokePipeline(const merge::TContour& aContour, const TStrokeAttrs& aAttrs);

}  // namespace qm
