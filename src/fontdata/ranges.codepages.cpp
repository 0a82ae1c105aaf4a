/*
 * Holds the text of each OS/2 code-page bit and converts code pages to bits. CodePageRangeNames is
 * indexed by bit number, while CodePageBitTable is keyed by code page and searched by
 * CodePageToRangeBit. WindowsEncodingCodePage uses neither table, but its result can be passed on
 * to CodePageToRangeBit: platform 3 with encoding 4 gives 950, and 950 gives bit 20.
 */
#include "fontdata/ranges.codepages.h"

namespace qm {

// The position is the bit number, so reserved bits need their rows too: dropping one would shift
// the text of each later bit and leave a null pointer at the end.
const std::array<const char*, 64> CodePageRangeNames = {
    "Latin 1 (1252)",  // 0
    "Latin 2: Eastern Europe (1250)",  // 1
    "Cyrillic (1251)",  // 2
    "Greek (1253)",  // 3
    "Turkish (1254)",  // 4
    "Hebrew (1255)",  // 5
    "Arabic (1256)",  // 6
    "Windows Baltic (1257)",  // 7
    "Vietnamese (1258)",  // 8
    "Reserved for Alternate ANSI",  // 9
    "Reserved for Alternate ANSI",  // 10
    "Reserved for Alternate ANSI",  // 11
    "Reserved for Alternate ANSI",  // 12
    "Reserved for Alternate ANSI",  // 13
    "Reserved for Alternate ANSI",  // 14
    "Reserved for Alternate ANSI",  // 15
    "Thai (874)",  // 16
    "JIS/Japan (932)",  // 17
    "Chinese: Simplified chars--PRC and Singapore (936)",  // 18
    "Korean Wansung (949)",  // 19
    "Chinese: Traditional chars--Taiwan and Hong Kong (950)",  // 20
    "Korean Johab (1361)",  // 21
    "Reserved for Alternate ANSI & OEM",  // 22
    "Reserved for Alternate ANSI & OEM",  // 23
    "Reserved for Alternate ANSI & OEM",  // 24
    "Reserved for Alternate ANSI & OEM",  // 25
    "Reserved for Alternate ANSI & OEM",  // 26
    "Reserved for Alternate ANSI & OEM",  // 27
    "Reserved for Alternate ANSI & OEM",  // 28
    "Macintosh Character Set (US Roman)",  // 29
    "OEM Character Set",  // 30
    "Symbol Character Set",  // 31
    "Reserved for OEM",  // 32
    "Reserved for OEM",  // 33
    "Reserved for OEM",  // 34
    "Reserved for OEM",  // 35
    "Reserved for OEM",  // 36
    "Reserved for OEM",  // 37
    "Reserved for OEM",  // 38
    "Reserved for OEM",  // 39
    "Reserved for OEM",  // 40
    "Reserved for OEM",  // 41
    "Reserved for OEM",  // 42
    "Reserved for OEM",  // 43
    "Reserved for OEM",  // 44
    "Reserved for OEM",  // 45
    "Reserved for OEM",  // 46
    "Reserved for OEM",  // 47
    "IBM Greek (869)",  // 48
    "MS-DOS Russian (866)",  // 49
    "MS-DOS Nordic (865)",  // 50
    "Arabic (864)",  // 51
    "MS-DOS Canadian French (863)",  // 52
    "Hebrew (862)",  // 53
    "MS-DOS Icelandic (861)",  // 54
    "MS-DOS Portuguese (860)",  // 55
    "IBM Turkish (857)",  // 56
    "IBM Cyrillic; primarily Russian (855)",  // 57
    "Latin 2 (852)",  // 58
    "MS-DOS Baltic (775)",  // 59
    "Greek; former 437 G (737)",  // 60
    "Arabic; ASMO 708 (708)",  // 61
    "WE/Latin 1 (850)",  // 62
    "US (437)",  // 63
};

// Rows ascend by code page, not by bit. Bits 29 to 31 and the reserved bits have no row, as no
// single code page belongs to them. The wording differs in places from CodePageRangeNames (bit 20
// ends in "Hong Kong SAR" here), so the two tables can be matched by bit but not by text.
const std::array<TheCodepageRecord, 31> CodePageBitTable = {{
    {437, 63, "US"},
    {708, 61, "Arabic; ASMO 708"},
    {737, 60, "Greek; former 437 G"},
    {775, 59, "MS-DOS Baltic"},
    {850, 62, "WE/Latin 1"},
    {852, 58, "Latin 2"},
    {855, 57, "IBM Cyrillic; primarily Russian"},
    {857, 56, "IBM Turkish"},
    {860, 55, "MS-DOS Portuguese"},
    {861, 54, "MS-DOS Icelandic"},
    {862, 53, "Hebrew"},
    {863, 52, "MS-DOS Canadian French"},
    {864, 51, "Arabic"},
    {865, 50, "MS-DOS Nordic"},
    {866, 49, "MS-DOS Russian"},
    {869, 48, "IBM Greek"},
    {874, 16, "Thai"},
    {932, 17, "JIS/Japan"},
    {936, 18, "Chinese: Simplified chars—PRC and Singapore"},
    {949, 19, "Korean Wansung"},
    {950, 20, "Chinese: Traditional chars—Taiwan and Hong Kong SAR"},
    {1250, 1, "Latin 2: Eastern Europe"},
    {1251, 2, "Cyrillic"},
    {1252, 0, "Latin 1"},
    {1253, 3, "Greek"},
    {1254, 4, "Turkish"},
    {1255, 5, "Hebrew"},
    {1256, 6, "Arabic"},
    {1257, 7, "Windows Baltic"},
    {1258, 8, "Vietnamese"},
    {1361, 21, "Korean Johab"},
}};

// Bit 0 is a real answer (code page 1252), so a caller has to test for a negative result, not for
// zero. For 437 the result is 63, which is position 31 of Range2.
int CodePageToRangeBit(int aCodePage) {
  int bit = -1;
  // The search runs to the end, so if a code page were listed twice the later row would win.
  for (const TheCodepageRecord& row : CodePageBitTable)
    if (row.CodePage == aCodePage) bit = row.Bit;
  return bit;
}

int WindowsEncodingCodePage(uint16_t aPlatformID, uint16_t aEncodingID) {
  if (aPlatformID != 3) return 0;
  switch (aEncodingID) {
    case 3: return 936;
    // The numbers do not rise with the encoding: 4 gives 950 and 5 gives 949.
    case 4: return 950;
    case 5: return 949;
    default: return 0;
  }
}

}  // namespace qm
