/*
 * Packs each report on an object, a thread or a wait state into a zero-filled record and passes it
 * to the installed sink on the calling thread. The public reporting calls fill the fields that
 * apply and leave the others zero, then all go through Notify. The sink is process-wide state
 * behind its own mutex, while object numbers come from the singleton instance. That instance is
 * released by the unit initialiser at shut-down.
 */
#include "app/threading.threadmanager.h"

#include <cstring>

#include "foundation/utils.ansi.h"

namespace qm {

namespace {

// The lock and the sink are function-local statics, made on first call, so code that runs during
// static initialisation can already report or install a sink.
std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

TThreadInfoSink& Sink() {
  static TThreadInfoSink sink;
  return sink;
}

template <class T>
void Put(TThreadInfoRecord& aRecord, int aOffset, T aValue) {
  // Writes the lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02
  // 01. Byte-wise writing also avoids unaligned access, as the offsets are packed.
  for (size_t i = 0; i < sizeof(T); ++i)
    aRecord[static_cast<size_t>(aOffset) + i] = static_cast<uint8_t>(static_cast<uint64_t>(aValue) >> (8 * i));
}

uint64_t Reference(const void* aObject) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(aObject)); }

const bool cThreadManagerRegistered = RegisterUnitInitializer(&ThreadManagerInitializer);

}  // namespace

void WriteShortText(uint8_t* aTarget, const QString& aText) {
  // The cut to 255 characters keeps the length within its one-byte prefix. A text slot is thus 256
  // bytes: the name fills 21 to 276, and the extra text 277 to 532, the record's last byte.
  const QByteArray bytes = StringToAnsi(aText.left(255));
  aTarget[0] = static_cast<uint8_t>(bytes.size());
  std::memcpy(aTarget + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString ReadShortText(const uint8_t* aSource) {
  return AnsiToString(reinterpret_cast<const char*>(aSource + 1), aSource[0]);
}

void TThreadManager::SetSink(TThreadInfoSink aSink) {
  std::lock_guard<std::mutex> lock(SinkLock());
  Sink() = std::move(aSink);
}

void TThreadManager::Notify(const TThreadInfoRecord& aRecord) {
  TThreadInfoSink sink;
  {
    std::lock_guard<std::mutex> lock(SinkLock());
    // The sink is copied under the lock but called after it is released, so a sink may itself call
    // SetSink or cause another report without deadlocking. A sink replaced meanwhile can still
    // receive this record.
    sink = Sink();
  }
  if (sink) sink(aRecord);
}

uint32_t TThreadManager::RegisterObject(const void* aObject, const QString& aClassName, const QString& aName) {
  TThreadInfoRecord record{};
  record[cThreadInfoKindOffset] = static_cast<uint8_t>(TThreadInfoKind::tikObject);
  // The number is taken and returned even when no sink is installed, so numbering doesn't depend
  // on anyone listening.
  const uint32_t id = Instance().NextObjectId();
  Put(record, cThreadInfoIdOffset, id);
  Put(record, cThreadInfoObjectOffset, Reference(aObject));
  WriteShortText(record.data() + cThreadInfoNameOffset, aName);
  WriteShortText(record.data() + cThreadInfoExtraOffset, aClassName);
  Notify(record);
  return id;
}

void TThreadManager::RegisterThread(const TSubThread* aThread, uint32_t aThreadId) {
  Instance();
  TThreadInfoRecord record{};
  record[cThreadInfoKindOffset] = static_cast<uint8_t>(TThreadInfoKind::tikThread);
  Put(record, cThreadInfoObjectOffset, Reference(aThread));
  Put(record, cThreadInfoThreadIdOffset, aThreadId);
  WriteShortText(record.data() + cThreadInfoNameOffset, QStringLiteral("Runtime Thread"));
  Notify(record);
}

void TThreadManager::RegisterThread(const QString& aName) {
  Instance();
  TThreadInfoRecord record{};
  record[cThreadInfoKindOffset] = static_cast<uint8_t>(TThreadInfoKind::tikThread);
  Put(record, cThreadInfoThreadIdOffset, GetCurrentThreadId());
  WriteShortText(record.data() + cThreadInfoNameOffset, aName);
  Notify(record);
}

void TThreadManager::RegisterThreadEx(const TThreadEx& aThread) {
  Instance();
  TThreadInfoRecord record{};
  record[cThreadInfoKindOffset] = static_cast<uint8_t>(TThreadInfoKind::tikThread);
  Put(record, cThreadInfoObjectOffset, Reference(&aThread));
  Put(record, cThreadInfoThreadIdOffset, aThread.ThreadId());
  WriteShortText(record.data() + cThreadInfoNameOffset, aThread.Name());
  Notify(record);
}

void TThreadManager::SetWaitState(uint32_t aObjectId, TThreadExWaitState aThreadState, const void* aObject,
                                  bool aActive, const QString& aState, int32_t aRefCount) {
  Instance();
  TThreadInfoRecord record{};
  record[cThreadInfoKindOffset] = static_cast<uint8_t>(TThreadInfoKind::tikWaitState);
  Put(record, cThreadInfoIdOffset, aObjectId);
  Put(record, cThreadInfoObjectOffset, Reference(aObject));
  Put(record, cThreadInfoThreadIdOffset, GetCurrentThreadId());
  WriteShortText(record.data() + cThreadInfoNameOffset, aState);
  // The area that holds the class name in an object record is binary here: state at 277, active
  // flag at 278, count at 279 to 282. A reader must look at the kind byte before decoding it.
  record[cThreadInfoExtraOffset] = static_cast<uint8_t>(aThreadState);
  record[cThreadInfoExtraOffset + 1] = aActive ? 1 : 0;
  Put(record, cThreadInfoExtraOffset + 2, static_cast<uint32_t>(aRefCount));
  Notify(record);
}

void ThreadManagerInitializer(TInitializerEvent aEvent) {
  switch (aEvent) {
    case TInitializerEvent::ieRegister:
      TUnitInitializer::Register(&ThreadManagerInitializer, cThreadManagerPriority);
      break;
    case TInitializerEvent::ieInitialize:
      break;  // made on first use
    case TInitializerEvent::ieFinalize:
      TThreadManager::FreeInstance();
      break;
  }
  (void)cThreadManagerRegistered;
}

}  // namespace qm
