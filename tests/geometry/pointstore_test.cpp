#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.pointstore.h"
#include "foundation/utils.slotstore.h"
#include "geometry/contoursmsi.h"
#include "geometry/geometry.points.h"
#include "geometry/outlinecontours.h"

using namespace qm;

namespace {

// Points come from the point store, which nothing else uses.
TSlotStoreCounts PointCounts() { return PointStoreCounts(); }
const int kPointSlotBatch = int(PointStoreBatch());

// A thread that frees what it is handed, in order, like the document's
// deferred-freeing thread.
class TFreeingThread {
 public:
  TFreeingThread() : fThread([this] { Run(); }) {}
  ~TFreeingThread() {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fStop = true;
    }
    fWake.notify_all();
    fThread.join();
  }
  void Free(std::vector<std::unique_ptr<TContour>> aContours) {
    {
      std::lock_guard<std::mutex> lock(fLock);
      for (auto& c : aContours) fQueue.push_back(std::move(c));
    }
    fWake.notify_all();
  }
  // Returns once everything handed over so far is freed.
  void Drain() {
    std::unique_lock<std::mutex> lock(fLock);
    fIdle.wait(lock, [this] { return fQueue.empty() && !fBusy; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
      fWake.wait(lock, [this] { return fStop || !fQueue.empty(); });
      if (fQueue.empty()) return;
      std::unique_ptr<TContour> contour = std::move(fQueue.front());
      fQueue.pop_front();
      fBusy = true;
      lock.unlock();
      contour.reset();
      lock.lock();
      fBusy = false;
      if (fQueue.empty()) fIdle.notify_all();
    }
  }

  std::mutex fLock;
  std::condition_variable fWake, fIdle;
  std::deque<std::unique_ptr<TContour>> fQueue;
  bool fStop = false;
  bool fBusy = false;
  std::thread fThread;
};

// aCount points in contours of 37, each point at (n, -n) for its running
// number n from aFirst.
std::vector<std::unique_ptr<TContour>> MakeContours(int aFirst, int aCount) {
  std::vector<std::unique_ptr<TContour>> contours;
  for (int n = 0; n < aCount; ++n) {
    if (n % 37 == 0) contours.push_back(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));
    contours.back()->AddNewPointDouble(aFirst + n, -(aFirst + n), (aFirst + n) % 2 == 0);
  }
  return contours;
}

// Every point still holds what it was made with: two live points never
// share a slot.
void ExpectIntact(const std::vector<std::unique_ptr<TContour>>& aContours, int aFirst) {
  int n = 0;
  for (const auto& contour : aContours)
    for (const TTrueTypePoint* p : *contour) {
      ASSERT_EQ(p->Coordinate.X, aFirst + n) << "point " << n;
      ASSERT_EQ(p->Coordinate.Y, -(aFirst + n)) << "point " << n;
      ASSERT_EQ(p->OnCurve, (aFirst + n) % 2 == 0) << "point " << n;
      ++n;
    }
}

}  // namespace

// The points of each round are made here and freed on a long-lived thread;
// the slots that thread frees come back through the shared list, so later
// rounds take them again instead of growing the store.
TEST(PointSlots, SlotsFreedOnAnotherThreadAreTakenAgain) {
  constexpr int kPoints = 20000, kRounds = 8;
  TFreeingThread freeing;
  int64_t afterFirst = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto contours = MakeContours(round * kPoints, kPoints);
    ExpectIntact(contours, round * kPoints);
    freeing.Free(std::move(contours));
    freeing.Drain();
    if (round == 0) afterFirst = PointCounts().Made;
  }
  if (!PointStoreRecycles()) GTEST_SKIP() << "freed points wait in quarantine in this build";
  // What the two threads keep for themselves, and a batch in hand.
  EXPECT_LE(PointCounts().Made - afterFirst, 5 * kPointSlotBatch);
}

