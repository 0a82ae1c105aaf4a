#pragma once
// The store the outline and glyph objects are made in: slots in classes of
// 16 bytes from 32, and one of 24 for outline points, recycled per thread.
//
// Every open and every export copy makes and frees tens of thousands of
// contours, elements, layers and glyphs, and the copies are freed on the
// deferred-freeing thread, not on the thread that made them, so the heap's
// per-thread caches miss on both sides. Each thread keeps, per class, a short
// list of free slots; what a thread frees beyond it goes, a batch at a time,
// to one shared list per class under a lock, where any thread takes it
// again. Slots go back to the heap only when asked (utils.slotrelease.h).
// Sizes above the largest class go to the heap.
//
// A class takes its objects from the store with QM_SLOT_STORE_ALLOCATED in
// its definition; a class derived from it does too, at its own size, so its
// destructor must be virtual wherever it is deleted through the base.
//
// Under AddressSanitizer the store passes every request to the plain heap,
// so leaks and uses after free stay visible.
#include <cstddef>
#include <cstdint>
#include <new>

namespace qm {

// The largest size served from slots.
inline constexpr std::size_t kSlotStoreMaxSize = 1024;

// Room for aSize bytes, aligned for any object of that size and at most
// 16-byte alignment: 16-aligned, but sizes 17 to 24 only 8-aligned.
void* AllocateSlot(std::size_t aSize);
// aSlot came from AllocateSlot(aSize) on any thread; null does nothing.
void FreeSlot(void* aSlot, std::size_t aSize) noexcept;
// The bytes of the slot that serves aSize bytes (aSize above the largest
// class): what an array may fill at no extra cost.
std::size_t SlotRoom(std::size_t aSize);

// A standard allocator over the store, for the small vectors every contour
// and element list holds.
template <class T>
struct TSlotAllocator {
  using value_type = T;
  TSlotAllocator() noexcept = default;
  template <class U>
  TSlotAllocator(const TSlotAllocator<U>&) noexcept {}
  T* allocate(std::size_t aCount) {
    static_assert(alignof(T) <= 16, "the slot store aligns to 16 bytes");
    if (aCount > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateSlot(aCount * sizeof(T)));
  }
  void deallocate(T* aPointer, std::size_t aCount) noexcept { FreeSlot(aPointer, aCount * sizeof(T)); }
  template <class U>
  bool operator==(const TSlotAllocator<U>&) const noexcept {
    return true;
  }
};

struct TSlotStoreCounts {
  // Slots taken from the heap and not given back, by every thread.
  int64_t Made = 0;
  // Slots in the shared lists now.
  int64_t Shared = 0;
};
TSlotStoreCounts SlotStoreCounts();
// The counts of the one class that serves aSize bytes; zero above the
// largest.
TSlotStoreCounts SlotStoreCounts(std::size_t aSize);
// The slots in a batch of the class that serves aSize bytes (zero above
// the largest), where the store recycles. A thread keeps at most two
// batches per class.
int64_t SlotStoreBatch(std::size_t aSize);

// False where the store passes through to the plain heap.
bool SlotStoreRecycles();

}  // namespace qm

// The class's objects come from the slot store.
#define QM_SLOT_STORE_ALLOCATED(Class)                                          \
  static void* operator new(std::size_t aSize) {                               \
    static_assert(alignof(Class) <= 16, "the slot store aligns to 16 bytes");  \
    return ::qm::AllocateSlot(aSize);                                          \
  }                                                                            \
  static void operator delete(void* aPointer, std::size_t aSize) noexcept {    \
    ::qm::FreeSlot(aPointer, aSize);                                           \
  }
