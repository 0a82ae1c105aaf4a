#include "foundation/threading.alongside.h"

#include "foundation/threading.parallel.h"
#include "foundation/threading.threadex.h"
#include "foundation/utils.busyflag.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>


namespace qm {

namespace {

constexpr int kSideThreads = 2;

// Set while this thread runs a side work, so a TAlongside made there runs
// inline.
thread_local bool tInWork = false;

// Set once the side threads are gone at process exit: later works run inline.
constinit std::atomic<bool> gSideGone{false};

void RunWork(std::function<void()>& aWork, std::exception_ptr& aError) noexcept {
  TBusyFlagUse inWork(tInWork);
  try {
    aWork();
  } catch (...) {
    aError = std::current_exception();
  }
}

}  // namespace

namespace alongside_detail {

// One kept thread. A caller claims it through fBusy, hands it a task and,
// in Wait, sleeps until the task is done; only then is the thread free for
// the next caller. The completion is signalled on this long-lived object, so
// the finished task may be destroyed the moment Wait returns.
class TSideThread {
 public:
  void Start(int aIndex) { fThread = std::thread([this, aIndex] { Loop(aIndex); }); }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fStop = true;
    }
    fWake.notify_all();
    if (fThread.joinable()) fThread.join();
  }

  bool Started() const noexcept { return fThread.joinable(); }

  bool TryClaim() noexcept { return !fBusy.exchange(true, std::memory_order_acquire); }

  void Hand(TAlongside& aTask) {
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fTask = &aTask;
      fTaskDone = false;
    }
    fWake.notify_all();
  }

  void Join() noexcept {
    {
      std::unique_lock<std::mutex> lock(fMutex);
      fDone.wait(lock, [this] { return fTaskDone; });
    }
    fBusy.store(false, std::memory_order_release);
  }

 private:
  void Loop(int aIndex) noexcept {
    NameCurrentThread(QStringLiteral("qm-alongside-%1").arg(aIndex));
    std::unique_lock<std::mutex> lock(fMutex);
    for (;;) {
      fWake.wait(lock, [this] { return fStop || fTask; });
      if (fTask) {
        TAlongside* task = fTask;
        lock.unlock();
        RunWork(task->fWork, task->fError);
        lock.lock();
        fTask = nullptr;
        fTaskDone = true;
        fDone.notify_all();
        continue;
      }
      if (fStop) return;
    }
  }

  std::thread fThread;
  std::atomic<bool> fBusy{false};
  std::mutex fMutex;
  std::condition_variable fWake;
  std::condition_variable fDone;
  TAlongside* fTask = nullptr;
  bool fTaskDone = false;
  bool fStop = false;
};

}  // namespace alongside_detail

namespace {

// The kept side threads: made on first use and ended at process exit, where
// each leaves its loop and is joined, so its thread-exit guards (the slot
// store's lists) run on a live process. With one hardware thread there is
// none and every work runs inline.
class TSideThreads {
 public:
  TSideThreads() {
    if (std::thread::hardware_concurrency() <= 1) return;
    for (int i = 0; i < kSideThreads; ++i) {
      try {
        fThreads[i].Start(i);
      } catch (const std::system_error&) {
        break;  // fewer side threads than wanted
      }
    }
  }

  ~TSideThreads() {
    gSideGone.store(true, std::memory_order_release);
    for (auto& thread : fThreads) thread.Stop();
  }

  TSideThreads(const TSideThreads&) = delete;
  TSideThreads& operator=(const TSideThreads&) = delete;

  alongside_detail::TSideThread* Claim() noexcept {
    for (auto& thread : fThreads)
      if (thread.Started() && thread.TryClaim()) return &thread;
    return nullptr;
  }

 private:
  alongside_detail::TSideThread fThreads[kSideThreads];
};

alongside_detail::TSideThread* ClaimSideThread() {
  if (tInWork || InParallelBody() || gSideGone.load(std::memory_order_acquire)) return nullptr;
  static TSideThreads threads;
  return threads.Claim();
}

}  // namespace

TAlongside::TAlongside(std::function<void()> aWork) : fWork(std::move(aWork)) {
  fThread = ClaimSideThread();
  if (fThread)
    fThread->Hand(*this);
  else
    RunWork(fWork, fError);
}

TAlongside::~TAlongside() {
  if (fWaited) return;
  fWaited = true;
  if (fThread) fThread->Join();
}

void TAlongside::Wait() {
  if (fWaited) return;
  fWaited = true;
  if (fThread) fThread->Join();
  if (fError) std::rethrow_exception(std::exchange(fError, nullptr));
}

bool InAlongsideWork() noexcept { return tInWork; }

}  // namespace qm
