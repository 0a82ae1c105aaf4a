#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/utils.pointstore.h"
#include "foundation/utils.slotrelease.h"
#include "foundation/utils.slotstore.h"

using namespace qm;

namespace {

// A block of the store stamped over all its words; the stamp shows a block
// handed out twice or written by another owner.
struct TStamped {
  uint64_t* Words;
  std::size_t Size;
  uint64_t Stamp;
  bool Point = false;
};

TStamped Take(std::size_t aSize, uint64_t aStamp) {
  auto* words = static_cast<uint64_t*>(AllocateSlot(aSize));
  // 16-byte alignment for every size but 17 to 24, whose objects need 8 at
  // most and get slots of their own size.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(words) % (aSize > 16 && aSize <= 24 ? 8 : 16), 0u) << aSize;
  for (std::size_t w = 0; w < aSize / sizeof(uint64_t); ++w) words[w] = aStamp + w;
  return {words, aSize, aStamp};
}

// False when a word changed while the block was handed out.
bool GiveBack(const TStamped& aBlock) {
  bool intact = true;
  for (std::size_t w = 0; w < aBlock.Size / sizeof(uint64_t); ++w)
    if (aBlock.Words[w] != aBlock.Stamp + w) intact = false;
  if (aBlock.Point)
    FreePointSlot(aBlock.Words);
  else
    FreeSlot(aBlock.Words, aBlock.Size);
  return intact;
}

TStamped TakePoint(uint64_t aStamp) {
  auto* words = static_cast<uint64_t*>(AllocatePointSlot());
  for (std::size_t w = 0; w < kPointSlotSize / sizeof(uint64_t); ++w) words[w] = aStamp + w;
  return {words, kPointSlotSize, aStamp, true};
}

// Sizes on both sides of class edges, the smallest and the largest served,
// and one beyond them that the heap serves.
const std::size_t kSizes[] = {8, 16, 17, 24, 25, 32, 33, 48, 112, 168, 500, 799, 1024, 1025, 4000};

}  // namespace

// Blocks of every size made here and freed on another thread, round after
// round: what that thread frees comes back through the shared lists, so
// later rounds take it again instead of growing the store.
TEST(SlotStore, BlocksFreedOnAnotherThreadAreTakenAgain) {
  constexpr int kPerSize = 3000, kRounds = 6;
  int64_t afterFirst = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<TStamped> blocks;
    uint64_t stamp = static_cast<uint64_t>(round) << 40;
    for (const std::size_t size : kSizes)
      for (int i = 0; i < kPerSize; ++i) blocks.push_back(Take(size, stamp += 1000));
    int trampled = 0;
    std::thread([&] {
      for (const TStamped& block : blocks) trampled += GiveBack(block) ? 0 : 1;
    }).join();
    ASSERT_EQ(trampled, 0) << "round " << round;
    if (round == 0) afterFirst = SlotStoreCounts().Made;
  }
  if (!SlotStoreRecycles()) GTEST_SKIP() << "blocks come from the plain heap in this build";
  // The freeing threads ended and handed all their lists on, so the later
  // rounds find their slots there: hardly a batch more is made.
  EXPECT_LE(SlotStoreCounts().Made - afterFirst, 256);
}

// A class's counts are its own, made a batch at a time: blocks of one size
// leave another class's counts as they were, and sizes the heap serves
// have none.
TEST(SlotStore, EachClassCountsItsOwnSlots) {
  if (!SlotStoreRecycles()) GTEST_SKIP() << "blocks come from the plain heap in this build";
  // Sizes no other test takes.
  constexpr std::size_t kSize = 440, kOther = 72;
  const int64_t batch = SlotStoreBatch(kSize);
  ASSERT_GT(batch, 0);
  const int64_t before = SlotStoreCounts(kSize).Made, otherBefore = SlotStoreCounts(kOther).Made;
  const int64_t allBefore = SlotStoreCounts().Made;
  std::vector<void*> taken;
  for (int64_t i = 0; i < 3 * batch; ++i) taken.push_back(AllocateSlot(kSize));
  const int64_t made = SlotStoreCounts(kSize).Made - before;
  EXPECT_EQ(made, 3 * batch);
  EXPECT_EQ(SlotStoreCounts(kOther).Made, otherBefore);
  EXPECT_EQ(SlotStoreCounts().Made - allBefore, made);
  EXPECT_EQ(SlotStoreCounts(kSlotStoreMaxSize + 1).Made, 0);
  EXPECT_EQ(SlotStoreBatch(kSlotStoreMaxSize + 1), 0);
  for (void* slot : taken) FreeSlot(slot, kSize);
}

