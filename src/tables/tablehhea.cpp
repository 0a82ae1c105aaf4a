/*
 * Moves the 'hhea' table between its 36-byte stream form, its fields and the font's metrics.
 * VariationMetricsImport passes on just the values a designer sets, while MetricsExport takes
 * those back and fills the extremes from calculated properties. SaveToStream writes the fields
 * exactly as held, so an export has to come before the save for them to match the font.
 */
#include "tables/tablehhea.h"

#include "fontdata/fontdata.records.h"
#include "variations/variations.layers.h"

namespace qm {

TTableHhea::TTableHhea(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag("TTableHhea", aTableTag, "hhea");
  fVersion = TFixedRec::FromValue(0x00010000);
}

// Reads in the same order as SaveToStream writes; a field moved in one has to move in the other.
// The version and reserved words are kept as read, without a check.
void TTableHhea::LoadFromStream(TStream& aStream) {
  fVersion = ReadFixedRecBE(aStream);
  Ascender = ReadFWordBE(aStream);
  Descender = ReadFWordBE(aStream);
  LineGap = ReadFWordBE(aStream);
  AdvanceWidthMax = ReadUFWordBE(aStream);
  MinLeftSideBearing = ReadFWordBE(aStream);
  MinRightSideBearing = ReadFWordBE(aStream);
  xMaxExtent = ReadFWordBE(aStream);
  CaretSlopeRise = ReadInt16BE(aStream);
  CaretSlopeRun = ReadInt16BE(aStream);
  CaretOffset = ReadInt16BE(aStream);
  FReserved1 = ReadInt16BE(aStream);
  FReserved2 = ReadInt16BE(aStream);
  FReserved3 = ReadInt16BE(aStream);
  FReserved4 = ReadInt16BE(aStream);
  FMetricDataFormat = ReadInt16BE(aStream);
  NumberOfHMetrics = ReadUInt16BE(aStream);
}

void TTableHhea::SaveToStream(TStream& aStream) const {
  WriteFixedRecBE(aStream, fVersion);
  WriteFWordBE(aStream, Ascender);
  WriteFWordBE(aStream, Descender);
  WriteFWordBE(aStream, LineGap);
  WriteUFWordBE(aStream, AdvanceWidthMax);
  WriteFWordBE(aStream, MinLeftSideBearing);
  WriteFWordBE(aStream, MinRightSideBearing);
  WriteFWordBE(aStream, xMaxExtent);
  WriteInt16BE(aStream, CaretSlopeRise);
  WriteInt16BE(aStream, CaretSlopeRun);
  WriteInt16BE(aStream, CaretOffset);
  WriteInt16BE(aStream, FReserved1);
  WriteInt16BE(aStream, FReserved2);
  WriteInt16BE(aStream, FReserved3);
  WriteInt16BE(aStream, FReserved4);
  WriteInt16BE(aStream, FMetricDataFormat);
  WriteUInt16BE(aStream, NumberOfHMetrics);
}

// Line metrics go to aExtended and the caret to aMetrics. The advance maximum, bearings, extent
// and long-metrics count are not passed on, since MetricsExport gets them anew.
void TTableHhea::VariationMetricsImport(TVariationMetrics& aMetrics, TMetricsExtended& aExtended) const {
  aExtended.Ascender = Ascender;
  aExtended.Descender = Descender;
  aExtended.LineGap = LineGap;
  aMetrics.CaretSlopeRise = CaretSlopeRise;
  aMetrics.CaretSlopeRun = CaretSlopeRun;
  aMetrics.CaretOffset = CaretOffset;
}

// aNumberOfHMetrics must equal the count of long metrics that 'hmtx' is saved with, because a
// reader uses it to find where the four-byte entries end and the two-byte bearings begin.
void TTableHhea::MetricsExport(const TVariationMetrics& aMetrics, const TMetricsExtended& aExtended,
                               const TCalculatedProperties& aCalculated, uint16_t aNumberOfHMetrics) {
  fVersion = TFixedRec::FromValue(0x00010000);
  Ascender = ToSmallInt(aExtended.Ascender);
  Descender = ToSmallInt(aExtended.Descender);
  LineGap = ToSmallInt(aExtended.LineGap);
  AdvanceWidthMax = ClampToWord(aCalculated.AdvanceWidthMax);
  MinLeftSideBearing = ClampToSmallInt(aCalculated.MinLeftSideBearing);
  MinRightSideBearing = ClampToSmallInt(aCalculated.MinRightSideBearing);
  xMaxExtent = ClampToSmallInt(aCalculated.MaxXExtent);
  CaretSlopeRise = ToSmallInt(aMetrics.CaretSlopeRise);
  CaretSlopeRun = ToSmallInt(aMetrics.CaretSlopeRun);
  CaretOffset = ToSmallInt(aMetrics.CaretOffset);
  // Clears whatever a loaded table held here, as SaveToStream would otherwise write it back.
  FReserved1 = FReserved2 = FReserved3 = FReserved4 = 0;
  FMetricDataFormat = 0;
  NumberOfHMetrics = aNumberOfHMetrics;
}

}  // namespace qm
