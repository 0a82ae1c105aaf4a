/*
 * Builds weighted linear rows from a contour and its targets, sums them into normal equations and
 * solves those by Cholesky for one (dx, dy) per node. Solve calls Displacements, which hands the
 * output of BuildRows to SolveBanded or SolveDense; both take the same rows and diagonal but
 * differ in storage and variable order. The rows are worked out from the node positions on entry,
 * so the whole system is solved before Solve moves a node. A failed solve leaves the contour as it
 * was.
 */
#include "glyphtools/deform/contourdeformer.h"

#include <algorithm>
#include <cmath>

namespace qm::deform {

namespace {

// One equation: the sum of coefficient times variable should equal Value. Weight multiplies the
// squared error, so weight 2 counts like the same row listed twice.
struct TRow {
  // (variable, coefficient), one entry per variable; variables 2k, 2k+1 are
  // dx and dy of node k.
  std::vector<std::pair<int, double>> Terms;
  double Value = 0;
  double Weight = 0;

  void Add(int aVar, double aCoef) {
    for (auto& t : Terms)
      if (t.first == aVar) {
        t.second += aCoef;
        return;
      }
    Terms.emplace_back(aVar, aCoef);
  }
};

std::vector<TRow> BuildRows(const TDeformContour& aContour, const TSolverSettings& S,
                            const std::vector<TDeformTarget>& aTargets, const std::vector<TNodeTarget>* aNodeTargets) {
  const std::vector<TDeformNode>& nodes = aContour.Nodes();
  const int n = int(nodes.size());
  std::vector<TRow> rows;
  TNodeWeights weights;
  for (const TDeformTarget& t : aTargets) {
    // The negated test drops a NaN weight too. t.Contour is not read, so the list must hold
    // targets of this contour only.
    if (!(t.Weight > 0)) continue;
    if (t.Segment < 0 || t.Segment >= aContour.SegmentCount()) continue;
    aContour.NodeWeights(t.Segment, t.T, weights);
    const TDPoint tangent = t.Normal.Perp();
    TRow normal, slide;
    for (const auto& [k, c] : weights) {
      // The curve point moves by the weighted sum of its node moves, so its motion along the
      // normal is linear in the unknowns. On a line at T = 0.25, Normal (0, 1) and Delta 4 give
      // 0.75·dy0 + 0.25·dy1 = 4.
      normal.Add(2 * k, c * t.Normal.X);
      normal.Add(2 * k + 1, c * t.Normal.Y);
      slide.Add(2 * k, c * tangent.X);
      slide.Add(2 * k + 1, c * tangent.Y);
    }
    normal.Value = t.Delta;
    normal.Weight = t.Weight;
    // Value stays 0, which asks for no motion along the tangent.
    slide.Weight = S.TangentialWeight * t.Weight;
    rows.push_back(std::move(normal));
    rows.push_back(std::move(slide));
  }
  for (int i = 0; i < n; ++i) {
    if (!aContour.IsSmooth(i)) continue;
    const int next = (i + 1) % n, prev = (i - 1 + n) % n;
    const TDPoint a = nodes[size_t(next)].P - nodes[size_t(i)].P;
    const TDPoint b = nodes[size_t(prev)].P - nodes[size_t(i)].P;
    const double la = a.Length(), lb = b.Length();
    if (la < 1e-9 || lb < 1e-9) continue;
    const double m = std::min(la, lb);
    const TDPoint ua = a * (1 / la), ub = b * (1 / lb);
    TRow r;
    // First-order change of the cross product of the two unit handles, scaled by the shorter one
    // to give a length. Value 0 keeps the present angle rather than forcing a straight one. With
    // node i at (0, 0), next at (10, 0) and prev at (-20, 0) the row is dy_next + 0.5·dy_prev -
    // 1.5·dy_i = 0, so next up 3 and prev down 6 costs nothing.
    r.Add(2 * next, ub.Y * m / la);
    r.Add(2 * next + 1, -ub.X * m / la);
    r.Add(2 * i, -ub.Y * m / la);
    r.Add(2 * i + 1, ub.X * m / la);
    r.Add(2 * prev + 1, ua.X * m / lb);
    r.Add(2 * prev, -ua.Y * m / lb);
    r.Add(2 * i + 1, -ua.X * m / lb);
    r.Add(2 * i, ua.Y * m / lb);
    r.Weight = S.SmoothWeight;
    rows.push_back(std::move(r));
  }
  // A single node would be its own neighbour and its rows would cancel to zero.
  if (n > 1) {
    for (int i = 0; i < n; ++i) {
      const int next = (i + 1) % n;
      const double L = (nodes[size_t(next)].P - nodes[size_t(i)].P).Length();
      // With the default settings the weight is 2 at L = 0, 1 at L = 20 and 0.5 at L = 60.
      const double w = S.CouplingWeight / (L / std::max(S.CouplingLength, 1e-9) + 1);
      for (int axis = 0; axis < 2; ++axis) {
        TRow r;
        r.Add(2 * i + axis, 1);
        r.Add(2 * next + axis, -1);
        r.Weight = w;
        rows.push_back(std::move(r));
      }
    }
  }
  if (aNodeTargets) {
    for (const TNodeTarget& t : *aNodeTargets) {
      if (t.Node < 0 || t.Node >= n || !(t.Weight > 0)) continue;
      const TDPoint at = nodes[size_t(t.Node)].P;
      if (t.Normal.Length() > 0.5) {
        TRow r;
        r.Add(2 * t.Node, t.Normal.X);
        r.Add(2 * t.Node + 1, t.Normal.Y);
        // Signed distance from the node to the line; motion along the line stays free.
        r.Value = t.Normal.Dot(t.P - at);
        r.Weight = t.Weight;
        rows.push_back(std::move(r));
      } else {
        TRow rx, ry;
        rx.Add(2 * t.Node, 1);
        rx.Value = t.P.X - at.X;
        rx.Weight = t.Weight;
        ry.Add(2 * t.Node + 1, 1);
        ry.Value = t.P.Y - at.Y;
        ry.Weight = t.Weight;
        rows.push_back(std::move(rx));
        rows.push_back(std::move(ry));
      }
    }
  }
  return rows;
}

// Symmetric positive definite solve, lower triangle only, plain dense.
bool SolveDense(int N, const std::vector<TRow>& aRows, double aDiagonal, std::vector<double>& x) {
  std::vector<double> G(size_t(N) * size_t(N), 0.0), r(size_t(N), 0.0);
  auto g = [&](int i, int j) -> double& { return G[size_t(i) * size_t(N) + size_t(j)]; };
  for (const TRow& row : aRows)
    for (const auto& [i, ai] : row.Terms) {
      r[size_t(i)] += row.Weight * ai * row.Value;
      for (const auto& [j, aj] : row.Terms)
        if (j <= i) g(i, j) += row.Weight * ai * aj;
    }
  // The same as a row "variable = 0" for each unknown, so the right side needs no change. It also
  // gives variables that no row mentions a positive pivot.
  for (int i = 0; i < N; ++i) g(i, i) += aDiagonal;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = g(i, j);
      for (int k = 0; k < j; ++k) s -= g(i, k) * g(j, k);
      if (i == j) {
        // False for NaN as well as for a pivot that is zero or negative.
        if (!(s > 0)) return false;
        g(i, i) = std::sqrt(s);
      } else {
        g(i, j) = s / g(j, j);
      }
    }
  x.assign(size_t(N), 0.0);
  for (int i = 0; i < N; ++i) {
    double s = r[size_t(i)];
    for (int k = 0; k < i; ++k) s -= g(i, k) * x[size_t(k)];
    x[size_t(i)] = s / g(i, i);
  }
  for (int i = N - 1; i >= 0; --i) {
    double s = x[size_t(i)];
    for (int k = i + 1; k < N; ++k) s -= g(k, i) * x[size_t(k)];
    x[size_t(i)] = s / g(i, i);
  }
  return true;
}

// The same system with variables renumbered by aPos and stored as a band of
// half-width w below the diagonal.
bool SolveBanded(int N, const std::vector<TRow>& aRows, const std::vector<int>& aPos, double aDiagonal,
                 std::vector<double>& x) {
  int w = 0;
  for (const TRow& row : aRows) {
    int lo = N, hi = -1;
    for (const auto& t : row.Terms) {
      lo = std::min(lo, aPos[size_t(t.first)]);
      hi = std::max(hi, aPos[size_t(t.first)]);
    }
    // Every matrix entry comes from two terms of one row, so the widest row bounds the distance
    // from the diagonal. Without rows w stays 0 and only the diagonal is stored.
    w = std::max(w, hi - lo);
  }
  const size_t stride = size_t(w) + 1;
  std::vector<double> band(size_t(N) * stride, 0.0), r(size_t(N), 0.0);
  // Element (i, j), j ≤ i ≤ j + w.
  auto b = [&](int i, int j) -> double& { return band[size_t(i) * stride + size_t(i - j)]; };
  for (const TRow& row : aRows)
    for (const auto& [vi, ai] : row.Terms) {
      const int i = aPos[size_t(vi)];
      r[size_t(i)] += row.Weight * ai * row.Value;
      for (const auto& [vj, aj] : row.Terms) {
        const int j = aPos[size_t(vj)];
        if (j <= i) b(i, j) += row.Weight * ai * aj;
      }
    }
  for (int i = 0; i < N; ++i) b(i, i) += aDiagonal;
  for (int i = 0; i < N; ++i) {
    // Entries left of the band are zero and Cholesky keeps them zero, so the sums may start here.
    const int first = std::max(0, i - w);
    for (int j = first; j <= i; ++j) {
      double s = b(i, j);
      for (int k = first; k < j; ++k) s -= b(i, k) * b(j, k);
      if (i == j) {
        if (!(s > 0)) return false;
        b(i, i) = std::sqrt(s);
      } else {
        b(i, j) = s / b(j, j);
      }
    }
  }
  std::vector<double> y(size_t(N), 0.0);
  for (int i = 0; i < N; ++i) {
    double s = r[size_t(i)];
    for (int k = std::max(0, i - w); k < i; ++k) s -= b(i, k) * y[size_t(k)];
    y[size_t(i)] = s / b(i, i);
  }
  for (int i = N - 1; i >= 0; --i) {
    double s = y[size_t(i)];
    for (int k = i + 1; k <= std::min(N - 1, i + w); ++k) s -= b(k, i) * y[size_t(k)];
    y[size_t(i)] = s / b(i, i);
  }
  x.assign(size_t(N), 0.0);
  // Back from band positions to the caller's variable numbers.
  for (int v = 0; v < N; ++v) x[size_t(v)] = y[size_t(aPos[size_t(v)])];
  return true;
}

}  // namespace

