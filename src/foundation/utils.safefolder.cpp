#include "foundation/utils.safefolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include "foundation/utils.exceptions.h"

namespace qm {

namespace {

const QString cStagingMark = QStringLiteral(".~qm");
const QString cStagingEnd = QStringLiteral(".dir");

std::mutex gFolderHookLock;
TSafeFolderHook gFolderHook;

void RunFolderHook(TSafeFolderPoint aPoint, const QString& aStaging) {
  TSafeFolderHook hook;
  {
    std::lock_guard<std::mutex> lock(gFolderHookLock);
    hook = gFolderHook;
  }
  if (hook) hook(aPoint, aStaging);
}

QString FolderErrorText(int aError) {
  char buffer[256] = {0};
  return QString::fromLocal8Bit(strerror_r(aError, buffer, sizeof(buffer)));
}

QByteArray Native(const QString& aPath) { return QFile::encodeName(aPath); }

// fsync of a file or folder; errno when it fails, 0 otherwise. A folder that
// cannot be opened for it (some network file systems) counts as synced.
int SyncPath(const QString& aPath, bool aFolder) {
  const int fd = ::open(Native(aPath).constData(), O_RDONLY | O_CLOEXEC | (aFolder ? O_DIRECTORY : 0));
  if (fd < 0) return aFolder ? 0 : errno;
  const int result = ::fsync(fd) == 0 || (aFolder && (errno == EINVAL || errno == EROFS)) ? 0 : errno;
  ::close(fd);
  return result;
}

// Removes the old content of committed writes on a thread of its own, so
// that the caller does not wait for it; at exit it finishes what it holds.
// A folder it did not get to keeps its staging name, which the next write
// of the same target removes.
class TFolderRemover {
 public:
  static TFolderRemover& Instance() {
    static TFolderRemover remover;
    return remover;
  }
  ~TFolderRemover() {
    try {
      {
        std::lock_guard<std::mutex> lock(fLock);
        fStop = true;
      }
      fWake.notify_all();
      if (fThread.joinable()) fThread.join();
    } catch (...) {
    }
  }
  void Remove(const QString& aFolder) {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fQueue.push_back(aFolder);
      fPending.insert(aFolder);
      if (!fThread.joinable()) fThread = std::thread([this] { Run(); });
    }
    fWake.notify_all();
  }
  bool IsPending(const QString& aFolder) const {
    std::lock_guard<std::mutex> lock(fLock);
    return fPending.count(aFolder) > 0;
  }
  void WaitIdle() {
    std::unique_lock<std::mutex> lock(fLock);
    fIdle.wait(lock, [this] { return fPending.empty(); });
  }

 private:
  TFolderRemover() = default;
  void Run() {
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
      fWake.wait(lock, [this] { return fStop || !fQueue.empty(); });
      if (fQueue.empty()) return;
      const QString folder = fQueue.front();
      fQueue.pop_front();
      lock.unlock();
      try {
        QDir(folder).removeRecursively();
      } catch (...) {
      }
      lock.lock();
      fPending.erase(folder);
      if (fPending.empty()) fIdle.notify_all();
    }
  }
  mutable std::mutex fLock;
  std::condition_variable fWake, fIdle;
  std::deque<QString> fQueue;
  std::set<QString> fPending;  // queued or being removed
  bool fStop = false;
  std::thread fThread;
};

// The file system type a mounted device was mounted as ("ext4", "ext2"),
// from this process's mount table; empty when it is not found.
std::string MountedType(dev_t aDevice) {
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string device = std::to_string(major(aDevice)) + ':' + std::to_string(minor(aDevice));
  std::string line;
  while (std::getline(mounts, line)) {
    // "id parent major:minor root mount-point options [optional...] - type source ..."
    const size_t from = line.find(' ', line.find(' ') + 1);
    if (from == std::string::npos || line.compare(from + 1, device.size() + 1, device + ' ') != 0) continue;
    const size_t type = line.find(" - ");
    if (type == std::string::npos) continue;
    return line.substr(type + 3, line.find(' ', type + 3) - type - 3);
  }
  return {};
}

// How the files of a write in aFolder become durable.
TSafeFolderWrite::TDurability DurabilityOf(const QString& aFolder) {
  using D = TSafeFolderWrite::TDurability;
  struct statfs fs {};
  struct stat st {};
  if (::statfs(Native(aFolder).constData(), &fs) != 0 || ::stat(Native(aFolder).constData(), &st) != 0)
    return D::dEachFile;
  switch (fs.f_type) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
      // Nothing there outlives the machine; the rename alone is the guarantee.
      return D::dNone;
    case XFS_SUPER_MAGIC:
      return D::dBatch;
    case EXT4_SUPER_MAGIC:
      // ext2 has the same number and no journal.
      return MountedType(st.st_dev) == "ext2" ? D::dEachFile : D::dBatch;
    default:
      return D::dEachFile;
  }
}

