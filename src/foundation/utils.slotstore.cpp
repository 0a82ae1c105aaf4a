#include "foundation/utils.slotstore.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QM_SLOTSTORE_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_SLOTSTORE_PLAIN 1
#endif
#endif

namespace qm {

namespace {

// A class of 24 bytes, then classes of 16 bytes from 32 (a free slot's own
// record fills 24) up to the largest. The 24-byte slots, 8-aligned in their
// batch, serve only sizes 17 to 24: an object of that size has at most
// 8-byte alignment (its size is a multiple of it); smaller sizes take a
// 32-byte slot, which is 16-aligned. Outline points are 24 bytes.
constexpr std::size_t kClassStep = 16;
constexpr std::size_t kNarrowSlot = 24;
constexpr std::size_t kSmallestSlot = 32;
constexpr int kClasses = static_cast<int>((kSlotStoreMaxSize - kSmallestSlot) / kClassStep) + 2;

constexpr int ClassOf(std::size_t aSize) {
  if (aSize > kNarrowSlot - 8 && aSize <= kNarrowSlot) return 0;
  return 1 + static_cast<int>((std::max(aSize, kSmallestSlot) - kSmallestSlot + kClassStep - 1) / kClassStep);
}
constexpr std::size_t SlotSize(int aClass) {
  return aClass == 0 ? kNarrowSlot : kSmallestSlot + kClassStep * static_cast<std::size_t>(aClass - 1);
}
static_assert(SlotSize(ClassOf(24)) == 24 && SlotSize(ClassOf(16)) == 32 && SlotSize(ClassOf(25)) == 32 &&
              SlotSize(ClassOf(33)) == 48 && SlotSize(ClassOf(kSlotStoreMaxSize)) == kSlotStoreMaxSize &&
              ClassOf(kSlotStoreMaxSize) == kClasses - 1);
// About 16 KB a batch, never fewer than 16 slots.
constexpr int64_t ComputeBatchCount(int aClass) {
  return std::clamp<int64_t>(static_cast<int64_t>(16384 / SlotSize(aClass)), 16, 256);
}
struct TBatchCounts {
  int64_t Of[kClasses];
  constexpr TBatchCounts() : Of() {
    for (int c = 0; c < kClasses; ++c) Of[c] = ComputeBatchCount(c);
  }
};
constexpr TBatchCounts kBatchCounts;
constexpr int64_t BatchCount(int aClass) { return kBatchCounts.Of[aClass]; }

#ifndef QM_SLOTSTORE_PLAIN

// A free slot. The first slot of a batch in a shared list also carries the
// next batch and its own batch's length.
struct TFreeSlot {
  TFreeSlot* Next;
  TFreeSlot* NextBatch;
  int64_t Count;
};
static_assert(sizeof(TFreeSlot) <= kNarrowSlot && alignof(TFreeSlot) <= 8);

struct TSlotList {
  TFreeSlot* Head = nullptr;
  int64_t Count = 0;

