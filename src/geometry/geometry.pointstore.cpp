#include "geometry/geometry.pointstore.h"

#include <atomic>
#include <mutex>
#include <new>

#include "geometry/geometry.points.h"

#if defined(__SANITIZE_ADDRESS__)
#define QM_POINTSTORE_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_POINTSTORE_PLAIN 1
#endif
#endif

namespace qm {

namespace {

constexpr std::size_t kSlotSize = sizeof(TTrueTypePoint);

#ifndef QM_POINTSTORE_PLAIN

// A free slot. The first slot of a batch in the shared list also carries
// the next batch and its own batch's length.
struct TFreeSlot {
  TFreeSlot* Next;
  TFreeSlot* NextBatch;
  int64_t Count;
};
static_assert(kSlotSize >= sizeof(TFreeSlot) && kSlotSize % alignof(TFreeSlot) == 0);
static_assert(alignof(TTrueTypePoint) <= alignof(std::max_align_t));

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
    return slot;
  }
};

// The shared list: plain, constant-initialised objects, so they outlive
// every thread's list and every static object's destructor.
std::mutex gSharedLock;
TFreeSlot* gSharedBatches = nullptr;
int64_t gSharedCount = 0;
std::atomic<int64_t> gMade{0};

void ShareBatch(TSlotList& aList) {
  if (aList.Count == 0) return;
  TFreeSlot* head = aList.Head;
  head->Count = aList.Count;
  {
    std::lock_guard<std::mutex> lock(gSharedLock);
    head->NextBatch = gSharedBatches;
    gSharedBatches = head;
    gSharedCount += aList.Count;
  }
  aList = {};
}

bool TakeSharedBatch(TSlotList& aList) {
  std::lock_guard<std::mutex> lock(gSharedLock);
  TFreeSlot* head = gSharedBatches;
  if (!head) return false;
  gSharedBatches = head->NextBatch;
  gSharedCount -= head->Count;
  aList.Head = head;
  aList.Count = head->Count;
  return true;
}

void MakeBatch(TSlotList& aList) {
  auto* bytes = static_cast<unsigned char*>(::operator new(kSlotSize * kPointSlotBatch));
  for (int i = kPointSlotBatch - 1; i >= 0; --i) aList.Push(reinterpret_cast<TFreeSlot*>(bytes + kSlotSize * i));
  gMade.fetch_add(kPointSlotBatch, std::memory_order_relaxed);
}

// A thread's own slots: a list being used and at most one full batch
// behind it. Trivially destructible, so it stays usable after the thread's
// destructors ran; the guard below hands its slots on at thread exit.
struct TThreadSlots {
  TSlotList Hot;
  TSlotList Full;
  bool Guarded = false;
  bool Gone = false;
};
thread_local TThreadSlots tSlots;

struct TThreadSlotsGuard {
  bool Armed = false;
  ~TThreadSlotsGuard() {
    tSlots.Gone = true;
    ShareBatch(tSlots.Hot);
    ShareBatch(tSlots.Full);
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

#ifndef QM_POINTSTORE_PLAIN
namespace {

// The slow roads, out of line so the common one saves no registers: an
// empty list refilled, a full one handed on, a thread past its exit.
[[gnu::noinline]] void* RefillAndTake() {
  TThreadSlots& own = tSlots;
  if (own.Gone) {
    // Past this thread's exit: one slot from the shared list or the heap.
    TSlotList list;
    if (!TakeSharedBatch(list)) MakeBatch(list);
    TFreeSlot* slot = list.Pop();
    ShareBatch(list);
    return slot;
  }
  Guard(own);
  if (own.Full.Count > 0) {
    own.Hot = own.Full;
    own.Full = {};
  } else if (!TakeSharedBatch(own.Hot)) {
    MakeBatch(own.Hot);
  }
  return own.Hot.Pop();
}

[[gnu::noinline]] void HandOnAndGive(TFreeSlot* aSlot) noexcept {
  TThreadSlots& own = tSlots;
  Guard(own);
  if (own.Gone) {
    TSlotList list;
    list.Push(aSlot);
    ShareBatch(list);
    return;
  }
  if (own.Hot.Count >= kPointSlotBatch) {
    ShareBatch(own.Full);
    own.Full = own.Hot;
    own.Hot = {};
  }
  own.Hot.Push(aSlot);
}

}  // namespace
#endif

void* AllocatePointSlot() {
#ifdef QM_POINTSTORE_PLAIN
  return ::operator new(kSlotSize);
#else
  TSlotList& hot = tSlots.Hot;
  // A list is only ever filled on a guarded thread that has not ended.
  if (hot.Count == 0) [[unlikely]]
    return RefillAndTake();
  return hot.Pop();
#endif
}

void FreePointSlot(void* aSlot) noexcept {
  if (!aSlot) return;
#ifdef QM_POINTSTORE_PLAIN
  ::operator delete(aSlot, kSlotSize);
#else
  auto* slot = static_cast<TFreeSlot*>(aSlot);
  TSlotList& hot = tSlots.Hot;
  // A thread whose list is neither empty nor full is guarded and alive.
  if (hot.Count == 0 || hot.Count >= kPointSlotBatch) [[unlikely]] {
    HandOnAndGive(slot);
    return;
  }
  hot.Push(slot);
#endif
}

TPointStoreCounts PointStoreCounts() {
  TPointStoreCounts counts;
#ifndef QM_POINTSTORE_PLAIN
  counts.Made = gMade.load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(gSharedLock);
  counts.Shared = gSharedCount;
#endif
  return counts;
}

bool PointStoreRecycles() {
#ifdef QM_POINTSTORE_PLAIN
  return false;
#else
  return true;
#endif
}

}  // namespace qm
