#pragma once
// A growable list of plain points: crossing and touching points of the
// intersection searches, probe results of the outline checks.
#include <vector>

#include "fontdata/fontdata.geometry.h"

namespace qm {

class TCoordinateList {
 public:
  using const_iterator = std::vector<TCoordinatePoint>::const_iterator;

  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Index checked; raises EListError.
  const TCoordinatePoint& Items(int aIndex) const;
  const TCoordinatePoint& operator[](int aIndex) const { return Items(aIndex); }
  void SetItems(int aIndex, const TCoordinatePoint& aPoint);
  const_iterator begin() const { return fItems.begin(); }
  const_iterator end() const { return fItems.end(); }
  const std::vector<TCoordinatePoint>& Points() const { return fItems; }

  int Add(const TCoordinatePoint& aCoordinate);
  void Delete(int aIndex);
  void Clear() { fItems.clear(); }
  // Bit-for-bit equality of both Doubles (0.0 and -0.0 differ); -1 when absent.
  int IndexOf(const TCoordinatePoint& aCoordinate) const;

  // Appends unless a point with exactly the same bits is stored.
  void AddCoordinateUnique(const TCoordinatePoint& aCoordinate);
  // Appends unless the last point lies within 0.1 on both axes.
  void AddCoordinateSpecial(const TCoordinatePoint& aCoordinate);
  // Some point equal within 1e-7 on both axes.
  bool HasEqual(const TCoordinatePoint& aCoordinate) const;

  // Length of the closed polyline through the points.
  double PointLength() const;
  // Appends to aPoints about aCount points spaced evenly along the closed
  // polyline, starting with the first point.
  void AddPointsByLength(TCoordinateList& aPoints, int aCount) const;

  // The extreme queries sort the list as a side effect; (0, 0) when empty.
  TCoordinatePoint PointMostLeft();
  TCoordinatePoint PointMostRight();
  TCoordinatePoint PointMostTop();
  // Midpoint of the two leftmost points: the centre of the leftmost stem when
  // the list holds the crossings of a horizontal line with an outline.
  TCoordinatePoint PointCenterLeft();
  void RemoveLastIfEqualToFirst();
  // By X, ties by Y, ascending; SortVertical by Y, ties by X.
  void SortHorizontal();
  void SortVertical();

 private:
  std::vector<TCoordinatePoint> fItems;
};

}  // namespace qm
