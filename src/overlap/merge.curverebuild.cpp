/*
 * Turns clipped integer paths back into contours of lines and source curves. For each path the
 * vertices are scaled back and attributed to source segments, references at segment ends are
 * widened to the neighbouring segments, and two consecutive vertices that name the same segment
 * give their edge a source interval. Consecutive edges on one source curve then collapse into a
 * single fragment, while other edges become lines. The order matters, because an edge leaving a
 * corner may share a segment with its next vertex only after the widening. One source index and
 * one X-sorted vertex table serve all paths of a call.
 */
#include "overlap/merge.curverebuild.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qm::merge {

namespace {

constexpr double kParamEps = 1e-9;

// Source contours by Id; the first of equal Ids wins, as in a list search.
class TSourceIndex {
 public:
  explicit TSourceIndex(const TContourRefs& List) {
    for (const TContour* c : List)
      if (c != nullptr) fById.emplace(c->Id(), c);
  }
  const TContour* Find(int Id) const {
    const auto it = fById.find(Id);
    return it == fById.end() ? nullptr : it->second;
  }
  // Copies the segment out. On an unknown Id or an index out of range it returns false and leaves
  // Out as it was.
  bool Segment(int ContourId, int SegmentIndex, TCurveSegment& Out) const {
    const TContour* c = Find(ContourId);
    if (c == nullptr || SegmentIndex < 0 || SegmentIndex >= c->SegmentCount()) return false;
    Out = c->Segments()[static_cast<size_t>(SegmentIndex)];
    return true;
  }

 private:
  // Borrowed pointers: the source contours must outlive the index.
  std::unordered_map<int, const TContour*> fById;
};

// Here the epsilon is a tolerance on coordinates, not on a curve parameter.
bool IsZeroLength(const TCurveSegment& S) { return SamePoint(S.StartPoint(), S.EndPoint(), kParamEps); }

void ExpandCornerRefsIndexed(std::vector<TPointAttribution>& Attributions, const TSourceIndex& Sources) {
  for (TPointAttribution& a : Attributions) {
    // Count fixed before the loop, so that references added below are not expanded in their turn.
    const int present = a.RefCount;
    for (int r = 0; r < present; ++r) {
      // A copy, not a reference: AddRef may resize a.Refs and move its elements.
      const TSegRef ref = a.Refs[static_cast<size_t>(r)];
      const TContour* c = Sources.Find(ref.ContourId);
      if (c == nullptr || c->SegmentCount() == 0) continue;
      const int n = c->SegmentCount();
      const auto& segs = c->Segments();
      // The end of a segment is also the start of the next one. In a closed contour of 4 segments,
      // a reference to segment 3 at T 1 adds segment 0 at T 0; an open contour has nothing after
      // its last segment.
      if (SameValueEps(ref.T, 1.0, kParamEps)) {
        int k = ref.SegmentIndex + 1;
        if (k >= n) {
          if (!c->Closed()) continue;
          k = 0;
        }
        const int firstK = k;
        a.AddRef(MakeSegRef(ref.ContourId, k, 0.0));
        int steps = 0;
        // A zero-length neighbour has both ends at this vertex, so the walk goes on until a
        // segment with some length is named too. The step count and the return to firstK end it
        // when every segment is degenerate.
        while (k >= 0 && k < n && IsZeroLength(segs[static_cast<size_t>(k)]) && steps < n) {
          k = (k + 1) % n;
          ++steps;
          if (k == firstK) break;
          a.AddRef(MakeSegRef(ref.ContourId, k, 0.0));
        }
      } else if (SameValueEps(ref.T, 0.0, kParamEps)) {
        // The mirror case: the start of a segment is also the end of the one before, so segment 0
        // at T 0 adds the last segment at T 1 if the contour is closed.
        int k = ref.SegmentIndex - 1;
        if (k < 0) {
          if (!c->Closed()) continue;
          k = n - 1;
        }
        // A reference whose index lies beyond this contour would otherwise read past the segments.
        if (k >= n) continue;
        const int firstK = k;
        a.AddRef(MakeSegRef(ref.ContourId, k, 1.0));
        int steps = 0;
        while (IsZeroLength(segs[static_cast<size_t>(k)]) && steps < n) {
          ++steps;
          if (k == 0) {
            if (!c->Closed()) break;
            k = n - 1;
          } else {
            --k;
          }
          if (k == firstK) break;
          a.AddRef(MakeSegRef(ref.ContourId, k, 1.0));
        }
      }
    }
  }
}

// Forward curves before lines before reversed curves; ties keep the earlier.
bool IsBetterEdge(const TEdgeInfo& Candidate, const TEdgeInfo& Best) {
  if (Candidate.IsCurve && !Candidate.IsReversedCurve) return !Best.IsCurve || Best.IsReversedCurve;
  if (!Candidate.IsCurve) return Best.IsCurve && Best.IsReversedCurve;
  return false;
}

// Tries every reference of A against every reference of B; a segment named by both can carry the
// edge from A to B. With no common segment the default result comes back, and its false IsCurve
// makes the caller draw a line.
TEdgeInfo ResolveEdgeIndexed(const TPointAttribution& A, const TPointAttribution& B, const TSourceIndex& Sources) {
  TEdgeInfo best;
  if (!A.Matched || !B.Matched) return best;
  bool found = false;
  for (int i = 0; i < A.RefCount; ++i) {
    const TSegRef& a = A.Refs[static_cast<size_t>(i)];
    if (!a.Valid) continue;
    for (int j = 0; j < B.RefCount; ++j) {
      const TSegRef& b = B.Refs[static_cast<size_t>(j)];
      if (!b.Valid || a.ContourId != b.ContourId || a.SegmentIndex != b.SegmentIndex) continue;
      TEdgeInfo cand;
      cand.ContourId = a.ContourId;
      cand.SegmentIndex = a.SegmentIndex;
      cand.T0 = a.T;
      cand.T1 = b.T;
      TCurveSegment seg;
      cand.IsCurve = Sources.Segment(a.ContourId, a.SegmentIndex, seg) && seg.Kind != TSegmentKind::skLine;
      // A falling parameter means that the edge runs against its source, as from T 0.75 to T 0.25.
      // Equal parameters count as forward.
      cand.IsReversedCurve = cand.IsCurve && cand.T0 - kParamEps > cand.T1;
      if (!found || IsBetterEdge(cand, best)) {
        best = cand;
        found = true;
      }
    }
  }
  return best;
}

bool IsFiniteSegment(const TCurveSegment& S) {
  for (const TMergePoint& p : {S.P0, S.P1, S.P2, S.P3})
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
  return true;
}

// Lines never match, not even two edges of one source line, so each straight edge ends the run
// before it.
bool SameCurve(const TEdgeInfo& A, const TEdgeInfo& B) {
  return A.IsCurve && B.IsCurve && A.ContourId == B.ContourId && A.SegmentIndex == B.SegmentIndex;
}

}  // namespace

