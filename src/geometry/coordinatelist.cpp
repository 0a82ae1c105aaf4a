/*
 * Keeps an ordered list of points that can be read as an open sequence or as a closed outline.
 * Points are matched in three ways: bit for bit, by the point's own IsEqual, or within 0.1 on each
 * axis. Length and resampling follow the stored order and include the edge from the last point
 * back to the first. The queries for extreme points sort the list itself, so anything that depends
 * on the path order has to be done before them.
 */
#include "geometry/coordinatelist.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/utils.exceptions.h"

namespace qm {

namespace {
// Compares the stored bytes, so 0.0 and -0.0 differ, while a NaN matches one with the same bits.
bool SameBits(const TCoordinatePoint& a, const TCoordinatePoint& b) {
  return std::memcmp(&a.X, &b.X, sizeof(double)) == 0 && std::memcmp(&a.Y, &b.Y, sizeof(double)) == 0;
}

// Stable sort: an order from the comparisons alone, whatever the values.
template <class Less>
void SortPoints(std::vector<TCoordinatePoint>& aItems, Less aLess) {
  std::stable_sort(aItems.begin(), aItems.end(), aLess);
}
}  // namespace

const TCoordinatePoint& TCoordinateList::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

void TCoordinateList::SetItems(int aIndex, const TCoordinatePoint& aPoint) {
  // Called only for its index check, before anything is written.
  Items(aIndex);
  fItems[static_cast<size_t>(aIndex)] = aPoint;
}

int TCoordinateList::Add(const TCoordinatePoint& aCoordinate) {
  fItems.push_back(aCoordinate);
  return Count() - 1;
}

void TCoordinateList::Delete(int aIndex) {
  Items(aIndex);
  fItems.erase(fItems.begin() + aIndex);
}

int TCoordinateList::IndexOf(const TCoordinatePoint& aCoordinate) const {
  for (int i = 0; i < Count(); ++i)
    if (SameBits(fItems[static_cast<size_t>(i)], aCoordinate)) return i;
  return -1;
}

void TCoordinateList::AddCoordinateUnique(const TCoordinatePoint& aCoordinate) {
  if (IndexOf(aCoordinate) < 0) Add(aCoordinate);
}

void TCoordinateList::AddCoordinateSpecial(const TCoordinatePoint& aCoordinate) {
  if (!fItems.empty()) {
    const TCoordinatePoint& last = fItems.back();
    // Only the last point is compared. After (5,5) the point (5.05,5.08) is skipped and (5.2,5) is
    // added; an equal point further back does not matter.
    if (std::abs(last.X - aCoordinate.X) <= 0.1 && std::abs(last.Y - aCoordinate.Y) <= 0.1) return;
  }
  Add(aCoordinate);
}

bool TCoordinateList::HasEqual(const TCoordinatePoint& aCoordinate) const {
  for (const TCoordinatePoint& p : fItems)
    if (p.IsEqual(aCoordinate)) return true;
  return false;
}

// The closing edge counts, so two points at a distance of 5 give 10.
double TCoordinateList::PointLength() const {
  if (fItems.size() < 2) return 0;
  double result = 0;
  for (size_t i = 1; i < fItems.size(); ++i) result += CoordinateDistance(fItems[i - 1], fItems[i]);
  return result + CoordinateDistance(fItems.back(), fItems.front());
}

// Places points at equal distances along the closed outline. A square with side 10 and a count of
// 4 has a step of 10 and yields its four corners, then the first corner again at distance 40.
// RemoveLastIfEqualToFirst can take off that repeat.
void TCoordinateList::AddPointsByLength(TCoordinateList& aPoints, int aCount) const {
  if (fItems.empty() || aCount <= 0) return;
  const double step = PointLength() / aCount;
  double target = step;
  double walked = 0;
  aPoints.AddCoordinateSpecial(fItems.front());
  // An infinite length (a coordinate that is not finite, or so large that
  // the sum overflows) never moves the target on.
  if (!(step > 0) || !std::isfinite(step)) return;
  const size_t n = fItems.size();
  for (size_t i = 1; i <= n; ++i) {
    const TCoordinatePoint& a = fItems[i - 1];
    const TCoordinatePoint& b = fItems[i % n];
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Edges shorter than about 0.00001 get no points, which also avoids dividing by zero.
    if (dx * dx + dy * dy > 1e-10) {
      // One edge can take several points. With length 10 and step 4 they lie at 0.4 and 0.8 of the
      // edge, and the target 12 carries over to the next one.
      while (target - walked <= d) {
        const double f = (target - walked) / d;
        aPoints.AddCoordinateSpecial({a.X + f * dx, a.Y + f * dy});
        target += step;
      }
    }
    walked += d;
  }
}

TCoordinatePoint TCoordinateList::PointMostLeft() {
  if (fItems.empty()) return {};
  // Reorders the list for good. Among points with the same X the one with the smallest Y comes
  // first.
  SortHorizontal();
  return fItems.front();
}

TCoordinatePoint TCoordinateList::PointMostRight() {
  if (fItems.empty()) return {};
  SortHorizontal();
  return fItems.back();
}

TCoordinatePoint TCoordinateList::PointMostTop() {
  if (fItems.empty()) return {};
  SortVertical();
  // The largest Y is taken as the top; at equal Y the point with the largest X wins.
  return fItems.back();
}

TCoordinatePoint TCoordinateList::PointCenterLeft() {
  if (fItems.empty()) return {};
  SortHorizontal();
  if (fItems.size() == 1) return fItems.front();
  // The midpoint of the two leftmost points, which need not have been neighbours on the outline.
  return CoordinateMidPoint(fItems[0], fItems[1]);
}

void TCoordinateList::RemoveLastIfEqualToFirst() {
  // A single point is its own first and last and must not be removed.
  if (fItems.size() < 2) return;
  const TCoordinatePoint& first = fItems.front();
  const TCoordinatePoint& last = fItems.back();
  if (std::abs(first.X - last.X) <= 0.1 && std::abs(first.Y - last.Y) <= 0.1) fItems.pop_back();
}

void TCoordinateList::SortHorizontal() {
  SortPoints(fItems, [](const TCoordinatePoint& a, const TCoordinatePoint& b) {
    const int c = CompareDouble(a.X, b.X);
    return c != 0 ? c < 0 : CompareDouble(a.Y, b.Y) < 0;
  });
}

void TCoordinateList::SortVertical() {
  SortPoints(fItems, [](const TCoordinatePoint& a, const TCoordinatePoint& b) {
    const int c = CompareDouble(a.Y, b.Y);
    return c != 0 ? c < 0 : CompareDouble(a.X, b.X) < 0;
  });
}

}  // namespace qm
