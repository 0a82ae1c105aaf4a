#pragma once
// Independent work over a range of indexes, spread over a few kept worker
// threads. The range is cut into chunks of aGrain indexes; the calling
// thread and the workers take chunks from a shared counter until none is
// left, and the call returns when every chunk taken is done. Which thread
// runs a chunk, and in which order, is not fixed: a body writes only what
// belongs to its own indexes (its slot of a result list) and reads nothing
// another chunk writes.
//
// The call runs inline on the calling thread, chunk by chunk in order, when
// there is no worker, when the range holds fewer than two grains, when it
// is made from inside a body (a nested call), or while another caller holds
// the workers. So a body never waits on the pool and the pool never runs
// more threads than it has.
//
// A body's exception ends the call: chunks not yet started are skipped and
// the first exception is thrown again on the caller once no thread is left
// in a body.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace qm {

namespace parallel_detail {
using TChunkFunction = void (*)(void* aContext, int64_t aBegin, int64_t aEnd);
void Run(int64_t aCount, int64_t aGrain, TChunkFunction aFunction, void* aContext, bool aPinned);
template <class TBody>
void RunBody(int64_t aCount, int64_t aGrain, TBody&& aBody, bool aPinned) {
  using TPlain = std::remove_reference_t<TBody>;
  Run(
      aCount, aGrain,
      [](void* aContext, int64_t aBegin, int64_t aEnd) { (*static_cast<TPlain*>(aContext))(aBegin, aEnd); },
      const_cast<void*>(static_cast<const void*>(&aBody)), aPinned);
}
}  // namespace parallel_detail

// Calls aBody(aBegin, aEnd) for consecutive chunks covering [0, aCount).
// Every index is in exactly one chunk; a chunk holds aGrain indexes (the last
// one may hold fewer). A grain below one counts as one.
template <class TBody>
void ParallelFor(int64_t aCount, int64_t aGrain, TBody&& aBody) {
  parallel_detail::RunBody(aCount, aGrain, std::forward<TBody>(aBody), false);
}

// As ParallelFor, but chunk k belongs to participant k % (workers + 1): the
// caller is participant 0, worker i is participant i + 1. Passes over the
// same range with the same grain so find each chunk on the thread that ran
// it the pass before, whose core's cache most likely still holds what it
// wrote there. A participant done with its own chunks takes the ones another
// has not started yet, last first, so a preempted or late thread delays the
// call by one chunk at most. The same body rules hold: which thread runs a
// chunk is still not promised.
template <class TBody>
void ParallelForPinned(int64_t aCount, int64_t aGrain, TBody&& aBody) {
  parallel_detail::RunBody(aCount, aGrain, std::forward<TBody>(aBody), true);
}

// The participant owning chunk aChunk in a pinned call that uses the pool:
// aChunk % (ParallelWorkerCount() + 1).
int PinnedParticipantOf(int64_t aChunk);

// The calling thread's participant number: 0 outside the pool's workers,
// i + 1 on worker i.
int ParallelParticipant() noexcept;

// The number of worker threads beside the caller (starts them when needed):
// min(hardware threads - 1, 6), at least 0.
int ParallelWorkerCount();

// Whether the calling thread is inside a body of ParallelFor (a call from
// here runs inline).
bool InParallelBody() noexcept;

}  // namespace qm
