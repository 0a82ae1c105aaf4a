/*
 * Finds where lines, quadratic curves, cubic curves and circles cross, along with the distance,
 * box, equation and nearest-point helpers this needs. A line or curve search halves its input,
 * drops pairs whose boxes lie apart and compares chords once the pieces are flat. Pieces carry
 * their parameter range, so hits are reported as positions on the whole curve. Hits go into a
 * collector owned by the caller, which is then consolidated and stripped of excluded points. The
 * collector is not cleared first, so matches already in it take part in both steps. The circle
 * search has no box test and instead samples piece ends close to the circle.
 */
#include "geometry/geometry.intersecting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/coordinatelist.h"
#include "geometry/geometry.points.h"

namespace qm {

namespace {

// Guards against runaway recursion on degenerate or enormous input. Real
// outlines need well under 40 levels and at most a few thousand pieces per
// search (about 2,000 over the whole real-outline fixture), but the pieces of
// a curve with coordinates near the Double range never become flat, and a
// depth limit alone would still leave 2^depth pieces to visit.
constexpr int kMaxSearchDepth = 64;
// One budget is shared by reference over a whole search, so 65,536 is the total number of visits
// and not a limit per branch. Pairs dropped at the box test spend from it too. When it runs out
// the recursion unwinds and the matches found so far stay.
constexpr int64_t kMaxSearchPieces = int64_t(1) << 16;

// The tolerance is inclusive. A NaN on either side makes the comparison false, so it equals
// nothing.
bool SameValueTol(double a, double b, double aTolerance) { return std::abs(a - b) <= aTolerance; }

// A null list excludes nothing.
bool Excluded(const TCoordinateList* aExcludes, const TCoordinatePoint& p) {
  return aExcludes != nullptr && aExcludes->HasEqual(p);
}

// The run time's three-way compare with its default relative tolerance.
int CompareValueDefault(double a, double b) {
  // The tolerance follows the smaller magnitude but never falls below 1e-12, so 0 and 1e-13
  // compare equal. For values around 1e6 it is about 1e-6.
  const double epsilon = std::max(std::min(std::abs(a), std::abs(b)) * 1e-12, 1e-12);
  if (std::abs(a - b) <= epsilon) return 0;
  return a < b ? -1 : 1;
}

double Dot(const TCoordinatePoint& a, const TCoordinatePoint& b) { return a.X * b.X + a.Y * b.Y; }

bool OnSegment(const TCoordinatePoint& p, const TLineDouble& aLine) {
  // The distance is to the segment and not to its extension, so a point past either end counts
  // only within 1e-7 of that end.
  return LessOrSameValue(TIntersecting::DistancePointToLineEx(p, aLine), 1e-7);
}

// The control boxes of two curves, each grown by 1e-5, overlap.
bool ControlBoxesOverlap(const TBezierQuadratic& a, const TBezierQuadratic& b) {
  return TIntersecting::OverlappingBoundingBoxes(a, b);
}
bool ControlBoxesOverlap(const TBezierCubic& a, const TBezierCubic& b) {
  return TIntersecting::OverlappingBoundingBoxesCubic(a, b);
}
bool ControlBoxesOverlap(const TBezierQuadratic& a, const TBezierCubic& b) {
  return TIntersecting::OverlappingBoundingBoxesQuadraticCubic(a, b);
}

// Curve kinds behind one template of the recursive searches.
struct QuadraticKind {
  using Curve = TBezierQuadratic;
  // Growth of the control box before it is tested against a line. A horizontal or vertical piece
  // has a box without thickness, and rounding alone could otherwise put the line beside it.
  // OverlappingBoundingBoxAndLine uses the same figure.
  static constexpr double kLineMargin = 1e-5;
  static const TCoordinatePoint& Start(const Curve& c) { return c.PointA; }
  static const TCoordinatePoint& End(const Curve& c) { return c.PointC; }
  static bool IsFlat(const Curve& c, double aTDiff) { return TIntersecting::Flat(c, aTDiff); }
  static bool Straight(const Curve& c) { return QuadraticIsStraight(c); }
  static void Split(const Curve& c, Curve& l, Curve& r) { TIntersecting::SubDivideBezier(c, l, r); }
  // The box of the control points contains the whole curve, so a piece dropped because of it
  // cannot hold a crossing. It is larger than the exact bounds but needs no equation to be solved
  // at each visit.
  static TDoubleRect Box(const Curve& c) { return TIntersecting::BezierGlyfBoundingBox(c); }
};

// Must offer the same names as QuadraticKind, because the search templates reach a curve through
// them. The only other calls on a curve are the overloaded IsFinite and ControlBoxesOverlap, so a
// further kind needs those as well.
struct CubicKind {
  using Curve = TBezierCubic;
  // Wider than for quadratics and equal to the margin in OverlappingBoundingBoxBezierCubicAndLine.
  static constexpr double kLineMargin = 0.001;
  static const TCoordinatePoint& Start(const Curve& c) { return c.PointA; }
  static const TCoordinatePoint& End(const Curve& c) { return c.PointD; }
  static bool IsFlat(const Curve& c, double aTDiff) { return TIntersecting::FlatCubic(c, aTDiff); }
  static bool Straight(const Curve& c) { return CubicIsStraight(c); }
  static void Split(const Curve& c, Curve& l, Curve& r) { TIntersecting::SubDivideBezierCubic(c, l, r); }
  static TDoubleRect Box(const Curve& c) { return TIntersecting::BezierCubicGlyfBoundingBox(c); }
};

// False only when both line points lie strictly beyond one side of the box.
bool BoxAndLineOverlap(const TDoubleRect& aBox, const TLineDouble& aLine) {
  // True does not prove contact. With a box from 0 to 10 on both axes, the line from (-5, 8) to
  // (5, 20) passes above 10 at X 0 and misses the box, yet no single side has both points beyond
  // it. Such pairs are settled by further halving.
  const TCoordinatePoint& p = aLine[0];
  const TCoordinatePoint& q = aLine[1];
  if (p.X < aBox.Left && q.X < aBox.Left) return false;
  if (p.X > aBox.Right && q.X > aBox.Right) return false;
  if (p.Y < aBox.Top && q.Y < aBox.Top) return false;
  if (p.Y > aBox.Bottom && q.Y > aBox.Bottom) return false;
  return true;
}

// Both ends of the (straight) curve on the infinite line through aLine.
template <class K>
bool CollinearWithLine(const typename K::Curve& aCurve, const TLineDouble& aLine) {
  // Looks at the ends alone, so the answer holds for the whole curve only when the caller has
  // already found it straight.
  return PointsCollinear(aLine[0], aLine[1], K::Start(aCurve)) && PointsCollinear(aLine[0], aLine[1], K::End(aCurve));
}

// C is the part of the whole curve between ta and tb, and L is the part of the line still in play.
// The line's own parameter is not tracked, because a match records only the position on the curve
// and the point.
template <class K>
void LineRecursive(const typename K::Curve& C, const TLineDouble& L, double ta, double tb,
                   const TCoordinateList* aExcludes, TIntersectingLineBezier& aResult, int aDepth,
                   int64_t& aBudget) {
  if (aDepth > kMaxSearchDepth || --aBudget < 0) return;
  if (!BoxAndLineOverlap(TIntersecting::BoundingBoxAddMargin(K::Box(C), K::kLineMargin), L)) return;
  // A crossing inside a flat piece is reported at the middle of its range. IsFlat refuses ranges
  // above 0.01, so the widest flat piece spans 1/128, about 0.0078, and the reported position is
  // off by at most about 0.0039.
  const double tm = (ta + tb) / 2;
  if (K::IsFlat(C, tb - ta)) {
    const TLineDouble chord{K::Start(C), K::End(C)};
    // The ends of the whole curve are tested apart from the chord, because tm can never be exactly
    // 0 or 1. Consolidate recognises head and tail matches by those exact values. Repeated halving
    // from 0 and 1 is exact in binary, so the first and last pieces are recognised reliably.
    if (SameValueStrict(ta, 0) && OnSegment(K::Start(C), L)) aResult.AddMatch(0, K::Start(C));
    if (SameValueStrict(tb, 1) && OnSegment(K::End(C), L)) aResult.AddMatch(1, K::End(C));
    TCoordinatePoint cross;
    if (TIntersecting::IntersectingLines(L, chord, aExcludes, cross)) aResult.AddMatch(tm, cross);
    return;
  }
  typename K::Curve c1, c2;
  K::Split(C, c1, c2);
  const double dx = L[1].X - L[0].X, dy = L[1].Y - L[0].Y;
  // Below a length of 0.1 the line piece stays whole and only the curve is halved, which costs two
  // calls instead of four.
  if (dx * dx + dy * dy < 0.01) {
    LineRecursive<K>(c1, L, ta, tm, aExcludes, aResult, aDepth + 1, aBudget);
    LineRecursive<K>(c2, L, tm, tb, aExcludes, aResult, aDepth + 1, aBudget);
    return;
  }
  const TCoordinatePoint mid = TIntersecting::PointBetween(L[0], L[1]);
  const TLineDouble l1{L[0], mid};
  const TLineDouble l2{mid, L[1]};
  // Either half of the curve can meet either half of the line, so all four pairs are followed. A
  // crossing at a shared midpoint turns up in more than one pair, and AddMatch merges those finds.
  LineRecursive<K>(c1, l1, ta, tm, aExcludes, aResult, aDepth + 1, aBudget);
  LineRecursive<K>(c2, l2, tm, tb, aExcludes, aResult, aDepth + 1, aBudget);
  LineRecursive<K>(c2, l1, tm, tb, aExcludes, aResult, aDepth + 1, aBudget);
  LineRecursive<K>(c1, l2, ta, tm, aExcludes, aResult, aDepth + 1, aBudget);
}

template <class K>
void LineSearch(const typename K::Curve& aCurve, const TLineDouble& aLine, const TCoordinateList* aExcludes,
                TIntersectingLineBezier& aResult) {
  // Comparisons with NaN are false, so box tests could fail to rule pieces out and the search
  // would run until its budget is spent. Such input leaves the collector as it was.
  if (!IsFinite(aCurve) || !IsFinite(aLine)) return;
  bool onlyHeadOrTail = false;
  if (K::Straight(aCurve)) {
    const TCoordinatePoint& p0 = K::Start(aCurve);
    const TCoordinatePoint& pn = K::End(aCurve);
    // A straight curve that coincides with the line, in either direction, touches it everywhere
    // and by rule gives no match. This has to come before the end tests, which would report both
    // ends.
    if ((p0.IsEqual(aLine[0]) && pn.IsEqual(aLine[1])) || (p0.IsEqual(aLine[1]) && pn.IsEqual(aLine[0]))) return;
    if (OnSegment(p0, aLine)) aResult.AddMatch(0, p0);
    if (OnSegment(pn, aLine)) aResult.AddMatch(1, pn);
    // Excluded points go before the result is examined. An end that touches the line at an
    // excluded point must not stop the search for another crossing.
    aResult.Exclude(aExcludes);
    if (aResult.FoundIt()) return;
    // Only a curve lying along the line meets it in a run of spurious
    // interior hits; a straight curve crossing the line keeps its crossing.
    onlyHeadOrTail = CollinearWithLine<K>(aCurve, aLine);
  }
  int64_t budget = kMaxSearchPieces;
  LineRecursive<K>(aCurve, aLine, 0, 1, aExcludes, aResult, 0, budget);
  // Merging comes before the exclusion. A hit 0.2 away from a shared end at T 0 is first absorbed
  // by that end, and then the end is removed. In the opposite order the neighbour would survive as
  // a crossing of its own.
  aResult.Consolidate(onlyHeadOrTail);
  aResult.Exclude(aExcludes);
}

// The piece C1 covers a1 to b1 of the first curve and C2 covers a2 to b2 of the second. Both
// ranges travel along because a match needs a position on each curve. Curves are split until both
// pieces are flat, and only then are their chords compared.
template <class K1, class K2>
void CurvesRecursive(const typename K1::Curve& C1, const typename K2::Curve& C2, double a1, double b1, double a2,
                     double b2, const TCoordinateList* aExcludes, TIntersectingBeziers& aResult, int aDepth,
                     int64_t& aBudget) {
  if (aDepth > kMaxSearchDepth || --aBudget < 0) return;
  if (!ControlBoxesOverlap(C1, C2)) return;
  const bool f1 = K1::IsFlat(C1, b1 - a1);
  const bool f2 = K2::IsFlat(C2, b2 - a2);
  const double m1 = (a1 + b1) / 2;
  const double m2 = (a2 + b2) / 2;
  // With both pieces still curved, each is halved and the four combinations are followed. The box
  // test at the start of each call discards the pairs that lie apart.
  if (!f1 && !f2) {
    typename K1::Curve l1, r1;
    typename K2::Curve l2, r2;
    K1::Split(C1, l1, r1);
    K2::Split(C2, l2, r2);
    CurvesRecursive<K1, K2>(l1, l2, a1, m1, a2, m2, aExcludes, aResult, aDepth + 1, aBudget);
    CurvesRecursive<K1, K2>(r1, l2, m1, b1, a2, m2, aExcludes, aResult, aDepth + 1, aBudget);
    CurvesRecursive<K1, K2>(l1, r2, a1, m1, m2, b2, aExcludes, aResult, aDepth + 1, aBudget);
    CurvesRecursive<K1, K2>(r1, r2, m1, b1, m2, b2, aExcludes, aResult, aDepth + 1, aBudget);
    return;
  }
  // Only the piece that is still curved is halved. Splitting the flat one too would double the
  // calls without making its chord any better.
  if (!f1) {
    typename K1::Curve l1, r1;
    K1::Split(C1, l1, r1);
    CurvesRecursive<K1, K2>(l1, C2, a1, m1, a2, b2, aExcludes, aResult, aDepth + 1, aBudget);
    CurvesRecursive<K1, K2>(r1, C2, m1, b1, a2, b2, aExcludes, aResult, aDepth + 1, aBudget);
    return;
  }
  if (!f2) {
    typename K2::Curve l2, r2;
    K2::Split(C2, l2, r2);
    CurvesRecursive<K1, K2>(C1, l2, a1, b1, a2, m2, aExcludes, aResult, aDepth + 1, aBudget);
    CurvesRecursive<K1, K2>(C1, r2, a1, b1, m2, b2, aExcludes, aResult, aDepth + 1, aBudget);
    return;
  }
  const TCoordinatePoint& s1 = K1::Start(C1);
  const TCoordinatePoint& e1 = K1::End(C1);
  const TCoordinatePoint& s2 = K2::Start(C2);
  const TCoordinatePoint& e2 = K2::End(C2);
  const TLineDouble k1{s1, e1};
  const TLineDouble k2{s2, e2};
  const bool start1 = SameValueStrict(a1, 0), end1 = SameValueStrict(b1, 1);
  const bool start2 = SameValueStrict(a2, 0), end2 = SameValueStrict(b2, 1);
  const bool atEnd1 = start1 || end1;
  const bool atEnd2 = start2 || end2;
  // Handles an end of curve 1, where t1 is exactly 0 or 1. Against an end piece of curve 2 the two
  // end points must be equal, which gives exact parameters on both sides. Against an inner piece
  // the point need only lie on the chord, and the middle of that piece's range is reported for
  // curve 2.
  auto endOfCurve1 = [&](const TCoordinatePoint& p, double t1) {
    if (start2 && p.IsEqual(s2)) aResult.AddMatch(t1, 0, p);
    if (end2 && p.IsEqual(e2)) aResult.AddMatch(t1, 1, p);
    if (!atEnd2 && OnSegment(p, k2)) aResult.AddMatch(t1, m2, p);
  };
  if (start1) endOfCurve1(s1, 0);
  if (end1) endOfCurve1(e1, 1);
  // The mirrored case, with an end of curve 2 on an inner piece of curve 1. End pieces of curve 1
  // are left out because end against end has been tested just above.
  if (!atEnd1) {
    if (start2 && OnSegment(s2, k1)) aResult.AddMatch(m1, 0, s2);
    if (end2 && OnSegment(e2, k1)) aResult.AddMatch(m1, 1, e2);
  }
  TCoordinatePoint cross;
  // This can find a point already reported by the end tests. The collector for curve pairs takes
  // duplicates, and Consolidate merges them afterwards.
  if (TIntersecting::IntersectingLines(k1, k2, aExcludes, cross)) aResult.AddMatch(m1, m2, cross);
}

// The entry rules shared by the three curve pairings. aSameCurveEndMatch
// tells whether two identical curves give the match (1, 1) at their end.
template <class K1, class K2>
void CurvesSearch(const typename K1::Curve& aBezier1, const typename K2::Curve& aBezier2,
                  const TCoordinateList* aExcludes, TIntersectingBeziers& aResult, bool aReversedIsNone,
                  bool aSameCurveGivesEnd, bool aShortCurvesMeetingGiveEnd, bool aSameCurve, bool aReversed,
                  double aLength1, double aLength2) {
  if (!IsFinite(aBezier1) || !IsFinite(aBezier2)) return;
  bool onlyHeadOrTail = false;
  if (K1::Straight(aBezier1) && K2::Straight(aBezier2)) {
    const TCoordinatePoint& p0 = K1::Start(aBezier1);
    const TCoordinatePoint& pn = K1::End(aBezier1);
    const TCoordinatePoint& q0 = K2::Start(aBezier2);
    const TCoordinatePoint& qn = K2::End(aBezier2);
    // Two straight curves with the same ends give no match, whichever way they run. This comes
    // before the rule for identical curves, so the match (1, 1) is given only to identical curves
    // that are not both straight.
    if ((p0.IsEqual(q0) && pn.IsEqual(qn)) || (p0.IsEqual(qn) && pn.IsEqual(q0))) return;
    // Only curves lying along one line meet in a run of spurious interior
    // hits; two straight curves that cross keep their crossing.
    onlyHeadOrTail = PointsCollinear(p0, pn, q0) && PointsCollinear(p0, pn, qn);
  }
  // The same path run backwards overlaps along its whole length, so it has no single crossing to
  // report.
  if (aReversedIsNone && aReversed) return;
  const TCoordinatePoint& pn = K1::End(aBezier1);
  // Searching two identical curves would find contact in piece after piece, so one match at the
  // end takes the place of the search. Two curves shorter than 0.1 whose ends meet are treated
  // alike when the caller allows it. The lengths are read only under that flag, so callers that
  // leave it off can pass 0.
  if (aSameCurveGivesEnd && (aSameCurve || (aShortCurvesMeetingGiveEnd && TIntersecting::SamePointEx(pn, K2::End(aBezier2)) &&
                                            aLength1 < 0.1 && aLength2 < 0.1))) {
    aResult.AddMatch(1, 1, pn);
  } else {
    int64_t budget = kMaxSearchPieces;
    CurvesRecursive<K1, K2>(aBezier1, aBezier2, 0, 1, 0, 1, aExcludes, aResult, 0, budget);
  }
  aResult.Consolidate(onlyHeadOrTail);
  aResult.Exclude(aExcludes);
}

// Each visit offers the nearer end of its piece as a crossing and then halves the piece. Nothing
// is pruned: ranges go from 1 down to 1/8192, so every search makes 16,383 visits whatever the
// circle. The piece ends are passed in separately so that this code needs no knowledge of the
// curve type.
template <class Curve, class PointAt, class SplitFn>
void CircleRecursive(const Curve& aCurve, const TCoordinatePoint& aStart, const TCoordinatePoint& aEnd, double ta,
                     double tb, const TCoordinatePoint& aMid, double aRadius, TIntersectingData& aData,
                     PointAt aPointAt, SplitFn aSplit) {
  auto offer = [&](double t, double aDeviation, const TCoordinatePoint& p) {
    // Every match within 5 units of the offer is the same crossing: the
    // best of them and the offer stays, once, in the place of the first.
    int kept = -1;
    // The index advances only when a record stays in place. A removal shifts the next record into
    // the same index, and stepping on would skip it.
    for (int i = 0; i < aData.NumberOfMatches;) {
      TIntersectingCircleMatch& m = aData.Match[static_cast<size_t>(i)];
      if (CoordinateDistance(m.Point, p) > 5) {
        ++i;
        continue;
      }
      // A better offer may overwrite several nearby records. They then lie on the same point, and
      // the lines below fold them into the first.
      if (m.Deviation > aDeviation) m = {t, aDeviation, p};
      if (kept < 0) {
        kept = i++;
        continue;
      }
      TIntersectingCircleMatch& first = aData.Match[static_cast<size_t>(kept)];
      if (m.Deviation < first.Deviation) first = m;
      std::copy(aData.Match.begin() + i + 1, aData.Match.begin() + aData.NumberOfMatches, aData.Match.begin() + i);
      --aData.NumberOfMatches;
    }
    // Room for four crossings; a further separate one is dropped. Because offers within 5 units
    // are merged, two real crossings closer together than that count as one.
    if (kept < 0 && aData.NumberOfMatches < 4) aData.Match[static_cast<size_t>(aData.NumberOfMatches++)] = {t, aDeviation, p};
    // Only the first two records are put in order of T. Callers cannot rely on an order for the
    // third and fourth.
    if (aData.NumberOfMatches >= 2 && aData.Match[0].T > aData.Match[1].T) std::swap(aData.Match[0], aData.Match[1]);
  };
  const double e0 = std::abs(CoordinateDistance(aMid, aStart) - aRadius);
  const double en = std::abs(CoordinateDistance(aMid, aEnd) - aRadius);
  // The deviation is how far the end lies from the circle line, and it must be below 3. A curve
  // that passes the circle at less than that without touching it can therefore be reported. With
  // equal deviations neither end is offered here, and the halves bring in the point between them.
  if (e0 < en && e0 < 3)
    offer(ta, e0, aStart);
  else if (en < e0 && en < 3)
    offer(tb, en, aEnd);
  // The last split is made at a range of 1/4096, whose half is about 1.2e-4. At 1/8192 the half is
  // about 6.1e-5 and the recursion ends.
  if ((tb - ta) / 2 >= 1e-4) {
    Curve left, right;
    aSplit(aCurve, left, right);
    const double mid = (ta + tb) / 2;
    // The end of the left half is the point shared by both halves, so computing it once keeps them
    // joined.
    const TCoordinatePoint m = aPointAt(left, 1.0);
    CircleRecursive(left, aStart, m, ta, mid, aMid, aRadius, aData, aPointAt, aSplit);
    CircleRecursive(right, m, aEnd, mid, tb, aMid, aRadius, aData, aPointAt, aSplit);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Match records and collectors

bool TIntersectingMatchLineBezier::IsEqual(const TIntersectingMatchLineBezier& aOther) const {
  return SameValueTol(CrossT, aOther.CrossT, 0.01) && TIntersecting::SamePoint(CrossPoint, aOther.CrossPoint, 0.01);
}

bool TIntersectingMatchBeziers::IsEqual(const TIntersectingMatchBeziers& aOther) const {
  return SameValueTol(CrossT1, aOther.CrossT1, 0.01) && SameValueTol(CrossT2, aOther.CrossT2, 0.01) &&
         TIntersecting::SamePoint(CrossPoint, aOther.CrossPoint, 0.01);
}

// Uses the tolerances of the duplicate test in AddMatch, so it answers whether a new match would
// be merged.
bool TIntersectingLineBezier::Exists(double aCrossT, const TCoordinatePoint& aCrossPoint) const {
  for (const TIntersectingMatchLineBezier& m : Match)
    if (SameValueTol(m.CrossT, aCrossT, 0.01) && TIntersecting::SamePointEx(m.CrossPoint, aCrossPoint)) return true;
  return false;
}

// Keeps the matches ascending by CrossT and stops growing at three. The insertion by position
// relies on that order being intact on entry.
void TIntersectingLineBezier::AddMatch(double aCrossT, const TCoordinatePoint& aCrossPoint) {
  const TIntersectingMatchLineBezier added{aCrossPoint, aCrossT};
  // The same crossing found again by a neighbouring piece: of the two, the
  // one nearer the curve end on its side stays. Checked at every count, so
  // duplicates cannot take the places of real crossings.
  for (TIntersectingMatchLineBezier& m : Match) {
    if (SameValueTol(m.CrossT, aCrossT, 0.01) && TIntersecting::SamePointEx(m.CrossPoint, aCrossPoint)) {
      // In the first half of the curve the smaller T wins, in the second half the larger. With
      // 0.012 stored, 0.004 replaces it, since false differs from true. With 0.99 stored, 0.996
      // replaces it, since true differs from false.
      if ((aCrossT > 0.5) != (m.CrossT > aCrossT)) {
        m = added;
        // The replacement has a slightly different T and may have moved past a neighbour, so the
        // order is restored.
        std::stable_sort(Match.begin(), Match.end(),
                         [](const auto& a, const auto& b) { return a.CrossT < b.CrossT; });
      }
      return;
    }
  }
  switch (Match.size()) {
    case 0:
      Match.push_back(added);
      break;
    case 1:
      if (aCrossT < Match[0].CrossT)
        Match.insert(Match.begin(), added);
      else
        Match.push_back(added);
      break;
    case 2:
      if (aCrossT < Match[0].CrossT)
        Match.insert(Match.begin(), added);
      else if (aCrossT > Match[1].CrossT)
        Match.push_back(added);
      else
        Match.insert(Match.begin() + 1, added);
      break;
    default:
      // With three held, a newcomer counts only when it lies outside their range, and then it
      // takes the place of the outermost one. Given 0.2, 0.5 and 0.8, a match at 0.1 replaces 0.2,
      // while one at 0.6 is dropped.
      if (aCrossT < Match.front().CrossT)
        Match.front() = added;
      else if (aCrossT > Match.back().CrossT)
        Match.back() = added;
      break;
  }
}

void TIntersectingLineBezier::Exclude(const TCoordinateList* aExcludes) {
  if (aExcludes == nullptr) return;
  for (const TCoordinatePoint& p : *aExcludes)
    std::erase_if(Match, [&](const TIntersectingMatchLineBezier& m) { return TIntersecting::SamePointEx(m.CrossPoint, p); });
}

void TIntersectingLineBezier::Consolidate(bool aOnlyHeadOrTail) {
  // This return comes before the head-or-tail filter, so a lone interior match survives even when
  // only ends are wanted.
  if (Match.size() < 2) return;
  if (aOnlyHeadOrTail)
    std::erase_if(Match, [](const TIntersectingMatchLineBezier& m) {
      return !SameValueStrict(m.CrossT, 0) && !SameValueStrict(m.CrossT, 1);
    });
  if (Match.size() < 2) return;
  std::stable_sort(Match.begin(), Match.end(),
                   [](const auto& a, const auto& b) { return CompareDouble(a.CrossT, b.CrossT) < 0; });
  // Walks from the back so that an erase does not disturb the indices still to be visited. Of two
  // neighbours less than 0.5 apart the one nearer its curve end stays: 0 wins over 0.004, and 1
  // wins over 0.996.
  for (int i = static_cast<int>(Match.size()) - 2; i >= 0; --i) {
    const size_t k = static_cast<size_t>(i);
    if (k + 1 >= Match.size()) continue;
    if (CoordinateDistance(Match[k].CrossPoint, Match[k + 1].CrossPoint) < 0.5)
      Match.erase(Match.begin() + static_cast<std::ptrdiff_t>(Match[k].CrossT < 0.5 ? k + 1 : k));
  }
}

void TIntersectingBeziers::AddMatch(double aCrossT1, double aCrossT2, const TCoordinatePoint& aCrossPoint) {
  // Stores every find without a duplicate check or a limit on the count. The score is the product
  // of both parameters, so repeated finds of one crossing get nearly equal scores and sort next to
  // each other in Consolidate.
  Match.push_back({aCrossPoint, aCrossT1, aCrossT2, aCrossT1 * aCrossT2});
}

bool TIntersectingBeziers::Exists(double aCrossT1, double aCrossT2, const TCoordinatePoint& aCrossPoint) const {
  for (const TIntersectingMatchBeziers& m : Match)
    if (SameValueTol(m.CrossT1, aCrossT1, 0.01) && SameValueTol(m.CrossT2, aCrossT2, 0.01) &&
        TIntersecting::SamePointEx(m.CrossPoint, aCrossPoint))
      return true;
  return false;
}

void TIntersectingBeziers::Exclude(const TCoordinateList* aExcludes) {
  if (aExcludes == nullptr) return;
  for (const TCoordinatePoint& p : *aExcludes)
    std::erase_if(Match, [&](const TIntersectingMatchBeziers& m) { return TIntersecting::SamePointEx(m.CrossPoint, p); });
}

void TIntersectingBeziers::Consolidate(bool aOnlyHeadOrTail) {
  // A match stays when at least one of the curves is at an end. Unlike the line collector, this
  // filter also applies to a single match, so the list can become empty.
  if (aOnlyHeadOrTail)
    std::erase_if(Match, [](const TIntersectingMatchBeziers& m) {
      auto atEnd = [](double t) { return SameValueStrict(t, 0) || SameValueStrict(t, 1); };
      return !atEnd(m.CrossT1) && !atEnd(m.CrossT2);
    });
  if (Match.size() < 2) return;
  std::stable_sort(Match.begin(), Match.end(),
                   [](const auto& a, const auto& b) { return CompareDouble(a.Score, b.Score) < 0; });
  for (int i = static_cast<int>(Match.size()) - 2; i >= 0; --i) {
    const size_t k = static_cast<size_t>(i);
    if (k + 1 >= Match.size()) continue;
    // The distance is checked because different crossings can share a score: (0.2, 0.6) and (0.3,
    // 0.4) both give 0.12. The limit 0.25 is 0.5 times 0.5, the middle of both curves. Below it
    // the smaller score stays, otherwise the larger.
    if (CoordinateDistance(Match[k].CrossPoint, Match[k + 1].CrossPoint) < 0.5)
      Match.erase(Match.begin() + static_cast<std::ptrdiff_t>(Match[k].Score < 0.25 ? k + 1 : k));
  }
}

// ---------------------------------------------------------------------------
// Comparisons

bool TIntersecting::SameValueEx(double aValue1, double aValue2) { return SameValueTol(aValue1, aValue2, 0.001); }

bool TIntersecting::SameAngle(double aDeg1, double aDeg2) {
  // Joins the two sides of the seam at 180 degrees. For -179.9995 and 179.9998 the first becomes
  // 180.0005, which leaves a difference of 0.0007 and counts as the same. Angles outside -180 to
  // 180 are not brought into range first.
  if (aDeg1 < -179 && aDeg2 > 179) aDeg1 += 360;
  if (aDeg2 < -179 && aDeg1 > 179) aDeg2 += 360;
  return SameValueTol(aDeg1, aDeg2, 0.001);
}

bool TIntersecting::SamePoint(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2, double aMargin) {
  // Strict and per axis, so the accepted area is a square, and a margin of 0 matches nothing, not
  // even the same point.
  return std::abs(aPoint1.X - aPoint2.X) < aMargin && std::abs(aPoint1.Y - aPoint2.Y) < aMargin;
}

bool TIntersecting::SamePointEx(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
  return SamePoint(aPoint1, aPoint2, 0.001);
}

bool TIntersecting::SamePointIntersecting(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
  return aPoint1.IsEqual(aPoint2);
}

bool TIntersecting::SameRoundedValue(double aValue1, double aValue2) {
  return RoundToInt64(aValue1) == RoundToInt64(aValue2);
}

bool TIntersecting::SameRoundedPoint(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
  return SameRoundedValue(aPoint1.X, aPoint2.X) && SameRoundedValue(aPoint1.Y, aPoint2.Y);
}

// The bounds are compared with a tolerance. In the exclusive form a value of 1e-13 counts as equal
// to a minimum of 0 and is rejected, which keeps curve ends out of the lists of extremes.
bool TIntersecting::ValueBetween(double aValue, double aMin, double aMax, bool aIncludeMinAndMax) {
  const int lo = CompareValueDefault(aMin, aValue);
  const int hi = CompareValueDefault(aValue, aMax);
  if (aIncludeMinAndMax) return lo <= 0 && hi <= 0;
  return lo < 0 && hi < 0;
}

// ---------------------------------------------------------------------------
// Distances and lines

double TIntersecting::DistanceBetweenPoints(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
  return std::hypot(aPoint2.X - aPoint1.X, aPoint2.Y - aPoint1.Y);
}

double TIntersecting::DistanceBetweenPoints(const TPoint& aPoint1, const TPoint& aPoint2) {
  // Converting to double before the subtraction keeps integer coordinates that lie far apart from
  // overflowing.
  return std::hypot(double(aPoint2.X) - aPoint1.X, double(aPoint2.Y) - aPoint1.Y);
}

double TIntersecting::MaxHorVerDistanceBetweenPoints(const TCoordinatePoint& aPoint1,
                                                     const TCoordinatePoint& aPoint2) {
  return std::max(std::abs(aPoint1.X - aPoint2.X), std::abs(aPoint1.Y - aPoint2.Y));
}

double TIntersecting::LineLength(const TLineDouble& TheLine) { return DistanceBetweenPoints(TheLine[0], TheLine[1]); }

// Distance to the segment: the point is projected on the line and t tells where the foot falls.
// For the segment (0, 0) to (10, 0) and the point (13, 4), t is 1.3, so the distance is taken to
// the far end and is 5. A segment of no length counts as its first point, which also avoids a
// division by zero.
double TIntersecting::DistancePointToLineEx(const TCoordinatePoint& aPoint, const TLineDouble& aLine) {
  const TCoordinatePoint& a = aLine[0];
  const TCoordinatePoint& b = aLine[1];
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  if (SameValueStrict(dx, 0) && SameValueStrict(dy, 0)) return std::hypot(aPoint.X - a.X, aPoint.Y - a.Y);
  const double t = ((aPoint.X - a.X) * dx + (aPoint.Y - a.Y) * dy) / (dx * dx + dy * dy);
  if (t <= 0) return std::hypot(aPoint.X - a.X, aPoint.Y - a.Y);
  if (t >= 1) return std::hypot(aPoint.X - b.X, aPoint.Y - b.Y);
  return std::hypot(aPoint.X - (a.X + t * dx), aPoint.Y - (a.Y + t * dy));
}

// Measures to the infinite line, unlike DistancePointToLineEx. A vertical line has no slope, so
// its distance is the horizontal offset.
double TIntersecting::DistancePointToLine(const TCoordinatePoint& ThePoint, const TLineDouble& TheLine) {
  double slope = 0, intercept = 0;
  bool vertical = false;
  LineSlopeIntercept(MakeDoubleRect(TheLine[0].X, TheLine[0].Y, TheLine[1].X, TheLine[1].Y), slope, intercept,
                     vertical);
  if (vertical) return std::abs(ThePoint.X - TheLine[0].X);
  return std::abs(slope * ThePoint.X - ThePoint.Y + intercept) / std::sqrt(slope * slope + 1);
}

double TIntersecting::DistancePointToLine(const TCoordinatePoint& aLinePoint, double aLineAngle,
                                          const TCoordinatePoint& aPoint) {
  return DistanceBetweenPoints(aPoint, ClosestPointOnLine(aLinePoint, aLineAngle, aPoint));
}

// Crosses the line with a perpendicular through the point. The foot may lie beyond the ends of
// aLine. When aLine has no length, the point itself comes back.
TCoordinatePoint TIntersecting::ClosestPointOnLine(const TLineDouble& aLine, const TCoordinatePoint& aPoint) {
  const TLineDouble perpendicular{
      aPoint, {aPoint.X + (aLine[1].Y - aLine[0].Y), aPoint.Y + (aLine[0].X - aLine[1].X)}};
  TCoordinatePoint cross;
  if (IntersectingFullLines(aLine, perpendicular, cross)) return cross;
  return aPoint;
}

TCoordinatePoint TIntersecting::ClosestPointOnLine(const TCoordinatePoint& aLinePoint, double aLineAngle,
                                                   const TCoordinatePoint& aPoint) {
  // The angle is given in degrees. A second point one unit along that direction is enough to
  // define the line.
  const double a = aLineAngle * std::numbers::pi / 180;
  return ClosestPointOnLine(TLineDouble{aLinePoint, {aLinePoint.X + std::cos(a), aLinePoint.Y + std::sin(a)}},
                            aPoint);
}

// Works on infinite lines, with t as the position along line1. For (0, 0) to (10, 0) against (4,
// -1) to (4, 1), d is 20 and t is 8 / 20, which gives (4, 0). Coinciding lines return true with
// the first point of line2. Parallel lines return false, but TheCrossPoint is written even then.
bool TIntersecting::IntersectingFullLines(const TLineDouble& line1, const TLineDouble& line2,
                                          TCoordinatePoint& TheCrossPoint, bool& SameLine) {
  const double x1 = line1[0].X, y1 = line1[0].Y, x2 = line1[1].X, y2 = line1[1].Y;
  const double x3 = line2[0].X, y3 = line2[0].Y, x4 = line2[1].X, y4 = line2[1].Y;
  auto onLine1 = [&](double x, double y) { return SameValueStrict((x2 - x1) * (y - y1) - (x - x1) * (y2 - y1), 0); };
  SameLine = onLine1(x3, y3) && onLine1(x4, y4);
  const double d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
  if (SameValueStrict(d, 0)) {
    if (SameLine) {
      TheCrossPoint = line2[0];
      return true;
    }
    TheCrossPoint = line2[1];
    return false;
  }
  const double t = ((y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3)) / d;
  TheCrossPoint = {x1 + t * (x2 - x1), y1 + t * (y2 - y1)};
  return true;
}

bool TIntersecting::IntersectingFullLines(const TLineDouble& line1, const TLineDouble& line2,
                                          TCoordinatePoint& TheCrossPoint) {
  bool sameLine = false;
  return IntersectingFullLines(line1, line2, TheCrossPoint, sameLine);
}

bool TIntersecting::IntersectingLines(const TLineDouble& aLine1, const TLineDouble& aLine2,
                                      const TCoordinateList* aExcludes, TCoordinatePoint& aCrossPoint) {
  // A shared end is the preferred answer and is returned exactly, without computed rounding.
  // Excluded ends are passed over, so segments joined at an excluded point can still report
  // another contact.
  for (const TCoordinatePoint& p : aLine1) {
    if (Excluded(aExcludes, p)) continue;
    for (const TCoordinatePoint& q : aLine2) {
      if (p.IsEqual(q) && !Excluded(aExcludes, q)) {
        aCrossPoint = p;
        return true;
      }
    }
  }
  const TDoubleRect box1 = MakeBoundingBox(aLine1[0], aLine1[1]);
  const TDoubleRect box2 = MakeBoundingBox(aLine2[0], aLine2[1]);
  if (!DoubleRectsIntersect(box1, box2)) return false;
  TCoordinatePoint cross;
  bool sameLine = false;
  if (!IntersectingFullLines(aLine1, aLine2, cross, sameLine)) return false;
  if (!sameLine) {
    // The crossing belongs to the infinite lines, so it must also lie in the box of each segment.
    // The margin is needed because the box of a horizontal or vertical segment has no thickness
    // and a rounded crossing could fall just beside it.
    if (!PointInRectMargin(box1, cross, 1e-4) || !PointInRectMargin(box2, cross, 1e-4)) return false;
    if (Excluded(aExcludes, cross)) return false;
    aCrossPoint = cross;
    return true;
  }
  // Overlapping collinear segments: the common part along the axis on which
  // segment 1 is not degenerate.
  const bool alongY = std::abs(aLine1[0].X - aLine1[1].X) < 0.001;
  auto coord = [alongY](const TCoordinatePoint& p) { return alongY ? p.Y : p.X; };
  auto ordered = [&](const TLineDouble& l) {
    return coord(l[0]) <= coord(l[1]) ? l : TLineDouble{l[1], l[0]};
  };
  const TLineDouble s1 = ordered(aLine1);
  const TLineDouble s2 = ordered(aLine2);
  // Once both segments ascend, the common part runs from the later start to the earlier end. For 0
  // to 10 and 6 to 14 that is 6 to 10, so 6 is reported, or 10 when 6 is excluded.
  const TCoordinatePoint start = coord(s2[0]) > coord(s1[0]) ? s2[0] : s1[0];
  const TCoordinatePoint end = coord(s2[1]) < coord(s1[1]) ? s2[1] : s1[1];
  // Segments that merely touch have a common part of no length. Their shared end was handled by
  // the first loop, so if it was excluded there nothing is left to report.
  if (!(coord(end) > coord(start))) return false;
  if (!Excluded(aExcludes, start)) {
    aCrossPoint = start;
    return true;
  }
  if (!Excluded(aExcludes, end)) {
    aCrossPoint = end;
    return true;
  }
  return false;
}

TCoordinatePoint TIntersecting::PointBetween(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
  return {(aPoint1.X + aPoint2.X) / 2, (aPoint1.Y + aPoint2.Y) / 2};
}

TCoordinatePoint TIntersecting::PointBetweenEx(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2,
                                               double aT) {
  // aT is not limited: 0 gives the first point, 1 the second, and values outside that range extend
  // the line.
  return {(1 - aT) * aPoint1.X + aT * aPoint2.X, (1 - aT) * aPoint1.Y + aT * aPoint2.Y};
}

TCoordinatePoint TIntersecting::PointExtended(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
  // Mirrors the first point through the second: (0, 0) and (3, 1) give (6, 2).
  return {2 * aPoint2.X - aPoint1.X, 2 * aPoint2.Y - aPoint1.Y};
}

TCoordinatePoint TIntersecting::RoundPoint(const TCoordinatePoint& aPoint) {
  return {double(RoundToInt64(aPoint.X)), double(RoundToInt64(aPoint.Y))};
}

// ---------------------------------------------------------------------------
// Boxes and point tests

TDoubleRect TIntersecting::MakeBoundingBox(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
  // Top holds the smaller Y and Bottom the larger. The overlap and containment tests depend on
  // this order.
  return {std::min(aPoint1.X, aPoint2.X), std::min(aPoint1.Y, aPoint2.Y), std::max(aPoint1.X, aPoint2.X),
          std::max(aPoint1.Y, aPoint2.Y)};
}

TDoubleRect TIntersecting::MakeBoundingBoxFromSinglePoint(const TCoordinatePoint& aPoint) {
  return {aPoint.X, aPoint.Y, aPoint.X, aPoint.Y};
}

TDoubleRect TIntersecting::MergeBoundingBoxes(const TDoubleRect& aBB1, const TDoubleRect& aBB2) {
  return {std::min(aBB1.Left, aBB2.Left), std::min(aBB1.Top, aBB2.Top), std::max(aBB1.Right, aBB2.Right),
          std::max(aBB1.Bottom, aBB2.Bottom)};
}

TDoubleRect TIntersecting::MergeBoundingBoxAndPoint(const TDoubleRect& aBB, const TCoordinatePoint& aPoint) {
  return {std::min(aBB.Left, aPoint.X), std::min(aBB.Top, aPoint.Y), std::max(aBB.Right, aPoint.X),
          std::max(aBB.Bottom, aPoint.Y)};
}

TDoubleRect TIntersecting::BoundingBoxAddMargin(const TDoubleRect& aRect, double aMargin) {
  return {aRect.Left - aMargin, aRect.Top - aMargin, aRect.Right + aMargin, aRect.Bottom + aMargin};
}

TDoubleRect TIntersecting::BezierGlyfBoundingBox(const TBezierQuadratic& TheBezier) {
  return MergeBoundingBoxAndPoint(MakeBoundingBox(TheBezier.PointA, TheBezier.PointB), TheBezier.PointC);
}

TDoubleRect TIntersecting::BezierCubicGlyfBoundingBox(const TBezierCubic& TheBezier) {
  return MergeBoundingBoxes(MakeBoundingBox(TheBezier.PointA, TheBezier.PointB),
                            MakeBoundingBox(TheBezier.PointC, TheBezier.PointD));
}

TDoubleRect TIntersecting::MakeBoundingBoxFromQuadratic(const TBezierQuadratic& aBezier) {
  // A curve can leave the box of its ends only when the control point lies outside it, so the
  // extremes are solved just for that case. With the points (0, 0), (5, 10) and (10, 0) the turn
  // is at T 0.5 and the box reaches Y 5, while the control box reaches 10.
  TDoubleRect box = MakeBoundingBox(aBezier.PointA, aBezier.PointC);
  if (!PointInRect(box, aBezier.PointB)) {
    TExtremes extremes;
    CalcExtremesQuadratic(extremes, aBezier);
    for (double t : extremes) box = MergeBoundingBoxAndPoint(box, QuadraticPointAt(aBezier, t));
  }
  return box;
}

TDoubleRect TIntersecting::MakeBoundingBoxFromCubic(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2,
                                                    const TCoordinatePoint& aPoint3,
                                                    const TCoordinatePoint& aPoint4) {
  TDoubleRect box = MakeBoundingBox(aPoint1, aPoint4);
  // As for the quadratic, but either of the two inner points can pull the curve out of the box of
  // its ends.
  if (!PointInRect(box, aPoint2) || !PointInRect(box, aPoint3)) {
    TExtremes extremes;
    CalcExtremesCubic(extremes, aPoint1, aPoint2, aPoint3, aPoint4);
    for (double t : extremes)
      box = MergeBoundingBoxAndPoint(box, CubicBezierPoint(aPoint1, aPoint2, aPoint3, aPoint4, t));
  }
  return box;
}

bool TIntersecting::OverlappingBoundingBoxesReal(const TDoubleRect& aBB1, const TDoubleRect& aBB2) {
  // Boxes that only touch overlap. The test looks for a gap, so NaN edges also count as
  // overlapping, which is one reason the searches refuse input that is not finite.
  return !(aBB2.Left > aBB1.Right || aBB1.Left > aBB2.Right || aBB2.Top > aBB1.Bottom || aBB1.Top > aBB2.Bottom);
}

bool TIntersecting::OverlappingBoundingBoxes(const TBezierQuadratic& TheBezier1, const TBezierQuadratic& TheBezier2) {
  return OverlappingBoundingBoxesReal(BoundingBoxAddMargin(BezierGlyfBoundingBox(TheBezier1), 1e-5),
                                      BoundingBoxAddMargin(BezierGlyfBoundingBox(TheBezier2), 1e-5));
}

bool TIntersecting::OverlappingBoundingBoxesCubic(const TBezierCubic& TheBezier1, const TBezierCubic& TheBezier2) {
  return OverlappingBoundingBoxesReal(BoundingBoxAddMargin(BezierCubicGlyfBoundingBox(TheBezier1), 1e-5),
                                      BoundingBoxAddMargin(BezierCubicGlyfBoundingBox(TheBezier2), 1e-5));
}

bool TIntersecting::OverlappingBoundingBoxesQuadraticCubic(const TBezierQuadratic& TheBezier1,
                                                           const TBezierCubic& TheBezier2) {
  return OverlappingBoundingBoxesReal(BoundingBoxAddMargin(BezierGlyfBoundingBox(TheBezier1), 1e-5),
                                      BoundingBoxAddMargin(BezierCubicGlyfBoundingBox(TheBezier2), 1e-5));
}

bool TIntersecting::OverlappingBoundingBoxAndLine(const TBezierQuadratic& TheBezier, const TLineDouble& TheLineDouble) {
  return BoxAndLineOverlap(BoundingBoxAddMargin(BezierGlyfBoundingBox(TheBezier), 1e-5), TheLineDouble);
}

bool TIntersecting::OverlappingBoundingBoxBezierCubicAndLine(const TBezierCubic& TheBezier,
                                                             const TLineDouble& TheLineDouble) {
  return BoxAndLineOverlap(BoundingBoxAddMargin(BezierCubicGlyfBoundingBox(TheBezier), 0.001), TheLineDouble);
}

bool TIntersecting::PointInRect(const TDoubleRect& TheRect, const TCoordinatePoint& ThePoint) {
  return TheRect.Left <= ThePoint.X && ThePoint.X <= TheRect.Right && TheRect.Top <= ThePoint.Y &&
         ThePoint.Y <= TheRect.Bottom;
}

bool TIntersecting::PointInRectMargin(const TDoubleRect& TheRect, const TCoordinatePoint& ThePoint, double Margin) {
  // Edges given in reverse are put in order first. PointInRect would reject every point for such a
  // rectangle, and the margin would shrink it instead of growing it.
  const TDoubleRect ordered{std::min(TheRect.Left, TheRect.Right), std::min(TheRect.Top, TheRect.Bottom),
                            std::max(TheRect.Left, TheRect.Right), std::max(TheRect.Top, TheRect.Bottom)};
  return PointInRect(BoundingBoxAddMargin(ordered, Margin), ThePoint);
}

bool TIntersecting::PointOnBoundingRect(const TDoubleRect& aRect, const TCoordinatePoint& aPoint, double aMargin) {
  // Each edge is tested as an endless line, so a point far above the rectangle still counts when
  // its X is that of the left or right edge.
  return std::abs(aPoint.X - aRect.Left) <= aMargin || std::abs(aPoint.X - aRect.Right) <= aMargin ||
         std::abs(aPoint.Y - aRect.Top) <= aMargin || std::abs(aPoint.Y - aRect.Bottom) <= aMargin;
}

TCoordinatePoint TIntersecting::ForcePointInBoundingBox(const TDoubleRect& aBB, const TCoordinatePoint& aPoint) {
  // The bounds are ordered because std::clamp has undefined behaviour when the lower one exceeds
  // the upper.
  return {std::clamp(aPoint.X, std::min(aBB.Left, aBB.Right), std::max(aBB.Left, aBB.Right)),
          std::clamp(aPoint.Y, std::min(aBB.Top, aBB.Bottom), std::max(aBB.Top, aBB.Bottom))};
}

// ---------------------------------------------------------------------------
// Curves

void TIntersecting::SubDivideBezier(const TBezierQuadratic& TheBezier, TBezierQuadratic& TheBezierLeft,
                                    TBezierQuadratic& TheBezierRight) {
  // Both halves take the same middle point from the split, so no gap opens between neighbouring
  // pieces where a crossing could be missed.
  const TQuadraticSplitPoints s = QuadraticSplit(TheBezier, 0.5);
  TheBezierLeft = {s[0], s[1], s[2]};
  TheBezierRight = {s[2], s[3], s[4]};
}

void TIntersecting::SubDivideBezierCubic(const TBezierCubic& TheBezier, TBezierCubic& TheBezierLeft,
                                         TBezierCubic& TheBezierRight) {
  const TCubicSplitPoints s = CubicSplit(TheBezier, 0.5);
  TheBezierLeft = {s[0], s[1], s[2], s[3]};
  TheBezierRight = {s[3], s[4], s[5], s[6]};
}

bool TIntersecting::QuadraticLeftHalfIsLine(const TQuadraticSplitPoints& s) {
  // A half is a line when its control point falls on one of its ends. A control point on the chord
  // but away from the ends is not recognised here.
  return SamePointEx(s[1], s[0]) || SamePointEx(s[1], s[2]);
}

bool TIntersecting::QuadraticRightHalfIsLine(const TQuadraticSplitPoints& s) {
  return SamePointEx(s[3], s[2]) || SamePointEx(s[3], s[4]);
}

bool TIntersecting::CubicLeftHalfIsLine(const TCubicSplitPoints& s) {
  // Each inner point must fall on one of the two ends, though they need not choose the same one.
  return (SamePointEx(s[1], s[0]) || SamePointEx(s[1], s[3])) && (SamePointEx(s[2], s[0]) || SamePointEx(s[2], s[3]));
}

bool TIntersecting::CubicRightHalfIsLine(const TCubicSplitPoints& s) {
  return (SamePointEx(s[4], s[3]) || SamePointEx(s[4], s[6])) && (SamePointEx(s[5], s[3]) || SamePointEx(s[5], s[6]));
}

bool TIntersecting::Flat(const TBezierQuadratic& TheBezier, double aTDiff) {
  // The limit on the range applies even to a perfectly straight curve and forces seven halvings,
  // down to 1/128. Without it a straight piece would stop at once and every crossing would be
  // reported at T 0.5.
  if (aTDiff > 0.01) return false;
  // The distance is to the chord as a segment. A control point in line with the chord but past its
  // ends is therefore not flat, which matters because such a curve doubles back.
  return DistancePointToLineEx(TheBezier.PointB, TLineDouble{TheBezier.PointA, TheBezier.PointC}) < 1e-4;
}

bool TIntersecting::FlatCubic(const TBezierCubic& c, double aTDiff) {
  if (aTDiff > 0.01) return false;
  const double polygon = DistanceBetweenPoints(c.PointA, c.PointB) + DistanceBetweenPoints(c.PointB, c.PointC) +
                         DistanceBetweenPoints(c.PointC, c.PointD);
  // A piece whose control polygon is this short is accepted whatever its shape. Longer pieces must
  // first reach a range of 1e-4, which takes 14 halvings from the whole curve.
  if (polygon < 0.01) return true;
  if (aTDiff > 1e-4) return false;
  // Sums how far each inner control point is from the middle of its neighbours, doubled, on both
  // axes. Control points evenly spaced on a line give 0.
  const double bend = std::abs(c.PointA.X + c.PointC.X - 2 * c.PointB.X) +
                      std::abs(c.PointB.X + c.PointD.X - 2 * c.PointC.X) +
                      std::abs(c.PointA.Y + c.PointC.Y - 2 * c.PointB.Y) +
                      std::abs(c.PointB.Y + c.PointD.Y - 2 * c.PointC.Y);
  return bend < 0.05;
}

void TIntersecting::CalcExtremesQuadratic(TExtremes& vExtremes, const TBezierQuadratic& aBezier) {
  // Finds the T where one coordinate stops rising or falling. The values 0, 10, 0 give d = -20 and
  // T = -10 / -20 = 0.5. Evenly spaced values make d vanish and have no turning point. Results are
  // appended, and a T found on both axes appears twice.
  auto axis = [&](double c0, double c1, double c2) {
    if (SameValueLoose(c0, c1) && SameValueLoose(c0, c2)) return;
    const double d = c0 - 2 * c1 + c2;
    if (std::abs(d) <= 1e-12) return;
    const double t = (c0 - c1) / d;
    if (ValueBetween(t, 0, 1, false)) vExtremes.push_back(t);
  };
  axis(aBezier.PointA.X, aBezier.PointB.X, aBezier.PointC.X);
  axis(aBezier.PointA.Y, aBezier.PointB.Y, aBezier.PointC.Y);
  std::sort(vExtremes.begin(), vExtremes.end());
}

void TIntersecting::CalcExtremesCubic(TExtremes& vExtremes, const TCoordinatePoint& aPoint1,
                                      const TCoordinatePoint& aPoint2, const TCoordinatePoint& aPoint3,
                                      const TCoordinatePoint& aPoint4) {
  auto axis = [&](double c0, double c1, double c2, double c3) {
    if (SameValueTol(c0, c1, 0.01) && SameValueTol(c0, c2, 0.01) && SameValueTol(c0, c3, 0.01)) return;
    // These are the coefficients of the derivative, whose roots are the turning points. The values
    // 0, 10, -10, 0 give 180, -180 and 30, with roots near 0.211 and 0.789. An equation without
    // solution leaves the list of roots empty.
    const double a = 3 * (-c0 + 3 * c1 - 3 * c2 + c3);
    const double b = 6 * (c0 - 2 * c1 + c2);
    const double c = 3 * (c1 - c0);
    TSolutions roots;
    SolveQuadraticEquation(a, b, c, roots);
    for (double t : roots)
      if (ValueBetween(t, 0, 1, false)) vExtremes.push_back(t);
  };
  axis(aPoint1.X, aPoint2.X, aPoint3.X, aPoint4.X);
  axis(aPoint1.Y, aPoint2.Y, aPoint3.Y, aPoint4.Y);
  std::sort(vExtremes.begin(), vExtremes.end());
}

bool TIntersecting::SolveQuadraticEquation(double a, double b, double c, TSolutions& aSolutions) {
  aSolutions.clear();
  if (std::abs(a) <= 1e-12) {
    if (std::abs(b) <= 1e-12) return false;
    aSolutions.push_back(-c / b);
    return true;
  }
  const double h = b / 2;
  const double D = h * h - a * c;
  if (D < 0) return false;
  // The sign is chosen so that two numbers of like sign are added, which avoids the loss of digits
  // when h and the root nearly cancel. For 180, -180, 30 h is -90 and q about 141.96, so q / a
  // gives 0.789 and c / q gives 0.211. The roots are not sorted, and a double root appears twice.
  const double q = h >= 0 ? -(h + std::sqrt(D)) : -(h - std::sqrt(D));
  aSolutions.push_back(q / a);
  // q is 0 only when h and D are both 0. The single root 0 is then already stored, and the
  // division must be skipped.
  if (q != 0) aSolutions.push_back(c / q);
  return true;
}

bool TIntersecting::SolveCubicEquation(double a, double b, double c, double d, TSolutions& aSolutions) {
  aSolutions.clear();
  // std::pow returns NaN for a negative base with a fractional exponent, so the sign is taken out
  // first.
  auto cubeRoot = [](double x) { return x < 0 ? -std::pow(-x, 1.0 / 3) : std::pow(x, 1.0 / 3); };
  if (GreaterValue(std::abs(a), 1e-4)) {
    // Dividing by a and shifting by s removes the squared term, leaving u^3 + p u + q. The sign of
    // D then decides the number of real roots: one when positive, three when negative, and a
    // repeated root when it is 0. The limit on a keeps this division from blowing up.
    const double b1 = b / a, c1 = c / a, d1 = d / a;
    const double p = c1 - b1 * b1 / 3;
    const double q = b1 * (2 * b1 * b1 - 9 * c1) / 27 + d1;
    const double D = q * q + 4 * p * p * p / 27;
    const double s = -b1 / 3;
    if (SameValueStrict(D, 0)) {
      // The repeated root is stored once. For t^3 - 3t + 2, p is -3, q is 2 and u is -1, which
      // gives -2 and the double root 1.
      const double u = SameValueStrict(q, 0) ? 0 : cubeRoot(-q / 2);
      aSolutions.push_back(2 * u + s);
      aSolutions.push_back(-u + s);
    } else if (D > 0) {
      aSolutions.push_back(cubeRoot((-q + std::sqrt(D)) / 2) + cubeRoot((-q - std::sqrt(D)) / 2) + s);
    } else {
      // D can be negative only with a negative p, so both square roots are real. Rounding may push
      // the cosine slightly past 1, where std::acos would return NaN, hence the clamp. For t^3 - t
      // the angles 30, 150 and 270 degrees give 1, -1 and 0.
      const double r = 2 * std::sqrt(-p / 3);
      const double phi = std::acos(std::clamp(-(q / 2) * std::sqrt(-27 / (p * p * p)), -1.0, 1.0)) / 3;
      for (int k = 0; k < 3; ++k) aSolutions.push_back(r * std::cos(phi + k * 2 * std::numbers::pi / 3) + s);
    }
    return !aSolutions.empty();
  }
  // b t^2 + c t + d. Only a vanishing b makes the equation linear; a
  // negative b is a quadratic like any other.
  if (SameValueStrict(b, 0)) {
    if (SameValueStrict(c, 0)) return false;
    aSolutions.push_back(-d / c);
    return true;
  }
  const double D = c * c - 4 * b * d;
  if (SameValueStrict(D, 0)) {
    aSolutions.push_back(-c / (2 * b));
  } else if (D > 0) {
    // The form without cancellation: q = -(c + sign(c) sqrt(D)) / 2.
    const double q = -(c + (c >= 0 ? 1 : -1) * std::sqrt(D)) / 2;
    const double r1 = q / b;
    const double r2 = q != 0 ? d / q : -r1;
    // The two roots are ascending in this branch only; the cubic branches promise no order.
    aSolutions.push_back(std::min(r1, r2));
    aSolutions.push_back(std::max(r1, r2));
  }
  return !aSolutions.empty();
}

TNearestPointOnLineResult TIntersecting::FindNearestPointOnLine(
    const TLineDouble& TheLineDouble, const TCoordinatePoint& aPoint, double aMargin,
    const TNearestPointOnLineResult& aNearestPointOnLineResult) {
  TCoordinatePoint foot;
  const TCoordinatePoint& a = TheLineDouble[0];
  const TCoordinatePoint& b = TheLineDouble[1];
  if (a.IsEqual(b)) {
    // A line of no length is its point: the foot is not the tested position.
    foot = a;
  } else {
    // The foot is found on the infinite line through a perpendicular at the tested point. Whenever
    // nothing suitable is found, the result passed in is returned, so a caller can carry the best
    // find from line to line.
    const TLineDouble perpendicular{aPoint, {aPoint.X + (a.Y - b.Y), aPoint.Y + (b.X - a.X)}};
    if (!IntersectingFullLines(TheLineDouble, perpendicular, foot)) return aNearestPointOnLineResult;
  }
  // A negative margin means no limit. Otherwise the point must lie in the segment's box grown by
  // the margin, so a foot slightly past an end is accepted: for (0, 0) to (10, 0), margin 3 and
  // point (12, 1), the foot is (12, 0) at distance 1.
  if (aMargin >= 0 && !PointInRect(BoundingBoxAddMargin(MakeBoundingBox(a, b), aMargin), aPoint))
    return aNearestPointOnLineResult;
  const double distance = DistanceBetweenPoints(aPoint, foot);
  if (aMargin >= distance || aMargin < 0) return {true, foot, distance};
  return aNearestPointOnLineResult;
}

TNearestPointOnBezierQuadraticResult TIntersecting::FindNearestPointOnBezierMargin(
    const TBezierQuadratic& TheBezier, const TCoordinatePoint& aPoint, double /*TStart*/, double /*TEnd*/,
    double aMargin, const TNearestPointOnBezierQuadraticResult& aNearestPointOnBezierQuadraticResult) {
  TNearestPointOnBezierQuadraticResult result = aNearestPointOnBezierQuadraticResult;
  // A result held from an earlier curve stays unless this one comes nearer;
  // a fresh record has no distance to beat.
  if (!result.Found) result.Distance = 9999;
  // The margin is inclusive, but a tie with the held result changes nothing. A negative margin
  // accepts nothing here, whereas the line and cubic versions read it as no limit.
  auto consider = [&](const TCoordinatePoint& p, double t) {
    const double distance = DistanceBetweenPoints(p, aPoint);
    if (distance <= aMargin && distance < result.Distance) result = {true, p, t, distance};
  };
  const TLineDouble chord{TheBezier.PointA, TheBezier.PointC};
  // With the control point within 0.5 of the chord the curve is treated as the chord. T is then
  // 0.5 wherever the foot falls, so only the point and distance describe the place. If the chord
  // gives nothing, the full solution below still runs.
  if (FindNearestPointOnLine(chord, TheBezier.PointB, 0.5, {}).Found) {
    const TNearestPointOnLineResult onChord = FindNearestPointOnLine(chord, aPoint, aMargin, {});
    if (onChord.Found) {
      consider(onChord.PointOnCurve, 0.5);
      return result;
    }
  }
  const TCoordinatePoint A{TheBezier.PointA.X - 2 * TheBezier.PointB.X + TheBezier.PointC.X,
                           TheBezier.PointA.Y - 2 * TheBezier.PointB.Y + TheBezier.PointC.Y};
  const TCoordinatePoint B = TheBezier.PointB.Subtract(TheBezier.PointA);
  const TCoordinatePoint C = TheBezier.PointA.Subtract(aPoint);
  TSolutions roots;
  // With A, B and C the offset from the point to the curve is A t^2 + 2 B t + C. It is nearest
  // where it is perpendicular to the direction A t + B, and multiplying the two out gives these
  // four coefficients.
  SolveCubicEquation(Dot(A, A), 3 * Dot(B, A), 2 * Dot(B, B) + Dot(C, A), Dot(C, B), roots);
  for (double root : roots) {
    if (!std::isfinite(root)) continue;
    // Roots outside the curve are moved to its ends. The distance to the extended curve grows in
    // both directions, so when an end is nearest there is a root beyond it, and the clamp covers
    // that case without a separate test.
    const double t = std::clamp(root, 0.0, 1.0);
    consider(QuadraticPointAt(TheBezier, t), t);
  }
  return result;
}

TNearestPointOnBezierQuadraticResult TIntersecting::FindNearestPointOnBezier(
    const TBezierQuadratic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
    const TNearestPointOnBezierQuadraticResult& aNearestPointOnBezierQuadraticResult) {
  return FindNearestPointOnBezierMargin(TheBezier, aPoint, TStart, TEnd, 3.0, aNearestPointOnBezierQuadraticResult);
}

TNearestPointOnBezierCubicResult TIntersecting::FindNearestPointOnBezierCubicMargin(
    const TBezierCubic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd, double aMargin,
    const TNearestPointOnBezierCubicResult& aNearestPointOnBezierCubicResult) {
  const TNearestPointOnBezierCubicResult& given = aNearestPointOnBezierCubicResult;
  // The curve lies inside its control box, so a point outside the grown box is farther away than
  // the margin and needs no sampling.
  if (aMargin >= 0 && !PointInRect(BoundingBoxAddMargin(BezierCubicGlyfBoundingBox(TheBezier), aMargin), aPoint))
    return given;
  const double step = (TEnd - TStart) / 40;
  TNearestPointOnBezierCubicResult best;
  best.Found = true;
  best.T = TStart;
  best.PointOnCurve = CubicPointAt(TheBezier, TStart);
  best.Distance = DistanceBetweenPoints(best.PointOnCurve, aPoint);
  if (step > 0 && std::isfinite(step)) {
    double t = TStart + step;
    // The test on t guards the end of the range. The count ends the loop even if the step is too
    // small to change t.
    for (int i = 1; i <= 41 && t <= TEnd; ++i, t += step) {
      const TCoordinatePoint p = CubicPointAt(TheBezier, t);
      const double distance = DistanceBetweenPoints(p, aPoint);
      if (distance < best.Distance) best = {true, p, t, distance};
    }
    // Samples again around the best position, one step to either side, which makes the next step
    // at most a twentieth of this one. Starting from 0 to 1 the steps are 0.025, 0.00125 and
    // 0.0000625, where it stops. Passing best along means the refinement can never return
    // something farther away.
    if (step > 1e-4)
      best = FindNearestPointOnBezierCubicMargin(TheBezier, aPoint, std::max(0.0, best.T - step),
                                                 std::min(1.0, best.T + step), aMargin, best);
  }
  // The margin is exclusive here. A result held from an earlier curve is replaced only by a nearer
  // one.
  if ((aMargin > best.Distance || aMargin < 0) && (!given.Found || given.Distance > best.Distance)) return best;
  return given;
}

TNearestPointOnBezierCubicResult TIntersecting::FindNearestPointOnBezierCubic(
    const TBezierCubic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
    const TNearestPointOnBezierCubicResult& aNearestPointOnBezierCubicResult) {
  return FindNearestPointOnBezierCubicMargin(TheBezier, aPoint, TStart, TEnd, 3.0, aNearestPointOnBezierCubicResult);
}

// ---------------------------------------------------------------------------
// Guidelines and outline tests

TLineDouble TIntersecting::GetDiagonalGuidelineSegment(const TDoubleRect& vRect, const TLineDouble& TheLineD) {
  double slope = 0, intercept = 0;
  bool vertical = false;
  LineSlopeIntercept(MakeDoubleRect(TheLineD[0].X, TheLineD[0].Y, TheLineD[1].X, TheLineD[1].Y), slope, intercept,
                     vertical);
  if (vertical) return {TCoordinatePoint{TheLineD[0].X, vRect.Bottom}, TCoordinatePoint{TheLineD[0].X, vRect.Top}};
  // A steep line is cut at the bottom and top, a shallow one at the left and right, so neither
  // coordinate runs far out of proportion. Slope 2 through the origin with edges at 0 and 100
  // gives X 50 at the bottom and 0 at the top. The division is sound because the slope exceeds 1
  // in size here.
  if (std::abs(slope) > 1)
    return {TCoordinatePoint{(vRect.Bottom - intercept) / slope, vRect.Bottom},
            TCoordinatePoint{(vRect.Top - intercept) / slope, vRect.Top}};
  return {TCoordinatePoint{vRect.Left, slope * vRect.Left + intercept},
          TCoordinatePoint{vRect.Right, slope * vRect.Right + intercept}};
}

bool TIntersecting::SegmentInRect(const TLineDouble& aLine, const TDoubleRect& aRect, TLineDouble& aSegment) {
  // The edges act as full lines, and their order decides the result. A line that is not vertical
  // is cut by the left and right edges. A vertical one beside them is parallel to both and falls
  // through to the top and bottom.
  const std::array<TLineDouble, 4> edges = {
      TLineDouble{TCoordinatePoint{aRect.Left, aRect.Top}, TCoordinatePoint{aRect.Left, aRect.Bottom}},
      TLineDouble{TCoordinatePoint{aRect.Right, aRect.Top}, TCoordinatePoint{aRect.Right, aRect.Bottom}},
      TLineDouble{TCoordinatePoint{aRect.Left, aRect.Top}, TCoordinatePoint{aRect.Right, aRect.Top}},
      TLineDouble{TCoordinatePoint{aRect.Left, aRect.Bottom}, TCoordinatePoint{aRect.Right, aRect.Bottom}}};
  size_t first = 0;
  for (; first < 3; ++first)
    if (IntersectingFullLines(aLine, edges[first], aSegment[0])) break;
  if (first == 3) return false;
  for (size_t second = first + 1; second < 4; ++second)
    if (IntersectingFullLines(aLine, edges[second], aSegment[1])) return true;
  return false;
}

bool TIntersecting::IsInflection(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2,
                                 const TCoordinatePoint& aPoint3, const TCoordinatePoint& aPoint4,
                                 const TCoordinatePoint& aPoint5) {
  // Points 1 to 3 and 3 to 5 form two curves that share point 3. Each is judged by its turn at the
  // halfway point, and opposite signs mean the bend changes direction. Turns of 0.1 or less count
  // as straight and never make an inflection.
  const double a = CoordinateTurnAngle(aPoint1, QuadraticBezierPoint(aPoint1, aPoint2, aPoint3, 0.5), aPoint3);
  const double b = CoordinateTurnAngle(aPoint3, QuadraticBezierPoint(aPoint3, aPoint4, aPoint5, 0.5), aPoint5);
  return std::abs(a) > 0.1 && std::abs(b) > 0.1 && a * b < 0;
}

bool TIntersecting::IsLocalTopOrBottomLL(const TLineDouble& line1, const TLineDouble& line2,
                                         const TCoordinatePoint& TheCrossPoint) {
  // Compares the vertical direction of both lines. Going (0, 0) to (5, 10) and then (5, 10) to
  // (10, 0) gives -10 times 10, which is negative, so the joint is a turning point. A horizontal
  // line makes the product 0 and is not counted.
  return TheCrossPoint.IsEqual(line1[1]) && (line1[0].Y - line1[1].Y) * (line2[0].Y - line2[1].Y) < 0;
}

bool TIntersecting::IsRedundantOnBetweenOffs(const TTrueTypePoint& aPoint1, const TTrueTypePoint& aPoint2,
                                             const TTrueTypePoint& aPoint3, const TTrueTypePoint& aPoint4,
                                             const TTrueTypePoint& aPoint5) {
  if (aPoint2.OnCurve || !aPoint3.OnCurve || aPoint4.OnCurve) return false;
  const TCoordinatePoint& p1 = aPoint1.Coordinate;
  const TCoordinatePoint& p2 = aPoint2.Coordinate;
  const TCoordinatePoint& p3 = aPoint3.Coordinate;
  const TCoordinatePoint& p4 = aPoint4.Coordinate;
  const TCoordinatePoint& p5 = aPoint5.Coordinate;
  // A point on the edge of its neighbours' box may mark an extreme of the outline, so it is kept
  // even if it could be derived.
  if (PointOnBoundingRect(BoundsOfFourCoordinates(p1, p2, p4, p5), p3, 0.1)) return false;
  // Written as a negated comparison so that a NaN distance also ends in false.
  if (!(DistancePointToLine(p3, TLineDouble{p2, p4}) < 1)) return false;
  const TCoordinatePoint m = PointBetween(p2, p4);
  // A neighbour off the curve means the curve starts or ends at the implied point midway between
  // the two control points, as in TrueType outlines.
  const TCoordinatePoint s = aPoint1.OnCurve ? p1 : PointBetween(p1, p2);
  const TCoordinatePoint e = aPoint5.OnCurve ? p5 : PointBetween(p4, p5);
  // Compares the halfway points of the curve with the real point 3 and with the midpoint that
  // would replace it. An end point weighs a quarter at T 0.5, so a point 1.6 units from the
  // midpoint shifts the curve by 0.4 and passes.
  const double before =
      DistanceBetweenPoints(QuadraticBezierPoint(s, p2, p3, 0.5), QuadraticBezierPoint(s, p2, m, 0.5));
  const double after =
      DistanceBetweenPoints(QuadraticBezierPoint(e, p4, p3, 0.5), QuadraticBezierPoint(e, p4, m, 0.5));
  return before < 0.5 && after < 0.5;
}

bool TIntersecting::TouchingCrossAreas(const TCrossArea& aArea1, const TCrossArea& aArea2) {
  const double d11 = CoordinateAngleTo(aArea1.Point2, aArea1.Point1);
  const double d12 = CoordinateAngleTo(aArea1.Point2, aArea1.Point3);
  const double d21 = CoordinateAngleTo(aArea2.Point2, aArea2.Point1);
  const double d22 = CoordinateAngleTo(aArea2.Point2, aArea2.Point3);
  // Two corners that share a direction run along each other there, which counts as neither a touch
  // nor a crossing.
  if (SameAngle(d11, d21) || SameAngle(d11, d22) || SameAngle(d12, d21) || SameAngle(d12, d22)) return false;
  const double lo = std::min(d11, d12);
  const double hi = std::max(d11, d12);
  const bool in1 = lo <= d21 && d21 <= hi;
  const bool in2 = lo <= d22 && d22 <= hi;
  // The arms of the second corner are on the same side of the first when both or neither lie
  // between its directions, so the paths touch without crossing. With a first corner of 0 and 90,
  // arms at 30 and 60 give true, while 30 and -120 give false.
  return in1 == in2;
}

// ---------------------------------------------------------------------------
// Crossing searches

void TIntersecting::IntersectingBezierWithDoubleLine(const TBezierQuadratic& aBezier, const TLineDouble& aLine,
                                                     const TCoordinateList* aExcludes,
                                                     TCoordinateList* /*aIntersectingPoints*/,
                                                     TIntersectingLineBezier& aIntersectingLineBezier) {
  // The list of points is neither read nor filled; matches arrive only in the collector.
  LineSearch<QuadraticKind>(aBezier, aLine, aExcludes, aIntersectingLineBezier);
}

void TIntersecting::IntersectingBezierCubicWithDoubleLine(const TBezierCubic& aBezier, const TLineDouble& aLine,
                                                          const TCoordinateList* aExcludes,
                                                          TCoordinateList* /*aIntersectingPoints*/,
                                                          TIntersectingLineBezier& aIntersectingLineBezier) {
  LineSearch<CubicKind>(aBezier, aLine, aExcludes, aIntersectingLineBezier);
}

void TIntersecting::IntersectingBeziers(const TBezierQuadratic& aBezier1, const TBezierQuadratic& aBezier2,
                                        const TCoordinateList* aExcludes, TCoordinateList* /*aIntersectingPoints*/,
                                        TIntersectingBeziers& aIntersectingBeziers) {
  // Control points are compared in order with a tolerance of 0.001 per axis. The reversed test
  // swaps the ends while the middle point stays in its place.
  const bool same = SamePointEx(aBezier1.PointA, aBezier2.PointA) && SamePointEx(aBezier1.PointB, aBezier2.PointB) &&
                    SamePointEx(aBezier1.PointC, aBezier2.PointC);
  const bool reversed = SamePointEx(aBezier1.PointA, aBezier2.PointC) &&
                        SamePointEx(aBezier1.PointB, aBezier2.PointB) && SamePointEx(aBezier1.PointC, aBezier2.PointA);
  // All three special rules apply to two quadratics: reversed gives none, identical gives the end,
  // and short curves with meeting ends give the end. This is the only pairing that needs the
  // lengths.
  CurvesSearch<QuadraticKind, QuadraticKind>(aBezier1, aBezier2, aExcludes, aIntersectingBeziers, true, true, true,
                                             same, reversed, aBezier1.Length(), aBezier2.Length());
}

void TIntersecting::IntersectingBeziersCubic(const TBezierCubic& aBezier1, const TBezierCubic& aBezier2,
                                             const TCoordinateList* aExcludes,
                                             TCoordinateList* /*aIntersectingPoints*/,
                                             TIntersectingBeziers& aIntersectingBeziers) {
  const bool same = SamePointEx(aBezier1.PointA, aBezier2.PointA) && SamePointEx(aBezier1.PointB, aBezier2.PointB) &&
                    SamePointEx(aBezier1.PointC, aBezier2.PointC) && SamePointEx(aBezier1.PointD, aBezier2.PointD);
  const bool reversed = SamePointEx(aBezier1.PointA, aBezier2.PointD) &&
                        SamePointEx(aBezier1.PointB, aBezier2.PointC) &&
                        SamePointEx(aBezier1.PointC, aBezier2.PointB) && SamePointEx(aBezier1.PointD, aBezier2.PointA);
  // The rule for short curves is off for cubics, so the lengths are not read.
  CurvesSearch<CubicKind, CubicKind>(aBezier1, aBezier2, aExcludes, aIntersectingBeziers, true, true, false, same,
                                     reversed, 0, 0);
}

void TIntersecting::IntersectingBezierQuadraticCubic(const TBezierQuadratic& aBezier1, const TBezierCubic& aBezier2,
                                                     const TCoordinateList* aExcludes,
                                                     TCoordinateList* /*aIntersectingPoints*/,
                                                     TIntersectingBeziers& aIntersectingBeziers) {
  // The control points of the two kinds cannot be matched one to one, so no test for identical or
  // reversed curves is made. A quadratic and a cubic along the same path are searched in full,
  // with the piece budget as the bound.
  CurvesSearch<QuadraticKind, CubicKind>(aBezier1, aBezier2, aExcludes, aIntersectingBeziers, false, false, false,
                                         false, false, 0, 0);
}

TIntersectingData TIntersecting::IntersectingBezierWithCircle(const TBezierQuadratic& TheBezier,
                                                              const TCoordinatePoint& aCircleMid,
                                                              double aCircleRadius) {
  TIntersectingData data;
  // Input that is not finite returns the record without any matches added.
  if (!IsFinite(TheBezier) || !IsFinite(aCircleMid) || !std::isfinite(aCircleRadius)) return data;
  CircleRecursive(TheBezier, TheBezier.PointA, TheBezier.PointC, 0.0, 1.0, aCircleMid, aCircleRadius, data,
                  QuadraticPointAt, SubDivideBezier);
  return data;
}

TIntersectingData TIntersecting::IntersectingBezierCubicWithCircle(const TBezierCubic& TheBezier,
                                                                   const TCoordinatePoint& aCircleMid,
                                                                   double aCircleRadius) {
  TIntersectingData data;
  if (!IsFinite(TheBezier) || !IsFinite(aCircleMid) || !std::isfinite(aCircleRadius)) return data;
  CircleRecursive(TheBezier, TheBezier.PointA, TheBezier.PointD, 0.0, 1.0, aCircleMid, aCircleRadius, data,
                  CubicPointAt, SubDivideBezierCubic);
  return data;
}

}  // namespace qm
