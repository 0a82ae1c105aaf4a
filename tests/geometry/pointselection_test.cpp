/*
 * Checks an ordered list of (element, point) index pairs together with its mode, its binary form
 * and its change callback. Contents are flattened to plain pairs and compared as whole lists, so a
 * wrong order fails just as a wrong member does. The stream tests use hand-written bytes to pin
 * the layout: a mode byte, a 32-bit count, then two 32-bit integers per entry, low byte first. In
 * the callback test the totals build up from call to call, so a step added in the middle shifts
 * the later numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/classes.streams.h"
#include "geometry/geometry.pointselection.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {
std::vector<std::pair<int, int>> PointItems(const TPointSelection& s) {
  std::vector<std::pair<int, int>> result;
  for (const TPointSelectionItem& item : s) result.emplace_back(item.ElementIndex, item.PointIndex);
  return result;
}
using Pairs = std::vector<std::pair<int, int>>;
}  // namespace

TEST(PointSelection, SetOperationsKeepOrderAndUniqueness) {
  TPointSelection s;
  s.AddSelection(1, 2);
  s.AddSelection(0, 5);
  s.AddSelection(1, 2);
  EXPECT_EQ(PointItems(s), (Pairs{{1, 2}, {0, 5}}));
  s.ToggleSelection(1, 2);
  s.ToggleSelection(1, 2);  // back, but now at the end
  EXPECT_EQ(PointItems(s), (Pairs{{0, 5}, {1, 2}}));
  s.AddFirstSelection(1, 2);  // moved to the front
  s.AddFirstSelection(3, 3);
  EXPECT_EQ(PointItems(s), (Pairs{{3, 3}, {1, 2}, {0, 5}}));
  EXPECT_TRUE(s.PointSelectionExists(0, 5));
  // A pair is ordered, element before point, so (5, 0) does not match the stored (0, 5).
  EXPECT_FALSE(s.PointSelectionExists(5, 0));
  s.RemoveSelection(1, 2);
  // Removing a pair that is not in the list changes nothing and does not throw.
  s.RemoveSelection(9, 9);
  EXPECT_EQ(PointItems(s), (Pairs{{3, 3}, {0, 5}}));

  TPointSelection other;
  EXPECT_EQ(s.FindFirst(other), -1);
  other.AddSelection(0, 5);
  other.AddSelection(7, 7);
  EXPECT_EQ(s.FindFirst(other), 1);  // a position in s
  EXPECT_EQ(other.FindFirst(s), 0);
}

TEST(PointSelection, RenumberingAndRestricting) {
  TPointSelection s;
  s.AddSelection(2, 5);
  s.AddSelection(2, 4);
  s.AddSelection(1, 9);
  // Within element 2, indices from 5 upwards move up by one: 5 becomes 6 and 4 stays. Element 1 is
  // untouched although its 9 is larger.
  s.PointInserted(2, 5);
  EXPECT_EQ(PointItems(s), (Pairs{{2, 6}, {2, 4}, {1, 9}}));

  TPointSelection r;
  r.AddSelection(2, 5);
  r.AddSelection(1, 3);
  r.AddSelection(2, 1);
  // The entry added last wins for each element: (2, 5) goes because (2, 1) came later.
  r.RestrictOnePerElement();
  EXPECT_EQ(PointItems(r), (Pairs{{1, 3}, {2, 1}}));
  TPointSelection one;
  one.AddSelection(4, 4);
  one.RestrictOnePerElement();
  EXPECT_EQ(PointItems(one), (Pairs{{4, 4}}));
  s.SortByIndex();
  EXPECT_EQ(PointItems(s), (Pairs{{1, 9}, {2, 4}, {2, 6}}));
}

TEST(PointSelection, StreamFormAndAssign) {
  TPointSelection s;
  s.SetPointSelectionMode(TPointSelectionMode::psmRotateAndSkew);
  s.AddSelection(1, 258);
  s.AddSelection(-1, 0);
  TMemoryStream stream;
  s.SaveToStream(stream);
  // 258 is 0x0102, so it is written as 2, 1, 0, 0; the -1 is written as four 0xFF bytes.
  EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({2, 2, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})));

  // Loading takes duplicates as they are and keeps an unknown mode byte.
  TMemoryStream dup(Bytes({9, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  TPointSelection back;
  back.AddSelection(5, 5);
  back.LoadFromStream(dup);
  EXPECT_EQ(PointItems(back), (Pairs{{1, 1}, {1, 1}}));
  EXPECT_EQ(static_cast<int>(back.PointSelectionMode()), 9);

  TMemoryStream empty(Bytes({1, 0, 0, 0, 0}));
  back.LoadFromStream(empty);
  EXPECT_TRUE(back.IsEmpty());
  EXPECT_EQ(back.PointSelectionMode(), TPointSelectionMode::psmResize);

  TPointSelection copy;
  copy.Assign(s);
  EXPECT_EQ(PointItems(copy), PointItems(s));
  EXPECT_EQ(copy.PointSelectionMode(), TPointSelectionMode::psmRotateAndSkew);
}

TEST(PointSelection, TruncatedStreamsMakeUpNoEntries) {
  // The count says 3, but one whole entry and a single byte follow. The complete entry (1, 2) is
  // not kept either.
  TMemoryStream cut(Bytes({0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}));
  TPointSelection s;
  EXPECT_THROW(s.LoadFromStream(cut), EReadError);
  EXPECT_TRUE(s.IsEmpty());
  // The count is 2147483647 with no entry behind it, and the load must end in the read error.
  TMemoryStream huge(Bytes({0, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_THROW(s.LoadFromStream(huge), EReadError);
  TMemoryStream noCount(Bytes({0, 1}));
  EXPECT_THROW(s.LoadFromStream(noCount), EReadError);
}

TEST(PointSelection, EveryChangeIsNotified) {
  TPointSelection s;
  int added = 0, removed = 0;
  s.SetOnNotify([&](const TPointSelectionItem&, TListNotification a) {
    (a == TListNotification::cnAdded ? added : removed)++;
  });
  s.AddSelection(1, 1);
  s.AddSelection(1, 1);  // already there: nothing
  s.AddFirstSelection(1, 1);  // removed and inserted
  s.ToggleSelection(2, 2);
  EXPECT_EQ(added, 3);
  EXPECT_EQ(removed, 1);
  s.SortByIndex();
  s.SetPointSelectionMode(TPointSelectionMode::psmResize);
  // This turns (1, 1) into (1, 2) in place. Like sorting and setting the mode, renumbering sends
  // no notification, so the sum stays 3 + 1.
  s.PointInserted(1, 0);
  EXPECT_EQ(added + removed, 4);
  TMemoryStream stream(Bytes({0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0}));
  s.LoadFromStream(stream);  // two removed by emptying, one added
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(added, 4);
  s.Clear();
  EXPECT_EQ(removed, 4);
}
