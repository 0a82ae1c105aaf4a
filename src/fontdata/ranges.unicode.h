#pragma once
// The texts of the OS/2 Unicode-range bits, one table for each definition
// the bits have had (OS/2 version 1, 2, 3, and 4 and later). Bits a
// definition does not use have no entry; entries are in ascending bit order.
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace qm {

// 128 bits in four fields: bit b lies in field b div 32 + 1 at position b mod 32.
struct TUnicodeRanges {
  uint32_t Range1 = 0;
  uint32_t Range2 = 0;
  uint32_t Range3 = 0;
  uint32_t Range4 = 0;
};

struct TUnicodeRangesEntry {
  uint8_t Bit;
  const char* Description;  // UTF-8
};

extern const std::array<TUnicodeRangesEntry, 68> UnicodeRangesV1;
extern const std::array<TUnicodeRangesEntry, 79> UnicodeRangesV2;
extern const std::array<TUnicodeRangesEntry, 87> UnicodeRangesV3;
extern const std::array<TUnicodeRangesEntry, 128> UnicodeRangesV4;

// The table that matches a font's OS/2 version.
std::span<const TUnicodeRangesEntry> UnicodeRangesForVersion(int aOS2Version);
// Empty when the table has no entry for the bit.
QString UnicodeRangeDescription(std::span<const TUnicodeRangesEntry> aTable, int aBit);

}  // namespace qm
