/*
 * Turns a path into the closed outline of its stroke by offsetting its segments to the left and
 * right, joining the pieces at corners, and assembling the two sides into contours.
 * BuildStrokeEnvelope splits the work: an open path becomes one ring of both sides and two caps, a
 * closed path becomes two rings or, with Fill, one. OffsetSide returns both sides in the path's
 * own direction, so whichever runs back in a ring is reversed first. For open paths, caps are
 * computed from the uncut sides, which are then trimmed to meet them. Nothing is kept between
 * calls, and attributes are read as already resolved.
 */
#include "overlap/strokeexpand.envelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "overlap/strokeexpand.elbercohen.h"

namespace qm {

using merge::TContourList;
using merge::TCurveSegment;
using merge::TCurveSegments;
using merge::TMergePoint;
using merge::TSegmentKind;

namespace {

TMergePoint LeftNormal(const TMergePoint& t) { return {-t.Y, t.X}; }

// How far the pen reaches across the path at normal n.
double PenReach(const TMergePoint& n, const TStrokeAttrs& a) { return std::hypot(n.X * a.Width, n.Y * a.Height); }
// This is the unit the miter limit is counted in. A centred stroke puts half the reach on a side;
// for any other Pos the whole reach is taken.
double SideDistance(const TMergePoint& n, const TStrokeAttrs& a) { return PenReach(n, a) * (a.Pos == 0 ? 0.5 : 1.0); }
double HalfThickness(const TMergePoint& n, const TStrokeAttrs& a) { return PenReach(n, a) * 0.5; }

// The order of candidates sets their priority, so callers list the nearest control point first. If
// all are shorter than 1e-9 the last is still passed to UnitVector, which yields (0, 0) below
// 1e-12. The list must not be empty.
TMergePoint FirstNonZero(std::initializer_list<TMergePoint> aCandidates) {
  for (const TMergePoint& v : aCandidates)
    if (VectorLength(v) >= 1e-9) return UnitVector(v);
  return UnitVector(*(aCandidates.end() - 1));
}

TCurveSegments OffsetSegment(const TCurveSegment& s, int aIndex, int aSide, const TStrokeAttrs& a) {
  switch (s.Kind) {
    // A line has one normal throughout, so moving both ends by the same offset is enough and no
    // fitting is needed.
    case TSegmentKind::skLine: {
      const TMergePoint o = SideOffset(UnitTangentAt(s, 0.0), aSide, a.Width, a.Height, a.Pos);
      return {TCurveSegment::Line(s.P0 + o, s.P1 + o)};
    }
    case TSegmentKind::skQuadratic:
      return TStrokeElberCohen::OffsetQuadratic(s, aSide, a.Width, a.Height, a.Pos, aIndex);
    default:
      return TStrokeElberCohen::OffsetCubic(s, aSide, a.Width, a.Height, a.Pos, aIndex);
  }
}

// Miter when the tangent lines meet within the limit, else a bevel.
void Join(const TMergePoint& A, const TMergePoint& tA, const TMergePoint& B, const TMergePoint& tB, double d,
          double aMiterLimit, TCurveSegments& aOut) {
  // Where the path runs on smoothly the two offsets already meet, and a join would only add a
  // segment of almost no length.
  if (VectorLength(B - A) < 1e-6) return;
  TMergePoint from = A;
  TMergePoint x;
  // The limit is compared with the distance from A to the meeting point, not from the path's
  // corner. With d = 5 and a limit of 4, a right-angle turn puts x 5 away, within 20, and gets a
  // miter; a turn sharper than about 152 degrees exceeds 20 and gets a bevel. On the inner side of
  // a turn x lies behind A, so the side doubles back there. Parallel tangents have no meeting
  // point and also give a bevel.
  if (IntersectLines(A, tA, B, tB, x) && (d <= 0 || VectorLength(x - A) <= aMiterLimit * d)) {
    aOut.push_back(TCurveSegment::Line(A, x));
    from = x;
  }
  aOut.push_back(TCurveSegment::Line(from, B));
}

// Both the order of the segments and the direction of each must turn, or the ends would no longer
// meet.
TCurveSegments ReversedChain(const TCurveSegments& aChain) {
  TCurveSegments r;
  r.reserve(aChain.size());
  for (auto it = aChain.rbegin(); it != aChain.rend(); ++it) r.push_back(it->Reversed());
  return r;
}

double SideLength(const TCurveSegments& aSide) {
  double l = 0;
  for (const TCurveSegment& s : aSide) l += SegmentArcLength(s, 0, 1);
  return l;
}

// The point at arc length aLength along the side from its start or its end.
TMergePoint PointAlongSide(const TCurveSegments& aSide, double aLength, bool aFromEnd) {
  // The side must have at least one segment; the inset cap checks this before calling. Whole
  // segments are passed over until the remainder fits: with lengths 10 and 4, a distance of 6 from
  // the end passes the 4 and stops 2 before the end of the first. The last segment tried takes any
  // excess, which ParameterAtLength clamps to its far end.
  const int n = static_cast<int>(aSide.size());
  double s = aLength;
  for (int k = 0; k < n; ++k) {
    const TCurveSegment& seg = aSide[static_cast<size_t>(aFromEnd ? n - 1 - k : k)];
    const double l = SegmentArcLength(seg, 0, 1);
    if (s > l && k + 1 < n) {
      s -= l;
      continue;
    }
    return seg.Eval(ParameterAtLength(seg, s, aFromEnd));
  }
  return aFromEnd ? aSide.back().EndPoint() : aSide.front().StartPoint();
}

const TMergePoint& ControlBeforeEnd(const TCurveSegment& s) { return s.Kind == TSegmentKind::skCubic ? s.P2 : s.P1; }

// Moves the side's end to p by splitting its last segment near p and then setting the end point
// exactly, so that the cap and the side share the same coordinates.
void CutSideEnd(TCurveSegments& aSide, const TMergePoint& p) {
  if (aSide.empty() || VectorLength(p - aSide.back().EndPoint()) <= 1e-9) return;
  TCurveSegment& s = aSide.back();
  if (s.Kind == TSegmentKind::skLine) {
    s = TCurveSegment::Line(s.P0, p);
    return;
  }
  const double k = s.Kind == TSegmentKind::skCubic ? 3.0 : 2.0;
  const double b = VectorLength(p - s.EndPoint());
  const double c = VectorLength(s.EndPoint() - ControlBeforeEnd(s));
  // With the last control point on the end point the speed there is zero, and the estimate below
  // would divide by it.
  if (k * c < 1e-9) {
    s.SetEndPoint(p);
    return;
  }
  // The speed at the end is k * c, so going back a distance b changes t by about b / (k * c): a
  // cubic with c = 10 and b = 3 gives 0.9. One Newton step then moves t towards the point nearest
  // p. As b has no sign, a p beyond the end also starts inside the curve; the step brings it back
  // and the clamp stops it at 1. The lower bound keeps at least half the parameter range.
  double t = 1.0 - b / (k * c);
  const TMergePoint d = s.Derivative(t);
  const double dd = VectorDot(d, d);
  if (dd >= 1e-12) t += VectorDot(p - s.Eval(t), d) / dd;
  t = std::clamp(t, 0.5, 1.0);
  TCurveSegment left;
  TCurveSegment right;
  s.SplitAt(t, left, right);
  left.SetEndPoint(p);
  s = left;
}

void CutSideStart(TCurveSegments& aSide, const TMergePoint& p) {
  if (aSide.empty() || VectorLength(p - aSide.front().StartPoint()) <= 1e-9) return;
  TCurveSegment& s = aSide.front();
  if (s.Kind == TSegmentKind::skLine) {
    s = TCurveSegment::Line(p, s.P1);
    return;
  }
  const double k = s.Kind == TSegmentKind::skCubic ? 3.0 : 2.0;
  const double b = VectorLength(p - s.StartPoint());
  const double c = VectorLength(s.P1 - s.StartPoint());
  if (k * c < 1e-9) {
    s.P0 = p;
    return;
  }
  // Mirror of the cut at the end: a quadratic with c = 10 has speed 20 at its start, so b = 4
  // gives a first guess of 0.2.
  double t = b / (k * c);
  const TMergePoint d = s.Derivative(t);
  const double dd = VectorDot(d, d);
  if (dd >= 1e-12) t += VectorDot(p - s.Eval(t), d) / dd;
  t = std::clamp(t, 0.0, 0.5);
  TCurveSegment left;
  TCurveSegment right;
  s.SplitAt(t, left, right);
  right.P0 = p;
  s = right;
}

// The cap starts and ends exactly at the points given, so passing E and F themselves leaves the
// sides uncut.
TCapResult RoundCap(const TMergePoint& E, const TMergePoint& F, const TMergePoint& D, int aCurveKind) {
  return {E, F, HalfCircle(E, F, D, aCurveKind)};
}

// E ends the arriving side, F starts the leaving side, D points into the
// stroke; positions on the sides are measured from this end of the path.
TCapResult BuildCap(TCapKind aKind, const TMergePoint& E, const TMergePoint& F, const TMergePoint& D,
                    const TMergePoint& N, const TStrokeAttrs& a, const TCurveSegments& aArriving,
                    const TCurveSegments& aLeaving, int aCurveKind, bool aAtEnd) {
  switch (aKind) {
    case TCapKind::ckRound:
      return RoundCap(E, F, D, aCurveKind);
    case TCapKind::ckInsetRound: {
      double i = HalfThickness(N, a) - 5.0;
      if (i <= 0 || aArriving.empty() || aLeaving.empty()) return RoundCap(E, F, D, aCurveKind);
      // Limiting the inset to 40 percent of the shorter side leaves length between the two ends
      // when both have inset caps. A half thickness of 30 asks for 25, but a side 50 long allows
      // only 20.
      i = std::min(i, 0.4 * std::min(SideLength(aArriving), SideLength(aLeaving)));
      if (i < 1.0) return RoundCap(E, F, D, aCurveKind);
      // The arriving side runs into this end at the path's end and away from
      // it at the path's start; so does the leaving side the other way round.
      const TMergePoint e = PointAlongSide(aArriving, i, aAtEnd);
      const TMergePoint f = PointAlongSide(aLeaving, i, aAtEnd);
      return RoundCap(e, f, D, aCurveKind);
    }
    case TCapKind::ckSquare: {
      // D points into the stroke, so the negative factor carries the square's far edge beyond the
      // end of the path.
      const TMergePoint o = D * -HalfThickness(N, a);
      return {E, F,
              {TCurveSegment::Line(E, E + o), TCurveSegment::Line(E + o, F + o), TCurveSegment::Line(F + o, F)}};
    }
    case TCapKind::ckCalligraphic: {
      // The pen's longer dimension decides whether the end is cut level or upright; for equal
      // dimensions the steepness of the path decides.
      const bool horizontal = a.Width > a.Height || (a.Width == a.Height && std::fabs(D.Y) >= std::fabs(D.X));
      const double den = horizontal ? 2 * D.Y : 2 * D.X;
      if (std::fabs(den) < 1e-9) break;
      // E and F slide along D by equal and opposite amounts until they share a Y (or an X),
      // halfway between the two. With E.Y = 10, F.Y = 4 and D.Y = -0.6, c is 5 and both land on 7.
      // When D has almost no component in that direction no slide can do this, and the plain line
      // below closes the end.
      const double c = horizontal ? (F.Y - E.Y) / den : (F.X - E.X) / den;
      const TMergePoint e = E + D * c;
      const TMergePoint f = F - D * c;
      return {e, f, {TCurveSegment::Line(e, f)}};
    }
    default:
      break;
  }
  return {E, F, {TCurveSegment::Line(E, F)}};
}

double ControlBoxArea(const TCurveSegments& aSide) {
  merge::TMergeRect r = merge::TMergeRect::Empty();
  for (const TCurveSegment& s : aSide) {
    const merge::TMergeRect b = s.Bounds();
    r.Include({b.Left, b.Top});
    r.Include({b.Right, b.Bottom});
  }
  return r.IsEmpty() ? 0.0 : (r.Right - r.Left) * (r.Bottom - r.Top);
}

TContourList BuildOpenEnvelope(const merge::TContour& aContour, const TStrokeAttrs& a) {
  TContourList result;
  const int kind = ContourCurveKind(&aContour);
  TCurveSegments upper = OffsetSide(aContour, 1, a);
  TCurveSegments lower = OffsetSide(aContour, -1, a);
  if (upper.empty() || lower.empty()) return result;
  const TMergePoint t0 = SegmentStartTangent(aContour.Segments().front());
  const TMergePoint t1 = SegmentEndTangent(aContour.Segments().back());
  // Travel goes out along the upper side and back along the lower one, so the end cap arrives on
  // upper. At the start the roles swap, and D is the start tangent because that already points
  // into the stroke.
  const TCapResult endCap = BuildCap(a.CapEnd, upper.back().EndPoint(), lower.back().EndPoint(), t1 * -1.0,
                                     LeftNormal(t1), a, upper, lower, kind, true);
  const TCapResult startCap = BuildCap(a.CapStart, lower.front().StartPoint(), upper.front().StartPoint(), t0,
                                       LeftNormal(t0) * -1.0, a, lower, upper, kind, false);
  // Cut only after both caps exist, since inset caps measure along the full sides. The start cap
  // is entered from the lower side, so its EntryUpper trims lower and its ExitLower trims upper.
  CutSideEnd(upper, endCap.EntryUpper);
  CutSideStart(upper, startCap.ExitLower);
  CutSideEnd(lower, endCap.ExitLower);
  CutSideStart(lower, startCap.EntryUpper);
  TCurveSegments chain = endCap.Segments;
  const TCurveSegments lowerBack = ReversedChain(lower);
  chain.insert(chain.end(), lowerBack.begin(), lowerBack.end());
  chain.insert(chain.end(), startCap.Segments.begin(), startCap.Segments.end());
  chain.insert(chain.end(), upper.begin(), upper.end());
  // As assembled, the ring has the left side forward and the right side back, which is clockwise
  // with y up. Reversing it makes it counter-clockwise.
  result.push_back(std::make_unique<merge::TContour>(0, ReversedChain(chain), true));
  return result;
}

TContourList BuildClosedEnvelope(const merge::TContour& aContour, const TStrokeAttrs& a) {
  TContourList result;
  TCurveSegments upper = OffsetSide(aContour, 1, a);
  TCurveSegments lower = OffsetSide(aContour, -1, a);
  if (upper.empty() || lower.empty()) return result;
  // The side with the larger box is taken as the outer one; a tie goes to upper.
  const bool upperLarger = ControlBoxArea(upper) >= ControlBoxArea(lower);
  if (a.Fill) {
    result.push_back(std::make_unique<merge::TContour>(0, upperLarger ? upper : lower, true));
  } else if (upperLarger) {
    // In both ring cases the smaller side is the reversed one. It then winds against the larger
    // side, so a nonzero fill leaves the middle empty. Id 0 stays with upper and Id 1 with lower,
    // whichever is outside.
    result.push_back(std::make_unique<merge::TContour>(0, upper, true));
    result.push_back(std::make_unique<merge::TContour>(1, ReversedChain(lower), true));
  } else {
    result.push_back(std::make_unique<merge::TContour>(0, ReversedChain(upper), true));
    result.push_back(std::make_unique<merge::TContour>(1, lower, true));
  }
  return result;
}

// Gauss-Legendre nodes and weights on [-1, 1].
constexpr double kGaussX[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
// The weights add up to 2, the length of [-1, 1], which is why the sum is later scaled by half the
// interval.
constexpr double kGaussW[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};

}  // namespace

TStrokeAttrs ResolvedStrokeAttrs(const TStrokeAttrs& aAttrs) {
  TStrokeAttrs a = aAttrs;
  if (a.Height <= 0) a.Height = a.Width;
  if (a.MiterLimit <= 0) a.MiterLimit = 4.0;
  return a;
}

// When control points coincide with the start, the curve leaves towards the next distinct one: a
// cubic with P1 on P0 takes the direction of P2. A segment shrunk to a point gives (0, 0).
TMergePoint SegmentStartTangent(const TCurveSegment& s) {
  switch (s.Kind) {
    case TSegmentKind::skLine:
      return FirstNonZero({s.P1 - s.P0});
    case TSegmentKind::skQuadratic:
      return FirstNonZero({s.P1 - s.P0, s.P2 - s.P0});
    default:
      return FirstNonZero({s.P1 - s.P0, s.P2 - s.P0, s.P3 - s.P0});
  }
}

TMergePoint SegmentEndTangent(const TCurveSegment& s) {
  switch (s.Kind) {
    case TSegmentKind::skLine:
      return FirstNonZero({s.P1 - s.P0});
    case TSegmentKind::skQuadratic:
      return FirstNonZero({s.P2 - s.P1, s.P2 - s.P0});
    default:
      return FirstNonZero({s.P3 - s.P2, s.P3 - s.P1, s.P3 - s.P0});
  }
}

TCurveSegments OffsetSide(const merge::TContour& aContour, int aSide, const TStrokeAttrs& a) {
  TCurveSegments side;
  const TCurveSegments& segs = aContour.Segments();
  for (size_t i = 0; i < segs.size(); ++i) {
    const TCurveSegments offset = OffsetSegment(segs[i], static_cast<int>(i), aSide, a);
    if (offset.empty()) continue;
    if (i > 0 && !side.empty()) {
      // Tangents come from the source path rather than from the fitted offsets, so fitting errors
      // don't tilt the miters.
      const TMergePoint tA = SegmentEndTangent(segs[i - 1]);
      const TMergePoint tB = SegmentStartTangent(segs[i]);
      Join(side.back().EndPoint(), tA, offset.front().StartPoint(), tB, SideDistance(LeftNormal(tA), a), a.MiterLimit,
           side);
    }
    side.insert(side.end(), offset.begin(), offset.end());
  }
  // The closing join is appended after the last segment and ends on the side's first point, which
  // closes the ring.
  if (aContour.Closed() && !side.empty()) {
    const TMergePoint tA = SegmentEndTangent(segs.back());
    const TMergePoint tB = SegmentStartTangent(segs.front());
    Join(side.back().EndPoint(), tA, side.front().StartPoint(), tB, SideDistance(LeftNormal(tA), a), a.MiterLimit,
         side);
  }
  return side;
}

double SegmentArcLength(const TCurveSegment& aSegment, double a, double b) {
  if (a >= b) return 0.0;
  const double half = (b - a) * 0.5;
  const double mid = (a + b) * 0.5;
  double sum = 0;
  for (int i = 0; i < 4; ++i) sum += kGaussW[i] * VectorLength(aSegment.Derivative(mid + half * kGaussX[i]));
  return sum * half;
}

double ParameterAtLength(const TCurveSegment& aSegment, double aLength, bool aFromEnd) {
  const double total = SegmentArcLength(aSegment, 0, 1);
  if (aLength <= 0 || total < 1e-9) return aFromEnd ? 1.0 : 0.0;
  double d0 = VectorLength(aSegment.Derivative(aFromEnd ? 1.0 : 0.0));
  if (d0 < 1e-9) d0 = 1.0;
  double t = std::clamp(aFromEnd ? 1.0 - aLength / d0 : aLength / d0, 0.0, 1.0);
  for (int iter = 0; iter < 8; ++iter) {
    const double d = VectorLength(aSegment.Derivative(t));
    if (d < 1e-9) break;
    const double f = (aFromEnd ? SegmentArcLength(aSegment, t, 1.0) : SegmentArcLength(aSegment, 0.0, t)) - aLength;
    // Measured from the end, the length shrinks as t grows, so the correction has the opposite
    // sign.
    const double next = std::clamp(aFromEnd ? t + f / d : t - f / d, 0.0, 1.0);
    const double step = std::fabs(next - t);
    t = next;
    if (step < 1e-7) break;
  }
  return t;
}

TCurveSegments HalfCircle(const TMergePoint& E, const TMergePoint& F, const TMergePoint& D, int aCurveKind) {
  const TMergePoint c = (E + F) * 0.5;
  const double r = VectorLength(E - F) * 0.5;
  if (r < 1e-9) return {TCurveSegment::Line(E, F)};
  const double g = std::atan2(E.Y - c.Y, E.X - c.X);
  double h = std::atan2(F.Y - c.Y, F.X - c.X) - g;
  while (h < 0) h += 2 * std::numbers::pi;
  while (h >= 2 * std::numbers::pi) h -= 2 * std::numbers::pi;
  if (h < 1e-9) h = 2 * std::numbers::pi;
  // For E = (0, 5), F = (0, -5) and D = (-1, 0), g is 90 degrees and h is 180, so the middle is at
  // 180 degrees, on D's side. The sweep therefore becomes -180 and the arc passes through (5, 0).
  const double midAngle = g + h / 2;
  // Counter-clockwise through h when its middle points away from D.
  const double sweep = (std::cos(midAngle) * D.X + std::sin(midAngle) * D.Y < 0) ? h : -(2 * std::numbers::pi - h);
  auto at = [&](double angle) { return c + TMergePoint{std::cos(angle), std::sin(angle)} * r; };
  std::vector<double> cuts{g};
  if (aCurveKind == 1) {
    for (int k = 1; k < 4; ++k) cuts.push_back(g + sweep * k / 4);
  } else {
    const double lo = std::min(g, g + sweep);
    const double hi = std::max(g, g + sweep);
    std::vector<double> inner;
    // Cubics are cut at multiples of 90 degrees so that the circle's extremes fall on curve ends.
    // An arc from 30 to 210 degrees is cut at 90 and 180, giving three pieces. Cuts that coincide
    // with an end are dropped to avoid empty curves.
    for (double m = std::ceil(lo / (std::numbers::pi / 2)) * (std::numbers::pi / 2); m < hi;
         m += std::numbers::pi / 2) {
      const double rel = (m - g) / sweep;
      if (rel > 1e-6 && rel < 0.999999) inner.push_back(m);
    }
    if (sweep < 0) std::reverse(inner.begin(), inner.end());
    cuts.insert(cuts.end(), inner.begin(), inner.end());
  }
  cuts.push_back(g + sweep);
  TCurveSegments out;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double a1 = cuts[i];
    const double a2 = cuts[i + 1];
    const double d = a2 - a1;
    // The outer ends reuse E and F instead of values recomputed from angles, so the cap meets the
    // sides without rounding gaps.
    const TMergePoint p0 = i == 0 ? E : at(a1);
    const TMergePoint p3 = i + 2 == cuts.size() ? F : at(a2);
    if (aCurveKind == 1) {
      const double am = (a1 + a2) / 2;
      // The control point is where the end tangents meet: for radius 100 and a 45 degree piece it
      // lies about 108.2 from the centre.
      out.push_back(TCurveSegment::Quadratic(p0, c + TMergePoint{std::cos(am), std::sin(am)} * (r / std::cos(d / 2)), p3));
    } else {
      const double k = 4.0 / 3.0 * std::tan(d / 4) * r;  // signed with the sweep
      const TMergePoint t1{-std::sin(a1), std::cos(a1)};
      const TMergePoint t2{-std::sin(a2), std::cos(a2)};
      out.push_back(TCurveSegment::Cubic(p0, p0 + t1 * k, p3 - t2 * k, p3));
    }
  }
  return out;
}

TContourList BuildStrokeEnvelope(const merge::TContour& aContour, const TStrokeAttrs& aAttrs) {
  // Past this check the builders may take the first and last segment without testing.
  if (aContour.SegmentCount() == 0) return {};
  return aContour.Closed() ? BuildClosedEnvelope(aContour, aAttrs) : BuildOpenEnvelope(aContour, aAttrs);
}

}  // namespace qm
