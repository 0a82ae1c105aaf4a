/*
 * Runs progress jobs on real threads and checks which reports get through, how each way of ending
 * maps to a state and an action status, and that the finish call arrives once. TTestJob carries
 * the work as a function and replaces the clock, so time moves only when a job says so. TRun owns
 * a job and records what its callbacks deliver while the main thread sits in WaitFor. Where the
 * order of an abort and the work matters, atomic flags hold the worker until the main thread has
 * acted.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/threading.progressthread.h"
#include "foundation/utils.exceptionhandler.h"

using namespace qm;

namespace {

// A job whose stopwatch runs on a clock the job itself moves.
class TTestJob : public TProgressThreadEx {
 public:
  using TWork = std::function<void(TTestJob&)>;
  explicit TTestJob(TWork aWork) : TProgressThreadEx(QStringLiteral("TTestJob")), fWork(std::move(aWork)) {}
  // Ends the thread while fWork and fClock still exist and the overrides below still apply; by the
  // time the base destructor runs they are gone.
  ~TTestJob() override { TerminateAndWait(); }

  // Takes the place of sleeping: throttling reads NowMilliseconds(), so a job can step to exactly
  // 100 or 101 ms after a report.
  void Advance(int64_t aMs) { fClock += aMs; }
  using TProgressThreadEx::RaiseAborted;
  using TProgressThreadEx::UpdateProgress;

  std::atomic<int64_t> fClock{1000};

 protected:
  void ExecuteWork() override { fWork(*this); }
  int64_t NowMilliseconds() const override { return fClock.load(); }

 private:
  TWork fWork;
};

// The defaulted comparison lets a test compare the whole list of reports, order included, in one
// expectation.
struct TDelivered {
  QString title;
  int32_t percentage;
  bool operator==(const TDelivered&) const = default;
};

// Runs a job to its end from the main thread, which keeps the synchronized
// calls flowing while it waits.
struct TRun {
  std::vector<TDelivered> delivered;
  int finishedCalls = 0;
  // Starts as tfBusy, which is no ending, so a finish call that did not come shows up in the state
  // as well as in the count.
  TProgressThreadState finishedState = TProgressThreadState::tfBusy;
  QString finishedText;
  // Declared last and therefore destroyed first: the thread is ended while the fields its
  // callbacks write to still exist.
  std::unique_ptr<TTestJob> job;

  // The callbacks keep this pointer, so a TRun has to stay where it was built; moving it would
  // leave them writing to the old object.
  explicit TRun(TTestJob::TWork aWork) : job(std::make_unique<TTestJob>(std::move(aWork))) {
    job->OnProgress = [this](TProgressThreadEx*, const QString& aTitle, int32_t aPercentage) {
      delivered.push_back({aTitle, aPercentage});
    };
    job->OnFinished = [this](TProgressThreadEx* aSender, TProgressThreadState aState, const QString& aText) {
      EXPECT_EQ(aSender, job.get());
      ++finishedCalls;
      finishedState = aState;
      finishedText = aText;
    };
  }
  void StartAndWait() {
    job->Start();
    // A failed ASSERT leaves just this helper, and the calling test goes on to its own checks.
    ASSERT_TRUE(job->WaitFor(60000));
  }
};

// Waits on a worker until the main thread has done its part.
void SpinUntilSet(const std::atomic<bool>& aFlag) {
  while (!aFlag.load()) std::this_thread::yield();
}

}  // namespace

// A report passes if it is forced, if it lies at least 5 points from the last delivered one in
// either direction, or if more than 100 ms have gone by since that one. The clock stands still
// except at the two Advance calls.
TEST(ProgressThread, ThrottlesReports) {
  TRun run([](TTestJob& job) {
    job.UpdateProgress("start", 0, true);  // delivered, starts the interval
    // 1 to 4 are all less than 5 points from the delivered 0, and no time has passed, so the four
    // are dropped.
    for (int p : {1, 2, 3, 4}) job.UpdateProgress("start", p);
    job.UpdateProgress("five", 5);         // 5 points from the last delivered (0)
    job.UpdateProgress("five", 5, true);   // forced, same percentage
    job.UpdateProgress("new title", 5);    // a title alone is no reason
    // The last delivery was at 1000, so the clock at 1100 is exactly 100 ms on and the next report
    // is still held back; one more millisecond lets it through.
    job.Advance(100);
    job.UpdateProgress("at 100 ms", 6);    // not more than 100 ms yet
    job.Advance(1);
    job.UpdateProgress("after 101 ms", 6);
    // From 6 to 1 is 5 points, so going backwards counts too. The next report, from 1 to 5, is 4
    // points with the clock unmoved and is dropped.
    job.UpdateProgress("back by five", 1);
    job.UpdateProgress("back by four", 5);
  });
  run.StartAndWait();
  const std::vector<TDelivered> expected = {
      {"start", 0}, {"five", 5}, {"five", 5}, {"after 101 ms", 6}, {"back by five", 1}};
  EXPECT_EQ(run.delivered, expected);
  EXPECT_EQ(run.finishedCalls, 1);
  EXPECT_EQ(run.finishedState, TProgressThreadState::tfCompleted);
  // The dropped 5 leaves no trace: a report that is held back does not change the stored
  // percentage.
  EXPECT_EQ(run.job->ProgressPercentage(), 1) << "the last delivered report";
}

TEST(ProgressThread, EndingsGiveTheirActionStatus) {
  struct Case {
    const char* what;
    // The job gets the test's "abort was sent" flag.
    std::function<void(TTestJob&, const std::atomic<bool>&)> work;
    bool abort;
    TProgressThreadState state;
    TActionResult result;
  };
  // The state depends on whether the job took notice of the abort, not on whether one was sent:
  // the same Abort() gives tfAbortedByUser to a job that looks and tfCompleted to one that does
  // not.
  const std::vector<Case> cases = {
      {"runs to its end", [](TTestJob&, const std::atomic<bool>&) {}, false, TProgressThreadState::tfCompleted,
       TActionResult::arSucceeded},
      {"returns after seeing the abort",
       [](TTestJob& job, const std::atomic<bool>& sent) {
         SpinUntilSet(sent);
         if (job.Aborted()) return;
       },
       true, TProgressThreadState::tfAbortedByUser, TActionResult::arCancelled},
      {"raises the abort",
       [](TTestJob& job, const std::atomic<bool>&) { job.RaiseAborted(); }, false,
       TProgressThreadState::tfAbortedByUser, TActionResult::arCancelled},
      {"finishes without looking while the abort arrives",
       [](TTestJob&, const std::atomic<bool>& sent) { SpinUntilSet(sent); }, true, TProgressThreadState::tfCompleted,
       TActionResult::arSucceeded},
      {"stops when its importer's check says abort",
       [](TTestJob& job, const std::atomic<bool>& sent) {
         SpinUntilSet(sent);
         bool abort = false;
         // No handler is set in this case, so the yes comes from the Abort() alone.
         if (job.DoCheckAbort(nullptr, abort) && abort) return;
         ADD_FAILURE() << "the check did not answer abort";
       },
       true, TProgressThreadState::tfAbortedByUser, TActionResult::arCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the run, so it outlives the thread that reads it through a reference.
    std::atomic<bool> sent{false};
    TRun run([&](TTestJob& job) { c.work(job, sent); });
    run.job->Start();
    if (c.abort) run.job->Abort();
    // Set after Abort(), so a job released by the flag is sure to find the abort in place.
    // StartAndWait() leaves no room for this step, hence the separate calls.
    sent = true;
    ASSERT_TRUE(run.job->WaitFor(60000));
    EXPECT_EQ(run.finishedState, c.state);
    EXPECT_EQ(run.job->FinishedState(), c.state);
    const TActionStatus status = ActionStatusFromThreadState(*run.job);
    EXPECT_EQ(status.fResult, c.result);
    EXPECT_TRUE(status.fInfo.isEmpty());
    EXPECT_EQ(run.finishedCalls, 1);
  }
}

// The job returns normally and Abort() is not called; the handler's yes, asked for through
// DoCheckAbort, is enough to make the ending a cancel.
TEST(ProgressThread, CheckAbortHandlerAloneStopsTheJob) {
  TRun run([](TTestJob& job) {
    bool abort = false;
    EXPECT_TRUE(job.DoCheckAbort(nullptr, abort));
    EXPECT_TRUE(abort);
  });
  run.job->OnCheckAbortEx = [](TObjectEx*, bool& aAbort) { aAbort = true; };
  run.StartAndWait();
  EXPECT_FALSE(run.job->Aborted()) << "nobody pressed cancel";
  EXPECT_EQ(run.finishedState, TProgressThreadState::tfAbortedByUser);
}

TEST(ProgressThread, FailureKeepsItsMessageAndWritesAReport) {
  // The reports go to a folder of this test.
  QTemporaryDir state;
  qmtest::ScopedEnv stateHome("XDG_STATE_HOME", state.path());
  // Brings the error count back to zero, which the running comparison with reports below starts
  // from.
  TExceptionHandler::ResetForTesting();
  // Given back at the end: the guard outlives the handler's reset, and the
  // report tests after this one in the same process need it on.
  const bool guard = TExceptionHandler::DateGuardEnabled();
  TExceptionHandler::SetDateGuardEnabled(false);
  struct Case {
    const char* what;
    std::function<void()> raise;
    QString message;
  };
  const std::vector<Case> cases = {
      {"own exception", [] { throw EReadError("Table 'cmap' is 3 bytes short"); }, "Table 'cmap' is 3 bytes short"},
      {"standard exception", [] { throw std::runtime_error("out of range"); }, "out of range"},
  };
  int reports = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRun run([&](TTestJob&) { c.raise(); });
    run.StartAndWait();
    EXPECT_EQ(run.finishedState, TProgressThreadState::tfError);
    EXPECT_EQ(run.finishedText, c.message);
    EXPECT_EQ(run.job->FinishedText(), c.message);
    EXPECT_TRUE(run.job->Finished()) << "the exception did not leave the worker";
    const TActionStatus status = ActionStatusFromThreadState(*run.job);
    EXPECT_EQ(status.fResult, TActionResult::arFailed);
    EXPECT_EQ(status.fInfo, c.message);
    // Each failure adds exactly one report: 1 after the first case, 2 after the second.
    EXPECT_EQ(TExceptionHandler::ErrorCount(), ++reports);
    EXPECT_TRUE(TExceptionHandler::LastReportFileName().startsWith(state.path()));
  }
  TExceptionHandler::SetDateGuardEnabled(guard);
  TExceptionHandler::ResetForTesting();
}

TEST(ProgressThread, NoProgressReachesTheWindowAfterTermination) {
  std::atomic<bool> started{false};
  std::atomic<bool> terminated{false};
  TRun run([&](TTestJob& job) {
    started = true;
    SpinUntilSet(terminated);
    // Forced, so throttling cannot be the reason why it does not arrive; the termination is.
    job.UpdateProgress("late", 50, true);
    // Looks at the request without using the answer. A job that does not look can count as
    // completed, as the table of endings shows for Abort().
    job.Terminated();
  });
  run.job->Start();
  // This wait does not serve synchronized calls, so the job must set the flag before it reports
  // anything.
  SpinUntilSet(started);
  run.job->Terminate();
  terminated = true;
  ASSERT_TRUE(run.job->WaitFor(60000));
  EXPECT_TRUE(run.delivered.empty());
  EXPECT_EQ(run.finishedState, TProgressThreadState::tfAbortedByUser) << "it stopped on the request";
}

TEST(ProgressThread, DestroyingARunningJobStopsIt) {
  std::atomic<bool> running{false};
  auto job = std::make_unique<TTestJob>([&](TTestJob& self) {
    running = true;
    while (!self.Terminated()) std::this_thread::yield();
  });
  job->Start();
  // Makes sure the job is inside its loop, so that the reset meets running work and not a thread
  // still starting.
  SpinUntilSet(running);
  job.reset();  // terminates and waits
  // There is no value to compare: the test passes by getting here instead of hanging in the
  // destructor.
  SUCCEED();
}

TEST(ActionStatus, FromThreadState) {
  struct Case {
    TProgressThreadState state;
    TActionResult result;
    QString info;
    bool success;
  };
  const std::vector<Case> cases = {
      {TProgressThreadState::tfBusy, TActionResult::arInit, "", false},
      {TProgressThreadState::tfCompleted, TActionResult::arSucceeded, "", true},
      {TProgressThreadState::tfAbortedByUser, TActionResult::arCancelled, "", false},
      {TProgressThreadState::tfError, TActionResult::arFailed, "why", false},
  };
  for (const Case& c : cases) {
    // The text goes in with every state, but just tfError keeps it as info; the others drop it.
    const TActionStatus status = ActionStatusFromThreadState(c.state, "why");
    EXPECT_EQ(status.fResult, c.result);
    EXPECT_EQ(status.fInfo, c.info);
    EXPECT_EQ(status.IsSuccess(), c.success);
  }
  TActionStatus status;
  status.Error("disk full");
  EXPECT_EQ(status.fResult, TActionResult::arError);
  EXPECT_EQ(status.fInfo, "disk full");
  status.Success();
  // Success() also clears the text left by the earlier Error(), so a reused status does not carry
  // an old message.
  EXPECT_TRUE(status.fInfo.isEmpty());
}

// A cancel pressed just as a job starts (Terminate right after Start, before
// the worker began its work) must still end the job through OnFinished: the
// progress dialog waits for that call, and without it stayed open forever.
// A job never started ends quietly.
TEST(ProgressThread, TerminatedBeforeItsWorkBeganStillFinishesOnce) {
  // Which thread wins is a matter of timing, so the race is run many times; both outcomes are
  // accepted, but each must give exactly one finish call.
  for (int round = 0; round < 200; ++round) {
    TRun run([](TTestJob&) {});
    run.job->Start();
    run.job->Terminate();
    ASSERT_TRUE(run.job->WaitFor(60000));
    ASSERT_EQ(run.finishedCalls, 1) << "round " << round;
    // Either the work ran before the request (and completed) or it was skipped.
    EXPECT_NE(run.finishedState, TProgressThreadState::tfBusy);
  }
  TRun neverStarted([](TTestJob&) { ADD_FAILURE() << "a job never started does no work"; });
  neverStarted.job->Terminate();
  // Waiting on a job that was not started succeeds as well, with no finish call to wait for.
  ASSERT_TRUE(neverStarted.job->WaitFor(60000));
  EXPECT_EQ(neverStarted.finishedCalls, 0);
}
