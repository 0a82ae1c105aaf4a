// One primary instance per user and the hand-off of a later one's arguments.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <thread>

#include "app/ipc.multiinstance.h"

namespace qm {
namespace {

using namespace qmtest;

// Each item would break a simple way of joining arguments: a space, a question mark, a tab with a
// semicolon, an item that looks like a slash switch, and letters outside ASCII.
const QStringList cTrickyItems = {QStringLiteral("/tmp/My Fonts/a b.ttf"), QStringLiteral("/tmp/x?2.ttc"),
                                  QStringLiteral("tab\there;semi"), QStringLiteral("/newproject"),
                                  QStringLiteral("M\u00fcller \u0915.otf")};

// Short time-outs let a failing hand-off end in well under a second. The caller supplies the
// folder, so each test can keep its lock and server apart from those of other tests.
TMultiInstanceOptions Options(const QString& aFolder) {
  TMultiInstanceOptions options;
  options.Folder = aFolder;
  options.ConnectTimeoutMs = 300;
  options.DeliverTimeoutMs = 300;
  options.TakeOverIntervalMs = 50;
  return options;
}

// Sends on a side thread while this one serves the receiver's events.
bool SendWhileServing(TMultiInstanceHandler& aSender, const QStringList& aItems) {
  // The side thread writes this while the serving loop polls it, so it has to be atomic. The plain
  // bool beside it is read after join(), which makes that read ordered.
  std::atomic<bool> done{false};
  bool sent = false;
  std::thread sender([&] {
    sent = aSender.SendArgsToPrimaryInstance(aItems);
    done = true;
  });
  // Calling join() straight away would block the thread that has to answer, and the sender would
  // run into its time-out. If the 10 seconds pass first, join() still waits for the sender to
  // return.
  WaitUntil([&] { return done.load(); }, 10000);
  sender.join();
  return sent;
}

// Returns the target of a symbolic link, or an empty string when readlink() fails. readlink()
// writes no terminating zero, so the returned length decides where the text ends; a target over
// 511 bytes is cut.
QString Link(const QString& aPath) {
  char buffer[512] = {0};
  const ssize_t n = ::readlink(QFile::encodeName(aPath).constData(), buffer, sizeof(buffer) - 1);
  return n > 0 ? QString::fromLocal8Bit(buffer, static_cast<int>(n)) : QString();
}

TEST(HandOffMessageTest, ItemsSurviveUnchangedAndBrokenMessagesAreRefused) {
  QStringList decoded;
  ASSERT_TRUE(DecodeHandOff(EncodeHandOff(cTrickyItems), decoded));
  EXPECT_EQ(decoded, cTrickyItems);
  // One small valid message is the base for the broken ones, so each differs from a message that
  // decodes by a single kind of damage.
  const QByteArray good = EncodeHandOff({QStringLiteral("a")});
  QByteArray wrongVersion = good;
  wrongVersion[9] = 9;  // the version follows the size and the magic
  QByteArray wrongSize = good;
  wrongSize[0] = static_cast<char>(wrongSize[0] + 1);
  QByteArray trailing = good + "x";
  // Byte 0 is rewritten for the longer message, which sets this case apart from the plain size
  // mismatch above.
  trailing[0] = static_cast<char>(trailing.size());
  const std::vector<std::pair<const char*, QByteArray>> cases = {{"empty", QByteArray()},
                                                                 {"cut short", good.left(good.size() - 1)},
                                                                 {"size disagrees", wrongSize},
                                                                 {"unknown version", wrongVersion},
                                                                 {"trailing bytes", trailing}};
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DecodeHandOff(message, decoded));
  }
}

