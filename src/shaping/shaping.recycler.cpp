#include "shaping/shaping.recycler.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block is poisoned, so a use after its object was freed still shows.
#define QM_KEEP_POISONED(aBlock, aSize) ASAN_POISON_MEMORY_REGION(aBlock, aSize)
#define QM_TAKE_UNPOISONED(aBlock, aSize) ASAN_UNPOISON_MEMORY_REGION(aBlock, aSize)
#else
#define QM_KEEP_POISONED(aBlock, aSize) ((void)(aBlock), (void)(aSize))
#define QM_TAKE_UNPOISONED(aBlock, aSize) ((void)(aBlock), (void)(aSize))
#endif

namespace qm {

namespace {

constexpr size_t kGranule = 16;
constexpr size_t kClasses = RecycledBlockLimit / kGranule;
// Enough for the records and nodes of a long line; the rest goes back.
constexpr size_t kKeptPerClass = 4096;

// The class of a size from 1 to the limit; any other size (0 too) gives
// kClasses or more.
size_t ClassOf(size_t aSize) { return (aSize - 1) / kGranule; }
size_t ClassSize(size_t aClass) { return (aClass + 1) * kGranule; }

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
thread_local TShelves tShelves;

// Gives the kept blocks back to the heap when the thread ends, and leaves
// the shelves without room.
struct TShelvesOwner {
  ~TShelvesOwner() {
    for (size_t c = 0; c < kClasses; ++c) {
      TShelf& shelf = tShelves.Shelves[c];
      while (shelf.Head) {
        void* block = shelf.Head;
        QM_TAKE_UNPOISONED(block, ClassSize(c));
        shelf.Head = *static_cast<void**>(block);
        ::operator delete(block);
      }
      shelf.Room = 0;
      shelf.Count = 0;
    }
    tShelves.Gone = true;
  }
};

// Out of the way of the common case, which then needs no stack frame.
[[gnu::noinline]] void* AllocateFromHeap(size_t aSize) {
  const size_t c = ClassOf(aSize);
  return ::operator new(c < kClasses ? ClassSize(c) : aSize);
}

[[gnu::noinline]] void FreeSlowly(void* aBlock, size_t aSize) noexcept {
  const size_t c = ClassOf(aSize);
  if (c < kClasses && !tShelves.OwnerMade && !tShelves.Gone) {
    // The first block a thread keeps makes the owner that frees them.
    try {
      thread_local TShelvesOwner owner;
      (void)owner;
      tShelves.OwnerMade = true;
      for (TShelf& shelf : tShelves.Shelves) shelf.Room = kKeptPerClass - shelf.Count;
    } catch (...) {
    }
    if (tShelves.Shelves[c].Room > 0) {
      RecycledFree(aBlock, aSize);
      return;
    }
  }
  ::operator delete(aBlock);
}

}  // namespace

void* RecycledAllocate(size_t aSize) {
  const size_t c = ClassOf(aSize);
  if (c < kClasses) {
    TShelf& shelf = tShelves.Shelves[c];
    if (void* block = shelf.Head) {
      QM_TAKE_UNPOISONED(block, ClassSize(c));
      shelf.Head = *static_cast<void**>(block);
      ++shelf.Room;
      --shelf.Count;
      return block;
    }
  }
  return AllocateFromHeap(aSize);
}

void RecycledFree(void* aBlock, size_t aSize) noexcept {
  if (!aBlock) return;
  const size_t c = ClassOf(aSize);
  if (c < kClasses) {
    TShelf& shelf = tShelves.Shelves[c];
    if (shelf.Room > 0) {
      *static_cast<void**>(aBlock) = shelf.Head;
      shelf.Head = aBlock;
      --shelf.Room;
      ++shelf.Count;
      QM_KEEP_POISONED(aBlock, ClassSize(c));
      return;
    }
  }
  FreeSlowly(aBlock, aSize);
}

size_t RecycledBlocksKept() {
  if (tShelves.Gone) return 0;
  size_t kept = 0;
  for (const TShelf& shelf : tShelves.Shelves) kept += shelf.Count;
  return kept;
}

}  // namespace qm
