/*
 * Carries a picture from a grid of cell values to placed outlines, one function per stage.
 * Threshold, smoothing and erosion or dilation reduce the grid to 1 for dark and 0 for light;
 * corner marking and the boundary walk turn that into closed loops of pixel corners, y down.
 * Anchor marking picks the points where curves must break, and fitting lays quadratic curves
 * between them, unless the loops are copied as they are. Only the placing stage changes pixels to
 * font units and flips y. The stages share no state beyond the grid and contours handed to them.
 */
#include "glyphtools/tracing/tracingstages.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/utils.exceptions.h"

namespace qm {

TTraceGrid::TTraceGrid(int32_t aWidth, int32_t aHeight, int32_t aOutside)
    : Outside(aOutside), fWidth(std::max(aWidth, 0)), fHeight(std::max(aHeight, 0)) {
  // Both sizes are widened before the product, which could overflow 32 bits; a negative size has
  // become 0 and gives an empty grid.
  fCells.assign(size_t(fWidth) * size_t(fHeight), 0);
}

void ApplyThreshold(TTraceGrid& aGrid, uint8_t aThreshold, bool aInvert) {
  // An inverted grid holds 255 - v, so the limit is mirrored too and a pixel exactly at the
  // threshold is dark either way. With threshold 192, luminance 192 gives 192 > 192 or, inverted,
  // 63 > 63, both false and so 0.
  const int32_t t = aInvert ? 255 - aThreshold : aThreshold;
  for (int32_t y = 0; y < aGrid.Height(); ++y)
    for (int32_t x = 0; x < aGrid.Width(); ++x) aGrid.Set(x, y, aGrid.Get(x, y) > t ? 255 : 0);
}

namespace {

// These weights add up to 84 and those of the smaller kernel to 17. Smooth divides by these sums,
// so kernel and sum must change together.
constexpr int32_t kKernel5[5][5] = {
    {1, 2, 4, 2, 1}, {2, 4, 6, 4, 2}, {4, 6, 8, 6, 4}, {2, 4, 6, 4, 2}, {1, 2, 4, 2, 1}};
constexpr int32_t kKernel3[3][3] = {{1, 2, 1}, {2, 5, 2}, {1, 2, 1}};

void Smooth(TTraceGrid& aGrid, int32_t aRadius) {
  const int32_t weightSum = aRadius == 1 ? 17 : 84;
  // A separate result keeps cells already decided out of the sums of their neighbours.
  TTraceGrid result(aGrid.Width(), aGrid.Height(), 0);
  aGrid.Outside = 255;  // light beyond the picture while smoothing
  for (int32_t y = 0; y < aGrid.Height(); ++y)
    for (int32_t x = 0; x < aGrid.Width(); ++x) {
      int64_t sum = 0;
      for (int32_t dy = -aRadius; dy <= aRadius; ++dy)
        for (int32_t dx = -aRadius; dx <= aRadius; ++dx) {
          const int32_t k = aRadius == 1 ? kKernel3[dy + 1][dx + 1] : kKernel5[dy + 2][dx + 2];
          sum += int64_t(k) * aGrid.Get(x + dx, y + dy);
        }
      // With radius 1 each unit of light weight adds 255 / 17 = 15, so a cell turns dark with at
      // most 6 units (90). A lone dark pixel has 12 (180) and vanishes, a lone light one has 5
      // (75) and fills up, and the corner pixel of a large dark square has 7 (105) and is cut off.
      result.Set(x, y, sum / weightSum < 95 ? 1 : 0);
    }
  aGrid = std::move(result);
}

// Every cell whose parity is aSourceParity flags its neighbours with 2.
void FlagNeighbours(TTraceGrid& aGrid, int32_t aSourceParity) {
  // Setting bit 2 leaves the parity bit alone, so cells flagged earlier in the pass do not become
  // sources themselves and the effect reaches exactly one cell.
  for (int32_t y = 0; y < aGrid.Height(); ++y)
    for (int32_t x = 0; x < aGrid.Width(); ++x) {
      if ((aGrid.Get(x, y) & 1) != aSourceParity) continue;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && aGrid.Inside(x + dx, y + dy)) aGrid.Set(x + dx, y + dy, aGrid.Get(x + dx, y + dy) | 2);
    }
}

}  // namespace

