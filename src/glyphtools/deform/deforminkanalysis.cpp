/*
 * Flattens a glyph into directed edges, files them in a uniform grid and in per-row lists, and
 * answers winding and ray queries from those. The constructor has to collect the edges and pick a
 * cell size before the grid is built, because the grid takes its extent from the edges. A ray
 * query starts from the winding number at its origin, then walks the grid cell by cell and adds up
 * crossings until the inside state flips.
 */
#include "glyphtools/deform/deforminkanalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::deform {

namespace {

// Grid sizes beyond this come only from damaged outlines; the cells are then
// made larger so the grid stays small.
constexpr double kMaxCells = 1 << 18;

// Clamps before the cast, because converting an out-of-range double to int is undefined; NaN fails
// the first test and lands at the low end. Callers still have to check the result against the
// grid.
int CellIndex(double aValue) {
  if (!(aValue > -1e9)) return -1000000000;
  if (!(aValue < 1e9)) return 1000000000;
  return int(std::floor(aValue));
}

}  // namespace

TInkAnalysis::TInkAnalysis(const TDeformGlyph& aGlyph, double aStep) {
  for (int i = 0; i < aGlyph.Count(); ++i) {
    const std::vector<TDPoint> p = aGlyph.Contour(i).Flatten(aStep);
    const size_t n = p.size();
    // Two points or fewer enclose no area.
    if (n <= 2) continue;
    for (size_t k = 0; k < n; ++k) {
      const TDPoint& a = p[k];
      const TDPoint& b = p[(k + 1) % n];
      if ((b - a).Length() <= 1e-9) continue;
      fEdges.push_back({a, b, i});
    }
  }
  fCell = std::max(4 * aStep, 1.0);
  BuildGrid();
}

void TInkAnalysis::BuildGrid() {
  fCellStart.clear();
  fCellEdges.clear();
  fRowEdges.clear();
  if (fEdges.empty()) {
    fCols = fRows = 1;
    fMinX = fMinY = 0;
    fCellStart.assign(2, 0);
    return;
  }
  double minX = fEdges[0].A.X, maxX = minX, minY = fEdges[0].A.Y, maxY = minY;
  for (const TEdge& e : fEdges)
    for (const TDPoint& p : {e.A, e.B}) {
      minX = std::min(minX, p.X);
      maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
  const double area = ((maxX - minX) / fCell + 3) * ((maxY - minY) / fCell + 3);
  // The negated test also catches a NaN area. An area of four times the limit gives sqrt(4) + 1 =
  // 3, so cells become three times as wide and high.
  if (!(area <= kMaxCells)) fCell *= std::isfinite(area) ? std::sqrt(area / kMaxCells) + 1 : 1e6;
  // Leaves a spare cell around the edges: with x from 0 to 10 and cells of 4, fMinX is -4 and
  // there are 6 columns, of which the edges use 1 to 3.
  fMinX = minX - fCell;
  fMinY = minY - fCell;
  fCols = std::max(1, int(std::ceil((maxX + fCell - fMinX) / fCell)) + 1);
  fRows = std::max(1, int(std::ceil((maxY + fCell - fMinY) / fCell)) + 1);
  const size_t cells = size_t(fCols) * size_t(fRows);
  fCellStart.assign(cells + 1, 0);
  // Twice over the edges: count per cell, then place.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int> fill;
    if (pass == 1) {
      // Running sums turn counts into start offsets: counts 2, 0, 3 give 0, 2, 2, 5. The copy in
      // fill advances during placing, so fCellStart keeps the starts.
      for (size_t c = 0; c < cells; ++c) fCellStart[c + 1] += fCellStart[c];
      fCellEdges.resize(size_t(fCellStart[cells]));
      fill.assign(fCellStart.begin(), fCellStart.end() - 1);
    }
    for (int k = 0; k < int(fEdges.size()); ++k) {
      const TEdge& e = fEdges[size_t(k)];
      const int c0 = CellIndex((e.A.X - fMinX) / fCell), c1 = CellIndex((e.B.X - fMinX) / fCell);
      const int r0 = CellIndex((e.A.Y - fMinY) / fCell), r1 = CellIndex((e.B.Y - fMinY) / fCell);
      const int cLo = std::max(0, std::min(c0, c1)), cHi = std::min(fCols - 1, std::max(c0, c1));
      const int rLo = std::max(0, std::min(r0, r1)), rHi = std::min(fRows - 1, std::max(r0, r1));
      // An edge goes into every cell of its bounding box, including cells it does not touch;
      // Raycast skips the repeats.
      for (int r = rLo; r <= rHi; ++r)
        for (int c = cLo; c <= cHi; ++c) {
          const size_t cell = size_t(r) * size_t(fCols) + size_t(c);
          if (pass == 0)
            ++fCellStart[cell + 1];
          else
            fCellEdges[size_t(fill[cell]++)] = k;
        }
    }
  }
  fRowEdges.resize(size_t(fRows));
  for (int k = 0; k < int(fEdges.size()); ++k) {
    const TEdge& e = fEdges[size_t(k)];
    const int r0 = CellIndex((e.A.Y - fMinY) / fCell), r1 = CellIndex((e.B.Y - fMinY) / fCell);
    for (int r = std::max(0, std::min(r0, r1)); r <= std::min(fRows - 1, std::max(r0, r1)); ++r)
      fRowEdges[size_t(r)].push_back(k);
  }
}

