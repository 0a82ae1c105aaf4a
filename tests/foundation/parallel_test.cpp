#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/threading.parallel.h"

using namespace qm;

namespace {

// Counts per index how often a body saw it, and checks each chunk's shape.
std::vector<int> Visits(int64_t aCount, int64_t aGrain, bool aPinned = false) {
  std::vector<std::atomic<int>> seen(static_cast<std::size_t>(std::max<int64_t>(aCount, 0)));
  std::atomic<bool> badChunk{false};
  const int64_t grain = std::max<int64_t>(aGrain, 1);
  auto body = [&](int64_t aBegin, int64_t aEnd) {
    if (aBegin < 0 || aEnd > aCount || aBegin >= aEnd || aEnd - aBegin > grain || aBegin % grain != 0 ||
        !InParallelBody())
      badChunk = true;
    for (int64_t i = aBegin; i < aEnd; ++i) seen[static_cast<std::size_t>(i)].fetch_add(1);
  };
  if (aPinned)
    ParallelForPinned(aCount, aGrain, body);
  else
    ParallelFor(aCount, aGrain, body);
  EXPECT_FALSE(badChunk) << aCount << " by " << aGrain;
  std::vector<int> result;
  for (auto& s : seen) result.push_back(s.load());
  return result;
}

}  // namespace

TEST(ParallelFor, VisitsEveryIndexOnceInWholeChunks) {
  // Empty and negative ranges, ranges run inline (below two grains), ranges
  // that end in a short chunk, a grain below one, and one chunk per index.
  const struct {
    int64_t Count, Grain;
  } cases[] = {{0, 4}, {-3, 4}, {1, 1}, {7, 4}, {8, 4}, {9, 4}, {100, 0}, {1000, 1},
               {1000, 7}, {4096, 64}, {4097, 64}, {50000, 13}};
  for (const bool pinned : {false, true})
    for (const auto& c : cases) {
      const std::vector<int> visits = Visits(c.Count, c.Grain, pinned);
      ASSERT_EQ(static_cast<int64_t>(visits.size()), std::max<int64_t>(c.Count, 0));
      for (std::size_t i = 0; i < visits.size(); ++i)
        ASSERT_EQ(visits[i], 1) << "index " << i << " of " << c.Count << " by " << c.Grain << (pinned ? " pinned" : "");
    }
  EXPECT_FALSE(InParallelBody());
}

TEST(ParallelFor, UsesWorkersBesideTheCaller) {
  const int workers = ParallelWorkerCount();
  const unsigned hardware = std::thread::hardware_concurrency();
  EXPECT_EQ(workers, hardware > 1 ? std::min<int>(static_cast<int>(hardware) - 1, 6) : 0);
  if (workers == 0) GTEST_SKIP() << "one hardware thread";
  // Chunks that wait for each other show that two threads run them at once.
  std::atomic<int> arrived{0};
  std::atomic<bool> met{false};
  ParallelFor(2, 1, [&](int64_t, int64_t) {
    arrived.fetch_add(1);
    for (int spin = 0; spin < 2000 && arrived.load() < 2; ++spin)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (arrived.load() == 2) met = true;
  });
  EXPECT_TRUE(met);
}

TEST(ParallelFor, FirstExceptionReachesTheCallerAndThePoolStaysUsable) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> inBody{0};
    std::atomic<int64_t> started{0};
    try {
      ParallelFor(10000, 1, [&](int64_t aBegin, int64_t) {
        started.fetch_add(1);
        inBody.fetch_add(1);
        if (aBegin == 37) {
          inBody.fetch_sub(1);
          throw std::runtime_error("chunk 37");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        inBody.fetch_sub(1);
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "chunk 37");
      // No thread is left in a body once the call returned.
      EXPECT_EQ(inBody.load(), 0);
    }
    // Chunks not yet started were skipped.
    EXPECT_LT(started.load(), 10000);
  }
  EXPECT_EQ(Visits(5000, 16), std::vector<int>(5000, 1));
}

TEST(ParallelFor, InlineRangeThrowsToo) {
  // Below two grains the range runs on the caller; the exception is the same.
  EXPECT_THROW(ParallelFor(3, 4, [](int64_t, int64_t) { throw std::logic_error("inline"); }), std::logic_error);
  EXPECT_EQ(Visits(300, 3), std::vector<int>(300, 1));
}

TEST(ParallelFor, NestedCallRunsInlineOnTheBodysThread) {
  std::vector<std::atomic<int>> seen(64 * 64);
  std::atomic<bool> wrongThread{false};
  ParallelFor(64, 1, [&](int64_t aOuter, int64_t) {
    const std::thread::id outerThread = std::this_thread::get_id();
    ParallelFor(64, 1, [&](int64_t aInner, int64_t) {
      if (std::this_thread::get_id() != outerThread) wrongThread = true;
      seen[static_cast<std::size_t>(aOuter * 64 + aInner)].fetch_add(1);
    });
    EXPECT_TRUE(InParallelBody());
  });
  EXPECT_FALSE(wrongThread);
  for (auto& s : seen) ASSERT_EQ(s.load(), 1);
}

