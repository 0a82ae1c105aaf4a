#pragma once
// Field routines of font data on a stream: big-endian font fields, the
// little-endian fields of the program's own streams, fixed-point and font
// date conversions, table checksum, padding and binary-search header, WOFF2
// variable-length integers and CFF offsets, and the font exception.
//
// Every routine moves the stream by exactly the bytes it transfers. A read
// past the end raises EReadError naming the field and the position (the
// stream is left where the field began); counts read from a stream are
// checked against the bytes left before anything is allocated.
#include <QString>

#include <cstdint>
#include <initializer_list>

#include "fontdata/fontdata.geometry.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

QM_DECLARE_EXCEPTION(FontException, Exception)
QM_DECLARE_EXCEPTION(FontExceptionComplete, Exception)

[[noreturn]] void RaiseFontException(const QString& aMessage);
[[noreturn]] void RaiseFontExceptionFmt(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
// Where a table loader could report a diagnostic; does nothing.
inline void IgnoreLogMessage(const QString&, int64_t = 0, int64_t = 0) {}

// ---------------------------------------------------------------------------
// Records

// 16.16 fixed point; as 32 bits Major*65536 + Minor. Also a font revision
// Major.Minor with the minor part shown as three decimals.
struct TFixedRec {
  uint16_t Minor = 0;
  int16_t Major = 0;

  int32_t Value() const { return int32_t((uint32_t(uint16_t(Major)) << 16) | Minor); }
  static TFixedRec FromValue(int32_t aValue) {
    return {uint16_t(uint32_t(aValue) & 0xFFFF), int16_t(uint16_t(uint32_t(aValue) >> 16))};
  }

  bool Equals(int32_t aValue) const { return Value() == aValue; }
  void SetIsMax() { Major = 32767; Minor = 65535; }
  void SetIsMin() { Major = -32768; Minor = 0; }
  // "2.004" for Major 2, Minor 0x0106.
  QString ToFontVersionString() const;
  // "INF"/"-INF" at the limits, else up to ten decimals with ".".
  QString ToStringDec() const;
  // The same with up to five decimals in the user's format.
  QString ToStringUI() const;

  bool operator==(const TFixedRec&) const = default;
};

bool SameFixedRec(const TFixedRec& a, const TFixedRec& b);
double FixedRecToDouble(const TFixedRec& f);
void DoubleToFixedRec(TFixedRec& f, double x);
bool FixedRecIsMax(const TFixedRec& f);
bool FixedRecIsMin(const TFixedRec& f);
// Minor as thousandths, at most 999.
int32_t FixedMinorToDecimal(const TFixedRec& f);
// d outside 0..999 counts as 0.
void DecimalToFixedMinor(TFixedRec& f, int32_t d);

struct TPanose {
  uint8_t FamilyType = 0;
  uint8_t SerifStyle = 0;
  uint8_t Weight = 0;
  uint8_t Proportion = 0;
  uint8_t Contrast = 0;
  uint8_t StrokeVariation = 0;
  uint8_t ArmStyle = 0;
  uint8_t Letterform = 0;
  uint8_t Midline = 0;
  uint8_t XHeight = 0;

  bool Equals(const TPanose& p) const { return *this == p; }
  bool operator==(const TPanose&) const = default;
};

struct TBinarySearchHeader {
  uint16_t searchRange = 0;
  uint16_t entrySelector = 0;
  uint16_t rangeShift = 0;
  bool operator==(const TBinarySearchHeader&) const = default;
};

// ---------------------------------------------------------------------------
// Byte order

uint16_t SwapUInt16(uint16_t v);
int16_t SwapInt16(int16_t v);
int32_t SwapInt32(int32_t v);
uint32_t SwapUInt32(uint32_t v);
TFixedRec SwapFixedRec(const TFixedRec& v);
int64_t SwapInt64(int64_t v);

// ---------------------------------------------------------------------------
// Conversions

double FixedToDouble(int32_t n);
// Equals RoundToInt(x * 65536) for every x in range.
int32_t DoubleToFixed(double x);
// The number of fewest decimals that is the 16.16 value n again: -15.3 for
// the value read as -15.300003051757812.
double ShortestDecimalOfFixed(int32_t n);
double F2Dot14ToDouble(uint16_t n);
// Rounded and limited to -32768 .. 32767, as 16 bits.
uint16_t DoubleToF2Dot14(double x);
// Seconds since 1904-01-01; out of 1904 .. 9999 gives 1904-01-01.
TDateTime LongDateTimeToDateTime(int64_t aSeconds);
int64_t DateTimeToLongDateTime(TDateTime aDateTime);
TDateTime LocalToUTCDateTime(TDateTime aDateTime);
TDateTime UTCToLocalDateTime(TDateTime aDateTime);

// ---------------------------------------------------------------------------
// Big-endian fields of font data

uint8_t ReadUInt8(TStream& aStream);
void WriteUInt8(TStream& aStream, uint8_t aValue);
uint8_t ReadOneByte(TStream& aStream);
void WriteOneByte(TStream& aStream, uint8_t aValue);
void WriteOneByteEx(TStream& aStream, uint8_t aValue);
int8_t ReadInt8(TStream& aStream);
void WriteInt8(TStream& aStream, int8_t aValue);
uint16_t ReadUInt16BE(TStream& aStream);
void WriteUInt16BE(TStream& aStream, uint16_t aValue);
int16_t ReadInt16BE(TStream& aStream);
void WriteInt16BE(TStream& aStream, int16_t aValue);
int16_t ReadFWordBE(TStream& aStream);
void WriteFWordBE(TStream& aStream, int16_t aValue);
uint16_t ReadUFWordBE(TStream& aStream);
void WriteUFWordBE(TStream& aStream, uint16_t aValue);
uint32_t ReadUInt24BE(TStream& aStream);
// The low 24 bits.
void WriteUInt24BE(TStream& aStream, uint32_t aValue);
uint32_t ReadUInt32BE(TStream& aStream);
void WriteUInt32BE(TStream& aStream, uint32_t aValue);
int32_t ReadInt32BE(TStream& aStream);
void WriteInt32BE(TStream& aStream, int32_t aValue);
int64_t ReadInt64BE(TStream& aStream);
void WriteInt64BE(TStream& aStream, int64_t aValue);
TFixedRec ReadFixedRecBE(TStream& aStream);
void WriteFixedRecBE(TStream& aStream, const TFixedRec& aValue);
void WriteFixedBE(TStream& aStream, double aValue);
double ReadF2Dot14(TStream& aStream);
void WriteF2Dot14(TStream& aStream, double aValue);
// CFF offsets of 1 to 4 bytes; a size below 1 means 1, above 4 means 4.
uint32_t ReadUIntNBE(TStream& aStream, int aSize);
void WriteUIntNBE(TStream& aStream, uint32_t aValue, int aSize);
TTag ReadTag(TStream& aStream);
// Written padded with blanks to four.
void WriteTag(TStream& aStream, const TTag& aTag);
TPanose ReadPanose(TStream& aStream);
void WritePanose(TStream& aStream, const TPanose& aValue);
// aByteLength bytes, two per UTF-16 code unit; an odd last byte is skipped.
QString ReadUTF16BEChars(TStream& aStream, int64_t aByteLength);
void WriteUTF16BEChars(TStream& aStream, const QString& aText);
// A uint16 byte length (twice the code units), then the code units. The
// writer refuses a text of more than 32767 code units with FontException.
QString ReadUTF16BEString(TStream& aStream);
void WriteUTF16BEString(TStream& aStream, const QString& aText);
// Single-byte text in the system code page, no length.
QString ReadAnsiChars(TStream& aStream, int64_t aCount);
void WriteAnsiChars(TStream& aStream, const QString& aText);
// A length byte, then the characters; the writer refuses more than 255
// bytes with FontException.
QString ReadShortAnsiString(TStream& aStream);
void WriteShortAnsiString(TStream& aStream, const QString& aText);
// A uint32 byte count, then the bytes. Reading empties aBlock first.
void ReadSizedBlock(TStream& aStream, TMemoryStream& aBlock);
void WriteSizedBlock(TStream& aStream, const TMemoryStream& aBlock);
// A uint32 count, then that many uint32 values; the list is cleared first.
void LoadIntegerListBE(TStream& aStream, TIntegerList& aList);

// ---------------------------------------------------------------------------
// Little-endian fields of the program's own streams

bool ReadBoolean(TStream& aStream);
void WriteBoolean(TStream& aStream, bool aValue);
uint16_t ReadUInt16(TStream& aStream);
void WriteUInt16(TStream& aStream, uint16_t aValue);
uint16_t ReadTwoBytes(TStream& aStream);
void WriteTwoBytes(TStream& aStream, uint16_t aValue);
int32_t ReadInt32(TStream& aStream);
void WriteInt32(TStream& aStream, int32_t aValue);
// A 32-bit count read from a stream; raises EReadError for a negative
// count or one whose items (aMinItemSize bytes each) the stream cannot hold.
int32_t ReadCheckedCount(TStream& aStream, int64_t aMinItemSize, const char* aWhat);
// Writes aValue over the four bytes at aAt, then returns to where the stream
// stood (a length or offset known only once what follows is written).
void PatchInt32(TStream& aStream, int64_t aAt, int32_t aValue);
int32_t ReadFourBytes(TStream& aStream);
void WriteFourBytes(TStream& aStream, int32_t aValue);
uint32_t ReadUInt32(TStream& aStream);
void WriteUInt32(TStream& aStream, uint32_t aValue);
int64_t ReadInt64(TStream& aStream);
void WriteInt64(TStream& aStream, int64_t aValue);
float ReadSingle(TStream& aStream);
void WriteSingle(TStream& aStream, float aValue);
double ReadDouble(TStream& aStream);
void WriteDouble(TStream& aStream, double aValue);
TCoordinatePoint ReadCoordinate(TStream& aStream);
void WriteCoordinate(TStream& aStream, const TCoordinatePoint& aValue);
TDoubleRect ReadDoubleRect(TStream& aStream);
void WriteDoubleRect(TStream& aStream, const TDoubleRect& aValue);
TCM ReadMatrix(TStream& aStream);
void WriteMatrix(TStream& aStream, const TCM& aValue);
// A uint32 count of UTF-16 code units, then the units. A count of zero or
// below (as signed) gives an empty text.
QString ReadUnicodeString(TStream& aStream);
void WriteUnicodeString(TStream& aStream, const QString& aText);

// ---------------------------------------------------------------------------
// WOFF2 variable-length integers

uint16_t Read255UInt16(TStream& aStream);
void Write255UInt16(TStream& aStream, uint16_t aValue);
// Raises Exception "Invalid UintBase128-encoded" for a leading zero group,
// an overflow or more than five bytes.
uint32_t ReadUIntBase128(TStream& aStream);
void WriteUIntBase128(TStream& aStream, uint32_t aValue);

// ---------------------------------------------------------------------------
// Table-level routines

// Sum modulo 2^32 of the aLength div 4 big-endian words from aStart.
uint32_t CalcTableChecksum(TStream& aStream, int64_t aStart, int64_t aLength);
// Zero bytes until the position is a multiple of aAlignment (when above 1).
void WritePaddingToAlignment(TStream& aStream, uint8_t aAlignment);
TBinarySearchHeader CalcBinarySearchHeader(uint32_t aCount, uint32_t aEntrySize);
bool SameStreamContent(const TMemoryStream& a, const TMemoryStream& b);

}  // namespace qm
