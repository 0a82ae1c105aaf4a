/*
 * Turns integers, floating-point values, date-times and string lists into texts or bytes and back.
 * Hex texts rest on one formatter and integer parsing on one strict literal parser; the invariant
 * and local floating-point routines share a formatter and a parser and differ in the settings they
 * pass. The stream routines build on a 32-bit little-endian count, so data must be read in the
 * order it was written. The Try forms report failure by their result, while the Def forms put a
 * default in its place.
 */
#include "foundation/utils.numbers.h"

#include <QDateTime>
#include <QLocale>
#include <QStringDecoder>
#include <QTimeZone>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.localzone.h"

namespace qm {

std::atomic<uint8_t> CurrentCodePointNotation{cpnHexadecimalDollar};

// ---------------------------------------------------------------------------
// Integers and code points

QString HexDigitsFor(int32_t aValue) {
  // Negative values keep this eight-digit form, their two's complement bits: -1 gives FFFFFFFF,
  // while 255 takes two digits and 256 takes four, 0100.
  const char* format = "%.8x";
  if (aValue >= 0) {
    if (aValue < 256) format = "%.2x";
    else if (aValue <= 65535) format = "%.4x";
    else if (aValue <= 16777215) format = "%.6x";
  }
  return Format(QString::fromLatin1(format), {aValue}, InvariantFormatSettings());
}

QString FormatIntegerAs(uint8_t aNotation, int32_t aValue) {
  switch (aNotation) {
    case cpnDecimal: return QString::number(aValue);
    case cpnHexadecimalDollar: return QLatin1Char('$') + HexDigitsFor(aValue);
    case cpnHexadecimal0x: return QStringLiteral("0x") + HexDigitsFor(aValue);
    case cpnHexadecimalNoPrefix: return HexDigitsFor(aValue);
    default: return QString();
  }
}

QString FormatIntegerAsCodePoint(int32_t aValue) { return FormatIntegerAs(CurrentCodePointNotation.load(), aValue); }

QString FormatIntegerRangeAs(uint8_t aNotation, int32_t aFirst, int32_t aLast) {
  if (aFirst < aLast) return FormatIntegerAs(aNotation, aFirst) + QLatin1Char('-') + FormatIntegerAs(aNotation, aLast);
  return FormatIntegerAs(aNotation, aFirst);
}

bool TryParseIntegerLiteral(const QString& aText, int32_t& aValue) {
  const qsizetype n = aText.size();
  qsizetype i = 0;
  bool negative = false;
  if (i < n && (aText[i] == QLatin1Char('-') || aText[i] == QLatin1Char('+'))) {
    negative = aText[i] == QLatin1Char('-');
    ++i;
  }
  bool hex = false;
  if (i < n && aText[i] == QLatin1Char('$')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && aText[i] == QLatin1Char('0') &&
             (aText[i + 1] == QLatin1Char('x') || aText[i + 1] == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  // An empty text, or a sign or prefix alone, is no number.
  if (i >= n) return false;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const char16_t c = aText[i].unicode();
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * (hex ? 16 : 10) + uint64_t(digit);
    // Checked after each digit, so value stays below 2^32 and the next multiplication by 16 cannot
    // wrap 64 bits, however long the text is.
    if (value > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    // All 32 bits may be used, as in "$FFFFFFFF".
    const uint32_t bits = uint32_t(value);
    // The negation is unsigned, where wrapping is defined: "-$1" gives the bits FFFFFFFF, which is
    // -1.
    aValue = int32_t(negative ? 0u - bits : bits);
    return true;
  }
  // Decimal must fit the signed range, which reaches one further below zero. Negating as int64_t
  // lets -2147483648 through without overflow.
  if (negative ? value > 2147483648ull : value > 2147483647ull) return false;
  aValue = negative ? int32_t(-int64_t(value)) : int32_t(value);
  return true;
}

int32_t ParseIntegerLiteralDef(const QString& aText, int32_t aDefault) {
  int32_t value;
  return TryParseIntegerLiteral(aText, value) ? value : aDefault;
}

int32_t ParseIntegerAs(uint8_t aNotation, const QString& aText) {
  QString text = Trim(aText);
  // With the prefix added "41" reads as 65. A text that brings its own prefix or sign becomes
  // "$0x41" or "$-41", which the parser refuses, so the result is -1.
  if (aNotation == cpnHexadecimalNoPrefix) text.prepend(QLatin1Char('$'));
  return ParseIntegerLiteralDef(text, -1);
}

int32_t ParseCodePoint(const QString& aText) { return ParseIntegerAs(CurrentCodePointNotation.load(), aText); }

QString IntToStrOrEmpty(int32_t aValue) { return aValue < 0 ? QString() : QString::number(aValue); }

// ---------------------------------------------------------------------------
// Floating-point texts

QString FormatFloatPattern(double aValue, const QString& aPattern, const TFormatSettings& aSettings) {
  const qsizetype dot = aPattern.indexOf(QLatin1Char('.'));
  const QString intPattern = dot < 0 ? aPattern : aPattern.left(dot);
  const QString fracPattern = dot < 0 ? QString() : aPattern.mid(dot + 1);
  // Zeros and hashes together give the places the value is rounded to; only the zeros must stay.
  // With "0.0#", 2 becomes 2.00 and then 2.0.
  const int maxDecimals = int(fracPattern.count(QLatin1Char('0')) + fracPattern.count(QLatin1Char('#')));
  const int minDecimals = int(fracPattern.count(QLatin1Char('0')));
  QString text = FormatFixed(aValue, maxDecimals, false, aSettings);
  if (!std::isfinite(aValue)) return text;
  if (maxDecimals > 0) {
    qsizetype keep = text.size();
    const qsizetype sep = text.lastIndexOf(aSettings.DecimalSeparator);
    const qsizetype minEnd = sep + 1 + minDecimals;
    while (keep > minEnd && text[keep - 1] == QLatin1Char('0')) --keep;
    // With no decimal left the separator goes too: under "0.##", 1.50 is cut to 1.5 but 2.00 to 2.
    if (keep == sep + 1) keep = sep;
    text.truncate(keep);
  }
  // A pattern without a "0" before the point shows no lone leading zero.
  if (!intPattern.contains(QLatin1Char('0'))) {
    // Under "#.##", 0.5 becomes .5 and -0.5 becomes -.5, and a plain 0 becomes empty. 10 keeps its
    // zero, because only a zero that is the whole integer part is taken.
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype digitsAt = negative ? 1 : 0;
    if (text.mid(digitsAt, 2) == QString(QLatin1Char('0')) + aSettings.DecimalSeparator ||
        text.mid(digitsAt) == QStringLiteral("0"))
      text.remove(digitsAt, 1);
  }
  return text;
}

// Copies the text into plain ASCII with a point for the settings' separator, checking the grammar
// on the way, so the C locale can convert it whatever that separator is. aValue is written only on
// success.
bool TryTextToFloat(const QString& aText, double& aValue, const TFormatSettings& aSettings) {
  const QString text = Trim(aText);
  QByteArray ascii;
  ascii.reserve(text.size());
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto digits = [&]() {
    const qsizetype start = i;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) ascii += char(text[i++].unicode());
    return i - start;
  };
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ascii += char(text[i++].unicode());
  qsizetype mantissa = digits();
  if (i < n && text[i] == aSettings.DecimalSeparator) {
    ascii += '.';
    ++i;
    mantissa += digits();
  }
  // Digits on either side of the separator count, so ".5" passes this test and a lone separator
  // fails.
  if (mantissa == 0) return false;
  if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    ascii += 'e';
    ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ascii += char(text[i++].unicode());
    if (digits() == 0) return false;
  }
  if (i != n) return false;
  bool ok = false;
  const double value = QLocale::c().toDouble(QLatin1StringView(ascii), &ok);
  // An exponent too large for a double, as in "1e999", is refused.
  if (!ok || !std::isfinite(value)) return false;
  aValue = value;
  return true;
}

QString FloatToStrInvariant(double aValue) {
  return FormatFloatPattern(aValue, QStringLiteral("0.##########"), InvariantFormatSettings());
}

bool TryStrToFloatInvariant(const QString& aText, double& aValue) {
  return TryTextToFloat(aText, aValue, InvariantFormatSettings());
}

double StrToFloatInvariant(const QString& aText) {
  double value;
  if (!TryStrToFloatInvariant(aText, value))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(aText));
  return value;
}

