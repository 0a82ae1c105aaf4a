/*
 * Checks two small containers by exact values: a list of points that can filter, measure, resample
 * and sort, and an integer raster with a frame around its cells. Some list queries sort the list
 * they are asked of, so the checks after them depend on the order of the calls. The raster test
 * keeps one object and widens its permissions step by step, so its reads depend on the settings
 * made before them.
 */
#include "geometry/coordinatelist.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/utils.exceptions.h"
#include "geometry/dynamicintegerarrayunit.h"

using namespace qm;

namespace {
TCoordinateList Of(std::initializer_list<TCoordinatePoint> aPoints) {
  TCoordinateList list;
  for (const TCoordinatePoint& p : aPoints) list.Add(p);
  return list;
}
}  // namespace

TEST(CoordinateList, UniqueSpecialAndEqual) {
  TCoordinateList list;
  list.AddCoordinateUnique({1, 2});
  list.AddCoordinateUnique({1, 2});
  list.AddCoordinateUnique({0, 0});
  list.AddCoordinateUnique({0, -0.0});  // bit for bit another point
  list.AddCoordinateUnique({1, 2 + 1e-9});
  // Five adds leave four points: the exact repeat of (1, 2) is dropped, while -0.0 and a
  // difference of 1e-9 count as new. HasEqual below is looser and accepts 5e-8 but not 2e-7.
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.IndexOf({0, -0.0}), 2);
  EXPECT_TRUE(list.HasEqual({1 + 5e-8, 2}));
  EXPECT_FALSE(list.HasEqual({1 + 2e-7, 2}));

  TCoordinateList special;
  // The closeness test is per axis: the offsets 0.1 and 0.05 pass, though the straight distance is
  // about 0.112.
  special.AddCoordinateSpecial({10.1, 9.95});
  special.AddCoordinateSpecial({10, 10});  // within 0.1 of the last: dropped
  EXPECT_EQ(special.Count(), 1);
  special.Clear();
  special.AddCoordinateSpecial({10.11, 10});
  special.AddCoordinateSpecial({10, 10});  // 0.11 away: added
  special.AddCoordinateSpecial({10.11, 10});  // equal to an earlier, not the last
  EXPECT_EQ(special.Count(), 3);
  EXPECT_THROW(special.Items(3), EListError);
  special.Delete(0);
  EXPECT_EQ(special[0], (TCoordinatePoint{10, 10}));
}