// Reverses the meaning of the cells: before it high is light, after it 1 is dark and 0 is light. A
// filter outside 0 to 2 leaves the cells unconverted, so the caller has to clamp it first.
void ApplySmoothFilter(TTraceGrid& aGrid, int32_t aSmoothFilter) {
  if (aSmoothFilter == 0) {
    for (int32_t y = 0; y < aGrid.Height(); ++y)
      for (int32_t x = 0; x < aGrid.Width(); ++x) aGrid.Set(x, y, aGrid.Get(x, y) != 255 ? 1 : 0);
  } else if (aSmoothFilter == 1 || aSmoothFilter == 2) {
    Smooth(aGrid, aSmoothFilter);
  }
  // From here on 0 means light, and the surroundings must read as light for ink at the picture's
  // edge to get a boundary.
  aGrid.Outside = 0;
}

// A positive count grows the dark area by one cell per step in all eight directions, a negative
// one shrinks it, and 0 changes nothing.
void ErodeDilate(TTraceGrid& aGrid, int32_t aSteps) {
  for (int32_t step = 0; step < std::abs(aSteps); ++step) {
    if (aSteps > 0) {
      FlagNeighbours(aGrid, 1);
      for (int32_t y = 0; y < aGrid.Height(); ++y)
        for (int32_t x = 0; x < aGrid.Width(); ++x)
          if (aGrid.Get(x, y) > 1) aGrid.Set(x, y, 1);
    } else {
      // A dark cell beside a light one reaches 3 and turns light; a dark cell with dark neighbours
      // all round stays 1.
      FlagNeighbours(aGrid, 0);
      for (int32_t y = 0; y < aGrid.Height(); ++y)
        for (int32_t x = 0; x < aGrid.Width(); ++x) aGrid.Set(x, y, aGrid.Get(x, y) < 2 ? 1 : 0);
    }
  }
}

namespace {

// Indexed by the walk state, which goes clockwise on screen: 0 top left, 1 top right, 2 bottom
// right, 3 bottom left. CornerVertex and MarkBoundaryCorners use the same assignment.
constexpr int32_t kCornerBit[4] = {2, 8, 32, 128};

bool Light(const TTraceGrid& aGrid, int32_t aX, int32_t aY) { return aGrid.Get(aX, aY) <= 0; }
bool Dark(const TTraceGrid& aGrid, int32_t aX, int32_t aY) { return aGrid.Get(aX, aY) > 0; }

TPoint CornerVertex(int32_t aX, int32_t aY, int32_t aState) {
  switch (aState) {
    case 0: return {aX, aY};
    case 1: return {aX + 1, aY};
    case 2: return {aX + 1, aY + 1};
    default: return {aX, aY + 1};
  }
}

}  // namespace

// Gives each dark cell 1 plus a bit for every corner at which one of the three other cells is
// light. A lone pixel gets 1 + 2 + 8 + 32 + 128 = 171, while a cell deep inside the ink stays 1
// and starts no walk.
void MarkBoundaryCorners(TTraceGrid& aGrid) {
  TTraceGrid result(aGrid.Width(), aGrid.Height(), 0);
  for (int32_t y = 0; y < aGrid.Height(); ++y)
    for (int32_t x = 0; x < aGrid.Width(); ++x) {
      const int32_t v = aGrid.Get(x, y);
      if (v <= 0) {
        result.Set(x, y, v);
        continue;
      }
      int32_t bits = 1;
      if (Light(aGrid, x - 1, y - 1) || Light(aGrid, x, y - 1) || Light(aGrid, x - 1, y)) bits |= 2;
      if (Light(aGrid, x, y - 1) || Light(aGrid, x + 1, y - 1) || Light(aGrid, x + 1, y)) bits |= 8;
      if (Light(aGrid, x - 1, y) || Light(aGrid, x - 1, y + 1) || Light(aGrid, x, y + 1)) bits |= 128;
      if (Light(aGrid, x, y + 1) || Light(aGrid, x + 1, y + 1) || Light(aGrid, x + 1, y)) bits |= 32;
      result.Set(x, y, bits);
    }
  aGrid = std::move(result);
}

