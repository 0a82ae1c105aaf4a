/*
 * Keeps the program's infos, trail, locks and track items and writes them with system data into
 * error report files, along two paths. WriteReport renders a full report under the state's lock,
 * for stored and unhandled exceptions. The fatal-signal path can't lock or allocate, so it joins
 * text rendered beforehand with values it works out itself. For that, changes to the recorded
 * lists end in RefreshCrashCopy, which renders the changing sections anew. This starts with
 * InstallExceptionHooks, which fills the buffers before it sets the signal handlers.
 */
#include "foundation/utils.exceptionhandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QStorageInfo>
#include <QSysInfo>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/ravl.system.h"
#include "foundation/threading.threadlist.h"
#include "foundation/utils.common.h"
#include "foundation/utils.crashinfo.h"
#include "platform/folders.h"

namespace qm {

namespace {

const QString cCrLf = QStringLiteral("\r\n");

// One line of the Info section. fCounter counts the stores under the name; from the second on, the
// line also shows the count and the time of the last one.
struct TInfoObject {
  QString fName;
  QString fValue;
  TDateTime fCreated = 0;
  TDateTime fModified = 0;
  uint32_t fCounter = 1;
};

struct TTrailItem {
  QString fCategory;
  QString fLabel;
  QString fContext;
  TDateTime fTimestamp = 0;
  uint32_t fThreadId = 0;
};

// A lock taken by BeginDBLock. EndDBLock only marks it, so a report written shortly after still
// shows it as just released.
struct TDBLockItem {
  QString fName;
  uint32_t fThreadId = 0;
  TDateTime fCreated = 0;
  TDateTime fDeleted = 0;
  bool fMarkedForDeletion = false;
  TDateTime fDeleteAfter = 0;
  bool fFullAccess = false;
  bool CanBeDeleted(TDateTime aNow) const { return fMarkedForDeletion && aNow > fDeleteAfter; }
};

// TDateTime counts in days, and a day has 86400000 milliseconds.
constexpr TDateTime cOneMillisecond = 1.0 / 86400000.0;

// The lock guards the lists and lastReport; the atomics are read without it, errorCount even by
// the signal handler. It is recursive because WriteReport holds it while section hooks run, and a
// hook that stores an info takes it again on the same thread.
struct TState {
  std::recursive_mutex lock;
  std::vector<TInfoObject> infos;
  std::deque<TTrailItem> trail;
  std::vector<TDBLockItem> locks;
  std::vector<std::shared_ptr<TTrackItem>> tracks;
  std::atomic<int> errorCount{0};
  TDateTime startTime = 0;
  std::atomic<TDateTime> buildTime{0};  // a test or packager may set it while reports are written
  QString lastReport;
  std::atomic<bool> dateGuardEnabled{true};
  std::atomic<bool> suppressMessages{false};
  std::atomic<bool> hooksInstalled{false};
  std::atomic<TExceptionHandler::TSectionHook> monitorsHook{nullptr};
  std::atomic<TExceptionHandler::TSectionHook> activeFormHook{nullptr};
  std::atomic<TExceptionHandler::TErrorBoxHook> errorBoxHook{nullptr};
  std::atomic<int> shownBoxes{0};
  std::terminate_handler previousTerminate = nullptr;

