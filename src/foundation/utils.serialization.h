#pragma once
// The framed form of the binary writer and reader: every value is a one-byte
// type tag, a 4-byte size for the variable-length tags ("A", "U", "W", "r",
// "x"), the payload and a "|" separator, all little-endian. The reader checks
// each frame against what is left of the block before it reads or allocates.
#include <cstdint>
#include <memory>

#include "foundation/utils.readerwriter.h"

namespace qm {

class TBinarySerializer : public TBinaryWriter {
  QM_OBJECTEX(TBinarySerializer, EWriteException)

 public:
  void WriteTypeTag(char aTag, int64_t aSize) override;
  void WriteSeparator(char aTag) override;
};

class TBinaryDeSerializer : public TBinaryReader {
  QM_OBJECTEX(TBinaryDeSerializer, EReadException)

 public:
  using TBinaryReader::TBinaryReader;

  void ReadTypeTag(char& aTag, int64_t& aSize) override;
  void ReadSeparator() override;

  int64_t Remaining() const { return fSize - fPos; }
  // The tag of the next value, without moving on.
  char NextTokenType() const;
  // A count of items of at least aMinItemSize bytes each (at least one byte
  // is assumed), checked against what is left before the caller allocates.
  int32_t ReadCount(int32_t aMinItemSize);
  // A raw value of exactly aSize bytes in a block of its own.
  std::unique_ptr<uint8_t[]> ReadNewBuffer(int64_t aSize);
};

}  // namespace qm
