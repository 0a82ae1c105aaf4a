/*
 * Measures stroke thickness on the untouched masters, turns it into one target per sample, and
 * pulls a transformed copy of each master towards those targets. Sample index i means the same
 * contour, segment and T in every per-sample array, because master 0 chooses the places. Runs,
 * active samples, junctions and the solving order are settled once, before the loop over masters;
 * weights, targets and junction offsets are worked out for each master. Each pass measures the
 * moved outline, updates the targets, tests for an end and solves contour by contour.
 */
#include "glyphtools/deform/deformsession.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace qm::deform {

TDeformSessionSettings TDeformSessionSettings::ForUnitsPerEm(int aUnitsPerEm) {
  const double m = std::max(aUnitsPerEm, 1);
  TDeformSessionSettings s;
  s.Field = TDeformSettings::ForUnitsPerEm(aUnitsPerEm);
  s.Solver = TSolverSettings::Default();
  s.Solver.CouplingLength = m * 20 / 1000;
  s.ResidualTolerance = m * 0.25 / 1000;
  s.JunctionTolerance = m / 1000;
  return s;
}

namespace {

// The indexes and T are found in master 0 and applied unchanged to every master, which works only
// while the masters are point-compatible. OtherContour may equal Contour when an outline touches
// itself.
struct TJunction {
  int Contour = 0;
  int Node = 0;
  int OtherContour = 0;
  int OtherSegment = 0;
  double T = 0;
  TDPoint Offset;
};

struct TBox {
  double MinX, MinY, MaxX, MaxY;
  double Distance(const TDPoint& p) const {
    const double dx = std::max({MinX - p.X, 0.0, p.X - MaxX});
    const double dy = std::max({MinY - p.Y, 0.0, p.Y - MaxY});
    return std::sqrt(dx * dx + dy * dy);
  }
};

// The control polygon holds the curve, so its box bounds every curve point.
TBox SegmentBox(const TDeformContour& c, int s) {
  TDPoint p = c.ControlPoint(s, 0);
  TBox b{p.X, p.Y, p.X, p.Y};
  for (int k = 1; k < c.Segments()[size_t(s)].Count; ++k) {
    p = c.ControlPoint(s, k);
    b.MinX = std::min(b.MinX, p.X);
    b.MinY = std::min(b.MinY, p.Y);
    b.MaxX = std::max(b.MaxX, p.X);
    b.MaxY = std::max(b.MaxY, p.Y);
  }
  return b;
}

bool RefersTo(const TDeformSegment& s, int aNode) {
  for (int k = 0; k < s.Count; ++k)
    if (s.Ctrl[k].NodeA == aNode || s.Ctrl[k].NodeB == aNode) return true;
  return false;
}

TDPoint OutlineNormal(const TDeformContour& c, int s, double t) { return c.DerivativeAt(s, t).Perp().Normalized(); }

struct TSlot {
  double Value = 0;
  QString Text;
};

}  // namespace

TGlyphDeformSession::TNearest TGlyphDeformSession::NearestOutlinePoint(const TDeformGlyph& aGlyph, int aContour,
                                                                       int aNode, double aWithin) {
  const TDPoint P = aGlyph.Contour(aContour).Nodes().at(size_t(aNode)).P;
  TNearest best;
  best.Distance = std::numeric_limits<double>::max();
  for (int i = 0; i < aGlyph.Count(); ++i) {
    const TDeformContour& c = aGlyph.Contour(i);
    for (int s = 0; s < c.SegmentCount(); ++s) {
      if (i == aContour && RefersTo(c.Segments()[size_t(s)], aNode)) continue;
      // The box distance is never more than the curve distance, so this skip cannot lose a point
      // within aWithin.
      if (SegmentBox(c, s).Distance(P) > aWithin) continue;
      double coarse = std::numeric_limits<double>::max(), t0 = 0;
      for (int j = 0; j <= 16; ++j) {
        const double d = (c.PointAt(s, j / 16.0) - P).Length();
        if (d < coarse) {
          coarse = d;
          t0 = j / 16.0;
        }
      }
      if (coarse > best.Distance + 4) continue;
      double lo = std::max(0.0, t0 - 1.0 / 16), hi = std::min(1.0, t0 + 1.0 / 16);
      // Each round drops a third of the interval, so 24 rounds shrink a width of at most 1/8 to
      // about 0.0000074 in T.
      for (int it = 0; it < 24; ++it) {
        const double third = (hi - lo) / 3;
        const double m1 = lo + third, m2 = hi - third;
        if ((c.PointAt(s, m1) - P).Length() < (c.PointAt(s, m2) - P).Length())
          hi = m2;
        else
          lo = m1;
      }
      const double t = (lo + hi) / 2;
      const double d = (c.PointAt(s, t) - P).Length();
      if (d < best.Distance) best = {d, i, s, t};
    }
  }
  return best;
}

