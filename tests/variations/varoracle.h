#pragma once
// Runs the fontTools decoder of the committed fixture script on data the
// tests wrote and answers its lines. Skips the calling test when the system
// python3 or fontTools is missing.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vartest {

// True when the oracle can run; otherwise the reason in aWhy.
bool OracleAvailable(QString& aWhy);
// The output lines of the oracle for the requests in aArguments; an empty
// list with a failure recorded when the script fails.
QStringList RunOracle(const QStringList& aArguments);
QString Hex(const QByteArray& aBytes);

}  // namespace vartest

#define VAR_REQUIRE_ORACLE()                            \
  do {                                                  \
    QString why_;                                       \
    if (!vartest::OracleAvailable(why_)) GTEST_SKIP() << why_.toStdString(); \
  } while (0)
