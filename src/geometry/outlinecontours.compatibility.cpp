/*
 * Scores how well the points of two contours pair up and picks the best start and direction.
 * CompareEx builds one scorer, which measures both contours once, then tries every start of the
 * other contour in both directions, so the work grows with the square of the point count. Its
 * result can be passed to CompareContoursWithOffset, which walks the same pairing with offsets
 * chosen by the caller. CompatibleAngles stands apart and compares step directions index by index.
 */
#include "geometry/outlinecontours.compatibility.h"

#include <cmath>
#include <optional>

#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.editing.h"

namespace qm {

namespace {

struct TFrame {
  TCoordinatePoint Center;
  TDoubleRect Box;
  double Width = 0;
  double Height = 0;
};

TFrame FrameOf(const TContour& c) {
  TFrame f;
  f.Center = CalcCenter(c);
  f.Box = c.CalculateVisualBoundingBox();
  f.Width = DoubleRectWidth(f.Box);
  f.Height = DoubleRectHeight(f.Box);
  return f;
}

// Where the point lies in its box, 0..1 across and down from the top.
TCoordinatePoint Relative(const TFrame& f, const TCoordinatePoint& p) {
  const double u = std::abs(f.Width) <= 1e-4 ? 0 : (p.X - f.Box.Left) / f.Width;
  const double v = std::abs(f.Height) <= 1e-4 ? 0 : (f.Box.Bottom - p.Y) / f.Height;
  return {u, v};
}

class TPairingScorer {
 public:
  // Holds references, so both contours must outlive the scorer and stay unchanged, or the stored
  // frames no longer fit them.
  TPairingScorer(const TContour& a, const TContour& b) : fA(a), fB(b), fFrameA(FrameOf(a)), fFrameB(FrameOf(b)) {}

  bool BoxesUsable() const {
    return fFrameA.Width >= 1.5 && fFrameA.Height >= 1.5 && fFrameB.Width >= 1.5 && fFrameB.Height >= 1.5;
  }

  // Empty when the pairing does not match the on/off-curve pattern.
  std::optional<double> Score(int aStart, bool aSameDirection) const {
    const int n = fA.Count();
    // Walks the other contour from aStart; the position may leave 0..n-1, as start 1 backwards
    // gives 1, 0, -1, so it goes through RealPoint rather than Items.
    auto other = [&](int i) { return fB.RealPoint(aSameDirection ? int64_t(aStart) + i : int64_t(aStart) - i); };
    double score = 0;
    for (int i = 0; i < n; ++i) {
      const TTrueTypePoint* a = fA.Items(i);
      const TTrueTypePoint* b = other(i);
      if (a->OnCurve != b->OnCurve) return std::nullopt;
      const TCoordinatePoint pa = fA.RealPoint(int64_t(i) - 1)->Coordinate;
      const TCoordinatePoint pb = other(i - 1)->Coordinate;
      const double h = CoordinateDistance(Relative(fFrameA, a->Coordinate), Relative(fFrameB, b->Coordinate));
      // Adds the distance between the midpoints of the incoming steps to the point distance, which
      // weighs more the further apart the points lie in their boxes. With midpoints 4 apart,
      // points 10 apart and h = 0.5, the pair adds 4 + 1.5 * 10 = 19.
      score += D(CoordinateMidPoint(pa, a->Coordinate), CoordinateMidPoint(pb, b->Coordinate)) +
               (h + 1) * D(a->Coordinate, b->Coordinate);
    }
    return score;
  }

 private:
  // The distance of two points, each taken from its contour's centre.
  double D(const TCoordinatePoint& p, const TCoordinatePoint& q) const {
    return CoordinateDistance(p.Subtract(fFrameA.Center), q.Subtract(fFrameB.Center));
  }

