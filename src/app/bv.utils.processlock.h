#pragma once
// A lock between processes (of this program or of the maker's others) on a
// lock file: whoever holds it may work on what it guards, the others are
// refused at once. The lock itself is a QLockFile beside the description
// file, so a holder that died leaves a lock the next TryLock takes over, and
// no file is deleted while another process may hold it. The description file
// (LockFilePath) tells a person who holds the lock: one compact JSON object
// with "pid", "owner" and "started_utc", non-ASCII as \u escapes.
#include <QString>

#include <memory>

#include "foundation/ravl.system.h"

class QLockFile;

namespace qm {

class IProcessLock {
 public:
  virtual ~IProcessLock() = default;
  virtual bool TryLock() = 0;
  virtual void Unlock() = 0;
  virtual bool IsLocked() const = 0;
  virtual QString LockFilePath() const = 0;
};

class TFileProcessLock : public IProcessLock {
 public:
  TFileProcessLock(const QString& ABaseFolder, const QString& ALockName, const QString& AOwnerName);
  ~TFileProcessLock() override;

  // True at once when already held. Creates the base folder (raises
  // EInOutError when that fails); false when another holder has the lock.
  bool TryLock() override;
  // Gives the lock up and removes the description; nothing when not held.
  void Unlock() override;
  bool IsLocked() const override { return FLocked; }
  QString LockFilePath() const override;
  // The QLockFile that decides who holds the lock.
  QString GuardFilePath() const { return LockFilePath() + QStringLiteral(".guard"); }

  // The description for a holder: {"pid":..,"owner":..,"started_utc":..}.
  static QByteArray DescriptionJson(qint64 aPid, const QString& aOwner, const QString& aStartedUtc);
  // Now, local time in ISO 8601 with milliseconds and the offset from UTC.
  static QString LocalTimeStamp();

 private:
  QString FOwnerName;
  QString FBaseFolder;
  QString FLockName;
  std::unique_ptr<QLockFile> FGuard;
  bool FLocked = false;
};

// JSON text of a string: quoted, with ", \ and characters below 32 or above
// 127 escaped (\u and four hexadecimal digits).
QByteArray JsonAsciiString(const QString& aText);

}  // namespace qm
