/*
 * Runs one log client on its own thread and hands out numeric ids for tag names. A static
 * initializer installs the tag hook, and the client's constructor starts the thread. The thread
 * sleeps on an event, swaps out the queued records and offers them to the pipe client. The queue
 * and the tag list have separate mutexes, and the flags are atomics. Finalization frees the
 * client, which wakes the thread for a last flush and joins it.
 */
#include "foundation/debug.logging.h"

#include <QCoreApplication>

#include <time.h>
#include <unistd.h>

#include <vector>

#include "foundation/ravl.system.h"
#include "foundation/utils.exceptionhandler.h"

namespace qm {

namespace {

struct TFixedTag {
  const char* name;
  int32_t id;
};

const TFixedTag cFixedTags[] = {
    {"Info", cLogTagInfo},           {"FontIssue", cLogTagFontIssue},
    {"Performance", cLogTagPerformance}, {"Garbage", cLogTagGarbage},
    {"Thread", cLogTagThread},       {"SQLite", cLogTagSQLite},
    {"Progress", cLogTagProgress},   {"Console", cLogTagConsole},
    {"Object", cLogTagObject},       {"Order", cLogTagOrder},
    {"", cLogTagClassLibrary},       {"Communication", cLogTagCommunication},
    {"Important", cLogTagImportant}, {"Warning", cLogTagWarning},
    {"Fatal", cLogTagFatal},         {"Error", cLogTagError},
};

// Every TObjectEx class registers its tag here once the facade is linked in.
// Late registrations at shut-down get no tag instead of an exception.
int32_t CollectorRegLogTag(const QString& aName) {
  try {
    return TLogCollector::RegLogTag(aName);
  } catch (...) {
    return 0;
  }
}

// The lambda runs for its side effects during static initialization: it sets the hook first, then
// enters the unit initializer that later frees the client.
const bool gLoggingRegistered = [] {
  SetRegLogTagHook(&CollectorRegLogTag);
  return RegisterUnitInitializer(&LoggingInitializer);
}();

}  // namespace

// ---------------------------------------------------------------------------
// TLogClient

TLogClient::TLogClient() : fPipeClient(QString(), QStringLiteral("BV_LogServer_1")) {
  timespec resolution{};
  fIsHighResolution = clock_getres(CLOCK_MONOTONIC, &resolution) == 0;
  fFrequency = fIsHighResolution ? 1000000000 : 1000;
  fStart = GetTimeStamp();
  fActive.store(true);
  LogString(QStringLiteral("TLogClient Created"), cLogTagThread);
  fOwnerPid = static_cast<int>(::getpid());
  // Started last, because Run uses the queue, the event and the flags at once and must find them
  // set up.
  fThread = std::thread([this] { Run(); });
}

TLogClient::~TLogClient() {
  if (static_cast<int>(::getpid()) != fOwnerPid) {
    // A forked child: the log thread was not copied into it.
    static std::vector<std::thread>* const orphans = new std::vector<std::thread>;
    // Joining would wait for a thread this process does not have, and destroying a joinable
    // std::thread calls std::terminate. Moving the handle into a vector that is never deleted
    // avoids both.
    orphans->push_back(std::move(fThread));
    return;
  }
  LogString(QStringLiteral("TLogClient Gotta go now..."), cLogTagThread);
  LogThreads();
  // Set before the event: in the other order the thread could wake, still read false and wait
  // again, and join() would never return.
  fTerminated.store(true);
  fEventObject.SetEvent();
  if (fThread.joinable()) fThread.join();
  fActive.store(false);
}

// At 5 s and 250000000 ns the first branch gives 5250000000 and the coarse one 5250. The monotonic
// clock has no calendar origin, so a stamp has meaning only against another of the same unit.
int64_t TLogClient::GetTimeStamp() const {
  timespec now{};
  if (fIsHighResolution && clock_gettime(CLOCK_MONOTONIC, &now) == 0)
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Search and append share one lock, so two threads registering the same new name get one id. In an
// empty list "Foo" gets 1000 and "Bar" 1001, and a later "foo" gets 1000 again. Ids are list
// positions, so entries must not be removed or reordered.
int32_t TLogClient::LogRegTag(const QString& aName) {
  int32_t id = 0;
  {
    std::lock_guard<std::mutex> lock(fTagLock);
    for (int i = 0; i < fRegLogTags.size(); ++i)
      if (fRegLogTags[i].compare(aName, Qt::CaseInsensitive) == 0) return cFirstRegisteredLogTag + i;
    fRegLogTags.append(aName);
    id = cFirstRegisteredLogTag + static_cast<int32_t>(fRegLogTags.size()) - 1;
  }
  TLogCollector::LogCommand(SafeFormat(QStringLiteral("Tag=%d:%s"), {id, aName}), cLogTagInfo);
  return id;
}

QStringList TLogClient::RegisteredTags() const {
  std::lock_guard<std::mutex> lock(fTagLock);
  return fRegLogTags;
}

void TLogClient::SetActive(bool aValue) {
  fActive.store(aValue);
  if (!aValue) ClearMessages();
  LogString(QStringLiteral("Set TLogClient.Active to ") + QString::number(aValue ? -1 : 0));
}

int TLogClient::QueuedMessages() const {
  std::lock_guard<std::mutex> lock(fCriticalSection);
  return static_cast<int>(fLogMessages.size());
}

void TLogClient::ClearMessages() {
  std::lock_guard<std::mutex> lock(fCriticalSection);
  fLogMessages.clear();
}

void TLogClient::Run() {
  try {
    NameCurrentThread(QStringLiteral("TLogClient"));
    SendStartupInfo();
    FlushMessages();
    // Each wake flushes before it tests fTerminated, so records queued ahead of shut-down are
    // still handled. The surrounding catch matters because an exception leaving a thread function
    // terminates the process.
    for (;;) {
      fEventObject.WaitFor(cWaitInfinite);
      FlushMessages();
      if (fTerminated.load()) {
        Disconnect();
        break;
      }
    }
  } catch (...) {
    // An error ends the log thread quietly.
  }
}

void TLogClient::SendStartupInfo() {
  for (const TFixedTag& tag : cFixedTags)
    LogCommand(SafeFormat(QStringLiteral("Tag=%d:Info"), {tag.id}), cLogTagInfo);
  const QString title = QCoreApplication::instance() ? QCoreApplication::applicationName() : TSystemUtils::AppName();
  LogString(SafeFormat(QStringLiteral("Started %s at %s"),
                       {title, FormatDateTime(QStringLiteral("dddd, mmmm d, yyyy, \"at\" hh:mm AM/PM"),
                                              NowDateTime())}));
  LogString(TSystemUtils::AppFileName());
  LogString(TSystemUtils::AppName());
  LogString(SafeFormat(QStringLiteral("Version %s"), {TSystemUtils::AppVersion()}));
}

void TLogClient::FlushMessages() {
  TNamedPipeObjectList batch;
  {
    std::lock_guard<std::mutex> lock(fCriticalSection);
    // The swap empties the shared queue and makes batch the owner, so the records are freed on
    // return whether sent or not.
    batch.swap(fLogMessages);
  }
  // Sent outside the lock, so producers never wait for the pipe.
  for (const std::unique_ptr<TNamedPipeObject>& message : batch) SendLogMessage(*message);
}

void TLogClient::SendLogMessage(TNamedPipeObject& aMessage) {
  // A signature of 0 means no connection. Connect() has an empty body, so the value stays 0 and
  // the record is dropped before it reaches the pipe.
  if (fLogSignature.load() == 0) Connect();
  const uint32_t signature = fLogSignature.load();
  if (signature == 0) return;
  aMessage.ConnectID = signature;
  fPipeClient.SendMessage(aMessage);
}

void TLogClient::LogThreads() {
  QStringList lines;
  TThreadList::Output(lines);
  for (const QString& line : lines) LogString(line, cLogTagThread);
}

// ---------------------------------------------------------------------------
// TLogCollector

int32_t TLogCollector::RegLogTag(const QString& aName) { return Instance().LogRegTag(aName); }

void TLogCollector::LogFatal(const QString& aText) { TExceptionHandler::StoreException(aText); }

void TLogCollector::LogFatal(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  LogFatal(SafeFormat(aFormat, aArgs));
}

void TLogCollector::LogError(const QString& aText) { LogString(aText, cLogTagError); }

void TLogCollector::LogError(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  LogString(SafeFormat(aFormat, aArgs), cLogTagError);
}

void TLogCollector::LogWarning(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  LogString(SafeFormat(aFormat, aArgs), cLogTagWarning);
}

void TLogCollector::CleanUp() { LogCommand(QStringLiteral("CleanUp"), cLogTagInfo); }

void LoggingInitializer(TInitializerEvent aEvent) {
  switch (aEvent) {
    case TInitializerEvent::ieRegister:
      TUnitInitializer::Register(&LoggingInitializer, 0);
      break;
    case TInitializerEvent::ieInitialize:
      break;  // the client starts with the first tag registration
    case TInitializerEvent::ieFinalize:
      // Destroying the client joins the log thread, so this can block until the last flush is
      // done.
      TLogCollector::FreeInstance();
      break;
  }
}

}  // namespace qm
