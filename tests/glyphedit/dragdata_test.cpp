// The drag data: which snap candidate wins, the direction constraint, the
// slant of a rubber band and the angles the status texts show.
#include <gtest/gtest.h>

#include "geometry/geometry.points.h"
#include "glyphedit/glyphedit.common.h"

using namespace qm;

namespace {

TDragData Drag(TCoordinatePoint aStart, TCoordinatePoint aEnd, double aSnapDistance = 6) {
  TDragData d;
  d.InitSnapDistance(aSnapDistance);
  d.StartFrom(aStart);
  d.MoveTo(aEnd);
  return d;
}

}  // namespace

TEST(DragData, SnapCandidates) {
  const TLineDouble line{TCoordinatePoint{0, 0}, TCoordinatePoint{100, 0}};
  {  // equal snap distances: the source nearer the drag end wins
    TDragData d = Drag({0, 0}, {50, 50});
    TTrueTypePoint far({0, 0}, true), nearer({40, 40}, true);
    d.SnapLine({50, 60}, 3, line, &far);
    d.SnapLine({50, 70}, 3, line, &nearer);
    d.CalculateBestEndPoint(false, false);
    EXPECT_DOUBLE_EQ(d.PointEndUnits().Y, 70);
  }
  {  // equal secondary distances too: the first one stored stays
    TDragData d = Drag({0, 0}, {50, 50});
    d.SnapLine({50, 60}, 3, line, nullptr);
    d.SnapLine({50, 70}, 3, line, nullptr);
    d.CalculateBestEndPoint(false, false);
    EXPECT_DOUBLE_EQ(d.PointEndUnits().Y, 60);
  }
  {  // a point beats lines, and once there later lines are ignored
    TDragData d = Drag({0, 0}, {50, 50});
    d.SnapLine({50, 52}, 1, line, nullptr);
    d.SnapPoint({48, 49}, 5, {48, 49});
    d.SnapLine({50, 51}, 0.5, line, nullptr);
    EXPECT_FALSE(d.SnapVertical().Available() && d.SnapVertical().PointUnits().Y == 51);
    d.CalculateBestEndPoint(false, false);
    EXPECT_DOUBLE_EQ(d.PointEndUnits().X, 48);
    EXPECT_DOUBLE_EQ(d.PointEndUnits().Y, 49);
    ASSERT_EQ(d.SnapSources().size(), 1u);
    EXPECT_EQ(d.SnapSources()[0]->SnapElement, TSnapElement::sePoint);
  }
  {  // a distance equal to SnapDistance is accepted, a larger one not
    TDragData d = Drag({0, 0}, {50, 50});
    d.SnapPoint({51, 51}, 6.000001, {51, 51});
    EXPECT_FALSE(d.SnapDataPoint().Available());
    d.SnapPoint({52, 52}, 6, {52, 52});
    EXPECT_TRUE(d.SnapDataPoint().Available());
  }
  {  // a horizontal and a vertical line together give their crossing
    TDragData d = Drag({0, 0}, {50, 50});
    d.SnapLine({53, 50}, 2, line, nullptr);  // moves x: horizontal
    d.SnapLine({50, 47}, 2, line, nullptr);  // moves y: vertical
    d.CalculateBestEndPoint(false, false);
    EXPECT_DOUBLE_EQ(d.PointEndUnits().X, 53);
    EXPECT_DOUBLE_EQ(d.PointEndUnits().Y, 47);
    EXPECT_EQ(d.SnapSources().size(), 2u);
  }
  {  // ties between kinds go to the later argument: diagonal over vertical
    TDragData d = Drag({0, 0}, {50, 50});
    d.SnapLine({50, 47}, 2, line, nullptr);
    d.SnapLine({52, 52}, 2, line, nullptr);
    d.CalculateBestEndPoint(false, false);
    EXPECT_DOUBLE_EQ(d.PointEndUnits().X, 52);
  }
  {  // each move clears the candidates
    TDragData d = Drag({0, 0}, {50, 50});
    d.SnapPoint({51, 51}, 1, {51, 51});
    d.MoveTo({60, 60});
    EXPECT_FALSE(d.SnapDataPoint().Available());
    EXPECT_TRUE(d.SnapSources().empty());
  }
}

