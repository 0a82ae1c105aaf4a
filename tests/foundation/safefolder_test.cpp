// Crash-safe folder writes on each kind of file system the machine has: a
// disk folder and, where there is one, a memory file system. Each gets the
// durability its kind allows (told apart by stat -f, a tool of its own), and
// on each a new folder and a write over it carrying a file along end with
// exactly the files written, nothing of the sync left in them.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

#include "foundation/utils.safefolder.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

using D = TSafeFolderWrite::TDurability;

// Every file below aFolder, relative, with its content.
QStringList Contents(const QString& aFolder) {
  QStringList files;
  QDirIterator it(aFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    files << QDir(aFolder).relativeFilePath(path) + QStringLiteral("=") + QString::fromUtf8(bytes);
  }
  files.sort();
  return files;
}

// What durability a folder's file system should get, by stat's name for it.
D ExpectedDurability(const QString& aFolder) {
  QProcess stat;
  stat.start(QStringLiteral("stat"), {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("%T"), aFolder});
  stat.waitForFinished();
  const QString type = QString::fromUtf8(stat.readAllStandardOutput()).trimmed();
  if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs")) return D::dNone;
  if (type == QLatin1String("xfs") || type == QLatin1String("ext2/ext3")) return D::dBatch;
  return D::dEachFile;
}

struct FolderHookGuard {
  ~FolderHookGuard() { SetSafeFolderHook(nullptr); }
};

}  // namespace

TEST(SafeFolder, EachFileSystemGetsItsDurabilityAndTheFilesWritten) {
  std::vector<QString> bases{QDir::tempPath()};
  if (QFileInfo(QStringLiteral("/dev/shm")).isDir() && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
    bases.push_back(QStringLiteral("/dev/shm"));
  for (const QString& base : bases) {
    SCOPED_TRACE(base.toStdString());
    QTemporaryDir dir(base + QStringLiteral("/safefolder-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("font.ufo"));
    FolderHookGuard guard;
    QStringList atSync;
    SetSafeFolderHook([&](TSafeFolderPoint aPoint, const QString& aStaging) {
      if (aPoint == TSafeFolderPoint::sfpSynced) atSync = Contents(aStaging);
    });
    {
      TSafeFolderWrite write(target);
      EXPECT_EQ(write.Durability(), ExpectedDurability(dir.path()));
      write.WriteFile(QStringLiteral("metainfo.plist"), "meta 1");
      write.WriteFile(QStringLiteral("glyphs/a.glif"), "a 1");
      write.WriteFile(QStringLiteral("glyphs/b.glif"), QByteArray(200000, 'b'));
      write.Commit();
    }
    const QStringList first{QStringLiteral("glyphs/a.glif=a 1"),
                            QStringLiteral("glyphs/b.glif=") + QString(200000, QLatin1Char('b')),
                            QStringLiteral("metainfo.plist=meta 1")};
    EXPECT_EQ(atSync, first);
    EXPECT_EQ(Contents(target), first);
    {
      TSafeFolderWrite write(target);
      write.CarryOver([](const QString& aPath) { return aPath == QLatin1String("glyphs/a.glif"); });
      write.WriteFile(QStringLiteral("metainfo.plist"), "meta 2");
      write.WriteFile(QStringLiteral("glyphs/c.glif"), "c 2");
      write.Commit();
    }
    const QStringList second{QStringLiteral("glyphs/a.glif=a 1"), QStringLiteral("glyphs/c.glif=c 2"),
                             QStringLiteral("metainfo.plist=meta 2")};
    EXPECT_EQ(atSync, second);
    EXPECT_EQ(Contents(target), second);
    WaitForSafeFolderRemovals();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("font.ufo")});
  }
}
