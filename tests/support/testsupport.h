#pragma once
// Helpers shared by the test programs.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& aText, std::ostream* aOut) { *aOut << '"' << aText.toStdString() << '"'; }
inline void PrintTo(const QStringList& aList, std::ostream* aOut) {
  *aOut << '[' << aList.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace qmtest {

// Bytes from a list of values 0..255, for byte-exact expectations.
QByteArray Bytes(std::initializer_list<int> values);

// Hex dump "00 01 FF" of a byte array, for readable failure messages.
QString Hex(const QByteArray& data);

// A path below the test's own output folder (created on demand).
QString OutputPath(const QString& fileName);

// The folder of committed test fixtures.
QString FixturePath(const QString& fileName);

}  // namespace qmtest
