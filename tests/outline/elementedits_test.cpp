/*
 * Checks edits on a TOutlineElements list: dragging points with closing and joining, deleting,
 * splitting, hit tests, scaling, and matching one list to another. Each test builds a small list,
 * runs one or more edits and reads the points back through AsPath()->Contour(). Where an edit
 * writes an undo record, the expected bytes are put together by hand, so those tests also fix the
 * record layout. Data that a deletion destroys has to be gathered before the edit runs.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "outline/outlinetesthelpers.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

const TPointActions kJoin{TPointAction::paJoin};

std::unique_ptr<TPointSelection> SelectPtr(std::initializer_list<std::pair<int, int>> aItems) {
  auto s = std::make_unique<TPointSelection>();
  for (const auto& [e, p] : aItems) s->AddSelection(e, p);
  return s;
}
// The braces in Select({{0, 2}}) do not shield the comma from the preprocessor, so the macro takes
// a variable number of arguments and passes them on whole. The selection dies at the end of the
// full statement; where it is needed later, keep the SelectPtr result instead.
#define Select(...) (*SelectPtr(__VA_ARGS__))

QByteArray PointBytes(double x, double y, bool on) {
  TMemoryStream s;
  WriteDouble(s, x);
  WriteDouble(s, y);
  WriteUInt8(s, on ? 1 : 0);
  return s.Bytes();
}

QByteArray Int32Bytes(int32_t v) {
  TMemoryStream s;
  WriteInt32(s, v);
  return s.Bytes();
}

}  // namespace

TEST(ElementEdits, ClosingADraggedContourNeedsJoin) {
  struct Case {
    const char* Name;
    int Dragged;  // point index of the open path (0..3) that is moved
    double Dx;
    TPointActions Actions;
    bool Closed;
    std::vector<TPt> Points;
  };
  // Open path (0,0) (0,100) (100,100) (95,0): dragging the last point by -95
  // puts it on the first.
  const std::vector<Case> cases = {
      {"last onto first deletes the first", 3, -95, kJoin, true, {{0, 100}, {100, 100}, {0, 0}}},
      {"without paJoin nothing closes", 3, -95, {}, false, {{0, 0}, {0, 100}, {100, 100}, {0, 0}}},
      {"first onto last deletes the last", 0, 95, kJoin, true, {{95, 0}, {0, 100}, {100, 100}}},
      {"outside the margin nothing closes", 3, -80, kJoin, false, {{0, 0}, {0, 100}, {100, 100}, {15, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineElements list(nullptr);
    AddQuadratic(list, {{0, 0}, {0, 100}, {100, 100}, {95, 0}}, false);
    // The fifth argument is the margin, here 2. Moving the last point by -80 leaves it at x = 95 -
    // 80 = 15, too far from the first point at 0, while -95 puts it exactly there. The return
    // value tells whether the contour closed.
    EXPECT_EQ(list.DoMovePoints(Select({{0, c.Dragged}}), c.Dx, 0, c.Actions, 2, nullptr), c.Closed);
    const TContour& contour = list[0]->AsPath()->Contour();
    EXPECT_EQ(contour.Closed(), c.Closed);
    ExpectSamePoints(PointsOf(contour), c.Points);
  }
}

TEST(ElementEdits, JoiningTwoOpenContoursInEachOrder) {
  // A = (0,0) (0,50) (0,100); B = (200,0) (200,50) (200,100). Each case
  // drags one end of A onto one end of B.
  struct Case {
    const char* Name;
    int AEnd;  // point of A that is dragged
    TPt Target;
    std::vector<TPt> Joined;
  };
  // Of the two points that meet only one is kept, so 3 + 3 points give 5. Which ends meet decides
  // the direction and order in which the two paths are strung together.
  const std::vector<Case> cases = {
      {"A last to B first: A forwards, B without its first",
       2,
       {200, 0},
       {{0, 0}, {0, 50}, {200, 0}, {200, 50}, {200, 100}}},
      {"A last to B last: A forwards, B backwards without its last",
       2,
       {200, 100},
       {{0, 0}, {0, 50}, {200, 100}, {200, 50}, {200, 0}}},
      {"A first to B first: A backwards, B without its first",
       0,
       {200, 0},
       {{0, 100}, {0, 50}, {200, 0}, {200, 50}, {200, 100}}},
      {"A first to B last: B forwards, A without its first",
       0,
       {200, 100},
       {{200, 0}, {200, 50}, {200, 100}, {0, 50}, {0, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineElements list(nullptr);
    AddQuadratic(list, {{0, 0}, {0, 50}, {0, 100}}, false);
    AddQuadratic(list, {{200, 0}, {200, 50}, {200, 100}}, false);
    const TPt from = PointsOf(list[0]->AsPath()->Contour())[static_cast<size_t>(c.AEnd)];
    EXPECT_TRUE(list.DoMovePoints(Select({{0, c.AEnd}}), c.Target.X - from.X, c.Target.Y - from.Y, kJoin, 1, nullptr));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_FALSE(list[0]->AsPath()->Contour().Closed());
    ExpectSamePoints(PointsOf(list[0]->AsPath()->Contour()), c.Joined);
  }
}

TEST(ElementEdits, OffCurveEndsAndMixedCurveKindsNeverJoin) {
  {
    SCOPED_TRACE("off-curve end");
    TOutlineElements list(nullptr);
    AddQuadratic(list, {{0, 0}, {0, 50}, {0, 100, false}}, false);
    AddQuadratic(list, {{200, 100}, {200, 50}, {200, 0}}, false);
    // The dragged end goes from (0,100) to (200,100), right onto the other path's first point, so
    // only its off-curve flag can stop the join.
    EXPECT_FALSE(list.DoMovePoints(Select({{0, 2}}), 200, 0, kJoin, 1, nullptr));
    EXPECT_EQ(list.Count(), 2);
  }
  {
    SCOPED_TRACE("quadratic and cubic");
    TOutlineElements list(nullptr);
    AddQuadratic(list, {{0, 0}, {0, 100}}, false);
    AddCubic(list, {{200, 100}, {200, 0}}, false);
    EXPECT_FALSE(list.DoMovePoints(Select({{0, 1}}), 200, 0, kJoin, 1, nullptr));
    EXPECT_EQ(list.Count(), 2);
  }
  {
    SCOPED_TRACE("closing comes first, and only once");
    TOutlineElements list(nullptr);
    AddQuadratic(list, {{0, 0}, {0, 100}, {100, 100}, {95, 0}}, false);
    AddQuadratic(list, {{0, 0}, {-50, -50}}, false);
    // The dragged point lands on (0,0), which is both its own path's first point and an end of the
    // second path. Closing uses up the drop, so the second path is left alone and the count stays
    // 2.
    EXPECT_TRUE(list.DoMovePoints(Select({{0, 3}}), -95, 0, kJoin, 2, nullptr));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list[0]->AsPath()->Contour().Closed());
  }
}

TEST(ElementEdits, MoveRecordHoldsTheOldPoints) {
  TOutlineElements list(nullptr);
  list.AddComponent();
  AddQuadratic(list, SquarePoints(0, 0, 100, 100));
  const auto selectionPtr = SelectPtr({{1, 2}, {7, 7}});
  const TPointSelection& selection = *selectionPtr;  // the second names nothing
  TMemoryStream undo;
  list.DoMovePoints(selection, 5, -5, {}, 0, &undo);
  TMemoryStream selectionBytes;
  selection.SaveToStream(selectionBytes);
  // The record is the selection as given, then the number of points found, then for each one its
  // element index, point index and old point. The count is 1 although two entries were passed: {7,
  // 7} stays in the selection bytes but has no point to save.
  const QByteArray expected =
      selectionBytes.Bytes() + Int32Bytes(1) + Int32Bytes(1) + Int32Bytes(2) + PointBytes(100, 100, true);
  EXPECT_EQ(Hex(undo.Bytes()), Hex(expected));
  EXPECT_EQ(undo.Position(), undo.Size());
  EXPECT_EQ(list[1]->AsPath()->Contour()[2]->Coordinate.X, 105);
  EXPECT_EQ(list[1]->AsPath()->Contour()[2]->Coordinate.Y, 95);

  // Without an undo stream nothing is written anywhere; the move still runs.
  TOutlineElements other(nullptr);
  AddQuadratic(other, SquarePoints(0, 0, 100, 100));
  EXPECT_FALSE(other.DoMovePoints(Select({{0, 0}}), 1, 1, {}, 0, nullptr));
  EXPECT_EQ(other[0]->AsPath()->Contour()[0]->Coordinate.X, 1);
}

TEST(ElementEdits, MoveRecordCountIsPatchedInAStreamWithContentBefore) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, SquarePoints(0, 0, 100, 100));
  // SaveMovedPointsToStream takes no selection and goes by the points' own selected flags, so they
  // are set by hand here.
  for (TTrueTypePoint* p : list[0]->AsPath()->Contour()) p->Flags.Include(TTrueTypePointFlag::ttpfSelected);
  TMemoryStream s;
  WriteUInt32(s, 0xAABBCCDD);
  list.SaveMovedPointsToStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  ASSERT_EQ(s.Size(), 4 + 4 + 4 * (8 + 17));
  // The count belongs right after the earlier content, at offset 4. Patching it at offset 0 would
  // overwrite what was written before.
  s.SetPosition(4);
  EXPECT_EQ(ReadInt32(s), 4);
}

TEST(ElementEdits, DeletionRecordAndWhollyDeletedPaths) {
  TOutlineElements list(nullptr);
  TOutlinePath* a = AddQuadratic(list, SquarePoints(0, 0, 100, 100));
  list.AddComponent();
  TOutlinePath* b = AddQuadratic(list, {{500, 0}, {500, 10}});
  TOutlinePath* c = AddQuadratic(list, SquarePoints(200, 0, 300, 100));
  TMemoryStream aBefore, bBefore;
  a->Contour().SaveToStream(aBefore);
  b->Contour().SaveToStream(bBefore);
  // After the contour block: a removed path's mask and stroke attributes
  // (the miter limit last), then every point's node id.
  TStrokeAttrs stroke;
  stroke.Width = 20;
  stroke.MiterLimit = 9;
  b->SetMask(true);
  b->SetStrokeAttrs(stroke);
  // The tail of a removed path differs from what SaveCommonToStream writes: it has no stroked
  // flag, and it does hold the miter limit. It is built now because b is gone after the deletion.
  TMemoryStream aIds, bTail;
  for (const TTrueTypePoint* p : a->Contour()) WriteInt64(aIds, p->NodeId());
  WriteBoolean(bTail, true);
  WriteDouble(bTail, 20);
  WriteDouble(bTail, 0);
  WriteInt32(bTail, 0);
  WriteUInt8(bTail, 0);
  WriteUInt8(bTail, 0);
  WriteBoolean(bTail, false);
  WriteDouble(bTail, 9);
  for (const TTrueTypePoint* p : b->Contour()) WriteInt64(bTail, p->NodeId());
  TMemoryStream undo;
  list.DoDeletePoints(Select({{0, 1}, {2, 0}, {2, 1}, {9, 9}}), false, 0, &undo);
  // The record opens with the element count before the deletion, 4, then has one byte per element:
  // 1 for a path that lost some points, 2 for one removed whole, 0 for one left alone. Bytes 1 and
  // 2 are followed by that path's old data.
  const QByteArray expected = Int32Bytes(4) + Bytes({1}) + aBefore.Bytes() + aIds.Bytes() + Bytes({0}) + Bytes({2}) +
                              bBefore.Bytes() + bTail.Bytes() + Bytes({0});
  EXPECT_EQ(Hex(undo.Bytes()), Hex(expected));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[2], c);
  EXPECT_EQ(a->Contour().Count(), 3);
  EXPECT_EQ(c->Contour().Count(), 4);
}

TEST(ElementEdits, HitTestsAndSegmentEdits) {
  TOutlineElements list(nullptr);
  list.AddComponent();
  AddQuadratic(list, SquarePoints(0, 0, 100, 100));
  TPointSelection inside;
  // Put in order, the rectangle spans x from -1 to 100 and y from 50 to 100, which takes in
  // (0,100) and (100,100).
  EXPECT_TRUE(list.PointsInRectangle({100, 100, -1, 50}, inside));  // normalised; edges count
  EXPECT_EQ(inside.Count(), 2);
  EXPECT_TRUE(inside.PointSelectionExists(1, 1));
  EXPECT_TRUE(inside.PointSelectionExists(1, 2));

  int element = 0, first = 0, last = 0;
  EXPECT_FALSE(list.SegmentAtPos({50, 50}, 1, element, first, last));
  EXPECT_EQ(element, -1);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
  EXPECT_TRUE(list.SegmentAtPos({0, 50}, 1, element, first, last));
  EXPECT_EQ(element, 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  EXPECT_TRUE(list.PointOnOutline({100, 30}, 0.5));
  EXPECT_FALSE(list.PointOnOutline({50, 30}, 0.5));

  TPointSelection split;
  // A leftover entry, to show that the call empties the selection even when it hits no segment.
  split.AddSelection(5, 5);
  list.SplitContourSegmentAtPos({50, 50}, 1, split);
  EXPECT_TRUE(split.IsEmpty());
  list.SplitContourSegmentAtPos({0, 50}, 1, split);
  ASSERT_EQ(split.Count(), 1);
  EXPECT_EQ(split[0].ElementIndex, 1);
  EXPECT_EQ(list[1]->AsPath()->Contour().Count(), 5);
  TTrueTypePoint* node = nullptr;
  ASSERT_TRUE(list.GetNode(split[0], node));
  EXPECT_NEAR(node->Coordinate.X, 0, 1e-9);
  EXPECT_NEAR(node->Coordinate.Y, 50, 1e-6);

  const auto triangle = Quadratic({{-10, -10}, {50, 200}, {200, -10}});
  TPointSelection inTriangle;
  // The split put (0,50) in as point 1, so (0,100) is now point 2. At y = 100 the triangle's left
  // side is at about x = 21, which leaves that point out; at y = 0 it is at about -7, so (0,0) is
  // in.
  EXPECT_TRUE(list.PointsInContour(*triangle, inTriangle));
  EXPECT_TRUE(inTriangle.PointSelectionExists(1, 0));
  EXPECT_FALSE(inTriangle.PointSelectionExists(1, 2));  // (0, 100) lies outside
}

TEST(ElementEdits, TransMatrixSoloKeepsEachPivot) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, SquarePoints(0, 0, 100, 100));
  AddQuadratic(list, SquarePoints(300, 0, 310, 20));
  TCM scale;
  MatrixIdentity(scale);
  MatrixScale(scale, 2, 2);
  // Each element is scaled about the middle of its own box. The second spans 300 to 310 in x, so
  // its middle is 305 and it becomes 295 to 315; a shared pivot would shift it as well.
  list.TransMatrixSolo(scale, TCornerKind::ckMiddle);
  const TDoubleRect a = list[0]->VisualBoundingBox();
  const TDoubleRect b = list[1]->VisualBoundingBox();
  EXPECT_NEAR(a.Left, -50, 1e-9);
  EXPECT_NEAR(a.Right, 150, 1e-9);
  EXPECT_NEAR(b.Left, 295, 1e-9);
  EXPECT_NEAR(b.Bottom, 30, 1e-9);
  // About the left-bottom corner (the smallest x and y): that corner stays.
  list.TransMatrixSolo(scale, TCornerKind::ckLeftBottom);
  const TDoubleRect c = list[1]->VisualBoundingBox();
  EXPECT_NEAR(c.Left, 295, 1e-9);
  EXPECT_NEAR(c.Top, -10, 1e-9);
  EXPECT_NEAR(c.Right, 335, 1e-9);
}

TEST(ElementEdits, SelectionQueriesAndCleanUp) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, SquarePoints(0, 0, 10, 10));
  list.AddComponent();
  AddQuadratic(list, {{0, 0}, {5, 5}});
  TElementSelection s;
  s.AddSelection(0);
  s.AddSelection(1);
  s.AddSelection(9);
  const TElementSelectionInfo info = list.SelectionInfo(s);
  EXPECT_EQ(info.SelectedContours, 1);
  EXPECT_EQ(info.SelectedComponents, 1);

  list[2]->MarkSelected();
  list[0]->MarkSelected();
  // The selection is rebuilt from the elements' own flags, so the entries 1 and 9 go. The result
  // follows list order, 0 then 2, not the order of marking.
  list.UpdateSelection(s);
  EXPECT_EQ(s.Count(), 2);
  EXPECT_EQ(s[0].ElementIndex, 0);
  EXPECT_EQ(s[1].ElementIndex, 2);

  TElementSelection bad;
  bad.AddSelection(0);
  bad.AddSelection(4);
  EXPECT_THROW(list.OptimizeSelectedContours(bad), EListError);

  EXPECT_TRUE(list.RemoveContoursWithOneAndTwoPoints());
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.RemoveContoursWithOneAndTwoPoints());

  // Out of 16-bit bounds once rounded: deleted.
  AddQuadratic(list, SquarePoints(0, 0, 40000, 10));
  list.ProcessElementsOutOfBounds();
  // 40000 is above 32767, the largest signed 16-bit value, so the path just added is gone and the
  // earlier two elements remain.
  EXPECT_EQ(list.Count(), 2);
}

TEST(ElementEdits, MakeCompatibleMatchesPathOrderStartAndDirection) {
  TOutlineElements main(nullptr);
  AddQuadratic(main, SquarePoints(0, 0, 100, 100));
  AddQuadratic(main, SquarePoints(500, 0, 700, 300));
  TOutlineElements layer(nullptr);
  // The same two contours, slightly moved, in the other order; the second
  // one starts at another point and runs the other way.
  AddQuadratic(layer, Reversed(SquarePoints(505, 0, 705, 300)));
  TOutlinePath* square = AddQuadratic(layer, {{10, 100}, {110, 100}, {110, 0}, {10, 0}});
  int changes = 0;
  layer.SetOnChange([&](TOutlineElements*) { ++changes; });
  layer.PerformMakeCompatible(main);
  EXPECT_GT(changes, 0);
  ASSERT_EQ(layer.Count(), 2);
  // The same object must come out at index 0: the paths are reordered and edited in place, not
  // replaced by copies.
  EXPECT_EQ(layer[0], square);
  ExpectSamePoints(PointsOf(layer[0]->AsPath()->Contour()), {{10, 0}, {10, 100}, {110, 100}, {110, 0}});
  ExpectSamePoints(PointsOf(layer[1]->AsPath()->Contour()), SquarePoints(505, 0, 705, 300));
}

// The sources after this one in a unity build keep their own Select.
#undef Select
