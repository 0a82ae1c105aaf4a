/*
 * Checks how a list of path decorations survives its binary form. In memory a decoration names its
 * node and target by node id; in the stream both become indexes, so a save needs the element list
 * to turn ids into positions and a load needs it to turn them back. The tests write a list or a
 * hand-made record, rewind the stream, then read it raw or through a second list. Node id 0 means
 * unbound throughout.
 */
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "outline/outlinetesthelpers.h"
#include "outline/pathdecorations.h"
#include "support/documentedit.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

// Paths at elements 0 and 2, a component between them.
struct TDecoratedOutline {
  TDecoratedOutline() : Elements(nullptr) {
    AddQuadratic(Elements, SquarePoints(0, 0, 100, 100));
    Elements.AddComponent();
    AddQuadratic(Elements, SquarePoints(200, 0, 300, 100));
  }
  // Valid only for the path elements 0 and 2 and points 0 to 3; element 1 is a component and has
  // no contour.
  int64_t Node(int aElement, int aPoint) { return Elements.Items(aElement)->AsPath()->Contour()[aPoint]->NodeId(); }
  TOutlineElements Elements;
};

}  // namespace

TEST(PathDecorations, OnlyResolvingDecorationsAreWrittenWithTheirPositions) {
  TDecoratedOutline o;
  TPathDecorations list;
  list.Add()->NodeId = o.Node(2, 3);
  list.Items(0)->TargetNodeId = o.Node(2, 1);
  list.Items(0)->Options = 9;
  // Has no node to resolve, so the save skips it and the leading count is 2, not 3.
  list.Add();  // node id 0
  list.Add()->NodeId = o.Node(0, 1);
  TMemoryStream out;
  list.SaveToStream(out, &o.Elements);
  // The count takes 4 bytes. A record is 44: type, glyph, element and point at 4 each, two doubles
  // at 8, then options, target and stem at 4 each.
  ASSERT_EQ(out.Size(), 4 + 2 * 44);
  out.SetPosition(0);
  EXPECT_EQ(ReadUInt32(out), 2u);
  EXPECT_EQ(ReadUInt32(out), 0u);   // corner
  EXPECT_EQ(ReadInt32(out), -1);    // no glyph
  EXPECT_EQ(ReadInt32(out), 2);     // element behind the component
  EXPECT_EQ(ReadInt32(out), 3);     // point
  EXPECT_EQ(ReadDouble(out), 1.0);
  EXPECT_EQ(ReadDouble(out), 1.0);
  EXPECT_EQ(ReadInt32(out), 9);
  EXPECT_EQ(ReadInt32(out), 1);     // target
  EXPECT_EQ(ReadInt32(out), 0);     // stem
}

TEST(PathDecorations, RecordSizeFollowsTheVersionAndNodesBindToTheOutlineRead) {
  TDecoratedOutline o;
  TPathDecorations list;
  TPathDecoration* d = list.Add();
  d->NodeId = o.Node(2, 2);
  d->TargetNodeId = o.Node(2, 0);
  d->Stem = 12;
  d->ScaleX = 0.5;
  d->DecorationType = TPathDecorationType::pdSegment;
  TMemoryStream out;
  list.SaveToStream(out, &o.Elements);

  TPathDecorations back;
  TMemoryStream in(out.Bytes());
  EXPECT_EQ(back.LoadAppendFromStream(in, nullptr, &o.Elements, {}, 23), 1);
  EXPECT_EQ(in.Position(), 48);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Items(0)->NodeId, o.Node(2, 2));
  EXPECT_EQ(back.Items(0)->TargetNodeId, o.Node(2, 0));
  EXPECT_EQ(back.Items(0)->Stem, 12);
  EXPECT_EQ(back.Items(0)->ScaleX, 0.5);
  EXPECT_EQ(back.Items(0)->DecorationType, TPathDecorationType::pdSegment);

  // Version 22: 36 bytes, no target, no stem.
  QByteArray old = out.Bytes().left(4 + 36);
  TMemoryStream oldIn(old);
  // The load replaces the item read before: were it appended, item 0 would still show stem 12.
  back.LoadFromStream(oldIn, nullptr, &o.Elements, {}, 22);
  EXPECT_EQ(oldIn.Position(), oldIn.Size());
  EXPECT_EQ(back.Items(0)->TargetNodeId, 0);
  EXPECT_EQ(back.Items(0)->Stem, 0);
}

