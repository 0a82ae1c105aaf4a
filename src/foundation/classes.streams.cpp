/*
 * Implements byte streams over memory, a borrowed read-only buffer and a file. The base class
 * builds its checked helpers on the virtual Read, Write and Seek, so a subclass reports short
 * transfers as a count and the helpers turn them into exceptions. The memory and view streams keep
 * their own position, which may lie past the end, while the file stream relies on that of QFile.
 * Whole-content loads and saves go through the same checked helpers, so a partial transfer raises
 * instead of passing as success.
 */
#include "foundation/classes.streams.h"

#include <algorithm>
#include <cstring>

#include "foundation/utils.safefile.h"

namespace qm {

// Finds the end by seeking there, then restores the position; this is why asking for the size is
// not const.
int64_t TStream::Size() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return end;
}

// Default for streams of fixed length; a resizable stream must override it.
void TStream::SetSize(int64_t) { throw EStreamError(QStringLiteral("Stream size cannot be changed")); }

// Calls Read once and takes a short count as failure, without retrying. The buffer may then
// already hold the bytes that were read.
void TStream::ReadBuffer(void* aBuffer, int64_t aCount) {
  if (aCount < 0) throw EReadError(QStringLiteral("Stream read error: negative count %1").arg(aCount));
  if (aCount == 0) return;
  const int64_t start = Position();
  const int64_t got = Read(aBuffer, aCount);
  if (got != aCount) {
    Seek(start, TSeekOrigin::soBeginning);
    throw EReadError(QStringLiteral("Stream read error: %1 bytes wanted at position %2, %3 available")
                         .arg(aCount)
                         .arg(start)
                         .arg(std::max<int64_t>(got, 0)));
  }
}

// Unlike ReadBuffer, a failure does not move the position back: the part already written stays in
// the stream.
void TStream::WriteBuffer(const void* aBuffer, int64_t aCount) {
  if (aCount < 0) throw EWriteError(QStringLiteral("Stream write error: negative count %1").arg(aCount));
  if (aCount == 0) return;
  const int64_t done = Write(aBuffer, aCount);
  if (done != aCount)
    throw EWriteError(QStringLiteral("Stream write error: %1 of %2 bytes written").arg(done).arg(aCount));
}

void TStream::RequireRemaining(int64_t aCount, const char* aWhat) {
  const int64_t left = Remaining();
  // A negative count is refused too, so a damaged signed length cannot pass as small enough.
  if (aCount < 0 || aCount > left) {
    const QString what = aWhat ? QString::fromUtf8(aWhat) : QStringLiteral("data");
    throw EReadError(QStringLiteral("Stream read error: %1 needs %2 bytes at position %3, %4 left")
                         .arg(what)
                         .arg(aCount)
                         .arg(Position())
                         .arg(left));
  }
}

// Answers the resolved count, so a request of 0 returns the source's size. A computed length of
// zero must be handled by the caller, since here it means everything.
int64_t TStream::CopyFrom(TStream& aSource, int64_t aCount) {
  if (aCount == 0) {
    aSource.SetPosition(0);
    aCount = aSource.Size();
  }
  char buffer[65536];
  int64_t left = aCount;
  // Works in chunks: 150000 bytes go as 65536, 65536 and 18928. If a chunk fails, the earlier ones
  // remain written.
  while (left > 0) {
    const int64_t chunk = std::min<int64_t>(left, sizeof buffer);
    aSource.ReadBuffer(buffer, chunk);
    WriteBuffer(buffer, chunk);
    left -= chunk;
  }
  return aCount;
}

QByteArray TStream::ReadAll() {
  const int64_t left = Remaining();
  QByteArray data(static_cast<qsizetype>(left), Qt::Uninitialized);
  ReadBuffer(data.data(), left);
  return data;
}

// ---- TMemoryStream --------------------------------------------------------

int64_t TMemoryStream::Read(void* aBuffer, int64_t aCount) {
  // The position may be past the end after a Seek; without this test the count below would turn
  // negative.
  if (aCount <= 0 || fPosition >= fData.size()) return 0;
  const int64_t n = std::min<int64_t>(aCount, fData.size() - fPosition);
  std::memcpy(aBuffer, fData.constData() + fPosition, static_cast<size_t>(n));
  fPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* aBuffer, int64_t aCount) {
  if (aCount <= 0) return 0;
  const int64_t end = fPosition + aCount;
  // Grows only when the write passes the end; otherwise existing bytes are overwritten in place.
  // With size 4 and position 10, writing 3 bytes resizes to 13, zeroes bytes 4 to 9 and fills 10
  // to 12.
  if (end > fData.size()) {
    const qsizetype old = fData.size();
    fData.resize(static_cast<qsizetype>(end));
    // A write after a seek past the end leaves zeros in between, as SetSize does.
    if (fPosition > old) std::memset(fData.data() + old, 0, static_cast<size_t>(fPosition - old));
  }
  std::memcpy(fData.data() + fPosition, aBuffer, static_cast<size_t>(aCount));
  fPosition = end;
  return aCount;
}

int64_t TMemoryStream::Seek(int64_t aOffset, TSeekOrigin aOrigin) {
  int64_t base = 0;
  if (aOrigin == TSeekOrigin::soCurrent) base = fPosition;
  else if (aOrigin == TSeekOrigin::soEnd) base = fData.size();
  const int64_t pos = base + aOffset;
  // Only positions before the start are refused. Going past the end is allowed and allocates
  // nothing until a Write follows.
  if (pos < 0) throw EStreamError(QStringLiteral("Stream seek before start (%1)").arg(pos));
  fPosition = pos;
  return fPosition;
}

