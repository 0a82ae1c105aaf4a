// Threaded timers on a manager with an injected clock.
#include <QCoreApplication>
#include <QThread>

#include <atomic>

#include "app/utils.timermanager.h"
#include "foundation/utils.exceptionhandler.h"

namespace qm {
namespace {

using namespace qmtest;

struct TManualClock {
  std::atomic<int64_t> now{0};
  TTimerClock Clock() {
    return [this] { return now.load(); };
  }
};

TEST(TimerManagerTest, ATimerFiresOnceWhenTheClockPassesItsInterval) {
  TManualClock clock;
  TTimerManagerInstance manager(clock.Clock(), false);
  TThreadedTimer timer(&manager);
  std::atomic<int> fired{0};
  timer.SetOnTimer([&](TThreadedTimer*) { ++fired; });
  timer.SetInterval(1000);
  timer.SetEnabled(true);
  EXPECT_TRUE(manager.Contains(&timer));
  for (const int64_t t : {0, 500, 999, 1000}) {
    clock.now = t;
    manager.CheckTimers();
  }
  EXPECT_EQ(fired.load(), 0) << "not before the interval has passed";
  clock.now = 1001;
  manager.CheckTimers();
  EXPECT_EQ(fired.load(), 1);
  clock.now = 5000;
  manager.CheckTimers();
  EXPECT_EQ(fired.load(), 1) << "once per start";
  // Switching it off and on starts the count again from the clock's now.
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  clock.now = 6000;
  manager.CheckTimers();
  EXPECT_EQ(fired.load(), 1);
  clock.now = 6001;
  manager.CheckTimers();
  EXPECT_EQ(fired.load(), 2);
}

TEST(TimerManagerTest, SettingsRestartOrLeaveTheCount) {
  TManualClock clock;
  TTimerManagerInstance manager(clock.Clock(), false);
  TThreadedTimer timer(&manager);
  std::atomic<int> fired{0};
  timer.SetInterval(100);
  timer.SetOnTimer([&](TThreadedTimer*) { ++fired; });
  timer.SetEnabled(true);
  clock.now = 90;
  timer.SetEnabled(true);  // unchanged: no restart
  timer.SetInterval(100);  // unchanged
  clock.now = 101;
  manager.CheckTimers();
  EXPECT_EQ(fired.load(), 1);
  timer.SetOnTimer([&](TThreadedTimer*) { fired += 10; });  // restarts at 101
  clock.now = 201;
  manager.CheckTimers();
  EXPECT_EQ(fired.load(), 1);
  clock.now = 202;
  manager.CheckTimers();
  EXPECT_EQ(fired.load(), 11);
  // Interval 0 fires on the first check after the clock moved.
  timer.SetInterval(0);
  clock.now = 203;
  manager.CheckTimers();
  EXPECT_EQ(fired.load(), 21);
}

TEST(TimerManagerTest, HandlersMayStopTimersAndFailuresAreContained) {
  // The failing handler's report would show its error box.
  TExceptionHandler::SetSuppressErrorMessages(true);
  TManualClock clock;
  TTimerManagerInstance manager(clock.Clock(), false);
  TThreadedTimer own(&manager), other(&manager), failing(&manager);
  std::atomic<int> otherFired{0}, failingFired{0};
  // The pass runs from the last timer to the first: "own" fires before
  // "other" and stops both, so "other" is not fired any more.
  own.SetOnTimer([&](TThreadedTimer* aSender) {
    aSender->SetEnabled(false);
    other.SetEnabled(false);
  });
  other.SetOnTimer([&](TThreadedTimer*) { ++otherFired; });
  failing.SetOnTimer([&](TThreadedTimer*) {
    ++failingFired;
    throw Exception(QStringLiteral("handler failed"));
  });
  for (TThreadedTimer* t : {&other, &own, &failing}) {
    t->SetInterval(10);
    t->SetEnabled(true);
  }
  clock.now = 11;
  manager.CheckTimers();
  EXPECT_FALSE(manager.Contains(&own));
  EXPECT_FALSE(manager.Contains(&other));
  EXPECT_EQ(otherFired.load(), 0);
  EXPECT_EQ(failingFired.load(), 1);
  EXPECT_TRUE(manager.Contains(&failing)) << "a failing OnTimer keeps its timer";
  // A timer freed while enabled leaves the manager first.
  {
    TThreadedTimer shortLived(&manager);
    shortLived.SetEnabled(true);
    EXPECT_EQ(manager.Count(), 2);
  }
  EXPECT_EQ(manager.Count(), 1);
  TExceptionHandler::SetSuppressErrorMessages(false);
}

TEST(TimerManagerTest, TheThreadFiresDueTimersAndStopsWithinAPoll) {
  TManualClock clock;
  auto manager = std::make_unique<TTimerManagerInstance>(clock.Clock(), true);
  TThreadedTimer timer(manager.get());
  std::atomic<int> fired{0};
  timer.SetInterval(1000);
  timer.SetOnTimer([&](TThreadedTimer* aSender) {
    ++fired;
    aSender->SetEnabled(false);  // stopping from the handler must not deadlock
  });
  timer.SetEnabled(true);
  clock.now = 1000;
  TThreadEx::Sleep(150);
  EXPECT_EQ(fired.load(), 0);
  clock.now = 1001;
  EXPECT_TRUE(WaitUntil([&] { return fired.load() == 1; }));
  EXPECT_FALSE(manager->Contains(&timer));
}

TEST(TimerManagerTest, SynchronizedHandlersRunOnTheMainThreadAndAFailureUnregisters) {
  TExceptionHandler::SetSuppressErrorMessages(true);
  TManualClock clock;
  auto manager = std::make_unique<TTimerManagerInstance>(clock.Clock(), true);
  TThreadedTimer timer(manager.get());
  std::atomic<int> ran{0};
  std::atomic<bool> onMainThread{false};
  bool fail = false;
  timer.SetInterval(10);
  timer.SetOnSynchronizeTimer([&] {
    onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    ++ran;
    if (fail) throw Exception(QStringLiteral("synchronized handler failed"));
  });
  timer.SetEnabled(true);
  clock.now = 11;
  ASSERT_TRUE(WaitUntil([&] { return ran.load() == 1; }));
  EXPECT_TRUE(onMainThread.load());
  EXPECT_TRUE(manager->Contains(&timer));
  // A failure here escapes the check: the timer leaves the list but stays enabled.
  fail = true;
  timer.SetInterval(20);  // registers again and restarts at 11
  clock.now = 40;
  ASSERT_TRUE(WaitUntil([&] { return ran.load() == 2 && !manager->Contains(&timer); }));
  EXPECT_TRUE(timer.Enabled());
  fail = false;
  timer.SetInterval(5);  // any setting registers it again
  EXPECT_TRUE(manager->Contains(&timer));
  timer.SetEnabled(false);
  TExceptionHandler::SetSuppressErrorMessages(false);
}

TEST(TimerManagerTest, TheProgramsManagerStopsWithTimersLeftEnabled) {
  TimerManagerInitializer(TInitializerEvent::ieInitialize);
  ASSERT_NE(TTimerManager::Instance(), nullptr);
  std::atomic<int> fired{0};
  TThreadedTimer timer;
  timer.SetInterval(0);
  timer.SetOnTimer([&](TThreadedTimer*) { ++fired; });
  timer.SetEnabled(true);
  EXPECT_TRUE(WaitUntil([&] { return fired.load() == 1; }));
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  TimerManagerInitializer(TInitializerEvent::ieFinalize);
  EXPECT_EQ(TTimerManager::Instance(), nullptr);
  EXPECT_LE(fired.load(), 2);
  // Settings after shut-down reach no manager.
  timer.SetEnabled(false);
}

}  // namespace
}  // namespace qm
