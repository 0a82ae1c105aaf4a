// The console runner and the ttfautohint runner, driven by stub programs
// (small shell scripts) so that output, exit codes and arguments are exact.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <signal.h>

#include <atomic>
#include <mutex>

#include "document/utils.meminifileex.h"
#include "export/consoleapprunner.h"
#include "export/ttfautohintrunner.h"
#include "platform/folders.h"

using namespace qm;

namespace {

// Writes an executable shell script and returns its path. An existing file of that name is
// overwritten, which lets a loop reuse one name for several bodies.
QString WriteStub(const QTemporaryDir& aDir, const QString& aName, const QString& aBody) {
  const QString path = aDir.filePath(aName);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(("#!/bin/sh\n" + aBody + "\n").toUtf8());
  // The script must be closed before it is started: the text is buffered until then, and Linux
  // refuses to execute a file that is still open for writing.
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// A file that does not exist yet gives an empty list, which lets a caller poll for it. The text
// "a\nb\n" splits into "a", "b" and an empty piece; that last piece is dropped.
QStringList ReadLines(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Keeps what the runner passes to its overridable methods. DoneCount shows that Done came exactly
// once; the plain fields are read after WaitFor has returned.
class TRecordingRunner : public TThreadedConsoleAppRunner {
 public:
  std::atomic<int> DoneCount{0};
  uint32_t DoneCode = 0;
  QString DoneError;
  QByteArray Output;

 protected:
  void OnData(const QByteArray& aChunk) override { Output += aChunk; }
  void Done(uint32_t aExitCode, const QString& aError) override {
    DoneCode = aExitCode;
    DoneError = aError;
    // Counted last, when code and error are already stored.
    ++DoneCount;
  }
};

// The ini file of the ttfautohint runner, written while it lives.
class TAutoHintConfig {
 public:
  explicit TAutoHintConfig(const QStringList& aLines) {
    QDir().mkpath(platform::SettingsFolder());
    QFile file(TTTFAutoHintRunner::ConfigFileName());
    file.open(QIODevice::WriteOnly);
    file.write(("[autohinting]\n" + aLines.join(QLatin1Char('\n')) + "\n").toUtf8());
  }
  // Without the removal, runners of later tests would pick up this stub's path and options.
  ~TAutoHintConfig() { QFile::remove(TTTFAutoHintRunner::ConfigFileName()); }
};

// Signal 0 delivers nothing and only tests whether the process exists. A killed process keeps its
// id until its parent has collected it, so the check is repeated for about two seconds (200 times
// 10 ms).
bool ProcessGone(qint64 aPid) {
  for (int i = 0; i < 200; ++i) {
    if (::kill(pid_t(aPid), 0) != 0) return true;
    TThreadEx::Sleep(10);
  }
  return false;
}

// The order counts, since whole argument lists are compared. The hinting limit has to stay first:
// the cases below replace it by way of mid(1).
const QStringList kDefaultSwitches = {
    "--hinting-limit=200",         "--ignore-restrictions", "--hinting-range-min=8", "--hinting-range-max=50",
    "--no-info",                   "--stem-width-mode=qsq", "--increase-x-height=14"};

}  // namespace

TEST(ConsoleAppRunner, ReportsOutputExitCodesAndStartFailures) {
  QTemporaryDir dir;
  // With a failing exit code the error text is taken from the program's output, standard error
  // included. Only a silent program gets the generated message with its name and code, as for
  // "exit 3".
  const struct {
    const char* Body;
    uint32_t Code;
    const char* ErrorHas;  // nullptr: the error is empty
  } cases[] = {
      {"exit 0", 0, nullptr},
      {"echo first line; echo 'the last line before exit'; exit 1", 1, "the last line before exit"},
      {"exit 3", 3, "stub.sh terminated with errorcode 3"},
      // Output written at the very end is not lost.
      {"printf 'tail without newline' >&2; exit 2", 2, "tail without newline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Body);
    TRecordingRunner runner;
    runner.SetFileName(WriteStub(dir, QStringLiteral("stub.sh"), QString::fromUtf8(c.Body)));
    runner.Start();
    ASSERT_TRUE(runner.WaitFor(20000));
    EXPECT_EQ(runner.DoneCount.load(), 1);
    EXPECT_EQ(runner.DoneCode, c.Code);
    EXPECT_EQ(runner.ExitCode(), c.Code);
    EXPECT_EQ(runner.AppState(), TConsoleAppState::casEnded);
    if (c.ErrorHas)
      EXPECT_TRUE(runner.DoneError.contains(QString::fromUtf8(c.ErrorHas))) << runner.DoneError.toStdString();
    else
      EXPECT_EQ(runner.DoneError, QString());
    EXPECT_EQ(runner.LastError(), runner.DoneError);
  }
  // A missing program, and a name that is not an absolute path.
  for (const QString& program : {dir.filePath(QStringLiteral("nothere")), QStringLiteral("sh")}) {
    // A shell named sh would be found through the search path, so the second name proves that no
    // such search takes place.
    TRecordingRunner runner;
    runner.SetFileName(program);
    runner.Start();
    ASSERT_TRUE(runner.WaitFor(20000));
    EXPECT_EQ(runner.DoneCount.load(), 1);
    // This is 0xFFFFFFFF, the code for a program that never ran. Done is still called once, but
    // the state is casFailed instead of casEnded.
    EXPECT_EQ(runner.DoneCode, 4294967295u);
    EXPECT_EQ(runner.DoneError, QFileInfo(program).fileName() + QStringLiteral(" not found"));
    EXPECT_EQ(runner.AppState(), TConsoleAppState::casFailed);
  }
}

TEST(ConsoleAppRunner, LastErrorKeepsTheEndOfLongOutput) {
  QTemporaryDir dir;
  TRecordingRunner runner;
  runner.SetFileName(WriteStub(
      dir, QStringLiteral("long.sh"),
      QStringLiteral("i=0; while [ $i -lt 400 ]; do echo \"line $i of the output\"; i=$((i+1)); done; echo LAST; exit 1")));
  runner.Start();
  ASSERT_TRUE(runner.WaitFor(20000));
  // The script prints roughly 9000 characters. The error keeps at least kKeptOutput of them, taken
  // from the end, and the final line break is removed, so the text ends with LAST itself.
  EXPECT_GE(runner.DoneError.size(), TThreadedConsoleAppRunner::kKeptOutput);
  EXPECT_TRUE(runner.DoneError.endsWith(QStringLiteral("LAST")));
}

TEST(ConsoleAppRunner, ArgumentsArriveOneByOneWithoutAShell) {
  QTemporaryDir dir;
  const QString args = dir.filePath(QStringLiteral("args.txt"));
  TRecordingRunner runner;
  runner.SetFileName(WriteStub(dir, QStringLiteral("args.sh"),
                               QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'").arg(args)));
  // A shell in between would split the first argument at its blanks, expand $HOME and *, and cut
  // "a;b" into two commands. The stub writes each argument on its own line, so any such change
  // shows.
  const QStringList expected = {"/a path/with spaces/font.ttf", "quote\"inside", "$HOME", "*", "a;b"};
  runner.Parameters() = expected;
  runner.Start();
  ASSERT_TRUE(runner.WaitFor(20000));
  EXPECT_EQ(runner.DoneCode, 0u);
  EXPECT_EQ(ReadLines(args), expected);
}

TEST(ConsoleAppRunner, TerminateEndsTheChildAndWhatItStarted) {
  QTemporaryDir dir;
  const QString pids = dir.filePath(QStringLiteral("pids.txt"));
  TRecordingRunner runner;
  // The stub starts a sleep in the background, writes its own process id and then that of the
  // sleep, and waits. Two processes have to end, not just the one the runner started.
  runner.SetFileName(WriteStub(dir, QStringLiteral("sleep.sh"),
                               QStringLiteral("sleep 60 & echo $$ > '%1'; echo $! >> '%1'; wait").arg(pids)));
  runner.Start();
  QStringList lines;
  // Waits up to five seconds for both ids. Terminating earlier might come before the second
  // process exists.
  for (int i = 0; i < 500 && lines.size() < 2; ++i) {
    TThreadEx::Sleep(10);
    lines = ReadLines(pids);
  }
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(runner.AppState(), TConsoleAppState::casRunning);
  runner.Terminate();
  ASSERT_TRUE(runner.WaitFor(20000));
  EXPECT_EQ(runner.DoneCount.load(), 1);
  EXPECT_NE(runner.DoneCode, 0u);
  EXPECT_EQ(runner.DoneCode, TThreadedConsoleAppRunner::kExitCodeTerminated);
  EXPECT_EQ(runner.DoneError, QStringLiteral("sleep.sh was terminated"));
  EXPECT_TRUE(ProcessGone(lines[0].toLongLong())) << "the stub";
  EXPECT_TRUE(ProcessGone(lines[1].toLongLong())) << "the program the stub started";
}

TEST(TTFAutoHintRunner, ArgumentsFromTheOptionsFile) {
  // Only "true" in any case switches an option on, so "yes" does not. Numbers may be hexadecimal
  // (0x20 gives 32), -1 wraps to the largest unsigned 32-bit value, and unreadable text leaves the
  // default of 200. Extra parameters are split at blanks and come last; quotes hold a value such
  // as "6, 13-17" together and are then removed.
  const struct {
    QStringList Lines;
    QStringList Expected;
  } cases[] = {
      {{}, kDefaultSwitches},
      {{"latin-fallback=TRUE"}, QStringList{"--latin-fallback"} + kDefaultSwitches},
      {{"latin-fallback=yes"}, kDefaultSwitches},
      {{"hinting-limit=0x20"}, QStringList{"--hinting-limit=32"} + kDefaultSwitches.mid(1)},
      {{"hinting-limit=abc"}, kDefaultSwitches},
      {{"hinting-limit=-1"}, QStringList{"--hinting-limit=4294967295"} + kDefaultSwitches.mid(1)},
      {{"ignore-restrictions=false", "no-info=False", "stem-width-mode=nns"},
       {"--hinting-limit=200", "--hinting-range-min=8", "--hinting-range-max=50", "--stem-width-mode=nns",
        "--increase-x-height=14"}},
      {{"extraparams=  --a --b  "}, kDefaultSwitches + QStringList{"--a", "--b"}},
      {{"extraparams=--x-height-snapping-exceptions=\"6, 13-17\""},
       kDefaultSwitches + QStringList{"--x-height-snapping-exceptions=6, 13-17"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Lines.join(QLatin1Char('|')).toStdString());
    TMemIniFile config;
    // The options are set in memory under their section heading, so these cases need no file in
    // the settings folder.
    config.SetStrings(QStringList{"[autohinting]"} + c.Lines);
    EXPECT_EQ(TTTFAutoHintRunner::ConfigArguments(config), c.Expected);
  }
}

TEST(TTFAutoHintRunner, CommandLineAfterTheCallersArguments) {
  QTemporaryDir dir;
  const QString args = dir.filePath(QStringLiteral("args.txt"));
  const QString stub = WriteStub(dir, QStringLiteral("ttfautohint"),
                                 QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'").arg(args));
  // Written before the runner is created: FileName must return the configured program even before
  // HintFont is called.
  TAutoHintConfig config({QStringLiteral("program=") + stub});
  TTTFAutoHintRunner runner;
  EXPECT_EQ(runner.FileName(), stub);
  EXPECT_EQ(runner.CFGName(), platform::SettingsFolder() + QStringLiteral("/ttfautohint.ini"));
  runner.Parameters() << QStringLiteral("--symbol");
  runner.HintFont(QStringLiteral("/in dir/in.ttf"), QStringLiteral("/out dir/out.ttf"));
  ASSERT_TRUE(runner.WaitFor(20000));
  // The caller's own parameters stay in front, followed by --verbose, the configured switches and
  // finally the input and output paths. Paths with blanks remain single arguments.
  const QStringList expected = QStringList{"--symbol", "--verbose"} + kDefaultSwitches +
                               QStringList{"/in dir/in.ttf", "/out dir/out.ttf"};
  EXPECT_EQ(ReadLines(args), expected);
}

namespace {

// Opens the protected handlers to the test, so that output can be fed in without a process and the
// chunk boundaries are exact.
class TProgressRunner : public TTTFAutoHintRunner {
 public:
  void Feed(const QByteArray& aChunk) { OnData(aChunk); }
  void Finish(uint32_t aCode) { Done(aCode, QString()); }
};

}  // namespace

TEST(TTFAutoHintRunner, ProgressIsReadFromTheOutputWhateverItsChunking) {
  // A number may be cut by a chunk boundary: " 1" followed by "0% 2" still reports 10. Exit code 0
  // adds a final 100 unless it was already reported; any other code adds nothing, so "42%" with
  // code 1 stays at 42.
  const struct {
    std::vector<QByteArray> Chunks;
    uint32_t Code;
    std::vector<int> Expected;
  } cases[] = {
      // What ttfautohint 1.8.3 prints: one line, no blank chunks.
      {{"    3317 glyphs\n    10% 20% 30% 40% 50% 60% 70% 80% 90%\n"}, 0, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {{"42%", "\n"}, 1, {42}},
      {{" 1", "0% 2", "0%", " 3", "0%"}, 1, {10, 20, 30}},
      // Never backwards, and nothing above 100.
      {{"50% 40% 250% 60%"}, 1, {50, 60}},
      {{"no percentages at all\n"}, 0, {100}},
      {{"100%"}, 0, {100}},
  };
  for (const auto& c : cases) {
    TProgressRunner runner;
    std::vector<int> got;
    std::vector<QByteArray> completed;
    runner.OnHintingProgress = [&](uint8_t aValue) { got.push_back(aValue); };
    runner.OnWriteComplete = [&](const QByteArray& aData) { completed.push_back(aData); };
    for (const QByteArray& chunk : c.Chunks) runner.Feed(chunk);
    runner.Finish(c.Code);
    EXPECT_EQ(got, c.Expected) << c.Chunks.front().toStdString();
  }
  // A blank chunk completes the collected text.
  TProgressRunner runner;
  std::vector<QByteArray> completed;
  runner.OnWriteComplete = [&](const QByteArray& aData) { completed.push_back(aData); };
  runner.Feed("42");
  runner.Feed("%");
  // The line break ends the collected "42%" and is not part of it. The second one finds nothing
  // collected and must not cause another report.
  runner.Feed("\r\n");
  runner.Feed("\n");
  EXPECT_EQ(completed, (std::vector<QByteArray>{"42%"}));
}

TEST(TTFAutoHintFontHinter, MissingProgramAndAbort) {
  QTemporaryDir dir;
  {
    TAutoHintConfig config({QStringLiteral("program=") + dir.filePath(QStringLiteral("bin/ttfautohint"))});
    QString message;
    // Empty functions are accepted for progress and abort. The block ends the life of the
    // configuration, so its file is gone before the next one is written.
    const uint32_t code = DefaultFontHinter().Hint(dir.filePath("in.ttf"), dir.filePath("out.ttf"), {}, {}, {}, message);
    EXPECT_EQ(code, 4294967295u);
    EXPECT_EQ(message, QStringLiteral("ttfautohint not found"));
  }
  {
    // The stub reports once and then sleeps, so the call can return early only because the abort
    // request is noticed while the program is silent.
    const QString stub = WriteStub(dir, QStringLiteral("ttfautohint"), QStringLiteral("echo ' 10%'; exec sleep 60"));
    TAutoHintConfig config({QStringLiteral("program=") + stub});
    std::atomic<bool> abort{false};
    std::vector<int32_t> progress;
    QString message;
    const uint32_t code = DefaultFontHinter().Hint(
        dir.filePath("in.ttf"), dir.filePath("out.ttf"), {},
        [&](int32_t aValue) {
          progress.push_back(aValue);
          abort = true;  // the first progress report asks to stop
        },
        [&] { return abort.load(); }, message);
    // No closing 100 follows the 10, because a terminated program ends with a code other than 0.
    EXPECT_EQ(progress, (std::vector<int32_t>{10}));
    EXPECT_NE(code, 0u);
    EXPECT_EQ(message, QStringLiteral("ttfautohint was terminated"));
  }
}
