#include "shaping/shaping.recycler.h"

#include <new>

namespace qm {

namespace recycler {

constinit thread_local TShelves tShelves;

namespace {

// Enough for the records and nodes of a long line; the rest goes back.
constexpr size_t kKeptPerClass = 4096;

// Gives the kept blocks back to the heap when the thread ends, and leaves
// the shelves without room.
struct TShelvesOwner {
  ~TShelvesOwner() {
    for (size_t c = 0; c < kClasses; ++c) {
      TShelf& shelf = tShelves.Shelves[c];
      while (shelf.Head) {
        void* block = shelf.Head;
        MarkBlock<false>(block, ClassSize(c));
        shelf.Head = *static_cast<void**>(block);
        ::operator delete(block);
      }
      shelf.Room = 0;
      shelf.Count = 0;
    }
    tShelves.Gone = true;
  }
};

}  // namespace

void* AllocateSlowly(size_t aSize) {
  const size_t c = ClassOf(aSize);
  return ::operator new(c < kClasses ? ClassSize(c) : aSize);
}

void FreeSlowly(void* aBlock, size_t aSize) noexcept {
  TShelf* shelf = ShelfFor(aSize);
  if (shelf && !tShelves.OwnerMade && !tShelves.Gone) {
    // The first block a thread keeps makes the owner that frees them.
    try {
      thread_local TShelvesOwner owner;
      (void)owner;
      tShelves.OwnerMade = true;
      for (TShelf& each : tShelves.Shelves) each.Room = kKeptPerClass - each.Count;
    } catch (...) {
    }
    if (shelf->Room > 0) {
      RecycledFree(aBlock, aSize);
      return;
    }
  }
  ::operator delete(aBlock);
}

}  // namespace recycler

size_t RecycledBlocksKept() {
  using namespace recycler;
  if (tShelves.Gone) return 0;
  size_t kept = 0;
  for (const TShelf& shelf : tShelves.Shelves) kept += shelf.Count;
  return kept;
}

}  // namespace qm
