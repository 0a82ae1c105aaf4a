/*
 * Reads and writes the binary fields of font files and of the program's own data, big-endian and
 * little-endian, and converts between stored numbers and the types used in memory. The public
 * routines are thin: nearly all fixed-size reads end in one helper that delivers the full byte
 * count or throws and puts the stream back at the start of the field. Fields with a length prefix
 * or several parts are wrapped so that they go back as a whole too. Lengths taken from the data
 * are checked against what is left in the stream before memory is reserved for them. Table-level
 * helpers for checksums, padding and search headers close the set.
 */
#include "fontdata/fontdata.streams.h"

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

#include "fontdata/fontdata.woff2integers.h"
#include "foundation/utils.ansi.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.localzone.h"

namespace qm {

namespace {

// Relies on Read having moved the position by the number of bytes it returned, so subtracting that
// number finds the start of the field. A negative result counts as nothing read.
[[noreturn]] void RaiseShortRead(TStream& aStream, int64_t aGot, int64_t aWanted, const char* aWhat) {
  const int64_t got = std::max<int64_t>(aGot, 0);
  const int64_t start = aStream.Position() - got;
  aStream.SetPosition(start);
  throw EReadError(QStringLiteral("Stream read error: %1 needs %2 bytes at position %3, %4 left")
                       .arg(QString::fromLatin1(aWhat))
                       .arg(aWanted)
                       .arg(start)
                       .arg(got));
}

// Exactly aCount bytes or EReadError naming the field; the stream is put back
// where the field began.
inline void ReadField(TStream& aStream, void* aBuffer, int64_t aCount, const char* aWhat) {
  const int64_t got = aStream.Read(aBuffer, aCount);
  if (got != aCount) RaiseShortRead(aStream, got, aCount, aWhat);
}

// A field made of several reads (a prefix and its body, a code and its
// value): when any part fails, the stream goes back to where the field began,
// as it does for a single fixed-size read.
template <class F>
auto WholeField(TStream& aStream, F&& aRead) -> decltype(aRead()) {
  // The start is taken before the callback runs, so it covers the prefix as well as the body.
  const int64_t start = aStream.Position();
  try {
    return aRead();
  } catch (...) {
    // Applies to every exception type, not just short reads. Just the stream position is restored;
    // an output object that the callback has already cleared or filled stays that way.
    aStream.SetPosition(start);
    throw;
  }
}

// Builds the number by shifting, which gives the same result on every host byte order. The work is
// done in the unsigned type and converted at the end: the bytes FF FE read as int16_t give 0xFFFE
// and so -2.
template <class T>
T ReadBE(TStream& aStream, const char* aWhat) {
  uint8_t b[sizeof(T)];
  ReadField(aStream, b, sizeof(T), aWhat);
  std::make_unsigned_t<T> v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v = std::make_unsigned_t<T>((v << 8) | b[i]);
  return static_cast<T>(v);
}

// Fills the buffer from its last byte to its first, so 0x1234 goes out as 12 34. The loop tests i
// before lowering it because an unsigned i could never fall below 0.
template <class T>
void WriteBE(TStream& aStream, T aValue) {
  uint8_t b[sizeof(T)];
  auto v = static_cast<std::make_unsigned_t<T>>(aValue);
  for (size_t i = sizeof(T); i-- > 0;) {
    b[i] = uint8_t(v & 0xFF);
    v = std::make_unsigned_t<T>(v >> 8);
  }
  aStream.WriteBuffer(b, sizeof(T));
}

// Copies the bytes instead of shifting them, which lets the same template serve float and double
// with their bit patterns unchanged.
template <class T>
T ReadLE(TStream& aStream, const char* aWhat) {
  uint8_t b[sizeof(T)];
  ReadField(aStream, b, sizeof(T), aWhat);
  // The stored order is little-endian, so just a big-endian host has to turn the bytes round.
  if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
  T v;
  std::memcpy(&v, b, sizeof(T));
  return v;
}

template <class T>
void WriteLE(TStream& aStream, T aValue) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, &aValue, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
  aStream.WriteBuffer(b, sizeof(T));
}

// Several little-endian Doubles as one field.
void ReadDoublesLE(TStream& aStream, double* aValues, int aCount, const char* aWhat) {
  // One read for all the values: if the last one is cut off, the stream returns to the first, not
  // to the start of the broken one.
  ReadField(aStream, aValues, int64_t(aCount) * 8, aWhat);
  if constexpr (std::endian::native == std::endian::big) {
    auto* b = reinterpret_cast<uint8_t*>(aValues);
    for (int i = 0; i < aCount; ++i) std::reverse(b + i * 8, b + i * 8 + 8);
  }
}

// UTF-16 code units between memory and a byte order.
void SwapUnitsIfNeeded(QString& aText, std::endian aOrder) {
  // Swapping is its own inverse, so this one routine serves both reading and writing.
  if (std::endian::native == aOrder) return;
  for (QChar& c : aText) c = QChar(char16_t(SwapUInt16(c.unicode())));
}

// Reserves the string before reading, so callers first check that aUnits * 2 bytes are left. The
// characters are uninitialised until ReadField has filled them all; a short read throws before the
// string can be returned.
QString ReadUnits(TStream& aStream, int64_t aUnits, std::endian aOrder, const char* aWhat) {
  QString text(static_cast<qsizetype>(aUnits), Qt::Uninitialized);
  ReadField(aStream, text.data(), aUnits * 2, aWhat);
  SwapUnitsIfNeeded(text, aOrder);
  return text;
}

void WriteUnits(TStream& aStream, const QString& aText, std::endian aOrder) {
  if (aText.isEmpty()) return;
  if (std::endian::native == aOrder) {
    aStream.WriteBuffer(aText.constData(), int64_t(aText.size()) * 2);
    return;
  }
  // The swap works in place, so it is done on a copy and the caller's text stays as it is.
  QString swapped = aText;
  SwapUnitsIfNeeded(swapped, aOrder);
  aStream.WriteBuffer(swapped.constData(), int64_t(swapped.size()) * 2);
}

}  // namespace

