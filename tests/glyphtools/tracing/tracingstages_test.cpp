/*
 * Small pictures drawn as strings of '#' and '.' run through the stages that turn a bitmap into
 * outlines, and the results are compared with values that can be counted by hand. Grey values pass
 * through threshold and smoothing into a grid of 1 for dark and 0 for light; corner marking and
 * tracing turn such a grid into contours, which are then filtered, anchored and fitted, or
 * appended as pixel outlines and placed. The tests enter this path at different stages and build
 * their own data, so they share no state.
 */
#include "glyphtools/tracing/tracingstages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// '#' dark (1), '.' light (0).
TTraceGrid GridOf(const std::vector<std::string>& aRows) {
  // The first row sets the width, so no later row may be longer. An empty list gives a 0 x 0 grid
  // without touching aRows[0].
  TTraceGrid grid(int32_t(aRows.empty() ? 0 : aRows[0].size()), int32_t(aRows.size()), 0);
  for (size_t y = 0; y < aRows.size(); ++y)
    for (size_t x = 0; x < aRows[y].size(); ++x) grid.Set(int32_t(x), int32_t(y), aRows[y][x] == '#' ? 1 : 0);
  return grid;
}

std::vector<std::string> RowsOf(const TTraceGrid& aGrid) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < aGrid.Height(); ++y) {
    std::string row;
    // Only the value 1 prints as dark. A grid that still holds greys, where 0 is dark, has to go
    // through ApplySmoothFilter first.
    for (int32_t x = 0; x < aGrid.Width(); ++x) row += aGrid.Get(x, y) == 1 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TTracedContours Trace(const std::vector<std::string>& aRows) {
  TTraceGrid grid = GridOf(aRows);
  // The marking works on the same grid that the tracer then walks, so these two calls must keep
  // this order.
  MarkBoundaryCorners(grid);
  return TraceContours(grid);
}

// Twice the signed area in screen coordinates: positive runs clockwise on screen.
int64_t DoubleArea(const TTracedContour& aContour) {
  // Shoelace sum over the closed polygon; doubling keeps it a whole number. The cell (0,0), (1,0),
  // (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, one unit of area. An empty contour gives 0, since the
  // loop with the modulo never runs.
  int64_t sum = 0;
  const size_t n = aContour.Points.size();
  for (size_t i = 0; i < n; ++i) {
    const TPoint& a = aContour.Points[i];
    const TPoint& b = aContour.Points[(i + 1) % n];
    sum += int64_t(a.X) * b.Y - int64_t(b.X) * a.Y;
  }
  return sum;
}

TEST(TracingStages, BoundaryWalkShapes) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<size_t> points;       // per contour, in trace order
    std::vector<int64_t> doubleAreas;  // per contour
  };
  // The point count is the outline's length in unit steps and the doubled area is twice the
  // enclosed cells: a 3x3 block has 12 and 18. In the ring the hole is a contour of its own,
  // walked the other way, hence -2. Cells that touch only diagonally stay two contours.
  const Case cases[] = {
      {"single cell", {"#"}, {4}, {2}},
      {"single cell inside", {"...", ".#.", "..."}, {4}, {2}},
      {"2x2 block", {"##", "##"}, {8}, {8}},
      {"all black 3x3", {"###", "###", "###"}, {12}, {18}},
      {"ring", {"###", "#.#", "###"}, {12, 4}, {18, -2}},
      {"two diagonal cells", {"#.", ".#"}, {4, 4}, {2, 2}},
      {"last column only", {"..#", "..#"}, {6}, {4}},
      {"last row only", {"...", "###"}, {8}, {6}},
      {"bar and cell", {"###.", "....", "...#"}, {8, 4}, {6, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TTracedContours contours = Trace(c.rows);
    // Has to stop the test on a mismatch, because the loop below indexes the expected lists by
    // contour number.
    ASSERT_EQ(contours.size(), c.points.size());
    for (size_t i = 0; i < contours.size(); ++i) {
      EXPECT_EQ(contours[i].Points.size(), c.points[i]);
      EXPECT_EQ(DoubleArea(contours[i]), c.doubleAreas[i]);
      // Consecutive points one unit apart along an axis.
      const auto& pts = contours[i].Points;
      for (size_t k = 0; k < pts.size(); ++k) {
        const TPoint& a = pts[k];
        // The modulo also checks the step from the last point back to the first, so the contour
        // must close without repeating its start.
        const TPoint& b = pts[(k + 1) % pts.size()];
        EXPECT_EQ(std::abs(a.X - b.X) + std::abs(a.Y - b.Y), 1);
      }
    }
  }
}

TEST(TracingStages, SingleCellCorners) {
  const TTracedContours contours = Trace({"...", "..#"});
  ASSERT_EQ(contours.size(), 1u);
  // Points are cell corners, not cell indexes, so x reaches 3 in a grid three cells wide.
  // Comparing whole vectors also fixes the starting point (top left) and the direction.
  const std::vector<TPoint> expected = {{2, 1}, {3, 1}, {3, 2}, {2, 2}};
  EXPECT_EQ(contours[0].Points, expected);
}

TEST(TracingStages, BlockFitsToCornersOnly) {
  TTracedContours contours = Trace({"##", "##"});
  MarkAnchorPoints(contours);
  std::vector<TPoint> marked;
  for (size_t i = 0; i < contours[0].Points.size(); ++i)
    if (contours[0].Anchor[i]) marked.push_back(contours[0].Points[i]);
  // The trace has 8 points; the four in the middle of the sides, such as (1, 0), must stay
  // unmarked.
  const std::vector<TPoint> corners = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_EQ(marked, corners);
  TOutlineContours fitted(true);
  FitContours(contours, 0, fitted, {}, {});
  ASSERT_EQ(fitted.Count(), 1);
  ASSERT_EQ(fitted[0].Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(fitted[0][i]->OnCurve);
    // The fitted points keep the trace's order and its downward y; no flip happens at this stage.
    EXPECT_EQ(fitted[0][i]->Coordinate.X, corners[size_t(i)].X);
    EXPECT_EQ(fitted[0][i]->Coordinate.Y, corners[size_t(i)].Y);
  }
}

TEST(TracingStages, ContourWithoutMarksBecomesOnePoint) {
  TTracedContours contours = Trace({"#"});
  TOutlineContours fitted(true);
  // MarkAnchorPoints is left out on purpose here: without anchors the fit must still yield a
  // contour, made of the first traced point, (0, 0).
  FitContours(contours, 0, fitted, {}, {});
  ASSERT_EQ(fitted.Count(), 1);
  ASSERT_EQ(fitted[0].Count(), 1);
  EXPECT_TRUE(fitted[0][0]->OnCurve);
  EXPECT_EQ(fitted[0][0]->Coordinate.X, 0);
  EXPECT_EQ(fitted[0][0]->Coordinate.Y, 0);
}

TEST(TracingStages, PointCountFilter) {
  TTracedContours contours = Trace({"#..##", "...##", "#####"});
  // A lone cell (4 points) and the L shape (16 points).
  ASSERT_EQ(contours.size(), 2u);
  // The filter edits the list in place, so the second call below sees only the 16-point shape,
  // which then exceeds a maximum of 15.
  DropContoursByPointCount(contours, 6, 100000);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0].Points.size(), 16u);
  DropContoursByPointCount(contours, 6, 15);
  EXPECT_TRUE(contours.empty());
}

