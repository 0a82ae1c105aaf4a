/*
 * Places samples along an outline, measures the stroke thickness at each by casting rays through
 * the ink, and rates how much each looks like part of a stroke. Both build methods renew the ink
 * analysis first, since measuring asks it what is inside, and assign runs last. Rating is a
 * separate step that must follow a build, because it uses the thickness, opposing weight and run
 * length stored in the samples. Places that cannot be measured stay in the list without a partner
 * and are rated 0.
 */
#include "glyphtools/deform/thicknessfield.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <map>

namespace qm::deform {

namespace {

double SmoothStep(double h) { return h * h * (3 - 2 * h); }

}  // namespace

TDeformSettings TDeformSettings::ForUnitsPerEm(int aUnitsPerEm) {
  const double u = aUnitsPerEm > 0 ? aUnitsPerEm : 1000;
  const double x = u / 1000;
  TDeformSettings s;
  s.UnitsPerEm = int(u);
  s.FlattenStep = 2 * x;
  s.SampleSpacing = 25 * x;
  s.ProbeDistance = 0.5 * x;
  s.RayOffset = x;
  s.MaxThickness = 0.5 * u;
  return s;
}

// Taken by value because sorting would reorder the caller's list. An empty list gives 0, and {60,
// 80} gives 70.
double Median(std::vector<double> aValues) {
  if (aValues.empty()) return 0;
  std::sort(aValues.begin(), aValues.end());
  const size_t n = aValues.size();
  if (n % 2) return aValues[n / 2];
  return (aValues[n / 2 - 1] + aValues[n / 2]) / 2;
}

void TThicknessField::Build(const TDeformGlyph& aGlyph) {
  fSamples.clear();
  fInk = std::make_unique<TInkAnalysis>(aGlyph, fSettings.FlattenStep);
  for (int i = 0; i < aGlyph.Count(); ++i) {
    const TDeformContour& c = aGlyph.Contour(i);
    for (int j = 0; j < c.SegmentCount(); ++j) {
      const bool line = c.Segments()[size_t(j)].Kind == TDeformSegmentKind::dskLine;
      const double ratio = c.SegmentLength(j) / fSettings.SampleSpacing;
      // n counts intervals, so there are n + 1 samples and the sample limits are lowered by 1. A
      // length of 260 at a spacing of 25 gives 10.4, hence 10 intervals if the limits allow. The
      // finite test and the cap keep the cast to int in range.
      int n = std::isfinite(ratio) ? int(std::min(std::nearbyint(ratio), 1e6)) : 1;
      n = std::min(fSettings.MaxCurveSamples - 1, n);
      n = std::max({n, line ? 1 : fSettings.MinCurveSamples - 1, 1});
      for (int k = 0; k <= n; ++k) {
        TDeformSample s;
        s.Contour = i;
        s.Segment = j;
        s.T = double(k) / n;
        Measure(c, s);
        fSamples.push_back(s);
      }
    }
  }
  AssignRuns(aGlyph);
}

void TThicknessField::BuildAt(const TDeformGlyph& aGlyph, const std::vector<TDeformSample>& aIdentities) {
  fSamples.clear();
  fInk = std::make_unique<TInkAnalysis>(aGlyph, fSettings.FlattenStep);
  fSamples.reserve(aIdentities.size());
  for (const TDeformSample& id : aIdentities) {
    TDeformSample s;
    s.Contour = id.Contour;
    s.Segment = id.Segment;
    s.T = id.T;
    // A place outside this glyph still adds an unmeasured sample, because callers match the two
    // lists by index.
    if (s.Contour >= 0 && s.Contour < aGlyph.Count() && s.Segment >= 0 &&
        s.Segment < aGlyph.Contour(s.Contour).SegmentCount())
      Measure(aGlyph.Contour(s.Contour), s);
    fSamples.push_back(s);
  }
  AssignRuns(aGlyph);
}

void TThicknessField::Measure(const TDeformContour& aContour, TDeformSample& s) const {
  s.P = aContour.PointAt(s.Segment, s.T);
  s.Tangent = aContour.DerivativeAt(s.Segment, s.T).Normalized();
  s.Normal = s.Tangent.Perp();
  s.HasInk = s.HasPartner = false;
  s.Thickness = s.OpposingWeight = s.Confidence = 0;
  if (s.Tangent.Length() < 0.5) return;
  const double probe = fSettings.ProbeDistance;
  const bool a = fInk->Inside(s.P - s.Normal * probe);
  const bool b = fInk->Inside(s.P + s.Normal * probe);
  // Ink on both sides or on neither means that this is no edge of the ink, as where overlapping
  // contours hide an outline.
  if (a == b) return;
  if (a) s.Normal = s.Normal * -1;
  s.HasInk = true;
  std::vector<double> thickness, weight;
  for (int k = -1; k <= 1; ++k) {
    // Starting inside the ink keeps the ray off the edge it leaves; the probe distance is added
    // back below, so a hit at 39.5 with a probe of 0.5 makes 40.
    const TDPoint origin = s.P + s.Tangent * (k * fSettings.RayOffset) + s.Normal * probe;
    TInkHit hit;
    if (!fInk->Inside(origin) || !fInk->Raycast(origin, s.Normal, fSettings.MaxThickness, hit)) continue;
    thickness.push_back(hit.Distance + probe);
    // Parallel edges give 0 degrees and weight 1, whichever way they run; at OpposingDegrees or
    // more the weight is 0. The inner min guards acos against a product just above 1.
    const double theta = std::acos(std::min(1.0, std::fabs(hit.Tangent.Dot(s.Tangent)))) * 180 / M_PI;
    weight.push_back(SmoothStep(1 - std::min(1.0, theta / fSettings.OpposingDegrees)));
  }
  if (thickness.empty()) return;
  s.HasPartner = true;
  s.Thickness = Median(thickness);
  s.OpposingWeight = Median(weight);
}

void TThicknessField::AssignRuns(const TDeformGlyph& aGlyph) {
  const double joinCos = std::cos(fSettings.RunDegrees * M_PI / 180);
  std::vector<std::vector<int>> runOf(static_cast<size_t>(aGlyph.Count()));
  std::vector<std::vector<double>> lengthOf(static_cast<size_t>(aGlyph.Count()));
  for (int c = 0; c < aGlyph.Count(); ++c) {
    const TDeformContour& contour = aGlyph.Contour(c);
    const int n = contour.SegmentCount();
    if (n == 0) continue;
    std::vector<double> len(static_cast<size_t>(n));
    std::vector<bool> joined(static_cast<size_t>(n));
    int p = -1;
    double total = 0;
    for (int j = 0; j < n; ++j) {
      len[size_t(j)] = contour.SegmentLength(j);
      total += len[size_t(j)];
      joined[size_t(j)] = contour.DerivativeAt(j, 1).Normalized().Dot(
                              contour.DerivativeAt((j + 1) % n, 0).Normalized()) >= joinCos;
      if (!joined[size_t(j)] && p < 0) p = j;
    }
    std::vector<int>& run = runOf[size_t(c)];
    std::vector<double>& runLength = lengthOf[size_t(c)];
    run.assign(size_t(n), 0);
    runLength.assign(size_t(n), total);
    // Without a corner the contour is one run, numbered 0, of the full length.
    if (p < 0) continue;
    // Starting after a corner keeps a run from being split where the contour's numbering begins.
    // With four segments and corners after 1 and 3, p is 1: segments 2 and 3 form run 0, segments
    // 0 and 1 form run 1.
    int number = 0, used = 0, j = (p + 1) % n;
    while (used < n) {
      std::vector<int> members;
      double sum = 0;
      for (;;) {
        members.push_back(j);
        sum += len[size_t(j)];
        ++used;
        const bool end = !joined[size_t(j)];
        j = (j + 1) % n;
        if (end || used >= n) break;
      }
      for (int m : members) {
        run[size_t(m)] = number;
        runLength[size_t(m)] = sum;
      }
      ++number;
    }
  }
  for (TDeformSample& s : fSamples) {
    if (s.Contour < 0 || s.Contour >= aGlyph.Count()) continue;
    const std::vector<int>& run = runOf[size_t(s.Contour)];
    if (s.Segment < 0 || s.Segment >= int(run.size())) continue;
    s.Run = run[size_t(s.Segment)];
    s.RunLength = lengthOf[size_t(s.Contour)][size_t(s.Segment)];
  }
}

double TStrokeProfile::StemWeight(const TDeformSample& aSample) const {
  if (fPriors.IsEmpty()) return 1;
  // A normal that lies mostly along X crosses an upright stroke, so the thickness is compared with
  // the vertical stems.
  const std::vector<double>& list =
      std::fabs(aSample.Normal.X) >= std::fabs(aSample.Normal.Y) ? fPriors.Vertical : fPriors.Horizontal;
  if (list.empty()) return 1;
  double best = 0;
  for (double w : list) {
    if (!(w > 0)) continue;
    const double r = aSample.Thickness / w;
    double c = 0;
    // Inside the band the weight is 1; outside it falls by 1 per doubling, so twice StemBandHigh
    // or half StemBandLow gives 0.
    if (r < fSettings.StemBandLow)
      c = std::log2(fSettings.StemBandLow / std::max(r, 1e-9));
    else if (r > fSettings.StemBandHigh)
      c = std::log2(r / fSettings.StemBandHigh);
    best = std::max(best, std::max(0.0, 1 - c));
  }
  return best;
}

void TStrokeProfile::Classify(std::vector<TDeformSample>& aSamples) const {
  std::map<std::pair<int, int>, std::vector<double>> groups;
  for (const TDeformSample& s : aSamples)
    if (s.HasPartner) groups[{s.Contour, s.Segment}].push_back(s.Thickness);
  std::map<std::pair<int, int>, double> medians;
  for (auto& [key, values] : groups) medians[key] = Median(values);
  for (TDeformSample& s : aSamples) {
    s.Confidence = 0;
    if (!s.HasPartner || !(s.Thickness > 0)) continue;
    const double med = medians[{s.Contour, s.Segment}];
    const double dev = med > 0 ? std::fabs(s.Thickness - med) / med : 1;
    const double q = dev / fSettings.ConsistencyTolerance;
    // A deviation equal to the tolerance gives exp(-1), about 0.37.
    const double consistency = std::exp(-q * q);
    // The length of the whole run is used, so a long stroke cut into short segments is not taken
    // for a stub.
    const double aspect = s.RunLength / s.Thickness;
    const double h = std::clamp((aspect - fSettings.AspectLow) / std::max(fSettings.AspectHigh - fSettings.AspectLow, 1e-9),
                                0.0, 1.0);
    s.Confidence = s.OpposingWeight * consistency * SmoothStep(h) * StemWeight(s);
  }
}

}  // namespace qm::deform
