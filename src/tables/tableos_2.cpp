/*
 * Converts the 'OS/2' table between its big-endian stream form, the public fields of the table
 * object, and the font model. Loading fills the fields from a stream and saving writes them back,
 * with the version deciding how many trailing fields take part. ExportData fills the same fields
 * from the model's global metrics, per-master metrics, instance and calculated values; the import
 * methods hand them back to the matching model classes. The fields are the shared state, so a load
 * or an export has to run before a save or an import for real font values to come through.
 */
#include "tables/tableos_2.h"

#include "fontdata/fontdata.records.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/generalfontinfo.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"

namespace qm {

TTableOS_2::TTableOS_2(const TTag& aTableTag) : TFontTable(aTableTag) { CheckTableTag("TTableOS_2", aTableTag, "OS/2"); }

// Reads from the current stream position, field by field in file order, so no read may be moved or
// dropped without shifting all that follow. The version tests use the number found in the stream;
// fields that version lacks get fixed defaults, so nothing survives from an earlier load.
void TTableOS_2::LoadFromStream(TStream& aStream) {
  Version = ReadUInt16BE(aStream);
  xAvgCharWidth = ReadInt16BE(aStream);
  usWeightClass = ReadUInt16BE(aStream);
  usWidthClass = ReadUInt16BE(aStream);
  fsType = ReadUInt16BE(aStream);
  // Eleven consecutive signed 16-bit fields; the order of this list is the order in the file and
  // must match the list in SaveToStream.
  for (int16_t* field : {&ySubscriptXSize, &ySubscriptYSize, &ySubscriptXOffset, &ySubscriptYOffset,
                         &ySuperscriptXSize, &ySuperscriptYSize, &ySuperscriptXOffset, &ySuperscriptYOffset,
                         &yStrikeoutSize, &yStrikeoutPosition, &sFamilyClass})
    *field = ReadInt16BE(aStream);
  panose = ReadPanose(aStream);
  ulUnicodeRange1 = ReadUInt32BE(aStream);
  ulUnicodeRange2 = ReadUInt32BE(aStream);
  ulUnicodeRange3 = ReadUInt32BE(aStream);
  ulUnicodeRange4 = ReadUInt32BE(aStream);
  achVendID = ReadTag(aStream);
  fsSelection = ReadUInt16BE(aStream);
  usFirstCharIndex = ReadUInt16BE(aStream);
  usLastCharIndex = ReadUInt16BE(aStream);
  sTypoAscender = ReadInt16BE(aStream);
  sTypoDescender = ReadInt16BE(aStream);
  sTypoLineGap = ReadInt16BE(aStream);
  usWinAscent = ReadUInt16BE(aStream);
  usWinDescent = ReadUInt16BE(aStream);
  // Valid weights are 1 to 1000, so 0 and 1001 both become 400, while 1000 is kept.
  if (usWeightClass == 0 || usWeightClass > 1000) usWeightClass = 400;
  if (Version >= 1) {
    ulCodePageRange1 = ReadUInt32BE(aStream);
    ulCodePageRange2 = ReadUInt32BE(aStream);
  } else {
    ulCodePageRange1 = ulCodePageRange2 = 0;
  }
  if (Version >= 2) {
    sxHeight = ReadInt16BE(aStream);
    sCapHeight = ReadInt16BE(aStream);
    usDefaultChar = ReadUInt16BE(aStream);
    usBreakChar = ReadUInt16BE(aStream);
    usMaxContext = ReadUInt16BE(aStream);
  } else {
    sxHeight = sCapHeight = 0;
    usDefaultChar = usBreakChar = usMaxContext = 0;
  }
  if (Version >= 5) {
    usLowerPointSize = ReadUInt16BE(aStream);
    usUpperPointSize = ReadUInt16BE(aStream);
  } else {
    // 0 to 0xFFFF is the widest range, so a table without optical size fields claims every point
    // size.
    usLowerPointSize = 0;
    usUpperPointSize = 0xFFFF;
  }
  // Must stay last, because the tests above need the version as read. A version 1 table of 86
  // bytes is thus held as version 4 and saved with 96 bytes, its heights and character fields
  // written as 0. Version 5 is kept together with its point sizes.
  if (Version < 4) Version = 4;
}

// Mirrors LoadFromStream. The common part takes 78 bytes; version 1 adds 8, versions 2 to 4 a
// further 10, and version 5 another 4, giving 100.
void TTableOS_2::SaveToStream(TStream& aStream) const {
  WriteUInt16BE(aStream, Version);
  WriteInt16BE(aStream, xAvgCharWidth);
  WriteUInt16BE(aStream, usWeightClass);
  WriteUInt16BE(aStream, usWidthClass);
  WriteUInt16BE(aStream, fsType);
  for (int16_t field : {ySubscriptXSize, ySubscriptYSize, ySubscriptXOffset, ySubscriptYOffset, ySuperscriptXSize,
                        ySuperscriptYSize, ySuperscriptXOffset, ySuperscriptYOffset, yStrikeoutSize,
                        yStrikeoutPosition, sFamilyClass})
    WriteInt16BE(aStream, field);
  WritePanose(aStream, panose);
  WriteUInt32BE(aStream, ulUnicodeRange1);
  WriteUInt32BE(aStream, ulUnicodeRange2);
  WriteUInt32BE(aStream, ulUnicodeRange3);
  WriteUInt32BE(aStream, ulUnicodeRange4);
  WriteTag(aStream, achVendID);
  WriteUInt16BE(aStream, fsSelection);
  WriteUInt16BE(aStream, usFirstCharIndex);
  WriteUInt16BE(aStream, usLastCharIndex);
  WriteInt16BE(aStream, sTypoAscender);
  WriteInt16BE(aStream, sTypoDescender);
  WriteInt16BE(aStream, sTypoLineGap);
  WriteUInt16BE(aStream, usWinAscent);
  WriteUInt16BE(aStream, usWinDescent);
  if (Version > 0) {
    WriteUInt32BE(aStream, ulCodePageRange1);
    WriteUInt32BE(aStream, ulCodePageRange2);
  }
  if (Version > 1) {
    WriteInt16BE(aStream, sxHeight);
    WriteInt16BE(aStream, sCapHeight);
    WriteUInt16BE(aStream, usDefaultChar);
    WriteUInt16BE(aStream, usBreakChar);
    WriteUInt16BE(aStream, usMaxContext);
  }
  if (Version > 4) {
    WriteUInt16BE(aStream, usLowerPointSize);
    WriteUInt16BE(aStream, usUpperPointSize);
  }
}

// Overwrites the fields from the model. The two point size fields are left as they are, since
// neither version chosen here writes them.
void TTableOS_2::ExportData(const TGlobalMetrics& aGlobalMetrics, const TVariationMetrics& aMetrics,
                            const TVarInstance& aInstance, const TCalculatedProperties& aCalculated, bool aIsSymbol) {
  // Version 1 makes SaveToStream stop after the code page ranges, so for a symbol font the
  // heights, default, break and context fields set below don't reach the file.
  Version = aIsSymbol ? 1 : 4;
  xAvgCharWidth = ToSmallInt(aCalculated.AvgCharWidth);
  usWeightClass = ToWord(aInstance.WeightClass);
  usWidthClass = ToWord(aInstance.WidthClass);
  sFamilyClass = ToSmallInt(aInstance.FamilyClass);
  panose = aInstance.Panose;
  fsType = ToWord(aGlobalMetrics.fFontEmbedding);
  ySubscriptXSize = ToSmallInt(aMetrics.SubscriptXSize);
  ySubscriptYSize = ToSmallInt(aMetrics.SubscriptYSize);
  ySubscriptXOffset = ToSmallInt(aMetrics.SubscriptXOffset);
  ySubscriptYOffset = ToSmallInt(aMetrics.SubscriptYOffset);
  ySuperscriptXSize = ToSmallInt(aMetrics.SuperscriptXSize);
  ySuperscriptYSize = ToSmallInt(aMetrics.SuperscriptYSize);
  ySuperscriptXOffset = ToSmallInt(aMetrics.SuperscriptXOffset);
  ySuperscriptYOffset = ToSmallInt(aMetrics.SuperscriptYOffset);
  yStrikeoutSize = ToSmallInt(aMetrics.StrikeoutSize);
  yStrikeoutPosition = ToSmallInt(aMetrics.StrikeoutPosition);
  ulUnicodeRange1 = aGlobalMetrics.fUnicodeRange1;
  ulUnicodeRange2 = aGlobalMetrics.fUnicodeRange2;
  ulUnicodeRange3 = aGlobalMetrics.fUnicodeRange3;
  ulUnicodeRange4 = aGlobalMetrics.fUnicodeRange4;
  achVendID = aGlobalMetrics.fVendID;
  ulCodePageRange1 = aGlobalMetrics.fCodePageRange1;
  ulCodePageRange2 = aGlobalMetrics.fCodePageRange2;
  // Bit 7 (0x80) tells applications to use the typographic line metrics. The global setting
  // decides it, whatever the instance holds: a selection of 0x40 becomes 0xC0 with the setting on,
  // and 0xC0 becomes 0x40 with it off.
  fsSelection = ToWord(aGlobalMetrics.fUseTypoMetrics ? (aInstance.Selection | 0x80) : (aInstance.Selection & ~0x80));
  // Character codes run up to 0x10FFFF but these fields have 16 bits, hence the clamp in place of
  // a plain conversion.
  usFirstCharIndex = ClampToWord(aCalculated.FirstCharacter);
  usLastCharIndex = ClampToWord(aCalculated.LastCharacter);
  sTypoAscender = ToSmallInt(aMetrics.TypoAscender);
  sTypoDescender = ToSmallInt(aMetrics.TypoDescender);
  sTypoLineGap = ToSmallInt(aMetrics.TypoLineGap);
  usWinAscent = ToWord(aMetrics.WinAscent);
  // The model keeps the descent as a negative height, the table as a positive distance: -434 is
  // stored as 434. Widening to 64 bits first lets even the lowest 32-bit value be negated without
  // overflow.
  usWinDescent = ToWord(-int64_t(aMetrics.WinDescent));
  sxHeight = ToSmallInt(aMetrics.xHeight);
  sCapHeight = ToSmallInt(aMetrics.CapHeight);
  usDefaultChar = 0;
  usBreakChar = ToWord(aCalculated.BreakChar);
  usMaxContext = 0;
}

// Takes the values shared by the whole font. Bit 7 of fsSelection becomes a flag of its own here,
// which ExportData later merges back into the instance's selection.
void TTableOS_2::GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const {
  aGlobalMetrics.fFontEmbedding = fsType;
  aGlobalMetrics.fCodePageRange1 = ulCodePageRange1;
  aGlobalMetrics.fCodePageRange2 = ulCodePageRange2;
  aGlobalMetrics.fUnicodeRange1 = ulUnicodeRange1;
  aGlobalMetrics.fUnicodeRange2 = ulUnicodeRange2;
  aGlobalMetrics.fUnicodeRange3 = ulUnicodeRange3;
  aGlobalMetrics.fUnicodeRange4 = ulUnicodeRange4;
  aGlobalMetrics.fVendID = achVendID;
  aGlobalMetrics.fUseTypoMetrics = (fsSelection & 0x80) != 0;
}

void TTableOS_2::VariationMetricsImport(TVariationMetrics& aMetrics) const {
  aMetrics.TypoAscender = sTypoAscender;
  aMetrics.TypoDescender = sTypoDescender;
  aMetrics.TypoLineGap = sTypoLineGap;
  aMetrics.WinAscent = usWinAscent;
  // The sign is turned back, so a stored 434 becomes -434 and an export after this import gives
  // 434 again.
  aMetrics.WinDescent = -int32_t(usWinDescent);
  aMetrics.xHeight = sxHeight;
  aMetrics.CapHeight = sCapHeight;
  aMetrics.SubscriptXSize = ySubscriptXSize;
  aMetrics.SubscriptYSize = ySubscriptYSize;
  aMetrics.SubscriptXOffset = ySubscriptXOffset;
  aMetrics.SubscriptYOffset = ySubscriptYOffset;
  aMetrics.SuperscriptXSize = ySuperscriptXSize;
  aMetrics.SuperscriptYSize = ySuperscriptYSize;
  aMetrics.SuperscriptXOffset = ySuperscriptXOffset;
  aMetrics.SuperscriptYOffset = ySuperscriptYOffset;
  aMetrics.StrikeoutSize = yStrikeoutSize;
  aMetrics.StrikeoutPosition = yStrikeoutPosition;
}

// Selection receives all bits, including bit 7; ExportData replaces that bit by the global
// setting.
void TTableOS_2::VarInstanceImport(TVarInstance& aInstance) const {
  aInstance.WidthClass = usWidthClass;
  aInstance.WeightClass = usWeightClass;
  aInstance.Panose = panose;
  aInstance.FamilyClass = sFamilyClass;
  aInstance.Selection = fsSelection;
}

void TTableOS_2::AddGeneralFontInfo(TGeneralFontInfoItem& aItem) const {
  aItem.Weight = usWeightClass;
  aItem.FontSelection = fsSelection;
  aItem.IsRegular = (fsSelection & 0x40) != 0;
  aItem.Italic = (fsSelection & 0x01) != 0 ? 1 : 0;
  // Bit 31 of the first code page range marks a symbol character set, and these ranges exist from
  // version 1 on. The flag is set but not cleared here, so a symbol mark already on the item
  // stays.
  if (Version > 0 && (ulCodePageRange1 & 0x80000000u) != 0) aItem.IsSymbol = true;
}

}  // namespace qm
