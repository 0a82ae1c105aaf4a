/*
 * Runs a long job on a thread, passes its progress to a handler and records how it ended. Execute
 * calls ExecuteWork, turns a normal return, an abort or another exception into a final state, and
 * Finish publishes that state and calls the finish handler. Stopping is cooperative: Abort only
 * raises a flag, which the job has to poll. The title, percentage and finished text are shared
 * between threads under fLock, while the flags and the state are atomic.
 */
#include "foundation/threading.progressthread.h"

#include <chrono>
#include <cstdlib>

#include "foundation/utils.exceptionhandler.h"

namespace qm {

namespace {

// Reports closer together than this are dropped unless the percentage moved
// by more than cMinPercentageStep points.
constexpr int64_t cMinReportInterval = 100;
constexpr int32_t cMinPercentageStep = 4;

// The desktop sessions this runs on have no per-process "system required"
// request that applies without a session bus; nothing to do.
void KeepSystemAwake(bool) {}

}  // namespace

TProgressThreadEx::TProgressThreadEx() : TThreadEx(QString::fromLatin1(ClassName()), true, false) {}

TProgressThreadEx::TProgressThreadEx(const QString& aName) : TThreadEx(aName, true, false) {}

// Ends the thread first, while the lock, texts and handlers that Execute uses still exist.
TProgressThreadEx::~TProgressThreadEx() {
  TerminateAndWait();
  KeepSystemAwake(false);
}

void TProgressThreadEx::Abort() { fAborted.store(true); }

// Remembers that the job itself was told to stop; a poll from another thread does not count.
// Execute relies on this: if Abort comes after the job's last poll, fStopSeen stays false and the
// run ends as tfCompleted.
bool TProgressThreadEx::NoteStopRequest(bool aRequested) {
  if (aRequested && GetCurrentThreadId() == ThreadId()) fStopSeen.store(true);
  return aRequested;
}

bool TProgressThreadEx::Aborted() { return NoteStopRequest(fAborted.load()); }

bool TProgressThreadEx::Terminated() { return NoteStopRequest(CheckTerminated()); }

QString TProgressThreadEx::FinishedText() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fFinishedText;
}

QString TProgressThreadEx::ProgressTitle() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fProgressTitle;
}

int32_t TProgressThreadEx::ProgressPercentage() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fProgressPercentage;
}

bool TProgressThreadEx::DoCheckAbort(TObjectEx* aSender, bool& aAbort) {
  aAbort = false;
  if (OnCheckAbortEx) OnCheckAbortEx(aSender, aAbort);
  // The flag is combined after the handler has run, so a handler answering false cannot undo an
  // Abort.
  aAbort = aAbort || fAborted.load();
  return NoteStopRequest(aAbort);
}

// The exception unwinds the job up to Execute. The stop is noted as well, so a job that swallows
// the exception and returns still ends as aborted.
void TProgressThreadEx::RaiseAborted() {
  fAborted.store(true);
  NoteStopRequest(true);
  throw EProgressThreadAborted(QString());
}

void TProgressThreadEx::UpdateProgress(const QString& aTitle, int32_t aPercentage, bool aForce) {
  if (!aForce) {
    int32_t last = 0;
    {
      std::lock_guard<std::mutex> lock(fLock);
      last = fProgressPercentage;
    }
    // With 10 reported last, 14 is dropped within the first 100 ms but 15 passes. Widening to 64
    // bits keeps the subtraction from overflowing.
    if (std::abs(static_cast<int64_t>(aPercentage) - last) <= cMinPercentageStep &&
        !ElapsedExceeds(cMinReportInterval))
      return;
  }
  {
    std::lock_guard<std::mutex> lock(fLock);
    fProgressTitle = aTitle;
    fProgressPercentage = aPercentage;
  }
  // Called with fLock released, because DoProgress reads the title and percentage through getters
  // that take this non-recursive mutex.
  Synchronize([this] { DoProgress(); }, QStringLiteral("DoProgress"));
  StartTiming();
}

void TProgressThreadEx::DoProgress() {
  // Asks the base class directly, so that this check is not noted as the job having seen a stop
  // request.
  if (!OnProgress || TThreadEx::Terminated()) return;
  OnProgress(this, ProgressTitle(), ProgressPercentage());
}

void TProgressThreadEx::DoFinished() {
  if (OnFinished) OnFinished(this, FinishedState(), FinishedText());
}

void TProgressThreadEx::StartTiming() {
  KeepSystemAwake(true);
  fStopwatchStart = NowMilliseconds();
}

bool TProgressThreadEx::ElapsedExceeds(int64_t aMilliseconds) const {
  return NowMilliseconds() - fStopwatchStart > aMilliseconds;
}

// A steady clock keeps the intervals right when the system time is changed.
int64_t TProgressThreadEx::NowMilliseconds() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TProgressThreadEx::Execute() {
  fFinishedState.store(TProgressThreadState::tfBusy);
  {
    std::lock_guard<std::mutex> lock(fLock);
    fFinishedText.clear();
  }
  // Clears what an earlier run saw. fAborted is left as it is, so an Abort made before the start
  // still reaches the job.
  fStopSeen.store(false);
  StartTiming();

  TProgressThreadState state = TProgressThreadState::tfCompleted;
  QString text;
  try {
    ExecuteWork();
    // Work that ran to its end is finished, even when an abort came too late
    // for the job to see it.
    if (fStopSeen.load()) state = TProgressThreadState::tfAbortedByUser;
  } catch (const EProgressThreadAborted&) {
    state = TProgressThreadState::tfAbortedByUser;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // A failure while reporting the error is swallowed, so the state and message below are still
    // set.
    try {
      TExceptionHandler::OnPackException(error, GetCurrentThreadId());
    } catch (...) {
    }
    state = TProgressThreadState::tfError;
    text = DescribeException(error).Message;
  }
  Finish(state, text);
}

// No work runs, yet the finish handler is still called, with the aborted state and an empty text.
void TProgressThreadEx::ExecuteSkipped() { Finish(TProgressThreadState::tfAbortedByUser, QString()); }

void TProgressThreadEx::Finish(TProgressThreadState aState, const QString& aText) {
  {
    std::lock_guard<std::mutex> lock(fLock);
    fFinishedText = aText;
  }
  // Stored after the text, so whoever sees the final state also finds its text in place.
  fFinishedState.store(aState);

  try {
    Synchronize([this] { DoFinished(); }, QStringLiteral("DoFinished"));
  } catch (...) {
    // A failing finish handler is a fault of its own; it must not hide how the job ended.
    try {
      TExceptionHandler::OnPackException(std::current_exception(), GetCurrentThreadId());
    } catch (...) {
    }
  }
}

TActionStatus ActionStatusFromThreadState(const TProgressThreadEx& aThread) {
  return ActionStatusFromThreadState(aThread.FinishedState(), aThread.FinishedText());
}

}  // namespace qm
