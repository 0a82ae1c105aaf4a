/*
 * Builds one side of a stroked curve segment as a run of fitted curves. The source is sampled with
 * the pen offset added, one curve is fitted to the samples, and a piece that misses them by too
 * much is cut in two and fitted again. The current stroke schedule, state shared with the caller,
 * can change this: collect mode records the cuts, while forced mode takes its cuts from the
 * schedule and skips the error test.
 */
#include "overlap/strokeexpand.elbercohen.h"

#include <cmath>

#include "outline/strokeexpand.schedule.h"
#include "overlap/strokeexpand.types.h"

namespace qm {

using merge::TCurveSegment;
using merge::TCurveSegments;
using merge::TMergePoint;
using merge::TSegmentKind;

namespace {

// End tangents from the samples, for pens whose width and height differ.
void EstimatedTangents(const std::vector<TOffsetSample>& s, TMergePoint& t0, TMergePoint& t1) {
  const size_t n = s.size();
  if (n < 3) {
    t0 = s[1].Point - s[0].Point;
    t1 = s[n - 1].Point - s[n - 2].Point;
  } else {
    // Three-point differences at the ends; the common step factor is dropped since only the
    // direction counts. Samples at x = 0, 1, 4 give 0 at the start, where the chord then steps in,
    // and 8 at the end.
    t0 = s[0].Point * -3.0 + s[1].Point * 4.0 - s[2].Point;
    t1 = s[n - 1].Point * 3.0 - s[n - 2].Point * 4.0 + s[n - 3].Point;
  }
  t0 = UnitVector(t0);
  t1 = UnitVector(t1);
  auto fix = [&](TMergePoint& t) {
    if (VectorLength(t) >= 1e-9) return;
    t = UnitVector(s[n - 1].Point - s[0].Point);
    if (VectorLength(t) < 1e-9) t = {1, 0};
  };
  fix(t0);
  fix(t1);
}

void EndTangents(const TCurveSegment& aSource, const std::vector<TOffsetSample>& aSamples, bool aSameThickness,
                 TMergePoint& t0, TMergePoint& t1) {
  // With equal width and height the offset is square to the source, so its ends run parallel to
  // it. Unequal ones skew the offset, and the source tangents no longer fit.
  if (aSameThickness) {
    t0 = UnitTangentAt(aSource, 0.0);
    t1 = UnitTangentAt(aSource, 1.0);
  } else {
    EstimatedTangents(aSamples, t0, t1);
  }
}

TCurveSegment Fit(bool aCubic, const TCurveSegment& aPiece, const std::vector<TOffsetSample>& aSamples, int aSide,
                  double SW, double SH, int Pos) {
  if (!aCubic)
    return TStrokeElberCohen::FitQuadratic(aPiece, aSamples, aSide, SW, SH, Pos);
  return TStrokeElberCohen::FitCubic(aPiece, aSamples, std::fabs(SW - SH) < 1e-9);
}

void Adaptive(bool aCubic, const TCurveSegment& aPiece, double t0, double t1, int aDepth, int aSide, double SW, double SH, int Pos,
              int aSegmentIndex, TCurveSegments& aOut) {
  const std::vector<TOffsetSample> samples =
      TStrokeElberCohen::Sample(aPiece, aSide, SW, SH, Pos, TStrokeElberCohen::kSamplesPerFit);
  const TCurveSegment fit = Fit(aCubic, aPiece, samples, aSide, SW, SH, Pos);
  int worst = 0;
  const double err = TStrokeElberCohen::FitError(fit, samples, worst);
  if (err <= TStrokeElberCohen::kMaxFitError || aDepth >= TStrokeElberCohen::kMaxDepth) {
    aOut.push_back(fit);
    return;
  }
  double h = samples[static_cast<size_t>(worst)].T;
  // When the sample mirrored about the middle is almost as bad, a cut at the worst one would leave
  // the other error standing. With an error of 4 at 0.2 and 3.7 at 0.8, which is over 3.6, the cut
  // goes to 0.5.
  const int mirror = static_cast<int>(samples.size()) - 1 - worst;
  if (mirror != worst) {
    const auto& m = samples[static_cast<size_t>(mirror)];
    if (merge::Distance(fit.Eval(m.T), m.Point) > 0.9 * err) h = 0.5;
  }
  if (h < 0.1 || h > 0.9) h = 0.5;
  const double mid = t0 + h * (t1 - t0);
  // The cut is recorded in the whole segment's parameter, not the piece's: h = 0.4 within 0.5 to 1
  // is stored as 0.7.
  if (TStrokeScheduleContext* schedule = CurrentStrokeSchedule();
      schedule != nullptr && schedule->Mode == TStrokeScheduleMode::smCollect)
    schedule->RecordSplit(aSegmentIndex, aSide, mid);
  TCurveSegment left;
  TCurveSegment right;
  aPiece.SplitAt(h, left, right);
  // Left goes before right so that the fitted curves are appended in the source's direction.
  Adaptive(aCubic, left, t0, mid, aDepth + 1, aSide, SW, SH, Pos, aSegmentIndex, aOut);
  Adaptive(aCubic, right, mid, t1, aDepth + 1, aSide, SW, SH, Pos, aSegmentIndex, aOut);
}

TCurveSegments Offset(bool aCubic, const TCurveSegment& aSegment, int aSide, double SW, double SH, int Pos, int aSegmentIndex) {
  TCurveSegments out;
  TStrokeScheduleContext* schedule = CurrentStrokeSchedule();
  if (schedule != nullptr && schedule->Mode == TStrokeScheduleMode::smForced) {
    std::vector<double> breaks{0.0};
    for (const double v : schedule->GetForcedSchedule(aSegmentIndex, aSide)) breaks.push_back(v);
    breaks.push_back(1.0);
    // Each pair of neighbouring breaks gives exactly one curve, whatever its error: cuts at 0.3
    // and 0.7 give three. The cuts are used in the order the schedule returns them.
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
      const TCurveSegment piece = aSegment.ExtractFragment(breaks[i], breaks[i + 1]);
      out.push_back(Fit(aCubic, piece, TStrokeElberCohen::Sample(piece, aSide, SW, SH, Pos, TStrokeElberCohen::kSamplesPerFit),
                        aSide, SW, SH, Pos));
    }
    return out;
  }
  Adaptive(aCubic, aSegment, 0.0, 1.0, 0, aSide, SW, SH, Pos, aSegmentIndex, out);
  return out;
}

}  // namespace

