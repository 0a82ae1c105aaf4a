#pragma once
// Blocks of the objects a shaping pass makes by the ten thousand and frees
// at its end (glyph records, trace nodes), kept per thread for the next
// object of the same size class instead of going back to the heap. A class
// takes them through QM_RECYCLED_ALLOCATION.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace qm {

// Sizes above this go to the heap as they are.
inline constexpr size_t RecycledBlockLimit = 512;

namespace recycler {

inline constexpr size_t kGranule = 16;
inline constexpr size_t kClasses = RecycledBlockLimit / kGranule;

// The class of a size from 1 to the limit; any other size (0 too) gives
// kClasses or more.
constexpr size_t ClassOf(size_t aSize) { return (aSize - 1) / kGranule; }
constexpr size_t ClassSize(size_t aClass) { return (aClass + 1) * kGranule; }

// A class's kept blocks, each holding the next one's address in its first
// bytes: taking and keeping a block touch no other memory.
struct TShelf {
  void* Head = nullptr;
  size_t Room = 0;  // blocks it may still keep: none before the owner is made and after it is gone
  size_t Count = 0;
};

// Plain data, so the thread's shelves need no guard on each use.
struct TShelves {
  TShelf Shelves[kClasses];
  bool OwnerMade = false;
  bool Gone = false;  // later frees (objects of static lifetime) go straight back to the heap
};
extern constinit thread_local TShelves tShelves;

// A kept block is poisoned (Kept true), so a use after its object was
// freed still shows; a block taken again is unpoisoned.
template <bool Kept>
inline void MarkBlock(void* aBlock, size_t aSize) {
#if defined(__SANITIZE_ADDRESS__)
  if constexpr (Kept)
    ASAN_POISON_MEMORY_REGION(aBlock, aSize);
  else
    ASAN_UNPOISON_MEMORY_REGION(aBlock, aSize);
#else
  (void)aBlock, (void)aSize;
#endif
}

// The thread's shelf for a size, nil for a size the recycler does not keep.
inline TShelf* ShelfFor(size_t aSize) {
  const size_t c = ClassOf(aSize);
  return c < kClasses ? &tShelves.Shelves[c] : nullptr;
}

// Out of line: an empty shelf, a full one, a size above the limit.
void* AllocateSlowly(size_t aSize);
void FreeSlowly(void* aBlock, size_t aSize) noexcept;

}  // namespace recycler

// Inline: a pass takes and gives back blocks by the hundred thousand, and
// the common case is a few loads and stores.
inline void* RecycledAllocate(size_t aSize) {
  if (recycler::TShelf* shelf = recycler::ShelfFor(aSize)) {
    if (void* block = shelf->Head) {
      recycler::MarkBlock<false>(block, recycler::ClassSize(recycler::ClassOf(aSize)));
      shelf->Head = *static_cast<void**>(block);
      ++shelf->Room;
      --shelf->Count;
      return block;
    }
  }
  return recycler::AllocateSlowly(aSize);
}

// aSize: the size given when the block was allocated.
inline void RecycledFree(void* aBlock, size_t aSize) noexcept {
  if (!aBlock) return;
  if (recycler::TShelf* shelf = recycler::ShelfFor(aSize)) {
    if (shelf->Room > 0) {
      *static_cast<void**>(aBlock) = shelf->Head;
      shelf->Head = aBlock;
      --shelf->Room;
      ++shelf->Count;
      recycler::MarkBlock<true>(aBlock, recycler::ClassSize(recycler::ClassOf(aSize)));
      return;
    }
  }
  recycler::FreeSlowly(aBlock, aSize);
}

// The blocks the calling thread keeps (for tests).
size_t RecycledBlocksKept();

// The same for a container's storage: the child lists of trace nodes grow
// and go by the thousand too.
template <class T>
struct TRecycledAllocator {
  using value_type = T;
  TRecycledAllocator() noexcept = default;
  template <class U>
  TRecycledAllocator(const TRecycledAllocator<U>&) noexcept {}
  T* allocate(std::size_t aCount) { return static_cast<T*>(RecycledAllocate(aCount * sizeof(T))); }
  void deallocate(T* aBlock, std::size_t aCount) noexcept { RecycledFree(aBlock, aCount * sizeof(T)); }
  template <class U>
  bool operator==(const TRecycledAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace qm

// Class-wide allocation through the recycler; with a virtual destructor the
// sized delete gets the most derived object's size.
#define QM_RECYCLED_ALLOCATION                                                                     \
  static void* operator new(std::size_t aSize) { return ::qm::RecycledAllocate(aSize); }           \
  static void operator delete(void* aBlock, std::size_t aSize) noexcept {                          \
    ::qm::RecycledFree(aBlock, aSize);                                                             \
  }