TEST(MultiInstanceTest, TheSecondInstanceHandsItsItemsToThePrimaryWhichComesToTheFront) {
  QTemporaryDir root;
  // The test does not create this folder itself, so the permissions checked below are those the
  // handler gave it.
  const QString folder = root.filePath(QStringLiteral("instances"));
  TMultiInstanceHandler primary(QStringLiteral("TMainFormQuillmark"), Options(folder));
  ASSERT_TRUE(primary.PrimaryInstance());
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
            0)
      << "the folder is private";
  QLabel window(QStringLiteral("primary"));
  QList<QStringList> received;
  // Captured by reference, so the same receiver can accept the first hand-off and refuse the
  // second.
  bool accept = true;
  // The value returned here travels back to the sending instance and becomes the result of its
  // SendArgsToPrimaryInstance().
  primary.SetMainWindow(&window, [&](const QStringList& aItems, TCommandLineArgsSource aSource) {
    EXPECT_EQ(aSource, TCommandLineArgsSource::casOtherInstance);
    received << aItems;
    return accept;
  });
  ASSERT_TRUE(primary.Listening());

  // The same id and folder as the primary make this one compete for the same lock, and it loses
  // while the primary lives.
  TMultiInstanceHandler second(QStringLiteral("TMainFormQuillmark"), Options(folder));
  EXPECT_FALSE(second.PrimaryInstance());
  EXPECT_TRUE(SendWhileServing(second, cTrickyItems));
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(received[0], cTrickyItems) << "items arrive separate and unchanged";
  EXPECT_TRUE(window.isVisible()) << "the receiver raises its own window";

  // A refusal is told to the sender, and the window stays where it is.
  window.hide();
  accept = false;
  EXPECT_FALSE(SendWhileServing(second, {QStringLiteral("x.ttf")}));
  // The refused items still reached the receiver: one list from the first hand-off plus this one
  // makes 2. Refusing happens after delivery, not instead of it.
  EXPECT_EQ(received.size(), 2);
  EXPECT_FALSE(window.isVisible());
}

// The primary takes the lock at once but listens only once its window is
// made: a start in between hands its items over when the server comes.
TEST(MultiInstanceTest, AStartDuringThePrimarysStartUpWaitsForItsServer) {
  QTemporaryDir root;
  const QString folder = root.filePath(QStringLiteral("instances"));
  TMultiInstanceOptions options = Options(folder);
  // The connect time-out must outlast the 200 ms before the server appears. The usual 300 ms would
  // leave a margin of just 100 ms on a busy machine.
  options.ConnectTimeoutMs = 5000;
  TMultiInstanceHandler primary(QStringLiteral("id"), options);
  ASSERT_TRUE(primary.PrimaryInstance());
  TMultiInstanceHandler second(QStringLiteral("id"), options);
  ASSERT_FALSE(second.PrimaryInstance());
  QLabel window;
  QList<QStringList> received;
  // The timer fires on this thread while SendWhileServing() runs the event loop, so the sender is
  // already trying to connect when the server starts.
  QTimer::singleShot(200, &window, [&] {
    primary.SetMainWindow(&window, [&](const QStringList& aItems, TCommandLineArgsSource) {
      received << aItems;
      return true;
    });
  });
  EXPECT_TRUE(SendWhileServing(second, {QStringLiteral("a.ttf")}));
  EXPECT_EQ(received, QList<QStringList>{{QStringLiteral("a.ttf")}});
}

TEST(MultiInstanceTest, ALaterInstanceBecomesPrimaryOnceThePrimaryLeft) {
  QTemporaryDir root;
  const QString folder = root.filePath(QStringLiteral("instances"));
  // Held by pointer so that the test can end the primary midway with reset(), while the later
  // instance lives on.
  auto primary = std::make_unique<TMultiInstanceHandler>(QStringLiteral("id"), Options(folder));
  QLabel window;
  primary->SetMainWindow(&window, [](const QStringList&, TCommandLineArgsSource) { return true; });
  TMultiInstanceHandler later(QStringLiteral("id"), Options(folder));
  QList<QStringList> received;
  // The window and receiver are set while this instance is still secondary. They are kept, and
  // serve the hand-off after the take-over without a second call.
  later.SetMainWindow(&window, [&](const QStringList& aItems, TCommandLineArgsSource) {
    received << aItems;
    return true;
  });
  EXPECT_FALSE(later.Listening()) << "only the primary listens";
  primary.reset();
  // The take-over is not immediate: with these options the later instance tries every 50 ms, so
  // the test waits for it while events run.
  ASSERT_TRUE(WaitUntil([&] { return later.Listening(); }));
  EXPECT_TRUE(later.PrimaryInstance());
  // A third instance shows that the take-over is complete: it finds the lock held and its items
  // reach the new primary's receiver.
  TMultiInstanceHandler third(QStringLiteral("id"), Options(folder));
  EXPECT_TRUE(SendWhileServing(third, {QStringLiteral("a.ttf")}));
  EXPECT_EQ(received, QList<QStringList>{{QStringLiteral("a.ttf")}});
}

