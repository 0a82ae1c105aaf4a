/*
 * Holds the header of the vertical metrics and moves its values between the font file, the
 * variation metrics and the calculated extremes. Loading and saving go through the same fields in
 * the same order, 36 bytes in all. For an export, MetricsExport fills in the metrics, and the
 * count of long metrics must be set separately before saving.
 */
#include "tables/tablevhea.h"

#include "fontdata/fontdata.records.h"
#include "variations/variations.layers.h"

namespace qm {

TTableVhea::TTableVhea(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag("TTableVhea", aTableTag, "vhea");
  // The upper 16 bits hold the major version 1, the lower 16 bits 0x1000 for minor version 1.
  TableVersionNumber = TFixedRec::FromValue(0x00011000);
}

void TTableVhea::LoadFromStream(TStream& aStream) {
  TableVersionNumber = ReadFixedRecBE(aStream);
  VertTypoAscender = ReadFWordBE(aStream);
  VertTypoDescender = ReadFWordBE(aStream);
  VertTypoLineGap = ReadFWordBE(aStream);
  advanceHeightMax = ReadUFWordBE(aStream);
  minTopSideBearing = ReadFWordBE(aStream);
  minBottomSideBearing = ReadFWordBE(aStream);
  yMaxExtent = ReadFWordBE(aStream);
  CaretSlopeRise = ReadInt16BE(aStream);
  CaretSlopeRun = ReadInt16BE(aStream);
  CaretOffset = ReadInt16BE(aStream);
  Reserved1 = ReadInt16BE(aStream);
  Reserved2 = ReadInt16BE(aStream);
  Reserved3 = ReadInt16BE(aStream);
  Reserved4 = ReadInt16BE(aStream);
  MetricDataFormat = ReadInt16BE(aStream);
  NumOfLongVerMetrics = ReadUInt16BE(aStream);
}

// The order must match LoadFromStream field by field, as nothing in the data marks where a field
// begins.
void TTableVhea::SaveToStream(TStream& aStream) const {
  WriteFixedRecBE(aStream, TableVersionNumber);
  WriteFWordBE(aStream, VertTypoAscender);
  WriteFWordBE(aStream, VertTypoDescender);
  WriteFWordBE(aStream, VertTypoLineGap);
  WriteUFWordBE(aStream, advanceHeightMax);
  WriteFWordBE(aStream, minTopSideBearing);
  WriteFWordBE(aStream, minBottomSideBearing);
  WriteFWordBE(aStream, yMaxExtent);
  WriteInt16BE(aStream, CaretSlopeRise);
  WriteInt16BE(aStream, CaretSlopeRun);
  WriteInt16BE(aStream, CaretOffset);
  WriteInt16BE(aStream, Reserved1);
  WriteInt16BE(aStream, Reserved2);
  WriteInt16BE(aStream, Reserved3);
  WriteInt16BE(aStream, Reserved4);
  WriteInt16BE(aStream, MetricDataFormat);
  WriteUInt16BE(aStream, NumOfLongVerMetrics);
}

// Copies only what can be edited per variation; the extremes are left out because MetricsExport
// takes them from calculated values.
void TTableVhea::VariationMetricsImport(TVariationMetrics& aMetrics) const {
  aMetrics.VertTypoAscender = VertTypoAscender;
  aMetrics.VertTypoDescender = VertTypoDescender;
  aMetrics.VertTypoLineGap = VertTypoLineGap;
  aMetrics.VertCaretSlopeRise = CaretSlopeRise;
  aMetrics.VertCaretSlopeRun = CaretSlopeRun;
  aMetrics.VertCaretOffset = CaretOffset;
}

// The version, the reserved words and the data format are not touched, so values from a loaded
// table survive the export.
void TTableVhea::MetricsExport(const TVariationMetrics& aMetrics, const TCalculatedProperties& aCalculated) {
  VertTypoAscender = ToSmallInt(aMetrics.VertTypoAscender);
  VertTypoDescender = ToSmallInt(aMetrics.VertTypoDescender);
  VertTypoLineGap = ToSmallInt(aMetrics.VertTypoLineGap);
  CaretSlopeRise = ToSmallInt(aMetrics.VertCaretSlopeRise);
  CaretSlopeRun = ToSmallInt(aMetrics.VertCaretSlopeRun);
  CaretOffset = ToSmallInt(aMetrics.VertCaretOffset);
  // The extremes are calculated from outlines and may exceed 16 bits, so they are clamped instead
  // of wrapping.
  advanceHeightMax = ClampToWord(aCalculated.AdvanceHeightMax);
  minTopSideBearing = ClampToSmallInt(aCalculated.MinTopSideBearing);
  minBottomSideBearing = ClampToSmallInt(aCalculated.MinBottomSideBearing);
  yMaxExtent = ClampToSmallInt(aCalculated.MaxYExtent);
}

}  // namespace qm
