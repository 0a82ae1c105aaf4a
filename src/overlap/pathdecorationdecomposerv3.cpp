/*
 * Fits a corner piece into a host corner: its points are scaled, turned about the corner node, and
 * the two ends are then moved onto the host's lines. The order matters, because the angles are
 * read from the scaled points and most end positions from the turned ones. A single negative scale
 * mirrors the piece, which reverses its points and switches to other angle formulas. The line
 * helpers treat their lines as endless, so an end may land beyond a host leg.
 */
#include "overlap/pathdecorationdecomposerv3.h"

#include <algorithm>
#include <cmath>

#include "overlap/decorationvectors.h"

namespace qm {

using namespace decorationvectors;

namespace {

using P = TCoordinatePoint;

// The angle that turns a onto b.
double AngleBetween(const P& a, const P& b) { return std::atan2(Cross(a, b), Dot(a, b)); }
// |y / x|, 0 for an x of 1e-9 or less.
double Steepness(const P& v) { return std::abs(v.X) <= 1e-9 ? 0 : std::abs(v.Y / v.X); }

}  // namespace

bool IntersectLinesByPoints(const P& aA, const P& aB, const P& aC, const P& aD, P& aX) {
  const P ab = Sub(aA, aB), cd = Sub(aC, aD);
  const double denominator = Cross(ab, cd);
  if (std::abs(denominator) < 1e-12) {
    aX = {};
    return false;
  }
  // A (0, 0), B (2, 0), C (1, -1) and D (1, 1) give ab = (-2, 0), cd = (0, -2), a denominator of
  // 4, u = 0 and v = 2, so X = (1, 0).
  const double u = Cross(aA, aB), v = Cross(aC, aD);
  aX = {(u * cd.X - ab.X * v) / denominator, (u * cd.Y - ab.Y * v) / denominator};
  return true;
}

P ProjectOntoLine(const P& aA, const P& aB, const P& aQ) {
  const P d = Sub(aB, aA);
  const double lengthSquared = Dot(d, d);
  if (lengthSquared == 0) return aA;
  return Add(aA, Mul(d, Dot(Sub(aQ, aA), d) / lengthSquared));
}

double RoundHalfAway(double aValue) { return std::round(aValue); }

std::vector<TDecomposedPointV3> TPathDecorationDecomposerV3::ComputeCornerTransform(const TCornerV3Input& aInput) {
  const size_t n = aInput.PieceNodes.size();
  if (n < 2) return {};
  const int32_t options = aInput.Options;
  const P& pt = aInput.HostPrev;
  const P& t0 = aInput.HostTarget;
  const P& nx = aInput.HostNext;

  // Two negative scales turn the piece by half a turn unless it is not
  // aligned at all: then they stay.
  const bool dropSigns = aInput.ScaleX < 0 && aInput.ScaleY < 0 && options != 4;
  const double sx = dropSigns ? -aInput.ScaleX : aInput.ScaleX;
  const double sy = dropSigns ? -aInput.ScaleY : aInput.ScaleY;
  std::vector<P> s(n);
  std::vector<bool> onCurve(n, true);
  for (size_t i = 0; i < n; ++i) {
    s[i] = {aInput.PieceNodes[i].X * sx, aInput.PieceNodes[i].Y * sy};
    if (i < aInput.PieceOnCurve.size()) onCurve[i] = aInput.PieceOnCurve[i];
  }
  // Taken before the reversal below, so both keep naming the drawn ends: for a mirrored piece
  // first equals s[n - 1] and last equals s[0].
  const P first = s[0], last = s[n - 1];
  const bool mirrored = aInput.ScaleX * aInput.ScaleY < 0;
  double t = Angle({last.X, -last.Y});
  if (mirrored) {
    std::reverse(s.begin(), s.end());
    std::reverse(onCurve.begin(), onCurve.end());
    t += kPi / 2;
  }

  const P out = Sub(nx, t0);
  const double u = Len(out);
  if (u < 1e-9) return {};
  const double h = mirrored ? s[n - 1].Y : s[n - 1].X;
  const double e = Angle(Sub(Add(t0, Mul(out, h / u)), t0));

  const P back = Sub(pt, t0);
  const double j = Len(back);
  if (j < 1e-9) return {};
  const double g = mirrored ? -s[0].X : s[0].Y;
  const P gp = Add(t0, Mul(back, g / j));
  const double ratioIn = g / j;
  const bool inside = std::abs(ratioIn) > 1e-9 && std::abs(ratioIn - 1) > 1e-9;
  const double z = Angle(Sub(t0, gp));

  const P in = Sub(t0, pt);
  const double ai = Angle(in), ao = Angle(out);
  double ro = 0, ri = 0;
  double a = 0;
  if (mirrored) {
    ro = AngleBetween(first, out);
    ri = AngleBetween(last, back);
    if (options == 0) a = ro;
    else if (options == 1) a = ri;
    else if (options == 2) a = (ro + ri) / 2;
  } else {
    if (options == 0) a = t + e;
    else if (options == 1) a = z + kPi / 2;
    else if (options == 2) a = t / 2 + (e + z + kPi / 2) / 2;
  }
  std::vector<double> angles(n, a);
  const double turn = Cross(in, out);
  const int k = turn > 0 ? 1 : -1;
  const bool aligned = options == 0 || options == 1 || options == 2;

  if (mirrored && aligned && k == -1 && n > 2) {
    const double m0 = ro + kPi;
    const double m1 = 2 * ai - ri;
    const double m = options == 0 ? m0 : options == 1 ? m1 : MeanDirection(m0, m1);
    for (size_t i = 1; i + 2 < n; ++i) angles[i] = m;
    // The last point's neighbour is flipped across the direction of first before it is turned.
    // With option 0, ro = 0, first at 0 degrees and the neighbour at 30, it lands at -30.
    angles[n - 2] = m + 2 * (Angle(first) - Angle(s[n - 2])) - kPi;
    angles[n - 1] = ro;
  }
  if (!mirrored && aligned) {
    // For a square left turn with ai at 0 and ao at 90 degrees, first drawn at 90 and last at 0,
    // the options agree: 90 - 0, 0 + 90 and 45 + (90 - 45) all give 90.
    if (options == 0) a = ao - k * Angle(last);
    else if (options == 1) a = ai + k * Angle(first);
    else a = (ai + ao) / 2 + k * (kPi / 2 - (Angle(first) + Angle(last)) / 2);
    std::fill(angles.begin(), angles.end(), a);
    // On a right turn or a straight run the second point takes the direction a - Angle(s[1]):
    // drawn at 30 degrees, it is turned as if drawn at -30.
    if (k == -1) angles[1] = a + 2 * kPi - 2 * Angle(s[1]);
  }

  std::vector<P> q(n);
  for (size_t i = 0; i < n; ++i) q[i] = Add(Rot(s[i], angles[i]), t0);

  // The first point, bent onto the incoming line.
  P q0 = q[0];
  const double steep = Steepness(last);
  if (options == 1 && !mirrored) {
    q0 = Add(t0, Mul(back, Len(first) / j));
  } else if (options == 1 && mirrored) {
    // Nothing to bend: angles[0] is ri here, which has already turned s[0] onto the incoming line.
    q0 = q[0];
  } else if (options == 2 && !mirrored && turn < 0) {
    const double c = std::cos(Angle(last) / 2 + kPi / 4 - (ai - ao) / 2);
    if (std::abs(c) > 1e-9) q0 = Add(t0, Mul(back, Len(first) / c / j));
  } else if (mirrored && inside) {
    if (options == 4 && steep > 2) {
      q0 = Add(Rot(last, k * ri), t0);
    } else {
      P x;
      if (IntersectLinesByPoints(Add(Rot(s[0], ri), t0), Add(Rot(s[1], ri), t0), pt, t0, x)) q0 = x;
    }
  } else if (!mirrored && inside) {
    P x;
    if (IntersectLinesByPoints(q[0], q[1], pt, t0, x)) q0 = x;
  }

  // The last point, bent onto the outgoing line.
  if (mirrored) {
    P x;
    if (IntersectLinesByPoints(q[n - 2], q[n - 1], t0, nx, x)) q[n - 1] = x;
  } else {
    enum class Rule { Length, X, Projection };
    Rule rule;
    // For a last point drawn at (40, 10) the steepness is 0.25. A right turn of 120 degrees leaves
    // 60 between the legs, so Length puts it about 41.2 from the node; a turn of 30 leaves 150, so
    // X puts it at 40.
    if (options == 2 && turn < 0) {
      if (steep > 2)
        rule = Rule::Length;
      else if (steep <= 1)
        rule = kPi - std::abs(ai - ao) <= kPi / 2 ? Rule::Length : Rule::X;
      else
        rule = Rule::Projection;
    } else {
      rule = (options == 4 && steep > 2) || options == 0 || (options == 1 && steep > 2) ? Rule::Length
                                                                                          : Rule::Projection;
    }
    if (u <= 1e-9) rule = Rule::Projection;
    switch (rule) {
      case Rule::Length: q[n - 1] = Add(t0, Mul(out, Len(last) / u)); break;
      case Rule::X: q[n - 1] = Add(t0, Mul(out, last.X / u)); break;
      case Rule::Projection: q[n - 1] = ProjectOntoLine(t0, nx, q[n - 1]); break;
    }
  }

  std::vector<TDecomposedPointV3> result(n);
  // The first point takes the corner node's place and so its on-curve flag. q0 is kept apart from
  // q[0] because a two-point piece reads the unbent q[0] as q[n - 2] when its last point is bent.
  result[0] = {{RoundHalfAway(q0.X), RoundHalfAway(q0.Y)}, aInput.TargetOnCurve};
  for (size_t i = 1; i < n; ++i) result[i] = {{RoundHalfAway(q[i].X), RoundHalfAway(q[i].Y)}, onCurve[i]};
  return result;
}

}  // namespace qm
