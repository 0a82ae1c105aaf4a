/*
 * Measures stroke widths on polygons. FindPairs picks the edges that run nearly along an axis,
 * pairs those that face away from each other with ink between them, and reports each distance with
 * the length of the overlap as its weight. TStemHistogram gathers these weighted widths in bins,
 * and Peaks turns the bins into a short ranked list. EstimateSlantDegrees and Deslant belong
 * before that: a clearly leaning stem fails the parallel test until its outline is sheared
 * upright.
 */
#include "metrics/stems.measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// The point of an axis frame (along, across) in outline coordinates.
TStemPoint AxisPoint(TStemAxis aAxis, double aAlong, double aAcross) {
  return aAxis == TStemAxis::saVertical ? TStemPoint::Make(aAcross, aAlong) : TStemPoint::Make(aAlong, aAcross);
}

}  // namespace

// Lengths grow with the em while angles and fractions stay fixed: at 2000 units MinEdgeLength is
// 16 and MaxWidth 800. Zero or negative units count as 1000.
TStemMeasureSettings TStemMeasureSettings::ForUnitsPerEm(int32_t aUnitsPerEm) {
  const int32_t u = aUnitsPerEm <= 0 ? 1000 : aUnitsPerEm;
  const double s = u / 1000.0;
  TStemMeasureSettings result;
  result.UnitsPerEm = u;
  result.ParallelDegrees = 5;
  result.MinEdgeLength = 8 * s;
  result.MinOverlapFraction = 0.15;
  result.MaxWidth = 0.4 * u;
  result.MaxWidthToLengthRatio = 3;
  result.BinSize = std::max(s, 0.25);
  result.PeakSignificance = 0.2;
  result.PeakSeparation = 4 * s;
  result.PeakSeparationFraction = 0.03;
  result.PeakMinShare = 0.1;
  result.HairlineFraction = 0.5;
  return result;
}

double TAxisEdge::AcrossAt(double aAlong) const {
  if (Along1 == Along2) return Across1;
  return Across1 + (Across2 - Across1) * (aAlong - Along1) / (Along2 - Along1);
}

// Non-zero winding along a ray toward larger X: overlapping contours of one direction still count
// as ink, while a counter drawn the other way cancels to paper.
bool TStemMeasure::Inside(const TStemPolygons& aPolygons, const TStemPoint& aPoint) {
  int winding = 0;
  for (const TStemPolygon& polygon : aPolygons) {
    const size_t n = polygon.size();
    if (n < 3) continue;
    size_t j = n - 1;
    for (size_t k = 0; k < n; j = k++) {
      const TStemPoint& pk = polygon[k];
      const TStemPoint& pj = polygon[j];
      // Counting an equal Y on one side only keeps a ray through a shared vertex from crossing
      // twice there, and skips horizontal edges, which would divide by zero below.
      if ((aPoint.Y >= pk.Y) == (aPoint.Y >= pj.Y)) continue;
      const double x = pj.X + (aPoint.Y - pj.Y) * (pk.X - pj.X) / (pk.Y - pj.Y);
      if (aPoint.X < x) winding += pk.Y < pj.Y ? 1 : -1;
    }
  }
  return winding != 0;
}

