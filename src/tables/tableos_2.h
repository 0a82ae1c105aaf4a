#pragma once
// The 'OS/2' table of versions 0 to 5: weight, width, embedding, script
// metrics, Unicode and code-page ranges, line metrics and x- and cap height.
#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/tablebase.h"

namespace qm {

class TGlobalMetrics;
class TVariationMetrics;
class TVarInstance;
class TGeneralFontInfoItem;
struct TCalculatedProperties;

class TTableOS_2 : public TFontTable {
 public:
  explicit TTableOS_2(const TTag& aTableTag = "OS/2");

  // Fields beyond the table's version are set to their defaults; the
  // version is raised to 4 afterwards. A weight class of 0 or above 1000 reads as 400.
  void LoadFromStream(TStream& aStream) override;
  // 78, 86, 96 or 100 bytes by version.
  void SaveToStream(TStream& aStream) const override;

  void ExportData(const TGlobalMetrics& aGlobalMetrics, const TVariationMetrics& aMetrics,
                  const TVarInstance& aInstance, const TCalculatedProperties& aCalculated, bool aIsSymbol);
  void GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const;
  void VariationMetricsImport(TVariationMetrics& aMetrics) const;
  void VarInstanceImport(TVarInstance& aInstance) const;
  void AddGeneralFontInfo(TGeneralFontInfoItem& aItem) const;

  uint16_t Version = 4;
  int16_t xAvgCharWidth = 0;
  uint16_t usWeightClass = 400;
  uint16_t usWidthClass = 5;
  uint16_t fsType = 8;
  int16_t ySubscriptXSize = 1434, ySubscriptYSize = 1331, ySubscriptXOffset = 0, ySubscriptYOffset = 283;
  int16_t ySuperscriptXSize = 1434, ySuperscriptYSize = 1331, ySuperscriptXOffset = 0, ySuperscriptYOffset = 977;
  int16_t yStrikeoutSize = 102, yStrikeoutPosition = 530;
  int16_t sFamilyClass = 0;
  TPanose panose;
  uint32_t ulUnicodeRange1 = 3, ulUnicodeRange2 = 0, ulUnicodeRange3 = 0, ulUnicodeRange4 = 0;
  TTag achVendID = "    ";
  uint16_t fsSelection = 0x40;
  uint16_t usFirstCharIndex = 0, usLastCharIndex = 0;
  int16_t sTypoAscender = 1491, sTypoDescender = -431, sTypoLineGap = 307;
  uint16_t usLowerPointSize = 0, usUpperPointSize = 0xFFFF;
  uint32_t ulCodePageRange2 = 0, ulCodePageRange1 = 1;
  int16_t sCapHeight = 0, sxHeight = 0;
  uint16_t usDefaultChar = 0, usBreakChar = 0;
  uint16_t usWinAscent = 1854, usWinDescent = 434;
  uint16_t usMaxContext = 0;
};

}  // namespace qm
