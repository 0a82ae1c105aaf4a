/*
 * Cuts the segments of contours where they cross, so that crossings become end points of pieces.
 * SplitCurves seeds a parameter list per segment with 0 and 1, CollectCurveSplitParameters adds
 * the crossings, and BuildContourWithSplits sorts each list and extracts a piece between
 * neighbouring values. Crossings are found on flattened chords by a sweep from left to right, then
 * refined on the curves themselves. The lists are indexed by contour and segment, so they must
 * match the contours throughout.
 */
#include "overlap/merge.curveprepare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qm::merge {

namespace {

bool IsFinite(const TMergePoint& P) { return std::isfinite(P.X) && std::isfinite(P.Y); }

}  // namespace

bool IsEndParam(double T, double Epsilon) { return SameValueEps(T, 0.0, Epsilon) || SameValueEps(T, 1.0, Epsilon); }

void AddUniqueParam(std::vector<double>& List, double T, double Epsilon) {
  // The value recorded first wins: a later one within Epsilon of it is dropped, not averaged.
  for (const double v : List)
    if (SameValueEps(v, T, Epsilon)) return;
  List.push_back(T);
}

double CrossProduct(const TMergePoint& U, const TMergePoint& V) { return U.X * V.Y - U.Y * V.X; }

bool IntersectChords(const TMergePoint& A1, const TMergePoint& A2, const TMergePoint& B1, const TMergePoint& B2,
                     double Epsilon, double& S, double& T, TMergePoint& P) {
  const TMergePoint d1 = A2 - A1;
  const TMergePoint d2 = B2 - B1;
  const TMergePoint w = B1 - A1;
  const double den = CrossProduct(d1, d2);
  if (!(std::fabs(den) > Epsilon)) return false;  // parallel, or not a number
  // Solves A1 + s*d1 = B1 + t*d2 by crossing both sides with the other direction. For (0,0)-(10,0)
  // and (4,-5)-(4,5), den is 100, s is 40/100 = 0.4, t is 50/100 = 0.5, and P is (4,0).
  const double s = CrossProduct(w, d2) / den;
  const double t = CrossProduct(w, d1) / den;
  if (!std::isfinite(s) || !std::isfinite(t)) return false;
  if (s < -Epsilon || s > 1.0 + Epsilon || t < -Epsilon || t > 1.0 + Epsilon) return false;
  // The range test lets a crossing miss a chord's end by Epsilon; clamping brings it back onto the
  // chord. The outputs are written only on success.
  S = std::clamp(s, 0.0, 1.0);
  T = std::clamp(t, 0.0, 1.0);
  P = A1 + d1 * S;
  return true;
}

namespace {

// The chords lie up to the flattening tolerance off their curves, so their
// crossing parameters put the two cuts apart (a tenth of a unit on a glyph
// sized circle) and the clipped crossing would match neither cut. Newton's
// method on A(s) = B(t) moves both parameters onto the curves' own
// crossing; a step that leaves the chords' neighbourhood keeps the chord values.
void RefineCrossing(const TCurveSegment& A, const TCurveSegment& B, double SpanA, double SpanB, double& S,
                    double& T) {
  double s = S;
  double t = T;
  for (int iter = 0; iter < 16; ++iter) {
    const TMergePoint f = A.Eval(s) - B.Eval(t);
    if (std::fabs(f.X) + std::fabs(f.Y) < 1e-12) break;
    const TMergePoint da = A.Derivative(s);
    const TMergePoint db = B.Derivative(t);
    // Determinant of the linear system da*ds - db*dt = -f, whose solution gives the two steps
    // below.
    const double det = db.X * da.Y - da.X * db.Y;
    // Nearly parallel tangents, or a vanishing derivative, give no usable step; S and T then keep
    // the chord values.
    if (std::fabs(det) < 1e-18) return;
    s += (f.X * db.Y - db.X * f.Y) / det;
    t += (da.Y * f.X - da.X * f.Y) / det;
    if (!std::isfinite(s) || !std::isfinite(t)) return;
  }
  const TMergePoint f = A.Eval(s) - B.Eval(t);
  // The loop may also end by running out of iterations, so the distance between the two curve
  // points decides whether it converged.
  if (std::hypot(f.X, f.Y) > 1e-9) return;
  if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0) return;
  // Newton's method can land on another crossing of the same curves. With a chord spanning 0.125
  // of the parameter, a move of more than about 0.25 is refused. Both values are replaced together
  // or not at all, so they describe one crossing.
  if (std::fabs(s - S) > 2.0 * SpanA + 1e-9 || std::fabs(t - T) > 2.0 * SpanB + 1e-9) return;
  S = s;
  T = t;
}

}  // namespace

