#pragma once
// The timing several benchmarks share: a child program timed from its start
// to its end with its peak memory, our side and a peer timed in turn in one
// run with the ratio of their medians, the failure that makes the program
// exit non-zero, the hooks installed as the program installs them, and the
// run of a program's benchmarks under the Qt application its main makes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifdef QM_BENCH_USER_INTERFACE
#include "app/userinterface.install.h"
#else
#include "fontmanager/fontmodel.install.h"
#endif

extern char** environ;

namespace qmbench {

// Every hook, as the program installs them at its start: the user
// interface's in a benchmark that links it, the model's in every other.
inline void InstallHooks() {
#ifdef QM_BENCH_USER_INTERFACE
  qm::InstallUserInterface();
#else
  qm::InstallFontModel();
#endif
}

// Whether a benchmark of this program failed (Fail).
// Where a benchmark writes its files: QM_BENCH_DIR, else a folder of that
// name in the current directory (a real disk: on a memory file system fsync
// costs nothing).
inline QString BenchFolder(const QString& aName) {
  QString path = qEnvironmentVariable("QM_BENCH_DIR");
  if (path.isEmpty()) path = QDir::current().filePath(aName);
  QDir().mkpath(path);
  return path;
}

inline std::atomic<bool>& AnyFailed() {
  static std::atomic<bool> failed{false};
  return failed;
}

// A benchmark that cannot measure what it says (its font, text or peer is
// missing, or a run failed) stops with the reason, and the program exits
// non-zero once the others have run: never another road to a figure.
inline void Fail(benchmark::State& aState, const QString& aWhy) {
  AnyFailed() = true;
  const QByteArray why = aWhy.toUtf8();
  std::fprintf(stderr, "benchmark failed: %s\n", why.constData());
  aState.SkipWithError(why.constData());
}

// A file's bytes; empty and the benchmark failed when it cannot be read.
inline QByteArray ReadInput(benchmark::State& aState, const QString& aPath) {
  QFile file(aPath);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (bytes.isEmpty()) Fail(aState, aPath + QStringLiteral(" cannot be read"));
  return bytes;
}

// One run of a child program: wall seconds from its start to its end, and
// its peak resident memory.
struct TChildRun {
  bool Ok = false;  // started and exited with 0
  double Seconds = 0;
  double CpuSeconds = 0;  // user and system time of all its threads (wait4)
  double PeakMB = 0;  // ru_maxrss of this child alone (wait4)
  std::string Standard;  // what it printed on its standard output
};

// aProgram with aArguments, its standard output kept, its errors on ours.
inline TChildRun RunChild(const QString& aProgram, const QStringList& aArguments) {
  TChildRun result;
  std::vector<QByteArray> words{aProgram.toLocal8Bit()};
  for (const QString& a : aArguments) words.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  QTemporaryDir dir;
  const QByteArray out = dir.filePath(QStringLiteral("stdout")).toLocal8Bit();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  QElapsedTimer timer;
  timer.start();
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return result;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  result.Seconds = double(timer.nsecsElapsed()) / 1e9;
  result.PeakMB = double(usage.ru_maxrss) / 1024;
  result.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  QFile printed(QString::fromLocal8Bit(out));
  if (printed.open(QIODevice::ReadOnly)) result.Standard = printed.readAll().toStdString();
  return result;
}

// aProgram with aArguments started by GNU time, and the peak it gave in
// megabytes (negative when it gave none): a child this program spawns
// itself counts this program's resident pages from before its exec in its
// own ru_maxrss, so only a child started by time is weighed alone.
inline const QString kGnuTime = QStringLiteral("/usr/bin/time");
inline TChildRun RunMeasured(const QString& aProgram, const QStringList& aArguments, double& aPeakMB) {
  aPeakMB = -1;
  QTemporaryDir dir;
  const QString report = dir.filePath(QStringLiteral("peak"));
  const TChildRun run = RunChild(
      kGnuTime, QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), report, aProgram} + aArguments);
  QFile file(report);
  if (file.open(QIODevice::ReadOnly)) {
    bool ok = false;
    const double kb = file.readAll().trimmed().split('\n').last().toDouble(&ok);
    if (ok) aPeakMB = kb / 1024;
  }
  return run;
}

// The median of a list of times (0 for none).
inline double Median(std::vector<double> aTimes) {
  if (aTimes.empty()) return 0;
  std::sort(aTimes.begin(), aTimes.end());
  return aTimes[aTimes.size() / 2];
}

