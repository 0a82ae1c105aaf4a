#pragma once
// Wraps a stream and refuses any read, write or seek that would leave it, so
// that a reader of untrusted data fails with one clear error instead of
// reading garbage or seeking into nowhere.
#include "foundation/classes.streams.h"

namespace qm {

QM_DECLARE_EXCEPTION(EStreamGuardException, Exception)

class TStreamGuard : public TStream {
 public:
  explicit TStreamGuard(TStream& aStream) : fStream(aStream) {}

  // "Stream index out of bounds" when the read would pass the end.
  int64_t Read(void* aBuffer, int64_t aCount) override;
  // "Stream index out of bounds" when the write would pass the end; one that
  // ends exactly there stays inside.
  int64_t Write(const void* aBuffer, int64_t aCount) override;
  // From the beginning or the end: "Stream index out of bounds" for an offset
  // above the size; from the current position: "Stream index out of bounds
  // "<offset>"" when a non-zero offset passes the end (landing on it is fine).
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override;
  int64_t Size() override { return fStream.Size(); }

 private:
  TStream& fStream;
};

}  // namespace qm
