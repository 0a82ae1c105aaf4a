#pragma once
// Byte streams: the one stream abstraction of the model. Font data is written
// big-endian through the font-table field routines; the program's own streams
// are little-endian through the foundation's stream routines. Both sit on this.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

#include "foundation/utils.exceptions.h"

namespace qm {

enum class TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to aCount bytes; answers how many were read (0 at the end).
  virtual int64_t Read(void* aBuffer, int64_t aCount) = 0;
  // Writes aCount bytes; answers how many were written.
  virtual int64_t Write(const void* aBuffer, int64_t aCount) = 0;
  // Moves the position; answers the new position.
  virtual int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) = 0;
  virtual int64_t Size();
  virtual void SetSize(int64_t aSize);

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t aPosition) { Seek(aPosition, TSeekOrigin::soBeginning); }
  int64_t Remaining() { return Size() - Position(); }

  // Reads exactly aCount bytes or raises EReadError naming the position and
  // the shortfall; the position is left where it was on failure.
  void ReadBuffer(void* aBuffer, int64_t aCount);
  // Writes exactly aCount bytes or raises EWriteError.
  void WriteBuffer(const void* aBuffer, int64_t aCount);
  // Raises EReadError when fewer than aCount bytes are left (for counts read
  // from the stream, before anything is allocated for them).
  void RequireRemaining(int64_t aCount, const char* aWhat = nullptr);

  // Copies aCount bytes from aSource (all of it from the start when aCount is 0).
  int64_t CopyFrom(TStream& aSource, int64_t aCount);
  QByteArray ReadAll();
};

// A growable stream in memory.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(QByteArray aData) : fData(std::move(aData)) {}

  int64_t Read(void* aBuffer, int64_t aCount) override;
  int64_t Write(const void* aBuffer, int64_t aCount) override;
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override;
  int64_t Size() override { return fData.size(); }
  void SetSize(int64_t aSize) override;

  void Clear();
  const QByteArray& Bytes() const { return fData; }
  QByteArray& MutableBytes() { return fData; }
  const uint8_t* Memory() const { return reinterpret_cast<const uint8_t*>(fData.constData()); }
  // Replaces the content; the position goes to 0.
  void SetBytes(QByteArray aData);

  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;
  void LoadFromFile(const QString& aFileName);
  // Through SaveBytesToFile: never a half-written file.
  void SaveToFile(const QString& aFileName) const;

 private:
  QByteArray fData;
  int64_t fPosition = 0;
};

// A read-only view of bytes owned elsewhere.
class TBytesViewStream : public TStream {
 public:
  TBytesViewStream(const void* aData, int64_t aSize) : fData(static_cast<const uint8_t*>(aData)), fSize(aSize) {}
  int64_t Read(void* aBuffer, int64_t aCount) override;
  int64_t Write(const void*, int64_t) override;
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override;
  int64_t Size() override { return fSize; }

 private:
  const uint8_t* fData;
  int64_t fSize;
  int64_t fPosition = 0;
};

// Makes aData the whole new content of the file: written beside it and renamed
// over the old one once complete, so that a failure leaves the old file as it
// was. Raises EFileStreamError naming the file and the reason.
void SaveBytesToFile(const QString& aFileName, const QByteArray& aData);

enum class TFileMode : uint8_t { fmOpenRead, fmOpenWrite, fmOpenReadWrite, fmCreate };

// A stream on a file; raises EFileStreamError when the file cannot be opened.
class TFileStream : public TStream {
 public:
  TFileStream(const QString& aFileName, TFileMode aMode);
  int64_t Read(void* aBuffer, int64_t aCount) override;
  int64_t Write(const void* aBuffer, int64_t aCount) override;
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override;
  int64_t Size() override { return fFile.size(); }
  void SetSize(int64_t aSize) override;
  const QString& FileName() const { return fFileName; }
  // Flushes to disk; raises on failure.
  void Flush();

 private:
  QString fFileName;
  QFile fFile;
};

}  // namespace qm