// Appends to both lists without clearing them and returns the number of pairs added. The work
// grows with the square of the number of edges kept.
int TStemMeasure::FindPairs(const TStemPolygons& aPolygons, TStemAxis aAxis, const TStemMeasureSettings& aSettings,
                            std::vector<double>& aWidths, std::vector<double>& aWeights) {
  const double t = std::tan(aSettings.ParallelDegrees * kDegToRad);
  const double probe = std::max(0.5, aSettings.MinEdgeLength / 8);
  const bool vertical = aAxis == TStemAxis::saVertical;

  std::vector<TAxisEdge> edges;
  for (const TStemPolygon& polygon : aPolygons) {
    const size_t n = polygon.size();
    if (n < 3) continue;
    for (size_t i = 0; i < n; ++i) {
      const TStemPoint& p1 = polygon[i];
      const TStemPoint& p2 = polygon[(i + 1) % n];
      const double dx = p2.X - p1.X;
      const double dy = p2.Y - p1.Y;
      const double length = std::hypot(dx, dy);
      if (length < aSettings.MinEdgeLength) continue;
      // At 5 degrees t is about 0.087, so an edge 100 units tall may drift up to 8.7 units
      // sideways.
      if (vertical ? std::abs(dx) > t * std::abs(dy) : std::abs(dy) > t * std::abs(dx)) continue;
      const double along1 = vertical ? p1.Y : p1.X;
      const double along2 = vertical ? p2.Y : p2.X;
      const double across1 = vertical ? p1.X : p1.Y;
      const double across2 = vertical ? p2.X : p2.Y;
      TAxisEdge edge;
      // The overlap test below relies on ordered ends. Swapping loses the contour's direction, so
      // the ink side is probed instead.
      if (along1 <= along2) {
        edge.Along1 = along1, edge.Along2 = along2, edge.Across1 = across1, edge.Across2 = across2;
      } else {
        edge.Along1 = along2, edge.Along2 = along1, edge.Across1 = across2, edge.Across2 = across1;
      }
      edge.Length = length;
      const double middle = (edge.Along1 + edge.Along2) / 2;
      const double c = edge.AcrossAt(middle);
      const bool below = Inside(aPolygons, AxisPoint(aAxis, middle, c - probe));
      const bool above = Inside(aPolygons, AxisPoint(aAxis, middle, c + probe));
      // Not a boundary between ink and paper.
      if (below == above) continue;
      // 1 means ink on the lower side and paper toward larger across values, -1 the reverse.
      edge.Outward = below ? 1 : -1;
      edges.push_back(edge);
    }
  }

  int pairs = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    const TAxisEdge& e1 = edges[i];
    for (size_t k = i + 1; k < edges.size(); ++k) {
      const TAxisEdge& e2 = edges[k];
      if (e1.Outward == e2.Outward) continue;
      const double lo = std::max(e1.Along1, e2.Along1);
      const double hi = std::min(e1.Along2, e2.Along2);
      const double o = hi - lo;
      if (o <= 0) continue;
      if (o < aSettings.MinOverlapFraction * std::min(e1.Along2 - e1.Along1, e2.Along2 - e2.Along1)) continue;
      const double m = (lo + hi) / 2;
      const double c1 = e1.AcrossAt(m);
      const double c2 = e2.AcrossAt(m);
      // The ink lies between the two edges, not outside them.
      if (c2 > c1) {
        // A stem from 100 to 180 has -1 at 100 and 1 at 180; the white gap between two stems has
        // the signs swapped and is refused.
        if (e1.Outward != -1 || e2.Outward != 1) continue;
      } else if (e1.Outward != 1 || e2.Outward != -1) {
        continue;
      }
      const double w = std::abs(c2 - c1);
      if (w < probe || w > aSettings.MaxWidth || w > aSettings.MaxWidthToLengthRatio * o) continue;
      // The outer sides of two neighbouring stems can pass the tests above as well, so points
      // across the width must be ink. With MinEdgeLength 8, a width of 8 gives n = 3 and two
      // points; a width of 80 is capped at n = 8, seven points.
      const int n = std::clamp(int(std::nearbyint(w / aSettings.MinEdgeLength)) + 2, 2, 8);
      const double lower = std::min(c1, c2);
      const double upper = std::max(c1, c2);
      bool inked = true;
      for (int g = 1; g < n && inked; ++g)
        inked = Inside(aPolygons, AxisPoint(aAxis, m, lower + (upper - lower) * g / n));
      if (!inked) continue;
      aWidths.push_back(w);
      aWeights.push_back(o);
      ++pairs;
    }
  }
  return pairs;
}

// The length-weighted median angle keeps a few diagonals from pulling the result. Positive leans
// right; 0 is returned without votes or for less than 3 degrees.
double TStemMeasure::EstimateSlantDegrees(const TStemPolygons& aPolygons, const TStemMeasureSettings& aSettings) {
  struct TAngleVote {
    double Degrees;
    double Weight;
  };
  std::vector<TAngleVote> votes;
  double total = 0;
  for (const TStemPolygon& polygon : aPolygons) {
    const size_t n = polygon.size();
    if (n < 3) continue;
    for (size_t i = 0; i < n; ++i) {
      const TStemPoint& p1 = polygon[i];
      const TStemPoint& p2 = polygon[(i + 1) % n];
      double dx = p2.X - p1.X;
      double dy = p2.Y - p1.Y;
      const double length = std::hypot(dx, dy);
      if (length < aSettings.MinEdgeLength || std::abs(dx) > std::abs(dy)) continue;
      // Turned to point upward, so that the two sides of a stem, drawn in opposite directions,
      // vote for the same angle.
      if (dy < 0) dx = -dx, dy = -dy;
      const double a = std::atan2(dx, dy) / kDegToRad;
      if (std::abs(a) > 25) continue;
      votes.push_back({a, length});
      total += length;
    }
  }
  if (votes.empty() || total <= 0) return 0;
  std::sort(votes.begin(), votes.end(), [](const TAngleVote& a, const TAngleVote& b) { return a.Degrees < b.Degrees; });
  double running = 0;
  double median = votes.back().Degrees;
  for (const TAngleVote& vote : votes) {
    running += vote.Weight;
    if (running >= total / 2) {
      median = vote.Degrees;
      break;
    }
  }
  return std::abs(median) < 3 ? 0 : median;
}