TSegRef MakeSegRef(int ContourId, int SegmentIndex, double T) { return TSegRef{true, ContourId, SegmentIndex, T}; }

TSegRef InvalidSegRef() { return TSegRef{}; }

void TPointAttribution::AddRef(const TSegRef& Ref) {
  if (!Ref.Valid) return;
  for (int i = 0; i < RefCount; ++i) {
    const TSegRef& r = Refs[static_cast<size_t>(i)];
    if (r.ContourId == Ref.ContourId && r.SegmentIndex == Ref.SegmentIndex && SameValueEps(r.T, Ref.T, kParamEps))
      return;
  }
  // RefCount, not Refs.size(), tells how many entries are in use: the vector grows to 8, 16, 32
  // slots, and those past RefCount hold invalid defaults.
  if (Refs.size() <= static_cast<size_t>(RefCount)) Refs.resize(Refs.empty() ? 8 : Refs.size() * 2);
  Refs[static_cast<size_t>(RefCount++)] = Ref;
  Matched = true;
}

const TContour* FindContourById(const TContourRefs& List, int Id) {
  for (const TContour* c : List)
    if (c != nullptr && c->Id() == Id) return c;
  return nullptr;
}

bool TryGetSourceSegment(const TContourRefs& List, int ContourId, int SegmentIndex, TCurveSegment& Segment) {
  const TContour* c = FindContourById(List, ContourId);
  if (c == nullptr || SegmentIndex < 0 || SegmentIndex >= c->SegmentCount()) return false;
  Segment = c->Segments()[static_cast<size_t>(SegmentIndex)];
  return true;
}

