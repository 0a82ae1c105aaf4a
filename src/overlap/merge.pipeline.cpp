/*
 * Carries a boolean operation on contours from filtering to reordered results, keeping what each
 * stage produced in one snapshot. RunMergePipeline drives the rest in a fixed order: filter, split
 * curves, flatten, clip, rebuild, reorder. Flattening fills both the polygons for the clipper and
 * the provenance records that the rebuild reads afterwards, so the two must come from the same
 * run. The contour Id ties the stages together: it separates subject from clip polygons and links
 * the records to their source contours.
 */
#include "overlap/merge.pipeline.h"

#include <QElapsedTimer>

#include <cmath>
#include <limits>

#include "overlap/merge.curverebuild.h"

namespace qm::merge {

clipper::FillRule ToClipperFillRule(TMergeFillRule Rule) {
  return Rule == TMergeFillRule::mfrEvenOdd ? clipper::FillRule::EvenOdd : clipper::FillRule::NonZero;
}

// Union leaves the switch by break and shares the final return, so a value outside the enum also
// gives Union.
clipper::ClipType ToClipperClipType(TMergeOperation Operation) {
  switch (Operation) {
    case TMergeOperation::moIntersection:
      return clipper::ClipType::Intersection;
    case TMergeOperation::moDifference:
      return clipper::ClipType::Difference;
    case TMergeOperation::moXor:
      return clipper::ClipType::Xor;
    case TMergeOperation::moUnion:
      break;
  }
  return clipper::ClipType::Union;
}

QString TPipelineTiming::Summary() const {
  return QString::asprintf(
      "Filter=%lldms  SplitCurves=%lldms  BuildPrepared=%lldms  Clipper=%lldms  Rebuild=%lldms  Reorder=%lldms  "
      "Total=%lldms",
      static_cast<long long>(FilterMs), static_cast<long long>(SplitCurvesMs), static_cast<long long>(BuildPreparedMs),
      static_cast<long long>(ClipperMs), static_cast<long long>(RebuildMs), static_cast<long long>(ReorderMs),
      static_cast<long long>(TotalMs));
}

// A null list counts as empty, which is how a missing Clip passes through. The result borrows the
// caller's contours, so they must outlive it.
TContourRefs FilterClosedContours(const TContourRefs* List) {
  TContourRefs result;
  if (List == nullptr) return result;
  for (const TContour* c : *List)
    if (c != nullptr && c->Closed() && c->SegmentCount() > 0) result.push_back(c);
  return result;
}

// Null entries are not checked for here; the pipeline passes lists that FilterClosedContours has
// already rid of them.
TContourList CloneContours(const TContourRefs& List) {
  TContourList result;
  result.reserve(List.size());
  for (const TContour* c : List) result.push_back(c->Clone());
  return result;
}

bool HasCurves(const TContourRefs* List) {
  if (List == nullptr) return false;
  for (const TContour* c : *List)
    if (!c->IsLineOnly()) return true;
  return false;
}

// Walks the segments in order, turning their samples into polygon points with one vertex record
// per point kept, and one edge record per pair of neighbouring samples. Four lines of two samples
// each, forming a closed square, give 4 vertices and 4 edges. Where near-duplicate points are
// dropped the edges are still recorded, so vertex and edge indices need not run in step.
void BuildPreparedContours(const TContourRefs& Contours, const TMergeOptions& Options, TMergeDebugSnapshot& Snapshot) {
  constexpr double kEps = 1e-9;
  Snapshot.PreparedContours.clear();
  Snapshot.PreparedMeta.Clear();
  TPreparedMetaStore& store = Snapshot.PreparedMeta;
  for (const TContour* C : Contours) {
    std::vector<TMergePoint> P;
    int edgeCounter = 0;
    const TCurveSegments& segments = C->Segments();
    const int segCount = static_cast<int>(segments.size());
    for (int i = 0; i < segCount; ++i) {
      const TCurveSegment& seg = segments[static_cast<size_t>(i)];
      const std::vector<TCurveSamplePoint> S = seg.FlattenSamples(Options.FlattenTolerance);
      if (S.size() < 2) continue;
      // A piece cut from a longer segment reports the segment it came from, and its parameters are
      // mapped back to that segment's range. For a piece covering 0.2 to 0.6, the sample at 0.5
      // becomes 0.2 + 0.5 * 0.4 = 0.4.
      const bool cut = seg.OriginalSegmentIndex >= 0;
      const int srcSeg = cut ? seg.OriginalSegmentIndex : i;
      auto mapT = [&](double t) { return cut ? seg.OriginalT0 + t * (seg.OriginalT1 - seg.OriginalT0) : t; };
      const bool lastSeg = i == segCount - 1;
      for (size_t j = 0; j < S.size(); ++j) {
        // The first sample of a later segment is the joint with the segment before it, whose last
        // sample stands for both.
        if (i > 0 && j == 0) continue;
        const bool lastSample = j + 1 == S.size();
        // A closed polygon closes implicitly, so the point that returns to the start is not stored
        // a second time.
        if (C->Closed() && lastSeg && lastSample && !P.empty() && SamePoint(S[j].Point, P.front(), kEps)) continue;
        if (!P.empty() && SamePoint(P.back(), S[j].Point, kEps)) continue;
        TPreparedVertexInfo v;
        v.PreparedContourId = C->Id();
        v.SourceContourId = C->Id();
        v.PreparedVertexIndex = static_cast<int>(P.size());
        v.SourceSegmentIndex = srcSeg;
        v.SourceT = mapT(S[j].T);
        v.Point = S[j].Point;
        const bool firstPoint = P.empty();
        // Besides the very first point, just segment ends map to a node. The end of segment 2 of 4
        // is node 3, and the modulo brings the end of the last segment back to node 0.
        if (firstPoint || lastSample) {
          v.Flags.Include(TPreparedVertexFlag::pvfOriginal);
          v.SourceVertexIndex = firstPoint ? 0 : (i + 1) % segCount;
        }
        if (firstPoint) {
          v.Flags.Include(TPreparedVertexFlag::pvfStartVertex);
          v.Flags.Include(TPreparedVertexFlag::pvfPreferredStartAnchor);
        }
        P.push_back(S[j].Point);
        store.AddVertex(v);
      }
      if (P.empty()) continue;
      for (size_t j = 0; j + 1 < S.size(); ++j) {
        TPreparedEdgeInfo e;
        e.PreparedContourId = C->Id();
        e.SourceContourId = C->Id();
        e.PreparedEdgeIndex = edgeCounter++;
        e.SourceSegmentIndex = srcSeg;
        e.SourceT0 = mapT(S[j].T);
        e.SourceT1 = mapT(S[j + 1].T);
        e.StartPoint = S[j].Point;
        e.EndPoint = S[j + 1].Point;
        e.Flags.Include(TPreparedEdgeFlag::pefOriginalApprox);
        if (seg.Kind != TSegmentKind::skLine) e.Flags.Include(TPreparedEdgeFlag::pefCurveDerived);
        if (C->Closed() && lastSeg && j + 2 == S.size()) {
          e.Flags.Include(TPreparedEdgeFlag::pefClosingEdge);
          // Snapping to the stored first point makes the closing edge end exactly where the
          // polygon starts, not merely within kEps of it.
          if (SamePoint(e.EndPoint, P.front(), kEps)) e.EndPoint = P.front();
        }
        store.AddEdge(e);
      }
    }
    // Runs for a contour without points too, so prepared contours match the input one for one.
    Snapshot.PreparedContours.push_back(std::make_unique<TLineContour>(C->Id(), P, C->Closed()));
  }
}

clipper::Path64 ContourToPath64(const TLineContour& Contour, double Scale) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62: the clipper takes magnitudes below it
  clipper::Path64 path;
  for (const TMergePoint& p : Contour.Points()) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    // With Scale 1000 a coordinate of 12.3456 becomes 12345.6 and rounds to 12346, so detail finer
    // than 0.001 units is lost here.
    const double x = std::nearbyint(p.X * Scale);
    const double y = std::nearbyint(p.Y * Scale);
    // Must precede the casts, since converting an out-of-range double to int64_t is undefined. The
    // negated comparison also catches a product that overflowed to infinity.
    if (!(std::fabs(x) < kLimit) || !(std::fabs(y) < kLimit))
      throw EMergeError(QStringLiteral("Point (%1, %2) of contour %3 lies beyond the range the merge engine can clip")
                            .arg(p.X)
                            .arg(p.Y)
                            .arg(Contour.Id()));
    path.push_back({static_cast<int64_t>(x), static_cast<int64_t>(y), 0});
  }
  return path;
}

