/*
 * Runs one stroke expansion, the envelope first and then its union or a plain copy, and gathers
 * the stages with their timings in one snapshot.
 */
#include "overlap/strokeexpand.pipeline.h"

#include <QElapsedTimer>

#include "overlap/strokeexpand.envelope.h"
#include "outline/strokeexpand.schedule.h"

namespace qm {

QString TStrokeTiming::Summary() const {
  // The casts match the %lld format whatever type int64_t is on the platform.
  return QString::asprintf("Envelope=%lldms  Merge=%lldms  Total=%lldms", static_cast<long long>(EnvelopeMs),
                           static_cast<long long>(MergeMs), static_cast<long long>(TotalMs));
}

std::unique_ptr<TStrokeDebugSnapshot> RunStrokePipeline(const merge::TContour& aContour, const TStrokeAttrs& aAttrs) {
  auto snapshot = std::make_unique<TStrokeDebugSnapshot>();
  snapshot->Attrs = aAttrs;
  snapshot->Source.push_back(aContour.Clone());
  QElapsedTimer total;
  QElapsedTimer step;
  total.start();
  step.start();
  snapshot->Envelope = BuildStrokeEnvelope(aContour, aAttrs);
  // Restarting reads the envelope's time and begins the next step at once, so MergeMs covers
  // either branch below.
  snapshot->Timing.EnvelopeMs = step.restart();
  if (StrokeKeepOverlaps()) {
    snapshot->FBypassRebuilt = merge::CloneContours(merge::Refs(snapshot->Envelope));
    // Rebuilt points into the snapshot's own member, so it is valid only while the snapshot lives.
    snapshot->Rebuilt = &snapshot->FBypassRebuilt;
  } else {
    merge::TMergeOptions options = merge::TMergeOptions::Default();
    options.Operation = merge::TMergeOperation::moUnion;
    // Nonzero filling merges places where the envelope overlaps itself with the same winding
    // instead of cutting holes there.
    options.FillRule = merge::TMergeFillRule::mfrNonZero;
    options.FlattenTolerance = 0.25;
    snapshot->FMergeSnapshot = merge::RunMergePipeline(merge::Refs(snapshot->Envelope), nullptr, options);
    snapshot->Prepared = &snapshot->FMergeSnapshot->PreparedContours;
    snapshot->Raw = &snapshot->FMergeSnapshot->RawClipperContours;
    snapshot->Rebuilt = &snapshot->FMergeSnapshot->RebuiltContours;
  }
  snapshot->Timing.MergeMs = step.elapsed();
  snapshot->Timing.TotalMs = total.elapsed();
  return snapshot;
}

}  // namespace qm
