#pragma once
// The worker behind every long operation: it runs ExecuteWork, reports a
// title and a percentage to the main thread (at most one report per 100 ms
// unless the percentage moves by 5 points or the report is forced), can be
// aborted, and tells how it ended.
//
// A job ends as
// - tfAbortedByUser when it raised EProgressThreadAborted (RaiseAborted), or
//   returned after it had itself seen an abort or termination request
//   (Aborted, Terminated or DoCheckAbort answered true on the worker);
// - tfError when it raised anything else (with the message, and an error report);
// - tfCompleted otherwise, also when an abort arrived after the job's last look.
//
// Descendants whose ExecuteWork uses their own members call TerminateAndWait()
// first thing in their destructor (see threading.threadex.h).
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "foundation/threading.progress.types.h"
#include "foundation/threading.threadex.h"

namespace qm {

// A user abort signalled from inside the job.
QM_DECLARE_EXCEPTION(EProgressThreadAborted, Exception)

class TProgressThreadEx;

using TNotifyProgressEvent =
    std::function<void(TProgressThreadEx* aSender, const QString& aProgressTitle, int32_t aProgressPercentage)>;
using TNotifyFinishedEvent = std::function<void(TProgressThreadEx* aSender, TProgressThreadState aFinishedState,
                                                const QString& aFinishedText)>;
using TOnCheckAbortEx = std::function<void(TObjectEx* aSender, bool& aAbort)>;

class TProgressThreadEx : public TThreadEx {
  QM_OBJECTEX(TProgressThreadEx, EThreadExException)

 public:
  // Created suspended, named after the class.
  TProgressThreadEx();
  ~TProgressThreadEx() override;

  // Set these before the thread starts.
  TNotifyFinishedEvent OnFinished;
  TNotifyProgressEvent OnProgress;
  TOnCheckAbortEx OnCheckAbortEx;

  // Asks the job to stop; descendants that drive a compiler or an importer
  // pass the request on. Any thread.
  virtual void Abort();
  bool Aborted();
  // Waits while paused, then answers whether the thread was terminated.
  bool Terminated();
  // Called by the progress dialog just before it starts the thread.
  virtual void Init() {}

  TProgressThreadState FinishedState() const { return fFinishedState.load(); }
  QString FinishedText() const;
  QString ProgressTitle() const;
  int32_t ProgressPercentage() const;

  // The handler the job hands to the importers and compilers it drives:
  // true (also in aAbort) when OnCheckAbortEx says so or the thread was aborted.
  bool DoCheckAbort(TObjectEx* aSender, bool& aAbort);

 protected:
  explicit TProgressThreadEx(const QString& aName);

  // The job; runs on the worker.
  virtual void ExecuteWork() = 0;

  [[noreturn]] void RaiseAborted();
  void UpdateProgress(const QString& aTitle, int32_t aPercentage, bool aForce = false);
  // Main thread.
  void DoProgress();
  void DoFinished();
  // Keeps the system awake during the work and restarts the stopwatch.
  void StartTiming();
  bool ElapsedExceeds(int64_t aMilliseconds) const;
  // The stopwatch's clock (a monotonic millisecond count).
  virtual int64_t NowMilliseconds() const;

 private:
  void Execute() final;
  // Cancelled before the job began: it ends as aborted, through the same
  // finish as a job that saw the abort.
  void ExecuteSkipped() final;
  // Stores how the job ended and tells OnFinished on the main thread.
  void Finish(TProgressThreadState aState, const QString& aText);
  // The job learns of a stop request through these; only the worker's own look counts.
  bool NoteStopRequest(bool aRequested);

  std::atomic<TProgressThreadState> fFinishedState{TProgressThreadState::tfBusy};
  std::atomic<bool> fAborted{false};
  std::atomic<bool> fStopSeen{false};
  mutable std::mutex fLock;  // guards the three texts and numbers below
  QString fProgressTitle;
  int32_t fProgressPercentage = 0;
  QString fFinishedText;
  int64_t fStopwatchStart = 0;  // worker only
};

// The action status of a finished worker, with its error text.
TActionStatus ActionStatusFromThreadState(const TProgressThreadEx& aThread);

}  // namespace qm