// Expects a unit tangent. For t = (1, 0), SW = 20, SH = 40 and Pos 0 the sides lie at (0, 20) and
// (0, -20); with Pos 1 they lie at (0, 40) and on the path itself.
TMergePoint SideOffset(const TMergePoint& t, int aSide, double SW, double SH, int Pos) {
  if (Pos == 1) return aSide > 0 ? TMergePoint{-t.Y * SW, t.X * SH} : TMergePoint{0, 0};
  if (Pos == -1) return aSide > 0 ? TMergePoint{0, 0} : TMergePoint{t.Y * SW, -t.X * SH};
  return aSide > 0 ? TMergePoint{-t.Y * SW / 2, t.X * SH / 2} : TMergePoint{t.Y * SW / 2, -t.X * SH / 2};
}

TMergePoint UnitTangentAt(const TCurveSegment& aSegment, double t) {
  TMergePoint d = aSegment.Derivative(t);
  // The derivative vanishes, for example, at the start of a cubic whose first control point lies
  // on its start point; the chord then gives the direction.
  if (VectorLength(d) <= 1e-9) {
    d = aSegment.EndPoint() - aSegment.StartPoint();
    if (VectorLength(d) <= 1e-9) d = {1, 0};
  }
  return UnitVector(d);
}

std::vector<TOffsetSample> TStrokeElberCohen::Sample(const TCurveSegment& aSegment, int aSide, double SW, double SH,
                                                     int Pos, int aCount) {
  int n = std::max(aCount, 2);
  // An odd count puts one sample exactly at the middle: 8 becomes 9, spaced 0.125 apart.
  if (n % 2 == 0) ++n;
  std::vector<TOffsetSample> samples;
  samples.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / (n - 1);
    samples.push_back({t, aSegment.Eval(t) + SideOffset(UnitTangentAt(aSegment, t), aSide, SW, SH, Pos)});
  }
  return samples;
}

