// Worker threads: start, pause, terminate, wait, synchronized calls, and the
// thread list that the error reports print.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/threading.threadex.h"
#include "foundation/threading.threadlist.h"

using namespace qm;

namespace {

// Counts its work steps until terminated; can call a synchronized method.
class TCountingThread : public TThreadEx {
 public:
  explicit TCountingThread(const QString& aName = "TCountingThread", bool aSuspended = true)
      : TThreadEx(aName, aSuspended, false) {}
  ~TCountingThread() override { TerminateAndWait(); }

  std::atomic<int> fSteps{0};
  std::function<void()> fWork;

 protected:
  void Execute() override {
    if (fWork) {
      fWork();
      return;
    }
    while (!CheckTerminated()) {
      ++fSteps;
      Sleep(1);
    }
  }
};

template <class Pred>
bool PollUntil(Pred aPred, int aMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
  while (!aPred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    TThreadEx::Sleep(1);
  }
  return true;
}

QString LineOf(const QString& aName) {
  QStringList lines;
  TThreadList::Output(lines);
  // Newest first: a name may come back when an object reuses an address.
  for (auto it = lines.crbegin(); it != lines.crend(); ++it)
    if (it->contains(" : " + aName + " - ")) return *it;
  return QString();
}

}  // namespace

TEST(ThreadEx, SuspendedThreadWaitsForStartAndPauseHoldsIt) {
  TCountingThread thread;
  EXPECT_FALSE(thread.Running());
  EXPECT_TRUE(thread.Suspended());
  TThreadEx::Sleep(30);
  EXPECT_EQ(thread.fSteps.load(), 0);

  thread.Start();
  EXPECT_TRUE(thread.Running());
  ASSERT_TRUE(PollUntil([&] { return thread.fSteps.load() > 3; }));

  thread.Pause();
  TThreadEx::Sleep(20);  // let a step in progress end
  const int held = thread.fSteps.load();
  TThreadEx::Sleep(30);
  EXPECT_EQ(thread.fSteps.load(), held);

  // Terminate wakes the paused thread, which then sees the flag and ends.
  thread.Terminate();
  EXPECT_TRUE(thread.Terminated());
  EXPECT_TRUE(thread.WaitFor(5000));
  EXPECT_TRUE(thread.Finished());  // its work returned normally
  EXPECT_TRUE(LineOf(thread.Name()).contains(" - Terminated (since ")) << LineOf(thread.Name()).toStdString();
}

TEST(ThreadEx, WorkThatReturnsIsFinishedAndWaitForSeesIt) {
  TCountingThread thread;
  std::atomic<bool> ran{false};
  thread.fWork = [&] { ran = true; };
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(5000));
  EXPECT_TRUE(ran.load());
  EXPECT_TRUE(thread.Finished());
  EXPECT_TRUE(LineOf(thread.Name()).contains(" - Finished (since ")) << LineOf(thread.Name()).toStdString();
}

TEST(ThreadEx, ExceptionInWorkEndsOnlyTheThread) {
  TCountingThread thread("TFailingThread");
  thread.fWork = [] { throw EConvertError("bad number"); };
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(5000));
  EXPECT_FALSE(thread.Finished());
}

TEST(ThreadEx, NamesAreUniqueAndTheSystemNameIsCut) {
  TCountingThread a("AVeryLongWorkerName"), b("AVeryLongWorkerName");
  EXPECT_NE(a.Name(), b.Name());
  EXPECT_TRUE(a.Name().startsWith("AVeryLongWorkerName.@"));
  EXPECT_NE(a.ThreadId(), 0u);

  std::string systemName;
  a.fWork = [&] {
    char name[32] = {0};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    systemName = name;
  };
  a.Start();
  ASSERT_TRUE(a.WaitFor(5000));
  EXPECT_EQ(systemName, "AVeryLongWorker");  // 15 bytes
}