  TState() {
    startTime = crashinfo::Now();
    // Whole seconds, as the program file's time stamp has.
    buildTime = TSystemUtils::LinkerTimestamp();
  }
};

// Never freed: reports may still be written while the process ends.
TState& S() {
  // gStateCreated makes the first call during static initialization, so a later call from the
  // signal handler finds the object built and allocates nothing.
  static TState* const state = new TState;
  return *state;
}

// The start time is taken while the program is statically initialised.
const bool gStateCreated = (S(), true);

// aWidth is a minimum: Hex(0x1A2B, 8) gives "00001A2B", and a longer number keeps all its digits.
QString Hex(uint64_t aValue, int aWidth) {
  return QStringLiteral("%1").arg(aValue, aWidth, 16, QLatin1Char('0')).toUpper();
}

QString Stamp(const char* aPattern, TDateTime aTime) { return FormatDateTime(QString::fromLatin1(aPattern), aTime); }

// True when the program was started more than 100 days after its build: built on day 1000 and
// started on day 1100.5, it writes no reports. The start time is compared, not the present, so a
// long run does not stop reporting midway. The environment variable set to "1" overrides
// everything else.
bool DateGuardBlocks() {
  TState& s = S();
  if (qEnvironmentVariable("QUILLMARK_NO_REPORT_DATE_GUARD") == QLatin1String("1")) return false;
  if (!s.dateGuardEnabled.load()) return false;
  return s.startTime > s.buildTime.load() + 100.0;
}

void AppendMultiline(QStringList& aLines, const QString& aText) {
  QString text = aText;
  // CR LF has to go first; replacing single CRs before it would turn each pair into two line
  // breaks. JoinLines later gives every line CR LF.
  text.replace(cCrLf, QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  aLines.append(text.split(QLatin1Char('\n')));
}

// Linux gives the id of the tracing process in this line, 0 when there is none.
// RawDebuggerAttached does the same for the signal handler, without Qt.
bool DebuggerAttached() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("TracerPid:")) return line.mid(10).trimmed().toInt() != 0;
  return false;
}

// --- sections ---------------------------------------------------------------

void RuntimeSection(QStringList& l, int aErrorCount) {
  TState& s = S();
  const TDateTime now = crashinfo::Now();
  l << QStringLiteral("Runtime:");
  l << QStringLiteral("Crashed at   : ") + Stamp("yyyy-mm-dd hh:nn:ss.zzz", now);
  l << QStringLiteral("Build date   : ") + Stamp("yyyy-mm-dd hh:nn:ss", s.buildTime.load());
  l << QStringLiteral("Started at   : ") + Stamp("yyyy-mm-dd hh:nn:ss", s.startTime);
  l << QStringLiteral("Up time      : ") + QString::number(static_cast<int64_t>((now - s.startTime) * 86400.0)) +
           QStringLiteral(" seconds");
  l << QStringLiteral("Error count  : ") + QString::number(aErrorCount);
  if (DebuggerAttached()) l << QStringLiteral("Debugger     : True");
}

QString LanguageLine(const QString& aLabel, const QLocale& aLocale) {
  return aLabel + aLocale.bcp47Name() + QStringLiteral(" - ") + QLocale::languageToString(aLocale.language());
}

void SystemSection(QStringList& l) {
  l << QStringLiteral("System:");
  // A failing query ends the section but not the report; lines added before it stay.
  try {
    l << QStringLiteral("OS           : ") + QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelType() +
             QLatin1Char(' ') + QSysInfo::kernelVersion();
    const QString arch = TSystemUtils::GetOSArchitecture();
    if (arch == QLatin1String("x86")) l << QStringLiteral("Architecture : IntelX86");
    if (arch == QLatin1String("x64")) l << QStringLiteral("Architecture : IntelX64");
    if (arch == QLatin1String("arm32")) l << QStringLiteral("Architecture : ARM32");
    if (arch == QLatin1String("arm64")) l << QStringLiteral("Architecture : ARM64");
    // The system's language is the session's LANG; the user's is what Qt uses.
    const QString lang = qEnvironmentVariable("LANG");
    // LANG set to "de_DE.UTF-8" is cut at the dot to "de_DE"; an empty one counts as the C locale.
    // If both locales have the same name, one line is printed instead of two.
    const QLocale system = lang.isEmpty() ? QLocale::c() : QLocale(lang.section(QLatin1Char('.'), 0, 0));
    const QLocale user = QLocale::system();
    if (system.bcp47Name() == user.bcp47Name()) {
      l << LanguageLine(QStringLiteral("Language     : "), user);
    } else {
      l << LanguageLine(QStringLiteral("Language Sys : "), system);
      l << LanguageLine(QStringLiteral("Language User: "), user);
    }
    const QStorageInfo root = QStorageInfo::root();
    l << QStringLiteral("Total Disk C : ") + FormatByteSize(root.bytesTotal());
    l << QStringLiteral("Free Disk C  : ") + FormatByteSize(root.bytesAvailable());
  } catch (...) {
  }
}

void HookSection(QStringList& l, TExceptionHandler::TSectionHook aHook) {
  if (!aHook) return;
  try {
    // The hook fills a list of its own, so if it throws, its half-finished lines are dropped and
    // the report goes on.
    QStringList lines;
    aHook(lines);
    l << lines;
  } catch (...) {
  }
}

void MonitorsSection(QStringList& l) {
  // The fallback line appears in three cases: no hook set, a hook that threw and a hook that added
  // nothing.
  if (TExceptionHandler::TSectionHook hook = S().monitorsHook.load()) {
    QStringList lines;
    HookSection(lines, hook);
    if (!lines.isEmpty()) {
      l << lines;
      return;
    }
  }
  l << QStringLiteral("Monitors     : 0");
}

void ApplicationSection(QStringList& l) {
  QString name = TSystemUtils::AppName();
  if (name.isEmpty()) name = QStringLiteral("-");
  QString version = TSystemUtils::AppVersion();
  if (version.isEmpty()) version = QStringLiteral("-");
  l << QStringLiteral("Application:");
  l << QStringLiteral("Name         : ") + name + QStringLiteral(" (64-bit)");
  l << QStringLiteral("Version      : ") + version;
  l << QStringLiteral("Path         : ") + TSystemUtils::AppFileName();
  l << QStringLiteral("Module Path  : ") + TSystemUtils::ModuleFileName();
  l << QStringLiteral("Hash         : ") + TSystemUtils::ModuleHash();
  // Stays "-" when no application object exists, as before its creation or after its end.
  QString state = QStringLiteral("-");
  if (QCoreApplication::instance())
    state = QCoreApplication::closingDown() ? QStringLiteral("Terminated") : QStringLiteral("Running");
  l << QStringLiteral("State        : ") + state;
  const int count = TSystemUtils::ParamCount();
  if (count > 0) {
    l << QStringLiteral("ParamCount   : ") + QString::number(count);
    l << QStringLiteral("Param 1      : ") + TSystemUtils::ParamStr(1);
  }
}

void ActiveFormSection(QStringList& l) {
  l << QStringLiteral("Active form:");
  HookSection(l, S().activeFormHook.load());
}

void ExceptionSection(QStringList& l, int aSource, uint64_t aAddress) {
  l << QStringLiteral("Exception:");
  l << QStringLiteral("Address      : ") + Hex(aAddress, 16);
  l << QStringLiteral("Source       : ") + QString::number(aSource);
  // A thread that isn't in the thread list gets no line here.
  if (const std::optional<TThreadObject> thread = TThreadList::GetCurrentThreadObject())
    l << QStringLiteral("Thread       : ") + thread->ThreadName + QLatin1Char(' ') + Hex(thread->ThreadId, 8);
}

// Sections 9 to 13: what changes while the program runs. The caller holds the lock.
void DynamicSections(QStringList& l) {
  TState& s = S();
  l << QStringLiteral("Threads:");
  TThreadList::Output(l);
  l << QString();

  l << QStringLiteral("Info:");
  for (const TInfoObject& info : s.infos) {
    QString line = info.fName + QStringLiteral(": ") + info.fValue + QStringLiteral(" (") +
                   Stamp("yyyy-mm-dd hh:nn:ss", info.fCreated);
    if (info.fCounter > 1)
      line += QStringLiteral(" - [") + QString::number(info.fCounter) + QStringLiteral("] - ") +
              Stamp("yyyy-mm-dd hh:nn:ss", info.fModified);
    l << line + QLatin1Char(')');
  }
  l << QString();

  if (s.trail.empty()) {
    l << QStringLiteral("Trail: (empty)");
  } else {
    l << QStringLiteral("Trail (most recent last, capacity ") + QString::number(cTrailCapacity) + QStringLiteral(", ") +
             QString::number(s.trail.size()) + QStringLiteral(" entries):");
    for (const TTrailItem& item : s.trail) {
      QString line = QStringLiteral("  ") + Stamp("hh:nn:ss.zzz", item.fTimestamp) + QStringLiteral("  [tid=") +
                     QString::number(item.fThreadId) + QStringLiteral("]  ") + item.fCategory + QStringLiteral("  ") +
                     item.fLabel;
      if (!item.fContext.isEmpty()) line += QStringLiteral("  (") + item.fContext + QLatin1Char(')');
      l << line;
    }
  }

  if (!s.locks.empty()) {
    l << QString() << QStringLiteral("DBLock Items:");
    // Newest first, unlike the other lists, so the lock taken last stands on top.
    for (auto it = s.locks.rbegin(); it != s.locks.rend(); ++it) {
      QString line = Hex(it->fThreadId, 8) + QStringLiteral(" : ") + it->fName + QStringLiteral(" (") +
                     Stamp("yyyy-mm-dd hh:nn:ss:zzz", it->fCreated) + QLatin1Char(')') +
                     (it->fFullAccess ? QStringLiteral(" W - ") : QStringLiteral(" R - "));
      line += it->fMarkedForDeletion
                  ? QStringLiteral(" [Marked For Deletion] since ") + Stamp("yyyy-mm-dd hh:nn:ss:zzz", it->fDeleted)
                  : QStringLiteral(" [Active]");
      l << line;
    }
  }

  if (!s.tracks.empty()) {
    l << QString() << QStringLiteral("Track Items:");
    for (const std::shared_ptr<TTrackItem>& t : s.tracks) {
      QString line = Hex(t->fThreadId, 8) + QStringLiteral(" : ") + t->fName + QStringLiteral(" (") +
                     Stamp("yyyy-mm-dd hh:nn:ss:zzz", t->fCreated) + QLatin1Char(')');
      // Failure is tested first: an item marked both failed and for deletion is shown as failed.
      if (t->fMarkedForFailed)
        line += QStringLiteral(" [Marked For Failed!!!] since ") + Stamp("yyyy-mm-dd hh:nn:ss:zzz", t->fTouched);
      else if (t->fMarkedForDeletion)
        line += QStringLiteral(" [Marked For Deletion] since ") + Stamp("yyyy-mm-dd hh:nn:ss:zzz", t->fTouched);
      else
        line += QStringLiteral(" [Active]");
      line += t->fIsInLock ? QStringLiteral(" [InLock]") : QStringLiteral(" [OutsideLock]");
      l << line;
    }
  }
}

QString JoinLines(const QStringList& aLines) { return aLines.join(cCrLf) + cCrLf; }

// Sections 2 to 4, each followed by its empty line: what the crash path can
// have ready beforehand.
void MachineSections(QStringList& l) {
  SystemSection(l);
  l << QString();
  MonitorsSection(l);
  l << QString();
  ApplicationSection(l);
  l << QString();
}

// Fixes the order of the sections. WriteCrashReport writes the same order by hand, so a section
// added, moved or renamed here has to change there and in PublishStatic as well.
QString BuildText(int aSource, const QString& aMessage, uint64_t aAddress, const QString& aCallStack, int aCount) {
  QStringList l;
  RuntimeSection(l, aCount);
  l << QString();
  MachineSections(l);
  ActiveFormSection(l);
  l << QString();
  ExceptionSection(l, aSource, aAddress);
  l << QString();
  l << QStringLiteral("Message:");
  AppendMultiline(l, aMessage);
  l << QString();
  // The text passed in begins with "GetCallStack:" and CR LF, 15 characters; with "*Failed*"
  // behind it there are 23. Such a stack without frames is left out.
  if (aCallStack.size() > 64) {
    l << QStringLiteral("Additional Call Stack Information:");
    AppendMultiline(l, aCallStack);
  }
  l << QString();
  DynamicSections(l);
  return JoinLines(l);
}

// ===========================================================================
// The crash path. Everything the signal handler writes is either computed
// there with plain arithmetic or was rendered into these buffers beforehand.

constexpr size_t cStaticSize = 64 * 1024;
constexpr size_t cDynamicSize = 256 * 1024;
constexpr size_t cPathSize = 4096;

char gStaticText[cStaticSize];  // sections 2 to 5
std::atomic<size_t> gStaticLength{0};
char gBuildLine[64];
char gStartLine[64];
char gErrorFolder[cPathSize];
char gReportBase[256];
// The handler's copy of DateGuardBlocks, which builds a QString from the environment and so can't
// run there. Whatever changes the answer has to store it here again.
std::atomic<bool> gCrashGuardBlocks{false};
time_t gStartEpoch = 0;
long gUtcOffset = 0;  // seconds east of UTC when the hooks were installed

// gDynamicIndex names the finished buffer; the writer fills the other one.
char gDynamicText[2][cDynamicSize];  // sections 9 to 13, double-buffered
std::atomic<size_t> gDynamicLength[2];
std::atomic<int> gDynamicIndex{0};
// Set by the first fatal signal and not cleared again, as that signal ends the process.
std::atomic<int> gCrashing{0};
std::atomic<uint32_t> gCrashedThread{0};

char gMainAltStack[64 * 1024];

// Copies UTF-8 text into a fixed buffer, cut at a character boundary.
size_t CopyText(char* aTarget, size_t aSize, const QByteArray& aText) {
  // One byte is kept for the end mark. When the text is cut, n moves back while the first byte
  // left out is a continuation byte: a cut between the two bytes of "é" drops both.
  size_t n = std::min<size_t>(static_cast<size_t>(aText.size()), aSize - 1);
  while (n > 0 && n < static_cast<size_t>(aText.size()) && (static_cast<unsigned char>(aText[n]) & 0xC0) == 0x80) --n;
  std::memcpy(aTarget, aText.constData(), n);
  aTarget[n] = 0;
  return n;
}

void PublishDynamic() {
  // The caller holds the lock, so writers never share a buffer.
  QStringList l;
  DynamicSections(l);
  const QByteArray text = JoinLines(l).toUtf8();
  // With index 0 the text goes to buffer 1. Text and length must be complete before the index
  // flips, so that a signal arriving halfway still finds buffer 0 whole.
  const int next = 1 - gDynamicIndex.load();
  gDynamicLength[next].store(CopyText(gDynamicText[next], cDynamicSize, text));
  gDynamicIndex.store(next);
}

void RefreshCrashCopy() {
  TState& s = S();
  // Nothing reads the copy before the handlers are installed, so changes until then cost no
  // rendering; afterwards each change renders all the changing sections. If that throws, the last
  // good copy stays in use.
  if (!s.hooksInstalled.load()) return;
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  try {
    PublishDynamic();
  } catch (...) {
  }
}

// DynamicSections calls TThreadList::Output with the state's lock held, so the lock order is state
// first, then thread list. Calling this with the list's lock held would reverse the order and
// could deadlock.
void ThreadListChanged() { RefreshCrashCopy(); }

void PublishStatic() {
  TState& s = S();
  QStringList l;
  MachineSections(l);
  // Only the heading: the hook that fills this section is ordinary code and can't run inside the
  // signal handler.
  l << QStringLiteral("Active form:");
  l << QString();
  gStaticLength.store(CopyText(gStaticText, cStaticSize, JoinLines(l).toUtf8()));
  CopyText(gBuildLine, sizeof(gBuildLine),
           (QStringLiteral("Build date   : ") + Stamp("yyyy-mm-dd hh:nn:ss", s.buildTime.load()) + cCrLf).toUtf8());
  CopyText(gStartLine, sizeof(gStartLine),
           (QStringLiteral("Started at   : ") + Stamp("yyyy-mm-dd hh:nn:ss", s.startTime) + cCrLf).toUtf8());
  // The file name is appended directly to this text, here and in WriteReport, so it has to end
  // with a separator.
  const QString folder = TSystemUtils::ErrorFolder();
  platform::EnsurePrivateFolder(folder);
  CopyText(gErrorFolder, sizeof(gErrorFolder), QFile::encodeName(folder));
  QString base = TSystemUtils::GetValidFileName(TSystemUtils::AppName());
  if (base.isEmpty()) base = QStringLiteral("Report");
  CopyText(gReportBase, sizeof(gReportBase), QFile::encodeName(base));
  gCrashGuardBlocks.store(DateGuardBlocks());
  // The start time as seconds since 1970 and the local offset, for the
  // handler's own date arithmetic.
  const time_t now = ::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  // Taken now because localtime_r may lock and read zone data, which a signal handler must not do.
  gUtcOffset = local.tm_gmtoff;
  // The present less the time already run, because the state keeps its start only as a TDateTime.
  gStartEpoch = now - static_cast<time_t>((crashinfo::Now() - s.startTime) * 86400.0);
}

struct TCivilTime {
  int64_t year;
  unsigned month, day, hour, minute, second, millisecond;
};

// A small writer for the signal handler: a fixed buffer and write(2).
struct TRawWriter {
  // Nothing is flushed on destruction, so whoever writes to a file must call Flush before closing
  // it. With fd -1 the writer serves as a plain text buffer.
  explicit TRawWriter(int aFd) : fd(aFd) {}
  int fd;
  char buffer[4096];
  size_t used = 0;
  bool failed = false;

