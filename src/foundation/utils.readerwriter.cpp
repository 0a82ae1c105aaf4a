/*
 * Writes typed values into a growing memory buffer and reads them back from a bounded block. Each
 * TBinaryWriter value goes out as type tag, payload and separator, and TBinaryReader takes the
 * three in the same order, so a sequence must be read in the order it was written. The tag and
 * separator hooks are empty in the base classes, which leaves bare payloads; a derived class can
 * override them to store the framing. The tag reported by the hook then selects how the payload is
 * decoded, which allows conversions such as a narrow integer into a wider one.
 */
#include "foundation/utils.readerwriter.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/utils.ansi.h"

namespace qm {

namespace {

QChar TagChar(char aTag) { return QLatin1Char(aTag); }

// Moves the value's top bit up to bit 63, then shifts back as signed so that this bit fills the
// upper bytes. With aWidth 1 and bits 0xFE the shift is 56 and the result is -2.
int64_t SignExtend(uint64_t aBits, int aWidth) {
  if (aWidth >= 8) return static_cast<int64_t>(aBits);
  const int shift = 64 - 8 * aWidth;
  return static_cast<int64_t>(aBits << shift) >> shift;
}

}  // namespace

// ---- TCustomWriter --------------------------------------------------------

TCustomWriter::TCustomWriter() {
  // The buffer exists from construction on, so an empty writer still has a non-null fDataOrg. Only
  // this first block is zeroed; room added by realloc is not.
  fDataOrg = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(kGrowBy), 1));
  if (!fDataOrg) throw std::bad_alloc();
  fMaxSize = kGrowBy;
}

TCustomWriter::~TCustomWriter() { std::free(fDataOrg); }

// Appends at fSize and keeps fSize <= fMaxSize. Growing may move the block, so a pointer taken
// from Data() earlier must not be used after a write.
void TCustomWriter::WriteBytes(const void* aSource, int64_t aCount) {
  if (aCount < 0) RaiseError("WriteBytes: invalid byte count %d", {aCount});
  // Returning here lets an empty value pass a null aSource, which memcpy must not be given.
  if (aCount == 0) return;
  if (fSize + aCount > fMaxSize) {
    // Adds the larger of aCount and kGrowBy, so one step is enough. At a capacity of 65536, a
    // 1000-byte write that does not fit grows it to 131072, and a 100000-byte write to 165536.
    const int64_t grown = fMaxSize + (aCount >= kGrowBy ? aCount : kGrowBy);
    auto* data = static_cast<uint8_t*>(std::realloc(fDataOrg, static_cast<size_t>(grown)));
    if (!data) throw std::bad_alloc();
    // Assigned only after the null check: when realloc fails, the old block remains valid and the
    // destructor still has to free it.
    fDataOrg = data;
    fMaxSize = grown;
  }
  std::memcpy(fDataOrg + fSize, aSource, static_cast<size_t>(aCount));
  fSize += aCount;
}

// Copies the fSize bytes written, not the capacity. The explicit length keeps zero bytes inside
// the data.
QByteArray TCustomWriter::AsRawByteString() const {
  return QByteArray(reinterpret_cast<const char*>(fDataOrg), static_cast<qsizetype>(fSize));
}

std::vector<uint8_t> TCustomWriter::GetBytes() const { return std::vector<uint8_t>(fDataOrg, fDataOrg + fSize); }

// ---- TBinaryWriter --------------------------------------------------------

void TBinaryWriter::WriteFixed(char aTag, uint64_t aBits, int aWidth) {
  uint8_t bytes[8];
  // Shifting puts the low byte first whatever the host's byte order: 0x0102 with width 2 is stored
  // as 02 01. aWidth may not exceed the 8 bytes of the array.
  for (int i = 0; i < aWidth; ++i) bytes[i] = static_cast<uint8_t>(aBits >> (8 * i));
  WriteTypeTag(aTag, aWidth);
  WriteBytes(bytes, aWidth);
  WriteSeparator(aTag);
}

