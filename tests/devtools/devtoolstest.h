#pragma once
// What the developer tools' tests share: reading back what a tool wrote.
#include <QFile>
#include <QString>
#include <QStringList>

namespace qmtest {

// The file's lines without the byte-order mark and the last empty line;
// aBom tells whether the mark was there.
inline QStringList ReadToolLines(const QString& aPath, bool* aBom = nullptr) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  const bool bom = bytes.startsWith("\xEF\xBB\xBF");
  if (aBom) *aBom = bom;
  if (bom) bytes.remove(0, 3);
  QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace qmtest
