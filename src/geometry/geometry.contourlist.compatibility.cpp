/*
 * Compares every contour of one outline with every contour of the other and keeps the results in
 * an n by n table. The diagonal entry of a contour yields its start point and direction advice.
 * Its off-diagonal entries are weighed against the diagonal ones to find contours that fit better
 * crosswise. The advice is written into aContours itself, while three flags gather what was found
 * anywhere so that one kind can be returned at the end.
 */
#include "geometry/geometry.contourlist.compatibility.h"

#include <vector>

#include "geometry/outlinecontours.compatibility.h"
#include "geometry/outlinecontours.direction.h"

namespace qm {

TInterpolationIssuesExtended CompatibleExtended(TOutlineContours& aContours, const TOutlineContours& aOther) {
  const int n = aContours.Count();
  if (n > aOther.Count()) aOther.Items(n - 1);  // raises the list's index error
  bool swapped = false, direction = false, start = false;
  // Every pairing is needed several times: compare each pair once.
  std::vector<TComparedContours> compared(size_t(n) * size_t(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) compared[size_t(i) * n + j] = CompareEx(aContours[i], aOther[j]);
  auto C = [&](int i, int j) -> const TComparedContours& { return compared[size_t(i) * n + j]; };

  for (int i = 0; i < n; ++i) {
    TContour& P = aContours[i];
    P.RecommendedStartPoint = 0;
    P.RecommendedChangeDirection = false;
    P.RecommendedSwap = false;
    const TComparedContours& A = C(i, i);
    // Without a valid comparison to its own partner a contour keeps the reset values, because the
    // swap loop below needs A.Valid as well.
    if (A.Valid) {
      if (!A.SameDirection) {
        P.RecommendedChangeDirection = true;
        direction = true;
      }
      if (A.StartIndex != 0) {
        P.RecommendedStartPoint = A.StartIndex;
        start = true;
      }
    }
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const TComparedContours& B = C(i, j);
      if (!B.Valid || !A.Valid) continue;
      const TComparedContours& Cj = C(j, i);
      const TComparedContours& D = C(j, j);
      if (!Cj.Valid || !D.Valid) {
        P.RecommendedSwap = true;
        swapped = true;
        continue;
      }
      // Higher numbers mean a worse fit. This first test is loose: own scores 30 and 30 against
      // crossed scores 100 and 10 pass, as 120 > 110. The offset comparison then decides.
      if ((A.Score + D.Score) * 2 > B.Score + Cj.Score) {
        // All four comparisons share the same two reference points, the middle of the contour pair
        // in each outline.
        const TCoordinatePoint m1 = CoordinateMidPoint(CalcCenter(aContours[i]), CalcCenter(aContours[j]));
        const TCoordinatePoint m2 = CoordinateMidPoint(CalcCenter(aOther[i]), CalcCenter(aOther[j]));
        const double a = CompareContoursWithOffset(A, aContours[i], aOther[i], m1, m2);
        const double d = CompareContoursWithOffset(D, aContours[j], aOther[j], m1, m2);
        const double b = CompareContoursWithOffset(B, aContours[i], aOther[j], m1, m2);
        const double c = CompareContoursWithOffset(Cj, aContours[j], aOther[i], m1, m2);
        const double h = (b + c) / 2;
        // Both own pairings must be worse than the mean of the crossed ones. With a = 10, d = 4
        // and b = c = 5, d stays below h = 5 and no swap is recommended.
        if (a > h && d > h) {
          P.RecommendedSwap = true;
          swapped = true;
        }
      }
    }
  }
  using I = TLayerCompatibilityIssueExtended;
  if (swapped) return {I::lciOutlineContourSwapped};
  if (direction) return {I::lciOutlineContourDirection};
  if (start) return {I::lciOutlineContourStart};
  return {};
}

}  // namespace qm
