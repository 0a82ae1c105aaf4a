#pragma once
// The registry that numbers synchronisation objects (and could list threads
// and wait states). Every report is packed into a fixed 533-byte record and
// handed to a sink; the program's sink drops it, so the numbering is what the
// registry gives. Tests may install a sink to read the records.
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "foundation/threading.threadex.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.initializer.h"

namespace qm {

enum class TThreadInfoKind : uint8_t { tikThread = 0, tikObject = 1, tikWaitState = 2 };

constexpr int cThreadInfoRecordSize = 533;
using TThreadInfoRecord = std::array<uint8_t, cThreadInfoRecordSize>;

// Field offsets of the record (packed, little-endian).
constexpr int cThreadInfoKindOffset = 4;
constexpr int cThreadInfoIdOffset = 5;
constexpr int cThreadInfoObjectOffset = 9;
constexpr int cThreadInfoThreadIdOffset = 17;
constexpr int cThreadInfoNameOffset = 21;
constexpr int cThreadInfoExtraOffset = 277;

// A length-prefixed CP1252 text of at most 255 characters, as the record keeps it.
void WriteShortText(uint8_t* aTarget, const QString& aText);
QString ReadShortText(const uint8_t* aSource);

class TThreadExManagerInstance {
 public:
  TThreadExManagerInstance() = default;
  // The next object number; the first is 1, none is handed out twice.
  uint32_t NextObjectId() { return static_cast<uint32_t>(fLastObjectId.fetch_add(1) + 1); }

  int32_t fSessionid = 0;
  std::atomic<int32_t> fLastObjectId{0};
  std::mutex fCriticalSection;
  bool fRunning = true;
};

using TThreadInfoSink = std::function<void(const TThreadInfoRecord&)>;

class TThreadManager : public TSingleton<TThreadExManagerInstance> {
 public:
  static uint32_t RegisterObject(const void* aObject, const QString& aClassName, const QString& aName);
  // A thread of the run-time library: always recorded as "Runtime Thread".
  static void RegisterThread(const TSubThread* aThread, uint32_t aThreadId);
  // The calling thread under a name.
  static void RegisterThread(const QString& aName);
  static void RegisterThreadEx(const TThreadEx& aThread);
  static void SetWaitState(uint32_t aObjectId, TThreadExWaitState aThreadState, const void* aObject, bool aActive,
                           const QString& aState, int32_t aRefCount);

  // The program leaves it empty (records are dropped).
  static void SetSink(TThreadInfoSink aSink);

 private:
  static void Notify(const TThreadInfoRecord& aRecord);
};

// Registered at priority 1: frees the registry at shut-down.
void ThreadManagerInitializer(TInitializerEvent aEvent);
constexpr int32_t cThreadManagerPriority = 1;

}  // namespace qm
