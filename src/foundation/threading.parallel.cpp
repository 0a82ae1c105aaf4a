#include "foundation/threading.parallel.h"

#include "foundation/threading.threadex.h"
#include "foundation/utils.busyflag.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>


namespace qm {

namespace {

constexpr int kMaxWorkers = 6;

// Set while this thread runs a body, so a call from there runs inline.
thread_local bool tInBody = false;

// This thread's participant number in the pool's calls: 0 on a caller,
// i + 1 on worker i.
thread_local int tParticipant = 0;

// Set once the pool is gone at process exit: later calls run inline.
constinit std::atomic<bool> gPoolGone{false};

// Marks this thread as in a body for its life (a nested one leaves the mark).
class TInBody {
 public:
  TInBody() noexcept : fUse(tInBody) {}

 private:
  TBusyFlagUse fUse;
};

// A pinned call's chunks of one participant: its j-th chunk is chunk
// participant + j * participants. The owner takes them from the front, the
// others from the back; front and back share one word so that a chunk is
// taken once.
struct alignas(64) TLane {
  std::atomic<uint64_t> Range{0};  // front in the low half, back in the high half

  void Set(uint32_t aCount) noexcept { Range.store(uint64_t(aCount) << 32, std::memory_order_relaxed); }

  // The position taken in the lane, or -1 when it is empty.
  int64_t Take(bool aFront) noexcept {
    uint64_t range = Range.load(std::memory_order_relaxed);
    for (;;) {
      const uint32_t front = uint32_t(range);
      const uint32_t back = uint32_t(range >> 32);
      if (front >= back) return -1;
      const uint64_t taken = aFront ? (uint64_t(back) << 32) | (front + 1) : (uint64_t(back - 1) << 32) | front;
      if (Range.compare_exchange_weak(range, taken, std::memory_order_relaxed)) return aFront ? front : back - 1;
    }
  }
};

// One call's range, shared by the threads that take its chunks.
struct TJob {
  parallel_detail::TChunkFunction Function;
  void* Context;
  int64_t Count;
  int64_t Grain;
  int64_t Chunks;
  std::atomic<int64_t> Next{0};
  // A pinned call: each participant's chunks in its own lane.
  bool Pinned = false;
  int Participants = 1;
  TLane Lanes[kMaxWorkers + 1];
  std::atomic<bool> Failed{false};
  std::mutex ErrorMutex;
  std::exception_ptr Error;
};

// Runs one chunk; false once a body failed.
bool RunChunk(TJob& aJob, int64_t aChunk) noexcept {
  if (aJob.Failed.load(std::memory_order_relaxed)) return false;
  const int64_t begin = aChunk * aJob.Grain;
  const int64_t end = std::min(aJob.Count, begin + aJob.Grain);
  try {
    aJob.Function(aJob.Context, begin, end);
  } catch (...) {
    std::lock_guard<std::mutex> lock(aJob.ErrorMutex);
    if (!aJob.Error) aJob.Error = std::current_exception();
    aJob.Failed.store(true, std::memory_order_relaxed);
    return false;
  }
  return true;
}

void RunChunks(TJob& aJob) noexcept {
  TInBody inBody;
  if (!aJob.Pinned) {
    for (;;) {
      if (aJob.Failed.load(std::memory_order_relaxed)) return;
      const int64_t chunk = aJob.Next.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= aJob.Chunks || !RunChunk(aJob, chunk)) return;
    }
  }
  // Own chunks first, then the others' not yet started, from their ends.
  const int participants = aJob.Participants;
  const int own = tParticipant < participants ? tParticipant : 0;
  for (int k = 0; k < participants; ++k) {
    const int lane = (own + k) % participants;
    for (;;) {
      const int64_t at = aJob.Lanes[lane].Take(k == 0);
      if (at < 0) break;
      if (!RunChunk(aJob, lane + at * participants)) return;
    }
  }
}

void RunInline(int64_t aCount, int64_t aGrain, parallel_detail::TChunkFunction aFunction, void* aContext) {
  TInBody inBody;
  for (int64_t begin = 0; begin < aCount; begin += std::min(aGrain, aCount - begin))
    aFunction(aContext, begin, begin + std::min(aGrain, aCount - begin));
}

// The kept workers. One caller at a time hands them a job; they sleep on the
// condition between jobs. Made on first use and ended at process exit, where
// each worker leaves its loop and is joined, so its thread-exit guards (the
// slot store's lists) run on a live process.
class TPool {
 public:
  TPool() {
    const unsigned hardware = std::thread::hardware_concurrency();
    const int wanted = hardware > 1 ? std::min<int>(static_cast<int>(hardware) - 1, kMaxWorkers) : 0;
    fWorkers.reserve(static_cast<std::size_t>(wanted));
    for (int i = 0; i < wanted; ++i) {
      try {
        fWorkers.emplace_back([this, i] { WorkerLoop(i); });
      } catch (const std::system_error&) {
        break;  // fewer workers than wanted; the caller still takes chunks
      }
    }
  }