void RaiseFontException(const QString& aMessage) { throw FontException(aMessage); }

void RaiseFontExceptionFmt(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  throw FontException(Format(aFormat, aArgs));
}

// ---------------------------------------------------------------------------
// TFixedRec

QString TFixedRec::ToFontVersionString() const {
  // The minor part is shown as three digits with leading zeros: Major 1 with Minor 32768 gives
  // "1.500", and Minor 3277 gives "1.050". Invariant settings keep the result the same in every
  // locale.
  return Format(QStringLiteral("%d.%.3d"), {int(Major), FixedMinorToDecimal(*this)}, InvariantFormatSettings());
}

QString TFixedRec::ToStringDec() const {
  // The two ends of the range stand for infinity in the text form, so they are tested before the
  // number is formatted.
  if (FixedRecIsMin(*this)) return QStringLiteral("-INF");
  if (FixedRecIsMax(*this)) return QStringLiteral("INF");
  return FloatToStrInvariant(FixedRecToDouble(*this));
}

QString TFixedRec::ToStringUI() const {
  if (FixedRecIsMin(*this)) return QStringLiteral("-INF");
  if (FixedRecIsMax(*this)) return QStringLiteral("INF");
  return FloatToStrLocal(FixedRecToDouble(*this), true);
}

bool SameFixedRec(const TFixedRec& a, const TFixedRec& b) { return a.Value() == b.Value(); }
double FixedRecToDouble(const TFixedRec& f) { return FixedToDouble(f.Value()); }
void DoubleToFixedRec(TFixedRec& f, double x) { f = TFixedRec::FromValue(DoubleToFixed(x)); }
bool FixedRecIsMax(const TFixedRec& f) { return f.Major == 32767 && f.Minor == 65535; }
bool FixedRecIsMin(const TFixedRec& f) { return f.Major == -32768 && f.Minor == 0; }

// The cap matters at the top end: 65535 / 65.536 rounds to 1000, which would need a fourth digit.
int32_t FixedMinorToDecimal(const TFixedRec& f) { return std::min(RoundToInt(f.Minor / 65.536), 999); }

// Major is left alone, and a value outside 0 to 999 is stored as 0. The largest product, 999 *
// 65.536, rounds to 65470 and fits 16 bits. Each of the thousandths survives the way back through
// FixedMinorToDecimal, because one of them spans about 65 steps.
void DecimalToFixedMinor(TFixedRec& f, int32_t d) {
  if (d < 0 || d > 999) d = 0;
  f.Minor = uint16_t(RoundToInt(d * 65.536));
}

// ---------------------------------------------------------------------------
// Byte order