double StrToFloatDefInvariant(const QString& aText, double aDefault) {
  double value;
  return TryStrToFloatInvariant(aText, value) ? value : aDefault;
}

QString FloatToStrLocal(double aValue, bool aPrecise) {
  return FormatFloatPattern(aValue, aPrecise ? QStringLiteral("0.#####") : QStringLiteral("0.##"),
                            UserFormatSettings());
}

bool TryStrToFloatLocal(const QString& aText, double& aValue) {
  return TryTextToFloat(aText, aValue, UserFormatSettings());
}

double StrToFloatDefLocal(const QString& aText, double aDefault) {
  double value;
  return TryStrToFloatLocal(aText, value) ? value : aDefault;
}

// ---------------------------------------------------------------------------
// Date-times

TDateTime UnixTimeToLocalDateTime(int64_t aSeconds) {
  // The zone's offset at that very moment applies, so daylight saving follows the date converted,
  // not today's.
  const QDateTime local = ToLocalZone(QDateTime::fromSecsSinceEpoch(aSeconds, Qt::UTC));
  const QDate d = local.date();
  const QTime t = local.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// Second 0 is day 25569 and a day has 86400 seconds, so 43200 gives 25569.5.
TDateTime UnixTimeToDateTime(int64_t aSeconds) { return double(aSeconds) / 86400.0 + 25569.0; }

int64_t DateTimeToUnixTime(TDateTime aDateTime) {
  const double seconds = std::nearbyint((aDateTime - 25569.0) * 86400.0);
  // These tests must come before the cast, since converting a NaN or a double beyond int64_t is
  // undefined in C++. NaN fails both comparisons below, so it needs its own test.
  if (std::isnan(seconds)) return 0;
  if (seconds >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (seconds <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return int64_t(seconds);
}

// ---------------------------------------------------------------------------
// Streams and string lists

void StreamWriteAt(TStream& aStream, const void* aBuffer, int64_t aCount, int64_t aPosition) {
  const int64_t saved = aStream.Position();
  aStream.SetPosition(aPosition);
  try {
    aStream.WriteBuffer(aBuffer, aCount);
  } catch (...) {
    // The position goes back even when the write fails, so the caller's place in the stream
    // survives the exception.
    aStream.SetPosition(saved);
    throw;
  }
  aStream.SetPosition(saved);
}

void StreamWriteInt32(TStream& aStream, int32_t aValue) {
  uint32_t le = uint32_t(aValue);
  if constexpr (std::endian::native == std::endian::big) le = Swap32(le);
  aStream.WriteBuffer(&le, 4);
}

int32_t StreamReadInt32(TStream& aStream) {
  uint32_t le;
  aStream.ReadBuffer(&le, 4);
  if constexpr (std::endian::native == std::endian::big) le = Swap32(le);
  return int32_t(le);
}

void StreamWriteString(TStream& aStream, const QString& aText) {
  // The count stands alone for an empty text, which takes 4 bytes; "Ab" takes 4 + 4.
  StreamWriteInt32(aStream, int32_t(aText.size()));
  if (aText.isEmpty()) return;
  if constexpr (std::endian::native == std::endian::big) {
    for (QChar c : aText) {
      const uint16_t le = Swap16(c.unicode());
      aStream.WriteBuffer(&le, 2);
    }
  } else {
    aStream.WriteBuffer(aText.constData(), int64_t(aText.size()) * 2);
  }
}

QString StreamReadString(TStream& aStream) {
  const int32_t count = StreamReadInt32(aStream);
  if (count <= 0) return QString();
  // Widened before doubling, since twice a count above 1073741823 would overflow 32 bits.
  aStream.RequireRemaining(int64_t(count) * 2, "string");
  QString text(count, Qt::Uninitialized);
  aStream.ReadBuffer(text.data(), int64_t(count) * 2);
  if constexpr (std::endian::native == std::endian::big) SwapBytes16(text.data(), int64_t(count) * 2);
  return text;
}

void StringListWriteToStream(const QStringList& aList, TStream& aStream) {
  StreamWriteInt32(aStream, int32_t(aList.size()));
  for (const QString& s : aList) StreamWriteString(aStream, s);
}

void StringListReadFromStream(QStringList& aList, TStream& aStream) {
  // Emptied first, so the list holds only what this stream gave; when a string fails to read,
  // those before it stay in the list.
  aList.clear();
  const int32_t count = StreamReadInt32(aStream);
  if (count <= 0) return;
  // Every string takes at least its count.
  aStream.RequireRemaining(int64_t(count) * 4, "string list");
  aList.reserve(count);
  for (int32_t i = 0; i < count; ++i) aList.append(StreamReadString(aStream));
}

void StringListSaveToFileUTF8(const QStringList& aList, const QString& aFileName) {
  SaveBytesToFile(aFileName, aList.join(QLatin1Char('\n')).toUtf8());
}

void StringListLoadFromFileUTF8(QStringList& aList, const QString& aFileName) {
  QByteArray bytes;
  {
    TFileStream file(aFileName, TFileMode::fmOpenRead);
    bytes = file.ReadAll();
  }
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    const bool little = bytes.startsWith("\xFF\xFE");
    QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    text = decoder(QByteArrayView(bytes).sliced(2));
  } else {
    text = QString::fromUtf8(bytes);
  }
  aList.clear();
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    aList.append(text.mid(start, i - start));
    // CR LF counts as one break: the LF is stepped over here, so it adds no empty line.
    if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  // Only text after the last break makes a further line, so a file ending in a break gets no extra
  // empty one, while two breaks in a row inside the text do give an empty line.
  if (start < n) aList.append(text.mid(start));
}

void StringListAddFormatted(QStringList& aList, const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  aList.append(Format(aFormat, aArgs));
}

// ---------------------------------------------------------------------------
// Byte order

void SwapWord16InPlace(void* aValue) {
  // Copied through a local, since aValue may lie at any alignment.
  uint16_t v;
  std::memcpy(&v, aValue, 2);
  v = Swap16(v);
  std::memcpy(aValue, &v, 2);
}

void SwapDWord32InPlace(void* aValue) {
  uint32_t v;
  std::memcpy(&v, aValue, 4);
  v = Swap32(v);
  std::memcpy(aValue, &v, 4);
}

void SwapBytes16(void* aBuffer, int64_t aCount) {
  if (aCount < 0 || aCount % 2 != 0) throw EArgumentException(QStringLiteral("Invalid swap count"));
  auto* p = static_cast<uint8_t*>(aBuffer);
  // Works byte by byte, so the buffer needs no alignment; a zero count changes nothing.
  for (int64_t i = 0; i < aCount; i += 2) std::swap(p[i], p[i + 1]);
}

void SwapBytes32(void* aBuffer, int64_t aCount) {
  if (aCount < 0 || aCount % 4 != 0) throw EArgumentException(QStringLiteral("Invalid swap count"));
  auto* p = static_cast<uint8_t*>(aBuffer);
  for (int64_t i = 0; i < aCount; i += 4) {
    // Outer pair, then inner pair: 11 22 33 44 becomes 44 33 22 11.
    std::swap(p[i], p[i + 3]);
    std::swap(p[i + 1], p[i + 2]);
  }
}

}  // namespace qm
