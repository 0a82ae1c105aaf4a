/*
 * Pins down the behaviour of a single outline point and of the list that holds such points. The
 * first half covers the node id, which lives in the same bytes as the flags, then comparison,
 * transformation and the two stream forms. The second half uses TContour as the list: index
 * wrapping, rotation, a long run of random edits mirrored in a plain vector, and the question of
 * who frees a point. Many checks compare exact bits or bytes, so a change of flag values or of the
 * stored layout shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "foundation/classes.streams.h"
#include "geometry/geometry.points.h"
#include "geometry/outlinecontours.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

TEST(NodeIdDeathTest, FirstPointOfTheProcessGetsTwo) {
  // The child process is started afresh, so no point exists before this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The check runs in the child process, and only its exit code reaches the parent. The two ids
  // are therefore compared there and reported as 0 or 1.
  EXPECT_EXIT(
      {
        TTrueTypePoint first;
        TTrueTypePoint second;
        std::exit(first.NodeId() == 2 && second.NodeId() == 3 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(NodeId, PointsMadeOnManyThreadsGetDistinctIdsRisingWithinEachThread) {
  // More points per thread than one block of ids holds, so the threads take
  // their blocks from the shared counter in turns.
  constexpr int kThreads = 8, kPerThread = 5000;
  // Sized before the threads start, and each thread appends only to its own entry, so no lock is
  // needed.
  std::vector<std::vector<int64_t>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&ids, t] {
      // Each point is a temporary that is gone before the next one is made, so the test also shows
      // that the ids of destroyed points are not handed out again.
      for (int i = 0; i < kPerThread; ++i) ids[t].push_back(TTrueTypePoint().NodeId());
    });
  for (std::thread& t : threads) t.join();
  std::set<int64_t> all;
  for (const auto& list : ids) {
    // Ids rise only within one thread; between threads no order is required. is_sorted would
    // accept equal neighbours, but the size of the set below catches those.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    all.insert(list.begin(), list.end());
  }
  for (int i = 0; i < kPerThread; ++i) all.insert(TTrueTypePoint().NodeId());
  // Eight threads and the main one make 9 * 5000 = 45000 points, and a single repeated id would
  // leave the set smaller.
  EXPECT_EQ(all.size(), size_t((kThreads + 1) * kPerThread));
  EXPECT_GE(*all.begin(), 2);
}

TEST(TrueTypePoint, AssignKeepsTheNodeAndAssignAsCopyMakesANewOne) {
  TTrueTypePoint source({3, 4}, true);
  source.Flags = {TTrueTypePointFlag::ttpfSelected, TTrueTypePointFlag::ttpfCustom};
  TTrueTypePoint same, copy;
  same.Assign(source);
  copy.AssignAsCopy(source);
  // Assign carries the id over, so both objects stand for the same node. AssignAsCopy takes
  // everything except the id.
  EXPECT_EQ(same.NodeId(), source.NodeId());
  EXPECT_NE(copy.NodeId(), source.NodeId());
  for (const TTrueTypePoint* p : {&same, &copy}) {
    EXPECT_EQ(p->Coordinate, source.Coordinate);
    EXPECT_TRUE(p->OnCurve);
    EXPECT_EQ(p->Flags, source.Flags);
  }
  // Fixes the numeric values of the two flags, 0x400 and 0x10000, and shows that the source was
  // not altered by being copied.
  EXPECT_EQ(source.Flags.Bits(), 0x10400u);
}

// The node id shares its bytes with the flags: each id, across the places
// its bits go, comes back whole whatever the flags do, and the flags come
// back whatever the id does, in either order of setting.
TEST(TrueTypePoint, NodeIdAndFlagsKeepEachOtherWhole) {
  using F = TTrueTypePointFlag;
  // The values include both ends of the range and the pair 32767 and 32768, where a carry goes
  // from the low 15 bits into the next one.
  const int64_t ids[] = {0, 2, (1 << 15) - 1, 1 << 15, (int64_t(1) << 23) | 1, int64_t(0x5A5A5A5A5A),
                         kMaxNodeId};
  const TTrueTypePointFlags flagSets[] = {{}, TTrueTypePointFlags::Full(), {F::ttpfOriginal}, {F::ttpfCustom},
                                          {F::ttpfSelected, F::ttpfG1, F::ttpfVirtual}};
  for (const int64_t id : ids)
    for (const TTrueTypePointFlags flags : flagSets) {
      // One point gets its id first and the other its flags first, since either write could
      // overwrite the other's share of the common bytes.
      TTrueTypePoint idFirst({1, 2}, true), flagsFirst;
      idFirst.SetNodeId(id);
      idFirst.Flags = flags;
      flagsFirst.Flags = flags;
      flagsFirst.SetNodeId(id);
      for (const TTrueTypePoint* p : {&idFirst, &flagsFirst}) {
        EXPECT_EQ(p->NodeId(), id) << std::hex << flags.Bits();
        EXPECT_EQ(TTrueTypePointFlags(p->Flags), flags) << id;
      }
      // Clearing, changing and copying flags between points leave each
      // point its own id.
      TTrueTypePoint other;
      // Every id in the list lies between 0 and kMaxNodeId, so this difference is in range too. It
      // gives the second point an id of its own, which copying the flags must not replace.
      other.SetNodeId(kMaxNodeId - id);
      other.Flags = idFirst.Flags;
      EXPECT_EQ(other.NodeId(), kMaxNodeId - id);
      EXPECT_EQ(other.Flags, flags);
      // Goes through the different ways of writing flags, because each of them has to leave the id
      // bits alone.
      idFirst.Flags.Clear();
      idFirst.Flags += F::ttpfAlign;
      idFirst.Flags.Change(F::ttpfAlign, false);
      idFirst.Flags = {};
      EXPECT_EQ(idFirst.NodeId(), id);
      EXPECT_TRUE(idFirst.Flags.IsEmpty());
      TTrueTypePoint same;
      // Assign, unlike copying the flags alone, takes both the id and the flags.
      same.Assign(flagsFirst);
      EXPECT_EQ(same.NodeId(), id);
      EXPECT_EQ(same.Flags, flags);
    }
}

// An id the point cannot hold (from a damaged undo record, say) is refused
// and the point keeps its own.
TEST(TrueTypePoint, NodeIdOutsideWhatAPointHoldsIsRefused) {
  TTrueTypePoint p;
  p.Flags = {TTrueTypePointFlag::ttpfSelected};
  const int64_t id = p.NodeId();
  // The first two values are the nearest ones outside the range and the last two the furthest. A
  // refused call must leave both the id and the flags as they were.
  for (const int64_t bad : {int64_t(-1), kMaxNodeId + 1, INT64_MAX, INT64_MIN}) {
    EXPECT_THROW(p.SetNodeId(bad), EArgumentException) << bad;
    EXPECT_EQ(p.NodeId(), id);
    EXPECT_EQ(p.Flags, TTrueTypePointFlags{TTrueTypePointFlag::ttpfSelected});
  }
}

TEST(TrueTypePoint, IsEqualComparesOnlyCoordinateAndKind) {
  // A difference of 5e-8 counts as equal and one of 2e-7 does not. The points also differ in id
  // and flags, which play no part in the comparison.
  TTrueTypePoint a({10, 20}, true), b({10 + 5e-8, 20 - 5e-8}, true);
  b.Flags = {TTrueTypePointFlag::ttpfVirtual};
  EXPECT_TRUE(a.IsEqual(b));
  b.OnCurve = false;
  EXPECT_FALSE(a.IsEqual(b));
  TTrueTypePoint c({10 + 2e-7, 20}, true);
  EXPECT_FALSE(a.IsEqual(c));
}

TEST(TrueTypePoint, MarkersTouchOnlyTheirFlag) {
  TTrueTypePoint p;
  p.Flags = {TTrueTypePointFlag::ttpfOriginal};
  p.MarkVirtual();
  p.MarkForDeletion();
  p.MarkProcessed();
  EXPECT_TRUE(p.IsVirtual());
  // The flag set beforehand has to survive the three markers, which gives 0x39. MarkReal then
  // takes away only 0x20 and leaves 0x19.
  EXPECT_EQ(p.Flags.Bits(), 0x1u | 0x20u | 0x8u | 0x10u);
  p.MarkReal();
  EXPECT_FALSE(p.IsVirtual());
  EXPECT_EQ(p.Flags.Bits(), 0x19u);
}

TEST(TrueTypePoint, TransformAndMatrix) {
  TTrueTypePoint p({5, 7}, true);
  p.Transform(10, 0, 1, 1, 0, 0, false);
  EXPECT_EQ(p.Coordinate, (TCoordinatePoint{15, 7}));
  // Both results from the old coordinate: X' = 2X + 3Y + 1, Y' = 5Y + 4X + 2.
  p.Coordinate = {1, 2};
  // From (1, 2), X' = 2 + 6 + 1 = 9 and Y' = 10 + 4 + 2 = 16. Using the new X for Y' would give 10
  // + 36 + 2 = 48, so the old X must be kept until both are computed.
  p.Transform(1, 2, 2, 5, 4, 3, true);
  EXPECT_EQ(p.Coordinate, (TCoordinatePoint{9, 16}));
  const TCM m = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // a quarter turn
  p.Coordinate = {3, 1};
  // The rows of the matrix multiply the point as a column: X' = -1 * 1 and Y' = 1 * 3, so (3, 1)
  // goes to (-1, 3).
  p.TransMatrix(m);
  EXPECT_EQ(p.Coordinate, (TCoordinatePoint{-1, 3}));
}

TEST(TrueTypePointStream, BothFormsAreByteExactAndGiveANewNode) {
  TTrueTypePoint p({1.5, -2}, true);
  p.Flags = {TTrueTypePointFlag::ttpfSelected};
  TMemoryStream plain, project;
  p.SaveToStream(plain);
  p.SaveToProjectStream(project);
  // X and Y are stored as little-endian doubles, followed by one byte for the kind, 17 bytes in
  // all. The flags are not written, although the point is selected.
  EXPECT_EQ(Hex(plain.Bytes()), Hex(Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 1})));
  // The project form puts the kind first, as two bytes with the high one in front, and needs 18
  // bytes.
  EXPECT_EQ(Hex(project.Bytes()),
            Hex(Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0})));

  for (bool projectForm : {false, true}) {
    TMemoryStream& s = projectForm ? project : plain;
    // Saving left the position at the end of the stream, so it has to go back to the start before
    // reading.
    s.SetPosition(0);
    TTrueTypePoint back;
    // Taken before loading: the point keeps the id it was created with, because the stream holds
    // none.
    const int64_t id = back.NodeId();
    projectForm ? back.LoadFromProjectStream(s) : back.LoadFromStream(s);
    EXPECT_TRUE(back.IsEqual(p));
    EXPECT_TRUE(back.Flags.IsEmpty());
    EXPECT_EQ(back.NodeId(), id);
    EXPECT_EQ(s.Remaining(), 0);
  }
}

TEST(TrueTypePointStream, OnCurveValuesAsRead) {
  // Plain form: any non-zero byte is on-curve. Project form: only exactly 1.
  struct Case {
    // The high byte matters only in the project form; the plain form uses the low one alone.
    bool project;
    int high, low;
    bool onCurve;
  };
  for (const Case& c : std::vector<Case>{{false, 0, 7, true}, {false, 0, 0, false}, {true, 0, 1, true},
                                         {true, 0, 2, false}, {true, 1, 1, false}}) {
    // Sixteen zero bytes are the two coordinates. The kind goes in front of them in the project
    // form and behind them in the plain one.
    QByteArray data(16, '\0');
    TMemoryStream s;
    if (c.project) {
      s.SetBytes(Bytes({c.high, c.low}) + data);
    } else {
      s.SetBytes(data + Bytes({c.low}));
    }
    TTrueTypePoint p;
    c.project ? p.LoadFromProjectStream(s) : p.LoadFromStream(s);
    EXPECT_EQ(p.OnCurve, c.onCurve) << c.project << " " << c.high << " " << c.low;
  }
}

TEST(TrueTypePointStream, ShortStreamsRaiseAndNameThePoint) {
  // Sixteen bytes hold both coordinates but not the kind that follows, so the plain form fails on
  // its very last read.
  TMemoryStream s(QByteArray(16, '\0'));
  TTrueTypePoint p;
  try {
    p.LoadFromStream(s);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.Message().contains("outline point")) << e.Message().toStdString();
  }
  // Seventeen bytes would be enough for the plain form, but the project form needs one more.
  s.SetBytes(QByteArray(17, '\0'));
  EXPECT_THROW(p.LoadFromProjectStream(s), EReadError);
}

TEST(PointObjectList, IndexWrapping) {
  TContour c(TBezierCurve::bcQuadraticTTF);
  for (int i = 0; i < 5; ++i) c.AddNewPoint(i, 0, true);
  // Negative indexes count back from the end over any number of turns: -6 and -11 both give 4. A
  // bare % would give -1 for them, so the remainder has to be brought back into range.
  const std::vector<std::pair<int64_t, int>> cases = {{-1, 4}, {5, 0}, {-6, 4}, {0, 0}, {12, 2}, {-10, 0}, {-11, 4}};
  for (const auto& [index, expected] : cases) EXPECT_EQ(c.RealIndex(index), expected) << index;
  EXPECT_EQ(c.RealPoint(-1), c.Items(4));
  EXPECT_EQ(c.PreviousIndex(0), 4);
  EXPECT_EQ(c.NextIndex(4), 0);
  EXPECT_TRUE(c.ValidIndex(4));
  EXPECT_FALSE(c.ValidIndex(5));
  EXPECT_FALSE(c.ValidIndex(-1));
  // Items does not wrap, unlike RealPoint, and an index outside the list raises.
  EXPECT_THROW(c.Items(5), EListError);

  TContour empty(TBezierCurve::bcQuadraticTTF);
  // With no points there is nothing to wrap around, so even index 0 raises.
  EXPECT_THROW(empty.RealIndex(0), EListError);
}

TEST(PointObjectList, SetFirstPointRotates) {
  struct Case {
    int index;
    const char* expected;
  };
  // An index past the end wraps, so 5 on four points starts at B. A negative one leaves the order
  // alone: -3 keeps ABCD, although RealIndex would turn it into 1.
  for (const Case& c : std::vector<Case>{{2, "CDAB"}, {0, "ABCD"}, {-3, "ABCD"}, {5, "BCDA"}, {4, "ABCD"}, {3, "DABC"}}) {
    TContour contour(TBezierCurve::bcQuadraticTTF);
    for (int i = 0; i < 4; ++i) contour.AddNewPoint(i, 0, true);
    contour.SetFirstPoint(c.index);
    QString order;
    // X holds the original position of each point, so the letters spell out the order after the
    // rotation.
    for (const TTrueTypePoint* p : contour) order += QChar('A' + int(p->Coordinate.X));
    EXPECT_EQ(order, QString::fromLatin1(c.expected)) << c.index;
  }
  TContour empty(TBezierCurve::bcQuadraticTTF);
  // Rotating an empty list does nothing, whereas RealIndex raises on it.
  empty.SetFirstPoint(3);
  EXPECT_EQ(empty.Count(), 0);
}

// Every edit of the list against a plain vector of the same pointers, from
// empty through the sizes where its array moves from slot to slot and on to
// the heap (above 128 references), with room reserved part of the way.
TEST(PointObjectList, EditsKeepTheSameOrderAsAVectorWhileTheArrayGrows) {
  TContour c(TBezierCurve::bcQuadraticTTF);
  std::vector<TTrueTypePoint*> model;
  // The seed is fixed, so every run makes the same edits and a reported step can be reproduced.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t aBound) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a short cycle, so they are shifted out before
    // the remainder is taken.
    return (seed >> 8) % aBound;
  };
  auto same = [&](int aStep) {
    ASSERT_EQ(c.Count(), int(model.size())) << aStep;
    for (int i = 0; i < c.Count(); ++i) ASSERT_EQ(c.Items(i), model[size_t(i)]) << aStep << " at " << i;
    ASSERT_TRUE(std::equal(c.begin(), c.end(), model.begin(), model.end())) << aStep;
  };
  for (int step = 0; step < 3000; ++step) {
    const int count = c.Count();
    // Below four points only appending is allowed, which keeps the bounds passed to next above
    // zero. In the first half six of ten operations add a point and two remove one, so the list
    // keeps growing; reversing, rotating, reserving and Remove join in later.
    const uint32_t op = count < 4 ? 0 : next(step < 1500 ? 10 : 14);
    if (op <= 2) {
      model.push_back(c.AddNewPoint(step, 0, true));
    } else if (op <= 5) {
      // The bound is count + 1, so inserting behind the last point is tried as well.
      const int at = int(next(uint32_t(count) + 1));
      model.insert(model.begin() + at, c.InsertNewCoordinatePoint(at, {double(step), 1}, false));
    } else if (op == 6) {
      const int at = int(next(uint32_t(count)));
      c.Delete(at);
      // The pointer is already dead here, but the model only compares and drops pointers and does
      // not follow them.
      model.erase(model.begin() + at);
    } else if (op == 7) {
      const int at = int(next(uint32_t(count)));
      TTrueTypePoint* taken = c.Extract(at);
      ASSERT_EQ(taken, model[size_t(at)]);
      model.erase(model.begin() + at);
      // Extract gives up ownership along with the point, so the test has to free it.
      delete taken;
    } else if (op == 8) {
      const int from = int(next(uint32_t(count))), to = int(next(uint32_t(count)));
      c.Move(from, to);
      TTrueTypePoint* p = model[size_t(from)];
      model.erase(model.begin() + from);
      // The target index counts positions after the removal: moving 0 to 2 in ABC gives BCA.
      model.insert(model.begin() + to, p);
    } else if (op == 9) {
      const int a = int(next(uint32_t(count))), b = int(next(uint32_t(count)));
      c.Exchange(a, b);
      std::swap(model[size_t(a)], model[size_t(b)]);
    } else if (op == 10) {
      c.Reverse();
      std::reverse(model.begin(), model.end());
    } else if (op == 11) {
      const int first = int(next(uint32_t(count)));
      c.SetFirstPoint(first);
      std::rotate(model.begin(), model.begin() + first, model.end());
    } else if (op == 12) {
      c.Reserve(count + int(next(40)));
    } else {
      const int at = int(next(uint32_t(count)));
      // Every point is in the list once, so the index Remove reports must be the one the pointer
      // was picked from.
      EXPECT_EQ(c.Remove(model[size_t(at)]), at);
      model.erase(model.begin() + at);
    }
    same(step);
    // A failed ASSERT in the lambda leaves only the lambda. Without this check the loop would go
    // on with a model that no longer matches.
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Makes sure the run really got past the size at which the array moves to the heap.
  EXPECT_GT(c.Count(), 128);
  c.Clear();
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_EQ(c.begin(), c.end());
}

namespace {
// Counts the points it frees, to see what the contour owns.
int gFreed = 0;
class TCountingContour : public TContour {
 public:
  using TContour::TContour;
  // Clears while this class is still alive. In the base destructor virtual calls no longer reach
  // this Notify, and the points freed there would not be counted.
  ~TCountingContour() override { Clear(); }

 protected:
  void Notify(TTrueTypePoint* aItem, TListNotification aAction) override {
    // Counts a removal only while the list owns its points, then passes the event on so that the
    // base class still does its own work.
    if (aAction == TListNotification::cnRemoved && OwnsObjects()) ++gFreed;
    TContour::Notify(aItem, aAction);
  }
};
}  // namespace

TEST(PointObjectList, OwningContourFreesDeletedButNotExtractedPoints) {
  gFreed = 0;
  TTrueTypePoint* extracted = nullptr;
  {
    TCountingContour c(TBezierCurve::bcQuadraticTTF);
    for (int i = 0; i < 4; ++i) c.AddNewPoint(i, 0, true);
    c.Delete(0);
    EXPECT_EQ(gFreed, 1);
    extracted = c.Extract(0);
    EXPECT_EQ(gFreed, 1);
    c.Move(0, 1);
    EXPECT_EQ(c.Count(), 2);
  }
  // One point was deleted and two were freed by the destructor. The extracted one is not counted,
  // and Move did not count as a removal.
  EXPECT_EQ(gFreed, 3);
  // After the first deletion index 0 held the point with X 1. It outlives the contour and has to
  // be freed by hand.
  EXPECT_EQ(extracted->Coordinate.X, 1);
  delete extracted;
}
