#include "shaping/shaping.recycler.h"

#include <new>
#include <vector>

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

// Set once the thread's shelves are gone: later frees (objects of static
// lifetime) go straight back to the heap.
thread_local bool tShelvesGone = false;

struct TShelves {
  std::vector<void*> Blocks[kClasses];
  ~TShelves() {
    for (size_t c = 0; c < kClasses; ++c)
      for (void* block : Blocks[c]) {
        QM_TAKE_UNPOISONED(block, ClassSize(c));
        ::operator delete(block);
      }
    tShelvesGone = true;
  }
};

TShelves& Shelves() {
  thread_local TShelves shelves;
  return shelves;
}

bool Recycles(size_t aSize) { return aSize > 0 && aSize <= RecycledBlockLimit && !tShelvesGone; }

}  // namespace

void* RecycledAllocate(size_t aSize) {
  if (!Recycles(aSize)) return ::operator new(aSize);
  const size_t c = ClassOf(aSize);
  std::vector<void*>& shelf = Shelves().Blocks[c];
  if (shelf.empty()) return ::operator new(ClassSize(c));
  void* block = shelf.back();
  shelf.pop_back();
  QM_TAKE_UNPOISONED(block, ClassSize(c));
  return block;
}

void RecycledFree(void* aBlock, size_t aSize) noexcept {
  if (!aBlock) return;
  if (!Recycles(aSize)) {
    ::operator delete(aBlock);
    return;
  }
  const size_t c = ClassOf(aSize);
  std::vector<void*>& shelf = Shelves().Blocks[c];
  if (shelf.size() >= kKeptPerClass) {
    ::operator delete(aBlock);
    return;
  }
  try {
    shelf.push_back(aBlock);
  } catch (...) {
    ::operator delete(aBlock);
    return;
  }
  QM_KEEP_POISONED(aBlock, ClassSize(c));
}

size_t RecycledBlocksKept() {
  if (tShelvesGone) return 0;
  size_t kept = 0;
  for (const std::vector<void*>& shelf : Shelves().Blocks) kept += shelf.size();
  return kept;
}

}  // namespace qm
