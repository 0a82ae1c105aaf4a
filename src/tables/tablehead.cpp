/*
 * Converts the 'head' table between its 54-byte big-endian form, its fields and the font's global
 * metrics. Loading keeps each field as read, and GlobalMetricsImport hands on the revision, em
 * size, dates, flags and lowest size. For output, MetricsExport refills the fields from the global
 * metrics, the instance and the calculated box, and SaveToStream then writes them through
 * WriteFields. The read and write orders must stay the same, field for field.
 */
#include "tables/tablehead.h"

#include "fontdata/fontglobalmetrics.h"
#include "fontdata/fontdata.records.h"
#include "foundation/utils.format.h"
#include "variations/variations.instances.h"

namespace qm {

TTableHead::TTableHead(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag("TTableHead", aTableTag, "head");
  SetFixedFields();
  fFontRevision = TFixedRec::FromValue(0x00010000);
  fFlags = 3;
  fUnitsPerEm = 2048;
  LowestRecPPEM = 7;
  // The clock is read once, so a new table starts with Modified equal to Created.
  Created = DateTimeToLongDateTime(LocalToUTCDateTime(NowDateTime()));
  Modified = Created;
}

void TTableHead::SetFixedFields() {
  fVersion = TFixedRec::FromValue(0x00010000);
  fMagicNumber = kMagicNumber;
  fFontDirectionHint = 2;
  fGlyphDataFormat = 0;
}

void TTableHead::LoadFromStream(TStream& aStream) {
  fVersion = ReadFixedRecBE(aStream);
  fFontRevision = ReadFixedRecBE(aStream);
  fCheckSumAdjustment = ReadUInt32BE(aStream);
  fMagicNumber = ReadUInt32BE(aStream);
  fFlags = ReadUInt16BE(aStream);
  fUnitsPerEm = ReadUInt16BE(aStream);
  Created = ReadInt64BE(aStream);
  Modified = ReadInt64BE(aStream);
  xMin = ReadFWordBE(aStream);
  yMin = ReadFWordBE(aStream);
  xMax = ReadFWordBE(aStream);
  yMax = ReadFWordBE(aStream);
  MacStyle = ReadUInt16BE(aStream);
  LowestRecPPEM = ReadUInt16BE(aStream);
  fFontDirectionHint = ReadInt16BE(aStream);
  IndexToLocFormat = ReadInt16BE(aStream);
  fGlyphDataFormat = ReadInt16BE(aStream);
}

// The four values passed in take the place of the members of the same meaning, so a const save can
// write standard values while the object still holds what was loaded.
void TTableHead::WriteFields(TStream& aStream, const TFixedRec& aVersion, uint32_t aMagic, int16_t aHint,
                             int16_t aFormat) const {
  WriteFixedRecBE(aStream, aVersion);
  WriteFixedRecBE(aStream, fFontRevision);
  WriteUInt32BE(aStream, fCheckSumAdjustment);
  WriteUInt32BE(aStream, aMagic);
  WriteUInt16BE(aStream, fFlags);
  WriteUInt16BE(aStream, fUnitsPerEm);
  WriteInt64BE(aStream, Created);
  WriteInt64BE(aStream, Modified);
  WriteFWordBE(aStream, xMin);
  WriteFWordBE(aStream, yMin);
  WriteFWordBE(aStream, xMax);
  WriteFWordBE(aStream, yMax);
  WriteUInt16BE(aStream, MacStyle);
  WriteUInt16BE(aStream, LowestRecPPEM);
  WriteInt16BE(aStream, aHint);
  WriteInt16BE(aStream, IndexToLocFormat);
  WriteInt16BE(aStream, aFormat);
}

void TTableHead::SaveToStream(TStream& aStream) const {
  WriteFields(aStream, TFixedRec::FromValue(0x00010000), kMagicNumber, 2, 0);
}

void TTableHead::GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const {
  aGlobalMetrics.fFontRevision = fFontRevision;
  aGlobalMetrics.fUnitsPerEm = fUnitsPerEm;
  aGlobalMetrics.fCreated = Created;
  aGlobalMetrics.fModified = Modified;
  aGlobalMetrics.fLowestRecPPEM = LowestRecPPEM;
  aGlobalMetrics.fFlags = fFlags;
}

// Leaves fCheckSumAdjustment, IndexToLocFormat and the fixed fields as they were; they have to be
// set separately.
void TTableHead::MetricsExport(const TGlobalMetrics& aGlobalMetrics, const TVarInstance& aInstance,
                               const TCalculatedProperties& aCalculated) {
  fFontRevision = aGlobalMetrics.fFontRevision;
  fUnitsPerEm = ToWord(aGlobalMetrics.fUnitsPerEm);
  Created = aGlobalMetrics.fCreated;
  Modified = aGlobalMetrics.fModified;
  fFlags = ToWord(aGlobalMetrics.fFlags);
  LowestRecPPEM = ToWord(aGlobalMetrics.fLowestRecPPEM);
  if (LowestRecPPEM < 7) LowestRecPPEM = 7;
  const int32_t selection = aInstance.Selection;
  MacStyle = 0;
  // Stated style flags win outright; otherwise the style is derived from the selection bits, whose
  // order differs: bold is bit 5 there and bit 0 here, italic bit 0 there and bit 1 here. A
  // selection of 0x21 gives a MacStyle of 0x03.
  if (aInstance.StyleFlagsStated) {
    MacStyle = aInstance.MacStyle;
  } else {
    if (selection & (1 << 5)) MacStyle |= 1 << 0;
    if (selection & (1 << 0)) MacStyle |= 1 << 1;
    if (selection & (1 << 1)) MacStyle |= 1 << 2;
    if (selection & (1 << 3)) MacStyle |= 1 << 3;
  }
  // The box is rounded before it is clamped to 16 bits. Its Top is the lower y edge, hence yMin
  // comes from Top and yMax from Bottom.
  const TRect box = RoundDoubleRect(aCalculated.BoundingBoxInfo.BoundingBox);
  xMin = ClampToSmallInt(box.Left);
  yMin = ClampToSmallInt(box.Top);
  xMax = ClampToSmallInt(box.Right);
  yMax = ClampToSmallInt(box.Bottom);
}

}  // namespace qm