// Scans for dark cells with a corner bit left and walks the boundary from there, recording every
// pixel corner passed, also those along straight edges. The walk clears the bits it uses up but
// keeps bit 1, so the cells still count as dark for later walks. Outer boundaries run clockwise on
// screen and holes the other way.
TTracedContours TraceContours(TTraceGrid& aGrid) {
  TTracedContours result;
  // Each boundary corner is walked once; more turns mean a damaged grid.
  const int64_t turnLimit = 4 * int64_t(aGrid.Width() + 1) * int64_t(aGrid.Height() + 1) + 8;
  for (int32_t y = 0; y < aGrid.Height(); ++y)
    for (int32_t x = 0; x < aGrid.Width(); ++x) {
      const int32_t startValue = aGrid.Get(x, y);
      if (startValue <= 1) continue;
      const int32_t startState = startValue & 2 ? 0 : startValue & 8 ? 1 : startValue & 128 ? 3 : 2;
      TTracedContour contour;
      int32_t cx = x, cy = y, state = startState, v = startValue;
      for (int64_t turn = 0;; ++turn) {
        if (turn > turnLimit) throw Exception(QStringLiteral("The boundary walk at %1, %2 does not close").arg(x).arg(y));
        const TPoint vertex = CornerVertex(cx, cy, state);
        // Stepping into a neighbouring cell keeps the same vertex, so repeats are skipped; the
        // test against the front keeps the closing point from being stored twice.
        if (contour.Points.empty() || (vertex != contour.Points.back() && vertex != contour.Points.front()))
          contour.Points.push_back(vertex);
        // The size test keeps the walk from ending on its first turn, when it stands at the start
        // by definition.
        if (cx == x && cy == y && state == startState && contour.Points.size() > 1) break;
        v &= ~kCornerBit[state];
        aGrid.Set(cx, cy, v);
        const bool last = v < 1;
        // At each corner the walk enters the dark cell ahead, at the corner that is the same
        // vertex, or else follows the edge of its own cell to the next corner. Only cells sharing
        // an edge are entered, so pixels touching at a corner alone are not joined there.
        switch (state) {
          case 0:
            if (Dark(aGrid, cx, cy - 1)) --cy, state = 3;
            else state = 1;
            break;
          case 1:
            if (Dark(aGrid, cx + 1, cy)) ++cx, state = 0;
            else state = 2;
            break;
          case 2:
            if (Dark(aGrid, cx, cy + 1)) ++cy, state = 1;
            else state = 3;
            break;
          default:
            if (Dark(aGrid, cx - 1, cy)) --cx, state = 2;
            else state = 0;
            break;
        }
        v = aGrid.Get(cx, cy);
        if (last) break;
      }
      contour.Anchor.assign(contour.Points.size(), 0);
      result.push_back(std::move(contour));
    }
  return result;
}

// Both limits are inclusive.
void DropContoursByPointCount(TTracedContours& aContours, int32_t aMinimum, int32_t aMaximum) {
  std::erase_if(aContours, [&](const TTracedContour& c) {
    return int64_t(c.Points.size()) < aMinimum || int64_t(c.Points.size()) > aMaximum;
  });
}