  void Flush() {
    size_t done = 0;
    // write may take only part: if 1000 of 4096 bytes went out, the next call starts at byte 1000.
    // An interrupted call is repeated; any other error sets failed, after which further bytes are
    // dropped and the caller's code runs on unchanged.
    while (done < used && !failed) {
      const ssize_t n = ::write(fd, buffer + done, used - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        failed = true;
        break;
      }
      done += static_cast<size_t>(n);
    }
    used = 0;
  }
  void Bytes(const char* aData, size_t aLength) {
    while (aLength > 0) {
      if (used == sizeof(buffer)) Flush();
      const size_t n = std::min(aLength, sizeof(buffer) - used);
      std::memcpy(buffer + used, aData, n);
      used += n;
      aData += n;
      aLength -= n;
    }
  }
  void Text(const char* aText) { Bytes(aText, std::strlen(aText)); }
  void Line(const char* aText) {
    Text(aText);
    Text("\r\n");
  }
  void Number(uint64_t aValue, int aWidth = 1) {
    char digits[24];
    int n = 0;
    // The digits come out last first and are written in reverse. The do loop gives 0 its one
    // digit, and 24 places are enough for the 20 digits of the largest value. Number(7, 2) writes
    // "07".
    do {
      digits[n++] = static_cast<char>('0' + aValue % 10);
      aValue /= 10;
    } while (aValue > 0 && n < 24);
    for (int i = n; i < aWidth; ++i) Bytes("0", 1);
    while (n > 0) Bytes(&digits[--n], 1);
  }
  // year, month, day, hour, minute, second and milliseconds with the given separators.
  void Time(const TCivilTime& t, const char* aDate, const char* aMiddle, const char* aTime, const char* aFraction) {
    Number(static_cast<uint64_t>(t.year), 4);
    Text(aDate);
    Number(t.month, 2);
    Text(aDate);
    Number(t.day, 2);
    Text(aMiddle);
    Number(t.hour, 2);
    Text(aTime);
    Number(t.minute, 2);
    Text(aTime);
    Number(t.second, 2);
    Text(aFraction);
    Number(t.millisecond, 3);
  }
  void HexNumber(uint64_t aValue, int aWidth) {
    char digits[16];
    // Fills from the right, keeping just the lowest aWidth digits. aWidth must not exceed 16, the
    // size of the buffer.
    for (int i = aWidth - 1; i >= 0; --i) {
      digits[i] = "0123456789ABCDEF"[aValue & 0xF];
      aValue >>= 4;
    }
    Bytes(digits, static_cast<size_t>(aWidth));
  }
};

// Local time from the clock without the time-zone machinery.
TCivilTime CrashTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t seconds = static_cast<int64_t>(ts.tv_sec) + gUtcOffset;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division rounds toward zero, so a moment before 1970 leaves a negative rest: -1 second becomes
  // second 86399 of day -1.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970-01-01 to a civil date (proleptic Gregorian).
  days += 719468;
  // The shifted count starts on a 1 March, which puts the leap day at the end of the year; an era
  // is 400 years. For 1970-01-01 the count is 719468, which gives era 4, doe 135080, yoe 369 and
  // doy 306.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Counts months from March as 0. For doy 306, mp is 10, so the day is 306 - 306 + 1 = 1 and the
  // month 1. January and February belong to the next calendar year, hence the added 1: 369 + 1600
  // + 1 = 1970.
  const unsigned mp = (5 * doy + 2) / 153;
  TCivilTime t{};
  t.day = doy - (153 * mp + 2) / 5 + 1;
  t.month = mp < 10 ? mp + 3 : mp - 9;
  t.year = static_cast<int64_t>(yoe) + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = static_cast<unsigned>(rest / 3600);
  t.minute = static_cast<unsigned>(rest / 60 % 60);
  t.second = static_cast<unsigned>(rest % 60);
  t.millisecond = static_cast<unsigned>(ts.tv_nsec / 1000000);
  return t;
}

