/*
 * Keeps a process-wide, mutex-guarded list of threads with their names, states and blocked marks,
 * for text dumps and lookups. A thread is first added, then later reports find its entry by system
 * thread id, and reports for an unknown id are dropped. Entries are appended and stay after their
 * thread ends, so searches run from the newest backwards. Readers get copies, and the change hook
 * runs on the reporting thread once the lock is released.
 */
#include "foundation/threading.threadlist.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/utils.crashinfo.h"

namespace qm {

namespace {

// The section guards the vector and the entries in it. An append may move the entries, so a
// pointer to one is good only while the section is held.
struct TThreadRegistry {
  std::mutex section;
  std::vector<TThreadObject> threads;
};

// Never freed: worker threads may still report while the process ends, and the
// crash path reads the list without any lock.
TThreadRegistry& ThreadRegistry() {
  static TThreadRegistry* const registry = new TThreadRegistry;
  return *registry;
}

// Both atomics are declared ahead of the static registration object below, whose constructor
// already uses them.
std::atomic<TThreadList::TChangeHook> gChangeHook{nullptr};
std::atomic<uint32_t> gMainThreadId{0};

void Changed() {
  // The hook is loaded once, so the pointer tested is the pointer called even if another thread
  // replaces it in between. Call this without the section held: a hook that takes a snapshot would
  // otherwise lock the same mutex twice.
  if (TThreadList::TChangeHook hook = gChangeHook.load()) hook();
}

// Newest entry with that id, or nullptr; the caller holds the section.
TThreadObject* FindNewestById(TThreadRegistry& r, uint32_t aThreadId) {
  // The system can reuse the id of an ended thread, and the old entry is still listed, so a
  // forward search could update the wrong one.
  for (auto it = r.threads.rbegin(); it != r.threads.rend(); ++it)
    if (it->ThreadId == aThreadId) return &*it;
  return nullptr;
}

QString Stamp(TDateTime aTime) { return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss:zzz"), aTime); }

// The program's static initialization runs on the main thread: it registers
// that thread under the name crash reports show for it.
struct MainThreadRegistration {
  MainThreadRegistration() {
    gMainThreadId = GetCurrentThreadId();
    TThreadList::AddThread(nullptr, gMainThreadId.load(), QStringLiteral("Main"));
  }
} gMainThreadRegistration;

}  // namespace

QString ThreadExWaitStateName(TThreadExWaitState aState) {
  switch (aState) {
    case TThreadExWaitState::wsInitializing: return QStringLiteral("Initializing");
    case TThreadExWaitState::wsTerminating: return QStringLiteral("Terminating");
    case TThreadExWaitState::wsTerminated: return QStringLiteral("Terminated");
    case TThreadExWaitState::wsBlocked: return QStringLiteral("Blocked");
    case TThreadExWaitState::wsRunning: return QStringLiteral("Running");
    case TThreadExWaitState::wsSleeping: return QStringLiteral("Sleeping");
    case TThreadExWaitState::wsFinished: return QStringLiteral("Finished");
  }
  // Reached only for a value outside the listed states; the answer is then a null string.
  return QString();
}

// This is the kernel's thread id, not the pthread handle. It is never 0, so 0 can mean "not known
// yet" for the main thread and for a worker that has not started.
uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

// Pads to eight digits, in capitals: 48879 gives 0000BEEF.
QString ThreadIdHex(uint32_t aThreadId) {
  return QStringLiteral("%1").arg(aThreadId, 8, 16, QLatin1Char('0')).toUpper();
}

uint32_t MainThreadId() {
  const uint32_t id = gMainThreadId.load();
  return id;
}

bool IsMainThread() { return GetCurrentThreadId() == MainThreadId(); }

void TThreadList::AddThread(const void* aThread, uint32_t aThreadId, const QString& aThreadName) {
  // The crash name belongs to the calling thread, so it is set only when a thread registers
  // itself. This comes before the duplicate check, so a repeated registration still renames it.
  if (aThreadId == GetCurrentThreadId()) crashinfo::SetCurrentThreadName(aThreadName);
  TThreadRegistry& r = ThreadRegistry();
  {
    std::lock_guard<std::mutex> lock(r.section);
    if (aThread) {
      for (auto it = r.threads.rbegin(); it != r.threads.rend(); ++it)
        if (it->Thread == aThread) {
          // A live object keeps its single entry. A terminated one does not block the add, because
          // a new object may be allocated at the address of a destroyed one. Entries without an
          // object skip this check.
          if (it->ThreadState != TThreadExWaitState::wsTerminated) return;
          break;
        }
    }
    TThreadObject entry;
    entry.Thread = aThread;
    entry.ThreadId = aThreadId;
    entry.ThreadName = aThreadName;
    entry.LastStateChange = crashinfo::Now();
    entry.ThreadState = TThreadExWaitState::wsInitializing;
    r.threads.push_back(std::move(entry));
  }
  Changed();
}

void TThreadList::SetThreadState(uint32_t aThreadId, TThreadExWaitState aThreadState, const QString& aInfo) {
  TThreadRegistry& r = ThreadRegistry();
  {
    std::lock_guard<std::mutex> lock(r.section);
    TThreadObject* entry = FindNewestById(r, aThreadId);
    if (!entry) return;
    entry->ThreadState = aThreadState;
    // Text of its own, not shared with the caller's: the entry is replaced
    // on whichever thread changes its state next, and a buffer shared across
    // threads is freed by reference counts the thread checker cannot see.
    entry->ThreadStateInfo = QString(aInfo.constData(), aInfo.size());
    entry->LastStateChange = crashinfo::Now();
  }
  Changed();
}

// Marks only the calling thread. The blocked mark is separate from the thread state, so a worker
// waiting in Synchronize still shows as running.
void TThreadList::SetThreadWaitState(bool aBlocked, const QString& aInfo) {
  TThreadRegistry& r = ThreadRegistry();
  {
    std::lock_guard<std::mutex> lock(r.section);
    TThreadObject* entry = FindNewestById(r, GetCurrentThreadId());
    if (!entry) return;
    entry->ThreadBlocked = aBlocked;
    entry->ThreadBlockedInfo = aInfo;
    entry->LastBlockedChange = crashinfo::Now();
  }
  Changed();
}

std::optional<TThreadObject> TThreadList::GetCurrentThreadObject() {
  TThreadRegistry& r = ThreadRegistry();
  std::lock_guard<std::mutex> lock(r.section);
  if (TThreadObject* entry = FindNewestById(r, GetCurrentThreadId())) return *entry;
  return std::nullopt;
}

std::optional<TThreadObject> TThreadList::FindThread(const void* aThread) {
  TThreadRegistry& r = ThreadRegistry();
  std::lock_guard<std::mutex> lock(r.section);
  for (auto it = r.threads.rbegin(); it != r.threads.rend(); ++it)
    if (it->Thread == aThread) return *it;
  return std::nullopt;
}

void TThreadList::Output(QStringList& aStringList) {
  // Works on a copy, so formatting the lines does not hold up threads that report a change.
  for (const TThreadObject& t : Snapshot()) {
    QString line = ThreadIdHex(t.ThreadId) + QStringLiteral(" : ") + t.ThreadName + QStringLiteral(" - ") +
                   ThreadExWaitStateName(t.ThreadState) + QStringLiteral(" (since ") + Stamp(t.LastStateChange) +
                   QStringLiteral(") : ") + t.ThreadStateInfo;
    if (t.ThreadBlocked)
      line += QStringLiteral(" - Blocked (since ") + Stamp(t.LastBlockedChange) + QStringLiteral(") : ") +
              t.ThreadBlockedInfo;
    aStringList.append(line);
  }
}

QList<TThreadObject> TThreadList::Snapshot() {
  TThreadRegistry& r = ThreadRegistry();
  std::lock_guard<std::mutex> lock(r.section);
  return QList<TThreadObject>(r.threads.begin(), r.threads.end());
}

// Passing nullptr turns notification off. A change that has already loaded the old hook may still
// call it after this returns, so the old function must stay callable.
void TThreadList::SetChangeHook(TChangeHook aHook) { gChangeHook.store(aHook); }

}  // namespace qm
