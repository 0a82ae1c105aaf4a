#include "foundation/threading.threadex.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <vector>

#include "foundation/utils.crashinfo.h"
#include "foundation/utils.exceptionhandler.h"

namespace qm {

// ---------------------------------------------------------------------------
// TThreadEvent

TThreadEvent::TThreadEvent(bool aManualReset, bool aInitialState, QString aName)
    : fState(new TState), fManualReset(aManualReset), fName(std::move(aName)), fOwnerPid(static_cast<int>(::getpid())) {
  fState->fSignalled = aInitialState;
}

TThreadEvent::~TThreadEvent() {
  if (static_cast<int>(::getpid()) == fOwnerPid) {
    delete fState;
    return;
  }
  static std::vector<TState*>* const orphans = new std::vector<TState*>;
  orphans->push_back(fState);
}

void TThreadEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> lock(fState->fMutex);
    fState->fSignalled = true;
  }
  if (fManualReset)
    fState->fCondition.notify_all();
  else
    fState->fCondition.notify_one();
}

void TThreadEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(fState->fMutex);
  fState->fSignalled = false;
}

bool TThreadEvent::WaitFor(uint32_t aTimeOut) {
  std::unique_lock<std::mutex> lock(fState->fMutex);
  TState* const state = fState;
  if (aTimeOut == cWaitInfinite)
    state->fCondition.wait(lock, [state] { return state->fSignalled; });
  else if (!state->fCondition.wait_for(lock, std::chrono::milliseconds(aTimeOut), [state] { return state->fSignalled; }))
    return false;
  if (!fManualReset) state->fSignalled = false;
  return true;
}

bool TThreadEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(fState->fMutex);
  return fState->fSignalled;
}

std::unique_ptr<TThreadEvent> CreateNamedObjectEvent(const TObjectEx* aObject, const QString& aName) {
  const QString name = QString::fromLatin1(aObject ? aObject->GetClassName() : "TObject") + QLatin1Char('.') + aName +
                       QLatin1Char('@') + QString::number(reinterpret_cast<quintptr>(aObject));
  return std::make_unique<TThreadEvent>(false, false, name);
}

void NameCurrentThread(const QString& aName) {
  // The system takes at most 15 bytes; cut at a character boundary.
  const QByteArray utf8 = aName.toUtf8();
  int n = std::min<int>(static_cast<int>(utf8.size()), 15);
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  pthread_setname_np(pthread_self(), utf8.left(n).constData());
  crashinfo::SetCurrentThreadName(aName);
}

// ---------------------------------------------------------------------------
// Synchronized calls

namespace {

struct TSyncCall {
  const std::function<void()>* method = nullptr;
  bool done = false;
  bool failed = false;
  QString error;
};

struct TSyncQueue {
  std::mutex mutex;
  std::condition_variable doneCondition;
  // Wakes a main thread blocked in WaitFor: a call was queued or a worker ended.
  std::condition_variable wakeCondition;
  std::deque<TSyncCall*> calls;
};

TSyncQueue& SyncQueue() {
  static TSyncQueue* const queue = new TSyncQueue;
  return *queue;
}

thread_local TSubThread* tCurrentSubThread = nullptr;

uint32_t TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Tells a running event loop of the main thread that calls are waiting; a main
// thread blocked in WaitFor runs them on its own.
void WakeMainThread() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { TThreadEx::CheckSynchronize(); }, Qt::QueuedConnection);
}

}  // namespace

bool TThreadEx::CheckSynchronize() {
  if (!IsMainThread()) return false;
  TSyncQueue& q = SyncQueue();
  std::deque<TSyncCall*> batch;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    batch.swap(q.calls);
  }
  for (TSyncCall* call : batch) {
    bool failed = false;
    QString error;
    try {
      (*call->method)();
    } catch (...) {
      failed = true;
      error = DescribeException(std::current_exception()).Message;
    }
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      call->failed = failed;
      call->error = std::move(error);
      call->done = true;
    }
  }
  if (!batch.empty()) q.doneCondition.notify_all();
  return !batch.empty();
}

