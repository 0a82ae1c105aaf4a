#pragma once
// A stream that keeps nothing: the sizing pass of the CFF writer writes its
// Top DICT here only for the strings it numbers on the way.
#include "foundation/classes.streams.h"

namespace qm {

class TDevNullStream : public TStream {
 public:
  // Nothing to read.
  int64_t Read(void*, int64_t) override { return 0; }
  // Takes everything and keeps nothing.
  int64_t Write(const void*, int64_t aCount) override { return aCount; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t Size() override { return 0; }
};

}  // namespace qm
