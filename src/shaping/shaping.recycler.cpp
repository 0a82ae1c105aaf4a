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

size_t ClassOf(size_t aSize) { return (aSize + kGranule - 1) / kGranule - 1; }
size_t ClassSize(size_t aClass) { return (aClass + 1) * kGranule; }

// A class's kept blocks, each holding the next one's address in its first
// bytes: taking and keeping a block touch no other memory. Plain data, so
// the thread's shelves need no guard on each use.
struct TShelf {
  void* Head = nullptr;
  size_t Count = 0;
};
thread_local TShelf tShelves[kClasses];
// Set once the thread's shelves are gone: later frees (objects of static
// lifetime) go straight back to the heap.
thread_local bool tShelvesGone = false;
thread_local bool tOwnerMade = false;

// Gives the kept blocks back to the heap when the thread ends.
struct TShelvesOwner {
  ~TShelvesOwner() {
    for (size_t c = 0; c < kClasses; ++c) {
      TShelf& shelf = tShelves[c];
      while (shelf.Head) {
        void* block = shelf.Head;
        QM_TAKE_UNPOISONED(block, ClassSize(c));
        shelf.Head = *static_cast<void**>(block);
        ::operator delete(block);
      }
      shelf.Count = 0;
    }
    tShelvesGone = true;
  }
};

// The first block a thread keeps makes the owner that frees them.
void MakeOwner() {
  thread_local TShelvesOwner owner;
  (void)owner;
  tOwnerMade = true;
}

bool Recycles(size_t aSize) { return aSize > 0 && aSize <= RecycledBlockLimit && !tShelvesGone; }

}  // namespace

void* RecycledAllocate(size_t aSize) {
  if (!Recycles(aSize)) return ::operator new(aSize);
  const size_t c = ClassOf(aSize);
  TShelf& shelf = tShelves[c];
  void* block = shelf.Head;
  if (!block) return ::operator new(ClassSize(c));
  QM_TAKE_UNPOISONED(block, ClassSize(c));
  shelf.Head = *static_cast<void**>(block);
  --shelf.Count;
  return block;
}

void RecycledFree(void* aBlock, size_t aSize) noexcept {
  if (!aBlock) return;
  if (!Recycles(aSize)) {
    ::operator delete(aBlock);
    return;
  }
  const size_t c = ClassOf(aSize);
  TShelf& shelf = tShelves[c];
  if (shelf.Count >= kKeptPerClass) {
    ::operator delete(aBlock);
    return;
  }
  if (!tOwnerMade) {
    try {
      MakeOwner();
    } catch (...) {
      ::operator delete(aBlock);
      return;
    }
  }
  *static_cast<void**>(aBlock) = shelf.Head;
  shelf.Head = aBlock;
  ++shelf.Count;
  QM_KEEP_POISONED(aBlock, ClassSize(c));
}

size_t RecycledBlocksKept() {
  if (tShelvesGone) return 0;
  size_t kept = 0;
  for (const TShelf& shelf : tShelves) kept += shelf.Count;
  return kept;
}

}  // namespace qm
