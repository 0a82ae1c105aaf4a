/*
 * Holds a lock between processes through a QLockFile and describes the holder in a second file as
 * JSON. TryLock takes the guard first and then writes the description; Unlock goes the other way
 * round. JsonAsciiString escapes the description's strings and also serves the JSON code of the
 * HTTP client.
 */
#include "app/bv.utils.processlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <cstdlib>

namespace qm {

QByteArray JsonAsciiString(const QString& aText) {
  QByteArray out;
  out.reserve(aText.size() + 2);
  out.append('"');
  for (const QChar c : aText) {
    const ushort u = c.unicode();
    if (u == '"' || u == '\\') {
      out.append('\\');
      out.append(static_cast<char>(u));
    } else if (u < 32 || u > 127) {
      out.append(QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0')).toLatin1());
    } else {
      out.append(static_cast<char>(u));
    }
  }
  out.append('"');
  return out;
}

TFileProcessLock::TFileProcessLock(const QString& ABaseFolder, const QString& ALockName, const QString& AOwnerName)
    : FOwnerName(AOwnerName), FBaseFolder(ABaseFolder), FLockName(ALockName) {}

TFileProcessLock::~TFileProcessLock() {
  // LockFilePath can raise, and an exception leaving a destructor would end the program.
  try {
    Unlock();
  } catch (...) {
  }
}

QString TFileProcessLock::LockFilePath() const {
  if (FLockName.isEmpty() || FLockName.contains(QLatin1Char('/')) || FLockName.contains(QChar(0)) ||
      FLockName == QLatin1String(".") || FLockName == QLatin1String(".."))
    throw EArgumentException(QStringLiteral("Illegal characters in path \"%1\"").arg(FLockName));
  return QDir(FBaseFolder).filePath(FLockName);
}

QString TFileProcessLock::LocalTimeStamp() {
  const QDateTime now = QDateTime::currentDateTime();
  const int offset = now.offsetFromUtc();
  // The sign is written separately, so the minutes come from the absolute offset: -12600 seconds
  // gives 210 minutes and the text "-03:30".
  const int minutes = std::abs(offset) / 60;
  return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
         QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray TFileProcessLock::DescriptionJson(qint64 aPid, const QString& aOwner, const QString& aStartedUtc) {
  return "{\"pid\":" + QByteArray::number(aPid) + ",\"owner\":" + JsonAsciiString(aOwner) +
         ",\"started_utc\":" + JsonAsciiString(aStartedUtc) + "}";
}

bool TFileProcessLock::TryLock() {
  if (FLocked) return true;
  // Built first, so an illegal lock name raises before a folder is made.
  const QString path = LockFilePath();
  if (!QDir().mkpath(FBaseFolder))
    throw EInOutError(QStringLiteral("Cannot create the folder \"%1\"").arg(FBaseFolder));
  auto guard = std::make_unique<QLockFile>(GuardFilePath());
  guard->setStaleLockTime(0);  // only a living holder counts
  // Zero means no waiting. On failure the local guard is destroyed and the object's fields stay as
  // they were.
  if (!guard->tryLock(0)) return false;
  FGuard = std::move(guard);
  FLocked = true;
  // The description is only for people: a failure to write it changes nothing.
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write(DescriptionJson(QCoreApplication::applicationPid(), FOwnerName, LocalTimeStamp()));
  return true;
}

void TFileProcessLock::Unlock() {
  if (!FLocked) return;
  // The description goes while the lock is still held, so it never removes
  // the next holder's.
  QFile::remove(LockFilePath());
  FGuard->unlock();
  FGuard.reset();
  FLocked = false;
}

}  // namespace qm
