/*
 * Turns an unsigned integer into the byte forms WOFF2 uses, either by comparing it with fixed
 * limits or by cutting it into 7-bit groups.
 */
#include "fontdata/fontdata.woff2integers.h"

namespace qm {

TWOFF2IntegerBytes Encode255UInt16(uint16_t aValue) {
  TWOFF2IntegerBytes bytes;
  if (aValue < 253) {
    bytes.Data[0] = uint8_t(aValue);
    bytes.Size = 1;
  } else if (aValue < 509) {
    bytes.Data[0] = 255;
    bytes.Data[1] = uint8_t(aValue - 253);
    bytes.Size = 2;
  } else if (aValue < 762) {
    // 506 to 508 would fit this form too, but the branch above has already taken them; 761 gives
    // 254, 255.
    bytes.Data[0] = 254;
    bytes.Data[1] = uint8_t(aValue - 506);
    bytes.Size = 2;
  } else {
    bytes.Data[0] = 253;
    bytes.Data[1] = uint8_t(aValue >> 8);
    bytes.Data[2] = uint8_t(aValue & 0xFF);
    bytes.Size = 3;
  }
  return bytes;
}

TWOFF2IntegerBytes EncodeUIntBase128(uint32_t aValue) {
  TWOFF2IntegerBytes bytes;
  int groups = 1;
  // Counting the groups first avoids a leading 0x80 byte; 300 needs two, 0x82 and 0x2C.
  for (uint32_t rest = aValue >> 7; rest != 0; rest >>= 7) ++groups;
  for (int i = 0; i < groups; ++i) {
    const int shift = 7 * (groups - 1 - i);
    bytes.Data[i] = uint8_t(((aValue >> shift) & 0x7F) | (i < groups - 1 ? 0x80 : 0));
  }
  bytes.Size = groups;
  return bytes;
}

}  // namespace qm
