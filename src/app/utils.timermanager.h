#pragma once
// Timers that need no window messages: one background thread looks at every
// enabled TThreadedTimer every 50 milliseconds. A timer fires once per start,
// its OnTimer on the timer thread and its OnSynchronizeTimer on the main
// thread. Main-thread users that need no thread take QTimer instead.
//
// The due timers are taken under the list lock and fired after it is given
// up, so a handler may start, stop or retune any timer, its own included.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/threading.threadex.h"
#include "foundation/utils.initializer.h"

namespace qm {

class TTimerManagerInstance;

// Milliseconds of a monotonic clock; tests inject their own.
using TTimerClock = std::function<int64_t()>;
int64_t SteadyClockMs();

class TThreadedTimer {
 public:
  using TTimerEvent = std::function<void(TThreadedTimer* aSender)>;
  using TSynchronizeEvent = std::function<void()>;

  // Registers with aManager, or with the program's manager when null.
  explicit TThreadedTimer(TTimerManagerInstance* aManager = nullptr);
  // Disables and unregisters first; waits while another thread fires it.
  ~TThreadedTimer();
  TThreadedTimer(const TThreadedTimer&) = delete;
  TThreadedTimer& operator=(const TThreadedTimer&) = delete;

  uint32_t Interval() const { return fInterval.load(); }
  void SetInterval(uint32_t aInterval);
  bool Enabled() const { return fEnabled.load(); }
  void SetEnabled(bool aEnabled);
  void SetOnTimer(TTimerEvent aHandler);
  void SetOnSynchronizeTimer(TSynchronizeEvent aHandler);

  // Restarts the count from zero.
  void Reset();

 private:
  friend class TTimerManagerInstance;
  void UpdateRegistration();
  TTimerManagerInstance* Manager() const;
  // On the manager's thread, under its list lock: true when due (the count
  // then stops until the next start).
  bool CheckDue(int64_t aNow);
  void Fire();

  TTimerManagerInstance* const fManager;
  std::atomic<uint32_t> fInterval{1000};
  std::atomic<bool> fEnabled{false};
  mutable std::mutex fHandlersLock;
  TTimerEvent fOnTimer;
  TSynchronizeEvent fOnSynchronizeTimer;
  // The stopwatch: start time and whether it runs; read by the manager thread.
  std::atomic<int64_t> fStartedAt{0};
  std::atomic<bool> fRunning{false};
};

class TTimerManagerInstance final : public TThreadEx {
  QM_OBJECTEX(TTimerManagerInstance, EThreadExException)

 public:
  // With aStartThread false no thread polls: the owner calls CheckTimers.
  explicit TTimerManagerInstance(TTimerClock aClock = &SteadyClockMs, bool aStartThread = true);
  ~TTimerManagerInstance() override;

  void StartTimer(TThreadedTimer* aTimer);
  void StopTimer(TThreadedTimer* aTimer);
  bool Contains(const TThreadedTimer* aTimer) const;
  int Count() const;
  // One pass: the timers from the last to the first.
  void CheckTimers();
  int64_t Now() const { return fClock(); }

  static constexpr uint32_t cPollMs = 50;

 protected:
  void Execute() override;
  void TerminateRequested() override;

 private:
  const TTimerClock fClock;
  std::unique_ptr<TThreadEvent> fWaitSignal;
  mutable std::mutex fListLock;
  std::condition_variable fFiringDone;
  std::vector<TThreadedTimer*> fTimers;
  // The timer being fired outside the lock, so StopTimer can wait for it.
  TThreadedTimer* fFiring = nullptr;
  std::atomic<uint32_t> fFiringThread{0};
};

class TTimerManager {
 public:
  TTimerManager() = delete;
  // The program's manager; null outside start-up and shut-down.
  static TTimerManagerInstance* Instance();
  static void AddTimer(TThreadedTimer* aTimer);
  static void RemoveTimer(TThreadedTimer* aTimer);
};

// Registered at priority 6: creates the manager and frees it at shut-down.
void TimerManagerInitializer(TInitializerEvent aEvent);
constexpr int32_t cTimerManagerPriority = 6;

}  // namespace qm
