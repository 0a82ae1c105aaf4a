#pragma once
// The logging facade behind every TObjectEx's class-level log hooks. It is
// mostly quiet: tag registration works (and starts the log client thread),
// LogFatal writes an error report, and every other message has no effect. No
// record is sent to the log server; the record format stays fixed in
// debug.logging.pipes.types.h.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/debug.logging.pipes.client.h"
#include "foundation/debug.logging.pipes.types.h"
#include "foundation/threading.threadex.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.initializer.h"

namespace qm {

// Fixed tag ids; tags registered at run time get their index + 1000.
enum : int32_t {
  cLogTagInfo = 0,
  cLogTagFontIssue = 100,
  cLogTagPerformance = 200,
  cLogTagGarbage = 210,
  cLogTagThread = 300,
  cLogTagSQLite = 400,
  cLogTagProgress = 500,
  cLogTagConsole = 600,
  cLogTagObject = 700,
  cLogTagOrder = 800,
  cLogTagClassLibrary = 1234,
  cLogTagCommunication = 2500,
  cLogTagImportant = 2900,
  cLogTagWarning = 6666,
  cLogTagFatal = 8877,
  cLogTagError = 9999
};
constexpr int32_t cFirstRegisteredLogTag = 1000;

// The log client: a thread that owns the record queue and the pipe client.
class TLogClient {
 public:
  TLogClient();
  ~TLogClient();
  TLogClient(const TLogClient&) = delete;
  TLogClient& operator=(const TLogClient&) = delete;

  // The id of a tag name (letter case ignored), registering it when new.
  int32_t LogRegTag(const QString& aName);
  QStringList RegisteredTags() const;

  // No effect in this program.
  void LogString(const QString&, int32_t = cLogTagInfo) {}
  void LogAlert(const QString&) {}
  void LogCommand(const QString&, int32_t) {}
  void TouchCounter(const QString&) {}
  void ReleaseCounter(const QString&) {}
  void WatchValue(const QString&, const QString&) {}

  bool Active() const { return fActive.load(); }
  void SetActive(bool aValue);
  bool Instant() const { return fInstant.load(); }
  void SetInstant(bool aValue) { fInstant.store(aValue); }

  int64_t GetTimeStamp() const;
  int64_t Frequency() const { return fFrequency; }
  int QueuedMessages() const;

 private:
  void Run();
  void SendStartupInfo();
  void FlushMessages();
  void SendLogMessage(TNamedPipeObject& aMessage);
  void ClearMessages();
  void LogThreads();
  // Where a connection signature would come from; nothing connects here.
  void Connect() {}
  void Disconnect() {}

  TPipeClient fPipeClient;
  mutable std::mutex fCriticalSection;
  TThreadEvent fEventObject{false, false};
  TNamedPipeObjectList fLogMessages;
  int64_t fStart = 0;
  int64_t fFrequency = 1000;
  bool fIsHighResolution = false;
  std::atomic<uint32_t> fLogSignature{0};
  std::atomic<bool> fActive{false};
  std::atomic<bool> fInstant{false};
  mutable std::mutex fTagLock;
  QStringList fRegLogTags;
  std::atomic<bool> fTerminated{false};
  int fOwnerPid = 0;
  std::thread fThread;
};

// The class-level facade over the one log client.
class TLogCollector : public TSingleton<TLogClient> {
 public:
  static int32_t RegLogTag(const QString& aName);
  // Writes an error report with the text.
  static void LogFatal(const QString& aText);
  static void LogFatal(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
  static void LogError(const QString& aText);
  static void LogError(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
  static void LogWarning(const QString&) {}
  static void LogWarning(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
  static void CleanUp();

  // No effect in this program.
  static void LogString(const QString&) {}
  static void LogString(const QString&, int32_t) {}
  static void LogCommand(const QString&, int32_t) {}
  static void LogAlert(const QString&) {}
  static void LogAlert(const QString&, std::initializer_list<TFormatArg>) {}
  static void TouchCounter(const QString&) {}
  static void TouchCounter(const QString&, std::initializer_list<TFormatArg>) {}
  static void ReleaseCounter(const QString&) {}
  static void ReleaseCounter(const QString&, std::initializer_list<TFormatArg>) {}
  static void WatchValue(const QString&, const QString&) {}
  static void WatchValue(const QString&, int64_t) {}
  static void WatchValue(const QString&, const QString&, std::initializer_list<TFormatArg>) {}
};

// Registered at priority 0: frees the log client at shut-down.
void LoggingInitializer(TInitializerEvent aEvent);

}  // namespace qm