TStemPolygons TStemMeasure::Deslant(const TStemPolygons& aPolygons, double aSlantDegrees) {
  if (aSlantDegrees == 0) return aPolygons;
  const double theta = aSlantDegrees * kDegToRad;
  const double tangent = std::tan(theta);
  const double cosine = std::cos(theta);
  TStemPolygons result = aPolygons;
  // The shear alone keeps horizontal distances; the cosine turns them into widths square to the
  // stem, so 100 across at 12 degrees becomes 97.8.
  for (TStemPolygon& polygon : result)
    for (TStemPoint& p : polygon) p.X = (p.X - p.Y * tangent) * cosine;
  return result;
}

TStemHistogram::TStemHistogram(const TStemMeasureSettings& aSettings, TStemAxis aAxis)
    : fSettings(aSettings), fAxis(aAxis) {}

void TStemHistogram::Clear() {
  fBins.clear();
  fPairCount = 0;
  fTotalWeight = 0;
}

void TStemHistogram::AddWidth(double aWidth, double aWeight) {
  // The negated form also refuses NaN.
  if (!(aWeight > 0)) return;
  const int64_t bin = int64_t(std::floor(aWidth / fSettings.BinSize));
  fBins[bin] += aWeight;
  ++fPairCount;
  fTotalWeight += aWeight;
}

int TStemHistogram::AddPolygons(const TStemPolygons& aPolygons, double aWeight) {
  std::vector<double> widths;
  std::vector<double> weights;
  const int pairs = TStemMeasure::FindPairs(aPolygons, fAxis, fSettings, widths, weights);
  for (size_t i = 0; i < widths.size(); ++i) AddWidth(widths[i], weights[i] * aWeight);
  return pairs;
}

TStemPeaks TStemHistogram::Peaks() const {
  TStemPeaks result;
  if (fBins.empty()) return result;
  const int64_t kmin = fBins.begin()->first;
  const int64_t kmax = fBins.rbegin()->first;
  const int64_t n = kmax - kmin + 1;
  std::vector<double> h(size_t(n), 0.0);
  for (const auto& [bin, weight] : fBins) h[size_t(bin - kmin)] = weight;
  auto at = [n](const std::vector<double>& v, int64_t p) { return p < 0 || p >= n ? 0.0 : v[size_t(p)]; };
  std::vector<double> s(size_t(n), 0.0);
  double smax = 0;
  double stotal = 0;
  for (int64_t p = 0; p < n; ++p) {
    // Smooths with weights 1-2-1: raw bins of 30 and 10 become 70 and 50.
    s[size_t(p)] = 2 * h[size_t(p)] + at(h, p - 1) + at(h, p + 1);
    smax = std::max(smax, s[size_t(p)]);
    stotal += s[size_t(p)];
  }
  if (smax <= 0) return result;

  for (int64_t p = 0; p < n; ++p) {
    const double sp = s[size_t(p)];
    if (sp < fSettings.PeakSignificance * smax) continue;
    // The highest position passes even with a small share, so widely scattered widths still give a
    // main peak.
    if (sp < fSettings.PeakMinShare * stotal && sp < smax) continue;
    if (at(s, p - 1) > sp || at(s, p + 1) > sp) continue;
    // Of a plateau only its first position counts.
    if (p > 0 && s[size_t(p - 1)] == sp) continue;
    double sum = 0;
    double weighted = 0;
    for (int64_t q = std::max<int64_t>(0, p - 2); q <= std::min(n - 1, p + 2); ++q) {
      // The raw bins, not the smoothed ones, give the width: 30 in bin 80 and 10 in bin 81 at
      // BinSize 1 average to 80.75.
      weighted += (double(kmin + q) + 0.5) * fSettings.BinSize * h[size_t(q)];
      sum += h[size_t(q)];
    }
    if (!(sum > 0)) continue;
    TStemPeak peak;
    peak.Width = weighted / sum;
    peak.Weight = sp;
    result.append(peak);
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const TStemPeak& a, const TStemPeak& b) { return a.Weight > b.Weight; });

  TStemPeaks selected;
  for (const TStemPeak& candidate : result) {
    bool rejected = false;
    // Candidates come strongest first, so the weaker of two close peaks drops out. With limits of
    // 4 units and 0.03, a peak at 200 clears 6 units around it, one at 80 clears 4.
    for (const TStemPeak& peak : selected)
      if (std::abs(peak.Width - candidate.Width) <
          std::max(fSettings.PeakSeparation, fSettings.PeakSeparationFraction * peak.Width)) {
        rejected = true;
        break;
      }
    if (!rejected) selected.append(candidate);
  }
  for (int i = 0; i < selected.size(); ++i) {
    TStemPeak& peak = selected[i];
    peak.Rank = i;
    // With a main width of 80 and a fraction of 0.5, a peak at 30 is a hairline and one at 50
    // secondary.
    if (i == 0)
      peak.Role = TStemPeakRole::sprStandard;
    else
      peak.Role = peak.Width < fSettings.HairlineFraction * selected[0].Width ? TStemPeakRole::sprHairline
                                                                            : TStemPeakRole::sprSecondary;
  }
  return selected;
}

}  // namespace qm
