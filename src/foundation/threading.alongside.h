#pragma once
// One piece of work run on a kept side thread while the caller goes on with
// its own, joined by Wait(). Worth it where the work touches data the caller
// does not read afterwards (or reads little of): a core that reads what
// another core just wrote pays for every line.
//
// The side threads are not ParallelFor's workers: a ParallelFor made inside
// the work uses the pool when it is free and runs inline while another caller
// holds it. The work runs inline in the constructor (its exception kept for
// Wait) when it is made inside a ParallelFor body or inside another side
// work, when every side thread is busy, and after the side threads ended at
// process exit.
//
// The work must not touch what the caller touches until Wait returns.

#include <exception>
#include <functional>

namespace qm {

namespace alongside_detail {
class TSideThread;
}

class TAlongside {
 public:
  explicit TAlongside(std::function<void()> aWork);
  // Waits if Wait was not called; an exception of the work is dropped.
  ~TAlongside();

  TAlongside(const TAlongside&) = delete;
  TAlongside& operator=(const TAlongside&) = delete;

  // Joins the work and throws again what it threw. Later calls do nothing.
  void Wait();

  // Whether the work ran in the constructor, on the caller's thread.
  bool RanInline() const noexcept { return fThread == nullptr; }

 private:
  friend class alongside_detail::TSideThread;

  std::function<void()> fWork;
  std::exception_ptr fError;
  alongside_detail::TSideThread* fThread = nullptr;
  bool fWaited = false;
};

// Whether the calling thread runs a side work (a TAlongside made here runs
// inline). Code that must not nest reads it beside InParallelBody().
bool InAlongsideWork() noexcept;

}  // namespace qm
