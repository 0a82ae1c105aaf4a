#pragma once
// Small shared routines: number and code-point texts (with the user's
// code-point notation), Unix time, the little-endian stream and string-list
// forms of the program's own files, and byte-order swapping.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"

namespace qm {

// ---------------------------------------------------------------------------
// Code-point notation: 0 decimal, 1 "$" hex, 2 "0x" hex, 3 hex without prefix.

inline constexpr uint8_t cpnDecimal = 0;
inline constexpr uint8_t cpnHexadecimalDollar = 1;
inline constexpr uint8_t cpnHexadecimal0x = 2;
inline constexpr uint8_t cpnHexadecimalNoPrefix = 3;

// What the user chose in the options; 1 at start-up.
extern std::atomic<uint8_t> CurrentCodePointNotation;

// Upper-case hex with 2, 4, 6 or 8 digits as the value needs.
QString HexDigitsFor(int32_t aValue);
// Empty for an unknown notation.
QString FormatIntegerAs(uint8_t aNotation, int32_t aValue);
QString FormatIntegerAsCodePoint(int32_t aValue);
// "first-last" when first < last, else first alone.
QString FormatIntegerRangeAs(uint8_t aNotation, int32_t aFirst, int32_t aLast);
// -1 when the text is no integer. Notation 3 always reads hex; the others
// take decimal or "$"/"0x"-prefixed hex.
int32_t ParseIntegerAs(uint8_t aNotation, const QString& aText);
int32_t ParseCodePoint(const QString& aText);

// An integer literal: optional sign, then decimal digits or hex digits after
// "$" or "0x". Hex may use all 32 bits ("$FFFFFFFF" is -1). No blanks.
bool TryParseIntegerLiteral(const QString& aText, int32_t& aValue);
int32_t ParseIntegerLiteralDef(const QString& aText, int32_t aDefault);

QString IntToStrOrEmpty(int32_t aValue);

// Up to ten decimals, no trailing zeros, "." as separator.
QString FloatToStrInvariant(double aValue);
// Raises EConvertError for a text that is no number.
double StrToFloatInvariant(const QString& aText);
double StrToFloatDefInvariant(const QString& aText, double aDefault);
bool TryStrToFloatInvariant(const QString& aText, double& aValue);
// Up to five decimals when precise, else two; the user's separator.
QString FloatToStrLocal(double aValue, bool aPrecise);
double StrToFloatDefLocal(const QString& aText, double aDefault);
bool TryStrToFloatLocal(const QString& aText, double& aValue);

// A pattern of "0", "#" and one "." as in "0.##": at least the zeros, at most
// all places, trailing optional zeros dropped, halves rounded away from zero.
QString FormatFloatPattern(double aValue, const QString& aPattern, const TFormatSettings& aSettings);
// Blanks around the number are allowed; so are a sign and an exponent.
bool TryTextToFloat(const QString& aText, double& aValue, const TFormatSettings& aSettings);

// ---------------------------------------------------------------------------
// Date-times

TDateTime UnixTimeToLocalDateTime(int64_t aSeconds);
TDateTime UnixTimeToDateTime(int64_t aSeconds);
// To the nearest second, halves to even.
int64_t DateTimeToUnixTime(TDateTime aDateTime);

// ---------------------------------------------------------------------------
// Little-endian stream forms of the program's own files

// Writes at an absolute position and puts the position back (for patching
// sizes and offsets once the data behind them is written).
void StreamWriteAt(TStream& aStream, const void* aBuffer, int64_t aCount, int64_t aPosition);
void StreamWriteInt32(TStream& aStream, int32_t aValue);
int32_t StreamReadInt32(TStream& aStream);
// Int32 count of UTF-16 code units, then the units.
void StreamWriteString(TStream& aStream, const QString& aText);
// A count of zero or less gives an empty text; a count beyond the stream's
// end raises EReadError before anything is allocated.
QString StreamReadString(TStream& aStream);
// Int32 count, then each string in the string form.
void StringListWriteToStream(const QStringList& aList, TStream& aStream);
void StringListReadFromStream(QStringList& aList, TStream& aStream);

// UTF-8 without a byte-order mark, lines joined by "\n", no break after the
// last line. Raises EFileStreamError when the file cannot be written.
void StringListSaveToFileUTF8(const QStringList& aList, const QString& aFileName);
// Honours a byte-order mark, else UTF-8; breaks at CR, LF or CR LF.
void StringListLoadFromFileUTF8(QStringList& aList, const QString& aFileName);
void StringListAddFormatted(QStringList& aList, const QString& aFormat, std::initializer_list<TFormatArg> aArgs);

// ---------------------------------------------------------------------------
// Byte order

constexpr uint16_t Swap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
constexpr uint32_t Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}
void SwapWord16InPlace(void* aValue);
void SwapDWord32InPlace(void* aValue);
// Reverse each 2- or 4-byte group; a count that does not divide raises
// EArgumentException "Invalid swap count" before anything changes.
void SwapBytes16(void* aBuffer, int64_t aCount);
void SwapBytes32(void* aBuffer, int64_t aCount);

}  // namespace qm
