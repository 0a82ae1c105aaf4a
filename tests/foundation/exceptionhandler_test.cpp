// Error reports and breadcrumbs: what a report holds, how many are written,
// and that a crashing process leaves exactly one well-formed report.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/stat.h>

#include <thread>

#include "foundation/debug.logging.h"
#include "foundation/threading.threadex.h"
#include "foundation/utils.exceptionhandler.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Each test writes its reports into a folder of its own.
class ErrorReports : public ::testing::Test {
 protected:
  // The state folder is redirected before the reset, so whatever the handler writes during a test
  // lands in fDir and not in the user's own folder.
  void SetUp() override {
    fState = std::make_unique<qmtest::ScopedEnv>("XDG_STATE_HOME", fDir.path());
    TExceptionHandler::ResetForTesting();
  }
  // The handler is used through static calls and its state outlives a test. Counts such as the 11
  // errors expected below hold only when each test starts from zero.
  void TearDown() override { TExceptionHandler::ResetForTesting(); }

  QString Folder() const { return fDir.path() + "/Brightvale/Errors"; }
  // Sorted by name. The names carry date, time and milliseconds, so this is also the order of
  // writing, which lets tests take reports[0] as the first report and last() as the newest.
  QStringList Reports() const { return QDir(Folder()).entryList({"*.error"}, QDir::Files, QDir::Name); }
  QString Read(const QString& aName) const {
    QFile file(Folder() + "/" + aName);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
  }

  QTemporaryDir fDir;
  // Declared after fDir and so destroyed before it: the environment override ends while the
  // temporary folder still exists.
  std::unique_ptr<qmtest::ScopedEnv> fState;
};

// Splits at CR LF pairs, so a bare line feed would stay inside a line and make the exact
// comparisons fail.
QStringList Lines(const QString& aText) { return aText.split("\r\n"); }

// The index of the first line starting with aStart, -1 when none.
int LineIndex(const QStringList& aLines, const QString& aStart) {
  for (int i = 0; i < aLines.size(); ++i)
    if (aLines[i].startsWith(aStart)) return i;
  return -1;
}

// Checks what every report shares: byte-order mark, CR LF only, and the
// sections in their order, each after an empty line.
void ExpectWellFormed(const QByteArray& aBytes, int aSource) {
  // The byte-order mark takes three bytes, which mid(3) then skips. A failed ASSERT in this helper
  // leaves the helper, not the test that called it.
  ASSERT_TRUE(aBytes.startsWith("\xEF\xBB\xBF"));
  const QString text = QString::fromUtf8(aBytes.mid(3));
  // The two counts are equal when each line feed has a carriage return before it. One bare line
  // feed makes the first count larger.
  EXPECT_EQ(text.count('\n'), text.count("\r\n")) << "every line ends with CR LF";
  const QStringList lines = Lines(text);
  // These are prefixes, not whole lines. "Trail" is kept short so that it fits both "Trail:
  // (empty)" and the long header with the number of entries.
  const QStringList sections = {"Runtime:",     "System:", "Monitors     : ", "Application:", "Active form:",
                                "Exception:",   "Message:", "Threads:",        "Info:",        "Trail"};
  int last = -1;
  for (const QString& section : sections) {
    const int at = LineIndex(lines, section);
    // Starting from -1, each position must be greater than the one before. That catches a missing
    // section, whose index is -1, as well as one that comes too early.
    ASSERT_GT(at, last) << section.toStdString() << " missing or out of order";
    if (at > 0) {
      EXPECT_TRUE(lines[at - 1].isEmpty()) << section.toStdString();
    }
    last = at;
  }
  EXPECT_EQ(lines[0], "Runtime:");
  EXPECT_TRUE(QRegularExpression(R"(^Crashed at   : \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$)")
                  .match(lines[1]).hasMatch()) << lines[1].toStdString();
  // The number tells how the failure reached the handler. In these tests it is 1 for
  // StoreException, HandleCurrentException and a fatal signal, 3 for an exception nobody caught,
  // and 4 for HandleApplicationException.
  EXPECT_TRUE(lines.contains(QString("Source       : %1").arg(aSource)));
  // The address is padded to 16 upper-case hex digits, the width of a 64-bit pointer.
  EXPECT_TRUE(QRegularExpression(R"(^Address      : [0-9A-F]{16}$)")
                  .match(lines[LineIndex(lines, "Address      : ")]).hasMatch());
  EXPECT_GE(LineIndex(lines, "Name         : Quillmark (64-bit)"), 0);
  EXPECT_GE(LineIndex(lines, "Hash         : "), 0);
}

}  // namespace