std::unique_ptr<TLineContour> Path64ToContour(const clipper::Path64& Path, double Scale, int Id) {
  std::vector<TMergePoint> points;
  points.reserve(Path.size());
  for (const clipper::Point64& p : Path)
    points.push_back({static_cast<double>(p.X) / Scale, static_cast<double>(p.Y) / Scale});
  return std::make_unique<TLineContour>(Id, points, true);
}

// Compares squared distances, which rank the same as real ones. The strict comparison lets the
// earlier source win a tie, and 0 is also the answer when no source has segments.
int FindNearestSourceContour(const TContour& Contour, const TContourRefs& Sources) {
  int best = 0;
  double bestDist = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < Sources.size(); ++i) {
    const TContour* src = Sources[i];
    if (src->SegmentCount() == 0) continue;
    const TMergePoint start = src->Segments().front().P0;
    for (const TCurveSegment& s : Contour.Segments()) {
      const double d = DistanceSqr(start, s.P0);
      if (d < bestDist) {
        bestDist = d;
        best = static_cast<int>(i);
      }
    }
  }
  return best;
}

// Changes just which segment comes first; direction and cyclic order stay. With 4 segments and the
// nearest start at index 2, the new order is 2, 3, 0, 1. On a tie the lowest index is kept.
std::unique_ptr<TContour> RotateToNearestStart(const TContour& Contour, const TMergePoint& Anchor) {
  const TCurveSegments& segs = Contour.Segments();
  if (segs.empty()) return Contour.Clone();
  size_t c = 0;
  double bestDist = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < segs.size(); ++i) {
    const double d = DistanceSqr(segs[i].P0, Anchor);
    if (d < bestDist) {
      bestDist = d;
      c = i;
    }
  }
  if (c == 0) return Contour.Clone();
  TCurveSegments rotated;
  rotated.reserve(segs.size());
  for (size_t k = 0; k < segs.size(); ++k) rotated.push_back(segs[(c + k) % segs.size()]);
  return std::make_unique<TContour>(Contour.Id(), std::move(rotated), Contour.Closed());
}

