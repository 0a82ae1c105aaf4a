// The heap policy the font model sets at start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/memory.h"

namespace {

#if defined(__GLIBC__)
// A block the compiler cannot drop, touched so it is really there.
void* Touched(std::size_t aSize) {
  void* block = std::malloc(aSize);
  std::memset(block, 1, aSize);
  asm volatile("" : : "r"(block) : "memory");
  return block;
}
#endif

}  // namespace

// Freeing a large mapped block must not teach the heap to carve the next
// buffers of a few hundred kilobytes from itself, where their pages stay
// resident after they are freed.
TEST(HeapPolicy, BuffersAfterALargeFreedBlockAreStillMappedOnTheirOwn) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "not glibc's heap";
#else
  if (mallinfo2().arena == 0) GTEST_SKIP() << "the heap is a sanitizer's";
  qm::platform::KeepLargeBlocksMapped();
  std::free(Touched(4 << 20));
  const struct mallinfo2 before = mallinfo2();
  void* buffer = Touched(300 << 10);
  const struct mallinfo2 during = mallinfo2();
  std::free(buffer);
  EXPECT_EQ(during.hblks, before.hblks + 1);
  EXPECT_GE(during.hblkhd, before.hblkhd + (300 << 10));
  EXPECT_EQ(mallinfo2().hblkhd, before.hblkhd);
#endif
}
