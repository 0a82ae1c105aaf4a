#pragma once
// The store outline points are made in: 24-byte slots in one address range
// reserved up front, so a slot is named by a 32-bit index (0 names none) and
// index and address convert by arithmetic. A large font holds millions of
// points, and every contour refers to its points through these indices at
// half the room of pointers.
//
// The range is reserved without access and made writable a few megabytes at
// a time as slots are first handed out, so the reservation itself commits
// nothing. Free slots are recycled through the slot store's per-thread and
// shared lists; the pages of wholly free batches go back when asked.
//
// Under AddressSanitizer a freed slot is poisoned and taken again only after
// a long quarantine, so a use after free still shows.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/utils.slotstore.h"

namespace qm {

inline constexpr std::size_t kPointSlotSize = 24;

// A slot of kPointSlotSize bytes, 8-aligned. Raises std::bad_alloc when the
// range cannot be reserved or is full.
void* AllocatePointSlot();
// aSlot came from AllocatePointSlot on any thread; null does nothing.
void FreePointSlot(void* aSlot) noexcept;

// Raises EArgumentException: aPointer is no slot of the point store.
[[noreturn]] void RaiseNotAPointSlot(const void* aPointer);

namespace pointstore_detail {
// The range's start: reserved while the program's static objects are made,
// before any thread but the first runs, and never changed after (null when
// the reservation failed). A plain pointer, so a loop over a contour's
// points reads it once.
extern unsigned char* gBase;
// The slots handed out to the lists so far, index 0 included.
extern std::atomic<uint32_t> gCarved;
}  // namespace pointstore_detail

// The index of a slot of the store; 0 for null. Raises EArgumentException
// for any other pointer.
inline uint32_t PointSlotIndex(const void* aPointer) {
  if (!aPointer) return 0;
  unsigned char* base = pointstore_detail::gBase;
  const auto offset = reinterpret_cast<uintptr_t>(aPointer) - reinterpret_cast<uintptr_t>(base);
  const uintptr_t index = offset / kPointSlotSize;
  if (!base || offset % kPointSlotSize != 0 || index == 0 ||
      index >= pointstore_detail::gCarved.load(std::memory_order_relaxed)) [[unlikely]]
    RaiseNotAPointSlot(aPointer);
  return static_cast<uint32_t>(index);
}

// The slot of an index that PointSlotIndex gave; null for 0.
inline void* PointSlotAddress(uint32_t aIndex) {
  unsigned char* base = pointstore_detail::gBase;
  return aIndex == 0 ? nullptr : base + std::size_t(aIndex) * kPointSlotSize;
}

// Made counts the slots handed to the lists so far; Shared those in the
// shared list now, with those whose pages went back (taken again first).
TSlotStoreCounts PointStoreCounts();
// The slots in one batch of the point store's lists.
int64_t PointStoreBatch();
// False where freed slots wait in quarantine instead of being recycled.
bool PointStoreRecycles();

}  // namespace qm

// The class's objects of exactly kPointSlotSize bytes come from the point
// store; those of a larger derived class from the slot store.
#define QM_POINT_STORE_ALLOCATED(Class)                                                           \
  static void* operator new(std::size_t aSize) {                                                  \
    static_assert(alignof(Class) <= 8, "point slots are 8-aligned");                              \
    return aSize == ::qm::kPointSlotSize ? ::qm::AllocatePointSlot() : ::qm::AllocateSlot(aSize); \
  }                                                                                               \
  static void operator delete(void* aPointer, std::size_t aSize) noexcept {                       \
    if (aSize == ::qm::kPointSlotSize)                                                            \
      ::qm::FreePointSlot(aPointer);                                                              \
    else                                                                                          \
      ::qm::FreeSlot(aPointer, aSize);                                                            \
  }