void TBinaryWriter::WriteSized(char aTag, const void* aData, int64_t aSize) {
  WriteTypeTag(aTag, aSize);
  WriteBytes(aData, aSize);
  WriteSeparator(aTag);
}

// The tag is the character '0', not a zero byte, which BeginValue rejects. No payload follows it.
void TBinaryWriter::WriteNull() {
  WriteTypeTag('0', 0);
  WriteSeparator('0');
}

void TBinaryWriter::Write(char aValue) { WriteFixed('a', static_cast<uint8_t>(aValue), 1); }
void TBinaryWriter::WriteAnsiString(const QByteArray& aValue) { WriteSized('A', aValue.constData(), aValue.size()); }
void TBinaryWriter::Write(bool aValue) { WriteFixed('b', aValue ? 1 : 0, 1); }
void TBinaryWriter::Write(uint8_t aValue) { WriteFixed('B', aValue, 1); }
void TBinaryWriter::Write(uint32_t aValue) { WriteFixed('c', aValue, 4); }
void TBinaryWriter::Write(const void* aData, int64_t aSize) {
  // Checked before WriteSized, because WriteBytes would notice a negative count only after the tag
  // had gone out.
  if (aSize < 0) RaiseError("Write: invalid byte count %d", {aSize});
  WriteSized('x', aData, aSize);
}
void TBinaryWriter::Write(double aValue) {
  uint64_t bits;
  std::memcpy(&bits, &aValue, 8);
  WriteFixed('E', bits, 8);
}
void TBinaryWriter::Write(int32_t aValue) { WriteFixed('i', static_cast<uint32_t>(aValue), 4); }
void TBinaryWriter::Write(int64_t aValue) { WriteFixed('I', static_cast<uint64_t>(aValue), 8); }
// Tag 'r' keeps raw bytes apart from 'A' text: ReadRawByteString accepts nothing else, and
// Read(QString&) refuses it.
void TBinaryWriter::WriteRawByteString(const QByteArray& aValue) { WriteSized('r', aValue.constData(), aValue.size()); }
void TBinaryWriter::Write(int8_t aValue) { WriteFixed('S', static_cast<uint8_t>(aValue), 1); }
void TBinaryWriter::Write(float aValue) {
  uint32_t bits;
  std::memcpy(&bits, &aValue, 4);
  WriteFixed('f', bits, 4);
}
void TBinaryWriter::Write(int16_t aValue) { WriteFixed('s', static_cast<uint16_t>(aValue), 2); }
void TBinaryWriter::Write(char16_t aValue) { WriteFixed('w', aValue, 2); }
// Stores UTF-16 code units low byte first. The declared size counts bytes, not units, so a string
// of 3 units has size 6.
void TBinaryWriter::Write(const QString& aValue) {
  QByteArray bytes(aValue.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < aValue.size(); ++i) {
    const char16_t unit = aValue[i].unicode();
    bytes[2 * i] = static_cast<char>(unit & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(unit >> 8);
  }
  WriteSized('U', bytes.constData(), bytes.size());
}
void TBinaryWriter::Write(uint16_t aValue) { WriteFixed('m', aValue, 2); }
void TBinaryWriter::Write(uint64_t aValue) { WriteFixed('C', aValue, 8); }

// ---- TCustomReader --------------------------------------------------------

TCustomReader::TCustomReader(const void* aData, int64_t aSize)
    : fData(static_cast<const uint8_t*>(aData)), fSize(aSize) {
  if (aSize < 0 || (aSize > 0 && !aData)) RaiseError("Invalid data block of %d bytes", {aSize});
}

// fData is declared before fOwnedBlock and so is initialized first, while aData still holds the
// block. Reordering those members would make get() answer null.
TCustomReader::TCustomReader(std::unique_ptr<uint8_t[]> aData, int64_t aSize)
    : fData(aData.get()), fSize(aSize), fOwnedBlock(std::move(aData)) {
  if (aSize < 0 || (aSize > 0 && !fData)) RaiseError("Invalid data block of %d bytes", {aSize});
}

TCustomReader::TCustomReader(QByteArray aData) : fOwnedBytes(std::move(aData)) {
  // Taken from the member after the move, so the pointer refers to bytes the reader itself keeps
  // alive.
  fData = reinterpret_cast<const uint8_t*>(fOwnedBytes.constData());
  fSize = fOwnedBytes.size();
}

void TCustomReader::RequireAvailable(int64_t aCount) const {
  // Compares with the remainder instead of adding to fPos, so a huge aCount cannot overflow. This
  // relies on 0 <= fPos <= fSize, which reads and skips preserve.
  if (aCount < 0 || aCount > fSize - fPos) RaiseError(QStringLiteral("InternalRead: Insufficient data available"));
}

void TCustomReader::InternalRead(void* aDest, int64_t aCount) {
  RequireAvailable(aCount);
  if (aCount > 0) std::memcpy(aDest, fData + fPos, static_cast<size_t>(aCount));
  fPos += aCount;
}

void TCustomReader::InternalPeek(void* aDest, int64_t aCount) const {
  if (aCount < 0 || aCount > fSize - fPos) RaiseError(QStringLiteral("InternalPeek: Insufficient data available"));
  if (aCount > 0) std::memcpy(aDest, fData + fPos, static_cast<size_t>(aCount));
}

void TCustomReader::InternalSkip(int64_t aCount) {
  RequireAvailable(aCount);
  fPos += aCount;
}

// This and the following helpers declare a variable of their result type, which selects the
// virtual Read overload. They therefore follow the conversions and errors of the derived reader.
char TCustomReader::ReadAnsiChar() {
  char v;
  Read(v);
  return v;
}
bool TCustomReader::ReadBoolean() {
  bool v;
  Read(v);
  return v;
}
uint8_t TCustomReader::ReadByte() {
  uint8_t v;
  Read(v);
  return v;
}
uint32_t TCustomReader::ReadCardinal() {
  uint32_t v;
  Read(v);
  return v;
}
double TCustomReader::ReadExtended() {
  double v;
  Read(v);
  return v;
}
int64_t TCustomReader::ReadInt64() {
  int64_t v;
  Read(v);
  return v;
}
int32_t TCustomReader::ReadInteger() {
  int32_t v;
  Read(v);
  return v;
}
int8_t TCustomReader::ReadShortInt() {
  int8_t v;
  Read(v);
  return v;
}
float TCustomReader::ReadSingle() {
  float v;
  Read(v);
  return v;
}
int16_t TCustomReader::ReadSmallInt() {
  int16_t v;
  Read(v);
  return v;
}
QString TCustomReader::ReadString() {
  QString v;
  Read(v);
  return v;
}
uint64_t TCustomReader::ReadUInt64() {
  uint64_t v;
  Read(v);
  return v;
}
char16_t TCustomReader::ReadWideChar() {
  char16_t v;
  Read(v);
  return v;
}
uint16_t TCustomReader::ReadWord() {
  uint16_t v;
  Read(v);
  return v;
}

// ---- TBinaryReader --------------------------------------------------------

char TBinaryReader::BeginValue(char aOwnTag, int64_t& aSize, const char* aAccepts) {
  char tag = aOwnTag;
  ReadTypeTag(tag, aSize);
  // The test for 0 is needed because strchr also finds the terminating zero of aAccepts.
  if (tag == 0 || !std::strchr(aAccepts, tag))
    RaiseError("Unable to convert \"%s\" to \"%s\"", {TagChar(tag), TagChar(aOwnTag)});
  return tag;
}

uint64_t TBinaryReader::ReadLE(int aWidth) {
  uint8_t bytes[8];
  InternalRead(bytes, aWidth);
  uint64_t bits = 0;
  // Starts at the last byte, the most significant one: 02 01 becomes 0x0102.
  for (int i = aWidth - 1; i >= 0; --i) bits = bits << 8 | bytes[i];
  return bits;
}

// Takes the payload width from the tag, not from the declared size, and leaves the separator to
// the caller.
TBinaryReader::TIntSource TBinaryReader::ReadIntSource(char aTag) {
  switch (aTag) {
    case 'B': return {ReadLE(1), 1, false};
    case 'S': return {ReadLE(1), 1, true};
    case 'm': return {ReadLE(2), 2, false};
    case 's': return {ReadLE(2), 2, true};
    case 'c': return {ReadLE(4), 4, false};
    case 'i': return {ReadLE(4), 4, true};
    case 'C': return {ReadLE(8), 8, false};
    case 'I': return {ReadLE(8), 8, true};
    default: break;
  }
  RaiseError("Unable to convert \"%s\" to an integer", {TagChar(aTag)});
}

// The result depends on both signednesses. A stored int8_t -1 reads as -1 into int16_t but as 255
// into uint16_t, and a stored uint8_t 200 reads as -56 into int8_t.
template <class T>
T TBinaryReader::ReadIntegral(char aOwnTag, const char* aAccepts) {
  int64_t size = 0;
  const TIntSource src = ReadIntSource(BeginValue(aOwnTag, size, aAccepts));
  ReadSeparator();
  // Signed into signed extends the sign; everything else extends with zeros.
  if (std::is_signed_v<T> && src.isSigned) return static_cast<T>(SignExtend(src.bits, src.width));
  return static_cast<T>(src.bits);
}

// Integers are accepted too; beyond 2^53 a double may have to round them.
double TBinaryReader::ReadFloating(char aOwnTag, const char* aAccepts) {
  int64_t size = 0;
  const char tag = BeginValue(aOwnTag, size, aAccepts);
  double value;
  if (tag == 'f') {
    const auto bits = static_cast<uint32_t>(ReadLE(4));
    float f;
    std::memcpy(&f, &bits, 4);
    value = f;
  } else if (tag == 'E') {
    const uint64_t bits = ReadLE(8);
    std::memcpy(&value, &bits, 8);
  } else {
    const TIntSource src = ReadIntSource(tag);
    value = src.isSigned ? static_cast<double>(SignExtend(src.bits, src.width)) : static_cast<double>(src.bits);
  }
  ReadSeparator();
  return value;
}

QByteArray TBinaryReader::ReadBytesValue(int64_t aSize, int64_t aMaxSize) {
  // Checked before the allocation, so a declared size larger than the remaining data raises
  // instead of reserving memory for it.
  RequireAvailable(aSize);
  // With aSize 10 and aMaxSize 4, 4 bytes are kept and 6 skipped. A maximum of 0 gives an empty
  // result.
  const int64_t keep = aMaxSize >= 0 && aSize > aMaxSize ? aMaxSize : aSize;
  QByteArray bytes(static_cast<qsizetype>(keep), Qt::Uninitialized);
  InternalRead(bytes.data(), keep);
  // Past a maximum the rest is skipped, so the next value starts where it should.
  InternalSkip(aSize - keep);
  return bytes;
}

void TBinaryReader::Read(char& aValue) {
  int64_t size = 0;
  BeginValue('a', size, "a");
  aValue = static_cast<char>(ReadLE(1));
  ReadSeparator();
}

QByteArray TBinaryReader::ReadAnsiString(int64_t aMaxSize) {
  int64_t size = 0;
  const char tag = BeginValue('A', size, "Aa");
  // A single character counts as a text of one byte, whatever size was declared.
  QByteArray value = ReadBytesValue(tag == 'a' ? 1 : size, aMaxSize);
  ReadSeparator();
  return value;
}

void TBinaryReader::Read(bool& aValue) {
  int64_t size = 0;
  BeginValue('b', size, "b");
  aValue = ReadLE(1) != 0;
  ReadSeparator();
}

// In these eight overloads aAccepts lists the integer tags of the target's own width or narrower,
// so no stored bytes are dropped; a wider value raises even if its number would fit.
void TBinaryReader::Read(uint8_t& aValue) { aValue = ReadIntegral<uint8_t>('B', "BS"); }
void TBinaryReader::Read(int8_t& aValue) { aValue = ReadIntegral<int8_t>('S', "BS"); }
void TBinaryReader::Read(uint16_t& aValue) { aValue = ReadIntegral<uint16_t>('m', "BSms"); }
void TBinaryReader::Read(int16_t& aValue) { aValue = ReadIntegral<int16_t>('s', "BSms"); }
void TBinaryReader::Read(uint32_t& aValue) { aValue = ReadIntegral<uint32_t>('c', "BSmsci"); }
void TBinaryReader::Read(int32_t& aValue) { aValue = ReadIntegral<int32_t>('i', "BSmsci"); }
void TBinaryReader::Read(uint64_t& aValue) { aValue = ReadIntegral<uint64_t>('C', "BSmsciCI"); }
void TBinaryReader::Read(int64_t& aValue) { aValue = ReadIntegral<int64_t>('I', "BSmsciCI"); }
// 'E' is missing from the list, so a stored double raises rather than losing precision.
void TBinaryReader::Read(float& aValue) { aValue = static_cast<float>(ReadFloating('f', "BSmsciCIf")); }
void TBinaryReader::Read(double& aValue) { aValue = ReadFloating('E', "BSmsciCIfE"); }

int64_t TBinaryReader::Read(void* aBuffer, int64_t aBufferSize) {
  if (aBufferSize < 0) RaiseError("Invalid buffer size %d", {aBufferSize});
  // Starts as the buffer size, so without a declared size the whole buffer is filled.
  int64_t size = aBufferSize;
  BeginValue('x', size, "x");
  // Must come before InternalRead, which checks only the source block and not the room in aBuffer.
  // A shorter value is fine, and its size is returned.
  if (size < 0 || size > aBufferSize)
    RaiseError("Binary value of %d bytes does not fit in a buffer of %d bytes", {size, aBufferSize});
  InternalRead(aBuffer, size);
  ReadSeparator();
  return size;
}

QByteArray TBinaryReader::ReadRawByteString(int64_t aMaxSize) {
  int64_t size = 0;
  BeginValue('r', size, "r");
  QByteArray value = ReadBytesValue(size, aMaxSize);
  ReadSeparator();
  return value;
}

void TBinaryReader::Read(char16_t& aValue) {
  int64_t size = 0;
  const char tag = BeginValue('w', size, "aw");
  // A one-byte character is widened with zeros: byte 65 becomes U+0041.
  aValue = static_cast<char16_t>(ReadLE(tag == 'a' ? 1 : 2));
  ReadSeparator();
}

void TBinaryReader::Read(QString& aValue) {
  int64_t size = 0;
  const char tag = BeginValue('U', size, "UWAaw");
  switch (tag) {
    case 'U':
    case 'W': {
      if (size % 2 != 0) RaiseError("Declared size %d of a wide string is odd", {size});
      // ReadLE checks each unit anyway; this check comes first so that the string is not allocated
      // for a size the block cannot hold.
      RequireAvailable(size);
      QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
      for (qsizetype i = 0; i < text.size(); ++i) text[i] = QChar(static_cast<char16_t>(ReadLE(2)));
      // Assigned once all units are read, so a failure among them leaves aValue as it was.
      aValue = std::move(text);
      break;
    }
    case 'A': aValue = AnsiToString(ReadBytesValue(size, -1)); break;
    case 'a': aValue = QString(AnsiCharToUnicode(static_cast<uint8_t>(ReadLE(1)))); break;
    // Only 'w' gets here, since BeginValue has already refused tags outside its list.
    default: aValue = QString(QChar(static_cast<char16_t>(ReadLE(2)))); break;
  }
  ReadSeparator();
}

void TBinaryReader::ReadNull() {
  int64_t size = 0;
  BeginValue('0', size, "0");
  ReadSeparator();
}

}  // namespace qm
