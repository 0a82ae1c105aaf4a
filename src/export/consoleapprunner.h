#pragma once
// Runs a console program as a child process on a worker thread of its own and
// streams what it prints back as it arrives. The program gets its arguments
// as a list (no shell and no joined command line); its standard output and
// standard error arrive merged. Done reports the end exactly once per run:
// the exit code and the error text of the run.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/threading.threadex.h"

namespace qm {

enum class TConsoleAppState : uint8_t { casNotRunning, casFailed, casRunning, casEnded };

class TThreadedConsoleAppRunner : public TThreadEx {
 public:
  // The program did not start, or its end is not known.
  static constexpr uint32_t kExitCodeUnknown = 0xFFFFFFFFu;
  // The run was terminated, or the program ended through a signal.
  static constexpr uint32_t kExitCodeTerminated = 0xFFFFFFFEu;
  // LastError keeps at least this many of the last characters printed.
  static constexpr int kKeptOutput = 1024;

  TThreadedConsoleAppRunner();
  ~TThreadedConsoleAppRunner() override;

  // An absolute path: a relative name is never looked up, it is not found.
  const QString& FileName() const { return fFileName; }
  void SetFileName(const QString& aValue) { fFileName = aValue; }
  // One argument per item, passed as they are.
  QStringList& Parameters() { return fParameters; }
  TConsoleAppState AppState() const { return fAppState.load(); }
  // Read after Done (or WaitFor).
  uint32_t ExitCode() const { return fExitCode.load(); }
  QString LastError() const;
  // Bytes for the child's standard input, written by the worker.
  void Write(const QByteArray& aData);

 protected:
  // Each chunk of output, on the worker thread.
  virtual void OnData(const QByteArray& aChunk) { (void)aChunk; }
  virtual void SetError(const QString& aText);
  // The end of the run, on the worker thread.
  virtual void Done(uint32_t aExitCode, const QString& aError) {
    (void)aExitCode;
    (void)aError;
  }
  // The program's file name without its folder, for messages.
  QString ProgramName() const;

  void Execute() override;

 private:
  void Received(const QByteArray& aChunk);

  QString fFileName;
  QStringList fParameters;
  std::atomic<TConsoleAppState> fAppState{TConsoleAppState::casNotRunning};
  std::atomic<uint32_t> fExitCode{kExitCodeUnknown};
  mutable std::mutex fLock;
  QString fLastError;
  // The output of the run, cut to its last characters when it grows long.
  QString fMessage;
  QByteArray fInput;
};

}  // namespace qm
