/*
 * Evaluates, splits, reverses and flattens Bezier segments of degree one to three, and builds
 * contours from them. Splitting is the base of the rest: fragments are cut with one or two splits,
 * and flattening halves a curve until its pieces are flat enough. Contour flattening then joins
 * the samples of its segments and drops the repeated joints. In the switches on the kind, the
 * default branch is the cubic.
 */
#include "overlap/merge.model.h"

#include <algorithm>
#include <cmath>

namespace qm::merge {

namespace {

bool HasNaN(const TMergePoint& P) { return std::isnan(P.X) || std::isnan(P.Y); }

bool PieceHasNaN(const TCurveSegment& S) {
  if (HasNaN(S.P0) || HasNaN(S.P1) || HasNaN(S.P2)) return true;
  return S.Kind == TSegmentKind::skCubic && HasNaN(S.P3);
}

// Halves [A, B] until each piece is within Tolerance of its chord.
void Subdivide(const TCurveSegment& Piece, double A, double B, double Tolerance, std::vector<TCurveSamplePoint>& Out) {
  // Comparisons with NaN are false, so the flatness test might never stop the halving. The piece
  // is closed at its start point instead, and T still advances to B.
  if (PieceHasNaN(Piece)) {
    Out.push_back({Piece.P0, B});
    return;
  }
  // Adds only the end, as the start is already in Out from the piece before or from
  // FlattenSamples. The width limit bounds the depth: 30 halvings of [0, 1] fall below 1e-9.
  if (B - A <= 1e-9 || Tolerance >= Piece.Flatness()) {
    Out.push_back({Piece.EndPoint(), B});
    return;
  }
  TCurveSegment left;
  TCurveSegment right;
  Piece.SplitAt(0.5, left, right);
  const double mid = (A + B) * 0.5;
  // Left before right, so that the samples come out in rising T.
  Subdivide(left, A, mid, Tolerance, Out);
  Subdivide(right, mid, B, Tolerance, Out);
}

}  // namespace

TCurveSegment TCurveSegment::Line(const TMergePoint& A, const TMergePoint& B) {
  TCurveSegment s;
  s.Kind = TSegmentKind::skLine;
  s.P0 = A;
  s.P1 = s.P2 = s.P3 = B;
  return s;
}

TCurveSegment TCurveSegment::Quadratic(const TMergePoint& A, const TMergePoint& C, const TMergePoint& B) {
  TCurveSegment s;
  s.Kind = TSegmentKind::skQuadratic;
  s.P0 = A;
  s.P1 = C;
  s.P2 = s.P3 = B;
  return s;
}

TCurveSegment TCurveSegment::Cubic(const TMergePoint& A, const TMergePoint& C1, const TMergePoint& C2,
                                   const TMergePoint& B) {
  TCurveSegment s;
  s.Kind = TSegmentKind::skCubic;
  s.P0 = A;
  s.P1 = C1;
  s.P2 = C2;
  s.P3 = B;
  return s;
}

const TMergePoint& TCurveSegment::EndPoint() const {
  switch (Kind) {
    case TSegmentKind::skLine:
      return P1;
    case TSegmentKind::skQuadratic:
      return P2;
    default:
      return P3;
  }
}

void TCurveSegment::SetEndPoint(const TMergePoint& P) {
  switch (Kind) {
    case TSegmentKind::skLine:
      P1 = P;
      break;
    case TSegmentKind::skQuadratic:
      P2 = P;
      break;
    default:
      P3 = P;
  }
}

TMergePoint TCurveSegment::Eval(double T) const {
  const double u = 1.0 - T;
  switch (Kind) {
    case TSegmentKind::skLine:
      return P0 * u + P1 * T;
    case TSegmentKind::skQuadratic:
      return P0 * (u * u) + P1 * (2.0 * u * T) + P2 * (T * T);
    default:
      return P0 * (u * u * u) + P1 * (3.0 * u * u * T) + P2 * (3.0 * u * T * T) + P3 * (T * T * T);
  }
}

TMergePoint TCurveSegment::Derivative(double T) const {
  const double u = 1.0 - T;
  switch (Kind) {
    case TSegmentKind::skLine:
      return P1 - P0;
    case TSegmentKind::skQuadratic:
      return (P1 - P0) * (2.0 * u) + (P2 - P1) * (2.0 * T);
    default:
      return (P1 - P0) * (3.0 * u * u) + (P2 - P1) * (6.0 * u * T) + (P3 - P2) * (3.0 * T * T);
  }
}

// LeftSeg must not be this segment itself: it is written while the end points are still needed for
// RightSeg.
void TCurveSegment::SplitAt(double T, TCurveSegment& LeftSeg, TCurveSegment& RightSeg) const {
  T = std::clamp(T, 0.0, 1.0);
  switch (Kind) {
    case TSegmentKind::skLine: {
      const TMergePoint m = Eval(T);
      LeftSeg = Line(P0, m);
      RightSeg = Line(m, P1);
      break;
    }
    // De Casteljau's construction: for (0,0), (1,2), (2,0) at T 0.5, r is (0.5,1), s is (1.5,1)
    // and m, the point on the curve, is (1,1).
    case TSegmentKind::skQuadratic: {
      const TMergePoint r = LerpPoint(P0, P1, T);
      const TMergePoint s = LerpPoint(P1, P2, T);
      const TMergePoint m = LerpPoint(r, s, T);
      LeftSeg = Quadratic(P0, r, m);
      RightSeg = Quadratic(m, s, P2);
      break;
    }
    // The same with one more level. Both halves receive the same m, so they meet exactly.
    default: {
      const TMergePoint r = LerpPoint(P0, P1, T);
      const TMergePoint s = LerpPoint(P1, P2, T);
      const TMergePoint u = LerpPoint(P2, P3, T);
      const TMergePoint v = LerpPoint(r, s, T);
      const TMergePoint w = LerpPoint(s, u, T);
      const TMergePoint m = LerpPoint(v, w, T);
      LeftSeg = Cubic(P0, r, v, m);
      RightSeg = Cubic(m, w, u, P3);
    }
  }
}

// Pieces made by a split carry default Original fields, so a caller that needs the source interval
// must set it.
TCurveSegment TCurveSegment::ExtractFragment(double T0, double T1) const {
  constexpr double kEps = 1e-12;
  T0 = std::clamp(T0, 0.0, 1.0);
  T1 = std::clamp(T1, 0.0, 1.0);
  if (T0 > T1) std::swap(T0, T1);
  if (SameValueEps(T0, 0.0, kEps) && SameValueEps(T1, 1.0, kEps)) return *this;
  // An empty interval gives a line with both ends at practically the same point, whatever the kind
  // of the segment.
  if (SameValueEps(T0, T1, kEps)) return Line(Eval(T0), Eval(T1));
  TCurveSegment left;
  TCurveSegment right;
  if (SameValueEps(T1, 1.0, kEps)) {
    SplitAt(T0, left, right);
    return right;
  }
  SplitAt(T1, left, right);
  if (SameValueEps(T0, 0.0, kEps)) return left;
  TCurveSegment l2;
  TCurveSegment r2;
  // The left part runs over 0 to T1 of the whole, so T0 has to be rescaled. For 0.25 to 0.5, left
  // covers 0 to 0.5 and is cut at 0.5, leaving 0.25 to 0.5. T1 cannot be zero here, since T0 lies
  // clearly above 0 and below it.
  left.SplitAt(T0 / T1, l2, r2);
  return r2;
}

TCurveSegment TCurveSegment::Reversed() const {
  TCurveSegment r;
  switch (Kind) {
    case TSegmentKind::skLine:
      r = Line(P1, P0);
      break;
    case TSegmentKind::skQuadratic:
      r = Quadratic(P2, P1, P0);
      break;
    default:
      r = Cubic(P3, P2, P1, P0);
  }
  // The constructors above reset these fields, hence the copy. The interval stays in source
  // direction: T on the reversed segment is 1 - T on this one.
  r.OriginalSegmentIndex = OriginalSegmentIndex;
  r.OriginalT0 = OriginalT0;
  r.OriginalT1 = OriginalT1;
  return r;
}

// A Bezier curve stays within the hull of its control points, so the box contains the whole curve.
TMergeRect TCurveSegment::Bounds() const {
  TMergeRect r = TMergeRect::FromPoints(P0, P1);
  if (Kind != TSegmentKind::skLine) r.Include(P2);
  if (Kind == TSegmentKind::skCubic) r.Include(P3);
  return r;
}

// Measures control points rather than the curve, which bends less: for (0,0), (1,2), (2,0) the
// control point is 2 from the chord while the curve reaches only 1.
double TCurveSegment::Flatness() const {
  switch (Kind) {
    case TSegmentKind::skLine:
      return 0.0;
    case TSegmentKind::skQuadratic:
      return DistanceToLine(P1, P0, P2);
    default:
      return std::max(DistanceToLine(P1, P0, P3), DistanceToLine(P2, P0, P3));
  }
}

// Returns at least two samples, the first with T 0 and the last with T 1.
std::vector<TCurveSamplePoint> TCurveSegment::FlattenSamples(double Tolerance) const {
  // The floor keeps a zero or negative tolerance from halving a curve down to the width limit.
  const double tol = std::max(Tolerance, 1e-6);
  std::vector<TCurveSamplePoint> samples;
  samples.push_back({StartPoint(), 0.0});
  if (Kind == TSegmentKind::skLine) {
    samples.push_back({EndPoint(), 1.0});
    return samples;
  }
  Subdivide(*this, 0.0, 1.0, tol, samples);
  return samples;
}

std::vector<TMergePoint> TCurveSegment::Flatten(double Tolerance) const {
  std::vector<TMergePoint> points;
  for (const TCurveSamplePoint& s : FlattenSamples(Tolerance)) points.push_back(s.Point);
  return points;
}

// A contour without segments returns the empty rectangle.
TMergeRect TContour::Bounds() const {
  TMergeRect r = TMergeRect::Empty();
  for (const TCurveSegment& s : FSegments) {
    const TMergeRect b = s.Bounds();
    if (r.IsEmpty()) {
      r = b;
    } else {
      r.Include({b.Left, b.Top});
      r.Include({b.Right, b.Bottom});
    }
  }
  return r;
}

std::unique_ptr<TContour> TContour::Clone() const { return std::make_unique<TContour>(FId, FSegments, FClosed); }

std::vector<TMergePoint> TContour::FlattenToPoints(double Tolerance) const {
  constexpr double kEps = 1e-9;
  std::vector<TMergePoint> result;
  bool first = true;
  for (const TCurveSegment& s : FSegments) {
    const std::vector<TCurveSamplePoint> samples = s.FlattenSamples(Tolerance);
    if (samples.empty()) continue;
    // From the second segment on, sample 0 is skipped because it repeats the end of the segment
    // before; this relies on the segments being joined.
    for (size_t j = first ? 0 : 1; j < samples.size(); ++j) {
      if (!result.empty() && SamePoint(result.back(), samples[j].Point, kEps)) continue;
      result.push_back(samples[j].Point);
    }
    first = false;
  }
  // Closure is implied, not stored: a closed triangle collects A, B, C, A and returns A, B, C.
  if (FClosed && result.size() > 1 && SamePoint(result.back(), result.front(), kEps)) result.pop_back();
  return result;
}

// Counts nodes, not flattened points: 3 segments have 3 nodes when closed and 4 when open.
int TContour::PointCount() const {
  if (FSegments.empty()) return 0;
  return FClosed ? SegmentCount() : SegmentCount() + 1;
}

// Also true for a contour without segments.
bool TContour::IsLineOnly() const {
  return std::all_of(FSegments.begin(), FSegments.end(),
                     [](const TCurveSegment& s) { return s.Kind == TSegmentKind::skLine; });
}

namespace {

// Three points give three lines when closed and two when open. A single point gives one
// zero-length line when closed and none when open.
TCurveSegments LinesThrough(const std::vector<TMergePoint>& P, bool Closed) {
  TCurveSegments segments;
  const size_t n = P.size();
  if (Closed) {
    for (size_t i = 0; i < n; ++i) segments.push_back(TCurveSegment::Line(P[i], P[(i + 1) % n]));
  } else {
    for (size_t i = 0; i + 1 < n; ++i) segments.push_back(TCurveSegment::Line(P[i], P[i + 1]));
  }
  return segments;
}

}  // namespace

TLineContour::TLineContour(int AId, const std::vector<TMergePoint>& APoints, bool AClosed)
    : TContour(AId, LinesThrough(APoints, AClosed), AClosed) {}

// Overridden so that the copy remains a TLineContour; the inherited version would return a plain
// TContour.
std::unique_ptr<TContour> TLineContour::Clone() const {
  return std::make_unique<TLineContour>(Id(), Points(), Closed());
}

std::vector<TMergePoint> TLineContour::Points() const {
  std::vector<TMergePoint> points;
  for (const TCurveSegment& s : Segments()) points.push_back(s.P0);
  // Only an open contour has a last node that starts no segment; in a closed one that end is node
  // 0, already listed.
  if (!Closed() && !Segments().empty()) points.push_back(Segments().back().EndPoint());
  return points;
}

// Positions match the list, and null entries stay null. The references are valid only while the
// list keeps its contours.
TContourRefs Refs(const TContourList& List) {
  TContourRefs refs;
  refs.reserve(List.size());
  for (const auto& c : List) refs.push_back(c.get());
  return refs;
}

}  // namespace qm::merge
