/*
 * Checks what a progress object tells its listeners, which calls it refuses, and how the shared
 * manager instance comes and goes. Recorders write into one common list, so a single comparison
 * covers both what was sent and the order among listeners. Refused calls are compared by exception
 * text, where an empty string means nothing was thrown. The last test drives the process-wide
 * instance and needs it absent at the start.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <thread>

#include "foundation/gui.applicationprogress.h"
#include "support/exceptionmessage.h"

using namespace qm;
using qmtest::MessageOf;

namespace {

// Writes every call as one line, named after the listener.
class TRecorder : public IApplicationProcessListener {
 public:
  // The log is held by reference and must outlive the recorder, so the tests declare it first.
  TRecorder(QString aName, QStringList& aLog) : fName(std::move(aName)), fLog(aLog) {}
  void ProgressBegin(TApplicationProgress*) override { fLog << fName + " begin"; }
  void ProgressEnd(TApplicationProgress* aSender) override {
    fLog << fName + " end";
    // Leaves the listener list from within the callback, while the sender is still notifying.
    if (fRemoveOnEnd) aSender->RemoveListener(this);
  }
  void ProgressChanged(TApplicationProgress*, const QString& aAction, int32_t aProgress) override {
    fLog << QStringLiteral("%1 changed %2 %3").arg(fName, aAction).arg(aProgress);
  }
  void ProgressStateChanged(TApplicationProgress*, TApplicationProgressState aState) override {
    // Logs the enum's number: apsPause reads as 1 in the expected lists, so reordering the states
    // changes them.
    fLog << QStringLiteral("%1 state %2").arg(fName).arg(static_cast<int>(aState));
  }
  bool fRemoveOnEnd = false;

 private:
  QString fName;
  QStringList& fLog;
};

// Compared word for word with the thrown text.
const QString cNotInProgress = QStringLiteral("Not in Begin/EndProgress!");
const QString cNotMainThread =
    QStringLiteral("ApplicationProgress not updated from main thread context! Make sure you synchronize!!");

}  // namespace

TEST(ApplicationProgress, ListenersFollowAProgressInOrder) {
  QStringList log;
  TRecorder first("first", log), second("second", log);
  TApplicationProgress progress;
  progress.AddListener(&first);
  progress.AddListener(&second);

  progress.BeginProgress();
  EXPECT_TRUE(progress.InProgress());
  progress.SetProgress("Loading", 10);
  progress.SetProgress("Loading", 10);  // unchanged: ignored
  // Without an action the last one stays, so listeners see "Loading" with 20.
  progress.SetProgress(20);
  progress.SetProgressState(TApplicationProgressState::apsPause);
  first.fRemoveOnEnd = true;
  progress.EndProgress();
  EXPECT_FALSE(progress.InProgress());

  // "second end" must still follow "first end", although the first listener removed itself during
  // that round.
  EXPECT_EQ(log, (QStringList{"first begin", "second begin", "first changed Loading 10", "second changed Loading 10",
                              "first changed Loading 20", "second changed Loading 20", "first state 1",
                              "second state 1", "first end", "second end"}));
  // The first recorder is already gone from the list.
  progress.RemoveListener(&second);
}

TEST(ApplicationProgress, ContractBreaches) {
  QStringList log;
  TApplicationProgress progress;

  // Unchanged values are ignored before any check, even from a worker.
  EXPECT_EQ(MessageOf([&] { progress.SetProgress(QString(), 0); }), QString());
  // This start value makes the check below fail if the worker never stores a result.
  QString fromWorker = "not run";
  // The join comes before the string is read, so the two threads never touch it together.
  std::thread([&] { fromWorker = MessageOf([&] { progress.SetProgress(QString(), 0); }); }).join();
  EXPECT_EQ(fromWorker, QString());

  EXPECT_EQ(MessageOf([&] { progress.SetProgress("x", 1); }), cNotInProgress);
  EXPECT_EQ(MessageOf([&] { progress.SetProgressState(TApplicationProgressState::apsError); }), cNotInProgress);
  EXPECT_EQ(MessageOf([&] { progress.EndProgress(); }), cNotInProgress);

  progress.BeginProgress();
  // Sets values other than the initial ones, so that the reset by the refused nested call can be
  // seen.
  progress.SetProgress("step", 40);
  EXPECT_EQ(MessageOf([&] { progress.BeginProgress(); }), "Cannot nest Begin/EndProgress calls!");
  EXPECT_EQ(progress.Progress(), 0) << "the nested call still reset the values";
  EXPECT_TRUE(progress.LastAction().isEmpty());
  EXPECT_TRUE(progress.InProgress());

  std::thread([&] {
    // 50 differs from the current 0, so the call gets past the check for unchanged values and
    // reaches the one for the thread.
    fromWorker = MessageOf([&] { progress.SetProgress("worker", 50); });
  }).join();
  EXPECT_EQ(fromWorker, cNotMainThread);
  std::thread([&] { fromWorker = MessageOf([&] { progress.EndProgress(); }); }).join();
  EXPECT_EQ(fromWorker, cNotMainThread);
  // The worker's refused EndProgress left the progress open, so the main thread can still close
  // it.
  progress.EndProgress();
}

TEST(ApplicationProgress, StateIsPassedOnNotKept) {
  QStringList log;
  TRecorder early("early", log), late("late", log);
  TApplicationProgress progress;
  progress.AddListener(&early);
  progress.BeginProgress();
  progress.SetProgressState(TApplicationProgressState::apsPause);
  // Joins after the begin and the pause and gets neither replayed. Its log starts with the next
  // change.
  progress.AddListener(&late);
  progress.SetProgress("after", 5);
  progress.EndProgress();
  EXPECT_EQ(log, (QStringList{"early begin", "early state 1", "early changed after 5", "late changed after 5",
                              "early end", "late end"}));
  progress.RemoveListener(&early);
  progress.RemoveListener(&late);
}

TEST(ApplicationProgress, ManagerFollowsTheInitializer) {
  // An assertion that stops the test, since everything below relies on starting without an
  // instance.
  ASSERT_EQ(TApplicationProgressManager::Instance(), nullptr) << "created only by the initializer";
  EXPECT_FALSE(TApplicationProgressManager::InProgress());
  TApplicationProgressManager::BeginProgress();  // nothing to do yet
  EXPECT_FALSE(TApplicationProgressManager::InProgress());

  ApplicationProgressInitializer(TInitializerEvent::ieInitialize);
  ASSERT_NE(TApplicationProgressManager::Instance(), nullptr);
  QStringList log;
  TRecorder window("window", log);
  TApplicationProgressManager::AddListener(&window);
  TApplicationProgressManager::BeginProgress();
  EXPECT_TRUE(TApplicationProgressManager::InProgress());
  TApplicationProgressManager::EndProgress();
  // Taken off while the instance still exists, before the finalizer removes it.
  TApplicationProgressManager::RemoveListener(&window);
  EXPECT_EQ(log, (QStringList{"window begin", "window end"}));

  // Finalizing brings back the starting state, so the first assertion holds again if the test is
  // repeated in the same process.
  ApplicationProgressInitializer(TInitializerEvent::ieFinalize);
  EXPECT_EQ(TApplicationProgressManager::Instance(), nullptr);
  EXPECT_FALSE(TApplicationProgressManager::InProgress());
}
