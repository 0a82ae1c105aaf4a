#pragma once
// Overlap removal of plain outline contours through the merge engine, the
// way the layer operation runs it (one union per curve kind, quadratic
// results first), for the fixture tests and the benchmarks.
#include "overlap/merge.qmadapter.h"

namespace qmtest {

inline qm::TOutlineContours RemoveOverlaps(const qm::TOutlineContourRefs& aContours) {
  qm::TOutlineContours result;
  for (const qm::TBezierCurve kind : {qm::TBezierCurve::bcQuadraticTTF, qm::TBezierCurve::bcCubicCFF}) {
    qm::TOutlineContourRefs ofKind;
    for (qm::TContour* c : aContours)
      if (c->Closed() && c->BezierCurve() == kind) ofKind.push_back(c);
    if (ofKind.empty()) continue;
    qm::TImpliedPointKeys keys;
    qm::TImpliedPointKeys* implied = kind == qm::TBezierCurve::bcQuadraticTTF ? &keys : nullptr;
    const qm::merge::TContourList subject = qm::OutlineContoursToMerge(ofKind, 0, implied, kind);
    const auto snapshot =
        qm::merge::RunMergePipeline(qm::merge::Refs(subject), nullptr, qm::merge::TMergeOptions::Default());
    result.AddContours(qm::MergeContoursToOutline(snapshot->RebuiltContours, kind, implied));
  }
  return result;
}

inline qm::TOutlineContourRefs RefsOf(const qm::TOutlineContours& aList) {
  qm::TOutlineContourRefs refs;
  for (int i = 0; i < aList.Count(); ++i) refs.push_back(&aList[i]);
  return refs;
}

}  // namespace qmtest