uint16_t SwapUInt16(uint16_t v) { return Swap16(v); }
int16_t SwapInt16(int16_t v) { return int16_t(Swap16(uint16_t(v))); }
int32_t SwapInt32(int32_t v) { return int32_t(Swap32(uint32_t(v))); }
uint32_t SwapUInt32(uint32_t v) { return Swap32(v); }
// Reverses the four bytes as one 32-bit number, which is not the same as swapping Major and Minor
// each on its own.
TFixedRec SwapFixedRec(const TFixedRec& v) { return TFixedRec::FromValue(SwapInt32(v.Value())); }

// Swaps each half and exchanges the two, which together reverse all eight bytes.
int64_t SwapInt64(int64_t v) {
  const uint64_t u = uint64_t(v);
  return int64_t((uint64_t(Swap32(uint32_t(u))) << 32) | Swap32(uint32_t(u >> 32)));
}

// ---------------------------------------------------------------------------
// Conversions

double FixedToDouble(int32_t n) { return double(n >> 16) + double(n & 65535) / 65536.0; }

// Takes the fraction first and gets the whole part from what remains, so both belong to the same
// rounding. For -0.5 the low half is 0x8000, the rest is -0.5 - 0.5 = -1, and the result
// 0xFFFF8000 reads back as -1 + 0.5.
int32_t DoubleToFixed(double x) {
  const uint32_t lo = uint32_t(RoundToInt(x * 65536)) & 0xFFFF;
  const int32_t hi = RoundToInt(x - lo / 65536.0);
  return int32_t((uint32_t(hi) << 16) | lo);
}

// Finds the shortest decimal that still converts back to n, so that a stored 0.1 is not shown as
// 0.100006. For n = 6554, no decimals give 0, which fails, and one decimal gives 0.1, which
// DoubleToFixed turns into 6554 again.
double ShortestDecimalOfFixed(int32_t n) {
  // Five decimals lie within half a step (1/65536) of any value.
  const double exact = FixedToDouble(n);
  // Fewest decimals first, so the first hit is the shortest. The largest value needs all five:
  // with fewer it rounds to 32768 and is refused, then 32767.99998 is accepted.
  for (int decimals = 0; decimals <= 5; ++decimals) {
    char text[48];
    const auto written = std::to_chars(text, text + sizeof text, exact, std::chars_format::fixed, decimals);
    double candidate = 0;
    // DoubleToFixed holds 32768 and more at the largest value.
    if (written.ec == std::errc() && std::from_chars(text, written.ptr, candidate).ec == std::errc() &&
        candidate < 32768 && DoubleToFixed(candidate) == n)
      return candidate;
  }
  return exact;
}

// The top two bits are a signed whole part from -2 to 1 and the fraction is added to it. 0xE000
// gives -1 + 8192 / 16384 = -0.5.
double F2Dot14ToDouble(uint16_t n) { return double(int16_t(n) >> 14) + double(n & 16383) / 16384.0; }

// Values outside the range are held at its ends instead of wrapping to the other sign: 2.0 would
// be 32768 and is stored as 32767, about 1.99994.
uint16_t DoubleToF2Dot14(double x) { return uint16_t(std::clamp(RoundToInt(x * 16384), -32768, 32767)); }

namespace {
constexpr double kLongDateTimeEpoch = 1462.0;  // 1904-01-01 as a date-time
constexpr int64_t kLongDateTimeLimit = 255485145600;  // 10000-01-01
}  // namespace

// Zero, negative and too large values all give the epoch itself, so the result is a date that can
// be displayed. One day, 86400 seconds, gives 1463.
TDateTime LongDateTimeToDateTime(int64_t aSeconds) {
  if (aSeconds <= 0 || aSeconds >= kLongDateTimeLimit) return kLongDateTimeEpoch;
  return double(aSeconds) / 86400.0 + kLongDateTimeEpoch;
}

// Rounds because a time stored as a fraction of a day is rarely exact in seconds. Dates before
// 1904 give negative numbers, which LongDateTimeToDateTime reads as the epoch.
int64_t DateTimeToLongDateTime(TDateTime aDateTime) { return RoundToInt64((aDateTime - kLongDateTimeEpoch) * 86400); }

namespace {

// Reads the date-time as clock time in aZone; no conversion between zones takes place here.
QDateTime ToQDateTime(TDateTime aDateTime, const QTimeZone& aZone) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(aDateTime, y, m, d, h, n, s, ms);
  return QDateTime(QDate(y, m, d), QTime(h, n, s, ms), aZone);
}

}  // namespace