bool RawDebuggerAttached() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[4096];
  ssize_t n = ::read(fd, text, sizeof(text) - 1);
  ::close(fd);
  if (n <= 0) return false;
  // strstr needs an end mark, and read was given one byte less than the buffer to leave room for
  // it.
  text[n] = 0;
  const char* p = std::strstr(text, "TracerPid:");
  if (!p) return false;
  p += 10;
  while (*p == ' ' || *p == '\t') ++p;
  return *p != '0';
}

const char* SignalName(int aSignal) {
  switch (aSignal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

const char* SignalText(int aSignal) {
  switch (aSignal) {
    case SIGSEGV: return "Access violation";
    case SIGBUS: return "Bus error";
    case SIGILL: return "Illegal instruction";
    case SIGFPE: return "Arithmetic error";
    case SIGABRT: return "Abnormal termination";
    default: return "Fatal signal";
  }
}

// Writes the call stack lines from backtrace_symbols_fd with CR LF endings.
void WriteRawCallStack(TRawWriter& w) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  int fds[2];
  // backtrace_symbols_fd writes to a descriptor without allocating, but with bare line feeds, so
  // the lines pass through a pipe. This thread both fills and empties the pipe; a blocking write
  // to a full one would not return. Closing the writing end lets read report the end.
  if (count <= 0 || ::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  backtrace_symbols_fd(frames, count, fds[1]);
  ::close(fds[1]);
  char chunk[1024];
  for (;;) {
    const ssize_t n = ::read(fds[0], chunk, sizeof(chunk));
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n')
        w.Text("\r\n");
      else
        w.Bytes(&chunk[i], 1);
    }
  }
  ::close(fds[0]);
}

void WriteCrashReport(int aSignal, uint64_t aAddress) {
  if (gCrashGuardBlocks.load()) return;
  // The same counter as in WriteReport, so the limit holds for both kinds of report together.
  const int count = S().errorCount.fetch_add(1) + 1;
  if (count > cMaxReportsPerProcess) return;

  // The file: "<folder><program> yyyymmdd hhnnss zzz.error", never an existing one.
  int fd = -1;
  TCivilTime t{};
  for (int attempt = 0; attempt < 1000 && fd < 0; ++attempt) {
    t = CrashTime();
    char path[cPathSize + 512];
    TRawWriter name(-1);
    name.Text(gErrorFolder);
    name.Text(gReportBase);
    name.Text(" ");
    // These separators give the form that Stamp makes in WriteReport, so both paths name their
    // files alike.
    name.Time(t, "", " ", "", " ");
    name.Text(".error");
    const size_t length = std::min(name.used, sizeof(path) - 1);
    std::memcpy(path, name.buffer, length);
    path[length] = 0;
    fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT && attempt == 0) {
      // The folder went away since start-up: make it again, private.
      ::mkdir(gErrorFolder, 0700);
      continue;
    }
    // Only a name already taken is worth another try. The pause of one millisecond changes the
    // last part of the next name.
    if (fd < 0 && errno != EEXIST) return;
    if (fd < 0) {
      const timespec pause{0, 1000000};
      nanosleep(&pause, nullptr);
    }
  }
  if (fd < 0) return;

  TRawWriter w(fd);
  // The UTF-8 byte order mark, as in the reports of WriteReport.
  w.Text("\xEF\xBB\xBF");
  w.Line("Runtime:");
  w.Text("Crashed at   : ");
  w.Time(t, "-", " ", ":", ".");
  w.Text("\r\n");
  w.Text(gBuildLine);
  w.Text(gStartLine);
  w.Text("Up time      : ");
  const time_t now = ::time(nullptr);
  // A clock set back since the start would give a negative difference, which as an unsigned number
  // would be huge; 0 is written instead.
  w.Number(static_cast<uint64_t>(now > gStartEpoch ? now - gStartEpoch : 0));
  w.Line(" seconds");
  w.Text("Error count  : ");
  w.Number(static_cast<uint64_t>(count));
  w.Text("\r\n");
  if (RawDebuggerAttached()) w.Line("Debugger     : True");
  w.Text("\r\n");
  w.Bytes(gStaticText, gStaticLength.load());

  w.Line("Exception:");
  w.Text("Address      : ");
  w.HexNumber(aAddress, 16);
  w.Text("\r\n");
  w.Text("Source       : ");
  w.Number(cReportSourceStore);
  w.Text("\r\n");
  // Read from the thread's own buffer, not the thread list, whose lock the interrupted code may
  // hold.
  const char* threadName = crashinfo::CurrentThreadName();
  if (threadName[0]) {
    w.Text("Thread       : ");
    w.Text(threadName);
    w.Text(" ");
    w.HexNumber(static_cast<uint32_t>(::syscall(SYS_gettid)), 8);
    w.Text("\r\n");
  }
  w.Text("\r\n");

  w.Line("Message:");
  w.Text(SignalText(aSignal));
  w.Text(" (");
  w.Text(SignalName(aSignal));
  w.Text(", signal ");
  w.Number(static_cast<uint64_t>(aSignal));
  w.Text(") at address ");
  w.HexNumber(aAddress, 16);
  w.Text("\r\n\r\n");

  w.Line("Additional Call Stack Information:");
  w.Line("GetCallStack:");
  // WriteRawCallStack is the step most likely to fault again, and a second fault ends the process
  // at once. Flushing here puts the sections above in the file first.
  w.Flush();
  WriteRawCallStack(w);
  w.Text("\r\n");

  // Read once, so that text and length belong to the same buffer.
  const int index = gDynamicIndex.load();
  w.Bytes(gDynamicText[index], gDynamicLength[index].load());
  w.Flush();
  ::fsync(fd);
  ::close(fd);
}