std::unique_ptr<TMergeDebugSnapshot> RunMergePipeline(const TContourRefs& Subject, const TContourRefs* Clip,
                                                      const TMergeOptions& Options) {
  auto snapshot = std::make_unique<TMergeDebugSnapshot>();
  TPipelineTiming& timing = snapshot->Timing;
  QElapsedTimer total;
  QElapsedTimer stage;
  total.start();
  stage.start();

  const TContourRefs subjectF = FilterClosedContours(&Subject);
  const TContourRefs clipF = FilterClosedContours(Clip);
  // restart() returns the elapsed time and begins the next stage at once, so the stages follow
  // each other without gaps.
  timing.FilterMs = stage.restart();

  // From here an exception frees the snapshot on its way to the caller.
  snapshot->OriginalSubjectContours = CloneContours(subjectF);
  snapshot->OriginalClipContours = CloneContours(clipF);
  TContourRefs combined = subjectF;
  combined.insert(combined.end(), clipF.begin(), clipF.end());
  snapshot->OriginalContours = CloneContours(combined);
  // Membership here later decides which side a polygon is clipped on, so a clip sharing an Id with
  // a subject would be taken for a subject.
  const std::set<int> subjectIds = [&] {
    std::set<int> ids;
    for (const TContour* c : subjectF) ids.insert(c->Id());
    return ids;
  }();

  TContourList prepared;
  // Whichever branch runs, the contours must keep their source Ids, because both the provenance
  // records and the subject test go by them.
  if (Options.SplitCurves && (HasCurves(&subjectF) || HasCurves(&clipF)))
    prepared = TCurvePrepare::SplitCurves(combined, Options.SplitOptions);
  else
    prepared = CloneContours(combined);
  timing.SplitCurvesMs = stage.restart();

  BuildPreparedContours(Refs(prepared), Options, *snapshot);
  // The prepared contours and records hold their own points, so the split contours can go now.
  prepared.clear();
  timing.BuildPreparedMs = stage.restart();

  clipper::Paths64 subjectPaths;
  clipper::Paths64 clipPaths;
  for (const auto& c : snapshot->PreparedContours) {
    // The cast holds because BuildPreparedContours puts nothing but TLineContour objects in this
    // list.
    clipper::Path64 path = ContourToPath64(static_cast<const TLineContour&>(*c), Options.Scale);
    (subjectIds.count(c->Id()) > 0 ? subjectPaths : clipPaths).push_back(std::move(path));
  }
  const clipper::Paths64 solution = clipper::BooleanOp(ToClipperClipType(Options.Operation),
                                                       ToClipperFillRule(Options.FillRule), subjectPaths, clipPaths);
  timing.ClipperMs = stage.restart();

  clipper::Paths64 raw;
  for (size_t i = 0; i < solution.size(); ++i) {
    clipper::Path64 cleaned = clipper::TrimCollinear(solution[i]);
    // Two points or fewer enclose no area. The Id below is the position in the solution plus 1, so
    // skipping the second of three paths leaves Ids 1 and 3.
    if (cleaned.size() <= 2) continue;
    snapshot->RawClipperContours.push_back(Path64ToContour(cleaned, Options.Scale, static_cast<int>(i) + 1));
    raw.push_back(std::move(cleaned));
  }

  const TContourRefs originals = Refs(snapshot->OriginalContours);
  TContourList rebuilt = TCurveRebuilder::RebuildContours(raw, &snapshot->PreparedMeta, originals, Options.Scale);
  timing.RebuildMs = stage.restart();

  // Owners are indexes into originals, where subjects come first, so results nearest to subjects
  // lead the reordered list. Within a group the rebuild's order is kept.
  std::vector<int> owner(rebuilt.size());
  for (size_t k = 0; k < rebuilt.size(); ++k) owner[k] = FindNearestSourceContour(*rebuilt[k], originals);
  TContourList reordered;
  reordered.reserve(rebuilt.size());
  for (size_t i = 0; i < originals.size(); ++i) {
    const TMergePoint anchor =
        originals[i]->SegmentCount() > 0 ? originals[i]->Segments().front().P0 : TMergePoint{0, 0};
    for (size_t k = 0; k < rebuilt.size(); ++k)
      if (owner[k] == static_cast<int>(i)) reordered.push_back(RotateToNearestStart(*rebuilt[k], anchor));
  }
  snapshot->RebuiltContours = std::move(reordered);
  timing.ReorderMs = stage.restart();
  timing.TotalMs = total.elapsed();
  return snapshot;
}

}  // namespace qm::merge
