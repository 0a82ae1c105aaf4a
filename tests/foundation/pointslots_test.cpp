#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.pointstore.h"

using namespace qm;

namespace {

// More slots than one step of the range is made writable by, so the walk
// crosses at least one step's end.
constexpr int kPointSlotsPastAStep = (4 << 20) / int(kPointSlotSize) + 1000;

// Every word of a slot stamped from its index.
void StampPointSlot(void* aSlot, uint64_t aStamp) {
  auto* words = static_cast<uint64_t*>(aSlot);
  for (std::size_t w = 0; w < kPointSlotSize / sizeof(uint64_t); ++w) words[w] = aStamp * 4 + w;
}
bool PointSlotKeepsStamp(const void* aSlot, uint64_t aStamp) {
  const auto* words = static_cast<const uint64_t*>(aSlot);
  for (std::size_t w = 0; w < kPointSlotSize / sizeof(uint64_t); ++w)
    if (words[w] != aStamp * 4 + w) return false;
  return true;
}

}  // namespace

// Each slot's index names it and no other: index and address convert both
// ways, indices are never 0 and never shared by two live slots, and every
// slot is writable whole, also past the end of a writable step.
TEST(PointSlots, IndexAndAddressConvertBothWays) {
  EXPECT_EQ(PointSlotIndex(nullptr), 0u);
  EXPECT_EQ(PointSlotAddress(0), nullptr);
  std::vector<void*> taken;
  std::vector<uint32_t> indices;
  for (int i = 0; i < kPointSlotsPastAStep; ++i) {
    void* slot = AllocatePointSlot();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(slot) % 8, 0u);
    const uint32_t index = PointSlotIndex(slot);
    ASSERT_NE(index, 0u);
    ASSERT_EQ(PointSlotAddress(index), slot) << i;
    StampPointSlot(slot, index);
    taken.push_back(slot);
    indices.push_back(index);
  }
  for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_TRUE(PointSlotKeepsStamp(taken[i], indices[i])) << i;
  std::sort(indices.begin(), indices.end());
  EXPECT_EQ(std::adjacent_find(indices.begin(), indices.end()), indices.end());
  for (void* slot : taken) FreePointSlot(slot);
}

// Made on one thread, freed on another, taken again on a third: the slots
// come back whole through the shared list and the store does not grow for
// them.
TEST(PointSlots, SlotsFreedOnAnotherThreadComeBack) {
  constexpr int kCount = 5000, kRounds = 6;
  int64_t afterFirst = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<void*> taken(kCount);
    std::thread([&] {
      for (int i = 0; i < kCount; ++i) {
        taken[i] = AllocatePointSlot();
        StampPointSlot(taken[i], uint64_t(round) << 32 | uint64_t(i));
      }
    }).join();
    std::thread([&] {
      for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(PointSlotKeepsStamp(taken[i], uint64_t(round) << 32 | uint64_t(i))) << i;
        EXPECT_EQ(PointSlotAddress(PointSlotIndex(taken[i])), taken[i]);
        FreePointSlot(taken[i]);
      }
    }).join();
    if (round == 0) afterFirst = PointStoreCounts().Made;
  }
  if (!PointStoreRecycles()) GTEST_SKIP() << "freed slots wait in quarantine in this build";
  // Two threads' part batches at most, per round, are left behind.
  EXPECT_LE(PointStoreCounts().Made - afterFirst, 2 * kRounds * PointStoreBatch());
}

// A pointer that is no slot of the store is refused, with a message that
// names the fault, never turned into an index that names another slot.
TEST(PointSlots, APointerFromElsewhereIsRefused) {
  void* slot = AllocatePointSlot();
  const uint64_t onTheStack[3] = {};
  auto onTheHeap = std::make_unique<uint64_t[]>(3);
  auto* inside = static_cast<unsigned char*>(slot);
  // The first slot the store has not handed out to any list yet, and one
  // far beyond the range.
  const void* notYet = PointSlotAddress(static_cast<uint32_t>(PointStoreCounts().Made + 1));
  const void* beyond = PointSlotAddress(0xffffffffu);
  const struct {
    const char* What;
    const void* Pointer;
  } cases[] = {
      {"on the stack", onTheStack},
      {"on the heap", onTheHeap.get()},
      {"inside a slot", inside + 8},
      {"one byte into a slot", inside + 1},
      {"a slot not handed out yet", notYet},
      {"beyond the range", beyond},
      {"before the first slot", inside - 24 * std::size_t(PointSlotIndex(slot))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    try {
      (void)PointSlotIndex(c.Pointer);
      ADD_FAILURE() << "taken";
    } catch (const EArgumentException& e) {
      EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("not a point")), -1) << e.what();
    }
  }
  FreePointSlot(slot);
}