// Waits for a file's data to reach the device, without the journal commit
// and the device cache flush of an fsync; errno, or 0.
int WriteOut(int aFd) {
  return ::sync_file_range(aFd, 0, 0,
                           SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0
             ? 0
             : errno;
}

}  // namespace

// The files of one folder write made durable while the rest is written: a
// few threads take each file as soon as it is handed over, so their waits
// overlap one another and the writing, and Finish waits only for the last
// ones. Only these files are flushed, never the rest of the file system.
// Where one journal holds the whole file system (dBatch) each file's data is
// only sent to the device, its write-back started when a thread takes it,
// and Finish ends with one fsync whose journal commit and device flush
// cover them all; elsewhere (dEachFile) each file has an fsync of its own.
// At most cMaxOpen written files stay open waiting for a thread (the writer
// waits for room beyond that), and cStarted a thread whose write-back runs.
class TSafeFolderWrite::TFileSyncer {
 public:
  TFileSyncer(TDurability aDurability, const QString& aFolder) : fDurability(aDurability), fFolder(aFolder) {}
  TFileSyncer(const TFileSyncer&) = delete;
  TFileSyncer& operator=(const TFileSyncer&) = delete;
  ~TFileSyncer() {
    try {
      Wait();
    } catch (...) {
    }
  }

  // aFd is closed after its sync; -1 has the file opened by its path.
  void Add(int aFd, const QString& aPath) {
    if (fDurability == TDurability::dNone) {
      if (aFd >= 0) ::close(aFd);
      return;
    }
    std::unique_lock<std::mutex> lock(fLock);
    fRoom.wait(lock, [this] { return fQueue.size() < cMaxOpen; });
    fQueue.push_back({aFd, aPath});
    if (fThreads.size() < cThreads && fThreads.size() < fQueue.size() + fBusy) {
      try {
        fThreads.emplace_back([this] { Run(); });
      } catch (const std::system_error&) {
        // No thread to be had: with none at all, the file is synced here.
        if (fThreads.empty()) {
          const TItem item = fQueue.back();
          fQueue.pop_back();
          lock.unlock();
          const int error = SyncOne(item);
          lock.lock();
          if (fError == 0) fError = error;
          return;
        }
      }
    }
    lock.unlock();
    fWake.notify_one();
  }

