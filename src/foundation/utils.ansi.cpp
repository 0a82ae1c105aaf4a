/*
 * Converts between bytes and UTF-16 by value, except for 0x80 to 0x9F, which go through a 32-entry
 * table read forwards by index and backwards by search.
 */
#include "foundation/utils.ansi.h"

namespace qm {

namespace {

// 0x80 .. 0x9F; the undefined codes keep their C1 value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QChar AnsiCharToUnicode(uint8_t aByte) {
  if (aByte >= 0x80 && aByte <= 0x9F) return QChar(kHighControls[aByte - 0x80]);
  return QChar(char16_t(aByte));
}

uint8_t UnicodeToAnsiChar(QChar aChar) {
  const char16_t c = aChar.unicode();
  // The five control codes kept in the table come back as their own byte; other characters from
  // U+0080 to U+009F, such as U+0080 itself, end as '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return uint8_t(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return uint8_t(0x80 + i);
  return uint8_t('?');
}

QString AnsiToString(const char* aData, int64_t aCount) {
  QString result;
  if (aCount <= 0) return result;
  // Latin-1 but for 0x80..0x9F: text without those (nearly all glyph names)
  // converts in one go.
  bool latin1 = true;
  // The mask leaves the top three bits, which are 100 just for 0x80 to 0x9F; the loop stops at the
  // first such byte.
  for (int64_t i = 0; i < aCount && latin1; ++i) latin1 = (uint8_t(aData[i]) & 0xE0) != 0x80;
  if (latin1) return QString::fromLatin1(aData, qsizetype(aCount));
  result.resize(aCount);
  QChar* out = result.data();
  for (int64_t i = 0; i < aCount; ++i) out[i] = AnsiCharToUnicode(uint8_t(aData[i]));
  return result;
}

QString AnsiToString(const QByteArray& aBytes) { return AnsiToString(aBytes.constData(), aBytes.size()); }

QByteArray StringToAnsi(const QString& aText) {
  QByteArray result(aText.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < aText.size(); ++i) result[i] = char(UnicodeToAnsiChar(aText[i]));
  return result;
}

}  // namespace qm
