// The lock between processes, with its description file.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <signal.h>

#include "app/bv.utils.processlock.h"

namespace qm {
namespace {

using namespace qmtest;

// An unreadable or missing file gives the same empty bytes as an empty one, so the tests ask
// QFile::exists when they need to know whether the file is there.
QByteArray ReadAll(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both lock objects live in this one process and name the same file, so the refusal has to work
// between two objects and not only between two processes.
TEST(ProcessLockTest, ASecondHolderIsRefusedUntilTheFirstUnlocks) {
  QTemporaryDir root;
  const QString folder = root.filePath(QStringLiteral("deep/er"));
  TFileProcessLock first(folder, QStringLiteral("x.lock"), QStringLiteral("first"));
  TFileProcessLock second(folder, QStringLiteral("x.lock"), QStringLiteral("second"));
  EXPECT_TRUE(first.TryLock()) << "the folder and its parents are made";
  const QByteArray written = ReadAll(first.LockFilePath());
  EXPECT_TRUE(first.TryLock());
  // The description carries its start time in milliseconds, so comparing the whole text can show a
  // rewrite even though process and owner stay the same.
  EXPECT_EQ(ReadAll(first.LockFilePath()), written) << "a second TryLock writes nothing";
  EXPECT_FALSE(second.TryLock());
  EXPECT_FALSE(second.IsLocked());
  EXPECT_EQ(ReadAll(first.LockFilePath()), written) << "a refused holder leaves the description alone";
  first.Unlock();
  // One Unlock is enough after two successful TryLock calls: the holds are not counted. The
  // description goes with the lock.
  EXPECT_FALSE(QFile::exists(first.LockFilePath()));
  first.Unlock();  // not locked: nothing
  EXPECT_TRUE(second.TryLock());
  EXPECT_TRUE(ReadAll(second.LockFilePath()).contains("\"owner\":\"second\""));
}

TEST(ProcessLockTest, TheDescriptionIsCompactJsonInItsOrderWithAsciiEscapes) {
  EXPECT_EQ(TFileProcessLock::DescriptionJson(42, QStringLiteral("M\u00fcller \"x\"\t"), QStringLiteral("t")),
            QByteArray("{\"pid\":42,\"owner\":\"M\\u00fcller \\\"x\\\"\\u0009\",\"started_utc\":\"t\"}"));
  QTemporaryDir root;
  TFileProcessLock lock(root.path(), QStringLiteral("d.lock"), QStringLiteral("M\u00fcller"));
  ASSERT_TRUE(lock.TryLock());
  const QByteArray text = ReadAll(lock.LockFilePath());
  EXPECT_TRUE(text.startsWith("{\"pid\":")) << text.constData();
  EXPECT_TRUE(text.contains(",\"owner\":\"M\\u00fcller\",\"started_utc\":\"")) << text.constData();
  // Read back by Qt's own parser, the escaped owner must turn into the original name again.
  const QJsonObject object = QJsonDocument::fromJson(text).object();
  EXPECT_EQ(object.value(QStringLiteral("pid")).toInteger(), QCoreApplication::applicationPid());
  EXPECT_EQ(object.value(QStringLiteral("owner")).toString(), QStringLiteral("M\u00fcller"));
  // Local time with milliseconds and the offset: 2026-12-29T01:30:00.123+01:00
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"))
                  .match(object.value(QStringLiteral("started_utc")).toString())
                  .hasMatch())
      << qPrintable(object.value(QStringLiteral("started_utc")).toString());
}

TEST(ProcessLockTest, BadNamesAndFoldersRaise) {
  QTemporaryDir root;
  // The constructor takes the bad name without complaint; the name is refused when the path is
  // asked for.
  TFileProcessLock slash(root.path(), QStringLiteral("a/b"), QStringLiteral("o"));
  EXPECT_THROW(slash.LockFilePath(), EArgumentException);
  // A plain file stands where a folder would be needed, so "file/sub" cannot be made, whatever
  // rights the user running the test has.
  QFile blocker(root.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  TFileProcessLock underFile(root.filePath(QStringLiteral("file/sub")), QStringLiteral("l"), QStringLiteral("o"));
  EXPECT_THROW(underFile.TryLock(), EInOutError);
}

TEST(ProcessLockTest, TheLockOfAKilledProcessIsTakenOver) {
  QTemporaryDir root;
  QProcess child;
  child.start(QStringLiteral(QM_APP_PROBE),
              {QStringLiteral("lock"), root.path(), QStringLiteral("s.lock"), QStringLiteral("child")});
  // The probe prints "locked" only after its TryLock succeeded, so from here on the child surely
  // holds the lock.
  ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().constData();
  EXPECT_EQ(child.readLine().trimmed(), QByteArray("locked"));
  TFileProcessLock lock(root.path(), QStringLiteral("s.lock"), QStringLiteral("parent"));
  EXPECT_FALSE(lock.TryLock()) << "held by a living process";
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  // Waiting until the child is gone matters: SIGKILL is only sent above, and a TryLock made too
  // early could still meet a living holder.
  child.waitForFinished(10000);
  EXPECT_TRUE(QFile::exists(lock.LockFilePath())) << "the killed holder left its files";
  EXPECT_TRUE(lock.TryLock());
  EXPECT_TRUE(ReadAll(lock.LockFilePath()).contains("\"owner\":\"parent\""));
}

TEST(ProcessLockTest, ThreeProcessesNeverHoldTheLockAtOnce) {
  QTemporaryDir root;
  const QString log = root.filePath(QStringLiteral("log.txt"));
  std::vector<std::unique_ptr<QProcess>> children;
  for (int i = 0; i < 3; ++i) {
    children.push_back(std::make_unique<QProcess>());
    // Each child appends "<pid> in" and "<pid> out" to the shared log while it holds the lock, 200
    // times over.
    children.back()->start(QStringLiteral(QM_APP_PROBE),
                           {QStringLiteral("lockloop"), root.path(), log, QStringLiteral("200")});
  }
  for (auto& child : children) {
    ASSERT_TRUE(child->waitForFinished(120000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().constData();
  }
  const QList<QByteArray> lines = ReadAll(log).split('\n');
  int cycles = 0;
  QByteArray holder;
  for (const QByteArray& line : lines) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.value(1) == "in") {
      // Between "in" and "out" the holder is set. The lines "12 in", "15 in" would stop here,
      // since 12 has not left yet.
      ASSERT_TRUE(holder.isEmpty()) << parts.value(0).constData() << " entered while " << holder.constData() << " held it";
      holder = parts.value(0);
    } else {
      ASSERT_EQ(parts.value(0), holder);
      holder.clear();
      ++cycles;
    }
  }
  // Three children with 200 cycles each give 600 pairs; an empty or shortened log fails here even
  // if no overlap was seen.
  EXPECT_EQ(cycles, 600);
}

}  // namespace
}  // namespace qm