  // Waits for every file handed over and, in a batch, has the journal
  // commit them all; the first failure's errno, 0 when all are on disk.
  int Finish() {
    const int error = Wait();
    if (error != 0 || fDurability != TDurability::dBatch) return error;
    // The commit that makes a new file durable holds every change made
    // before it, the files' sizes and the folders' entries included, and
    // ends with the device flush.
    const QString mark = fFolder + QStringLiteral("/.~qmsync");
    const int fd = ::open(Native(mark).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (::unlink(Native(mark).constData()) != 0 && result == 0) result = errno;
    return result;
  }

  TDurability Durability() const { return fDurability; }

 private:
  struct TItem {
    int Fd;
    QString Path;
  };
  static constexpr size_t cThreads = 4;
  static constexpr size_t cMaxOpen = 256;
  static constexpr size_t cStarted = 32;

  // One file on disk: written out in a batch, else with its own fsync.
  int SyncOne(const TItem& aItem) const {
    const int fd = aItem.Fd >= 0 ? aItem.Fd : ::open(Native(aItem.Path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = 0;
    if (fDurability == TDurability::dBatch)
      result = WriteOut(fd);
    else
      result = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && result == 0) result = errno;
    return result;
  }

  // Joins the threads once the queue is empty; the first failure's errno.
  int Wait() {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fStop = true;
    }
    fWake.notify_all();
    for (std::thread& thread : fThreads)
      if (thread.joinable()) thread.join();
    fThreads.clear();
    // Nothing is left when every thread ran to its end; closed all the same.
    for (const TItem& item : fQueue)
      if (item.Fd >= 0) ::close(item.Fd);
    fQueue.clear();
    fStop = false;
    return fError;
  }

  // In a batch a thread starts each file's write-back as it takes the file
  // and waits for it only cStarted files later (or at the end), so the
  // device works on many files at once.
  void Run() {
    std::deque<int> started;  // write-back running, oldest first
    const auto waitOldest = [&started] {
      const int fd = started.front();
      started.pop_front();
      int result = WriteOut(fd);
      if (::close(fd) != 0 && result == 0) result = errno;
      return result;
    };
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
      fWake.wait(lock, [this] { return fStop || !fQueue.empty(); });
      if (fQueue.empty()) break;
      const TItem item = fQueue.front();
      fQueue.pop_front();
      // After a failure the files are still closed, no longer synced.
      const bool failed = fError != 0;
      ++fBusy;
      lock.unlock();
      fRoom.notify_one();
      int error = 0;
      if (failed) {
        if (item.Fd >= 0) ::close(item.Fd);
      } else if (fDurability == TDurability::dBatch) {
        const int fd = item.Fd >= 0 ? item.Fd : ::open(Native(item.Path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
          error = errno;
        } else {
          ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
          started.push_back(fd);
          if (started.size() > cStarted) error = waitOldest();
        }
      } else {
        error = SyncOne(item);
      }
      lock.lock();
      --fBusy;
      if (fError == 0) fError = error;
    }
    lock.unlock();
    int error = 0;
    while (!started.empty()) {
      const int e = waitOldest();
      if (error == 0) error = e;
    }
    lock.lock();
    if (fError == 0) fError = error;
  }

  const TDurability fDurability;
  const QString fFolder;
  std::mutex fLock;
  std::condition_variable fWake, fRoom;
  std::deque<TItem> fQueue;
  std::vector<std::thread> fThreads;
  size_t fBusy = 0;
  bool fStop = false;
  int fError = 0;
};

void WaitForSafeFolderRemovals() { TFolderRemover::Instance().WaitIdle(); }

void SetSafeFolderHook(TSafeFolderHook aHook) {
  std::lock_guard<std::mutex> lock(gFolderHookLock);
  gFolderHook = std::move(aHook);
}

bool IsSafeFolderStaging(const QString& aFolderName) {
  const QString name = QFileInfo(aFolderName).fileName();
  return name.contains(cStagingMark) && name.endsWith(cStagingEnd);
}

TSafeFolderWrite::TSafeFolderWrite(const QString& aTarget)
    : fTarget(QDir::cleanPath(QFileInfo(aTarget).absoluteFilePath())) {
  const QFileInfo target(fTarget);
  const QDir parent = target.absoluteDir();
  if (!parent.exists() && !QDir().mkpath(parent.path())) Fail(fTarget, ENOENT);
  // What a killed write of this target left: its own name, the mark, a
  // random word and the end, nothing else.
  const QString prefix = target.fileName() + cStagingMark;
  for (const QString& name : parent.entryList({prefix + QStringLiteral("*") + cStagingEnd},
                                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const QString word = name.mid(prefix.size(), name.size() - prefix.size() - cStagingEnd.size());
    // The old content of an earlier write is already on its way out.
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); }) &&
        !TFolderRemover::Instance().IsPending(parent.filePath(name)))
      QDir(parent.filePath(name)).removeRecursively();
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString candidate =
        parent.filePath(prefix + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36) +
                        cStagingEnd);
    if (::mkdir(Native(candidate).constData(), 0777) == 0) {
      fStaging = candidate;
      fFolders << fStaging;
      fSyncer = std::make_unique<TFileSyncer>(DurabilityOf(fStaging), fStaging);
      // The new folder takes the old one's mode.
      struct stat st {};
      if (::stat(Native(fTarget).constData(), &st) == 0) ::chmod(Native(fStaging).constData(), st.st_mode & 07777);
      return;
    }
    if (errno != EEXIST) Fail(fTarget, errno);
  }
  Fail(fTarget, EEXIST);
}

TSafeFolderWrite::~TSafeFolderWrite() {
  // The files still waiting are closed before their folder goes.
  fSyncer.reset();
  if (fCommitted || fStaging.isEmpty()) return;
  try {
    QDir(fStaging).removeRecursively();
  } catch (...) {
  }
}

TSafeFolderWrite::TDurability TSafeFolderWrite::Durability() const { return fSyncer->Durability(); }

void TSafeFolderWrite::Fail(const QString& aWhat, int aError) const {
  throw EFileStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(aWhat, FolderErrorText(aError)));
}

