/*
 * Runs one child process from start to end on the worker thread. Execute starts the program, then
 * loops: it hands over queued input, looks at the stop request and passes output to Received, and
 * after the loop it settles exit code and error text before calling Done. fLock guards the input
 * queue, the collected output and the error text, which other threads may touch, while state and
 * exit code are atomics. File name and parameters have no lock, so they must be set before the
 * thread starts.
 */
#include "export/consoleapprunner.h"

#include <QFileInfo>
#include <QProcess>

#include "foundation/utils.ansi.h"
#include "platform/processgroup.h"

namespace qm {

namespace {

// How long the worker waits for output before it looks at the stop request.
constexpr int kPollMs = 50;
constexpr int kKillWaitMs = 5000;

}  // namespace

TThreadedConsoleAppRunner::TThreadedConsoleAppRunner()
    : TThreadEx(QStringLiteral("TThreadedConsoleAppRunner"), true, false) {}

TThreadedConsoleAppRunner::~TThreadedConsoleAppRunner() { TerminateAndWait(); }

QString TThreadedConsoleAppRunner::LastError() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fLastError;
}

void TThreadedConsoleAppRunner::Write(const QByteArray& aData) {
  std::lock_guard<std::mutex> lock(fLock);
  fInput += aData;
}

void TThreadedConsoleAppRunner::SetError(const QString& aText) {
  std::lock_guard<std::mutex> lock(fLock);
  fLastError = aText;
}

QString TThreadedConsoleAppRunner::ProgramName() const { return QFileInfo(fFileName).fileName(); }

void TThreadedConsoleAppRunner::Received(const QByteArray& aChunk) {
  if (aChunk.isEmpty()) return;
  {
    std::lock_guard<std::mutex> lock(fLock);
    // Past 4 * 1024 = 4096 characters the text is cut to its last 2048, so trimming does not
    // happen on every chunk.
    fMessage += AnsiToString(aChunk);
    // Keep the tail: the last lines before the end say why it failed.
    if (fMessage.size() > 4 * kKeptOutput) fMessage = fMessage.right(2 * kKeptOutput);
  }
  // Called after the lock is released, so an override may call Write or LastError, which take the
  // same non-recursive mutex.
  OnData(aChunk);
}

void TThreadedConsoleAppRunner::Execute() {
  fAppState.store(TConsoleAppState::casFailed);
  const QFileInfo program(fFileName);
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (program.isAbsolute() && program.isFile() && program.isExecutable()) {
    process.setWorkingDirectory(program.absolutePath());
    platform::UseOwnProcessGroup(process);
    process.start(program.absoluteFilePath(), fParameters, QIODevice::ReadWrite);
  }
  // A path that failed the checks above was never started, so its state is still NotRunning and it
  // ends here too.
  if (process.state() == QProcess::NotRunning || !process.waitForStarted()) {
    SetError(QStringLiteral("%1 not found").arg(ProgramName()));
    fExitCode.store(kExitCodeUnknown);
    Done(kExitCodeUnknown, LastError());
    return;
  }
  fAppState.store(TConsoleAppState::casRunning);
  bool terminated = false;
  for (;;) {
    QByteArray input;
    {
      // Only the swap is locked; callers of Write need not wait for the pipe.
      std::lock_guard<std::mutex> lock(fLock);
      input.swap(fInput);
    }
    if (!input.isEmpty()) process.write(input);
    if (Terminated()) {
      platform::KillProcessGroup(process, kKillWaitMs);
      terminated = true;
      break;
    }
    if (process.waitForReadyRead(kPollMs)) {
      Received(process.readAll());
      continue;
    }
    // waitForReadyRead also returns false on a mere timeout, so only the process state tells that
    // the child has ended.
    if (process.state() == QProcess::NotRunning) break;
  }
  // What the program printed just before it ended is still in the channel.
  if (process.state() != QProcess::NotRunning) process.waitForFinished(kKillWaitMs);
  Received(process.readAll());
  fAppState.store(TConsoleAppState::casEnded);

  uint32_t code = kExitCodeTerminated;
  if (terminated) {
    if (LastError().isEmpty()) SetError(QStringLiteral("%1 was terminated").arg(ProgramName()));
  } else if (process.exitStatus() == QProcess::NormalExit) {
    code = uint32_t(process.exitCode());
  }
  // An error already set, for instance by an OnData override, wins over the collected output. Exit
  // code 3 without any output gives "<program> terminated with errorcode 3".
  if (!terminated && code != 0 && LastError().isEmpty()) {
    QString collected;
    {
      std::lock_guard<std::mutex> lock(fLock);
      collected = fMessage.trimmed();
    }
    if (!collected.isEmpty())
      SetError(collected);
    else if (code == kExitCodeTerminated)
      SetError(QStringLiteral("%1 ended abnormally").arg(ProgramName()));
    else
      SetError(QStringLiteral("%1 terminated with errorcode %2").arg(ProgramName()).arg(int32_t(code)));
  }
  fExitCode.store(code);
  Done(code, LastError());
}

}  // namespace qm