TEST(CoordinateList, LengthAndResampling) {
  const TCoordinateList square = Of({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_DOUBLE_EQ(square.PointLength(), 40);
  EXPECT_EQ(Of({{3, 3}}).PointLength(), 0);
  EXPECT_EQ(TCoordinateList().PointLength(), 0);

  TCoordinateList four;
  // The length of 40 includes the closing edge, so four parts are 10 long and the start comes back
  // as the fifth sample. With eight parts of 5, sample 7 lies at 35, halfway down the closing
  // edge, at (0, 5).
  square.AddPointsByLength(four, 4);
  ASSERT_EQ(four.Count(), 5);
  const TCoordinatePoint expected[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(four[i].IsEqual(expected[i])) << i;
  TCoordinateList eight;
  square.AddPointsByLength(eight, 8);
  ASSERT_EQ(eight.Count(), 9);
  EXPECT_TRUE(eight[1].IsEqual({5, 0}));
  EXPECT_TRUE(eight[7].IsEqual({0, 5}));
  TCoordinateList none;
  square.AddPointsByLength(none, 0);
  TCoordinateList().AddPointsByLength(none, 5);
  EXPECT_TRUE(none.IsEmpty());
  // Zero-length edges add no samples.
  TCoordinateList doubled;
  // The length is 0 + 4 + 4 with the closing edge, so two parts of 4 give samples at 0, 4 and 8.
  Of({{0, 0}, {0, 0}, {4, 0}}).AddPointsByLength(doubled, 2);
  EXPECT_EQ(doubled.Count(), 3);
  // An infinite length gives the first point only (the step never moved the
  // target on, and samples were added without end).
  for (const double wild : {std::numeric_limits<double>::infinity(), 1e308}) {
    // 1e308 is finite, but the second edge spans 2e308 in X, beyond the largest double, so this
    // length is infinite too.
    TCoordinateList first;
    Of({{0, 0}, {wild, 0}, {-wild, wild}}).AddPointsByLength(first, 4);
    ASSERT_EQ(first.Count(), 1);
    EXPECT_TRUE(first[0].IsEqual({0, 0}));
  }
}

TEST(CoordinateList, ExtremesAndSorting) {
  TCoordinateList crossings = Of({{30, 7}, {10, 7}, {90, 7}, {70, 7}});
  // The midpoint of the two leftmost points: (10 + 30) / 2 = 20.
  EXPECT_EQ(crossings.PointCenterLeft(), (TCoordinatePoint{20, 7}));
  EXPECT_EQ(crossings[0], (TCoordinatePoint{10, 7}));  // sorted as a side effect
  EXPECT_EQ(crossings.PointMostRight(), (TCoordinatePoint{90, 7}));
  EXPECT_EQ(Of({{4, 4}}).PointCenterLeft(), (TCoordinatePoint{4, 4}));
  EXPECT_EQ(TCoordinateList().PointMostLeft(), (TCoordinatePoint{}));

  TCoordinateList points = Of({{5, 1}, {5, -1}, {2, 9}, {7, 3}});
  EXPECT_EQ(points.PointMostLeft(), (TCoordinatePoint{2, 9}));
  EXPECT_EQ(points.PointMostTop(), (TCoordinatePoint{2, 9}));
  points.SortHorizontal();
  EXPECT_EQ(points[1], (TCoordinatePoint{5, -1}));  // ties by Y
  EXPECT_EQ(points[2], (TCoordinatePoint{5, 1}));
  points.SortVertical();
  EXPECT_EQ(points[0], (TCoordinatePoint{5, -1}));
  EXPECT_EQ(points[3], (TCoordinatePoint{2, 9}));

  TCoordinateList ring = Of({{0, 0}, {5, 5}, {0.1, -0.1}});
  // (0.1, -0.1) is close enough to (0, 0) to count as the repeated start. The second call finds
  // (5, 5) last and leaves it.
  ring.RemoveLastIfEqualToFirst();
  EXPECT_EQ(ring.Count(), 2);
  ring.RemoveLastIfEqualToFirst();
  EXPECT_EQ(ring.Count(), 2);
}

TEST(DynamicIntegerArray, FrameAndOutsideReads) {
  TDynamicIntegerArray raster(3, 4, 1);
  EXPECT_EQ(raster.Rows(), 3);
  EXPECT_EQ(raster.Columns(), 4);
  EXPECT_EQ(raster.GetValue(2, 3), 1);
  raster.SetValue(2, 3, 9);
  EXPECT_EQ(raster.GetValue(2, 3), 9);
  EXPECT_EQ(raster.OutOfBoundingValue(), 0);
  // Without permission a cell outside is an error, not a stray access.
  EXPECT_THROW(raster.GetValue(3, 0), EListError);
  EXPECT_THROW(raster.SetValue(0, -1, 5), EListError);

  raster.SetOutOfBoundingValue(7);
  raster.SetAllowOneBorderAroundActualArray(true);
  EXPECT_EQ(raster.GetValue(1, 4), 7);
  // A write to the frame is accepted but not kept: the read after it still gives the outside value
  // 7.
  raster.SetValue(1, 4, 5);
  EXPECT_EQ(raster.GetValue(1, 4), 7);
  EXPECT_EQ(raster.GetValue(-1, 9), 7);  // the frame row, whatever the column
  EXPECT_THROW(raster.GetValue(-2, 0), EListError);
  raster.SetAllowOutOfBoundingBox(true);
  EXPECT_EQ(raster.GetValue(-1, 0), 7);
  EXPECT_EQ(raster.GetValue(3, 2), 7);
  EXPECT_EQ(raster.GetValue(-2, 0), 7);
  EXPECT_EQ(raster.GetValue(0, 0), 1);

  EXPECT_THROW(TDynamicIntegerArray(-1, 2, 0), EArgumentException);
  TDynamicIntegerArray empty(0, 0, 5);
  EXPECT_EQ(empty.Rows(), 0);
}
