/*
 * Runs one-shot timers on a polling thread that holds a plain list of timer pointers it does not
 * own. Changing a timer's settings goes through UpdateRegistration, which puts the timer on the
 * manager's list or takes it off. Each pass of CheckTimers collects the due timers under fListLock
 * and fires them without it. StopTimer waits out a handler running on another thread, which is
 * what lets a timer be destroyed at once afterwards. The program-wide manager is created and
 * deleted by the unit initializer.
 */
#include "app/utils.timermanager.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>

#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

std::atomic<TTimerManagerInstance*> gManager{nullptr};

const bool cTimerManagerRegistered = RegisterUnitInitializer(&TimerManagerInitializer);

}  // namespace

int64_t SteadyClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---- TThreadedTimer ---------------------------------------------------------

TThreadedTimer::TThreadedTimer(TTimerManagerInstance* aManager) : fManager(aManager) {}

// The disabled flag is set before StopTimer, and StopTimer returns only when no other thread is
// inside this timer's Fire, so the members outlive the handler.
TThreadedTimer::~TThreadedTimer() {
  fEnabled = false;
  if (TTimerManagerInstance* manager = Manager()) manager->StopTimer(this);
}

// Looked up on each call, so a timer built before the program's manager exists still finds it
// later.
TTimerManagerInstance* TThreadedTimer::Manager() const { return fManager ? fManager : TTimerManager::Instance(); }

// For an enabled timer this also restarts the count, because StartTimer calls Reset. Without a
// manager only the setting itself is kept.
void TThreadedTimer::UpdateRegistration() {
  TTimerManagerInstance* manager = Manager();
  if (!manager) return;
  if (fEnabled.load())
    manager->StartTimer(this);
  else
    manager->StopTimer(this);
}

// Setting the value already held does nothing, so it does not restart a running count; a new value
// on an enabled timer counts again from zero.
void TThreadedTimer::SetInterval(uint32_t aInterval) {
  if (fInterval.exchange(aInterval) != aInterval) UpdateRegistration();
}

void TThreadedTimer::SetEnabled(bool aEnabled) {
  if (fEnabled.exchange(aEnabled) != aEnabled) UpdateRegistration();
}

void TThreadedTimer::SetOnTimer(TTimerEvent aHandler) {
  {
    // The lock must be given up before UpdateRegistration: StopTimer may wait there for a Fire
    // that itself needs fHandlersLock.
    std::lock_guard<std::mutex> lock(fHandlersLock);
    fOnTimer = std::move(aHandler);
  }
  UpdateRegistration();
}

void TThreadedTimer::SetOnSynchronizeTimer(TSynchronizeEvent aHandler) {
  {
    std::lock_guard<std::mutex> lock(fHandlersLock);
    fOnSynchronizeTimer = std::move(aHandler);
  }
  UpdateRegistration();
}

void TThreadedTimer::Reset() {
  TTimerManagerInstance* manager = Manager();
  // The start time is stored before fRunning, since CheckDue reads fRunning first and must not
  // pair a fresh start with an old time.
  fStartedAt = manager ? manager->Now() : SteadyClockMs();
  fRunning = true;
}

bool TThreadedTimer::CheckDue(int64_t aNow) {
  if (!fRunning.load()) return false;
  // The interval must be exceeded, not just reached: started at 5000 with interval 1000, the timer
  // is not due at 6000 but is at 6001.
  if (aNow - fStartedAt.load() <= static_cast<int64_t>(fInterval.load())) return false;
  // Cleared before the handler runs, so a Reset made by the handler itself holds and gives a
  // repeating timer.
  fRunning = false;
  return true;
}

// Works on copies of the handlers, so one may replace itself while it runs. The synchronized
// handler comes first. Its failure reaches CheckTimers, which drops the timer, whereas a failure
// of OnTimer is reported here and the timer stays listed.
void TThreadedTimer::Fire() {
  TTimerEvent onTimer;
  TSynchronizeEvent onSynchronize;
  {
    std::lock_guard<std::mutex> lock(fHandlersLock);
    onTimer = fOnTimer;
    onSynchronize = fOnSynchronizeTimer;
  }
  // A failure here leaves the timer's list: the caller removes it.
  if (onSynchronize) TThreadEx::Synchronize(onSynchronize, QStringLiteral("TThreadedTimer.OnSynchronizeTimer"));
  if (!onTimer) return;
  try {
    onTimer(this);
  } catch (...) {
    const TExceptionText text = DescribeException(std::current_exception());
    TExceptionHandler::StoreInfo(
        SafeFormat(QStringLiteral("TSubThread.Execute Exception %d"), {QDateTime::currentMSecsSinceEpoch()}),
        SafeFormat(QStringLiteral("%s: %s"), {text.ClassName, text.Message}));
    TExceptionHandler::OnPackException(std::current_exception(), GetCurrentThreadId());
  }
}

// ---- TTimerManagerInstance --------------------------------------------------

TTimerManagerInstance::TTimerManagerInstance(TTimerClock aClock, bool aStartThread)
    : TThreadEx(QStringLiteral("TTimerManagerInstance"), true, false), fClock(std::move(aClock)) {
  // The event has to exist before the thread starts, because Execute waits on it at once.
  fWaitSignal = CreateNamedObjectEvent(this, QStringLiteral("fWaitSignal"));
  if (aStartThread) Start();
}

