#pragma once
// Blocks of the objects a shaping pass makes by the ten thousand and frees
// at its end (glyph records, trace nodes), kept per thread for the next
// object of the same size class instead of going back to the heap. A class
// takes them through QM_RECYCLED_ALLOCATION.
#include <cstddef>

namespace qm {

// Sizes above this go to the heap as they are.
inline constexpr size_t RecycledBlockLimit = 512;

void* RecycledAllocate(size_t aSize);
// aSize: the size given when the block was allocated.
void RecycledFree(void* aBlock, size_t aSize) noexcept;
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
