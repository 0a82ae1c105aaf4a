/*
 * Provides a mutex that its owning thread can take again, and a named one that adds a lock file
 * shared between processes. Wait and ReleaseHold change the owner and the hold counts under one
 * lock, and the public calls are built on them. Release and CallerAcquired first take a probing
 * hold to learn whether the caller owns the mutex. TNamedMutex tries its lock file on construction
 * without waiting and gives it back on destruction.
 */
#include "app/threading.synchronisation.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include "app/threading.threadmanager.h"
#include "foundation/utils.exceptionhandler.h"

namespace qm {

TThreadSynchronisationObject::TThreadSynchronisationObject(const QString& aDebugName, const char* aClassName)
    : fDebugName(aDebugName) {
  fDebugId = static_cast<int32_t>(TThreadManager::RegisterObject(this, QString::fromLatin1(aClassName), aDebugName));
}

void TThreadSynchronisationObject::RaiseObjectError(const QString& aMessage) const {
  ClassRaiseErrorAs<EThreadSynchronisationObjectException>(GetClassName(), aMessage);
}

// ---- TCustomMutex -----------------------------------------------------------

TCustomMutex::TCustomMutex(const QString& aDebugName, const char* aClassName)
    : TThreadSynchronisationObject(aDebugName, aClassName) {}

TCustomMutex::~TCustomMutex() {
  // An exception must not leave a destructor, so the report of a mutex still held is stored
  // instead.
  try {
    Destroy();
  } catch (const std::exception& e) {
    TExceptionHandler::StoreException(QString::fromUtf8(e.what()));
  } catch (...) {
  }
}

void TCustomMutex::RaiseObjectError(const QString& aMessage) const {
  ClassRaiseErrorAs<EMutexException>(GetClassName(), aMessage);
}

void TCustomMutex::Destroy() {
  if (fDestroyed) return;
  const int32_t count = fLockCount.load();
  if (count > 0) {
    // Reported once: the holds are given up so the object can go.
    fDestroyed = true;
    RaiseObjectError(SafeFormat(QStringLiteral("Destroy: Mutex was not released! %d"), {count}));
  }
  fDestroyed = true;
}

bool TCustomMutex::Wait(bool aBlock) {
  std::unique_lock<std::mutex> lock(fLock);
  const std::thread::id me = std::this_thread::get_id();
  // The owner passes straight through and adds a hold; other threads wait or, without blocking,
  // get false.
  if (fSystemHolds > 0 && fOwner != me) {
    if (!aBlock) return false;
    // The condition is checked again after each wake, as another thread may have taken the mutex
    // first.
    fFree.wait(lock, [&] { return fSystemHolds == 0; });
  }
  fOwner = me;
  ++fSystemHolds;
  ++fLockCount;
  return true;
}

void TCustomMutex::ReleaseHold() {
  std::lock_guard<std::mutex> lock(fLock);
  --fLockCount;
  if (--fSystemHolds == 0) {
    fOwner = std::thread::id();
    fFree.notify_one();
  }
}

void TCustomMutex::Acquire() {
  if (!Wait(true)) RaiseObjectError(QStringLiteral("Aquire: Failed to aquire mutex"));
}

bool TCustomMutex::TryAcquire() { return Wait(false); }

void TCustomMutex::Release() {
  // The probe succeeds only for the owner or on a free mutex.
  if (!TryAcquire()) RaiseObjectError(QStringLiteral("Release: Thread not owning the mutex is trying to release it!"));
  // A count of 1 is the probe alone, so the mutex was free; that hold goes back before raising, or
  // the thread would stay owner. If the caller held it once, the count is 2 and the two releases
  // below bring it to 0.
  if (fLockCount.load() == 1) {
    ReleaseHold();
    RaiseObjectError(QStringLiteral("Release: Thread is trying to release an unlocked mutex!"));
  }
  ReleaseHold();  // the probe's hold
  ReleaseHold();  // the caller's
}

bool TCustomMutex::CallerAcquired() {
  if (!TryAcquire()) return false;
  const bool held = fLockCount.load() > 1;
  ReleaseHold();
  return held;
}

// ---- TNamedMutex ------------------------------------------------------------

TNamedMutex::TNamedMutex(const QString& aName) : TNamedMutex(aName, aName) {}

TNamedMutex::TNamedMutex(const QString& aName, const QString& aDebugName)
    : TCustomMutex(aDebugName, "TNamedMutex"), fName(aName) {
  const QFileInfo info(aName);
  // A relative path or a missing folder raises before the lock file is tried.
  if (!info.isAbsolute() || !info.dir().exists())
    RaiseObjectError(SafeFormat(QStringLiteral("Create: Failed to create mutex: %s"),
                                {QStringLiteral("no folder for \"%1\"").arg(aName)}));
  fLockFile = std::make_unique<QLockFile>(aName);
  // Only a living holder counts: the lock of a process that died is stale at once.
  fLockFile->setStaleLockTime(0);
  if (fLockFile->tryLock(0)) {
    fFirstInstance = true;
    return;
  }
  // LockFailedError means another holder, which is a normal outcome; other errors raise.
  if (fLockFile->error() != QLockFile::LockFailedError)
    RaiseObjectError(SafeFormat(QStringLiteral("Create: Failed to create mutex: %s"),
                                {QStringLiteral("cannot write \"%1\"").arg(aName)}));
  fFirstInstance = false;
}

TNamedMutex::~TNamedMutex() {
  if (fLockFile && fLockFile->isLocked()) fLockFile->unlock();
}

// May be called repeatedly; fFirstInstance keeps what the constructor found, even after a later
// take-over.
bool TNamedMutex::TryTakeOver() {
  if (fLockFile->isLocked()) return true;
  return fLockFile->tryLock(0);
}

void TNamedMutex::RaiseObjectError(const QString& aMessage) const {
  ClassRaiseErrorAs<ENamedMutexException>(GetClassName(), aMessage);
}

}  // namespace qm