namespace {

// Brings any index, negative ones included, into 0 to aCount - 1; aCount must not be 0.
int32_t Wrap(int64_t aIndex, int32_t aCount) {
  const int64_t r = aIndex % aCount;
  return int32_t(r < 0 ? r + aCount : r);
}

// Looks at one coordinate round the loop and splits it into runs of equal value, that is, straight
// vertical edges for X and horizontal ones for Y. Anchors go on runs where the outline turns back
// and on long runs with a short neighbour.
void MarkPass(TTracedContour& aContour, bool aX) {
  const int32_t n = int32_t(aContour.Points.size());
  if (n == 0) return;
  auto c = [&](int64_t i) {
    const TPoint& p = aContour.Points[size_t(Wrap(i, n))];
    return aX ? p.X : p.Y;
  };
  int64_t i = 0;
  int64_t stop = 0;
  bool first = true;
  // Every turn either steps once before the first run or takes a whole run.
  for (int64_t guard = 0; guard <= 2 * int64_t(n) + 2; ++guard) {
    // Moves to the start of a run, so that the first run is not measured from its middle.
    if (first && c(i - 1) == c(i)) {
      ++i;
      if (i >= n) return;  // one coordinate all round: no run
      continue;
    }
    const int64_t s = i;
    const int32_t a = c(s - 1);
    int32_t runLength = 0;
    while (c(i) == c(s) && runLength < n) ++i, ++runLength;
    const int64_t l = i - 1;
    const int32_t b = c(i);
    // Steps from the first to the last point of the run, one less than its number of points.
    const int64_t m = Wrap(l - s, n);
    if (first) {
      stop = Wrap(s, n);
      first = false;
    }
    // Equal values before and after the run mean the outline turns back there, as at the top of a
    // round shape. Otherwise the run needs more than 3 steps, which also keeps m from being 0 in
    // the divisions below.
    if (m > 3 || a == b) {
      int64_t t = 0;
      while (t < n && c(s - 1 - t) == a) ++t;
      int64_t v = 0;
      while (v < n && c(l + 1 + v) == b) ++v;
      // The insets grow with the neighbouring runs. For m = 20 and t = v = 3 both are 3, and the
      // anchors land 3 points inside each end of the run.
      const int64_t bigC = 3 * (t - 1) / 2;
      const int64_t bigD = 3 * (v - 1) / 2;
      if (a == b || double(t) / double(m) < 0.2 || double(v) / double(m) < 0.2) {
        // The insets would overlap, so a single anchor is set, shifted by the ratio of the
        // neighbours: m = 4, t = 5, v = 3 give insets 6 and 3 and the offset 30 / 9 = 3. The
        // divisor exceeds m and so is not 0.
        if (m < bigC + bigD) {
          aContour.Anchor[size_t(Wrap(s + (3 * m * t / 2) / (bigC + bigD), n))] = 1;
        } else {
          aContour.Anchor[size_t(Wrap(s + bigC, n))] = 1;
          aContour.Anchor[size_t(Wrap(l - bigD, n))] = 1;
        }
      }
    }
    if (Wrap(i, n) == stop) return;
  }
}

}  // namespace

// Both passes add to the same marks, so a point chosen for either coordinate is an anchor.
void MarkAnchorPoints(TTracedContours& aContours) {
  for (TTracedContour& contour : aContours) {
    contour.Anchor.resize(contour.Points.size(), 0);
    MarkPass(contour, true);
    MarkPass(contour, false);
  }
}

namespace {

// Error, MaxDeviation and MaxRun are built from squared pixel distances. A default-made fit counts
// as refused.
struct TQuadraticFit {
  bool IsStraight = false;
  double ControlX = 0;
  double ControlY = 0;
  double Error = 0;
  double MaxDeviation = 0;
  double MaxRun = 0;
  bool Accepted = false;
};

// To the infinite line through aA and aB; exact zero for points on it.
double DistanceToLine(const TCoordinatePoint& aP, const TCoordinatePoint& aA, const TCoordinatePoint& aB) {
  const double dx = aB.X - aA.X, dy = aB.Y - aA.Y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return std::hypot(aP.X - aA.X, aP.Y - aA.Y);
  return std::abs(dx * (aP.Y - aA.Y) - dy * (aP.X - aA.X)) / length;
}

// Keeps a reference to the contour, which must outlive the fitter and have at least one point.
class TSpanFitter {
 public:
  TSpanFitter(const TTracedContour& aContour, int32_t aSmoothFilter)
      : fContour(aContour), fCount(int32_t(aContour.Points.size())), fSmoothFilter(aSmoothFilter) {}

  TCoordinatePoint P(int64_t aIndex) const {
    const TPoint& p = fContour.Points[size_t(Wrap(aIndex, fCount))];
    return {double(p.X), double(p.Y)};
  }