TCurveSegment TStrokeElberCohen::FitCubic(const TCurveSegment& aSource, const std::vector<TOffsetSample>& aSamples,
                                          bool aSameThickness) {
  const TMergePoint P0 = aSamples.front().Point;
  const TMergePoint P3 = aSamples.back().Point;
  TMergePoint t0;
  TMergePoint t1;
  EndTangents(aSource, aSamples, aSameThickness, t0, t1);
  double c11 = 0, c22 = 0, c12 = 0, x1 = 0, x2 = 0;
  for (const TOffsetSample& s : aSamples) {
    const double t = s.T;
    const double u = 1.0 - t;
    const double b1 = 3 * u * u * t;
    const double b2 = 3 * u * t * t;
    const TMergePoint r = P0 * (u * u * u + b1) + P3 * (b2 + t * t * t) - s.Point;
    c11 += b1 * b1;
    c22 += b2 * b2;
    c12 += b1 * b2;
    x1 += b1 * VectorDot(t0, r);
    x2 += b2 * VectorDot(t1, r);
  }
  // Least squares for the two handle lengths, with the end points and unit tangents held fixed:
  // c11 * a + m * b = -x1 and m * a + c22 * b = x2. If det is near zero, both stay at a third of
  // the chord.
  const double m = -VectorDot(t0, t1) * c12;
  const double det = c11 * c22 - m * m;
  const double chord = merge::Distance(P0, P3);
  double a = chord / 3;
  double b = chord / 3;
  if (std::fabs(det) >= 1e-12) {
    a = (-x1 * c22 - x2 * m) / det;
    b = (c11 * x2 + m * x1) / det;
    // A negative length would point the handle backwards, and a huge one would throw the curve far
    // out: with a chord of 50, 600 becomes 50 while 400 stays.
    if (a < 0) a = 0;
    if (b < 0) b = 0;
    if (a > 10 * chord) a = chord;
    if (b > 10 * chord) b = chord;
  }
  return TCurveSegment::Cubic(P0, P0 + t0 * a, P3 - t1 * b, P3);
}

TCurveSegment TStrokeElberCohen::FitQuadratic(const TCurveSegment& aSource, const std::vector<TOffsetSample>& aSamples,
                                              int aSide, double SW, double SH, int Pos) {
  const TMergePoint P0 = aSamples.front().Point;
  const TMergePoint P2 = aSamples.back().Point;
  TMergePoint t0;
  TMergePoint t1;
  EndTangents(aSource, aSamples, std::fabs(SW - SH) < 1e-9, t0, t1);
  TMergePoint control;
  // The control point must lie on both end tangents, so their crossing fixes it. Without a
  // crossing, the source's P1 is moved by the mean of the two end offsets.
  if (!IntersectLines(P0, t0, P2, t1, control))
    control = aSource.P1 + (SideOffset(t0, aSide, SW, SH, Pos) + SideOffset(t1, aSide, SW, SH, Pos)) * 0.5;
  return TCurveSegment::Quadratic(P0, control, P2);
}

double TStrokeElberCohen::FitError(const TCurveSegment& aFit, const std::vector<TOffsetSample>& aSamples,
                                   int& aWorstIndex) {
  double err = -1;
  aWorstIndex = 0;
  for (size_t i = 0; i < aSamples.size(); ++i) {
    // Compares points at the same parameter, not the nearest ones, so uneven speed along the fit
    // also counts as error. On a tie the earlier sample stays the worst.
    const double d = merge::Distance(aFit.Eval(aSamples[i].T), aSamples[i].Point);
    if (d > err) {
      err = d;
      aWorstIndex = static_cast<int>(i);
    }
  }
  return std::max(err, 0.0);
}

TCurveSegments TStrokeElberCohen::OffsetCubic(const TCurveSegment& aSegment, int aSide, double SW, double SH, int Pos,
                                              int aSegmentIndex) {
  return Offset(true, aSegment, aSide, SW, SH, Pos, aSegmentIndex);
}

TCurveSegments TStrokeElberCohen::OffsetQuadratic(const TCurveSegment& aSegment, int aSide, double SW, double SH,
                                                  int Pos, int aSegmentIndex) {
  return Offset(false, aSegment, aSide, SW, SH, Pos, aSegmentIndex);
}

}  // namespace qm