TEST(TracingStages, ErodeAndDilate) {
  struct Case {
    const char* name;
    int32_t steps;
    std::vector<std::string> in, out;
  };
  // Positive steps grow the dark area, negative ones shrink it. The shrink results fit one rule
  // per step: a cell ends up dark when none of its eight neighbours inside the grid is light,
  // whatever its own value. That is why an enclosed hole turns dark, and why a one-cell grid,
  // having no neighbours, does too.
  const Case cases[] = {
      {"grow a line by two", 2,
       {".......", ".......", ".......", "#######", ".......", ".......", "......."},
       {".......", "#######", "#######", "#######", "#######", "#######", "......."}},
      {"shrink removes a line", -1, {".....", "#####", "....."}, {".....", ".....", "....."}},
      {"shrink a block by one", -1,
       {".....", ".###.", ".###.", ".###.", "....."}, {".....", ".....", "..#..", ".....", "....."}},
      {"shrink by two empties a 3x3 block", -2,
       {".....", ".###.", ".###.", ".###.", "....."}, {".....", ".....", ".....", ".....", "....."}},
      {"shrink fills a one-cell hole and eats its rim", -1, {"###", "#.#", "###"}, {"...", ".#.", "..."}},
      {"shrink turns a one-cell grid dark", -1, {"."}, {"#"}},
      {"zero leaves the grid", 0, {"#.", ".#"}, {"#.", ".#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTraceGrid grid = GridOf(c.in);
    ErodeDilate(grid, c.steps);
    EXPECT_EQ(RowsOf(grid), c.out);
  }
}

TEST(TracingStages, ThresholdAndFilter) {
  // Grey values 0, 100, 128, 129, 192, 255 in one row.
  const int32_t greys[] = {0, 100, 128, 129, 192, 255};
  struct Case {
    uint8_t threshold;
    bool invert;
    const char* expected;
  };
  // The limit itself counts as dark: threshold 128 takes 0, 100 and 128 but not 129, and threshold
  // 0 still takes grey 0.
  const Case cases[] = {
      {128, false, "###..."}, {192, false, "#####."}, {0, false, "#....."},
      {255, false, "######"}, {128, true, "..####"},  // negative: dark when the grey is 128 or more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.threshold) << (c.invert ? " negative" : ""));
    TTraceGrid grid(6, 1, 0);
    // A negative is stored as 255 minus the grey, so grey 128 arrives as 127 and grey 100 as 155.
    for (int32_t x = 0; x < 6; ++x) grid.Set(x, 0, c.invert ? 255 - greys[x] : greys[x]);
    ApplyThreshold(grid, c.threshold, c.invert);
    // Needed even at radius 0: the filter reads 0 as dark and writes 1 for dark, the form RowsOf
    // expects.
    ApplySmoothFilter(grid, 0);
    EXPECT_EQ(RowsOf(grid)[0], c.expected);
  }
}

TEST(TracingStages, SmoothingFillsAndClears) {
  // Radius 1: a one-cell hole in a dark field turns dark; a lone dark cell in
  // a light field turns light.
  TTraceGrid hole(5, 5, 0);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) hole.Set(x, y, x == 2 && y == 2 ? 255 : 0);
  ApplySmoothFilter(hole, 1);
  EXPECT_EQ(hole.Get(2, 2), 1);
  // In the filter's output 0 means light, so whatever lies beyond the edge must read as 0.
  EXPECT_EQ(hole.Outside, 0);
  TTraceGrid speck(5, 5, 0);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) speck.Set(x, y, x == 2 && y == 2 ? 0 : 255);
  ApplySmoothFilter(speck, 2);
  EXPECT_EQ(RowsOf(speck), std::vector<std::string>(5, "....."));
  // The border reads as light: a dark field keeps its sides (4 of 17 weights
  // light) but loses its corners (7 of 17).
  TTraceGrid field(4, 4, 0);
  // If the weights are symmetric, these counts give 1 for a diagonal neighbour, 2 for a side
  // neighbour and 5 for the cell itself, 17 in total. A corner is still 10 of 17 dark yet turns
  // light, so a plain majority does not keep a cell dark.
  ApplySmoothFilter(field, 1);
  EXPECT_EQ(RowsOf(field), (std::vector<std::string>{".##.", "####", "####", ".##."}));
}