  // The span from s over aSteps points (aSteps >= 1).
  TQuadraticFit FitSpan(int64_t s, int64_t aSteps) const {
    TQuadraticFit fit;
    // Neighbours make no curve; the full-contour walk the span would take
    // ends in a refusal anyway.
    if (aSteps <= 1 || aSteps >= fCount) return fit;
    const TCoordinatePoint p0 = P(s), p2 = P(s + aSteps);
    double farthest = -1;
    TCoordinatePoint far = p0;
    for (int64_t i = s + 1; i < s + aSteps; ++i) {
      const TCoordinatePoint q = P(i);
      const double d = DistanceToLine(q, p0, p2);
      if (d > farthest) farthest = d, far = q;
    }
    // Pixel corners are whole numbers, so points on the chord measure exactly 0 and no curve is
    // needed.
    if (farthest <= 0) {
      fit.IsStraight = true;
      fit.Accepted = true;
      fit.ControlX = std::nearbyint(p0.X);
      fit.ControlY = std::nearbyint(p0.Y);
      return fit;
    }
    TCoordinatePoint best{std::nearbyint(far.X), std::nearbyint(far.Y)};
    TQuadraticFit bestFit = FitError(s, aSteps, best);
    static constexpr int kDirections[8][2] = {{1, 1}, {0, 1}, {1, 0}, {-1, 1}, {1, -1}, {-1, 0}, {0, -1}, {-1, -1}};
    // Starts from the point farthest off the chord and tries eight directions round the best
    // control point so far, halving the step each round. For aSteps = 9 the steps are 5, 2.5,
    // 1.25, 0.625 and 0.3125.
    for (double step = double(aSteps + 1) / 2.0; step >= 0.2; step /= 2.0) {
      const TCoordinatePoint centre = best;
      for (const auto& d : kDirections) {
        const TCoordinatePoint q{centre.X + step * d[0], centre.Y + step * d[1]};
        const TQuadraticFit f = FitError(s, aSteps, q);
        if (f.Error < bestFit.Error) best = q, bestFit = f;
      }
    }
    // The deviation limit is squared: with filter 1 it is 1.70, about 1.3 pixels.
    bestFit.Accepted = !(bestFit.Error > 0.45 || bestFit.MaxDeviation > fSmoothFilter / 4.0 + 1.45 ||
                         bestFit.MaxRun > 500);
    return bestFit;
  }

 private:
  TQuadraticFit FitError(int64_t s, int64_t aSteps, TCoordinatePoint aControl) const {
    const TCoordinatePoint p0 = P(s), p2 = P(s + aSteps);
    const double minX = std::nearbyint(std::min(p0.X, p2.X)), maxX = std::nearbyint(std::max(p0.X, p2.X));
    const double minY = std::nearbyint(std::min(p0.Y, p2.Y)), maxY = std::nearbyint(std::max(p0.Y, p2.Y));
    // The control point is held inside the box of the two end points, so the curve cannot bulge
    // beyond them. The returned fit carries the held point, not the one asked for.
    TCoordinatePoint t = aControl;
    if (t.X < minX) t.X = minX;
    if (t.X > maxX) t.X = maxX;
    if (t.Y < minY) t.Y = minY;
    if (t.Y > maxY) t.Y = maxY;
    // Longer curves get finer sampling: legs of 10 and 10 pixels give 5 * 20 + 101 = 201 steps,
    // and 1000 is the most.
    const double n = std::min(
        5.0 * std::nearbyint(std::hypot(t.X - p0.X, t.Y - p0.Y) + std::hypot(p2.X - t.X, p2.Y - t.Y)) + 101.0,
        1000.0);
    const double du = 1.0 / n;
    double u0 = 0;
    double sum = 0, run = 0, maxRun = 0, maxDev = -1;
    int64_t count = 0;
    for (int64_t j = 1; j < aSteps; ++j) {
      const TCoordinatePoint p = P(s + j);
      double best = 9999999.0, bestT = -1;
      // Each search starts where the previous point was matched and stops as soon as the distance
      // no longer falls, so the points are matched in order along the curve.
      for (double u = u0; u <= 1; u += du) {
        const double a = (1 - u) * (1 - u), b = 2 * u * (1 - u), c = u * u;
        const double bx = a * p0.X + b * t.X + c * p2.X, by = a * p0.Y + b * t.Y + c * p2.Y;
        const double d = (p.X - bx) * (p.X - bx) + (p.Y - by) * (p.Y - by);
        if (d < best) best = d, bestT = u;
        else break;
      }
      if (bestT < 0) throw Exception(QStringLiteral("The curve search ran past its end"));
      u0 = bestT;
      double d = best;
      // Adds up neighbouring misses and starts again at a near hit, so a long stretch off the
      // curve is caught even if each point is only slightly off.
      if (d < 0.1) run = 0;
      else run += d, maxRun = std::max(maxRun, run);
      maxDev = std::max(maxDev, d);
      // Misses near the ends weigh more in the sum but not in MaxDeviation or MaxRun. In a span of
      // 3 steps both factors hit both points, giving 6.
      if (j == 1 || j == aSteps - 1) d *= 3;
      if (j == 2 || j == aSteps - 2) d *= 2;
      sum += d;
      ++count;
    }
    TQuadraticFit fit;
    fit.ControlX = t.X;
    fit.ControlY = t.Y;
    // count + 1 equals aSteps, so 10 steps divide the sum by 100 and a weighted sum up to 45
    // passes. Long spans get more lenient here, which leaves the other two limits to hold them.
    fit.Error = sum / double((count + 1) * (count + 1));
    fit.MaxDeviation = maxDev;
    fit.MaxRun = maxRun;
    fit.IsStraight = (p0.X == t.X && t.X == p2.X) || (p0.Y == t.Y && t.Y == p2.Y);
    return fit;
  }

