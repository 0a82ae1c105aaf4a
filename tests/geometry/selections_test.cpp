/*
 * Checks the element, contour, point and anchor selections as ordered lists: how adding, toggling
 * and removing affect their order, and the exact bytes they write and read. The helpers flatten a
 * selection into a vector of indices, so one comparison covers content, order and count. Streams
 * are tested in both directions: saved bytes are compared with a literal layout, and literal bytes
 * are loaded to reach states such as duplicate entries or an unknown mode. Objects carry their
 * state from step to step within a test, so changing one call shifts the expectations after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/classes.streams.h"
#include "geometry/geometry.selections.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {
std::vector<int> SelectionItems(const TElementSelection& s) {
  std::vector<int> result;
  for (const TElementSelectionItem& item : s) result.push_back(item.ElementIndex);
  return result;
}
std::vector<int> SelectionItems(const TContourSelection& s) {
  std::vector<int> result;
  for (const TContourSelectionItem& item : s) result.push_back(item.ContourIndex);
  return result;
}
using Ints = std::vector<int>;
}  // namespace

TEST(ElementSelection, AddFirstMovesAPresentElementButAContourStaysInPlace) {
  TElementSelection e;
  e.AddSelection(3);
  e.AddSelection(1);
  e.AddSelection(3);
  // The second add of 3 changed nothing, so the list is {3, 1}; this call moves 1 to give {1, 3},
  // and the absent 7 then goes in front.
  e.AddFirstSelection(1);
  e.AddFirstSelection(7);
  EXPECT_EQ(SelectionItems(e), (Ints{7, 1, 3}));

  TContourSelection c;
  c.AddSelection(3);
  c.AddSelection(1);
  c.AddFirstSelection(1);  // present: keeps its place
  c.AddFirstSelection(7);  // absent: goes first
  EXPECT_EQ(SelectionItems(c), (Ints{7, 3, 1}));

  e.ToggleSelection(7);
  e.ToggleSelection(7);  // back, at the end
  EXPECT_EQ(SelectionItems(e), (Ints{1, 3, 7}));
  e.RemoveSelection(3);
  // Removing an absent key does nothing, so {1, 3, 7} loses only the 3.
  e.RemoveSelection(42);
  EXPECT_EQ(SelectionItems(e), (Ints{1, 7}));
  EXPECT_TRUE(e.SelectionExists(7));
  EXPECT_FALSE(e.SelectionExists(3));

  TElementSelection other;
  // An empty argument matches no entry, which is reported as -1 rather than position 0.
  EXPECT_EQ(e.FindFirst(other), -1);
  other.AddSelection(7);
  EXPECT_EQ(e.FindFirst(other), 1);  // a position in e, not a key
}

TEST(ElementSelection, FromPointsListsEachElementOnceInOrderOfFirstAppearance) {
  TPointSelection points;
  points.AddSelection(4, 0);
  points.AddSelection(2, 3);
  points.AddSelection(4, 1);
  points.AddSelection(0, 0);
  TElementSelection e;
  // The 9 has to vanish, because FromPoints replaces the old content. Element 4 has two points in
  // the list but is taken once, at its first place.
  e.AddSelection(9);
  e.FromPoints(points);
  EXPECT_EQ(SelectionItems(e), (Ints{4, 2, 0}));
}

TEST(Selections, StreamForms) {
  TElementSelection e;
  e.AddSelection(2);
  e.AddSelection(-1);
  TMemoryStream es;
  e.SaveToStream(es);
  // The layout is little-endian 32-bit values without a mode byte: count 2, then 2, then -1 as
  // four 0xFF bytes.
  EXPECT_EQ(Hex(es.Bytes()), Hex(Bytes({2, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})));

  TContourSelection c;
  c.SetContourSelectionMode(TContourSelectionMode::csmRotateAndSkew);
  c.AddSelection(5);
  TMemoryStream cs;
  c.SaveToStream(cs);
  // A contour selection puts one mode byte before the count: mode 1, count 1, index 5.
  EXPECT_EQ(Hex(cs.Bytes()), Hex(Bytes({1, 1, 0, 0, 0, 5, 0, 0, 0})));

  TPointSelection p;
  p.SetPointSelectionMode(TPointSelectionMode::psmResize);
  p.AddSelection(2, 5);
  p.AddSelection(1, 3);
  TMemoryStream ps;
  p.SaveToStream(ps);
  // Point entries are pairs, element index first, so the length is 1 + 4 + 2 * 8 = 21 bytes.
  EXPECT_EQ(Hex(ps.Bytes()), Hex(Bytes({1, 2, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0})));

  TAnchorSelection a;
  a.AddSelection(7, true, 1);
  a.AddSelection(7, false, 0);
  TMemoryStream as;
  a.SaveToStream(as);
  // Anchors have no mode byte. An entry takes 9 bytes (32-bit id, one flag byte, 32-bit
  // component), so the count and two entries make 22. The same id with another flag is a separate
  // entry.
  EXPECT_EQ(Hex(as.Bytes()), Hex(Bytes({2, 0, 0, 0, 7, 0, 0, 0, 1, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0})));

  // Loading reads the mode even with no entries, keeps an unknown mode byte
  // and takes duplicates as they are.
  TContourSelection c2;
  // This entry gives the load something to clear; without it the IsEmpty check would prove
  // nothing.
  c2.AddSelection(1);
  TMemoryStream noEntries(Bytes({1, 0, 0, 0, 0}));
  c2.LoadFromStream(noEntries);
  EXPECT_TRUE(c2.IsEmpty());
  EXPECT_EQ(c2.ContourSelectionMode(), TContourSelectionMode::csmRotateAndSkew);
  TMemoryStream dup(Bytes({9, 2, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0}));
  c2.LoadFromStream(dup);
  EXPECT_EQ(SelectionItems(c2), (Ints{4, 4}));
  EXPECT_EQ(static_cast<int>(c2.ContourSelectionMode()), 9);
  // Removing one copy leaves the other selected.
  c2.RemoveSelection(4);
  EXPECT_TRUE(c2.ContourSelectionExists(4));
  c2.RemoveSelection(4);
  EXPECT_FALSE(c2.ContourSelectionExists(4));

  TAnchorSelection a2;
  // Saving left the position at the end, so the stream must be rewound before it is read.
  as.SetPosition(0);
  a2.LoadFromStream(as);
  EXPECT_TRUE(a2.AnchorSelectionExists(7, true, 1));
  EXPECT_TRUE(a2.AnchorSelectionExists(7, false, 0));
  // This key mixes fields of both entries: a match needs id, flag and component from the same one.
  EXPECT_FALSE(a2.AnchorSelectionExists(7, false, 1));

  TElementSelection e2;
  e2.Assign(e);
  EXPECT_EQ(SelectionItems(e2), SelectionItems(e));
  TContourSelection c3;
  c3.Assign(c);
  EXPECT_EQ(c3.ContourSelectionMode(), TContourSelectionMode::csmRotateAndSkew);
  EXPECT_EQ(SelectionItems(c3), (Ints{5}));
}

TEST(Selections, ShortStreamsRaiseBeforeMakingUpEntries) {
  struct Case {
    const char* Name;
    QByteArray Data;
    int Which;  // 0 element, 1 contour, 2 anchor
  };
  // The counts 0x7FFFFFFF promise far more entries than the bytes that follow. In the cut anchor
  // entry, id and flag are complete but only two of the component's four bytes are there.
  const std::vector<Case> cases = {
      {"element count beyond the stream", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0}), 0},
      {"element entry cut", Bytes({2, 0, 0, 0, 1, 0, 0, 0, 2}), 0},
      {"element count cut", Bytes({2, 0}), 0},
      {"contour without count", Bytes({0}), 1},
      {"contour count beyond the stream", Bytes({0, 0xFF, 0xFF, 0xFF, 0x7F}), 1},
      {"anchor entry cut", Bytes({1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream stream(c.Data);
    if (c.Which == 0) {
      TElementSelection s;
      EXPECT_THROW(s.LoadFromStream(stream), EReadError);
      // In the "element entry cut" case the first entry is complete, yet it must not stay behind
      // after the exception.
      EXPECT_TRUE(s.IsEmpty());
    } else if (c.Which == 1) {
      TContourSelection s;
      EXPECT_THROW(s.LoadFromStream(stream), EReadError);
      EXPECT_TRUE(s.IsEmpty());
    } else {
      TAnchorSelection s;
      EXPECT_THROW(s.LoadFromStream(stream), EReadError);
      EXPECT_TRUE(s.IsEmpty());
    }
  }
}

TEST(AnchorSelection, SortingAndEqualityIgnoreOrderAndSortBoth) {
  TAnchorSelection a, b;
  a.AddSelection(3, true, 0);
  a.AddSelection(1, true, 2);
  a.AddSelection(1, false, 5);
  b.AddSelection(1, false, 5);
  b.AddSelection(3, true, 0);
  b.AddSelection(1, true, 2);
  // The comparison reorders both operands as a side effect, and the index checks below depend on
  // it having run first.
  EXPECT_TRUE(a.EqualAnchorSelection(b));
  // Both sorted: class id, then base before mark, then component.
  for (const TAnchorSelection* s : {&a, &b}) {
    EXPECT_EQ(s->Items(0), (TAnchorSelectionItem{1, false, 5}));
    EXPECT_EQ(s->Items(1), (TAnchorSelectionItem{1, true, 2}));
    EXPECT_EQ(s->Items(2), (TAnchorSelectionItem{3, true, 0}));
  }
  b.RemoveSelection(3, true, 0);
  b.AddSelection(3, false, 0);  // the other side is another target
  EXPECT_FALSE(a.EqualAnchorSelection(b));
  // This leaves b with two entries against three in a.
  b.RemoveSelection(3, false, 0);
  EXPECT_FALSE(a.EqualAnchorSelection(b));  // counts differ
}

TEST(PointSelection, LookupsFollowRenumberingAndStreamDuplicates) {
  TPointSelection s;
  s.AddSelection(2, 5);
  s.AddSelection(2, 4);
  // Inserting at index 5 moves the selected point 5 to 6, while point 4 lies before it and stays.
  // That frees (2, 5), so adding it below makes a third entry.
  s.PointInserted(2, 5);
  EXPECT_TRUE(s.PointSelectionExists(2, 6));
  EXPECT_FALSE(s.PointSelectionExists(2, 5));
  s.AddSelection(2, 5);  // a new target now
  EXPECT_EQ(s.Count(), 3);

  // Mode 0, count 2, then the pair (1, 1) twice.
  TMemoryStream dup(Bytes({0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  s.LoadFromStream(dup);
  s.RemoveSelection(1, 1);
  EXPECT_TRUE(s.PointSelectionExists(1, 1));
  // One copy survived the removal, so the toggle finds the point selected and takes it out instead
  // of adding it.
  s.ToggleSelection(1, 1);
  EXPECT_FALSE(s.PointSelectionExists(1, 1));
  EXPECT_TRUE(s.IsEmpty());
}
