/*
 * Writes and reads the frame around each binary value. Both directions ask the same tag test
 * whether a size follows, so they stay in step byte for byte. Callers keep the order tag, payload,
 * separator, since each read starts where the last one ended.
 */
#include "foundation/utils.serialization.h"

#include <algorithm>
#include <limits>

namespace qm {

namespace {

bool IsSizedTag(char aTag) {
  return aTag == 'A' || aTag == 'U' || aTag == 'W' || aTag == 'r' || aTag == 'x';
}

}  // namespace

// ---- TBinarySerializer ----------------------------------------------------

void TBinarySerializer::WriteTypeTag(char aTag, int64_t aSize) {
  // For a tag without a size, aSize is ignored here and reads back as 0.
  if (!IsSizedTag(aTag)) {
    WriteBytes(&aTag, 1);
    return;
  }
  // The frame has 32 bits for the size; cutting it would corrupt every value after.
  if (aSize < 0 || aSize > int64_t(std::numeric_limits<uint32_t>::max()))
    RaiseError("Value of %d bytes does not fit a serialized size", {aSize});
  const auto size = static_cast<uint32_t>(aSize);
  // Lowest byte first whatever the machine's order: 'x' with 300 bytes gives 'x', 0x2C, 0x01, 0,
  // 0.
  const uint8_t frame[5] = {static_cast<uint8_t>(aTag), uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16),
                            uint8_t(size >> 24)};
  WriteBytes(frame, 5);
}

void TBinarySerializer::WriteSeparator(char) {
  const char separator = '|';
  WriteBytes(&separator, 1);
}

// ---- TBinaryDeSerializer --------------------------------------------------

void TBinaryDeSerializer::ReadTypeTag(char& aTag, int64_t& aSize) {
  uint8_t tag;
  InternalRead(&tag, 1);
  aTag = static_cast<char>(tag);
  if (!IsSizedTag(aTag)) {
    aSize = 0;
    return;
  }
  uint8_t bytes[4];
  InternalRead(bytes, 4);
  const uint32_t size = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
  // Compared in 64 bits, so a size above 2^31 stays positive and is refused.
  if (int64_t(size) > Remaining()) RaiseError("Declared size %d exceeds the %d bytes left", {size, Remaining()});
  if ((aTag == 'U' || aTag == 'W') && size % 2 != 0) RaiseError("Declared size %d of a wide string is odd", {size});
  aSize = size;
}

void TBinaryDeSerializer::ReadSeparator() {
  uint8_t separator;
  InternalRead(&separator, 1);
  if (separator != '|') RaiseError(QStringLiteral("Expecting \"|\""));
}

char TBinaryDeSerializer::NextTokenType() const {
  uint8_t tag;
  InternalPeek(&tag, 1);
  return static_cast<char>(tag);
}

int32_t TBinaryDeSerializer::ReadCount(int32_t aMinItemSize) {
  const int32_t count = ReadInteger();
  // The 64-bit product cannot overflow: 10 items of 4 bytes need 40. A negative count makes it
  // negative too, hence the separate test below.
  const int64_t needed = int64_t(count) * std::max<int64_t>(aMinItemSize, 1);
  if (count < 0 || Remaining() < needed)
    RaiseError("Item count %d does not fit in the %d bytes left", {count, Remaining()});
  return count;
}

std::unique_ptr<uint8_t[]> TBinaryDeSerializer::ReadNewBuffer(int64_t aSize) {
  if (aSize < 0 || aSize > Remaining())
    RaiseError("Buffer size %d does not fit in the %d bytes left", {aSize, Remaining()});
  char tag = 'x';
  int64_t size = aSize;
  ReadTypeTag(tag, size);
  // ReadTypeTag has checked the size against what follows the frame, so equality here also bounds
  // the allocation.
  if (tag != 'x' || size != aSize) RaiseError("Expected a binary value of %d bytes", {aSize});
  auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(aSize));
  InternalRead(buffer.get(), aSize);
  ReadSeparator();
  return buffer;
}

}  // namespace qm