  void Push(TFreeSlot* aSlot) {
    aSlot->Next = Head;
    Head = aSlot;
    ++Count;
  }
  TFreeSlot* Pop() {
    TFreeSlot* slot = Head;
    Head = slot->Next;
    --Count;
    // The next slot was most likely freed on another thread, long ago: ask
    // for its line now, so the next allocation does not wait for it.
    if (Head) __builtin_prefetch(Head, 1);
    return slot;
  }
};

// The shared lists: plain, constant-initialised objects, so they outlive
// every thread's lists and every static object's destructor.
struct TSharedClass {
  std::mutex Lock;
  TFreeSlot* Batches = nullptr;
  int64_t Count = 0;
};
TSharedClass gShared[kClasses];
std::atomic<int64_t> gMade[kClasses];

void ShareBatch(int aClass, TSlotList& aList) {
  if (aList.Count == 0) return;
  TFreeSlot* head = aList.Head;
  head->Count = aList.Count;
  TSharedClass& shared = gShared[aClass];
  {
    std::lock_guard<std::mutex> lock(shared.Lock);
    head->NextBatch = shared.Batches;
    shared.Batches = head;
    shared.Count += aList.Count;
  }
  aList = {};
}

bool TakeSharedBatch(int aClass, TSlotList& aList) {
  TSharedClass& shared = gShared[aClass];
  std::lock_guard<std::mutex> lock(shared.Lock);
  TFreeSlot* head = shared.Batches;
  if (!head) return false;
  shared.Batches = head->NextBatch;
  shared.Count -= head->Count;
  aList.Head = head;
  aList.Count = head->Count;
  return true;
}

void MakeBatch(int aClass, TSlotList& aList) {
  const std::size_t size = SlotSize(aClass);
  const int64_t count = BatchCount(aClass);
  auto* bytes = static_cast<unsigned char*>(::operator new(size * static_cast<std::size_t>(count)));
  for (int64_t i = count - 1; i >= 0; --i)
    aList.Push(reinterpret_cast<TFreeSlot*>(bytes + size * static_cast<std::size_t>(i)));
  gMade[aClass].fetch_add(count, std::memory_order_relaxed);
}

// A thread's own slots: per class a list being used and at most one full
// batch behind it. Trivially destructible, so it stays usable after the
// thread's destructors ran; the guard below hands its slots on at thread
// exit.
struct TThreadSlots {
  TSlotList Hot[kClasses];
  TSlotList Full[kClasses];
  bool Guarded = false;
  bool Gone = false;
};
thread_local TThreadSlots tSlots;

struct TThreadSlotsGuard {
  bool Armed = false;
  ~TThreadSlotsGuard() {
    tSlots.Gone = true;
    for (int c = 0; c < kClasses; ++c) {
      ShareBatch(c, tSlots.Hot[c]);
      ShareBatch(c, tSlots.Full[c]);
    }
  }
};
thread_local TThreadSlotsGuard tGuard;

void Guard(TThreadSlots& aSlots) {
  if (aSlots.Guarded) return;
  aSlots.Guarded = true;
  tGuard.Armed = true;
}

#endif

}  // namespace

#ifndef QM_SLOTSTORE_PLAIN
namespace {

// The slow roads, out of line so the common one saves no registers: an
// empty list refilled, a full one handed on, a thread past its exit.
[[gnu::noinline]] void* RefillAndTake(int aClass) {
  TThreadSlots& own = tSlots;
  if (own.Gone) {
    // Past this thread's exit: one slot from the shared list or the heap.
    TSlotList list;
    if (!TakeSharedBatch(aClass, list)) MakeBatch(aClass, list);
    TFreeSlot* slot = list.Pop();
    ShareBatch(aClass, list);
    return slot;
  }
  Guard(own);
  TSlotList& hot = own.Hot[aClass];
  if (own.Full[aClass].Count > 0) {
    hot = own.Full[aClass];
    own.Full[aClass] = {};
  } else if (!TakeSharedBatch(aClass, hot)) {
    MakeBatch(aClass, hot);
  }
  return hot.Pop();
}

[[gnu::noinline]] void HandOnAndGive(int aClass, TFreeSlot* aSlot) noexcept {
  TThreadSlots& own = tSlots;
  Guard(own);
  if (own.Gone) {
    TSlotList list;
    list.Push(aSlot);
    ShareBatch(aClass, list);
    return;
  }
  TSlotList& hot = own.Hot[aClass];
  if (hot.Count >= BatchCount(aClass)) {
    ShareBatch(aClass, own.Full[aClass]);
    own.Full[aClass] = hot;
    hot = {};
  }
  hot.Push(aSlot);
}

}  // namespace
#endif

void* AllocateSlot(std::size_t aSize) {
#ifdef QM_SLOTSTORE_PLAIN
  return ::operator new(aSize);
#else
  if (aSize > kSlotStoreMaxSize) [[unlikely]]
    return ::operator new(aSize);
  const int c = ClassOf(aSize);
  TSlotList& hot = tSlots.Hot[c];
  // A list is only ever filled on a guarded thread that has not ended.
  if (hot.Count == 0) [[unlikely]]
    return RefillAndTake(c);
  return hot.Pop();
#endif
}

void FreeSlot(void* aSlot, std::size_t aSize) noexcept {
  if (!aSlot) return;
#ifdef QM_SLOTSTORE_PLAIN
  ::operator delete(aSlot, aSize);
#else
  if (aSize > kSlotStoreMaxSize) [[unlikely]] {
    ::operator delete(aSlot, aSize);
    return;
  }
  const int c = ClassOf(aSize);
  auto* slot = static_cast<TFreeSlot*>(aSlot);
  TThreadSlots& own = tSlots;
  TSlotList& hot = own.Hot[c];
  // A thread whose list is neither empty nor full is guarded and alive.
  if (hot.Count == 0 || hot.Count >= BatchCount(c)) [[unlikely]] {
    HandOnAndGive(c, slot);
    return;
  }
  hot.Push(slot);
#endif
}

TSlotStoreCounts SlotStoreCounts() {
  TSlotStoreCounts counts;
#ifndef QM_SLOTSTORE_PLAIN
  for (int c = 0; c < kClasses; ++c) {
    counts.Made += gMade[c].load(std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(gShared[c].Lock);
    counts.Shared += gShared[c].Count;
  }
#endif
  return counts;
}

TSlotStoreCounts SlotStoreCounts(std::size_t aSize) {
  TSlotStoreCounts counts;
#ifndef QM_SLOTSTORE_PLAIN
  if (aSize > kSlotStoreMaxSize) return counts;
  const int c = ClassOf(aSize);
  counts.Made = gMade[c].load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(gShared[c].Lock);
  counts.Shared = gShared[c].Count;
#else
  (void)aSize;
#endif
  return counts;
}

int64_t SlotStoreBatch(std::size_t aSize) { return aSize > kSlotStoreMaxSize ? 0 : BatchCount(ClassOf(aSize)); }

bool SlotStoreRecycles() {
#ifdef QM_SLOTSTORE_PLAIN
  return false;
#else
  return true;
#endif
}

}  // namespace qm
