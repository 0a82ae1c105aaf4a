/*
 * Runs a Python script in a child process and hands its output back to the tests as lines. A test
 * first asks whether python3, the script and fontTools are present, then sends its requests;
 * failures in a run are recorded against the running test.
 */
#include "varoracle.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

namespace vartest {

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
QString Script() { return qmtest::FixturePath(QStringLiteral("variations_oracle.py")); }
}  // namespace

bool OracleAvailable(QString& aWhy) {
  if (!QFileInfo::exists(kPython) || !QFileInfo::exists(Script())) {
    aWhy = QStringLiteral("no python3 or oracle script");
    return false;
  }
  // The file checks above run on each call, but the import probe runs once per process. A probe
  // that times out after 60 seconds is remembered as 0 too.
  static int available = -1;
  if (available < 0) {
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import fontTools.ttLib")});
    available = probe.waitForFinished(60000) && probe.exitCode() == 0 ? 1 : 0;
  }
  if (!available) aWhy = QStringLiteral("fontTools is not installed");
  return available == 1;
}

QStringList RunOracle(const QStringList& aArguments) {
  QProcess process;
  process.start(kPython, QStringList{Script()} + aArguments);
  if (!process.waitForFinished(120000)) {
    // ADD_FAILURE records the failure without leaving the function, so the empty list has to be
    // returned explicitly.
    ADD_FAILURE() << "oracle did not finish";
    return {};
  }
  const QByteArray errors = process.readAllStandardError();
  if (process.exitCode() != 0) {
    ADD_FAILURE() << "oracle failed: " << errors.toStdString();
    return {};
  }
  // Splitting "a\nb\n" gives "a", "b" and an empty string. The loop drops such empty entries at
  // the end, so no output yields an empty list; blank lines in between stay.
  QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString Hex(const QByteArray& aBytes) { return QString::fromLatin1(aBytes.toHex()); }

}  // namespace vartest
