/*
 * Maps a window's own position onto a parent stream. The window remembers where it stands and
 * places the parent anew for each read, so several windows can share one parent.
 */
#include "document/streams.substream.h"

#include <algorithm>

namespace qm {

TSubStream::TSubStream(TStream& aParent, int64_t aOffset, int64_t aSize)
    : fParent(aParent), fOffset(aOffset), fSize(aSize) {
  const int64_t parentSize = aParent.Size();
  // Subtracting instead of adding offset and size avoids overflow. In a parent of 100 bytes,
  // offset 90 allows size 10 but not 11.
  if (aOffset < 0 || aSize < 0 || parentSize < aOffset || parentSize - aOffset < aSize)
    throw Exception(QStringLiteral("Substream offset is out of range"));
}

int64_t TSubStream::Read(void* aBuffer, int64_t aCount) {
  if (aCount <= 0 || fPosition >= fSize) return 0;
  aCount = std::min(aCount, fSize - fPosition);
  fParent.SetPosition(fOffset + fPosition);
  const int64_t got = fParent.Read(aBuffer, aCount);
  // A short read advances only by the bytes delivered.
  if (got > 0) fPosition += got;
  return std::max<int64_t>(got, 0);
}

int64_t TSubStream::Write(const void*, int64_t) {
  throw Exception(QStringLiteral("Substream writing is not supported"));
}

int64_t TSubStream::Seek(int64_t aOffset, TSeekOrigin aOrigin) {
  int64_t target = 0;
  switch (aOrigin) {
    case TSeekOrigin::soBeginning: target = aOffset; break;
    case TSeekOrigin::soCurrent: target = fPosition + aOffset; break;
    case TSeekOrigin::soEnd: target = fSize + aOffset; break;
  }
  fPosition = std::clamp<int64_t>(target, 0, fSize);
  return fPosition;
}

}  // namespace qm
