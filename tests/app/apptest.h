#pragma once
// Pieces the application's tests share.
#include <QByteArray>
#include <QString>

#include <ostream>

// QString values in the messages of failed expectations.
inline std::ostream& operator<<(std::ostream& aStream, const QString& aText) { return aStream << aText.toStdString(); }

namespace qmtest {

inline const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
inline const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

// The scale factor the test runs at, for the names of its screenshots.
inline QString ScaleName() {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

}  // namespace qmtest
