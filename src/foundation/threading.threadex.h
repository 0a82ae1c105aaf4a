#pragma once
// The program's thread object: a named worker with start, pause, terminate and
// wait, gated by two events, whose work (Execute) runs on an inner operating-
// system thread (TSubThread). Every worker registers in TThreadList.
//
// Lifetime rules that C++ adds:
// - The work never starts inside a constructor. A thread created with
//   aSuspended = false starts when AfterConstruction runs: create such threads
//   through TThreadEx::New<T>(...), or call AfterConstruction at the end of the
//   most-derived constructor of a final class.
// - A derived class whose Execute uses its own members calls TerminateAndWait()
//   first thing in its destructor; the base destructor does it too, but by then
//   the derived members are already gone.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/threading.threadlist.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EThreadExException, Exception)
QM_DECLARE_EXCEPTION(ESynchronizedException, Exception)

// A time-out meaning "no limit".
constexpr uint32_t cWaitInfinite = 0xFFFFFFFFu;

// A manual- or auto-reset event.
class TThreadEvent {
 public:
  TThreadEvent(bool aManualReset, bool aInitialState, QString aName = QString());
  ~TThreadEvent();
  TThreadEvent(const TThreadEvent&) = delete;
  TThreadEvent& operator=(const TThreadEvent&) = delete;
  void SetEvent();
  void ResetEvent();
  // True when the event was signalled within aTimeOut milliseconds; an
  // auto-reset event is reset by the wait that sees it.
  bool WaitFor(uint32_t aTimeOut = cWaitInfinite);
  // Tests without waiting (and without resetting).
  bool IsSet() const;
  const QString& Name() const { return fName; }

 private:
  struct TState {
    std::mutex fMutex;
    std::condition_variable fCondition;
    bool fSignalled = false;
  };
  // On the heap, so that a child made by fork can leave it alone: waiters of
  // the parent are counted in it, and destroying it there would never return.
  TState* fState;
  const bool fManualReset;
  const QString fName;
  const int fOwnerPid;
};

// An auto-reset, initially not signalled event named
// "<class name>.<aName>@<address of aObject in decimal>".
std::unique_ptr<TThreadEvent> CreateNamedObjectEvent(const TObjectEx* aObject, const QString& aName);

// Names the calling thread for debuggers (the system keeps the first 15 bytes)
// and for the error reports (which keep it whole).
void NameCurrentThread(const QString& aName);

class TThreadEx;

// The operating-system thread behind a TThreadEx.
class TSubThread {
 public:
  bool NeedsCom() const { return fNeedsCom; }
  TThreadEx* ThreadEx() const { return fThreadEx; }

 private:
  friend class TThreadEx;
  TSubThread(TThreadEx* aOwner, bool aNeedsCom) : fNeedsCom(aNeedsCom), fThreadEx(aOwner) {}
  void Execute();

  const bool fNeedsCom;  // kept for callers; there is no COM to set up here
  TThreadEx* const fThreadEx;
  std::thread fThread;
};

class TThreadEx : public TObjectEx {
  QM_OBJECTEX(TThreadEx, EThreadExException)
  QM_CLASS_LOG_TAG(TThreadEx)

 public:
  // The name becomes aName + ".@" + the object's address in decimal.
  TThreadEx(const QString& aName, bool aSuspended, bool aNeedsCom);
  // Named after the class ("TThreadEx"; derived classes pass their own name
  // through the first constructor when they want it in the thread list).
  explicit TThreadEx(bool aSuspended);
  // Suspended, no COM.
  TThreadEx();
  ~TThreadEx() override;
  TThreadEx(const TThreadEx&) = delete;
  TThreadEx& operator=(const TThreadEx&) = delete;

  // Lets a thread created with aSuspended = false run.
  void AfterConstruction();
  template <class T, class... Args>
  static std::unique_ptr<T> New(Args&&... aArgs) {
    std::unique_ptr<T> thread = std::make_unique<T>(std::forward<Args>(aArgs)...);
    thread->AfterConstruction();
    return thread;
  }

  void Start();
  void Resume() { Start(); }
  // The thread stops at its next CheckTerminated.
  void Pause();
  void Suspend() { Pause(); }
  bool Running() const;
  bool Suspended() const { return !Running(); }

  // On the thread itself, first waits while paused. Answers the terminated flag.
  bool CheckTerminated();
  bool Terminated() const { return fTerminated.load(); }
  void Terminate();
  // True when the work ended within uTimeOut ms. On the main thread the wait
  // keeps the synchronized calls of other threads running.
  bool WaitFor(uint32_t uTimeOut = cWaitInfinite);
  // Terminate when not yet terminated, then wait without limit.
  void TerminateAndWait();

  // Runs aMethod on the main thread and waits for it. An exception of the
  // method is raised here as ESynchronizedException
  // "Synchronize (<name>) raised an exception: <message>".
  static void Synchronize(const std::function<void()>& aMethod, const QString& aMethodName = QString());
  // Runs the synchronized calls that wait for the main thread; does nothing on
  // other threads. Answers whether any call ran.
  static bool CheckSynchronize();
  static void Sleep(uint32_t aMilliseconds);

  TSubThread* SubThread() const { return fSubThread.get(); }
  const QString& Name() const { return fName; }
  uint32_t ThreadId() const { return fThreadId.load(); }
  bool Finished() const { return fFinished.load(); }
  // False in a child made by fork after the thread was created: the thread
  // does not exist there, so nothing may wait for it.
  bool InOwnerProcess() const;

 protected:
  // Called by Terminate, on the terminating thread.
  virtual void TerminateRequested() {}
  // The work; runs on the inner thread.
  virtual void Execute() = 0;
  // Runs on the inner thread instead of Execute when Terminate came after
  // Start but before the work began, so whoever waits for the work's own end
  // still hears of it. A thread never started ends without it.
  virtual void ExecuteSkipped() {}

 private:
  friend class TSubThread;
  void Construct(const QString& aName, bool aSuspended, bool aNeedsCom);

  std::unique_ptr<TSubThread> fSubThread;
  QString fName;
  std::atomic<uint32_t> fThreadId{0};
  std::atomic<bool> fTerminated{false};
  std::atomic<bool> fTerminateCalled{false};
  std::atomic<bool> fStartCalled{false};
  TThreadEvent fSleepEvent{true, false};
  TThreadEvent fTermEvent{true, false};
  bool fSuspended = true;
  std::atomic<bool> fFinished{false};
  int fOwnerPid = 0;
  // The inner thread tells the constructor its id before anything else.
  std::mutex fStartMutex;
  std::condition_variable fStartCondition;
};

}  // namespace qm