TDateTime LocalToUTCDateTime(TDateTime aDateTime) {
  const QDateTime local = ToQDateTime(aDateTime, LocalTimeZone());
  if (!local.isValid()) return aDateTime;
  // The offset is positive east of UTC, hence the subtraction. Two hours ahead is 7200 s, or
  // 7200000 / 86400000 = 1/12 of a day.
  return aDateTime - double(int64_t(local.offsetFromUtc()) * 1000) / 86400000.0;
}

TDateTime UTCToLocalDateTime(TDateTime aDateTime) {
  // The zone's offset at that very moment is applied, so summer and winter dates each get their
  // own.
  const QDateTime local = ToLocalZone(ToQDateTime(aDateTime, QTimeZone::utc()));
  if (!local.isValid()) return aDateTime;
  const QDate d = local.date();
  const QTime t = local.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// ---------------------------------------------------------------------------
// Big-endian fields

uint8_t ReadUInt8(TStream& aStream) { return ReadBE<uint8_t>(aStream, "uint8"); }
void WriteUInt8(TStream& aStream, uint8_t aValue) { aStream.WriteBuffer(&aValue, 1); }
uint8_t ReadOneByte(TStream& aStream) { return ReadUInt8(aStream); }
void WriteOneByte(TStream& aStream, uint8_t aValue) { WriteUInt8(aStream, aValue); }
void WriteOneByteEx(TStream& aStream, uint8_t aValue) { WriteUInt8(aStream, aValue); }
int8_t ReadInt8(TStream& aStream) { return ReadBE<int8_t>(aStream, "int8"); }
void WriteInt8(TStream& aStream, int8_t aValue) { WriteBE(aStream, aValue); }
uint16_t ReadUInt16BE(TStream& aStream) { return ReadBE<uint16_t>(aStream, "uint16"); }
void WriteUInt16BE(TStream& aStream, uint16_t aValue) { WriteBE(aStream, aValue); }
int16_t ReadInt16BE(TStream& aStream) { return ReadBE<int16_t>(aStream, "int16"); }
void WriteInt16BE(TStream& aStream, int16_t aValue) { WriteBE(aStream, aValue); }
// Stored exactly like an int16; the separate name changes just the field name in a read error. The
// same goes for UFWORD and uint16.
int16_t ReadFWordBE(TStream& aStream) { return ReadBE<int16_t>(aStream, "FWORD"); }
void WriteFWordBE(TStream& aStream, int16_t aValue) { WriteBE(aStream, aValue); }
uint16_t ReadUFWordBE(TStream& aStream) { return ReadBE<uint16_t>(aStream, "UFWORD"); }
void WriteUFWordBE(TStream& aStream, uint16_t aValue) { WriteBE(aStream, aValue); }

// Written out by hand because there is no three-byte integer type for the ReadBE template to work
// with.
uint32_t ReadUInt24BE(TStream& aStream) {
  uint8_t b[3];
  ReadField(aStream, b, 3, "uint24");
  return (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | b[2];
}

// The highest byte is dropped without an error: 0x01020304 is written as 02 03 04. Callers keep
// the value below 0x1000000.
void WriteUInt24BE(TStream& aStream, uint32_t aValue) {
  const uint8_t b[3] = {uint8_t(aValue >> 16), uint8_t(aValue >> 8), uint8_t(aValue)};
  aStream.WriteBuffer(b, 3);
}

uint32_t ReadUInt32BE(TStream& aStream) { return ReadBE<uint32_t>(aStream, "uint32"); }
void WriteUInt32BE(TStream& aStream, uint32_t aValue) { WriteBE(aStream, aValue); }
int32_t ReadInt32BE(TStream& aStream) { return ReadBE<int32_t>(aStream, "int32"); }
void WriteInt32BE(TStream& aStream, int32_t aValue) { WriteBE(aStream, aValue); }
int64_t ReadInt64BE(TStream& aStream) { return ReadBE<int64_t>(aStream, "int64"); }
void WriteInt64BE(TStream& aStream, int64_t aValue) { WriteBE(aStream, aValue); }

TFixedRec ReadFixedRecBE(TStream& aStream) { return TFixedRec::FromValue(ReadBE<int32_t>(aStream, "Fixed")); }
void WriteFixedRecBE(TStream& aStream, const TFixedRec& aValue) { WriteBE(aStream, aValue.Value()); }
void WriteFixedBE(TStream& aStream, double aValue) { WriteBE(aStream, DoubleToFixed(aValue)); }

double ReadF2Dot14(TStream& aStream) { return F2Dot14ToDouble(ReadBE<uint16_t>(aStream, "F2Dot14")); }
void WriteF2Dot14(TStream& aStream, double aValue) { WriteBE(aStream, DoubleToF2Dot14(aValue)); }

uint32_t ReadUIntNBE(TStream& aStream, int aSize) {
  // Sizes below 1 read one byte and sizes above 4 read four, the same widths that WriteUIntNBE
  // uses, so a given size always reads back what it wrote.
  const int n = aSize < 2 ? 1 : (aSize < 3 ? 2 : (aSize < 4 ? 3 : 4));
  uint8_t b[4];
  ReadField(aStream, b, n, "offset");
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
  return v;
}

// Bytes that do not fit the size are cut off from the top: 300, which is 0x012C, written with size
// 1 leaves just 2C. The size has to be chosen for the largest value to be stored.
void WriteUIntNBE(TStream& aStream, uint32_t aValue, int aSize) {
  uint8_t b[4];
  int n = 0;
  if (aSize > 3) b[n++] = uint8_t(aValue >> 24);
  if (aSize > 2) b[n++] = uint8_t(aValue >> 16);
  if (aSize > 1) b[n++] = uint8_t(aValue >> 8);
  b[n++] = uint8_t(aValue);
  aStream.WriteBuffer(b, n);
}

TTag ReadTag(TStream& aStream) {
  char b[4];
  ReadField(aStream, b, 4, "tag");
  TTag tag;
  for (char c : b) tag.Append(c);
  return tag;
}

// Exactly four bytes go out, with no length or terminator, which is what ReadTag expects.
void WriteTag(TStream& aStream, const TTag& aTag) { aStream.WriteBuffer(NormalizeTag(aTag).Data(), 4); }

// The bytes are assigned by position, so the member order of TPanose and the list in WritePanose
// have to agree.
TPanose ReadPanose(TStream& aStream) {
  uint8_t b[10];
  ReadField(aStream, b, 10, "PANOSE");
  return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9]};
}