void TSafeFolderWrite::WriteFile(const QString& aRelativePath, const QByteArray& aBytes) {
  const QString path = fStaging + QLatin1Char('/') + aRelativePath;
  const QString shown = fTarget + QLatin1Char('/') + aRelativePath;
  const QString folder = QFileInfo(path).absolutePath();
  if (folder != fStaging && !fFolders.contains(folder)) {
    if (!QDir().mkpath(folder)) Fail(shown, errno ? errno : EIO);
    fFolders << folder;
  }
  // A file carried over is a link to the old one: it is replaced, never
  // written through.
  ::unlink(Native(path).constData());
  const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Fail(shown, errno);
  const char* data = aBytes.constData();
  qsizetype left = aBytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, size_t(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      ::close(fd);
      Fail(shown, error);
    }
    data += written;
    left -= written;
  }
  // Closed by the syncer once its data is on disk.
  fSyncer->Add(fd, path);
}

void TSafeFolderWrite::CarryOver(const std::function<bool(const QString&)>& aKeep) {
  if (!QFileInfo(fTarget).isDir()) return;
  const QDir root(fTarget);
  QDirIterator it(fTarget, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString from = it.next();
    const QString relative = root.relativeFilePath(from);
    if (!aKeep(relative)) continue;
    const QString to = fStaging + QLatin1Char('/') + relative;
    const QString folder = QFileInfo(to).absolutePath();
    if (folder != fStaging && !fFolders.contains(folder)) {
      if (!QDir().mkpath(folder)) Fail(fTarget + QLatin1Char('/') + relative, errno ? errno : EIO);
      fFolders << folder;
    }
    // A link is the old file itself, which nothing here changes.
    if (::link(Native(from).constData(), Native(to).constData()) == 0) continue;
    if (!QFile::copy(from, to)) Fail(fTarget + QLatin1Char('/') + relative, errno ? errno : EIO);
    fSyncer->Add(-1, to);
  }
}

void TSafeFolderWrite::Commit() {
  // Every file on disk, then the folders, inner ones first, so each entry
  // is on disk before the folder naming it; only then the swap. A batch's
  // last commit has the folders on disk already.
  const TDurability durability = Durability();
  if (const int e = fSyncer->Finish()) Fail(fTarget, e);
  if (durability == TDurability::dEachFile)
    for (qsizetype i = fFolders.size() - 1; i >= 0; --i)
      if (const int e = SyncPath(fFolders[i], true)) Fail(fTarget, e);
  RunFolderHook(TSafeFolderPoint::sfpSynced, fStaging);
  // The rename's own commit; on a memory file system nothing to sync.
  const auto syncParent = [durability](const QString& aParent) {
    if (durability != TDurability::dNone) SyncPath(aParent, true);
  };

  const QString parent = QFileInfo(fTarget).absolutePath();
  const bool hadTarget = QFileInfo(fTarget).exists();
  if (!hadTarget) {
    // Nothing to swap with: the staging folder takes the name.
    if (::rename(Native(fStaging).constData(), Native(fTarget).constData()) != 0) Fail(fTarget, errno);
    fCommitted = true;
    syncParent(parent);
    return;
  }
  if (!QFileInfo(fTarget).isDir()) Fail(fTarget, ENOTDIR);
  if (::renameat2(AT_FDCWD, Native(fStaging).constData(), AT_FDCWD, Native(fTarget).constData(), RENAME_EXCHANGE) !=
      0) {
    const int e = errno;
    if (e != EINVAL && e != ENOSYS && e != ENOTSUP) Fail(fTarget, e);
    // No atomic exchange here: the old folder steps aside under a staging
    // name, which the next write removes should this one stop before its end.
    QString aside;
    for (int attempt = 0; attempt < 16 && aside.isEmpty(); ++attempt) {
      const QString candidate = fStaging.left(fStaging.size() - cStagingEnd.size()) + QStringLiteral("o") +
                                QString::number(attempt) + cStagingEnd;
      if (!QFileInfo::exists(candidate)) aside = candidate;
    }
    if (aside.isEmpty() || ::rename(Native(fTarget).constData(), Native(aside).constData()) != 0)
      Fail(fTarget, aside.isEmpty() ? EEXIST : errno);
    if (::rename(Native(fStaging).constData(), Native(fTarget).constData()) != 0) {
      const int failed = errno;
      ::rename(Native(aside).constData(), Native(fTarget).constData());
      Fail(fTarget, failed);
    }
    fCommitted = true;
    syncParent(parent);
    RunFolderHook(TSafeFolderPoint::sfpSwapped, aside);
    TFolderRemover::Instance().Remove(aside);
    return;
  }
  // The staging name now holds the old folder.
  fCommitted = true;
  syncParent(parent);
  RunFolderHook(TSafeFolderPoint::sfpSwapped, fStaging);
  TFolderRemover::Instance().Remove(fStaging);
}

}  // namespace qm
