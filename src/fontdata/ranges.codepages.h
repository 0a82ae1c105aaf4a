#pragma once
// The texts of the OS/2 code-page range bits and the table that ties a
// Windows or OEM code page to its bit.
#include <array>
#include <cstdint>

namespace qm {

// 64 bits in two fields: bit b lies in field b div 32 + 1 at position b mod 32.
struct TCodePageRanges {
  uint32_t Range1 = 0;
  uint32_t Range2 = 0;
};

// The text of bit n at position n (UTF-8).
extern const std::array<const char*, 64> CodePageRangeNames;

struct TheCodepageRecord {
  int CodePage;
  int Bit;
  const char* Description;  // UTF-8
};
extern const std::array<TheCodepageRecord, 31> CodePageBitTable;

// The bit of a code page; -1 when it has none.
int CodePageToRangeBit(int aCodePage);

// The code page of a Windows encoding that stores multi-byte code-page text
// (3 PRC, 4 Big5, 5 Wansung) in name and cmap records; 0 for the others.
int WindowsEncodingCodePage(uint16_t aPlatformID, uint16_t aEncodingID);

}  // namespace qm
