#pragma once
// The bytes of the WOFF2 variable-length integers, written the one way both
// the field-stream writers and the WOFF2 writer's glyph streams and table
// directory use.
#include <QByteArray>

#include <cstdint>

namespace qm {

// At most five bytes and how many of them hold the value.
struct TWOFF2IntegerBytes {
  uint8_t Data[5] = {};
  int Size = 0;
};

// 0 to 252 as one byte, 253 to 508 as 255 and value - 253, 509 to 761 as 254
// and value - 506, larger values as 253 and the big-endian 16 bits.
TWOFF2IntegerBytes Encode255UInt16(uint16_t aValue);
// The 7-bit groups from the most significant non-zero one down, every byte
// but the last with its high bit set; one 0 byte for 0.
TWOFF2IntegerBytes EncodeUIntBase128(uint32_t aValue);

inline void Append255UInt16(QByteArray& aOut, uint16_t aValue) {
  const TWOFF2IntegerBytes bytes = Encode255UInt16(aValue);
  aOut.append(reinterpret_cast<const char*>(bytes.Data), bytes.Size);
}

inline void AppendUIntBase128(QByteArray& aOut, uint32_t aValue) {
  const TWOFF2IntegerBytes bytes = EncodeUIntBase128(aValue);
  aOut.append(reinterpret_cast<const char*>(bytes.Data), bytes.Size);
}

}  // namespace qm
