/*
 * Converts ini content to UTF-16 little-endian bytes and back, with the two stream functions built
 * on the two text functions so that one set of line rules serves both forms.
 */
#include "document/helpers.inifiles.h"

#include <QRegularExpression>

namespace qm {

void IniLoadFromStream(TMemIniFile& aIni, TStream& aStream) {
  const QByteArray bytes = aStream.ReadAll();
  qsizetype start = 0;
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) start = 2;
  QString text;
  text.reserve((bytes.size() - start) / 2);
  // Bytes are joined low first, so 41 00 gives U+0041. An odd last byte has no partner and is
  // dropped.
  for (qsizetype i = start; i + 1 < bytes.size(); i += 2)
    text.append(QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)));
  IniSetText(aIni, text);
}

void IniSaveToStream(const TMemIniFile& aIni, TStream& aStream) {
  const QString text = IniGetText(aIni);
  QByteArray bytes;
  bytes.reserve(2 + text.size() * 2);
  bytes.append(char(0xFF));
  bytes.append(char(0xFE));
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  aStream.WriteBuffer(bytes.constData(), bytes.size());
}

void IniSetText(TMemIniFile& aIni, const QString& aText) {
  // CR LF stands first so that a pair splits once; with the lone CR first, each pair would leave
  // an extra empty line.
  static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
  aIni.SetStrings(aText.split(lineEnd));
}

QString IniGetText(const TMemIniFile& aIni) {
  QString text;
  for (const QString& line : aIni.GetStrings()) text += line + QStringLiteral("\r\n");
  return text;
}

}  // namespace qm