void WritePanose(TStream& aStream, const TPanose& p) {
  const uint8_t b[10] = {p.FamilyType, p.SerifStyle, p.Weight,     p.Proportion, p.Contrast,
                         p.StrokeVariation, p.ArmStyle, p.Letterform, p.Midline,    p.XHeight};
  aStream.WriteBuffer(b, 10);
}

QString ReadUTF16BEChars(TStream& aStream, int64_t aByteLength) {
  if (aByteLength <= 0) return QString();
  // Checked before ReadUnits reserves the string, so a wrong length in the data fails here instead
  // of asking for a large amount of memory.
  aStream.RequireRemaining(aByteLength, "UTF-16 text");
  QString text = ReadUnits(aStream, aByteLength / 2, std::endian::big, "UTF-16 text");
  // An odd last byte is read and dropped so that the stream moves by exactly aByteLength: 5 bytes
  // give two characters and one skipped byte.
  if (aByteLength % 2 != 0) ReadUInt8(aStream);
  return text;
}

// Writes no length and no terminator; the reader has to know the byte length from elsewhere or use
// the prefixed form.
void WriteUTF16BEChars(TStream& aStream, const QString& aText) { WriteUnits(aStream, aText, std::endian::big); }

// The prefix counts bytes, not characters. ReadUnicodeString differs here: its prefix counts
// UTF-16 units.
QString ReadUTF16BEString(TStream& aStream) {
  return WholeField(aStream, [&] {
    const uint16_t byteLength = ReadBE<uint16_t>(aStream, "UTF-16 string length");
    return ReadUTF16BEChars(aStream, byteLength);
  });
}

void WriteUTF16BEString(TStream& aStream, const QString& aText) {
  // The prefix holds the byte length in 16 bits.
  if (aText.size() > 32767)
    RaiseFontExceptionFmt(QStringLiteral("Text too long for a UTF-16 string field: %d characters, at most 32767"),
                          {int64_t(aText.size())});
  // At the limit of 32767 characters this is 65534, which still fits 16 bits. Since the check
  // comes first, a text that is too long throws with nothing written.
  WriteBE(aStream, uint16_t(aText.size() * 2));
  WriteUTF16BEChars(aStream, aText);
}

