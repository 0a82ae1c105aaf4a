#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/threading.alongside.h"
#include "foundation/threading.parallel.h"

using namespace qm;

namespace {

bool HasSideThreads() { return std::thread::hardware_concurrency() > 1; }

// Waits up to two seconds for aFlag; false when it never came (the work ran
// somewhere it could not meet the other side).
bool AwaitFlag(const std::atomic<bool>& aFlag) {
  for (int spin = 0; spin < 2000 && !aFlag.load(); ++spin)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return aFlag.load();
}

}  // namespace

TEST(Alongside, WorkRunsOnASideThreadWhileTheCallerGoesOn) {
  if (!HasSideThreads()) GTEST_SKIP() << "one hardware thread";
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> callerWent{false};
    bool met = false, marked = false, inBody = true;
    std::thread::id worker;
    TAlongside side([&] {
      worker = std::this_thread::get_id();
      marked = InAlongsideWork();
      inBody = InParallelBody();
      met = AwaitFlag(callerWent);  // returns only if the caller went on
    });
    EXPECT_FALSE(side.RanInline());
    callerWent = true;
    side.Wait();
    EXPECT_TRUE(met);
    EXPECT_NE(worker, caller);
    EXPECT_TRUE(marked);
    EXPECT_FALSE(inBody);
  }
  EXPECT_FALSE(InAlongsideWork());
}

TEST(Alongside, ExceptionReachesWaitOnce) {
  // On a side thread and inline (nested in a ParallelFor body) alike.
  for (const bool nested : {false, true}) {
    auto run = [&] {
      TAlongside side([] { throw std::runtime_error("side work"); });
      if (nested) {
        EXPECT_TRUE(side.RanInline());
      }
      try {
        side.Wait();
        ADD_FAILURE() << "no exception, nested " << nested;
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "side work");
      }
      EXPECT_NO_THROW(side.Wait());
    };
    if (nested)
      ParallelFor(1, 1, [&](int64_t, int64_t) { run(); });
    else
      run();
  }
  // The side thread is free and usable again.
  int value = 0;
  TAlongside again([&] { value = 7; });
  again.Wait();
  EXPECT_EQ(value, 7);
}

TEST(Alongside, DestructorWaitsAndDropsTheException) {
  for (const bool throws : {false, true}) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    {
      TAlongside side([done, throws] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        done->store(true);
        if (throws) throw std::logic_error("dropped");
      });
    }
    EXPECT_TRUE(done->load()) << "throws " << throws;
  }
}

TEST(Alongside, NestedUseRunsInlineOnTheSameThread) {
  // Inside a side work and inside a ParallelFor body: the inner work runs in
  // its constructor, on the thread that made it.
  auto check = [](const char* aWhere) {
    const std::thread::id outer = std::this_thread::get_id();
    std::thread::id inner;
    bool ran = false;
    TAlongside side([&] {
      inner = std::this_thread::get_id();
      ran = true;
    });
    EXPECT_TRUE(side.RanInline()) << aWhere;
    EXPECT_TRUE(ran) << aWhere;  // before Wait
    EXPECT_EQ(inner, outer) << aWhere;
    side.Wait();
  };
  TAlongside outer([&] { check("side work"); });
  outer.Wait();
  ParallelFor(4, 1, [&](int64_t, int64_t) { check("parallel body"); });
}

TEST(Alongside, TwoAtOnceOnTwoThreadsAndAThirdInline) {
  if (!HasSideThreads()) GTEST_SKIP() << "one hardware thread";
  std::atomic<bool> release{false};
  std::atomic<int> running{0};
  std::thread::id first, second;
  TAlongside a([&] {
    first = std::this_thread::get_id();
    running.fetch_add(1);
    AwaitFlag(release);
  });
  TAlongside b([&] {
    second = std::this_thread::get_id();
    running.fetch_add(1);
    AwaitFlag(release);
  });
  // Both side threads are held: the third runs on the caller.
  bool thirdRan = false;
  TAlongside c([&] { thirdRan = true; });
  EXPECT_TRUE(c.RanInline());
  EXPECT_TRUE(thirdRan);
  for (int spin = 0; spin < 2000 && running.load() < 2; ++spin)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(running.load(), 2);  // both ran at the same time
  release = true;
  b.Wait();
  a.Wait();
  c.Wait();
  EXPECT_FALSE(a.RanInline());
  EXPECT_FALSE(b.RanInline());
  EXPECT_NE(first, second);
  EXPECT_NE(first, std::this_thread::get_id());
}

TEST(Alongside, ParallelForInsideTheWork) {
  // Inside the work a ParallelFor takes the pool when it is free (two chunks
  // meet), and runs inline while the caller holds it; every index is visited
  // once either way.
  constexpr int64_t kCount = 100000;
  auto sum = [] {
    std::atomic<int64_t> total{0};
    ParallelFor(kCount, 256, [&](int64_t aBegin, int64_t aEnd) {
      int64_t part = 0;
      for (int64_t i = aBegin; i < aEnd; ++i) part += i;
      total.fetch_add(part);
    });
    return total.load();
  };
  constexpr int64_t kExpected = kCount * (kCount - 1) / 2;
  if (ParallelWorkerCount() > 0) {
    std::atomic<bool> met{false};
    std::atomic<int> arrived{0};
    TAlongside side([&] {
      ParallelFor(2, 1, [&](int64_t, int64_t) {
        arrived.fetch_add(1);
        for (int spin = 0; spin < 2000 && arrived.load() < 2; ++spin)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (arrived.load() == 2) met = true;
      });
    });
    side.Wait();
    EXPECT_TRUE(met);
  }
  for (int round = 0; round < 20; ++round) {
    int64_t sideTotal = 0;
    TAlongside side([&] { sideTotal = sum(); });
    const int64_t ownTotal = sum();
    side.Wait();
    EXPECT_EQ(sideTotal, kExpected);
    EXPECT_EQ(ownTotal, kExpected);
  }
}