TEST(MultiInstanceTest, NothingReachesAChildProcessAndAnUntrustedFolderIsNeverUsed) {
  QTemporaryDir root;
  const QString folder = root.filePath(QStringLiteral("instances"));
  TMultiInstanceHandler primary(QStringLiteral("id"), Options(folder));
  QLabel window;
  primary.SetMainWindow(&window, [](const QStringList&, TCommandLineArgsSource) { return true; });
  ASSERT_TRUE(primary.Listening());
  // The link of a socket descriptor reads like "socket:[12345]", where the number identifies that
  // one socket. The same text in a child's listing would mean that the child inherited it.
  const QString socketLink = Link(QStringLiteral("/proc/self/fd/%1").arg(primary.ServerDescriptor()));
  ASSERT_TRUE(socketLink.startsWith(QStringLiteral("socket:"))) << qPrintable(socketLink);
  QProcess child;
  // $$ is the shell's own process id, so the listing shows the descriptors the shell was started
  // with and where each one points.
  child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ls -l /proc/$$/fd")});
  ASSERT_TRUE(child.waitForFinished(10000));
  const QString listing = QString::fromLocal8Bit(child.readAllStandardOutput());
  EXPECT_FALSE(listing.contains(primary.LockPath())) << qPrintable(listing);
  EXPECT_FALSE(listing.contains(socketLink)) << qPrintable(listing);

  // A folder that is a link to another place is not trusted: the instance runs on its own.
  const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  // The link leads to the folder whose lock the first primary holds. An instance that followed it
  // would find the lock taken and be secondary, so being primary below shows that the link was not
  // followed.
  ASSERT_TRUE(QFile::link(folder, root.filePath(QStringLiteral("linked"))));
  TMultiInstanceHandler linked(QStringLiteral("id"), Options(root.filePath(QStringLiteral("linked"))));
  EXPECT_TRUE(linked.PrimaryInstance());
  EXPECT_FALSE(linked.SendArgsToPrimaryInstance({QStringLiteral("a")}));
  linked.SetMainWindow(&window, [](const QStringList&, TCommandLineArgsSource) { return true; });
  EXPECT_FALSE(linked.Listening());
}

// ---- two processes ---------------------------------------------------------

class TProbe {
 public:
  // Starts the probe program with the word "instance", its result file and then the items. The
  // runtime folder in its environment decides which probes meet; the time-outs are passed on when
  // given.
  TProbe(const QString& aRuntime, const QString& aResult, const QStringList& aItems, const QString& aTimeouts = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), aRuntime);
    if (!aTimeouts.isEmpty()) environment.insert(QStringLiteral("QM_PROBE_TIMEOUTS"), aTimeouts);
    fProcess.setProcessEnvironment(environment);
    fProcess.start(QStringLiteral(QM_APP_PROBE), QStringList{QStringLiteral("instance"), aResult} + aItems);
  }
  // A failed ASSERT leaves the test early, perhaps with a probe still stopped by SIGSTOP. Ending
  // it here and waiting keeps processes from outliving the test.
  ~TProbe() {
    if (fProcess.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(fProcess.processId()), SIGCONT);
      fProcess.kill();
      fProcess.waitForFinished(5000);
    }
  }
  // Waits until it started its window.
  bool WaitForWindow(int aTimeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < aTimeoutMs) {
      // Output is gathered across rounds because the word may arrive in pieces. It is searched
      // before the state is checked, so a probe that printed it and then ended still counts.
      fOutput += fProcess.readAllStandardOutput();
      if (fOutput.contains("window")) return true;
      if (fProcess.state() == QProcess::NotRunning) return false;
      fProcess.waitForReadyRead(100);
    }
    return false;
  }
  // Also collects the remaining output, so Output() is complete afterwards. Call it once, while
  // the probe runs: waitForFinished() returns false for a process already finished, just as for a
  // time-out.
  bool Finish(int aTimeoutMs = 60000) {
    const bool finished = fProcess.waitForFinished(aTimeoutMs);
    fOutput += fProcess.readAllStandardOutput();
    return finished;
  }
  // Needs a running probe: processId() is 0 otherwise, and kill() takes 0 to mean the caller's
  // whole process group.
  void Signal(int aSignal) { ::kill(static_cast<pid_t>(fProcess.processId()), aSignal); }
  QProcess& Process() { return fProcess; }
  const QByteArray& Output() const { return fOutput; }

 private:
  QProcess fProcess;
  QByteArray fOutput;
};

