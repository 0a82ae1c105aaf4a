// Deferred freeing on the collector's thread, and the quiet timer facade.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.garbagecollector.h"
#include "foundation/utils.performancemanager.h"

using namespace qm;

namespace {

// Records the thread and order in which it was freed.
struct TTracked {
  // Guards freed, which is filled by whichever thread runs the destructor.
  static inline std::mutex lock;
  static inline std::vector<int> freed;
  static inline std::atomic<int> alive{0};
  // Counts objects freed on the thread that was named when they were made. Zero means the
  // collector's own thread did all the work.
  static inline std::atomic<int> freedOnCaller{0};
  // The default id stands for no thread at all, so an object made without a caller is never
  // counted in freedOnCaller.
  explicit TTracked(int aId, std::thread::id aCaller = {}) : fId(aId), fCaller(aCaller) { ++alive; }
  ~TTracked() {
    --alive;
    if (fCaller == std::this_thread::get_id()) ++freedOnCaller;
    std::lock_guard<std::mutex> guard(lock);
    freed.push_back(fId);
  }
  // Leaves alive as it is, because that number follows objects that really exist and clearing it
  // would hide one that was never freed.
  static void Reset() {
    std::lock_guard<std::mutex> guard(lock);
    freed.clear();
    freedOnCaller = 0;
  }
  int fId;
  std::thread::id fCaller;
};

struct TThrowing {
  // Destructors are noexcept unless told otherwise, and a throw from one would then end the
  // program before the collector could catch it.
  ~TThrowing() noexcept(false) { throw Exception("destructor failed"); }
};

}  // namespace

TEST(GarbageCollector, FreesInArrivalOrderOnItsOwnThread) {
  TTracked::Reset();
  {
    TGarbageCollectorInstance collector;
    const std::thread::id self = std::this_thread::get_id();
    for (int i = 0; i < 100; ++i) collector.Collect(TGarbageItem::Of(new TTracked(i, self)));
    std::vector<TGarbageItem> list;
    for (int i = 100; i < 150; ++i) list.push_back(TGarbageItem::Of(new TTracked(i, self)));
    // The ids go on from 100 to 149, so the final comparison with 0 to 149 also proves that a list
    // keeps its place behind the single items.
    collector.CollectList(list.data(), list.size());
    collector.SetActive(false);  // returns once everything waiting is freed
    EXPECT_FALSE(collector.IsBusy());
    // 100 single calls and one list make 101, although 150 objects were freed.
    EXPECT_EQ(collector.Total(), 101u);  // one per Collect, one per list
    EXPECT_GE(collector.Max(), 1);
  }
  EXPECT_EQ(TTracked::alive.load(), 0);
  EXPECT_EQ(TTracked::freedOnCaller.load(), 0);
  std::vector<int> expected(150);
  for (int i = 0; i < 150; ++i) expected[i] = i;
  EXPECT_EQ(TTracked::freed, expected);
}

TEST(GarbageCollector, InactiveCollectorFreesBeforeReturning) {
  TTracked::Reset();
  TGarbageCollectorInstance collector;
  collector.Collect(TGarbageItem{});  // nil: counted, nothing freed
  EXPECT_EQ(collector.Total(), 1u);
  collector.SetActive(false);
  // Once the collector is switched off, Collect frees the object on the calling thread, so the
  // count of 1 can be checked at once without waiting.
  collector.Collect(TGarbageItem::Of(new TTracked(7, std::this_thread::get_id())));
  EXPECT_EQ(TTracked::freedOnCaller.load(), 1);
  EXPECT_EQ(TTracked::freed, std::vector<int>({7}));
  EXPECT_NE(collector.ResultsText().indexOf("TGarbageCollector fMax: "), -1);
}

TEST(GarbageCollector, SwitchingOffWaitsForAThousandObjects) {
  TTracked::Reset();
  TGarbageCollectorInstance collector;
  for (int i = 0; i < 1000; ++i) collector.Collect(TGarbageItem::Of(new TTracked(i)));
  collector.SetActive(false);
  EXPECT_EQ(TTracked::alive.load(), 0);
  EXPECT_EQ(TTracked::freed.size(), 1000u);
}

TEST(GarbageCollector, AFailingDestructorIsReportedAndTheRestStillFreed) {
  QTemporaryDir state;
  qmtest::ScopedEnv stateHome("XDG_STATE_HOME", state.path());
  TExceptionHandler::ResetForTesting();
  TTracked::Reset();
  {
    TGarbageCollectorInstance collector;
    collector.Collect(TGarbageItem::Of(new TTracked(1)));
    collector.Collect(TGarbageItem::Of(new TThrowing));
    // Queued behind the failing object to show that the collector's thread outlives the exception
    // and carries on.
    collector.Collect(TGarbageItem::Of(new TTracked(2)));
    collector.SetActive(false);
  }
  EXPECT_EQ(TTracked::freed, std::vector<int>({1, 2}));
  EXPECT_EQ(QDir(state.path() + "/Brightvale/Errors").entryList({"*.error"}).size(), 1);
  TExceptionHandler::ResetForTesting();
  qunsetenv("XDG_STATE_HOME");
}

TEST(GarbageCollector, HandOversFromManyThreadsAreAllFreed) {
  TTracked::Reset();
  {
    TGarbageCollectorInstance collector;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
      producers.emplace_back([&collector, p] {
        for (int i = 0; i < 500; ++i) {
          // p * 1000 + i gives each object its own id, as i stays below 500.
          collector.Collect(TGarbageItem::Of(new TTracked(p * 1000 + i)));
          // From here on the other producers may find the collector inactive and free on their own
          // threads, so no order is expected, just the full 4 * 500 = 2000.
          if (i == 250 && p == 0) collector.SetActive(false);  // switching off mid-stream loses nothing
        }
      });
    for (std::thread& t : producers) t.join();
  }  // destruction drains what is left
  EXPECT_EQ(TTracked::alive.load(), 0);
  EXPECT_EQ(TTracked::freed.size(), 2000u);
}

TEST(GarbageCollector, FacadeStartsTheSingletonOnFirstUse) {
  TTracked::Reset();
  // The facade takes ownership from a unique_ptr as well as from a list of raw pointers.
  TGarbageCollector::Collect(std::make_unique<TTracked>(5));
  TGarbageCollector::CollectList(std::vector<TTracked*>{new TTracked(6), new TTracked(7)});
  EXPECT_EQ(TGarbageCollector::InstanceState(), TGarbageCollector::stCreated);
  TGarbageCollector::SetActive(false);
  EXPECT_EQ(TTracked::freed, std::vector<int>({5, 6, 7}));
  // The singleton is shared by the whole process, so it is made active again for later users.
  TGarbageCollector::SetActive(true);
}

TEST(PerformanceManager, TimersAreQuiet) {
  TPerformanceManager::StartTimer("TFontContainer.Load", "a.ttf");
  TPerformanceManager::StartTimer("Compile %s", {"GSUB"}, "");
  // Timers that were started still report 0, and using them must not create an instance.
  EXPECT_EQ(TPerformanceManager::PauseTimer("TFontContainer.Load"), 0);
  EXPECT_EQ(TPerformanceManager::PauseTimer("Compile %s", {"GSUB"}), 0);
  EXPECT_FALSE(TPerformanceManager::HasInstance());
}
