#pragma once
// The system's single-byte code page (CP1252): single-byte texts of font data
// and tags become UTF-16 through it and back.
#include <QByteArray>
#include <QChar>
#include <QString>

#include <cstdint>

namespace qm {

// The character of a byte. The five bytes CP1252 leaves undefined map to the
// C1 control of the same code, so every byte survives a round trip.
QChar AnsiCharToUnicode(uint8_t aByte);
// The byte of a character; '?' when the code page has none.
uint8_t UnicodeToAnsiChar(QChar aChar);

QString AnsiToString(const char* aData, int64_t aCount);
QString AnsiToString(const QByteArray& aBytes);
QByteArray StringToAnsi(const QString& aText);

}  // namespace qm
