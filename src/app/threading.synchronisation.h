#pragma once
// Mutexes that count the holds their owning thread took, refuse releases by a
// thread that does not own them, and (named) tell whether this process was
// the first to make them.
//
// TCustomMutex is an in-process recursive mutex with an owner thread.
// TNamedMutex adds the process-wide part: a lock file at a full path, held
// for the object's life, so FirstInstance answers whether no other process
// held that name. A lock file left by a process that died is taken over.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/utils.exceptions.h"

class QLockFile;

namespace qm {

QM_DECLARE_EXCEPTION(EThreadSynchronisationObjectException, Exception)
QM_DECLARE_EXCEPTION(EMutexException, EThreadSynchronisationObjectException)
QM_DECLARE_EXCEPTION(ENamedMutexException, EMutexException)

class TThreadSynchronisationObject : public TObjectEx {
  QM_OBJECTEX(TThreadSynchronisationObject, EThreadSynchronisationObjectException)

 public:
  // aClassName is the most derived class (for the registry's record).
  TThreadSynchronisationObject(const QString& aDebugName, const char* aClassName);
  int32_t DebugId() const { return fDebugId; }
  const QString& DebugName() const { return fDebugName; }

 protected:
  // Raises the object's own exception class with "<class>.<message>".
  [[noreturn]] virtual void RaiseObjectError(const QString& aMessage) const;

 private:
  int32_t fDebugId = 0;
  QString fDebugName;
};

class TCustomMutex : public TThreadSynchronisationObject {
  QM_OBJECTEX(TCustomMutex, EMutexException)

 public:
  explicit TCustomMutex(const QString& aDebugName, const char* aClassName = "TCustomMutex");
  // A mutex still held is reported (an error report with Destroy's text); it
  // never raises here.
  ~TCustomMutex() override;

  void Acquire();
  bool TryAcquire();
  void Release();
  bool Acquired() const { return fLockCount.load() > 0; }
  bool CallerAcquired();
  int32_t LockCount() const { return fLockCount.load(); }

  // Raises "Destroy: Mutex was not released! <count>" while held; the
  // destructor runs it and reports instead of raising.
  void Destroy();

 protected:
  [[noreturn]] void RaiseObjectError(const QString& aMessage) const override;

 private:
  bool Wait(bool aBlock);
  void ReleaseHold();

  std::atomic<int32_t> fLockCount{0};
  // The stand-in of the system mutex: owner and its recursive hold count.
  std::mutex fLock;
  std::condition_variable fFree;
  std::thread::id fOwner;
  int32_t fSystemHolds = 0;
  bool fDestroyed = false;
};

class TNamedMutex : public TCustomMutex {
  QM_OBJECTEX(TNamedMutex, ENamedMutexException)

 public:
  // aName is the full path of the lock file; its folder must exist.
  explicit TNamedMutex(const QString& aName);
  TNamedMutex(const QString& aName, const QString& aDebugName);
  ~TNamedMutex() override;

  bool FirstInstance() const { return fFirstInstance; }
  const QString& Name() const { return fName; }
  // Another process held the name when this one was made; tries again and
  // answers whether this process holds it now.
  bool TryTakeOver();

 protected:
  [[noreturn]] void RaiseObjectError(const QString& aMessage) const override;

 private:
  QString fName;
  std::unique_ptr<QLockFile> fLockFile;
  bool fFirstInstance = true;
};

}  // namespace qm