bool TContourDeformer::Displacements(const TDeformContour& aContour, const std::vector<TDeformTarget>& aTargets,
                                     const std::vector<TNodeTarget>* aNodeTargets, TSolveMethod aMethod,
                                     std::vector<TDPoint>& aMoves) const {
  aMoves.clear();
  const int n = int(aContour.Nodes().size());
  if (n == 0) return false;
  const std::vector<TRow> rows = BuildRows(aContour, fSettings, aTargets, aNodeTargets);
  const int N = 2 * n;
  const double diagonal = fSettings.ZeroWeight + fSettings.Ridge;
  std::vector<double> x;
  bool ok;
  if (aMethod == TSolveMethod::smDense) {
    ok = SolveDense(N, rows, diagonal, x);
  } else {
    // Node order 0, n−1, 1, n−2, …: neighbours along the closed contour,
    // the closing pair included, end up close together.
    std::vector<int> pos(static_cast<size_t>(N));
    // For n = 5 the order is 0, 4, 1, 3, 2: nodes 4 and 0 are adjacent and no neighbours lie more
    // than two places apart.
    for (int t = 0; t < n; ++t) {
      const int node = t % 2 == 0 ? t / 2 : n - 1 - t / 2;
      pos[size_t(2 * node)] = 2 * t;
      pos[size_t(2 * node + 1)] = 2 * t + 1;
    }
    ok = SolveBanded(N, rows, pos, diagonal, x);
  }
  if (!ok) return false;
  // A NaN target value reaches only the right side, so the factorisation can succeed and still
  // give unusable moves. aMoves is empty on every false return.
  for (double v : x)
    if (!std::isfinite(v)) return false;
  aMoves.resize(size_t(n));
  for (int k = 0; k < n; ++k) aMoves[size_t(k)] = {x[size_t(2 * k)], x[size_t(2 * k + 1)]};
  return true;
}

double TContourDeformer::Solve(TDeformContour& aContour, const std::vector<TDeformTarget>& aTargets,
                               const std::vector<TNodeTarget>* aNodeTargets, TSolveMethod aMethod,
                               bool* aFailed) const {
  std::vector<TDPoint> moves;
  if (aFailed) *aFailed = false;
  if (!Displacements(aContour, aTargets, aNodeTargets, aMethod, moves)) {
    // An empty contour has nothing to solve and does not count as a failure.
    if (aFailed) *aFailed = !aContour.Nodes().empty();
    return 0;
  }
  double largest = 0;
  std::vector<TDeformNode>& nodes = aContour.Nodes();
  for (size_t k = 0; k < nodes.size(); ++k) {
    nodes[k].P = nodes[k].P + moves[k];
    largest = std::max(largest, moves[k].Length());
  }
  return largest;
}

}  // namespace qm::deform