TEST(DragData, DirectionConstraint) {
  struct Case {
    TCoordinatePoint End;
    bool AllowDiagonal;
    TCoordinatePoint Expected;
  };
  const Case cases[] = {
      {{10, 4}, true, {10, 0}},        // 4 <= 4.14: horizontal
      {{10, 5}, true, {7.5, 7.5}},     // 45 degrees
      {{-10, -5}, true, {-7.5, -7.5}}, // signs follow the drag
      {{-10, 5}, true, {-7.5, 7.5}},
      {{4, 10}, true, {0, 10}},        // vertical
      {{10, 9}, false, {10, 0}},       // dx >= dy: horizontal
      {{10, 10}, false, {10, 0}},
      {{9, 10}, false, {0, 10}},
      {{0, 0}, true, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.End.X << "," << c.End.Y << " diagonal " << c.AllowDiagonal);
    TDragData d = Drag({0, 0}, c.End);
    d.CalculateBestEndPoint(true, c.AllowDiagonal);
    EXPECT_DOUBLE_EQ(d.PointEndUnits().X, c.Expected.X);
    EXPECT_DOUBLE_EQ(d.PointEndUnits().Y, c.Expected.Y);
  }
  TDragData d = Drag({0.4, 0.6}, {10.5, 4});
  d.CalculateBestEndPoint(false, false);
  EXPECT_EQ(d.DiffUnits(), (TPoint{10, 3}));  // each end rounded, halves to even
}

TEST(DragData, AnglesAndLengths) {
  struct Case {
    TCoordinatePoint End;
    double Angle;
  };
  const Case cases[] = {{{10, 0}, 0}, {{0, 10}, 90}, {{-10, 0}, 180}, {{0, -10}, 270}, {{10, -10}, 315}, {{0.2, 0.3}, 0}};
  for (const Case& c : cases) {
    TDragData d = Drag({0, 0}, c.End);
    EXPECT_DOUBLE_EQ(d.AngleDegrees(), c.Angle) << c.End.X << "," << c.End.Y;
  }
  TDragData d = Drag({1, 2}, {4, 6});
  EXPECT_DOUBLE_EQ(d.WidthUnits(), 3);
  EXPECT_DOUBLE_EQ(d.HeightUnits(), 4);
  EXPECT_DOUBLE_EQ(d.LenghtUnits(), 5);
  d.SetGuidelinePos({4, 0});
  EXPECT_DOUBLE_EQ(d.GuidelineAngle(), 90);  // straight up
  d.SetGuidelinePos({0, 6});
  EXPECT_DOUBLE_EQ(d.GuidelineAngle(), 0);  // to the right
}

TEST(DragData, SlantFollowsCtrl) {
  TDragData d;
  d.StartFrom({0, 0});
  d.MoveTo({10, 10});
  EXPECT_DOUBLE_EQ(d.SlantWidth(), 0);
  d.UpdateShift({TShiftStateFlag::ssCtrl});
  d.MoveTo({30, 20});  // Ctrl pressed: the slant is the offset of this moment
  EXPECT_DOUBLE_EQ(d.SlantWidth(), 30);
  d.MoveTo({50, 30});  // held: stays fixed
  EXPECT_DOUBLE_EQ(d.SlantWidth(), 30);
  d.UpdateShift({});
  d.MoveTo({55, 30});  // released: follows further horizontal movement
  EXPECT_DOUBLE_EQ(d.SlantWidth(), 35);
  d.StartFrom({0, 0});
  EXPECT_DOUBLE_EQ(d.SlantWidth(), 0);
}
