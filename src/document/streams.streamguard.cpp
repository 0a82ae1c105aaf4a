/*
 * Checks each call against the wrapped stream's current position and size, then forwards it. The
 * guard keeps no position of its own, so moves made directly on the wrapped stream count too.
 */
#include "document/streams.streamguard.h"

namespace qm {

namespace {
[[noreturn]] void OutOfBounds() { throw EStreamGuardException(QStringLiteral("Stream index out of bounds")); }
}  // namespace

int64_t TStreamGuard::Read(void* aBuffer, int64_t aCount) {
  // Raised before any byte moves: at position 8 of 10, a count of 2 passes and 3 raises.
  if (aCount < 0 || fStream.Position() + aCount > fStream.Size()) OutOfBounds();
  return fStream.Read(aBuffer, aCount);
}

int64_t TStreamGuard::Write(const void* aBuffer, int64_t aCount) {
  if (aCount < 0 || fStream.Position() + aCount > fStream.Size()) OutOfBounds();
  return fStream.Write(aBuffer, aCount);
}

int64_t TStreamGuard::Seek(int64_t aOffset, TSeekOrigin aOrigin) {
  switch (aOrigin) {
    case TSeekOrigin::soBeginning:
    case TSeekOrigin::soEnd:
      if (aOffset > fStream.Size()) OutOfBounds();
      break;
    case TSeekOrigin::soCurrent:
      if (aOffset != 0 && fStream.Position() + aOffset > fStream.Size())
        throw EStreamGuardException(QStringLiteral("Stream index out of bounds \"%1\"").arg(aOffset));
      break;
  }
  return fStream.Seek(aOffset, aOrigin);
}

}  // namespace qm
