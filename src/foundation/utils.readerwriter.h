#pragma once
// Typed values into a growing buffer and back out of a block with bounds
// checks. The bare writer and reader know only fixed-size payloads; the framing
// (type tag, size, separator) that lets the reader check and convert what it
// reads comes from the serializer pair in utils.serialization.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EReadException, EReadError)
QM_DECLARE_EXCEPTION(EWriteException, EWriteError)

class TCustomWriter : public TObjectEx {
  QM_OBJECTEX(TCustomWriter, EWriteException)

 public:
  static constexpr int64_t kGrowBy = 65536;

  TCustomWriter();
  ~TCustomWriter() override;
  TCustomWriter(const TCustomWriter&) = delete;
  TCustomWriter& operator=(const TCustomWriter&) = delete;

  virtual void WriteBytes(const void* aSource, int64_t aCount);
  virtual void WriteTypeTag(char /*aTag*/, int64_t /*aSize*/) {}
  virtual void WriteSeparator(char /*aTag*/) {}

  virtual void WriteNull() = 0;
  virtual void Write(char aValue) = 0;  // AnsiChar
  // A single-byte text of the system code page.
  virtual void WriteAnsiString(const QByteArray& aValue) = 0;
  virtual void Write(bool aValue) = 0;
  virtual void Write(uint8_t aValue) = 0;
  virtual void Write(uint32_t aValue) = 0;
  virtual void Write(const void* aData, int64_t aSize) = 0;
  virtual void Write(double aValue) = 0;  // Extended
  virtual void Write(int32_t aValue) = 0;
  virtual void Write(int64_t aValue) = 0;
  virtual void WriteRawByteString(const QByteArray& aValue) = 0;
  virtual void Write(int8_t aValue) = 0;
  virtual void Write(float aValue) = 0;
  virtual void Write(int16_t aValue) = 0;
  virtual void Write(char16_t aValue) = 0;  // WideChar
  virtual void Write(const QString& aValue) = 0;
  virtual void Write(uint16_t aValue) = 0;
  virtual void Write(uint64_t aValue) = 0;
  // A string literal would silently become a Boolean.
  void Write(const char*) = delete;

  QByteArray AsRawByteString() const;
  std::vector<uint8_t> GetBytes() const;
  int64_t Size() const { return fSize; }
  // Bytes allocated.
  int64_t Capacity() const { return fMaxSize; }
  const uint8_t* Data() const { return fDataOrg; }

 protected:
  uint8_t* fDataOrg = nullptr;
  int64_t fSize = 0;
  int64_t fMaxSize = 0;
};

class TBinaryWriter : public TCustomWriter {
  QM_OBJECTEX(TBinaryWriter, EWriteException)

 public:
  using TCustomWriter::Write;

  void WriteNull() override;
  void Write(char aValue) override;
  void WriteAnsiString(const QByteArray& aValue) override;
  void Write(bool aValue) override;
  void Write(uint8_t aValue) override;
  void Write(uint32_t aValue) override;
  void Write(const void* aData, int64_t aSize) override;
  void Write(double aValue) override;
  void Write(int32_t aValue) override;
  void Write(int64_t aValue) override;
  void WriteRawByteString(const QByteArray& aValue) override;
  void Write(int8_t aValue) override;
  void Write(float aValue) override;
  void Write(int16_t aValue) override;
  void Write(char16_t aValue) override;
  void Write(const QString& aValue) override;
  void Write(uint16_t aValue) override;
  void Write(uint64_t aValue) override;

  void WriteInteger(int32_t aValue) { Write(aValue); }

 private:
  void WriteFixed(char aTag, uint64_t aBits, int aWidth);
  void WriteSized(char aTag, const void* aData, int64_t aSize);
};

class TCustomReader : public TObjectEx {
  QM_OBJECTEX(TCustomReader, EReadException)

 public:
  // Reads a block owned elsewhere, which must outlive the reader.
  TCustomReader(const void* aData, int64_t aSize);
  // Reads a block the reader frees.
  TCustomReader(std::unique_ptr<uint8_t[]> aData, int64_t aSize);
  explicit TCustomReader(QByteArray aData);
  TCustomReader(const TCustomReader&) = delete;
  TCustomReader& operator=(const TCustomReader&) = delete;