// SortedX must be ascending by X, with each VIdx a position in Store->Vertices(). References come
// from the Z value and from all prepared vertices within Tolerance; only if both give none is the
// nearest prepared edge searched. A null Store leaves the point unmatched.
TPointAttribution TCurveRebuilder::BuildPointAttribution(const TMergePoint& Point, int64_t ZValue,
                                                         const TPreparedMetaStore* Store,
                                                         const std::vector<TVertexXEntry>& SortedX,
                                                         double Tolerance) {
  TPointAttribution result;
  result.Point = Point;
  if (Store == nullptr) return result;
  TPreparedVertexInfo byZ;
  if (ZValue != 0 && Store->FindVertexByZValue(ZValue, byZ))
    result.AddRef(MakeSegRef(byZ.SourceContourId, byZ.SourceSegmentIndex, byZ.SourceT));
  const auto& vertices = Store->Vertices();
  // Only the band of X within Tolerance of the point is scanned, and SamePoint then decides on
  // both coordinates.
  auto it = std::lower_bound(SortedX.begin(), SortedX.end(), Point.X - Tolerance,
                             [](const TVertexXEntry& e, double x) { return e.X < x; });
  for (; it != SortedX.end() && it->X <= Point.X + Tolerance; ++it) {
    const TPreparedVertexInfo& v = vertices[static_cast<size_t>(it->VIdx)];
    if (SamePoint(v.Point, Point, Tolerance))
      result.AddRef(MakeSegRef(v.SourceContourId, v.SourceSegmentIndex, v.SourceT));
  }
  if (result.RefCount > 0) return result;

  // A crossing inside a chord: the nearest prepared edge, curves preferred.
  bool haveBest = false;
  // Sets the reach of the search. With Tolerance 0.02 a first line must be nearer than 0.06, but a
  // first curve may be up to 0.08 away, since the curve rule below adds one Tolerance.
  double bestDist = 3.0 * Tolerance;
  bool bestIsCurve = false;
  TSegRef bestRef;
  for (const TPreparedEdgeInfo& e : Store->Edges()) {
    const TMergePoint d = e.EndPoint - e.StartPoint;
    const double lenSqr = d.X * d.X + d.Y * d.Y;
    // Keeps the division below away from zero for edges shorter than about 1e-10.
    if (lenSqr < 1e-20) continue;
    const TMergePoint w = Point - e.StartPoint;
    const double u = (w.X * d.X + w.Y * d.Y) / lenSqr;
    // Lets the foot of the perpendicular fall 1% past either end; the clamp then brings it back
    // onto the edge.
    if (u < -0.01 || u > 1.01) continue;
    const double g = std::clamp(u, 0.0, 1.0);
    const double dist = Distance(Point, e.StartPoint + d * g);
    const bool isCurve = e.Flags.Contains(TPreparedEdgeFlag::pefCurveDerived);
    bool replace = false;
    // Between equal kinds the nearer wins. With Tolerance 0.02, a curve at 0.025 displaces a line
    // at 0.01, and that line cannot win the place back because it is only 0.015 nearer.
    if (isCurve == bestIsCurve)
      replace = dist < bestDist;
    else if (isCurve)
      replace = dist < bestDist + Tolerance;
    else
      replace = bestDist - dist > Tolerance;
    if (replace) {
      haveBest = true;
      bestDist = dist;
      bestIsCurve = isCurve;
      // The parameter is interpolated linearly along the chord: g 0.4 on an edge from T 0.25 to T
      // 0.5 gives 0.35.
      bestRef = MakeSegRef(e.SourceContourId, e.SourceSegmentIndex, e.SourceT0 + g * (e.SourceT1 - e.SourceT0));
    }
  }
  if (haveBest) result.AddRef(bestRef);
  return result;
}

// Builds an index for this one call; RebuildContours shares a single index across its paths
// instead.
void TCurveRebuilder::ExpandCornerRefs(std::vector<TPointAttribution>& Attributions,
                                       const TContourRefs& SourceContours) {
  ExpandCornerRefsIndexed(Attributions, TSourceIndex(SourceContours));
}

TEdgeInfo TCurveRebuilder::ResolveEdge(const TPointAttribution& A, const TPointAttribution& B,
                                       const TContourRefs& SourceContours) {
  return ResolveEdgeIndexed(A, B, TSourceIndex(SourceContours));
}

