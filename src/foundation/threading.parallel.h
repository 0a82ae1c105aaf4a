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
void Run(int64_t aCount, int64_t aGrain, TChunkFunction aFunction, void* aContext);
}  // namespace parallel_detail

// Calls aBody(aBegin, aEnd) for consecutive chunks covering [0, aCount).
// Every index is in exactly one chunk; a chunk holds aGrain indexes (the last
// one may hold fewer). A grain below one counts as one.
template <class TBody>
void ParallelFor(int64_t aCount, int64_t aGrain, TBody&& aBody) {
  using TPlain = std::remove_reference_t<TBody>;
  parallel_detail::Run(
      aCount, aGrain,
      [](void* aContext, int64_t aBegin, int64_t aEnd) { (*static_cast<TPlain*>(aContext))(aBegin, aEnd); },
      const_cast<void*>(static_cast<const void*>(&aBody)));
}

// The number of worker threads beside the caller (starts them when needed):
// min(hardware threads - 1, 6), at least 0.
int ParallelWorkerCount();

// Whether the calling thread is inside a body of ParallelFor (a call from
// here runs inline).
bool InParallelBody() noexcept;

}  // namespace qm