int TInkAnalysis::Winding(const TDPoint& P) const {
  // An edge counts only when P.Y lies in its y range, so only the edges of
  // P's grid row can count (the row is monotonic in y).
  const int row = CellIndex((P.Y - fMinY) / fCell);
  if (fEdges.empty() || row < 0 || row >= fRows) return 0;
  int w = 0;
  for (int k : fRowEdges[size_t(row)]) {
    const TEdge& e = fEdges[size_t(k)];
    // Half-open in y: an endpoint exactly at P.Y counts as below, so a vertex between two rising
    // edges counts once. Horizontal edges drop out here, which keeps the divisor below from being
    // zero.
    if ((e.A.Y <= P.Y) == (e.B.Y <= P.Y)) continue;
    const double x = e.A.X + (P.Y - e.A.Y) * (e.B.X - e.A.X) / (e.B.Y - e.A.Y);
    if (P.X < x) w += e.A.Y < e.B.Y ? 1 : -1;
  }
  return w;
}

bool TInkAnalysis::Raycast(const TDPoint& aOrigin, const TDPoint& aDir, double aMaxDistance, TInkHit& aHit) const {
  if (fEdges.empty()) return false;
  if (!std::isfinite(aOrigin.X) || !std::isfinite(aOrigin.Y) || !std::isfinite(aDir.X) || !std::isfinite(aDir.Y))
    return false;
  const int w0 = Winding(aOrigin);
  const bool startInside = w0 != 0;
  std::vector<TInkHit> hits;
  std::vector<bool> tested(fEdges.size(), false);

  auto testEdge = [&](const TEdge& e) {
    const TDPoint d = e.B - e.A;
    const double den = aDir.Cross(d);
    if (std::fabs(den) < 1e-12) return;
    const TDPoint ao = e.A - aOrigin;
    const double s = ao.Cross(d) / den;
    const double u = ao.Cross(aDir) / den;
    // The half-open range of u gives a corner shared by two edges to just one of them.
    if (s <= 1e-9 || s > aMaxDistance || u < 0 || u >= 1) return;
    TInkHit h;
    h.Distance = s;
    h.Point = aOrigin + aDir * s;
    h.Tangent = d.Normalized();
    // Same sign rule as Winding: leaving a counter-clockwise square to the right crosses a rising
    // edge, and the sum goes from 1 to 0.
    h.Winding = den > 0 ? -1 : 1;
    // Stable insertion by distance.
    auto at = std::upper_bound(hits.begin(), hits.end(), s,
                               [](double v, const TInkHit& x) { return v < x.Distance; });
    hits.insert(at, h);
  };
  // Sums crossings in order of distance and stops at the first flip, so inner edges of overlapping
  // contours (1, 2, 1) are passed over. Beyond aLimit nothing is decided, as an untested cell may
  // hold a nearer edge.
  auto resolve = [&](double aLimit) {
    int w = w0;
    for (const TInkHit& h : hits) {
      if (h.Distance > aLimit) return false;
      w += h.Winding;
      if ((w != 0) != startInside) {
        aHit = h;
        return true;
      }
    }
    return false;
  };

  const double big = std::numeric_limits<double>::max();
  long col = CellIndex((aOrigin.X - fMinX) / fCell);
  long row = CellIndex((aOrigin.Y - fMinY) / fCell);
  const int stepX = aDir.X > 0 ? 1 : (aDir.X < 0 ? -1 : 0);
  const int stepY = aDir.Y > 0 ? 1 : (aDir.Y < 0 ? -1 : 0);
  double tDeltaX = big, tMaxX = big, tDeltaY = big, tMaxY = big;
  if (stepX != 0) {
    tDeltaX = fCell / std::fabs(aDir.X);
    // Ray parameter of the next vertical grid line: with fMinX 0, cells of 4, origin 5 and
    // direction 2, it is (8 - 5) / 2 = 1.5.
    tMaxX = (fMinX + fCell * double(stepX > 0 ? col + 1 : col) - aOrigin.X) / aDir.X;
  }
  if (stepY != 0) {
    tDeltaY = fCell / std::fabs(aDir.Y);
    tMaxY = (fMinY + fCell * double(stepY > 0 ? row + 1 : row) - aOrigin.Y) / aDir.Y;
  }
  double t = 0;
  while (t <= aMaxDistance) {
    if (col >= 0 && col < fCols && row >= 0 && row < fRows) {
      const size_t cell = size_t(row) * size_t(fCols) + size_t(col);
      for (int i = fCellStart[cell]; i < fCellStart[cell + 1]; ++i) {
        const int k = fCellEdges[size_t(i)];
        if (tested[size_t(k)]) continue;
        tested[size_t(k)] = true;
        testEdge(fEdges[size_t(k)]);
      }
    } else if ((col < 0 && stepX <= 0) || (col >= fCols && stepX >= 0) || (row < 0 && stepY <= 0) ||
               (row >= fRows && stepY >= 0)) {
      // Outside the grid and not heading back, so no edge can follow.
      break;
    }
    if (tMaxY > tMaxX) {
      t = tMaxX;
      tMaxX += tDeltaX;
      col += stepX;
    } else {
      t = tMaxY;
      tMaxY += tDeltaY;
      row += stepY;
    }
    // t is now where the ray leaves the cell just tested, so hits up to t are final.
    if (!hits.empty() && resolve(std::min(t, aMaxDistance))) return true;
    if (t >= big) break;  // a zero direction never leaves its cell
  }
  return !hits.empty() && resolve(aMaxDistance);
}

}  // namespace qm::deform