TEST(PathDecorations, IndexMapAndBadIndexesLeaveNodesUnbound) {
  TDecoratedOutline o;
  // Writes the indexes directly, without an outline to resolve them, so a record can hold
  // positions that a list save would not produce.
  auto record = [](int32_t aElement, int32_t aNode) {
    TMemoryStream s;
    WriteUInt32(s, 1);
    TPathDecoration d;
    d.SaveToStream(s, aElement, aNode, -1);
    s.SetPosition(0);
    return QByteArray(s.Bytes());
  };
  struct Case {
    int32_t Element, Node;
    std::vector<int32_t> Map;
    int BoundElement;  // -1: unbound
  };
  const std::vector<Case> cases = {
      {1, 0, {0, 2}, 2},   // mapped
      {5, 0, {0, 2}, -1},  // beyond the map: kept as 5, no such element
      {0, 0, {}, 0},       // empty map
      {1, 0, {}, -1},      // a component
      {0, 4, {}, -1},      // point beyond the contour
      {-3, 0, {0, 2}, -1},
  };
  for (const Case& c : cases) {
    TPathDecorations list;
    TMemoryStream in(record(c.Element, c.Node));
    // The map is indexed by the stored element: with {0, 2}, a stored 1 binds to element 2.
    list.LoadFromStream(in, nullptr, &o.Elements, c.Map, 23);
    ASSERT_EQ(list.Count(), 1);
    // Node() must not run for the unbound cases, whose element may be a component or absent.
    EXPECT_EQ(list.Items(0)->NodeId, c.BoundElement < 0 ? 0 : o.Node(c.BoundElement, c.Node)) << c.Element;
  }
}

TEST(PathDecorations, GlyphsLinkByIndexAndAssignTakesTheCurrentName) {
  TTestFont font({{"_corner.a", -1}, {"b", -1}});
  TPathDecorations list;
  TPathDecoration* d = list.Add();
  d->Glyph = font.Glyph("_corner.a");
  TMemoryStream out;
  WriteUInt32(out, 2);
  d->SaveToStream(out, 0, 0, -1);
  // Only a glyph index is stored, so a name without a linked glyph is lost in the round trip.
  TPathDecoration unlinked;
  unlinked.SetGlyphName(QStringLiteral("lost"));
  unlinked.SaveToStream(out, 0, 0, -1);
  out.SetPosition(0);
  TPathDecorations back;
  back.LoadFromStream(out, &font.Font, nullptr, {}, 23);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(0)->Glyph, font.Glyph("_corner.a"));
  EXPECT_EQ(back.Items(1)->Glyph, nullptr);
  EXPECT_EQ(back.Items(1)->GlyphName(), QString());

  qmtest::Edit(font.Font, [&] { font.Glyph("_corner.a")->SetName(QStringLiteral("_corner.b")); });
  TPathDecorations copy;
  copy.Assign(back);
  // Unlinking the copy shows the name it holds itself, taken at Assign after the rename.
  copy.Items(0)->Glyph = nullptr;
  EXPECT_EQ(copy.Items(0)->GlyphName(), QStringLiteral("_corner.b"));
}

TEST(PathDecorations, FindAtSelectionAndSlices) {
  TDecoratedOutline o;
  TPathDecorations list;
  list.Add()->NodeId = o.Node(2, 1);
  list.Add()->NodeId = o.Node(2, 1);
  list.Add()->NodeId = o.Node(0, 0);
  // Two decorations share this node; the first in list order is returned.
  EXPECT_EQ(list.FindAt(&o.Elements, 2, 1), list.Items(0));
  EXPECT_EQ(list.FindAt(&o.Elements, 2, 2), nullptr);

  TMemoryStream selected;
  // Both decorations on element 2 are written, the one on element 0 is not, and -1 adds nothing.
  // Entry 2 of the map gives the new index 0.
  list.SaveSelectedToStream(selected, &o.Elements, {-1, 2}, {7, 7, 0});
  selected.SetPosition(0);
  EXPECT_EQ(ReadUInt32(selected), 2u);
  selected.SetPosition(4 + 8);
  EXPECT_EQ(ReadInt32(selected), 0);  // element 2 mapped to 0

  TMemoryStream slice;
  // The range counts list items, not elements, and stops at the end of the list: only item 2
  // remains.
  list.SaveSliceToStream(slice, &o.Elements, 2, 5);
  slice.SetPosition(0);
  EXPECT_EQ(ReadUInt32(slice), 1u);
}

TEST(PathDecorations, DamagedListsFailBeforeAllocating) {
  TPathDecorations list;
  // The count reads as 268435455 records with two bytes behind it.
  TMemoryStream huge(Bytes({0xFF, 0xFF, 0xFF, 0x0F, 0, 0}));
  EXPECT_THROW(list.LoadFromStream(huge, nullptr, nullptr, {}, 23), EReadError);
  TMemoryStream badType;
  WriteUInt32(badType, 1);
  TPathDecoration d;
  d.SaveToStream(badType, 0, 0, -1);
  // Byte 4 is the low byte of the first record's type, just after the count.
  badType.MutableBytes()[4] = char(9);
  badType.SetPosition(0);
  EXPECT_ANY_THROW(list.LoadFromStream(badType, nullptr, nullptr, {}, 23));
}
