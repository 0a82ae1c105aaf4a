// The blocks kept for the next object: a block only ever comes back for a
// size of its own class, so a larger object never lands in a smaller block.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.recycler.h"

using namespace qm;

TEST(Recycler, ABlockComesBackOnlyForASizeOfItsClass) {
  const struct {
    size_t Freed, Asked;
    bool SameBlock;
  } cases[] = {
      {24, 24, true},  {24, 17, true},   {24, 32, true},   // one class of 16 bytes
      {24, 33, false}, {40, 16, false},                    // the next and the previous class
      {512, 500, true},                                    // the last class
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Freed << " then " << c.Asked);
    void* first = RecycledAllocate(c.Freed);
    RecycledFree(first, c.Freed);
    void* second = RecycledAllocate(c.Asked);
    EXPECT_EQ(second == first, c.SameBlock);
    RecycledFree(second, c.Asked);
  }
  // Above the limit a block goes back to the heap.
  const size_t kept = RecycledBlocksKept();
  RecycledFree(RecycledAllocate(RecycledBlockLimit + 1), RecycledBlockLimit + 1);
  EXPECT_EQ(RecycledBlocksKept(), kept);
}

TEST(Recycler, BlocksFreedOnAnotherThreadStayThere) {
  void* block = RecycledAllocate(64);
  const size_t keptHere = RecycledBlocksKept();
  std::thread([block] {
    RecycledFree(block, 64);
    EXPECT_EQ(RecycledBlocksKept(), 1u);
  }).join();
  EXPECT_EQ(RecycledBlocksKept(), keptHere);
  void* next = RecycledAllocate(64);
  EXPECT_NE(next, block);
  RecycledFree(next, 64);
}

TEST(Recycler, RecordsAndTraceNodesReuseTheBlocksOfTheirPredecessors) {
  auto record = std::make_unique<TGlyphPositioning>();
  const void* recordBlock = record.get();
  record.reset();
  auto info = std::make_unique<TOTLFDebugInfo>(nullptr, nullptr, QStringLiteral("line"), TOTLFDebugMessageType::dmtInfo);
  EXPECT_NE(static_cast<const void*>(info.get()), recordBlock);  // another class
  record = std::make_unique<TGlyphPositioning>();
  EXPECT_EQ(static_cast<const void*>(record.get()), recordBlock);
  EXPECT_EQ(info->Info(), "line");
}

// A list's storage goes back to the class of its own size: a block given
// back under a smaller size would later hold a larger object.
TEST(Recycler, ListStorageComesBackForTheSizeItWasTakenFor) {
  using TAllocator = TRecycledAllocator<std::unique_ptr<TOTLFDebugBase>>;
  TAllocator allocator;
  for (const size_t count : {1u, 2u, 3u, 8u, 64u}) {
    SCOPED_TRACE(count);
    auto* first = allocator.allocate(count);
    allocator.deallocate(first, count);
    void* same = RecycledAllocate(count * sizeof(void*));
    EXPECT_EQ(same, static_cast<void*>(first));
    RecycledFree(same, count * sizeof(void*));
  }
  // Above the limit the heap takes it back at once.
  const size_t kept = RecycledBlocksKept();
  const size_t large = RecycledBlockLimit / sizeof(void*) + 1;
  allocator.deallocate(allocator.allocate(large), large);
  EXPECT_EQ(RecycledBlocksKept(), kept);
  // A trace node's children live in such storage, grown in steps.
  {
    TOTLFDebugRoot root(nullptr);
    for (int i = 0; i < 20; ++i) root.StoreRootPlain(QStringLiteral("line"));
    EXPECT_EQ(root.Count(), 20);
  }
}
