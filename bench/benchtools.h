#pragma once
// Timing an outside tool on a font file beside our own code in one run.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace qmbench {

// The median of five runs of aTool on a copy of aFont named aName, in seconds
// (the tool's start-up included); 0 without the program or when it fails.
inline double MedianToolSeconds(const QByteArray& aFont, const QString& aTool, const QString& aName) {
  if (!QFileInfo::exists(aTool)) return 0;
  QTemporaryDir dir;
  const QString copy = dir.filePath(aName);
  QFile file(copy);
  if (!file.open(QIODevice::WriteOnly) || file.write(aFont) != aFont.size()) return 0;
  file.close();
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(aTool, {copy});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return 0;
    times.push_back(double(timer.nsecsElapsed()) / 1e9);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace qmbench