  const TTracedContour& fContour;
  int32_t fCount;
  int32_t fSmoothFilter;
};

}  // namespace

// Goes round each loop from anchor to anchor and takes the longest curve its bisection finds; the
// next curve starts where that one ended. When terminated it returns with part of the result in
// aResult, which the caller has to discard.
void FitContours(const TTracedContours& aContours, int32_t aSmoothFilter, TOutlineContours& aResult,
                 const TFitProgress& aProgress, const TFitTerminated& aTerminated) {
  int64_t total = 0;
  for (const TTracedContour& c : aContours) total += int64_t(c.Points.size());
  int64_t doneBefore = 0;
  for (const TTracedContour& source : aContours) {
    const int32_t n = int32_t(source.Points.size());
    TContour& out = aResult.Add(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));
    out.SetClosed(true);
    if (n == 0) continue;
    const TSpanFitter fitter(source, aSmoothFilter);
    auto marked = [&](int64_t i) { return source.Anchor.size() == size_t(n) && source.Anchor[size_t(Wrap(i, n))]; };
    int32_t first = 0;
    for (int32_t i = 0; i < n; ++i)
      if (marked(i)) {
        first = i;
        break;
      }
    int64_t cur = first;  // unwrapped: first .. first + n
    while (true) {
      const int64_t segStart = cur;
      int64_t end = segStart;
      bool endMarked = false;
      do {
        ++end;
        if (marked(end)) {
          endMarked = true;
          break;
        }
      } while (Wrap(end, n) != first);
      // Counts the points with both ends, wrapped at n. Neighbouring anchors give 2, so 1 or less
      // means the span goes all or nearly all the way round; it then yields only its start point.
      const int64_t span = Wrap(end - segStart + 1, n);
      int64_t bestEnd = end;
      if (span <= 1) {
        out.AddNewCoordinatePoint(fitter.P(segStart), true);
      } else {
        int64_t steps = end - segStart;
        TQuadraticFit best = fitter.FitSpan(segStart, steps);
        if (!best.Accepted) {
          // Bisects the length when the whole span is refused. A span of 9 points tries 8 steps,
          // then 4, and then moves by 2, 1 and 1, up after an accepted fit and down after a
          // refused one.
          int64_t half = span;
          if (half > 2) {
            half /= 2;
            steps -= half;
          } else {
            half = 0;
          }
          TQuadraticFit fit = fitter.FitSpan(segStart, steps);
          bestEnd = segStart + steps;
          best = fit;
          bool lastAccepted = fit.Accepted;
          while (half >= 1) {
            const int64_t w = (half + 1) / 2;
            half -= w;
            // A single step is always refused, yet the length must not fall to 0, so from 1 it
            // goes up.
            if (lastAccepted || steps == 1) steps += w;
            else steps -= w;
            fit = fitter.FitSpan(segStart, steps);
            lastAccepted = fit.Accepted;
            if (fit.Accepted) best = fit, bestEnd = segStart + steps;
          }
        }
        if (best.Accepted) {
          out.AddNewCoordinatePoint(fitter.P(segStart), true);
          // Only the start and the control point are written; the end point comes as the start of
          // the next span or, at the close, is the first point.
          if (!best.IsStraight) out.AddNewCoordinatePoint(TCoordinatePoint{best.ControlX, best.ControlY}, false);
        } else if (endMarked) {
          out.AddNewCoordinatePoint(fitter.P(segStart), true);
        }
        if (bestEnd <= segStart) bestEnd = segStart + 1;  // always move on
      }
      cur = bestEnd;
      if (Wrap(cur, n) == first) break;
      if (aProgress) aProgress(doneBefore + Wrap(cur - first, n), total);
      if (aTerminated && aTerminated()) return;
    }
    doneBefore += n;
    if (aTerminated && aTerminated()) return;
  }
}

