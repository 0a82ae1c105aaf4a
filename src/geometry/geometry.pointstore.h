#pragma once
// The store outline points are made in: slots of one point's size, recycled
// per thread.
//
// Every open and every export copy makes and frees points by the hundred
// thousand, one by one, and the copies are freed on the deferred-freeing
// thread, not on the thread that made them. Each thread keeps a short list
// of free slots; what a thread frees beyond it goes, a batch at a time, to
// one shared list under a lock, where any thread takes it again. Slots are
// never handed back to the heap.
//
// Under AddressSanitizer the store passes every request to the plain heap,
// so leaks and uses after free stay visible.
#include <cstddef>
#include <cstdint>

namespace qm {

// A slot for one point (the size of TTrueTypePoint).
void* AllocatePointSlot();
// aSlot came from AllocatePointSlot on any thread; null does nothing.
void FreePointSlot(void* aSlot) noexcept;

// The slots free in a thread's own list come in batches of this many; a
// thread keeps at most two batches.
inline constexpr int kPointSlotBatch = 256;

struct TPointStoreCounts {
  // Slots taken from the heap so far, by every thread.
  int64_t Made = 0;
  // Slots in the shared list now.
  int64_t Shared = 0;
};
TPointStoreCounts PointStoreCounts();

// False where the store passes through to the plain heap.
bool PointStoreRecycles();

}  // namespace qm
