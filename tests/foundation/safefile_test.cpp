// Crash-safe file replacement: the target is only ever the old or the whole
// new content, failures leave neither a changed target nor a temporary file,
// the old file's mode is kept, and backups are complete copies.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.safefile.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

QByteArray Read(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return file.readAll();
}

void Write(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

QStringList Entries(const QString& aFolder) {
  return QDir(aFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct HookGuard {
  ~HookGuard() { SetSafeSaveHook(nullptr); }
};

}  // namespace

TEST(SafeFile, WritesThroughATemporaryFileBesideTheTarget) {
  QTemporaryDir dir;
  const QString target = dir.filePath("font.qmp");
  Write(target, "old content");
  ::chmod(QFile::encodeName(target).constData(), 0640);

  HookGuard guard;
  std::vector<TSafeSavePoint> points;
  QString temp;
  SetSafeSaveHook([&](TSafeSavePoint aPoint, const QString& aTemp) {
    points.push_back(aPoint);
    temp = aTemp;
    // Until the rename the target keeps its old content.
    if (aPoint != TSafeSavePoint::sspRenamed) {
      EXPECT_EQ(Read(target), "old content");
    }
    if (aPoint == TSafeSavePoint::sspSynced) {
      EXPECT_EQ(Read(aTemp), "new content, longer than the old");
    }
  });
  SaveFileSafely(target, [](TStream& aStream) {
    aStream.WriteBuffer("new content", 11);
    aStream.WriteBuffer(", longer than the old", 21);
  });
  EXPECT_EQ(points, (std::vector<TSafeSavePoint>{TSafeSavePoint::sspCreated, TSafeSavePoint::sspWritten,
                                                 TSafeSavePoint::sspSynced, TSafeSavePoint::sspRenamed}));
  EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(target).absolutePath());
  EXPECT_TRUE(IsSafeSaveTempFile(temp)) << temp.toStdString();
  EXPECT_FALSE(IsSafeSaveTempFile(target));
  EXPECT_EQ(Read(target), "new content, longer than the old");
  EXPECT_EQ(Entries(dir.path()), QStringList{"font.qmp"});
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeFile, TheStreamSeeksBackAndReadsWhatItWrote) {
  // The project container writes a directory placeholder and fills it in at the end.
  QTemporaryDir dir;
  const QString target = dir.filePath("seek.bin");
  SaveFileSafely(target, [](TStream& aStream) {
    aStream.WriteBuffer("XXXX", 4);
    const QByteArray big(3 << 20, 'b');  // past the buffer, written directly
    aStream.WriteBuffer(big.constData(), big.size());
    aStream.WriteBuffer("tail", 4);
    EXPECT_EQ(aStream.Size(), 8 + (3 << 20));
    aStream.SetPosition(0);
    aStream.WriteBuffer("HEAD", 4);
    aStream.Seek(0, TSeekOrigin::soEnd);
    aStream.WriteBuffer("!", 1);
    aStream.SetPosition(2);
    char back[4];
    EXPECT_EQ(aStream.Read(back, 4), 4);
    EXPECT_EQ(QByteArray(back, 4), "ADbb");
  });
  const QByteArray bytes = Read(target);
  ASSERT_EQ(bytes.size(), 9 + (3 << 20));
  EXPECT_TRUE(bytes.startsWith("HEADbbb"));
  EXPECT_TRUE(bytes.endsWith("btail!"));
}

// Writes of every size around the stream's buffer (one byte, runs that fill
// it exactly or overflow it, blocks larger than it), overwrites behind and
// across pending bytes, and writes past the end leave the bytes a memory
// stream holds after the same steps.
TEST(SafeFile, WritesAroundTheBufferLeaveTheBytesAMemoryStreamHolds) {
  constexpr int64_t kRoom = TSafeFileStream::kBufferSize;
  QTemporaryDir dir;
  const QString target = dir.filePath("mixed.bin");
  TMemoryStream expected;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t aBound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % aBound;
  };
  const int64_t sizes[] = {1, 7, kRoom - 1, kRoom, kRoom + 1, kRoom / 2 + 3, 300000, 3 * kRoom / 2};
  SaveFileSafely(target, [&](TStream& aStream) {
    for (int step = 0; step < 120; ++step) {
      const int64_t size = step < 8 ? sizes[step] : (next(4) == 0 ? sizes[next(8)] : int64_t(next(5000)) + 1);
      QByteArray bytes(qsizetype(size), Qt::Uninitialized);
      for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + (step + i) % 26);
      int64_t at = aStream.Size();
      switch (next(4)) {
        case 0: at = int64_t(next(uint32_t(aStream.Size() + 1))); break;  // behind or across what is there
        case 1: at = aStream.Size() + next(100); break;                   // past the end
        default: break;                                                   // at the end
      }
      aStream.SetPosition(at);
      expected.SetPosition(at);
      aStream.WriteBuffer(bytes.constData(), size);
      expected.WriteBuffer(bytes.constData(), size);
      ASSERT_EQ(aStream.Size(), expected.Size()) << "step " << step;
      ASSERT_EQ(aStream.Position(), expected.Position()) << "step " << step;
    }
  });
  EXPECT_TRUE(Read(target) == expected.Bytes());
}