TEST(ThreadEx, WaitForTimeOutFromWorkerAndFromMainThread) {
  TCountingThread running;
  running.Start();

  // From another thread, a time-out of 0 answers at once.
  TCountingThread waiter;
  std::atomic<int> result{-1};
  waiter.fWork = [&] { result = running.WaitFor(0) ? 1 : 0; };
  waiter.Start();
  ASSERT_TRUE(waiter.WaitFor(5000));
  EXPECT_EQ(result.load(), 0);

  // From the main thread it waits one round, runs the waiting synchronized
  // calls and answers false.
  ASSERT_TRUE(IsMainThread());
  TCountingThread caller;
  std::atomic<bool> synchronizedRan{false};
  caller.fWork = [&] { TThreadEx::Synchronize([&] { synchronizedRan = true; }, "Mark"); };
  caller.Start();
  ASSERT_TRUE(PollUntil([&] { return LineOf(caller.Name()).contains("Synchronizing..."); }));
  EXPECT_FALSE(running.WaitFor(0));
  EXPECT_TRUE(synchronizedRan.load());
  EXPECT_TRUE(caller.WaitFor(5000));
  EXPECT_FALSE(LineOf(caller.Name()).contains("Blocked"));  // the mark is cleared again
}

TEST(ThreadEx, SynchronizeOnMainThreadRunsAtOnce) {
  bool ran = false;
  TThreadEx::Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

namespace {

std::atomic<bool> gLateGo{false}, gLateInWork{false}, gLateRan{false};

// Asks the main thread for something once told to; its destructor leaves
// everything to the base class.
class TLateSynchronizer : public TThreadEx {
 public:
  TLateSynchronizer() : TThreadEx("TLateSynchronizer", true, false) {}

 protected:
  void Execute() override {
    gLateInWork = true;
    while (!gLateGo.load()) Sleep(1);
    Synchronize([] { gLateRan = true; }, "Late");
  }
};

}  // namespace

TEST(ThreadEx, FreeingATerminatedThreadKeepsItsSynchronizedCallsRunning) {
  auto thread = std::make_unique<TLateSynchronizer>();
  thread->Start();
  ASSERT_TRUE(PollUntil([] { return gLateInWork.load(); }));
  thread->Terminate();  // the owner terminates, then frees without waiting
  gLateGo = true;
  // Freeing must serve the worker's call; a bare join would hang for ever.
  std::atomic<bool> freed{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 1000 && !freed.load(); ++i) TThreadEx::Sleep(10);
    if (!freed.load()) {
      std::fputs("Freeing a terminated thread hangs in its synchronized call\n", stderr);
      std::_Exit(1);
    }
  });
  thread.reset();
  freed = true;
  watchdog.join();
  EXPECT_TRUE(gLateRan.load());
}

TEST(ThreadEx, SynchronizedExceptionReachesTheWorkerAndTheBlockedMarkStays) {
  TCountingThread worker("TSyncFailer");
  QString caught;
  worker.fWork = [&] {
    try {
      TThreadEx::Synchronize([] { throw Exception("main refused"); }, "DoFinished");
    } catch (const ESynchronizedException& e) {
      caught = e.Message();
    }
  };
  worker.Start();
  ASSERT_TRUE(worker.WaitFor(5000));  // keeps the synchronized call running
  EXPECT_EQ(caught, "Synchronize (DoFinished) raised an exception: main refused");
  const QString line = LineOf(worker.Name());
  const QRegularExpression blocked(
      R"( - Blocked \(since \d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\) : Synchronizing\.\.\.$)");
  EXPECT_TRUE(blocked.match(line).hasMatch()) << line.toStdString();
}

