#include "foundation/utils.slotstore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.pointstore.h"
#include "foundation/utils.slotrelease.h"

#if defined(__SANITIZE_ADDRESS__)
#define QM_SLOTSTORE_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_SLOTSTORE_PLAIN 1
#endif
#endif

#ifdef QM_SLOTSTORE_PLAIN
#include <sanitizer/asan_interface.h>
#endif

namespace qm {

namespace pointstore_detail {
unsigned char* gBase = nullptr;
std::atomic<uint32_t> gCarved{0};
}  // namespace pointstore_detail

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
// The point store's lists come after the size classes; its slots are 24
// bytes, carved from its own range.
constexpr int kPointClass = kClasses;
constexpr int kAllClasses = kClasses + 1;

constexpr int ClassOf(std::size_t aSize) {
  if (aSize > kNarrowSlot - 8 && aSize <= kNarrowSlot) return 0;
  return 1 + static_cast<int>((std::max(aSize, kSmallestSlot) - kSmallestSlot + kClassStep - 1) / kClassStep);
}
constexpr std::size_t SlotSize(int aClass) {
  return aClass == 0 || aClass == kPointClass ? kNarrowSlot
                                              : kSmallestSlot + kClassStep * static_cast<std::size_t>(aClass - 1);
}
static_assert(SlotSize(ClassOf(24)) == 24 && SlotSize(ClassOf(16)) == 32 && SlotSize(ClassOf(25)) == 32 &&
              SlotSize(ClassOf(33)) == 48 && SlotSize(ClassOf(kSlotStoreMaxSize)) == kSlotStoreMaxSize &&
              ClassOf(kSlotStoreMaxSize) == kClasses - 1);
// About 16 KB a batch, never fewer than 16 slots.
constexpr int64_t ComputeBatchCount(int aClass) {
  return std::clamp<int64_t>(static_cast<int64_t>(16384 / SlotSize(aClass)), 16, 256);
}
struct TBatchCounts {
  int64_t Of[kAllClasses];
  constexpr TBatchCounts() : Of() {
    for (int c = 0; c < kAllClasses; ++c) Of[c] = ComputeBatchCount(c);
  }
};
constexpr TBatchCounts kBatchCounts;
constexpr int64_t BatchCount(int aClass) { return kBatchCounts.Of[aClass]; }
static_assert(kPointSlotSize == kNarrowSlot);

// The point store's range: 2^31 slots of address space, fewer where the
// process may not map that much. Made writable kPointGrowBytes at a time.
constexpr std::size_t kPointRangeSlots = std::size_t(1) << 31;
constexpr std::size_t kPointRangeLeastSlots = std::size_t(1) << 20;
constexpr std::size_t kPointGrowBytes = std::size_t(4) << 20;

struct TPointRange {
  std::mutex Lock;
  std::size_t Slots = 0;
  std::size_t WritableBytes = 0;
  bool Refused = false;
};
TPointRange gPointRange;

// Reserves the range once; gPointRange.Lock is held.
void ReservePointRangeLocked() {
  using namespace pointstore_detail;
  if (gBase || gPointRange.Refused) return;
  unsigned char* base = nullptr;
  for (std::size_t reserved = kPointRangeSlots; reserved >= kPointRangeLeastSlots; reserved /= 2) {
    void* range =
        ::mmap(nullptr, reserved * kPointSlotSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) continue;
    base = static_cast<unsigned char*>(range);
    gPointRange.Slots = reserved;
    break;
  }
  if (!base) {
    gPointRange.Refused = true;
    return;
  }
  // Index 0 names no point.
  gCarved.store(1, std::memory_order_relaxed);
  gBase = base;
}

// Made with the static objects, so the range's start is set before any
// other thread can read it. Should the reservation fail, the first point
// raises std::bad_alloc.
[[maybe_unused]] const bool gPointRangeReserved = [] {
  std::lock_guard<std::mutex> lock(gPointRange.Lock);
  ReservePointRangeLocked();
  return true;
}();

// aCount fresh slots in a row, the first of them returned. Raises
// std::bad_alloc when the range could not be reserved, cannot be made
// writable or is full.
unsigned char* CarvePointSlots(uint32_t aCount) {
  using namespace pointstore_detail;
  std::lock_guard<std::mutex> lock(gPointRange.Lock);
  // A point made by another static object before this unit's own.
  ReservePointRangeLocked();
  unsigned char* base = gBase;
  if (!base) throw std::bad_alloc();
  const std::size_t first = gCarved.load(std::memory_order_relaxed);
  const std::size_t end = first + aCount;
  if (end > gPointRange.Slots) throw std::bad_alloc();
  const std::size_t endBytes = end * kPointSlotSize;
  if (endBytes > gPointRange.WritableBytes) {
    const std::size_t grown = std::min((endBytes + kPointGrowBytes - 1) / kPointGrowBytes * kPointGrowBytes,
                                       gPointRange.Slots * kPointSlotSize);
    unsigned char* from = base + gPointRange.WritableBytes;
    if (::mprotect(from, grown - gPointRange.WritableBytes, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
#ifdef QM_SLOTSTORE_PLAIN
    // Slots not yet handed out are out of bounds too.
    ASAN_POISON_MEMORY_REGION(from, grown - gPointRange.WritableBytes);
#endif
    gPointRange.WritableBytes = grown;
  }
  gCarved.store(static_cast<uint32_t>(end), std::memory_order_relaxed);
  return base + first * kPointSlotSize;
}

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
  // Every batch made (its first slot), for the release; never freed, so it
  // outlives the static objects that still free slots. A point batch stays
  // recorded after its pages went back.
  std::vector<unsigned char*>* Made = nullptr;
  // Point batches whose pages went back to the system, taken again first.
  std::vector<unsigned char*>* Released = nullptr;
};
TSharedClass gShared[kAllClasses];
std::atomic<int64_t> gMade[kAllClasses];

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
  TSharedClass& shared = gShared[aClass];
  unsigned char* bytes = nullptr;
  if (aClass == kPointClass) {
    // A point batch whose pages went back comes first; it stays recorded.
    std::lock_guard<std::mutex> lock(shared.Lock);
    if (shared.Released && !shared.Released->empty()) {
      bytes = shared.Released->back();
      shared.Released->pop_back();
    }
  }
  if (!bytes) {
    bytes = aClass == kPointClass ? CarvePointSlots(static_cast<uint32_t>(count))
                                  : static_cast<unsigned char*>(::operator new(size * static_cast<std::size_t>(count)));
    gMade[aClass].fetch_add(count, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(shared.Lock);
    try {
      if (!shared.Made) shared.Made = new std::vector<unsigned char*>();
      shared.Made->push_back(bytes);
    } catch (const std::bad_alloc&) {
      // Served all the same; a batch not recorded is never released.
    }
  }
  for (int64_t i = count - 1; i >= 0; --i)
    aList.Push(reinterpret_cast<TFreeSlot*>(bytes + size * static_cast<std::size_t>(i)));
}

// The release of one class, under its lock. A batch is released when all of
// its slots wait in the shared list: then no thread holds or can take any of
// them but through this lock.
int64_t ReleaseClassLocked(int aClass, TSharedClass& aShared) {
  if (!aShared.Made || aShared.Made->empty() || aShared.Count == 0) return 0;
  const std::size_t size = SlotSize(aClass);
  const int64_t count = BatchCount(aClass);
  const std::size_t bytes = size * static_cast<std::size_t>(count);
  std::vector<TFreeSlot*> free;
  free.reserve(static_cast<std::size_t>(aShared.Count));
  for (TFreeSlot* batch = aShared.Batches; batch; batch = batch->NextBatch) {
    TFreeSlot* slot = batch;
    for (int64_t i = 0; i < batch->Count && slot; ++i, slot = slot->Next) free.push_back(slot);
  }
  std::sort(free.begin(), free.end());
  std::vector<unsigned char*>& made = *aShared.Made;
  std::sort(made.begin(), made.end());
  // Walk batches and free slots together. Slots outside every recorded
  // batch stay.
  std::vector<unsigned char*> kept, released;
  std::vector<TFreeSlot*> stay;
  std::size_t at = 0;
  for (unsigned char* batch : made) {
    while (at < free.size() && reinterpret_cast<unsigned char*>(free[at]) < batch) stay.push_back(free[at++]);
    std::size_t end = at;
    while (end < free.size() && reinterpret_cast<unsigned char*>(free[end]) < batch + bytes) ++end;
    if (static_cast<int64_t>(end - at) == count) {
      released.push_back(batch);
    } else {
      kept.push_back(batch);
      stay.insert(stay.end(), free.begin() + static_cast<std::ptrdiff_t>(at),
                  free.begin() + static_cast<std::ptrdiff_t>(end));
    }
    at = end;
  }
  stay.insert(stay.end(), free.begin() + static_cast<std::ptrdiff_t>(at), free.end());
  if (released.empty()) return 0;
  if (aClass == kPointClass) {
    if (!aShared.Released) aShared.Released = new std::vector<unsigned char*>();
    aShared.Released->reserve(aShared.Released->size() + released.size());
  }
  // Nothing below allocates: the slots that stay, in batches again.
  aShared.Batches = nullptr;
  aShared.Count = 0;
  for (std::size_t i = 0; i < stay.size(); i += static_cast<std::size_t>(count)) {
    TSlotList list;
    const std::size_t last = std::min(stay.size(), i + static_cast<std::size_t>(count));
    for (std::size_t k = i; k < last; ++k) list.Push(stay[k]);
    list.Head->Count = list.Count;
    list.Head->NextBatch = aShared.Batches;
    aShared.Batches = list.Head;
    aShared.Count += list.Count;
  }
  if (aClass == kPointClass) {
    // The range stays the point store's and the batches stay recorded; the
    // pages wholly inside a run of adjacent released batches go back.
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (std::size_t i = 0; i < released.size();) {
      const auto first = reinterpret_cast<uintptr_t>(released[i]);
      uintptr_t last = first + bytes;
      for (++i; i < released.size() && reinterpret_cast<uintptr_t>(released[i]) == last; ++i) last += bytes;
      const uintptr_t from = (first + page - 1) / page * page;
      const uintptr_t to = last / page * page;
      if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }
    aShared.Released->insert(aShared.Released->end(), released.begin(), released.end());
  } else {
    made = std::move(kept);
    for (unsigned char* batch : released) ::operator delete(batch);
    gMade[aClass].fetch_sub(count * static_cast<int64_t>(released.size()), std::memory_order_relaxed);
  }
  return static_cast<int64_t>(bytes * released.size());
}

// A thread's own slots: per class a list being used and at most one full
// batch behind it. Trivially destructible, so it stays usable after the
// thread's destructors ran; the guard below hands its slots on at thread
// exit.
struct TThreadSlots {
  TSlotList Hot[kAllClasses];
  TSlotList Full[kAllClasses];
  bool Guarded = false;
  bool Gone = false;
};
thread_local TThreadSlots tSlots;

struct TThreadSlotsGuard {
  bool Armed = false;
  ~TThreadSlotsGuard() {
    tSlots.Gone = true;
    for (int c = 0; c < kAllClasses; ++c) {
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

#ifndef QM_SLOTSTORE_PLAIN
namespace {

inline void* TakeSlot(int aClass) {
  TSlotList& hot = tSlots.Hot[aClass];
  // A list is only ever filled on a guarded thread that has not ended.
  if (hot.Count == 0) [[unlikely]]
    return RefillAndTake(aClass);
  return hot.Pop();
}

inline void GiveSlot(int aClass, void* aSlot) noexcept {
  auto* slot = static_cast<TFreeSlot*>(aSlot);
  TThreadSlots& own = tSlots;
  TSlotList& hot = own.Hot[aClass];
  // A thread whose list is neither empty nor full is guarded and alive.
  if (hot.Count == 0 || hot.Count >= BatchCount(aClass)) [[unlikely]] {
    HandOnAndGive(aClass, slot);
    return;
  }
  hot.Push(slot);
}

}  // namespace
#else
namespace {

// Freed point slots wait, poisoned, in first-in first-out order before they
// are taken again, so a use after free meets poison and not a new point.
constexpr std::size_t kPointQuarantineSlots = std::size_t(1) << 18;

struct TPointQuarantine {
  std::mutex Lock;
  std::deque<uint32_t> Waiting;
  std::vector<uint32_t> Free;
};
// Never destroyed: points are freed until the process ends.
TPointQuarantine& PointQuarantine() {
  static TPointQuarantine* quarantine = new TPointQuarantine;
  return *quarantine;
}

}  // namespace
#endif

void* AllocateSlot(std::size_t aSize) {
#ifdef QM_SLOTSTORE_PLAIN
  return ::operator new(aSize);
#else
  if (aSize > kSlotStoreMaxSize) [[unlikely]]
    return ::operator new(aSize);
  return TakeSlot(ClassOf(aSize));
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
  GiveSlot(ClassOf(aSize), aSlot);
#endif
}

void* AllocatePointSlot() {
#ifdef QM_SLOTSTORE_PLAIN
  TPointQuarantine& quarantine = PointQuarantine();
  std::lock_guard<std::mutex> lock(quarantine.Lock);
  void* slot;
  if (!quarantine.Free.empty()) {
    slot = PointSlotAddress(quarantine.Free.back());
    quarantine.Free.pop_back();
  } else {
    slot = CarvePointSlots(1);
  }
  ASAN_UNPOISON_MEMORY_REGION(slot, kPointSlotSize);
  return slot;
#else
  return TakeSlot(kPointClass);
#endif
}

void FreePointSlot(void* aSlot) noexcept {
  if (!aSlot) return;
#ifdef QM_SLOTSTORE_PLAIN
  TPointQuarantine& quarantine = PointQuarantine();
  std::lock_guard<std::mutex> lock(quarantine.Lock);
  ASAN_POISON_MEMORY_REGION(aSlot, kPointSlotSize);
  // Room is made before the slot is counted, so a failure to grow leaves
  // the slot lost, never half recorded.
  try {
    quarantine.Waiting.push_back(PointSlotIndex(aSlot));
    if (quarantine.Waiting.size() > kPointQuarantineSlots) {
      quarantine.Free.push_back(quarantine.Waiting.front());
      quarantine.Waiting.pop_front();
    }
  } catch (...) {
  }
#else
  GiveSlot(kPointClass, aSlot);
#endif
}

void RaiseNotAPointSlot(const void* aPointer) {
  throw EArgumentException(
      QStringLiteral("0x%1 is not a point made in the point store").arg(reinterpret_cast<uintptr_t>(aPointer), 0, 16));
}

TSlotStoreCounts PointStoreCounts() {
  TSlotStoreCounts counts;
  const uint32_t carved = pointstore_detail::gCarved.load(std::memory_order_relaxed);
  counts.Made = carved == 0 ? 0 : int64_t(carved) - 1;
#ifdef QM_SLOTSTORE_PLAIN
  TPointQuarantine& quarantine = PointQuarantine();
  std::lock_guard<std::mutex> lock(quarantine.Lock);
  counts.Shared = static_cast<int64_t>(quarantine.Free.size());
#else
  const TSharedClass& shared = gShared[kPointClass];
  std::lock_guard<std::mutex> lock(gShared[kPointClass].Lock);
  counts.Shared = shared.Count;
  if (shared.Released) counts.Shared += static_cast<int64_t>(shared.Released->size()) * BatchCount(kPointClass);
#endif
  return counts;
}

int64_t PointStoreBatch() { return BatchCount(kPointClass); }

bool PointStoreRecycles() {
#ifdef QM_SLOTSTORE_PLAIN
  return false;
#else
  return true;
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

std::size_t SlotRoom(std::size_t aSize) { return aSize > kSlotStoreMaxSize ? aSize : SlotSize(ClassOf(aSize)); }

int64_t SlotStoreBatch(std::size_t aSize) { return aSize > kSlotStoreMaxSize ? 0 : BatchCount(ClassOf(aSize)); }

bool SlotStoreRecycles() {
#ifdef QM_SLOTSTORE_PLAIN
  return false;
#else
  return true;
#endif
}

int64_t ReleaseFreeSlotBatches() noexcept {
#ifdef QM_SLOTSTORE_PLAIN
  return 0;
#else
  int64_t released = 0;
  for (int c = 0; c < kAllClasses; ++c) {
    std::lock_guard<std::mutex> lock(gShared[c].Lock);
    try {
      released += ReleaseClassLocked(c, gShared[c]);
    } catch (...) {
      // No room to sort the lists: they stay as they are.
    }
  }
  return released;
#endif
}

}  // namespace qm