  virtual void ReadSeparator() {}
  // In: the tag and size the caller expects; out: what the data declares.
  virtual void ReadTypeTag(char& /*aTag*/, int64_t& /*aSize*/) {}

  virtual void Read(char& aValue) = 0;  // AnsiChar
  // A negative maximum means none; a longer value is cut to the maximum.
  virtual QByteArray ReadAnsiString(int64_t aMaxSize = -1) = 0;
  virtual void Read(bool& aValue) = 0;
  virtual void Read(uint8_t& aValue) = 0;
  virtual void Read(uint32_t& aValue) = 0;
  // Answers the number of bytes stored into aBuffer.
  virtual int64_t Read(void* aBuffer, int64_t aBufferSize) = 0;
  virtual void Read(double& aValue) = 0;
  virtual void Read(int32_t& aValue) = 0;
  virtual void Read(int64_t& aValue) = 0;
  virtual QByteArray ReadRawByteString(int64_t aMaxSize = -1) = 0;
  virtual void Read(int8_t& aValue) = 0;
  virtual void Read(float& aValue) = 0;
  virtual void Read(int16_t& aValue) = 0;
  virtual void Read(char16_t& aValue) = 0;
  virtual void Read(QString& aValue) = 0;
  virtual void Read(uint16_t& aValue) = 0;
  virtual void Read(uint64_t& aValue) = 0;
  virtual void ReadNull() = 0;

  char ReadAnsiChar();
  bool ReadBoolean();
  uint8_t ReadByte();
  uint32_t ReadCardinal();
  double ReadExtended();
  int64_t ReadInt64();
  int32_t ReadInteger();
  int8_t ReadShortInt();
  float ReadSingle();
  int16_t ReadSmallInt();
  QString ReadString();
  uint64_t ReadUInt64();
  char16_t ReadWideChar();
  QString ReadWideString() { return ReadString(); }
  uint16_t ReadWord();

  int64_t Position() const { return fPos; }
  int64_t Size() const { return fSize; }

 protected:
  // Raise "InternalRead: Insufficient data available" on a short block.
  void InternalRead(void* aDest, int64_t aCount);
  void InternalPeek(void* aDest, int64_t aCount) const;
  // The same check without reading: before allocating for a count.
  void RequireAvailable(int64_t aCount) const;
  void InternalSkip(int64_t aCount);

  const uint8_t* fData = nullptr;
  int64_t fSize = 0;
  int64_t fPos = 0;

 private:
  QByteArray fOwnedBytes;
  std::unique_ptr<uint8_t[]> fOwnedBlock;
};

class TBinaryReader : public TCustomReader {
  QM_OBJECTEX(TBinaryReader, EReadException)

 public:
  using TCustomReader::TCustomReader;

  void Read(char& aValue) override;
  QByteArray ReadAnsiString(int64_t aMaxSize = -1) override;
  void Read(bool& aValue) override;
  void Read(uint8_t& aValue) override;
  void Read(uint32_t& aValue) override;
  int64_t Read(void* aBuffer, int64_t aBufferSize) override;
  void Read(double& aValue) override;
  void Read(int32_t& aValue) override;
  void Read(int64_t& aValue) override;
  QByteArray ReadRawByteString(int64_t aMaxSize = -1) override;
  void Read(int8_t& aValue) override;
  void Read(float& aValue) override;
  void Read(int16_t& aValue) override;
  void Read(char16_t& aValue) override;
  void Read(QString& aValue) override;
  void Read(uint16_t& aValue) override;
  void Read(uint64_t& aValue) override;
  void ReadNull() override;

 private:
  // An integer payload as found: its bits, byte width and signedness.
  struct TIntSource {
    uint64_t bits;
    int width;
    bool isSigned;
  };
  // Reads the tag; raises "Unable to convert" unless it is one of aAccepts.
  char BeginValue(char aOwnTag, int64_t& aSize, const char* aAccepts);
  uint64_t ReadLE(int aWidth);
  TIntSource ReadIntSource(char aTag);
  template <class T>
  T ReadIntegral(char aOwnTag, const char* aAccepts);
  double ReadFloating(char aOwnTag, const char* aAccepts);
  QByteArray ReadBytesValue(int64_t aSize, int64_t aMaxSize);
};

}  // namespace qm