TContourList TCurveRebuilder::RebuildContours(const clipper::Paths64& Paths, const TPreparedMetaStore* Store,
                                              const TContourRefs& SourceContours, double Scale) {
  // Two steps of the integer grid in source units: 0.002 for a Scale of 1000. Scale must not be
  // zero.
  const double tolerance = 2.0 / Scale;
  const TSourceIndex sources(SourceContours);
  std::vector<TVertexXEntry> sortedX;
  if (Store != nullptr) {
    sortedX.reserve(Store->Vertices().size());
    // Non-finite X values stay out, since a NaN would break the ordering that both the sort and
    // the binary search rely on.
    for (size_t i = 0; i < Store->Vertices().size(); ++i)
      if (std::isfinite(Store->Vertices()[i].Point.X))
        sortedX.push_back({Store->Vertices()[i].Point.X, static_cast<int>(i)});
    // Stable, so vertices of equal X keep the store's order, and with it the order of references
    // that settles ties between edges.
    std::stable_sort(sortedX.begin(), sortedX.end(),
                     [](const TVertexXEntry& a, const TVertexXEntry& b) { return a.X < b.X; });
  }

  TContourList result;
  for (size_t j = 0; j < Paths.size(); ++j) {
    const clipper::Path64& path = Paths[j];
    const int n = static_cast<int>(path.size());
    if (n <= 2) continue;
    std::vector<TPointAttribution> attr;
    attr.reserve(static_cast<size_t>(n));
    for (const clipper::Point64& p : path) {
      const TMergePoint pt{static_cast<double>(p.X) / Scale, static_cast<double>(p.Y) / Scale};
      attr.push_back(BuildPointAttribution(pt, p.Z, Store, sortedX, tolerance));
    }
    ExpandCornerRefsIndexed(attr, sources);
    std::vector<TEdgeInfo> edges(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      edges[static_cast<size_t>(i)] =
          ResolveEdgeIndexed(attr[static_cast<size_t>(i)], attr[static_cast<size_t>((i + 1) % n)], sources);
    // Both accessors wrap in either direction: with n 4, index -1 gives 3 and index 5 gives 1.
    auto edge = [&](int i) -> const TEdgeInfo& { return edges[static_cast<size_t>(((i % n) + n) % n)]; };
    auto point = [&](int i) -> const TMergePoint& { return attr[static_cast<size_t>(((i % n) + n) % n)].Point; };

    // Starts where a run begins, so that a run across index 0 is not cut in two. If edges 4, 0 and
    // 1 of 5 share a curve, start is 2 and the last run covers 4, 5 and 6, wrapped to 4, 0 and 1.
    int start = -1;
    for (int i = 0; i < n && start < 0; ++i)
      if (!SameCurve(edge(i), edge(i - 1))) start = i;
    const bool unbroken = start < 0;
    if (unbroken) start = 0;

    TCurveSegments segments;
    int p = 0;
    while (p < n) {
      const int e = start + p;
      const TEdgeInfo& first = edge(e);
      if (!first.IsCurve) {
        segments.push_back(TCurveSegment::Line(point(e), point(e + 1)));
        ++p;
        continue;
      }
      int k = 1;
      while (p + k < n && SameCurve(edge(e + k), first)) ++k;
      // Only the outer parameters of the run count; the vertices inside it vanish into the
      // fragment.
      double t0 = first.T0;
      double t1 = edge(e + k - 1).T1;
      TCurveSegment source;
      // A damaged source curve (non-finite control points) falls back to lines.
      bool haveFragment = false;
      TCurveSegment fragment;
      if (unbroken && k == n && sources.Segment(first.ContourId, first.SegmentIndex, source)) {
        // A closed loop of one curve came through whole. The clipper starts
        // it at any vertex and may run it either way, so snapping the ends
        // to the clipped start would bend the curve: it comes back as it
        // was, in the clipped direction.
        fragment = first.IsReversedCurve ? source.Reversed() : source;
        haveFragment = true;
      } else if (std::fabs(t1 - t0) > kParamEps && sources.Segment(first.ContourId, first.SegmentIndex, source)) {
        // ExtractFragment orders its arguments and returns a forward piece, so a falling interval
        // has to be reversed afterwards.
        fragment = t1 > t0 ? source.ExtractFragment(t0, t1) : source.ExtractFragment(t1, t0).Reversed();
        // Both ends are moved onto the clipped vertices so that the fragment meets its neighbours
        // exactly, without a gap from rounding.
        fragment.P0 = point(e);
        fragment.SetEndPoint(point(e + k));
        haveFragment = true;
      }
      if (haveFragment && IsFiniteSegment(fragment)) {
        segments.push_back(fragment);
      } else {
        // Also taken when the run's parameters coincide or its source is not found; one line per
        // edge keeps the clipped outline.
        for (int q = 0; q < k; ++q) segments.push_back(TCurveSegment::Line(point(e + q), point(e + q + 1)));
      }
      p += k;
    }
    // The Id follows the path's position, so a dropped path leaves a gap: if the second of three
    // is dropped, the Ids are 1 and 3.
    result.push_back(std::make_unique<TContour>(static_cast<int>(j) + 1, std::move(segments), true));
  }
  return result;
}

}  // namespace qm::merge