// A zero or negative count gives an empty text and leaves the stream where it is.
QString ReadAnsiChars(TStream& aStream, int64_t aCount) {
  if (aCount <= 0) return QString();
  aStream.RequireRemaining(aCount, "single-byte text");
  QByteArray bytes(static_cast<qsizetype>(aCount), Qt::Uninitialized);
  ReadField(aStream, bytes.data(), aCount, "single-byte text");
  return AnsiToString(bytes);
}

void WriteAnsiChars(TStream& aStream, const QString& aText) {
  const QByteArray bytes = StringToAnsi(aText);
  aStream.WriteBuffer(bytes.constData(), bytes.size());
}

QString ReadShortAnsiString(TStream& aStream) {
  return WholeField(aStream, [&] {
    const uint8_t length = ReadBE<uint8_t>(aStream, "short string length");
    return ReadAnsiChars(aStream, length);
  });
}

void WriteShortAnsiString(TStream& aStream, const QString& aText) {
  const QByteArray bytes = StringToAnsi(aText);
  // The limit applies to the converted bytes, because those are what the one-byte prefix counts.
  if (bytes.size() > 255)
    RaiseFontExceptionFmt(QStringLiteral("Text too long for a short string field: %d bytes, at most 255"),
                          {int64_t(bytes.size())});
  WriteUInt8(aStream, uint8_t(bytes.size()));
  aStream.WriteBuffer(bytes.constData(), bytes.size());
}

// The block is emptied before the size is read. After a failure the stream is back at the prefix,
// but the block's former content is gone.
void ReadSizedBlock(TStream& aStream, TMemoryStream& aBlock) {
  WholeField(aStream, [&] {
    aBlock.Clear();
    const uint32_t count = ReadBE<uint32_t>(aStream, "block size");
    if (count == 0) return;
    aStream.RequireRemaining(count, "sized block");
    aBlock.CopyFrom(aStream, count);
  });
}

void WriteSizedBlock(TStream& aStream, const TMemoryStream& aBlock) {
  const QByteArray& bytes = aBlock.Bytes();
  if (uint64_t(bytes.size()) > 0xFFFFFFFFull)
    RaiseFontExceptionFmt(QStringLiteral("Block too large for a sized block: %d bytes"), {int64_t(bytes.size())});
  // The size goes out even for an empty block, as four zero bytes, so that ReadSizedBlock finds a
  // prefix in either case.
  WriteBE(aStream, uint32_t(bytes.size()));
  if (!bytes.isEmpty()) aStream.WriteBuffer(bytes.constData(), bytes.size());
}

void LoadIntegerListBE(TStream& aStream, TIntegerList& aList) {
  WholeField(aStream, [&] {
    aList.Clear();
    const uint32_t count = ReadBE<uint32_t>(aStream, "integer list count");
    if (count == 0) return;
    // Multiplied in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass the
    // check.
    aStream.RequireRemaining(int64_t(count) * 4, "integer list");
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
    ReadField(aStream, bytes.data(), int64_t(bytes.size()), "integer list");
    std::vector<int32_t> values(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* b = &bytes[size_t(i) * 4];
      values[i] = int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    }
    // The list is filled in one step after all the bytes have been read, so a short read leaves it
    // empty rather than half full.
    aList.AddRange(values);
  });
}

// ---------------------------------------------------------------------------
// Little-endian fields

bool ReadBoolean(TStream& aStream) { return ReadLE<uint8_t>(aStream, "Boolean") != 0; }
// Written as exactly 0 or 1, while reading accepts any non-zero byte as true.
void WriteBoolean(TStream& aStream, bool aValue) { WriteLE<uint8_t>(aStream, aValue ? 1 : 0); }
uint16_t ReadUInt16(TStream& aStream) { return ReadLE<uint16_t>(aStream, "uint16"); }
void WriteUInt16(TStream& aStream, uint16_t aValue) { WriteLE(aStream, aValue); }
uint16_t ReadTwoBytes(TStream& aStream) { return ReadUInt16(aStream); }
void WriteTwoBytes(TStream& aStream, uint16_t aValue) { WriteUInt16(aStream, aValue); }
int32_t ReadInt32(TStream& aStream) { return ReadLE<int32_t>(aStream, "int32"); }