void TCurvePrepare::CollectCurveSplitParameters(const TContourRefs& Contours, const TCurveSplitOptions& Options,
                                                TSegmentSplitLists& Lists) {
  std::vector<TPieceRef> pieces;
  for (size_t i = 0; i < Contours.size(); ++i) {
    const TCurveSegments& segments = Contours[i]->Segments();
    for (size_t j = 0; j < segments.size(); ++j) {
      const std::vector<TCurveSamplePoint> samples = segments[j].FlattenSamples(Options.FlattenTolerance);
      for (size_t k = 0; k + 1 < samples.size(); ++k) {
        // A chord with a non-finite end crosses nothing and would break the sort.
        if (!IsFinite(samples[k].Point) || !IsFinite(samples[k + 1].Point)) continue;
        pieces.push_back(TPieceRef{static_cast<int>(i), static_cast<int>(j), static_cast<int>(k), segments[j].Kind,
                                   samples[k].Point, samples[k + 1].Point, samples[k].T, samples[k + 1].T});
      }
    }
  }
  // Keep the left edges beside the pieces: the sweep reads them in its inner loop.
  std::vector<TMergeRect> bounds(pieces.size());
  for (size_t p = 0; p < pieces.size(); ++p) bounds[p] = pieces[p].Bounds();
  std::vector<size_t> order(pieces.size());
  for (size_t p = 0; p < order.size(); ++p) order[p] = p;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bounds[a].Left < bounds[b].Left; });

  auto listOf = [&](const TPieceRef& r) -> std::vector<double>* {
    if (r.ContourIndex < 0 || static_cast<size_t>(r.ContourIndex) >= Lists.size()) return nullptr;
    auto& perContour = Lists[static_cast<size_t>(r.ContourIndex)];
    if (r.SegmentIndex < 0 || static_cast<size_t>(r.SegmentIndex) >= perContour.size()) return nullptr;
    return &perContour[static_cast<size_t>(r.SegmentIndex)];
  };

  for (size_t a = 0; a < order.size(); ++a) {
    const TPieceRef& L = pieces[order[a]];
    const TMergeRect& lb = bounds[order[a]];
    for (size_t b = a + 1; b < order.size(); ++b) {
      const TMergeRect& mb = bounds[order[b]];
      // The pieces are sorted by left edge, so once one starts beyond this right edge all later
      // ones do too.
      if (mb.Left > lb.Right) break;
      const TPieceRef& M = pieces[order[b]];
      if (Options.CurvesOnly && !L.CurveInvolved() && !M.CurveInvolved()) continue;
      if (!lb.Intersects(mb)) continue;
      // Neighbouring chords of one segment share a sample point, which would count as a crossing.
      // Chords further apart are still tested, so a curve that crosses itself is found.
      if (L.ContourIndex == M.ContourIndex && L.SegmentIndex == M.SegmentIndex &&
          std::abs(L.PieceIndex - M.PieceIndex) < 2)
        continue;
      double s = 0;
      double t = 0;
      TMergePoint p;
      if (!IntersectChords(L.A, L.B, M.A, M.B, Options.IntersectionEpsilon, s, t, p)) continue;
      // From the chord's parameter to the segment's: a chord from 0.25 to 0.5 crossed at 0.4 gives
      // 0.35.
      double tl = L.T0 + (L.T1 - L.T0) * s;
      double tm = M.T0 + (M.T1 - M.T0) * t;
      RefineCrossing(Contours[static_cast<size_t>(L.ContourIndex)]->Segments()[static_cast<size_t>(L.SegmentIndex)],
                     Contours[static_cast<size_t>(M.ContourIndex)]->Segments()[static_cast<size_t>(M.SegmentIndex)],
                     L.T1 - L.T0, M.T1 - M.T0, tl, tm);
      // Judged after the refinement, which may have moved a parameter onto or off an end.
      const bool lEnd = IsEndParam(tl, Options.ParamEpsilon);
      const bool mEnd = IsEndParam(tm, Options.ParamEpsilon);
      // Both segments already end at this point, as consecutive segments of a contour do, so there
      // is nothing to cut.
      if (lEnd && mEnd) continue;
      std::vector<double>* ll = listOf(L);
      std::vector<double>* ml = listOf(M);
      if (ll == nullptr || ml == nullptr) continue;
      // When one segment ends on the inside of another, only the one met on its inside gets a cut.
      if (!lEnd) AddUniqueParam(*ll, tl, Options.ParamEpsilon);
      if (!mEnd) AddUniqueParam(*ml, tm, Options.ParamEpsilon);
    }
  }
}

std::unique_ptr<TContour> TCurvePrepare::BuildContourWithSplits(const TContour& Contour,
                                                                std::vector<std::vector<double>>& SegmentLists) {
  TCurveSegments pieces;
  const TCurveSegments& segments = Contour.Segments();
  for (size_t j = 0; j < segments.size() && j < SegmentLists.size(); ++j) {
    std::vector<double>& list = SegmentLists[j];
    // Crossings were appended in sweep order, behind 0 and 1. Sorting, which changes the caller's
    // list, turns 0, 1, 0.35 into the pieces 0 to 0.35 and 0.35 to 1.
    std::sort(list.begin(), list.end());
    for (size_t k = 0; k + 1 < list.size(); ++k) {
      const double b = list[k];
      const double c = list[k + 1];
      if (SameValueEps(b, c, 1e-12)) continue;
      TCurveSegment piece = segments[j].ExtractFragment(b, c);
      // Records which input segment and parameter range the piece came from, so it can be traced
      // back to its source.
      piece.OriginalSegmentIndex = static_cast<int>(j);
      piece.OriginalT0 = b;
      piece.OriginalT1 = c;
      pieces.push_back(piece);
    }
  }
  return std::make_unique<TContour>(Contour.Id(), std::move(pieces), Contour.Closed());
}

TContourList TCurvePrepare::SplitCurves(const TContourRefs& Contours, const TCurveSplitOptions& Options) {
  TSegmentSplitLists lists(Contours.size());
  for (size_t i = 0; i < Contours.size(); ++i) {
    lists[i].resize(Contours[i]->Segments().size());
    // Without these two ends an uncrossed segment would have no pair of values and would vanish
    // from the result; a crossed one would lose its outer parts.
    for (auto& list : lists[i]) {
      AddUniqueParam(list, 0.0, 1e-12);
      AddUniqueParam(list, 1.0, 1e-12);
    }
  }
  CollectCurveSplitParameters(Contours, Options, lists);
  TContourList result;
  result.reserve(Contours.size());
  // One output contour per input, in the same order, with its id and closed flag kept.
  for (size_t i = 0; i < Contours.size(); ++i) result.push_back(BuildContourWithSplits(*Contours[i], lists[i]));
  return result;
}

}  // namespace qm::merge