TEST(TracingStages, PlacementOrigins) {
  // A 2 x 1 dark block at cell (1, 1) of a 4 x 3 picture, multiplier 10.
  struct Case {
    TBitmapPositionOrigin origin;
    TBitmapPositionType type;
    double left, bottom;  // of the placed block
  };
  using O = TBitmapPositionOrigin;
  using T = TBitmapPositionType;
  // Picture box (image): 0..30 x 0..20; contour box: x 10..30, y (up) 10..20.
  const Case cases[] = {
      {O::bpoLeftTop, T::bptImage, 10, -10},      {O::bpoMidTop, T::bptImage, -5, -10},
      {O::bpoRightTop, T::bptImage, -20, -10},    {O::bpoLeftMid, T::bptImage, 10, 0},
      {O::bpoMidMid, T::bptImage, -5, 0},         {O::bpoRightMid, T::bptImage, -20, 0},
      {O::bpoLeftBottom, T::bptImage, 10, 10},    {O::bpoMidBottom, T::bptImage, -5, 10},
      {O::bpoRightBottom, T::bptImage, -20, 10},  {O::bpoLeftTop, T::bptContours, 0, -10},
      {O::bpoMidTop, T::bptContours, -10, -10},   {O::bpoRightTop, T::bptContours, -20, -10},
      {O::bpoLeftMid, T::bptContours, 0, -5},     {O::bpoMidMid, T::bptContours, -10, -5},
      {O::bpoRightMid, T::bptContours, -20, -5},  {O::bpoLeftBottom, T::bptContours, 0, 0},
      {O::bpoMidBottom, T::bptContours, -10, 0},  {O::bpoRightBottom, T::bptContours, -20, 0},
  };
  // The expected position is the block's lower left (10, 10) minus the origin point of the chosen
  // box. Image with the middle top takes (15, 20), giving (-5, -10); contours with the exact
  // middle takes (20, 15), giving (-10, -5).
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.origin) << " " << int(c.type));
    TTraceGrid grid = GridOf({"....", ".##.", "...."});
    MarkBoundaryCorners(grid);
    TOutlineContours contours(true);
    AppendPixelContours(TraceContours(grid), contours);
    const TDoubleRect before = PlaceContours(contours, 4, 3, 10, c.origin, c.type, TPoint{0, 0});
    // The returned box is already multiplied by 10 but not yet moved, and its Top is the smaller
    // y.
    EXPECT_EQ(before.Left, 10);
    EXPECT_EQ(before.Top, 10);
    EXPECT_EQ(before.Right, 30);
    EXPECT_EQ(before.Bottom, 20);
    const TDoubleRect box = contours.CalculateContourVisualBoundings();
    EXPECT_DOUBLE_EQ(box.Left, c.left);
    // Taking the smaller of the two keeps the check independent of which side the bounding box
    // calls Top.
    EXPECT_DOUBLE_EQ(std::min(box.Top, box.Bottom), c.bottom);
    EXPECT_DOUBLE_EQ(box.Right - box.Left, 20);
    EXPECT_DOUBLE_EQ(std::abs(box.Top - box.Bottom), 10);
  }
}

TEST(TracingStages, ZoomCap) {
  struct Case {
    int64_t w, h;
    double asked, used;
  };
  // A factor is lowered when the enlarged picture would be too big and otherwise passes unchanged,
  // as it does for a zero width. The results do not share one size: 10000 x 0.8 gives 8000 a side,
  // 4000 x 1.9 gives 7600.
  const Case cases[] = {
      {10000, 10000, 1.0, 0.8}, {10000, 10000, 0.5, 0.5}, {0, 100, 3.0, 3.0},
      {100, 100, 4.0, 4.0},     {4000, 4000, 3.0, 1.9},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(CappedZoomFactor(c.w, c.h, c.asked), c.used) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace qm