// A file that cannot be opened gives an empty list, the same as an empty file, so a test can poll
// before the probe has written anything.
QStringList ResultLines(const QString& aFile) {
  QFile file(aFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(MultiInstanceProcessTest, HandOffTimeOutsAndSeparateUsers) {
  QTemporaryDir root;
  const QString runtime = root.filePath(QStringLiteral("runtime"));
  ASSERT_TRUE(QDir().mkpath(runtime));
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString firstResult = root.filePath(QStringLiteral("first.txt"));
  TProbe first(runtime, firstResult, {});
  ASSERT_TRUE(first.WaitForWindow()) << first.Process().readAllStandardError().constData();

  // Handed over: the second exits without a window, the first got both items.
  const QString secondResult = root.filePath(QStringLiteral("second.txt"));
  TProbe second(runtime, secondResult, {QStringLiteral("/tmp/My Fonts/a b.ttf"), QStringLiteral("/tmp/x?2.ttc")});
  ASSERT_TRUE(second.Finish());
  EXPECT_EQ(second.Process().exitCode(), 0);
  EXPECT_FALSE(second.Output().contains("window"));
  EXPECT_TRUE(ResultLines(secondResult).isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return ResultLines(firstResult).size() == 2; }, 20000));
  EXPECT_EQ(ResultLines(firstResult)[1], QStringLiteral("received 2 [/tmp/My Fonts/a b.ttf] [/tmp/x?2.ttc]"));

  // The primary does not answer: the third gives up after its time-outs and starts its own window.
  first.Signal(SIGSTOP);
  const QString thirdResult = root.filePath(QStringLiteral("third.txt"));
  // Short time-outs keep the wait for the stopped primary brief; the first two probes ran without
  // this setting.
  TProbe third(runtime, thirdResult, {QStringLiteral("/tmp/c.otf")}, QStringLiteral("300,300"));
  ASSERT_TRUE(third.WaitForWindow()) << third.Process().readAllStandardError().constData();
  EXPECT_EQ(ResultLines(thirdResult), QStringList{QStringLiteral("window /tmp/c.otf")});
  // A stopped process does not act on SIGTERM until it is continued, so the orderly close at the
  // end depends on this.
  first.Signal(SIGCONT);

  // Another user's runtime folder is another world: no hand-off to the first.
  const QString otherRuntime = root.filePath(QStringLiteral("other-user"));
  ASSERT_TRUE(QDir().mkpath(otherRuntime));
  QFile::setPermissions(otherRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString fourthResult = root.filePath(QStringLiteral("fourth.txt"));
  TProbe fourth(otherRuntime, fourthResult, {QStringLiteral("/tmp/d.otf")});
  ASSERT_TRUE(fourth.WaitForWindow());
  EXPECT_EQ(ResultLines(fourthResult), QStringList{QStringLiteral("window /tmp/d.otf")});

  // SIGTERM closes each program in order.
  for (TProbe* probe : {&first, &third, &fourth}) {
    probe->Signal(SIGTERM);
    ASSERT_TRUE(probe->Finish());
    // A process killed by an unhandled SIGTERM would be reported as CrashExit, so a normal exit
    // with code 0 shows that the program handled the signal.
    EXPECT_EQ(probe->Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe->Process().exitCode(), 0);
  }
  // Counted after the first probe has ended, so items of the third that arrived late, once it was
  // continued, would show up as an extra line.
  EXPECT_EQ(ResultLines(firstResult).size(), 2) << "the first never heard of the others";
}

}  // namespace
}  // namespace qm