TEST(ThreadList, ReportsEveryRegisteredThread) {
  std::vector<std::unique_ptr<TCountingThread>> threads;
  for (int i = 0; i < 8; ++i) {
    threads.push_back(std::make_unique<TCountingThread>(QString("TListed%1").arg(i)));
    threads.back()->Start();
  }
  // Half of them end before the list is read: ended threads stay listed.
  for (int i = 0; i < 4; ++i) threads[i]->TerminateAndWait();
  // The others are listed as running once they have started their work.
  for (int i = 4; i < 8; ++i)
    while (threads[i]->fSteps.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  QStringList lines;
  TThreadList::Output(lines);
  EXPECT_TRUE(lines.first().contains(" : Main - ")) << lines.first().toStdString();
  const QRegularExpression format(R"(^[0-9A-F]{8} : \S.* - [A-Za-z]+ \(since \d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\) : )");
  for (const QString& line : lines) EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();
  for (int i = 0; i < 8; ++i) {
    const QString line = LineOf(threads[i]->Name());
    ASSERT_FALSE(line.isEmpty()) << i;
    EXPECT_TRUE(line.startsWith(QString("%1").arg(threads[i]->ThreadId(), 8, 16, QChar('0')).toUpper()));
    if (i < 4)
      EXPECT_TRUE(line.contains(" - Terminated (since ")) << line.toStdString();
    else
      EXPECT_TRUE(line.contains(" - Running (since ")) << line.toStdString();
  }
  const QString threadName0 = threads[0]->Name();
  threads.clear();
  // A destroyed thread is listed as destroyed.
  QStringList after;
  TThreadList::Output(after);
  EXPECT_TRUE(after.filter(threadName0 + " - ").last().endsWith(") : Destroyed"));
}

TEST(ThreadList, EntriesFollowTheCallingThread) {
  TCountingThread worker("TSelfInspect");
  std::optional<TThreadObject> seen;
  worker.fWork = [&] {
    TThreadList::SetThreadWaitState(true, "waiting for disk");
    seen = TThreadList::GetCurrentThreadObject();
  };
  worker.Start();
  ASSERT_TRUE(worker.WaitFor(5000));
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->ThreadName, worker.Name());
  EXPECT_EQ(seen->Thread, worker.SubThread());
  EXPECT_TRUE(seen->ThreadBlocked);
  EXPECT_EQ(seen->ThreadBlockedInfo, "waiting for disk");
  EXPECT_EQ(TThreadList::GetCurrentThreadObject()->ThreadName, "Main");
}

TEST(ThreadEvent, AutoResetReleasesOneWaitAndNamedEventsCarryTheirOwner) {
  TThreadEvent event(false, false);
  EXPECT_FALSE(event.WaitFor(0));
  event.SetEvent();
  EXPECT_TRUE(event.WaitFor(0));
  EXPECT_FALSE(event.WaitFor(0));  // reset by the wait that saw it

  TCountingThread owner;
  const auto named = CreateNamedObjectEvent(&owner, "fEventObject");
  EXPECT_EQ(named->Name(), QString("TThreadEx.fEventObject@%1").arg(reinterpret_cast<quintptr>(&owner)));
}

// Child processes change nothing for the threads of this one: data handed
// over through an event after a child ran arrive whole, at a thread started
// afterwards and at a worker that waited while the child ran. Under
// ThreadSanitizer this fails (a race report on the hand-over, or the run ends
// at the next thread start) when the tool takes the child, which shares our
// memory until it execs, for a fork of this process.
TEST(ThreadEvent, HandOversAfterAChildProcessRanAreSeen) {
  const auto runChild = [] {
    QProcess child;
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    ASSERT_TRUE(child.waitForFinished(10000)) << child.errorString().toStdString();
    EXPECT_EQ(child.exitCode(), 3);
  };
  TThreadEvent ready(false, false), done(false, false);
  long long handed = 0;

  runChild();
  long long later = -1;
  std::thread reader([&] {
    ready.WaitFor();
    later = handed;
  });
  handed = 41;
  ready.SetEvent();
  reader.join();
  EXPECT_EQ(later, 41);

  long long seen = -1;
  TCountingThread worker("TChildProcessWorker");
  worker.fWork = [&] {
    ready.WaitFor();
    seen = handed;
    done.SetEvent();
  };
  worker.Start();
  runChild();
  handed = 42;
  ready.SetEvent();
  ASSERT_TRUE(done.WaitFor(5000));
  EXPECT_EQ(seen, 42);
  EXPECT_TRUE(worker.WaitFor(5000));
  std::thread([&] { later = handed; }).join();
  EXPECT_EQ(later, 42);
}

TEST(ThreadEx, SynchronizedCallsRunFromTheEventLoop) {
  TCountingThread worker("TEventLoopCaller");
  std::atomic<bool> ran{false};
  bool onMain = false;
  worker.fWork = [&] { TThreadEx::Synchronize([&] { onMain = IsMainThread(); ran = true; }, "Show"); };
  worker.Start();
  // No WaitFor here: only the event loop of the main thread serves the call.
  for (int i = 0; i < 500 && !ran.load(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    TThreadEx::Sleep(1);
  }
  EXPECT_TRUE(ran.load());
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(worker.WaitFor(5000));
}