  const TContour& fA;
  const TContour& fB;
  TFrame fFrameA;
  TFrame fFrameB;
};

TComparedContours Invalid() {
  TComparedContours r;
  r.Valid = false;
  return r;
}

bool SameSureDirection(const TContour& a, const TContour& b) {
  const TContourDirection da = ContourDirectionSure(a);
  const TContourDirection db = ContourDirectionSure(b);
  // Two equal answers count only when they name a definite direction.
  return da == db && (da == TContourDirection::cdClockwise || da == TContourDirection::cdCounterClockwise);
}

}  // namespace

bool CompatibleAngles(const TContour& aContour, const TContour& aOther) {
  const int n = aContour.Count();
  if (n != aOther.Count()) return false;
  int turned = 0;
  for (int i = 0; i < n; ++i) {
    const TCoordinatePoint a0 = aContour.RealPoint(int64_t(i) - 1)->Coordinate, a1 = aContour.Items(i)->Coordinate;
    const TCoordinatePoint b0 = aOther.RealPoint(int64_t(i) - 1)->Coordinate, b1 = aOther.Items(i)->Coordinate;
    // A step of no length has no direction to compare, though it still counts in n.
    if (a0.IsEqual(a1) || b0.IsEqual(b1)) continue;
    double e = std::abs(CoordinateAngleTo(a0, a1) - CoordinateAngleTo(b0, b1));
    // Takes the shorter way round: 350 against 10 degrees differs by 340, which becomes 20.
    if (e > 180) e = 360 - e;
    if (std::abs(e - 90) < 15) ++turned;
  }
  // With 12 points one turned step passes and two fail; up to 6 points a single one fails, and an
  // empty contour is never compatible.
  return n / 6.0 > turned;
}

TComparedContours CompareEx(const TContour& aContour, const TContour& aOther) {
  const int n = aContour.Count();
  if (n == 0 || n != aOther.Count()) return Invalid();
  const TPairingScorer scorer(aContour, aOther);
  if (!scorer.BoxesUsable()) return Invalid();

  TComparedContours result;
  // With so few distinct points the pairing from start 0 in the same direction is taken without a
  // search. If its on-curve pattern does not match, the full search below still runs.
  if (DiverseCount(aContour) <= 2 || DiverseCount(aOther) <= 2) {
    if (const auto score = scorer.Score(0, true)) {
      result.Score = *score;
      return result;
    }
  }

  // Slot 0 holds the best pairing in the same direction, slot 1 the best reversed one.
  std::optional<double> best[2];
  int bestStart[2] = {0, 0};
  for (int d = 0; d < 2; ++d)
    for (int s = 0; s < n; ++s) {
      const auto score = scorer.Score(s, d == 0);
      if (!score) continue;
      // The margin keeps rounding noise from replacing an earlier start with an equally good later
      // one.
      if (!best[d] || *best[d] > *score + 1e-7) {
        best[d] = score;
        bestStart[d] = s;
      }
    }
  if (!best[0] && !best[1]) return Invalid();
  bool same = best[0].has_value();
  // A better reversed score wins only if neither contour is tiny and they do not surely run the
  // same way. Scores of 120 same and 90 reversed still give the same direction for two surely
  // clockwise contours.
  if (best[0] && best[1])
    same = *best[0] <= *best[1] + 1e-7 || IsTiny(aContour) || IsTiny(aOther) || SameSureDirection(aContour, aOther);
  const int d = same ? 0 : 1;
  result.SameDirection = same;
  result.StartIndex = bestStart[d];
  result.Score = *best[d];
  return result;
}

double CompareContoursWithOffset(const TComparedContours& aCompared, const TContour& aContourA,
                                 const TContour& aContourB, const TCoordinatePoint& aOffsetA,
                                 const TCoordinatePoint& aOffsetB) {
  const int n = aContourA.Count();
  // A sum of distances cannot be negative, so -1 is distinct from every real result.
  if (n == 0 || n != aContourB.Count()) return -1;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const int64_t j = aCompared.SameDirection ? int64_t(aCompared.StartIndex) + i : int64_t(aCompared.StartIndex) - i;
    sum += CoordinateDistance(aContourA.Items(i)->Coordinate.Subtract(aOffsetA),
                              aContourB.RealPoint(j)->Coordinate.Subtract(aOffsetB));
  }
  return sum;
}

}  // namespace qm