// Reads a count that a caller can use for reserving memory or looping. aMinItemSize is the least
// an item can take in the stream, so a count of 1000 with 8 bytes each fails unless 8000 bytes are
// left. For a negative count the stream stays behind the four bytes read, as no WholeField wraps
// this.
int32_t ReadCheckedCount(TStream& aStream, int64_t aMinItemSize, const char* aWhat) {
  const int64_t at = aStream.Position();
  const int32_t count = ReadInt32(aStream);
  if (count < 0)
    throw EReadError(QStringLiteral("Negative %1 count %2 at position %3")
                         .arg(QString::fromLatin1(aWhat))
                         .arg(count)
                         .arg(at));
  aStream.RequireRemaining(int64_t(count) * aMinItemSize, aWhat);
  return count;
}
void WriteInt32(TStream& aStream, int32_t aValue) { WriteLE(aStream, aValue); }
// Fills in a number, such as a size, whose place was written before its value was known. The
// position is put back afterwards, so writing continues where it was.
void PatchInt32(TStream& aStream, int64_t aAt, int32_t aValue) {
  const int64_t end = aStream.Position();
  aStream.SetPosition(aAt);
  WriteInt32(aStream, aValue);
  aStream.SetPosition(end);
}
int32_t ReadFourBytes(TStream& aStream) { return ReadInt32(aStream); }
void WriteFourBytes(TStream& aStream, int32_t aValue) { WriteInt32(aStream, aValue); }
uint32_t ReadUInt32(TStream& aStream) { return ReadLE<uint32_t>(aStream, "uint32"); }
void WriteUInt32(TStream& aStream, uint32_t aValue) { WriteLE(aStream, aValue); }
int64_t ReadInt64(TStream& aStream) { return ReadLE<int64_t>(aStream, "int64"); }
void WriteInt64(TStream& aStream, int64_t aValue) { WriteLE(aStream, aValue); }
float ReadSingle(TStream& aStream) { return ReadLE<float>(aStream, "Single"); }
void WriteSingle(TStream& aStream, float aValue) { WriteLE(aStream, aValue); }
double ReadDouble(TStream& aStream) { return ReadLE<double>(aStream, "Double"); }
void WriteDouble(TStream& aStream, double aValue) { WriteLE(aStream, aValue); }

// Both numbers are read as one 16-byte field, so a cut-off Y also takes the stream back to before
// X.
TCoordinatePoint ReadCoordinate(TStream& aStream) {
  double v[2];
  ReadDoublesLE(aStream, v, 2, "coordinate");
  return {v[0], v[1]};
}

void WriteCoordinate(TStream& aStream, const TCoordinatePoint& aValue) {
  WriteDouble(aStream, aValue.X);
  WriteDouble(aStream, aValue.Y);
}

TDoubleRect ReadDoubleRect(TStream& aStream) {
  double v[4];
  ReadDoublesLE(aStream, v, 4, "rectangle");
  return {v[0], v[1], v[2], v[3]};
}

// The order left, top, right, bottom has to match the one in which ReadDoubleRect hands its four
// values to the record.
void WriteDoubleRect(TStream& aStream, const TDoubleRect& aValue) {
  const double v[4] = {aValue.Left, aValue.Top, aValue.Right, aValue.Bottom};
  for (double d : v) WriteDouble(aStream, d);
}

TCM ReadMatrix(TStream& aStream) {
  TCM m;
  // Nine Doubles go straight into the matrix storage, in the same element order that WriteMatrix
  // walks through.
  ReadDoublesLE(aStream, m.data(), 9, "matrix");
  return m;
}

void WriteMatrix(TStream& aStream, const TCM& aValue) {
  for (double d : aValue) WriteDouble(aStream, d);
}

QString ReadUnicodeString(TStream& aStream) {
  return WholeField(aStream, [&] {
    const int32_t count = int32_t(ReadLE<uint32_t>(aStream, "string length"));
    // A length of 0, or one with the top bit set, which turns negative in the cast, gives an empty
    // text after just the four prefix bytes.
    if (count <= 0) return QString();
    aStream.RequireRemaining(int64_t(count) * 2, "Unicode string");
    return ReadUnits(aStream, count, std::endian::little, "Unicode string");
  });
}

void WriteUnicodeString(TStream& aStream, const QString& aText) {
  WriteLE(aStream, uint32_t(aText.size()));
  WriteUnits(aStream, aText, std::endian::little);
}

// ---------------------------------------------------------------------------
// WOFF2 variable-length integers