// Every pixel corner becomes an on-curve point, so the outline keeps the steps of the pixels.
void AppendPixelContours(const TTracedContours& aContours, TOutlineContours& aResult) {
  for (const TTracedContour& source : aContours) {
    TContour& out = aResult.Add(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));
    out.SetClosed(true);
    out.Reserve(int(source.Points.size()));
    for (const TPoint& p : source.Points) out.AddNewPoint(p.X, p.Y, true);
  }
}

// Scales first, then measures, then flips y and shifts the chosen reference point onto aPosition.
// At height 100, multiplier 4, image placing, origin 6 and position 0, 0, pixel corner 10, 90
// becomes 40, 360 and then 40, 400 - 360 = 40. The returned box is scaled but not flipped.
TDoubleRect PlaceContours(TOutlineContours& aContours, int32_t aWidth, int32_t aHeight, double aMultiplier,
                          TBitmapPositionOrigin aOrigin, TBitmapPositionType aType, const TPoint& aPosition) {
  const double m = aMultiplier;
  for (int c = 0; c < aContours.Count(); ++c) {
    TContour& contour = aContours[c];
    for (int i = 0; i < contour.Count(); ++i) {
      TTrueTypePoint& p = *contour[i];
      p.Coordinate.X *= m;
      p.Coordinate.Y *= m;
    }
  }
  const TDoubleRect box = aContours.CalculateContourVisualBoundings();
  const double height = double(aHeight) * m;
  double left, right, bottom, top;
  if (aType == TBitmapPositionType::bptContours) {
    left = box.Left, right = box.Right, bottom = height - box.Bottom, top = height - box.Top;
  } else {
    // One pixel short of the traced picture on the right and the top.
    left = 0, right = double(aWidth - 1) * m, bottom = 0, top = double(aHeight - 1) * m;
  }
  const int origin = int(aOrigin);
  // Origins count row by row from the top left: 6 gives column 0 and row 2, the bottom left.
  const int column = origin % 3, row = origin / 3;
  const double refX = column == 0 ? left : column == 1 ? (left + right) / 2 : right;
  const double refY = row == 0 ? top : row == 1 ? (top + bottom) / 2 : bottom;
  for (int c = 0; c < aContours.Count(); ++c) {
    TContour& contour = aContours[c];
    for (int i = 0; i < contour.Count(); ++i) {
      TTrueTypePoint& p = *contour[i];
      p.Coordinate.Y = height - p.Coordinate.Y;
      p.Coordinate.X = aPosition.X + p.Coordinate.X - refX;
      p.Coordinate.Y = aPosition.Y + p.Coordinate.Y - refY;
    }
  }
  return box;
}

// Limits the zoom by the picture's area; an empty picture returns early, as the division needs a
// positive area.
double CappedZoomFactor(int64_t aWidth, int64_t aHeight, double aAsked) {
  if (aWidth <= 0 || aHeight <= 0) return aAsked;
  // Rounded to one decimal: 1000 x 1000 pixels give 7.59 and so 7.6. For 20000 x 20000 the cap is
  // 0.4, so a very large picture is shrunk even when zoom 1 was asked for.
  const double cap =
      std::nearbyint(std::sqrt(230686720.0 / (double(aWidth) * double(aHeight) * 4.0)) * 10.0) / 10.0;
  return aAsked > cap ? cap : aAsked;
}

}  // namespace qm