TEST(ParallelFor, TwoCallersAtOnceBothFinish) {
  // One caller holds the workers; the other runs inline. Each sum is whole.
  constexpr int64_t kCount = 200000;
  constexpr int64_t kExpected = kCount * (kCount - 1) / 2;
  auto sumRounds = [](int aRounds) {
    bool whole = true;
    for (int r = 0; r < aRounds; ++r) {
      std::atomic<int64_t> sum{0};
      ParallelFor(kCount, 512, [&](int64_t aBegin, int64_t aEnd) {
        int64_t part = 0;
        for (int64_t i = aBegin; i < aEnd; ++i) part += i;
        sum.fetch_add(part);
      });
      if (sum.load() != kExpected) whole = false;
    }
    return whole;
  };
  bool otherWhole = false;
  std::thread other([&] { otherWhole = sumRounds(50); });
  const bool ownWhole = sumRounds(50);
  other.join();
  EXPECT_TRUE(ownWhole);
  EXPECT_TRUE(otherWhole);
}

namespace {

// Waits up to five seconds for aCondition.
template <class TCondition>
bool WaitFor(TCondition aCondition) {
  for (int spin = 0; spin < 5000 && !aCondition(); ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return aCondition();
}

}  // namespace

TEST(ParallelFor, PinnedChunkRunsOnItsParticipantInEveryCall) {
  const int participants = ParallelWorkerCount() + 1;
  if (participants == 1) GTEST_SKIP() << "one hardware thread";
  // One chunk per participant, each held until all have started: no thread
  // is free to take another's chunk, so each runs on its owner.
  for (int call = 0; call < 3; ++call) {
    std::vector<int> ranBy(static_cast<std::size_t>(participants), -1);
    std::atomic<int> arrived{0};
    ParallelForPinned(participants, 1, [&](int64_t aBegin, int64_t) {
      ranBy[static_cast<std::size_t>(aBegin)] = ParallelParticipant();
      arrived.fetch_add(1);
      WaitFor([&] { return arrived.load() == participants; });
    });
    for (int k = 0; k < participants; ++k) {
      EXPECT_EQ(PinnedParticipantOf(k), k);
      EXPECT_EQ(ranBy[static_cast<std::size_t>(k)], k) << "chunk " << k << " in call " << call;
    }
  }
}

TEST(ParallelFor, PinnedChunksOfAHeldParticipantAreTakenByOthers) {
  const int participants = ParallelWorkerCount() + 1;
  if (participants == 1) GTEST_SKIP() << "one hardware thread";
  // The workers wait until the caller is in its first chunk, which is then
  // chunk 0, and that chunk waits until every other chunk is done: the
  // caller's later chunks can only have been run by the workers.
  const int64_t chunks = int64_t(participants) * 4;
  std::vector<int> ranBy(static_cast<std::size_t>(chunks), -1);
  std::atomic<int64_t> done{0};
  std::atomic<bool> callerIn{false};
  std::atomic<bool> allOthersDone{false};
  ParallelForPinned(chunks, 1, [&](int64_t aBegin, int64_t) {
    ranBy[static_cast<std::size_t>(aBegin)] = ParallelParticipant();
    if (ParallelParticipant() != 0) {
      WaitFor([&] { return callerIn.load(); });
    } else if (!callerIn.exchange(true)) {
      allOthersDone = WaitFor([&] { return done.load() == chunks - 1; });
    }
    done.fetch_add(1);
  });
  EXPECT_TRUE(allOthersDone);
  EXPECT_EQ(done.load(), chunks);
  EXPECT_EQ(ranBy[0], 0);
  for (int64_t k = participants; k < chunks; k += participants)
    EXPECT_NE(ranBy[static_cast<std::size_t>(k)], 0) << "chunk " << k;
}

TEST(ParallelFor, PinnedCallsThrowAndRunInlineLikeOthers) {
  // An exception ends the call and reaches the caller, spread or inline.
  for (const int64_t count : {int64_t(3), int64_t(5000)}) {
    std::atomic<int> inBody{0};
    try {
      ParallelForPinned(count, 4, [&](int64_t aBegin, int64_t) {
        inBody.fetch_add(1);
        if (aBegin == 0) {
          inBody.fetch_sub(1);
          throw std::runtime_error("chunk 0");
        }
        inBody.fetch_sub(1);
      });
      FAIL() << "no exception for " << count;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "chunk 0");
      EXPECT_EQ(inBody.load(), 0);
    }
  }
  // A short range and a call inside a body run on the calling thread.
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> moved{false};
  ParallelForPinned(7, 4, [&](int64_t, int64_t) {
    if (std::this_thread::get_id() != caller) moved = true;
  });
  EXPECT_FALSE(moved);
  ParallelFor(16, 1, [&](int64_t, int64_t) {
    const std::thread::id outer = std::this_thread::get_id();
    ParallelForPinned(64, 1, [&](int64_t, int64_t) {
      if (std::this_thread::get_id() != outer) moved = true;
    });
  });
  EXPECT_FALSE(moved);
  EXPECT_EQ(Visits(5000, 16, true), std::vector<int>(5000, 1));
}
