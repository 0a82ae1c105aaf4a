#include "foundation/utils.safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace qm {

namespace {

constexpr int64_t cBufferSize = TSafeFileStream::kBufferSize;
const QString cTempMark = QStringLiteral(".~qm");

std::mutex gHookLock;
TSafeSaveHook gHook;

void RunHook(TSafeSavePoint aPoint, const QString& aTempFileName) {
  TSafeSaveHook hook;
  {
    std::lock_guard<std::mutex> lock(gHookLock);
    hook = gHook;
  }
  if (hook) hook(aPoint, aTempFileName);
}

QString ErrorText(int aError) {
  char buffer[256] = {0};
  // The GNU variant answers a pointer that may or may not be the buffer.
  return QString::fromLocal8Bit(strerror_r(aError, buffer, sizeof(buffer)));
}

[[noreturn]] void Fail(const QString& aFileName, const QString& aReason) {
  throw EFileStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(aFileName, aReason));
}

// Syncs the folder, so the rename itself survives a power cut. Folders that
// cannot be opened or synced (some network file systems) are left as they are.
void SyncFolder(const QString& aFolder) {
  const int fd = ::open(QFile::encodeName(aFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A new empty file beside aTarget, created exclusively, with the mode of
// aModeOf when that exists (the target itself unless told otherwise);
// answers its descriptor and name, or -1 with errno set.
int CreateTempBeside(const QString& aTarget, QString& aTempName, const QString& aModeOf) {
  const QFileInfo info(aTarget);
  const QString base = info.absolutePath() + QLatin1Char('/') + info.fileName() + cTempMark;
  // The creation mode meets the umask; fchmod does not.
  struct stat st {};
  const bool hadTarget = ::stat(QFile::encodeName(aModeOf).constData(), &st) == 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    aTempName = base + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36) +
                QStringLiteral(".tmp");
    const int fd = ::open(QFile::encodeName(aTempName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Held until the descriptor closes, or the process ends: a temporary
      // whose lock can be taken belongs to no save still running. A cleaner
      // that took it first removes the name; another name is made then.
      struct stat own {}, named {};
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &own) != 0 ||
          ::stat(QFile::encodeName(aTempName).constData(), &named) != 0 || own.st_ino != named.st_ino ||
          own.st_dev != named.st_dev) {
        ::close(fd);
        errno = EEXIST;
        continue;
      }
      if (hadTarget) ::fchmod(fd, st.st_mode & 07777);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  aTempName.clear();
  return -1;
}

int CreateTempBeside(const QString& aTarget, QString& aTempName) { return CreateTempBeside(aTarget, aTempName, aTarget); }

bool WriteAll(int aFd, const char* aData, int64_t aSize, int64_t aOffset, int& aError) {
  while (aSize > 0) {
    const ssize_t n = ::pwrite(aFd, aData, size_t(std::min<int64_t>(aSize, 1 << 30)), off_t(aOffset));
    if (n < 0) {
      if (errno == EINTR) continue;
      aError = errno;
      return false;
    }
    aData += n;
    aSize -= n;
    aOffset += n;
  }
  return true;
}

// Closes and removes the temporary file of a failed save.
void Discard(int aFd, const QString& aTempName) {
  if (aFd >= 0) ::close(aFd);
  if (!aTempName.isEmpty()) ::unlink(QFile::encodeName(aTempName).constData());
}

// Makes the complete temporary file the target: sync, close, rename, sync the folder.
void Commit(int aFd, const QString& aTempName, const QString& aFileName) {
  RunHook(TSafeSavePoint::sspWritten, aTempName);
  if (::fsync(aFd) != 0) {
    const int error = errno;
    Discard(aFd, aTempName);
    Fail(aFileName, ErrorText(error));
  }
  if (::close(aFd) != 0) {
    const int error = errno;
    Discard(-1, aTempName);
    Fail(aFileName, ErrorText(error));
  }
  RunHook(TSafeSavePoint::sspSynced, aTempName);
  if (::rename(QFile::encodeName(aTempName).constData(), QFile::encodeName(aFileName).constData()) != 0) {
    const int error = errno;
    Discard(-1, aTempName);
    Fail(aFileName, ErrorText(error));
  }
  RunHook(TSafeSavePoint::sspRenamed, aTempName);
  SyncFolder(QFileInfo(aFileName).absolutePath());
}

}  // namespace

void SetSafeSaveHook(TSafeSaveHook aHook) {
  std::lock_guard<std::mutex> lock(gHookLock);
  gHook = std::move(aHook);
}

bool IsSafeSaveTempFile(const QString& aFileName) {
  return aFileName.contains(cTempMark) && aFileName.endsWith(QStringLiteral(".tmp"));
}

int RemoveStaleSafeSaveTemps(const QString& aFileName) {
  const QFileInfo info(aFileName);
  const QString prefix = info.fileName() + cTempMark;
  const QDir folder = info.absoluteDir();
  int removed = 0;
  for (const QString& name : folder.entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System)) {
    // Only the names CreateTempBeside makes: the mark, base-36 digits, ".tmp".
    const QStringView random = QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - 4);
    if (random.isEmpty() || random.size() > 10 ||
        !std::all_of(random.begin(), random.end(), [](QChar c) {
          return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        }))
      continue;
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // A save still writing it holds its lock.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(path.constData()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

// ---- TSafeFileStream --------------------------------------------------------

void TSafeFileStream::Flush() {
  if (fBuffer.isEmpty()) return;
  int error = 0;
  if (!WriteAll(fFd, fBuffer.constData(), fBuffer.size(), fBufferStart, error)) {
    fBuffer.clear();
    Fail(fFileName, ErrorText(error));
  }
  fFileSize = std::max(fFileSize, fBufferStart + int64_t(fBuffer.size()));
  // Emptied, its room kept for the next bytes.
  fBuffer.resize(0);
}

int64_t TSafeFileStream::Write(const void* aBuffer, int64_t aCount) {
  if (aCount <= 0) return 0;
  // Bytes that do not follow the pending ones, or do not fit beside them,
  // wait until those are written: the buffer never grows past its room
  // (growing it held the old room and the new one at once).
  if (!fBuffer.isEmpty() &&
      (fPosition != fBufferStart + fBuffer.size() || int64_t(fBuffer.size()) + aCount > cBufferSize))
    Flush();
  if (fBuffer.isEmpty()) fBufferStart = fPosition;
  if (aCount >= cBufferSize) {
    int error = 0;
    if (!WriteAll(fFd, static_cast<const char*>(aBuffer), aCount, fPosition, error)) Fail(fFileName, ErrorText(error));
    fPosition += aCount;
    fFileSize = std::max(fFileSize, fPosition);
    return aCount;
  }
  if (fBuffer.capacity() < cBufferSize) fBuffer.reserve(qsizetype(cBufferSize));
  fBuffer.append(static_cast<const char*>(aBuffer), qsizetype(aCount));
  fPosition += aCount;
  if (fBuffer.size() >= cBufferSize) Flush();
  return aCount;
}

int64_t TSafeFileStream::Read(void* aBuffer, int64_t aCount) {
  Flush();
  if (aCount <= 0) return 0;
  const ssize_t n = ::pread(fFd, aBuffer, size_t(aCount), off_t(fPosition));
  if (n <= 0) return 0;
  fPosition += n;
  return n;
}

int64_t TSafeFileStream::Seek(int64_t aOffset, TSeekOrigin aOrigin) {
  int64_t target = aOffset;
  if (aOrigin == TSeekOrigin::soCurrent) target = fPosition + aOffset;
  if (aOrigin == TSeekOrigin::soEnd) target = Size() + aOffset;
  fPosition = std::max<int64_t>(0, target);
  return fPosition;
}

int64_t TSafeFileStream::Size() { return std::max(fFileSize, fBufferStart + int64_t(fBuffer.size())); }

// ---- saving -----------------------------------------------------------------

// SaveFileSafely with the new file's mode taken from aModeOf.
void SaveFileSafelyWithModeOf(const QString& aFileName, const QString& aModeOf,
                              const std::function<void(TStream&)>& aWrite) {
  QString tempName;
  const int fd = CreateTempBeside(aFileName, tempName, aModeOf);
  if (fd < 0) Fail(aFileName, QStringLiteral("No temporary file could be made beside it: ") + ErrorText(errno));
  try {
    RunHook(TSafeSavePoint::sspCreated, tempName);
    TSafeFileStream stream(fd, aFileName);
    aWrite(stream);
    stream.Flush();
  } catch (...) {
    Discard(fd, tempName);
    throw;
  }
  Commit(fd, tempName, aFileName);
}

void SaveFileSafely(const QString& aFileName, const std::function<void(TStream&)>& aWrite) {
  SaveFileSafelyWithModeOf(aFileName, aFileName, aWrite);
}

void CopyFileSafely(const QString& aFrom, const QString& aTo, TCopyPermissions aPermissions) {
  const QByteArray from = QFile::encodeName(aFrom);
  // A hard link is a complete copy at once; the old target stays until the rename.
  QString tempName;
  const int probe = CreateTempBeside(aTo, tempName);
  if (probe < 0) Fail(aTo, QStringLiteral("No temporary file could be made beside it: ") + ErrorText(errno));
  ::close(probe);
  ::unlink(QFile::encodeName(tempName).constData());
  if (::link(from.constData(), QFile::encodeName(tempName).constData()) == 0) {
    if (::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(aTo).constData()) != 0) {
      const int error = errno;
      Discard(-1, tempName);
      Fail(aTo, ErrorText(error));
    }
    SyncFolder(QFileInfo(aTo).absolutePath());
    return;
  }
  const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Fail(aTo, ErrorText(errno));
  try {
    SaveFileSafelyWithModeOf(aTo, aPermissions == TCopyPermissions::cpSource ? aFrom : aTo, [&](TStream& aStream) {
      char buffer[65536];
      for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n == 0) break;
        if (n < 0) {
          if (errno == EINTR) continue;
          Fail(aTo, ErrorText(errno));
        }
        aStream.WriteBuffer(buffer, n);
      }
    });
  } catch (...) {
    ::close(in);
    throw;
  }
  ::close(in);
}

}  // namespace qm
