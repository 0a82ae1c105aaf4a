#pragma once
// The slot store's memory given back after a large step whose objects are
// gone (the last font closed), so the process shrinks again.
#include <cstdint>

namespace qm {

// Gives back every batch whose slots all wait in the shared lists: a batch
// of the heap to the heap, a batch of the point store's range its pages to
// the system (the range is kept, for later points). Slots in a thread's own
// lists, or in use, keep their batch. Answers the bytes given back. The next
// step takes its slots from the heap (or the released point batches) again.
// Safe while other threads make and free slots; it holds each class's lock
// for a sort of its free slots.
int64_t ReleaseFreeSlotBatches() noexcept;

}  // namespace qm