// The input glyphs are not changed, as each result starts from a clone. fLog is not cleared here,
// so a second call on the same session adds to the earlier lines.
void TGlyphDeformSession::Run(const std::vector<TDeformMasterInput>& aMasters, const TDMatrix& M, double aAmount,
                              TDeformMasterResults& aResults) {
  aResults.clear();
  const int P = int(aMasters.size());
  if (P == 0) return;
  const TDeformSessionSettings& S = fSettings;

  // Measure every master at master 0's places.
  std::vector<std::unique_ptr<TThicknessField>> fields;
  for (int p = 0; p < P; ++p) {
    auto field = std::make_unique<TThicknessField>(S.Field);
    if (p == 0)
      field->Build(*aMasters[0].Glyph);
    else
      field->BuildAt(*aMasters[size_t(p)].Glyph, fields[0]->Samples());
    TStrokeProfile(S.Field, aMasters[size_t(p)].Priors).Classify(field->Samples());
    fields.push_back(std::move(field));
  }
  const std::vector<TDeformSample>& base = fields[0]->Samples();
  const int N = int(base.size());
  fLog << QString::asprintf("%d masters, %d samples", P, N);
  auto sample = [&](int p, int i) -> const TDeformSample& { return fields[size_t(p)]->Samples()[size_t(i)]; };
  auto confident = [&](int p, int i) { return sample(p, i).Confidence >= S.ParticipationThreshold; };

  // Runs across the glyph, numbered in order of first appearance.
  std::vector<int> runOf(static_cast<size_t>(N));
  std::map<long long, int> runIds;
  for (int i = 0; i < N; ++i) {
    // Contour and run share one key, so run 3 of contour 2 becomes 200003; keys stay distinct
    // while a contour has fewer than 100000 runs.
    const long long key = (long long)base[size_t(i)].Contour * 100000 + base[size_t(i)].Run;
    auto it = runIds.find(key);
    if (it == runIds.end()) it = runIds.emplace(key, int(runIds.size())).first;
    runOf[size_t(i)] = it->second;
  }
  const int R = int(runIds.size());
  std::vector<bool> runActive(size_t(R), false);
  {
    std::vector<std::vector<int>> counts(size_t(P), std::vector<int>(size_t(R), 0));
    for (int p = 0; p < P; ++p)
      for (int i = 0; i < N; ++i)
        if (confident(p, i)) ++counts[size_t(p)][size_t(runOf[size_t(i)])];
    for (int r = 0; r < R; ++r) {
      // Master 0 alone can switch a run on; otherwise more than half of the masters must have
      // enough confident samples. With three masters two suffice (4 > 3), with two masters one
      // does not (2 > 2 fails).
      if (counts[0][size_t(r)] >= S.MinRunSamples) {
        runActive[size_t(r)] = true;
        continue;
      }
      int masters = 0;
      for (int p = 0; p < P; ++p)
        if (counts[size_t(p)][size_t(r)] >= S.MinRunSamples) ++masters;
      runActive[size_t(r)] = 2 * masters > P;
    }
  }
  std::vector<bool> active(static_cast<size_t>(N));
  // One set serves all masters. Master 0 must be confident at the sample itself, even where the
  // other masters voted the run in.
  for (int i = 0; i < N; ++i) active[size_t(i)] = runActive[size_t(runOf[size_t(i)])] && confident(0, i);

  // Junctions, found in master 0.
  const TDeformGlyph& g0 = *aMasters[0].Glyph;
  std::vector<TJunction> junctions;
  for (int c = 0; c < g0.Count(); ++c) {
    const std::vector<TDeformNode>& nodes = g0.Contour(c).Nodes();
    for (int k = 0; k < int(nodes.size()); ++k) {
      if (!nodes[size_t(k)].OnCurve) continue;
      const TNearest near = NearestOutlinePoint(g0, c, k, S.JunctionTolerance);
      // The search can return a segment whose box is near but whose curve lies beyond the
      // tolerance, hence the second test.
      if (near.Contour >= 0 && near.Distance <= S.JunctionTolerance)
        junctions.push_back({c, k, near.Contour, near.Segment, near.T, {}});
    }
  }
  if (!junctions.empty()) fLog << QString::asprintf("%d junction node(s)", int(junctions.size()));

  // A contour whose junction nodes rest on another contour is solved after it.
  std::vector<int> order;
  {
    std::vector<bool> placed(size_t(g0.Count()), false);
    for (bool again = true; again;) {
      again = false;
      for (int c = 0; c < g0.Count(); ++c) {
        if (placed[size_t(c)]) continue;
        bool waits = false;
        for (const TJunction& j : junctions) {
          if (j.Contour != c || j.OtherContour == c || placed[size_t(j.OtherContour)]) continue;
          const TDPoint n = OutlineNormal(g0.Contour(j.OtherContour), j.OtherSegment, j.T);
          // Only a junction whose normal the map changes imposes an order. With X scaled by 0.8
          // and Y by 1, the normal (0, 1) stays as it is and sets no wait, while (1, 0) becomes
          // (0.8, 0) and does.
          if ((M.ApplyVector(n) - n).Length() > 1e-9) {
            waits = true;
            break;
          }
        }
        if (waits) continue;
        placed[size_t(c)] = true;
        order.push_back(c);
        again = true;
      }
    }
    // Contours that wait for each other in a ring are left over; they follow in index order, so
    // that each contour is solved once per pass.
    for (int c = 0; c < g0.Count(); ++c)
      if (!placed[size_t(c)]) order.push_back(c);
  }

  TThicknessField current(S.Field);
  const TContourDeformer deformer(S.Solver);
  for (int p = 0; p < P; ++p) {
    auto result = std::make_unique<TDeformMasterResult>();
    result->Glyph = aMasters[size_t(p)].Glyph->Clone();
    result->Glyph->Transform(M);
    result->Samples = N;
    TDeformMasterResult& res = *result;
    aResults.push_back(std::move(result));
    TDeformGlyph& glyph = *res.Glyph;

    // Run medians of master p.
    std::vector<std::vector<double>> runValues(static_cast<size_t>(R));
    for (int i = 0; i < N; ++i) {
      const TDeformSample& s = sample(p, i);
      if (active[size_t(i)] && s.HasPartner && confident(p, i))
        runValues[size_t(runOf[size_t(i)])].push_back(s.Thickness);
    }
    for (int i = 0; i < N; ++i) {
      const TDeformSample& s = sample(p, i);
      if (active[size_t(i)] && s.HasPartner && runValues[size_t(runOf[size_t(i)])].empty())
        runValues[size_t(runOf[size_t(i)])].push_back(s.Thickness);
    }
    std::vector<double> runMedian(static_cast<size_t>(R));
    for (int r = 0; r < R; ++r) runMedian[size_t(r)] = Median(runValues[size_t(r)]);

    // Targets.
    std::vector<double> weight(size_t(N), 0), target(size_t(N), 0), expected(size_t(N), 0), last(size_t(N), 0);
    for (int i = 0; i < N; ++i) {
      const TDeformSample& s = sample(p, i);
      if (!active[size_t(i)] || !s.HasPartner) continue;
      // e is the thickness the plain map would leave. A stroke of 80 with a thickness scale of 0.5
      // gives e = 40, and aAmount 0.75 gives the target 40 + 0.75 * 40 = 70; an amount of 1 asks
      // for the full 80.
      const double e = s.Thickness * M.ThicknessScale(s.Normal);
      target[size_t(i)] = e + aAmount * (s.Thickness - e);
      expected[size_t(i)] = e;
      const double med = runMedian[size_t(runOf[size_t(i)])];
      // An unsure sample still counts if it agrees with its run: at a median of 80 and the default
      // tolerance of 0.3 it may differ by up to 24.
      if (!confident(p, i) && std::fabs(s.Thickness - med) > S.MeasureTolerance * std::max(med, 1e-9)) continue;
      weight[size_t(i)] = std::max(base[size_t(i)].Confidence, S.MinParticipatingWeight);
      ++res.Participating;
    }

    // Junction offsets of master p.
    const TDeformGlyph& gp = *aMasters[size_t(p)].Glyph;
    for (TJunction& j : junctions) {
      const TDPoint q = gp.Contour(j.OtherContour).PointAt(j.OtherSegment, j.T);
      // The gap is measured before the map and then mapped as a vector, so a node that sat
      // slightly off the other outline keeps that mapped gap instead of snapping onto it.
      j.Offset = M.ApplyVector(gp.Contour(j.Contour).Nodes()[size_t(j.Node)].P - q);
    }

    // Judges the outline that current was last built from, so BuildAt must come first. The median
    // of each run keeps one odd sample from setting MaxResidual, while MaxSampleResidual still
    // shows it. With no usable sample all three figures are 0.
    auto residuals = [&]() {
      std::vector<std::vector<double>> perRun(static_cast<size_t>(R));
      res.MaxSampleResidual = 0;
      for (int i = 0; i < N; ++i) {
        const TDeformSample& c = current.Samples()[size_t(i)];
        if (!(weight[size_t(i)] > 0) || !c.HasPartner) continue;
        if (sample(p, i).Confidence < S.ResidualConfidence) continue;
        const double e = expected[size_t(i)];
        if (std::fabs(c.Thickness - e) > S.MeasureTolerance * std::max(e, 1e-9)) continue;
        const double r = std::fabs(c.Thickness - target[size_t(i)]);
        perRun[size_t(runOf[size_t(i)])].push_back(r);
        res.MaxSampleResidual = std::max(res.MaxSampleResidual, r);
      }
      res.MaxResidual = res.MeanResidual = 0;
      int runs = 0;
      for (const auto& values : perRun) {
        if (values.empty()) continue;
        const double med = Median(values);
        res.MaxResidual = std::max(res.MaxResidual, med);
        res.MeanResidual += med;
        ++runs;
      }
      if (runs) res.MeanResidual /= runs;
    };

    res.MaxNodeMove = 0;
    res.Passes = 0;
    for (int n = 1; n <= S.MaxPasses; ++n) {
      current.BuildAt(glyph, base);
      std::vector<std::vector<TDeformTarget>> targets(static_cast<size_t>(glyph.Count()));
      int evicted = 0, stuck = 0;
      TSlot largest[3];
      // Updates go to a copy because residuals() below must still compare with the thickness this
      // pass was expected to measure.
      std::vector<double> nextExpected = expected;
      for (int i = 0; i < N; ++i) {
        const TDeformSample& c = current.Samples()[size_t(i)];
        if (!(weight[size_t(i)] > 0) || !c.HasPartner) continue;
        const double e = expected[size_t(i)];
        if (std::fabs(c.Thickness - e) > S.MeasureTolerance * std::max(e, 1e-9)) {
          weight[size_t(i)] = 0;  // the ray now meets another part of the outline
          ++evicted;
          continue;
        }
        // The correction per pass is capped: with target 70, thickness 40 and the default fraction
        // 0.35, the delta of -30 becomes -24.5, and the next pass expects 40 + 24.5 = 64.5.
        const double limit = S.MaxDeltaFraction * target[size_t(i)];
        double delta = c.Thickness - target[size_t(i)];
        if (std::fabs(delta) > std::fabs(limit)) delta = std::copysign(std::fabs(limit), delta);
        const double lastDelta = last[size_t(i)];
        // e is the thickness the last solve aimed at, so the quotient is the share of the request
        // still open. From 60 with a delta of -10, e is 70; measuring 62 gives -8 / -10 = 0.8,
        // above the default 0.7, and the sample is dropped, while 65 gives 0.5 and it goes on.
        if (n > 1 && std::fabs(lastDelta) > S.ResidualTolerance && (c.Thickness - e) / lastDelta > S.StuckFraction) {
          weight[size_t(i)] = 0;
          ++stuck;
          continue;
        }
        last[size_t(i)] = delta;
        nextExpected[size_t(i)] = c.Thickness - delta;
        for (TSlot& slot : largest)
          if (std::fabs(slot.Value) < std::fabs(delta)) {
            slot.Value = delta;
            slot.Text = QString::asprintf("c%d s%d t%.2f at (%.0f,%.0f) delta %.2f", c.Contour, c.Segment, c.T,
                                          c.P.X, c.P.Y, delta / 2);
            break;
          }
        // Half the change is asked for here, leaving the other half to the facing edge. The normal
        // points into the ink, and a stroke that is too thin has a negative delta, so its edges
        // are to move outwards.
        if (c.Contour >= 0 && c.Contour < glyph.Count())
          targets[size_t(c.Contour)].push_back({c.Contour, c.Segment, c.T, c.Normal, delta / 2, weight[size_t(i)]});
      }
      residuals();
      expected = nextExpected;
      fLog << QString::asprintf("  pass %d: %d evicted (other partner), %d stuck; largest: ", n, evicted, stuck) +
                  largest[0].Text + QLatin1String(" | ") + largest[1].Text + QLatin1String(" | ") + largest[2].Text;
      // The test sits between measuring and solving, so nothing moves after a good measurement.
      // The first pass solves even with a small residual, unless no sample takes part; then the
      // glyph stays as the plain map left it.
      if ((n > 1 && res.MaxResidual <= S.ResidualTolerance) || (n == 1 && res.Participating == 0)) break;
      // Junction targets are read from the live glyph, so a contour solved earlier in this order
      // already lends its new position to the nodes resting on it.
      for (int l : order) {
        std::vector<TNodeTarget> nodeTargets;
        for (const TJunction& j : junctions) {
          if (j.Contour != l) continue;
          const TDeformContour& other = glyph.Contour(j.OtherContour);
          nodeTargets.push_back({j.Node, other.PointAt(j.OtherSegment, j.T) + j.Offset,
                                 OutlineNormal(other, j.OtherSegment, j.T), S.JunctionWeight});
        }
        bool failed = false;
        const double move =
            deformer.Solve(glyph.Contour(l), targets[size_t(l)], &nodeTargets, TSolveMethod::smBanded, &failed);
        if (failed) ++res.FailedSolves;
        res.MaxNodeMove = std::max(res.MaxNodeMove, move);
      }
      res.Passes = n;
    }
    // If the pass limit ended the loop, the last solve moved the outline after its measurement, so
    // the reported figures need a fresh one.
    current.BuildAt(glyph, base);
    residuals();
    fLog << QString::asprintf(
        "master %d: %d/%d samples take part, %d pass(es), residual max %.3f mean %.3f (per run), worst sample %.3f, "
        "node move max %.2f",
        p, res.Participating, N, res.Passes, res.MaxResidual, res.MeanResidual, res.MaxSampleResidual,
        res.MaxNodeMove);
    if (res.FailedSolves) fLog << QString::asprintf("master %d: %d contour solve(s) failed", p, res.FailedSolves);
  }
}

}  // namespace qm::deform
