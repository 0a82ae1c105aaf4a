#pragma once
// The process-wide list of the program's threads and their states. The error
// report prints it; entries are never removed, so a report also shows the
// threads that already ended.
#include <QString>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "foundation/utils.format.h"

namespace qm {

enum class TThreadExWaitState : uint8_t {
  wsInitializing,
  wsTerminating,
  wsTerminated,
  wsBlocked,
  wsRunning,
  wsSleeping,
  wsFinished
};

// "Initializing", "Terminating", ... as printed in the thread list.
QString ThreadExWaitStateName(TThreadExWaitState aState);

// The operating-system id of the calling thread (the kernel's thread id).
uint32_t GetCurrentThreadId();
// A thread id as eight upper-case hex digits, as the thread list prints it.
QString ThreadIdHex(uint32_t aThreadId);
// The id of the thread that ran the program's static initialization.
uint32_t MainThreadId();
bool IsMainThread();

// One registered thread (a copy: the list itself stays behind its lock).
struct TThreadObject {
  const void* Thread = nullptr;  // the thread object; nullptr for the main thread
  uint32_t ThreadId = 0;
  QString ThreadName;
  TDateTime LastStateChange = 0;
  TDateTime LastBlockedChange = 0;
  TThreadExWaitState ThreadState = TThreadExWaitState::wsInitializing;
  QString ThreadStateInfo;
  bool ThreadBlocked = false;
  QString ThreadBlockedInfo;
};

// Class-level access to the one list; every operation is safe from any thread.
class TThreadList {
 public:
  TThreadList() = delete;

  // Adds an entry in state wsInitializing, unless the same thread object
  // already has an entry that is not wsTerminated.
  static void AddThread(const void* aThread, uint32_t aThreadId, const QString& aThreadName);
  // On the newest entry with that id.
  static void SetThreadState(uint32_t aThreadId, TThreadExWaitState aThreadState, const QString& aInfo);
  // On the newest entry of the calling thread.
  static void SetThreadWaitState(bool aBlocked, const QString& aInfo);
  static std::optional<TThreadObject> GetCurrentThreadObject();
  static std::optional<TThreadObject> FindThread(const void* aThread);
  // One line per entry, oldest first:
  // "0000ABCD : name - Running (since 2024-01-02 03:04:05:678) : info[ - Blocked (since ...) : info]".
  static void Output(QStringList& aStringList);
  static QList<TThreadObject> Snapshot();

  // Called after every change, outside the list's lock (the error handler
  // keeps its crash-time copy of the list up to date through it).
  using TChangeHook = void (*)();
  static void SetChangeHook(TChangeHook aHook);
};

}  // namespace qm