const int cFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void FatalSignalHandler(int aSignal, siginfo_t* aInfo, void*) {
  const uint32_t self = static_cast<uint32_t>(::syscall(SYS_gettid));
  // The first signal writes the report. If another comes in the same thread, the report itself
  // faulted, and the code goes straight on to the default action. Other threads wait here so that
  // they don't end the process before the report is done.
  if (gCrashing.exchange(1) != 0) {
    // Another thread is already writing its report, which ends the process.
    if (gCrashedThread.load() != self)
      for (;;) ::pause();
  } else {
    gCrashedThread.store(self);
    // For these four signals si_addr holds the address of the fault. SIGABRT carries none, so 0 is
    // reported.
    const bool hasAddress = aSignal == SIGSEGV || aSignal == SIGBUS || aSignal == SIGILL || aSignal == SIGFPE;
    WriteCrashReport(aSignal, hasAddress && aInfo ? reinterpret_cast<uint64_t>(aInfo->si_addr) : 0);
  }
  // Die of the signal as if nobody had caught it.
  struct sigaction action {};
  // The signal is blocked while its handler runs, so the one raised below takes effect on return.
  // The process then ends with the status of the original signal, and a core dump stays possible.
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(aSignal, &action, nullptr);
  ::raise(aSignal);
}

