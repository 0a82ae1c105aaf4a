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

#include "foundation/utils.slotstore.h"
#include "geometry/geometry.points.h"
#include "geometry/outlinecontours.h"

using namespace qm;

namespace {

// Points come from the slot store's class of their size, which other
// objects of that size share.
TSlotStoreCounts PointCounts() { return SlotStoreCounts(sizeof(TTrueTypePoint)); }
const int kPointSlotBatch = int(SlotStoreBatch(sizeof(TTrueTypePoint)));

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
  if (!SlotStoreRecycles()) GTEST_SKIP() << "points come from the plain heap in this build";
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
    if (!SlotStoreRecycles()) continue;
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
    auto* slot = static_cast<uint64_t*>(AllocateSlot(sizeof(TTrueTypePoint)));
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
    FreeSlot(aSlot, sizeof(TTrueTypePoint));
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
  if (!SlotStoreRecycles()) GTEST_SKIP() << "points come from the plain heap in this build";
  // Everything the first run freed is free again. The second may overlap
  // its threads more: at most one generation's slots at once, and what its
  // threads keep for themselves, beyond the first run's most. A thread whose
  // slots are lost at its end loses hundreds, and a run starts
  // kGenerations * kAtOnce threads.
  const int maxCount = *std::max_element(std::begin(counts), std::end(counts));
  EXPECT_LE(PointCounts().Made - afterFirst, kAtOnce * (maxCount + 2 * kPointSlotBatch));
}