// Our side and the peer, in turn in every iteration, each timed in wall
// seconds by the caller's functions (a negative time: the run failed, and
// the benchmark fails). The iteration's time is ours; the counters are both
// medians and aRatioName, our median over the peer's (the peer's over ours
// with aPeerOverOurs, a speed-up), so both sides see the same load on a
// shared machine. Before the timed iterations each side runs
// once untimed, so both are warm (files in the page cache, caches made).
inline void TimeBesidePeer(benchmark::State& aState, const char* aPeerName, const char* aRatioName,
                           const std::function<double()>& aOurs, const std::function<double()>& aPeer,
                           bool aPeerOverOurs = false) {
  if (aOurs() < 0) return Fail(aState, QStringLiteral("our side failed"));
  if (aPeer() < 0) return Fail(aState, QStringLiteral("%1 failed").arg(QLatin1String(aPeerName)));
  std::vector<double> ours, theirs;
  for (auto _ : aState) {
    const double peer = aPeer();
    const double our = aOurs();
    if (peer < 0 || our < 0) {
      Fail(aState, peer < 0 ? QStringLiteral("%1 failed").arg(QLatin1String(aPeerName))
                            : QStringLiteral("our side failed"));
      break;
    }
    theirs.push_back(peer);
    ours.push_back(our);
    aState.SetIterationTime(our);
  }
  if (ours.empty()) return;
  const double peer = Median(theirs), our = Median(ours);
  aState.counters["ours_s"] = our;
  aState.counters[std::string(aPeerName) + "_s"] = peer;
  if (aPeerOverOurs)
    aState.counters[aRatioName] = our > 0 ? peer / our : 0;
  else
    aState.counters[aRatioName] = peer > 0 ? our / peer : 0;
}

// As TimeBesidePeer for two child programs, each run timed in wall seconds
// and in CPU seconds (every thread's, user and system): the counters are
// both sides' medians of each and the ratios of our medians over the
// peer's, aRatioName of the wall times and "cpu_" + aRatioName of the CPU
// times. The iteration's time is our wall time.
inline void TimeChildBesidePeer(benchmark::State& aState, const char* aPeerName, const char* aRatioName,
                                const std::function<TChildRun()>& aOurs, const std::function<TChildRun()>& aPeer) {
  if (!aOurs().Ok) return Fail(aState, QStringLiteral("our side failed"));
  if (!aPeer().Ok) return Fail(aState, QStringLiteral("%1 failed").arg(QLatin1String(aPeerName)));
  std::vector<double> ours, theirs, oursCpu, theirsCpu;
  for (auto _ : aState) {
    const TChildRun peer = aPeer();
    const TChildRun our = aOurs();
    if (!peer.Ok || !our.Ok) {
      Fail(aState, !peer.Ok ? QStringLiteral("%1 failed").arg(QLatin1String(aPeerName))
                            : QStringLiteral("our side failed"));
      break;
    }
    theirs.push_back(peer.Seconds);
    ours.push_back(our.Seconds);
    theirsCpu.push_back(peer.CpuSeconds);
    oursCpu.push_back(our.CpuSeconds);
    aState.SetIterationTime(our.Seconds);
  }
  if (ours.empty()) return;
  const std::string peerName(aPeerName);
  const double peer = Median(theirs), our = Median(ours);
  const double peerCpu = Median(theirsCpu), ourCpu = Median(oursCpu);
  aState.counters["ours_s"] = our;
  aState.counters[peerName + "_s"] = peer;
  aState.counters[aRatioName] = peer > 0 ? our / peer : 0;
  aState.counters["ours_cpu_s"] = ourCpu;
  aState.counters[peerName + "_cpu_s"] = peerCpu;
  aState.counters["cpu_" + std::string(aRatioName)] = peerCpu > 0 ? ourCpu / peerCpu : 0;
}

// The wall seconds of one run of a child program; -1 when it fails.
inline double ChildSeconds(const QString& aProgram, const QStringList& aArguments) {
  const TChildRun run = RunChild(aProgram, aArguments);
  return run.Ok ? run.Seconds : -1;
}

// The seconds a Python peer script prints as its last line; -1 when it
// fails. The scripts time each round of their work in wall seconds, past the
// interpreter's start, and print one line per round: run with two rounds,
// the last line is a warm round, as our side's are.
inline double PythonPeerSecondsOnce(const QString& aScript, const QStringList& aArguments) {
  const TChildRun run = RunChild(QStringLiteral("/usr/bin/python3"), QStringList{aScript} + aArguments);
  if (!run.Ok) return -1;
  const QStringList lines = QString::fromStdString(run.Standard).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  bool ok = false;
  const double seconds = lines.isEmpty() ? 0 : lines.last().trimmed().toDouble(&ok);
  return ok ? seconds : -1;
}

// The wall seconds of one call of aWork.
template <typename F>
double WallSeconds(F&& aWork) {
  QElapsedTimer timer;
  timer.start();
  aWork();
  return double(timer.nsecsElapsed()) / 1e9;
}

// The registered benchmarks with the command line's options; 1 for an
// option the library does not know.
inline int RunBenchmarks(int& aArgc, char** aArgv) {
  InstallHooks();
  benchmark::Initialize(&aArgc, aArgv);
  if (benchmark::ReportUnrecognizedArguments(aArgc, aArgv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return AnyFailed() ? 1 : 0;
}

}  // namespace qmbench