void InstallSignalHandlers() {
  stack_t current{};
  // An alternate stack belongs to one thread, here the one installing the hooks, and one already
  // set is kept.
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ss{};
    ss.ss_sp = gMainAltStack;
    ss.ss_size = sizeof(gMainAltStack);
    ::sigaltstack(&ss, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = FatalSignalHandler;
  // After a stack overflow the normal stack has no room for the handler; SA_ONSTACK moves it to
  // the alternate one. SA_SIGINFO supplies the fault address.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : cFatalSignals) ::sigaction(sig, &action, nullptr);
}

// ===========================================================================

void WriteReport(int aSource, const QString& aMessage, uint64_t aAddress) {
  // Callers learn nothing of a report that isn't written: the date guard, the limit per process, a
  // missing folder and any exception all end in a silent return. The lock is held until the file
  // is closed, so other threads that store something wait meanwhile.
  if (DateGuardBlocks()) return;
  TState& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  try {
    const int count = s.errorCount.fetch_add(1) + 1;
    if (count > cMaxReportsPerProcess) return;
    QString stack;
    try {
      stack = TExceptionHandler::GetCallStackText();
    } catch (...) {
      stack = QStringLiteral("*Failed*");
    }
    stack = QStringLiteral("GetCallStack:") + cCrLf + stack;
    const QByteArray text = QByteArray("\xEF\xBB\xBF") + BuildText(aSource, aMessage, aAddress, stack, count).toUtf8();

    const QString folder = TSystemUtils::ErrorFolder();
    if (!platform::EnsurePrivateFolder(folder)) return;
    QString base = TSystemUtils::GetValidFileName(TSystemUtils::AppName());
    if (base.isEmpty()) base = QStringLiteral("Report");
    for (int attempt = 0; attempt < 1000; ++attempt) {
      const QString fileName = folder + base + QLatin1Char(' ') +
                               Stamp("yyyymmdd hhnnss zzz", crashinfo::Now()) + QStringLiteral(".error");
      // O_EXCL makes the creation fail if the name exists, even as a link, so two reports can't
      // share a file. Mode 0600 leaves it to the user alone.
      const int fd = ::open(QFile::encodeName(fileName).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno != EEXIST) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      TRawWriter w(fd);
      w.Bytes(text.constData(), static_cast<size_t>(text.size()));
      w.Flush();
      ::close(fd);
      // The signal path does not set this, so LastReportFileName knows only the files written
      // here.
      s.lastReport = fileName;
      return;
    }
  } catch (...) {
  }
}

[[noreturn]] void TerminateHandler() {
  TState& s = S();
  // Put back first, so that a second terminate while the report is being written goes to the
  // earlier handler and not into this one again.
  std::set_terminate(s.previousTerminate);
  int source = cReportSourceUnhandled;
  QString message;
  try {
    if (std::exception_ptr e = std::current_exception()) {
      const TExceptionText text = DescribeException(e);
      message = QStringLiteral("Exception ") + text.ClassName + cCrLf + text.Message;
    }
    if (Trim(message).isEmpty()) message = QStringLiteral("Error without message.");
  } catch (const std::exception& e) {
    source = cReportSourceSevere;
    message = QStringLiteral("Severe error: ") + QString::fromUtf8(e.what());
  } catch (...) {
    source = cReportSourceSevere;
    message = QStringLiteral("Severe error: ");
  }
  try {
    WriteReport(source, message, 0);
  } catch (...) {
  }
  // Ends without static destructors or exit handlers, which might use broken state. It also raises
  // no SIGABRT, which would bring a second report from the signal handler.
  std::_Exit(1);
}

void RefreshAfterChange() { RefreshCrashCopy(); }

}  // namespace

// ---------------------------------------------------------------------------
// TTrackItem

void TTrackItem::AddLockInfo(const QString& aText) {
  {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    // The new text goes in front: "B" added to "A" gives "B --<> A".
    fName = aText + QStringLiteral(" --<> ") + fName;
  }
  RefreshAfterChange();
}

void TTrackItem::InLock() {
  {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    fIsInLock = true;
  }
  RefreshAfterChange();
}

void TTrackItem::MarkFailed() {
  {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    // Only a mark for the report: the item stays listed until MarkForDeletion is called as well.
    fTouched = crashinfo::Now();
    fMarkedForFailed = true;
  }
  RefreshAfterChange();
}