void TMemoryStream::SetSize(int64_t aSize) {
  if (aSize < 0) throw EStreamError(QStringLiteral("Invalid stream size %1").arg(aSize));
  const qsizetype old = fData.size();
  fData.resize(static_cast<qsizetype>(aSize));
  // QByteArray leaves the bytes added by resize uninitialised, so they are cleared here.
  if (aSize > old) std::memset(fData.data() + old, 0, static_cast<size_t>(aSize - old));
  // Shrinking from 10 to 5 with the position at 8 moves the position to 5.
  if (fPosition > aSize) fPosition = aSize;
}

void TMemoryStream::Clear() {
  fData.clear();
  fPosition = 0;
}

void TMemoryStream::SetBytes(QByteArray aData) {
  fData = std::move(aData);
  fPosition = 0;
}

// Takes the whole source whatever its position. The bytes are gathered in a local array first, so
// a failed read leaves the present content untouched.
void TMemoryStream::LoadFromStream(TStream& aStream) {
  aStream.SetPosition(0);
  const int64_t size = aStream.Size();
  QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
  aStream.ReadBuffer(data.data(), size);
  SetBytes(std::move(data));
}

// Writes at the target's current position, and neither uses nor moves this stream's own.
void TMemoryStream::SaveToStream(TStream& aStream) const { aStream.WriteBuffer(fData.constData(), fData.size()); }

void TMemoryStream::LoadFromFile(const QString& aFileName) {
  TFileStream file(aFileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const QString& aFileName) const { SaveBytesToFile(aFileName, fData); }

void SaveBytesToFile(const QString& aFileName, const QByteArray& aData) {
  // WriteBuffer makes a short write raise inside the callback, so it cannot end as if the content
  // were complete.
  SaveFileSafely(aFileName, [&](TStream& aStream) { aStream.WriteBuffer(aData.constData(), aData.size()); });
}

// ---- TBytesViewStream -----------------------------------------------------

int64_t TBytesViewStream::Read(void* aBuffer, int64_t aCount) {
  // Same bounds rule as the memory stream. The viewed bytes are not copied at construction, so
  // their owner must keep them alive while the view is in use.
  if (aCount <= 0 || fPosition >= fSize) return 0;
  const int64_t n = std::min<int64_t>(aCount, fSize - fPosition);
  std::memcpy(aBuffer, fData + fPosition, static_cast<size_t>(n));
  fPosition += n;
  return n;
}

int64_t TBytesViewStream::Write(const void*, int64_t) {
  throw EWriteError(QStringLiteral("Stream write error: the stream is read-only"));
}

int64_t TBytesViewStream::Seek(int64_t aOffset, TSeekOrigin aOrigin) {
  int64_t base = 0;
  if (aOrigin == TSeekOrigin::soCurrent) base = fPosition;
  else if (aOrigin == TSeekOrigin::soEnd) base = fSize;
  const int64_t pos = base + aOffset;
  if (pos < 0) throw EStreamError(QStringLiteral("Stream seek before start (%1)").arg(pos));
  fPosition = pos;
  return fPosition;
}

// ---- TFileStream ----------------------------------------------------------

TFileStream::TFileStream(const QString& aFileName, TFileMode aMode) : fFileName(aFileName), fFile(aFileName) {
  QIODevice::OpenMode mode;
  switch (aMode) {
    case TFileMode::fmOpenRead: mode = QIODevice::ReadOnly; break;
    // ExistingOnly makes opening a missing file fail instead of creating it; fmCreate is the mode
    // that may make one.
    case TFileMode::fmOpenWrite: mode = QIODevice::WriteOnly | QIODevice::ExistingOnly; break;
    case TFileMode::fmOpenReadWrite: mode = QIODevice::ReadWrite | QIODevice::ExistingOnly; break;
    case TFileMode::fmCreate: mode = QIODevice::ReadWrite | QIODevice::Truncate; break;
  }
  if (!fFile.open(mode)) {
    if (aMode == TFileMode::fmCreate)
      throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(aFileName, fFile.errorString()));
    throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, fFile.errorString()));
  }
}

int64_t TFileStream::Read(void* aBuffer, int64_t aCount) {
  if (aCount <= 0) return 0;
  const qint64 n = fFile.read(static_cast<char*>(aBuffer), aCount);
  // QFile answers -1 on an error; mapping it to 0 lets ReadBuffer report it as a short read.
  return n < 0 ? 0 : n;
}

int64_t TFileStream::Write(const void* aBuffer, int64_t aCount) {
  if (aCount <= 0) return 0;
  const qint64 n = fFile.write(static_cast<const char*>(aBuffer), aCount);
  // An error counts as nothing written, which WriteBuffer turns into EWriteError.
  return n < 0 ? 0 : n;
}

int64_t TFileStream::Seek(int64_t aOffset, TSeekOrigin aOrigin) {
  int64_t base = 0;
  if (aOrigin == TSeekOrigin::soCurrent) base = fFile.pos();
  else if (aOrigin == TSeekOrigin::soEnd) base = fFile.size();
  const int64_t pos = base + aOffset;
  if (pos < 0 || !fFile.seek(pos)) throw EStreamError(QStringLiteral("Cannot seek in \"%1\"").arg(fFileName));
  return pos;
}

void TFileStream::SetSize(int64_t aSize) {
  if (!fFile.resize(aSize)) throw EStreamError(QStringLiteral("Cannot resize \"%1\"").arg(fFileName));
}

// QFile buffers writes, so Write can accept bytes that the system refuses later, for instance on a
// full disk. Calling this before the stream is destroyed brings such a failure out as an
// exception.
void TFileStream::Flush() {
  if (!fFile.flush()) throw EWriteError(QStringLiteral("Cannot write \"%1\". %2").arg(fFileName, fFile.errorString()));
}

}  // namespace qm