namespace {

// Threads making and freeing blocks of mixed sizes and points at once, each
// freeing blocks made by others; with aReleasing, another thread gives the
// wholly free batches back all the while. Answers the blocks handed out
// twice and those changed under their owner.
std::pair<int, int> MakeAndFreeAtOnce(bool aReleasing) {
  constexpr int kMakers = 4, kFreers = 3, kBlocksPerMaker = 20000;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<TStamped> queue;
  std::unordered_set<uint64_t*> live;
  int makersLeft = kMakers;
  std::atomic<int> twice{0}, trampled{0};
  std::atomic<bool> done{false};
  std::thread releaser;
  if (aReleasing)
    releaser = std::thread([&done] {
      while (!done.load()) {
        ReleaseFreeSlotBatches();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  std::vector<std::thread> threads;
  for (int m = 0; m < kMakers; ++m)
    threads.emplace_back([&, m] {
      for (int i = 0; i < kBlocksPerMaker; ++i) {
        const uint64_t stamp = (uint64_t(m + 1) << 48) + uint64_t(i) * 1000;
        const std::size_t size = kSizes[static_cast<std::size_t>(i * 7 + m) % std::size(kSizes)];
        TStamped block = i % 3 == 0 ? TakePoint(stamp) : Take(size, stamp);
        std::lock_guard<std::mutex> hold(lock);
        if (!live.insert(block.Words).second) twice.fetch_add(1);
        queue.push_back(block);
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
        TStamped block = queue.front();
        queue.pop_front();
        live.erase(block.Words);
        hold.unlock();
        if (!GiveBack(block)) trampled.fetch_add(1);
        hold.lock();
      }
    });
  for (std::thread& t : threads) t.join();
  done = true;
  if (releaser.joinable()) releaser.join();
  EXPECT_TRUE(queue.empty());
  return {twice.load(), trampled.load()};
}

}  // namespace

// No block is handed out twice or changed under its owner (a data race shows
// here, and under ThreadSanitizer), also while batches go back.
TEST(SlotStore, ThreadsMakingAndFreeingAtOnceKeepEveryBlockWhole) {
  for (const bool releasing : {false, true}) {
    SCOPED_TRACE(releasing ? "batches released all the while" : "no release");
    const std::pair<int, int> faults = MakeAndFreeAtOnce(releasing);
    EXPECT_EQ(faults.first, 0) << "blocks handed out twice";
    EXPECT_EQ(faults.second, 0) << "blocks changed under their owner";
  }
}

// Sizes 17 to 24 have a class of 24-byte slots (outline points fill them);
// smaller and larger sizes up to 32 share the 32-byte class, where 16-byte
// objects keep their 16-byte alignment.
TEST(SlotStore, TwentyFourByteObjectsHaveAClassOfTheirOwn) {
  if (!SlotStoreRecycles()) GTEST_SKIP() << "blocks come from the plain heap in this build";
  struct Case {
    std::size_t Size;
    bool Narrow;
  };
  for (const Case& c : {Case{17, true}, Case{24, true}, Case{16, false}, Case{8, false}, Case{25, false}}) {
    const int64_t batch = SlotStoreBatch(c.Size);
    ASSERT_GT(batch, 0);
    const int64_t narrowBefore = SlotStoreCounts(24).Made, wideBefore = SlotStoreCounts(32).Made;
    // More than the shared list and this thread's two batches hold, so new
    // batches are made.
    const int64_t count = SlotStoreCounts(c.Size).Shared + 5 * batch;
    std::vector<char*> taken;
    for (int64_t i = 0; i < count; ++i) taken.push_back(static_cast<char*>(AllocateSlot(c.Size)));
    const int64_t narrowMade = SlotStoreCounts(24).Made - narrowBefore;
    const int64_t wideMade = SlotStoreCounts(32).Made - wideBefore;
    EXPECT_GE(c.Narrow ? narrowMade : wideMade, 3 * batch) << c.Size;
    EXPECT_EQ(c.Narrow ? wideMade : narrowMade, 0) << c.Size;
    // Slots of one batch lie their class's size apart.
    std::vector<char*> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    std::ptrdiff_t closest = PTRDIFF_MAX;
    for (std::size_t i = 1; i < sorted.size(); ++i) closest = std::min(closest, sorted[i] - sorted[i - 1]);
    EXPECT_EQ(closest, c.Narrow ? 24 : 32) << c.Size;
    for (char* slot : taken) FreeSlot(slot, c.Size);
  }
}

namespace {

struct TStoredBase {
  QM_SLOT_STORE_ALLOCATED(TStoredBase)
  virtual ~TStoredBase() = default;
  uint64_t Value = 1;
};

// Larger than the base and than the largest class: its deletion through the
// base must give back its own size (a mismatch is reported under
// AddressSanitizer and would hand the slot to the wrong class here).
struct TStoredLarge : TStoredBase {
  explicit TStoredLarge(uint64_t aValue) {
    for (uint64_t& word : Words) word = aValue;
  }
  uint64_t Words[200];
};

struct TStoredThrowing : TStoredBase {
  TStoredThrowing() { throw 1; }
};

}  // namespace

// A class's objects, and those of a class derived from it, come from the
// store and go back at their own size, also when construction fails.
TEST(SlotStore, DerivedObjectsGoBackAtTheirOwnSize) {
  std::vector<std::unique_ptr<TStoredBase>> objects;
  for (uint64_t i = 0; i < 500; ++i) {
    if (i % 2)
      objects.push_back(std::make_unique<TStoredLarge>(i));
    else
      objects.push_back(std::make_unique<TStoredBase>());
  }
  for (uint64_t i = 0; i < objects.size(); ++i) {
    if (i % 2) {
      EXPECT_EQ(static_cast<TStoredLarge&>(*objects[i]).Words[199], i);
    }
  }
  std::thread([&] { objects.clear(); }).join();
  EXPECT_THROW(new TStoredThrowing(), int);
}

// After a large step whose objects are all gone, the batches whose slots all
// wait in the shared lists go back; a batch with one slot still in use stays,
// and so does that slot's content. The store serves as before afterwards.
TEST(SlotStore, WhollyFreeBatchesGoBackAndOthersStay) {
  if (!SlotStoreRecycles()) GTEST_SKIP() << "the store passes through to the heap";
  constexpr std::size_t kSize = 168;
  const int64_t batch = SlotStoreBatch(kSize);
  std::vector<TStamped> blocks;
  for (int i = 0; i < 200 * batch; ++i) blocks.push_back(Take(kSize, uint64_t(i) << 8));
  // One block in use throughout; the others freed on a thread that ends, so
  // its lists go to the shared ones.
  const TStamped kept = blocks[size_t(7 * batch + 3)];
  blocks.erase(blocks.begin() + 7 * batch + 3);
  const int64_t madeBefore = SlotStoreCounts(kSize).Made;
  std::thread freeing([&] {
    for (const TStamped& b : blocks) EXPECT_TRUE(GiveBack(b));
  });
  freeing.join();
  const int64_t released = ReleaseFreeSlotBatches();
  const TSlotStoreCounts after = SlotStoreCounts(kSize);
  // At least the batches made for this test, less the one that holds the
  // kept block and the few that straddle other tests' slots.
  EXPECT_GE(released, int64_t(kSize) * batch * 190);
  EXPECT_LE(after.Made, madeBefore - batch * 190);
  EXPECT_LT(after.Shared, batch * 10);
  EXPECT_TRUE(GiveBack(kept)) << "the kept block is untouched";
  // Served as before.
  std::vector<TStamped> again;
  for (int i = 0; i < 50 * batch; ++i) again.push_back(Take(kSize, uint64_t(i) << 9));
  for (const TStamped& b : again) EXPECT_TRUE(GiveBack(b));
}

// Point slots: their batches' pages go back to the system, the range stays,
// and later points are carved from the released batches before new ones.
TEST(SlotStore, ReleasedPointBatchesAreTakenAgainBeforeTheRangeGrows) {
  if (!SlotStoreRecycles()) GTEST_SKIP() << "the store passes through to the heap";
  std::vector<void*> points;
  for (int i = 0; i < 100000; ++i) points.push_back(AllocatePointSlot());
  std::thread freeing([&] {
    for (void* p : points) FreePointSlot(p);
  });
  freeing.join();
  EXPECT_GT(ReleaseFreeSlotBatches(), 0);
  // The pages they filled are no longer resident, but for those shared with
  // slots still waiting in a thread's lists or in use (at the ends of a run).
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::set<uintptr_t> pages;
  for (void* p : points) pages.insert(reinterpret_cast<uintptr_t>(p) / page * page);
  int64_t resident = 0;
  for (const uintptr_t at : pages) {
    unsigned char inCore = 0;
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(at), page, &inCore), 0);
    if (inCore & 1) ++resident;
  }
  EXPECT_GT(pages.size(), 500u);
  EXPECT_LE(resident, 8) << "of " << pages.size() << " pages";
  const int64_t carved = PointStoreCounts().Made;
  std::vector<void*> again;
  for (int i = 0; i < 100000; ++i) {
    auto* p = static_cast<uint64_t*>(AllocatePointSlot());
    p[0] = uint64_t(i);
    p[2] = ~uint64_t(i);
    again.push_back(p);
  }
  EXPECT_LE(PointStoreCounts().Made, carved + 2 * PointStoreBatch()) << "the released batches served them";
  for (size_t i = 0; i < again.size(); ++i) {
    const auto* p = static_cast<const uint64_t*>(again[i]);
    EXPECT_EQ(p[0], uint64_t(i));
    EXPECT_EQ(p[2], ~uint64_t(i));
  }
  for (void* p : again) FreePointSlot(p);
}