void TTrackItem::MarkForDeletion() {
  {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    fTouched = crashinfo::Now();
    fMarkedForDeletion = true;
    // The item stays visible for 50 ms if it reached its lock and for 200 ms otherwise. No timer
    // removes it; the next EndDBLock after that time does.
    fDeleteAfter = fTouched + (fIsInLock ? 50 : 200) * cOneMillisecond;
  }
  RefreshAfterChange();
}

bool TTrackItem::CanBeDeleted() const {
  std::lock_guard<std::recursive_mutex> lock(S().lock);
  return fMarkedForDeletion && crashinfo::Now() > fDeleteAfter;
}

// ---------------------------------------------------------------------------
// TExceptionHandler

void TExceptionHandler::StoreException(const QString& aMessage) { WriteReport(cReportSourceStore, aMessage, 0); }

void TExceptionHandler::StoreFrozenException(const QString& aMessage) {
  WriteReport(cReportSourceFrozen, aMessage, 0);
}

void TExceptionHandler::StoreInfo(const QString& aName, const QString& aValue) {
  TState& s = S();
  {
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    const TDateTime now = crashinfo::Now();
    // Names are compared exactly, and the first match is updated. If StoreInfoAlways added several
    // of one name, the oldest changes. fCreated keeps the time of the first store.
    auto it = std::find_if(s.infos.begin(), s.infos.end(), [&](const TInfoObject& i) { return i.fName == aName; });
    if (it != s.infos.end()) {
      it->fValue = aValue;
      it->fModified = now;
      ++it->fCounter;
    } else {
      s.infos.push_back(TInfoObject{aName, aValue, now, now, 1});
    }
  }
  RefreshAfterChange();
}

void TExceptionHandler::StoreInfoAlways(const QString& aName, const QString& aValue) {
  TState& s = S();
  {
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    const TDateTime now = crashinfo::Now();
    // Adds a line even for a known name. Only ResetForTesting removes infos, so each call makes
    // later reports longer.
    s.infos.push_back(TInfoObject{aName, aValue, now, now, 1});
  }
  RefreshAfterChange();
}

void TExceptionHandler::StoreTrail(const QString& aCategory, const QString& aLabel, const QString& aContext) {
  // Stamped before waiting for the lock, so the time is that of the call; entries of different
  // threads can therefore stand slightly out of time order.
  TTrailItem item{aCategory, aLabel, aContext, crashinfo::Now(), GetCurrentThreadId()};
  TState& s = S();
  {
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    while (s.trail.size() >= static_cast<size_t>(cTrailCapacity)) s.trail.pop_front();
    s.trail.push_back(std::move(item));
  }
  RefreshAfterChange();
}

void TExceptionHandler::StorePhase(const QString& aPhase) {
  // The phase is kept under the program's name, so each one replaces the last and raises its
  // counter. The three main phases also go into the trail, which keeps their order.
  StoreInfo(TSystemUtils::AppName(), aPhase);
  if (aPhase == QLatin1String("Running") || aPhase == QLatin1String("Stopping") || aPhase == QLatin1String("Stopped"))
    StoreTrail(QStringLiteral("App"), aPhase);
}

void TExceptionHandler::BeginDBLock(const QString& aName, bool aWrite) {
  TState& s = S();
  {
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    TDBLockItem item;
    item.fName = aName;
    item.fThreadId = GetCurrentThreadId();
    item.fCreated = crashinfo::Now();
    item.fFullAccess = aWrite;
    // Each call adds its own entry, even for a name already held, so each needs its own EndDBLock
    // from the same thread.
    s.locks.push_back(std::move(item));
  }
  RefreshAfterChange();
}

