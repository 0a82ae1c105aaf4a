/*
 * Builds small contours by hand, drags selected points through the prepare and perform passes of
 * the move code, and compares the resulting coordinates with values worked out on paper. Most
 * tests start from one cubic shape whose node has an adjustable second handle, so the same drag
 * can be tried on a smooth node, a symmetric one and a corner. The action set passed with each
 * move decides what happens to points that were not selected. The last tests call the alignment
 * routines directly on loose points and check contours too short to have handle pairs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/outlinecontours.movepoints.h"

using namespace qm;

namespace {

using A = TPointAction;
using F = TTrueTypePointFlag;

struct TMovePt {
  double x, y;
  bool on = true;
};

// Points are appended in list order, so an index in a test is the position in its brace list.
std::unique_ptr<TContour> Make(TBezierCurve aKind, const std::vector<TMovePt>& aPoints) {
  auto c = std::make_unique<TContour>(aKind);
  for (const TMovePt& p : aPoints) c->AddNewPointDouble(p.x, p.y, p.on);
  return c;
}

// Flags are wiped before selecting, so several moves on one contour do not inherit an earlier
// selection. Both passes must get the same action set, prepare first. With paSetPosX or paSetPosY,
// dx and dy are read as positions instead of offsets.
void Move(TContour& c, std::initializer_list<int> aSelected, double dx, double dy, TPointActions aActions) {
  for (TTrueTypePoint* p : c) p->Flags = {};
  for (int i : aSelected) c.Items(i)->Flags.Include(F::ttpfSelected);
  TransformSelectedPointsPrepare(c, aActions);
  TransformSelectedPointsPerform(c, dx, dy, aActions);
}

TCoordinatePoint At(const TContour& c, int i) { return c.Items(i)->Coordinate; }

void ExpectAt(const TContour& c, int i, double x, double y, double tol = 1e-9) {
  EXPECT_NEAR(At(c, i).X, x, tol) << "point " << i;
  EXPECT_NEAR(At(c, i).Y, y, tol) << "point " << i;
}

// A cubic ring whose node 3 at (100, 100) has handles 2 (60, 100) and 4 (aNextX, aNextY).
std::unique_ptr<TContour> NodeWithHandles(double aNextX, double aNextY) {
  // Handle 2 gives the node an arm of 40 to the left, and the arguments decide the joint: (140,
  // 100) is symmetric, (160, 100) is smooth with arms of 40 and 60, (100, 150) is a right-angled
  // corner.
  return Make(TBezierCurve::bcCubicCFF, {{0, 0},
                                         {0, 60, false},
                                         {60, 100, false},
                                         {100, 100},
                                         {aNextX, aNextY, false},
                                         {200, 60, false},
                                         {200, 0}});
}

}  // namespace

TEST(MovePoints, DraggedSmoothNodeTakesItsHandles) {
  auto c = NodeWithHandles(160, 100);
  Move(*c, {3}, 10, -5, {A::paKeepG1});
  ExpectAt(*c, 2, 70, 95);
  ExpectAt(*c, 3, 110, 95);
  ExpectAt(*c, 4, 170, 95);
  ExpectAt(*c, 1, 0, 60);  // the next curve's handles stay
  ExpectAt(*c, 5, 200, 60);
  // Without a keep action only the node moves.
  auto d = NodeWithHandles(160, 100);
  Move(*d, {3}, 10, -5, {});
  ExpectAt(*d, 2, 60, 100);
  ExpectAt(*d, 4, 160, 100);
}

TEST(MovePoints, DraggedHandleKeepsTheNodeSmooth) {
  // Symmetric node: with paKeepC1 the other handle is the exact mirror.
  auto c = NodeWithHandles(140, 100);
  Move(*c, {2}, 0, -30, {A::paKeepC1, A::paKeepG1});
  ExpectAt(*c, 2, 60, 70);
  // The dragged handle ends at (-40, -30) from the node, so its mirror is (+40, +30), or (140,
  // 130).
  ExpectAt(*c, 4, 140, 130);
  // With paKeepG1 only, the other handle keeps its length and turns in line.
  auto g = NodeWithHandles(160, 100);  // smooth, arms 40 and 60
  Move(*g, {2}, 0, -40, {A::paKeepG1});
  const TCoordinatePoint node = At(*g, 3), moved = At(*g, 2), other = At(*g, 4);
  EXPECT_NEAR(CoordinateDistance(node, other), 60, 1e-9);
  // A zero cross product only proves that the three points are collinear, which a handle folded
  // back onto the dragged one would also satisfy. The sign test on X below rules that out.
  const double cross = (moved.X - node.X) * (other.Y - node.Y) - (moved.Y - node.Y) * (other.X - node.X);
  EXPECT_NEAR(cross, 0, 1e-6);
  EXPECT_LT((moved.X - node.X) * (other.X - node.X), 0);  // on the other side
}

TEST(MovePoints, CornerHandlesMoveAloneUnlessForced) {
  auto c = NodeWithHandles(100, 150);  // a right-angled corner at the node
  // Both keep actions are given, yet handle 4 stays: they preserve smoothness the node already has
  // and do not create it at a corner.
  Move(*c, {2}, 0, -30, {A::paKeepG1, A::paKeepC1});
  ExpectAt(*c, 4, 100, 150);
  auto f = NodeWithHandles(100, 150);
  // The forced action does turn the corner smooth. Handle 4 swings into line and keeps its length
  // of 50.
  Move(*f, {2}, 0, -30, {A::paMoveForceG1});
  const TCoordinatePoint node = At(*f, 3), moved = At(*f, 2), other = At(*f, 4);
  EXPECT_NEAR(CoordinateDistance(node, other), 50, 1e-9);
  EXPECT_NEAR((moved.X - node.X) * (other.Y - node.Y) - (moved.Y - node.Y) * (other.X - node.X), 0, 1e-6);
}

TEST(MovePoints, ForcedSymmetryAroundADraggedNode) {
  auto c = NodeWithHandles(180, 100);
  // The arms start at 40 and 80. Each ends at 60, their mean, so at the node's new height of 110
  // the handles land on X 40 and 160.
  Move(*c, {3}, 0, 10, {A::paMoveForceC1});
  const TCoordinatePoint node = At(*c, 3);
  EXPECT_NEAR(node.Y, 110, 1e-9);
  // Both handles followed the node and were made symmetric about it.
  ExpectAt(*c, 2, 40, 110);
  ExpectAt(*c, 4, 160, 110);
}

TEST(MovePoints, HandlesSelectedWithTheirNodeMoveOnce) {
  // Both handles and the node selected, smoothness forced: every point moves
  // by the offset exactly once.
  auto c = NodeWithHandles(160, 100);
  Move(*c, {2, 3, 4}, 5, 7, {A::paMoveForceG1});
  ExpectAt(*c, 2, 65, 107);
  ExpectAt(*c, 3, 105, 107);
  ExpectAt(*c, 4, 165, 107);
  auto d = NodeWithHandles(160, 100);
  // The node is not selected here. Both handles slide 5 along their common line, so the joint is
  // still straight and forcing smoothness changes nothing more.
  Move(*d, {2, 4}, 5, 0, {A::paSetForceG1});
  ExpectAt(*d, 2, 65, 100);
  ExpectAt(*d, 3, 100, 100);
  ExpectAt(*d, 4, 165, 100);
}

TEST(MovePoints, AbsolutePositionsAndRounding) {
  auto c = Make(TBezierCurve::bcQuadraticTTF, {{0, 0}, {10.4, 20}, {30, 5.6}, {50, 0}});
  // Only X is set; the dy of 0 remains an offset, so the points keep their Y of 20 and 5.6.
  Move(*c, {1, 2}, 100, 0, {A::paSetPosX});
  ExpectAt(*c, 1, 100, 20);
  ExpectAt(*c, 2, 100, 5.6);
  ExpectAt(*c, 0, 0, 0);
  // Rounding follows the offset: 20.45 becomes 20 and 6.05 becomes 6.
  Move(*c, {1, 2}, 0.3, 0.45, {A::paSetForceRound});
  ExpectAt(*c, 1, 100, 20);
  ExpectAt(*c, 2, 100, 6);
  // A negative position is taken literally, not as a sign that none was given.
  Move(*c, {2}, -1, 8, {A::paSetPosX, A::paSetPosY});
  ExpectAt(*c, 2, -1, 8);
}

TEST(MovePoints, OnAndOffCurve) {
  auto c = NodeWithHandles(160, 100);
  Move(*c, {2}, 0, 0, {A::paSetOnCurve});
  EXPECT_FALSE(c->Items(2)->OnCurve);  // a cubic handle is retracted, not flipped
  // Retracted means laid on its own node, here node 3 at (100, 100).
  ExpectAt(*c, 2, 100, 100);
  auto q = Make(TBezierCurve::bcQuadraticTTF, {{0, 0}, {50, 100, false}, {100, 0}});
  // On a quadratic contour only the kind changes, and the point stays where it is.
  Move(*q, {1}, 0, 0, {A::paSetOnCurve});
  EXPECT_TRUE(q->Items(1)->OnCurve);
  ExpectAt(*q, 1, 50, 100);
  Move(*q, {1}, 0, 0, {A::paSetOffCurve});
  EXPECT_FALSE(q->Items(1)->OnCurve);
  Move(*c, {3}, 0, 0, {A::paSetOffCurve});
  EXPECT_TRUE(c->Items(3)->OnCurve);  // never on a cubic contour
}

TEST(MovePoints, ForceAlignStraightensANearlyVerticalLine) {
  auto c = Make(TBezierCurve::bcCubicCFF, {{50, -50},
                                           {80, -50, false},
                                           {100.5, 50, false},
                                           {100, 100},
                                           {102, 300},
                                           {102.5, 350, false},
                                           {80, 400, false},
                                           {50, 400}});
  // Both lengths are taken before the move, because the move changes the points they are measured
  // from.
  const double length = CoordinateDistance(At(*c, 3), At(*c, 4));
  const double handle = CoordinateDistance(At(*c, 2), At(*c, 3));
  Move(*c, {3, 4}, 0, 0, {A::paForceAlign});
  // X becomes the mean of 100 and 102. The line keeps its length of about 200.01 around the middle
  // at Y 200, so its ends go to about 99.995 and 300.005.
  EXPECT_NEAR(At(*c, 3).X, 101, 1e-9);
  EXPECT_NEAR(At(*c, 4).X, 101, 1e-9);
  EXPECT_NEAR(At(*c, 4).Y - At(*c, 3).Y, length, 1e-9);
  EXPECT_NEAR((At(*c, 3).Y + At(*c, 4).Y) / 2, 200, 1e-9);
  // The handles are turned onto the same vertical, keeping their length.
  EXPECT_NEAR(At(*c, 2).X, 101, 1e-9);
  // The looser tolerance leaves room for the shift of about 0.005 that node 3 makes along Y.
  EXPECT_NEAR(At(*c, 3).Y - At(*c, 2).Y, handle, 0.01);
  EXPECT_NEAR(At(*c, 5).X, 101, 1e-9);
}

TEST(MovePoints, KeepOnInLine) {
  // A smooth node dragged across its handle line is put back on it.
  auto c = NodeWithHandles(160, 100);
  // The handles do not follow, so the line through them stays at Y 100 and the node drops back
  // from 120 onto it.
  Move(*c, {3}, 0, 20, {A::paKeepOnInLine});
  ExpectAt(*c, 3, 100, 100);
  // A dragged handle of a corner keeps its direction, only its length changes.
  auto d = NodeWithHandles(100, 150);
  // The drag is perpendicular to the handle, so nothing of it is left along the handle's direction
  // and the point returns to (60, 100).
  Move(*d, {2}, 0, 20, {A::paKeepOnInLine});
  ExpectAt(*d, 2, 60, 100);
}

TEST(MovePoints, PointRoutines) {
  TTrueTypePoint p({0, 10}, false), q({50, 11}, true), r({100, 12}, false);
  // The outer points take the Y of the middle one, 11, and their X is not checked.
  AlignQuadraticTriple(p, q, r);
  EXPECT_EQ(p.Coordinate.Y, 11);
  EXPECT_EQ(q.Coordinate.Y, 11);
  EXPECT_EQ(r.Coordinate.Y, 11);
  // The outer points are only 0.2 and 0.3 away from the middle one, and the values stay unaligned.
  TTrueTypePoint a({0, 11}, false), b({50, 11.2}, true), c({100, 10.9}, false);
  AlignQuadraticTriple(a, b, c);
  EXPECT_EQ(b.Coordinate.Y, 11.2);
  EXPECT_EQ(c.Coordinate.Y, 10.9);
  TTrueTypePoint v1({10, 0}, false), v2({12, 50}, true), v3({13, 100}, false);
  AlignQuadraticTriple(v1, v2, v3);
  EXPECT_EQ(v1.Coordinate.X, 12);
  EXPECT_EQ(v3.Coordinate.X, 12);

  TTrueTypePoint h1({-30, 4}, false), n({0, 0}, true), h2({40, -3}, false);
  AlignCubicHandles(h1, n, h2);
  EXPECT_NEAR(h1.Coordinate.X, -std::hypot(30, 4), 1e-12);
  EXPECT_EQ(h1.Coordinate.Y, 0);
  EXPECT_NEAR(h2.Coordinate.X, std::hypot(40, 3), 1e-12);
  // The third point may be a node instead of a handle. The remaining handle then turns onto the
  // vertical through the middle node and keeps its length, hypot(3, 20).
  TTrueTypePoint below({3, -20}, false), node({0, 0}, true), up({1, 100}, true);
  AlignCubicHandles(below, node, up);
  EXPECT_EQ(below.Coordinate.X, 0);
  EXPECT_NEAR(below.Coordinate.Y, -std::hypot(3, 20), 1e-12);

  TTrueTypePoint l({0, 0}, false), m({50, 10}, true), k({100, 0}, false);
  MoveNodeOntoHandleLine(l, m, k);
  EXPECT_EQ(m.Coordinate, (TCoordinatePoint{50, 0}));
  // At 0.4 from the line the node is left exactly where it is, while the one 10 away was moved
  // onto it.
  TTrueTypePoint near({50, 0.4}, true);
  MoveNodeOntoHandleLine(l, near, k);
  EXPECT_EQ(near.Coordinate, (TCoordinatePoint{50, 0.4}));
}

TEST(MovePoints, ShortContoursOnlyMove) {
  auto c = Make(TBezierCurve::bcCubicCFF, {{0, 0}, {10, 10, false}});
  Move(*c, {0, 1}, 1.6, 0, {A::paKeepG1, A::paSetForceG1, A::paSetForceRound});
  ExpectAt(*c, 0, 2, 0);
  ExpectAt(*c, 1, 12, 10);
  // The selection must be the only flag left, so working marks set during a move may not remain on
  // the points.
  for (const TTrueTypePoint* p : *c) EXPECT_EQ(p->Flags, TTrueTypePointFlags{F::ttpfSelected});
}
