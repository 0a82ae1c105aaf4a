/*
 * Checks TOutlineElements as a container: its contour and component views, change signals, stream
 * forms, node lookups and copying. Most tests fill a list with squares whose first x serves as a
 * tag, change or reload the list, and compare the tags in order. The stream tests also feed in
 * short, oversized or unknown data and check both the error raised and what the list holds
 * afterwards. Streams share one position for reading and writing, so they are rewound before a
 * load.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "outline/outlinetesthelpers.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

// Paths whose first point's X tells them apart.
TOutlineElements* FillTagged(TOutlineElements& aList, std::initializer_list<int> aTags) {
  for (int tag : aTags) AddQuadratic(aList, SquarePoints(tag, 0, tag + 10, 10));
  return &aList;
}

// Reads the first point of every contour, so it suits only lists in which each element is a path
// with at least one point.
std::vector<int> Tags(const TOutlineElements& aList) {
  std::vector<int> tags;
  for (const TOutlineElement* e : aList) tags.push_back(static_cast<int>(e->AsPath()->Contour()[0]->Coordinate.X));
  return tags;
}

}  // namespace

TEST(OutlineElementList, ViewsFollowMembershipAndOrder) {
  TOutlineElements list(nullptr);
  EXPECT_EQ(list.OutlineContours().Count(), 0);
  EXPECT_EQ(list.OutlineComponents().Count(), 0);
  TOutlinePath* a = AddQuadratic(list, SquarePoints(0, 0, 10, 10));
  list.AddComponent();
  TOutlinePath* b = AddQuadratic(list, SquarePoints(20, 0, 30, 10));
  ASSERT_EQ(list.OutlineContours().Count(), 2);
  // Addresses are compared, not points: the view must refer to the paths' own contours, as a copy
  // would miss later point edits.
  EXPECT_EQ(&list.OutlineContours()[0], &a->Contour());
  EXPECT_EQ(&list.OutlineContours()[1], &b->Contour());
  EXPECT_EQ(list.OutlineComponents().Count(), 1);
  list.MoveEx(2, 0);
  EXPECT_EQ(&list.OutlineContours()[0], &b->Contour());
  list.Delete(0);
  ASSERT_EQ(list.OutlineContours().Count(), 1);
  EXPECT_EQ(&list.OutlineContours()[0], &a->Contour());
  // The view holds the contours themselves: point edits show without a rebuild.
  a->Contour()[0]->Coordinate.X = -5;
  EXPECT_EQ(list.OutlineContours()[0][0]->Coordinate.X, -5);
  list.ClearComponents();
  EXPECT_EQ(list.OutlineComponents().Count(), 0);
  EXPECT_EQ(list.Count(), 1);
}

TEST(OutlineElementList, EveryStructuralChangeSignals) {
  TOutlineElements list(nullptr);
  int changes = 0;
  list.SetOnChange([&](TOutlineElements* aSender) {
    EXPECT_EQ(aSender, &list);
    ++changes;
  });
  AddQuadratic(list, SquarePoints(0, 0, 10, 10));
  list.InsertComponent(0);
  EXPECT_EQ(changes, 2);
  list.Move(0, 1);  // a plain move says nothing
  EXPECT_EQ(changes, 2);
  list.MoveEx(0, 1);
  EXPECT_EQ(changes, 3);
  list.Extract(0);  // extracting signals too
  EXPECT_EQ(changes, 4);
  // One element is left after the Extract, so insert position 5, move target 3 and save index 1
  // all lie out of range.
  EXPECT_THROW(list.InsertPath(5, TBezierCurve::bcQuadraticTTF), EListError);
  EXPECT_THROW(list.MoveEx(0, 3), EListError);
  TMemoryStream s;
  EXPECT_THROW(list.SaveElementToStream(s, 1), EListError);
  // The index is checked before the first write, so a failed save leaves no stray bytes in the
  // stream.
  EXPECT_EQ(s.Size(), 0);
}

TEST(OutlineElementList, ProjectStreamKeepsWhatWasReadBeforeAnError) {
  TOutlineElements source(nullptr);
  AddQuadratic(source, SquarePoints(0, 0, 10, 10));
  TMemoryStream one;
  source.SaveElementToStream(one, 0);
  // Count 2, a path, then an unknown type byte.
  TMemoryStream bad;
  WriteUInt32(bad, 2);
  bad.WriteBuffer(one.Bytes().constData(), one.Size());
  WriteUInt8(bad, 2);
  bad.SetPosition(0);
  TOutlineElements list(nullptr);
  try {
    list.LoadFromStreamEx(bad, 31);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unexpected element type"));
  }
  EXPECT_EQ(list.Count(), 1);

  // A count far beyond the stream fails before anything is made.
  TMemoryStream huge(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0}));
  // The count reads as 2147483647 with only six bytes after it. The list held one path before this
  // call and is empty after it, so a failed load still drops the old content.
  EXPECT_THROW(list.LoadFromStreamEx(huge, 31), EReadError);
  EXPECT_EQ(list.Count(), 0);

  // A path cut short raises the read error and leaves no half-read path.
  TMemoryStream cut;
  source.SaveToStreamEx(cut);
  TMemoryStream truncated(cut.Bytes().left(static_cast<int>(cut.Size()) - 3));
  EXPECT_THROW(list.LoadFromStreamEx(truncated, 31), EReadError);
  EXPECT_EQ(list.Count(), 0);
}

TEST(OutlineElementList, IndexFormRestoresAnOrderChange) {
  TOutlineElements list(nullptr);
  FillTagged(list, {0, 100, 200, 300});
  // Stores each element's index as 0 to 3 before the move. The record then lists those old indexes
  // in the new order: 100, 200, 300, 0 gives 1, 2, 3, 0. Restoring reads them as targets, so the
  // element now last goes back to place 0.
  list.ForceValidIndexes();
  list.MoveEx(0, list.Count() - 1);
  EXPECT_EQ(Tags(list), (std::vector<int>{100, 200, 300, 0}));
  TMemoryStream undo;
  list.SaveIndexesToStream(undo);
  EXPECT_EQ(Hex(undo.Bytes()), Hex(Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0})));
  int changes = 0;
  list.SetOnChange([&](TOutlineElements*) { ++changes; });
  undo.SetPosition(0);
  list.RestoreIndexesFromStream(undo);
  EXPECT_EQ(Tags(list), (std::vector<int>{0, 100, 200, 300}));
  EXPECT_EQ(changes, 1);
  // Saved again it holds the positions before the undo: redo.
  TMemoryStream redo;
  list.SaveIndexesToStream(redo);
  redo.SetPosition(0);
  list.RestoreIndexesFromStream(redo);
  EXPECT_EQ(Tags(list), (std::vector<int>{100, 200, 300, 0}));
  // A stream shorter than the list raises before anything moves.
  TMemoryStream shortStream(Bytes({0, 0, 0, 0}));
  // Four elements need 16 bytes and the stream has 4. The order is unchanged, so all the indexes
  // must be read before the first move.
  EXPECT_THROW(list.RestoreIndexesFromStream(shortStream), EReadError);
  EXPECT_EQ(Tags(list), (std::vector<int>{100, 200, 300, 0}));
}

TEST(OutlineElementList, MaskAndStrokeFormsMatchByPosition) {
  TOutlineElements list(nullptr);
  FillTagged(list, {0, 100, 200});
  list[1]->SetMask(true);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  stroke.Height = 5;
  stroke.Pos = -1;
  stroke.CapStart = TCapKind::ckInsetRound;
  stroke.CapEnd = TCapKind::ckSquare;
  stroke.Fill = true;
  stroke.MiterLimit = 9;
  list[2]->SetStrokeAttrs(stroke);

  TMemoryStream masks;
  list.SaveMaskFlagsToStream(masks);
  EXPECT_EQ(Hex(masks.Bytes()), Hex(Bytes({3, 0, 0, 0, 0, 1, 0})));
  TMemoryStream strokes;
  list.SaveStrokeAttrsToStream(strokes);
  // 4 bytes of count, one flag byte for each of the two unstroked paths, and 24 for the stroked
  // one: flag 1, width 8, height 8, position 4, two caps and fill 3.
  EXPECT_EQ(strokes.Size(), 4 + 1 + 1 + 24);

  int changes = 0;
  list.SetOnChange([&](TOutlineElements*) { ++changes; });
  // Longer: the extra entries are read and dropped; shorter: the rest stays.
  TMemoryStream longer(Bytes({5, 0, 0, 0, 1, 1, 1, 1, 1, 0xEE}));
  list.LoadMaskFlagsFromStream(longer);
  // 4 bytes of count plus all five entries, though the list has three elements. The byte after
  // them stays unread, so data that follows would still line up.
  EXPECT_EQ(longer.Position(), 9);
  EXPECT_TRUE(list[0]->Mask() && list[1]->Mask() && list[2]->Mask());
  TMemoryStream shorter(Bytes({1, 0, 0, 0, 0}));
  list.LoadMaskFlagsFromStream(shorter);
  EXPECT_FALSE(list[0]->Mask());
  EXPECT_TRUE(list[1]->Mask() && list[2]->Mask());

  strokes.SetPosition(0);
  list.LoadStrokeAttrsFromStream(strokes);
  TStrokeAttrs expected = stroke;
  // The element held 9 before the load and has 4 after it. This form puts the miter limit back to
  // its default, whereas LoadCommonFromStream keeps the value the element already has.
  expected.MiterLimit = 4.0;  // never stored
  EXPECT_EQ(list[2]->StrokeAttrs(), expected);
  EXPECT_EQ(list[0]->StrokeAttrs(), TStrokeAttrs::Default());
  EXPECT_EQ(changes, 0);  // direct writes; the caller signals

  TMemoryStream hugeMasks(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 1}));
  EXPECT_THROW(list.LoadMaskFlagsFromStream(hugeMasks), EReadError);
  TMemoryStream hugeStrokes(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0}));
  EXPECT_THROW(list.LoadStrokeAttrsFromStream(hugeStrokes), EReadError);
}

TEST(OutlineElementList, NodesByPositionAndByRunningNumber) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, {{0, 0}, {1, 0}, {2, 0}});
  list.AddComponent();
  AddQuadratic(list, {{10, 0}, {11, 0}, {12, 0}, {13, 0}});
  TTrueTypePoint* node = nullptr;
  // Running numbers count points across paths and skip components: the first path has 0 to 2 and
  // the second 3 to 6. Number 5 is therefore point 5 - 3 = 2 of list[2].
  ASSERT_TRUE(list.GetNode(5, node));
  EXPECT_EQ(node, list[2]->AsPath()->Contour()[2]);
  EXPECT_FALSE(list.GetNode(7, node));
  EXPECT_EQ(node, nullptr);
  EXPECT_FALSE(list.GetNode(-1, node));
  EXPECT_TRUE(list.GetNode(2, 3, node));
  EXPECT_EQ(node->Coordinate.X, 13);
  EXPECT_FALSE(list.GetNode(1, 0, node));  // a component
  EXPECT_FALSE(list.GetNode(2, 4, node));
  EXPECT_FALSE(list.GetNode(9, 0, node));
  TOutlinePath* path = nullptr;
  TOutlineComponent* component = nullptr;
  EXPECT_FALSE(list.ElementAsPath(1, path));
  EXPECT_TRUE(list.ElementAsComponent(1, component));
  EXPECT_FALSE(list.ElementAsComponent(-1, component));
}

TEST(OutlineElementList, FindPointByNodeIdAnswersTheCurrentPosition) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, SquarePoints(0, 0, 10, 10));
  TOutlinePath* target = AddQuadratic(list, SquarePoints(20, 0, 30, 10));
  const int64_t id = target->Contour()[2]->GetNodeId();
  int element = 0, point = 0;
  TTrueTypePoint* node = nullptr;
  ASSERT_TRUE(list.FindPointByNodeId(id, element, point, node));
  EXPECT_EQ(element, 1);
  // After inserts, deletes and moves the answer still names the element.
  list.InsertPath(0, TBezierCurve::bcQuadraticTTF);
  list.InsertPath(0, TBezierCurve::bcQuadraticTTF);
  // The two inserts push the target from index 1 to 3, this delete brings it to 2 and the move to
  // 0. An index remembered from the first search would now be wrong.
  list.Delete(2);
  list.MoveEx(2, 0);
  ASSERT_TRUE(list.FindPointByNodeId(id, element, point, node));
  EXPECT_EQ(list[element], target);
  EXPECT_EQ(point, 2);
  EXPECT_EQ(node, target->Contour()[2]);
  // Node id 0 is never found, even when a point carries it.
  target->Contour()[0]->SetNodeId(0);
  EXPECT_FALSE(list.FindPointByNodeId(0, element, point, node));
  EXPECT_EQ(element, -1);
  EXPECT_EQ(point, -1);
  EXPECT_EQ(node, nullptr);
}

TEST(OutlineElementList, BestPointInRectangle) {
  TOutlineElements list(nullptr);
  // Centre of the rectangle (0,0)-(100,100) is (50,50).
  AddQuadratic(list, {{50, 53, false}, {80, 80}, {0, 0}});
  AddQuadratic(list, {{50, 45}, {100, 100}, {200, 200}});
  TPointSelection selected;
  selected.AddSelection(1, 1);
  struct Case {
    const char* Name;
    TDoubleRect Rect;
    // The three flags are, in order: prefer selected points, prefer on-curve points, ignore
    // off-curve points.
    TBestPointOptions Options;
    bool Found;
    int Element;
    int Point;
  };
  // Distances from the centre (50,50): the off-curve (50,53) is 3 away, (50,45) is 5 and the
  // selected (100,100) about 71. With no option the first wins, with on-curve preferred the
  // second, and with selected preferred the third, however far off it is.
  const std::vector<Case> cases = {
      {"nearest of any kind", {0, 0, 100, 100}, {}, true, 0, 0},
      {"on-curve preferred", {0, 0, 100, 100}, {false, true, false}, true, 1, 0},
      {"selected wins over a nearer point", {0, 0, 100, 100}, {true, false, false}, true, 1, 1},
      {"edges count as inside", {100, 100, 150, 150}, {}, true, 1, 1},
      {"a rectangle given backwards is normalised", {100, 100, 0, 0}, {false, true, false}, true, 1, 0},
      {"off-curve ignored even when nothing else qualifies", {45, 50, 55, 56}, {false, false, true}, false, -1, -1},
      {"off-curve found when not ignored", {45, 50, 55, 56}, {false, true, false}, true, 0, 0},
      {"nothing inside", {300, 300, 400, 400}, {}, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Started at 7 so that a miss has to write -1; outputs left alone would show.
    int element = 7, point = 7;
    TTrueTypePoint* node = nullptr;
    EXPECT_EQ(list.BestPointInRectangle(c.Rect, &selected, c.Options, element, point, node), c.Found);
    EXPECT_EQ(element, c.Element);
    EXPECT_EQ(point, c.Point);
    EXPECT_EQ(node != nullptr, c.Found);
  }
  // Equal distances: the first in element and point order wins.
  TOutlineElements tie(nullptr);
  AddQuadratic(tie, {{40, 50}, {60, 50}});
  AddQuadratic(tie, {{50, 40}});
  int element = 0, point = 0;
  TTrueTypePoint* node = nullptr;
  // All three points are 10 from the centre. The selection may be null even with selected points
  // preferred; the search then falls back to plain distance.
  ASSERT_TRUE(tie.BestPointInRectangle({0, 0, 100, 100}, nullptr, {true, false, false}, element, point, node));
  EXPECT_EQ(element, 0);
  EXPECT_EQ(point, 0);
}

TEST(OutlineElementList, UniversalFormOfPaths) {
  TOutlineElements list(nullptr);
  FillTagged(list, {0, 100});
  list[1]->SetMask(true);
  TMemoryStream s;
  list.SaveToStreamUniversal(s);
  WriteUInt8(s, 0xEE);
  s.SetPosition(0);
  TOutlineElements back(nullptr);
  back.LoadFromStreamUniversal(s);
  // The load must stop right at the end of its own data, so the marker byte is the next one read.
  EXPECT_EQ(ReadUInt8(s), 0xEE);
  EXPECT_EQ(Tags(back), (std::vector<int>{0, 100}));
  EXPECT_TRUE(back[1]->Mask());
  EXPECT_EQ(back.LastLoadRejectedCount(), 0);

  TMemoryStream bad(Bytes({1, 0, 0, 0, 9}));
  try {
    back.LoadFromStreamUniversal(bad);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unexpected element type"));
  }
  // The two paths loaded earlier are gone too: the list is emptied before the elements are read.
  EXPECT_EQ(back.Count(), 0);
}

TEST(OutlineElementList, AssignCopiesPathsWithMaskAndStrokeButNotFlags) {
  TOutlineElements list(nullptr);
  FillTagged(list, {0, 100});
  list[0]->SetMask(true);
  list[1]->MarkSelected();
  TStrokeAttrs stroke;
  stroke.Width = 3;
  list[1]->SetStrokeAttrs(stroke);
  TOutlineElements copy(nullptr);
  // This path must vanish, since Assign replaces the content and does not append to it.
  AddQuadratic(copy, SquarePoints(500, 0, 510, 10));
  copy.Assign(list);
  EXPECT_EQ(Tags(copy), (std::vector<int>{0, 100}));
  EXPECT_TRUE(copy[0]->Mask());
  EXPECT_EQ(copy[1]->StrokeAttrs(), stroke);
  EXPECT_FALSE(copy[1]->Selected());
  // The copies are new nodes' owners, not the source's points.
  EXPECT_NE(copy[0]->AsPath()->Contour()[0], list[0]->AsPath()->Contour()[0]);
  // AddElement copies the flags.
  TOutlineElement* added = copy.AddElement(*list[1]);
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->Selected());
  copy.AddElements(copy);  // a list added to itself adds nothing
  EXPECT_EQ(copy.Count(), 3);
}