bool TExceptionHandler::EndDBLock(const QString& aName) {
  TState& s = S();
  bool marked = false;
  {
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    const TDateTime now = crashinfo::Now();
    const uint32_t self = GetCurrentThreadId();
    // Runs from the newest entry down, so nested locks of one name are released innermost first,
    // and erasing entry i doesn't shift those still to come. Entries whose second has passed go in
    // the same run; the one marked now stays for a later call.
    for (size_t i = s.locks.size(); i-- > 0;) {
      TDBLockItem& item = s.locks[i];
      if (!marked && !item.fMarkedForDeletion && item.fThreadId == self && item.fName == aName) {
        item.fMarkedForDeletion = true;
        item.fDeleted = now;
        item.fDeleteAfter = now + 1000 * cOneMillisecond;
        marked = true;
      } else if (item.CanBeDeleted(now)) {
        s.locks.erase(s.locks.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    s.tracks.erase(std::remove_if(s.tracks.begin(), s.tracks.end(),
                                  [now](const std::shared_ptr<TTrackItem>& t) {
                                    return t->fMarkedForDeletion && now > t->fDeleteAfter;
                                  }),
                   s.tracks.end());
  }
  RefreshAfterChange();
  // False when this thread holds no active entry of that name; old entries were cleared all the
  // same.
  return marked;
}

std::shared_ptr<TTrackItem> TExceptionHandler::AddTrackItem(const QString& aName) {
  auto item = std::make_shared<TTrackItem>();
  item->fName = aName;
  item->fThreadId = GetCurrentThreadId();
  item->fCreated = crashinfo::Now();
  item->fTouched = item->fCreated;
  TState& s = S();
  {
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    // List and caller share the item, so it stays valid for the caller after the list drops it.
    // Until the caller marks it for deletion, it is shown as active.
    s.tracks.push_back(item);
  }
  RefreshAfterChange();
  return item;
}

void TExceptionHandler::OnPackException(const std::exception_ptr& aException, uint32_t aRaisingThreadId) {
  // No reports from a program that is already shutting down.
  if (QCoreApplication::instance() && QCoreApplication::closingDown()) return;
  const TExceptionText text = DescribeException(aException);
  StoreException(text.ClassName + QStringLiteral(": ") + text.Message);
  // An exception raised in another thread is only written to a report; the user sees no box.
  if (aRaisingThreadId == MainThreadId()) ShowMessageAsync(text.Message);
}

void TExceptionHandler::HandleCurrentException() {
  if (std::exception_ptr e = std::current_exception()) OnPackException(e, GetCurrentThreadId());
}

void TExceptionHandler::HandleApplicationException(const std::exception_ptr& aException) {
  const TExceptionText text = DescribeException(aException);
  WriteReport(cReportSourceApplication,
              QStringLiteral("Exception ") + text.ClassName + cCrLf + text.Message + QStringLiteral(" at address ") +
                  Hex(0, 8),
              0);
  // Unlike OnPackException, this shows the box before it returns.
  ShowError(text.Message, GetCurrentThreadId());
}

void TExceptionHandler::ShowError(const QString& aMessage, uint32_t aThreadID) {
  TState& s = S();
  if (s.suppressMessages.load() || aThreadID != MainThreadId()) return;
  if (TErrorBoxHook hook = s.errorBoxHook.load()) hook(aMessage);
}

void TExceptionHandler::ShowMessageAsync(const QString& aMessage) {
  TState& s = S();
  QCoreApplication* app = QCoreApplication::instance();
  if (s.suppressMessages.load() || !app || !s.errorBoxHook.load()) return;
  QMetaObject::invokeMethod(
      app,
      [aMessage] {
        TState& state = S();
        if (QCoreApplication::closingDown()) return;
        // If the box runs an event loop, the next queued message arrives while it is open, finds
        // the counter at 2 and is dropped, so boxes don't pile up. The catch makes sure the
        // counter goes down again.
        if (state.shownBoxes.fetch_add(1) + 1 == 1) {
          try {
            if (TErrorBoxHook hook = state.errorBoxHook.load()) hook(aMessage);
          } catch (...) {
          }
        }
        state.shownBoxes.fetch_sub(1);
      },
      Qt::QueuedConnection);
}

void TExceptionHandler::InstallExceptionHooks() {
  TState& s = S();
  {
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    // The first call of backtrace loads its unwinder; never let that happen
    // inside a signal handler.
    void* frames[4];
    backtrace(frames, 4);
    // The order matters: both copies have to be filled before InstallSignalHandlers, or an early
    // crash would report empty sections. The flag is set before PublishDynamic so that changes
    // from then on refresh the copy.
    PublishStatic();
    s.hooksInstalled.store(true);
    PublishDynamic();
  }
  TThreadList::SetChangeHook(&ThreadListChanged);
  const std::terminate_handler previous = std::set_terminate(&TerminateHandler);
  // On a repeated call set_terminate returns our own handler. Keeping that as the previous one
  // would make TerminateHandler restore itself.
  if (previous != &TerminateHandler) s.previousTerminate = previous;
  InstallSignalHandlers();
}

// Installing again also renders the fixed sections anew and takes back handlers that other code
// has replaced.
void TExceptionHandler::ReInit() { InstallExceptionHooks(); }

void TExceptionHandler::CheckCorrectExceptionHandlers() {
  // Looks at the terminate handler only; replaced signal handlers go unnoticed.
  if (std::get_terminate() != &TerminateHandler)
    throw Exception(QStringLiteral("Application.OnException is not set correclty for our ExceptionHandler!"));
}

QString TExceptionHandler::GetCallStackText() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  if (count <= 0) return QString();
  char** symbols = backtrace_symbols(frames, count);
  QStringList lines;
  for (int i = 0; i < count; ++i)
    lines << (symbols ? QString::fromLocal8Bit(symbols[i])
                      : QStringLiteral("0x") + Hex(reinterpret_cast<quintptr>(frames[i]), 16));
  // backtrace_symbols returns one block for all its texts, so just the array is freed. If it
  // returned null, the bare addresses were listed, and freeing null does nothing.
  std::free(symbols);
  return lines.join(cCrLf);
}

void TExceptionHandler::SetDateGuardEnabled(bool aEnabled) {
  S().dateGuardEnabled.store(aEnabled);
  // The signal handler reads only this copy, so it has to follow the setting.
  gCrashGuardBlocks.store(DateGuardBlocks());
}

bool TExceptionHandler::DateGuardEnabled() { return S().dateGuardEnabled.load(); }

TDateTime TExceptionHandler::StartTime() { return S().startTime; }

TDateTime TExceptionHandler::BuildTime() { return S().buildTime.load(); }

void TExceptionHandler::SetBuildTime(TDateTime aBuildTime) {
  S().buildTime.store(aBuildTime);
  gCrashGuardBlocks.store(DateGuardBlocks());
}

void TExceptionHandler::SetMonitorsHook(TSectionHook aHook) { S().monitorsHook.store(aHook); }
void TExceptionHandler::SetActiveFormHook(TSectionHook aHook) { S().activeFormHook.store(aHook); }
void TExceptionHandler::SetErrorBoxHook(TErrorBoxHook aHook) { S().errorBoxHook.store(aHook); }
TExceptionHandler::TErrorBoxHook TExceptionHandler::ErrorBoxHook() { return S().errorBoxHook.load(); }
void TExceptionHandler::SetSuppressErrorMessages(bool aSuppress) { S().suppressMessages.store(aSuppress); }

int TExceptionHandler::ErrorCount() { return S().errorCount.load(); }

QString TExceptionHandler::LastReportFileName() {
  std::lock_guard<std::recursive_mutex> lock(S().lock);
  return S().lastReport;
}

// Gives the text a report would have now. It writes no file, doesn't raise the count and ignores
// the date guard.
QString TExceptionHandler::BuildReportText(int aSource, const QString& aMessage, uint64_t aAddress) {
  TState& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  QString stack;
  try {
    stack = GetCallStackText();
  } catch (...) {
    stack = QStringLiteral("*Failed*");
  }
  return BuildText(aSource, aMessage, aAddress, QStringLiteral("GetCallStack:") + cCrLf + stack,
                   s.errorCount.load());
}

// Clears what was recorded, including the count that limits reports. Installed handlers, hooks,
// the date guard and the build time stay as they are.
void TExceptionHandler::ResetForTesting() {
  TState& s = S();
  {
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    s.infos.clear();
    s.trail.clear();
    s.locks.clear();
    s.tracks.clear();
    s.errorCount.store(0);
    s.lastReport.clear();
  }
  RefreshAfterChange();
}

}  // namespace qm
