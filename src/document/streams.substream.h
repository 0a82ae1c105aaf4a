#pragma once
// A read-only window on part of another stream. Readers of embedded data (the
// blocks of a project file, the sections of a settings block) see only their
// own bytes through it and can never read past them.
#include "foundation/classes.streams.h"

namespace qm {

class TSubStream : public TStream {
 public:
  // Shows aSize bytes of aParent (not owned) from aOffset. A window that does
  // not fit inside the parent raises Exception "Substream offset is out of range".
  TSubStream(TStream& aParent, int64_t aOffset, int64_t aSize);

  // Cut to the bytes left in the window.
  int64_t Read(void* aBuffer, int64_t aCount) override;
  // Always raises "Substream writing is not supported".
  int64_t Write(const void* aBuffer, int64_t aCount) override;
  // The result is kept within 0 .. Size(); from the end the position is Size() + aOffset.
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override;
  int64_t Size() override { return fSize; }

  int64_t Offset() const { return fOffset; }
  TStream& Parent() const { return fParent; }

 private:
  TStream& fParent;
  int64_t fOffset;
  int64_t fSize;
  int64_t fPosition = 0;
};

}  // namespace qm