// Goes through one report from its file name to its permissions. Info and trail are stored before
// the exception because the report shows what was known at the time it was written.
TEST_F(ErrorReports, StoreExceptionWritesOneWellFormedReport) {
  TExceptionHandler::StoreInfo("Open file", "/fonts/a.ttf");
  TExceptionHandler::StoreTrail("Menu", "Open", "File");
  // The message holds a bare line feed on purpose. The report has to turn it into CR LF, giving
  // two lines after "Message:", or the line-end check in ExpectWellFormed fails.
  TExceptionHandler::StoreException("Something failed\nsecond line");
  const QStringList reports = Reports();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(QRegularExpression(R"(^Quillmark \d{8} \d{6} \d{3}\.error$)").match(reports[0]).hasMatch())
      << reports[0].toStdString();
  EXPECT_EQ(Folder() + "/" + reports[0], TExceptionHandler::LastReportFileName());

  QFile file(Folder() + "/" + reports[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ExpectWellFormed(bytes, 1);
  const QStringList lines = Lines(QString::fromUtf8(bytes.mid(3)));
  const int message = LineIndex(lines, "Message:");
  EXPECT_EQ(lines[message + 1], "Something failed");
  EXPECT_EQ(lines[message + 2], "second line");
  // The thread id is written as eight upper-case hex digits with leading zeros, so an id of 4660
  // reads 00001234. toUpper applies to the number alone, which leaves "Main" as it is.
  EXPECT_EQ(lines[LineIndex(lines, "Thread       : ")], "Thread       : Main " +
                                                            QString("%1").arg(MainThreadId(), 8, 16, QChar('0')).toUpper());
  EXPECT_GE(LineIndex(lines, "Additional Call Stack Information:"), 0);
  EXPECT_EQ(lines[LineIndex(lines, "Additional Call Stack Information:") + 1], "GetCallStack:");
  EXPECT_GE(LineIndex(lines, "Open file: /fonts/a.ttf ("), 0);
  // A trail line holds the time to the millisecond, the thread id, and then the three texts given
  // to StoreTrail, the last one in brackets.
  EXPECT_GE(lines.indexOf(QRegularExpression(R"(^  \d\d:\d\d:\d\d\.\d{3}  \[tid=\d+\]  Menu  Open  \(File\)$)")), 0);

  // Private to the user.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(Folder()).constData(), &st), 0);
  // The mask drops the file type bits that stat also returns. The folder needs the execute bit so
  // its owner can enter it; the report file below has read and write alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(file.fileName()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ErrorReports, TrailKeepsTheLast50) {
  // One entry more than the trail can hold: 51 calls against a capacity of 50 push out crumb 1, so
  // the lines after the header run from crumb 2 to crumb 51.
  for (int i = 1; i <= 51; ++i) TExceptionHandler::StoreTrail("Step", QString("crumb %1").arg(i));
  TExceptionHandler::StoreException("x");
  const QStringList lines = Lines(Read(Reports().value(0)));
  const int header = lines.indexOf("Trail (most recent last, capacity 50, 50 entries):");
  ASSERT_GE(header, 0);
  EXPECT_TRUE(lines[header + 1].endsWith("  Step  crumb 2"));  // the first call's entry is gone
  EXPECT_TRUE(lines[header + 50].endsWith("  Step  crumb 51"));
  // The $ is needed, since without it the pattern would also match crumb 10 to crumb 19.
  EXPECT_EQ(lines.filter(QRegularExpression("  Step  crumb 1$")).size(), 0);
}

// Repeated StoreInfo calls with one name share a single line, which shows the last value, a first
// and a last time and the number of calls. StoreInfoAlways adds a line of its own even though the
// name is already there.
TEST_F(ErrorReports, EmptyTrailAndRepeatedInfo) {
  TExceptionHandler::StoreInfo("Settings", "a");
  TExceptionHandler::StoreInfo("Settings", "b");
  TExceptionHandler::StoreInfo("Settings", "c");
  TExceptionHandler::StoreInfo("settings", "other");  // names are case-sensitive
  TExceptionHandler::StoreInfoAlways("Settings", "d");
  TExceptionHandler::StoreException("x");
  const QStringList lines = Lines(Read(Reports().value(0)));
  EXPECT_TRUE(lines.contains("Trail: (empty)"));
  // Three calls with a, b and c must give "Settings: c", with [3] standing between the two times.
  const QRegularExpression repeated(
      R"(^Settings: c \(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - \[3\] - \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\)$)");
  EXPECT_EQ(lines.filter(repeated).size(), 1);
  // A name stored once has a single time and no count. The closing bracket must follow the first
  // time directly, so a line with [n] in it would not match.
  EXPECT_EQ(lines.filter(QRegularExpression(R"(^settings: other \([^-\[]*-\d\d-\d\d \d\d:\d\d:\d\d\)$)")).size(), 1);
  EXPECT_EQ(lines.filter(QRegularExpression(R"(^Settings: d \()")).size(), 1);
}

TEST_F(ErrorReports, AtMostTenReportsWithDistinctNames) {
  // Eleven failures in quick succession test two limits at once: the number of files stops at ten,
  // while the error count goes on to 11.
  for (int i = 1; i <= 11; ++i) TExceptionHandler::StoreException(QString("failure %1").arg(i));
  const QStringList reports = Reports();
  ASSERT_EQ(reports.size(), 10);  // the same millisecond never reuses a name
  EXPECT_EQ(TExceptionHandler::ErrorCount(), 11);
  // The newest file is the tenth report and carries the count as it stood then. The eleventh
  // message must not turn up in any file, which the loop below checks.
  EXPECT_TRUE(Lines(Read(reports.last())).contains("Error count  : 10"));
  for (const QString& name : reports) EXPECT_FALSE(Read(name).contains("failure 11"));
}

TEST_F(ErrorReports, DateGuardStopsReportsOfOldBuilds) {
  // Both times are taken while the program starts up, and must be real ones.
  EXPECT_NEAR(TExceptionHandler::StartTime(), NowDateTime(), 1.0);
  EXPECT_LE(TExceptionHandler::BuildTime(), TExceptionHandler::StartTime() + 1.0 / 86400);
  EXPECT_GT(TExceptionHandler::BuildTime(), TExceptionHandler::StartTime() - 3650);
  qmtest::ScopedEnv guard("QUILLMARK_NO_REPORT_DATE_GUARD");
  // The build time belongs to the whole process, so it is kept here and put back at the end for
  // the tests that follow.
  const TDateTime build = TExceptionHandler::BuildTime();
  // A build 101 days older than the start is refused, and the one 99 days older further down is
  // accepted, so the limit lies between these two.
  TExceptionHandler::SetBuildTime(TExceptionHandler::StartTime() - 101);
  TExceptionHandler::StoreException("too old");
  EXPECT_TRUE(Reports().isEmpty());
  EXPECT_EQ(TExceptionHandler::ErrorCount(), 0);  // not even counted

  TExceptionHandler::SetDateGuardEnabled(false);  // the setting switches it off
  TExceptionHandler::StoreException("guard off");
  EXPECT_EQ(Reports().size(), 1);
  // The guard has to be on again before the 99-day check, or that report would be written whatever
  // the age.
  TExceptionHandler::SetDateGuardEnabled(true);

  TExceptionHandler::SetBuildTime(TExceptionHandler::StartTime() - 99);
  TExceptionHandler::StoreException("recent enough");
  EXPECT_EQ(Reports().size(), 2);
  TExceptionHandler::SetBuildTime(build);
}

TEST_F(ErrorReports, LockAndTrackItemsAreListedAfterTheTrail) {
  // The flag chooses the letter in the report: true gives W and false gives R, as the two expected
  // lines show.
  TExceptionHandler::BeginDBLock("glyphs", true);
  TExceptionHandler::BeginDBLock("names", false);
  // The first call finds an active lock and marks it. The item stays in the list as marked for
  // deletion, so the second call has nothing left to end and returns false.
  EXPECT_TRUE(TExceptionHandler::EndDBLock("names"));
  EXPECT_FALSE(TExceptionHandler::EndDBLock("names"));  // already marked
  // Both track handles stay in scope until the test ends, so the items are still held when the
  // report is written.
  auto track = TExceptionHandler::AddTrackItem("export");
  track->AddLockInfo("cff");
  track->InLock();
  auto failed = TExceptionHandler::AddTrackItem("upload");
  failed->MarkFailed();
  TExceptionHandler::StoreException("x");
  const QStringList lines = Lines(Read(Reports().value(0)));
  const int locks = lines.indexOf("DBLock Items:");
  const int tracks = lines.indexOf("Track Items:");
  ASSERT_GT(locks, LineIndex(lines, "Trail"));
  ASSERT_GT(tracks, locks);
  EXPECT_TRUE(lines[locks - 1].isEmpty());
  // Newest first; the marked one says since when.
  EXPECT_TRUE(QRegularExpression(R"(^[0-9A-F]{8} : names \(.*\) R -  \[Marked For Deletion\] since \d{4}-)")
                  .match(lines[locks + 1]).hasMatch()) << lines[locks + 1].toStdString();
  EXPECT_TRUE(lines[locks + 2].contains(" : glyphs (") && lines[locks + 2].endsWith(" W -  [Active]"));
  // The lock info stands before the item's name, joined by " --<> ". Track items appear in the
  // order they were added, export before upload, while the lock items above run the other way.
  EXPECT_TRUE(lines[tracks + 1].contains(" : cff --<> export (") &&
              lines[tracks + 1].endsWith(" [Active] [InLock]")) << lines[tracks + 1].toStdString();
  EXPECT_TRUE(lines[tracks + 2].contains(" [Marked For Failed!!!] since ") &&
              lines[tracks + 2].endsWith(" [OutsideLock]"));
}

TEST_F(ErrorReports, LogFatalWithABadFormatStillReports) {
  // A text for %d and nothing for %s would make Format raise EConvertError. A fatal log must still
  // leave its report, and the raw format in the message shows which call it came from.
  TLogCollector::LogFatal("%d items in %s", {"not a number"});
  const QStringList reports = Reports();
  ASSERT_EQ(reports.size(), 1);
  const QStringList lines = Lines(Read(reports[0]));
  const QString message = lines.value(LineIndex(lines, "Message:") + 1);
  EXPECT_TRUE(message.contains("%d items in %s")) << message.toStdString();
}

TEST_F(ErrorReports, CaughtExceptionsNameTheirClass) {
  try {
    throw EConvertError("'abc' is not a valid integer value");
  } catch (...) {
    // This has to run inside the catch block, because it takes no argument and works on the
    // exception being handled at that moment.
    TExceptionHandler::HandleCurrentException();
  }
  // No exception is being handled here, so it is passed as a pointer, the way one caught elsewhere
  // would arrive.
  TExceptionHandler::HandleApplicationException(std::make_exception_ptr(EListError("List index out of bounds (5)")));
  const QStringList reports = Reports();
  ASSERT_EQ(reports.size(), 2);
  const QStringList first = Lines(Read(reports[0]));
  EXPECT_TRUE(first.contains("Source       : 1"));
  EXPECT_TRUE(first.contains("EConvertError: 'abc' is not a valid integer value"));
  const QStringList second = Lines(Read(reports[1]));
  EXPECT_TRUE(second.contains("Source       : 4"));
  const int message = LineIndex(second, "Message:");
  // With source 4 the class name has a line of its own and the text follows with an address. With
  // source 1 above, class and text share one line.
  EXPECT_EQ(second[message + 1], "Exception EListError");
  EXPECT_EQ(second[message + 2], "List index out of bounds (5) at address 00000000");
}

// --- crashing child processes ----------------------------------------------

namespace {

// A worker whose only job is to fault on a thread other than the main one, so the report has to
// name that thread and list it as running.
class TCrashWorker : public TThreadEx {
 public:
  TCrashWorker() : TThreadEx("TCrashWorker", true, false) {}
  // The wait belongs in this class's destructor: once it has finished, the Execute override is
  // gone while the thread might still need it.
  ~TCrashWorker() override { TerminateAndWait(); }

 protected:
  // Address 16 is 0x10, which the parent test looks for as "Address      : 0000000000000010". The
  // volatile qualifiers keep the compiler from working out the address or dropping the store.
  void Execute() override {
    // A real fault: a store to an unmapped page.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
  }
};

// What the parent learns about a finished child. The first report is kept as raw bytes so that its
// byte-order mark and line ends can be checked; it stays empty when there is no report.
struct TChildResult {
  QProcess::ExitStatus status;
  int exitCode;
  QStringList reports;
  QByteArray firstReport;
  QString folder;
};

// Starts this same test program again with a filter that runs just the crashing test. aMode picks
// the kind of crash and aStateDir receives the report, so the parent survives and can examine what
// was left behind.
TChildResult RunCrashingChild(const QString& aMode, const QString& aStateDir) {
  QProcess child;
  QProcessEnvironment env = qmtest::ChildTestEnvironment();
  env.insert("QM_CRASH_CHILD", aMode);
  env.insert("XDG_STATE_HOME", aStateDir);
  env.insert("QM_TEST_HOME", aStateDir);  // the child keeps the folders it is given
  // The date guard would hold back reports of an old build, and then a test program built months
  // ago would leave nothing to find.
  env.insert("QUILLMARK_NO_REPORT_DATE_GUARD", "1");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ErrorReportCrashChild.Run"});
  // The child must have ended before its folder is read, or the report could be missing or half
  // written. The limit is two minutes.
  child.waitForFinished(120000);
  TChildResult result{child.exitStatus(), child.exitCode(), {}, {}, aStateDir + "/Brightvale/Errors"};
  result.reports = QDir(result.folder).entryList({"*.error"}, QDir::Files);
  if (!result.reports.isEmpty()) {
    QFile file(result.folder + "/" + result.reports[0]);
    file.open(QIODevice::ReadOnly);
    result.firstReport = file.readAll();
  }
  return result;
}

// Checks that what the child stored before the crash reached the report. Of 60 steps the trail
// keeps the last 50, so it starts at step 11 and ends at step 60.
void ExpectChildContext(const QStringList& aLines) {
  // The 60 breadcrumbs left the last 50, and the info pair is there.
  const int trail = aLines.indexOf("Trail (most recent last, capacity 50, 50 entries):");
  ASSERT_GE(trail, 0);
  EXPECT_TRUE(aLines[trail + 1].endsWith("  Crash  step 11"));
  EXPECT_TRUE(aLines[trail + 50].endsWith("  Crash  step 60"));
  EXPECT_GE(LineIndex(aLines, "Open file: /tmp/crash.ttf ("), 0);
  const int threads = aLines.indexOf("Threads:");
  ASSERT_GE(threads, 0);
  // The main thread is the first one listed, whichever thread crashed.
  EXPECT_TRUE(aLines[threads + 1].contains(" : Main - "));
}

}  // namespace

// The body of the crashing child; skipped in a normal run.
TEST(ErrorReportCrashChild, Run) {
  const QString mode = qEnvironmentVariable("QM_CRASH_CHILD");
  if (mode.isEmpty()) GTEST_SKIP() << "runs only as the child of the crash tests";
  // The hooks must be in place before the crash, since they are what turns a signal or an uncaught
  // exception into a report.
  TExceptionHandler::InstallExceptionHooks();
  for (int i = 1; i <= 60; ++i) TExceptionHandler::StoreTrail("Crash", QString("step %1").arg(i));
  TExceptionHandler::StoreInfo("Open file", "/tmp/crash.ttf");
  if (mode == "signal") {
    TCrashWorker worker;
    worker.Start();
    // Holds the main thread here until the worker's fault ends the process. Reaching the FAIL
    // below means that no crash took place.
    worker.WaitFor();
  } else if (mode == "exception") {
    // An exception that leaves a thread's function calls std::terminate, so no catch of the test
    // framework can take it first.
    std::thread([] { throw EConvertError("'12x' is not a valid integer value"); }).join();
  }
  FAIL() << "the child should not get here";
}

TEST(ErrorReportCrash, FatalSignalLeavesExactlyOneReport) {
  QTemporaryDir state;
  const TChildResult child = RunCrashingChild("signal", state.path());
  // CrashExit means the process was ended by a signal, so writing the report must not turn the
  // fault into an ordinary exit.
  EXPECT_EQ(child.status, QProcess::CrashExit);
  ASSERT_EQ(child.reports.size(), 1) << child.reports.join(", ").toStdString();
  EXPECT_TRUE(QRegularExpression(R"(^Quillmark \d{8} \d{6} \d{3}\.error$)").match(child.reports[0]).hasMatch())
      << child.reports[0].toStdString();
  ExpectWellFormed(child.firstReport, 1);
  const QStringList lines = Lines(QString::fromUtf8(child.firstReport.mid(3)));
  EXPECT_TRUE(lines.contains("Address      : 0000000000000010"));
  EXPECT_TRUE(QRegularExpression(R"(^Thread       : TCrashWorker\.@\d+ [0-9A-F]{8}$)")
                  .match(lines.value(LineIndex(lines, "Thread       : "))).hasMatch());
  EXPECT_TRUE(lines.value(LineIndex(lines, "Message:") + 1).startsWith("Access violation (SIGSEGV, signal 11)"));
  const int stack = LineIndex(lines, "Additional Call Stack Information:");
  ASSERT_GT(stack, LineIndex(lines, "Message:"));
  // The call stack has to stand between the message and the thread list.
  EXPECT_LT(stack, LineIndex(lines, "Threads:"));
  EXPECT_EQ(lines[stack + 1], "GetCallStack:");
  // The faulting worker must appear exactly once and still count as running, because the report is
  // written while its Execute has not returned.
  EXPECT_EQ(lines.filter(QRegularExpression(R"(^[0-9A-F]{8} : TCrashWorker\.@\d+ - Running \(since )")).size(), 1);
  ExpectChildContext(lines);

  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(child.folder).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ErrorReportCrash, UnhandledExceptionLeavesExactlyOneReportAndExitCode1) {
  QTemporaryDir state;
  const TChildResult child = RunCrashingChild("exception", state.path());
  // std::terminate would normally abort, which QProcess reports as a crash. Here the process has
  // to end in the ordinary way with code 1 after its report is written.
  EXPECT_EQ(child.status, QProcess::NormalExit);
  EXPECT_EQ(child.exitCode, 1);
  ASSERT_EQ(child.reports.size(), 1);
  ExpectWellFormed(child.firstReport, 3);
  const QStringList lines = Lines(QString::fromUtf8(child.firstReport.mid(3)));
  const int message = LineIndex(lines, "Message:");
  EXPECT_EQ(lines[message + 1], "Exception EConvertError");
  EXPECT_EQ(lines[message + 2], "'12x' is not a valid integer value");
  ExpectChildContext(lines);
}
