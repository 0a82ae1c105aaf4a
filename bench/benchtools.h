#pragma once
// The timing several benchmarks share: the median of a few timed runs, the
// peers timed beside our own code in one run (an outside tool on a font
// file, a Python script that reports its seconds), and the run of a
// program's benchmarks under the Qt application its main makes.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace qmbench {

// The median of aRuns timed calls of aRun, in seconds. A run that returns
// false stops the timing with 0.
template <typename F>
double MedianSeconds(int aRuns, F&& aRun) {
  std::vector<double> times;
  for (int i = 0; i < aRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    if constexpr (std::is_same_v<std::invoke_result_t<F&>, bool>) {
      if (!aRun()) return 0;
    } else {
      aRun();
    }
    times.push_back(double(timer.nsecsElapsed()) / 1e9);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The median of aRuns runs of aTool on aFile, in seconds (the tool's
// start-up included); 0 without the program, or when a run fails or
// outlasts aTimeoutMs.
inline double MedianToolSecondsOnFile(const QString& aTool, const QString& aFile, int aRuns = 5,
                                      int aTimeoutMs = 120000) {
  if (!QFileInfo::exists(aTool)) return 0;
  return MedianSeconds(aRuns, [&] {
    QProcess process;
    process.start(aTool, {aFile});
    return process.waitForFinished(aTimeoutMs) && process.exitCode() == 0;
  });
}

// The median of five runs of aTool on a copy of aFont named aName, in seconds
// (the tool's start-up included); 0 without the program or when it fails.
inline double MedianToolSeconds(const QByteArray& aFont, const QString& aTool, const QString& aName) {
  if (!QFileInfo::exists(aTool)) return 0;
  QTemporaryDir dir;
  const QString copy = dir.filePath(aName);
  QFile file(copy);
  if (!file.open(QIODevice::WriteOnly) || file.write(aFont) != aFont.size()) return 0;
  file.close();
  return MedianToolSecondsOnFile(aTool, copy);
}

// The seconds a Python peer script prints on its standard output, run once
// with aArguments after the script; 0 when it fails or runs past aTimeoutMs.
inline double PythonPeerSeconds(const QString& aScript, const QStringList& aArguments, int aTimeoutMs) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), QStringList{aScript} + aArguments);
  if (!process.waitForFinished(aTimeoutMs) || process.exitCode() != 0) return 0.0;
  return QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble();
}

// The registered benchmarks with the command line's options; 1 for an
// option the library does not know.
inline int RunBenchmarks(int& aArgc, char** aArgv) {
  benchmark::Initialize(&aArgc, aArgv);
  if (benchmark::ReportUnrecognizedArguments(aArgc, aArgv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace qmbench