void TThreadEx::Synchronize(const std::function<void()>& aMethod, const QString& aMethodName) {
  QString name = aMethodName;
  if (name.isEmpty()) {
    const void* address = &aMethod;
    if (auto* const* fn = aMethod.target<void (*)()>()) address = reinterpret_cast<const void*>(*fn);
    name = SafeFormat(QStringLiteral("0x%.8x"), {static_cast<unsigned long long>(reinterpret_cast<quintptr>(address))});
  }
  if (MainThreadId() == 0) RaiseError(QStringLiteral("Trying to call Synchronize from a DLL context?"));
  if (IsMainThread()) {
    // "TThreadEx.Synchronize within main thread context!!!": the call runs directly.
    aMethod();
    return;
  }
  const bool fromSubThread = tCurrentSubThread != nullptr;
  if (fromSubThread) TThreadList::SetThreadWaitState(true, QStringLiteral("Synchronizing..."));
  TSyncQueue& q = SyncQueue();
  TSyncCall call;
  call.method = &aMethod;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.calls.push_back(&call);
  }
  q.wakeCondition.notify_all();
  WakeMainThread();
  {
    std::unique_lock<std::mutex> lock(q.mutex);
    q.doneCondition.wait(lock, [&call] { return call.done; });
  }
  if (call.failed)
    throw ESynchronizedException(
        SafeFormat(QStringLiteral("Synchronize (%s) raised an exception: %s"), {name, call.error}));
  if (fromSubThread) TThreadList::SetThreadWaitState(false, QStringLiteral("Synchronized"));
}

void TThreadEx::Sleep(uint32_t aMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds)); }

// ---------------------------------------------------------------------------
// TThreadEx

TThreadEx::TThreadEx(const QString& aName, bool aSuspended, bool aNeedsCom) { Construct(aName, aSuspended, aNeedsCom); }

TThreadEx::TThreadEx(bool aSuspended) { Construct(QString::fromLatin1(ClassName()), aSuspended, false); }

TThreadEx::TThreadEx() { Construct(QString::fromLatin1(ClassName()), true, false); }

void TThreadEx::Construct(const QString& aName, bool aSuspended, bool aNeedsCom) {
  fOwnerPid = static_cast<int>(::getpid());
  fName = aName + QStringLiteral(".@") + QString::number(reinterpret_cast<quintptr>(this));
  fSuspended = aSuspended;
  fSubThread.reset(new TSubThread(this, aNeedsCom));
  TSubThread* sub = fSubThread.get();
  sub->fThread = std::thread([sub] { sub->Execute(); });
  // The id is known (and the thread registered) before the constructor returns.
  std::unique_lock<std::mutex> lock(fStartMutex);
  fStartCondition.wait(lock, [this] { return fThreadId.load() != 0; });
}

bool TThreadEx::InOwnerProcess() const { return static_cast<int>(::getpid()) == fOwnerPid; }

TThreadEx::~TThreadEx() {
  if (!InOwnerProcess()) {
    // A forked child: the inner thread is not there to join; let its handle go.
    static std::vector<std::thread>* const orphans = new std::vector<std::thread>;
    if (fSubThread) orphans->push_back(std::move(fSubThread->fThread));
    return;
  }
  const uint32_t id = ThreadId();
  TThreadList::SetThreadState(id, TThreadExWaitState::wsRunning, QStringLiteral("Destroying..."));
  const bool ownThread = fSubThread && fSubThread->fThread.get_id() == std::this_thread::get_id();
  // Not yet terminated is a programming error ("... is not yet terminated!!
  // terminate TThreadEx before calling "inherited Destroy"!"), but the thread
  // must not outlive us. The wait keeps the synchronized calls running even
  // when the owner already terminated it: a plain join would never return
  // while the worker waits in Synchronize for this (main) thread.
  if (!fTerminated.load()) Terminate();
  if (!ownThread) WaitFor();
  if (fSubThread && fSubThread->fThread.joinable()) {
    if (ownThread)
      fSubThread->fThread.detach();  // freed from its own Execute: it ends right after
    else
      fSubThread->fThread.join();
  }
  TThreadList::SetThreadState(id, TThreadExWaitState::wsTerminated, QStringLiteral("Destroyed"));
}

void TThreadEx::AfterConstruction() {
  if (!fSuspended) fSleepEvent.SetEvent();
}

void TThreadEx::Start() {
  fStartCalled.store(true);
  fSleepEvent.SetEvent();
}

void TThreadEx::Pause() { fSleepEvent.ResetEvent(); }

bool TThreadEx::Running() const { return fSleepEvent.IsSet(); }

bool TThreadEx::CheckTerminated() {
  if (GetCurrentThreadId() == ThreadId()) fSleepEvent.WaitFor(cWaitInfinite);
  return fTerminated.load();
}

void TThreadEx::Terminate() {
  if (fTerminateCalled.exchange(true)) return;  // "TThreadEx.Terminate (%s) - Already terminated!"
  const uint32_t id = ThreadId();
  TThreadList::SetThreadState(id, TThreadExWaitState::wsTerminating,
                              QStringLiteral("Terminating by ") + ThreadIdHex(GetCurrentThreadId()));
  fTerminated.store(true);
  fSleepEvent.SetEvent();
  TerminateRequested();
  TThreadList::SetThreadState(id, TThreadExWaitState::wsTerminated, QStringLiteral("You have been Terminated"));
}