uint16_t Read255UInt16(TStream& aStream) {
  return WholeField(aStream, [&]() -> uint16_t {
    const uint8_t code = ReadUInt8(aStream);
    // Codes up to 252 are the value itself; the other three announce more bytes. The bytes 255, 10
    // give 263 and 254, 0 give 506, while 253 is followed by a full 16-bit number. Values from 506
    // to 508 can be reached with either 254 or 255, and both are accepted.
    switch (code) {
      case 253: return ReadUInt16BE(aStream);
      case 255: return uint16_t(ReadUInt8(aStream) + 253);
      case 254: return uint16_t(ReadUInt8(aStream) + 506);
      default: return code;
    }
  });
}

void Write255UInt16(TStream& aStream, uint16_t aValue) {
  const TWOFF2IntegerBytes bytes = Encode255UInt16(aValue);
  aStream.WriteBuffer(bytes.Data, bytes.Size);
}

uint32_t ReadUIntBase128(TStream& aStream) {
  return WholeField(aStream, [&] {
    uint32_t value = 0;
    // Each byte carries seven bits, highest group first, and its top bit says that another
    // follows. 81 00 gives 1 * 128 + 0 = 128. Five bytes are enough for 32 bits.
    for (int i = 0; i < 5; ++i) {
      const uint8_t b = ReadUInt8(aStream);
      if (i == 0 && b == 0x80) break;               // leading zero group
      // The top seven bits must be free before the shift by seven, or they would be lost.
      if ((value & 0xFE000000u) != 0) break;         // would overflow
      value = (value << 7) | (b & 0x7F);
      if (b < 0x80) return value;
    }
    // Reached by a leading zero group, by an overflow, or when the fifth byte still announces
    // another. WholeField then puts the stream back before the first byte.
    throw Exception(QStringLiteral("Invalid UintBase128-encoded"));
  });
}

void WriteUIntBase128(TStream& aStream, uint32_t aValue) {
  const TWOFF2IntegerBytes bytes = EncodeUIntBase128(aValue);
  aStream.WriteBuffer(bytes.Data, bytes.Size);
}

// ---------------------------------------------------------------------------
// Table-level routines

uint32_t CalcTableChecksum(TStream& aStream, int64_t aStart, int64_t aLength) {
  aStream.SetPosition(aStart);
  // Just whole four-byte words are summed: a length of 10 covers 8 bytes. To include a tail of one
  // to three bytes the caller passes the padded length. A negative length gives the sum 0.
  const int64_t words = aLength > 0 ? aLength / 4 : 0;
  aStream.RequireRemaining(words * 4, "table checksum");
  // Unsigned, so the sum wraps modulo 2^32, as a table checksum requires.
  uint32_t sum = 0;
  // The size is a multiple of 4, so no word is ever split between two chunks.
  uint8_t buffer[65536];
  int64_t left = words * 4;
  while (left > 0) {
    const int64_t chunk = std::min<int64_t>(left, sizeof buffer);
    ReadField(aStream, buffer, chunk, "table checksum");
    for (int64_t i = 0; i < chunk; i += 4)
      sum += (uint32_t(buffer[i]) << 24) | (uint32_t(buffer[i + 1]) << 16) | (uint32_t(buffer[i + 2]) << 8) |
             buffer[i + 3];
    left -= chunk;
  }
  return sum;
}

void WritePaddingToAlignment(TStream& aStream, uint8_t aAlignment) {
  // Also keeps an alignment of 0 away from the remainder below, where it would divide by zero.
  if (aAlignment <= 1) return;
  // Alignment is measured from the start of the stream: at position 10 with alignment 4, two zero
  // bytes follow.
  const uint8_t zero = 0;
  while (aStream.Position() % aAlignment != 0) aStream.WriteBuffer(&zero, 1);
}

TBinarySearchHeader CalcBinarySearchHeader(uint32_t aCount, uint32_t aEntrySize) {
  // Without entries there is no power of two to find, and the trailing-zero count of 0 would be
  // 32.
  if (aCount == 0) return {};
  // The largest power of two not above the count. Ten entries of 16 bytes give p = 8 and so the
  // fields 128, 3 and 32, the last being the two entries beyond the first eight. The results are
  // cut to 16 bits.
  const uint32_t p = std::bit_floor(aCount);
  return {uint16_t(aEntrySize * p), uint16_t(std::countr_zero(p)), uint16_t(aEntrySize * (aCount - p))};
}

// Compares the bytes alone; the current positions of the two streams play no part.
bool SameStreamContent(const TMemoryStream& a, const TMemoryStream& b) { return a.Bytes() == b.Bytes(); }

}  // namespace qm