// A thread that ends hands its free slots on: many short threads, each
// making and freeing a few batches' worth, take the same slots again.
TEST(PointSlots, ThreadsThatEndHandTheirSlotsOn) {
  constexpr int kThreads = 40;
  // Not a whole number of batches, so a part batch is left at each end.
  for (const int points : {100, 3 * kPointSlotBatch + 17}) {
    SCOPED_TRACE(points);
    const int64_t before = PointCounts().Made;
    for (int t = 0; t < kThreads; ++t) {
      std::thread([points, t] {
        auto contours = MakeContours(t * points, points);
        ExpectIntact(contours, t * points);
      }).join();
    }
    if (!PointStoreRecycles()) continue;
    EXPECT_LE(PointCounts().Made - before, points + 2 * kPointSlotBatch);
  }
}

// Points made on several threads and freed on several others, all at once,
// stay whole while they live (a data race or a slot handed out twice shows
// here, and under ThreadSanitizer).
TEST(PointSlots, ThreadsMakingAndFreeingAtOnceKeepEveryPointWhole) {
  constexpr int kMakers = 4, kFreers = 3, kContoursPerMaker = 400;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::pair<int, std::unique_ptr<TContour>>> queue;
  int makersLeft = kMakers;
  std::vector<std::thread> threads;
  for (int m = 0; m < kMakers; ++m)
    threads.emplace_back([&, m] {
      for (int c = 0; c < kContoursPerMaker; ++c) {
        const int first = (m * kContoursPerMaker + c) * 100;
        auto contours = MakeContours(first, 1 + c % 90);
        ExpectIntact(contours, first);
        std::lock_guard<std::mutex> hold(lock);
        // Each contour with the running number of its first point.
        for (size_t k = 0; k < contours.size(); ++k)
          queue.emplace_back(first + 37 * static_cast<int>(k), std::move(contours[k]));
        wake.notify_one();
      }
      std::lock_guard<std::mutex> hold(lock);
      --makersLeft;
      wake.notify_all();
    });
  for (int f = 0; f < kFreers; ++f)
    threads.emplace_back([&] {
      std::unique_lock<std::mutex> hold(lock);
      for (;;) {
        wake.wait(hold, [&] { return !queue.empty() || makersLeft == 0; });
        if (queue.empty()) return;
        auto [first, contour] = std::move(queue.front());
        queue.pop_front();
        hold.unlock();
        std::vector<std::unique_ptr<TContour>> one;
        one.push_back(std::move(contour));
        ExpectIntact(one, first);
        one.clear();
        hold.lock();
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(queue.empty());
}

namespace {

constexpr std::size_t kSlotWords = sizeof(TTrueTypePoint) / sizeof(uint64_t);

// The slots handed out and not yet freed, across every thread: a slot handed
// out while still here is handed out twice.
class TLiveSlots {
 public:
  uint64_t* Take(uint64_t aStamp) {
    auto* slot = static_cast<uint64_t*>(AllocatePointSlot());
    {
      std::lock_guard<std::mutex> hold(fLock);
      if (!fLive.insert(slot).second) fTwice.fetch_add(1);
    }
    for (std::size_t w = 0; w < kSlotWords; ++w) slot[w] = aStamp + w;
    return slot;
  }
  // Counts a slot whose words changed while it was handed out.
  void Give(uint64_t* aSlot, uint64_t aStamp) {
    for (std::size_t w = 0; w < kSlotWords; ++w)
      if (aSlot[w] != aStamp + w) {
        fTrampled.fetch_add(1);
        break;
      }
    {
      std::lock_guard<std::mutex> hold(fLock);
      fLive.erase(aSlot);
    }
    FreePointSlot(aSlot);
  }
  int64_t Twice() const { return fTwice.load(); }
  int64_t Trampled() const { return fTrampled.load(); }

 private:
  std::mutex fLock;
  std::unordered_set<uint64_t*> fLive;
  std::atomic<int64_t> fTwice{0}, fTrampled{0};
};

struct THanded {
  uint64_t* Slot;
  uint64_t Stamp;
};

// Slots one thread hands to a later one, which frees them.
class THandOver {
 public:
  void Put(std::vector<THanded> aSlots) {
    std::lock_guard<std::mutex> hold(fLock);
    fSlots.insert(fSlots.end(), aSlots.begin(), aSlots.end());
  }
  std::vector<THanded> TakeAll() {
    std::vector<THanded> all;
    std::lock_guard<std::mutex> hold(fLock);
    all.swap(fSlots);
    return all;
  }

 private:
  std::mutex fLock;
  std::vector<THanded> fSlots;
};

// Slots a thread still holds when its own destructors run, after the store
// handed that thread's lists on: more are taken (from the lists just handed
// on), then all are freed.
struct TSlotsAtExit {
  TLiveSlots* Live = nullptr;
  std::vector<THanded> Held;
  uint64_t Stamp = 0;
  ~TSlotsAtExit() {
    if (!Live) return;
    for (int i = 0; i < 3; ++i) Held.push_back({Live->Take(Stamp + 100 * i), Stamp + 100 * i});
    for (const THanded& h : Held) Live->Give(h.Slot, h.Stamp);
  }
};
thread_local TSlotsAtExit tSlotsAtExit;

}  // namespace

// Generations of short threads, a few at a time: each takes slots (counts on
// both sides of a batch), frees some itself, hands some to the next
// generation, frees what the last one handed it, and ends holding slots that
// it frees from its exit destructors, after the store handed its lists on.
// No slot is ever handed out twice or written while handed out, and a second
// run of the same work takes the slots the first one left.
TEST(PointSlots, ShortThreadsHandingSlotsOnNeverShareALiveSlot) {
  constexpr int kGenerations = 24, kAtOnce = 4;
  const int counts[] = {
      1, kPointSlotBatch - 1, kPointSlotBatch, kPointSlotBatch + 1, 2 * kPointSlotBatch + 3, 3 * kPointSlotBatch + 100};
  TLiveSlots live;
  THandOver handOver;
  const auto run = [&](uint64_t aRun) {
    for (int g = 0; g < kGenerations; ++g) {
      std::vector<std::thread> threads;
      for (int t = 0; t < kAtOnce; ++t)
        threads.emplace_back([&, g, t] {
          // Made before the thread's first slot, so destroyed after the
          // store's own exit handler.
          TSlotsAtExit& atExit = tSlotsAtExit;
          const int count = counts[(g + t) % std::size(counts)];
          const uint64_t base = (aRun << 48) | (uint64_t(g * kAtOnce + t) << 32);
          std::vector<THanded> mine;
          for (int i = 0; i < count; ++i) {
            const uint64_t stamp = base | (uint64_t(i) << 8);
            mine.push_back({live.Take(stamp), stamp});
          }
          for (const THanded& h : handOver.TakeAll()) live.Give(h.Slot, h.Stamp);
          std::vector<THanded> next, kept;
          for (int i = 0; i < count; ++i) {
            if (i % 3 == 0)
              live.Give(mine[i].Slot, mine[i].Stamp);
            else
              (i % 3 == 1 ? next : kept).push_back(mine[i]);
          }
          handOver.Put(std::move(next));
          atExit.Live = &live;
          atExit.Held = std::move(kept);
          atExit.Stamp = base | 0xff;
        });
      for (std::thread& th : threads) th.join();
    }
    for (const THanded& h : handOver.TakeAll()) live.Give(h.Slot, h.Stamp);
  };
  run(1);
  const int64_t afterFirst = PointCounts().Made;
  run(2);
  EXPECT_EQ(live.Twice(), 0);
  EXPECT_EQ(live.Trampled(), 0);
  if (!PointStoreRecycles()) GTEST_SKIP() << "freed points wait in quarantine in this build";
  // Everything the first run freed is free again. The second may overlap
  // its threads more: at most one generation's slots at once, and what its
  // threads keep for themselves, beyond the first run's most. A thread whose
  // slots are lost at its end loses hundreds, and a run starts
  // kGenerations * kAtOnce threads.
  const int maxCount = *std::max_element(std::begin(counts), std::end(counts));
  EXPECT_LE(PointCounts().Made - afterFirst, kAtOnce * (maxCount + 2 * kPointSlotBatch));
}

namespace {

// One edit of a contour, made on the contour and on a plain vector of the
// same pointers.
enum class TRefEdit { Add, Insert, Delete, Extract, Move, Exchange, Reverse, Rotate };
struct TRefEditCase {
  TRefEdit Edit;
  int A;
  int B;
};

void ApplyRefEdit(TContour& aContour, std::vector<TTrueTypePoint*>& aModel, const TRefEditCase& aCase) {
  const int count = static_cast<int>(aModel.size());
  const auto at = [&](int aIndex) { return aModel.begin() + aIndex; };
  switch (aCase.Edit) {
    case TRefEdit::Add: {
      TTrueTypePoint* p = aContour.AddNewPointDouble(aCase.A, aCase.B, true);
      aModel.push_back(p);
      break;
    }
    case TRefEdit::Insert: {
      const int index = aCase.A % (count + 1);
      aContour.InsertNewPointDouble(index, aCase.B, -aCase.B, false);
      aModel.insert(at(index), aContour.Items(index));
      break;
    }
    case TRefEdit::Delete:
      if (count == 0) return;
      aContour.Delete(aCase.A % count);
      aModel.erase(at(aCase.A % count));
      break;
    case TRefEdit::Extract: {
      if (count == 0) return;
      std::unique_ptr<TTrueTypePoint> taken(aContour.Extract(aCase.A % count));
      EXPECT_EQ(taken.get(), aModel[aCase.A % count]);
      aModel.erase(at(aCase.A % count));
      break;
    }
    case TRefEdit::Move: {
      if (count == 0) return;
      aContour.Move(aCase.A % count, aCase.B % count);
      TTrueTypePoint* p = aModel[aCase.A % count];
      aModel.erase(at(aCase.A % count));
      aModel.insert(at(aCase.B % count), p);
      break;
    }
    case TRefEdit::Exchange:
      if (count == 0) return;
      aContour.Exchange(aCase.A % count, aCase.B % count);
      std::swap(aModel[aCase.A % count], aModel[aCase.B % count]);
      break;
    case TRefEdit::Reverse:
      aContour.Reverse();
      std::reverse(aModel.begin(), aModel.end());
      break;
    case TRefEdit::Rotate:
      aContour.SetFirstPoint(aCase.A);
      if (count > 0 && aCase.A > 0) std::rotate(aModel.begin(), at(aCase.A % count), aModel.end());
      break;
  }
}

// The contour holds the model's points in the model's order, read every way
// a caller reads them; the searches by identity only when aSearch.
void ExpectSameRefs(const TContour& aContour, const std::vector<TTrueTypePoint*>& aModel, bool aSearch = true) {
  ASSERT_EQ(aContour.Count(), static_cast<int>(aModel.size()));
  std::vector<TTrueTypePoint*> walked, indexed, fromEnd;
  for (TTrueTypePoint* p : aContour) walked.push_back(p);
  for (int i = 0; i < aContour.Count(); ++i) {
    indexed.push_back(aContour.begin()[i]);
    fromEnd.push_back(*(aContour.end() - (aContour.Count() - i)));
  }
  ASSERT_EQ(walked, aModel);
  ASSERT_EQ(indexed, aModel);
  ASSERT_EQ(fromEnd, aModel);
  ASSERT_EQ(std::vector<TTrueTypePoint*>(aContour.begin(), aContour.end()), aModel);
  if (!aSearch) return;
  for (int i = 0; i < aContour.Count(); ++i) {
    ASSERT_EQ(aContour.Items(i), aModel[i]) << i;
    ASSERT_EQ(aContour.IndexOf(aModel[i]), i) << i;
    ASSERT_EQ(std::find(aContour.begin(), aContour.end(), aModel[i]) - aContour.begin(), i) << i;
  }
}

}  // namespace

// Every edit that reorders or changes a contour's point list keeps the same
// points, in the order a vector of the same pointers has after the same
// edit: at both ends, in the middle, on an empty and a one-point contour,
// and through a long mixed run.
TEST(PointRefs, ContourEditsKeepThePointsInTheirOrder) {
  using E = TRefEdit;
  const std::vector<TRefEditCase> fixed = {
      {E::Reverse, 0, 0}, {E::Rotate, 3, 0},   {E::Delete, 0, 0},   {E::Add, 1, 2},      {E::Reverse, 0, 0},
      {E::Move, 0, 0},    {E::Exchange, 0, 0}, {E::Rotate, 1, 0},   {E::Insert, 0, 5},   {E::Insert, 2, 6},
      {E::Insert, 1, 7},  {E::Add, 3, 4},      {E::Add, 5, 6},      {E::Move, 0, 4},     {E::Move, 4, 0},
      {E::Move, 1, 3},    {E::Move, 3, 1},     {E::Exchange, 0, 4}, {E::Exchange, 2, 2}, {E::Rotate, 0, 0},
      {E::Rotate, 5, 0},  {E::Rotate, 6, 0},   {E::Rotate, 4, 0},   {E::Reverse, 0, 0},  {E::Extract, 0, 0},
      {E::Extract, 3, 0}, {E::Delete, 1, 0},   {E::Insert, 9, 8},   {E::Delete, 0, 0},   {E::Delete, 0, 0},
  };
  TContour contour(TBezierCurve::bcQuadraticTTF);
  std::vector<TTrueTypePoint*> model;
  for (std::size_t k = 0; k < fixed.size(); ++k) {
    SCOPED_TRACE(k);
    ApplyRefEdit(contour, model, fixed[k]);
    ExpectSameRefs(contour, model);
  }
  // A long mixed run, the list growing past several slot sizes and back.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) & 0xffff);
  };
  for (int k = 0; k < 3000; ++k) {
    const int pick = next() % 16;
    const E edit = pick < 5    ? E::Add
                   : pick < 8  ? E::Insert
                   : pick < 10 ? E::Delete
                   : pick < 11 ? E::Extract
                   : pick < 13 ? E::Move
                   : pick < 14 ? E::Exchange
                   : pick < 15 ? E::Reverse
                               : E::Rotate;
    ApplyRefEdit(contour, model, {edit, next(), next()});
    ASSERT_NO_FATAL_FAILURE(ExpectSameRefs(contour, model, k % 100 == 0)) << "edit " << k;
  }
}

// A point that is not in the point store (on the stack, or a larger derived
// point from the slot store) is refused when it is added or inserted, and
// the contour keeps what it had.
TEST(PointRefs, APointFromOutsideThePointStoreIsRefused) {
  TContour contour(TBezierCurve::bcQuadraticTTF);
  contour.AddNewPointDouble(1, 2, true);
  contour.AddNewPointDouble(3, 4, false);
  const std::vector<TTrueTypePoint*> before(contour.begin(), contour.end());
  TTrueTypePoint onTheStack;
  auto derived = std::make_unique<TTrueTypePointMSI>();
  for (TTrueTypePoint* foreign : {&onTheStack, static_cast<TTrueTypePoint*>(derived.get())}) {
    for (int at : {0, 1, 2}) {
      SCOPED_TRACE(at);
      try {
        contour.Insert(at, foreign);
        ADD_FAILURE() << "inserted";
      } catch (const EArgumentException& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("not a point")), -1) << e.what();
      }
    }
    EXPECT_THROW(contour.Add(foreign), EArgumentException);
    EXPECT_EQ(contour.IndexOf(foreign), -1);
    EXPECT_EQ(std::vector<TTrueTypePoint*>(contour.begin(), contour.end()), before);
  }
}

// Where freed points wait in quarantine (under AddressSanitizer), a write to
// a freed point is caught, also after many points were made since.
TEST(PointRefsDeathTest, AWriteToAFreedPointIsCaught) {
  if (PointStoreRecycles()) GTEST_SKIP() << "freed points are recycled at once in this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto* freed = new TTrueTypePoint(TCoordinatePoint{1, 2}, true);
        delete freed;
        std::vector<std::unique_ptr<TTrueTypePoint>> since;
        for (int i = 0; i < 10000; ++i) since.push_back(std::make_unique<TTrueTypePoint>());
        *static_cast<volatile double*>(&freed->Coordinate.X) = 3;
      },
      "use-after-poison");
}