TEST(SafeFile, AFailureLeavesTheTargetAndNoTemporaryFile) {
  QTemporaryDir dir;
  const QString target = dir.filePath("font.qmp");
  Write(target, "old content");
  // The writer raises half way.
  EXPECT_THROW(SaveFileSafely(target,
                              [](TStream& aStream) {
                                aStream.WriteBuffer("partial", 7);
                                throw EStreamError(QStringLiteral("callback failed"));
                              }),
               EStreamError);
  EXPECT_EQ(Read(target), "old content");
  EXPECT_EQ(Entries(dir.path()), QStringList{"font.qmp"});

  // The disk fills up after n bytes, in the buffered part and in a large write.
  for (int64_t limit : {int64_t(0), int64_t(100), int64_t(1 << 20), int64_t(3 << 20)}) {
    SCOPED_TRACE(limit);
    const QByteArray content(4 << 20, 'n');
    try {
      qmtest::FileSizeLimit full(limit);
      SaveFileSafely(target, [&](TStream& aStream) {
        for (int i = 0; i < 64; ++i) aStream.WriteBuffer(content.constData() + i * (1 << 16), 1 << 16);
      });
      ADD_FAILURE() << "the save should fail";
    } catch (const EFileStreamError& e) {
      EXPECT_TRUE(e.Message().startsWith("Cannot write file \"" + target + "\". ")) << e.Message().toStdString();
    }
    EXPECT_EQ(Read(target), "old content");
    EXPECT_EQ(Entries(dir.path()), QStringList{"font.qmp"});
  }
}

TEST(SafeFile, NoTemporaryFileMeansNoSave) {
  {
    QTemporaryDir dir;
    bool called = false;
    EXPECT_THROW(SaveFileSafely(dir.filePath("missing/font.qmp"), [&](TStream&) { called = true; }), EFileStreamError);
    EXPECT_FALSE(called);
    EXPECT_EQ(Entries(dir.path()), QStringList());
  }
  if (::geteuid() == 0) GTEST_SKIP() << "the folder's mode does not bind the super-user";
  QTemporaryDir dir;
  const QString target = dir.filePath("font.qmp");
  Write(target, "old content");
  ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
  bool called = false;
  EXPECT_THROW(SaveFileSafely(target, [&](TStream&) { called = true; }), EFileStreamError);
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  EXPECT_FALSE(called);
  EXPECT_EQ(Read(target), "old content");
}

TEST(SafeFile, SaveBytesToFileIsCrashSafeToo) {
  QTemporaryDir dir;
  const QString target = dir.filePath("settings.json");
  HookGuard guard;
  int calls = 0;
  SetSafeSaveHook([&](TSafeSavePoint, const QString&) { ++calls; });
  SaveBytesToFile(target, "{}");
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(Read(target), "{}");
  // A new file gets the usual mode (the umask's).
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(SafeFile, CopiesAreCompleteAndReplaceTheOldCopy) {
  QTemporaryDir dir;
  const QString from = dir.filePath("font.qmp");
  const QString to = dir.filePath("font.bck");
  Write(from, "first");
  CopyFileSafely(from, to);
  EXPECT_EQ(Read(to), "first");
  // The next save renames a new file over the source: the copy keeps the old content.
  SaveFileSafely(from, [](TStream& aStream) { aStream.WriteBuffer("second", 6); });
  EXPECT_EQ(Read(to), "first");
  CopyFileSafely(from, to);
  EXPECT_EQ(Read(to), "second");
  EXPECT_EQ(Read(from), "second");
  EXPECT_EQ(Entries(dir.path()), (QStringList{"font.bck", "font.qmp"}));
  EXPECT_THROW(CopyFileSafely(dir.filePath("missing.qmp"), to), EFileStreamError);
  EXPECT_EQ(Read(to), "second");
}