  ~TPool() {
    gPoolGone.store(true, std::memory_order_release);
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fStop = true;
    }
    fWake.notify_all();
    for (std::thread& worker : fWorkers)
      if (worker.joinable()) worker.join();
  }

  TPool(const TPool&) = delete;
  TPool& operator=(const TPool&) = delete;

  int WorkerCount() const noexcept { return static_cast<int>(fWorkers.size()); }

  // False when another caller holds the workers; the job is then not run.
  bool TryRun(TJob& aJob) {
    if (fWorkers.empty() || fBusy.exchange(true, std::memory_order_acquire)) return false;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fJob = &aJob;
      ++fGeneration;
    }
    fWake.notify_all();
    RunChunks(aJob);
    {
      // Every chunk is taken; wait for the workers still in one. A worker
      // that wakes after this finds no job and sleeps again.
      std::unique_lock<std::mutex> lock(fMutex);
      fDone.wait(lock, [this] { return fInside == 0; });
      fJob = nullptr;
    }
    fBusy.store(false, std::memory_order_release);
    return true;
  }

 private:
  void WorkerLoop(int aIndex) noexcept {
    NameCurrentThread(QStringLiteral("qm-parallel-%1").arg(aIndex));
    tParticipant = aIndex + 1;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(fMutex);
    for (;;) {
      fWake.wait(lock, [&] { return fStop || (fJob && fGeneration != seen); });
      if (fStop) return;
      seen = fGeneration;
      TJob* job = fJob;
      ++fInside;
      lock.unlock();
      RunChunks(*job);
      lock.lock();
      if (--fInside == 0) fDone.notify_all();
    }
  }

  std::vector<std::thread> fWorkers;
  std::atomic<bool> fBusy{false};
  std::mutex fMutex;
  std::condition_variable fWake;
  std::condition_variable fDone;
  TJob* fJob = nullptr;
  uint64_t fGeneration = 0;
  int fInside = 0;
  bool fStop = false;
};

TPool* Pool() {
  if (gPoolGone.load(std::memory_order_acquire)) return nullptr;
  static TPool pool;
  return &pool;
}

}  // namespace

namespace parallel_detail {

void Run(int64_t aCount, int64_t aGrain, TChunkFunction aFunction, void* aContext, bool aPinned) {
  if (aCount <= 0) return;
  aGrain = std::max<int64_t>(aGrain, 1);
  if (tInBody || aGrain >= aCount || aCount - aGrain < aGrain) {
    RunInline(aCount, aGrain, aFunction, aContext);
    return;
  }
  TPool* pool = Pool();
  TJob job;
  job.Function = aFunction;
  job.Context = aContext;
  job.Count = aCount;
  job.Grain = aGrain;
  job.Chunks = (aCount - 1) / aGrain + 1;
  if (aPinned && pool) {
    job.Participants = pool->WorkerCount() + 1;
    const int64_t perLane = (job.Chunks - 1) / job.Participants + 1;
    if (perLane < int64_t(UINT32_MAX)) {
      job.Pinned = true;
      for (int p = 0; p < job.Participants; ++p)
        job.Lanes[p].Set(uint32_t(p < job.Chunks ? (job.Chunks - 1 - p) / job.Participants + 1 : 0));
    }
  }
  if (!pool || !pool->TryRun(job)) {
    RunInline(aCount, aGrain, aFunction, aContext);
    return;
  }
  if (job.Error) std::rethrow_exception(job.Error);
}

}  // namespace parallel_detail

int PinnedParticipantOf(int64_t aChunk) {
  return int(aChunk % (ParallelWorkerCount() + 1));
}

int ParallelParticipant() noexcept { return tParticipant; }

int ParallelWorkerCount() {
  TPool* pool = Pool();
  return pool ? pool->WorkerCount() : 0;
}

bool InParallelBody() noexcept { return tInBody; }

}  // namespace qm
