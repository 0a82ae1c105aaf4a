#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "geometry/geometry.pointstore.h"
#include "geometry/geometry.points.h"
#include "geometry/outlinecontours.h"

using namespace qm;

namespace {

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
TEST(PointStore, SlotsFreedOnAnotherThreadAreTakenAgain) {
  constexpr int kPoints = 20000, kRounds = 8;
  TFreeingThread freeing;
  int64_t afterFirst = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto contours = MakeContours(round * kPoints, kPoints);
    ExpectIntact(contours, round * kPoints);
    freeing.Free(std::move(contours));
    freeing.Drain();
    if (round == 0) afterFirst = PointStoreCounts().Made;
  }
  if (!PointStoreRecycles()) GTEST_SKIP() << "points come from the plain heap in this build";
  // What the two threads keep for themselves, and a batch in hand.
  EXPECT_LE(PointStoreCounts().Made - afterFirst, 5 * kPointSlotBatch);
}

// A thread that ends hands its free slots on: many short threads, each
// making and freeing a few batches' worth, take the same slots again.
TEST(PointStore, ThreadsThatEndHandTheirSlotsOn) {
  constexpr int kThreads = 40;
  // Not a whole number of batches, so a part batch is left at each end.
  for (const int points : {100, 3 * kPointSlotBatch + 17}) {
    SCOPED_TRACE(points);
    const int64_t before = PointStoreCounts().Made;
    for (int t = 0; t < kThreads; ++t) {
      std::thread([points, t] {
        auto contours = MakeContours(t * points, points);
        ExpectIntact(contours, t * points);
      }).join();
    }
    if (!PointStoreRecycles()) continue;
    EXPECT_LE(PointStoreCounts().Made - before, points + 2 * kPointSlotBatch);
  }
}

// Points made on several threads and freed on several others, all at once,
// stay whole while they live (a data race or a slot handed out twice shows
// here, and under ThreadSanitizer).
TEST(PointStore, ThreadsMakingAndFreeingAtOnceKeepEveryPointWhole) {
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