TTimerManagerInstance::~TTimerManagerInstance() {
  // The thread must have ended before the list and the event it uses are destroyed.
  TerminateAndWait();
  std::lock_guard<std::mutex> lock(fListLock);
  fTimers.clear();
}

// Wakes Execute out of its wait, so shutting down need not sit out the rest of the poll interval.
void TTimerManagerInstance::TerminateRequested() { fWaitSignal->SetEvent(); }

void TTimerManagerInstance::Execute() {
  while (!CheckTerminated()) {
    fWaitSignal->WaitFor(cPollMs);
    // The wait ends on the signal as well as on the timeout; after a termination request no
    // further pass is made.
    if (Terminated()) break;
    CheckTimers();
  }
}

void TTimerManagerInstance::StartTimer(TThreadedTimer* aTimer) {
  aTimer->Reset();
  std::lock_guard<std::mutex> lock(fListLock);
  // A timer already listed is not added twice; starting it again only restarts its count.
  if (std::find(fTimers.begin(), fTimers.end(), aTimer) == fTimers.end()) fTimers.push_back(aTimer);
}

void TTimerManagerInstance::StopTimer(TThreadedTimer* aTimer) {
  std::unique_lock<std::mutex> lock(fListLock);
  fTimers.erase(std::remove(fTimers.begin(), fTimers.end(), aTimer), fTimers.end());
  // A timer fired on another thread is not left while its handler runs; the
  // main thread keeps serving synchronized handlers meanwhile.
  while (fFiring == aTimer && fFiringThread.load() != GetCurrentThreadId()) {
    // The wait is bounded because the firing thread may itself be waiting for the main thread to
    // run a synchronized handler, and nothing notifies fFiringDone then. The list lock is released
    // around CheckSynchronize since the handlers served there may start or stop timers.
    fFiringDone.wait_for(lock, std::chrono::milliseconds(10));
    lock.unlock();
    TThreadEx::CheckSynchronize();
    lock.lock();
  }
}

bool TTimerManagerInstance::Contains(const TThreadedTimer* aTimer) const {
  std::lock_guard<std::mutex> lock(fListLock);
  return std::find(fTimers.begin(), fTimers.end(), aTimer) != fTimers.end();
}

int TTimerManagerInstance::Count() const {
  std::lock_guard<std::mutex> lock(fListLock);
  return static_cast<int>(fTimers.size());
}

void TTimerManagerInstance::CheckTimers() {
  std::vector<TThreadedTimer*> due;
  {
    std::lock_guard<std::mutex> lock(fListLock);
    const int64_t now = fClock();
    // With A, B and C listed in that order and all due, C fires first and A last.
    for (auto it = fTimers.rbegin(); it != fTimers.rend(); ++it)
      if ((*it)->CheckDue(now)) due.push_back(*it);
  }
  for (TThreadedTimer* timer : due) {
    {
      std::lock_guard<std::mutex> lock(fListLock);
      // Stopped by a handler fired before it.
      if (std::find(fTimers.begin(), fTimers.end(), timer) == fTimers.end()) continue;
      // Marked under the same lock as the list check: a concurrent StopTimer either removed the
      // timer before it, and it is skipped, or sees fFiring and waits.
      fFiring = timer;
      fFiringThread = GetCurrentThreadId();
    }
    bool failed = false;
    try {
      timer->Fire();
    } catch (...) {
      failed = true;
    }
    std::lock_guard<std::mutex> lock(fListLock);
    fFiring = nullptr;
    fFiringThread = 0;
    fFiringDone.notify_all();
    // From here the timer is used only as a pointer to compare, never dereferenced, as its handler
    // may have destroyed it.
    if (failed) {
      fTimers.erase(std::remove(fTimers.begin(), fTimers.end(), timer), fTimers.end());
      TExceptionHandler::StoreException(
          QStringLiteral("TTimerManagerInstance.fTimers[vI].CheckTimer raised exception."));
    }
  }
}

// ---- TTimerManager ----------------------------------------------------------

TTimerManagerInstance* TTimerManager::Instance() { return gManager.load(); }

void TTimerManager::AddTimer(TThreadedTimer* aTimer) {
  if (TTimerManagerInstance* manager = Instance()) manager->StartTimer(aTimer);
}

void TTimerManager::RemoveTimer(TThreadedTimer* aTimer) {
  if (TTimerManagerInstance* manager = Instance()) manager->StopTimer(aTimer);
}

void TimerManagerInitializer(TInitializerEvent aEvent) {
  switch (aEvent) {
    case TInitializerEvent::ieRegister:
      TUnitInitializer::Register(&TimerManagerInitializer, cTimerManagerPriority);
      break;
    case TInitializerEvent::ieInitialize:
      if (!gManager.load()) gManager = new TTimerManagerInstance();
      break;
    case TInitializerEvent::ieFinalize:
      // The pointer is cleared before the delete, so Instance already returns null while the
      // thread is being ended.
      delete gManager.exchange(nullptr);
      break;
  }
  (void)cTimerManagerRegistered;
}

}  // namespace qm