bool TThreadEx::WaitFor(uint32_t uTimeOut) {
  if (!InOwnerProcess()) return fTermEvent.IsSet();
  if (!IsMainThread()) return fTermEvent.WaitFor(uTimeOut);
  // The main thread serves the worker's synchronized calls while it waits: it
  // wakes as soon as one is queued or the work ends, never on a timer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(uTimeOut);
  TSyncQueue& q = SyncQueue();
  for (;;) {
    CheckSynchronize();
    std::unique_lock<std::mutex> lock(q.mutex);
    const auto ready = [&] { return !q.calls.empty() || fTermEvent.IsSet(); };
    if (uTimeOut == cWaitInfinite)
      q.wakeCondition.wait(lock, ready);
    else if (!q.wakeCondition.wait_until(lock, deadline, ready))
      return false;
    if (fTermEvent.IsSet()) {
      lock.unlock();
      // Calls queued just before the end still get their answer.
      CheckSynchronize();
      return true;
    }
  }
}

void TThreadEx::TerminateAndWait() {
  if (!InOwnerProcess()) return;
  if (!fTerminated.load()) Terminate();
  if (fSubThread && fSubThread->fThread.get_id() == std::this_thread::get_id()) return;
  WaitFor();
}

// ---------------------------------------------------------------------------
// TSubThread

namespace {

// Each worker gets its own alternate signal stack, so that a stack overflow on
// it still produces an error report.
struct TAltStack {
  std::vector<char> memory;
  bool installed = false;
  TAltStack() {
    // Keep a stack that someone else (a sanitizer's run time) already set up.
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    memory.resize(static_cast<size_t>(std::max<long>(SIGSTKSZ, 64 * 1024)));
    stack_t ss{};
    ss.ss_sp = memory.data();
    ss.ss_size = memory.size();
    ss.ss_flags = 0;
    installed = sigaltstack(&ss, nullptr) == 0;
  }
  ~TAltStack() {
    if (!installed) return;
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
  }
};

}  // namespace

void TSubThread::Execute() {
  TThreadEx* const owner = fThreadEx;
  tCurrentSubThread = this;
  TAltStack altStack;
  const uint32_t id = GetCurrentThreadId();
  NameCurrentThread(owner->fName);
  TThreadList::AddThread(this, id, owner->fName);
  {
    std::lock_guard<std::mutex> lock(owner->fStartMutex);
    owner->fThreadId.store(id);
  }
  owner->fStartCondition.notify_all();

  bool normal = false;
  try {
    owner->CheckTerminated();  // a suspended thread waits here for Start
    TThreadList::SetThreadState(id, TThreadExWaitState::wsInitializing, QStringLiteral("Runnable"));
    if (!owner->CheckTerminated()) {
      TThreadList::SetThreadState(id, TThreadExWaitState::wsRunning, QStringLiteral("Running"));
      owner->Execute();
    } else if (owner->fStartCalled.load()) {
      owner->ExecuteSkipped();
    }
    if (!owner->CheckTerminated())
      TThreadList::SetThreadState(id, TThreadExWaitState::wsFinished, QStringLiteral("Finished"));
    else  // Terminate may have run before this thread marked itself runnable; its state must not stay behind
      TThreadList::SetThreadState(id, TThreadExWaitState::wsTerminated, QStringLiteral("You have been Terminated"));
    normal = true;
  } catch (...) {
    // The exception ends the work; it must not end the process.
    try {
      TExceptionHandler::StoreInfo(
          SafeFormat(QStringLiteral("TSubThread.Execute Exception %d"), {static_cast<unsigned>(TickCount())}),
          [] {
            const TExceptionText e = DescribeException(std::current_exception());
            return e.ClassName + QStringLiteral(": ") + e.Message;
          }());
    } catch (...) {
    }
  }
  tCurrentSubThread = nullptr;
  // Finished is set before the waiters are released, so a returned WaitFor
  // always sees it. Nothing may touch the owner after the event is set.
  if (normal) owner->fFinished.store(true);
  owner->fTermEvent.SetEvent();
  // Under the queue's lock, so a main thread between its check and its wait
  // cannot miss the end.
  TSyncQueue& q = SyncQueue();
  { std::lock_guard<std::mutex> lock(q.mutex); }
  q.wakeCondition.notify_all();
}

}  // namespace qm
