#include "support/testsupport.h"

#include <QDir>
#include <QStandardPaths>

namespace qmtest {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray result;
  result.reserve(static_cast<int>(values.size()));
  for (int v : values) result.append(static_cast<char>(static_cast<uint8_t>(v)));
  return result;
}

QString Hex(const QByteArray& data) {
  return QString::fromLatin1(data.toHex(' ').toUpper());
}

QString OutputPath(const QString& fileName) {
  QString base = qEnvironmentVariable("QM_TEST_OUTPUT_DIR");
  if (base.isEmpty()) base = QDir::tempPath() + "/quillmark-test-output";
  QDir().mkpath(base);
  return base + "/" + fileName;
}

QString FixturePath(const QString& fileName) {
#ifdef QM_TEST_FIXTURES_DIR
  return QString::fromUtf8(QM_TEST_FIXTURES_DIR) + "/" + fileName;
#else
  return fileName;
#endif
}

}  // namespace qmtest
